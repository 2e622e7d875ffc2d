// Archive versions, the section report and the overview export of the workbench.
#include "core/workbench/gsk_mainform.h"

#include "core/gis/demonetz.h"
#include "core/gis/geopaketexport.h"
#include "core/gis/qgiskarte.h"
#include "core/platform/messageservice.h"
#include "core/pruefung/szenario.h"
#include "core/report/htmlbericht.h"
#include "core/report/tabellenexport.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/abschnittergaenzung.h"
#include "core/workbench/abschnittkopf.h"
#include "core/workbench/gsk_texte.h"
#include "core/workbench/historydefform.h"
#include "core/workbench/pruefungsfenster.h"
#include "core/workbench/statistikfenster.h"
#include "core/workbench/vergleichsfenster.h"
#include "core/workbench/wertgrid.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>

void TravoGsgkMainForm::ArchivVerwalten()
{
    THistoryDefForm::ArchivWaehlen(m_dm, this);
    ArchivListeNeuLaden();
}

void TravoGsgkMainForm::ArchivGewaesserLoeschen()
{
    const int archiv = gewaehlterArchivSchluessel();
    if (archiv < 0 || m_gewNr.isEmpty() || !aenderungenSichern(Umfang::Gewaesser))
        return;
    if (!Messages::question(QStringLiteral("Gewässer ") + m_gewNr + QStringLiteral(" aus Archiv ") + QString::number(archiv)
                                + QStringLiteral(" entfernen?"),
                            MsgButton::Nein))
        return;
    // The sections as listed: one a colleague saved or moved there since is not deleted unasked.
    QHash<int, int> geladen;
    const DataSet &liste = m_abschnModel->dataSet();
    const int cId = liste.fieldIndex(QStringLiteral("ID"));
    const int cVersion = liste.fieldIndex(QStringLiteral("ROWVERSION"));
    for (int r = 0; cId >= 0 && cVersion >= 0 && r < liste.recordCount(); ++r)
        geladen.insert(liste.value(r, cId).toInt(), liste.value(r, cVersion).toInt());
    bool geloescht = m_dm.ArchivGewaesserLoeschen(m_gewNr, archiv,
                                                  cVersion >= 0 ? std::optional<QHash<int, int>>(geladen) : std::nullopt);
    if (!geloescht && m_dm.letzterFehlerArt() == FehlerArt::Geaendert
        && Messages::question(m_dm.letzterFehler()
                                  + QStringLiteral("\rWollen Sie alle Abschnitte des Gewässers, die jetzt im Archiv sind, "
                                                   "trotzdem löschen?"),
                              MsgButton::Nein))
        geloescht = m_dm.ArchivGewaesserLoeschen(m_gewNr, archiv);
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
    const DataSet &liste = m_abschnModel->dataSet();
    const int cId = liste.fieldIndex(QStringLiteral("ID"));
    const int cVersion = liste.fieldIndex(QStringLiteral("ROWVERSION"));
    for (int r = 0; cVersion >= 0 && r < liste.recordCount(); ++r)
        geladen.insert(liste.value(r, cId).toInt(), liste.value(r, cVersion).toInt());
    if (ids.size() == 1 && ids.first() == m_abschnittId && abschnittVersion())
        geladen.insert(m_abschnittId, *abschnittVersion());
    // The lists are read anew afterwards.
    if (!aenderungenSichern(Umfang::Gewaesser))
        return;
    const int archiv = THistoryDefForm::ArchivWaehlen(m_dm, this);
    if (archiv < 0)
        return;
    int letzteKopie = -1;
    {
        Sanduhr sanduhr;
        // The shown version keeps identical copies; the sources move into the archive; all or nothing.
        const Schreibausgang ausgang = mitStandPruefung(
            [&](GeladeneVersion v) {
                return m_dm.AbschnitteInArchivKopieren(ids, archiv, &letzteKopie, v ? geladen : QHash<int, int>());
            },
            0, QStringLiteral("Wollen Sie die Abschnitte mit dessen Änderungen in das Archiv kopieren?"));
        if (ausgang == Schreibausgang::Fehler)
            Messages::error(QStringLiteral("Die Abschnitte konnten nicht in das Archiv kopiert werden.\r") + m_dm.letzterFehler());
    }
    AbschnittListeNeuLaden(letzteKopie);
}

void TravoGsgkMainForm::AbschnittInArchivKopieren()
{
    if (m_abschnittId == 0)
        return;
    AbschnitteInArchivKopieren({m_abschnittId});
    ArchivListeNeuLaden();
}

