#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/platform/dateioeffnen.h"
#include "core/platform/hilfe.h"
#include "core/platform/platformdirs.h"
#include "core/platform/inifile.h"
#include "core/platform/messageservice.h"
#include "core/session/configlookup.h"
#include "core/session/rechte.h"
#include "core/session/programmsymbol.h"
#include "core/session/sitzung.h"
#include "core/session/ravologinform.h"
#include "core/platform/dialogausfuehrung.h"
#include "core/assessment/gsk_scale.h"
#include "core/session/usernames.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/testdatabase.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QDialog>
#include <QPointer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Entry points of the core library, declared with C linkage and called here directly.
extern "C" unsigned char strgdlg();
extern "C" unsigned char strgstop();

class TestSession : public QObject
{
    Q_OBJECT

private:
    // A failed QVERIFY inside this helper marks the test failed but returns only from the helper,
    // so the caller carries on.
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
        // The location comes from the first file that has STRGSERVER (erste.fdb). SERVER is then
        // taken from the next file (srv2).
        QTest::newRow("location first, SERVER second") << true << "-|erste.fdb" << "srv2|zweite.fdb" << "erste.fdb" << "srv2";
        // A SERVER without a location ends the search: the core file's zweite.fdb is never used.
        QTest::newRow("SERVER without location stops") << true << "srv|-" << "x|zweite.fdb" << "" << "srv";
        QTest::newRow("no data file: core file") << true << "" << "srv|kern.fdb" << "kern.fdb" << "srv";
        QTest::newRow("neither file") << true << "" << "" << "" << "";
        // Without ravo32.ini the data file is read from the windows directory itself.
        QTest::newRow("no installation file: windows dir first") << false << "srv|win.fdb" << "x|kern.fdb" << "win.fdb" << "srv";
        // A "host:" prefix is returned unchanged in the location.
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
        // The trailing slash is needed because the lookup takes directory prefixes; file names are
        // appended directly, as in win + "ravo32.ini".
        const QString win = windir.path() + QLatin1Char('/');
        // Without the installation file the data file lives in the windows directory.
        const QString data = installationFile ? datadir.path() + QLatin1Char('/') : win;
        if (installationFile)
            writeIni(win + QStringLiteral("ravo32.ini"), QStringLiteral("Configuration"), QStringLiteral("DATAPATH"), datadir.path());
        // "-" skips that key, and an empty string writes no file at all. A non-empty entry needs
        // the "|" separator.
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

