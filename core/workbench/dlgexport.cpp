// strgdlg: the workbench of the session, shown modally.
#include "core/platform/fluvexport.h"
#include "core/platform/messageservice.h"
#include "core/session/sitzung.h"
#include "core/workbench/hauptfensterstart.h"

// Exported entry point. It returns 0 when there is no data module or when any exception escapes;
// for a std::exception it first shows the exception's text through the message service.
FLUV_EXPORT FluvBool FLUV_STDCALL strgdlg()
{
    try {
        if (!sitzung().dataModule)
            return 0;
        return HauptfensterAusfuehren() ? 1 : 0;
    } catch (const std::exception &e) {
        Messages::error(QString::fromUtf8(e.what()));
    } catch (...) {
    }
    return 0;
}
