// fluvdb pruefen, vergleichen and szenario as scripts run them: a child
// process on a fixture database, judged by its report and exit code.
#include "pruefdaten.h"
#include "tests/report/xlsxleser.h"
#include "tests/support/testdatabase.h"
#include "tests/support/toolrun.h"

#include "core/db/database.h"

#include <QFile>
#include <QtTest>

namespace {

using Lauf = ToolRun::Result;
using ToolRun::beschreiben;

// Runs the fluvdb tool as a child process with LC_ALL=C.UTF-8 passed along, so the output it is
// judged by does not depend on the caller's locale.
Lauf fluvdb(const QStringList &arguments) { return ToolRun::fluvdb(arguments, {QStringLiteral("LC_ALL=C.UTF-8")}); }

} // namespace

class TestPruefenCli : public QObject
{
    Q_OBJECT

    QString m_db;
    // Section keys of the fixture rivers, needed because the reports name sections by key.
    PruefDaten::Pruefgewaesser m_p;
    PruefDaten::Vergleichsgewaesser m_v;

private Q_SLOTS:
    // Fails at once without FLUVDB_TOOL, then writes both fixture rivers into a fresh database
    // copy a single time for all tests. Every later test reaches that file only through the tool,
    // by its path.
    void initTestCase()
    {
        QVERIFY(!qEnvironmentVariable("FLUVDB_TOOL").isEmpty());
        m_db = TestDatabase::freshCopy();
        Database db;
        db.attach(m_db, TestDatabase::user(), TestDatabase::password());
        PruefDaten::Schreiber s(db);
        m_p = PruefDaten::pruefgewaesserSchreiben(s);
        m_v = PruefDaten::vergleichsgewaesserSchreiben(s);
        db.detach();
    }

    // Exit code 1 means findings were found. The 26 findings come from MAENGEL's sections: a 1, b
    // 7, c 7, d 2, e 1, f 1, g 1, h 2 and one each for i to l. The seven missing entries are a's
    // one and b's six, and d is the only section without a photo. The workbook holds three rows
    // above one row per finding.
    void pruefenMitBefunden()
    {
        const QString xlsx = TestDatabase::workDirectory() + QStringLiteral("cli-befunde.xlsx");
        const Lauf l = fluvdb({"pruefen", m_db, "--gewnr", "MAENGEL", "--ohne-fotos-melden", "--xlsx", xlsx});
        QVERIFY2(l.exitCode == 1, qPrintable(beschreiben(l)));
        QCOMPARE(l.zeilen.value(0), QStringLiteral("Prüfung von %1: Gewässer MAENGEL, aktuelle Daten").arg(m_db));
        QVERIFY2(l.zeilen.contains(QStringLiteral("  Gewässer MAENGEL, Abschnitt %1 (Station 300 bis 400), "
                                                  "5,10 Ufer- u. Böschungsbewuchs: Prozentliste unter 100 %: "
                                                  "links zusammen 60 %, erreicht nicht 100 %").arg(m_p.d)),
                 qPrintable(beschreiben(l)));
        QVERIFY(l.zeilen.contains(QStringLiteral("  Gewässer MAENGEL, Abschnitt %1 (Station 850 bis 950): "
                                                 "gleiche Stationen: gleiche Stationen wie ein anderer Abschnitt").arg(m_p.k)));
        QVERIFY(l.zeilen.contains(QStringLiteral("Geprüft: 12 Abschnitte in 1 Gewässern.")));
        QVERIFY(l.zeilen.contains(QStringLiteral("26 Befunde:")));
        QVERIFY(l.zeilen.contains(QStringLiteral("  7 × Einzelparameter ohne Eintrag")));
        QVERIFY(l.zeilen.contains(QStringLiteral("  1 × ohne Fotos")));
        XlsxLeser x;
        QVERIFY2(x.laden(xlsx), qPrintable(x.fehler()));
        QCOMPARE(x.letzteZeile(), 3 + 26);
    }

