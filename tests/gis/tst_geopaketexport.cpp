/*
 * Checks that GeoPaketExport::schreiben writes a GeoPackage whose "abschnitte" layer holds one row
 * per section and whose "baender" layer holds one row per section and band. Each test builds demo
 * data through SessionFixture, exports into its own fresh directory and reopens the result
 * read-only through GDAL. Rows are compared with the core's section listing (strgHoleAbschnitte)
 * and with the plug-in's band file bytes. Other tests cover archive selection, geometry cut from a
 * river network together with its report, rejected inputs that leave no file behind, atomic
 * replacement of an existing file and cancelling through the progress callback.
 */
#include "core/assessment/gsk_scale.h"
#include "core/band/bandcodes.h"
#include "core/band/sectioncollector.h"
#include "core/exports/gsk_dataexports.h"
#include "core/gis/gdalumgebung.h"
#include "core/gis/geopaketexport.h"
#include "core/platform/cp1252.h"
#include "plugin/bandfilewriter.h"
#include "tests/support/sessionfixture.h"
#include "tests/gis/netzfixture.h"
#include "tests/support/testdatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTest>
#include <cstring>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

// Shared between recordEmpfangen and the test that reads it; the test clears it before each
// listing because it outlives a single data row.
std::vector<typGsgkAbschnittWerte> g_records;

// Appends each delivered record in delivery order and returns 1 for every one.
FluvBool FLUV_STDCALL recordEmpfangen(typGsgkAbschnittWerte w)
{
    g_records.push_back(w);
    return 1;
}

// Reads the k-th double of the record's werte array, counting from 1, by copying bytes from the
// matching offset; for example k = 3 reads the 8 bytes at offsetof(werte) + 16.
double wert(const typGsgkAbschnittWerte &r, int k)
{
    double v;
    std::memcpy(&v, reinterpret_cast<const char *>(&r) + offsetof(typGsgkAbschnittWerte, werte) + sizeof v * size_t(k - 1),
                sizeof v);
    return v;
}

// The static counter gives every call its own directory (gpkg1, gpkg2, ...), so the directory
// listings in the tests see only the files of one export.
QString neueDatei(const QString &name)
{
    static int n = 0;
    const QString dir = QDir(TestDatabase::workDirectory()).filePath(QStringLiteral("gpkg%1").arg(++n));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

// Keeps the dataset open; the layer pointers belong to it, so a Gelesen must outlive every layer
// taken from it. layer() yields nullptr if the open failed.
struct Gelesen
{
    GdalDatasetPtr ds;
    OGRLayer *layer(const char *name) const { return ds ? ds->GetLayerByName(name) : nullptr; }
};

// GDAL is set up before the open; the file is opened as read-only vector data.
Gelesen lesen(const QString &datei)
{
    GdalUmgebung::einrichten();
    return {GdalDatasetPtr(GDALDataset::Open(datei.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY))};
}

// Sets only the file, the water body and the band codes; an empty gewNr exports every water body,
// as the tests that expect several water bodies show.
GeoPaketOptionen optionen(const QString &datei, const QString &gewNr, QList<int> baender)
{
    GeoPaketOptionen o;
    o.datei = datei;
    o.gewNr = gewNr;
    o.baender = std::move(baender);
    return o;
}

} // namespace

class TstGeoPaketExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The event rows carry what the core's listing delivers, and the band
    // rows make up the plug-in's band file byte for byte.
    void zeilenWieKernUndBanddatei_data()
    {
        QTest::addColumn<QList<int>>("codes");
        // presetBaender is dereferenced, so these rows only make sense for preset numbers it
        // knows.
        QTest::newRow("preset 7, eight bands") << *GeoPaketExport::presetBaender(7);
        QTest::newRow("preset 5, odd") << *GeoPaketExport::presetBaender(5);
        QTest::newRow("single parameters and a mean") << QList<int>{41, 70, 2};
    }

    void zeilenWieKernUndBanddatei()
    {
        QFETCH(QList<int>, codes);
        SessionFixture s;
        s.demoGewaesser();
        const QString datei = neueDatei(QStringLiteral("ereignisse.gpkg"));
        // Without a network, none of the 12 demo sections has a geometry problem, so the report is
        // expected to stay empty.
        const GeoPaketErgebnis e = GeoPaketExport::schreiben(s.dm(), optionen(datei, QStringLiteral("583412"), codes));
        QVERIFY2(e.ok, qPrintable(e.fehler));
        QCOMPARE(e.bericht, QStringList());
        QCOMPARE(e.abschnitte, 12);

        g_records.clear();
        // -1 selects the current data, matching ARCHIV = -1 and "aktuelle Daten" in the rows
        // below.
        QCOMPARE(strgHoleAbschnitte("583412", -1, recordEmpfangen), 1);
        std::vector<BandSection> sections;
        {
            // The collector is confined to this block, so it is gone before sections is handed to
            // BandFileWriter.
            SectionCollector c(sections);
            QCOMPARE(strgHoleAbschnitte("583412", -1, SectionCollector::callback()), 1);
        }
        QCOMPARE(g_records.size(), size_t(12));

        const Gelesen g = lesen(datei);
        OGRLayer *abschnitte = g.layer("abschnitte");
        OGRLayer *baender = g.layer("baender");
        QVERIFY(abschnitte && baender);
        QCOMPARE(abschnitte->GetGeomType(), wkbNone);
        QCOMPARE(abschnitte->GetFeatureCount(), GIntBig(12));
        // Walks g_records in step with the layer, so the rows must come out in the listing's
        // order.
        size_t i = 0;
        // Values 1 to 8 of the record are the stored zone and main values.
        const std::pair<const char *, int> felder[] = {{"HP1", 3}, {"HP2", 5}, {"HP3", 6}, {"HP4", 4},
                                                       {"LAND_L", 1}, {"LAND_R", 8}};
        for (const OGRFeatureUniquePtr &f : *abschnitte) {
            const typGsgkAbschnittWerte &r = g_records.at(i++);
            QCOMPARE(QString::fromUtf8(f->GetFieldAsString("GEWNR")), QStringLiteral("583412"));
            QCOMPARE(QString::fromUtf8(f->GetFieldAsString("GEWNAME")), QStringLiteral("Mühlenbach"));
            QCOMPARE(f->GetFieldAsInteger("ARCHIV"), -1);
            QCOMPARE(QString::fromUtf8(f->GetFieldAsString("ARCHIVNAME")), QStringLiteral("aktuelle Daten"));
            QCOMPARE(f->GetFieldAsInteger("VON"), r.vonStation);
            QCOMPARE(f->GetFieldAsInteger("BIS"), r.bisStation);
            // Each stored value must match the record, and its _KL field must be the class
            // int_strgindex gives for that value.
            for (const auto &[feld, k] : felder) {
                QCOMPARE(f->GetFieldAsDouble(feld), wert(r, k));
                QCOMPARE(f->GetFieldAsInteger((std::string(feld) + "_KL").c_str()), int_strgindex(wert(r, k)));
            }
            // GESAMT is not among the record's first values, so only its sign and its class are
            // checked.
            QVERIFY(f->GetFieldAsDouble("GESAMT") > 0);
            QCOMPARE(f->GetFieldAsInteger("GESAMT_KL"), int_strgindex(f->GetFieldAsDouble("GESAMT")));
        }

        // The band file, rebuilt from the rows in their order.
        const QString crlf = QStringLiteral("\r\n");
        // Rebuilds the band file layout: section count, then per section VON and BIS, then per
        // band POSITION, value and label, each line ending in CRLF.
        QString text;
        int abschnitt = 0;
        baender->ResetReading();
        for (const OGRFeatureUniquePtr &f : *baender) {
            // BAND 1 marks the first row of a new section, which is where VON and BIS go.
            if (f->GetFieldAsInteger("BAND") == 1) {
                ++abschnitt;
                text += QString::number(f->GetFieldAsInteger("VON")) + crlf + QString::number(f->GetFieldAsInteger("BIS")) + crlf;
            }
            // BAND counts from 1, so it picks codes[BAND - 1].
            QCOMPARE(f->GetFieldAsInteger("CODE"), codes.at(f->GetFieldAsInteger("BAND") - 1));
            QCOMPARE(f->GetFieldAsInteger("KLASSE"), int_strgindex(f->GetFieldAsDouble("WERT")));
            text += QString::number(f->GetFieldAsInteger("POSITION")) + crlf;
            text += BandFileWriter::formatValue(f->GetFieldAsDouble("WERT")) + crlf;
            text += QString::fromUtf8(f->GetFieldAsString("BEZEICHNUNG")) + crlf;
        }
        // The count is known only after the loop, so it is put in front at the end.
        text.prepend(QString::number(abschnitt) + crlf);
        // The band file is CP1252 text, so the rebuilt text is encoded before the byte comparison.
        QCOMPARE(Cp1252::fromUnicode(text), BandFileWriter(codes).bytes(sections));
    }

    void archiv()
    {
        SessionFixture s;
        s.demoGewaesser();
        const QString datei = neueDatei(QStringLiteral("archiv.gpkg"));
        GeoPaketOptionen o = optionen(datei, QString(), {1});
        o.archiv = 2006;
        const GeoPaketErgebnis e = GeoPaketExport::schreiben(s.dm(), o);
        QVERIFY2(e.ok, qPrintable(e.fehler));
        const Gelesen g = lesen(datei);
        QList<int> von;
        for (const OGRFeatureUniquePtr &f : *g.layer("abschnitte")) {
            QCOMPARE(f->GetFieldAsInteger("ARCHIV"), 2006);
            QCOMPARE(QString::fromUtf8(f->GetFieldAsString("ARCHIVNAME")), QStringLiteral("Archiv 2006"));
            von << f->GetFieldAsInteger("VON");
        }
        // Archive 2006 holds five sections of 250 m; with a single band code that gives exactly
        // five band rows.
        QCOMPARE(von, (QList<int>{0, 250, 500, 750, 1000}));
        QCOMPARE(g.layer("baender")->GetFeatureCount(), GIntBig(5));
    }

    // Nothing is dropped: every section is written, and each one without a
    // (whole) geometry is named in the report.
    void mitNetzUndBericht()
    {
        SessionFixture s;
        s.demoGewaesser(); // 583412: 12 sections of 100 m
        s.gewaesserEinfuegen(QStringLiteral("2734'1"), QStringLiteral("Kleine Aue"));
        s.gewaesserEinfuegen(QStringLiteral("Mühl-Ä"), QStringLiteral("Mühlgraben"));
        s.gewaesserEinfuegen(QStringLiteral("geteilt"), QStringLiteral("Zweiarm"));
        // 12 demo sections plus these four make 16 sections; with five band codes that is 80 band
        // rows.
        s.leererAbschnitt(QStringLiteral("2734'1"), 0, 150);
        s.leererAbschnitt(QStringLiteral("2734'1"), 150, 300);
        s.leererAbschnitt(QStringLiteral("Mühl-Ä"), 0, 80);
        s.leererAbschnitt(QStringLiteral("geteilt"), 0, 50);
        using NetzFixture::Linie;
        // 583412 gets 1050 m for 1200 m of stations, 2734'1 covers its 300 m, geteilt is a
        // two-part line (30 m and 20 m) and Mühl-Ä is left out of the network.
        const QString netz = NetzFixture::schreiben(
            neueDatei(QStringLiteral("netz.gpkg")),
            {Linie{QStringLiteral("583412"), {{1000, 0}, {1000, 1050}}}, // 1050 m for 1200 m of stations
             Linie{QStringLiteral("2734'1"), {{0, 0}, {300, 0}}},
             Linie{QStringLiteral("geteilt"), {{0, 0}, {30, 0}}, false, {{{40, 0}, {60, 0}}}}},
            QStringLiteral("GEW_KZ"));
        const QString datei = neueDatei(QStringLiteral("netz-export.gpkg"));
        GeoPaketOptionen o = optionen(datei, QString(), {19, 9, 4, 10, 20});
        o.netz = netz;
        o.gewNrFeld = QStringLiteral("GEW_KZ");
        o.richtung = StationsRichtung::Anfang;
        const GeoPaketErgebnis e = GeoPaketExport::schreiben(s.dm(), o);
        QVERIFY2(e.ok, qPrintable(e.fehler));
        QCOMPARE(e.gewaesser, 4);
        QCOMPARE(e.abschnitte, 16);
        QCOMPARE(e.baender, 80);
        QCOMPARE(e.ohneGeometrie, 3); // 1100-1200, Mühl-Ä, geteilt; water bodies in GEWNR order
        QCOMPARE(e.bericht,
                 (QStringList{
                     QStringLiteral("Gewässer 583412, Abschnitt 1000 bis 1100 reicht über die Linie hinaus (Länge 1050.0 m) und ist gekürzt."),
                     QStringLiteral("Gewässer 583412, Abschnitt 1100 bis 1200 liegt außerhalb der Linie (Länge 1050.0 m); ohne Geometrie geschrieben."),
                     QStringLiteral("Gewässer Mühl-Ä (Mühlgraben) fehlt im Gewässernetz: seine 1 Abschnitte sind ohne Geometrie geschrieben."),
                     QStringLiteral("Gewässer geteilt (Zweiarm) ist im Gewässernetz eine mehrteilige Linie (2 Teile); die Reihenfolge der Teile "
                                    "ist nicht bekannt: seine 1 Abschnitte sind ohne Geometrie geschrieben."),
                 }));

        const Gelesen g = lesen(datei);
        OGRLayer *abschnitte = g.layer("abschnitte");
        // The sections layer carries a spatial reference with authority code 25832.
        QCOMPARE(QString::fromUtf8(abschnitte->GetSpatialRef()->GetAuthorityCode(nullptr)), QStringLiteral("25832"));
        int mitGeometrie = 0;
        for (const OGRFeatureUniquePtr &f : *abschnitte) {
            const OGRGeometry *geo = f->GetGeometryRef();
            if (!geo)
                continue;
            ++mitGeometrie;
            const int von = f->GetFieldAsInteger("VON");
            const int bis = f->GetFieldAsInteger("BIS");
            const double laenge = geo->toLineString()->get_Length();
            // Sections ending at or before 1000 must be exactly bis - von long; 1000-1100 is cut
            // at the line end to 1050 - 1000 = 50 m and is not checked here.
            if (bis <= 1000)
                QVERIFY2(std::abs(laenge - (bis - von)) < 0.001, qPrintable(QStringLiteral("%1-%2: %3").arg(von).arg(bis).arg(laenge)));
        }
        // 11 pieces of 583412 (0 to 1100) plus the two of 2734'1; the 1100-1200 piece, Mühl-Ä and
        // geteilt have none.
        QCOMPARE(mitGeometrie, 13);
        // Every band row shares its section's piece.
        int baenderMitGeometrie = 0;
        for (const OGRFeatureUniquePtr &f : *g.layer("baender"))
            baenderMitGeometrie += f->GetGeometryRef() ? 1 : 0;
        // 13 sections with a geometry times five band rows each.
        QCOMPARE(baenderMitGeometrie, 13 * 5);
    }

    void falscheEingaben_data()
    {
        QTest::addColumn<QString>("gewNr");
        QTest::addColumn<int>("archiv");
        QTest::addColumn<QString>("netz");
        QTest::addColumn<QString>("feld");
        QTest::addColumn<bool>("ordnerFehlt");
        QTest::addColumn<QString>("meldung");
        // Each row expects a failure whose message contains meldung; "NETZ" stands for a network
        // the test writes itself, and "missing folder" only checks the start of the message.
        QTest::newRow("missing network") << "" << -1 << "/nicht/da.gpkg" << "GEWNR" << false
                                         << "Das Gewässernetz /nicht/da.gpkg gibt es nicht.";
        QTest::newRow("wrong field") << "" << -1 << "NETZ" << "GEW_NR" << false << "(Layer netz) hat kein Feld \"GEW_NR\"; vorhanden: GEWNR.";
        QTest::newRow("unknown water body") << "9'9ä" << -1 << "" << "" << false << "Das Gewässer 9'9ä gibt es in der Datenbank nicht.";
        QTest::newRow("unknown archive") << "" << 1999 << "" << "" << false << "Es gibt kein Archiv mit dem Schlüssel 1999.";
        QTest::newRow("no sections in archive") << "" << -1 << "" << "" << false << "In \"aktuelle Daten\" gibt es keine Abschnitte.";
        QTest::newRow("missing folder") << "" << -1 << "" << "" << true << "Das Verzeichnis ";
    }

    void falscheEingaben()
    {
        QFETCH(QString, gewNr);
        QFETCH(int, archiv);
        QFETCH(QString, netz);
        QFETCH(QString, feld);
        QFETCH(bool, ordnerFehlt);
        QFETCH(QString, meldung);
        SessionFixture s;
        // Only this row leaves the database without demo data, so the current data has no
        // sections.
        if (QByteArray(QTest::currentDataTag()) != "no sections in archive")
            s.demoGewaesser();
        // The written network has only the field GEWNR, so asking for GEW_NR must fail and list
        // GEWNR.
        if (netz == QLatin1String("NETZ"))
            netz = NetzFixture::schreiben(neueDatei(QStringLiteral("netz.gpkg")), {NetzFixture::Linie{QStringLiteral("583412"), {{0, 0}, {0, 1200}}}});
        // A target inside a directory that does not exist.
        const QString datei = ordnerFehlt ? QStringLiteral("/nicht/da/x.gpkg") : neueDatei(QStringLiteral("falsch.gpkg"));
        GeoPaketOptionen o = optionen(datei, gewNr, {1});
        o.archiv = archiv;
        o.netz = netz;
        o.gewNrFeld = feld;
        const GeoPaketErgebnis e = GeoPaketExport::schreiben(s.dm(), o);
        QVERIFY(!e.ok);
        QVERIFY2(e.fehler.contains(meldung), qPrintable(e.fehler));
        // No failure may leave the target or any other file in its directory; for the missing
        // folder the listing is empty because there is no directory.
        QVERIFY(!QFile::exists(datei));
        QCOMPARE(QDir(QFileInfo(datei).path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A reader holding the old file keeps reading it whole; the new file
    // appears in one step; a file being edited elsewhere is left alone.
    void ersetztAtomar()
    {
        SessionFixture s;
        s.demoGewaesser();
        s.gewaesserEinfuegen(QStringLiteral("2"), QStringLiteral("Zweiter"));
        s.leererAbschnitt(QStringLiteral("2"), 0, 100);
        const QString datei = neueDatei(QStringLiteral("atomar.gpkg"));
        // All water bodies with two bands: 13 sections times two gives the 26 band rows checked
        // below.
        QVERIFY(GeoPaketExport::schreiben(s.dm(), optionen(datei, QString(), {1, 2})).ok);

        // alt keeps the old file open across the second export.
        const Gelesen alt = lesen(datei);
        OGRLayer *altLayer = alt.layer("baender");
        QCOMPARE(altLayer->GetFeatureCount(), GIntBig(26));
        // Only water body "2" with one band, so the new file has a single band row.
        QVERIFY(GeoPaketExport::schreiben(s.dm(), optionen(datei, QStringLiteral("2"), {1})).ok);
        // The handle opened before the replacement must still read all 26 old rows.
        altLayer->ResetReading();
        int n = 0;
        for (const OGRFeatureUniquePtr &f : *altLayer)
            n += f ? 1 : 0;
        QCOMPARE(n, 26);
        QCOMPARE(lesen(datei).layer("baender")->GetFeatureCount(), GIntBig(1));
        // No leftover files from the replacement may stay next to the target.
        QCOMPARE(QDir(QFileInfo(datei).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("atomar.gpkg")});

        // An empty "-wal" file next to the target must make the export refuse to touch it.
        QFile wal(datei + QStringLiteral("-wal"));
        QVERIFY(wal.open(QIODevice::WriteOnly));
        wal.close();
        QFile f(datei);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // SHA-256 of the file's contents, so any change to it would be seen after the refused
        // export.
        const QByteArray vorher = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        f.close();
        const GeoPaketErgebnis e = GeoPaketExport::schreiben(s.dm(), optionen(datei, QString(), {1}));
        QVERIFY(!e.ok);
        QVERIFY2(e.fehler.contains(QStringLiteral("wird gerade in einem anderen Programm bearbeitet")), qPrintable(e.fehler));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), vorher);
    }

    void abbrechen()
    {
        SessionFixture s;
        s.demoGewaesser();
        const QString datei = neueDatei(QStringLiteral("abbruch.gpkg"));
        QList<int> erledigt;
        // The progress callback returns false on its first call to cancel the export.
        const GeoPaketErgebnis e = GeoPaketExport::schreiben(s.dm(), optionen(datei, QString(), {1}), [&](int n, int gesamt, const QString &) {
            erledigt << n << gesamt;
            return false;
        });
        QVERIFY(!e.ok);
        // The callback ran exactly once, with 0 done out of 1.
        QCOMPARE(erledigt, (QList<int>{0, 1}));
        QCOMPARE(e.fehler, QStringLiteral("Der Export wurde abgebrochen; die Datei %1 ist unverändert.").arg(datei));
        // Cancelling leaves no file in the target directory.
        QCOMPARE(QDir(QFileInfo(datei).path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(TstGeoPaketExport)
#include "tst_geopaketexport.moc"
