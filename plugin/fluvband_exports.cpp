// Entry points of the band plug-in for the GIS host. The host calls Init
// first and DllBeenden last; everything runs on the host's UI thread. No
// exception leaves an export: failures are reported in message boxes.

#include "core/exports/gsk_exporttypes.h"
#include "core/platform/cp1252.h"
#include "core/platform/fluvexport.h"
#include "plugin/bandfilewriter.h"
#include "plugin/bandsets.h"
#include "plugin/bandsettings.h"
#include "plugin/einst.h"
#include "plugin/gewstruktur.h"
#include "plugin/proginfo.h"
#include "plugin/pluginservices.h"
#include "core/band/sectioncollector.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QWidget>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <optional>
#include <vector>

namespace {
using CoreSessionProc = FluvBool(FLUV_STDCALL *)();
using CoreHoleGewaesserProc = FluvBool(FLUV_STDCALL *)(TStrgGewaesserProc);
using CoreHoleAbschnitteProc = std::int32_t(FLUV_STDCALL *)(const char *, std::int32_t, TStrgAbschnittProc);

// All plug-in state, kept in one global object across host calls. The library handle and the
// resolved entry points are set by bindCore() and cleared by DllBeenden(). The two lists are
// created by bindCore(), destroyed by DllBeenden(), and created again on demand by the exports
// that fill them.
struct PluginState
{
    void *library = nullptr;
    CoreSessionProc strgstart = nullptr;
    CoreSessionProc strgstop = nullptr;
    CoreHoleAbschnitteProc strgHoleAbschnitte = nullptr;
    CoreHoleGewaesserProc strgHoleGewaesser = nullptr;
    // Filled by getGewaesserCount() through gewaesserEmpfangen(), and read by index in
    // getGewaesserNr().
    std::optional<QList<QByteArray>> gewaesserNummern;
    std::optional<std::vector<BandSection>> abschnitte;
    BandSettings bandSettings;
    BandSets bandSets;
    QString bandSetFile;
    // 0 means no host window is known, so dialogs open without a parent.
    WId hostWindow = 0;
};

PluginState g_plugin;

// A host without a Qt application of its own still needs one for the dialogs.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // These are static because QApplication keeps references to argc and argv for its whole life;
    // locals would dangle once this function returns.
    static int argc = 1;
    static char name[] = "fluvband";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

QWidget *hostWidget()
{
    // QWidget::find yields null when no widget of this process has that id; the dialogs then open
    // without a parent.
    return g_plugin.hostWindow ? QWidget::find(g_plugin.hostWindow) : nullptr;
}

template<typename T>
T lookUp(const char *name)
{
    // Yields null before the core is bound or after DllBeenden() has cleared the handle.
    return g_plugin.library ? reinterpret_cast<T>(dlsym(g_plugin.library, name)) : nullptr;
}

// Appends each number it receives, with a null number stored as empty, and ignores the other
// arguments. It returns 1 for every item.
FluvBool FLUV_STDCALL gewaesserEmpfangen(const char *gewNr, const char *, std::int32_t, std::int32_t, std::int32_t)
{
    if (g_plugin.gewaesserNummern)
        g_plugin.gewaesserNummern->append(QByteArray(gewNr ? gewNr : ""));
    return 1;
}

// The loader keeps its error number to itself (errno is left as it was), but
// its text ends in the system's text for that number; without one the file is
// no library this loader can use (no ELF file, another architecture, a symbol
// missing).
int loaderErrorCode(const QByteArray &loaderText)
{
    // Codes are tried from 1 upward and the first match wins. Example: a text ending in ": "
    // followed by strerror(ENOENT) yields ENOENT.
    for (int code = 1; code < 256; ++code)
        if (loaderText.endsWith(QByteArray(": ") + std::strerror(code)))
            return code;
    return ENOEXEC;
}

bool bindCore()
{
    bool outcome = true;
    const QString iniFile = InstallationIniPath();
    const QString programDirectory = ProgramDirectory();
    g_plugin.bandSetFile = iniFile;

    const QString libraryPath = programDirectory + QStringLiteral("libfluvcore.so");
    const QByteArray encodedPath = QFile::encodeName(libraryPath);
    // RTLD_NOLOAD returns the core only if it is already loaded in this process, for example by
    // the launcher, and does not load a second copy. The core is loaded fresh only when that
    // fails. Both calls count toward the dlclose() in DllBeenden().
    void *handle = dlopen(encodedPath.constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        handle = dlopen(encodedPath.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() is read right away because it returns each loader message only once.
        const char *message = dlerror();
        const QByteArray loaderText(message ? message : "");
        WarnBox(QStringLiteral("Fehler"),
                QStringLiteral("Konnte keine Verbindung herstellen:\r\nsLibrName: ") + libraryPath
                    + QStringLiteral("\r\n") + QStringLiteral("ErrorCode: ")
                    + QString::number(loaderErrorCode(loaderText)) + QStringLiteral("\r\n")
                    + QStringLiteral("Errornachricht: ") + QString::fromLocal8Bit(loaderText));
        return false;
    }
    g_plugin.library = handle;
    // Starts with empty lists for the new session.
    g_plugin.gewaesserNummern.emplace();
    g_plugin.abschnitte.emplace();

    g_plugin.strgstart = lookUp<CoreSessionProc>("strgstart");
    // strgstart runs as soon as it is found. A missing strgstart, strgHoleAbschnitte or strgstop
    // makes Init fail, but the lookups go on so that each missing entry gets its own message.
    if (g_plugin.strgstart) {
        g_plugin.strgstart();
    } else {
        ErrorBox(QStringLiteral("Fehler"),
                 QStringLiteral("Die Verbindung zur Methode proc_strgstart konnte nicht verbunden werden"));
        outcome = false;
    }
    g_plugin.strgHoleAbschnitte = lookUp<CoreHoleAbschnitteProc>("strgHoleAbschnitte");
    if (!g_plugin.strgHoleAbschnitte) {
        ErrorBox(QStringLiteral("Fehler"),
                 QStringLiteral("Die Verbindung zur Methode strgHoleAbschnitte konnte nicht verbunden werden"));
        outcome = false;
    }
    g_plugin.strgstop = lookUp<CoreSessionProc>("strgstop");
    if (!g_plugin.strgstop) {
        ErrorBox(QStringLiteral("Fehler"),
                 QStringLiteral("Die Verbindung zur Methode proc_strgstop konnte nicht verbunden werden"));
        outcome = false;
    }
    // A missing strgHoleGewaesser only raises a message and does not change the outcome;
    // getGewaesserCount() then reports 0.
    g_plugin.strgHoleGewaesser = lookUp<CoreHoleGewaesserProc>("strgHoleGewaesser");
    if (!g_plugin.strgHoleGewaesser)
        ErrorBox(QStringLiteral("Fehler"), QStringLiteral("Keine Verknüpfung zur Methode HoleGewaesser"));

    // Writing the sets straight back leaves every key in the file.
    g_plugin.bandSets.load(g_plugin.bandSetFile);
    g_plugin.bandSets.save(g_plugin.bandSetFile);
    return outcome;
}

void reportUnexpected(const char *exportName)
{
    ErrorBox(QStringLiteral("Fehler"), QStringLiteral("Unerwarteter Fehler in ") + QLatin1String(exportName));
}
}

FLUV_EXPORT std::int32_t FLUV_STDCALL Init(std::int32_t hostWindow)
{
    try {
        ensureApplication();
        // Goes through uint32 so the 32-bit handle is zero-extended instead of sign-extended; for
        // example, -1 becomes 0xFFFFFFFF, not a 64-bit all-ones value.
        g_plugin.hostWindow = WId(std::uint32_t(hostWindow));
        // The settings are reset before binding, so they are reset even when binding fails.
        g_plugin.bandSettings.resetForInit();
        if (bindCore())
            return 1;
        ErrorBox(QStringLiteral("Methode Init"), QStringLiteral("DllStarten fehlerhaft"));
    } catch (...) {
        reportUnexpected("Init");
    }
    return 0;
}

FLUV_EXPORT std::int32_t FLUV_STDCALL DllBeenden()
{
    try {
        g_plugin.gewaesserNummern.reset();
        g_plugin.abschnitte.reset();
        if (g_plugin.strgstop)
            g_plugin.strgstop();
    } catch (...) {
        reportUnexpected("DllBeenden");
    }
    // The library is closed and the pointers are cleared outside the try block, so this also
    // happens when strgstop throws. The return value is always -1.
    if (g_plugin.library)
        dlclose(g_plugin.library);
    g_plugin.library = nullptr;
    g_plugin.strgstart = nullptr;
    g_plugin.strgstop = nullptr;
    g_plugin.strgHoleAbschnitte = nullptr;
    g_plugin.strgHoleGewaesser = nullptr;
    return -1;
}

FLUV_EXPORT std::int32_t FLUV_STDCALL StarteDBSDialog()
{
    try {
        // Looked up on every call instead of being stored; before Init, lookUp() yields null and a
        // message is shown.
        const auto strgdlg = lookUp<CoreSessionProc>("strgdlg");
        if (!strgdlg) {
            ErrorBox(QStringLiteral("Fehler"), QStringLiteral("Keine Verknüpfung zur Methode proc_strgdlg"));
            return 0;
        }
        return strgdlg() != 0 ? 1 : 0;
    } catch (...) {
        reportUnexpected("StarteDBSDialog");
    }
    return 0;
}

FLUV_EXPORT std::int32_t FLUV_STDCALL ShowDialogStruktur()
{
    try {
        ensureApplication();
        TFGewStruktur dialog(hostWidget());
        dialog.oeffnen();
        dialog.exec();
        // An unconfirmed dialog leaves the settings unchanged and yields 0.
        return g_plugin.bandSettings.takeOver(dialog.state());
    } catch (...) {
        reportUnexpected("ShowDialogStruktur");
    }
    return 0;
}

FLUV_EXPORT std::int32_t FLUV_STDCALL getDataDialogStruktur(std::int32_t nr)
{
    try {
        return g_plugin.bandSettings.getDataDialogStruktur(nr);
    } catch (...) {
        reportUnexpected("getDataDialogStruktur");
    }
    return 0;
}

FLUV_EXPORT std::int32_t FLUV_STDCALL getStrukturDatenFromDataBase(const char *gewNr, const char *fileName)
{
    try {
        // With no bands chosen, no file is written and the core is not asked for sections.
        if (g_plugin.bandSettings.bandCount() == 0) {
            WarnBox(QStringLiteral("Hinweis"),
                    QStringLiteral("Die Anzahl der Bänder ist Null\r\nMethode getStrukturDatenFromDataBase"));
            return 0;
        }
        // Creates the list again if DllBeenden() has reset it.
        std::vector<BandSection> &sections = g_plugin.abschnitte ? *g_plugin.abschnitte : g_plugin.abschnitte.emplace();
        sections.clear();
        if (g_plugin.strgHoleAbschnitte) {
            SectionCollector collector(sections);
            // The core is asked for the sections of gewNr, with -1 as its second argument. The
            // sections reach the vector through the collector's callback while the collector is in
            // scope.
            g_plugin.strgHoleAbschnitte(gewNr ? gewNr : "", -1, SectionCollector::callback());
        } else {
            ErrorBox(QStringLiteral("Fehler"), QStringLiteral("Proc StrgHoleAbschnitte ist nil"));
        }
        // With no sections, the target file is not touched.
        if (sections.empty())
            return 0;
        // The host passes the file name in Windows-1252.
        const QString target = Cp1252::toUnicode(QByteArray(fileName ? fileName : ""));
        const bool written = BandFileWriter(g_plugin.bandSettings.bandCodes()).write(target, sections);
        // Cleared whether or not the write succeeded, so no sections are left over for the next
        // call.
        sections.clear();
        if (!written) {
            ErrorBox(QStringLiteral("Fehler"),
                     QStringLiteral("Die Datei konnte nicht geschrieben werden:\r\n") + target);
            return 0;
        }
        return 1;
    } catch (...) {
        // Also cleared on an exception, so a half-filled list is not kept.
        if (g_plugin.abschnitte)
            g_plugin.abschnitte->clear();
        reportUnexpected("getStrukturDatenFromDataBase");
    }
    return 0;
}

FLUV_EXPORT std::int32_t FLUV_STDCALL getGewaesserCount()
{
    try {
        QList<QByteArray> &list = g_plugin.gewaesserNummern ? *g_plugin.gewaesserNummern
                                                            : g_plugin.gewaesserNummern.emplace();
        // Rebuilt on every call, so the indexes passed to getGewaesserNr() refer to the latest
        // count.
        list.clear();
        // Without the core's entry there is nothing to list.
        if (g_plugin.strgHoleGewaesser)
            g_plugin.strgHoleGewaesser(&gewaesserEmpfangen);
        return std::int32_t(list.size());
    } catch (...) {
        reportUnexpected("getGewaesserCount");
    }
    return 0;
}

FLUV_EXPORT void FLUV_STDCALL getGewaesserNr(char **slot, std::int32_t index)
{
    if (!slot)
        return;
    try {
        QByteArray text;
        // An index out of range, or a call before any count, leaves text empty, and the slot then
        // becomes null.
        if (g_plugin.gewaesserNummern && index >= 0 && index < g_plugin.gewaesserNummern->size())
            text = g_plugin.gewaesserNummern->at(index);
        // The old value is released with free(), so *slot must be null or a string this function
        // returned earlier through strdup().
        std::free(*slot);
        *slot = text.isEmpty() ? nullptr : strdup(text.constData());
    } catch (...) {
        reportUnexpected("getGewaesserNr");
    }
}

FLUV_EXPORT void FLUV_STDCALL ExecuteDatei(const char *fileName)
{
    try {
        ensureApplication();
        // The host passes the file name in Windows-1252.
        OpenWithShell(Cp1252::toUnicode(QByteArray(fileName ? fileName : "")));
    } catch (...) {
        reportUnexpected("ExecuteDatei");
    }
}

FLUV_EXPORT void FLUV_STDCALL Einst()
{
    try {
        ensureApplication();
        // Before Init the band-set file is not fixed yet; it is the same file.
        if (g_plugin.bandSetFile.isEmpty())
            g_plugin.bandSetFile = InstallationIniPath();
        TFEinst dialog(g_plugin.bandSets, g_plugin.bandSetFile, hostWidget());
        dialog.hide();
        // The fields are filled from the band-set file before the dialog is shown, so it opens
        // with what the file holds.
        dialog.fuellen();
        dialog.exec();
    } catch (...) {
        reportUnexpected("Einst");
    }
}

FLUV_EXPORT void FLUV_STDCALL ProgInfo()
{
    try {
        ensureApplication();
        TFProgInfo dialog(hostWidget());
        dialog.hide();
        dialog.exec();
    } catch (...) {
        reportUnexpected("ProgInfo");
    }
}
