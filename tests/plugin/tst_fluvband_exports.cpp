/*
 * Drives the plug-in's exported C entry points the way a host would, in a setup where the core
 * library cannot be loaded. init writes ravo32.ini into a temporary Windows directory, with
 * Configuration/Path pointing at a second temporary directory where Init looks for libfluvcore.so.
 * cleanup calls DllBeenden, deletes whatever a test placed at the core's path and restores the
 * earlier message service. The tests check the messages and return values after a failed Init, and
 * how the other exports behave without the core.
 */
#include "core/platform/fluvexport.h"
#include "core/platform/inifile.h"
#include "core/platform/messageservice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdint>

// The entry points as the host declares them.
extern "C" {
std::int32_t FLUV_STDCALL Init(std::int32_t hostWindow);
std::int32_t FLUV_STDCALL DllBeenden();
std::int32_t FLUV_STDCALL StarteDBSDialog();
std::int32_t FLUV_STDCALL getDataDialogStruktur(std::int32_t nr);
// Strings cross as local 8-bit C strings; the tests pass them through QFile::encodeName.
std::int32_t FLUV_STDCALL getStrukturDatenFromDataBase(const char *gewNr, const char *fileName);
std::int32_t FLUV_STDCALL getGewaesserCount();
void FLUV_STDCALL getGewaesserNr(char **slot, std::int32_t index);
void FLUV_STDCALL ExecuteDatei(const char *fileName);
}

class TestFluvbandExports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void initWithoutCoreLibrary();
    void initReportsTheLoadersError_data();
    void initReportsTheLoadersError();
    void settingsAfterFailedInit();
    void noBandsNoFile();
    void gewaesserNrOutsideTheList_data();
    void gewaesserNrOutsideTheList();
    void executeDateiMissingFile();

private:
    QTemporaryDir m_windir;
    QTemporaryDir m_program;
    ScriptedMessageService m_messages;
    MessageService *m_previous = nullptr;
};

void TestFluvbandExports::init()
{
    QVERIFY(m_windir.isValid());
    QVERIFY(m_program.isValid());
    qputenv("FLUV_WINDIR", QFile::encodeName(m_windir.path() + QLatin1Char('/')));
    IniFile ini(m_windir.filePath(QStringLiteral("ravo32.ini")));
    // Path is stored without a trailing slash; the expected message below shows the core's path as
    // this directory plus "/libfluvcore.so".
    QVERIFY(ini.writeString(QStringLiteral("Configuration"), QStringLiteral("Path"), m_program.path()));
    m_messages.clear();
    m_previous = MessageService::install(&m_messages);
}

void TestFluvbandExports::cleanup()
{
    // DllBeenden runs after every test, so the next Init starts from an unloaded state.
    DllBeenden();
    const QString corePath = m_program.filePath(QStringLiteral("libfluvcore.so"));
    QFile::remove(corePath);
    // The "a folder" row puts a directory at this path, which QFile::remove does not delete.
    QDir(corePath).removeRecursively();
    MessageService::install(m_previous);
}

void TestFluvbandExports::initWithoutCoreLibrary()
{
    QCOMPARE(Init(0), 0);
    const auto &shown = m_messages.shown();
    // Two messages in this order: the loader's warning, then Init's own error.
    QCOMPARE(shown.size(), std::size_t(2));

    const MessageRequest &warning = shown[0].request;
    QCOMPARE(warning.kind, MsgKind::Warnung);
    QCOMPARE(warning.caption, QStringLiteral("Fehler"));
    const QString prefix = QStringLiteral("Konnte keine Verbindung herstellen:\r\nsLibrName: ") + m_program.path()
                           + QStringLiteral("/libfluvcore.so\r\nErrorCode: ");
    QVERIFY2(warning.text.startsWith(prefix), qPrintable(warning.text));
    QVERIFY2(warning.text.contains(QStringLiteral("\r\nErrornachricht: ")), qPrintable(warning.text));

    QCOMPARE(shown[1].request.kind, MsgKind::Fehler);
    QCOMPARE(shown[1].request.caption, QStringLiteral("Methode Init"));
    QCOMPARE(shown[1].request.text, QStringLiteral("DllStarten fehlerhaft"));

    // Nothing further happens without the core: no band sets are written.
    QVERIFY(!IniFile(m_windir.filePath(QStringLiteral("ravo32.ini"))).hasKey(QStringLiteral("Bezeichnung"),
                                                                           QStringLiteral("Nr1")));
    // After a failed Init, DllBeenden returns -1.
    QCOMPARE(DllBeenden(), -1);
}

void TestFluvbandExports::initReportsTheLoadersError_data()
{
    QTest::addColumn<QString>("core");    // what lies at the core's place ("" nothing)
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("named");   // the file the loader's text names
    // Expected errno for each case: a missing file gives ENOENT, a text or empty file gives
    // ENOEXEC, a directory gives EISDIR. A missing dependency gives ENOENT, with the message
    // naming FLUV_MISSING_LIBRARY_NAME instead of the core.
    QTest::newRow("no file") << "" << ENOENT << "libfluvcore.so";
    QTest::newRow("a text file") << "text" << ENOEXEC << "libfluvcore.so";
    QTest::newRow("an empty file") << "empty" << ENOEXEC << "libfluvcore.so";
    QTest::newRow("a folder") << "folder" << EISDIR << "libfluvcore.so";
    QTest::newRow("a library it needs is missing") << "needs" << ENOENT << FLUV_MISSING_LIBRARY_NAME;
}

