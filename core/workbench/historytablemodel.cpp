/*
 * Keeps the archive table's rows in memory and edits them in place, writing each change through
 * the HistoryTable store before the current row may change. open() loads every row. setFeld() and
 * setData() put the current row into Edit with a backup copy; insert() adds an unwritten row in
 * Insert. post() writes that row, deals with a change or deletion made elsewhere in the meantime,
 * and then rereads it. Navigation, insert() and setFeld() post first, and remove() cancels first,
 * so at most one row is pending. Row and state changes are announced through currentRowChanged and
 * stateChanged, and failures are shown to the user and returned as false.
 */
#include "core/workbench/historytablemodel.h"

#include "core/platform/messageservice.h"

#include <QDate>
#include <QFont>

HistoryTableModel::HistoryTableModel(TRAVODB_DataModule &dm, QObject *parent) : QAbstractTableModel(parent), m_table(dm)
{
}

Ergebnis<void> HistoryTableModel::open()
{
    // The rows are read before the reset begins, so a failed read leaves the previous rows, state
    // and current row untouched.
    Ergebnis<std::vector<HistoryTable::Row>> rows = m_table.alleZeilen();
    if (!rows)
        return rows.fehler();
    beginResetModel();
    m_rows = std::move(rows).wert();
    m_state = State::Browse;
    m_open = true;
    endResetModel();
    // The current row is set after endResetModel(), so views already see the new rows.
    // setCurrent() signals only a real change, so reopening with row 0 current again emits no
    // currentRowChanged.
    setCurrent(m_rows.empty() ? -1 : 0);
    // This is emitted directly rather than through setState(), so the navigator refreshes even
    // when the state was already Browse.
    Q_EMIT stateChanged(m_state);
    return {};
}

// A pending edit or inserted row is dropped without being written.
void HistoryTableModel::close()
{
    beginResetModel();
    m_rows.clear();
    m_state = State::Browse;
    m_open = false;
    endResetModel();
    setCurrent(-1);
}

QVariant HistoryTableModel::feld(int column) const
{
    return feld(m_current, column);
}

QVariant HistoryTableModel::feld(int row, int column) const
{
    // A row of -1, which is the current row of an empty table, or any index out of range gives an
    // invalid QVariant.
    if (row < 0 || row >= rowCount() || column < 0 || column >= HistoryTable::ColumnCount)
        return {};
    return m_rows[size_t(row)][size_t(column)];
}

void HistoryTableModel::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void HistoryTableModel::setCurrent(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    Q_EMIT currentRowChanged(row);
}

bool HistoryTableModel::moveTo(int row)
{
    // An index out of range returns false before posting, so prior() on row 0 asks for moveTo(-1)
    // and leaves a pending change as it is. Staying on the same row does not post either.
    if (row < 0 || row >= rowCount())
        return false;
    if (row == m_current)
        return true;
    if (!post())
        return false;
    setCurrent(row);
    return true;
}

bool HistoryTableModel::first()
{
    return moveTo(0);
}

bool HistoryTableModel::prior()
{
    return moveTo(m_current - 1);
}

bool HistoryTableModel::next()
{
    return moveTo(m_current + 1);
}

bool HistoryTableModel::last()
{
    return moveTo(rowCount() - 1);
}

// If the pending change cannot be written, no row is added.
bool HistoryTableModel::insert()
{
    if (!m_open || !post())
        return false;
    const QDate heute = QDate::currentDate();
    HistoryTable::Row neu;
    neu[HistoryTable::ColHistKey] = heute.year();
    neu[HistoryTable::ColBeschreibung] = QStringLiteral("Archiv ") + QString::number(heute.year());
    neu[HistoryTable::ColDatum] = heute;
    // An empty table has m_current == -1, so the new row goes to position 0. With row 2 current,
    // the new row takes index 2 and the old row moves to 3.
    const int pos = std::max(m_current, 0);
    beginInsertRows(QModelIndex(), pos, pos);
    m_rows.insert(m_rows.begin() + pos, neu);
    endInsertRows();
    // The row that was current moved down by one; make the new one current.
    m_current = -1;
    setCurrent(pos);
    // Insert makes post() add the row with einfuegen() instead of changing an existing one.
    setState(State::Insert);
    return true;
}

