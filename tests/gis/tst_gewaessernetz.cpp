/*
 * Tests Gewaessernetz, which opens a river network file, looks up a water body's line by a named
 * field and cuts the piece between two stations from it. Stations count from the line's start or
 * end, as StationsRichtung selects, unless the line carries M-values, which then decide. Every
 * successful cut runs downstream, from the to-station to the from-station, and carries no
 * M-values. Sections past the line end are shortened with a note in problem. Missing, multi-part,
 * duplicate and out-of-range lines give no line and a problem text. Opening fails with a message
 * for a missing file, a missing field or a file that is not geodata.
 */
#include "core/gis/gewaessernetz.h"
#include "tests/gis/netzfixture.h"
#include "tests/support/testdatabase.h"

#include <QDir>
#include <QTest>
#include <ogr_geometry.h>

class TstGewaessernetz : public QObject
{
    Q_OBJECT

private:
    // A straight line (stations from its start), a bent one digitised
    // against the stations (from its end), one with M-values running against
    // the digitising direction and offset by 500, and the troublesome ones.
    QString netz()
    {
        using NetzFixture::Linie;
        // The network is written only if it is not there yet, so every test in this class reuses
        // the same file.
        const QString datei = QDir(TestDatabase::workDirectory()).filePath(QStringLiteral("netz.gpkg"));
        if (!QFile::exists(datei))
            NetzFixture::schreiben(datei, {Linie{QStringLiteral("gerade"), {{0, 0}, {2000, 0}}},
                                           Linie{QStringLiteral("knick"), {{0, 0}, {600, 0}, {600, 800}}},
                                           Linie{QStringLiteral("mwerte"), {{0, 0, 1500}, {400, 0, 1100}, {400, 600, 500}}, true},
                                           Linie{QStringLiteral("2734'1"), {{0, 0}, {0, 300}}},
                                           Linie{QStringLiteral("Mühlbach-Ä"), {{0, 0}, {300, 0}}},
                                           Linie{QStringLiteral("mehrteilig"), {{0, 0}, {100, 0}}, false, {{{200, 0}, {300, 0}}}},
                                           Linie{QStringLiteral("doppelt"), {{0, 0}, {100, 0}}},
                                           Linie{QStringLiteral("doppelt"), {{0, 0}, {0, 100}}}});
        return datei;
    }

private Q_SLOTS:
    void schnitt_data()
    {
        QTest::addColumn<QString>("gewNr");
        QTest::addColumn<int>("richtung");
        QTest::addColumn<int>("von");
        QTest::addColumn<int>("bis");
        QTest::addColumn<QPointF>("anfang");
        QTest::addColumn<QPointF>("ende");
        QTest::addColumn<double>("laenge");
        QTest::addColumn<QString>("problem");
        const int a = int(StationsRichtung::Anfang);
        const int e = int(StationsRichtung::Ende);
        // Pieces run downstream: from the to-station to the from-station.
        QTest::newRow("straight") << "gerade" << a << 300 << 500 << QPointF(500, 0) << QPointF(300, 0) << 200.0 << "";
        QTest::newRow("straight, whole") << "gerade" << a << 0 << 2000 << QPointF(2000, 0) << QPointF(0, 0) << 2000.0 << "";
        // The bent line is 600 + 800 = 1400 m long; counted from its end (600, 800), station 100
        // is (600, 700).
        QTest::newRow("bent, from the end") << "knick" << e << 0 << 100 << QPointF(600, 700) << QPointF(600, 800) << 100.0 << "";
        // From the end, the vertical leg covers stations 0 to 800, so station 700 is (600, 100)
        // and station 900 lies 100 m along the horizontal leg at (500, 0).
        QTest::newRow("bent, across the bend") << "knick" << e << 700 << 900 << QPointF(500, 0) << QPointF(600, 100) << 200.0 << "";
        // M 700 and M 600 lie on the second segment, where M drops from 1100 at y = 0 to 500 at y
        // = 600, so they are (400, 400) and (400, 500).
        QTest::newRow("M-values") << "mwerte" << a << 600 << 700 << QPointF(400, 400) << QPointF(400, 500) << 100.0 << "";
        // Counting from the end is ignored: M 1200 is at x = 300 on the first segment and M 1000
        // at (400, 100), giving 100 + 100 = 200 m.
        QTest::newRow("M-values, direction ignored") << "mwerte" << e << 1000 << 1200 << QPointF(300, 0) << QPointF(400, 100) << 200.0 << "";
        QTest::newRow("apostrophe") << "2734'1" << a << 100 << 250 << QPointF(0, 250) << QPointF(0, 100) << 150.0 << "";
        QTest::newRow("umlaut") << "Mühlbach-Ä" << a << 0 << 300 << QPointF(300, 0) << QPointF(0, 0) << 300.0 << "";
        // 2100 lies past the 2000 m line, so the piece is cut to 1900-2000 and the problem text
        // says so.
        QTest::newRow("shortened at the end") << "gerade" << a << 1900 << 2100 << QPointF(2000, 0) << QPointF(1900, 0) << 100.0
                                              << "reicht über die Linie hinaus (Länge 2000.0 m) und ist gekürzt";
        // From the start, station 1300 is 700 m up the vertical leg at (600, 700) and station 1400
        // is its end at (600, 800).
        QTest::newRow("bent, from the start, to its end") << "knick" << a << 1300 << 1400 << QPointF(600, 800) << QPointF(600, 700) << 100.0 << "";
    }

