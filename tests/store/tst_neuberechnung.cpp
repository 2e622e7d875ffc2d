// The batch recomputation: the results it writes are those a save of the
// section writes, it writes only rows whose results changed, a failing
// section stops it with the sections before it saved, cancel keeps what is
// committed, and a colleague's save meanwhile is neither lost nor skipped.
#include "core/assessment/abschnittauswertung.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/demodaten.h"
#include "core/store/neuberechnung.h"
#include "core/store/protokoll.h"
#include "core/store/pruefabfragen.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/testdatabase.h"

#include <QtTest>
#include <functional>
#include <map>

namespace {

// The number of the water body that the fixture creates and that most runs recompute.
const QString kGew = QStringLiteral("100");

// Results no evaluation gives, and a NULL a save always replaces.
const QString kVerdorben = QStringLiteral("UPDATE GSKGEWPARTS SET HP1 = 9, GESAMT = NULL");

// Each test gets its own fresh copy of the test database and a data module connected to it. ort
// keeps the path of that copy, so a second connection can attach to the same file.
struct Fixture
{
    TRAVODB_DataModule dm;
    QString ort;

    // With a count greater than zero, demo data with that many consecutive sections is generated;
    // the error texts below show index 4 spanning 400 - 500. With the default 0, only the water
    // body is created, without sections.
    explicit Fixture(int abschnitte = 0)
    {
        ort = TestDatabase::freshCopy();
        TestDatabase::connect(dm, ort);
        if (abschnitte > 0)
            DemoDaten::gewaesserErzeugen(dm, {kGew, QStringLiteral("Aabach"), abschnitte, 100}, 5);
        else
            gewaesserAnlegen(kGew, QStringLiteral("Aabach"));
    }

    Database &db() { return dm.datenbank(); }

    void gewaesserAnlegen(const QString &nr, const QString &name)
    {
        typGsgkAbschnittStruc g;
        g.GewNr = nr;
        g.GewName = name;
        g.GewBis = 10000;
        QVERIFY(dm.GewaesserAnlegen(g));
    }

    void ausfuehren(const QString &sql) { db().executeImmediate(sql); }

    // Current sections of the water body in list order.
    QList<int> ids(const QString &gewNr = kGew, int histKey = -1)
    {
        // A negative histKey selects the current rows, whose HISTKEY is NULL; any other key
        // selects that archived version. Sorting by stations and then ID keeps the order fixed, so
        // ids()[4] is the fifth section. For example, ids(kGew, 7) gives the three archived
        // sections used below.
        SqlQuery q(db(), QStringLiteral("SELECT ID FROM GSKGEWPARTS P WHERE GEWNR = :G AND "
                                        "((P.HISTKEY = :H) OR (P.HISTKEY IS NULL AND :H < 0)) "
                                        "ORDER BY VONSTATION, BISSTATION, ID"));
        q.setParam(QStringLiteral("G"), gewNr);
        q.setParam(QStringLiteral("H"), histKey);
        QList<int> r;
        q.forEachRow([&](const DataSet::Row &z) { r << z[0].toInt(); });
        return r;
    }

    // A section without values at the given station.
    int abschnittAnlegen(int von)
    {
        typGsgkAbschnittStruc rec;
        rec.GewNr = kGew;
        // Without a new key the record gets -1, and the tests reject that through id > 0.
        rec.AbschnittId = dm.NeueAbschnittId().wertOder(-1);
        rec.AbschnittVon = von;
        rec.AbschnittBis = von + 100;
        // Returns -1 when the create fails, so callers can tell a failure from a real key.
        if (!dm.AbschnittAnlegen(rec))
            return -1;
        return rec.AbschnittId;
    }

    // The key of the n-th option (in catalogue order) of a list.
    int option(int typ, int n)
    {
        // n counts from 0 through the options of the list, sorted by ID.
        SqlQuery q(db(), QStringLiteral("SELECT UNIQUEID FROM GSKTEMPLATE WHERE TYPID = :T ORDER BY ID"));
        q.setParam(QStringLiteral("T"), typ);
        return q.open().value(n, 0).toInt();
    }

