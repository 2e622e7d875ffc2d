// The change log written by the database's triggers: every write path of the
// data module leaves who, which table and row, and the changed columns'
// old and new values; only administrators may delete entries, nobody edits them.
#include "core/assessment/abschnittauswertung.h"
#include "core/assessment/gsk_stddefs.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/demodaten.h"
#include "core/store/protokoll.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/testdatabase.h"

#include <QElapsedTimer>
#include <QtTest>
#include <functional>

namespace {

// Water body number that the fixture's demo data uses. Several cases compare the entry's GEWNR and
// change lines against "100" literally, so they must change together with this constant.
const QString kGew = QStringLiteral("100");

// Each test builds its own Fixture on a fresh copy of the test database, so no case sees another
// case's entries. The constructor's own writes leave entries too, which is why the tests take
// letzteId before acting and then look only at what seit returns.
struct Fixture
{
    TRAVODB_DataModule dm;
    QString ort;

    Fixture()
    {
        // freshCopy gives the path of the new database. It is kept in ort so
        // onlyAdministratorsDelete can attach a second connection to the same file.
        ort = TestDatabase::freshCopy();
        TestDatabase::connect(dm, ort);
        DemoDaten::gewaesserErzeugen(dm, {kGew, QStringLiteral("Aabach"), 3, 100}, 3);
        // Archive row with key 7 is the target for the "archive move" and "archive copy" cases.
        // Written here, its own insert lands in the log before any case takes its starting id.
        SqlQuery archiv(dm.datenbank(), QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (:K, :B)"));
        archiv.setParam(QStringLiteral("K"), 7);
        archiv.setParam(QStringLiteral("B"), QStringLiteral("Kartierung 2020"));
        archiv.execute();
    }

    int ersterAbschnitt()
    {
        // Smallest ID among the current sections (HISTKEY NULL) of kGew. If no such section
        // exists, MIN yields NULL, and toInt turns that into 0.
        SqlQuery q(dm.datenbank(),
                   QStringLiteral("SELECT MIN(ID) FROM GSKGEWPARTS WHERE HISTKEY IS NULL AND GEWNR = :G"));
        q.setParam(QStringLiteral("G"), kGew);
        return q.open().value(0, 0).toInt();
    }

    // Reads with no water body, no start time and a limit of 1. Since lesen returns the newest
    // entry first (the filter test checks the descending ids), the front is the latest id. An
    // empty log gives 0, so every later entry counts as new.
    qint64 letzteId()
    {
        const auto e = Protokoll(dm).lesen({QString(), QDateTime(), 1}).wert();
        return e.empty() ? 0 : e.front().id;
    }

    // Reads the whole log without a filter and keeps the entries with a larger id. This relies on
    // every new entry getting a higher id than all earlier ones. The result keeps lesen's
    // newest-first order.
    std::vector<Protokoll::Eintrag> seit(qint64 id)
    {
        std::vector<Protokoll::Eintrag> neu;
        const std::vector<Protokoll::Eintrag> alle = Protokoll(dm).lesen({}).wert();
        for (const Protokoll::Eintrag &e : alle)
            if (e.id > id)
                neu.push_back(e);
        return neu;
    }

    // A save as the workbench runs it: one value changed, supplement and potential.
    Ergebnis<void> speichern(int id)
    {
        // Reads the section's values together with its version. A failed read is returned as it
        // is, before any evaluation is built.
        const Ergebnis<AbschnittWerte> werte = dm.AbschnittWerteLesen(id);
        if (!werte)
            return werte.fehler();
        // The evaluation needs all catalogues before AbschnittLaden can sort the section's rows
        // into their lists.
        AbschnittAuswertung auswertung(dm.AlleKatalogeLaden().wert());
        auswertung.AbschnittLaden(id, werte->zeilen);
        // Only the first list type is edited. A missing or empty list is reported as Abgelehnt, so
        // the save never runs without a change.
        clAbschnWertFooList *liste = auswertung.liste(AbschnittAuswertung::listenTypen()[0]);
        const Fehler keineListe{FehlerArt::Abgelehnt, QStringLiteral("keine Werteliste zum Ändern")};
        if (!liste || liste->zeilenAnzahl() == 0)
            return keineListe;
        // Toggles WERT_M of the first row. A 1 becomes 2, and anything else (including unset, via
        // value_or(0)) becomes 1. The value therefore always differs from the stored one, and the
        // save always leaves a GSKDATENSULG entry.
        const std::optional<int> alt = liste->zeile(0).WERT_M;
        if (!liste->setWert(0, clAbschnWertFooList::ColWertM, alt.value_or(0) == 1 ? 2 : 1) || !liste->post())
            return keineListe;
        // Saves with the version read above, the supplement text and potential 4. The "section
        // save" case expects "ERGAENZPOT: – → Ufer neu befestigt", so the demo section starts with
        // no supplement.
        return ohneWert(dm.AbschnittSpeichern(id, werte->version, auswertung, QStringLiteral("Ufer neu befestigt"), 4));
    }
};

// One case: what to do, and one entry it must leave.
struct Fall
{
    // Action under test. It gets the fixture and the id from ersterAbschnitt, and must return
    // success before any entry is checked.
    std::function<Ergebnis<void>(Fixture &, int)> tun;
    QString tabelle;
    // Entry kind to look for: 'I', 'U' or 'D' in the cases below.
    QChar aktion;
    // Called only after tun, so the clone case can name the ID of the row the clone just created.
    std::function<QString(Fixture &, int)> schluessel;
    // GEWNR the entry must carry. After a rename this is the new number, not kGew.
    QString gewNr;
    QStringList zeilen;       // lines the entry's changes must hold
    QStringList nichtSpalten; // columns the entry must not list
};

// A section entry's key is the section ID as plain decimal text.
QString abschnittsSchluessel(Fixture &, int id) { return QString::number(id); }

} // namespace

// Registers Fall with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(Fall)

class TestProtokoll : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One row per write path of the data module. Each row names the table, kind and key of one
    // entry the path must leave, some change lines it must hold, and columns it must not list.
    void schreibwege_data()
    {
        QTest::addColumn<Fall>("fall");
        // An update lists only changed columns. The station, the water body number and ROWVERSION
        // stay out even though the save writes the section row.
        QTest::newRow("section save") << Fall{
            [](Fixture &f, int id) { return f.speichern(id); }, QStringLiteral("GSKGEWPARTS"), QLatin1Char('U'),
            abschnittsSchluessel, kGew,
            {QStringLiteral("ERGAENZPOT: – → Ufer neu befestigt")},
            {QStringLiteral("VONSTATION"), QStringLiteral("GEWNR"), QStringLiteral("ROWVERSION")}};
        // A value list's entry is keyed "section/type" and carries one summary line instead of
        // per-column lines.
        QTest::newRow("section save, values") << Fall{
            [](Fixture &f, int id) { return f.speichern(id); }, QStringLiteral("GSKDATENSULG"), QLatin1Char('U'),
            [](Fixture &, int id) { return QStringLiteral("%1/%2").arg(id).arg(AbschnittAuswertung::listenTypen()[0]); },
            kGew,
            {QStringLiteral("Einzelwerte geändert (Typ %1)").arg(AbschnittAuswertung::listenTypen()[0])},
            {}};
        // MAX(ID) is read after the clone, so it is the clone's ID. An insert's old values show as
        // "–".
        QTest::newRow("clone") << Fall{
            [](Fixture &f, int id) { return ohneWert(f.dm.AbschnittKlonen(id)); }, QStringLiteral("GSKGEWPARTS"),
            QLatin1Char('I'),
            [](Fixture &f, int) {
                return SqlQuery(f.dm.datenbank(), QStringLiteral("SELECT MAX(ID) FROM GSKGEWPARTS")).open().value(0, 0).toString();
            },
            kGew, {QStringLiteral("GEWNR: – → 100"), QStringLiteral("VONSTATION: – → 0"), QStringLiteral("BISSTATION: – → 100")},
            {QStringLiteral("ROWVERSION")}};
        // Only HISTKEY moves from none to 7. VONSTATION is not rewritten, so it must not appear.
        QTest::newRow("archive move") << Fall{
            [](Fixture &f, int id) { return f.dm.AbschnittArchivSetzen(id, 7); }, QStringLiteral("GSKGEWPARTS"),
            QLatin1Char('U'), abschnittsSchluessel, kGew, {QStringLiteral("HISTKEY: – → 7")},
            {QStringLiteral("VONSTATION")}};
        // Copying the given section into archive 7 is expected to show up as an update of that
        // same row's HISTKEY.
        QTest::newRow("archive copy, moved section") << Fall{
            [](Fixture &f, int id) { return ohneWert(f.dm.AbschnitteInArchivKopieren({id}, 7)); }, QStringLiteral("GSKGEWPARTS"),
            QLatin1Char('U'), abschnittsSchluessel, kGew, {QStringLiteral("HISTKEY: – → 7")}, {}};
        // A delete mirrors an insert: old values are kept and new values show as "–".
        QTest::newRow("section delete") << Fall{
            [](Fixture &f, int id) { return f.dm.AbschnittEntfernen(id); }, QStringLiteral("GSKGEWPARTS"),
            QLatin1Char('D'), abschnittsSchluessel, kGew,
            {QStringLiteral("GEWNR: 100 → –"), QStringLiteral("VONSTATION: 0 → –"), QStringLiteral("BISSTATION: 100 → –")},
            {}};
        QTest::newRow("water body delete") << Fall{
            [](Fixture &f, int) {
                // A water body without sections is created first so that the delete is allowed. If
                // creating it fails, that error is returned instead of attempting the delete.
                typGsgkAbschnittStruc leer;
                leer.GewNr = QStringLiteral("900");
                leer.GewName = QStringLiteral("Leerbach");
                leer.GewBis = 1000;
                const Ergebnis<void> angelegt = f.dm.GewaesserAnlegen(leer);
                return angelegt ? f.dm.GewaesserEntfernen(QStringLiteral("900")) : angelegt;
            },
            QStringLiteral("GSKGEWAESSER"), QLatin1Char('D'), [](Fixture &, int) { return QStringLiteral("900"); },
            QStringLiteral("900"), {QStringLiteral("GEWNR: 900 → –"), QStringLiteral("GEWNAME: Leerbach → –")}, {}};
        // One rename is checked in two rows, once for the water body's own entry and once for its
        // sections' entries.
        QTest::newRow("rename, water body") << Fall{
            [](Fixture &f, int) { return f.dm.GewaesserUmbenennen(kGew, QStringLiteral("101")); },
            QStringLiteral("GSKGEWAESSER"), QLatin1Char('U'), [](Fixture &, int) { return QStringLiteral("101"); },
            QStringLiteral("101"), {QStringLiteral("GEWNR: 100 → 101")}, {QStringLiteral("GEWNAME")}};
        // The section entries carry the new number as gewNr. HISTKEY, which the rename leaves
        // alone, is not listed.
        QTest::newRow("rename, its sections") << Fall{
            [](Fixture &f, int) { return f.dm.GewaesserUmbenennen(kGew, QStringLiteral("101")); },
            QStringLiteral("GSKGEWPARTS"), QLatin1Char('U'), abschnittsSchluessel, QStringLiteral("101"),
            {QStringLiteral("GEWNR: 100 → 101")}, {QStringLiteral("HISTKEY")}};
    }