void TravoGsgkMainForm::AlleAbschnitteInArchivKopieren()
{
    QList<int> ids;
    const DataSet &a = m_abschnModel->dataSet();
    for (int r = 0; r < a.recordCount(); ++r)
        ids << a.value(r, QStringLiteral("ID")).toInt();
    if (ids.isEmpty() || !aenderungenSichern(Umfang::Gewaesser))
        return;
    aktuelleZeileSetzen(DBGridAbschnitte, 0);
    AbschnitteInArchivKopieren(ids);
    ArchivListeNeuLaden();
}

void TravoGsgkMainForm::AbschnittInArchivVerschieben()
{
    if (m_abschnittId == 0 || !aenderungenSichern(Umfang::Gewaesser))
        return;
    const int archiv = THistoryDefForm::ArchivWaehlen(m_dm, this);
    if (archiv < 0)
        return;
    Sanduhr sanduhr;
    const int id = m_abschnittId;
    if (mitStandPruefung([&](GeladeneVersion v) { return m_dm.AbschnittArchivSetzen(id, archiv, v); }, abschnittVersion(),
                         QStringLiteral("Wollen Sie ihn mit dessen Änderungen verschieben?"))
        == Schreibausgang::Fehler)
        Messages::error(QStringLiteral("Der Abschnitt konnte nicht verschoben werden.\r") + m_dm.letzterFehler());
    ArchivListeNeuLaden();
    GewaesserWechsel();
}

void TravoGsgkMainForm::AbschnittInAktuelleVerschieben()
{
    if (m_abschnittId == 0 || !aenderungenSichern(Umfang::Gewaesser))
        return;
    const int id = m_abschnittId;
    if (mitStandPruefung([&](GeladeneVersion v) { return m_dm.AbschnittArchivSetzen(id, -1, v); }, abschnittVersion(),
                         QStringLiteral("Wollen Sie ihn mit dessen Änderungen verschieben?"))
        == Schreibausgang::Fehler)
        Messages::error(QStringLiteral("Der Abschnitt konnte nicht verschoben werden.\r") + m_dm.letzterFehler());
    GewaesserWechsel();
}

bool TravoGsgkMainForm::btnHTMLClick()
{
    if (m_abschnittId == 0) {
        Messages::information(QStringLiteral("Es ist kein Abschnitt gewählt.\r"
                                             "Der Bericht beschreibt einen Abschnitt: bitte zuerst einen Abschnitt auswählen."));
        return false;
    }
    for (clAbschnWertFooList *liste : m_auswertung->listen())
        liste->verlassen();
    return HtmlBerichtZeigen(berichtDaten(), *m_auswertung, this);
}

BerichtDaten TravoGsgkMainForm::berichtDaten() const
{
    BerichtDaten daten;
    daten.gewNr = m_gewNr;
    daten.gewName = m_gewName;
    daten.vonStation = m_abschnittVon;
    daten.bisStation = m_abschnittBis;
    // The report carries the water body's survey date, not the section's.
    const QDate datum = m_gewModel->dataSet().field(QStringLiteral("DATUMERHBG")).toDate();
    daten.erhebungsdatum = datum.isValid() && datum != QDate(1899, 12, 30) ? datum : QDate();
    daten.gewaessertyp = m_abschnittKopf->gewaessertypText();
    const typErgaenzung abschnitt = m_abschnittErgaenzung->ergaenzung();
    daten.potential = abschnitt.potential;
    daten.potentialNotizen = NotizZeilen(abschnitt.potentialText);
    daten.allgemeineNotizen = NotizZeilen(m_ergaenzungsBlatt->ergaenzung().allgemein);
    return daten;
}

bool TravoGsgkMainForm::NachExcelExportieren()
{
    if (m_gewNr.isEmpty())
        return false;
    DataSet uebersicht = m_uebersichtModel->dataSet();
    DataSet abschnitte = m_abschnModel->dataSet();
    return UebersichtNachExcel(m_gewNr, m_gewName, uebersicht, abschnitte, this);
}

PruefungsFenster *TravoGsgkMainForm::Pruefen(bool alle)
{
    if (!alle && m_gewNr.isEmpty())
        return nullptr;
    auto *fenster = new PruefungsFenster(this);
    fenster->setWindowFlag(Qt::Window);
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    PruefOptionen optionen;
    optionen.gewNr = alle ? QString() : m_gewNr;
    optionen.histKey = gewaehlterArchivSchluessel();
    {
        Sanduhr sanduhr;
        if (!fenster->pruefen(m_dm, optionen)) {
            delete fenster;
            return nullptr;
        }
    }
    connect(fenster, &PruefungsFenster::befundGewaehlt, this,
            [this](const QString &gewNr, int abschnittId, int typId) { ZuBefundGehen(gewNr, abschnittId, typId); });
    fenster->show();
    return fenster;
}

