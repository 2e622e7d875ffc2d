// The band plug-in as a GIS host uses it: the shared library loaded at run
// time, the real core beside it, a demo database on the embedded engine, and
// the modal dialogs operated through their widgets.
#include "core/exports/gsk_exporttypes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstddef>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <functional>
#include <vector>

namespace {
using InitProc = std::int32_t(FLUV_STDCALL *)(std::int32_t);
using IntProc = std::int32_t(FLUV_STDCALL *)();
using IntOfIntProc = std::int32_t(FLUV_STDCALL *)(std::int32_t);
using DatenProc = std::int32_t(FLUV_STDCALL *)(const char *, const char *);
using NrProc = void(FLUV_STDCALL *)(char **, std::int32_t);
using VoidProc = void(FLUV_STDCALL *)();
using CoreHoleGewaesser = FluvBool(FLUV_STDCALL *)(TStrgGewaesserProc);
using CoreHoleAbschnitte = std::int32_t(FLUV_STDCALL *)(const char *, std::int32_t, TStrgAbschnittProc);

struct GewaesserInfo
{
    QByteArray nummer;
    int abschnitte = 0;
};
// Filled by gewaesserMerken during coreGewaesser, which clears it first, so it holds only the
// latest listing from the core.
std::vector<GewaesserInfo> g_gewaesser;
// Filled by abschnittMerken during coreAbschnitte, which clears it first; the records are stored
// by value.
std::vector<typGsgkAbschnittWerte> g_abschnitte;

// Callback for the core's strgHoleGewaesser: keeps the number and the count in the last argument,
// ignores the other arguments, and returns 1 for each entry.
FluvBool FLUV_STDCALL gewaesserMerken(const char *nr, const char *, std::int32_t, std::int32_t, std::int32_t anzahl)
{
    g_gewaesser.push_back({QByteArray(nr), anzahl});
    return 1;
}

// Callback for the core's strgHoleAbschnitte: appends each section record to g_abschnitte and
// returns 1.
FluvBool FLUV_STDCALL abschnittMerken(typGsgkAbschnittWerte werte)
{
    g_abschnitte.push_back(werte);
    return 1;
}

// Operates the modal windows the libraries open: each step waits for a
// window with its title and acts on it; message boxes are noted and closed.
class ModalPilot : public QObject
{
public:
    // One scripted reaction: the action runs on the first modal window whose title equals title,
    // once the required number of boxes has been noted.
    struct Step
    {
        QString title;
        std::function<void(QWidget *)> action;
        int afterBoxes = 0; // runs only once this many boxes were closed
    };

    // The 10 ms timer fires inside the nested event loop of any modal exec in this thread, so the
    // pilot keeps working while a library call blocks in its dialog.
    ModalPilot()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start(10);
    }

    void expect(const QString &title, std::function<void(QWidget *)> action, int afterBoxes = 0)
    {
        m_steps.push_back({title, action, afterBoxes});
    }
    bool allDone() const { return m_steps.empty(); }
    // One entry per message box seen, as "title: text", in the order the boxes appeared.
    QStringList boxes;

private:
    // Message boxes are handled before any step is checked and need no step. Only the front step
    // is ever tried, so steps run strictly in the order they were queued.
    void tick()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // m_handled keeps a window that is still closing after its click from being handled twice.
        // The QPointer turns null once that widget is deleted.
        if (!modal || modal == m_handled)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->windowTitle() + QStringLiteral(": ") + box->text();
            m_handled = box;
            // The click is queued, not direct, so the box's exec loop processes it after tick
            // returns.
            QMetaObject::invokeMethod(box->buttons().value(0), "click", Qt::QueuedConnection);
            return;
        }
        // A step whose title does not match, or whose box count has not been reached, just waits
        // for a later tick.
        if (m_steps.empty() || modal->windowTitle() != m_steps.front().title
            || boxes.size() < m_steps.front().afterBoxes)
            return;
        // The step is copied before pop_front, because a reference to the front element would
        // dangle once it is popped.
        const Step step = m_steps.front();
        m_steps.pop_front();
        // m_handled is set before the action runs, so ticks that happen while the action is still
        // pending skip this window.
        m_handled = modal;
        step.action(modal);
    }

    QTimer m_timer;
    std::deque<Step> m_steps;
    QPointer<QWidget> m_handled;
};

