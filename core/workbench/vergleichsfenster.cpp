/*
 * Shows the result of comparing two archive versions in a table and passes the same result on to a
 * workbook or a GeoPackage. vergleichen runs the comparison and then hands the result to
 * setErgebnis, which keeps a copy, writes the title with the counts and builds every row. The
 * export methods later read that stored copy and the database location recorded by vergleichen.
 * setErgebnis can also be called directly with a ready result, in which case the location stays as
 * it was.
 */
#include "core/workbench/vergleichsfenster.h"

#include "core/workbench/arbeitsmappe.h"

#include "core/assessment/localenumber.h"
#include "core/store/datenbankzugang.h"
#include "core/gis/demonetz.h"
#include "core/gis/geopaketexport.h"
#include "core/workbench/geopaketfortschritt.h"
#include "core/platform/messageservice.h"
#include "core/pruefung/pruefexport.h"
#include "core/pruefung/pruefnamen.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QColor alsFarbe(const RgbColor &c)
{
    return QColor(c.red, c.green, c.blue);
}

QString stationen(const VergleichAbschnitt &a)
{
    // Renders a section's station range, e.g. von 100 and bis 250 as "100 - 250".
    return QStringLiteral("%1 - %2").arg(a.von).arg(a.bis);
}

QString klassenText(int klasse)
{
    // Class 0 or below is shown as "-", so a missing class never appears as a number.
    return klasse > 0 ? QString::number(klasse) : QStringLiteral("-");
}

} // namespace

// The Qt::Window flag makes this a separate top-level window even when it has a parent.
VergleichsFenster::VergleichsFenster(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Vergleich"));
    resize(980, 420);
    m_titel = new QLabel(this);
    m_titel->setWordWrap(true);
    m_tabelle = new QTableWidget(0, SpaltenAnzahl, this);
    // Eight fixed headers followed by one abbreviation per main parameter; the table has
    // SpaltenAnzahl = SpHpErste + 6 columns, so the headers match the columns only when the main
    // parameter order lists six entries.
    QStringList kopf = {QStringLiteral("Gewässer"),     QStringLiteral("vorher"),        QStringLiteral("nachher"),
                        QStringLiteral("Zuordnung"),    QStringLiteral("Klasse vorher"), QStringLiteral("Klasse nachher"),
                        QStringLiteral("Differenz"),    QStringLiteral("Änderung")};
    for (int n : PruefNamen::hauptparameterReihenfolge())
        kopf << PruefNamen::hauptparameterKuerzel(n);
    m_tabelle->setHorizontalHeaderLabels(kopf);
    m_tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabelle->verticalHeader()->hide();
    // Rows are six pixels taller than the font so the coloured cells do not crowd the text.
    m_tabelle->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_tabelle->setWordWrap(false);

    m_export = new QPushButton(QStringLiteral("nach Excel exportieren"), this);
    connect(m_export, &QPushButton::clicked, this, &VergleichsFenster::exportierenUndOeffnen);
    m_geoPaket = new QPushButton(QStringLiteral("Als GeoPackage für QGIS …"), this);
    connect(m_geoPaket, &QPushButton::clicked, this, &VergleichsFenster::geoPaketWaehlen);
    auto *schliessen = new QPushButton(QStringLiteral("schließen"), this);
    connect(schliessen, &QPushButton::clicked, this, &QWidget::close);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addWidget(m_export);
    knoepfe->addWidget(m_geoPaket);
    knoepfe->addStretch();
    knoepfe->addWidget(schliessen);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titel);
    layout->addWidget(m_tabelle, 1);
    layout->addLayout(knoepfe);
}

bool VergleichsFenster::vergleichen(TRAVODB_DataModule &dm, const QString &gewNr, int histKeyVorher,
                                    int histKeyNachher)
{
    // The wait cursor covers only the database work and is taken back before any error message
    // appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Ergebnis<VergleichErgebnis> e = Vergleich(dm).vergleichen(gewNr, histKeyVorher, histKeyNachher);
    QApplication::restoreOverrideCursor();
    if (!e) {
        Messages::error(QStringLiteral("Der Vergleich ist fehlgeschlagen: ") + e.text());
        return false;
    }
    m_datenbank = Datenbankzugang::ort(dm);
    // "mit aktuelle Daten" would not be German: the dative needs the article.
    const QString nachher = histKeyNachher < 0 ? QStringLiteral("den aktuellen Daten") : versionText(histKeyNachher);
    // With an empty water number the title covers all water bodies, e.g. "Vergleich aller
    // Gewässer: <earlier version> mit den aktuellen Daten"; otherwise it reads "Gewässer "
    // followed by the number.
    setErgebnis(*e, QStringLiteral("Vergleich %1: %2 mit %3")
                        .arg(gewNr.isEmpty() ? QStringLiteral("aller Gewässer") : QStringLiteral("Gewässer ") + gewNr,
                             versionText(histKeyVorher), nachher));
    return true;
}

