// fluvdb as its users run it: a child process on embedded databases.
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"
#include "core/session/sitzung.h"
#include "core/session/ravologinform.h"
#include "core/platform/dialogausfuehrung.h"
#include "core/session/usernames.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/testdatabase.h"
#include "tests/support/toolrun.h"

#include <QLineEdit>
#include <QDir>
#include <algorithm>
#include <QFile>

#include <sys/stat.h>
#include <sys/types.h>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Lauf = ToolRun::Result;
using ToolRun::beschreiben;
using ToolRun::fluvdb;

// A line of the usage of the commands in main.
QString hilfeZeile()
{
    // Must equal the configure line of main's usage text exactly: aufruf() compares against this
    // line to decide between usage on standard output and usage on standard error.
    return QStringLiteral("  fluvdb configure <datei | host:/pfad>         RAVO32.INI und RAVODBINI.CFX schreiben");
}

const QString kSysdba = QStringLiteral("SYSDBA");
const QString kMasterkey = QStringLiteral("masterkey");

// An invalid p means the statement has no :P parameter. No row gives an invalid QVariant, so
// toInt() reads 0 and toString() reads empty.
QVariant wert(Database &db, const QString &sql, const QVariant &p = QVariant())
{
    SqlQuery q(db, sql);
    if (p.isValid())
        q.setParam(QStringLiteral("P"), p);
    const DataSet r = q.open();
    return r.isEmpty() ? QVariant() : r.value(0, 0);
}

} // namespace

