/*
 * Exported C functions that pass the core library path and the program directory to a caller as
 * UTF-8. Each returned pointer stays valid until that function is called again.
 */
#include "core/platform/fluvexport.h"
#include "core/platform/platformdirs.h"

#include <QByteArray>

FLUV_EXPORT const char *fluvProbeCoreLibraryPath()
{
    static QByteArray path;
    path = PlatformDirs::coreLibraryPath().toUtf8();
    return path.constData();
}

FLUV_EXPORT const char *fluvProbeProgramDirectory()
{
    static QByteArray path;
    path = PlatformDirs::programDirectory().toUtf8();
    return path.constData();
}
