// fluvdb statistik as scripts run it: a child process on the fixture rivers,
// judged by its table, its files and its exit code.
#include "pruefdaten.h"
#include "tests/report/xlsxleser.h"
#include "tests/support/testdatabase.h"
#include "tests/support/toolrun.h"

#include "core/db/database.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

using Lauf = ToolRun::Result;
using ToolRun::beschreiben;

// Every tool run gets LC_ALL=C.UTF-8 added to its environment, so each case runs the child under
// one fixed locale, whatever the calling shell has set.
Lauf fluvdb(const QStringList &arguments) { return ToolRun::fluvdb(arguments, {QStringLiteral("LC_ALL=C.UTF-8")}); }

// Writes inhalt to name in the shared work directory, replacing any older file of that name, and
// returns the full path. A failed open or a short write ends the whole test process through
// qFatal.
QString datei(const QString &name, const QByteArray &inhalt)
{
    const QString pfad = TestDatabase::workDirectory() + name;
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(inhalt) != inhalt.size())
        qFatal("cannot write %s", qPrintable(pfad));
    return pfad;
}

// Runs unzip -p, which prints one archive member to standard output, and waits with no time limit.
// If unzip cannot start or the member is absent, the result is simply empty, and the sheet check
// below relies on that.
QByteArray entpackt(const QString &xlsx, const QString &teil)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, teil});
    p.waitForFinished(-1);
    return p.readAllStandardOutput();
}

} // namespace

// Drives the statistics command as a child process. m_db is the path of one fresh database copy,
// and every test of the case passes it to the tool.
class TestStatistikCli : public QObject
{
    Q_OBJECT

    QString m_db;

private Q_SLOTS:
    void initTestCase()
    {
        // An empty FLUVDB_TOOL fails the whole case at once, before any database copy is made.
        QVERIFY(!qEnvironmentVariable("FLUVDB_TOOL").isEmpty());
        m_db = TestDatabase::freshCopy();
        Database db;
        db.attach(m_db, TestDatabase::user(), TestDatabase::password());
        PruefDaten::statistikgewaesserSchreiben(db);
        // The fixture is written through a connection that is detached again, so the test holds no
        // connection while the child processes work on the file.
        db.detach();
    }

