// The session entry points of the core library.
#include "core/platform/fluvexport.h"
#include "core/platform/messageservice.h"
#include "core/session/sitzung.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

// The core's own application object, made only when the host has none.
void anwendungSicherstellen()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "fluv";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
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
        if (!SitzungStarten())
            prozessBeenden();
        return 1;
    } catch (const std::exception &e) {
        Messages::error(QString::fromUtf8(e.what()));
    } catch (...) {
    }
    prozessBeenden();
}

FLUV_EXPORT FluvBool FLUV_STDCALL strgdlg()
{
    try {
        if (!sitzung().dataModule)
            return 0;
        return HauptfensterZeigen() ? 1 : 0;
    } catch (const std::exception &e) {
        Messages::error(QString::fromUtf8(e.what()));
    } catch (...) {
    }
    return 0;
}

FLUV_EXPORT FluvBool FLUV_STDCALL strgstop()
{
    try {
        SitzungSchliessen();
    } catch (...) {
    }
    return 1;
}
