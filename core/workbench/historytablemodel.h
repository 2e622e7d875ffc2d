#pragma once

#include "core/store/historytable.h"

#include <QAbstractTableModel>

// GSKHISTORY edited in place, row by row: the table component of the archive
// dialog. One row is current; changing a row puts it into edit mode, and
// post() writes it (moving to another row, inserting and closing post
// first). Failures are shown through the message service.
class HistoryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class State { Browse, Edit, Insert };

    explicit HistoryTableModel(TRAVODB_DataModule &dm, QObject *parent = nullptr);

    // Loads all rows; the first row becomes current.
    Ergebnis<void> open();
    void close();
    bool isOpen() const { return m_open; }

    State state() const { return m_state; }
    bool isEmpty() const { return m_rows.empty(); }
    // -1 when the table is empty.
    int currentRow() const { return m_current; }
    QVariant feld(int column) const;
    QVariant feld(int row, int column) const;

    // Navigation posts a pending change first; false when that failed.
    bool moveTo(int row);
    bool first();
    bool prior();
    bool next();
    bool last();

    // A new row before the current one with HISTKEY = the current year,
    // BESCHREIBUNG "Archiv <year>" and today's date, not yet written.
    bool insert();
    // Deletes the current row, asking first when sections use the archive.
    bool remove();
    // Writes the pending change; true when nothing was pending.
    bool post();
    void cancel();

    // Changes a field of a row (that row becomes current). AKTIV is read only.
    bool setFeld(int row, int column, const QVariant &value);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void currentRowChanged(int row);
    void stateChanged(HistoryTableModel::State state);

private:
    void setState(State state);
    void setCurrent(int row);
    bool unbenutzt(int row) const;

    HistoryTable m_table;
    std::vector<HistoryTable::Row> m_rows;
    HistoryTable::Row m_backup;
    int m_current = -1;
    State m_state = State::Browse;
    bool m_open = false;
};