QString VergleichsFenster::zusammenfassung() const
{
    // Returns the label's rich text, title and counts together, including the <b> and <br> markup
    // set in setErgebnis.
    return m_titel->text();
}

void VergleichsFenster::setErgebnis(const VergleichErgebnis &ergebnis, const QString &titel)
{
    // The result is copied into the window, so later exports still work from it after the caller's
    // value is gone.
    m_ergebnis = ergebnis;
    m_titelText = titel;
    const VergleichErgebnis &v = m_ergebnis;
    // The label shows rich text, so the title is HTML-escaped before it is placed inside the bold
    // tags.
    m_titel->setText(QStringLiteral("<b>%1</b><br>besser: %2, unverändert: %3, schlechter: %4, nicht vergleichbar: %5; "
                                    "ohne Partner: %6 vorher, %7 nachher")
                         .arg(titel.toHtmlEscaped())
                         .arg(v.besser)
                         .arg(v.unveraendert)
                         .arg(v.schlechter)
                         .arg(v.nichtVergleichbar)
                         .arg(v.nurVorher.size())
                         .arg(v.nurNachher.size()));

    // Paired rows come first and unpartnered sections after them, e.g. 5 pairs, 2 only-before and
    // 1 only-after sections give 8 rows.
    m_tabelle->setRowCount(int(v.zeilen.size() + v.nurVorher.size() + v.nurNachher.size()));
    int r = 0;
    // Captures r by reference, so every call writes into the row the loops are currently filling;
    // the foreground is forced to black because the background is always a fixed colour.
    const auto setzen = [&](int spalte, const QString &text, const QColor &farbe, bool zahl = false) {
        auto *item = new QTableWidgetItem(text);
        item->setBackground(farbe);
        item->setForeground(Qt::black);
        if (zahl)
            item->setTextAlignment(Qt::AlignCenter);
        m_tabelle->setItem(r, spalte, item);
    };
    for (const VergleichZeile &z : v.zeilen) {
        // The whole row takes the colour of the overall class change; only the main parameter
        // cells further right are coloured by their own change.
        const QColor farbe = alsFarbe(aenderungsFarbe(z.klasseVorher(), z.klasseNachher()));
        // A section of the later version can have several earlier partners, so their station
        // ranges are joined with commas in one cell.
        QStringList vorher;
        for (const VergleichAbschnitt &a : z.vorher)
            vorher << stationen(a);
        setzen(SpGewaesser, z.gewNr, farbe);
        setzen(SpVorher, vorher.join(QStringLiteral(", ")), farbe);
        setzen(SpNachher, stationen(z.nachher), farbe);
        setzen(SpZuordnung, zuordnungText(z.zuordnung), farbe);
        setzen(SpKlasseVorher, klassenText(z.klasseVorher()), farbe, true);
        setzen(SpKlasseNachher, klassenText(z.klasseNachher()), farbe, true);
        // Left blank when the classes cannot be compared; otherwise three decimals in the locale's
        // format, with a "+" added for a positive difference, since only negative numbers carry
        // their own sign.
        setzen(SpDifferenz, z.aenderung() == Aenderung::NichtVergleichbar ? QString()
                                                                          : (z.differenz() > 0 ? QStringLiteral("+") : QString())
                                                                                + localeFixed(z.differenz(), 3),
               farbe, true);
        setzen(SpAenderung, aenderungText(z.aenderung()), farbe);
        // Main parameter cells start at SpHpErste and follow the same order as the headers, each
        // showing the earlier and later class, e.g. "2 → 3".
        int c = SpHpErste;
        for (int n : PruefNamen::hauptparameterReihenfolge()) {
            const int kv = z.werteVorher.hpKlasse(n);
            const int kn = z.werteNachher.hpKlasse(n);
            setzen(c++, QStringLiteral("%1 → %2").arg(klassenText(kv), klassenText(kn)), alsFarbe(aenderungsFarbe(kv, kn)), true);
        }
        ++r;
    }
    const QColor grau(224, 224, 224);
    // One loop serves both lists; comparing the list's address with nurVorher decides which side's
    // columns are filled.
    for (const auto *liste : {&v.nurVorher, &v.nurNachher}) {
        const bool vorher = liste == &v.nurVorher;
        for (const NichtZugeordnet &n : *liste) {
            // All columns are filled with empty grey items first, so the whole row is grey and not
            // only the few cells that carry text.
            for (int c = 0; c < SpaltenAnzahl; ++c)
                setzen(c, QString(), grau);
            setzen(SpGewaesser, n.gewNr, grau);
            setzen(vorher ? SpVorher : SpNachher, stationen(n.abschnitt), grau);
            setzen(SpZuordnung, vorher ? QStringLiteral("nur vorher") : QStringLiteral("nur nachher"), grau);
            // Only the class of the side that has the section is filled; the other class, the
            // difference and the main parameter cells stay blank.
            setzen(vorher ? SpKlasseVorher : SpKlasseNachher, klassenText(n.werte.klasse()), grau, true);
            ++r;
        }
    }
    // Widths follow the longest content, such as a joined list of earlier stations.
    m_tabelle->resizeColumnsToContents();
    // No current cell: its frame would hide the colour of the first row.
    m_tabelle->setCurrentItem(nullptr);
    // Both exports are enabled only when the table has at least one row of either kind.
    m_export->setEnabled(!v.zeilen.empty() || !v.nurVorher.empty() || !v.nurNachher.empty());
    m_geoPaket->setEnabled(m_export->isEnabled());
}