bool HistoryTableModel::remove()
{
    // A row that was never written is only discarded; the store is not asked.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_current < 0)
        return false;
    // An Edit is reverted first, so the key used below is the stored HISTKEY and not one the user
    // has just typed.
    cancel();
    const QVariant key = feld(HistoryTable::ColHistKey);
    const auto fehlgeschlagen = [](const Fehler &f) {
        Messages::error(f.text);
        return false;
    };
    // Deleted are the sections asked about; one a colleague saved or
    // moved there since is asked about again.
    Ergebnis<HistoryTable::Abschnitte> abschnitte = m_table.abschnitte(key);
    if (!abschnitte)
        return fehlgeschlagen(abschnitte.fehler());
    // An archive with no sections is deleted without a question.
    if (!abschnitte->empty()) {
        const QString frage = QStringLiteral("Das Archiv ") + key.toString()
                              + QStringLiteral(" enthält Daten, die ebenfalls gelöscht werden.") + QLatin1Char('\r')
                              + QStringLiteral("Wollen Sie diese Daten löschen?");
        if (!Messages::question(frage, MsgButton::Nein)) {
            Messages::error(QStringLiteral("Löschung wurde abgebrochen."));
            return false;
        }
    }
    // Any result other than Geschrieben means the set of sections no longer matches. The sections
    // are then read again, and the user is asked once more, with their count. A second mismatch
    // stops the deletion.
    Ergebnis<HistoryTable::Stand> stand = m_table.loeschen(key, *abschnitte);
    if (!stand)
        return fehlgeschlagen(stand.fehler());
    if (*stand != HistoryTable::Stand::Geschrieben) {
        abschnitte = m_table.abschnitte(key);
        if (!abschnitte)
            return fehlgeschlagen(abschnitte.fehler());
        if (!Messages::question(HistoryTable::abschnitteGeaendertText(key) + QLatin1Char('\r')
                                    + QStringLiteral("Wollen Sie das Archiv mit den %1 Abschnitten, die es jetzt "
                                                     "enthält, trotzdem löschen?")
                                          .arg(abschnitte->size()),
                                MsgButton::Nein)) {
            Messages::error(QStringLiteral("Löschung wurde abgebrochen."));
            return false;
        }
        stand = m_table.loeschen(key, *abschnitte);
        if (!stand)
            return fehlgeschlagen(stand.fehler());
        if (*stand != HistoryTable::Stand::Geschrieben) {
            Messages::error(HistoryTable::abschnitteGeaendertText(key)
                            + QStringLiteral("\rLöschung wurde abgebrochen."));
            return false;
        }
    }
    // The model drops the row only after the store has confirmed the deletion. The next row takes
    // its place, or the previous one when the last row went: deleting index 2 of 3 rows makes row
    // 1 current.
    const int row = m_current;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    m_current = -1;
    setCurrent(m_rows.empty() ? -1 : std::min(row, rowCount() - 1));
    return true;
}

bool HistoryTableModel::post()
{
    // Nothing is pending in Browse or without a current row, so this counts as success; navigation
    // relies on that.
    if (m_state == State::Browse || m_current < 0)
        return true;
    HistoryTable::Row &row = m_rows[size_t(m_current)];
    const auto fehlgeschlagen = [](const Fehler &f) {
        Messages::error(f.text);
        return false;
    };
    if (m_state == State::Insert) {
        // If einfuegen() fails, the row stays in Insert and remains current, so the user can
        // correct it.
        if (const Ergebnis<void> r = m_table.einfuegen(row); !r)
            return fehlgeschlagen(r.fehler());
    } else {
        // The key from before the edit, taken from the backup, finds the stored row even when the
        // user has changed HISTKEY.
        const QVariant alterSchluessel = m_backup[HistoryTable::ColHistKey];
        Ergebnis<HistoryTable::Stand> stand = m_table.aendern(alterSchluessel, row);
        if (!stand)
            return fehlgeschlagen(stand.fehler());
        // Geaendert means the stored row changed after it was loaded. "Ja" writes again, calling
        // aendern() with false as third argument. "Nein" reloads the stored row and drops the
        // user's values. If that row is gone by then (its HISTKEY is invalid), it is handled as
        // deleted.
        if (*stand == HistoryTable::Stand::Geaendert) {
            if (Messages::question(HistoryTable::standText(*stand, alterSchluessel)
                                       + QStringLiteral("\rWollen Sie dessen Änderungen mit Ihren Angaben überschreiben?"
                                                        "\r(Nein: die gespeicherten Daten werden neu geladen, Ihre "
                                                        "Angaben verworfen.)"),
                                   MsgButton::Nein)) {
                stand = m_table.aendern(alterSchluessel, row, false);
                if (!stand)
                    return fehlgeschlagen(stand.fehler());
            } else {
                const Ergebnis<HistoryTable::Row> gespeichert = m_table.zeileLesen(alterSchluessel);
                if (!gespeichert)
                    return fehlgeschlagen(gespeichert.fehler());
                if ((*gespeichert)[HistoryTable::ColHistKey].isValid()) {
                    row = *gespeichert;
                    setState(State::Browse);
                    Q_EMIT dataChanged(index(m_current, 0), index(m_current, HistoryTable::ColumnCount - 1));
                    return true;
                }
                stand = HistoryTable::Stand::Geloescht;
            }
        }
        // For a row deleted elsewhere the whole list is reloaded and false is returned, so a
        // navigation that called post() does not go on.
        if (*stand == HistoryTable::Stand::Geloescht) {
            Messages::error(HistoryTable::standText(*stand, alterSchluessel)
                            + QStringLiteral("\rDie Liste wird neu geladen."));
            if (const Ergebnis<void> r = open(); !r)
                Messages::error(r.text());
            return false;
        }
    }
    // The row is reread under its key as written, which may be new, so the model holds what the
    // store holds. If the read finds nothing, the local values stay.
    const Ergebnis<HistoryTable::Row> gelesen = m_table.zeileLesen(row[HistoryTable::ColHistKey]);
    if (!gelesen)
        return fehlgeschlagen(gelesen.fehler());
    if ((*gelesen)[HistoryTable::ColHistKey].isValid())
        row = *gelesen;
    setState(State::Browse);
    Q_EMIT dataChanged(index(m_current, 0), index(m_current, HistoryTable::ColumnCount - 1));
    return true;
}