// The queued click lands after the current handler returns, inside the dialog's exec loop. A null
// button fails the test, and QVERIFY returns early.
void clickLater(QAbstractButton *button)
{
    QVERIFY(button);
    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
}

// Searches recursively by object name and yields nullptr when no child has that name.
template<typename T>
T *child(QWidget *parent, const QString &name)
{
    return parent->findChild<T *>(name);
}

// Chooses preset n (or, for n = 8, the first entries of the left list) and
// confirms the band dialog.
void chooseBands(QWidget *dialog, int preset, int userEntries)
{
    // The colon in the prefix keeps preset 1 from also matching radio texts that start "1"
    // followed by another digit.
    const QString prefix = QString::number(preset) + QLatin1Char(':');
    for (QRadioButton *radio : dialog->findChildren<QRadioButton *>())
        if (radio->text().startsWith(prefix))
            radio->click();
    // Each round selects row 0 and moves it to the right, so the user list takes the left list's
    // entries from the top. The "user list of four" row relies on this.
    if (preset >= 8) {
        auto *list1 = child<QListWidget>(dialog, QStringLiteral("List1"));
        for (int i = 0; i < userEntries; ++i) {
            list1->setCurrentRow(0);
            child<QToolButton>(dialog, QStringLiteral("BnRechts"))->click();
        }
    }
    clickLater(child<QPushButton>(dialog, QStringLiteral("BnOk")));
}

// Returns an empty list on any deviation from CRLF layout, and the size checks of the callers then
// fail. Example: "3\r\n7\r\n" splits into "3\r", "7\r", ""; the empty last piece is dropped, and
// chopping the CR gives "3" and "7".
QList<QByteArray> fileLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    // CRLF throughout: the last line ends the file, every line ends in CR.
    if (lines.isEmpty() || !lines.takeLast().isEmpty())
        return {};
    for (QByteArray &line : lines) {
        if (!line.endsWith('\r'))
            return {};
        line.chop(1);
    }
    return lines;
}
}

// The slots run in declaration order and share the plug-in's state. cancelKeepsTheSettings leaves
// preset 5 for everyWaterBodyGetsItsFile, and dllBeendenReleasesTheCore must come last.
class TestFluvbandHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void initBindsTheCore();
    void waterBodiesOfTheDemo();
    void bandFileOfChosenBands_data();
    void bandFileOfChosenBands();
    void cancelKeepsTheSettings();
    void everyWaterBodyGetsItsFile();
    void settingsDialogRefusesEmptyBezeichnung();
    void programInformation();
    void dllBeendenReleasesTheCore();

private:
    // Looks up an export of the plug-in. A missing name gives a null pointer, and calling that
    // crashes the test instead of failing it.
    template<typename T>
    T entry(const char *name)
    {
        return reinterpret_cast<T>(dlsym(m_plugin, name));
    }
    void coreGewaesser();
    void coreAbschnitte(const QByteArray &gewNr);
    // Picks the water body with the fewest sections (the first one on ties), which keeps the band
    // file short. g_gewaesser must not be empty.
    const GewaesserInfo &kleinstesGewaesser() const;

    // Holds the win directory, the demo database and every band file written; it is removed
    // together with the test object.
    QTemporaryDir m_dir;
    QString m_windir;
    void *m_plugin = nullptr;
    // Set only by initBindsTheCore through RTLD_NOLOAD, which takes its own reference on the core
    // that the plug-in loaded.
    void *m_core = nullptr;
    // Shown host window; its window id is handed to Init.
    QWidget m_host;
};

