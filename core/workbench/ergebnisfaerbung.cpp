/*
 * Colours the result panels as an evaluation observer. The constructor indexes every marked result
 * label below the window by its object name, once. Each callback then looks panels up by derived
 * names and colours them; a missing name yields null, which ergebnisPanelFaerben ignores.
 */
#include "core/workbench/ergebnisfaerbung.h"

#include "core/workbench/ergebnispanel.h"

#include <QLabel>

ErgebnisFaerbung::ErgebnisFaerbung(const QWidget &fenster)
{
    for (QLabel *l : fenster.findChildren<QLabel *>())
        if (istErgebnisPanel(l))
            m_panels.insert(l->objectName(), l);
}

void ErgebnisFaerbung::mainParameterShown(const MainParameterDisplay &d)
{
    // For n = 3 the panels are "Panel_3", "PanelBar3" and "Panel_3_1". Main parameters 5 and 6 use
    // special names for the first panel.
    const int n = d.nummer;
    ergebnisPanelFaerben(panel(hauptParameterPanelName(n)), d.mitte.farbe, d.mitte.text, true);
    ergebnisPanelFaerben(panel(QStringLiteral("PanelBar%1").arg(n)), d.mitte.farbe, QString(), false);
    ergebnisPanelFaerben(panel(QStringLiteral("Panel_%1_1").arg(n)), d.mitte.farbe, d.summaryText, true);
    // n = 5 selects the Ufer side panels, and any other n with hatSeiten selects the Umfeld ones.
    // For example, n = 5 colours PanelUferLinks, PanelUferRechts, Panel_5_links and
    // Panel_5_rechts.
    if (d.hatSeiten) {
        const QString l = n == 5 ? QStringLiteral("PanelUferLinks") : QStringLiteral("Panel_6_UmfeldLinks");
        const QString r = n == 5 ? QStringLiteral("PanelUferRechts") : QStringLiteral("Panel_6_UmfeldRechts");
        ergebnisPanelFaerben(panel(l), d.links.farbe, d.links.text, true);
        ergebnisPanelFaerben(panel(r), d.rechts.farbe, d.rechts.text, true);
        ergebnisPanelFaerben(panel(QStringLiteral("Panel_%1_links").arg(n)), d.links.farbe, QString(), false);
        ergebnisPanelFaerben(panel(QStringLiteral("Panel_%1_rechts").arg(n)), d.rechts.farbe, QString(), false);
    }
}

void ErgebnisFaerbung::overallShown(const OverallDisplay &d)
{
    // The total uses fixed names: one panel with text, then a bar and two side bars that get
    // colour only.
    ergebnisPanelFaerben(panel(QStringLiteral("Panel_7_1")), d.gesamt.farbe, d.summaryText, true);
    ergebnisPanelFaerben(panel(QStringLiteral("PanelBarSumme")), d.gesamt.farbe, QString(), false);
    ergebnisPanelFaerben(panel(QStringLiteral("PanelGesamtLinks")), d.links.farbe, QString(), false);
    ergebnisPanelFaerben(panel(QStringLiteral("PanelGesamtRechts")), d.rechts.farbe, QString(), false);
}