    // Runs one Fall: acts, collects the entries newer than the starting id, finds the expected
    // one, then checks its user, number and change lines.
    void schreibwege()
    {
        QFETCH(Fall, fall);
        Fixture f;
        const int id = f.ersterAbschnitt();
        const qint64 vorher = f.letzteId();
        const Ergebnis<void> getan = fall.tun(f, id);
        // On failure the action's error text is printed, so a refused write is told apart from a
        // missing entry.
        QVERIFY2(getan, qPrintable(getan.text()));
        const std::vector<Protokoll::Eintrag> neu = f.seit(vorher);
        QVERIFY(!neu.empty());
        const QString schluessel = fall.schluessel(f, id);
        const Protokoll::Eintrag *treffer = nullptr;
        // The last match in newest-first order wins, so treffer is the earliest matching entry of
        // the action.
        for (const Protokoll::Eintrag &e : neu)
            if (e.tabelle == fall.tabelle && e.aktion == fall.aktion && e.schluessel == schluessel)
                treffer = &e;
        QVERIFY2(treffer, qPrintable(QStringLiteral("no %1 %2 %3").arg(fall.tabelle, fall.aktion, schluessel)));
        // The log stores the user name in upper case, so the connection's user is compared
        // upper-cased.
        QCOMPARE(treffer->benutzer, TestDatabase::user().toUpper());
        QCOMPARE(treffer->gewNr, fall.gewNr);
        for (const QString &zeile : fall.zeilen)
            QVERIFY2(treffer->aenderungen.contains(zeile), qPrintable(treffer->aenderungen.join(QLatin1Char('|'))));
        // A column counts as listed only when a line starts with its name and a colon. GEWNR thus
        // does not also rule out a column like GEWNAME.
        for (const QString &spalte : fall.nichtSpalten)
            for (const QString &zeile : treffer->aenderungen)
                QVERIFY2(!zeile.startsWith(spalte + QLatin1Char(':')), qPrintable(zeile));
        // Within one transaction a section's values appear once per list, and
        // not at all beside the section's own insert.
        QSet<QString> werteSchluessel;
        // Holds for every case: no two value entries share a key, and no value entry appears for a
        // section whose insert is in the same batch.
        for (const Protokoll::Eintrag &e : neu)
            if (e.tabelle == QLatin1String("GSKDATENSULG")) {
                QVERIFY2(!werteSchluessel.contains(e.schluessel), qPrintable(e.schluessel));
                werteSchluessel.insert(e.schluessel);
                // The part of the key before the slash is the section ID.
                const QString teil = e.schluessel.section(QLatin1Char('/'), 0, 0);
                for (const Protokoll::Eintrag &a : neu)
                    QVERIFY(!(a.tabelle == QLatin1String("GSKGEWPARTS") && a.schluessel == teil && a.aktion == QLatin1Char('I')));
            }
    }