void TestFluvbandHost::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The trailing slash lets file names such as RAVO32.INI be appended directly.
    m_windir = m_dir.filePath(QStringLiteral("win")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(m_windir));
    // The environment is set before the plug-in is loaded or initialised, so Init and the database
    // tool see these values.
    qputenv("FLUV_WINDIR", QFile::encodeName(m_windir));
    qputenv("ISC_USER", "SYSDBA");
    qputenv("ISC_PASSWORD", "masterkey");

    const QString tool = qEnvironmentVariable("FLUVDB_TOOL");
    QVERIFY2(QFileInfo(tool).isExecutable(), "FLUVDB_TOOL names the database tool");
    const QString database = m_dir.filePath(QStringLiteral("x.fdb"));
    // The demo database is created first and configured afterwards. Each run must exit normally
    // with code 0, and on failure its standard error becomes the failure message.
    for (const QStringList &arguments : {QStringList{"create", database, "--demo"}, QStringList{"configure", database}}) {
        QProcess process;
        process.start(tool, arguments);
        QVERIFY(process.waitForFinished(-1));
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 process.readAllStandardError().constData());
    }

    const QByteArray library = qgetenv("FLUVBAND_LIBRARY");
    // RTLD_NOW resolves every symbol at load time, so unresolved references fail here rather than
    // at the first call.
    m_plugin = dlopen(library.constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(m_plugin, dlerror());
    m_host.setWindowTitle(QStringLiteral("GIS"));
    m_host.show();
}

void TestFluvbandHost::cleanupTestCase()
{
    // The core handle is released before the plug-in's handle.
    if (m_core)
        dlclose(m_core);
    if (m_plugin)
        dlclose(m_plugin);
}

// Lists the water bodies through the core directly, giving a reference that does not depend on the
// plug-in's own lists.
void TestFluvbandHost::coreGewaesser()
{
    g_gewaesser.clear();
    QVERIFY(m_core);
    const auto holeGewaesser = reinterpret_cast<CoreHoleGewaesser>(dlsym(m_core, "strgHoleGewaesser"));
    QVERIFY(holeGewaesser);
    holeGewaesser(&gewaesserMerken);
}

void TestFluvbandHost::coreAbschnitte(const QByteArray &gewNr)
{
    g_abschnitte.clear();
    QVERIFY(m_core);
    const auto holeAbschnitte = reinterpret_cast<CoreHoleAbschnitte>(dlsym(m_core, "strgHoleAbschnitte"));
    QVERIFY(holeAbschnitte);
    holeAbschnitte(gewNr.constData(), -1, &abschnittMerken);
}

// Ties are resolved in favour of the first entry, because min_element keeps the first minimum.
const GewaesserInfo &TestFluvbandHost::kleinstesGewaesser() const
{
    return *std::min_element(g_gewaesser.begin(), g_gewaesser.end(),
                             [](const auto &a, const auto &b) { return a.abschnitte < b.abschnitte; });
}

