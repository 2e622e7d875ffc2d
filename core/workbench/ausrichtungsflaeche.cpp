/*
 * A holder without a layout that places its child widgets itself: on every resize, ausrichten
 * moves each child whose alignment follows the parent to the geometry LayoutDesigner computes. The
 * size hints are derived from the children, so the window's layout can size the holder.
 */
#include "core/workbench/ausrichtungsflaeche.h"

#include "core/workbench/layoutdesigner.h"

AusrichtungsFlaeche::AusrichtungsFlaeche(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    LayoutDesigner::alsHalterMarkieren(this);
}

AusrichtungsFlaeche *AusrichtungsFlaeche::umschliessen(QWidget *control, QWidget *parent)
{
    auto *flaeche = new AusrichtungsFlaeche(parent);
    control->setParent(flaeche);
    // The fill alignment makes the control follow the holder's size, and its own size hints become
    // the holder's hints.
    LayoutDesigner::setAusrichtung(control, LayoutDesigner::Fuellend);
    return flaeche;
}

void AusrichtungsFlaeche::ausrichten()
{
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // Child windows parented here are not placed.
        if (!w || w->isWindow())
            continue;
        const int a = LayoutDesigner::ausrichtung(w);
        // Controls whose alignment does not follow the parent keep the position they were given.
        if (LayoutDesigner::folgtEltern(a))
            w->setGeometry(LayoutDesigner::ausgerichteteGeometrie(a, w->geometry(), size()));
    }
}

// A filling control lends the holder its own wishes, so that the window's
// layout sizes the holder as it would size the control itself.
QSize AusrichtungsFlaeche::sizeHint() const
{
    QSize s(0, 0);
    for (QObject *o : children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow() && !w->isHidden()) {
            // A positioned child contributes its bottom-right corner: a child at (10, 20) sized
            // 100 by 30 needs 110 by 50.
            if (LayoutDesigner::ausrichtung(w) == LayoutDesigner::Fuellend)
                s = s.expandedTo(w->sizeHint());
            else
                s = s.expandedTo(QSize(w->geometry().right() + 1, w->geometry().bottom() + 1));
        }
    return s;
}

QSize AusrichtungsFlaeche::minimumSizeHint() const
{
    // Only filling children count toward the minimum, each with the larger of its minimum size and
    // its minimum size hint.
    QSize s(0, 0);
    for (QObject *o : children())
        if (auto *w = qobject_cast<QWidget *>(o);
            w && !w->isWindow() && !w->isHidden() && LayoutDesigner::ausrichtung(w) == LayoutDesigner::Fuellend)
            s = s.expandedTo(w->minimumSize().expandedTo(w->minimumSizeHint()));
    return s;
}

void AusrichtungsFlaeche::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The children are placed after the base handling, when size() already returns the new size.
    ausrichten();
}
