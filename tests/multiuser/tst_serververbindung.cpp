// The connection to a server that goes away and comes back: bounded waits,
// recognised network failures and reattaching on the next operation.
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/schemainstaller.h"
#include "tests/support/loopbackserver.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>
#include <optional>

namespace {

// What the hung server leaves unanswered.
enum Schritt { Lesen, LesenAbschliessen, Schreiben, Festschreiben };

// The exact message expected when the 2-second operation bound set through attachMitFrist runs
// out; the hung-server test compares the whole text, so changing the bound or the wording means
// changing this too.
const char *const kZeitueberschritten2s =
    "Der Datenbankserver hat nicht innerhalb von 2 Sekunden geantwortet; die Verbindung wurde getrennt.";

} // namespace

// Every test case gets its own freshly created database file on one shared loopback server, which
// the tests kill, restart, pause and resume to simulate a server that vanishes or hangs.
class TestServerVerbindung : public QObject
{
    Q_OBJECT

private:
    LoopbackServer m_server;
    QString m_location;
    // Counts test cases so that each one gets a new file name, e.g. verbindung1.fdb, then
    // verbindung2.fdb, and no rows carry over between cases or data rows.
    int m_fall = 0;

    void attach(Database &db) { db.attach(m_location, LoopbackServer::user(), LoopbackServer::password()); }

    // Sets operationTimeoutSeconds so that a call waiting on a silent server gives up after the
    // given number of seconds instead of blocking.
    void attachMitFrist(Database &db, int sekunden)
    {
        Database::Options options;
        options.operationTimeoutSeconds = sekunden;
        db.attach(m_location, LoopbackServer::user(), LoopbackServer::password(), options);
    }

    // value(0, 0) reads the single COUNT(*) cell of the first row.
    int historienAnzahl(Database &db)
    {
        SqlQuery q(db, QStringLiteral("SELECT COUNT(*) FROM GSKHISTORY"));
        return q.open().value(0, 0).toInt();
    }

