/*
 * Builds a column of labelled result panels: six parameter rows, then, after a gap, a bold total
 * row framed by two narrow side panels. Each panel is created and first coloured through the
 * shared panel helpers, and its object name, such as Panel_5_links or Panel_7_1, identifies it.
 */
#include "core/workbench/ergebnistafel.h"

#include "core/workbench/ergebnispanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ErgebnisTafel::ErgebnisTafel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    // Narrow 18-pixel side panels share one setup, so rows 5 and 6 and the total all get identical
    // sides.
    auto seitenPanel = [this](const QString &name) {
        QLabel *s = ergebnisPanelAnlegen(name, QString(), this);
        s->setFixedWidth(18);
        ergebnisPanelFaerben(s, KlassenFarbe(0), QString(), false);
        return s;
    };
    for (int hp : {1, 2, 4, 3, 5, 6}) {
        auto *zeile = new QHBoxLayout();
        QLabel *p = ergebnisPanelAnlegen(QStringLiteral("Panel_%1_1").arg(hp), QStringLiteral("%1) ").arg(hp), this);
        p->setMinimumWidth(130);
        ergebnisPanelFaerben(p, KlassenFarbe(0), QString(), false);
        zeile->addWidget(p, 1);
        if (hp == 5 || hp == 6) {
            for (const char *seite : {"links", "rechts"})
                zeile->addWidget(seitenPanel(QStringLiteral("Panel_%1_%2").arg(hp).arg(QLatin1String(seite))));
        }
        layout->addLayout(zeile);
    }
    layout->addSpacing(8);
    auto *gesamt = new QHBoxLayout();
    QLabel *g = ergebnisPanelAnlegen(QStringLiteral("Panel_7_1"), QStringLiteral("GESAMT "), this);
    g->setMinimumHeight(28);
    QFont gf = g->font();
    gf.setBold(true);
    g->setFont(gf);
    ergebnisPanelFaerben(g, KlassenFarbe(0), QString(), false);
    gesamt->addWidget(seitenPanel(QStringLiteral("PanelGesamtLinks")));
    gesamt->addWidget(g, 1);
    gesamt->addWidget(seitenPanel(QStringLiteral("PanelGesamtRechts")));
    layout->addLayout(gesamt);
    // The stretch keeps the rows at the top when the widget is taller than its content.
    layout->addStretch(1);
}