// Drives the fluvdb executable as a child process. initTestCase builds one legacy database, m_alt,
// which tests copy before they change anything, and every file lives in m_dir, which is removed
// with the test object.
class TestFluvDb : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_alt; // a database as older versions left it: orphans, no delete guard
    // Shared by neuerName and by tests that derive companion names (paket, passwort, win-) from
    // its current value.
    int m_n = 0;

    // Increments first, so the names run db1.fdb, db2.fdb, …; a companion built from m_n right
    // afterwards carries the same number.
    QString neuerName() { return m_dir.filePath(QStringLiteral("db%1.fdb").arg(++m_n)); }

    QString kopieVonAlt()
    {
        const QString path = neuerName();
        // Returns empty on failure, which every caller checks with QVERIFY; tests that change a
        // legacy database work on such an owner-only copy.
        if (!QFile::copy(m_alt, path))
            return QString();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(!qEnvironmentVariable("FLUVDB_TOOL").isEmpty());
        const QString windir = m_dir.filePath(QStringLiteral("win")) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(windir));
        // Set in this process's environment, which run copies into every child, so configure
        // writes its files under m_dir/win/.
        qputenv("FLUV_WINDIR", QFile::encodeName(windir));

        // The old database: water bodies deleted while sections and objects
        // still referred to them, the way the guardless schema allowed.
        m_alt = neuerName();
        // Created with the current schema; the statements below take it back to the older state.
        const Lauf lauf = fluvdb({"create", m_alt});
        QVERIFY2(lauf.exitCode == 0, qPrintable(beschreiben(lauf)));
        TRAVODB_DataModule dm;
        TestDatabase::connect(dm, m_alt, kSysdba, kMasterkey);
        Database &db = dm.datenbank();
        // It kept no change log.
        for (const char *t : {"GSKGEWAESSER", "GSKGEWPARTS", "GSKDATENSULG", "GSKOBJECT", "GSKHISTORY", "RECHTE"})
            db.executeImmediate(QStringLiteral("DROP TRIGGER %1_PROT").arg(QLatin1String(t)));
        // The logging triggers were dropped first because they depend on the log table and its
        // generator.
        db.executeImmediate(QStringLiteral("DROP TABLE GSKPROTOKOLL"));
        db.executeImmediate(QStringLiteral("DROP GENERATOR GEN_GSKPROTOKOLL"));
        // Nor had it roles: every user could write, and insert his own rights row.
        for (const char *sql : {"DROP TRIGGER GSKGEWAESSER_BD", "DROP TRIGGER GSKGEWAESSER_AU",
                                "DROP EXCEPTION GSK_GEWAESSER_BELEGT", "DROP PROCEDURE P_RECHTE_ANLEGEN",
                                "DROP EXCEPTION GSK_FREMDE_RECHTE", "DROP ROLE FLUV_LESEN", "DROP ROLE FLUV_BEARBEITEN",
                                "DROP ROLE FLUV_VERWALTEN", "GRANT ALL ON GSKGEWPARTS TO PUBLIC",
                                "GRANT SELECT, INSERT ON RECHTE TO PUBLIC",
                                "INSERT INTO RECHTE (NAME, W_GEWRECHTE) VALUES ('Altnutzer', 'J')",
                                // The first login wrote "N" everywhere; the old program let him edit anyway.
                                "INSERT INTO RECHTE (NAME, W_GEWRECHTE) VALUES ('Neuling', 'N')"})
            db.executeImmediate(QString::fromLatin1(sql));
        // Objects and archives had no row version, single values could change
        // their section, and keys had no forward-only procedure.
        for (const char *sql : {"DROP TRIGGER GSKOBJECT_BU", "DROP TRIGGER GSKHISTORY_BI", "DROP TRIGGER GSKHISTORY_BU",
                                "CREATE OR ALTER TRIGGER GSKOBJECT_BI FOR GSKOBJECT ACTIVE BEFORE INSERT POSITION 0 AS\n"
                                "BEGIN IF (NEW.ID IS NULL OR NEW.ID <= 0) THEN NEW.ID = GEN_ID(GEN_GSK_ID, 1); END",
                                "ALTER TABLE GSKOBJECT DROP ROWVERSION", "ALTER TABLE GSKHISTORY DROP ROWVERSION",
                                "DROP TRIGGER GSKDATENSULG_BU", "DROP EXCEPTION GSK_WERTE_VERSCHOBEN",
                                "DROP PROCEDURE P_SCHLUESSEL_VORRUECKEN"})
            db.executeImmediate(QString::fromLatin1(sql));
        // Every legacy water body spans stations 0 to 5000 under one fixed name.
        const auto gewaesser = [&](const QString &nr) {
            SqlQuery q(db, QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION) "
                                          "VALUES (:NR, 'Bach', 0, 5000)"));
            q.setParam(QStringLiteral("NR"), nr);
            q.execute();
        };
        // nr is a QVariant so that an invalid one inserts a section with a NULL water number; an
        // invalid histKey gives NULL, which is current data.
        const auto abschnitt = [&](const QVariant &nr, int von, int bis, const QVariant &histKey) {
            SqlQuery q(db, QStringLiteral("INSERT INTO GSKGEWPARTS (ID, GEWNR, VONSTATION, BISSTATION, HISTKEY) "
                                          "VALUES (0, :NR, :VON, :BIS, :HIST)"));
            q.setParam(QStringLiteral("NR"), nr);
            q.setParam(QStringLiteral("VON"), von);
            q.setParam(QStringLiteral("BIS"), bis);
            q.setParam(QStringLiteral("HIST"), histKey);
            q.execute();
        };
        const auto objekt = [&](const QString &nr, int station) {
            // The replaced GSKOBJECT_BI draws a new ID from GEN_GSK_ID whenever the given ID is
            // NULL or not positive, so -1 becomes a generated key.
            SqlQuery q(db, QStringLiteral("INSERT INTO GSKOBJECT (ID, GEWNR, STATION, DATEINAME) VALUES (-1, :NR, :ST, 'a.jpg')"));
            q.setParam(QStringLiteral("NR"), nr);
            q.setParam(QStringLiteral("ST"), station);
            q.execute();
        };
        // The numbers include an apostrophe and letters, which the reports must show unchanged.
        for (const char *nr : {"100", "4711", "58'3", "Foto"})
            gewaesser(QString::fromUtf8(nr));
        // Water body 100 keeps its section and object and is never deleted: the only row left in
        // GSKGEWAESSER, used for renaming in upgrade().
        abschnitt(QStringLiteral("100"), 0, 100, QVariant());
        objekt(QStringLiteral("100"), 5);
        // Current data (one row with the old -1 key) and archive 2006.
        abschnitt(QStringLiteral("4711"), 100, 200, QVariant());
        abschnitt(QStringLiteral("4711"), 200, 300, QVariant());
        // HISTKEY -1 is the old marker of current data. With the two NULL rows, 4711 has 3 current
        // sections (100 to 400) and 2 in archive 2006 (0 to 300), which makes the report's 5
        // sections from station 0 to 400.
        abschnitt(QStringLiteral("4711"), 300, 400, -1);
        abschnitt(QStringLiteral("4711"), 0, 150, 2006);
        abschnitt(QStringLiteral("4711"), 150, 300, 2006);
        objekt(QStringLiteral("4711"), 250);
        // The objects at 250 and 50 give "Station 50 bis 250" in the report, in ascending order
        // although 250 was inserted first.
        objekt(QStringLiteral("4711"), 50);
        // Archived sections only: what an empty current list hid.
        abschnitt(QStringLiteral("58'3"), 1200, 1500, 2007);
        // Inserted with 2007 first; the report lists archive 2006 before 2007 and spans 1000 to
        // 1500.
        abschnitt(QStringLiteral("58'3"), 1000, 1200, 2006);
        objekt(QStringLiteral("Foto"), 30);
        // A section without a water number: it belongs to no water body, so no recreation can
        // adopt it, and it is reported as "(ohne Gewässernummer)".
        abschnitt(QVariant(), 5, 10, QVariant());
        for (const char *nr : {"4711", "58'3", "Foto"}) {
            SqlQuery q(db, QStringLiteral("DELETE FROM GSKGEWAESSER WHERE GEWNR = :NR"));
            q.setParam(QStringLiteral("NR"), QString::fromUtf8(nr));
            // Each delete must remove exactly one row; with the delete guard dropped, nothing
            // stops it despite the rows that still refer to the water body.
            QCOMPARE(q.execute(), 1);
        }
    }

    void verwaiste_data()
    {
        QTest::addColumn<QStringList>("argumente"); // after "orphans <db>"
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("ausgabe");      // lines expected on standard output
        QTest::addColumn<QStringList>("wiederhergestellt"); // "GEWNR|VON|BIS" of recreated water bodies
        QTest::addColumn<QStringList>("nochVerwaist");      // water numbers still orphaned afterwards ("" = none)
        // Each reported orphan line starts with two spaces; verwaiste() relies on that prefix to
        // pick them out of the second run's output.
        const QStringList bericht{"  4711: 5 Abschnitte (aktuelle Daten, Archiv 2006), Station 0 bis 400; "
                                  "2 Objekte, Station 50 bis 250",
                                  "  58'3: 2 Abschnitte (Archiv 2006, Archiv 2007), Station 1000 bis 1500",
                                  "  Foto: 1 Objekt, Station 30 bis 30",
                                  "  (ohne Gewässernummer): 1 Abschnitt (aktuelle Daten), Station 5 bis 10"};
        // The empty entry stands for the sections without a water number.
        const QStringList alle{"4711", "58'3", "Foto", ""};
        // A bare report that finds orphans exits with 1 and changes nothing.
        QTest::newRow("report") << QStringList{} << 1 << bericht << QStringList{} << alle;
        QTest::newRow("recreate one water body")
            << QStringList{"--recreate", "4711"} << 0 << (bericht + QStringList{"Gewässer 4711 \"wiederhergestellt\" angelegt."})
            << QStringList{"4711|0|400"} << QStringList{"58'3", "Foto", ""};
        // Exit 1 although three water bodies are recreated, since the section without a number is
        // still orphaned.
        QTest::newRow("recreate all; the sections without a number stay")
            << QStringList{"--recreate"} << 1
            << (bericht + QStringList{"Gewässer 4711 \"wiederhergestellt\" angelegt.",
                                      "Gewässer 58'3 \"wiederhergestellt\" angelegt.",
                                      "Gewässer Foto \"wiederhergestellt\" angelegt."})
            << QStringList{"4711|0|400", "58'3|1000|1500", "Foto|30|30"} << QStringList{""};
        // 9999 has no orphans and 100 exists: both exit 1 with the report and recreate nothing.
        QTest::newRow("a number without orphans") << QStringList{"--recreate", "9999"} << 1 << bericht << QStringList{}
                                                  << alle;
        QTest::newRow("a water body that exists") << QStringList{"--recreate", "100"} << 1 << bericht << QStringList{}
                                                  << alle;
        // Without --recreate a number is a usage error: exit 2, and no report line is required.
        QTest::newRow("a number without --recreate") << QStringList{"4711"} << 2 << QStringList{} << QStringList{}
                                                     << alle;
        // Only "--" marks an option: a single dash is part of the argument.
        QTest::newRow("a number beginning with a dash") << QStringList{"--recreate", "-5"} << 1 << bericht
                                                        << QStringList{} << alle;
    }
    // Runs orphans on a fresh copy of the legacy database, checks exit code and report lines, then
    // the recreated rows through SQL and the data module, and finally reruns orphans to see what
    // is still orphaned.
    void verwaiste()
    {
        QFETCH(QStringList, argumente);
        QFETCH(int, exitCode);
        QFETCH(QStringList, ausgabe);
        QFETCH(QStringList, wiederhergestellt);
        QFETCH(QStringList, nochVerwaist);
        // A new copy for each data row, so earlier rows' recreations do not carry over.
        const QString path = kopieVonAlt();
        QVERIFY(!path.isEmpty());

        const Lauf lauf = fluvdb(QStringList{"orphans", path} + argumente);

        QVERIFY2(lauf.exitCode == exitCode, qPrintable(beschreiben(lauf)));
        // Only presence is checked, so the order of the lines and any other output lines do not
        // matter.
        for (const QString &zeile : ausgabe)
            QVERIFY2(lauf.zeilen.contains(zeile), qPrintable(zeile + QStringLiteral("\n---\n") + beschreiben(lauf)));

        TRAVODB_DataModule dm;
        TestDatabase::connect(dm, path, kSysdba, kMasterkey);
        Database &db = dm.datenbank();
        // Only water body 100 survived initTestCase, so the count is 1 plus each recreated one:
        // the recreate-all row expects 4.
        QCOMPARE(wert(db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWAESSER")).toInt(), 1 + int(wiederhergestellt.size()));
        for (const QString &w : wiederhergestellt) {
            // "4711|0|400" gives number 4711, and its recreated row must span all its orphans,
            // archived ones included: from 0 (archive 2006) to 400 (current data).
            const QString nr = w.section(QLatin1Char('|'), 0, 0);
            SqlQuery q(db, QStringLiteral("SELECT GEWNAME, VONSTATION, BISSTATION FROM GSKGEWAESSER WHERE GEWNR = :P"));
            q.setParam(QStringLiteral("P"), nr);
            const DataSet r = q.open();
            QCOMPARE(r.recordCount(), 1);
            QCOMPARE(r.fieldString(QStringLiteral("GEWNAME")), QStringLiteral("wiederhergestellt"));
            QCOMPARE(QStringLiteral("%1|%2|%3")
                         .arg(nr)
                         .arg(r.fieldInt(QStringLiteral("VONSTATION")))
                         .arg(r.fieldInt(QStringLiteral("BISSTATION"))),
                     w);
        }
        // Recreated water bodies show their sections again, archives included.
        if (wiederhergestellt.contains(QStringLiteral("4711|0|400"))) {
            // Current data, read with -1, must give 3 sections, counting the row stored with
            // HISTKEY -1 as well as the two NULL rows; archive 2006 must give 2.
            for (const auto &[archiv, anzahl] : {std::pair{-1, 3}, std::pair{2006, 2}}) {
                const Ergebnis<Tabelle> abschnitte = dm.AbschnittListeLesen(QStringLiteral("4711"), archiv);
                QVERIFY(abschnitte);
                QCOMPARE(abschnitte->recordCount(), anzahl);
            }
        }
        // The module detaches before the second child run attaches to the same file.
        dm.Disconnect();

        const Lauf danach = fluvdb({"orphans", path});
        // A clean database exits with 0, one with any remaining orphans with 1.
        QVERIFY2(danach.exitCode == (nochVerwaist.isEmpty() ? 0 : 1), qPrintable(beschreiben(danach)));
        QStringList gemeldet;
        for (const QString &zeile : danach.zeilen)
            if (zeile.startsWith(QLatin1String("  ")))
                gemeldet << (zeile.startsWith(QLatin1String("  (ohne")) ? QString() : zeile.mid(2).section(QLatin1Char(':'), 0, 0));
        // Compared as a list, so the remaining orphans must also appear in report order.
        QCOMPARE(gemeldet, nochVerwaist);
    }

    void ohneWaisen()
    {
        const QString path = neuerName();
        // A freshly created database has no orphans: exit 0 and exactly one output line.
        QCOMPARE(fluvdb({"create", path}).exitCode, 0);
        const Lauf lauf = fluvdb({"orphans", path});
        QVERIFY2(lauf.exitCode == 0, qPrintable(beschreiben(lauf)));
        QCOMPARE(lauf.zeilen, QStringList{QStringLiteral("Keine verwaisten Abschnitte oder Objekte in %1.").arg(path)});
    }

    // "upgrade" gives an older database the delete guard and the renumbering
    // cascade, and may run again.
    void upgrade()
    {
        const QString path = kopieVonAlt();
        QVERIFY(!path.isEmpty());
        for (int lauf = 0; lauf < 2; ++lauf) {
            // Both runs must succeed and both must point to the orphans, which the upgrade leaves
            // in place.
            const Lauf l = fluvdb({"upgrade", path});
            QVERIFY2(l.exitCode == 0, qPrintable(beschreiben(l)));
            QVERIFY2(l.zeilen.contains(QStringLiteral("Die Datenbank enthält Abschnitte oder Objekte ohne Gewässer; "
                                                      "fluvdb orphans zeigt sie.")),
                     qPrintable(beschreiben(l)));
        }
        Database db;
        db.attach(path, kSysdba, kMasterkey);
        // Writing is the roles' now; whoever could edit by his rights row keeps editing.
        QCOMPARE(wert(db, QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'PUBLIC' "
                                         "AND RDB$PRIVILEGE IN ('I', 'U', 'D') AND RDB$RELATION_NAME STARTING WITH 'GSK'"))
                     .toInt(),
                 0);
        // Privilege 'M' is role membership, and the server stores user names in upper case. The
        // user whose rights row said J now holds exactly the editing role.
        QCOMPARE(wert(db, QStringLiteral("SELECT LIST(TRIM(RDB$RELATION_NAME)) FROM RDB$USER_PRIVILEGES "
                                         "WHERE RDB$USER = 'ALTNUTZER' AND RDB$PRIVILEGE = 'M'"))
                     .toString(),
                 QStringLiteral("FLUV_BEARBEITEN"));
        // The rights row with N also gets the editing role, because the old program let that user
        // edit, and its flag is raised to J below.
        QCOMPARE(wert(db, QStringLiteral("SELECT LIST(TRIM(RDB$RELATION_NAME)) FROM RDB$USER_PRIVILEGES "
                                         "WHERE RDB$USER = 'NEULING' AND RDB$PRIVILEGE = 'M'"))
                     .toString(),
                 QStringLiteral("FLUV_BEARBEITEN"));
        QCOMPARE(wert(db, QStringLiteral("SELECT W_GEWRECHTE FROM RECHTE WHERE NAME = 'Neuling'")).toString(),
                 QStringLiteral("J"));
        // Water body 100 still has a section and an object, so the restored delete guard refuses
        // the delete.
        QVERIFY_THROWS_EXCEPTION(DbError, db.executeImmediate(QStringLiteral("DELETE FROM GSKGEWAESSER WHERE GEWNR = '100'")));
        // Renaming cascades: the one section and the one object of 100 move to 101.
        db.executeImmediate(QStringLiteral("UPDATE GSKGEWAESSER SET GEWNR = '101' WHERE GEWNR = '100'"));
        QCOMPARE(wert(db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE GEWNR = '101'")).toInt(), 1);
        QCOMPARE(wert(db, QStringLiteral("SELECT COUNT(*) FROM GSKOBJECT WHERE GEWNR = '101'")).toInt(), 1);
        // Objects and archives count their changes; single values stay with their section; the
        // roles draw keys only through the schema.
        db.executeImmediate(QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (2006, 'x')"));
        // After the insert and a single update the history row's version is 1.
        db.executeImmediate(QStringLiteral("UPDATE GSKHISTORY SET BESCHREIBUNG = 'y' WHERE HISTKEY = 2006"));
        QCOMPARE(wert(db, QStringLiteral("SELECT ROWVERSION FROM GSKHISTORY WHERE HISTKEY = 2006")).toInt(), 1);
        const QString objektVersion = QStringLiteral("SELECT ROWVERSION FROM GSKOBJECT WHERE GEWNR = '101'");
        const int vorher = wert(db, objektVersion).toInt();
        db.executeImmediate(QStringLiteral("UPDATE GSKOBJECT SET STATION = 6 WHERE GEWNR = '101'"));
        QCOMPARE(wert(db, objektVersion).toInt(), vorher + 1);
        // One single value is placed under the lowest section ID of 101.
        db.executeImmediate(QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, TYPID) "
                                           "SELECT MIN(ID), 1 FROM GSKGEWPARTS WHERE GEWNR = '101'"));
        // Moving that value to another section must now be refused.
        QVERIFY_THROWS_EXCEPTION(DbError, db.executeImmediate(QStringLiteral(
                                              "UPDATE GSKDATENSULG SET GEWPARTID = (SELECT MAX(ID) FROM GSKGEWPARTS)")));
        // No FLUV_ role holds a privilege on the key generator itself; keys come only through the
        // procedure that the editing role may execute.
        QCOMPARE(wert(db, QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = 'GEN_GSK_ID' "
                                         "AND RDB$USER STARTING WITH 'FLUV_'"))
                     .toInt(),
                 0);
        QCOMPARE(wert(db, QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = "
                                         "'P_SCHLUESSEL_VORRUECKEN' AND RDB$USER = 'FLUV_BEARBEITEN'"))
                     .toInt(),
                 1);
        // The change log came with the upgrade and holds the renumbering.
        QCOMPARE(wert(db, QStringLiteral("SELECT CAST(AENDERUNGEN AS VARCHAR(200)) FROM GSKPROTOKOLL "
                                         "WHERE TABELLE = 'GSKGEWAESSER' AND AKTION = 'U' AND SCHLUESSEL = '101'"))
                     .toString(),
                 QStringLiteral("GEWNR: 100 → 101"));
        // The renaming above must appear in the log as a change of GEWNR from 100 to 101.
        db.detach();

        // A database without the schema: the block ends d's lifetime before fluvdb opens the file.
        const QString leer = neuerName();
        {
            Database d;
            d.create(leer, kSysdba, kMasterkey);
        }
        const Lauf l = fluvdb({"upgrade", leer});
        QCOMPARE(l.exitCode, 1);
        QVERIFY2(l.fehler.contains(QStringLiteral("enthält das Schema nicht")), qPrintable(beschreiben(l)));
    }

    // "--rechte nach-flag": only the rows with W_GEWRECHTE = J get the
    // editing role; a second run keeps a later revoke.
    void upgradeNachFlag()
    {
        const QString path = kopieVonAlt();
        QVERIFY(!path.isEmpty());
        // With nach-flag only the user whose rights row said J gets the editing role, and the run
        // reports it.
        const Lauf l = fluvdb({"upgrade", path, "--rechte", "nach-flag"});
        QVERIFY2(l.exitCode == 0, qPrintable(beschreiben(l)));
        QVERIFY2(l.zeilen.contains(QStringLiteral("Altnutzer: Rolle FLUV_BEARBEITEN")), qPrintable(beschreiben(l)));
        QCOMPARE(fluvdb({"revoke", path, "Altnutzer"}).exitCode, 0);
        // A second upgrade without --rechte must not give back the role that was just revoked.
        QCOMPARE(fluvdb({"upgrade", path}).exitCode, 0);
        Database db;
        db.attach(path, kSysdba, kMasterkey);
        // Neither user ends with the editing role: the one with N never got it, and the one with J
        // lost it to revoke.
        for (const char *name : {"NEULING", "ALTNUTZER"})
            QCOMPARE(wert(db, QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = :P "
                                             "AND RDB$PRIVILEGE = 'M' AND RDB$RELATION_NAME = 'FLUV_BEARBEITEN'"),
                          QString::fromLatin1(name))
                         .toInt(),
                     0);
    }

    // An upgrade that fails at one statement leaves the database as it was
    // and names the statement.
    void upgradeAlsEinheit()
    {
        const QString path = kopieVonAlt();
        QVERIFY(!path.isEmpty());
        // Each call attaches anew and records roles, the log table, user triggers, user
        // procedures, PUBLIC grants and the rights rows, so two snapshots compare the whole state
        // that an upgrade touches.
        const auto stand = [&] {
            Database db;
            db.attach(path, kSysdba, kMasterkey);
            return QStringList{
                wert(db, QStringLiteral("SELECT COUNT(*) FROM RDB$ROLES WHERE RDB$ROLE_NAME STARTING WITH 'FLUV_'")).toString(),
                wert(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'GSKPROTOKOLL'")).toString(),
                wert(db, QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")).toString(),
                wert(db, QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")).toString(),
                wert(db, QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'PUBLIC'")).toString(),
                wert(db, QStringLiteral("SELECT LIST(NAME || W_GEWRECHTE) FROM RECHTE")).toString()};
        };
        {
            Database db;
            db.attach(path, kSysdba, kMasterkey);
            // Removing this procedure makes one of the upgrade's statements fail; the block
            // detaches before the snapshot is taken.
            db.executeImmediate(QStringLiteral("DROP PROCEDURE P_GETGEWPARTGEN"));
        }
        // Taken after the drop, so only changes made by the failed upgrade could make the two
        // snapshots differ.
        const QStringList vorher = stand();
        const Lauf l = fluvdb({"upgrade", path});
        QCOMPARE(l.exitCode, 1);
        QVERIFY2(l.fehler.contains(QStringLiteral("nichts wurde geändert")) && l.fehler.contains(QStringLiteral("P_GETGEWPARTGEN")),
                 qPrintable(beschreiben(l)));
        QCOMPARE(stand(), vorher);
    }

    // "protokoll" lists the change log newest first, filtered by water body
    // and date; "--aufraeumen" deletes what is older than the days given.
    void protokoll_data()
    {
        QTest::addColumn<QStringList>("optionen");
        QTest::addColumn<QStringList>("erwartet"); // the entries' first lines, in order
        // Newest first: the rename of 700, then the insert of 800, then that of 700; an insert
        // shows "–" as the old value.
        QTest::newRow("all") << QStringList{}
                             << QStringList{QStringLiteral("Geändert  700        700        GEWNAME: Alt → Neu"),
                                            QStringLiteral("Neu       800        800        GEWNR: – → 800"),
                                            QStringLiteral("Neu       700        700        GEWNR: – → 700")};
        QTest::newRow("water body") << QStringList{QStringLiteral("--gewnr"), QStringLiteral("800")}
                                    << QStringList{QStringLiteral("Neu       800        800        GEWNR: – → 800")};
        // Tomorrow's date leaves no entry on any water body.
        QTest::newRow("since tomorrow")
            << QStringList{QStringLiteral("--seit"), QDate::currentDate().addDays(1).toString(Qt::ISODate)} << QStringList{};
        // Limits the listing to the newest entry.
        QTest::newRow("limit") << QStringList{QStringLiteral("--anzahl"), QStringLiteral("1")}
                               << QStringList{QStringLiteral("Geändert  700        700        GEWNAME: Alt → Neu")};
        QTest::newRow("water body given twice: the last counts")
            << QStringList{QStringLiteral("--gewnr"), QStringLiteral("800"), QStringLiteral("--gewnr"), QStringLiteral("700")}
            << QStringList{QStringLiteral("Geändert  700        700        GEWNAME: Alt → Neu"),
                           QStringLiteral("Neu       700        700        GEWNR: – → 700")};
        // The value is the next argument, whatever it looks like.
        QTest::newRow("a value that looks like an option")
            << QStringList{QStringLiteral("--gewnr"), QStringLiteral("--anzahl")} << QStringList{};
    }
    void protokoll()
    {
        QFETCH(QStringList, optionen);
        QFETCH(QStringList, erwartet);
        const QString path = neuerName();
        // Each row works on its own new database, so its log holds only the three changes below.
        QVERIFY(fluvdb({"create", path}).exitCode == 0);
        {
            Database db;
            db.attach(path, kSysdba, kMasterkey);
            for (const char *sql : {"INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME) VALUES ('700', 'Alt')",
                                    "INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME) VALUES ('800', 'Acht')",
                                    "UPDATE GSKGEWAESSER SET GEWNAME = 'Neu' WHERE GEWNR = '700'"})
                db.executeImmediate(QString::fromLatin1(sql));
        }
        const Lauf l = fluvdb(QStringList{QStringLiteral("protokoll"), path} + optionen);
        QVERIFY2(l.exitCode == 0, qPrintable(beschreiben(l)));
        QVERIFY(!l.zeilen.isEmpty());
        // The first line is the column header, whatever the filters.
        QVERIFY(l.zeilen.first().startsWith(QStringLiteral("Zeit")));
        // The entries on water bodies, each from its first line (time and user cut off).
        QStringList gewaesser;
        for (const QString &zeile : l.zeilen)
            if (zeile.mid(37, 13) == QLatin1String("GSKGEWAESSER "))
                gewaesser << zeile.mid(51);
        QCOMPARE(gewaesser, erwartet);
        // The cleanup is checked only once, in the row without options.
        if (!optionen.isEmpty())
            return;
        // With 0 days every existing entry counts as old; the next listing's last line must then
        // read "0 Einträge".
        const Lauf weg = fluvdb({QStringLiteral("protokoll"), path, QStringLiteral("--aufraeumen"), QStringLiteral("0")});
        QVERIFY2(weg.exitCode == 0, qPrintable(beschreiben(weg)));
        QVERIFY2(weg.zeilen.value(0).endsWith(QStringLiteral("Einträge gelöscht, die älter als 0 Tage waren.")),
                 qPrintable(beschreiben(weg)));
        QCOMPARE(fluvdb({QStringLiteral("protokoll"), path}).zeilen.last(), QStringLiteral("0 Einträge"));
        // "gestern" is not a date, so --seit refuses it with exit 2.
        QCOMPARE(fluvdb({QStringLiteral("protokoll"), path, QStringLiteral("--seit"), QStringLiteral("gestern")}).exitCode, 2);
    }

    // A command line a command cannot read shows that command's usage (on
    // standard output for the commands of main, on standard error for the
    // others) and does nothing else.
    void aufruf_data()
    {
        // "DB" is replaced by a copy of the legacy database, "NEU" and "PAKET" by names that must
        // still not exist afterwards.
        QTest::addColumn<QStringList>("argumente"); // "DB": a copy of the old database; "NEU", "PAKET": new names
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("aufruf"); // a line of the usage shown
        // Each command family's usage line; the shared delivery line serves ausgeben, einspielen
        // and liefern alike.
        const QString protokoll = QStringLiteral("  fluvdb protokoll <datei | host:/pfad> --aufraeumen TAGE");
        const QString neuRechnen = QStringLiteral("  fluvdb neu-rechnen <datei | host:/pfad> [--gewnr X] [--archiv K]");
        const QString lieferung = QStringLiteral("  fluvdb einspielen <datei | host:/pfad> <paket> [--archiv-sichern K] "
                                                 "[--bericht DATEI.xlsx] [--alle]");
        const QString sicherung = QStringLiteral("  fluvdb validate <datei | host:/pfad>");
        const QString hilfe = hilfeZeile();
        QTest::newRow("-- at the end") << QStringList{"protokoll", "DB", "--"} << 2 << protokoll;
        // "--" does not end option parsing: anything after it is still read as an option, and the
        // run fails.
        QTest::newRow("-- does not end the options") << QStringList{"protokoll", "DB", "--", "--gewnr", "700"} << 2
                                                     << protokoll;
        // "--name=value" is never split; options take their value from the next argument.
        QTest::newRow("--name=value") << QStringList{"protokoll", "DB", "--gewnr=700"} << 2 << protokoll;
        QTest::newRow("a number with trailing text") << QStringList{"protokoll", "DB", "--anzahl", "5x"} << 2 << protokoll;
        // Zero entries and a negative number of days are refused like text after a number.
        QTest::newRow("no entries") << QStringList{"protokoll", "DB", "--anzahl", "0"} << 2 << protokoll;
        QTest::newRow("negative days") << QStringList{"protokoll", "DB", "--aufraeumen", "-1"} << 2 << protokoll;
        // Refused even though a valid date follows: every value is checked, not only the last.
        QTest::newRow("a bad date before a good one")
            << QStringList{"protokoll", "DB", "--seit", "gestern", "--seit", "2020-01-01"} << 2 << protokoll;
        QTest::newRow("two databases") << QStringList{"protokoll", "DB", "DB"} << 2 << protokoll;
        // An empty water number and a negative archive are refused before any connection.
        QTest::newRow("an empty water body") << QStringList{"neu-rechnen", "DB", "--gewnr", ""} << 2 << neuRechnen;
        QTest::newRow("a negative archive") << QStringList{"neu-rechnen", "DB", "--archiv", "-1"} << 2 << neuRechnen;
        QTest::newRow("an option of protokoll") << QStringList{"neu-rechnen", "DB", "--seit", "2020-01-01"} << 2
                                                << neuRechnen;
        // ausgeben needs --gewnr, einspielen takes none and liefern writes no report; all three
        // show the delivery usage.
        QTest::newRow("ausgeben without a water body") << QStringList{"ausgeben", "DB", "PAKET", "--archiv", "2006"} << 2
                                                       << lieferung;
        QTest::newRow("einspielen takes no water body") << QStringList{"einspielen", "DB", "PAKET", "--gewnr", "100"}
                                                        << 2 << lieferung;
        QTest::newRow("liefern writes no report") << QStringList{"liefern", "DB", "PAKET", "--bericht", "NEU"} << 2
                                                  << lieferung;
        QTest::newRow("an archive with trailing text")
            << QStringList{"liefern", "DB", "PAKET", "--gewnr", "100", "--archiv", "2006x"} << 2 << lieferung;
        // validate exits 1, not 2, and shows its own usage on standard error.
        QTest::newRow("--ersetzen not for validate") << QStringList{"validate", "DB", "--ersetzen"} << 1 << sicherung;
        QTest::newRow("-- to validate") << QStringList{"validate", "DB", "--"} << 1 << sicherung;
        // Switches of main's commands take no "=value"; this usage goes to standard output.
        QTest::newRow("a switch with a value") << QStringList{"create", "NEU", "--demo=ja"} << 2 << hilfe;
        QTest::newRow("--passwort-datei without its file")
            << QStringList{"adduser", "localhost:NEU", "anna", "--passwort-datei"} << 2 << hilfe;
    }
    void aufruf()
    {
        QFETCH(QStringList, argumente);
        QFETCH(int, exitCode);
        QFETCH(QString, aufruf);
        // All three names are drawn for every row: with m_n at 4 this gives db5.fdb (the copy),
        // db6.fdb and paket6.fdb.
        const QString db = kopieVonAlt();
        const QString neu = neuerName();
        const QString paket = m_dir.filePath(QStringLiteral("paket%1.fdb").arg(m_n));
        for (QString &a : argumente) {
            a.replace(QStringLiteral("DB"), db);
            a.replace(QStringLiteral("NEU"), neu);
            a.replace(QStringLiteral("PAKET"), paket);
        }
        const Lauf l = fluvdb(argumente);
        QVERIFY2(l.exitCode == exitCode, qPrintable(beschreiben(l)));
        // Split into lines so that whole lines are compared, not substrings.
        const QStringList fehler = l.fehler.split(QLatin1Char('\n'));
        // main's usage starts standard output with "Aufruf:" and leaves standard error free of
        // "fluvdb:"; a command's usage is a "fluvdb: Aufruf:" line on standard error with nothing
        // on standard output.
        if (aufruf == hilfeZeile())
            QVERIFY2(l.zeilen.value(0) == QLatin1String("Aufruf:") && l.zeilen.contains(aufruf)
                         && !l.fehler.contains(QLatin1String("fluvdb:")),
                     qPrintable(beschreiben(l)));
        else
            QVERIFY2(fehler.contains(QLatin1String("fluvdb: Aufruf:")) && fehler.contains(aufruf) && l.zeilen.isEmpty(),
                     qPrintable(beschreiben(l)));
        // A refused command line creates neither the new database nor the package.
        QVERIFY(!QFileInfo::exists(neu));
        QVERIFY(!QFileInfo::exists(paket));
    }

    // "neu-rechnen" recomputes one water body or the whole database, saves
    // only what changed and says so; a section the server refuses stops it
    // with exit code 2 and the section named.
    void neuRechnen()
    {
        const QString path = neuerName();
        // The demo data gives water bodies 5836, 27146 and 58342 with known section counts.
        QVERIFY(fluvdb({"create", path, "--demo"}).exitCode == 0);
        {
            Database db;
            db.attach(path, kSysdba, kMasterkey);
            // Clearing GESAMT in all 300 current sections of 5836 makes every recomputed result
            // differ.
            db.executeImmediate(QStringLiteral("UPDATE GSKGEWPARTS SET GESAMT = NULL WHERE GEWNR = '5836' AND HISTKEY IS NULL"));
            // One changed section of 27146: after the first run has saved 5836, it is the only
            // difference the full run finds.
            db.executeImmediate(QStringLiteral("UPDATE GSKGEWPARTS SET HP1 = -1 WHERE GEWNR = '27146' AND VONSTATION = 0"));
        }
        Lauf l = fluvdb({QStringLiteral("neu-rechnen"), path, QStringLiteral("--gewnr"), QStringLiteral("5836")});
        QVERIFY2(l.exitCode == 0, qPrintable(beschreiben(l)));
        // A progress line at the halfway point: 150 of 300.
        QVERIFY2(l.zeilen.contains(QStringLiteral("  150 von 300 Abschnitten berechnet")), qPrintable(beschreiben(l)));
        QCOMPARE(l.zeilen.last(), QStringLiteral("300 Abschnitte gelesen, 300 mit geänderten Ergebnissen, 300 gespeichert"));

        l = fluvdb({QStringLiteral("neu-rechnen"), path});
        QVERIFY2(l.exitCode == 0, qPrintable(beschreiben(l)));
        // 535 sections in the whole database, 1 changed and 1 saved, so unchanged sections are not
        // written.
        QCOMPARE(l.zeilen.last(), QStringLiteral("535 Abschnitte gelesen, 1 mit geänderten Ergebnissen, 1 gespeichert"));

        {
            Database db;
            db.attach(path, kSysdba, kMasterkey);
            // Every section of 58342 gets a changed value, so all 20 count as changed.
            db.executeImmediate(QStringLiteral("UPDATE GSKGEWPARTS SET HP1 = -1 WHERE GEWNR = '58342'"));
            db.executeImmediate(QStringLiteral("CREATE EXCEPTION E_TEST_GESPERRT 'Abschnitt gesperrt'"));
            // The test trigger refuses the update of the section starting at 300; the run stops
            // there after 3 saves, exits with 2 and names that section.
            db.executeImmediate(QStringLiteral("CREATE TRIGGER T_TEST_GESPERRT FOR GSKGEWPARTS ACTIVE BEFORE UPDATE AS "
                                               "BEGIN IF (NEW.GEWNR = '58342' AND NEW.VONSTATION = 300) THEN "
                                               "EXCEPTION E_TEST_GESPERRT; END"));
        }
        l = fluvdb({QStringLiteral("neu-rechnen"), path, QStringLiteral("--gewnr"), QStringLiteral("58342")});
        QCOMPARE(l.exitCode, 2);
        QCOMPARE(l.zeilen.last(), QStringLiteral("20 Abschnitte gelesen, 20 mit geänderten Ergebnissen, 3 gespeichert"));
        QVERIFY2(l.fehler.contains(QStringLiteral("58342 Erlenbach Abschnitt 300 - 400 konnte nicht gespeichert werden")),
                 qPrintable(beschreiben(l)));

        // A missing database, a non-numeric archive and --gewnr without a value are each refused
        // with exit 2.
        for (const QStringList &falsch : {QStringList{QStringLiteral("neu-rechnen")},
                                          QStringList{QStringLiteral("neu-rechnen"), path, QStringLiteral("--archiv"),
                                                      QStringLiteral("x")},
                                          QStringList{QStringLiteral("neu-rechnen"), path, QStringLiteral("--gewnr")}})
            QCOMPARE(fluvdb(falsch).exitCode, 2);
    }

    // The person who creates a database can edit in it: the session started
    // the way that person starts the program reads the editing right.
    void erstellerDarfBearbeiten_data()
    {
        QTest::addColumn<QStringList>("argumente");  // after "create <db>"
        QTest::addColumn<QStringList>("toolEnv");    // ISC_USER/ISC_PASSWORD of the create run
        QTest::addColumn<QStringList>("sitzungEnv"); // of the program's start; none: login dialog
        QTest::addColumn<QString>("anmeldung");      // typed into the login dialog ("" keeps its proposal)
        QTest::addColumn<bool>("alleRechte");        // the demo's administrator holds all nine rights
        QTest::addColumn<QString>("server");         // the creator as the server names him in create's report
        // Create and login both take the credentials from the environment, so no dialog appears.
        QTest::newRow("ISC_USER") << QStringList{} << QStringList{"ISC_USER=SYSDBA", "ISC_PASSWORD=masterkey"}
                                  << QStringList{"ISC_USER=SYSDBA", "ISC_PASSWORD=masterkey"} << QString() << false
                                  << QStringLiteral("SYSDBA");
        // The name differs in case between create and login, and so does the password; the server
        // reports the creator in upper case.
        QTest::newRow("ISC_USER in other case") << QStringList{} << QStringList{"ISC_USER=anna-lena", "ISC_PASSWORD=x"}
                                                << QStringList{"ISC_USER=ANNA-LENA", "ISC_PASSWORD=y"} << QString()
                                                << false << QStringLiteral("ANNA-LENA");
        // The creator is named with --user, and the login dialog gets the same name typed in upper
        // case.
        QTest::newRow("--user") << QStringList{"--user", "gis_admin"} << QStringList{}
                                << QStringList{} << QStringLiteral("GIS_ADMIN") << false << QStringLiteral("GIS_ADMIN");
        // Without credentials the dialog's proposed name is kept; the server still reports SYSDBA
        // as the creator.
        QTest::newRow("embedded default, logon name proposed by the dialog")
            << QStringList{} << QStringList{} << QStringList{} << QString() << false << QStringLiteral("SYSDBA");
        QTest::newRow("embedded default, logging in as SYSDBA")
            << QStringList{} << QStringList{} << QStringList{} << QStringLiteral("sysdba") << false
            << QStringLiteral("SYSDBA");
        // Only the demo's administrator holds all the other rights as well.
        QTest::newRow("demo") << QStringList{"--demo"} << QStringList{"ISC_USER=SYSDBA", "ISC_PASSWORD=masterkey"}
                              << QStringList{"ISC_USER=SYSDBA", "ISC_PASSWORD=masterkey"} << QString() << true
                              << QStringLiteral("SYSDBA");
    }
    void erstellerDarfBearbeiten()
    {
        QFETCH(QStringList, argumente);
        QFETCH(QStringList, toolEnv);
        QFETCH(QStringList, sitzungEnv);
        QFETCH(QString, anmeldung);
        QFETCH(bool, alleRechte);
        QFETCH(QString, server);
        const QString path = neuerName();
        // Runs create with this row's credentials only; run removes any inherited ones.
        const Lauf erstellt = fluvdb(QStringList{"create", path} + argumente, toolEnv);
        QVERIFY2(erstellt.exitCode == 0, qPrintable(beschreiben(erstellt)));
        QVERIFY2(erstellt.zeilen.contains(QStringLiteral("%1: Rolle FLUV_VERWALTEN, W_GEWRECHTE = J").arg(server)),
                 qPrintable(beschreiben(erstellt)));
        // Writes the configuration files under FLUV_WINDIR, from which the session below takes
        // path.
        const Lauf konfiguriert = fluvdb({"configure", path});
        QVERIFY2(konfiguriert.exitCode == 0, qPrintable(beschreiben(konfiguriert)));

        ScriptedMessageService messages;
        // Every message the session shows is recorded, and the final check requires none.
        ScopedMessageService installiert(&messages);
        int dialoge = 0;
        // Answers every login dialog: counts it, types the row's name over the proposal unless it
        // is empty, sets a password and accepts.
        DialogAntwort<TLoginForm> login([&](TLoginForm &form) {
            ++dialoge;
            // Typed over the proposal, or the proposal kept.
            if (!anmeldung.isEmpty())
                form.UserEdit->setText(anmeldung);
            form.PasswortEdit->setText(QStringLiteral("x"));
            return int(QDialog::Accepted);
        });
        // SitzungStarten runs in this process and reads this process's environment, so the
        // credentials are replaced here and not through run.
        const auto starten = [&](const QStringList &env) {
            SitzungSchliessen();
            sitzung() = Sitzung();
            qunsetenv("ISC_USER");
            qunsetenv("ISC_PASSWORD");
            for (const QString &e : env)
                qputenv(qPrintable(e.section(QLatin1Char('='), 0, 0)), e.section(QLatin1Char('='), 1).toUtf8());
            return SitzungStarten();
        };

        QVERIFY(starten(sitzungEnv));
        // A dialog appears exactly once when the start has no ISC_USER.
        QCOMPARE(dialoge, sitzungEnv.isEmpty() ? 1 : 0);
        QCOMPARE(sitzung().datenbank, path);
        QVERIFY2(sitzung().rechte.darfBearbeiten(), qPrintable(sitzung().benutzer));
        // Every flag except W_GEWRECHTE, which the editing right already covers, must equal the
        // row's alleRechte.
        for (int f = 0; f < Rechte::Anzahl; ++f)
            if (f != Rechte::W_GEWRECHTE)
                QCOMPARE(sitzung().rechte.flags[f], alleRechte);
        // Kept as the session spells it, for the comparison after another user has started.
        const QString ersteller = sitzung().benutzer;

        // Nobody else.
        QVERIFY(starten({"ISC_USER=fremder", "ISC_PASSWORD=x"}));
        // The session shows the name in its own capitalisation, not as given in ISC_USER.
        QCOMPARE(sitzung().benutzer, QStringLiteral("Fremder"));
        QVERIFY(!sitzung().rechte.darfBearbeiten());
        // Still the creator's on the next start.
        QVERIFY(starten(sitzungEnv));
        QCOMPARE(sitzung().benutzer, ersteller);
        QVERIFY(sitzung().rechte.darfBearbeiten());

        SitzungSchliessen();
        qunsetenv("ISC_USER");
        // Cleared so that later tests in this process start without these credentials.
        qunsetenv("ISC_PASSWORD");
        QCOMPARE(messages.shownTexts(), QStringList());
    }

    // grant/revoke go through the same names as the login, and give the
    // server's role together with the rights row's flag.
    void grantRevoke()
    {
        const QString path = neuerName();
        // The rights steps below build on each other within this one database.
        QCOMPARE(fluvdb({"create", path}, {"ISC_USER=SYSDBA", "ISC_PASSWORD=masterkey"}).exitCode, 0);
        struct Schritt
        {
            QStringList argumente;
            const char *rolle;
            const char *flag;
        };
        // The same name in three different cases: each step must reach the same user and the same
        // rights row.
        const Schritt schritte[] = {
            {{"grant", path, "mÜller-lüdenscheid"}, "FLUV_BEARBEITEN", "J"},
            {{"revoke", path, "MÜLLER-LÜDENSCHEID"}, "FLUV_LESEN", "N"},
            {{"grant", path, "müller-lüdenscheid", "verwalten"}, "FLUV_VERWALTEN", "J"},
            {{"grant", path, "müller-lüdenscheid", "lesen"}, "FLUV_LESEN", "N"},
        };
        for (const Schritt &s : schritte) {
            const Lauf l = fluvdb(s.argumente);
            QVERIFY2(l.exitCode == 0, qPrintable(beschreiben(l)));
            // Exactly one output line, naming the user in the rights row's spelling.
            QCOMPARE(l.zeilen, QStringList{QStringLiteral("Müller-Lüdenscheid: Rolle %1, W_GEWRECHTE = %2")
                                               .arg(QLatin1String(s.rolle), QLatin1String(s.flag))});
            Database db;
            db.attach(path, kSysdba, kMasterkey);
            QCOMPARE(wert(db, QStringLiteral("SELECT W_GEWRECHTE FROM RECHTE WHERE NAME = :P"),
                          QStringLiteral("Müller-Lüdenscheid")).toString(),
                     QString::fromLatin1(s.flag));
            // W_GIS1 stays N in every step: grant and revoke touch only W_GEWRECHTE.
            QCOMPARE(wert(db, QStringLiteral("SELECT W_GIS1 FROM RECHTE WHERE NAME = :P"),
                          QStringLiteral("Müller-Lüdenscheid")).toString(),
                     QStringLiteral("N"));
            // The server's user is the name in upper case; "verwalten" keeps "bearbeiten" beside it.
            SqlQuery rollen(db, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES "
                                               "WHERE RDB$USER = 'MÜLLER-LÜDENSCHEID' AND RDB$PRIVILEGE = 'M' "
                                               "ORDER BY 1"));
            QStringList erhalten;
            const DataSet r = rollen.open();
            for (int i = 0; i < r.recordCount(); ++i)
                erhalten << r.value(i, 0).toString();
            QStringList erwartet{QString::fromLatin1(s.rolle)};
            if (erwartet.first() == QLatin1String("FLUV_VERWALTEN"))
                erwartet.prepend(QStringLiteral("FLUV_BEARBEITEN"));
            QCOMPARE(erhalten, erwartet);
        }
        // Words the tool does not know, and names no server user can have.
        QCOMPARE(fluvdb({"grant", path, "x", "alles"}).exitCode, 2);
        const Lauf boese = fluvdb({"grant", path, "x\" TO PUBLIC --"});
        // A name with a quote and SQL text is refused with exit 1 and a message saying it cannot
        // be a user name.
        QCOMPARE(boese.exitCode, 1);
        QVERIFY2(boese.fehler.contains(QStringLiteral("kann kein Benutzername")), qPrintable(beschreiben(boese)));
    }

    // A password never comes as an argument, and a password file others can
    // read is refused before any connection is made.
    void passwoerterNichtAufDerKommandozeile_data()
    {
        QTest::addColumn<QStringList>("argumente"); // "DB" and "DATEI" are replaced
        // Octal: 0640 must be reported as "Rechte 640"; 0600 passes the permission check, so the
        // file's empty first line is what fails.
        QTest::addColumn<int>("rechte"); // of the password file (octal), 0: none written; 0600: first line empty
        QTest::addColumn<QString>("meldung");
        QTest::newRow("--password") << QStringList{"grant", "DB", "x", "--password", "geheim"} << 0
                                    << "--password: Passwörter werden nicht auf der Kommandozeile";
        QTest::newRow("--password=") << QStringList{"upgrade", "DB", "--password=geheim"} << 0
                                     << "--password: Passwörter werden nicht auf der Kommandozeile";
        QTest::newRow("--password to pruefen") << QStringList{"pruefen", "DB", "--password", "geheim"} << 0
                                               << "--password: Passwörter werden nicht auf der Kommandozeile";
        // adduser refuses a password given as its fourth argument.
        QTest::newRow("adduser with the password as argument")
            << QStringList{"adduser", "localhost:DB", "anna", "geheim"} << 0
            << "adduser: Passwörter werden nicht auf der Kommandozeile";
        QTest::newRow("password file readable by the group")
            << QStringList{"adduser", "localhost:DB", "anna", "--passwort-datei", "DATEI"} << 0640
            << "auch für Gruppe oder andere zugänglich (Rechte 640)";
        QTest::newRow("password file readable by everybody")
            << QStringList{"grant", "localhost:DB", "anna", "--passwort-datei", "DATEI"} << 0604
            << "auch für Gruppe oder andere zugänglich (Rechte 604)";
        QTest::newRow("password file missing")
            << QStringList{"grant", "localhost:DB", "anna", "--passwort-datei", "DATEI"} << 0
            << "kann nicht gelesen werden";
        QTest::newRow("empty password file") << QStringList{"grant", "localhost:DB", "anna", "--passwort-datei", "DATEI"}
                                             << 0600 << "enthält in der ersten Zeile kein Passwort";
        // The other commands take the same login options.
        QTest::newRow("password file readable by everybody, to protokoll")
            << QStringList{"protokoll", "localhost:DB", "--passwort-datei", "DATEI"} << 0604
            << "auch für Gruppe oder andere zugänglich (Rechte 604)";
        QTest::newRow("password file missing, to vergleichen")
            << QStringList{"vergleichen", "localhost:DB", "--gewnr", "1", "--von", "-1", "--nach", "1", "--user",
                           "sysdba", "--passwort-datei", "DATEI"}
            << 0 << "kann nicht gelesen werden";
        // An option without its value is refused the same way, before any connection.
        QTest::newRow("--user without its value, to pruefen") << QStringList{"pruefen", "DB", "--user"} << 0
                                                                << "--user braucht einen Wert";
        // Without ISC_PASSWORD, a password file or a terminal to ask at, a server connection is
        // refused.
        QTest::newRow("server without password and no terminal")
            << QStringList{"grant", "localhost:DB", "anna", "--user", "sysdba"} << 0
            << "ISC_PASSWORD setzen, --passwort-datei DATEI angeben";
    }
    void passwoerterNichtAufDerKommandozeile()
    {
        QFETCH(QStringList, argumente);
        QFETCH(int, rechte);
        QFETCH(QString, meldung);
        const QString path = neuerName();
        // Uses the number neuerName just drew, so each row gets its own password file.
        const QString datei = m_dir.filePath(QStringLiteral("passwort%1").arg(m_n));
        if (rechte != 0) {
            QFile f(datei);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(rechte == 0600 ? "\ngeheim\n" : "geheim\n");
            f.close();
            // chmod sets the exact mode afterwards, because the mode of a newly created file
            // depends on the umask.
            QVERIFY(::chmod(QFile::encodeName(datei).constData(), mode_t(rechte)) == 0);
        }
        for (QString &a : argumente) {
            a.replace(QStringLiteral("DB"), path);
            a.replace(QStringLiteral("DATEI"), datei);
        }
        const Lauf l = fluvdb(argumente);
        // Every row is refused as a usage error, exit 2.
        QVERIFY2(l.exitCode == 2, qPrintable(beschreiben(l)));
        QVERIFY2(l.fehler.contains(meldung), qPrintable(beschreiben(l)));
        // Nothing was created on the way.
        QVERIFY(!QFileInfo::exists(path));
    }

    // What fluvdb prints is its own: no notes of Qt about the environment,
    // and a message's lines (the engine's detail after the German text) each
    // on a line of their own.
    void nurEigeneZeilen_data()
    {
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("zeilenanfang");
        // Attaching to a missing file fails, and the engine's detail must stand on a line of its
        // own.
        QTest::newRow("a database that does not exist") << QStringList{"upgrade", "FEHLT"} << 1
                                                        << "Technische Angabe: ";
        QTest::newRow("configure") << QStringList{"configure", "DB"} << 0 << "Konfiguration: ";
    }
    void nurEigeneZeilen()
    {
        QFETCH(QStringList, argumente);
        QFETCH(int, exitCode);
        QFETCH(QString, zeilenanfang);
        for (QString &a : argumente) {
            // The file's directory does not exist either.
            a.replace(QStringLiteral("FEHLT"), m_dir.filePath(QStringLiteral("fehlt/keine.fdb")));
            a.replace(QStringLiteral("DB"), m_alt);
        }
        // An empty XDG_RUNTIME_DIR makes Qt's QStandardPaths warn about the runtime directory; the
        // output is checked for such a note.
        const Lauf l = fluvdb(argumente, {QStringLiteral("XDG_RUNTIME_DIR=")});
        QVERIFY2(l.exitCode == exitCode, qPrintable(beschreiben(l)));
        const QString alles = l.ausgabe + l.fehler;
        // No carriage return anywhere, so multi-line messages are split at plain newlines.
        QVERIFY2(!alles.contains(QLatin1String("QStandardPaths")) && !alles.contains(QLatin1Char('\r')),
                 qPrintable(beschreiben(l)));
        const QStringList zeilen = alles.split(QLatin1Char('\n'));
        // Some line of either stream starts with the prefix, which holds only if the detail begins
        // a line.
        QVERIFY2(std::any_of(zeilen.cbegin(), zeilen.cend(), [&](const QString &z) { return z.startsWith(zeilenanfang); }),
                 qPrintable(beschreiben(l)));
    }

    // configure writes both files or neither: one it cannot write leaves the
    // other as it was.
    void configureSchreibtBeideOderKeine_data()
    {
        QTest::addColumn<QString>("abgelehnt");
        QTest::addColumn<QString>("art");
        QTest::newRow("RAVODBINI.CFX is a directory") << "RAVODBINI.CFX" << "verzeichnis";
        QTest::newRow("RAVODBINI.CFX is a FIFO") << "RAVODBINI.CFX" << "fifo";
        QTest::newRow("RAVO32.INI is a directory") << "RAVO32.INI" << "verzeichnis";
    }
    void configureSchreibtBeideOderKeine()
    {
        QFETCH(QString, abgelehnt);
        QFETCH(QString, art);
        // A separate directory for each row, so earlier rows' files play no part.
        const QString windir = m_dir.filePath(QStringLiteral("win-%1").arg(++m_n));
        QVERIFY(QDir().mkpath(windir));
        const QString andere = abgelehnt == QLatin1String("RAVO32.INI") ? QStringLiteral("RAVODBINI.CFX")
                                                                         : QStringLiteral("RAVO32.INI");
        // The other file's earlier content, with CRLF line ends, must survive byte for byte.
        const QByteArray vorher = "[Configuration]\r\nDATAPATH=/woanders/\r\n";
        {
            // The block closes the file before fluvdb runs.
            QFile f(windir + QLatin1Char('/') + andere);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(vorher);
        }
        const QString gesperrt = windir + QLatin1Char('/') + abgelehnt;
        // A directory or a FIFO where configure must write: the test expects either to be refused.
        if (art == QLatin1String("verzeichnis"))
            QVERIFY(QDir().mkdir(gesperrt));
        else
            QVERIFY(::mkfifo(QFile::encodeName(gesperrt).constData(), 0600) == 0);

        // The entry replaces the FLUV_WINDIR inherited from initTestCase for this run only.
        const Lauf l = fluvdb({"configure", m_alt}, {QStringLiteral("FLUV_WINDIR=") + windir + QLatin1Char('/')});
        QVERIFY2(l.exitCode == 1, qPrintable(beschreiben(l)));
        QVERIFY2(l.fehler.contains(abgelehnt + QStringLiteral(" kann nicht geschrieben werden")), qPrintable(beschreiben(l)));
        QFile f(windir + QLatin1Char('/') + andere);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file configure could have written is unchanged, so nothing was written.
        QCOMPARE(f.readAll(), vorher);
    }
};

// Builds main: QtTest runs initTestCase first, then each private slot in declaration order, every
// data row in turn.
QTEST_MAIN(TestFluvDb)
#include "tst_fluvdb.moc"
