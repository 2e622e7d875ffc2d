/*
 * Drives the photo and object page FotoSeite and its entry dialog TObjInsertDlgForm against a test
 * database that is created once in initTestCase and shared by every test. initTestCase stores a
 * fixed set of entries for water body 100 that the filter tests read, while every other test uses
 * a water body number of its own so entries left by earlier tests never reach its list. Dialogs
 * never wait for a user: DialogAntwort hands each dialog to a lambda that fills fields, clicks a
 * button and returns the result code, and ScriptedMessageService answers questions from a queue
 * and records each message shown. What was stored is checked directly through FotoAbfrage, reading
 * with filters wide enough to return every entry of a water body.
 */
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/gis/demonetz.h"
#include "core/db/dberror.h"
#include "core/platform/dialogausfuehrung.h"
#include "core/platform/messageservice.h"
#include "core/store/fotoabfrage.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/datasetmodel.h"
#include "core/workbench/fotoseite.h"
#include "core/workbench/objinsertdlgform.h"
#include "tests/gis/netzfixture.h"
#include "tests/platform/exiffixture.h"
#include "tests/support/testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <ogr_spatialref.h>

namespace {

// Writes inhalt to a file in the work directory and returns its path; any open or short-write
// failure ends the whole test run through qFatal.
QString datei(const QString &name, const QByteArray &inhalt)
{
    const QString pfad = TestDatabase::workDirectory() + name;
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly) || f.write(inhalt) != inhalt.size())
        qFatal("cannot write %s", qPrintable(pfad));
    return pfad;
}

// Bytes without repeating blocks, so that a lost or reordered segment shows.
QByteArray zufallsBytes(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    // An xorshift generator with a fixed start state yields the same bytes on every run, so data
    // rows built from it are reproducible.
    quint64 x = 0x9E3779B97F4A7C15ull;
    for (qsizetype i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // Bits 32 to 39 of the state become the byte.
        b[i] = char(x >> 32);
    }
    return b;
}

// Returns BEMERKUNG of every listed row in list order, so a comparison checks the filter and the
// sort order at once.
QStringList bemerkungen(const FotoSeite &seite)
{
    QStringList l;
    for (int r = 0; r < seite.fotos().recordCount(); ++r)
        l << seite.fotos().value(r, QStringLiteral("BEMERKUNG")).toString();
    return l;
}

// Reads the whole file, or ends the test run if it cannot be opened.
QByteArray bytes(const QString &pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(pfad));
    return f.readAll();
}

// A point of the networks' grid (UTM 32N) as a photo's GPS position.
void position(ExifFixture::Tags &tags, double x, double y)
{
    // Transforms from UTM zone 32N (EPSG:25832) to WGS 84 geographic (EPSG:4326); traditional GIS
    // order in both makes x the easting and then the longitude, and y the northing and then the
    // latitude, where EPSG:4326 would otherwise expect latitude first.
    OGRSpatialReference utm;
    utm.importFromEPSG(25832);
    utm.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReference geo;
    geo.importFromEPSG(4326);
    geo.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> t(OGRCreateCoordinateTransformation(&utm, &geo));
    // Transform works in place on x and y; a missing transformation or a failed point ends the
    // test run.
    if (!t || !t->Transform(1, &x, &y))
        qFatal("no transformation");
    tags.laenge = x;
    tags.breite = y;
}

// A river flowing east over 1000 m; the mouth is its last vertex (station 0).
constexpr double kX = 500000;
// The line runs from kX,kY to kX+1000,kY, so its last vertex lies at kX+1000; a point at kX+300
// lies at station 1000 - 300 = 700.
constexpr double kY = 5600000;

// The exact warning text asked before the insert dialog closes without a usable file;
// insertDialogClosing compares every shown message with it.
const QString kSchliessFrage = QStringLiteral("Keine Datei angegeben oder  Datei existiert nicht.\r\nTrotzdem beenden?");

} // namespace