void TestFluvbandHost::initBindsTheCore()
{
    ModalPilot pilot;
    // Init receives the host window id truncated to 32 bits. It must return 1 without showing any
    // message box.
    QCOMPARE(entry<InitProc>("Init")(std::int32_t(m_host.winId())), 1);
    QCOMPARE(pilot.boxes, QStringList());

    // The plug-in took the core from its own directory, where the host finds it too.
    const QString corePath = QFileInfo(qEnvironmentVariable("FLUVBAND_LIBRARY")).absolutePath()
                             + QStringLiteral("/libfluvcore.so");
    // RTLD_NOLOAD returns a handle only if the library is already loaded, so a non-null handle
    // proves that Init loaded the core from the plug-in's directory.
    m_core = dlopen(QFile::encodeName(corePath).constData(), RTLD_NOW | RTLD_NOLOAD);
    QVERIFY2(m_core, "Init loaded the core");

    // The band sets went into the configuration file the tool wrote.
    QFile ini(m_windir + QStringLiteral("RAVO32.INI"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray content = ini.readAll();
    QVERIFY(content.contains("DATAPATH="));
    QVERIFY(content.contains("[Kommentar]"));
    QVERIFY(content.contains("Nr8=STRG8_"));
    // Only the upper-case file name may exist.
    QVERIFY(!QFile::exists(m_windir + QStringLiteral("ravo32.ini")));

    const auto getData = entry<IntOfIntProc>("getDataDialogStruktur");
    // These are the values expected straight after Init, before any dialog has run.
    QCOMPARE(getData(1), 30);
    QCOMPARE(getData(2), 50);
    QCOMPARE(getData(4), 0);
}

void TestFluvbandHost::waterBodiesOfTheDemo()
{
    // The five demo numbers in the order the plug-in lists them. An index equal to the count, or
    // -1, yields a null slot.
    const QList<QByteArray> demo = {"27146", "2734'1", "583412", "58342", "5836"};
    QCOMPARE(entry<IntProc>("getGewaesserCount")(), std::int32_t(demo.size()));
    const auto getNr = entry<NrProc>("getGewaesserNr");
    char *slot = nullptr;
    for (int i = 0; i < demo.size(); ++i) {
        getNr(&slot, i);
        QVERIFY(slot);
        QCOMPARE(QByteArray(slot), demo[i]);
    }
    getNr(&slot, int(demo.size()));
    QCOMPARE(slot, nullptr);
    getNr(&slot, -1);
    QCOMPARE(slot, nullptr);

    coreGewaesser();
    QCOMPARE(int(g_gewaesser.size()), int(demo.size()));
}

// The rows give, per preset, the expected position, axis flag and label for each band, in file
// order.
void TestFluvbandHost::bandFileOfChosenBands_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("userEntries");
    QTest::addColumn<int>("axisFlag");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QList<QByteArray>>("labels");

    QTest::newRow("preset 5") << 5 << 0 << 1 << QList<int>{2, 1, 0, -1, -2}
                              << QList<QByteArray>{"Gewaesserumfeld Links", "Ufer Links", "Mittelwert Sohle",
                                                   "Ufer Rechts", "Gewaesserumfeld Rechts"};
    QTest::newRow("preset 4") << 4 << 0 << 0 << QList<int>{1, 0, -1}
                              << QList<QByteArray>{"Mittelwert Sohle", "Mittelwert Ufer",
                                                   "Mittelwert Land (Gew\xe4sserumfeld)"};
    QTest::newRow("user list of four")
        << 8 << 4 << 1 << QList<int>{2, 1, -1, -2}
        << QList<QByteArray>{"Mittelwert Gesamt", "Mittelwert Links", "Mittelwert Rechts", "Mittelwert Sohle"};
}

// Expected file layout: the section count s on the first line, then for each section von and bis,
// then for each of the n bands its position, value and label. That makes 1 + s*(2 + 3n) lines; for
// example s = 3 and n = 5 gives 1 + 3*17 = 52.
void TestFluvbandHost::bandFileOfChosenBands()
{
    QFETCH(int, preset);
    QFETCH(int, userEntries);
    QFETCH(int, axisFlag);
    QFETCH(QList<int>, positions);
    QFETCH(QList<QByteArray>, labels);

    ModalPilot pilot;
    pilot.expect(QStringLiteral("Anlegen einer Gewässerstruktur"),
                 [&](QWidget *dialog) { chooseBands(dialog, preset, userEntries); });
    const int n = int(positions.size());
    // ShowDialogStruktur returns the number of bands chosen.
    QCOMPARE(entry<IntProc>("ShowDialogStruktur")(), n);
    QVERIFY(pilot.allDone());
    const auto getData = entry<IntOfIntProc>("getDataDialogStruktur");
    QCOMPARE(getData(1), 10);
    QCOMPARE(getData(2), 30);
    QCOMPARE(getData(3), preset);
    QCOMPARE(getData(4), axisFlag);

    coreGewaesser();
    const GewaesserInfo gewaesser = kleinstesGewaesser();
    const QString fileName = m_dir.filePath(QStringLiteral("band.txt"));
    QCOMPARE(entry<DatenProc>("getStrukturDatenFromDataBase")(gewaesser.nummer.constData(),
                                                             QFile::encodeName(fileName).constData()),
             1);
    QCOMPARE(pilot.boxes, QStringList());

    coreAbschnitte(gewaesser.nummer);
    QVERIFY(!g_abschnitte.empty());
    const QList<QByteArray> lines = fileLines(fileName);
    const int s = int(g_abschnitte.size());
    QCOMPARE(int(lines.size()), 1 + s * (2 + 3 * n));
    QCOMPARE(lines[0], QByteArray::number(s));
    int line = 1;
    for (const typGsgkAbschnittWerte &abschnitt : g_abschnitte) {
        QCOMPARE(lines[line++], QByteArray::number(abschnitt.vonStation));
        QCOMPARE(lines[line++], QByteArray::number(abschnitt.bisStation));
        // Copied out of the packed record: its values are not aligned.
        double w[typGsgkAbschnittWerte::anzahlWerte];
        std::memcpy(w, reinterpret_cast<const char *>(&abschnitt) + offsetof(typGsgkAbschnittWerte, werte), sizeof w);
        // Values 19, 9, 4, 10, 20 as the core delivers them: UMFELDLINKS,
        // mean of QUERPROFIL and HP5L, of LAUFENTW, SOHLE and LAENGSPROFIL, ...
        const QList<double> fuenf = {w[0], (w[5] + w[1]) / 2, (w[2] + w[3] + w[4]) / 3, (w[5] + w[6]) / 2, w[7]};
        for (int i = 0; i < n; ++i) {
            QCOMPARE(lines[line++], QByteArray::number(positions[i]));
            const QByteArray value = lines[line++];
            // Value lines start with three spaces, are at least 10 characters long and have a
            // point fourth from the end. For example, 2.5 becomes "   " + "  2.500".
            QVERIFY2(value.startsWith("   ") && value.size() >= 10 && value.mid(value.size() - 4, 1) == ".",
                     value.constData());
            // Only preset 5 is checked value by value, against the five averages taken from the
            // core's record.
            if (preset == 5)
                QCOMPARE(value, QByteArray("   ") + QString::asprintf("%7.3f", fuenf[i]).toLatin1());
            QCOMPARE(lines[line++], labels[i]);
        }
    }
}

// The first run confirms preset 5. The second chooses preset 2 and cancels, returns 0, and leaves
// indices 3 and 4 as the first run set them.
void TestFluvbandHost::cancelKeepsTheSettings()
{
    ModalPilot pilot;
    pilot.expect(QStringLiteral("Anlegen einer Gewässerstruktur"), [](QWidget *dialog) { chooseBands(dialog, 5, 0); });
    QCOMPARE(entry<IntProc>("ShowDialogStruktur")(), 5);
    pilot.expect(QStringLiteral("Anlegen einer Gewässerstruktur"), [](QWidget *dialog) {
        for (QRadioButton *radio : dialog->findChildren<QRadioButton *>())
            if (radio->text().startsWith(QLatin1String("2:")))
                radio->click();
        clickLater(child<QPushButton>(dialog, QStringLiteral("BnAbruch")));
    });
    QCOMPARE(entry<IntProc>("ShowDialogStruktur")(), 0);
    QVERIFY(pilot.allDone());
    const auto getData = entry<IntOfIntProc>("getDataDialogStruktur");
    QCOMPARE(getData(3), 5);
    QCOMPARE(getData(4), 1);
}

void TestFluvbandHost::everyWaterBodyGetsItsFile()
{
    // Preset 5 from the previous case is still in force.
    const auto getNr = entry<NrProc>("getGewaesserNr");
    const auto daten = entry<DatenProc>("getStrukturDatenFromDataBase");
    const int count = entry<IntProc>("getGewaesserCount")();
    coreGewaesser();
    QCOMPARE(count, int(g_gewaesser.size()));
    char *slot = nullptr;
    // Matching the plug-in's index i with g_gewaesser[i] requires that the plug-in and the core
    // list the water bodies in the same order.
    for (int i = 0; i < count; ++i) {
        getNr(&slot, i);
        const QString fileName = m_dir.filePath(QStringLiteral("alle%1.txt").arg(i));
        QCOMPARE(daten(slot, QFile::encodeName(fileName).constData()), 1);
        // The file holds the current sections, as the core lists them.
        coreAbschnitte(g_gewaesser[i].nummer);
        QVERIFY(!g_abschnitte.empty());
        const int s = int(g_abschnitte.size());
        const QList<QByteArray> lines = fileLines(fileName);
        // The factor 5 is the band count of preset 5.
        QCOMPARE(int(lines.size()), 1 + s * (2 + 3 * 5));
        QCOMPARE(lines.value(0), QByteArray::number(s));
        QCOMPARE(lines.value(1), QByteArray::number(g_abschnitte.front().vonStation));
    }
    getNr(&slot, -1);

    // An unknown water body writes nothing and says nothing.
    ModalPilot pilot;
    const QString none = m_dir.filePath(QStringLiteral("keins.txt"));
    QCOMPARE(daten("gibt es nicht", QFile::encodeName(none).constData()), 0);
    QVERIFY(!QFile::exists(none));
    QCOMPARE(pilot.boxes, QStringList());
}

void TestFluvbandHost::settingsDialogRefusesEmptyBezeichnung()
{
    // The INI is read before the dialog runs and compared byte for byte afterwards, which proves
    // that the cancelled dialog wrote nothing.
    const QString iniFile = m_windir + QStringLiteral("RAVO32.INI");
    QFile ini(iniFile);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray before = ini.readAll();
    ini.close();

    ModalPilot pilot;
    pilot.expect(QStringLiteral("Einstellungen"), [](QWidget *dialog) {
        child<QLineEdit>(dialog, QStringLiteral("EBez6"))->clear();
        clickLater(child<QPushButton>(dialog, QStringLiteral("BnOkay")));
    });
    // After the warning the dialog is still open, on the page of set 6.
    QString page;
    QString focus;
    // Both steps wait for the same title. The afterBoxes of 1 lets this one run only after the
    // warning box has been noted and closed, when the dialog is active again.
    pilot.expect(
        QStringLiteral("Einstellungen"),
        [&](QWidget *dialog) {
            const auto *tabs = child<QTabWidget>(dialog, QStringLiteral("MainTab"));
            page = tabs->tabText(tabs->currentIndex());
            focus = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
            clickLater(child<QPushButton>(dialog, QStringLiteral("BnAbbruch")));
        },
        1);
    // Einst returns only after the second step has clicked BnAbbruch.
    entry<VoidProc>("Einst")();
    QVERIFY(pilot.allDone());
    QCOMPARE(pilot.boxes, QStringList{QStringLiteral("Hinweis: Bitte einen Wert in die Bezeichnung eingeben")});
    QCOMPARE(page, QStringLiteral("Auswahl 5- 8"));
    QCOMPARE(focus, QStringLiteral("EBez6"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), before);
}

void TestFluvbandHost::programInformation()
{
    ModalPilot pilot;
    QString programm;
    pilot.expect(QStringLiteral("Info zur Gewässerstrukturgüte"), [&](QWidget *dialog) {
        // Records whether the info dialog contains a child object named Grid2.
        programm = dialog->findChild<QObject *>(QStringLiteral("Grid2")) ? QStringLiteral("Grid2") : QString();
        clickLater(child<QPushButton>(dialog, QStringLiteral("BnOkay")));
    });
    entry<VoidProc>("ProgInfo")();
    QVERIFY(pilot.allDone());
    QCOMPARE(programm, QStringLiteral("Grid2"));
    QCOMPARE(pilot.boxes, QStringList());
}

void TestFluvbandHost::dllBeendenReleasesTheCore()
{
    // After DllBeenden returns -1, the count drops to 0 and getGewaesserNr gives a null slot, with
    // no message box shown.
    QCOMPARE(entry<IntProc>("DllBeenden")(), -1);
    // Lists and core entries are gone: nothing to list, no call into the core.
    ModalPilot pilot;
    QCOMPARE(entry<IntProc>("getGewaesserCount")(), 0);
    char *slot = nullptr;
    entry<NrProc>("getGewaesserNr")(&slot, 0);
    QCOMPARE(slot, nullptr);
    QCOMPARE(pilot.boxes, QStringList());
}

QTEST_MAIN(TestFluvbandHost)
#include "tst_fluvband_host.moc"