    void schnitt()
    {
        QFETCH(QString, gewNr);
        QFETCH(int, richtung);
        QFETCH(int, von);
        QFETCH(int, bis);
        QFETCH(QPointF, anfang);
        QFETCH(QPointF, ende);
        QFETCH(double, laenge);
        QFETCH(QString, problem);
        QString fehler;
        // oeffnen gives something that tests false on failure and then fills fehler.
        const auto n = Gewaessernetz::oeffnen(netz(), QStringLiteral("GEWNR"), StationsRichtung(richtung), fehler);
        QVERIFY2(n, qPrintable(fehler));
        const Gewaessernetz::Schnitt s = n->schneiden(gewNr, von, bis);
        QCOMPARE(s.problem, problem);
        QVERIFY(s.linie);
        QVERIFY2(std::abs(s.linie->get_Length() - laenge) < 0.001, qPrintable(QString::number(s.linie->get_Length(), 'f', 6)));
        const int letzter = s.linie->getNumPoints() - 1;
        QVERIFY2(QLineF(QPointF(s.linie->getX(0), s.linie->getY(0)), anfang).length() < 0.001,
                 qPrintable(QStringLiteral("starts at %1 %2").arg(s.linie->getX(0)).arg(s.linie->getY(0))));
        QVERIFY(QLineF(QPointF(s.linie->getX(letzter), s.linie->getY(letzter)), ende).length() < 0.001);
        // The piece is cut by stations but must come back without M-values.
        QVERIFY(!s.linie->IsMeasured());
    }

    void ohneLinie_data()
    {
        QTest::addColumn<QString>("gewNr");
        QTest::addColumn<int>("von");
        QTest::addColumn<int>("bis");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing") << "583412" << 0 << 100 << "fehlt im Gewässernetz";
        QTest::newRow("beyond the end") << "gerade" << 2100 << 2300 << "liegt außerhalb der Linie (Länge 2000.0 m)";
        // M runs from 500 to 1500, so 100-400 lies below it; the message gives the line's 1000 m
        // geometric length.
        QTest::newRow("below the M range") << "mwerte" << 100 << 400 << "liegt außerhalb der Linie (Länge 1000.0 m)";
        QTest::newRow("multi-part") << "mehrteilig" << 0 << 100
                                    << "ist im Gewässernetz eine mehrteilige Linie (2 Teile); die Reihenfolge der Teile ist nicht bekannt";
        QTest::newRow("twice") << "doppelt" << 0 << 100 << "hat 2 Linien im Gewässernetz; welche gilt, ist nicht eindeutig";
    }

    void ohneLinie()
    {
        QFETCH(QString, gewNr);
        QFETCH(int, von);
        QFETCH(int, bis);
        QFETCH(QString, problem);
        QString fehler;
        const auto n = Gewaessernetz::oeffnen(netz(), QStringLiteral("GEWNR"), StationsRichtung::Anfang, fehler);
        QVERIFY(n);
        const Gewaessernetz::Schnitt s = n->schneiden(gewNr, von, bis);
        QVERIFY(!s.linie);
        QCOMPARE(s.problem, problem);
    }

    void oeffnenScheitert_data()
    {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("meldung");
        // Calling netz() here makes sure the file exists before the wrong-field row names it.
        const QString netzDatei = netz();
        const QString text = QDir(TestDatabase::workDirectory()).filePath(QStringLiteral("kein-netz.txt"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kein Gewässernetz\n");
        f.close();
        QTest::newRow("missing file") << "/nicht/da.gpkg" << "GEWNR" << "Das Gewässernetz /nicht/da.gpkg gibt es nicht.";
        QTest::newRow("wrong field") << netzDatei << "GEW_NR"
                                     << QStringLiteral("Das Gewässernetz %1 (Layer netz) hat kein Feld \"GEW_NR\"; vorhanden: GEWNR.").arg(netzDatei);
        // Only the start is fixed; the rest of this message follows the prefix, so the test checks
        // a prefix.
        QTest::newRow("not geodata") << text << "GEWNR" << QStringLiteral("Das Gewässernetz %1 kann nicht gelesen werden: ").arg(text);
    }

    void oeffnenScheitert()
    {
        QFETCH(QString, datei);
        QFETCH(QString, feld);
        QFETCH(QString, meldung);
        QString fehler;
        QVERIFY(!Gewaessernetz::oeffnen(datei, feld, StationsRichtung::Anfang, fehler));
        QVERIFY2(fehler.startsWith(meldung), qPrintable(fehler));
    }
};

QTEST_GUILESS_MAIN(TstGewaessernetz)
#include "tst_gewaessernetz.moc"