    // The clone's section entry names the new key, and its values come with it.
    void cloneNamesNewKey()
    {
        Fixture f;
        const int id = f.ersterAbschnitt();
        const qint64 vorher = f.letzteId();
        // A failed clone gives -1, which the next check rejects.
        const int neu = f.dm.AbschnittKlonen(id).wertOder(-1);
        QVERIFY(neu > 0);
        bool gefunden = false;
        for (const Protokoll::Eintrag &e : f.seit(vorher)) {
            // A clone logs no GSKDATENSULG entries at all; its copied values travel with the
            // section's insert.
            QVERIFY2(e.tabelle != QLatin1String("GSKDATENSULG"), qPrintable(e.schluessel));
            // The flag is reassigned on each section insert, so the last insert seen decides.
            if (e.tabelle == QLatin1String("GSKGEWPARTS") && e.aktion == QLatin1Char('I'))
                gefunden = e.schluessel == QString::number(neu);
        }
        QVERIFY(gefunden);
    }

    // Single values cannot be taken from a section behind its log's back:
    // moving them to another section is refused, a section's new key takes
    // them along and is logged.
    void valuesStayWithTheirSection_data()
    {
        // SQL to run directly against the database, with %1 standing for the section ID.
        QTest::addColumn<QString>("sql");
        // Whether the database must accept the statement.
        QTest::addColumn<bool>("darf");
        // Moves the values to a temporary section and deletes it in one block. The refusal has to
        // come at the move itself, otherwise the values would vanish with no value entry.
        QTest::newRow("to a new section that is deleted again")
            << QStringLiteral("EXECUTE BLOCK AS DECLARE VARIABLE N INTEGER; BEGIN\n"
                              "  INSERT INTO GSKGEWPARTS (GEWNR, VONSTATION, BISSTATION) VALUES ('100', 0, 1) RETURNING ID INTO :N;\n"
                              "  UPDATE GSKDATENSULG SET GEWPARTID = :N WHERE GEWPARTID = %1;\n"
                              "  DELETE FROM GSKGEWPARTS WHERE ID = :N;\n"
                              "END")
            << false;
        // ROWS 1 moves a single value. This is also refused, not only the moving of all of them.
        QTest::newRow("one value to another section")
            << QStringLiteral("UPDATE GSKDATENSULG SET GEWPARTID = (SELECT MAX(ID) FROM GSKGEWPARTS) "
                              "WHERE GEWPARTID = %1 ROWS 1")
            << false;
        // Changing the section's own key is allowed. Its values must follow it, and the ID change
        // must be logged.
        QTest::newRow("new key of the section") << QStringLiteral("UPDATE GSKGEWPARTS SET ID = 990000 WHERE ID = %1") << true;
    }
    void valuesStayWithTheirSection()
    {
        QFETCH(QString, sql);
        QFETCH(bool, darf);
        Fixture f;
        const int id = f.ersterAbschnitt();
        Database &db = f.dm.datenbank();
        const QString zahl = QStringLiteral("SELECT COUNT(*) FROM GSKDATENSULG WHERE GEWPARTID = %1");
        // The demo data must have given the first section values, or a refusal would prove
        // nothing.
        const int werte = SqlQuery(db, zahl.arg(id)).open().value(0, 0).toInt();
        QVERIFY(werte > 0);
        const qint64 vorher = f.letzteId();
        bool gelungen = true;
        try {
            // executeImmediate throws DbError on refusal, and the message must name
            // GSK_WERTE_VERSCHOBEN.
            db.executeImmediate(sql.arg(id));
        } catch (const DbError &e) {
            gelungen = false;
            QVERIFY2(e.message().contains(QLatin1String("GSK_WERTE_VERSCHOBEN")), qPrintable(e.message()));
        }
        QCOMPARE(gelungen, darf);
        if (!darf) {
            // After a refusal, nothing of the statement remains: the count is the same and there
            // is no new entry.
            QCOMPARE(SqlQuery(db, zahl.arg(id)).open().value(0, 0).toInt(), werte);
            QVERIFY(f.seit(vorher).empty());
            return;
        }
        // Every value now belongs to key 990000.
        QCOMPARE(SqlQuery(db, zahl.arg(990000)).open().value(0, 0).toInt(), werte);
        bool geloggt = false;
        for (const Protokoll::Eintrag &e : f.seit(vorher))
            geloggt = geloggt
                      || (e.tabelle == QLatin1String("GSKGEWPARTS") && e.schluessel == QLatin1String("990000")
                          && e.aenderungen.contains(QStringLiteral("ID: %1 → 990000").arg(id)));
        QVERIFY(geloggt);
    }

