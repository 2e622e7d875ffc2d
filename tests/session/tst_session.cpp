#include "core/platform/hilfe.h"
#include "core/platform/inifile.h"
#include "core/platform/messageservice.h"
#include "core/session/configlookup.h"
#include "core/session/rechte.h"
#include "core/session/programmsymbol.h"
#include "core/session/sitzung.h"
#include "core/assessment/gsk_scale.h"
#include "core/session/usernames.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/testdatabase.h"

#include <QTemporaryDir>
#include <QDialog>
#include <QPointer>
#include <QtTest>

extern "C" unsigned char strgdlg();
extern "C" unsigned char strgstop();

class TestSession : public QObject
{
    Q_OBJECT

private:
    static void writeIni(const QString &file, const QString &section, const QString &key, const QString &value)
    {
        QVERIFY(IniFile(file).writeString(section, key, value));
    }

private Q_SLOTS:
    void configurationLookup_data()
    {
        // Each file: "SERVER|STRGSERVER" ("-" = key absent); DATAPATH names the data directory.
        QTest::addColumn<bool>("installationFile");
        QTest::addColumn<QString>("dataFile");
        QTest::addColumn<QString>("coreFile");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("server");
        QTest::newRow("data file complete") << true << "srv|daten.fdb" << "x|kern.fdb" << "daten.fdb" << "srv";
        QTest::newRow("location first, SERVER second") << true << "-|erste.fdb" << "srv2|zweite.fdb" << "erste.fdb" << "srv2";
        QTest::newRow("SERVER without location stops") << true << "srv|-" << "x|zweite.fdb" << "" << "srv";
        QTest::newRow("no data file: core file") << true << "" << "srv|kern.fdb" << "kern.fdb" << "srv";
        QTest::newRow("neither file") << true << "" << "" << "" << "";
        QTest::newRow("no installation file: windows dir first") << false << "srv|win.fdb" << "x|kern.fdb" << "win.fdb" << "srv";
        QTest::newRow("server prefix kept") << true << "s|host:/data/strg.fdb" << "" << "host:/data/strg.fdb" << "s";
    }
    void configurationLookup()
    {
        QFETCH(bool, installationFile);
        QFETCH(QString, dataFile);
        QFETCH(QString, coreFile);
        QFETCH(QString, location);
        QFETCH(QString, server);
        QTemporaryDir windir, datadir, coredir;
        const QString win = windir.path() + QLatin1Char('/');
        // Without the installation file the data file lives in the windows directory.
        const QString data = installationFile ? datadir.path() + QLatin1Char('/') : win;
        if (installationFile)
            writeIni(win + QStringLiteral("ravo32.ini"), QStringLiteral("Configuration"), QStringLiteral("DATAPATH"), datadir.path());
        auto writeCfx = [](const QString &dir, const QString &entries) {
            if (entries.isEmpty())
                return;
            const QStringList parts = entries.split(QLatin1Char('|'));
            if (parts[0] != QLatin1String("-"))
                writeIni(dir + QStringLiteral("RAVODBINI.CFX"), QStringLiteral("RAVO"), QStringLiteral("SERVER"), parts[0]);
            if (parts[1] != QLatin1String("-"))
                writeIni(dir + QStringLiteral("RAVODBINI.CFX"), QStringLiteral("RAVO"), QStringLiteral("STRGSERVER"), parts[1]);
        };
        writeCfx(data, dataFile);
        writeCfx(coredir.path() + QLatin1Char('/'), coreFile);
        const ConfigErgebnis result = KonfigurationSuchen(win, coredir.path() + QLatin1Char('/'));
        QCOMPARE(result.datenbank, location);
        QCOMPARE(result.server, server);
    }

