// The engine's failures users meet reach them in German, with the engine's
// own text kept as the technical detail.
#include "core/db/database.h"
#include "core/db/fehlertexte.h"
#include "core/db/sqlquery.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

namespace {

// Engine codes as the client library reports them.
constexpr long kLockConflict = 335544345L;
constexpr long kDeadlock = 335544336L;
constexpr long kUpdateConflict = 335544451L;
constexpr long kConcurrentTransaction = 335544878L;
constexpr long kNoPriv = 335544352L;
constexpr long kIoError = 335544344L;
constexpr long kIoOpenErr = 335544734L;
constexpr long kIoWriteErr = 335544737L;
constexpr long kConnectReject = 335544421L;
constexpr long kNetworkError = 335544721L;
constexpr long kNetConnectErr = 335544722L;
constexpr long kNetReadErr = 335544726L;
constexpr long kLogin = 335544472L;
constexpr long kAlreadyOpened = 335545107L;
constexpr long kExcept = 335544517L;
constexpr long kUniqueKey = 335544665L;

} // namespace

class TestFehlertexte : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the engine codes, the operating-system error codes and the engine's English
    // text for one failure. It also gives a German phrase the user message must contain, or
    // nothing when the engine text must stay unchanged.
    void zuordnung_data()
    {
        QTest::addColumn<QList<long>>("codes");
        QTest::addColumn<QList<long>>("system");
        QTest::addColumn<QString>("englisch");
        QTest::addColumn<QString>("deutsch"); // empty: the engine's text stays the message

        QTest::newRow("lock conflict") << QList<long>{kLockConflict, kConcurrentTransaction} << QList<long>{}
                                       << "lock conflict on no wait transaction" << "Sperrkonflikt";
        // Deadlock and update conflict lead to the same German text as the plain lock conflict.
        QTest::newRow("update conflict") << QList<long>{kDeadlock, kUpdateConflict, kConcurrentTransaction}
                                         << QList<long>{} << "deadlock\n-update conflicts with concurrent update"
                                         << "Sperrkonflikt";
        QTest::newRow("timeout on connect") << QList<long>{kConnectReject} << QList<long>{}
                                            << "connection rejected by remote interface"
                                            << "Zeitüberschreitung beim Verbindungsaufbau";
        // These three rows share network codes. Only the system code decides the text:
        // ECONNREFUSED gives unreachable, no system code gives interrupted, and ETIMEDOUT gives
        // timed out.
        QTest::newRow("server refuses") << QList<long>{kNetworkError, kNetConnectErr} << QList<long>{ECONNREFUSED}
                                        << "Unable to complete network request to host \"127.0.0.1\".\n"
                                           "-Failed to establish a connection.\n-Connection refused"
                                        << "nicht erreichbar";
        QTest::newRow("connection lost") << QList<long>{kNetworkError, kNetReadErr} << QList<long>{}
                                         << "Unable to complete network request to host \"x\".\n"
                                            "-Error reading data from the connection."
                                         << "Die Verbindung zur Datenbank ist unterbrochen.";
        QTest::newRow("read timed out") << QList<long>{kNetworkError, kNetReadErr} << QList<long>{ETIMEDOUT}
                                        << "Error reading data from the connection.\n-Connection timed out"
                                        << "Zeitüberschreitung";
        QTest::newRow("other engine holds the file")
            << QList<long>{kAlreadyOpened} << QList<long>{}
            << "Database already opened with engine instance, incompatible with current"
            << "bereits von einem anderen Programm oder vom Datenbankserver geöffnet";
        QTest::newRow("no privilege") << QList<long>{kNoPriv} << QList<long>{}
                                      << "no permission for INSERT access to TABLE GSKOBJECT"
                                      << "Keine Berechtigung: Ihnen fehlt das Recht";
        // These three rows share the I/O error code. EACCES, ENOSPC and ENOENT choose between
        // cannot open, disk full and not found, with the write-error code in the disk case.
        QTest::newRow("file not readable") << QList<long>{kIoError, kIoOpenErr} << QList<long>{EACCES}
                                           << "I/O error during \"open\" operation for file \"/x.fdb\"\n"
                                              "-Error while trying to open file\n-Permission denied"
                                           << "Die Datenbankdatei kann nicht geöffnet werden";
        QTest::newRow("disk full") << QList<long>{kIoError, kIoWriteErr} << QList<long>{ENOSPC}
                                   << "I/O error during \"write\" operation for file \"/x.fdb\"\n"
                                      "-Error while trying to write to file\n-No space left on device"
                                   << "Der Datenträger ist voll";
        QTest::newRow("database not found") << QList<long>{kIoError, kIoOpenErr} << QList<long>{ENOENT}
                                            << "I/O error during \"open\" operation for file \"/x.fdb\"\n"
                                               "-Error while trying to open file\n-No such file or directory"
                                            << "Die Datenbank wurde nicht gefunden.";
        QTest::newRow("login refused") << QList<long>{kLogin} << QList<long>{}
                                       << "Your user name and password are not defined. Ask your database "
                                          "administrator to set up a Firebird login."
                                       << "Die Anmeldung wurde abgelehnt";
        // The program's own texts from triggers and constraints must reach the user unchanged.
        QTest::newRow("trigger exception") << QList<long>{kExcept} << QList<long>{}
                                           << "exception 1\n-GEWAESSER_MIT_ABSCHNITTEN\n-Das Gewässer 4711 kann "
                                              "nicht gelöscht werden"
                                           << QString();
        // A unique-key violation keeps the engine text as well, like the trigger exception above.
        QTest::newRow("unique key") << QList<long>{kUniqueKey} << QList<long>{}
                                    << "violation of PRIMARY or UNIQUE KEY constraint \"PK_T\" on table \"T\""
                                    << QString();
    }

    // Builds an EngineFehler by hand, so the mapping is tested without any database.
    void zuordnung()
    {
        QFETCH(QList<long>, codes);
        QFETCH(QList<long>, system);
        QFETCH(QString, englisch);
        QFETCH(QString, deutsch);
        EngineFehler f;
        // The QList values are copied into the error's own containers through assign.
        f.codes.assign(codes.begin(), codes.end());
        f.systemCodes.assign(system.begin(), system.end());
        f.text = englisch;
        const QString meldung = FehlermeldungFuer(f);
        // When no German text is expected, the message must equal the engine text exactly, without
        // a technical suffix.
        if (deutsch.isEmpty()) {
            QCOMPARE(meldung, englisch);
            return;
        }
        QVERIFY2(meldung.contains(deutsch), qPrintable(meldung));
        // The engine text must close the message, after the label 'Technische Angabe: '.
        QVERIFY2(meldung.endsWith(QStringLiteral("Technische Angabe: ") + englisch), qPrintable(meldung));
        // The German text comes first: what a box shows at a glance.
        QVERIFY2(meldung.indexOf(deutsch) < meldung.indexOf(QStringLiteral("Technische Angabe")), qPrintable(meldung));
    }

    // A real lock conflict between two attachments: German text, engine
    // text as detail, and still recognised as a lock conflict.
    void sperrkonfliktZwischenZweiVerbindungen()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pfad = dir.filePath(QStringLiteral("sperre.fdb"));
        Database a;
        // a creates the file and its table; b then attaches to it as a second connection.
        a.create(pfad, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        a.executeImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER)"));
        a.executeImmediate(QStringLiteral("INSERT INTO T VALUES (1, 0)"));
        Database b;
        b.attach(pfad, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));

        // The scope is never committed, so a's transaction, and with it the row lock, stays open
        // until the function ends.
        ScopedTransaction haelt(a);
        SqlQuery erste(a, QStringLiteral("UPDATE T SET N = 1 WHERE ID = 1"));
        erste.execute();
        SqlQuery zweite(b, QStringLiteral("UPDATE T SET N = 2 WHERE ID = 1"));
        try {
            // b runs without an explicit transaction and hits the row that a has locked.
            zweite.execute();
            QFAIL("the second attachment updated a locked row");
        } catch (const DbError &e) {
            // The German wording must not hide the kind of error: isLockConflict stays true and
            // isConnectionLost false.
            QVERIFY(e.isLockConflict());
            QVERIFY(!e.isConnectionLost());
            QVERIFY2(e.message().startsWith(QStringLiteral("Die Daten werden gerade von einem anderen Benutzer bearbeitet")),
                     qPrintable(e.message()));
            // engineText holds the engine's raw text, which must appear after the label in the
            // message.
            QVERIFY2(e.message().contains(QStringLiteral("Technische Angabe: ") + e.engineText()), qPrintable(e.message()));
            QVERIFY2(e.engineText().contains(QStringLiteral("concurrent")), qPrintable(e.engineText()));
        }
    }

    void datenbankFehlt()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Database db;
        try {
            db.attach(dir.filePath(QStringLiteral("gibtesnicht.fdb")), QStringLiteral("SYSDBA"),
                      QStringLiteral("masterkey"));
            QFAIL("a missing database was opened");
        } catch (const DbError &e) {
            // The not-found text comes first, and the file name must still appear in the message.
            QVERIFY2(e.message().startsWith(QStringLiteral("Die Datenbank wurde nicht gefunden.")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("gibtesnicht.fdb")), qPrintable(e.message()));
        }
    }
};

// Generates a main that runs the test slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestFehlertexte)
#include "tst_fehlertexte.moc"
