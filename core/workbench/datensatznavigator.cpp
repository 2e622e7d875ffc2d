/*
 * Builds a row of four tool buttons (first, previous, next, last) beside a list grid. Each click
 * reads the grid's row count and current row, works out a target row and hands it to the
 * zeileSetzen callback instead of moving the grid itself.
 */
#include "core/workbench/datensatznavigator.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

DatensatzNavigator::DatensatzNavigator(QTableView *grid, std::function<void(int)> zeileSetzen, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The int is the index into tipps and also picks the target rule in the click handler, so both
    // arrays must keep the same order.
    const std::pair<QStyle::StandardPixmap, int> knoepfe[] = {{QStyle::SP_MediaSkipBackward, 0},
                                                              {QStyle::SP_MediaSeekBackward, 1},
                                                              {QStyle::SP_MediaSeekForward, 2},
                                                              {QStyle::SP_MediaSkipForward, 3}};
    const char *const tipps[] = {"erster Datensatz", "vorheriger Datensatz", "nächster Datensatz", "letzter Datensatz"};
    for (const auto &[symbol, art] : knoepfe) {
        auto *b = new QToolButton(this);
        b->setIcon(style()->standardIcon(symbol));
        b->setToolTip(QString::fromUtf8(tipps[art]));
        // The init-capture copies the structured binding's value into the lambda, because C++17
        // lambdas cannot capture a structured binding directly.
        connect(b, &QToolButton::clicked, this, [grid, zeileSetzen, art = art] {
            const int n = grid->model()->rowCount();
            // With an empty model the callback is not called at all.
            if (n == 0)
                return;
            const int row = grid->currentIndex().row();
            // With n = 5 and current row 4, previous gives 3, next clamps to 4 and last gives 4.
            // With no current row (-1), previous and next both give 0.
            const int ziel = art == 0 ? 0 : art == 1 ? std::max(0, row - 1) : art == 2 ? std::min(n - 1, row + 1) : n - 1;
            zeileSetzen(ziel);
        });
        layout->addWidget(b);
    }
    layout->addStretch(1);
}
