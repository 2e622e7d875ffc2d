/*
 * Creates the result panels, marks each one with a dynamic property so it can be found again, and
 * recolours panels through their palette. The text colour is chosen from the brightness of the
 * background colour.
 */
#include "core/workbench/ergebnispanel.h"

#include <QLabel>

namespace {
const char *const kMerkmal = "fluvErgebnisPanel";
}

QLabel *ergebnisPanelAnlegen(const QString &name, const QString &text, QWidget *parent)
{
    auto *p = new QLabel(text, parent);
    // Plain text format, so a result text is never interpreted as rich text.
    p->setTextFormat(Qt::PlainText);
    p->setObjectName(name);
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setAlignment(Qt::AlignCenter);
    p->setAutoFillBackground(true);
    p->setMinimumHeight(20);
    // istErgebnisPanel checks this marker property, not the object name.
    p->setProperty(kMerkmal, true);
    return p;
}

bool istErgebnisPanel(const QLabel *label)
{
    return label->property(kMerkmal).toBool();
}

void ergebnisPanelFaerben(QLabel *panel, const RgbColor &farbe, const QString &text, bool mitText)
{
    if (!panel)
        return;
    // Dark classes get white text, light classes black. A palette, not a
    // style sheet: panels are recoloured on every section change.
    const int helligkeit = (farbe.red * 299 + farbe.green * 587 + farbe.blue * 114) / 1000;
    const QColor hintergrund(farbe.red, farbe.green, farbe.blue);
    // The palette is replaced only when the background colour actually changes.
    if (panel->palette().color(QPalette::Window) != hintergrund) {
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, hintergrund);
        p.setColor(QPalette::WindowText, helligkeit < 140 ? Qt::white : Qt::black);
        panel->setPalette(p);
    }
    // The text is set only when mitText is requested and the text differs.
    if (mitText && panel->text() != text)
        panel->setText(text);
}

QString hauptParameterPanelName(int hp)
{
    if (hp == 5)
        return QStringLiteral("Panel_5_Ufer");
    if (hp == 6)
        return QStringLiteral("Panel_6_Umfeld");
    // Main parameters 5 and 6 return early with their own names; any other number, such as 2,
    // gives "Panel_2".
    return QStringLiteral("Panel_%1").arg(hp);
}
