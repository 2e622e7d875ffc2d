/*
 * Holds query results in memory as column names, optional column types and rows of QVariant, with
 * a current row and an end flag. Navigation and content changes go through changed(). That call
 * notifies the listener at once, or only marks a change while the set is frozen. release() then
 * delivers one notification when the last freeze ends.
 */
#include "core/db/dataset.h"

DataSet::DataSet(QStringList columns, std::vector<Row> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
    m_current = m_rows.empty() ? -1 : 0;
    m_eof = m_rows.empty();
}

int DataSet::fieldIndex(const QString &name) const
{
    // Returns the first match, so among duplicate names the leftmost column wins.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSet::columnType(int column) const
{
    // Types are empty unless setColumnTypes was called, and then every column reports UnknownType.
    if (column < 0 || std::size_t(column) >= m_columnTypes.size())
        return QMetaType::UnknownType;
    return m_columnTypes[std::size_t(column)];
}

QVariant DataSet::value(int row, int column) const
{
    // Any out-of-range row or column, including the current row -1 of an empty set, gives an
    // invalid QVariant.
    if (row < 0 || row >= recordCount() || column < 0 || column >= columnCount())
        return QVariant();
    return m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

QVariant DataSet::value(int row, const QString &column) const
{
    return value(row, fieldIndex(column));
}

void DataSet::first()
{
    m_current = m_rows.empty() ? -1 : 0;
    m_eof = m_rows.empty();
    changed();
}

void DataSet::next()
{
    // At the last row the current row stays where it is, and only eof becomes true.
    if (m_current + 1 < recordCount()) {
        ++m_current;
    } else {
        m_eof = true;
    }
    changed();
}

void DataSet::last()
{
    // On an empty set this gives -1, matching the constructor's value.
    m_current = recordCount() - 1;
    m_eof = m_rows.empty();
    changed();
}

bool DataSet::moveTo(int row)
{
    // An invalid row changes nothing and sends no notification.
    if (row < 0 || row >= recordCount())
        return false;
    m_current = row;
    m_eof = false;
    changed();
    return true;
}

bool DataSet::locate(const QString &column, const QVariant &value)
{
    const int r = find(column, value);
    return r >= 0 && moveTo(r);
}

int DataSet::find(const QString &column, const QVariant &value) const
{
    const int col = fieldIndex(column);
    if (col < 0)
        return -1;
    for (int r = 0; r < recordCount(); ++r) {
        const QVariant &v = m_rows[static_cast<size_t>(r)][static_cast<size_t>(col)];
        // Null cells are skipped, so searching for a null value never finds a row.
        if (!v.isNull() && v == value)
            return r;
    }
    return -1;
}

void DataSet::replaceRow(int index, Row row)
{
    // A bad index or a row whose length differs from the column count is ignored without
    // notification.
    if (index < 0 || index >= recordCount() || row.size() != static_cast<size_t>(m_columns.size()))
        return;
    m_rows[static_cast<size_t>(index)] = std::move(row);
    changed();
}

QVariant DataSet::field(const QString &column) const
{
    return value(m_current, column);
}

int DataSet::fieldInt(const QString &column) const
{
    return field(column).toInt();
}

double DataSet::fieldDouble(const QString &column) const
{
    return field(column).toDouble();
}

QString DataSet::fieldString(const QString &column) const
{
    return field(column).toString();
}

bool DataSet::fieldIsNull(const QString &column) const
{
    return field(column).isNull();
}

void DataSet::assign(DataSet &&other)
{
    m_columns = std::move(other.m_columns);
    m_columnTypes = std::move(other.m_columnTypes);
    m_rows = std::move(other.m_rows);
    // Like the constructor, this resets to row 0, or to -1 with eof set when the new rows are
    // empty.
    m_current = m_rows.empty() ? -1 : 0;
    m_eof = m_rows.empty();
    changed();
}

void DataSet::clear()
{
    m_columns.clear();
    m_columnTypes.clear();
    m_rows.clear();
    m_current = -1;
    m_eof = true;
    changed();
}

void DataSet::freeze()
{
    // Freezes nest as a counter; two freeze() calls need two release() calls.
    ++m_freeze;
}

void DataSet::release()
{
    // Extra releases while not frozen do nothing; the listener fires only if some change came
    // while frozen.
    if (m_freeze > 0 && --m_freeze == 0 && m_pending) {
        m_pending = false;
        if (m_listener)
            m_listener();
    }
}

void DataSet::changed()
{
    // While frozen, this only records that a change happened; any number of changes collapse into
    // one later call.
    if (m_freeze > 0) {
        m_pending = true;
        return;
    }
    if (m_listener)
        m_listener();
}
