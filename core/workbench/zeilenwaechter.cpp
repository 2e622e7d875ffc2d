#include "core/workbench/zeilenwaechter.h"

#include <QMouseEvent>
#include <QTableView>

ZeilenWaechter::ZeilenWaechter(QAbstractItemModel *model, QObject *parent, Frage frage)
    : QItemSelectionModel(model, parent), m_frage(std::move(frage))
{
}

ZeilenWaechter *ZeilenWaechter::einsetzen(QTableView *grid, Frage frage)
{
    QItemSelectionModel *alt = grid->selectionModel();
    auto *waechter = new ZeilenWaechter(grid->model(), grid, std::move(frage));
    grid->setSelectionModel(waechter);
    delete alt;
    return waechter;
}

void ZeilenWaechter::setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command)
{
    const QModelIndex bisher = currentIndex();
    // Only a move away from a shown row can lose anything; a grid that was
    // just reloaded has no current row yet.
    if (bisher.isValid() && index.isValid() && index.row() != bisher.row() && m_frage && !m_fragt) {
        m_fragt = true;
        const bool weiter = m_frage();
        m_fragt = false;
        if (!weiter)
            return;
    }
    QItemSelectionModel::setCurrentIndex(index, command);
}

void ZeilenWaechter::select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command)
{
    // A refused move leaves the clicked row unselected: the selection always
    // holds the current row.
    const QModelIndex aktuell = currentIndex();
    if (aktuell.isValid() && !selection.isEmpty() && (command & QItemSelectionModel::Select)) {
        bool enthalten = false;
        for (const QItemSelectionRange &r : selection)
            if (r.top() <= aktuell.row() && aktuell.row() <= r.bottom())
                enthalten = true;
        if (!enthalten)
            return;
    }
    QItemSelectionModel::select(selection, command);
}

namespace {

class RechtsklickFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The context-menu event follows on its own; only the row move is dropped.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
                return true;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void RechtsklickOhneZeilenwechsel(QTableView *grid)
{
    grid->viewport()->installEventFilter(new RechtsklickFilter(grid));
}
