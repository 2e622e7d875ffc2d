// Logging in to a real Firebird server on loopback; the session's standard
// dialogs as the login finds them.
#include "core/platform/inifile.h"
#include "tests/support/loopbackserver.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestServerLogin : public QObject
{
    Q_OBJECT

private:
    // Stands in as the windows directory of every probe run. As a member it lives for the whole
    // test case, so the configuration written once stays available.
    QTemporaryDir m_windir;

    // Starts the probe from FLUV_SESSIONPROBE with the credentials in ISC_USER and ISC_PASSWORD
    // and the answer list in FLUV_ANSWERS. It returns the non-empty stdout lines, or only
    // "TIMEOUT" after 120 s. exitCode becomes -1 on a crash.
    QStringList runProbe(const QString &user, const QString &password, const QString &answers, int *exitCode = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The trailing slash is kept because the session joins this directory with file names.
        env.insert(QStringLiteral("FLUV_WINDIR"), m_windir.path() + QLatin1Char('/'));
        env.insert(QStringLiteral("ISC_USER"), user);
        env.insert(QStringLiteral("ISC_PASSWORD"), password);
        env.insert(QStringLiteral("FLUV_ANSWERS"), answers);
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("FLUV_SESSIONPROBE"), {});
        if (!p.waitForFinished(120000))
            return {QStringLiteral("TIMEOUT")};
        if (exitCode)
            *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Failing here in initTestCase skips every test of the class.
        QVERIFY2(!LoopbackServer::password().isEmpty(), "the Firebird server is not installed");
        // The server reaches the security database; any database location works
        // for the login check, so point at one the server can create.
        IniFile(m_windir.filePath(QStringLiteral("RAVODBINI.CFX")))
            .writeString(QStringLiteral("RAVO"), QStringLiteral("STRGSERVER"),
                         QStringLiteral("127.0.0.1:/tmp/fluv-no-such-database.fdb"));
        // The second write adds SERVER to the same section of the same file.
        IniFile(m_windir.filePath(QStringLiteral("RAVODBINI.CFX")))
            .writeString(QStringLiteral("RAVO"), QStringLiteral("SERVER"), QStringLiteral("127.0.0.1"));
    }

    void wrongPasswordAsksThreeTimesThenFails()
    {
        int exitCode = -1;
        // Three "Ja" answers allow every retry, so exactly three questions should appear before
        // the final failure.
        const QStringList lines = runProbe(QStringLiteral("SYSDBA"), QStringLiteral("falsch"), QStringLiteral("Ja,Ja,Ja"), &exitCode);
        // The probe still exits with 0 although the login fails.
        QCOMPARE(exitCode, 0);
        QStringList questions;
        for (const QString &l : lines)
            if (l.contains(QLatin1String("erneut versuchen?")))
                questions << l;
        QCOMPARE(questions.size(), 3);
        for (const QString &q : questions) {
            // The user appears normalised ("SYSDBA" becomes "Sysdba"), and the CR line breaks
            // arrive as literal "\r" from the probe.
            QVERIFY2(q.startsWith(QStringLiteral("MSG|Fehler|Benutzer Sysdba\\rFehler beim Verbindungsaufbau\\r")), qPrintable(q));
            QVERIFY2(q.endsWith(QStringLiteral("|&Ja,&Nein")), qPrintable(q));
        }
        QVERIFY(lines.contains(QStringLiteral("MSG|Fehler|Login fehlgeschlagen.|Abbrechen")));
        // The process ended inside the start: the probe never got control back.
        QVERIFY(!lines.contains(QStringLiteral("STARTED")));
    }

    void answeringNoEndsTheAttemptsAtOnce()
    {
        int exitCode = -1;
        // A single "Nein" must end the attempts after the first question.
        const QStringList lines = runProbe(QStringLiteral("SYSDBA"), QStringLiteral("falsch"), QStringLiteral("Nein"), &exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(lines.filter(QStringLiteral("erneut versuchen?")).size(), 1);
        QVERIFY(lines.contains(QStringLiteral("MSG|Fehler|Login fehlgeschlagen.|Abbrechen")));
    }

    // Qt's own dialogs and buttons are German too: the file dialog once
    // offered "Look in", "File name" and "Cancel".
    void standardDialogsSpeakGerman_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("text");
        QTest::newRow("file dialog: directory") << "lookInLabel" << "Suchen in:";
        QTest::newRow("file dialog: file name") << "fileNameLabel" << "Datei&name:";
        QTest::newRow("file dialog: file type") << "fileTypeLabel" << "Dateien des Typs:";
        QTest::newRow("file dialog: cancel") << "fileDialogCancel" << "Abbrechen";
        QTest::newRow("button: cancel") << "Cancel" << "Abbrechen";
        QTest::newRow("button: yes") << "Yes" << "&Ja";
        QTest::newRow("button: no") << "No" << "&Nein";
        QTest::newRow("button: close") << "Close" << "Schlie\u00dfen";
    }
    void standardDialogsSpeakGerman()
    {
        QFETCH(QString, element);
        QFETCH(QString, text);
        // No login in the environment: the session asks for one.
        if (m_dialogTexte.isEmpty())
            m_dialogTexte = runProbe(QString(), QString(), QString()).filter(QStringLiteral("TEXT|"));
        // On failure, every TEXT line received is printed.
        QVERIFY2(m_dialogTexte.contains(QStringLiteral("TEXT|%1|%2").arg(element, text)),
                 qPrintable(m_dialogTexte.join(QLatin1Char('\n'))));
    }

private:
    QStringList m_dialogTexte;
};

// The test itself needs no GUI; the dialogs are built inside the probe process.
QTEST_GUILESS_MAIN(TestServerLogin)
#include "tst_serverlogin.moc"
