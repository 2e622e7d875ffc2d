/*
 * Tests the photo location helpers against a GeoPackage network that initTestCase writes once.
 * richtungZurStroemung classifies a viewing bearing relative to the flow bearing. verorten
 * projects a WGS84 position onto one named water line to find station, distance and flow
 * direction, and vorschlagen turns image metadata into proposals and notes. Test points are given
 * in the UTM 32N grid and converted with wgs84, on the central meridian so that grid north and
 * true north agree.
 */
#include "core/gis/fotostandort.h"
#include "core/gis/gewaessernetz.h"
#include "tests/gis/netzfixture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <ogr_spatialref.h>

using FotoStandort::Richtung;
// Registered so that addColumn and QFETCH accept these enum types.
Q_DECLARE_METATYPE(FotoStandort::Richtung)
Q_DECLARE_METATYPE(StationsRichtung)

namespace {

// WGS84 latitude and longitude of a point of the fixtures' grid (UTM 32N).
std::pair<double, double> wgs84(double x, double y)
{
    // With traditional GIS order both systems take easting or longitude first, so Transform turns
    // (x, y) into (longitude, latitude); the pair is swapped on return to give latitude first.
    OGRSpatialReference utm;
    utm.importFromEPSG(25832);
    utm.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReference geo;
    geo.importFromEPSG(4326);
    geo.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> t(OGRCreateCoordinateTransformation(&utm, &geo));
    if (!t || !t->Transform(1, &x, &y))
        qFatal("no transformation");
    return {y, x};
}

// On the zone's central meridian grid north is true north.
constexpr double kX = 500000;
// 500000 is the UTM false easting, so kX lies on the zone's central meridian.
constexpr double kY = 5600000;

} // namespace

class TestFotoStandort : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_netz;

    // Opens a new network for each call. A failure ends the whole run through qFatal instead of
    // failing one row.
    std::unique_ptr<Gewaessernetz> netz(StationsRichtung richtung)
    {
        QString fehler;
        auto n = Gewaessernetz::oeffnen(m_netz, QStringLiteral("GEWNR"), richtung, fehler);
        if (!n)
            qFatal("%s", qPrintable(fehler));
        return n;
    }

