/*
 * Tests the bulk generator on a single file that initTestCase creates at the requested size,
 * alongside the Ergebnis counts it returns. umfangWieVerlangt checks those counts and the data's
 * shape with SQL. ergebnisseSindDieEigenen reads sections through the data module and evaluates
 * them again. danachEineGewoehnlicheDatenbank checks indexes, triggers, the change log and photos,
 * and changes one row while doing so. vorhandeneDateiAbgelehnt relies on the file still existing
 * from initTestCase.
 */
#include "core/assessment/abschnittauswertung.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/zustandsdaten.h"
#include "tests/support/testdatabase.h"

#include <QImage>
#include <QtTest>
#include <cmath>

// The bulk generator of large databases: what it writes must look like the
// program's own data, and the database must be an ordinary one afterwards.
class TestZustandsDaten : public QObject
{
    Q_OBJECT

private:
    // Fixed file name in the work directory, set once and shared by all test functions.
    QString m_pfad;
    // What erzeugen reported, to be compared with what the file actually holds.
    ZustandsDaten::Ergebnis m_ergebnis;

    // First column of the first row as an int; used for COUNT(*) queries.
    int zahl(Database &db, const QString &sql)
    {
        SqlQuery q(db, sql);
        return q.open().value(0, 0).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_pfad = TestDatabase::workDirectory() + QStringLiteral("/zustand.fdb");
        ZustandsDaten::Umfang u;
        u.gewaesser = 6;
        u.abschnitte = 200;
        u.laengster = 60;
        u.fotoBytes = 2000;
        // Runs once before all test functions, so every later check sees the same generated
        // database.
        m_ergebnis = ZustandsDaten::erzeugen(m_pfad, TestDatabase::user(), TestDatabase::password(), u);
    }

