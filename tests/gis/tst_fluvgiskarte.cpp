// fluvgis --projekt / --pdf refused before anything is written: the tool runs
// as a child process against a real embedded database and a hand-made network.
#include "core/session/sitzung.h"
#include "tests/support/sessionfixture.h"
#include "tests/gis/netzfixture.h"
#include "tests/support/testdatabase.h"
#include "tests/support/toolrun.h"

#include <QDir>
#include <QTest>

// Starts the tool named by FLUVGIS_TOOL once per data row and compares its exit code, its stderr
// lines and the contents of the output folder.
class TstFluvgisKarte : public QObject
{
    Q_OBJECT

    QString m_db;

    // Each call gives a new empty folder under the test work directory (karte1, karte2, and so
    // on); a folder of that name left from an earlier run is removed first.
    QString neuerOrdner()
    {
        static int n = 0;
        const QString dir = QDir(TestDatabase::workDirectory()).filePath(QStringLiteral("karte%1").arg(++n));
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        return dir;
    }

private Q_SLOTS:
    // Builds the database once for all rows: the demo water bodies plus water body 4711, which has
    // no sections. Only the database path is kept for the tool's arguments.
    void initTestCase()
    {
        QVERIFY(!qEnvironmentVariable("FLUVGIS_TOOL").isEmpty());
        SessionFixture s;
        s.demoGewaesser();
        s.gewaesserEinfuegen(QStringLiteral("4711"), QStringLiteral("Leerbach"));
        m_db = s.path();
    }

    void abgelehnt_data()
    {
        QTest::addColumn<QStringList>("optionen");
        QTest::addColumn<QStringList>("umgebung");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("meldung");
        // Every row expects exit code 1 except the row without a network, which expects 2. %ORDNER
        // stands for the row's own folder.
        QTest::newRow("folder without rights")
            << QStringList{"--pdf", "/proc/karte.pdf"} << QStringList() << 1
            << "fluvgis: Im Verzeichnis /proc kann nicht geschrieben werden (keine Rechte?).";
        QTest::newRow("missing folder")
            << QStringList{"--projekt", "/nicht/da/karte.qgz"} << QStringList() << 1
            << "fluvgis: Das Verzeichnis /nicht/da gibt es nicht.";
        // FLUV_PYTHON names an interpreter that does not exist, so the tool reports QGIS as
        // missing.
        QTest::newRow("QGIS missing")
            << QStringList{"--pdf", "%ORDNER/karte.pdf"} << QStringList{"FLUV_PYTHON=/nicht/da/python3"} << 1
            << "fluvgis: QGIS ist nicht installiert. Für das QGIS-Projekt und die Karten als PDF bitte das Paket "
               "python3-qgis installieren (sudo apt-get install qgis python3-qgis).";
        QTest::newRow("water body without sections")
            << QStringList{"--gewnr", "4711", "--pdf", "%ORDNER/karte.pdf"} << QStringList() << 1
            << "fluvgis: Das Gewässer 4711 hat in \"aktuelle Daten\" keine Abschnitte.";
        QTest::newRow("one of two without sections")
            << QStringList{"--gewnr", "583412", "--gewnr", "4711", "--projekt", "%ORDNER/karte.qgz"} << QStringList() << 1
            << "fluvgis: Das Gewässer 4711 hat in \"aktuelle Daten\" keine Abschnitte.";
        QTest::newRow("no network") << QStringList{"--projekt", "%ORDNER/karte.qgz", "--ohne-netz"} << QStringList() << 2
                                    << "fluvgis: --projekt und --pdf brauchen ein Gewässernetz (--netz): ohne Geometrie gibt es keine Karte.";
    }

    // Refused with a German message; the folder holds what it held before.
    void abgelehnt()
    {
        QFETCH(QStringList, optionen);
        QFETCH(QStringList, umgebung);
        QFETCH(int, exitCode);
        QFETCH(QString, meldung);
        const QString ordner = neuerOrdner();
        const QString netz = NetzFixture::schreiben(QDir(ordner).filePath(QStringLiteral("netz.gpkg")),
                                                    {NetzFixture::Linie{QStringLiteral("583412"), {{0, 0}, {0, 1200}}}});
        // --ohne-netz is only a marker for this test: it is removed from the options and leaves
        // out all network arguments.
        const bool ohneNetz = optionen.removeAll(QStringLiteral("--ohne-netz")) > 0;
        optionen.replaceInStrings(QStringLiteral("%ORDNER"), ordner);
        meldung.replace(QStringLiteral("%ORDNER"), ordner);
        // The database path plus an output file k.gpkg inside the folder, which must not appear
        // afterwards.
        QStringList args{m_db, QDir(ordner).filePath(QStringLiteral("k.gpkg"))};
        if (!ohneNetz)
            args << "--netz" << netz << "--gewnr-feld" << "GEWNR" << "--richtung" << "ende";
        const ToolRun::Result r = ToolRun::run(qEnvironmentVariable("FLUVGIS_TOOL"), args + optionen,
                                               ToolRun::anmeldung(TestDatabase::user(), TestDatabase::password()) + umgebung);
        QVERIFY2(r.exitCode == exitCode, qPrintable(ToolRun::beschreiben(r)));
        // The message must match a whole line of stderr, not just part of one.
        QVERIFY2(r.fehler.split(QLatin1Char('\n')).contains(meldung), qPrintable(ToolRun::beschreiben(r)));
        // Only the network written above may remain, so the tool refused before creating k.gpkg or
        // any map.
        QCOMPARE(QDir(ordner).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"netz.gpkg"});
    }
};

QTEST_GUILESS_MAIN(TstFluvgisKarte)
#include "tst_fluvgiskarte.moc"