void TestFluvbandExports::initReportsTheLoadersError()
{
    QFETCH(QString, core);
    QFETCH(int, code);
    QFETCH(QString, named);
    const QString corePath = m_program.filePath(QStringLiteral("libfluvcore.so"));
    if (core == QLatin1String("text")) {
        QFile file(corePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Configuration]\nPath=/opt/fluv\n");
    } else if (core == QLatin1String("empty")) {
        QFile file(corePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (core == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(corePath));
    } else if (core == QLatin1String("needs")) {
        // Copies the file given by FLUV_NEEDS_MISSING_LIBRARY into the core's place, so loading
        // reaches that file but fails on the library it needs.
        QVERIFY(QFile::copy(QStringLiteral(FLUV_NEEDS_MISSING_LIBRARY), corePath));
    }

    QCOMPARE(Init(0), 0);
    QVERIFY(!m_messages.shown().empty());
    const QString text = m_messages.shown()[0].request.text;
    // The message splits on CRLF into exactly four lines: the heading, the core's path, the errno
    // and the loader's text.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("Konnte keine Verbindung herstellen:"));
    QCOMPARE(lines[1], QStringLiteral("sLibrName: ") + corePath);
    QCOMPARE(lines[2], QStringLiteral("ErrorCode: ") + QString::number(code));
    QVERIFY2(lines[3].startsWith(QStringLiteral("Errornachricht: ")), qPrintable(text));
    // The loader's own words, naming the file that failed.
    QVERIFY2(lines[3].contains(named), qPrintable(text));
}

void TestFluvbandExports::settingsAfterFailedInit()
{
    Init(0);
    m_messages.clear();
    // These settings need no core: 1 gives 30, 2 gives 50 and 4 gives 0, with no message.
    // StarteDBSDialog, in contrast, returns 0 and reports the missing link to proc_strgdlg.
    QCOMPARE(getDataDialogStruktur(1), 30);
    QCOMPARE(getDataDialogStruktur(2), 50);
    QCOMPARE(getDataDialogStruktur(4), 0);
    QVERIFY(m_messages.shown().empty());
    QCOMPARE(StarteDBSDialog(), 0);
    QCOMPARE(m_messages.shownTexts(), QStringList{QStringLiteral("Keine Verknüpfung zur Methode proc_strgdlg")});
}

void TestFluvbandExports::noBandsNoFile()
{
    Init(0);
    m_messages.clear();
    const QByteArray file = QFile::encodeName(m_windir.filePath(QStringLiteral("band.txt")));
    // With no bands, the call returns 0, records one warning and creates no file.
    QCOMPARE(getStrukturDatenFromDataBase("G1", file.constData()), 0);
    QCOMPARE(m_messages.shown().size(), std::size_t(1));
    QCOMPARE(m_messages.shown()[0].request.kind, MsgKind::Warnung);
    QCOMPARE(m_messages.shown()[0].request.caption, QStringLiteral("Hinweis"));
    QCOMPARE(m_messages.shown()[0].request.text,
             QStringLiteral("Die Anzahl der Bänder ist Null\r\nMethode getStrukturDatenFromDataBase"));
    QVERIFY(!QFile::exists(QString::fromLocal8Bit(file)));
}

void TestFluvbandExports::gewaesserNrOutsideTheList_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    // The count is 0 after a failed Init, so index 0 already equals the count and lies outside the
    // list, like -1 and 1000.
    QTest::newRow("count") << 0;
    QTest::newRow("far beyond") << 1000;
}

void TestFluvbandExports::gewaesserNrOutsideTheList()
{
    QFETCH(int, index);
    Init(0);
    QCOMPARE(getGewaesserCount(), 0);
    // The slot starts out non-null, so the check shows that getGewaesserNr overwrote it with null.
    char *slot = strdup("alt");
    getGewaesserNr(&slot, index);
    QCOMPARE(slot, nullptr);
}

void TestFluvbandExports::executeDateiMissingFile()
{
    Init(0);
    m_messages.clear();
    const QString missing = m_windir.filePath(QStringLiteral("gibtesnicht.pdf"));
    // The expected message puts the path between two fixed lines separated by CRLF.
    ExecuteDatei(QFile::encodeName(missing).constData());
    QCOMPARE(m_messages.shown().size(), std::size_t(1));
    QCOMPARE(m_messages.shown()[0].request.caption, QStringLiteral("Fehler"));
    QCOMPARE(m_messages.shown()[0].request.text,
             QStringLiteral("Fehler beim Aufruf der Datei/des Programms\r\n") + missing
                 + QStringLiteral("\r\nDas Programm existiert nicht"));
}

QTEST_MAIN(TestFluvbandExports)
#include "tst_fluvband_exports.moc"
