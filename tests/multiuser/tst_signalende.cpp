// The launcher ends its session on SIGTERM and SIGINT: the window closes
// without a question, the connection is detached and the process exits with 0.
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/platform/inifile.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/testdatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Starts the launcher named by FLUV_LAUNCHER once per signal row against a prepared database. It
// then checks the exit code, the server's attachment list and the runtime directory.
class TestSignalende : public QObject
{
    Q_OBJECT

private:
    LoopbackServer m_server;
    QString m_location;

    // Attachments of the given process, as the server lists them.
    int anbindungenVon(qint64 pid)
    {
        // A fresh connection is opened on each call. The filter on the launcher's pid keeps this
        // connection out of the count.
        Database db;
        db.attach(m_location, LoopbackServer::user(), LoopbackServer::password());
        SqlQuery q(db, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = :PID"));
        q.setParam(QStringLiteral("PID"), pid);
        return q.open().value(0, 0).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        m_location = m_server.location(QStringLiteral("signal.fdb"));
        {
            Database db;
            TestDatabase::createWithCatalogue(db, m_location, LoopbackServer::user(), LoopbackServer::password());
        }
        // The block above has closed the creating connection before the data module connects and
        // fills in demo data.
        TRAVODB_DataModule dm;
        TestDatabase::connect(dm, m_location, LoopbackServer::user(), LoopbackServer::password());
        DemoDaten::gewaesserErzeugen(dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 5, 100}, 3);
    }

    void signalBeendetDieSitzung_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void signalBeendetDieSitzung()
    {
        QFETCH(int, signal);
        // windir holds the profile that the launcher finds through FLUV_WINDIR. runtime serves as
        // XDG_RUNTIME_DIR and is checked at the end to be empty under fluv.
        QTemporaryDir windir, runtime;
        QVERIFY(windir.isValid() && runtime.isValid());
        QVERIFY(IniFile(windir.filePath(QStringLiteral("RAVODBINI.CFX")))
                    .writeString(QStringLiteral("RAVO"), QStringLiteral("STRGSERVER"), m_location));
        QProcess fluv;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FLUV_WINDIR"), windir.path() + QLatin1Char('/'));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("ISC_USER"), LoopbackServer::user());
        env.insert(QStringLiteral("ISC_PASSWORD"), LoopbackServer::password());
        // The offscreen platform lets the window open without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        fluv.setProcessEnvironment(env);
        fluv.setProcessChannelMode(QProcess::ForwardedChannels);
        fluv.start(qEnvironmentVariable("FLUV_LAUNCHER"), {});
        QVERIFY(fluv.waitForStarted());
        const qint64 pid = fluv.processId();
        // The session is up once its attachment shows.
        QVERIFY(QTest::qWaitFor([&] { return anbindungenVon(pid) > 0 || fluv.state() == QProcess::NotRunning; }, 60000));
        QCOMPARE(fluv.state(), QProcess::Running);

        // ::kill returns 0 once the signal has been delivered.
        QCOMPARE(::kill(pid_t(pid), signal), 0);
        QVERIFY2(fluv.waitForFinished(60000), "the session did not end on the signal");
        QCOMPARE(fluv.exitStatus(), QProcess::NormalExit);
        QCOMPARE(fluv.exitCode(), 0);
        // The pid is reused after exit: the server must list no attachment from that process.
        QCOMPARE(anbindungenVon(pid), 0);
        // No copy of a stored object is left behind.
        QCOMPARE(QDir(runtime.path() + QStringLiteral("/fluv")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSignalende)
#include "tst_signalende.moc"