    void locationOfBareNames_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare name") << "strg.gdb" << "/opt/fluv/strg.gdb";
        QTest::newRow("path") << "/data/strg.fdb" << "/data/strg.fdb";
        QTest::newRow("server") << "host:d:\\data\\strg.gdb" << "host:d:\\data\\strg.gdb";
        QTest::newRow("backslash") << "data\\strg.gdb" << "data\\strg.gdb";
        QTest::newRow("empty") << "" << "";
    }
    void locationOfBareNames()
    {
        QFETCH(QString, location);
        QFETCH(QString, expected);
        QCOMPARE(DatenbankOrt(location, QStringLiteral("/opt/fluv/")), expected);
    }

    void userNameNormalisation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("umlauts and breaks") << "mÜller-lüdenscheid/abt. 3" << "Müller-Lüdenscheid/Abt. 3";
        QTest::newRow("ampersand and comma") << "MEIER&SOHN,KARL" << "Meier&Sohn,Karl";
        QTest::newRow("sharp s stays one letter") << "straße" << "Straße";
        QTest::newRow("sysdba") << "SYSDBA" << "Sysdba";
        QTest::newRow("empty") << "" << "";
    }
    void userNameNormalisation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalised);
        QCOMPARE(BenutzernameNormalisieren(typed), normalised);
    }

    void rightsValues_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("granted");
        QTest::newRow("J") << QVariant(QStringLiteral("J")) << true;
        QTest::newRow("j") << QVariant(QStringLiteral("j")) << true;
        QTest::newRow("JA") << QVariant(QStringLiteral("JA")) << false;
        QTest::newRow("N") << QVariant(QStringLiteral("N")) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("null") << QVariant() << false;
    }
    void rightsValues()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, granted);
        QCOMPARE(Rechte::gewaehrt(stored), granted);
    }

    void programIconShowsTheSevenClasses()
    {
        const QIcon symbol = Programmsymbol();
        QVERIFY(!symbol.isNull());
        const QImage bild = symbol.pixmap(64, 64).toImage();
        QCOMPARE(bild.size(), QSize(64, 64));
        for (int klasse = 1; klasse <= 7; ++klasse) {
            const RgbColor c = KlassenFarbe(klasse);
            QCOMPARE(bild.pixelColor(62, int((klasse - 0.5) * 64 / 7)), QColor(c.red, c.green, c.blue));
        }
    }

    void connectCreatesAndReadsTheRightsRow()
    {
        const QString path = TestDatabase::freshCopy();
        QString user = QStringLiteral("Neu");
        QString password = QStringLiteral("x");
        sitzung().rechte = Rechte();
        QVERIFY(Verbinden(path, user, password));
        QVERIFY(sitzung().dataModule);
        QVERIFY(!sitzung().rechte.darfBearbeiten());
        {
            SqlQuery rows(sitzung().dataModule->RAVODB_Database,
                          QStringLiteral("SELECT W_GEWRECHTE, W_GIS1 FROM RECHTE WHERE NAME = 'Neu'"));
            DataSet r = rows.open();
            QCOMPARE(r.recordCount(), 1);
            QCOMPARE(r.value(0, 0).toString(), QStringLiteral("N"));
        }
        QVERIFY(!sitzung().dataModule->Schreibrecht());
        {
            // The flag alone: the server still refuses writing, so the session stays read-only.
            Database admin;
            admin.attach(path, TestDatabase::user(), TestDatabase::password());
            admin.executeImmediate(QStringLiteral("UPDATE RECHTE SET W_GEWRECHTE = 'j', W_GIS1 = 'JA' WHERE NAME = 'Neu'"));
        }
        QVERIFY(Verbinden(path, user, password));
        QVERIFY(!sitzung().rechte.darfBearbeiten());
        {
            // Only the administrator gives rights: role and flag together.
            TRAVODB_DataModule admin;
            admin.DatabaseName = path;
            admin.UserName = TestDatabase::user();
            admin.Password = TestDatabase::password();
            admin.Connect();
            QString fehler;
            QVERIFY2(RechteStufeVergeben(admin, QStringLiteral("neu"), RechteStufe::Bearbeiten, fehler), qPrintable(fehler));
        }
        QVERIFY(Verbinden(path, user, password));
        QVERIFY(sitzung().rechte.darfBearbeiten());
        QVERIFY(sitzung().dataModule->Schreibrecht());
        QVERIFY(!sitzung().rechte.flags[Rechte::W_GIS1]);
        // Help windows go with the session.
        const QPointer<QDialog> hilfe = Hilfe::zeigen(5);
        QVERIFY(hilfe && hilfe->isVisible());
        SitzungSchliessen();
        QVERIFY(!hilfe || !hilfe->isVisible());
        QCOMPARE(strgdlg(), 0);
    }

    void unreachableDatabaseAsksAgainThreeTimes()
    {
        ScriptedMessageService service;
        ScopedMessageService scope(&service);
        for (int i = 0; i < 3; ++i)
            service.addAnswer(MsgButton::Ja);
        QString user = QStringLiteral("Tester");
        QString password = QStringLiteral("x");
        QVERIFY(!Verbinden(TestDatabase::workDirectory() + QStringLiteral("fehlt.fdb"), user, password));
        QCOMPARE(service.shown().size(), size_t(3));
        const MessageRequest &q = service.shown().front().request;
        QCOMPARE(q.caption, QStringLiteral("Fehler"));
        QVERIFY(q.text.startsWith(QStringLiteral("Benutzer Tester\rFehler beim Verbindungsaufbau\r")));
        QVERIFY(q.text.endsWith(QStringLiteral("\rerneut versuchen?")));
        QVERIFY(sitzung().dataModule == nullptr);
    }

    void sessionStartUsesConfigurationAndRememberedCredentials()
    {
        QTemporaryDir windir;
        const QString path = TestDatabase::freshCopy();
        writeIni(windir.filePath(QStringLiteral("RAVODBINI.CFX")), QStringLiteral("RAVO"), QStringLiteral("SERVER"), QStringLiteral("lokal"));
        writeIni(windir.filePath(QStringLiteral("RAVODBINI.CFX")), QStringLiteral("RAVO"), QStringLiteral("STRGSERVER"), path);
        qputenv("FLUV_WINDIR", windir.path().toUtf8());
        int logins = 0;
        setLoginDialogFunktion([&](QString &u, QString &p) {
            ++logins;
            u = QStringLiteral("Dialog");
            p = QStringLiteral("geheim");
            return true;
        });
        sitzung().benutzer.clear();
        sitzung().passwort.clear();
        qunsetenv("ISC_USER");
        QVERIFY(SitzungStarten());
        QCOMPARE(logins, 1);
        QCOMPARE(sitzung().datenbank, path);
        // A second start rebuilds the connection without asking again.
        QVERIFY(SitzungStarten());
        QCOMPARE(logins, 1);
        QCOMPARE(sitzung().benutzer, QStringLiteral("Dialog"));
        QCOMPARE(strgstop(), 1);
        QVERIFY(sitzung().dataModule == nullptr);
        setLoginDialogFunktion({});
    }

    void noDatabaseConfigured()
    {
        QTemporaryDir windir;
        qputenv("FLUV_WINDIR", windir.path().toUtf8());
        ScriptedMessageService service;
        ScopedMessageService scope(&service);
        QVERIFY(!SitzungStarten());
        QCOMPARE(service.shownTexts(), QStringList{QStringLiteral("Keine Datenbank angegeben.")});
        QCOMPARE(service.shown().front().request.buttons, std::vector<MsgButton>{MsgButton::Abbrechen});
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
