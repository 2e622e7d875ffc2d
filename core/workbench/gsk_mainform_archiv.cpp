// Archive versions of the workbench: choosing, copying and moving sections, scenarios.
#include "core/workbench/gsk_mainform.h"

#include "core/platform/messageservice.h"
#include "core/pruefung/szenario.h"
#include "core/report/htmlbericht.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/abschnittergaenzung.h"
#include "core/workbench/abschnittkopf.h"
#include "core/workbench/gsk_texte.h"
#include "core/workbench/hauptfensterbefehle.h"
#include "core/workbench/listennavigation.h"
#include "core/workbench/standpruefung.h"
#include "core/workbench/historydefform.h"
#include "core/workbench/wertgrid.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

void TravoGsgkMainForm::ArchivVerwalten()
{
    THistoryDefForm::ArchivWaehlen(m_dm.RAVODB_Database, this);
    ArchivListeNeuLaden();
}

void TravoGsgkMainForm::ArchivGewaesserLoeschen()
{
    const int archiv = gewaehlterArchivSchluessel();
    if (archiv < 0 || aktuelleGewNr().isEmpty() || !aenderungenSichern(Umfang::Gewaesser))
        return;
    if (!Messages::question(QStringLiteral("Gewässer ") + aktuelleGewNr() + QStringLiteral(" aus Archiv ") + QString::number(archiv)
                                + QStringLiteral(" entfernen?"),
                            MsgButton::Nein))
        return;
    // The sections as listed: one a colleague saved or moved there since is not deleted unasked.
    QHash<int, int> geladen;
    const DataSet &liste = m_nav->abschnittModel()->dataSet();
    const int cId = liste.fieldIndex(QStringLiteral("ID"));
    const int cVersion = liste.fieldIndex(QStringLiteral("ROWVERSION"));
    for (int r = 0; cId >= 0 && cVersion >= 0 && r < liste.recordCount(); ++r)
        geladen.insert(liste.value(r, cId).toInt(), liste.value(r, cVersion).toInt());
    bool geloescht = m_dm.ArchivGewaesserLoeschen(aktuelleGewNr(), archiv,
                                                  cVersion >= 0 ? std::optional<QHash<int, int>>(geladen) : std::nullopt);
    if (!geloescht && m_dm.letzterFehlerArt() == FehlerArt::Geaendert
        && Messages::question(m_dm.letzterFehler()
                                  + QStringLiteral("\rWollen Sie alle Abschnitte des Gewässers, die jetzt im Archiv sind, "
                                                   "trotzdem löschen?"),
                              MsgButton::Nein))
        geloescht = m_dm.ArchivGewaesserLoeschen(aktuelleGewNr(), archiv);
    if (!geloescht && m_dm.letzterFehlerArt() != FehlerArt::Geaendert)
        Messages::error(QStringLiteral("Die Archivdaten konnten nicht gelöscht werden.\r") + m_dm.letzterFehler());
    // The chosen archive stays chosen (now empty for this water body); its key
    // leaves the selector the next time the list is read.
    GewaesserWechsel();
}

void TravoGsgkMainForm::AbschnitteInArchivKopieren(const QList<int> &ids)
{
    // The versions as listed: a section a colleague saved since is not moved unasked.
    QHash<int, int> geladen;
    const DataSet &liste = m_nav->abschnittModel()->dataSet();
    const int cId = liste.fieldIndex(QStringLiteral("ID"));
    const int cVersion = liste.fieldIndex(QStringLiteral("ROWVERSION"));
    for (int r = 0; cVersion >= 0 && r < liste.recordCount(); ++r)
        geladen.insert(liste.value(r, cId).toInt(), liste.value(r, cVersion).toInt());
    if (ids.size() == 1 && ids.first() == aktuelleAbschnittId() && abschnittVersion())
        geladen.insert(aktuelleAbschnittId(), *abschnittVersion());
    // The lists are read anew afterwards.
    if (!aenderungenSichern(Umfang::Gewaesser))
        return;
    const int archiv = THistoryDefForm::ArchivWaehlen(m_dm.RAVODB_Database, this);
    if (archiv < 0)
        return;
    int letzteKopie = -1;
    {
        Sanduhr sanduhr;
        // The shown version keeps identical copies; the sources move into the archive; all or nothing.
        const Schreibausgang ausgang = mitStandPruefung(m_dm, 
            [&](GeladeneVersion v) {
                return m_dm.AbschnitteInArchivKopieren(ids, archiv, &letzteKopie, v ? geladen : QHash<int, int>());
            },
            0, QStringLiteral("Wollen Sie die Abschnitte mit dessen Änderungen in das Archiv kopieren?"));
        if (ausgang == Schreibausgang::Fehler)
            Messages::error(QStringLiteral("Die Abschnitte konnten nicht in das Archiv kopiert werden.\r") + m_dm.letzterFehler());
    }
    m_nav->AbschnittListeNeuLaden(letzteKopie);
}

void TravoGsgkMainForm::AbschnittInArchivKopieren()
{
    if (aktuelleAbschnittId() == 0)
        return;
    AbschnitteInArchivKopieren({aktuelleAbschnittId()});
    ArchivListeNeuLaden();
}

void TravoGsgkMainForm::AlleAbschnitteInArchivKopieren()
{
    QList<int> ids;
    const DataSet &a = m_nav->abschnittModel()->dataSet();
    for (int r = 0; r < a.recordCount(); ++r)
        ids << a.value(r, QStringLiteral("ID")).toInt();
    if (ids.isEmpty() || !aenderungenSichern(Umfang::Gewaesser))
        return;
    m_nav->zeileSetzen(DBGridAbschnitte, 0);
    AbschnitteInArchivKopieren(ids);
    ArchivListeNeuLaden();
}

