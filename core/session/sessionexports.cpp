// The session entry points of the core library.
#include "core/platform/fluvexport.h"
#include "core/platform/hilfe.h"
#include "core/platform/messageservice.h"
#include "core/platform/qtuebersetzung.h"
#include "core/platform/schriften.h"
#include "core/session/programmsymbol.h"
#include "core/session/sitzung.h"

#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <cstdlib>

namespace {

// The core's own application object, made only when the host has none.
// Then the process is the core's own: a termination signal ends its session,
// and Qt's standard dialogs speak the program's German (a host keeps the
// language it chose).
void anwendungSicherstellen()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "fluv";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    BeendenBeiSignalEinrichten();
    QtUebersetzungLaden();
}

// Every window of the core shows the program's icon, also in a host's application.
void symbolSetzen()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QApplication::setWindowIcon(Programmsymbol());
        SchriftenEinrichten();
    }
}

// Numbers and dates follow the user's regional settings; a system without
// any (the C locale) gets the German ones the program's texts are written in.
void gebietsschemaSetzen()
{
    if (QLocale::system().name() == QLatin1String("C"))
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

[[noreturn]] void prozessBeenden()
{
    SitzungSchliessen();
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

FLUV_EXPORT FluvBool FLUV_STDCALL strgstart()
{
    try {
        anwendungSicherstellen();
        symbolSetzen();
        gebietsschemaSetzen();
        if (!SitzungStarten())
            prozessBeenden();
        return 1;
    } catch (const std::exception &e) {
        Messages::error(QString::fromUtf8(e.what()));
    } catch (...) {
    }
    prozessBeenden();
}

FLUV_EXPORT FluvBool FLUV_STDCALL strgstop()
{
    try {
        Hilfe::schliessen();
        SitzungSchliessen();
    } catch (...) {
    }
    return 1;
}