    // An update that changes nothing the log lists leaves no entry.
    void unchangedWriteIsNotLogged()
    {
        Fixture f;
        const qint64 vorher = f.letzteId();
        // Assigning GEWNAME to itself touches the row without changing any value.
        SqlQuery q(f.dm.datenbank(), QStringLiteral("UPDATE GSKGEWAESSER SET GEWNAME = GEWNAME WHERE GEWNR = :G"));
        q.setParam(QStringLiteral("G"), kGew);
        // execute returns the affected row count, which proves the update really ran before the
        // empty log is checked.
        QCOMPARE(q.execute(), 1);
        QVERIFY(f.seit(vorher).empty());
    }

    void filter()
    {
        Fixture f;
        // A second water body gives the log entries under another number to filter on.
        typGsgkAbschnittStruc zweiter;
        zweiter.GewNr = QStringLiteral("200");
        zweiter.GewName = QStringLiteral("Zweibach");
        zweiter.GewBis = 100;
        QVERIFY(f.dm.GewaesserAnlegen(zweiter));
        Protokoll p(f.dm);
        // Filtering by water body "200" with limit 0 returns everything for it, which is exactly
        // the insert of that water body.
        const auto nur200 = p.lesen({QStringLiteral("200"), QDateTime(), 0}).wert();
        QCOMPARE(nur200.size(), size_t(1));
        QCOMPARE(nur200.front().tabelle, QStringLiteral("GSKGEWAESSER"));
        QVERIFY(nur200.front().aenderungen.contains(QStringLiteral("GEWNAME: – → Zweibach")));
        // A start time one day in the future yields no entries.
        QVERIFY(p.lesen({QString(), QDateTime::currentDateTime().addDays(1), 0}).wert().empty());
        const auto alle = p.lesen({}).wert();
        QVERIFY(alle.size() > 3);
        // A limit of 2 caps the result at two entries.
        QCOMPARE(p.lesen({QString(), QDateTime(), 2}).wert().size(), size_t(2));
        // Unfiltered entries come with strictly descending ids.
        for (size_t i = 1; i < alle.size(); ++i)
            QVERIFY(alle[i - 1].id > alle[i].id);
    }

