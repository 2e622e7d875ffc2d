/*
 * Takes the water body or section the main form shows and hands it to a report, a spreadsheet, the
 * check, comparison and statistics windows, a GeoPackage file or a QGIS map sheet. Each reads the
 * current water number, section and chosen archive key from the form; a negative archive key
 * stands for the current data. The windows are deleted on close; the check and comparison windows
 * are deleted at once and nullptr returned when their work fails. The GeoPackage export and the
 * map share the same option setup; the map writes its GeoPackage into a temporary directory and
 * then has QGIS print it.
 */
#include "core/workbench/hauptfensterbefehle.h"

#include "core/gis/demonetz.h"
#include "core/gis/geopaketexport.h"
#include "core/workbench/geopaketfortschritt.h"
#include "core/gis/qgiskarte.h"
#include "core/platform/messageservice.h"
#include "core/report/htmlbericht.h"
#include "core/report/tabellenexport.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/datasetmodel.h"
#include "core/workbench/gsk_mainform.h"
#include "core/workbench/gsk_texte.h"
#include "core/workbench/listennavigation.h"
#include "core/workbench/pruefungsfenster.h"
#include "core/workbench/statistikfenster.h"
#include "core/workbench/vergleichsfenster.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

HauptfensterBefehle::HauptfensterBefehle(TravoGsgkMainForm &form) : m_form(form)
{
}

bool HauptfensterBefehle::BerichtZeigen()
{
    // Id 0 means no section is chosen; the box explains it and false is returned.
    if (m_form.aktuelleAbschnittId() == 0) {
        Messages::information(QStringLiteral("Es ist kein Abschnitt gewählt.\r"
                                             "Der Bericht beschreibt einen Abschnitt: bitte zuerst einen Abschnitt auswählen."));
        return false;
    }
    // verlassen is called on each evaluation list before the report is built from the form's data.
    for (clAbschnWertFooList *liste : m_form.auswertung().listen())
        liste->verlassen();
    return HtmlBerichtZeigen(m_form.berichtDaten(), m_form.auswertung(), &m_form);
}

bool HauptfensterBefehle::NachExcelExportieren()
{
    // Without a shown water body nothing is exported and false is returned.
    if (m_form.aktuelleGewNr().isEmpty())
        return false;
    Tabelle uebersicht = m_form.navigation().uebersichtModel()->dataSet();
    Tabelle abschnitte = m_form.navigation().abschnittModel()->dataSet();
    return UebersichtNachExcel(m_form.aktuelleGewNr(), m_form.aktuellerGewName(), uebersicht, abschnitte, &m_form);
}

PruefungsFenster *HauptfensterBefehle::Pruefen(bool alle)
{
    if (!alle && m_form.aktuelleGewNr().isEmpty())
        return nullptr;
    auto *fenster = new PruefungsFenster(&m_form);
    // A top-level window of its own, still owned by the form.
    fenster->setWindowFlag(Qt::Window);
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    PruefOptionen optionen;
    // With alle the water number stays empty, which asks for all water bodies.
    optionen.gewNr = alle ? QString() : m_form.aktuelleGewNr();
    optionen.histKey = m_form.gewaehlterArchivSchluessel();
    {
        // The Sanduhr lives only for the check, so it ends before the window is shown or deleted.
        Sanduhr sanduhr;
        if (!fenster->pruefen(m_form.dataModule(), optionen)) {
            delete fenster;
            return nullptr;
        }
    }
    // A finding chosen in the window makes the form go to that water, section and type; the form
    // is the connection's context, so the link ends with it.
    QObject::connect(fenster, &PruefungsFenster::befundGewaehlt, &m_form,
                     [this](const QString &gewNr, int abschnittId, int typId) { m_form.ZuBefundGehen(gewNr, abschnittId, typId); });
    fenster->show();
    return fenster;
}

VergleichsFenster *HauptfensterBefehle::MitArchivVergleichen()
{
    const int archiv = m_form.gewaehlterArchivSchluessel();
    if (m_form.aktuelleGewNr().isEmpty())
        return nullptr;
    // No archive is chosen; without one there is nothing to compare with.
    if (archiv < 0) {
        Messages::information(QStringLiteral("Bitte zuerst in der Archivliste das Archiv wählen, mit dem die aktuellen Daten "
                                             "verglichen werden sollen."));
        return nullptr;
    }
    auto *fenster = new VergleichsFenster(&m_form);
    fenster->setWindowFlag(Qt::Window);
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    {
        Sanduhr sanduhr;
        // Before: the archived survey; after: the current data.
        if (!fenster->vergleichen(m_form.dataModule(), m_form.aktuelleGewNr(), archiv, -1)) {
            delete fenster;
            return nullptr;
        }
    }
    fenster->show();
    return fenster;
}

StatistikFenster *HauptfensterBefehle::StatistikZeigen()
{
    // The statistics window opens even when no water body is shown, with an empty number.
    const QList<QPair<int, QString>> versionen = m_form.navigation().archivVersionen();
    auto *fenster = new StatistikFenster(m_form.dataModule(), m_form.aktuelleGewNr(), versionen, &m_form);
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    fenster->setVersion(m_form.gewaehlterArchivSchluessel());
    fenster->show();
    return fenster;
}

QString HauptfensterBefehle::GeoPaketDateiVorschlag() const
{
    if (m_form.aktuelleGewNr().isEmpty())
        return QStringLiteral("baender.gpkg");
    // File names carry no path separators or colons of the water number.
    QString nummer = m_form.aktuelleGewNr();
    // Slashes, backslashes and colons become underscores: "A/12:3" with archive 4 gives
    // "baender-A_12_3-archiv-4.gpkg", with no archive (negative key) "baender-A_12_3.gpkg".
    nummer.replace(QRegularExpression(QStringLiteral("[/\\\\:]")), QStringLiteral("_"));
    const int archiv = m_form.gewaehlterArchivSchluessel();
    return archiv < 0 ? QStringLiteral("baender-%1.gpkg").arg(nummer)
                      : QStringLiteral("baender-%1-archiv-%2.gpkg").arg(nummer).arg(archiv);
}

