#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// Query results held in memory with a current row. Freezing collects changes
// so that a reopen produces one change notification when released.
class DataSet
{
public:
    using Row = std::vector<QVariant>;

    DataSet() = default;
    DataSet(QStringList columns, std::vector<Row> rows);

    const QStringList &columns() const { return m_columns; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    // The declared type of a column as a QMetaType id (a NULL carries none);
    // QMetaType::UnknownType where the set was not read from a statement.
    int columnType(int column) const;
    void setColumnTypes(std::vector<int> types) { m_columnTypes = std::move(types); }
    // Index of a column by name (case-insensitive), -1 when unknown.
    int fieldIndex(const QString &name) const;

    int recordCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const std::vector<Row> &rows() const { return m_rows; }
    const Row &row(int index) const { return m_rows.at(static_cast<size_t>(index)); }
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &column) const;

    // The current row; -1 when the set is empty.
    int recNo() const { return m_current; }
    bool eof() const { return m_eof; }
    void first();
    void next();
    void last();
    bool moveTo(int row);
    // Makes the first row whose column equals value current; false when none.
    bool locate(const QString &column, const QVariant &value);
    // The first row whose column equals value, -1 when none; the current row stays.
    int find(const QString &column, const QVariant &value) const;
    // Replaces one row's values (same columns); the current row stays.
    void replaceRow(int index, Row row);
    // Value of a column in the current row (invalid QVariant when there is none).
    QVariant field(const QString &column) const;
    int fieldInt(const QString &column) const;
    double fieldDouble(const QString &column) const;
    QString fieldString(const QString &column) const;
    bool fieldIsNull(const QString &column) const;

    // Replaces the content (a reopen). The current row moves to the first row.
    void assign(DataSet &&other);
    void clear();

    void freeze();
    void release();
    bool frozen() const { return m_freeze > 0; }
    // Called after each change of content or current row while not frozen.
    void setChangeListener(std::function<void()> listener) { m_listener = std::move(listener); }

private:
    void changed();

    QStringList m_columns;
    std::vector<int> m_columnTypes;
    std::vector<Row> m_rows;
    int m_current = -1;
    bool m_eof = true;
    int m_freeze = 0;
    bool m_pending = false;
    std::function<void()> m_listener;
};