    // Stores one single value for option n of list typ, with the left, middle and right values and
    // the keineDaten flag.
    void wert(int id, int typ, int n, int l, int m, int r, int keineDaten = 0)
    {
        QVERIFY(dm.SulgEinfuegen({id, typ, option(typ, n), l, m, r, keineDaten}));
    }

    // The 27 stored results as text, NULL as such.
    QStringList ergebnisse(int id)
    {
        // The 17 significant digits of the 'g' format let two doubles compare equal as text only
        // when they are equal. The loop reads the first 27 of the result columns.
        SqlQuery q(db(), QStringLiteral("SELECT ") + PruefAbfragen::ergebnisSpalten().join(QStringLiteral(", "))
                             + QStringLiteral(" FROM GSKGEWPARTS WHERE ID = :ID"));
        q.setParam(QStringLiteral("ID"), id);
        QStringList r;
        const DataSet d = q.open();
        for (int s = 0; s < 27; ++s) {
            const QVariant v = d.value(0, s);
            r << PruefAbfragen::ergebnisSpalten()[s] + QLatin1Char('=')
                     + (v.isNull() ? QStringLiteral("NULL") : QString::number(v.toDouble(), 'g', 17));
        }
        return r;
    }

    // The column name is pasted into the SQL; it is only ever called with literal column names.
    QVariant feld(const QString &spalte, int id)
    {
        SqlQuery q(db(), QStringLiteral("SELECT ") + spalte + QStringLiteral(" FROM GSKGEWPARTS WHERE ID = :ID"));
        q.setParam(QStringLiteral("ID"), id);
        return q.open().value(0, 0);
    }

    std::map<int, int> versionen()
    {
        std::map<int, int> v;
        // Covers every row of the table, of all water bodies and histories; a NULL ROWVERSION
        // counts as 0.
        SqlQuery q(db(), QStringLiteral("SELECT ID, COALESCE(ROWVERSION, 0) FROM GSKGEWPARTS"));
        q.forEachRow([&](const DataSet::Row &z) { v[z[0].toInt()] = z[1].toInt(); });
        return v;
    }

    // A save of the section as the workbench does it, nothing edited.
    void normalSpeichern(int id)
    {
        // Reads the values and the version, evaluates them with all catalogues loaded and saves
        // the result. The section's own ERGAENZPOT and POTENTIAL are passed back, so only the
        // results can change.
        const Ergebnis<AbschnittWerte> werte = dm.AbschnittWerteLesen(id);
        QVERIFY(werte);
        AbschnittAuswertung auswertung(dm.AlleKatalogeLaden().wert());
        auswertung.AbschnittLaden(id, werte->zeilen);
        const Ergebnis<int> gespeichert =
            dm.AbschnittSpeichern(id, werte->version, auswertung, feld(QStringLiteral("ERGAENZPOT"), id).toString(),
                                  feld(QStringLiteral("POTENTIAL"), id).toInt());
        QVERIFY2(gespeichert, qPrintable(gespeichert.text()));
    }

    Neuberechnung::Ergebnis neuRechnen(int gruppe = Neuberechnung::kGruppenGroesse, const QString &gewNr = kGew,
                                       int histKey = -1, Neuberechnung::Fortschritt fortschritt = {})
    {
        // The run uses the fixture's connection and its current write right, read at construction.
        // gewNr empty means the whole database, and histKey -1 means the current data.
        Neuberechnung n(db(), dm.Schreibrecht());
        n.setGruppenGroesse(gruppe);
        n.setFortschritt(std::move(fortschritt));
        return n.ausfuehren(gewNr, histKey);
    }
};

// What to put into a fresh section (its key given) for one case.
using Anlage = std::function<void(Fixture &, int)>;

} // namespace