bool VergleichsFenster::exportieren(const QString &datei)
{
    QString fehler;
    // The workbook is written from the stored result and the plain title, not from the table's
    // cells.
    if (!VergleichArbeitsmappeSchreiben(datei, m_titelText, m_ergebnis, &fehler)) {
        Messages::error(fehler);
        return false;
    }
    return true;
}

void VergleichsFenster::exportierenUndOeffnen()
{
    // The writing is handed to ArbeitsmappeZeigen as a callback; exportieren reports its own
    // failure, so the callback returns only the outcome.
    ArbeitsmappeZeigen(this, QStringLiteral("Vergleich"), [this](const QString &datei) { return exportieren(datei); });
}

void VergleichsFenster::geoPaketWaehlen()
{
    const QString datei = QFileDialog::getSaveFileName(this, QStringLiteral("Vergleich als GeoPackage für QGIS"),
                                                       QStringLiteral("vergleich.gpkg"), QStringLiteral("GeoPackage (*.gpkg)"));
    // An empty name means the file dialog was cancelled, and nothing is written.
    if (!datei.isEmpty())
        alsGeoPaketSchreiben(datei);
}

bool VergleichsFenster::alsGeoPaketSchreiben(const QString &datei)
{
    GeoPaketVergleichOptionen optionen;
    optionen.datei = datei;
    // Only when a network file is found beside the recorded database are its file, water-number
    // field and direction passed on; otherwise optionen.netz stays empty.
    if (const std::optional<DemoNetz::Quelle> netz = DemoNetz::nebenDatenbank(m_datenbank)) {
        optionen.netz = netz->datei;
        optionen.gewNrFeld = netz->gewNrFeld;
        optionen.richtung = netz->richtung;
    }
    GeoPaketFortschrittsDialog fortschritt(QStringLiteral("Vergleich für QGIS"), this);
    const GeoPaketErgebnis e = GeoPaketExport::vergleichSchreiben(m_ergebnis, optionen, fortschritt.rueckmeldung());
    // The progress dialog is ended before any message box, so it never stays open behind the
    // message.
    fortschritt.beenden();
    if (!e.ok) {
        // Lines in these messages are separated with "\r"; the writer's error text follows on the
        // next line.
        Messages::error(QStringLiteral("Das GeoPackage wurde nicht geschrieben.\r") + e.fehler);
        return false;
    }
    QString text = QStringLiteral("%1 geschrieben: %2 Abschnitte im Layer \"vergleich\".").arg(datei).arg(e.abschnitte);
    if (!e.bericht.isEmpty())
        text += QStringLiteral("\r\r") + e.bericht.mid(0, 20).join(QLatin1Char('\r'));
    // An empty network path here means no network was found beside the database, and the message
    // says the sections were written without geometry.
    if (optionen.netz.isEmpty())
        text += QStringLiteral("\r\rOhne Gewässernetz neben der Datenbank: die Abschnitte sind als Tabelle ohne Geometrie "
                               "geschrieben (fluvdb vergleichen --gpkg --netz schneidet sie aus einem eigenen Netz).");
    Messages::information(text);
    return true;
}