    void tabelleUndDateien()
    {
        const QString xlsx = TestDatabase::workDirectory() + QStringLiteral("statistik.xlsx");
        const QString csv = TestDatabase::workDirectory() + QStringLiteral("statistik.csv");
        // Two water bodies are compared with archive 2040 and written to both file formats.
        // --ohne-aktualitaet skips the freshness check, and the output then reports that check as
        // not done.
        const Lauf l = fluvdb({"statistik", m_db, "--gewnr", "STAT", "--gewnr", "STAT2", "--vergleich", "2040",
                               "--xlsx", xlsx, "--csv", csv, "--ohne-aktualitaet"});
        QVERIFY2(l.exitCode == 0, qPrintable(beschreiben(l)));
        QCOMPARE(l.zeilen.value(0),
                 QStringLiteral("Statistik von %1: Gewässer STAT, STAT2, aktuelle Daten").arg(m_db));
        // STAT has 1.000 km and 4 sections of the 1.500 km and 6 sections in total, which leaves
        // 0.500 km and 2 sections for STAT2.
        QVERIFY2(l.zeilen.contains(QStringLiteral("STAT: 1,000 km, 4 Abschnitte")), qPrintable(beschreiben(l)));
        QVERIFY(l.zeilen.contains(QStringLiteral("Gesamt: 1,500 km, 6 Abschnitte")));
        // The comparison figures checked next add up to the total length on the later side: 0.2 +
        // 0.0 + 0.25 + 0.25 + 0.8 = 1.5 km.
        QVERIFY(l.zeilen.contains(QStringLiteral("Aktualität der gespeicherten Ergebnisse nicht geprüft.")));
        // STAT2 has no archive: its 500 m are later sections without a partner.
        QVERIFY2(l.zeilen.contains(QStringLiteral("Gesamt: besser 0,200 km, unverändert 0,000 km, schlechter 0,250 km, "
                                                  "nicht vergleichbar 0,250 km, nur vorher 0,200 km, nur nachher 0,800 km")),
                 qPrintable(beschreiben(l)));

        QFile c(csv);
        QVERIFY(c.open(QIODevice::ReadOnly));
        // Splits on CRLF only and drops empty pieces, so the final line end adds no entry. A file
        // with bare LF line ends would come out as a single line and fail the count.
        const QStringList csvZeilen = QString::fromUtf8(c.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // A header, ten values for each of the two water bodies and the whole set.
        QCOMPARE(csvZeilen.size(), 1 + 3 * 10);
        // STAT's first row is its whole length: 1,000 km and 4 sections, then km and percent per
        // class. Class 1 has 0.2 of 1.0 km, which is 20,0 %; class 2 has none; class 3 has 0,250
        // km, which is 25,0 %.
        QVERIFY(csvZeilen.value(1).startsWith(QStringLiteral("STAT;Gesamt;1,000;4;0,200;20,0;0,000;0,0;0,250;25,0;")));

        XlsxLeser x;
        QVERIFY2(x.laden(xlsx), qPrintable(x.fehler()));
        // Row 4 is STAT's total. The checked cells make up its 1.0 km: 0.2 in class 1, 0.25 in
        // class 3, 0.3 in class 7 and 0.25 without a result.
        QCOMPARE(x.wert(QStringLiteral("A4")), QStringLiteral("STAT"));
        QCOMPARE(x.wert(QStringLiteral("B4")), QStringLiteral("Gesamt"));
        QCOMPARE(x.wert(QStringLiteral("C4")).toDouble(), 1.0);
        QCOMPARE(x.wert(QStringLiteral("E4")).toDouble(), 0.2);   // class 1 km
        QCOMPARE(x.wert(QStringLiteral("K4")).toDouble(), 0.3);   // class 7 km
        QCOMPARE(x.wert(QStringLiteral("O4")).toDouble(), 25.0);  // class 3 %
        QCOMPARE(x.wert(QStringLiteral("T4")).toDouble(), 25.0);  // without result %
        // With ten rows per unit from row 4, STAT2 fills rows 14 to 23 and the overall block
        // starts at row 24, so the last row is 3 + 30 = 33.
        QCOMPARE(x.wert(QStringLiteral("A24")), QStringLiteral("Gesamt"));
        QCOMPARE(x.wert(QStringLiteral("C24")).toDouble(), 1.5);
        QCOMPARE(x.letzteZeile(), 3 + 3 * 10);

        // Native charts in the class colours, over the cells of "Diagramme".
        QProcess liste;
        // unzip -Z1 lists member names one per line, and counting "xl/charts/chart" finds the
        // three chart parts.
        liste.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), xlsx});
        QVERIFY(liste.waitForFinished(-1));
        QCOMPARE(liste.readAllStandardOutput().count("xl/charts/chart"), 3);
        const QByteArray balken = entpackt(xlsx, QStringLiteral("xl/charts/chart1.xml"));
        QVERIFY(balken.contains("<c:barChart>"));
        QVERIFY(balken.contains("<c:grouping val=\"percentStacked\"/>"));
        QVERIFY(balken.contains("Diagramme!$B$3:$B$5"));
        // These are eight colours: one for each class 1 to 7, and C0C0C0, the grey the window test
        // expects for "ohne Ergebnis".
        for (const char *farbe : {"0000FF", "A6CAF0", "008000", "00FF00", "FFFF00", "FF8000", "FF0000", "C0C0C0"})
            QVERIFY2(balken.contains(QByteArray("<a:srgbClr val=\"") + farbe + "\"/>"), farbe);
        const QByteArray saeulen = entpackt(xlsx, QStringLiteral("xl/charts/chart2.xml"));
        QVERIFY(saeulen.contains("<c:dPt>"));
        QVERIFY(!entpackt(xlsx, QStringLiteral("xl/worksheets/sheet3.xml")).isEmpty()); // "Vergleich"
    }

    void gruppen()
    {
        const QString g = datei(QStringLiteral("gruppen.csv"),
                                "Gruppe;GEWNR;von;bis\r\nWK Ost;STAT;100;450\r\nWK Ost;STAT;400;500\r\nWK West;STAT2\r\n");
        const Lauf l = fluvdb({"statistik", m_db, "--gruppen", g, "--ohne-aktualitaet"});
        QVERIFY2(l.exitCode == 0, qPrintable(beschreiben(l)));
        QCOMPARE(l.zeilen.value(0), QStringLiteral("Hinweis: Zeile 3 überschneidet Zeile 2 (Gruppe WK Ost, Gewässer STAT, "
                                                   "400 bis 450); der gemeinsame Teil zählt einmal."));
        QVERIFY(l.zeilen.contains(QStringLiteral("WK Ost: 0,400 km, 3 Abschnitte")));
        QVERIFY(l.zeilen.contains(QStringLiteral("WK West: 0,500 km, 2 Abschnitte")));
        QVERIFY(l.zeilen.contains(QStringLiteral("Gesamt: 0,900 km, 5 Abschnitte")));
    }

    void fehler_data()
    {
        // argumente follow "statistik <db>", and meldung is how one error line must begin. In
        // both, %G stands for the path of the faulty group file.
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("unbekanntes Gewässer") << QStringList{"--gewnr", "NIRGENDS"} << "fluvdb: Das Gewässer NIRGENDS gibt es nicht.";
        QTest::newRow("unbekanntes Archiv") << QStringList{"--vergleich", "1999"} << "fluvdb: Das Archiv 1999 gibt es nicht.";
        QTest::newRow("Archiv keine Zahl") << QStringList{"--archiv", "x"} << "fluvdb: Aufruf:";
        QTest::newRow("Gruppen und Gewässer") << QStringList{"--gruppen", "%G", "--gewnr", "STAT"}
                                              << "fluvdb: --gruppen und --gewnr schließen sich aus";
        QTest::newRow("Gruppendatei fehlt") << QStringList{"--gruppen", "/nirgends/gruppen.csv"}
                                            << "fluvdb: Die Gruppendatei /nirgends/gruppen.csv kann nicht gelesen werden";
        QTest::newRow("Gruppendatei fehlerhaft") << QStringList{"--gruppen", "%G"}
                                                 << "fluvdb: %G: Zeile 2: Das Gewässer 999 gibt es nicht.";
    }
    void fehler()
    {
        QFETCH(QStringList, argumente);
        QFETCH(QString, meldung);
        const QString g = datei(QStringLiteral("falsch.csv"), "A;STAT;0;100\nA;999;0;10\n");
        argumente.replaceInStrings(QStringLiteral("%G"), g);
        meldung.replace(QStringLiteral("%G"), g);
        const Lauf l = fluvdb(QStringList{"statistik", m_db} + argumente);
        // Each refusal must exit with code 2, and the expected text only has to begin one line of
        // standard error.
        QVERIFY2(l.exitCode == 2, qPrintable(beschreiben(l)));
        const QStringList zeilen = l.fehler.split(QLatin1Char('\n'));
        QVERIFY2(std::any_of(zeilen.begin(), zeilen.end(), [&](const QString &z) { return z.startsWith(meldung); }),
                 qPrintable(beschreiben(l)));
        // Nothing computed on a refused file.
        QVERIFY2(!l.ausgabe.contains(QStringLiteral("km")), qPrintable(beschreiben(l)));
    }
};

QTEST_GUILESS_MAIN(TestStatistikCli)
#include "tst_statistik_cli.moc"
