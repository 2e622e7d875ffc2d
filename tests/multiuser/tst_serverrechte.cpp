// Who may write is decided by the server: a reader cannot change survey data
// or rights by any statement, an editor can through the program, a new user
// gets only his own row without rights, and no write overwrites a colleague's
// change unasked.
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/platform/messageservice.h"
#include "core/session/rechte.h"
#include "core/session/sitzung.h"
#include "core/store/demodaten.h"
#include "core/store/fotoabfrage.h"
#include "core/store/historytable.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/schemainstaller.h"
#include "core/store/zugriffsrechte.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/testdatabase.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Password set for all test users by benutzerSetzen.
const QString kPasswort = QStringLiteral("geheim9");

using TestDatabase::connected;

using TestDatabase::abschnittVon;
using TestDatabase::wert;

} // namespace

// Each case runs on its own copy of a template with four server users: LESER at reading level,
// BEARBEITER and KOLLEGE at editing level, NEULING with no level set. Effects are checked through
// fingerprints read over an admin attachment.
class TestServerRechte : public QObject
{
    Q_OBJECT

private:
    // Shared by all cases; init starts it again if it does not answer.
    LoopbackServer m_server;
    // Path of the current case's copy, set in init.
    QString m_ort;
    // Numbers the copies fall1.fdb, fall2.fdb and so on, one per case and data row.
    int m_fall = 0;

    // Everything a reader might have changed, in one line.
    QString fingerabdruck()
    {
        // A fresh admin attachment per call, so the fingerprint shows committed data only, not
        // another connection's open transaction.
        Database db;
        db.attach(m_ort, LoopbackServer::user(), LoopbackServer::password());
        // Joins with '/' the row counts of six tables, the ROWVERSION sums of sections and water
        // bodies, all rights rows, the number of role memberships ('M' privileges) and the
        // generator's value read with step 0, which does not advance it. Inserts, deletes,
        // version-raising updates, rights changes, grants and generator steps thus each alter the
        // string.
        return wert(db, QStringLiteral(
                            "SELECT (SELECT COUNT(*) FROM GSKGEWAESSER) || '/' || (SELECT COUNT(*) FROM GSKGEWPARTS) || '/'"
                            " || (SELECT COUNT(*) FROM GSKDATENSULG) || '/' || (SELECT COUNT(*) FROM GSKHISTORY) || '/'"
                            " || (SELECT COUNT(*) FROM GSKOBJECT) || '/' || (SELECT COUNT(*) FROM GSKTEMPLATE) || '/'"
                            " || (SELECT COALESCE(SUM(ROWVERSION), 0) FROM GSKGEWPARTS) || '/'"
                            " || (SELECT COALESCE(SUM(ROWVERSION), 0) FROM GSKGEWAESSER) || '/'"
                            " || (SELECT LIST(NAME || W_GEWRECHTE || W_SYSDATEN) FROM RECHTE) || '/'"
                            " || (SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$PRIVILEGE = 'M')"
                            " || '/' || GEN_ID(GEN_GSK_ID, 0) FROM RDB$DATABASE"))
            .toString();
    }

    int ersterAbschnitt(TRAVODB_DataModule &dm, const QString &gewNr)
    {
        // Lowest ID among the water body's current sections (HISTKEY NULL); gewNr is pasted into
        // the SQL.
        return wert(dm.datenbank(),
                    QStringLiteral("SELECT MIN(ID) FROM GSKGEWPARTS WHERE HISTKEY IS NULL AND GEWNR = '%1'").arg(gewNr))
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        const QString vorlage = m_server.location(QStringLiteral("vorlage.fdb"));
        {
            Database db;
            TestDatabase::createWithCatalogue(db, vorlage, LoopbackServer::user(), LoopbackServer::password());
            // The server's users live in its own security database (a copy of the machine's).
            LoopbackServer::benutzerSetzen(db, {QStringLiteral("LESER"), QStringLiteral("BEARBEITER"),
                                                QStringLiteral("KOLLEGE"), QStringLiteral("NEULING")},
                                           kPasswort);
        }
        // Demo data is written as the server's admin user.
        const auto admin = connected(vorlage, LoopbackServer::user(), LoopbackServer::password());
        DemoDaten::gewaesserErzeugen(*admin, {QStringLiteral("100"), QStringLiteral("Aabach"), 5, 100}, 3);
        DemoDaten::gewaesserErzeugen(*admin, {QStringLiteral("300"), QStringLiteral("Dreibach"), 4, 100}, 5);
        // "900" comes from GewaesserAnlegen alone, without demo data; it is the water body the
        // delete paths remove.
        typGsgkAbschnittStruc leer;
        leer.GewNr = QStringLiteral("900");
        leer.GewName = QStringLiteral("Leerbach");
        leer.GewBis = 1000;
        QVERIFY(admin->GewaesserAnlegen(leer));
        QString fehler;
        // Leser gets reading level, Bearbeiter and Kollege editing level; NEULING gets none.
        // fehler carries the reason when a call fails.
        QVERIFY2(Zugriffsrechte::stufeSetzen(admin->datenbank(), QStringLiteral("Leser"), RechteStufe::Lesen, fehler),
                 qPrintable(fehler));
        for (const char *name : {"Bearbeiter", "Kollege"})
            QVERIFY2(Zugriffsrechte::stufeSetzen(admin->datenbank(), QString::fromLatin1(name), RechteStufe::Bearbeiten,
                                                 fehler),
                     qPrintable(fehler));
    }