// Registers the std::function type so that QTest::addColumn and QFETCH can carry it as test data.
Q_DECLARE_METATYPE(Anlage)

class TestNeuberechnung : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Byte for byte what a save writes, for the cases the evaluation tells apart.
    void resultsAreThoseOfANormalSave_data()
    {
        QTest::addColumn<Anlage>("anlage");
        QTest::newRow("no values") << Anlage([](Fixture &, int) {});
        QTest::newRow("one list") << Anlage([](Fixture &f, int id) { f.wert(id, 110, 1, 0, 1, 0); });
        QTest::newRow("left and right only") << Anlage([](Fixture &f, int id) {
            f.wert(id, 510, 0, 1, 0, 0);
            f.wert(id, 510, 3, 0, 0, 1);
        });
        QTest::newRow("counting list") << Anlage([](Fixture &f, int id) {
            f.wert(id, 131, 0, 0, 3, 0);
            f.wert(id, 131, 2, 0, 1, 0);
            f.wert(id, 110, 2, 0, 1, 0);
        });
        QTest::newRow("not to be assessed") << Anlage([](Fixture &f, int id) {
            f.wert(id, 210, 4, 0, 1, 0, 1);
            f.wert(id, 110, 0, 0, 1, 0);
        });
        // The option is blocked after its value was stored, so the section refers to an option
        // that can no longer be chosen.
        QTest::newRow("withdrawn option") << Anlage([](Fixture &f, int id) {
            f.wert(id, 110, 5, 0, 1, 0);
            f.wert(id, 120, 1, 0, 1, 0);
            SqlQuery q(f.db(), QStringLiteral("UPDATE GSKTEMPLATE SET GESPERRT = 1 WHERE UNIQUEID = :U"));
            q.setParam(QStringLiteral("U"), f.option(110, 5));
            q.execute();
        });
        QTest::newRow("values in all lists") << Anlage([](Fixture &f, int id) {
            // A separate water body "900" is generated so its values can be copied into the
            // section under test.
            DemoDaten::gewaesserErzeugen(f.dm, {QStringLiteral("900"), QStringLiteral("Quelle"), 1, 100}, 9);
            const int quelle = f.ids(QStringLiteral("900")).front();
            // Copied, not moved: the schema keeps single values with their section.
            SqlQuery q(f.db(), QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, TYPID, TEMPLATEID, WERT_L, WERT_M, "
                                              "WERT_R, KEINEDATEN) SELECT :Z, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, "
                                              "KEINEDATEN FROM GSKDATENSULG WHERE GEWPARTID = :Q"));
            q.setParam(QStringLiteral("Z"), id);
            q.setParam(QStringLiteral("Q"), quelle);
            q.execute();
        });
    }

    void resultsAreThoseOfANormalSave()
    {
        QFETCH(Anlage, anlage);
        Fixture f;
        // Rules out the -1 that abschnittAnlegen returns on failure.
        const int id = f.abschnittAnlegen(0);
        QVERIFY(id > 0);
        anlage(f, id);
        // Sets the non-result fields on every row, here only this one section, to check that
        // neither run touches them.
        f.ausfuehren(QStringLiteral("UPDATE GSKGEWPARTS SET ERGAENZPOT = 'Notiz', POTENTIAL = 5"));
        // All NULL: a save writes every column, even where the result is 0.
        const QString leeren = QStringLiteral("UPDATE GSKGEWPARTS SET ")
                               + PruefAbfragen::ergebnisSpalten().join(QStringLiteral(" = NULL, ")) + QStringLiteral(" = NULL");
        f.ausfuehren(leeren);

        const Neuberechnung::Ergebnis e = f.neuRechnen();
        QVERIFY2(e.ok(), qPrintable(e.fehler));
        // One write, since all results were NULL and therefore differ from the evaluation.
        QCOMPARE(e.geschrieben, 1);
        const QStringList neuBerechnet = f.ergebnisse(id);

        // Cleared again so that the normal save must write every column itself and cannot keep the
        // recomputed values.
        f.ausfuehren(leeren);
        f.normalSpeichern(id);
        QCOMPARE(neuBerechnet, f.ergebnisse(id));
        // Supplement and potential are the surveyor's, not results.
        QCOMPARE(f.feld(QStringLiteral("ERGAENZPOT"), id).toString(), QStringLiteral("Notiz"));
        QCOMPARE(f.feld(QStringLiteral("POTENTIAL"), id).toInt(), 5);
    }

    // Rows whose results are right stay untouched: no new row version, no
    // change-log entry; other versions and water bodies only when chosen.
    void writesOnlyChangedResults()
    {
        // Six current sections of kGew, then three archived ones under history 7 and four of a
        // second water body.
        Fixture f(6);
        // The history row is created before the archived demo data that uses key 7.
        f.ausfuehren(QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (7, 'Kartierung 2020')"));
        DemoDaten::gewaesserErzeugen(f.dm, {kGew, QStringLiteral("Aabach"), 3, 100}, 6, 7);
        DemoDaten::gewaesserErzeugen(f.dm, {QStringLiteral("200"), QStringLiteral("Bebach"), 4, 100}, 8);
        const QList<int> ids = f.ids();
        const QList<int> archiv = f.ids(kGew, 7);
        const QList<int> andere = f.ids(QStringLiteral("200"));
        QCOMPARE(ids.size(), 6);
        QCOMPARE(archiv.size(), 3);
        SqlQuery verderben(f.db(), kVerdorben + QStringLiteral(" WHERE ID = :ID"));
        // Two current sections of kGew, one archived section and one of the other water body are
        // spoiled; only the first two are in scope of the default run.
        for (int id : {ids[1], ids[4], archiv[0], andere[2]}) {
            verderben.setParam(QStringLiteral("ID"), id);
            verderben.execute();
        }
        const std::map<int, int> vorher = f.versionen();
        // The id of the first entry returned, or 0 for an empty log, marks where the entries of
        // this run begin.
        const qint64 letzte = [&] {
            const auto l = Protokoll(f.db()).lesen({QString(), QDateTime(), 1}).wert();
            return l.empty() ? qint64(0) : l.front().id;
        }();

        Neuberechnung::Ergebnis e = f.neuRechnen();
        QVERIFY2(e.ok(), qPrintable(e.fehler));
        QCOMPARE(e.gesamt, 6);
        QCOMPARE(e.gelesen, 6);
        QCOMPARE(e.geaendert, 2);
        QCOMPARE(e.geschrieben, 2);
        const std::map<int, int> nachher = f.versionen();
        // Every row in the table is checked: only ids[1] and ids[4] gain exactly one version.
        for (const auto &[id, version] : vorher)
            QCOMPARE(nachher.at(id), version + ((id == ids[1] || id == ids[4]) ? 1 : 0));
        QSet<QString> protokolliert;
        const std::vector<Protokoll::Eintrag> eintraege = Protokoll(f.db()).lesen({}).wert();
        for (const Protokoll::Eintrag &p : eintraege)
            if (p.id > letzte)
                protokolliert << p.tabelle + QLatin1Char('/') + p.schluessel;
        QCOMPARE(protokolliert, (QSet<QString>{QStringLiteral("GSKGEWPARTS/%1").arg(ids[1]),
                                               QStringLiteral("GSKGEWPARTS/%1").arg(ids[4])}));
        // The archived row is outside the current run and keeps its spoiled NULL.
        QVERIFY(f.feld(QStringLiteral("GESAMT"), archiv[0]).isNull());

        // A second run finds nothing left to change.
        e = f.neuRechnen();
        QCOMPARE(e.geaendert, 0);
        QCOMPARE(e.geschrieben, 0);

        // The run for history 7 reads the three archived sections and writes only the spoiled one.
        e = f.neuRechnen(Neuberechnung::kGruppenGroesse, kGew, 7);
        QCOMPARE(e.gelesen, 3);
        QCOMPARE(e.geschrieben, 1);
        QVERIFY(!f.feld(QStringLiteral("GESAMT"), archiv[0]).isNull());

        // The whole database: every water body's current data.
        e = f.neuRechnen(Neuberechnung::kGruppenGroesse, QString());
        QCOMPARE(e.gesamt, 10);
        QCOMPARE(e.gelesen, 10);
        QCOMPARE(e.geschrieben, 1);
        QVERIFY(!f.feld(QStringLiteral("GESAMT"), andere[2]).isNull());
    }

    // A section the server refuses: the group is rolled back and run again
    // one by one, so the sections before it are saved and none after it.
    void failingSectionStopsTheRun_data()
    {
        QTest::addColumn<int>("gruppe");
        QTest::newRow("fifth of the first group") << 200;
        QTest::newRow("second of the second group") << 3;
        QTest::newRow("first of the second group") << 4;
    }

    void failingSectionStopsTheRun()
    {
        QFETCH(int, gruppe);
        Fixture f(12);
        const QList<int> ids = f.ids();
        // Every section is spoiled, so each one needs a write and would reach the trigger.
        f.ausfuehren(kVerdorben);
        f.ausfuehren(QStringLiteral("CREATE EXCEPTION E_TEST_GESPERRT 'Dieser Abschnitt ist gesperrt.'"));
        // DDL takes no parameters; the key is a number read from the database.
        f.ausfuehren(QStringLiteral("CREATE TRIGGER T_TEST_GESPERRT FOR GSKGEWPARTS ACTIVE BEFORE UPDATE POSITION 5 AS "
                                    "BEGIN IF (NEW.ID = %1) THEN EXCEPTION E_TEST_GESPERRT; END")
                          .arg(ids[4]));
        const std::map<int, int> vorher = f.versionen();

        const Neuberechnung::Ergebnis e = f.neuRechnen(gruppe);
        QVERIFY(!e.ok());
        QVERIFY(!e.keinRecht);
        // The error names the water body's number and name and the stations of ids[4].
        QVERIFY2(e.fehler.startsWith(QStringLiteral("100 Aabach Abschnitt 400 - 500 konnte nicht gespeichert werden:")),
                 qPrintable(e.fehler));
        QVERIFY2(e.fehler.contains(QStringLiteral("Dieser Abschnitt ist gesperrt.")), qPrintable(e.fehler));
        // In all three splits exactly the four sections before ids[4] are committed, and none
        // after it.
        QCOMPARE(e.geschrieben, 4);
        QCOMPARE(e.erledigt, 4);
        const std::map<int, int> nachher = f.versionen();
        for (int i = 0; i < ids.size(); ++i) {
            const bool gespeichert = i < 4;
            QCOMPARE(f.feld(QStringLiteral("GESAMT"), ids[i]).isNull(), !gespeichert);
            QCOMPARE(nachher.at(ids[i]), vorher.at(ids[i]) + (gespeichert ? 1 : 0));
        }
    }

    // A run over the whole database commits by group, not by water body
    // (thousands of small rivers would each flush to disk); a failure in the
    // second water body still names it and keeps what came before.
    void groupsSpanWaterBodies_data()
    {
        QTest::addColumn<bool>("scheitert");
        QTest::newRow("all saved in one commit") << false;
        QTest::newRow("second water body's second section refused") << true;
    }

    void groupsSpanWaterBodies()
    {
        QFETCH(bool, scheitert);
        // Three sections of kGew, then three of "200". ids lists kGew first, so index 4 is
        // Bebach's second section, 100 - 200, as long as the run takes kGew first.
        Fixture f(3);
        DemoDaten::gewaesserErzeugen(f.dm, {QStringLiteral("200"), QStringLiteral("Bebach"), 3, 100}, 6);
        const QList<int> ids = f.ids() + f.ids(QStringLiteral("200"));
        QCOMPARE(ids.size(), 6);
        f.ausfuehren(kVerdorben);
        if (scheitert) {
            f.ausfuehren(QStringLiteral("CREATE EXCEPTION E_TEST_GESPERRT 'Dieser Abschnitt ist gesperrt.'"));
            f.ausfuehren(QStringLiteral("CREATE TRIGGER T_TEST_GESPERRT FOR GSKGEWPARTS ACTIVE BEFORE UPDATE POSITION 5 AS "
                                        "BEGIN IF (NEW.ID = %1) THEN EXCEPTION E_TEST_GESPERRT; END")
                              .arg(ids[4]));
        }

        // The highest log id before the run bounds the entries counted afterwards.
        SqlQuery letzter(f.db(), QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM GSKPROTOKOLL"));
        const qlonglong vorher = letzter.open().value(0, 0).toLongLong();
        const Neuberechnung::Ergebnis e = f.neuRechnen(Neuberechnung::kGruppenGroesse, QString());
        // When the run fails, the three sections of Aabach and Bebach's first section are saved.
        const int gespeichert = scheitert ? 4 : 6;
        QCOMPARE(e.ok(), !scheitert);
        if (scheitert)
            QVERIFY2(e.fehler.startsWith(QStringLiteral("200 Bebach Abschnitt 100 - 200 konnte nicht gespeichert werden:")),
                     qPrintable(e.fehler));
        QCOMPARE(e.geschrieben, gespeichert);
        QCOMPARE(e.erledigt, gespeichert);
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(f.feld(QStringLiteral("GESAMT"), ids[i]).isNull(), i >= gespeichert);
        if (!scheitert) {
            // Six log entries sharing a single TRANSAKTION value show one commit across both water
            // bodies.
            SqlQuery q(f.db(), QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT TRANSAKTION) FROM GSKPROTOKOLL WHERE ID > :V"));
            q.setParam(QStringLiteral("V"), vorher);
            const DataSet d = q.open();
            QCOMPARE(d.value(0, 0).toInt(), 6);
            QCOMPARE(d.value(0, 1).toInt(), 1);
        }
    }

    void cancelKeepsWhatIsCommitted()
    {
        Fixture f(10);
        const QList<int> ids = f.ids();
        f.ausfuehren(kVerdorben);
        QList<int> gemeldet;
        // With groups of 3 and a stop after the fifth section of 10, the sections 4 and 5 of the
        // unfinished second group are still committed.
        const Neuberechnung::Ergebnis e = f.neuRechnen(3, kGew, -1, [&](int fertig, int gesamt) {
            gemeldet << fertig;
            // Returning false asks the run to stop.
            return !(fertig == 5 && gesamt == 10);
        });
        // A cancel is not a failure: ok() stays true and abgebrochen marks the stop.
        QVERIFY(e.ok());
        QVERIFY(e.abgebrochen);
        QCOMPARE(gemeldet, (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(e.geschrieben, 5);
        QCOMPARE(e.erledigt, 5);
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(f.feld(QStringLiteral("GESAMT"), ids[i]).isNull(), i >= 5);
    }

    void refusedWithoutWriteRight()
    {
        Fixture f(3);
        f.ausfuehren(kVerdorben);
        const std::map<int, int> vorher = f.versionen();
        // Limited before neuRechnen builds the Neuberechnung, which reads the write right when it
        // is constructed.
        f.dm.SchreibrechtBegrenzen(false);
        const Neuberechnung::Ergebnis e = f.neuRechnen();
        QVERIFY(e.keinRecht);
        QCOMPARE(e.fehler, Neuberechnung::keinRechtText());
        // The refusal comes before any reading, so nothing is read or written and every row
        // version stays the same.
        QCOMPARE(e.gelesen, 0);
        QCOMPARE(e.geschrieben, 0);
        QCOMPARE(f.versionen(), vorher);
    }

    // A colleague's save between reading and writing: his values count.
    void colleagueSavedMeanwhileIsRecomputedFromHisValues()
    {
        Fixture f(5);
        const QList<int> ids = f.ids();
        f.ausfuehren(kVerdorben);
        Database kollege;
        // A second connection to the same file stands in for another user's session.
        kollege.attach(f.ort, TestDatabase::user(), TestDatabase::password());
        const Neuberechnung::Ergebnis e = f.neuRechnen(Neuberechnung::kGruppenGroesse, kGew, -1, [&](int fertig, int) {
            // After the first section, the colleague commits in his own transaction: he deletes
            // the values of ids[2] outside list 110 and changes a header field.
            if (fertig == 1) {
                ScopedTransaction t(kollege);
                SqlQuery werte(kollege, QStringLiteral("DELETE FROM GSKDATENSULG WHERE GEWPARTID = :ID AND TYPID <> 110"));
                werte.setParam(QStringLiteral("ID"), ids[2]);
                werte.execute();
                SqlQuery kopf(kollege, QStringLiteral("UPDATE GSKGEWPARTS SET TKBLATTNR = 'KOLLEGE' WHERE ID = :ID"));
                kopf.setParam(QStringLiteral("ID"), ids[2]);
                kopf.execute();
                t.commit();
            }
            return true;
        });
        QVERIFY2(e.ok(), qPrintable(e.fehler));
        // Nothing is skipped, all five are written, and the colleague's TKBLATTNR survives the
        // write.
        QVERIFY(e.uebersprungen.isEmpty());
        QCOMPARE(e.geschrieben, 5);
        QCOMPARE(f.feld(QStringLiteral("TKBLATTNR"), ids[2]).toString(), QStringLiteral("KOLLEGE"));
        const QStringList neuBerechnet = f.ergebnisse(ids[2]);
        // Spoiled again, so the normal save of his values must write every result itself before
        // the comparison.
        f.ausfuehren(kVerdorben);
        f.normalSpeichern(ids[2]);
        QCOMPARE(neuBerechnet, f.ergebnisse(ids[2]));
    }

    // A section a colleague holds locked is left to his save and listed.
    void sectionLockedByColleagueIsListed()
    {
        Fixture f(5);
        const QList<int> ids = f.ids();
        f.ausfuehren(kVerdorben);
        Database kollege;
        kollege.attach(f.ort, TestDatabase::user(), TestDatabase::password());
        // The update is prepared here and executed inside the callback once the first section is
        // done.
        SqlQuery kopf(kollege, QStringLiteral("UPDATE GSKGEWPARTS SET TKBLATTNR = 'KOLLEGE' WHERE ID = :ID"));
        kopf.setParam(QStringLiteral("ID"), ids[2]);
        const Neuberechnung::Ergebnis e = f.neuRechnen(Neuberechnung::kGruppenGroesse, kGew, -1, [&](int fertig, int) {
            if (fertig == 1) {
                // The colleague's transaction stays open until after the run, so ids[2] is locked
                // while the run reaches it.
                kollege.startTransaction();
                kopf.execute();
            }
            return true;
        });
        // Committing only now releases the lock and keeps his TKBLATTNR.
        kollege.commit();
        QVERIFY2(e.ok(), qPrintable(e.fehler));
        QCOMPARE(e.uebersprungen, QStringList{QStringLiteral("100 Aabach Abschnitt 200 - 300")});
        QCOMPARE(e.geschrieben, 4);
        // The skipped section counts as done but not as written: 5 done, 4 written.
        QCOMPARE(e.erledigt, 5);
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(f.feld(QStringLiteral("GESAMT"), ids[i]).isNull(), i == 2);
        QCOMPARE(f.feld(QStringLiteral("TKBLATTNR"), ids[2]).toString(), QStringLiteral("KOLLEGE"));
    }
};

// These tests use no widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TestNeuberechnung)
#include "tst_neuberechnung.moc"