bool HauptfensterBefehle::GeoPaketExportieren(const QString &datei)
{
    if (m_form.aktuelleGewNr().isEmpty())
        return false;
    GeoPaketOptionen optionen;
    optionen.datei = datei;
    optionen.gewNr = m_form.aktuelleGewNr();
    optionen.archiv = m_form.gewaehlterArchivSchluessel();
    // No preset 5 gives an empty band list.
    optionen.baender = GeoPaketExport::presetBaender(5).value_or(QList<int>());
    // The network's own station direction: its lines run downstream, stations count from the mouth.
    if (const std::optional<DemoNetz::Quelle> netz = DemoNetz::nebenDatenbank(m_form.dataModule().DatabaseName)) {
        optionen.netz = netz->datei;
        optionen.gewNrFeld = netz->gewNrFeld;
        optionen.richtung = netz->richtung;
    }
    GeoPaketFortschrittsDialog fortschritt(QStringLiteral("Bänder für QGIS"), &m_form);
    const GeoPaketErgebnis e = GeoPaketExport::schreiben(m_form.dataModule(), optionen, fortschritt.rueckmeldung());
    // The progress dialog is finished before any box is shown.
    fortschritt.beenden();
    if (!e.ok) {
        Messages::error(QStringLiteral("Das GeoPackage wurde nicht geschrieben.\r") + e.fehler);
        return false;
    }
    const QString version = optionen.archiv < 0 ? QStringLiteral("aktuelle Daten") : QStringLiteral("Archiv %1").arg(optionen.archiv);
    QString text = QStringLiteral("%1 geschrieben (Gewässer %2, %3): %4 Abschnitte, %5 Bänder.")
                       .arg(datei, m_form.aktuelleGewNr(), version)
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

bool HauptfensterBefehle::KarteAlsPdf(const QString &datei, bool oeffnen)
{
    if (m_form.aktuelleGewNr().isEmpty())
        return false;
    // The map cannot be drawn without the network; the message names the file that was looked for.
    const std::optional<DemoNetz::Quelle> netz = DemoNetz::nebenDatenbank(m_form.dataModule().DatabaseName);
    if (!netz) {
        Messages::error(QStringLiteral("Für die Karte fehlt das Gewässernetz neben der Datenbank (%1).")
                            .arg(DemoNetz::dateiFuer(m_form.dataModule().DatabaseName)));
        return false;
    }
    // The work GeoPackage lives in a temporary directory that QTemporaryDir removes when this call
    // ends.
    QTemporaryDir arbeit;
    GeoPaketOptionen optionen;
    optionen.datei = arbeit.filePath(QStringLiteral("karte.gpkg"));
    optionen.gewNr = m_form.aktuelleGewNr();
    // Only water bodies that have sections go into the map's GeoPackage.
    optionen.nurMitAbschnitten = true;
    optionen.archiv = m_form.gewaehlterArchivSchluessel();
    optionen.baender = GeoPaketExport::presetBaender(5).value_or(QList<int>());
    optionen.netz = netz->datei;
    optionen.gewNrFeld = netz->gewNrFeld;
    optionen.richtung = netz->richtung;
    // Minimum and maximum 0 make an activity indicator; it appears only when the work lasts over
    // 300 ms.
    QProgressDialog fortschritt(QStringLiteral("Die Karte wird von QGIS gedruckt …"), QStringLiteral("Abbrechen"), 0, 0, &m_form);
    fortschritt.setWindowTitle(QStringLiteral("Karte als PDF"));
    fortschritt.setWindowModality(Qt::WindowModal);
    fortschritt.setMinimumDuration(300);
    const GeoPaketErgebnis e = GeoPaketExport::schreiben(
        m_form.dataModule(), optionen, [&fortschritt](int, int, const QString &) { return !fortschritt.wasCanceled(); });
    KartenErgebnis k;
    // QGIS is started only after the GeoPackage was written.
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
    // The progress dialog is closed before any message or file viewer.
    fortschritt.reset();
    if (!e.ok || !k.ok) {
        // The export's error when it failed, otherwise the map's.
        Messages::error(QStringLiteral("Die Karte wurde nicht geschrieben.\r") + (e.ok ? k.fehler : e.fehler));
        return false;
    }
    if (oeffnen)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(datei).absoluteFilePath()));
    return true;
}

void HauptfensterBefehle::GeoPaketExportierenFragen()
{
    const QString datei = QFileDialog::getSaveFileName(&m_form, QStringLiteral("Bänder als GeoPackage für QGIS"),
                                                       GeoPaketDateiVorschlag(), QStringLiteral("GeoPackage (*.gpkg)"));
    // An empty name means the file dialog was cancelled.
    if (!datei.isEmpty())
        GeoPaketExportieren(datei);
}

void HauptfensterBefehle::KarteAlsPdfFragen()
{
    const QString datei = QFileDialog::getSaveFileName(&m_form, QStringLiteral("Karte als PDF"),
                                                       QStringLiteral("gewaesserstrukturkarte-%1.pdf").arg(m_form.aktuelleGewNr()),
                                                       QStringLiteral("PDF (*.pdf)"));
    // The map is opened after writing, by the default of oeffnen.
    if (!datei.isEmpty())
        KarteAlsPdf(datei);
}
