/*
 * Tabelle keeps its DataSet behind a unique_ptr and forwards every read, navigation and change
 * call to it, so the current row, the frozen state and the change listener all live in that one
 * DataSet. Copies duplicate the whole DataSet and moves hand it over. Every constructor and
 * assignment here leaves m_daten pointing at a DataSet, which is why the forwarding members
 * dereference it without a check.
 */
#include "core/store/tabelle.h"

#include "core/db/dataset.h"

Tabelle::Tabelle() : m_daten(std::make_unique<DataSet>()) {}
Tabelle::Tabelle(DataSet &&gelesen) : m_daten(std::make_unique<DataSet>(std::move(gelesen))) {}
Tabelle::Tabelle(QStringList spalten, std::vector<Zeile> zeilen)
    : m_daten(std::make_unique<DataSet>(std::move(spalten), std::move(zeilen)))
{
}
Tabelle::Tabelle(const Tabelle &andere) : m_daten(std::make_unique<DataSet>(*andere.m_daten)) {}
// The moved-from Tabelle is given a fresh empty DataSet rather than null, so it can still be read
// (no columns, no rows) after the move.
Tabelle::Tabelle(Tabelle &&andere) noexcept : m_daten(std::exchange(andere.m_daten, std::make_unique<DataSet>())) {}
Tabelle &Tabelle::operator=(const Tabelle &andere)
{
    // Self-assignment is skipped. Otherwise the existing DataSet object is kept and only its
    // contents are replaced by a copy of the other's.
    if (this != &andere)
        *m_daten = *andere.m_daten;
    return *this;
}
Tabelle &Tabelle::operator=(Tabelle &&andere) noexcept
{
    // Swapping instead of moving leaves the other side holding this side's former DataSet, so
    // neither pointer ends up null.
    std::swap(m_daten, andere.m_daten);
    return *this;
}
Tabelle::~Tabelle() = default;

const QStringList &Tabelle::columns() const { return m_daten->columns(); }
int Tabelle::columnCount() const { return m_daten->columnCount(); }
int Tabelle::columnType(int column) const { return m_daten->columnType(column); }
int Tabelle::fieldIndex(const QString &name) const { return m_daten->fieldIndex(name); }
int Tabelle::recordCount() const { return m_daten->recordCount(); }
bool Tabelle::isEmpty() const { return m_daten->isEmpty(); }
const std::vector<Tabelle::Zeile> &Tabelle::rows() const { return m_daten->rows(); }
const Tabelle::Zeile &Tabelle::row(int index) const { return m_daten->row(index); }
QVariant Tabelle::value(int row, int column) const { return m_daten->value(row, column); }
QVariant Tabelle::value(int row, const QString &column) const { return m_daten->value(row, column); }
int Tabelle::recNo() const { return m_daten->recNo(); }
bool Tabelle::eof() const { return m_daten->eof(); }
void Tabelle::first() { m_daten->first(); }
void Tabelle::next() { m_daten->next(); }
void Tabelle::last() { m_daten->last(); }
bool Tabelle::moveTo(int row) { return m_daten->moveTo(row); }
bool Tabelle::locate(const QString &column, const QVariant &value) { return m_daten->locate(column, value); }
int Tabelle::find(const QString &column, const QVariant &value) const { return m_daten->find(column, value); }
void Tabelle::replaceRow(int index, Zeile row) { m_daten->replaceRow(index, std::move(row)); }
QVariant Tabelle::field(const QString &column) const { return m_daten->field(column); }
int Tabelle::fieldInt(const QString &column) const { return m_daten->fieldInt(column); }
double Tabelle::fieldDouble(const QString &column) const { return m_daten->fieldDouble(column); }
QString Tabelle::fieldString(const QString &column) const { return m_daten->fieldString(column); }
bool Tabelle::fieldIsNull(const QString &column) const { return m_daten->fieldIsNull(column); }
// Hands the other table's contents to DataSet::assign. The other Tabelle keeps its own DataSet
// object, in whatever state that assign leaves it.
void Tabelle::assign(Tabelle &&other) { m_daten->assign(std::move(*other.m_daten)); }
void Tabelle::clear() { m_daten->clear(); }
void Tabelle::freeze() { m_daten->freeze(); }
void Tabelle::release() { m_daten->release(); }
bool Tabelle::frozen() const { return m_daten->frozen(); }
// The listener is stored in the DataSet, so a move carries it along with the data and a move
// assignment swaps it out together with the contents.
void Tabelle::setChangeListener(std::function<void()> listener) { m_daten->setChangeListener(std::move(listener)); }
