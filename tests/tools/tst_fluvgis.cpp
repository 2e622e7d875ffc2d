// fluvgis as its users run it: a child process on an embedded database.
#include "core/db/database.h"
#include "tests/support/testdatabase.h"
#include "tests/support/toolrun.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {

// Starts the executable named by FLUVGIS_TOOL with these arguments; the result holds the exit
// code, standard output (ausgabe) and standard error (fehler).
ToolRun::Result fluvgis(const QStringList &arguments)
{
    return ToolRun::run(qEnvironmentVariable("FLUVGIS_TOOL"), arguments);
}

using ToolRun::beschreiben;

} // namespace

class TestFluvGis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Every test starts the executable named by FLUVGIS_TOOL, so an unset or empty variable
        // stops the run here.
        QVERIFY(!qEnvironmentVariable("FLUVGIS_TOOL").isEmpty());
        // The login variables are cleared so a caller's environment cannot supply credentials; the
        // valid call passes --user itself.
        qunsetenv("ISC_USER");
        qunsetenv("ISC_PASSWORD");
    }

    // Arguments fluvgis cannot use stop it before it opens the database:
    // with the usage on standard output, or with the one message that names
    // the fault. The first fault on the command line is the one reported.
    void falscherAufruf_data()
    {
        QTest::addColumn<QStringList>("argumente"); // "DB" and "ZIEL" are replaced
        QTest::addColumn<QString>("meldung");       // standard error; empty: the usage
        // %1 receives the refused value exactly as given, so "5x" must be reported whole, not as a
        // parsed prefix.
        const QString archiv = QStringLiteral("fluvgis: --archiv erwartet eine Zahl, nicht \"%1\".\n");
        QTest::newRow("archive not a number") << QStringList{"DB", "ZIEL", "--archiv", "x"} << archiv.arg("x");
        QTest::newRow("archive with trailing text") << QStringList{"DB", "ZIEL", "--archiv", "5x"} << archiv.arg("5x");
        // With no positionals at all, the bad archive value is still the message, so the value is
        // checked when it is met, before the positionals are counted.
        QTest::newRow("archive refused before the positionals are counted") << QStringList{"--archiv", "x"}
                                                                            << archiv.arg("x");
        QTest::newRow("archive refused before an unknown option")
            << QStringList{"DB", "ZIEL", "--archiv", "x", "--schnell"} << archiv.arg("x");
        // Here the unknown option comes first, so the usage wins over the archive message.
        QTest::newRow("unknown option before a refused archive")
            << QStringList{"DB", "ZIEL", "--schnell", "--archiv", "x"} << QString();
        QTest::newRow("archive without its value") << QStringList{"DB", "ZIEL", "--archiv"} << QString();
        QTest::newRow("--") << QStringList{"DB", "ZIEL", "--"} << QString();
        QTest::newRow("--name=value") << QStringList{"DB", "ZIEL", "--gewnr=100"} << QString();
        QTest::newRow("three positionals") << QStringList{"DB", "ZIEL", "ZIEL"} << QString();
        // "--baender" is taken as the value of --preset and refused as a preset, not read as an
        // option.
        QTest::newRow("a value that looks like an option")
            << QStringList{"DB", "ZIEL", "--preset", "--baender"}
            << QStringLiteral("fluvgis: --preset erwartet 1 bis 7; die Vorgaben 8 und 9 sind benutzerdefiniert, "
                              "dafür --baender CODES angeben.\n");
        // Giving --preset twice is allowed (see the valid call); only combining it with --baender
        // is refused.
        QTest::newRow("preset and bands") << QStringList{"DB", "ZIEL", "--preset", "3", "--baender", "19,9"}
                                          << QStringLiteral("fluvgis: Bitte entweder --preset oder --baender angeben, "
                                                            "nicht beides.\n");
        QTest::newRow("--password") << QStringList{"DB", "ZIEL", "--password", "geheim"}
                                    << QStringLiteral("fluvgis: --password: Passwörter werden nicht auf der "
                                                      "Kommandozeile übergeben, dort sind sie für alle Benutzer des "
                                                      "Rechners sichtbar. Stattdessen ISC_PASSWORD setzen, "
                                                      "--passwort-datei DATEI angeben (nur für den Eigentümer lesbar) "
                                                      "oder das Passwort bei der Abfrage eingeben.\n");
    }
    void falscherAufruf()
    {
        QFETCH(QStringList, argumente);
        QFETCH(QString, meldung);
        // Each row gets its own database copy, so one row's run cannot affect the next.
        const QString db = TestDatabase::freshCopy();
        const QString ziel = QDir(TestDatabase::workDirectory()).filePath(QStringLiteral("falsch.gpkg"));
        // The placeholders are swapped for the real paths before the call.
        argumente.replaceInStrings(QStringLiteral("DB"), db);
        argumente.replaceInStrings(QStringLiteral("ZIEL"), ziel);
        const ToolRun::Result l = fluvgis(argumente);
        // Every refused call must end with exit code 2; beschreiben(l) shows what the tool printed
        // if this fails.
        QVERIFY2(l.exitCode == 2, qPrintable(beschreiben(l)));
        // An empty expected message means the usage on standard output with nothing on standard
        // error; otherwise the exact message on standard error with nothing on standard output.
        if (meldung.isEmpty()) {
            QVERIFY2(l.ausgabe.startsWith(QLatin1String("Aufruf:\n  fluvgis <datei | host:/pfad> <ziel.gpkg>")),
                     qPrintable(beschreiben(l)));
            QCOMPARE(l.fehler, QString());
        } else {
            QCOMPARE(l.fehler, meldung);
            QCOMPARE(l.ausgabe, QString());
        }
        // A refused call must not leave a target file behind.
        QVERIFY(!QFileInfo::exists(ziel));
    }

    // Options in any order, a negative archive key and login options among
    // them: the file is written.
    void gueltigerAufruf()
    {
        const QString db = TestDatabase::freshCopy();
        {
            // The block ends d's lifetime before fluvgis opens the same database.
            Database d;
            d.attach(db, TestDatabase::user(), TestDatabase::password());
            // Water 100 with one part from station 0 to 100 gives --gewnr 100 something to export.
            d.executeImmediate(QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION) "
                                              "VALUES ('100', 'Bach', 0, 500)"));
            d.executeImmediate(QStringLiteral("INSERT INTO GSKGEWPARTS (ID, GEWNR, VONSTATION, BISSTATION) "
                                              "VALUES (0, '100', 0, 100)"));
        }
        const QString ziel = QDir(TestDatabase::workDirectory()).filePath(QStringLiteral("gut.gpkg"));
        // Positionals sit between options, "-1" is read as the value of --archiv and not as an
        // option, and --preset appears twice.
        const ToolRun::Result l = fluvgis({"--preset", "3", db, "--archiv", "-1", "--user", "sysdba", ziel, "--gewnr", "100",
                                "--preset", "4"});
        QVERIFY2(l.exitCode == 0, qPrintable(beschreiben(l)));
        // On success the tool prints the target path followed by ": ".
        QVERIFY2(l.ausgabe.startsWith(ziel + QLatin1String(": ")), qPrintable(beschreiben(l)));
        QVERIFY(QFileInfo::exists(ziel));
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class lives in this
// .cpp.
QTEST_MAIN(TestFluvGis)
#include "tst_fluvgis.moc"