VergleichsFenster *TravoGsgkMainForm::MitArchivVergleichen()
{
    const int archiv = gewaehlterArchivSchluessel();
    if (m_gewNr.isEmpty())
        return nullptr;
    if (archiv < 0) {
        Messages::information(QStringLiteral("Bitte zuerst in der Archivliste das Archiv wählen, mit dem die aktuellen Daten "
                                             "verglichen werden sollen."));
        return nullptr;
    }
    auto *fenster = new VergleichsFenster(this);
    fenster->setWindowFlag(Qt::Window);
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    {
        Sanduhr sanduhr;
        // Before: the archived survey; after: the current data.
        if (!fenster->vergleichen(m_dm, m_gewNr, archiv, -1)) {
            delete fenster;
            return nullptr;
        }
    }
    fenster->show();
    return fenster;
}

StatistikFenster *TravoGsgkMainForm::StatistikZeigen()
{
    QList<QPair<int, QString>> versionen;
    for (int i = 0; i < DBlookupCbBoxUSEDHISTKEYS->count(); ++i) {
        const QVariant key = DBlookupCbBoxUSEDHISTKEYS->itemData(i);
        if (key.isValid() && !key.isNull())
            versionen.append({key.toInt(), DBlookupCbBoxUSEDHISTKEYS->itemText(i)});
    }
    auto *fenster = new StatistikFenster(m_dm, m_gewNr, versionen, this);
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    fenster->setVersion(gewaehlterArchivSchluessel());
    fenster->show();
    return fenster;
}

bool TravoGsgkMainForm::SzenarioAnlegen()
{
    if (m_gewNr.isEmpty() || !aenderungenSichern(Umfang::Gewaesser))
        return false;
    // The archive dialog has no word of its own about what it is asked for here.
    Messages::information(QStringLiteral("Das Szenario wird als Archiv angelegt. Im folgenden Fenster „Archiv verwalten“ "
                                         "bitte mit „Datensatz einfügen“ eine neue Zeile anlegen (Schlüssel und "
                                         "Beschreibung) oder ein noch leeres Archiv wählen und mit „übernehmen“ schließen."));
    const int archiv = THistoryDefForm::ArchivWaehlen(m_dm, this);
    if (archiv < 0)
        return false;
    const Ergebnis<int> kopiert = Szenario(m_dm).anlegen(m_gewNr, archiv, QStringLiteral("Szenario ") + m_gewNr);
    if (!kopiert) {
        Messages::error(kopiert.text());
        return false;
    }
    ArchivListeNeuLaden();
    // The new scenario is what the user wants to work on next.
    const int index = DBlookupCbBoxUSEDHISTKEYS->findData(archiv);
    if (index >= 0) {
        DBlookupCbBoxUSEDHISTKEYS->setCurrentIndex(index);
        m_archivIndex = index;
        GewaesserWechsel();
    }
    statusMeldung(QStringLiteral("Szenario: %1 Abschnitte in Archiv %2 kopiert").arg(*kopiert).arg(archiv), 10000);
    return true;
}