    void umfangWieVerlangt()
    {
        QCOMPARE(m_ergebnis.gewaesser, 6);
        QCOMPARE(m_ergebnis.abschnitte, 200);
        QCOMPARE(m_ergebnis.listen, 33);
        Database db;
        db.attach(m_pfad, TestDatabase::user(), TestDatabase::password());
        // The longest water body carries its number and has exactly its length.
        SqlQuery laengen(db, QStringLiteral("SELECT GEWNR, COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY IS NULL "
                                            "GROUP BY GEWNR ORDER BY 2 DESC, 1"));
        const DataSet l = laengen.open();
        QCOMPARE(l.value(0, 0).toString(), ZustandsDaten::langeGewNr());
        QCOMPARE(l.value(0, 1).toInt(), 60);
        QVERIFY(l.value(1, 1).toInt() < 60);
        // The archive holds a whole earlier survey of the first and the sixth water body.
        QCOMPARE(zahl(db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS A WHERE A.HISTKEY = 1")), m_ergebnis.archivAbschnitte);
        // Every archived section needs a current section of the same water body starting at the
        // same station, so the archive only repeats existing sections.
        QCOMPARE(zahl(db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS A WHERE A.HISTKEY = 1 AND NOT EXISTS "
                                         "(SELECT 1 FROM GSKGEWPARTS C WHERE C.HISTKEY IS NULL AND C.GEWNR = A.GEWNR "
                                         "AND C.VONSTATION = A.VONSTATION)")),
                 0);
        QCOMPARE(zahl(db, QStringLiteral("SELECT COUNT(DISTINCT GEWNR) FROM GSKGEWPARTS WHERE HISTKEY = 1")), 2);
        // A photo in the middle of every tenth section, and nothing else.
        QCOMPARE(m_ergebnis.objekte, zahl(db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY IS NULL "
                                                              "AND MOD(VONSTATION, 1000) = 500")));
        // Rules out the equality above holding as 0 = 0.
        QVERIFY(m_ergebnis.objekte > 0);
        // No prototype left behind, no value row without its section.
        QCOMPARE(zahl(db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE GEWNR STARTING WITH '~'")), 0);
        QCOMPARE(zahl(db, QStringLiteral("SELECT COUNT(*) FROM GSKDATENSULG S WHERE NOT EXISTS "
                                         "(SELECT 1 FROM GSKGEWPARTS P WHERE P.ID = S.GEWPARTID)")),
                 0);
    }

    // The copied result columns must be those the evaluation gives for the
    // copied values: a shifted column list would store another section's results.
    void ergebnisseSindDieEigenen()
    {
        // Reads through the data module, the way the program itself does.
        TRAVODB_DataModule dm;
        TestDatabase::connect(dm, m_pfad);
        const Ergebnis<Tabelle> gelesen = dm.AbschnittListeLesen(ZustandsDaten::langeGewNr(), -1);
        QVERIFY(gelesen);
        const Tabelle &liste = *gelesen;
        // 60 is the length asked for as laengster.
        QCOMPARE(liste.recordCount(), 60);
        AbschnittAuswertung auswertung(dm.AlleKatalogeLaden().wert());
        int verschieden = 0;
        double vorher = -1;
        // Samples every seventh section: rows 0, 7, …, 56, nine sections in all.
        for (int r = 0; r < liste.recordCount(); r += 7) {
            const int id = liste.value(r, QStringLiteral("ID")).toInt();
            const Ergebnis<AbschnittWerte> werte = dm.AbschnittWerteLesen(id);
            QVERIFY(werte);
            auswertung.AbschnittLaden(id, werte->zeilen);
            const typAbschnittErgebnisse e = auswertung.AbschnittErgebnisse();
            const double gespeichert = liste.value(r, QStringLiteral("GESAMT")).toDouble();
            // The evaluation of a section's stored values must reproduce its stored results.
            QCOMPARE(gespeichert, e.GESAMT);
            QCOMPARE(liste.value(r, QStringLiteral("SOHLEGESAMT")).toDouble(), e.SOHLEGESAMT);
            // The first sample always counts, because vorher starts at −1, so verschieden > 1
            // needs at least one later change between consecutive samples.
            if (gespeichert != vorher)
                ++verschieden;
            vorher = gespeichert;
        }
        QVERIFY2(verschieden > 1, "the sections should not all be alike");
    }

    // Change log, indexes and photos are as in any database of the program.
    void danachEineGewoehnlicheDatenbank()
    {
        Database db;
        db.attach(m_pfad, TestDatabase::user(), TestDatabase::password());
        // No index may be left inactive, and no user trigger either (system flag 0).
        QCOMPARE(zahl(db, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_INACTIVE = 1")), 0);
        QCOMPARE(zahl(db, QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1 "
                                         "AND RDB$SYSTEM_FLAG = 0")),
                 0);
        // The change log starts empty, so the single update below must add exactly one entry; this
        // shows the logging triggers are active.
        QCOMPARE(zahl(db, QStringLiteral("SELECT COUNT(*) FROM GSKPROTOKOLL")), 0);
        SqlQuery aendern(db, QStringLiteral("UPDATE GSKGEWPARTS SET POTENTIAL = COALESCE(POTENTIAL, 0) + 1 "
                                            "WHERE GEWNR = :GEWNR AND VONSTATION = 0 AND HISTKEY IS NULL"));
        aendern.setParam(QStringLiteral("GEWNR"), ZustandsDaten::langeGewNr());
        // execute() returns the rows affected: the one current section at station 0 of the long
        // water body.
        QCOMPARE(aendern.execute(), 1);
        QCOMPARE(zahl(db, QStringLiteral("SELECT COUNT(*) FROM GSKPROTOKOLL")), 1);
        SqlQuery foto(db, QStringLiteral("SELECT FIRST 1 OBJECT FROM GSKOBJECT"));
        const QByteArray bytes = foto.open().value(0, 0).toByteArray();
        QVERIFY(bytes.size() > 500);
        // The stored photo must exceed 500 bytes and decode as a JPEG.
        QVERIFY(!QImage::fromData(bytes, "JPG").isNull());
    }

    void vorhandeneDateiAbgelehnt()
    {
        ZustandsDaten::Umfang u;
        u.gewaesser = 2;
        u.abschnitte = 10;
        // m_pfad already exists from initTestCase; even with a small scope, erzeugen must throw
        // DbError rather than write into it.
        QVERIFY_THROWS_EXCEPTION(DbError, ZustandsDaten::erzeugen(m_pfad, TestDatabase::user(), TestDatabase::password(), u));
    }
};

QTEST_GUILESS_MAIN(TestZustandsDaten)
#include "tst_zustandsdaten.moc"