private Q_SLOTS:
    // DOPPELT is written twice with the same geometry, so that water body has two lines, which
    // waterBodyWithoutUsableLine expects to be refused.
    void initTestCase()
    {
        // Digitised as the water flows: "OST" eastwards, "KNICK" north then
        // east, "MESS" eastwards with stations 2000 down to 1000 as M-values.
        m_netz = NetzFixture::schreiben(
            m_dir.filePath(QStringLiteral("netz.gpkg")),
            {NetzFixture::Linie(QStringLiteral("OST"), {{kX, kY}, {kX + 1000, kY}}),
             NetzFixture::Linie(QStringLiteral("KNICK"), {{kX, kY}, {kX, kY + 1000}, {kX + 1000, kY + 1000}}),
             NetzFixture::Linie(QStringLiteral("MESS"), {{kX, kY + 5000, 2000}, {kX + 1000, kY + 5000, 1000}}, true),
             NetzFixture::Linie(QStringLiteral("DOPPELT"), {{kX, kY}, {kX + 10, kY}}),
             NetzFixture::Linie(QStringLiteral("DOPPELT"), {{kX, kY}, {kX + 10, kY}})});
    }

    // Bearings are in degrees. Up to 45° either side of the flow counts as downstream, 135° or
    // more as upstream, and between as right (clockwise) or left. Differences wrap at north: 350
    // against 10 differs by 20°, and 170 against 355 by 175°.
    void bearingRelativeToFlow_data()
    {
        QTest::addColumn<double>("blick");
        QTest::addColumn<double>("fluss");
        QTest::addColumn<Richtung>("erwartet");
        QTest::newRow("mit dem Fluss") << 90.0 << 90.0 << FotoStandort::Flussabwaerts;
        QTest::newRow("45 Grad daneben noch längs") << 135.0 << 90.0 << FotoStandort::Flussabwaerts;
        QTest::newRow("45 Grad links noch längs") << 45.0 << 90.0 << FotoStandort::Flussabwaerts;
        QTest::newRow("knapp über 45 rechts") << 135.5 << 90.0 << FotoStandort::NachRechts;
        QTest::newRow("knapp über 45 links") << 44.5 << 90.0 << FotoStandort::NachLinks;
        QTest::newRow("quer nach rechts") << 180.0 << 90.0 << FotoStandort::NachRechts;
        QTest::newRow("quer nach links") << 0.0 << 90.0 << FotoStandort::NachLinks;
        QTest::newRow("gegen den Fluss") << 270.0 << 90.0 << FotoStandort::Flussaufwaerts;
        QTest::newRow("135 Grad ist gegen den Fluss") << 225.0 << 90.0 << FotoStandort::Flussaufwaerts;
        QTest::newRow("knapp unter 135") << 224.5 << 90.0 << FotoStandort::NachRechts;
        QTest::newRow("über Norden hinweg längs") << 350.0 << 10.0 << FotoStandort::Flussabwaerts;
        QTest::newRow("über Norden hinweg gegen") << 170.0 << 355.0 << FotoStandort::Flussaufwaerts;
        QTest::newRow("über Norden hinweg links") << 280.0 << 5.0 << FotoStandort::NachLinks;
        QTest::newRow("über Norden hinweg rechts") << 80.0 << 350.0 << FotoStandort::NachRechts;
    }

    void bearingRelativeToFlow()
    {
        QFETCH(double, blick);
        QFETCH(double, fluss);
        QFETCH(Richtung, erwartet);
        QCOMPARE(FotoStandort::richtungZurStroemung(blick, fluss), erwartet);
    }

    // Stations are metres to the mouth along the line. With Ende, OST's mouth is at kX+1000, so a
    // point beside kX+300 is at 700. Counted from Anfang it is at 300, and the flow bearing flips
    // to 270°.
    void stationAndFlowFromPosition_data()
    {
        QTest::addColumn<QString>("gewNr");
        QTest::addColumn<StationsRichtung>("zaehlung");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("station");
        QTest::addColumn<double>("abstand");
        QTest::addColumn<double>("fliessrichtung");

        const auto ende = StationsRichtung::Ende;
        const auto anfang = StationsRichtung::Anfang;
        // Mouth at the last vertex: stations fall in flow direction.
        QTest::newRow("links am Ufer") << "OST" << ende << kX + 300 << kY + 20 << 700 << 20.0 << 90.0;
        QTest::newRow("rechts am Ufer") << "OST" << ende << kX + 300 << kY - 35 << 700 << 35.0 << 90.0;
        // Counted from the first vertex, that vertex is the mouth: the flow runs back.
        QTest::newRow("vom Anfang gezählt") << "OST" << anfang << kX + 300 << kY + 20 << 300 << 20.0 << 270.0;
        // Before the first vertex the nearest point is the start itself, so the station is the
        // full length 1000 at distance 40.
        QTest::newRow("vor dem Anfang") << "OST" << ende << kX - 40 << kY << 1000 << 40.0 << 90.0;
        // KNICK is 2000 m long; beside the second leg at kX+500 the mouth is 500 m away and the
        // flow runs east.
        QTest::newRow("nächstes Stück nach dem Knick") << "KNICK" << ende << kX + 500 << kY + 990 << 500 << 10.0 << 90.0;
        // On the first leg at kY+400 the remaining length is 600 + 1000 = 1600, and the flow runs
        // north (0°).
        QTest::newRow("vor dem Knick") << "KNICK" << ende << kX - 10 << kY + 400 << 1600 << 10.0 << 0.0;
        // M-values win over the counting direction.
        QTest::newRow("M-Werte") << "MESS" << anfang << kX + 250 << kY + 5010 << 1750 << 10.0 << 90.0;
    }

    void stationAndFlowFromPosition()
    {
        QFETCH(QString, gewNr);
        QFETCH(StationsRichtung, zaehlung);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, station);
        QFETCH(double, abstand);
        QFETCH(double, fliessrichtung);

        const auto n = netz(zaehlung);
        const auto [breite, laenge] = wgs84(x, y);
        QString problem;
        // The 0.0 argument is passed as the viewing bearing and comes back as lage->blickrichtung,
        // which is checked against north at the end.
        const auto lage = FotoStandort::verorten(*n, gewNr, breite, laenge, 0.0, problem);
        QVERIFY2(lage, qPrintable(problem));
        QCOMPARE(lage->station, station);
        QVERIFY2(std::abs(lage->abstand - abstand) < 0.01, qPrintable(QString::number(lage->abstand)));
        // The smoothing over a few metres bends the direction near a vertex only.
        QVERIFY2(std::abs(lage->fliessrichtung - fliessrichtung) < 0.5, qPrintable(QString::number(lage->fliessrichtung)));
        // Looking true north from near the central meridian: grid north.
        QVERIFY(lage->blickrichtung);
        // min(b, 360 - b) is the angle from north on either side, so 359.95 counts as 0.05.
        const double nord = std::min(*lage->blickrichtung, 360 - *lage->blickrichtung);
        QVERIFY2(nord < 0.1, qPrintable(QString::number(*lage->blickrichtung)));
    }

    // An unknown number and a number with two lines both fail, and problem explains why.
    void waterBodyWithoutUsableLine()
    {
        const auto n = netz(StationsRichtung::Ende);
        const auto [breite, laenge] = wgs84(kX, kY);
        QString problem;
        QVERIFY(!FotoStandort::verorten(*n, QStringLiteral("FEHLT"), breite, laenge, std::nullopt, problem));
        QCOMPARE(problem, QStringLiteral("Gewässer FEHLT fehlt im Gewässernetz"));
        QVERIFY(!FotoStandort::verorten(*n, QStringLiteral("DOPPELT"), breite, laenge, std::nullopt, problem));
        QVERIFY2(problem.contains(QStringLiteral("2 Linien")), qPrintable(problem));
    }

    // The row just inside the limit expects "199 m" at kHoechstabstand - 1, which makes the limit
    // 200 m; at 450 m no station is proposed.
    void proposals_data()
    {
        QTest::addColumn<bool>("mitNetz");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<std::optional<int>>("station");
        QTest::addColumn<std::optional<int>>("richtung");
        QTest::addColumn<QString>("hinweis");
        QTest::addColumn<QString>("blick");

        // Looking true north (the left bank) from beside "OST", which flows east.
        const QString links = QStringLiteral("Blickrichtung 0°: nach links");
        const QString ohneStation = QStringLiteral("Blickrichtung 0°: ohne Station keine Richtung zum Fluss");
        QTest::newRow("am Fluss") << true << kX + 300 << kY + 20 << std::optional<int>(700)
                                  << std::optional<int>(FotoStandort::NachLinks)
                                  << "Station 700 (20 m neben der Linie)" << links;
        QTest::newRow("knapp innerhalb der Grenze") << true << kX + 300 << kY + FotoStandort::kHoechstabstand - 1
                                                    << std::optional<int>(700) << std::optional<int>(FotoStandort::NachLinks)
                                                    << "Station 700 (199 m neben der Linie)" << links;
        QTest::newRow("zu weit weg") << true << kX + 300 << kY + 450 << std::optional<int>() << std::optional<int>()
                                     << "450 m von der Linie des Gewässers entfernt: keine Station" << ohneStation;
        QTest::newRow("ohne Netz") << false << kX + 300 << kY + 20 << std::optional<int>() << std::optional<int>()
                                   << "(kein Gewässernetz bekannt: keine Station)" << ohneStation;
    }

    void proposals()
    {
        QFETCH(bool, mitNetz);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(std::optional<int>, station);
        QFETCH(std::optional<int>, richtung);
        QFETCH(QString, hinweis);
        QFETCH(QString, blick);

        // The German locale fixes the date text as 15.08.2023 in the notes.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto n = netz(StationsRichtung::Ende);
        BildMetadaten daten;
        daten.datum = QDate(2023, 8, 15);
        std::tie(daten.breite, daten.laenge) = wgs84(x, y);
        daten.blickrichtung = 0.0;
        // A null network gives the "no network" note instead of a station.
        const FotoStandort::Vorschlag v = FotoStandort::vorschlagen(daten, mitNetz ? n.get() : nullptr, QStringLiteral("OST"));
        QCOMPARE(v.datum, std::optional<QDate>(QDate(2023, 8, 15)));
        QCOMPARE(v.station, station);
        QCOMPARE(v.richtung.has_value(), richtung.has_value());
        if (richtung)
            QCOMPARE(int(*v.richtung), *richtung);
        // The notes are joined so their order can be checked: the date note first and the bearing
        // note last.
        const QString alle = v.hinweise.join(QStringLiteral("; "));
        QVERIFY2(alle.startsWith(QStringLiteral("Aufnahmedatum 15.08.2023; ")), qPrintable(alle));
        QVERIFY2(alle.contains(hinweis), qPrintable(alle));
        // Without a station the note says why no direction was proposed.
        QVERIFY2(alle.endsWith(blick), qPrintable(alle));
    }

    // Empty metadata gives no proposals and no notes. A read error becomes the only note.
    void proposalsFromUnreadableOrEmptyData()
    {
        BildMetadaten leer;
        const FotoStandort::Vorschlag nichts = FotoStandort::vorschlagen(leer, nullptr, QStringLiteral("OST"));
        QVERIFY(!nichts.datum && !nichts.station && !nichts.richtung);
        QVERIFY(nichts.hinweise.isEmpty());

        BildMetadaten kaputt;
        kaputt.fehler = QStringLiteral("Die Bilddaten sind nicht lesbar: x");
        QCOMPARE(FotoStandort::vorschlagen(kaputt, nullptr, QStringLiteral("OST")).hinweise, QStringList{kaputt.fehler});

        // A bearing alone says nothing about the river.
        BildMetadaten nurRichtung;
        nurRichtung.blickrichtung = 123.4;
        nurRichtung.blickrichtungMagnetisch = true;
        const auto n = netz(StationsRichtung::Ende);
        const FotoStandort::Vorschlag r = FotoStandort::vorschlagen(nurRichtung, n.get(), QStringLiteral("OST"));
        QVERIFY(!r.richtung && !r.station);
        QCOMPARE(r.hinweise,
                 QStringList{QStringLiteral("Blickrichtung 123° (magnetisch): ohne Aufnahmeort keine Richtung zum Fluss")});

        // A picture without anything to propose says so; a document says nothing.
        BildMetadaten ohneExif;
        ohneExif.bild = true;
        QCOMPARE(FotoStandort::vorschlagen(ohneExif, nullptr, QStringLiteral("OST")).hinweise,
                 QStringList{QStringLiteral("keine Bilddaten im Foto")});
        BildMetadaten fremdeExif = ohneExif;
        fremdeExif.exif = true;
        QCOMPARE(FotoStandort::vorschlagen(fremdeExif, nullptr, QStringLiteral("OST")).hinweise,
                 QStringList{QStringLiteral("keine Angaben zu Datum, Ort oder Richtung in den Bilddaten")});

        // What the reader left out comes first, with its reason.
        BildMetadaten ungueltig = ohneExif;
        ungueltig.exif = true;
        ungueltig.hinweise << QStringLiteral("GPS-Position nicht verwendet: Länge fehlt");
        ungueltig.datum = QDate(2020, 5, 6);
        // Reader notes come before the date note.
        QCOMPARE(FotoStandort::vorschlagen(ungueltig, nullptr, QStringLiteral("OST")).hinweise,
                 QStringList({QStringLiteral("GPS-Position nicht verwendet: Länge fehlt"),
                              QStringLiteral("Aufnahmedatum 06.05.2020")}));
    }

    // Dates from 1900-01-01 up to tomorrow are proposed; tomorrow is still accepted, the day after
    // is not.
    void implausibleDatesAreNotProposed_data()
    {
        QTest::addColumn<QDate>("datum");
        QTest::addColumn<bool>("vorgeschlagen");
        const QDate heute = QDate::currentDate();
        QTest::newRow("Jahr 1") << QDate(1, 1, 1) << false;
        QTest::newRow("Kalenderreform") << QDate(1752, 9, 14) << false;
        QTest::newRow("letzter Tag davor") << QDate(1899, 12, 31) << false;
        QTest::newRow("erster Tag") << QDate(1900, 1, 1) << true;
        QTest::newRow("heute") << heute << true;
        QTest::newRow("morgen") << heute.addDays(1) << true;
        QTest::newRow("übermorgen") << heute.addDays(2) << false;
        QTest::newRow("Jahr 9999") << QDate(9999, 12, 31) << false;
    }

    void implausibleDatesAreNotProposed()
    {
        QFETCH(QDate, datum);
        QFETCH(bool, vorgeschlagen);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        BildMetadaten daten;
        daten.bild = daten.exif = true;
        daten.datum = datum;
        const FotoStandort::Vorschlag v = FotoStandort::vorschlagen(daten, nullptr, QStringLiteral("OST"));
        // The expected text uses the same dd.MM.yyyy German format for accepted and for rejected
        // dates.
        const QString gezeigt = QStringLiteral("Aufnahmedatum ") + QLocale().toString(datum, QStringLiteral("dd.MM.yyyy"));
        if (vorgeschlagen) {
            QCOMPARE(v.datum, std::optional<QDate>(datum));
            QCOMPARE(v.hinweise, QStringList{gezeigt});
        } else {
            QCOMPARE(v.datum, std::optional<QDate>());
            QCOMPARE(v.hinweise, QStringList{gezeigt + QStringLiteral(" nicht übernommen: liegt nicht zwischen 1900 und heute")});
        }
    }
};

// A main without widgets is used, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestFotoStandort)
#include "tst_fotostandort.moc"
