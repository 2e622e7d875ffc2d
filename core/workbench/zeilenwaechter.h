#pragma once

#include <QItemSelectionModel>
#include <functional>

class QTableView;

// Selection model of a list grid that asks before its current row moves to
// another row: leaving a row may throw away what was typed for it. A row
// change the question refuses leaves current row and selection as they were.
class ZeilenWaechter : public QItemSelectionModel
{
    Q_OBJECT

public:
    // true: the row may change.
    using Frage = std::function<bool()>;

    ZeilenWaechter(QAbstractItemModel *model, QObject *parent, Frage frage);

    // Replaces the grid's selection model by a guarded one.
    static ZeilenWaechter *einsetzen(QTableView *grid, Frage frage);

    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;
    using QItemSelectionModel::select;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;

private:
    Frage m_frage;
    bool m_fragt = false;
};

// A right click opens the grid's popup without moving its current row, so
// the popup's commands act on the row the user was working on.
void RechtsklickOhneZeilenwechsel(QTableView *grid);
