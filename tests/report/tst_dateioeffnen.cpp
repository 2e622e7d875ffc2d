/*
 * Checks how the program opens files and stored objects on the private desktop of DesktopUmgebung.
 * That desktop is built once in initTestCase and kept for every test, because it sets process-wide
 * environment. A launch counts when the recording script's protocol grows by exactly the opened
 * path. A refusal counts when a single error message reaches a ScriptedMessageService and, after
 * wacheAbwarten, the path never turns up in the protocol. Further tests cover the naming, content
 * and permissions of temporary object copies, the rules on which objects may be opened, and the
 * report and spreadsheet exports that end in an opened file.
 */
#include "core/assessment/abschnittauswertung.h"
#include "core/store/tabelle.h"
#include "core/platform/dateioeffnen.h"
#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"
#include "core/report/htmlbericht.h"
#include "core/report/tabellenexport.h"
#include "desktopumgebung.h"
#include "xlsxleser.h"

#include <QtTest>
#include <memory>

// Opening files through the desktop's default applications, on a private
// desktop where a recording script is the application of the test types.
class TestDateiOeffnen : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and kept for the whole case, since its folder holds every test file
    // and its environment settings must stay in force.
    std::unique_ptr<DesktopUmgebung> m_desktop;
    // Numbers the sentinel files, so each wacheAbwarten call opens a name not used before and can
    // find its own line.
    int m_wachen = 0;

    // Writes below dateien/ in the desktop folder and creates any subfolders in name. An empty
    // result means the file could not be opened. With ausfuehrbar, everyone may execute the file.
    QString datei(const QString &name, const QByteArray &inhalt = "Inhalt\n", bool ausfuehrbar = false)
    {
        const QString pfad = m_desktop->verzeichnis() + QStringLiteral("dateien/") + name;
        QDir().mkpath(QFileInfo(pfad).absolutePath());
        QFile f(pfad);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(inhalt);
        f.close();
        if (ausfuehrbar)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        return pfad;
    }

    // Opens a harmless file and waits until the recorder has seen it: every
    // launch made before has then had its chance to show up too.
    bool wacheAbwarten()
    {
        const QString wache = datei(QStringLiteral("wache-%1.fluvtest").arg(++m_wachen));
        const int vorher = int(m_desktop->protokoll().size());
        // Messages go to a local scripted service, so a failed sentinel launch shows nothing and
        // only makes the result false.
        ScriptedMessageService still;
        ScopedMessageService scope(&still);
        return DateiOeffnen(nullptr, wache) && m_desktop->warteAufProtokoll(vorher + 1)
            && m_desktop->protokoll().contains(wache);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The recorder becomes the default for these eight types. application/x-fluvleer and
        // application/x-fluvkaputt are left out, so .fluvleer has no application and .fluvkaputt
        // keeps the one that cannot start.
        m_desktop = std::make_unique<DesktopUmgebung>(
            QStringList{QStringLiteral("application/x-fluvtest"), QStringLiteral("text/html"), QStringLiteral("text/csv"),
                        DesktopUmgebung::kXlsxTyp, QStringLiteral("application/x-desktop"),
                        QStringLiteral("application/x-shellscript"), QStringLiteral("application/x-ms-dos-executable"),
                        QStringLiteral("image/svg+xml")});
        QVERIFY(m_desktop->gueltig());
    }

    void oeffnet_data()
    {
        QTest::addColumn<QString>("name");
        // Each name is a way a path could be split or quoted wrongly on its way to the
        // application.
        QTest::newRow("plain") << QStringLiteral("bild.fluvtest");
        QTest::newRow("blanks") << QStringLiteral("mit  zwei Leer zeichen.fluvtest");
        QTest::newRow("quotes") << QStringLiteral("Tom's \"Foto\".fluvtest");
        QTest::newRow("blank in folder") << QStringLiteral("Ordner mit Blank/bild.fluvtest");
        QTest::newRow("report type") << QStringLiteral("strgweb.htm");
    }

    // The application receives the path as exactly one argument.
    void oeffnet()
    {
        QFETCH(QString, name);
        const QString pfad = datei(name);
        // Only lines added after this point count, because the protocol file keeps growing over
        // the whole case.
        const int vorher = int(m_desktop->protokoll().size());
        ScriptedMessageService messages;
        ScopedMessageService scope(&messages);
        QVERIFY(DateiOeffnen(nullptr, pfad));
        QVERIFY(messages.shown().empty());
        QVERIFY(m_desktop->warteAufProtokoll(vorher + 1));
        // One new line equal to pfad shows the path arrived whole. A path split at its blanks
        // would have left several lines.
        QCOMPARE(m_desktop->protokoll().mid(vorher), QStringList{pfad});
    }

    void oeffnetNicht_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<bool>("ausfuehrbar");
        // anlegen decides whether the file is written, with inhalt and made executable when
        // ausfuehrbar. Otherwise the path stays absent, or becomes a folder when it ends in '/'.
        QTest::addColumn<bool>("anlegen");
        // %1: the path, %2: the folder of the test desktop
        QTest::addColumn<QString>("meldung");

        const QString fehlt = QStringLiteral("Die Datei %1 wurde nicht gefunden.");
        const QString keine = QStringLiteral("Für %1 ist keine Anwendung definiert.");
        // The script touches a file named after itself plus ".lief", so any run of it leaves a
        // trace right beside it.
        const QByteArray skript = "#!/bin/sh\ntouch \"$0.lief\"\n";
        QTest::newRow("missing file") << QStringLiteral("fehlt.fluvtest") << QByteArray() << false << false << fehlt;
        // An existing folder gets the same not-found message as a missing path.
        QTest::newRow("folder") << QStringLiteral("ordner.fluvtest/") << QByteArray() << false << false << fehlt;
        QTest::newRow("no application") << QStringLiteral("daten.fluvleer") << QByteArray("x\n") << false << true << keine;
        // The file is refused for being executable, even though its type opens with the recorder.
        // The next three rows refuse types that this desktop also hands to the recorder.
        QTest::newRow("executable of an opened type") << QStringLiteral("skript.fluvtest") << skript << true << true << keine;
        QTest::newRow("desktop entry") << QStringLiteral("start.desktop")
                                       << QByteArray("[Desktop Entry]\nType=Application\nExec=touch /tmp/x\n") << false
                                       << true << keine;
        QTest::newRow("shell script") << QStringLiteral("lauf.sh") << skript << false << true << keine;
        QTest::newRow("DOS program") << QStringLiteral("SETUP.EXE") << QByteArray("MZ") << false << true << keine;
        // %2 becomes the desktop folder, so the message names the full path of kaputt.sh.
        QTest::newRow("application cannot start")
            << QStringLiteral("kaputt.fluvkaputt") << QByteArray("x\n") << false << true
            << QStringLiteral("Die Anwendung %2bin/kaputt.sh kann nicht gestartet werden.");
    }

    void oeffnetNicht()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, inhalt);
        QFETCH(bool, ausfuehrbar);
        QFETCH(bool, anlegen);
        QFETCH(QString, meldung);

        QString pfad = m_desktop->verzeichnis() + QStringLiteral("dateien/") + name;
        if (anlegen)
            pfad = datei(name, inhalt, ausfuehrbar);
        else if (name.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(pfad));

        ScriptedMessageService messages;
        {
            ScopedMessageService scope(&messages);
            QVERIFY(!DateiOeffnen(nullptr, pfad));
            // Only an application that fails to start counts as associated.
            QCOMPARE(AnwendungZugeordnet(pfad), meldung.startsWith(QStringLiteral("Die Anwendung")));
        }
        // Exactly one error message must appear, with only an Abbrechen button, and with its %1
        // replaced by the path and %2 by the desktop folder.
        QCOMPARE(messages.shown().size(), std::size_t(1));
        const MessageRequest &r = messages.shown().front().request;
        QCOMPARE(r.kind, MsgKind::Fehler);
        QCOMPARE(r.buttons, std::vector<MsgButton>{MsgButton::Abbrechen});
        QCOMPARE(r.text, QString(meldung).replace(QStringLiteral("%1"), pfad).replace(QStringLiteral("%2"), m_desktop->verzeichnis()));

        // The sentinel gives any wrongly started launch time to reach the protocol. After it,
        // neither the path nor the script's .lief trace may exist.
        QVERIFY(wacheAbwarten());
        QVERIFY(!m_desktop->protokoll().contains(pfad));
        QVERIFY(!QFile::exists(pfad + QStringLiteral(".lief")));
    }

    void objektKopie_data()
    {
        QTest::addColumn<QString>("dateiname");
        QTest::addColumn<QString>("kopie");
        // The copy is named strgtempobjfile- plus the entry number, plus the extension after the
        // last dot of the last path part, with its case kept. Both '\' and '/' separate parts, so
        // a dot only in a folder gives no extension.
        QTest::newRow("windows path") << QStringLiteral("C:\\Fotos\\Wehr.JPG") << QStringLiteral("strgtempobjfile-7.JPG");
        QTest::newRow("dot in folder only") << QStringLiteral("C:\\alt.v2\\notiz") << QStringLiteral("strgtempobjfile-7");
        QTest::newRow("dot in unix folder only") << QStringLiteral("/home/a.b/notiz") << QStringLiteral("strgtempobjfile-7");
        QTest::newRow("two dots") << QStringLiteral("/daten/karte.tar.fluvtest") << QStringLiteral("strgtempobjfile-7.fluvtest");
    }

    // A stored object goes to a private, non-executable copy that replaces
    // the earlier copy of the same entry.
    void objektKopie()
    {
        QFETCH(QString, dateiname);
        QFETCH(QString, kopie);
        QString fehler;
        // A 5000-byte copy is written first, then a 6-byte one for the same entry 7. Reading back
        // exactly those 6 bytes shows the file was replaced, with no old tail left over.
        QVERIFY(!ObjektTempDateiSchreiben(QByteArray(5000, 'a'), dateiname, 7, &fehler).isEmpty());
        const QByteArray inhalt("\x00\x01neu\xff", 6);
        const QString pfad = ObjektTempDateiSchreiben(inhalt, dateiname, 7, &fehler);
        QVERIFY2(!pfad.isEmpty(), qPrintable(fehler));
        QCOMPARE(pfad, ObjektTempVerzeichnis() + kopie);
        QVERIFY(pfad.startsWith(PlatformDirs::privateTempDirectory()));
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), inhalt);
        // The mask keeps only the execute bits for anyone and read and write for others, and all
        // of them must be clear.
        QCOMPARE(f.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther | QFileDevice::ReadOther
                                    | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        // Both prefixes hold, so here the private temp folder lies inside the test desktop's
        // folder.
        QVERIFY(pfad.startsWith(m_desktop->verzeichnis()));
    }

    // A viewer still showing one entry keeps its file when the next entry of
    // the same type is opened.
    void jederEintragHatSeineKopie()
    {
        // Entries 11 and 12 share the name C:\plan.pdf, so only the entry number tells the two
        // copies apart.
        const QString erste = ObjektTempDateiSchreiben("erstes", QStringLiteral("C:\\plan.pdf"), 11);
        const QString zweite = ObjektTempDateiSchreiben("zweites", QStringLiteral("C:\\plan.pdf"), 12);
        QVERIFY(!erste.isEmpty() && !zweite.isEmpty());
        QVERIFY(erste != zweite);
        QCOMPARE(QFileInfo(erste).absolutePath(), QFileInfo(zweite).absolutePath());
        for (const auto &[pfad, inhalt] : {std::pair{erste, QByteArray("erstes")}, std::pair{zweite, QByteArray("zweites")}}) {
            QFile f(pfad);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), inhalt);
        }
    }

    void objektFreigabe_data()
    {
        QTest::addColumn<QString>("dateiname");
        QTest::addColumn<QByteArray>("inhalt");
        // Empty: may be opened; else why not.
        QTest::addColumn<QString>("grund");

        const QString frei;
        const QString programm = QStringLiteral("ein Programm");
        const QString skript = QStringLiteral("ein Skript");
        const QString paket = QStringLiteral("ein Installationspaket");
        const QByteArray jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
        const QByteArray png("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16);
        const QByteArray elf("\x7f" "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x3e\x00", 20);
        const QByteArray zip("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10);
        const QByteArray html("<!DOCTYPE html><html><script>alert(1)</script></html>");
        const QByteArray svg("<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>");
        QTest::newRow("jpg") << QStringLiteral("C:\\Fotos\\Wehr.JPG") << jpeg << frei;
        QTest::newRow("png") << QStringLiteral("/fotos/ufer.png") << png << frei;
        QTest::newRow("pdf") << QStringLiteral("gutachten.pdf") << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n") << frei;
        QTest::newRow("txt") << QStringLiteral("notiz.txt") << QByteArray("Wehr am Ufer links\n") << frei;
        // A text beginning with MZ stays allowed, unlike the DOS-program row, so those two letters
        // alone do not cause a refusal.
        QTest::newRow("text starting with MZ") << QStringLiteral("notiz.txt") << QByteArray("MZ-Messung am Wehr\n") << frei;
        // The same zip bytes are allowed as fotos.zip and refused as werkzeug.jar, so in this pair
        // the name alone decides.
        QTest::newRow("zip") << QStringLiteral("fotos.zip") << zip << frei;
        // A browser shows these and runs their scripts in its own sandbox, nothing of ours.
        QTest::newRow("html") << QStringLiteral("bericht.html") << html << frei;
        // A name without an extension is judged by its content: the HTML passes, while the deb
        // content further down is refused.
        QTest::newRow("htm without name") << QStringLiteral("C:\\web\\seite") << html << frei;
        QTest::newRow("xhtml") << QStringLiteral("seite.xhtml")
                               << QByteArray("<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"/>") << frei;
        QTest::newRow("svg with script") << QStringLiteral("karte.svg") << svg << frei;
        QTest::newRow("svg named xml") << QStringLiteral("karte.xml") << svg << frei;
        QTest::newRow("HTML application") << QStringLiteral("start.hta") << html << programm;
        QTest::newRow("jar") << QStringLiteral("werkzeug.jar") << zip << programm;
        QTest::newRow("bat") << QStringLiteral("C:\\temp\\start.bat") << QByteArray("@echo off\r\ndel *.*\r\n") << skript;
        QTest::newRow("cmd") << QStringLiteral("START.CMD") << QByteArray("@echo off\r\n") << skript;
        QTest::newRow("deb") << QStringLiteral("paket.deb") << QByteArray("!<arch>\ndebian-binary   ") << paket;
        QTest::newRow("deb without name") << QStringLiteral("paket") << QByteArray("!<arch>\ndebian-binary   ") << paket;
        QTest::newRow("msi") << QStringLiteral("setup.msi") << QByteArray("\xd0\xcf\x11\xe0") << paket;
        QTest::newRow("desktop") << QStringLiteral("start.desktop")
                                 << QByteArray("[Desktop Entry]\nType=Application\nExec=touch /tmp/x\n")
                                 << QStringLiteral("ein Desktop-Eintrag");
        // These rows refuse by content under names of ordinary document types: a desktop entry or
        // script called .txt, and programs called .jpg or .png.
        QTest::newRow("desktop entry named txt") << QStringLiteral("notiz.txt")
                                                 << QByteArray("[Desktop Entry]\nType=Application\nExec=touch /tmp/x\n")
                                                 << QStringLiteral("ein Desktop-Eintrag");
        QTest::newRow("sh") << QStringLiteral("lauf.sh") << QByteArray("#!/bin/sh\ntouch x\n") << skript;
        QTest::newRow("script named txt") << QStringLiteral("liesmich.txt") << QByteArray("#!/bin/sh\ntouch x\n") << skript;
        QTest::newRow("ELF named jpg") << QStringLiteral("foto.jpg") << elf << programm;
        QTest::newRow("DOS program named png") << QStringLiteral("foto.png")
                                               << QByteArray("MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff", 14)
                                               << programm;
    }

    // Only what runs code is refused, by name or content, and the reason is named.
    void objektFreigabe()
    {
        QFETCH(QString, dateiname);
        QFETCH(QByteArray, inhalt);
        QFETCH(QString, grund);
        QCOMPARE(ObjektSperrgrund(dateiname, inhalt), grund);
        // The yes/no check must agree with the reason: an object is allowed exactly when the
        // reason is empty.
        QCOMPARE(ObjektDarfGeoeffnetWerden(dateiname, inhalt), grund.isEmpty());
    }

    // A refused object is not opened, even where the desktop has an
    // application for its name, and the message says why.
    void gesperrtesObjektWirdNichtGeoeffnet()
    {
        const QString pfad = ObjektTempDateiSchreiben("#!/bin/sh\ntouch \"$0.lief\"\n",
                                                      QStringLiteral("D:\\x\\skript.fluvtest"), 21);
        QVERIFY(!pfad.isEmpty());
        // The test type has an application on this desktop: a plain file of it would open.
        QVERIFY(AnwendungZugeordnet(pfad));
        ScriptedMessageService messages;
        {
            ScopedMessageService scope(&messages);
            QVERIFY(!ObjektOeffnen(nullptr, pfad));
        }
        // The single message joins the path and the reason "ein Skript", the same wording the
        // refusal table uses for scripts.
        QCOMPARE(messages.shownTexts(), QStringList{pfad + QStringLiteral(" wird nicht geöffnet, weil es ein Skript ist.")});
        // As with refused plain files, the sentinel gives a wrong launch time to appear before the
        // protocol is checked.
        QVERIFY(wacheAbwarten());
        QVERIFY(!m_desktop->protokoll().contains(pfad));
    }

    void objektKopieWirdGeoeffnet_data()
    {
        QTest::addColumn<QString>("dateiname");
        QTest::addColumn<QByteArray>("inhalt");
        // These are allowed objects whose type the recorder opens, including an HTML page with a
        // script. The copies all use entry 30 but differ in extension.
        QTest::newRow("test type") << QStringLiteral("D:\\Bilder\\Ufer rechts.fluvtest") << QByteArray("Foto");
        QTest::newRow("html page") << QStringLiteral("D:\\x\\seite.htm")
                                   << QByteArray("<!DOCTYPE html><html><script>alert(1)</script></html>");
        QTest::newRow("svg drawing")
            << QStringLiteral("D:\\x\\karte.svg")
            << QByteArray("<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"><circle r=\"4\"/></svg>");
    }

    void objektKopieWirdGeoeffnet()
    {
        QFETCH(QString, dateiname);
        QFETCH(QByteArray, inhalt);
        const QString pfad = ObjektTempDateiSchreiben(inhalt, dateiname, 30);
        QVERIFY(!pfad.isEmpty());
        const int vorher = int(m_desktop->protokoll().size());
        ScriptedMessageService messages;
        ScopedMessageService scope(&messages);
        QVERIFY2(ObjektOeffnen(nullptr, pfad), qPrintable(messages.shownTexts().join(QLatin1Char('\n'))));
        QVERIFY(m_desktop->warteAufProtokoll(vorher + 1));
        // It is the copy's path, not the stored file name, that reaches the application.
        QCOMPARE(m_desktop->protokoll().mid(vorher), QStringList{pfad});
    }

    // "HTML anzeigen": the report lands beside the program and is opened.
    void berichtWirdGeoeffnet()
    {
        // An evaluation with no sections, plus just a number and a name, is enough to build and
        // open a report.
        AbschnittAuswertung auswertung({});
        BerichtDaten daten;
        daten.gewNr = QStringLiteral("2734");
        daten.gewName = QStringLiteral("Mühlenbach");
        const int vorher = int(m_desktop->protokoll().size());
        ScriptedMessageService messages;
        ScopedMessageService scope(&messages);
        QVERIFY(HtmlBerichtZeigen(daten, auswertung));
        QVERIFY(messages.shown().empty());
        // The report is written as strgweb.htm in the core library folder, and that path is what
        // the recorder receives.
        const QString erwartet = PlatformDirs::coreLibraryDirectory() + QStringLiteral("strgweb.htm");
        QVERIFY(m_desktop->warteAufProtokoll(vorher + 1));
        QCOMPARE(m_desktop->protokoll().mid(vorher), QStringList{erwartet});
        QFile f(erwartet);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray inhalt = f.readAll();
        // The report uses CRLF line ends and writes the name in Latin-1, with ü as the single byte
        // 0xFC, followed by the number.
        QVERIFY(inhalt.startsWith("<HTML>\r\n"));
        QVERIFY(inhalt.contains("M\xfc" "hlenbach 2734"));
        QVERIFY(inhalt.endsWith("</BODY>\r\n</HTML>\r\n"));
    }

    // With an application for ".xlsx" the workbook itself is opened.
    void uebersichtWirdGeoeffnet()
    {
        Tabelle uebersicht({QStringLiteral("VON"), QStringLiteral("BIS"), QStringLiteral("GESAMT")},
                           {{0, 100, 2.5}, {100, 200, 6.5}});
        Tabelle abschnitte({QStringLiteral("VONSTATION")}, {{0}, {100}});
        // The overview starts on its second record. After the export, both tables stand on record
        // 0 and the overview is not frozen.
        uebersicht.moveTo(1);
        const int vorher = int(m_desktop->protokoll().size());
        ScriptedMessageService messages;
        ScopedMessageService scope(&messages);
        QVERIFY(UebersichtNachExcel(QStringLiteral("2734"), QStringLiteral("Mühlenbach"), uebersicht, abschnitte));
        QVERIFY(messages.shown().empty());
        QVERIFY(m_desktop->warteAufProtokoll(vorher + 1));
        const QStringList neu = m_desktop->protokoll().mid(vorher);
        QCOMPARE(neu.size(), 1);
        const QString mappe = neu.front();
        // The workbook goes to the private temp folder under an .xlsx name, and no queryexport.csv
        // is left behind there.
        QVERIFY2(mappe.startsWith(PlatformDirs::privateTempDirectory()) && mappe.endsWith(QStringLiteral(".xlsx")),
                 qPrintable(mappe));
        QCOMPARE(uebersicht.recNo(), 0);
        QVERIFY(!uebersicht.frozen());
        QCOMPARE(abschnitte.recNo(), 0);
        QVERIFY(!QFile::exists(PlatformDirs::privateTempDirectory() + QStringLiteral("queryexport.csv")));

        XlsxLeser leser;
        QVERIFY2(leser.laden(mappe), qPrintable(leser.fehler()));
        QCOMPARE(leser.wert(QStringLiteral("A1")), QStringLiteral("2734 Mühlenbach"));
        // A1 carries the number and name. C5 holds 6.5, the GESAMT of the second record, read back
        // with a decimal point.
        QCOMPARE(leser.wert(QStringLiteral("C5")), QStringLiteral("6.5"));
    }
};

QTEST_MAIN(TestDateiOeffnen)
#include "tst_dateioeffnen.moc"