    // Whatever stands in place of the configuration file, the lookup returns
    // and says what it found in which file.
    void configurationReport_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("bericht"); // "%1" is the configuration file
        QTest::newRow("complete") << "datei" << QByteArray("[RAVO]\r\nSERVER=s\r\nSTRGSERVER=strg.fdb\r\n")
                                  << "strg.fdb" << "%1: gelesen; STRGSERVER = strg.fdb.";
        // The file starts with a UTF-8 byte-order mark and holds a UTF-8 umlaut. The expected
        // "bär.fdb" shows the mark is skipped and the text is read as UTF-8.
        QTest::newRow("byte-order mark") << "datei" << QByteArray("\xEF\xBB\xBF[RAVO]\nSERVER=s\nSTRGSERVER=b\xC3\xA4r.fdb\n")
                                         << "bär.fdb" << "%1: gelesen; STRGSERVER = bär.fdb.";
        QTest::newRow("missing key") << "datei" << QByteArray("[RAVO]\r\nSERVER=s\r\n") << ""
                                     << "%1: gelesen; Schlüssel STRGSERVER fehlt in [RAVO].";
        QTest::newRow("empty value") << "datei" << QByteArray("[RAVO]\r\nSERVER=s\r\nSTRGSERVER=\r\n") << ""
                                     << "%1: gelesen; Schlüssel STRGSERVER in [RAVO] ist leer.";
        // The section is spelt with a digit zero, so [RAVO] itself is absent.
        QTest::newRow("missing section") << "datei" << QByteArray("[RAV0]\r\nSERVER=s\r\nSTRGSERVER=x.fdb\r\n") << ""
                                         << "%1: gelesen; Abschnitt [RAVO] fehlt.";
        // The FIFO has no writer; the report says it was not read at all.
        QTest::newRow("FIFO") << "fifo" << QByteArray() << ""
                              << "%1: nicht gelesen: keine gewöhnliche Datei, sondern eine Pipe (FIFO).";
        // A link to a device counts as not an ordinary file.
        QTest::newRow("link to /dev/zero") << "zero" << QByteArray() << ""
                                           << "%1: nicht gelesen: keine gewöhnliche Datei, sondern ein Gerät oder Socket.";
        // The size limit is 4 MiB: resizing to kGrenze + 1 gives 4194305 bytes, which the report
        // must name.
        QTest::newRow("huge file") << "gross" << QByteArray("[RAVO]\r\nSERVER=s\r\nSTRGSERVER=x.fdb\r\n") << ""
                                   << "%1: nicht gelesen: größer als 4 MiB (4194305 Bytes).";
        QTest::newRow("unreadable") << "gesperrt" << QByteArray("[RAVO]\r\nSERVER=s\r\nSTRGSERVER=x.fdb\r\n") << ""
                                    << "%1: nicht gelesen: keine Leseberechtigung.";
        QTest::newRow("missing file") << "keine" << QByteArray() << "" << "%1: Datei nicht vorhanden.";
    }
    void configurationReport()
    {
        QFETCH(QString, art);
        QFETCH(QByteArray, inhalt);
        QFETCH(QString, location);
        QFETCH(QString, bericht);
        QTemporaryDir windir, coredir;
        const QString win = windir.path() + QLatin1Char('/');
        const QString cfx = win + QStringLiteral("RAVODBINI.CFX");
        // The local 8-bit encoding of the path, as needed by mkfifo and access.
        const QByteArray pfad = QFile::encodeName(cfx);
        if (art == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(pfad.constData(), 0600), 0);
        } else if (art == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), cfx));
        } else if (art != QLatin1String("keine")) {
            QFile f(cfx);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(inhalt);
            f.close();
            if (art == QLatin1String("gross"))
                QVERIFY(f.resize(KleineDatei::kGrenze + 1));
            if (art == QLatin1String("gesperrt")) {
                QVERIFY(QFile::setPermissions(cfx, QFile::WriteOwner));
                // Root can still read after the permission change; the test is then skipped
                // instead of failing.
                if (::access(pfad.constData(), R_OK) == 0)
                    QSKIP("this account reads files without read permission (root)");
            }
        }
        const ConfigErgebnis result = KonfigurationSuchen(win, coredir.path() + QLatin1Char('/'));
        QCOMPARE(result.datenbank, location);
        // The report is a list of lines; the expected line must appear among them, with %1 filled
        // in with the file's path.
        QVERIFY2(result.bericht.contains(bericht.arg(cfx)), qPrintable(result.bericht.join(QLatin1Char('\n'))));
        // The installation file is named too.
        QVERIFY2(result.bericht.first() == QStringLiteral("%1RAVO32.INI: Datei nicht vorhanden.").arg(win),
                 qPrintable(result.bericht.join(QLatin1Char('\n'))));
    }

    void locationOfBareNames_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected");
        // A bare name is placed in the given directory. Paths, "host:" locations, names with a
        // backslash and the empty string are returned unchanged.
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
        // Each word starts upper case and the rest goes lower case. Hyphen, slash, space,
        // ampersand and comma all start a new word.
        QTest::newRow("umlauts and breaks") << "mÜller-lüdenscheid/abt. 3" << "Müller-Lüdenscheid/Abt. 3";
        QTest::newRow("ampersand and comma") << "MEIER&SOHN,KARL" << "Meier&Sohn,Karl";
        // The sharp s must not become two letters.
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
        // Only a single J in either case grants a right; "JA" does not.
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
        // The 64×64 icon is split into seven horizontal bands. Column 62 is sampled at the middle
        // of band k, at y = int((k − 0.5) · 64 / 7): 4 for k = 1 and 59 for k = 7.
        const QImage bild = symbol.pixmap(64, 64).toImage();
        QCOMPARE(bild.size(), QSize(64, 64));
        for (int klasse = 1; klasse <= 7; ++klasse) {
            const RgbColor c = KlassenFarbe(klasse);
            QCOMPARE(bild.pixelColor(62, int((klasse - 0.5) * 64 / 7)), QColor(c.red, c.green, c.blue));
        }
    }

    // Traces the rights of a new user across three connections. The first connection creates the
    // rights row with 'N'. After the flag alone is set directly, the user still may not edit.
    // After RechteStufeVergeben, the user may edit and write. User and password are passed as
    // variables because Verbinden takes them by reference.
    void connectCreatesAndReadsTheRightsRow()
    {
        const QString path = TestDatabase::freshCopy();
        QString user = QStringLiteral("Neu");
        QString password = QStringLiteral("x");
        // sitzung() persists between tests, so earlier rights are cleared first.
        sitzung().rechte = Rechte();
        QVERIFY(Verbinden(path, user, password));
        QVERIFY(sitzung().dataModule);
        QVERIFY(!sitzung().rechte.darfBearbeiten());
        {
            SqlQuery rows(sitzung().dataModule->datenbank(),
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
            QVERIFY(admin.Connect());
            QString fehler;
            QVERIFY2(RechteStufeVergeben(admin, QStringLiteral("neu"), RechteStufe::Bearbeiten, fehler), qPrintable(fehler));
        }
        QVERIFY(Verbinden(path, user, password));
        QVERIFY(sitzung().rechte.darfBearbeiten());
        QVERIFY(sitzung().dataModule->Schreibrecht());
        QVERIFY(!sitzung().rechte.flags[Rechte::W_GIS1]);
        // Help windows go with the session.
        const QPointer<QDialog> hilfe = Hilfe::zeigen(5);
        // QPointer turns null if the window is deleted, so the later check accepts both a deleted
        // and a hidden window.
        QVERIFY(hilfe && hilfe->isVisible());
        SitzungSchliessen();
        QVERIFY(!hilfe || !hilfe->isVisible());
        // After SitzungSchliessen, strgdlg is expected to return 0.
        QCOMPARE(strgdlg(), 0);
    }

    // Copies of stored objects live in the session's own directory and go
    // with the session; those of a process that died are removed by the next.
    void objektKopienEndenMitDerSitzung()
    {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const QByteArray vorher = qgetenv("XDG_RUNTIME_DIR");
        // The private temp directory follows XDG_RUNTIME_DIR, so the test keeps its copies inside
        // its own temporary directory.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QString basis = PlatformDirs::privateTempDirectory();
        QVERIFY(basis.startsWith(runtime.path()));
        // A pid far above any the kernel hands out stands for a process that ended.
        const QString verwaist = basis + QStringLiteral("objekte-2147483646");
        QVERIFY(QDir().mkpath(verwaist));
        QVERIFY(QFile(verwaist + QStringLiteral("/strgtempobjfile.jpg")).open(QIODevice::WriteOnly));

        QStringList kopien;
        qint64 id = 0;
        // Each copy gets its own id, 1 to 3.
        for (const QString &name : {QStringLiteral("a.jpg"), QStringLiteral("b.pdf"), QStringLiteral("c.png")})
            kopien << ObjektTempDateiSchreiben("Inhalt", name, ++id);
        const QString verzeichnis = ObjektTempVerzeichnis();
        for (const QString &kopie : kopien) {
            QVERIFY(QFile::exists(kopie));
            QVERIFY(kopie.startsWith(verzeichnis));
        }
        QVERIFY(!QFileInfo::exists(verwaist));
        struct stat st;
        QCOMPARE(stat(QFile::encodeName(verzeichnis).constData(), &st), 0);
        // Only the owner may enter the session's copy directory.
        QCOMPARE(st.st_mode & 0777, mode_t(0700));

        SitzungSchliessen();
        QVERIFY(!QFileInfo::exists(verzeichnis));
        // Nothing of this process is left beside the directory either.
        QCOMPARE(QDir(basis).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // Restores the variable for the tests that follow.
        qputenv("XDG_RUNTIME_DIR", vorher);
    }

    void unreachableDatabaseAsksAgainThreeTimes()
    {
        ScriptedMessageService service;
        ScopedMessageService scope(&service);
        // Three Ja answers would allow more retries, but exactly three questions are expected, so
        // the attempts stop there.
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
        // A failed connection must leave no data module in the session.
        QVERIFY(sitzung().dataModule == nullptr);
    }

    void sessionStartUsesConfigurationAndRememberedCredentials()
    {
        QTemporaryDir windir;
        const QString path = TestDatabase::freshCopy();
        // The configuration in FLUV_WINDIR points STRGSERVER at the fresh copy. The SERVER value
        // is the same one used by the lookup tests.
        writeIni(windir.filePath(QStringLiteral("RAVODBINI.CFX")), QStringLiteral("RAVO"), QStringLiteral("SERVER"), QStringLiteral("lokal"));
        writeIni(windir.filePath(QStringLiteral("RAVODBINI.CFX")), QStringLiteral("RAVO"), QStringLiteral("STRGSERVER"), path);
        qputenv("FLUV_WINDIR", windir.path().toUtf8());
        int logins = 0;
        // Stands in for the login form: it counts calls, fills in the credentials and accepts.
        DialogAntwort<TLoginForm> login([&](TLoginForm &form) {
            ++logins;
            form.UserEdit->setText(QStringLiteral("Dialog"));
            form.PasswortEdit->setText(QStringLiteral("geheim"));
            return int(QDialog::Accepted);
        });
        // Clearing remembered credentials and ISC_USER forces the first start to show the login
        // form.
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
        // strgstop returns 1 and must also drop the data module.
        QCOMPARE(strgstop(), 1);
        QVERIFY(sitzung().dataModule == nullptr);
    }

    void noDatabaseConfigured()
    {
        QTemporaryDir windir;
        qputenv("FLUV_WINDIR", windir.path().toUtf8());
        ScriptedMessageService service;
        ScopedMessageService scope(&service);
        // A FIFO in place of the configuration file neither blocks the start
        // nor goes unmentioned.
        const QString cfx = windir.filePath(QStringLiteral("RAVODBINI.CFX"));
        QCOMPARE(::mkfifo(QFile::encodeName(cfx).constData(), 0600), 0);
        // With the FIFO in place of the file, the start finds no database and fails.
        QVERIFY(!SitzungStarten());
        QCOMPARE(service.shownTexts().size(), 1);
        const QString text = service.shownTexts().front();
        QVERIFY2(text.startsWith(QStringLiteral("Keine Datenbank angegeben.\n\n")), qPrintable(text));
        QVERIFY2(text.contains(cfx + QStringLiteral(": nicht gelesen: keine gewöhnliche Datei, sondern eine Pipe (FIFO).")),
                 qPrintable(text));
        // The only button offered is Abbrechen.
        QCOMPARE(service.shown().front().request.buttons, std::vector<MsgButton>{MsgButton::Abbrechen});
    }
};

// QTEST_MAIN rather than the GUI-less variant, because these tests create widgets and render the
// program icon.
QTEST_MAIN(TestSession)
#include "tst_session.moc"