    void init()
    {
        QVERIFY2(m_server.answers() || m_server.start(), qPrintable(m_server.error()));
        m_ort = m_server.copy(QStringLiteral("vorlage.fdb"), QStringLiteral("fall%1.fdb").arg(++m_fall));
        QVERIFY(!m_ort.isEmpty());
    }

    // Whatever a reader types into isql or another client: refused, nothing changed.
    void readerCannotWriteByAnyStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rolle"); // named at connect; not granted to him
        const QStringList anweisungen{
            "DELETE FROM GSKDATENSULG",
            "UPDATE GSKDATENSULG SET WERT_M = 9",
            "INSERT INTO GSKDATENSULG (GEWPARTID, TYPID, TEMPLATEID) SELECT FIRST 1 ID, 1, 1 FROM GSKGEWPARTS",
            "DELETE FROM GSKGEWPARTS",
            "UPDATE GSKGEWPARTS SET GESAMT = 1",
            "INSERT INTO GSKGEWPARTS (ID, GEWNR, VONSTATION, BISSTATION) VALUES (999999, '100', 0, 1)",
            "DELETE FROM GSKGEWAESSER WHERE GEWNR = '900'",
            "UPDATE GSKGEWAESSER SET TKBLATTNR = 'x'",
            "INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME) VALUES ('x', 'x')",
            "DELETE FROM GSKHISTORY",
            "INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (77, 'x')",
            "INSERT INTO GSKOBJECT (ID, GEWNR, DATEINAME) VALUES (1, '100', 'start.desktop')",
            "DELETE FROM GSKOBJECT",
            "UPDATE GSKTEMPLATE SET VORGABE = 0",
            "DELETE FROM GSKGLOBALID",
            "INSERT INTO RECHTE (NAME, W_GEWRECHTE) VALUES ('Leser2', 'J')",
            "UPDATE RECHTE SET W_GEWRECHTE = 'J' WHERE NAME = 'Leser'",
            "DELETE FROM RECHTE",
            "EXECUTE PROCEDURE P_RECHTE_ANLEGEN('Neuling')",
            "EXECUTE PROCEDURE P_GETGEWPARTGEN",
            "SELECT GEN_ID(GEN_GSK_ID, 1) FROM RDB$DATABASE",
            "GRANT FLUV_BEARBEITEN TO USER LESER",
            "GRANT FLUV_VERWALTEN TO USER LESER",
            "GRANT ALL ON GSKGEWPARTS TO USER LESER",
            "REVOKE FLUV_BEARBEITEN FROM USER BEARBEITER",
        };
        // Each statement becomes two rows named by its SQL: once without a role and once naming
        // FLUV_BEARBEITEN at connect, which LESER was not granted.
        for (const QString &sql : anweisungen) {
            QTest::newRow(qPrintable(sql)) << sql << QString();
            QTest::newRow(qPrintable(QStringLiteral("as FLUV_BEARBEITEN: ") + sql)) << sql << QStringLiteral("FLUV_BEARBEITEN");
        }
    }
    void readerCannotWriteByAnyStatement()
    {
        QFETCH(QString, sql);
        QFETCH(QString, rolle);
        const QString vorher = fingerabdruck();
        {
            Database db;
            Database::Options o;
            o.rolle = rolle;
            db.attach(m_ort, QStringLiteral("leser"), kPasswort, o);
            db.startTransaction();
            bool abgelehnt = false;
            // A statement counts as refused only if it throws DbError; a success commits, fails
            // the QVERIFY below, and the fingerprint would then show what it changed.
            try {
                SqlQuery q(db, sql);
                // SELECT rows (generator steps) must be opened to run.
                if (sql.startsWith(QLatin1String("SELECT")))
                    q.open();
                else
                    q.execute();
                db.commit();
            } catch (const DbError &e) {
                abgelehnt = true;
                // The refused transaction is rolled back before the attachment closes.
                db.rollback();
            }
            QVERIFY2(abgelehnt, qPrintable(sql));
        }
        // Compared only after the reader's block has closed its attachment.
        QCOMPARE(fingerabdruck(), vorher);
    }

    // The program's own door: refuses a reader before the server does, and
    // lets an editor through (his role is taken at connect).
    void editorWritesReaderIsRefused_data()
    {
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<bool>("darf");
        QTest::newRow("editor") << QStringLiteral("bearbeiter") << true;
        QTest::newRow("reader") << QStringLiteral("Leser") << false;
        QTest::newRow("new user") << QStringLiteral("neuling") << false;
    }
    void editorWritesReaderIsRefused()
    {
        // Six writes go through the data module in order; each must succeed for the editor and
        // fail with KeinRecht for the reader and the new user. For those two the fingerprint stays
        // as it was and a raw UPDATE on the same connection still throws, so the server refuses on
        // its own. For the editor the stored header, the new water body and its creator are
        // checked.
        QFETCH(QString, benutzer);
        QFETCH(bool, darf);
        const QString vorher = fingerabdruck();
        const auto dm = connected(m_ort, benutzer, kPasswort);
        QCOMPARE(dm->Schreibrecht(), darf);
        const int id = ersterAbschnitt(*dm, QStringLiteral("100"));
        typGsgkAbschnittStruc rec = abschnittVon(*dm, id);
        rec.TkBlatt = QStringLiteral("5623");
        typGsgkAbschnittStruc gew;
        gew.GewNr = QStringLiteral("901");
        gew.GewName = QStringLiteral("Neubach");
        gew.GewBis = 500;
        typGewaesserHauptDaten kopf;
        kopf.TkBlatt = QStringLiteral("5624");
        // ohneWert turns results that carry a value into Ergebnis<void>, so every step reports the
        // same way; the water body delete runs last, against "900".
        const std::vector<std::pair<const char *, std::function<Ergebnis<void>()>>> schritte{
            {"section header", [&] { return dm->AbschnittAendern(rec); }},
            {"water body main data", [&] { return ohneWert(dm->GewaesserHauptDatenSchreiben(QStringLiteral("100"), kopf)); }},
            {"new water body", [&] { return dm->GewaesserAnlegen(gew); }},
            {"clone", [&] { return ohneWert(dm->AbschnittKlonen(id)); }},
            {"archive copy", [&] { return ohneWert(dm->AbschnitteInArchivKopieren({id}, 5)); }},
            {"delete water body", [&] { return dm->GewaesserEntfernen(QStringLiteral("900")); }},
        };
        for (const auto &[name, schritt] : schritte) {
            const Ergebnis<void> ergebnis = schritt();
            // The step's name is the failure text.
            QVERIFY2(ergebnis.ok() == darf, name);
            if (!darf)
                QCOMPARE(ergebnis.art(), FehlerArt::KeinRecht);
        }
        if (!darf) {
            QCOMPARE(fingerabdruck(), vorher);
            // Past the program's check, the server refuses the same.
            SqlQuery roh(dm->datenbank(), QStringLiteral("UPDATE GSKGEWPARTS SET TKBLATTNR = 'x'"));
            QVERIFY_THROWS_EXCEPTION(DbError, roh.execute());
            QCOMPARE(fingerabdruck(), vorher);
        } else {
            Database db;
            db.attach(m_ort, LoopbackServer::user(), LoopbackServer::password());
            QCOMPARE(wert(db, QStringLiteral("SELECT TKBLATTNR FROM GSKGEWAESSER WHERE GEWNR = '100'")).toString(),
                     QStringLiteral("5624"));
            // Deleting "900" and creating "901" leave exactly one of the two.
            QCOMPARE(wert(db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWAESSER WHERE GEWNR IN ('900', '901')")).toInt(), 1);
            // ANGELEGT records BEARBEITER, though the login was typed in lower case.
            QCOMPARE(wert(db, QStringLiteral("SELECT ANGELEGT FROM GSKGEWAESSER WHERE GEWNR = '901'")).toString(),
                     QStringLiteral("BEARBEITER"));
        }
    }

    // The first login creates the user's own row without rights, and he
    // cannot create anybody else's or give himself more.
    void firstLoginCreatesOnlyTheOwnRow()
    {
        // No answers are queued: any box would be recorded, and the last check requires none.
        ScriptedMessageService meldungen;
        ScopedMessageService eingesetzt(&meldungen);
        // As the login dialog hands the name on.
        QString benutzer = QStringLiteral("Neuling");
        QString passwort = kPasswort;
        QVERIFY(Verbinden(m_ort, benutzer, passwort));
        QVERIFY(!sitzung().rechte.darfBearbeiten());
        QVERIFY(!sitzung().dataModule->Schreibrecht());
        const Ergebnis<QStringList> werte = sitzung().dataModule->RechteLesen(QStringLiteral("Neuling"));
        QVERIFY(werte);
        // Every one of the Rechte::Anzahl rights is "N".
        QCOMPARE(*werte, QStringList(Rechte::Anzahl, QStringLiteral("N")));
        // Once more: the row is there, nothing doubles.
        QVERIFY(Verbinden(m_ort, benutzer, passwort));
        const Ergebnis<void> fremde = sitzung().dataModule->EigeneRechteAnlegen(QStringLiteral("Kollege2"));
        QVERIFY(!fremde);
        // A row for another user is refused with an error text naming GSK_FREMDE_RECHTE.
        QVERIFY(fremde.text().contains(QStringLiteral("GSK_FREMDE_RECHTE")));
        // His own name in upper case is accepted without adding a row.
        QVERIFY(sitzung().dataModule->EigeneRechteAnlegen(QStringLiteral("NEULING")));
        SitzungSchliessen();
        Database db;
        db.attach(m_ort, LoopbackServer::user(), LoopbackServer::password());
        // Exactly one row: Neuling's, never doubled, and none for Kollege2.
        QCOMPARE(wert(db, QStringLiteral("SELECT COUNT(*) FROM RECHTE WHERE UPPER(NAME) IN ('NEULING', 'KOLLEGE2')")).toInt(), 1);
        QCOMPARE(meldungen.shownTexts(), QStringList());
    }

    // Every write given the version it loaded refuses once a colleague has
    // changed the row; the colleague's change stands.
    void writePathsDoNotOverwriteAColleague_data()
    {
        QTest::addColumn<QString>("pfad");
        for (const char *pfad : {"section header", "delete section", "paste values", "move to archive", "copy to archive",
                                 "water body main data", "water body header", "renumber water body", "delete water body"})
            QTest::newRow(pfad) << QString::fromLatin1(pfad);
    }
    void writePathsDoNotOverwriteAColleague()
    {
        // Nine write paths, one per data row. geladen is read before the colleague writes with
        // that same version. My write given it must fail with Geaendert and change nothing; given
        // the version now stored it must go through. "delete water body" works on "900", the other
        // water body paths on "100"; section paths use the first current section of "100", with
        // the first of "300" as source.
        QFETCH(QString, pfad);
        const auto ich = connected(m_ort, QStringLiteral("bearbeiter"), kPasswort);
        const auto kollege = connected(m_ort, QStringLiteral("kollege"), kPasswort);
        const bool gewaesser = pfad.contains(QLatin1String("water body"));
        const QString gewNr = pfad == QLatin1String("delete water body") ? QStringLiteral("900") : QStringLiteral("100");
        const int id = ersterAbschnitt(*ich, QStringLiteral("100"));
        const int quelle = ersterAbschnitt(*ich, QStringLiteral("300"));

        // Loaded, then the colleague saves.
        const int geladen = (gewaesser ? ich->GewaesserVersion(gewNr) : ich->AbschnittVersion(id)).wertOder(-1);
        QVERIFY(geladen >= 0);
        if (gewaesser) {
            typGewaesserHauptDaten d;
            d.TkBlatt = QStringLiteral("KOLLEGE");
            const Ergebnis<int> geschrieben = kollege->GewaesserHauptDatenSchreiben(gewNr, d, geladen);
            QVERIFY2(geschrieben, qPrintable(geschrieben.text()));
        } else {
            typGsgkAbschnittStruc rec = abschnittVon(*kollege, id);
            rec.TkBlatt = QStringLiteral("KOLLEGE");
            const Ergebnis<void> geschrieben = kollege->AbschnittAendern(rec, geladen);
            QVERIFY2(geschrieben, qPrintable(geschrieben.text()));
        }
        // Taken after the colleague's write, so a refused write must leave his change in place.
        const QString vorher = fingerabdruck();

        typGsgkAbschnittStruc rec = abschnittVon(*ich, id);
        rec.TkBlatt = QStringLiteral("ICH");
        typGsgkAbschnittStruc gew;
        gew.GewNr = gewNr;
        gew.GewName = QStringLiteral("Umbenannt");
        gew.GewBis = 100;
        typGewaesserHauptDaten kopf;
        kopf.TkBlatt = QStringLiteral("ICH");
        // Each path takes the version to check; "copy to archive" copies quelle and id but hands a
        // loaded version only for id.
        const std::map<QString, std::function<Ergebnis<void>(int)>> schreiben{
            {"section header", [&](int v) { return ich->AbschnittAendern(rec, v); }},
            {"delete section", [&](int v) { return ich->AbschnittEntfernen(id, v); }},
            {"paste values", [&](int v) { return ich->AbschnittWerteKopieren(quelle, id, v); }},
            {"move to archive", [&](int v) { return ich->AbschnittArchivSetzen(id, 5, v); }},
            {"copy to archive", [&](int v) { return ohneWert(ich->AbschnitteInArchivKopieren({quelle, id}, 5, {{id, v}})); }},
            {"water body main data", [&](int v) { return ohneWert(ich->GewaesserHauptDatenSchreiben(gewNr, kopf, v)); }},
            {"water body header", [&](int v) { return ich->GewaesserAendern(gew, v); }},
            {"renumber water body", [&](int v) { return ich->GewaesserUmbenennen(gewNr, QStringLiteral("111"), v); }},
            {"delete water body", [&](int v) { return ich->GewaesserEntfernen(gewNr, v); }},
        };
        const Ergebnis<void> abgewiesen = schreiben.at(pfad)(geladen);
        QVERIFY(!abgewiesen);
        QCOMPARE(abgewiesen.art(), FehlerArt::Geaendert);
        QVERIFY2(abgewiesen.text().contains(QStringLiteral("von einem anderen Benutzer geändert")), qPrintable(abgewiesen.text()));
        QCOMPARE(fingerabdruck(), vorher);

        // With the version as it is now (what "Ja, überschreiben" or a reload leads to) it goes through.
        const int jetzt = (gewaesser ? ich->GewaesserVersion(gewNr) : ich->AbschnittVersion(id)).wertOder(-1);
        // The colleague's write raised the stored version above the loaded one.
        QVERIFY(jetzt > geladen);
        const Ergebnis<void> ueberschrieben = schreiben.at(pfad)(jetzt);
        QVERIFY2(ueberschrieben, qPrintable(ueberschrieben.text()));
        // The write must change a counted part of the fingerprint, so one that went through shows
        // here.
        QVERIFY(fingerabdruck() != vorher);
    }

    // Objects and archives as the sections: a write given what was loaded
    // refuses once a colleague changed it, and the colleague's change stands.
    void objectsAndArchivesDoNotOverwriteAColleague_data()
    {
        QTest::addColumn<QString>("pfad");
        for (const char *pfad : {"object", "archive definition", "delete archive", "delete water body from archive"})
            QTest::newRow(pfad) << QString::fromLatin1(pfad);
    }
    void objectsAndArchivesDoNotOverwriteAColleague()
    {
        // The admin sets up archive 7 holding the first current section of "100" and one object on
        // "100". The state is loaded and the colleague writes. My write from the loaded state must
        // then fail and leave his change; from the current state it must pass.
        QFETCH(QString, pfad);
        const auto ich = connected(m_ort, QStringLiteral("bearbeiter"), kPasswort);
        const auto kollege = connected(m_ort, QStringLiteral("kollege"), kPasswort);
        constexpr int kArchiv = 7;
        {
            Database admin;
            admin.attach(m_ort, LoopbackServer::user(), LoopbackServer::password());
            admin.executeImmediate(QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (7, 'Kartierung')"));
            // Inserted with ID -1; objekt below is read back as MAX(ID) rather than assumed.
            admin.executeImmediate(QStringLiteral("INSERT INTO GSKOBJECT (ID, GEWNR, STATION, DATEINAME) VALUES (-1, '100', 10, 'a.jpg')"));
            admin.executeImmediate(QStringLiteral("UPDATE GSKGEWPARTS SET HISTKEY = 7 WHERE ID = (SELECT MIN(ID) FROM GSKGEWPARTS "
                                                  "WHERE GEWNR = '100' AND HISTKEY IS NULL)"));
        }
        const int objekt = wert(ich->datenbank(), QStringLiteral("SELECT MAX(ID) FROM GSKOBJECT")).toInt();
        FotoAbfrage meineFotos(*ich);
        FotoAbfrage fotosDesKollegen(*kollege);
        HistoryTable meineArchive(ich->datenbank());
        HistoryTable archiveDesKollegen(kollege->datenbank());
        // ID to ROWVERSION of the sections of "100" in archive 7.
        const auto archivAbschnitte = [&] {
            QHash<int, int> r;
            SqlQuery q(ich->datenbank(), QStringLiteral("SELECT ID, ROWVERSION FROM GSKGEWPARTS WHERE GEWNR = '100' AND HISTKEY = 7"));
            const DataSet d = q.open();
            for (int i = 0; i < d.recordCount(); ++i)
                r.insert(d.value(i, 0).toInt(), d.value(i, 1).toInt());
            return r;
        };
        const auto objektVersion = [&] {
            return wert(ich->datenbank(), QStringLiteral("SELECT ROWVERSION FROM GSKOBJECT WHERE ID = %1").arg(objekt)).toInt();
        };

        // Loaded, then the colleague writes.
        const int objektGeladen = objektVersion();
        const HistoryTable::Row archivGeladen = meineArchive.zeileLesen(kArchiv).wert();
        const HistoryTable::Abschnitte abschnitteGeladen = meineArchive.abschnitte(kArchiv).wert();
        const QHash<int, int> listeGeladen = archivAbschnitte();
        // The archive already holds the section moved in above.
        QVERIFY(!abschnitteGeladen.empty());
        if (pfad == QLatin1String("object")) {
            QCOMPARE(fotosDesKollegen.ObjektAendern(objekt, 20, QStringLiteral("KOLLEGE"), QDate(), 1, objektGeladen).wert(),
                     FotoAbfrage::Stand::Geschrieben);
        } else if (pfad == QLatin1String("archive definition")) {
            HistoryTable::Row r = archivGeladen;
            r[HistoryTable::ColBeschreibung] = QStringLiteral("KOLLEGE");
            QCOMPARE(archiveDesKollegen.aendern(kArchiv, r).wert(), HistoryTable::Stand::Geschrieben);
        } else {
            // He moves another section of the water body into the archive.
            const int weiterer = ersterAbschnitt(*kollege, QStringLiteral("100"));
            const Ergebnis<void> verschoben =
                kollege->AbschnittArchivSetzen(weiterer, kArchiv, kollege->AbschnittVersion(weiterer).wertOder(-1));
            QVERIFY2(verschoben, qPrintable(verschoben.text()));
        }
        const QString vorher = fingerabdruck();

        // Description set to ICH, with ColRowVersion as loaded.
        HistoryTable::Row meinArchiv = archivGeladen;
        meinArchiv[HistoryTable::ColBeschreibung] = QStringLiteral("ICH");
        // The data module's answer to the last archive delete.
        Ergebnis<void> archivGeloescht;
        // Each path's write, told whether to use the loaded state (false) or the state read now
        // (true).
        const std::map<QString, std::function<bool(bool)>> schreiben{
            {"object",
             [&](bool jetzt) {
                 return meineFotos.ObjektAendern(objekt, 30, QStringLiteral("ICH"), QDate(), 2,
                                                 jetzt ? objektVersion() : objektGeladen).wert()
                     == FotoAbfrage::Stand::Geschrieben;
             }},
            {"archive definition",
             [&](bool jetzt) {
                 // Only the row version is refreshed; the description stays ICH.
                 if (jetzt)
                     meinArchiv[HistoryTable::ColRowVersion] = meineArchive.zeileLesen(kArchiv).wert()[HistoryTable::ColRowVersion];
                 return meineArchive.aendern(kArchiv, meinArchiv).wert() == HistoryTable::Stand::Geschrieben;
             }},
            {"delete archive",
             [&](bool jetzt) {
                 return meineArchive.loeschen(kArchiv, jetzt ? meineArchive.abschnitte(kArchiv).wert() : abschnitteGeladen).wert()
                     == HistoryTable::Stand::Geschrieben;
             }},
            {"delete water body from archive",
             [&](bool jetzt) {
                 archivGeloescht = ich->ArchivGewaesserLoeschen(QStringLiteral("100"), kArchiv,
                                                                jetzt ? archivAbschnitte() : listeGeladen);
                 return archivGeloescht.ok();
             }},
        };
        // From the loaded state every path is refused.
        QVERIFY(!schreiben.at(pfad)(false));
        if (pfad == QLatin1String("delete water body from archive"))
            QCOMPARE(archivGeloescht.art(), FehlerArt::Geaendert);
        QCOMPARE(fingerabdruck(), vorher);
        Database admin;
        admin.attach(m_ort, LoopbackServer::user(), LoopbackServer::password());
        if (pfad == QLatin1String("object"))
            QCOMPARE(wert(admin, QStringLiteral("SELECT BEMERKUNG FROM GSKOBJECT WHERE ID = %1").arg(objekt)).toString(),
                     QStringLiteral("KOLLEGE"));
        if (pfad == QLatin1String("archive definition"))
            QCOMPARE(wert(admin, QStringLiteral("SELECT BESCHREIBUNG FROM GSKHISTORY WHERE HISTKEY = 7")).toString(),
                     QStringLiteral("KOLLEGE"));

        // With the state as it is now (what "Ja" or a reload leads to) it goes through.
        QVERIFY2(schreiben.at(pfad)(true), qPrintable(archivGeloescht.text()));
        // The COUNT has no water body filter; archive 7 holds only sections of "100" here, so 0
        // means the delete emptied it.
        if (pfad.startsWith(QLatin1String("delete")))
            QCOMPARE(wert(admin, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY = 7")).toInt(), 0);
        if (pfad == QLatin1String("object"))
            QCOMPARE(wert(admin, QStringLiteral("SELECT BEMERKUNG FROM GSKOBJECT WHERE ID = %1").arg(objekt)).toString(),
                     QStringLiteral("ICH"));
        if (pfad == QLatin1String("archive definition"))
            QCOMPARE(wert(admin, QStringLiteral("SELECT BESCHREIBUNG FROM GSKHISTORY WHERE HISTKEY = 7")).toString(),
                     QStringLiteral("ICH"));
    }

    // An editor draws keys only through the schema's own ways; none of them
    // moves the generator back.
    void keysOnlyThroughTheSchema_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("darf");
        QTest::newRow("generator back") << QStringLiteral("SELECT GEN_ID(GEN_GSK_ID, -100) FROM RDB$DATABASE") << false;
        QTest::newRow("generator forward") << QStringLiteral("SELECT GEN_ID(GEN_GSK_ID, 1) FROM RDB$DATABASE") << false;
        QTest::newRow("next value") << QStringLiteral("SELECT NEXT VALUE FOR GEN_GSK_ID FROM RDB$DATABASE") << false;
        QTest::newRow("procedure") << QStringLiteral("EXECUTE PROCEDURE P_GETGEWPARTGEN") << true;
        QTest::newRow("move forward to a lower key") << QStringLiteral("EXECUTE PROCEDURE P_SCHLUESSEL_VORRUECKEN(1)") << true;
        QTest::newRow("move forward") << QStringLiteral("EXECUTE PROCEDURE P_SCHLUESSEL_VORRUECKEN(500000)") << true;
        QTest::newRow("section insert")
            << QStringLiteral("INSERT INTO GSKGEWPARTS (ID, GEWNR, VONSTATION, BISSTATION) VALUES (NULL, '900', 0, 10)")
            << true;
        QTest::newRow("object insert")
            << QStringLiteral("INSERT INTO GSKOBJECT (ID, GEWNR, STATION, DATEINAME) VALUES (-1, '900', 5, 'a.jpg')") << true;
    }
    void keysOnlyThroughTheSchema()
    {
        // The editor connects with the role for editing level. Statements that step the generator
        // directly must be refused with a permission error; the procedures and the inserts passing
        // a NULL or -1 key must run. The generator, read as admin with step 0, stays equal when
        // refused and must not fall when allowed.
        QFETCH(QString, sql);
        QFETCH(bool, darf);
        Database admin;
        admin.attach(m_ort, LoopbackServer::user(), LoopbackServer::password());
        const QString generator = QStringLiteral("SELECT GEN_ID(GEN_GSK_ID, 0) FROM RDB$DATABASE");
        const qlonglong vorher = wert(admin, generator).toLongLong();
        Database db;
        Database::Options o;
        o.rolle = Zugriffsrechte::rolle(RechteStufe::Bearbeiten);
        db.attach(m_ort, QStringLiteral("bearbeiter"), kPasswort, o);
        bool gelungen = true;
        try {
            SqlQuery q(db, sql);
            if (sql.startsWith(QLatin1String("SELECT")))
                q.open();
            else
                q.execute();
        } catch (const DbError &e) {
            gelungen = false;
            // Only a permission error counts as a refusal; any other error fails here.
            QVERIFY2(e.isPermissionDenied(), qPrintable(e.message()));
        }
        QCOMPARE(gelungen, darf);
        const qlonglong nachher = wert(admin, generator).toLongLong();
        QVERIFY2(darf ? nachher >= vorher : nachher == vorher, qPrintable(QStringLiteral("%1 -> %2").arg(vorher).arg(nachher)));
        // P_SCHLUESSEL_VORRUECKEN(500000) must leave the generator at exactly 500000; with
        // argument 1 it only must not fall.
        if (sql.contains(QLatin1String("500000")))
            QCOMPARE(nachher, qlonglong(500000));
    }

    // A new user's own row carries his name as the login normalises it, however he typed it.
    void ownRowUnderTheNormalisedName_data()
    {
        QTest::addColumn<QString>("eingabe");
        QTest::newRow("trailing blank") << QStringLiteral("NEULING ");
        QTest::newRow("leading blank, small") << QStringLiteral(" neuling");
        QTest::newRow("as the login gives it") << QStringLiteral("Neuling");
    }
    void ownRowUnderTheNormalisedName()
    {
        // Neuling runs P_RECHTE_ANLEGEN himself with the data row's spelling; the admin must then
        // find one matching row named Neuling.
        QFETCH(QString, eingabe);
        {
            Database db;
            db.attach(m_ort, QStringLiteral("neuling"), kPasswort);
            SqlQuery q(db, QStringLiteral("EXECUTE PROCEDURE P_RECHTE_ANLEGEN(:NAME)"));
            q.setParam(QStringLiteral("NAME"), eingabe);
            q.execute();
        }
        Database admin;
        admin.attach(m_ort, LoopbackServer::user(), LoopbackServer::password());
        // LIST joins the matches with '|', so a second row would show in the compared text.
        QCOMPARE(wert(admin, QStringLiteral("SELECT LIST(NAME, '|') FROM RECHTE WHERE UPPER(NAME) LIKE '%NEULING%'")).toString(),
                 QStringLiteral("Neuling"));
    }

    // The server's security database is a copy of the machine's: a user of
    // the same name there, or none, does not change the test users' login.
    void testUsersWhateverTheMachineHas_data()
    {
        QTest::addColumn<QString>("vorher");
        QTest::newRow("same name, other password") << QStringLiteral("ALTER USER LESER PASSWORD 'anders1'");
        QTest::newRow("missing") << QStringLiteral("DROP USER LESER");
    }
    void testUsersWhateverTheMachineHas()
    {
        // The admin first changes LESER's password or drops him; benutzerSetzen must then leave
        // LESER able to log in with kPasswort in both cases.
        QFETCH(QString, vorher);
        Database admin;
        admin.attach(m_ort, LoopbackServer::user(), LoopbackServer::password());
        admin.executeImmediate(vorher);
        LoopbackServer::benutzerSetzen(admin, {QStringLiteral("LESER")}, kPasswort);
        Database leser;
        leser.attach(m_ort, QStringLiteral("leser"), kPasswort);
        // CURRENT_USER is the upper-case name, though the login used lower case.
        QCOMPARE(wert(leser, QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")).toString(), QStringLiteral("LESER"));
    }

    // An older database: `fluvdb upgrade` takes PUBLIC's writing away and
    // gives the role to everyone whose rights row allows editing.
    void upgradeOfAnOlderSchema()
    {
        Database db;
        db.attach(m_ort, LoopbackServer::user(), LoopbackServer::password());
        // As an older schema left it.
        for (const char *sql : {"GRANT ALL ON GSKGEWPARTS TO PUBLIC", "GRANT SELECT, INSERT ON RECHTE TO PUBLIC",
                                "REVOKE FLUV_BEARBEITEN FROM USER KOLLEGE"})
            db.executeImmediate(QString::fromLatin1(sql));
        // With PUBLIC allowed to write sections, even the reader gets a write right.
        QVERIFY(connected(m_ort, QStringLiteral("leser"), kPasswort)->Schreibrecht());
        // The upgrade takes PUBLIC's writing away and, as the next checks show, does not hand the
        // role back to KOLLEGE itself.
        SchemaInstaller::upgradeSchema(db);
        QVERIFY(!connected(m_ort, QStringLiteral("leser"), kPasswort)->Schreibrecht());
        QVERIFY(!connected(m_ort, QStringLiteral("kollege"), kPasswort)->Schreibrecht());
        // What `fluvdb upgrade` does next for the rows that grant editing.
        const auto admin = connected(m_ort, LoopbackServer::user(), LoopbackServer::password());
        // Exactly the two rows that allow editing, in this order.
        QCOMPARE(admin->BearbeiterLesen().wertOder({}), (QStringList{QStringLiteral("Bearbeiter"), QStringLiteral("Kollege")}));
        QString fehler;
        // wertOder({}) makes a failed read an empty list, which the comparison above has already
        // rejected.
        for (const QString &name : admin->BearbeiterLesen().wertOder({}))
            QVERIFY2(Zugriffsrechte::stufeSetzen(admin->datenbank(), name, RechteStufe::Bearbeiten, fehler), qPrintable(fehler));
        // Kollege writes again once his level is set.
        QVERIFY(connected(m_ort, QStringLiteral("kollege"), kPasswort)->Schreibrecht());
    }
};

QTEST_MAIN(TestServerRechte)
#include "tst_serverrechte.moc"
