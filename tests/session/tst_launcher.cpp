/*
 * Tests a launcher binary by running a fresh copy of it in a temporary directory, with or without
 * a core library beside it. The core logs each entry point it receives to FLUV_CALL_LOG, and the
 * test compares that log and the exit code.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestLauncher : public QObject
{
    Q_OBJECT

private:
    // Runs a copy of the launcher from a directory holding only the given core.
    int run(const QString &core, QString *calls)
    {
        QTemporaryDir dir;
        const QString launcher = dir.filePath(QStringLiteral("fluvstart"));
        QFile::copy(qEnvironmentVariable("FLUV_LAUNCHER"), launcher);
        // Owner read, write and execute are set so the copy can be started.
        QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!core.isEmpty())
            QFile::copy(core, dir.filePath(QStringLiteral("libfluvcore.so")));
        const QString log = dir.filePath(QStringLiteral("calls.txt"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FLUV_CALL_LOG"), log);
        // Dropped so the process finds no library path from the test's own environment.
        env.remove(QStringLiteral("LD_LIBRARY_PATH"));
        p.setProcessEnvironment(env);
        p.start(launcher, {});
        p.waitForFinished(30000);
        QFile f(log);
        if (f.open(QIODevice::ReadOnly))
            *calls = QString::fromUtf8(f.readAll());
        // A crash or kill yields -1, which no test expects.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private Q_SLOTS:
    void withoutCoreLibraryExitsZero()
    {
        QString calls;
        QCOMPARE(run(QString(), &calls), 0);
        QVERIFY(calls.isEmpty());
    }

    void coreWithoutStrgdlgGetsStartAndStopOnly()
    {
        QString calls;
        QCOMPARE(run(qEnvironmentVariable("FLUV_CORE_OHNE_DLG"), &calls), 0);
        QCOMPARE(calls, QStringLiteral("strgstart\nstrgstop\n"));
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