    // Embedded connections check privileges by user name as a server does.
    void onlyAdministratorsDelete_data()
    {
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<QString>("rolle");
        QTest::addColumn<bool>("darfLoeschen");
        // The reader connects without a role, so it is the only row that skips the write checks
        // below.
        QTest::newRow("reader") << QStringLiteral("LESER") << QString() << false;
        QTest::newRow("editor") << QStringLiteral("BEARBEITER") << QStringLiteral("FLUV_BEARBEITEN") << false;
        QTest::newRow("administrator") << QStringLiteral("VERWALTER") << QStringLiteral("FLUV_VERWALTEN") << true;
    }
    // (darfLoeschen also says whether the import's transaction variable is
    // believed: by whoever may delete entries anyway, by nobody else.)
    void onlyAdministratorsDelete()
    {
        QFETCH(QString, benutzer);
        QFETCH(QString, rolle);
        QFETCH(bool, darfLoeschen);
        Fixture f;
        // Grants the roles to the users so that attaching with a role succeeds.
        f.dm.datenbank().executeImmediate(QStringLiteral("GRANT FLUV_BEARBEITEN TO BEARBEITER"));
        f.dm.datenbank().executeImmediate(QStringLiteral("GRANT FLUV_VERWALTEN TO VERWALTER"));
        const int anzahl = int(Protokoll(f.dm).lesen({}).wert().size());
        QVERIFY(anzahl > 0);

        // A second connection under the row's user and role. The fixture's connection stays open
        // beside it.
        Database db;
        Database::Options optionen;
        optionen.rolle = rolle;
        db.attach(f.ort, benutzer, TestDatabase::password(), optionen);
        // Every user reads the complete log, whatever the role.
        QCOMPARE(int(Protokoll(db).lesen({}).wert().size()), anzahl);
        // No user, not even the administrator, may edit or add entries directly. Both statements
        // must throw.
        SqlQuery aendern(db, QStringLiteral("UPDATE GSKPROTOKOLL SET BENUTZER = :B"));
        aendern.setParam(QStringLiteral("B"), QStringLiteral("JEMAND"));
        QVERIFY_THROWS_EXCEPTION(DbError, aendern.execute());
        SqlQuery einfuegen(db, QStringLiteral("INSERT INTO GSKPROTOKOLL (ID, ZEIT, TABELLE, AKTION) "
                                              "VALUES (-1, CURRENT_TIMESTAMP, 'RECHTE', 'D')"));
        QVERIFY_THROWS_EXCEPTION(DbError, einfuegen.execute());

        // Only users with a role may write survey data.
        if (!rolle.isEmpty()) {
            // Writing survey data logs under the writer's name and role.
            SqlQuery schreiben(db, QStringLiteral("UPDATE GSKGEWAESSER SET GEWNAME = :N WHERE GEWNR = :G"));
            schreiben.setParam(QStringLiteral("N"), benutzer);
            schreiben.setParam(QStringLiteral("G"), kGew);
            QCOMPARE(schreiben.execute(), 1);
            // The newest entry for kGew, limit 1, is the update just made.
            const auto eintrag = Protokoll(db).lesen({kGew, QDateTime(), 1}).wert();
            QCOMPARE(eintrag.size(), size_t(1));
            QCOMPARE(eintrag.front().benutzer, benutzer);
            QCOMPARE(eintrag.front().rolle, rolle);
            QVERIFY(eintrag.front().aenderungen.contains(QStringLiteral("GEWNAME: Aabach → %1").arg(benutzer)));

            // The variable by which an import passes the single values of the
            // sections it has just added by the log: a single value put into
            // an existing section under it is logged unless an administrator
            // wrote it.
            const int id = f.ersterAbschnitt();
            const qint64 vorher = f.letzteId();
            // The transaction keeps the USER_TRANSACTION context variable set until commit,
            // covering the insert below.
            db.startTransaction();
            SqlQuery aussetzen(db, QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', "
                                                  "'FLUV_WERTE_NEUER_ABSCHNITTE', '1') FROM RDB$DATABASE"));
            aussetzen.open();
            // Adds one value row to an existing section, built from the template with the smallest
            // UNIQUEID.
            SqlQuery wert(db, QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, TYPID, TEMPLATEID, WERT_L) "
                                             "SELECT :ID, TYPID, UNIQUEID, 1 FROM GSKTEMPLATE "
                                             "WHERE UNIQUEID = (SELECT MIN(UNIQUEID) FROM GSKTEMPLATE)"));
            wert.setParam(QStringLiteral("ID"), id);
            QCOMPARE(wert.execute(), 1);
            db.commit();
            bool geloggt = false;
            for (const Protokoll::Eintrag &e : f.seit(vorher))
                geloggt = geloggt
                          || (e.tabelle == QLatin1String("GSKDATENSULG") && e.schluessel.startsWith(QStringLiteral("%1/").arg(id))
                              && e.benutzer == benutzer);
            // The variable suppresses the value entry only for the administrator.
            QCOMPARE(geloggt, !darfLoeschen);
        }

        if (darfLoeschen) {
            // aufraeumen(0) must remove at least one entry and leave the log empty.
            QVERIFY(Protokoll(db).aufraeumen(0).wert() > 0);
            QVERIFY(Protokoll(db).lesen({}).wert().empty());
        } else {
            // Others get KeinRecht and the log keeps all its entries. It is checked with ">="
            // because this test's own writes may have added entries.
            const Ergebnis<int> verweigert = Protokoll(db).aufraeumen(0);
            QVERIFY(!verweigert);
            QCOMPARE(verweigert.art(), FehlerArt::KeinRecht);
            QVERIFY(Protokoll(db).lesen({}).wert().size() >= size_t(anzahl));
        }
    }

    // What the log costs a section save: printed, not asserted (timings vary).
    void saveCost()
    {
        Fixture f;
        const int id = f.ersterAbschnitt();
        // Times 20 consecutive saves of the same section. It returns -1 at the first failed save,
        // so a failure is never mistaken for a time.
        auto messen = [&] {
            QElapsedTimer uhr;
            uhr.start();
            for (int i = 0; i < 20; ++i)
                if (!f.speichern(id))
                    return qint64(-1);
            return uhr.elapsed();
        };
        const qint64 mit = messen();
        // The three log triggers are turned off for the second run and turned back on afterwards.
        const QStringList trigger = {QStringLiteral("GSKGEWPARTS_PROT"), QStringLiteral("GSKDATENSULG_PROT"),
                                     QStringLiteral("GSKGEWAESSER_PROT")};
        for (const QString &t : trigger)
            f.dm.datenbank().executeImmediate(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(t));
        const qint64 ohne = messen();
        for (const QString &t : trigger)
            f.dm.datenbank().executeImmediate(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(t));
        // Both runs must have completed all their saves.
        QVERIFY(mit >= 0 && ohne >= 0);
        qInfo("20 section saves: %lld ms with the change log, %lld ms without", mit, ohne);
    }
};

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(TestProtokoll)
#include "tst_protokoll.moc"