void TravoGsgkMainForm::AbschnittInArchivVerschieben()
{
    if (aktuelleAbschnittId() == 0 || !aenderungenSichern(Umfang::Gewaesser))
        return;
    const int archiv = THistoryDefForm::ArchivWaehlen(m_dm.RAVODB_Database, this);
    if (archiv < 0)
        return;
    Sanduhr sanduhr;
    const int id = aktuelleAbschnittId();
    if (mitStandPruefung(m_dm, [&](GeladeneVersion v) { return m_dm.AbschnittArchivSetzen(id, archiv, v); }, abschnittVersion(),
                         QStringLiteral("Wollen Sie ihn mit dessen Änderungen verschieben?"))
        == Schreibausgang::Fehler)
        Messages::error(QStringLiteral("Der Abschnitt konnte nicht verschoben werden.\r") + m_dm.letzterFehler());
    ArchivListeNeuLaden();
    GewaesserWechsel();
}

void TravoGsgkMainForm::AbschnittInAktuelleVerschieben()
{
    if (aktuelleAbschnittId() == 0 || !aenderungenSichern(Umfang::Gewaesser))
        return;
    const int id = aktuelleAbschnittId();
    if (mitStandPruefung(m_dm, [&](GeladeneVersion v) { return m_dm.AbschnittArchivSetzen(id, -1, v); }, abschnittVersion(),
                         QStringLiteral("Wollen Sie ihn mit dessen Änderungen verschieben?"))
        == Schreibausgang::Fehler)
        Messages::error(QStringLiteral("Der Abschnitt konnte nicht verschoben werden.\r") + m_dm.letzterFehler());
    GewaesserWechsel();
}

bool TravoGsgkMainForm::btnHTMLClick()
{
    return m_befehle->BerichtZeigen();
}

BerichtDaten TravoGsgkMainForm::berichtDaten() const
{
    BerichtDaten daten;
    daten.gewNr = aktuelleGewNr();
    daten.gewName = aktuellerGewName();
    daten.vonStation = abschnittVon();
    daten.bisStation = abschnittBis();
    // The report carries the water body's survey date, not the section's.
    const QDate datum = m_nav->gewaesserModel()->dataSet().field(QStringLiteral("DATUMERHBG")).toDate();
    daten.erhebungsdatum = datum.isValid() && datum != QDate(1899, 12, 30) ? datum : QDate();
    daten.gewaessertyp = m_abschnittKopf->gewaessertypText();
    const typErgaenzung abschnitt = m_abschnittErgaenzung->ergaenzung();
    daten.potential = abschnitt.potential;
    daten.potentialNotizen = NotizZeilen(abschnitt.potentialText);
    daten.allgemeineNotizen = NotizZeilen(m_ergaenzungsBlatt->ergaenzung().allgemein);
    return daten;
}

bool TravoGsgkMainForm::SzenarioAnlegen()
{
    if (aktuelleGewNr().isEmpty() || !aenderungenSichern(Umfang::Gewaesser))
        return false;
    // The archive dialog has no word of its own about what it is asked for here.
    Messages::information(QStringLiteral("Das Szenario wird als Archiv angelegt. Im folgenden Fenster „Archiv verwalten“ "
                                         "bitte mit „Datensatz einfügen“ eine neue Zeile anlegen (Schlüssel und "
                                         "Beschreibung) oder ein noch leeres Archiv wählen und mit „übernehmen“ schließen."));
    const int archiv = THistoryDefForm::ArchivWaehlen(m_dm.RAVODB_Database, this);
    if (archiv < 0)
        return false;
    Szenario szenario(m_dm.RAVODB_Database);
    if (!szenario.anlegen(aktuelleGewNr(), archiv, QStringLiteral("Szenario ") + aktuelleGewNr())) {
        Messages::error(szenario.fehler());
        return false;
    }
    ArchivListeNeuLaden();
    // The new scenario is what the user wants to work on next.
    m_nav->archivZeigen(archiv);
    statusMeldung(QStringLiteral("Szenario: %1 Abschnitte in Archiv %2 kopiert").arg(szenario.kopierteAbschnitte()).arg(archiv), 10000);
    return true;
}

bool TravoGsgkMainForm::ZuBefundGehen(const QString &gewNr, int abschnittId, int typId)
{
    if (!aenderungenSichern(Umfang::Gewaesser))
        return false;
    if (gewNr != aktuelleGewNr())
        GewaesserNeuLaden(gewNr);
    if (aktuelleGewNr() != gewNr)
        return false;
    if (abschnittId > 0 && !m_nav->abschnittWaehlen(abschnittId))
        return false;
    // The list's grid, or for a main parameter the first grid of its page.
    const int hp = typId >= 100 ? typId / 100 : 0;
    auto grid = m_grids.find(typId);
    if (grid == m_grids.end() && hp >= 1 && hp <= 6)
        grid = m_grids.lower_bound(hp * 100);
    if (grid != m_grids.end() && grid->first / 100 == hp) {
        for (int i = 0; i < PageControl1->count(); ++i)
            if (PageControl1->widget(i)->isAncestorOf(grid->second))
                PageControl1->setCurrentIndex(i);
        if (grid->first == typId)
            grid->second->setFocus();
    } else {
        PageControl1->setCurrentIndex(0);
        PageControl2->setCurrentIndex(1);
    }
    activateWindow();
    return aktuelleAbschnittId() == abschnittId || abschnittId == 0;
}

