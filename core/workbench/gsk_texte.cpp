/*
 * Small widget helpers for the workbench: setting up a read-only list grid, packing a row of check
 * boxes into an int bit set and back, and a wait cursor tied to the lifetime of a scope object.
 */
#include "core/workbench/gsk_texte.h"

#include "core/workbench/zeilenwaechter.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QTableView>

void ListenGridEinrichten(QTableView *grid, int zeilenHoehe)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(zeilenHoehe);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setHighlightSections(false);
    RechtsklickOhneZeilenwechsel(grid);
}

int Bitmenge(QCheckBox *const *boxen, int anzahl)
{
    int bits = 0;
    // Box i adds bit i, so ticking boxes 0 and 2 gives 1 + 4 = 5.
    for (int i = 0; i < anzahl; ++i)
        if (boxen[i]->isChecked())
            bits |= 1 << i;
    return bits;
}

void BitmengeZeigen(QCheckBox *const *boxen, int anzahl, int bits)
{
    for (int i = 0; i < anzahl; ++i)
        boxen[i]->setChecked((bits & (1 << i)) == (1 << i));
}

Sanduhr::Sanduhr()
{
    // Qt keeps override cursors on a stack, so nested Sanduhr objects each remove only their own
    // cursor when they are destroyed.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

Sanduhr::~Sanduhr()
{
    QApplication::restoreOverrideCursor();
}
