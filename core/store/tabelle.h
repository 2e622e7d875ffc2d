#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class DataSet;

// Rows the store read for a list, with a current row: what the grids of the
// workbench show and the window walks. The statement that filled it stays in
// the store.
class Tabelle
{
public:
    using Zeile = std::vector<QVariant>;

    Tabelle();
    // Inside the store: takes over what a statement read.
    Tabelle(DataSet &&gelesen);
    Tabelle(QStringList spalten, std::vector<Zeile> zeilen);
    Tabelle(const Tabelle &andere);
    Tabelle(Tabelle &&andere) noexcept;
    Tabelle &operator=(const Tabelle &andere);
    Tabelle &operator=(Tabelle &&andere) noexcept;
    ~Tabelle();

    const QStringList &columns() const;
    int columnCount() const;
    // The declared type of a column as a QMetaType id; QMetaType::UnknownType
    // where the rows were not read from a statement.
    int columnType(int column) const;
    // Index of a column by name (case-insensitive), -1 when unknown.
    int fieldIndex(const QString &name) const;

    int recordCount() const;
    bool isEmpty() const;
    const std::vector<Zeile> &rows() const;
    const Zeile &row(int index) const;
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &column) const;

    // The current row; -1 when there are no rows.
    int recNo() const;
    bool eof() const;
    void first();
    void next();
    void last();
    bool moveTo(int row);
    // Makes the first row whose column equals value current; false when none.
    bool locate(const QString &column, const QVariant &value);
    // The first row whose column equals value, -1 when none; the current row stays.
    int find(const QString &column, const QVariant &value) const;
    // Replaces one row's values (same columns); the current row stays.
    void replaceRow(int index, Zeile row);
    // Value of a column in the current row (invalid QVariant when there is none).
    QVariant field(const QString &column) const;
    int fieldInt(const QString &column) const;
    double fieldDouble(const QString &column) const;
    QString fieldString(const QString &column) const;
    bool fieldIsNull(const QString &column) const;

    // Replaces the content (a reopen). The current row moves to the first row.
    void assign(Tabelle &&other);
    void clear();

    // While frozen, changes collect into one notification at release.
    void freeze();
    void release();
    bool frozen() const;
    // Called after each change of content or current row while not frozen.
    void setChangeListener(std::function<void()> listener);

private:
    std::unique_ptr<DataSet> m_daten;
};
