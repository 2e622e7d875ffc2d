/*
 * Loads a band plug-in library with dlopen and calls its exported entry points by name. starten
 * loads the library and calls Init. The dialog and data methods look up their entry on each call
 * and return 0, an empty list or false when it is missing. beenden calls DllBeenden once Init has
 * been reached and then unloads the library. Water-body names come from a core library already
 * loaded in the process, collected through a callback into a file-level map.
 */
#include "tools/bandmap/bandhost.h"

#include "core/exports/gsk_exporttypes.h"
#include "core/platform/cp1252.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>
#include <map>

namespace {
using InitProc = std::int32_t(FLUV_STDCALL *)(std::int32_t);
using IntProc = std::int32_t(FLUV_STDCALL *)();
using IntOfIntProc = std::int32_t(FLUV_STDCALL *)(std::int32_t);
using DatenProc = std::int32_t(FLUV_STDCALL *)(const char *, const char *);
using NrProc = void(FLUV_STDCALL *)(char **, std::int32_t);
using CoreHoleGewaesser = FluvBool(FLUV_STDCALL *)(TStrgGewaesserProc);

// Points to the map of the running gewaesser() call only while the core's callback runs; at any
// other time nameMerken stores nothing.
std::map<QByteArray, QByteArray> *g_namen = nullptr;

// Stores each name under its number, a null name as empty; a repeated number overwrites the
// earlier name.
FluvBool FLUV_STDCALL nameMerken(const char *nr, const char *name, std::int32_t, std::int32_t, std::int32_t)
{
    if (g_namen && nr)
        (*g_namen)[QByteArray(nr)] = QByteArray(name ? name : "");
    return 1;
}
}

BandHost::~BandHost()
{
    beenden();
}

void *BandHost::symbol(const char *name) const
{
    // Without a loaded plug-in every lookup yields null, so each caller falls back to its
    // missing-entry result.
    return m_plugin ? dlsym(m_plugin, name) : nullptr;
}

bool BandHost::starten(const QString &pluginPath, QWidget *hostWindow)
{
    // RTLD_NOW resolves all symbols at load time, so an unresolved dependency fails here;
    // RTLD_LOCAL keeps the plug-in's symbols out of the global lookup.
    m_plugin = dlopen(QFile::encodeName(pluginPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_plugin) {
        const char *message = dlerror();
        m_fehler = QStringLiteral("Plug-in nicht geladen: ") + QString::fromLocal8Bit(message ? message : "");
        return false;
    }
    const auto init = reinterpret_cast<InitProc>(symbol("Init"));
    if (!init) {
        m_fehler = QStringLiteral("Das Plug-in hat keinen Eintrag Init");
        return false;
    }
    // The plug-in counts as started before Init returns, so beenden calls DllBeenden even when
    // Init returned something other than 1.
    m_gestartet = true;
    if (init(hostWindow ? std::int32_t(hostWindow->winId()) : 0) != 1) {
        m_fehler = QStringLiteral("Init des Plug-ins fehlgeschlagen");
        return false;
    }
    return true;
}

int BandHost::bandDialog()
{
    const auto show = reinterpret_cast<IntProc>(symbol("ShowDialogStruktur"));
    return show ? show() : 0;
}

int BandHost::bandDialogMitVoreinstellung(int preset)
{
    const QString prefix = QString::number(preset) + QLatin1Char(':');
    bool gewaehlt = false;
    QTimer pilot;
    // While the plug-in's dialog runs its own modal loop, this fires every 10 ms. Each message box
    // is recorded once, marked by a property, and closed with its first button. The structure
    // dialog gets, only once, every radio button whose text starts with the prefix clicked, then
    // OK; for preset 2 the prefix is "2:".
    QObject::connect(&pilot, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (!box->property("fluvbandmapGesehen").toBool()) {
                box->setProperty("fluvbandmapGesehen", true);
                m_meldungen << box->windowTitle() + QStringLiteral(": ") + box->text();
                // The click is queued so the box closes after this timer handler has returned.
                QMetaObject::invokeMethod(box->buttons().value(0), "click", Qt::QueuedConnection);
            }
            return;
        }
        if (gewaehlt || modal->windowTitle() != QStringLiteral("Anlegen einer Gewässerstruktur"))
            return;
        gewaehlt = true;
        for (QRadioButton *radio : modal->findChildren<QRadioButton *>())
            if (radio->text().startsWith(prefix))
                radio->click();
        QMetaObject::invokeMethod(modal->findChild<QPushButton *>(QStringLiteral("BnOk")), "click",
                                  Qt::QueuedConnection);
    });
    pilot.start(10);
    return bandDialog();
}

int BandHost::einstellung(int nr) const
{
    const auto get = reinterpret_cast<IntOfIntProc>(symbol("getDataDialogStruktur"));
    return get ? get(nr) : 0;
}

QList<BandHost::Gewaesser> BandHost::gewaesser()
{
    const auto count = reinterpret_cast<IntProc>(symbol("getGewaesserCount"));
    const auto getNr = reinterpret_cast<NrProc>(symbol("getGewaesserNr"));
    if (!count || !getNr)
        return {};

    // The names come from the core the plug-in loaded, as a GIS host would
    // take them from its own water-body layer.
    std::map<QByteArray, QByteArray> namen;
    // RTLD_NOLOAD returns a handle only when the core is already loaded and never loads it;
    // dlclose then drops the extra reference.
    if (void *core = dlopen("libfluvcore.so", RTLD_NOW | RTLD_NOLOAD)) {
        if (const auto hole = reinterpret_cast<CoreHoleGewaesser>(dlsym(core, "strgHoleGewaesser"))) {
            g_namen = &namen;
            hole(&nameMerken);
            g_namen = nullptr;
        }
        dlclose(core);
    }

    QList<Gewaesser> result;
    const int n = count();
    char *slot = nullptr;
    for (int i = 0; i < n; ++i) {
        getNr(&slot, i);
        const QByteArray nummer(slot ? slot : "");
        // A number the core did not report gets an empty name, because operator[] inserts an empty
        // entry.
        result << Gewaesser{Cp1252::toUnicode(nummer), Cp1252::toUnicode(namen[nummer])};
    }
    getNr(&slot, -1);
    return result;
}

bool BandHost::bandDatei(const QString &gewNr, const QString &fileName)
{
    const auto daten = reinterpret_cast<DatenProc>(symbol("getStrukturDatenFromDataBase"));
    // The number and path are passed as Windows-1252 bytes; only a return value of 1 counts as
    // success.
    return daten
           && daten(Cp1252::fromUnicode(gewNr).constData(), Cp1252::fromUnicode(fileName).constData()) == 1;
}

void BandHost::beenden()
{
    if (m_gestartet) {
        if (const auto ende = reinterpret_cast<IntProc>(symbol("DllBeenden")))
            ende();
        m_gestartet = false;
    }
    if (m_plugin)
        dlclose(m_plugin);
    // The handle is reset to null, so a second beenden, for example from the destructor, does not
    // unload the library again.
    m_plugin = nullptr;
}
