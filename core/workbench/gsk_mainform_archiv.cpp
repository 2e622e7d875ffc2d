// The workbench's archive selector (the commands are HauptfensterArchiv), the
// report of the shown section and the way to a finding of the acceptance check.
#include "core/workbench/gsk_mainform.h"

#include "core/report/htmlbericht.h"
#include "core/workbench/abschnittergaenzung.h"
#include "core/workbench/abschnittkopf.h"
#include "core/workbench/gewaesserseite.h"
#include "core/workbench/hauptfensterbefehle.h"
#include "core/workbench/listennavigation.h"
#include "core/workbench/wertgrid.h"

#include <QTableView>

int TravoGsgkMainForm::gewaehlterArchivSchluessel() const
{
    return m_nav->gewaehlterArchivSchluessel();
}

void TravoGsgkMainForm::ArchivListeNeuLaden()
{
    m_nav->ArchivListeNeuLaden();
}

bool TravoGsgkMainForm::btnHTMLClick()
{
    return m_befehle->BerichtZeigen();
}

// Collects the report's heading, survey date, water type, potential and the notes of the section
// and of the water body.
BerichtDaten TravoGsgkMainForm::berichtDaten() const
{
    BerichtDaten daten;
    daten.gewNr = aktuelleGewNr();
    daten.gewName = aktuellerGewName();
    daten.vonStation = abschnittVon();
    daten.bisStation = abschnittBis();
    // The report carries the water body's survey date, not the section's.
    const QDate datum = m_nav->gewaesserModel()->dataSet().field(QStringLiteral("DATUMERHBG")).toDate();
    // An invalid date, or the one fixed date this line compares against, becomes an empty date.
    daten.erhebungsdatum = datum.isValid() && datum != QDate(1899, 12, 30) ? datum : QDate();
    daten.gewaessertyp = m_gewaesserSeite->abschnittKopf().gewaessertypText();
    const typErgaenzung abschnitt = m_gewaesserSeite->abschnittErgaenzung().ergaenzung();
    daten.potential = abschnitt.potential;
    daten.potentialNotizen = NotizZeilen(abschnitt.potentialText);
    daten.allgemeineNotizen = NotizZeilen(m_ergaenzungsBlatt->ergaenzung().allgemein);
    return daten;
}

// Asks about unsaved entries, then loads the water body, chooses the section and shows the
// parameter's page; false when any step cannot be done.
bool TravoGsgkMainForm::ZuBefundGehen(const QString &gewNr, int abschnittId, int typId)
{
    if (!aenderungenSichern(Umfang::Gewaesser))
        return false;
    if (gewNr != aktuelleGewNr())
        GewaesserNeuLaden(gewNr);
    // The water number was not found, so the finding cannot be shown.
    if (aktuelleGewNr() != gewNr)
        return false;
    if (abschnittId > 0 && !m_nav->abschnittWaehlen(abschnittId))
        return false;
    // The list's grid, or for a main parameter the first grid of its page.
    const int hp = typId >= 100 ? typId / 100 : 0;
    auto grid = m_grids.find(typId);
    if (grid == m_grids.end() && hp >= 1 && hp <= 6)
        grid = m_grids.lower_bound(hp * 100);
    // The hp check rejects a lower_bound result that lies on the following page.
    if (grid != m_grids.end() && grid->first / 100 == hp) {
        for (int i = 0; i < PageControl1->count(); ++i)
            if (PageControl1->widget(i)->isAncestorOf(grid->second))
                PageControl1->setCurrentIndex(i);
        if (grid->first == typId)
            grid->second->setFocus();
    } else {
        PageControl1->setCurrentIndex(0);
        m_gewaesserSeite->abschnitteZeigen();
    }
    activateWindow();
    return aktuelleAbschnittId() == abschnittId || abschnittId == 0;
}