    // Exit code 0 means no findings, 1 findings, and 2 an error or a wrong call. %DB is replaced
    // by the fixture database in exitCodes, and VERGLEICH's archive has exactly one gap, between
    // 500 and 600.
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("meldung"); // last line of output, or the error
        QTest::newRow("sauber") << QStringList{"pruefen", "%DB", "--gewnr", "SAUBER", "--ohne-fotos-melden"} << 0
                                << "Keine Befunde.";
        QTest::newRow("Archiv ohne Fotoprüfung") << QStringList{"pruefen", "%DB", "--gewnr", "VERGLEICH", "--archiv", "2030"}
                                                  << 1 << "  1 × Lücke";
        QTest::newRow("unbekanntes Gewässer") << QStringList{"pruefen", "%DB", "--gewnr", "NIRGENDS"} << 2
                                              << "fluvdb: Das Gewässer NIRGENDS gibt es nicht.";
        QTest::newRow("unbekanntes Archiv") << QStringList{"pruefen", "%DB", "--archiv", "1999"} << 2
                                            << "fluvdb: Das Archiv 1999 gibt es nicht.";
        QTest::newRow("unbekannte Option") << QStringList{"pruefen", "%DB", "--schnell"} << 2 << "fluvdb: Aufruf:";
        QTest::newRow("keine Datenbank") << QStringList{"pruefen", "/nirgends/gibt.fdb"} << 2 << "fluvdb: ";
        QTest::newRow("Vergleich ohne Gewässer") << QStringList{"vergleichen", "%DB", "--von", "-1", "--nach", "2030"} << 2
                                                 << "fluvdb: Aufruf:";
        // An option takes the next argument as its value, whatever it looks like; given twice, the last counts.
        QTest::newRow("Wert wie eine Option") << QStringList{"pruefen", "%DB", "--gewnr", "--archiv"} << 2
                                              << "fluvdb: Das Gewässer --archiv gibt es nicht.";
        // Only the last --archiv counts, so the result matches the plain run with 2030.
        QTest::newRow("zweimal --archiv") << QStringList{"pruefen", "%DB", "--gewnr", "VERGLEICH", "--archiv", "1999",
                                                         "--archiv", "2030"}
                                          << 1 << "  1 × Lücke";
        QTest::newRow("Archiv mit Anhang") << QStringList{"pruefen", "%DB", "--archiv", "2030x"} << 2 << "fluvdb: Aufruf:";
        QTest::newRow("Wert fehlt") << QStringList{"pruefen", "%DB", "--gewnr"} << 2 << "fluvdb: Aufruf:";
        QTest::newRow("--") << QStringList{"pruefen", "%DB", "--", "--gewnr", "SAUBER"} << 2 << "fluvdb: Aufruf:";
    }

    // For exit code 2 the expected text only has to begin one line of the error output, as a usage
    // message can follow. Otherwise the last line of normal output must match exactly.
    void exitCodes()
    {
        QFETCH(QStringList, argumente);
        QFETCH(int, exitCode);
        QFETCH(QString, meldung);
        argumente.replaceInStrings(QStringLiteral("%DB"), m_db);
        const Lauf l = fluvdb(argumente);
        QVERIFY2(l.exitCode == exitCode, qPrintable(beschreiben(l)));
        if (exitCode == 2) {
            const QStringList zeilen = l.fehler.split(QLatin1Char('\n'));
            QVERIFY2(std::any_of(zeilen.begin(), zeilen.end(), [&](const QString &z) { return z.startsWith(meldung); }),
                     qPrintable(beschreiben(l)));
        }
        else
            QCOMPARE(l.zeilen.value(l.zeilen.size() - 1), meldung);
    }

    // Compares current data (-1) with archive 2030. Of the five pairs, b3 and b5 got better, b2
    // and b4 stayed the same and b1 got worse, while a6 and b6 have no partner. The workbook holds
    // four rows above the five pairs.
    void vergleichen()
    {
        const QString xlsx = TestDatabase::workDirectory() + QStringLiteral("cli-vergleich.xlsx");
        const Lauf l = fluvdb({"vergleichen", m_db, "--gewnr", "VERGLEICH", "--von", "-1", "--nach", "2030", "--xlsx", xlsx});
        QVERIFY2(l.exitCode == 0, qPrintable(beschreiben(l)));
        QCOMPARE(l.zeilen.value(0), QStringLiteral("Vergleich Gewässer VERGLEICH: aktuelle Daten -> Archiv 2030"));
        QVERIFY2(l.zeilen.contains(QStringLiteral("besser: 2, unverändert: 2, schlechter: 1, nicht vergleichbar: 0, "
                                                  "nicht zugeordnet: 1 vorher, 1 nachher")),
                 qPrintable(beschreiben(l)));
        // The split a3 was class 4 and its first part b3, at level 1, is class 1; the line may
        // continue, hence the prefix match.
        const QString geteilt = QStringLiteral("  200-400 (Abschnitt %1) -> 200-300 (Abschnitt %2), geteilt: Klasse 4 -> 1")
                                    .arg(m_v.a3)
                                    .arg(m_v.b3);
        QVERIFY2(std::any_of(l.zeilen.begin(), l.zeilen.end(), [&](const QString &z) { return z.startsWith(geteilt); }),
                 qPrintable(beschreiben(l)));
        QVERIFY(l.zeilen.contains(QStringLiteral("  nur aktuelle Daten: 500-600 (Abschnitt %1), Klasse 4").arg(m_v.a6)));
        XlsxLeser x;
        QVERIFY2(x.laden(xlsx), qPrintable(x.fehler()));
        QCOMPARE(x.letzteZeile(), 4 + 5);
    }

    // The planning road: a scenario of the current data, then its comparison.
    void szenarioUndVergleich()
    {
        // Works on its own copy so the new archive never enters m_db, which the other tests use.
        const QString kopie = TestDatabase::workDirectory() + QStringLiteral("cli-szenario.fdb");
        QVERIFY(QFile::copy(m_db, kopie));
        QFile::setPermissions(kopie, QFile::ReadOwner | QFile::WriteOwner);
        Lauf l = fluvdb({"szenario", kopie, "--gewnr", "SAUBER", "--archiv", "2045", "--beschreibung", "Umbau Wehr"});
        QVERIFY2(l.exitCode == 0, qPrintable(beschreiben(l)));
        QCOMPARE(l.zeilen, QStringList{QStringLiteral("Szenario angelegt: 3 Abschnitte des Gewässers SAUBER in Archiv 2045.")});
        // A fresh scenario equals the current data, so all three SAUBER sections compare as
        // unchanged.
        l = fluvdb({"vergleichen", kopie, "--gewnr", "SAUBER", "--von", "-1", "--nach", "2045"});
        QVERIFY2(l.exitCode == 0, qPrintable(beschreiben(l)));
        QVERIFY(l.zeilen.contains(QStringLiteral("besser: 0, unverändert: 3, schlechter: 0, nicht vergleichbar: 0, "
                                                 "nicht zugeordnet: 0 vorher, 0 nachher")));
        // A second scenario under the same key must be refused with exit code 2.
        l = fluvdb({"szenario", kopie, "--gewnr", "SAUBER", "--archiv", "2045", "--beschreibung", "nochmal"});
        QVERIFY2(l.exitCode == 2, qPrintable(beschreiben(l)));
        QVERIFY2(l.fehler.split(QLatin1Char('\n')).contains(
                     QStringLiteral("fluvdb: Das Archiv 2045 enthält bereits Abschnitte des Gewässers SAUBER.")),
                 qPrintable(beschreiben(l)));
    }
};

QTEST_GUILESS_MAIN(TestPruefenCli)
#include "tst_pruefen_cli.moc"