bool TravoGsgkMainForm::ZuBefundGehen(const QString &gewNr, int abschnittId, int typId)
{
    if (!aenderungenSichern(Umfang::Gewaesser))
        return false;
    if (gewNr != m_gewNr)
        GewaesserNeuLaden(gewNr);
    if (m_gewNr != gewNr)
        return false;
    DataSet &a = m_abschnModel->dataSet();
    if (abschnittId > 0) {
        if (!a.locate(QStringLiteral("ID"), abschnittId))
            return false;
        if (DBGridAbschnitte->currentIndex().row() != a.recNo())
            aktuelleZeileSetzen(DBGridAbschnitte, a.recNo());
    }
    // The list's grid, or for a main parameter the first grid of its page.
    const int hp = typId >= 100 ? typId / 100 : 0;
    auto grid = grids.find(typId);
    if (grid == grids.end() && hp >= 1 && hp <= 6)
        grid = grids.lower_bound(hp * 100);
    if (grid != grids.end() && grid->first / 100 == hp) {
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
    return m_abschnittId == abschnittId || abschnittId == 0;
}

QString TravoGsgkMainForm::GeoPaketDateiVorschlag() const
{
    if (m_gewNr.isEmpty())
        return QStringLiteral("baender.gpkg");
    // File names carry no path separators or colons of the water number.
    QString nummer = m_gewNr;
    nummer.replace(QRegularExpression(QStringLiteral("[/\\\\:]")), QStringLiteral("_"));
    const int archiv = gewaehlterArchivSchluessel();
    return archiv < 0 ? QStringLiteral("baender-%1.gpkg").arg(nummer)
                      : QStringLiteral("baender-%1-archiv-%2.gpkg").arg(nummer).arg(archiv);
}

bool TravoGsgkMainForm::GeoPaketExportieren(const QString &datei)
{
    if (m_gewNr.isEmpty())
        return false;
    GeoPaketOptionen optionen;
    optionen.datei = datei;
    optionen.gewNr = m_gewNr;
    optionen.archiv = gewaehlterArchivSchluessel();
    optionen.baender = GeoPaketExport::presetBaender(5).value_or(QList<int>());
    // The network's own station direction: its lines run downstream, stations count from the mouth.
    if (const std::optional<DemoNetz::Quelle> netz = DemoNetz::nebenDatenbank(m_dm.DatabaseName)) {
        optionen.netz = netz->datei;
        optionen.gewNrFeld = netz->gewNrFeld;
        optionen.richtung = netz->richtung;
    }
    QProgressDialog fortschritt(QStringLiteral("GeoPackage wird geschrieben …"), QStringLiteral("Abbrechen"), 0, 1, this);
    fortschritt.setWindowTitle(QStringLiteral("Bänder für QGIS"));
    fortschritt.setWindowModality(Qt::WindowModal);
    fortschritt.setMinimumDuration(300);
    const GeoPaketErgebnis e = GeoPaketExport::schreiben(
        optionen,
        [&fortschritt](int erledigt, int gesamt, const QString &text) {
            fortschritt.setMaximum(std::max(1, gesamt));
            fortschritt.setValue(erledigt);
            fortschritt.setLabelText(text);
            return !fortschritt.wasCanceled();
        },
        &m_dm);
    fortschritt.reset();
    if (!e.ok) {
        Messages::error(QStringLiteral("Das GeoPackage wurde nicht geschrieben.\r") + e.fehler);
        return false;
    }
    const QString version = optionen.archiv < 0 ? QStringLiteral("aktuelle Daten") : QStringLiteral("Archiv %1").arg(optionen.archiv);
    QString text = QStringLiteral("%1 geschrieben (Gewässer %2, %3): %4 Abschnitte, %5 Bänder.")
                       .arg(datei, m_gewNr, version)
                       .arg(e.abschnitte)
                       .arg(e.baender);
    if (!e.bericht.isEmpty())
        text += QStringLiteral("\r\r") + e.bericht.mid(0, 20).join(QLatin1Char('\r'));
    if (optionen.netz.isEmpty())
        text += QStringLiteral("\r\rOhne Gewässernetz neben der Datenbank: die Abschnitte sind als Tabelle ohne Geometrie "
                               "geschrieben (fluvgis --netz schneidet sie aus einem eigenen Netz).");
    Messages::information(text);
    return true;
}


bool TravoGsgkMainForm::KarteAlsPdf(const QString &datei, bool oeffnen)
{
    if (m_gewNr.isEmpty())
        return false;
    const std::optional<DemoNetz::Quelle> netz = DemoNetz::nebenDatenbank(m_dm.DatabaseName);
    if (!netz) {
        Messages::error(QStringLiteral("Für die Karte fehlt das Gewässernetz neben der Datenbank (%1).")
                            .arg(DemoNetz::dateiFuer(m_dm.DatabaseName)));
        return false;
    }
    QTemporaryDir arbeit;
    GeoPaketOptionen optionen;
    optionen.datei = arbeit.filePath(QStringLiteral("karte.gpkg"));
    optionen.gewNr = m_gewNr;
    optionen.nurMitAbschnitten = true;
    optionen.archiv = gewaehlterArchivSchluessel();
    optionen.baender = GeoPaketExport::presetBaender(5).value_or(QList<int>());
    optionen.netz = netz->datei;
    optionen.gewNrFeld = netz->gewNrFeld;
    optionen.richtung = netz->richtung;
    QProgressDialog fortschritt(QStringLiteral("Die Karte wird von QGIS gedruckt …"), QStringLiteral("Abbrechen"), 0, 0, this);
    fortschritt.setWindowTitle(QStringLiteral("Karte als PDF"));
    fortschritt.setWindowModality(Qt::WindowModal);
    fortschritt.setMinimumDuration(300);
    const GeoPaketErgebnis e = GeoPaketExport::schreiben(
        optionen, [&fortschritt](int, int, const QString &) { return !fortschritt.wasCanceled(); }, &m_dm);
    KartenErgebnis k;
    if (e.ok) {
        KartenOptionen karte;
        karte.geoPaket = optionen.datei;
        karte.netz = optionen.netz;
        karte.pdf = datei;
        k = QgisKarte::schreiben(karte, [&fortschritt](int, int) {
            // QGIS works in its own process; the dialog stays alive meanwhile.
            QCoreApplication::processEvents();
            return !fortschritt.wasCanceled();
        });
    }
    fortschritt.reset();
    if (!e.ok || !k.ok) {
        Messages::error(QStringLiteral("Die Karte wurde nicht geschrieben.\r") + (e.ok ? k.fehler : e.fehler));
        return false;
    }
    if (oeffnen)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(datei).absoluteFilePath()));
    return true;
}
