/*
 * Builds the page of one main parameter. It creates a WertGrid for each value-list type, keeps
 * each grid in m_grids by type, and places the grids absolutely in columns on a scrollable
 * surface. Below the surface come the result bar and, for parameters 5 and 6, a left and right
 * panel. The page and the bar carry help context hp * 100, and each grid carries its type number.
 */
#include "core/workbench/parameterseite.h"

#include "core/assessment/abschnittauswertung.h"
#include "core/workbench/ergebnispanel.h"
#include "core/workbench/wertgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

ParameterSeite::ParameterSeite(int hp, const std::vector<int> &typen, AbschnittAuswertung &auswertung, QWidget *parent)
    : QWidget(parent)
{
    setProperty("helpContext", hp * 100);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *flaeche = new QWidget();
    flaeche->setObjectName(QStringLiteral("Flaeche_%1").arg(hp));

    // Grids flow in columns from top to bottom; each keeps its own position
    // so that a user layout can move it later.
    constexpr int kOben = 26;
    constexpr int kHoeheMax = 560;
    constexpr int kZeilenMax = 14;
    int x = 8;
    int y = kOben;
    int spaltenBreite = 0;
    for (int typ : typen) {
        clAbschnWertFooList *liste = auswertung.liste(typ);
        auto *grid = new WertGrid(liste, flaeche);
        grid->setProperty("helpContext", typ);
        m_grids[typ] = grid;
        // The width is 4 px plus the widths of the visible columns plus 24, but at least 300.
        int breite = 4;
        for (int c = 0; c < liste->columnCount(); ++c)
            if (liste->columnVisible(c))
                breite += grid->columnWidth(c);
        breite = std::max(breite + 24, 300);
        // The height fits at most 14 rows below the header, plus 6 px.
        const int zeilen = std::min(liste->rowCount(), kZeilenMax);
        const int hoehe = grid->horizontalHeader()->height() + grid->verticalHeader()->defaultSectionSize() * zeilen + 6;
        // A grid starts a new column when it would end below 560 and the current column already
        // holds a grid. With heights of 300, the first grid sits at y 26 and the next would end at
        // 656, so it moves right by the column width plus 16. A single grid taller than 560 stays
        // in its column.
        if (y > kOben && y + hoehe > kHoeheMax) {
            x += spaltenBreite + 16;
            y = kOben;
            spaltenBreite = 0;
        }
        grid->setGeometry(x, y, breite, hoehe);
        spaltenBreite = std::max(spaltenBreite, breite);
        y += hoehe + 30;
    }
    // The minimum size covers the last column, so the scroll area can scroll sideways to it.
    flaeche->setMinimumSize(x + spaltenBreite + 12, kHoeheMax + 8);
    scroll->setWidget(flaeche);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 1);

    // Only parameters 5 and 6 get the left and right panels, which start with class colour 0 and
    // no text.
    if (hp == 5 || hp == 6) {
        auto *seiten = new QWidget(this);
        seiten->setObjectName(hp == 5 ? QStringLiteral("PanelUferLinksRechts") : QStringLiteral("PanelUmfeldLinksRechts"));
        auto *sl = new QHBoxLayout(seiten);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->setSpacing(0);
        const QString l = hp == 5 ? QStringLiteral("PanelUferLinks") : QStringLiteral("Panel_6_UmfeldLinks");
        const QString r = hp == 5 ? QStringLiteral("PanelUferRechts") : QStringLiteral("Panel_6_UmfeldRechts");
        for (const QString &name : {l, r}) {
            QLabel *p = ergebnisPanelAnlegen(name, QString(), seiten);
            ergebnisPanelFaerben(p, KlassenFarbe(0), QString(), false);
            sl->addWidget(p, 1);
        }
        layout->addWidget(seiten);
    }
    QLabel *balken = ergebnisPanelAnlegen(hauptParameterPanelName(hp), QString(), this);
    balken->setProperty("helpContext", hp * 100);
    balken->setMinimumHeight(24);
    QFont bf = balken->font();
    bf.setBold(true);
    balken->setFont(bf);
    // The bar starts with class colour 0 and no text.
    ergebnisPanelFaerben(balken, KlassenFarbe(0), QString(), false);
    layout->addWidget(balken);
}