void HistoryTableModel::cancel()
{
    // The state drops to Browse before the row is removed, so listeners are not told of an Insert
    // whose row no longer exists. In Browse nothing happens.
    if (m_state == State::Insert) {
        const int row = m_current;
        setState(State::Browse);
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
        m_current = -1;
        setCurrent(m_rows.empty() ? -1 : std::min(row, rowCount() - 1));
    } else if (m_state == State::Edit) {
        m_rows[size_t(m_current)] = m_backup;
        setState(State::Browse);
        Q_EMIT dataChanged(index(m_current, 0), index(m_current, HistoryTable::ColumnCount - 1));
    }
}

bool HistoryTableModel::setFeld(int row, int column, const QVariant &value)
{
    // AKTIV is refused here, also for calls that do not come through setData().
    if (column < 0 || column >= HistoryTable::ColumnCount || column == HistoryTable::ColAktiv)
        return false;
    // Changing a field of another row first posts the pending change and moves there; if that
    // fails, nothing is changed.
    if (!moveTo(row))
        return false;
    HistoryTable::Row &r = m_rows[size_t(row)];
    // Null state is compared as well, so a null value replacing an empty string, or the reverse,
    // counts as a change and enters Edit.
    if (r[size_t(column)] == value && r[size_t(column)].isNull() == value.isNull())
        return true;
    // The backup is taken only on the first change out of Browse. Later edits keep the original
    // for cancel() and the old key for post(). In Insert no backup is needed.
    if (m_state == State::Browse) {
        m_backup = r;
        setState(State::Edit);
    }
    r[size_t(column)] = value;
    Q_EMIT dataChanged(index(row, column), index(row, column));
    return true;
}

bool HistoryTableModel::unbenutzt(int row) const
{
    const QVariant aktiv = feld(row, HistoryTable::ColAktiv);
    // A null AKTIV or one of 0 or less marks the archive unused: 0 shows "ungenutzt", 3 shows
    // "aktiv".
    return aktiv.isNull() || aktiv.toLongLong() <= 0;
}

int HistoryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HistoryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : HistoryTable::ColumnCount;
}

QVariant HistoryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QVariant v = feld(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case HistoryTable::ColAktiv:
            return unbenutzt(index.row()) ? QStringLiteral("ungenutzt") : QStringLiteral("aktiv");
        case HistoryTable::ColDatum:
            // Dates are shown as dd.MM.yyyy, for example 03.07.2024; a null date shows as empty.
            return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        case HistoryTable::ColBemerkung:
            // A memo column shows only whether it holds text, as data grids do.
            return v.toString().isEmpty() ? QStringLiteral("(Memo)") : QStringLiteral("(MEMO)");
        default:
            return v.isNull() ? QString() : v.toString();
        }
    case Qt::EditRole:
        return v;
    case Qt::FontRole:
        // Unused archives are shown in italics in every column.
        if (unbenutzt(index.row())) {
            QFont f;
            f.setItalic(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == HistoryTable::ColHistKey || index.column() == HistoryTable::ColAktiv)
            return QVariant::fromValue<Qt::Alignment>(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue<Qt::Alignment>(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return HistoryTable::columnName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags HistoryTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // AKTIV and BEMERKUNG cannot be edited in the grid.
    if (index.isValid() && index.column() != HistoryTable::ColAktiv && index.column() != HistoryTable::ColBemerkung)
        f |= Qt::ItemIsEditable;
    return f;
}

bool HistoryTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    QVariant wert = value;
    switch (index.column()) {
    case HistoryTable::ColHistKey: {
        // HISTKEY text is trimmed: blank gives null, " 2024 " gives 2024, and "20a" is refused,
        // which leaves the row unchanged.
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            wert = QVariant();
            break;
        }
        bool ok = false;
        const int key = text.toInt(&ok);
        if (!ok)
            return false;
        wert = key;
        break;
    }
    case HistoryTable::ColDatum:
        // A QDate passes through unchanged. Text must have the form d.M.yyyy, such as "3.7.2024";
        // blank text gives null, and text that does not parse is refused.
        if (value.metaType().id() != QMetaType::QDate) {
            const QString text = value.toString().trimmed();
            const QDate d = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
            if (!text.isEmpty() && !d.isValid())
                return false;
            wert = d.isValid() ? QVariant(d) : QVariant();
        }
        break;
    default:
        break;
    }
    // Everything ends in setFeld(), so editing a cell of another row first posts the current row.
    return setFeld(index.row(), index.column(), wert);
}