// All tests share one database, so entries from every test add up; the tests therefore tell their
// entries apart by water body number.
class TestFotoSeite : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TRAVODB_DataModule> m_dm;
    // Reads and writes entries directly, bypassing the page and its dialog, to set up data and to
    // check what the page stored.
    std::unique_ptr<FotoAbfrage> m_abfrage;

    // Stores one entry with content inhalt through FotoAbfrage; on failure the check prints the
    // returned error text.
    void eintrag(const QString &gewNr, int station, int richtung, const QDate &datum, const QString &bemerkung,
                 const QString &dateiname = QStringLiteral("C:\\fotos\\bild.jpg"), const QByteArray &inhalt = "x")
    {
        const Ergebnis<void> eingefuegt = m_abfrage->ObjektEinfuegen(gewNr, station, dateiname, inhalt, richtung, bemerkung, datum);
        QVERIFY2(eingefuegt, qPrintable(eingefuegt ? QString() : eingefuegt.text()));
    }

    // Builds a page for gewNr limited to stations von to bis and runs its query once, so the list
    // is filled before the test looks.
    std::unique_ptr<FotoSeite> seite(const QString &gewNr, int von = 0, int bis = 1000)
    {
        auto s = std::make_unique<FotoSeite>(*m_dm);
        s->setGewaesser(gewNr, von, bis);
        s->FotosAbfragen();
        return s;
    }

    // The filter is wide on purpose: stations from -1000000 to 1000000, directions from -100 to
    // 100 and no time bounds, so every stored entry of gewNr comes back whatever the page's own
    // filters are; wert() assumes the read succeeds.
    Tabelle gelesen(const QString &gewNr)
    {
        FotoAbfrage::Filter f;
        f.gewNr = gewNr;
        f.stationVon = -1000000;
        f.stationBis = 1000000;
        f.richtungVon = -100;
        f.richtungBis = 100;
        f.zeitVon = FotoAbfrage::ohneZeitVon();
        f.zeitBis = FotoAbfrage::ohneZeitBis();
        return m_abfrage->FotosLesen(f).wert();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The German locale gives dates like 28.06.2005 and makes "1.000" read as one thousand in
        // the station field.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_dm = TestDatabase::connected(TestDatabase::freshCopy());
        m_abfrage = std::make_unique<FotoAbfrage>(*m_dm);

        // The expected lists of photoFilters run by descending station; the last three entries
        // (station -2000, direction 7, water body 200) appear in none of them.
        const QDate tag(2005, 6, 28);
        eintrag("100", 500, 0, tag, "A");
        eintrag("100", 500, 2, QDate(), "B");
        eintrag("100", 100, 2, QDate(2004, 1, 1), "C");
        eintrag("100", 900, 4, tag, "D");
        eintrag("100", 100, 1, QDate(2005, 6, 27), "E");
        eintrag("100", 300, 5, QDate(2005, 7, 1), "F");
        eintrag("100", -2000, 0, tag, "unter -1000");
        eintrag("100", 400, 7, tag, "Richtung 7");
        eintrag("200", 500, 0, tag, "anderes Gewässer");
    }

    void photoFilters_data()
    {
        // strecke picks rbFotostrecke[0] for the whole water body or [1] for the section
        // abschnittVon to abschnittBis; richtung indexes rbBlickrichtung.
        QTest::addColumn<int>("strecke");
        QTest::addColumn<int>("abschnittVon");
        QTest::addColumn<int>("abschnittBis");
        QTest::addColumn<int>("richtung");
        QTest::addColumn<bool>("aktiv");
        QTest::addColumn<QDate>("von");
        QTest::addColumn<QDate>("bis");
        QTest::addColumn<QStringList>("erwartet");

        const QDate tag(2005, 6, 28);
        // With direction index 5 the lists hold directions 0 to 5; B has no date and is kept even
        // by the date filters.
        const QStringList alle{"D", "A", "B", "F", "E", "C"};
        QTest::newRow("komplettes Gewässer, alle") << 0 << 400 << 600 << 5 << false << tag << tag << alle;
        QTest::newRow("Abschnitt 0-0 zeigt das ganze Gewässer") << 1 << 0 << 0 << 5 << false << tag << tag << alle;
        QTest::newRow("Abschnitt 400-600") << 1 << 400 << 600 << 5 << false << tag << tag << QStringList{"A", "B"};
        // Both bounds count: F at station 300 and E and C at station 100 are in, A and B at 500
        // are not.
        QTest::newRow("Abschnittsgrenzen zählen mit") << 1 << 100 << 300 << 5 << false << tag << tag
                                                      << QStringList{"F", "E", "C"};
        // The range test looks at the sum of the two stations only.
        QTest::newRow("Abschnitt -100-100 zählt wie 0-0") << 1 << -100 << 100 << 5 << false << tag << tag << alle;
        QTest::newRow("seitwärts") << 0 << 0 << 0 << 2 << false << tag << tag << QStringList{"B", "C"};
        QTest::newRow("Flußaufwärts") << 0 << 0 << 0 << 0 << false << tag << tag << QStringList{"A"};
        QTest::newRow("rechts im Abschnitt ohne Treffer") << 1 << 400 << 600 << 4 << false << tag << tag << QStringList{};
        // Only 28.06.2005 is allowed: D and A carry that date, B carries none and stays, and F, E
        // and C drop out.
        QTest::newRow("ein Tag, ohne Datum bleibt") << 0 << 0 << 0 << 5 << true << tag << tag << QStringList{"D", "A", "B"};
        // Widening the range to 27.06.2005 adds E.
        QTest::newRow("zwei Tage") << 0 << 0 << 0 << 5 << true << QDate(2005, 6, 27) << tag
                                   << QStringList{"D", "A", "B", "E"};
        QTest::newRow("Zeitraum ohne aktiv wirkt nicht") << 0 << 0 << 0 << 5 << false << QDate(2000, 1, 1)
                                                         << QDate(2000, 1, 1) << alle;
        QTest::newRow("seitwärts an einem Tag") << 0 << 0 << 0 << 2 << true << tag << tag << QStringList{"B"};
    }

    void photoFilters()
    {
        QFETCH(int, strecke);
        QFETCH(int, abschnittVon);
        QFETCH(int, abschnittBis);
        QFETCH(int, richtung);
        QFETCH(bool, aktiv);
        QFETCH(QDate, von);
        QFETCH(QDate, bis);
        QFETCH(QStringList, erwartet);

        auto s = seite("100");
        // The page starts with the date pickers on 28.06.2005 and disabled until chkBxAktiv is
        // checked.
        QCOMPARE(s->dtpZeitVon->date(), QDate(2005, 6, 28));
        QVERIFY(!s->dtpZeitVon->isEnabled());
        // Range, dates and the check box are set first; the radio clicks below come last because
        // each click runs the query with what is set.
        s->setAbschnitt(abschnittVon, abschnittBis);
        s->dtpZeitVon->setDate(von);
        s->dtpZeitBis->setDate(bis);
        s->chkBxAktiv->setChecked(aktiv);
        QCOMPARE(s->dtpZeitVon->isEnabled(), aktiv);
        QCOMPARE(s->dtpZeitBis->isEnabled(), aktiv);
        // The radio clicks re-run the query.
        s->rbFotostrecke[strecke]->click();
        s->rbBlickrichtung[richtung]->click();
        QCOMPARE(bemerkungen(*s), erwartet);
    }

    // Only the visible columns are compared, with their header texts and minimum widths in pixels.
    void gridShowsColumnsAndUnknownDates()
    {
        auto s = seite("100");
        const auto *model = s->FotoGrid->model();
        QStringList titel;
        QList<int> breiten;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (s->FotoGrid->isColumnHidden(c))
                continue;
            titel << model->headerData(c, Qt::Horizontal).toString();
            breiten << s->FotoGrid->columnWidth(c);
        }
        QCOMPARE(titel, QStringList({"GEWNR", "STATION", "RICHTUNG", "DATUM"}));
        const QList<int> mindestens{125, 55, 61, 75};
        for (int i = 0; i < mindestens.size(); ++i)
            QVERIFY2(breiten.at(i) >= mindestens.at(i), qPrintable(titel.at(i)));

        const int datum = s->fotos().fieldIndex(QStringLiteral("AUFNAHMEDATUM"));
        // B is the undated entry and A the one dated 28.06.2005.
        const int ohne = bemerkungen(*s).indexOf(QStringLiteral("B"));
        const int mit = bemerkungen(*s).indexOf(QStringLiteral("A"));
        // An unknown date is shown as "<unbekannt>" with the foreground colour 166,202,240.
        QCOMPARE(model->index(ohne, datum).data().toString(), QStringLiteral("<unbekannt>"));
        QCOMPARE(model->index(ohne, datum).data(Qt::ForegroundRole).value<QColor>(), QColor(166, 202, 240));
        QCOMPARE(model->index(mit, datum).data().toString(), QStringLiteral("28.06.2005"));
    }

    void directionPictograms()
    {
        // Each direction has its own pictogram; values without one show image 0.
        QList<QImage> bilder;
        // Each of the directions 0 to 5 must give a 16×16 image different from all earlier ones.
        for (int r = 0; r <= 5; ++r) {
            const QImage b = FotoSeite::richtungsSymbol(r).toImage();
            QCOMPARE(b.size(), QSize(16, 16));
            QVERIFY2(!bilder.contains(b), qPrintable(QStringLiteral("Richtung %1").arg(r)));
            bilder << b;
        }
        // Values outside 0 to 5, such as 7 and -1, give the same image as direction 0.
        QCOMPARE(FotoSeite::richtungsSymbol(7).toImage(), bilder.at(0));
        QCOMPARE(FotoSeite::richtungsSymbol(-1).toImage(), bilder.at(0));
    }

    void storedObjectComesBackIdentical_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QString>("endung");
        // An empty file, each byte value three times over, and two large files whose odd sizes
        // (+7, +3) leave a partial last piece for any chunk size that is a power of two.
        QTest::newRow("leere Datei") << QByteArray() << ".txt";
        QByteArray alleBytes;
        for (int i = 0; i < 3 * 256; ++i)
            alleBytes.append(char(i));
        QTest::newRow("alle Bytewerte") << alleBytes << ".bin";
        QTest::newRow("50 MB") << zufallsBytes(50 * 1024 * 1024 + 7) << ".dat";
        QTest::newRow("200 MB") << zufallsBytes(200 * 1024 * 1024 + 3) << ".dat";
    }

    void storedObjectComesBackIdentical()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(QString, endung);
        // The data tag in the water body number keeps each row's entry apart from the others.
        const QString gewNr = QStringLiteral("RT ") + QTest::currentDataTag();
        const QString pfad = datei(QStringLiteral("rundreise %1%2").arg(QTest::currentDataTag(), endung), inhalt);

        ScriptedMessageService meldungen;
        ScopedMessageService installiert(&meldungen);
        // The page covers stations 10 to 90, so the dialog proposes station 10, the start of the
        // range.
        auto s = seite(gewNr, 10, 90);
        DialogAntwort<TObjInsertDlgForm> antwort1([&](TObjInsertDlgForm &dlg) {
            // Start values of a new entry.
            [&] {
                QCOMPARE(dlg.HeaderBand->text(), QStringLiteral("Objekt einfügen"));
                QCOMPARE(dlg.edtGewNr->text(), gewNr);
                QVERIFY(!dlg.edtGewNr->isEnabled());
                QCOMPARE(dlg.edtStation->text(), QStringLiteral("10"));
                QCOMPARE(dlg.dtpAufnahmedatum->date(), QDate::currentDate());
                QCOMPARE(dlg.richtung(), 0);
            }();
            dlg.edtDateiname->setText(pfad);
            dlg.edtStation->setText(QStringLiteral("42"));
            // Direction 3 is chosen by its radio button; dlg.richtung() starts at 0.
            dlg.rbRichtung[3]->setChecked(true);
            dlg.memoBemerkungen->setPlainText(QStringLiteral("Zeile 1\nZeile 2"));
            dlg.dtpAufnahmedatum->setDate(QDate(2006, 3, 4));
            dlg.btnUebernehmen->click();
            return dlg.result();
        });
        // Opens the insert dialog, which DialogAntwort answers with the lambda above; on success
        // the list is read again with the new entry current.
        s->EintragHinzufuegen();
        // A successful insert shows no message at all.
        QVERIFY(meldungen.shown().empty());

        const Tabelle &ds = s->fotos();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.fieldInt(QStringLiteral("STATION")), 42);
        QCOMPARE(ds.fieldInt(QStringLiteral("RICHTUNG")), 3);
        QCOMPARE(ds.fieldString(QStringLiteral("DATEINAME")), pfad);
        QCOMPARE(ds.fieldString(QStringLiteral("BEMERKUNG")), QStringLiteral("Zeile 1\nZeile 2"));
        QCOMPARE(ds.field(QStringLiteral("AUFNAHMEDATUM")).toDate(), QDate(2006, 3, 4));
        QVERIFY(ds.fieldInt(QStringLiteral("ID")) > 0);

        const QByteArray ausDb = m_abfrage->ObjektLesen(ds.fieldInt(QStringLiteral("ID"))).wert();
        // Sizes are compared first and the bytes with QVERIFY, so a mismatch fails without
        // printing up to 200 MB of content.
        QCOMPARE(ausDb.size(), inhalt.size());
        QVERIFY(ausDb == inhalt);

        // The current entry's content is written to the entry's own temp file.
        QCOMPARE(QFileInfo(s->objektTempDatei()).fileName(),
                 QStringLiteral("strgtempobjfile-%1").arg(ds.fieldInt(QStringLiteral("ID"))) + endung);
        // The temp file is named strgtempobjfile- plus the entry's ID plus the stored file's
        // ending, and holds the stored content.
        QFile temp(s->objektTempDatei());
        QVERIFY(temp.open(QIODevice::ReadOnly));
        const QByteArray ausTemp = temp.readAll();
        QCOMPARE(ausTemp.size(), inhalt.size());
        QVERIFY(ausTemp == inhalt);
        // The type label is built from the ending, e.g. ".txt-Datei".
        QCOMPARE(s->lblDateityp->text(), endung + QStringLiteral("-Datei"));
        QCOMPARE(s->memoBemerkung->toPlainText(), QStringLiteral("Zeile 1\nZeile 2"));
    }

    void unreadableFileIsReportedAndNotStored()
    {
        // Exists as a regular file, but the kernel refuses to read it at offset 0.
        const QString pfad = QStringLiteral("/proc/self/mem");
        QVERIFY(QFileInfo(pfad).isFile());
        ScriptedMessageService meldungen;
        ScopedMessageService installiert(&meldungen);
        // A water body of its own, so the final count shows that nothing was stored for it.
        auto s = seite(QStringLiteral("UNLESBAR"));
        DialogAntwort<TObjInsertDlgForm> antwort2([&](TObjInsertDlgForm &dlg) {
            dlg.edtDateiname->setText(pfad);
            dlg.btnUebernehmen->click();
            return dlg.result();
        });
        s->EintragHinzufuegen();
        // Exactly one error message, whose text starts with the path that could not be read.
        QCOMPARE(meldungen.shown().size(), size_t(1));
        QCOMPARE(meldungen.shown().front().request.kind, MsgKind::Fehler);
        QVERIFY2(meldungen.shown().front().request.text.startsWith(QStringLiteral("Die Datei /proc/self/mem kann nicht gelesen werden")),
                 qPrintable(meldungen.shown().front().request.text));
        QCOMPARE(gelesen(QStringLiteral("UNLESBAR")).recordCount(), 0);
    }

    void insertDialogClosing_data()
    {
        // "leer" leaves the file name empty, "fehlt" names a file that does not exist, "vorhanden"
        // names an existing file surrounded by blanks.
        QTest::addColumn<QString>("art");        // "leer", "fehlt", "vorhanden"
        QTest::addColumn<bool>("uebernehmen");
        QTest::addColumn<bool>("antwortJa");
        QTest::addColumn<int>("fragen");
        QTest::addColumn<bool>("geschlossen");
        QTest::addColumn<int>("gespeichert");

        // A missing file or an empty name asks kSchliessFrage once, except for a missing file on
        // Abbrechen; Ja closes the dialog, Nein keeps it open, and only an existing file taken
        // over stores an entry.
        QTest::newRow("fehlende Datei, Ja") << "fehlt" << true << true << 1 << true << 0;
        QTest::newRow("fehlende Datei, Nein") << "fehlt" << true << false << 1 << false << 0;
        QTest::newRow("kein Name, abbrechen, Ja") << "leer" << false << true << 1 << true << 0;
        QTest::newRow("kein Name, übernehmen, Nein") << "leer" << true << false << 1 << false << 0;
        QTest::newRow("fehlende Datei, abbrechen") << "fehlt" << false << true << 0 << true << 0;
        QTest::newRow("vorhandene Datei, abbrechen") << "vorhanden" << false << true << 0 << true << 0;
        QTest::newRow("vorhandene Datei, übernehmen") << "vorhanden" << true << true << 0 << true << 1;
    }

    void insertDialogClosing()
    {
        QFETCH(QString, art);
        QFETCH(bool, uebernehmen);
        QFETCH(bool, antwortJa);
        QFETCH(int, fragen);
        QFETCH(bool, geschlossen);
        QFETCH(int, gespeichert);

        const QString gewNr = QStringLiteral("DLG ") + QTest::currentDataTag();
        const QString vorhanden = datei(QStringLiteral("vorhanden.txt"), "Inhalt");
        QString name;
        if (art == QLatin1String("fehlt"))
            name = TestDatabase::workDirectory() + QStringLiteral("gibtesnicht.jpg");
        else if (art == QLatin1String("vorhanden"))
            name = QStringLiteral("  ") + vorhanden + QStringLiteral(" ");

        ScriptedMessageService meldungen;
        // One answer is queued for every row, also for rows that expect no question; an unused
        // answer is never checked.
        meldungen.addAnswer(antwortJa ? MsgButton::Ja : MsgButton::Nein);
        ScopedMessageService installiert(&meldungen);
        auto s = seite(gewNr);
        bool zu = false;
        DialogAntwort<TObjInsertDlgForm> antwort3([&](TObjInsertDlgForm &dlg) {
            // finished marks whether the dialog really closed; if it did not, the lambda returns
            // Rejected itself so EintragHinzufuegen can return.
            QObject::connect(&dlg, &QDialog::finished, [&] { zu = true; });
            dlg.edtDateiname->setText(name);
            (uebernehmen ? dlg.btnUebernehmen : dlg.btnAbbrechen)->click();
            return zu ? dlg.result() : int(QDialog::Rejected);
        });
        s->EintragHinzufuegen();

        // The number of questions asked must match, and each must be the warning kSchliessFrage.
        QCOMPARE(int(meldungen.shown().size()), fragen);
        for (const auto &m : meldungen.shown()) {
            QCOMPARE(m.request.text, kSchliessFrage);
            QCOMPARE(m.request.kind, MsgKind::Warnung);
        }
        QCOMPARE(zu, geschlossen);
        const Tabelle ds = gelesen(gewNr);
        QCOMPARE(ds.recordCount(), gespeichert);
        if (gespeichert)
            QCOMPARE(ds.value(0, QStringLiteral("DATEINAME")).toString(), vorhanden);
    }

    void stationLeftOutsideRange_data()
    {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<int>("von");
        QTest::addColumn<int>("bis");
        QTest::addColumn<QString>("gezeigt");
        // A station inside von to bis is kept; blanks are removed and the German thousands dot
        // read, so "1.000" gives 1000 and " 7 5 " gives 75.
        QTest::newRow("innerhalb") << "250" << 0 << 1000 << "250";
        QTest::newRow("obere Grenze") << "1000" << 0 << 1000 << "1000";
        QTest::newRow("untere Grenze") << "100" << 100 << 1000 << "100";
        QTest::newRow("Tausenderpunkt") << "1.000" << 0 << 2000 << "1000";
        QTest::newRow("Blanks") << " 7 5 " << 0 << 1000 << "75";
        // A station outside the range falls back to von: 5000 with 100 to 1000 gives 100, and -5
        // with 0 to 1000 gives 0.
        QTest::newRow("zu groß") << "5000" << 100 << 1000 << "100";
        QTest::newRow("negativ") << "-5" << 0 << 1000 << "0";
        // Text that is no number counts as 0, which is then range-checked: "abc" with von 100
        // gives 0 < 100 and so 100, while "1x" with von -10 keeps 0.
        QTest::newRow("keine Zahl") << "abc" << 100 << 1000 << "100";
        QTest::newRow("keine Zahl ist 0") << "1x" << -10 << 1000 << "0";
    }

    void stationLeftOutsideRange()
    {
        QFETCH(QString, eingabe);
        QFETCH(int, von);
        QFETCH(int, bis);
        QFETCH(QString, gezeigt);
        TObjInsertDlgForm dlg;
        dlg.setModus(TObjInsertDlgForm::Einfuegen, von, bis);
        dlg.edtStation->setText(eingabe);
        // editingFinished is emitted by hand because no focus change happens in the test.
        Q_EMIT dlg.edtStation->editingFinished();
        QCOMPARE(dlg.edtStation->text(), gezeigt);
    }

    void editChangesDataButNeverTheFile()
    {
        const QString gewNr = QStringLiteral("EDIT");
        const QByteArray inhalt = "unverändert";
        // The entry is stored with a file name and content, but without a date.
        eintrag(gewNr, 50, 3, QDate(), QStringLiteral("alt\nzeile"), QStringLiteral("D:\\quelle\\plan.pdf"), inhalt);
        ScriptedMessageService meldungen;
        ScopedMessageService installiert(&meldungen);
        auto s = seite(gewNr, 0, 2000);
        const int id = s->fotos().fieldInt(QStringLiteral("ID"));
        DialogAntwort<TObjInsertDlgForm> antwort4([&](TObjInsertDlgForm &dlg) {
            [&] {
                QCOMPARE(dlg.HeaderBand->text(), QStringLiteral("Objekt bearbeiten"));
                QVERIFY(!dlg.edtDateiname->isEnabled());
                QVERIFY(!dlg.lblDateiname->isEnabled());
                QVERIFY(!dlg.btnDatei->isEnabled());
                // In edit mode the file name starts empty and its field, label and chooser are
                // disabled, so the stored content cannot be replaced.
                QCOMPARE(dlg.edtDateiname->text(), QString());
                QCOMPARE(dlg.edtStation->text(), QStringLiteral("50"));
                // An entry without date starts with today.
                QCOMPARE(dlg.dtpAufnahmedatum->date(), QDate::currentDate());
                QVERIFY(dlg.rbRichtung[3]->isChecked());
                QCOMPARE(dlg.memoBemerkungen->toPlainText(), QStringLiteral("alt\nzeile"));
            }();
            // "1.500" reads as 1500, which lies within the page's range 0 to 2000.
            dlg.edtStation->setText(QStringLiteral("1.500"));
            dlg.rbRichtung[1]->setChecked(true);
            dlg.memoBemerkungen->setPlainText(QStringLiteral("neu"));
            dlg.dtpAufnahmedatum->setDate(QDate(2004, 5, 6));
            dlg.btnUebernehmen->click();
            return dlg.result();
        });
        s->EintragBearbeiten();
        // Edit mode closes without asking about the (empty) file name.
        QVERIFY(meldungen.shown().empty());

        // The same ID with station, direction, remark and date changed, while DATEINAME and the
        // content stay as stored.
        const Tabelle ds = gelesen(gewNr);
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.value(0, QStringLiteral("ID")).toInt(), id);
        QCOMPARE(ds.value(0, QStringLiteral("STATION")).toInt(), 1500);
        QCOMPARE(ds.value(0, QStringLiteral("RICHTUNG")).toInt(), 1);
        QCOMPARE(ds.value(0, QStringLiteral("BEMERKUNG")).toString(), QStringLiteral("neu"));
        QCOMPARE(ds.value(0, QStringLiteral("AUFNAHMEDATUM")).toDate(), QDate(2004, 5, 6));
        QCOMPARE(ds.value(0, QStringLiteral("DATEINAME")).toString(), QStringLiteral("D:\\quelle\\plan.pdf"));
        QCOMPARE(m_abfrage->ObjektLesen(id).wert(), inhalt);
        // The list was read again.
        QCOMPARE(s->fotos().fieldInt(QStringLiteral("STATION")), 1500);

        // Cancelling changes nothing.
        DialogAntwort<TObjInsertDlgForm> antwort5([](TObjInsertDlgForm &dlg) {
            // The station typed before Abbrechen never reaches the database.
            dlg.edtStation->setText(QStringLiteral("7"));
            dlg.btnAbbrechen->click();
            return dlg.result();
        });
        s->EintragBearbeiten();
        QCOMPARE(gelesen(gewNr).value(0, QStringLiteral("STATION")).toInt(), 1500);
    }

    // A colleague saves the entry while the dialog is open: the user is asked
    // before his change overwrites the colleague's (Nein keeps the colleague's).
    void editAfterAColleagueAsks_data()
    {
        QTest::addColumn<int>("antwort");
        QTest::addColumn<QString>("gespeichert");
        QTest::newRow("overwrite") << int(MsgButton::Ja) << QStringLiteral("meins");
        QTest::newRow("keep the colleague's") << int(MsgButton::Nein) << QStringLiteral("Kollege");
    }
    void editAfterAColleagueAsks()
    {
        QFETCH(int, antwort);
        QFETCH(QString, gespeichert);
        // MsgButton's integer value in the name keeps the two rows' entries apart.
        const QString gewNr = QStringLiteral("KOLL%1").arg(antwort);
        eintrag(gewNr, 50, 3, QDate(), QStringLiteral("alt"));
        ScriptedMessageService meldungen;
        ScopedMessageService installiert(&meldungen);
        meldungen.addAnswer(MsgButton(antwort));
        auto s = seite(gewNr, 0, 2000);
        const int id = s->fotos().fieldInt(QStringLiteral("ID"));
        DialogAntwort<TObjInsertDlgForm> antwort1([&](TObjInsertDlgForm &dlg) {
            [&] {
                // While the dialog is open the entry is changed directly to station 70, remark
                // "Kollege" and direction 2, as another user would; the write must succeed.
                QCOMPARE(m_abfrage->ObjektAendern(id, 70, QStringLiteral("Kollege"), QDate(), 2).wert(),
                         FotoAbfrage::Stand::Geschrieben);
            }();
            dlg.memoBemerkungen->setPlainText(QStringLiteral("meins"));
            dlg.btnUebernehmen->click();
            return dlg.result();
        });
        s->EintragBearbeiten();
        // Exactly one question, naming the entry's ID.
        QCOMPARE(meldungen.shownTexts(),
                 QStringList{QStringLiteral("Der Eintrag %1 wurde nach dem Laden von einem anderen Benutzer geändert.\r"
                                            "Wollen Sie dessen Änderungen mit Ihren Angaben überschreiben?\r(Nein: die "
                                            "gespeicherten Daten werden neu geladen, Ihre Angaben verworfen.)")
                                 .arg(id)});
        // Ja writes "meins" over the colleague's change; Nein reloads "Kollege"; the database and
        // the page's list must both show the result.
        QCOMPARE(gelesen(gewNr).value(0, QStringLiteral("BEMERKUNG")).toString(), gespeichert);
        QCOMPARE(s->fotos().fieldString(QStringLiteral("BEMERKUNG")), gespeichert);
    }

    void deleteAsksFirst()
    {
        const QString gewNr = QStringLiteral("DEL");
        eintrag(gewNr, 10, 0, QDate(), QStringLiteral("weg"), QStringLiteral("C:\\bilder\\ufer.jpg"));
        ScriptedMessageService meldungen;
        // Answers are consumed in order: the first delete is declined, the second confirmed.
        meldungen.addAnswer(MsgButton::Nein);
        meldungen.addAnswer(MsgButton::Ja);
        ScopedMessageService installiert(&meldungen);
        auto s = seite(gewNr);
        const int id = s->fotos().fieldInt(QStringLiteral("ID"));

        s->EintragLoeschen();
        QCOMPARE(gelesen(gewNr).recordCount(), 1);
        QCOMPARE(meldungen.shown().size(), size_t(1));
        QCOMPARE(meldungen.shown().front().request.kind, MsgKind::Warnung);
        // The warning names the ID and the stored file name after "Ursprung:".
        QCOMPARE(meldungen.shown().front().request.text,
                 QStringLiteral("ID %1\rUrsprung:C:\\bilder\\ufer.jpg\rWollen Sie den Eintrag wirklich löschen?").arg(id));

        s->EintragLoeschen();
        QCOMPARE(gelesen(gewNr).recordCount(), 0);
        // After the confirmed delete the page's list is empty as well.
        QCOMPARE(s->fotos().recordCount(), 0);
    }

    void withoutEditingRightNothingChanges()
    {
        const QString gewNr = QStringLiteral("NUR LESEN");
        eintrag(gewNr, 10, 0, QDate(), QStringLiteral("bleibt"));
        ScriptedMessageService meldungen;
        // Ja is queued so that a delete question, if one were asked, would be confirmed and remove
        // the entry.
        meldungen.addAnswer(MsgButton::Ja);
        ScopedMessageService installiert(&meldungen);
        auto s = seite(gewNr);
        // Switching editing off disables the three entry actions; calling the slots directly must
        // then open no dialog and ask nothing.
        s->setBearbeitbar(false);
        QVERIFY(!s->actEintragBearbeiten->isEnabled());
        QVERIFY(!s->actEintragHinzufuegen->isEnabled());
        QVERIFY(!s->actEintragLoeschen->isEnabled());
        bool dialog = false;
        DialogAntwort<TObjInsertDlgForm> antwort6([&](TObjInsertDlgForm &dlg) {
            dialog = true;
            dlg.btnUebernehmen->click();
            return dlg.result();
        });
        s->EintragHinzufuegen();
        s->EintragBearbeiten();
        s->EintragLoeschen();
        QVERIFY(!dialog);
        QVERIFY(meldungen.shown().empty());
        QCOMPARE(gelesen(gewNr).recordCount(), 1);
    }

    void previewShowsPicturesAndTypeIcons()
    {
        const QString gewNr = QStringLiteral("VORSCHAU");
        QImage bild(200, 100, QImage::Format_RGB32);
        bild.fill(Qt::red);
        QByteArray png;
        {
            // The buffer is closed at the end of the block, before png is stored.
            QBuffer puffer(&png);
            puffer.open(QIODevice::WriteOnly);
            QVERIFY(bild.save(&puffer, "PNG"));
        }
        // The PDF at station 900 is listed before the PNG at station 100.
        eintrag(gewNr, 900, 0, QDate(), QStringLiteral("ein Plan"), QStringLiteral("C:\\dok\\plan.pdf"),
                "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n");
        eintrag(gewNr, 100, 0, QDate(), QStringLiteral("ein Foto"), QStringLiteral("C:\\fotos\\ufer.png"), png);

        auto s = std::make_unique<FotoSeite>(*m_dm);
        // The page is shown at a fixed size and the test waits for it, so the layout gives the
        // picture area a real size.
        s->resize(900, 700);
        s->setGewaesser(gewNr, 0, 1000);
        s->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.get()));

        // The PDF (highest station) is current first: its type icon, page unchanged.
        QCOMPARE(s->fotos().recNo(), 0);
        QCOMPARE(s->lblDateityp->text(), QStringLiteral(".pdf-Datei"));
        QCOMPARE(s->memoBemerkung->toPlainText(), QStringLiteral("ein Plan"));
        QCOMPARE(s->PageControlObjekt->currentWidget(), s->tabBemerkungen);
        QVERIFY(!s->vorschauIstBild());
        // The type icon is at most the style's large icon size; the pixmap is in device pixels,
        // hence the factor devicePixelRatio.
        const int symbol = s->style()->pixelMetric(QStyle::PM_LargeIconSize);
        QVERIFY(!s->imgBild->pixmap().isNull());
        QVERIFY(s->imgBild->pixmap().width() <= symbol * s->devicePixelRatio());

        // The PNG switches to the picture page, scaled proportionally to it.
        s->FotoGrid->setCurrentIndex(s->FotoGrid->model()->index(1, 1));
        QCOMPARE(s->fotos().recNo(), 1);
        QCOMPARE(s->lblDateityp->text(), QStringLiteral(".png-Datei"));
        QCOMPARE(s->PageControlObjekt->currentWidget(), s->tabBildinformation);
        // Events are processed so the picture is scaled to the area's size after layout.
        QCoreApplication::processEvents();
        QVERIFY(s->vorschauIstBild());
        const QSize flaeche = s->imgBild->size();
        const QSize gezeigt = s->imgBild->pixmap().size();
        // The picture fills one side of the area and exceeds neither, and keeps the 200×100 ratio:
        // width about twice height, with 2 pixels allowed for rounding.
        QVERIFY2(gezeigt.width() == flaeche.width() || gezeigt.height() == flaeche.height(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(gezeigt.width()).arg(gezeigt.height())
                                .arg(flaeche.width()).arg(flaeche.height())));
        QVERIFY(gezeigt.width() <= flaeche.width() && gezeigt.height() <= flaeche.height());
        QVERIFY(qAbs(gezeigt.width() - 2 * gezeigt.height()) <= 2);
        QCOMPARE(s->imgBild->pixmap().toImage().pixelColor(gezeigt.width() / 2, gezeigt.height() / 2), QColor(Qt::red));

        // Back to the PDF: the icon, and the page stays where it was.
        s->FotoGrid->setCurrentIndex(s->FotoGrid->model()->index(0, 1));
        QVERIFY(!s->vorschauIstBild());
        // Returning to the PDF does not switch back to the remarks page.
        QCOMPARE(s->PageControlObjekt->currentWidget(), s->tabBildinformation);
        QVERIFY(s->imgBild->pixmap().width() <= symbol * s->devicePixelRatio());
    }

    void insertProposesFromPhotoData_data()
    {
        QTest::addColumn<QString>("aktion"); // "übernehmen", "abbrechen", "ändern"
        QTest::addColumn<int>("station");
        QTest::addColumn<int>("richtung");
        QTest::addColumn<int>("gewBis");
        QTest::addColumn<QString>("hinweis");
        // The hint text is the same for every row; only the last row adds that the station lies
        // outside the water body.
        const QString amFluss = QStringLiteral("aus den Bilddaten: Aufnahmedatum 15.08.2023; Station 700 (20 m neben "
                                               "der Linie); Blickrichtung 0°: nach links");
        // The photo proposes station 700 and direction index 3; "ändern" overrides them with 650
        // and index 1, and "abgebrochen" stores nothing, so its numbers go unused.
        QTest::newRow("übernommen") << "übernehmen" << 700 << 3 << 1000 << amFluss;
        QTest::newRow("abgebrochen") << "abbrechen" << 0 << 0 << 1000 << amFluss;
        QTest::newRow("vom Benutzer geändert") << "ändern" << 650 << 1 << 1000 << amFluss;
        // The line is longer than the water body's stations: the start station stays.
        QTest::newRow("Station außerhalb des Gewässers")
            << "übernehmen" << 0 << 3 << 500
            << QStringLiteral("aus den Bilddaten: Aufnahmedatum 15.08.2023; Station 700 (20 m neben der Linie); "
                              "Blickrichtung 0°: nach links; Station 700 liegt nicht im Gewässer (0 bis 500)");
    }

    void insertProposesFromPhotoData()
    {
        QFETCH(QString, aktion);
        QFETCH(int, station);
        QFETCH(int, richtung);
        QFETCH(int, gewBis);
        QFETCH(QString, hinweis);

        const QString gewNr = QStringLiteral("GPS ") + QTest::currentDataTag();
        // The network file belongs to the database and holds a single line for gewNr, built anew
        // for each row.
        const QString netz = DemoNetz::dateiFuer(m_dm->DatabaseName);
        NetzFixture::schreiben(netz, {NetzFixture::Linie(gewNr, {{kX, kY}, {kX + 1000, kY}})});
        // 20 m north of the river at station 700, looking north: at the left bank.
        ExifFixture::Tags tags;
        tags.aufnahme = QStringLiteral("2023:08:15 10:30:00");
        // 20 m north of kX+300: station 1000 - 300 = 700, 20 m beside the line; bearing 0° points
        // north, to the left of a river flowing east.
        position(tags, kX + 300, kY + 20);
        tags.richtung = 0;
        const QString foto = ExifFixture::schreiben(TestDatabase::workDirectory() + QStringLiteral("ufer links.jpg"), tags);

        ScriptedMessageService meldungen;
        ScopedMessageService installiert(&meldungen);
        auto s = seite(gewNr, 0, gewBis);
        DialogAntwort<TObjInsertDlgForm> antwort7([&](TObjInsertDlgForm &dlg) {
            // The photo data label is hidden until a file is chosen.
            [&] { QVERIFY(!dlg.lblBilddaten->isVisibleTo(&dlg)); }();
            dlg.edtDateiname->setText(foto);
            [&] {
                QCOMPARE(dlg.dtpAufnahmedatum->date(), QDate(2023, 8, 15));
                // With the water body ending at 500 the proposed station 700 is not taken and the
                // start station 0 stays.
                QCOMPARE(dlg.edtStation->text(), QString::number(gewBis < 700 ? 0 : 700));
                QCOMPARE(dlg.richtung(), 3);
                QVERIFY(dlg.lblBilddaten->isVisibleTo(&dlg));
                QCOMPARE(dlg.lblBilddaten->text(), hinweis);
            }();
            if (aktion == QStringLiteral("ändern")) {
                dlg.edtStation->setText(QStringLiteral("650"));
                dlg.rbRichtung[1]->setChecked(true);
            }
            (aktion == QLatin1String("abbrechen") ? dlg.btnAbbrechen : dlg.btnUebernehmen)->click();
            return dlg.result();
        });
        s->EintragHinzufuegen();
        // The network file is removed right after the dialog, before any check of this function
        // can end it, so later tests find no network.
        QFile::remove(netz);
        QVERIFY(meldungen.shown().empty());

        const Tabelle ds = gelesen(gewNr);
        if (aktion == QLatin1String("abbrechen")) {
            QCOMPARE(ds.recordCount(), 0);
            return;
        }
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.value(0, QStringLiteral("STATION")).toInt(), station);
        QCOMPARE(ds.value(0, QStringLiteral("RICHTUNG")).toInt(), richtung);
        QCOMPARE(ds.value(0, QStringLiteral("AUFNAHMEDATUM")).toDate(), QDate(2023, 8, 15));
        // The photo is stored as it is: the file's own bytes, EXIF included.
        QCOMPARE(m_abfrage->ObjektLesen(ds.value(0, QStringLiteral("ID")).toInt()).wert(), bytes(foto));
    }

    void photoWithoutProposalsKeepsTheStartValues()
    {
        const QString gewNr = QStringLiteral("OHNE GPS");
        // No network file for this database, so no station can be proposed.
        QFile::remove(DemoNetz::dateiFuer(m_dm->DatabaseName));
        const QString ohne = ExifFixture::schreiben(TestDatabase::workDirectory() + QStringLiteral("ohne.jpg"), {});
        ExifFixture::Tags tags;
        tags.aufnahme = QStringLiteral("2020:01:02 03:04:05");
        position(tags, kX, kY);
        tags.richtung = 90;
        const QString mit = ExifFixture::schreiben(TestDatabase::workDirectory() + QStringLiteral("mit.jpg"), tags);
        // The first 60 bytes of a photo with EXIF data make a damaged file.
        const QString kaputt = datei(QStringLiteral("kaputt.jpg"), bytes(mit).left(60));

        ScriptedMessageService meldungen;
        ScopedMessageService installiert(&meldungen);
        auto s = seite(gewNr, 10, 90);
        DialogAntwort<TObjInsertDlgForm> antwort8([&](TObjInsertDlgForm &dlg) {
            // The start values: today's date, the range start 10 and direction 0.
            const auto startwerte = [&] {
                QCOMPARE(dlg.dtpAufnahmedatum->date(), QDate::currentDate());
                QCOMPARE(dlg.edtStation->text(), QStringLiteral("10"));
                QCOMPARE(dlg.richtung(), 0);
            };
            // A photo without EXIF data says so.
            const auto ohneHinweis = [&] {
                QVERIFY(dlg.lblBilddaten->isVisibleTo(&dlg));
                QCOMPARE(dlg.lblBilddaten->text(), QStringLiteral("Bilddaten: keine Bilddaten im Foto"));
            };
            dlg.edtDateiname->setText(ohne);
            startwerte();
            ohneHinweis();

            // Without a network only the date is proposed; the position is shown.
            dlg.edtDateiname->setText(mit);
            [&] {
                QCOMPARE(dlg.dtpAufnahmedatum->date(), QDate(2020, 1, 2));
                QCOMPARE(dlg.edtStation->text(), QStringLiteral("10"));
                QCOMPARE(dlg.richtung(), 0);
                QVERIFY(dlg.lblBilddaten->isVisibleTo(&dlg));
                QVERIFY2(dlg.lblBilddaten->text().contains(QStringLiteral("(kein Gewässernetz bekannt: keine Station)")),
                         qPrintable(dlg.lblBilddaten->text()));
            }();

            // Another file takes the proposals of the first back.
            dlg.edtDateiname->setText(kaputt);
            startwerte();
            [&] {
                QCOMPARE(dlg.lblBilddaten->text(), QStringLiteral("Bilddaten: Die Bilddaten sind nicht lesbar: die Datei "
                                                                  "ist beschädigt oder unvollständig."));
            }();
            dlg.edtDateiname->setText(ohne);
            startwerte();
            ohneHinweis();
            dlg.btnUebernehmen->click();
            return dlg.result();
        });
        s->EintragHinzufuegen();
        QVERIFY(meldungen.shown().empty());
        const Tabelle ds = gelesen(gewNr);
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.value(0, QStringLiteral("STATION")).toInt(), 10);
        // The last file chosen had no proposals, so the start values are stored, together with
        // that file's bytes.
        QCOMPARE(ds.value(0, QStringLiteral("AUFNAHMEDATUM")).toDate(), QDate::currentDate());
        QCOMPARE(m_abfrage->ObjektLesen(ds.value(0, QStringLiteral("ID")).toInt()).wert(), bytes(ohne));
    }

    // A camera clock that was never set proposes nothing, and says so.
    void implausibleShotDateIsNotProposed()
    {
        const QString gewNr = QStringLiteral("JAHR 1");
        // Without a network only the date could be proposed.
        QFile::remove(DemoNetz::dateiFuer(m_dm->DatabaseName));
        ExifFixture::Tags tags;
        tags.aufnahme = QStringLiteral("0001:01:01 00:00:00");
        const QString foto = ExifFixture::schreiben(TestDatabase::workDirectory() + QStringLiteral("jahr1.jpg"), tags);

        ScriptedMessageService meldungen;
        ScopedMessageService installiert(&meldungen);
        auto s = seite(gewNr, 10, 90);
        DialogAntwort<TObjInsertDlgForm> antwort([&](TObjInsertDlgForm &dlg) {
            dlg.edtDateiname->setText(foto);
            [&] {
                // Year 1 is not between 1900 and today, so the date stays today and the label says
                // why.
                QCOMPARE(dlg.dtpAufnahmedatum->date(), QDate::currentDate());
                QCOMPARE(dlg.lblBilddaten->text(), QStringLiteral("Bilddaten: Aufnahmedatum 01.01.0001 nicht übernommen: "
                                                                  "liegt nicht zwischen 1900 und heute"));
            }();
            dlg.btnUebernehmen->click();
            return dlg.result();
        });
        s->EintragHinzufuegen();
        QVERIFY(meldungen.shown().empty());
        // The entry is stored with today's date.
        QCOMPARE(s->fotos().recordCount(), 1);
        QCOMPARE(s->fotos().field(QStringLiteral("AUFNAHMEDATUM")).toDate(), QDate::currentDate());
    }

    void entryListedWhateverItsDate_data()
    {
        QTest::addColumn<QDate>("datum");
        QTest::newRow("Jahr 1") << QDate(1, 1, 1);
        QTest::newRow("kleinstes Datum der Datumsauswahl") << QDate(1752, 9, 14);
        QTest::newRow("Tag vor Tag 0") << QDate(1899, 12, 29);
        QTest::newRow("Tag 0") << QDate(1899, 12, 30);
        QTest::newRow("fernes Jahr") << QDate(4800, 1, 1);
        QTest::newRow("Jahr 9999") << QDate(9999, 12, 31);
        // An invalid QDate stands for an entry stored without a date.
        QTest::newRow("ohne Datum") << QDate();
    }

    // Without the time filter every stored entry is listed.
    void entryListedWhateverItsDate()
    {
        QFETCH(QDate, datum);
        const QString gewNr = QStringLiteral("D ") + QTest::currentDataTag();
        // Direction 1 lies within the default filters of the page.
        eintrag(gewNr, 50, 1, datum, QStringLiteral("alt"));
        auto s = seite(gewNr);
        QVERIFY(!s->chkBxAktiv->isChecked());
        QCOMPARE(bemerkungen(*s), QStringList{QStringLiteral("alt")});
        // The stored date comes back unchanged in the list.
        QCOMPARE(s->fotos().field(QStringLiteral("AUFNAHMEDATUM")).toDate(), datum);
    }

    void streamedInsertReportsProgressAndStops_data()
    {
        // Progress reports are counted; when the count reaches haltBei the callback returns false
        // and the insert stops; 0 never stops.
        QTest::addColumn<int>("haltBei"); // 0: never
        QTest::newRow("ganz") << 0;
        QTest::newRow("nach dem ersten Stück") << 1;
        QTest::newRow("beim letzten Stück") << 4;
    }

    // The content goes in segments; every segment is reported, and a stop
    // leaves nothing behind.
    void streamedInsertReportsProgressAndStops()
    {
        QFETCH(int, haltBei);
        const QString gewNr = QStringLiteral("STROM ") + QTest::currentDataTag();
        // 3 × 32768 + 5 = 98309 bytes give four reports: 32768, 65536, 98304 and 98309.
        const QByteArray inhalt = zufallsBytes(3 * 32768 + 5);
        QBuffer quelle;
        quelle.setData(inhalt);
        QVERIFY(quelle.open(QIODevice::ReadOnly));
        QList<qint64> gemeldet;
        const auto fortschritt = [&](qint64 geschrieben, qint64 gesamt) {
            // A total other than the content size adds -1 to the list, so the comparison of the
            // full list fails.
            if (gesamt != inhalt.size())
                gemeldet << -1;
            gemeldet << geschrieben;
            // Returning false asks the insert to stop; haltBei 4 stops at the last report, yet
            // nothing is stored either.
            return gemeldet.size() != haltBei;
        };
        const Ergebnis<void> eingefuegt =
            m_abfrage->ObjektEinfuegen(gewNr, 1, QStringLiteral("strom.dat"), quelle, 0, QString(), QDate(), fortschritt);
        const bool abgebrochen = !eingefuegt;
        if (abgebrochen)
            QCOMPARE(eingefuegt.text(), QStringLiteral("Das Speichern des Objekts wurde abgebrochen."));
        // A stop must give an error with the text above; a full run must succeed.
        QCOMPARE(abgebrochen, haltBei != 0);
        const Tabelle ds = gelesen(gewNr);
        if (haltBei != 0) {
            QCOMPARE(gemeldet.size(), haltBei);
            QCOMPARE(ds.recordCount(), 0);
            return;
        }
        QCOMPARE(gemeldet, QList<qint64>({32768, 2 * 32768, 3 * 32768, 3 * 32768 + 5}));
        QCOMPARE(ds.recordCount(), 1);
        QVERIFY(m_abfrage->ObjektLesen(ds.value(0, QStringLiteral("ID")).toInt()).wert() == inhalt);
    }

    void largeFileShowsProgressAndCanBeStopped_data()
    {
        QTest::addColumn<bool>("abbrechen");
        QTest::newRow("gespeichert") << false;
        QTest::newRow("abgebrochen") << true;
    }

    // A large file is stored with a progress dialog whose "Abbrechen" is
    // handled while it is written.
    void largeFileShowsProgressAndCanBeStopped()
    {
        QFETCH(bool, abbrechen);
        const QString gewNr = QStringLiteral("GROSS ") + QTest::currentDataTag();
        // About 6 MB, large enough for the page to show a progress dialog.
        const QByteArray inhalt = zufallsBytes(6 * 1024 * 1024 + 3);
        const QString pfad = datei(QStringLiteral("groß.dat"), inhalt);

        ScriptedMessageService meldungen;
        ScopedMessageService installiert(&meldungen);
        auto s = seite(gewNr);
        QStringList gesehen;
        // Runs whenever the program handles input during the write.
        QTimer nutzer;
        // Interval 0 fires whenever the event loop runs, which during the write happens inside the
        // progress dialog.
        nutzer.setInterval(0);
        QObject::connect(&nutzer, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *fortschritt = qobject_cast<QProgressDialog *>(w);
                // Dialogs already cancelled are skipped, so after a cancel no further label is
                // recorded and gesehen holds one entry.
                if (!fortschritt || !fortschritt->isVisible() || fortschritt->wasCanceled())
                    continue;
                gesehen << fortschritt->labelText();
                if (abbrechen)
                    fortschritt->cancel();
            }
        });
        nutzer.start();
        DialogAntwort<TObjInsertDlgForm> antwort([&](TObjInsertDlgForm &dlg) {
            dlg.edtDateiname->setText(pfad);
            dlg.btnUebernehmen->click();
            return dlg.result();
        });
        s->EintragHinzufuegen();
        nutzer.stop();
        QVERIFY(meldungen.shown().empty());
        QVERIFY(!gesehen.isEmpty());
        // The label names the file being saved.
        QCOMPARE(gesehen.front(), QStringLiteral("groß.dat wird gespeichert …"));
        const Tabelle ds = gelesen(gewNr);
        if (abbrechen) {
            QCOMPARE(gesehen.size(), 1);
            QCOMPARE(ds.recordCount(), 0);
            return;
        }
        QCOMPARE(ds.recordCount(), 1);
        QVERIFY(m_abfrage->ObjektLesen(ds.value(0, QStringLiteral("ID")).toInt()).wert() == inhalt);
        // After a completed save no progress dialog remains visible.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QProgressDialog *>(w) || !w->isVisible());
    }

    // The object dialog's file chooser starts on the typed name; a chosen file replaces it, cancelling keeps it.
    void fileChooserFillsInTheChosenFile_data()
    {
        QTest::addColumn<bool>("waehlen");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void fileChooserFillsInTheChosenFile()
    {
        QFETCH(bool, waehlen);
        // Both files exist; the dialog starts with the first typed in.
        const QString alt = datei(QStringLiteral("vorher.jpg"), "vorher");
        const QString neu = datei(QStringLiteral("gewaehlt.jpg"), "gewaehlt");
        TObjInsertDlgForm dlg;
        dlg.edtDateiname->setText(alt);
        QStringList angeboten;
        DialogAntwort<QFileDialog> wahl([&](QFileDialog &d) {
            // Records which file the chooser offers when it opens.
            angeboten = d.selectedFiles();
            if (!waehlen)
                return int(QDialog::Rejected);
            d.selectFile(neu);
            return int(QDialog::Accepted);
        });
        dlg.DateiWaehlen();
        QCOMPARE(angeboten, QStringList{alt});
        // The field shows the chosen file, or keeps the old one, with the platform's native
        // separators.
        QCOMPARE(dlg.edtDateiname->text(), QDir::toNativeSeparators(waehlen ? neu : alt));
    }

    // A viewer still showing one entry keeps its file when another is chosen.
    void eachEntryHasItsOwnCopy()
    {
        const QString gewNr = QStringLiteral("KOPIEN");
        // The entry at station 200 is listed first and is current when the page opens.
        eintrag(gewNr, 200, 0, QDate(), QStringLiteral("erster"), QStringLiteral("C:\\dok\\a.pdf"), "%PDF-1.4 erster\n");
        eintrag(gewNr, 100, 0, QDate(), QStringLiteral("zweiter"), QStringLiteral("C:\\dok\\b.pdf"), "%PDF-1.4 zweiter\n");
        auto s = seite(gewNr);
        QCOMPARE(bemerkungen(*s), QStringList({"erster", "zweiter"}));
        // The temp file of the current, first entry.
        const QString erste = s->objektTempDatei();
        // Choosing the second row writes its content to a file of its own; the first entry's file
        // still holds its bytes.
        s->FotoGrid->setCurrentIndex(s->FotoGrid->model()->index(1, s->fotos().fieldIndex(QStringLiteral("GEWNR"))));
        const QString zweite = s->objektTempDatei();
        QVERIFY(erste != zweite);
        QCOMPARE(bytes(erste), QByteArray("%PDF-1.4 erster\n"));
        QCOMPARE(bytes(zweite), QByteArray("%PDF-1.4 zweiter\n"));
    }

    void listShowsTurnedThumbnails()
    {
        const QString gewNr = QStringLiteral("DAUMEN");
        ExifFixture::Tags hochkant;
        // Shown turned 90 degrees clockwise: the red left half comes on top.
        hochkant.orientierung = 6;
        const QString foto = ExifFixture::schreiben(TestDatabase::workDirectory() + QStringLiteral("hoch.jpg"), hochkant);
        // The upper-case ending ".JPG" must still be treated as a picture.
        eintrag(gewNr, 300, 0, QDate(), QStringLiteral("Foto"), QStringLiteral("C:\\fotos\\hoch.JPG"), bytes(foto));
        eintrag(gewNr, 200, 0, QDate(), QStringLiteral("Plan"), QStringLiteral("C:\\dok\\plan.pdf"), "%PDF-1.4\n%%EOF\n");
        eintrag(gewNr, 100, 0, QDate(), QStringLiteral("kaputt"), QStringLiteral("C:\\fotos\\kaputt.jpg"), "kein Bild");

        auto s = seite(gewNr);
        QCOMPARE(bemerkungen(*s), QStringList({"Foto", "Plan", "kaputt"}));
        // The thumbnail is the decoration of the GEWNR column.
        const int spalte = s->fotos().fieldIndex(QStringLiteral("GEWNR"));
        const auto vorschau = [&](int zeile) {
            return s->FotoGrid->model()->index(zeile, spalte).data(Qt::DecorationRole).value<QPixmap>();
        };
        const QImage bild = vorschau(0).toImage();
        const QSize rahmen = FotoSeite::listenVorschauGroesse();
        QVERIFY(!bild.isNull());
        // The thumbnail fills the frame's height and, after turning, is narrower than it is high.
        QCOMPARE(bild.height(), rahmen.height());
        QVERIFY2(bild.width() < bild.height(), qPrintable(QString::number(bild.width())));
        const QColor oben = bild.pixelColor(bild.width() / 2, 2);
        const QColor unten = bild.pixelColor(bild.width() / 2, bild.height() - 3);
        // The top is red and the bottom blue, which shows the image was turned.
        QVERIFY2(oben.red() > 200 && oben.blue() < 80, qPrintable(oben.name()));
        QVERIFY2(unten.blue() > 200 && unten.red() < 80, qPrintable(unten.name()));
        // Neither a document nor a damaged picture has one.
        QVERIFY(vorschau(1).isNull());
        QVERIFY(vorschau(2).isNull());
        // The list shows the same thumbnail again.
        QCOMPARE(vorschau(0).toImage(), bild);
    }
};

QTEST_MAIN(TestFotoSeite)
#include "tst_fotoseite.moc"