    void neustarten()
    {
        m_server.kill();
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.error())); }

    void init()
    {
        // An earlier case may have left the server killed, so it is started again only when it no
        // longer answers.
        QVERIFY2(m_server.answers() || m_server.start(), qPrintable(m_server.error()));
        m_location = m_server.location(QStringLiteral("verbindung%1.fdb").arg(++m_fall));
        Database db;
        db.create(m_location, LoopbackServer::user(), LoopbackServer::password());
        SchemaInstaller::installSchema(db);
    }

    // A later test must not find the server stopped or paused by an earlier one.
    void cleanup()
    {
        // Resuming comes first: a paused server does not answer, and the check below would
        // otherwise try to start a second one.
        m_server.resume();
        QVERIFY2(m_server.answers() || m_server.start(), qPrintable(m_server.error()));
    }

    void unreachableServerFailsInsteadOfHanging_data()
    {
        QTest::addColumn<bool>("lauscht");
        QTest::newRow("nothing listens on the port") << false;
        QTest::newRow("listener never answers") << true;
    }
    // The elapsed time is only logged; what the test requires is that attach throws a
    // connection-lost error rather than blocking.
    void unreachableServerFailsInsteadOfHanging()
    {
        QFETCH(bool, lauscht);
        // Without an event loop the listener completes the TCP handshake and then stays silent.
        QTcpServer stumm;
        // Port 0 lets the system pick a free port; closing the listener in the first row leaves a
        // port where nothing listens.
        QVERIFY(stumm.listen(QHostAddress::LocalHost, 0));
        const quint16 port = stumm.serverPort();
        if (!lauscht)
            stumm.close();
        Database::Options options;
        options.connectTimeoutSeconds = 2;
        Database db;
        QElapsedTimer t;
        t.start();
        try {
            // The database path never has to exist, because the failure happens while connecting,
            // before any file is opened.
            db.attach(QStringLiteral("127.0.0.1/%1:/tmp/fluv-nirgends.fdb").arg(port), LoopbackServer::user(),
                      LoopbackServer::password(), options);
            QFAIL("attached to a server that is not there");
        } catch (const DbError &e) {
            qInfo("failed after %lld ms: %s", static_cast<long long>(t.elapsed()), qPrintable(e.message()));
            QVERIFY2(e.isConnectionLost(), qPrintable(e.message()));
        }
        QVERIFY(!db.isConnected());
    }

    void connectionAsksForWireEncryption()
    {
        Database db;
        attach(db);
        SqlQuery q(db, QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'WIRE_ENCRYPTED') FROM RDB$DATABASE"));
        QCOMPARE(q.open().value(0, 0).toString(), QStringLiteral("TRUE"));
    }

    void deadServerIsReportedAndTheNextOperationReattaches()
    {
        Database db;
        attach(db);
        SqlQuery anzahl(db, QStringLiteral("SELECT COUNT(*) FROM GSKHISTORY WHERE HISTKEY > :K"));
        anzahl.setParam(QStringLiteral("K"), 0);
        QCOMPARE(anzahl.open().value(0, 0).toInt(), 0);
        // Checked here so that the later !isPrepared() shows the lost connection invalidated the
        // prepared statement.
        QVERIFY(anzahl.isPrepared());

        m_server.kill();
        // Two attempts show that a call made after the loss is already known still reports a lost
        // connection and leaves the same state.
        for (int versuch = 0; versuch < 2; ++versuch) {
            try {
                anzahl.open();
                QFAIL("a statement ran without a server");
            } catch (const DbError &e) {
                QVERIFY2(e.isConnectionLost(), qPrintable(e.message()));
            }
            QVERIFY(db.connectionLost());
            QVERIFY(!db.isConnected());
            QVERIFY(!anzahl.isPrepared());
        }
        // An explicit reconnect while the server is down returns false and keeps the reason for
        // later display.
        QVERIFY(!db.reconnect());
        QVERIFY(!db.lastReconnectError().isEmpty());

        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        SqlQuery neu(db, QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (7, 'nach dem Neustart')"));
        // Executing a statement on a lost connection reattaches on its own, so no explicit
        // reconnect is needed once the server is back.
        neu.execute();
        QVERIFY(db.isConnected());
        QVERIFY(!db.connectionLost());
        // The old statement is prepared again on the new attachment; the count is 1 because only
        // HISTKEY 7 exists and 7 > 0.
        QCOMPARE(anzahl.open().value(0, 0).toInt(), 1);
    }

    void transactionOfTheLostConnectionIsNotContinued_data()
    {
        QTest::addColumn<bool>("serverZurueck");
        QTest::newRow("server back before the next statement") << true;
        QTest::newRow("server still away") << false;
    }
    void transactionOfTheLostConnectionIsNotContinued()
    {
        QFETCH(bool, serverZurueck);
        Database db;
        attach(db);
        SqlQuery einfuegen(db, QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (:K, 'Teil')"));
        {
            ScopedTransaction t(db);
            einfuegen.setParam(QStringLiteral("K"), 1);
            einfuegen.execute();
            m_server.kill();
            if (serverZurueck)
                QVERIFY2(m_server.start(), qPrintable(m_server.error()));
            // Neither this nor any later statement of the transaction may land
            // on a new attachment: the first half of the work is gone.
            for (int k = 2; k <= 3; ++k) {
                einfuegen.setParam(QStringLiteral("K"), k);
                try {
                    einfuegen.execute();
                    QFAIL("a statement of a lost transaction ran");
                } catch (const DbError &e) {
                    QVERIFY2(e.isConnectionLost(), qPrintable(e.message()));
                }
            }
            // The lost transaction stays open on the client side so that its remaining statements
            // and its commit fail instead of running on a fresh attachment.
            QVERIFY(db.inTransaction());
            QVERIFY_THROWS_EXCEPTION(DbError, t.commit());
        }
        // Leaving the scope of the ScopedTransaction ends the lost transaction without a further
        // error.
        QVERIFY(!db.inTransaction());
        if (!serverZurueck)
            QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        // Zero because the row with K = 1 belonged to the uncommitted transaction that died with
        // the connection.
        QCOMPARE(historienAnzahl(db), 0);
        // The connection works for new transactions.
        {
            ScopedTransaction t(db);
            einfuegen.setParam(QStringLiteral("K"), 4);
            einfuegen.execute();
            t.commit();
        }
        QCOMPARE(historienAnzahl(db), 1);
    }

    void hungServerIsCutOffAfterTheBound_data()
    {
        QTest::addColumn<int>("schritt");
        QTest::newRow("select outside a transaction") << int(Lesen);
        QTest::newRow("end of a select outside a transaction") << int(LesenAbschliessen);
        QTest::newRow("statement in a transaction") << int(Schreiben);
        QTest::newRow("commit") << int(Festschreiben);
    }
    // Each data row pauses the server at a different point and requires the 2-second bound to cut
    // it off with the same message.
    void hungServerIsCutOffAfterTheBound()
    {
        QFETCH(int, schritt);
        Database db;
        attachMitFrist(db, 2);
        SqlQuery einfuegen(db, QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (:K, 'Teil')"));
        SqlQuery lesen(db, QStringLiteral("SELECT HISTKEY FROM GSKHISTORY WHERE HISTKEY < 9"));
        // Both reads run once while the server still answers, so in the paused phase only
        // execution is left to hang, not preparation.
        QVERIFY(lesen.open().isEmpty());
        SqlQuery eineZeile(db, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        QCOMPARE(eineZeile.open().recordCount(), 1);
        // Held in an optional so that only the writing rows open a transaction and it can be ended
        // explicitly before the reconnect.
        std::optional<ScopedTransaction> t;
        if (schritt == Schreiben || schritt == Festschreiben) {
            t.emplace(db);
            for (int k = 1; k <= 2; ++k) {
                einfuegen.setParam(QStringLiteral("K"), k);
                einfuegen.execute();
            }
        }

        // Without the bound each of these waits for ever; cleanup() lets the
        // server go on should the test fail here.
        if (schritt != LesenAbschliessen)
            m_server.pause();
        try {
            switch (schritt) {
            case Lesen:
                lesen.open();
                break;
            case LesenAbschliessen:
                // The row is fetched; the server stops before the read is ended.
                eineZeile.forEachRow([&](const DataSet::Row &) { m_server.pause(); });
                break;
            case Schreiben:
                einfuegen.setParam(QStringLiteral("K"), 3);
                einfuegen.execute();
                break;
            case Festschreiben:
                t->commit();
                break;
            }
            QFAIL("a stopped server answered");
        } catch (const DbError &e) {
            QVERIFY2(e.isConnectionLost(), qPrintable(e.message()));
            // Only the commit of a write has an unknown outcome, and the user is told so.
            const QString ungewiss = QStringLiteral(
                " Ob die letzte Änderung noch gespeichert wurde, ist ungewiss; bitte nach dem erneuten Laden prüfen.");
            // The uncertainty sentence is appended only for the commit row, because a commit may
            // have been carried out before the server stopped answering.
            QCOMPARE(e.message(), QString::fromUtf8(kZeitueberschritten2s) + (schritt == Festschreiben ? ungewiss : QString()));
        }
        QVERIFY(db.connectionLost());
        QVERIFY(!db.isConnected());
        m_server.resume();

        // In the Schreiben row the transaction has not been committed, so its commit must still
        // fail; in the Festschreiben row the commit has already thrown.
        if (schritt == Schreiben || schritt == Festschreiben) {
            QVERIFY(db.inTransaction());
            if (schritt == Schreiben)
                QVERIFY_THROWS_EXCEPTION(DbError, t->commit());
            t.reset();
        }
        QVERIFY(!db.inTransaction());
        // This read reattaches after the timeout; the filter HISTKEY < 9 counts only rows of the
        // transaction under test.
        const int uebrig = lesen.open().recordCount();
        QVERIFY(db.isConnected());
        QVERIFY(!db.connectionLost());
        if (schritt == Festschreiben) {
            // The commit reached the server before it stopped; whether it was
            // carried out is unknown to the client, but never in part.
            qInfo("rows of the unanswered commit: %d", uebrig);
            // Two rows means the commit was carried out, zero means it was not; a single row would
            // mean a partial commit.
            QVERIFY2(uebrig == 0 || uebrig == 2, qPrintable(QString::number(uebrig)));
        } else {
            QCOMPARE(uebrig, 0);
        }
        einfuegen.setParam(QStringLiteral("K"), 9);
        // K = 9 lies outside the filter of lesen, so the earlier counts are unaffected; execute
        // returns the number of affected rows.
        QCOMPARE(einfuegen.execute(), 1);
        SqlQuery neu(db, QStringLiteral("SELECT BESCHREIBUNG FROM GSKHISTORY WHERE HISTKEY = 9"));
        QCOMPARE(neu.open().value(0, 0).toString(), QStringLiteral("Teil"));
    }

    // Detaching while a transaction is open and the server is paused must still return within the
    // bound.
    void closingTheConnectionToAHungServerReturns()
    {
        Database db;
        attachMitFrist(db, 2);
        SqlQuery anzahl(db, QStringLiteral("SELECT COUNT(*) FROM GSKHISTORY"));
        QCOMPARE(anzahl.open().value(0, 0).toInt(), 0);
        db.startTransaction();
        m_server.pause();
        // Rolling back, freeing the statement and detaching all wait for the
        // server; none of them may hang the program.
        db.detach();
        QVERIFY(!db.isConnected());
        // A deliberate detach is not reported as a lost connection, even though the server never
        // answered.
        QVERIFY(!db.connectionLost());
        QVERIFY(!db.inTransaction());
        QVERIFY(!anzahl.isPrepared());
    }

    void lockConflictIsNoLostConnection()
    {
        Database a, b;
        attach(a);
        attach(b);
        // The row is written before a's transaction begins, so both connections compete for an
        // existing row.
        a.executeImmediate(QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (1, 'x')"));
        ScopedTransaction t(a);
        a.executeImmediate(QStringLiteral("UPDATE GSKHISTORY SET BESCHREIBUNG = 'a' WHERE HISTKEY = 1"));
        try {
            // b's update meets the row that a's open transaction has changed; this must be
            // classified as a lock conflict, not a lost connection, so b stays attached.
            b.executeImmediate(QStringLiteral("UPDATE GSKHISTORY SET BESCHREIBUNG = 'b' WHERE HISTKEY = 1"));
            QFAIL("no conflict");
        } catch (const DbError &e) {
            QVERIFY2(e.isLockConflict(), qPrintable(e.message()));
            QVERIFY2(!e.isConnectionLost(), qPrintable(e.message()));
        }
        QVERIFY(b.isConnected());
        QVERIFY(!b.connectionLost());
    }
};

QTEST_GUILESS_MAIN(TestServerVerbindung)
#include "tst_serververbindung.moc"
