#include "core/workbench/gsk_texte.h"

#include <QApplication>

Sanduhr::Sanduhr()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

Sanduhr::~Sanduhr()
{
    QApplication::restoreOverrideCursor();
}
