// fluvstart: runs one session of the core library and always exits with 0.
#include <dlfcn.h>

#include <initializer_list>

namespace {
using SessionCall = unsigned char (*)();
}

int main()
{
    // Found by name through the launcher's RUNPATH ($ORIGIN) and the usual search order.
    void *core = dlopen("libfluvcore.so", RTLD_NOW | RTLD_LOCAL);
    if (core) {
        for (const char *name : {"strgstart", "strgdlg", "strgstop"}) {
            if (auto call = reinterpret_cast<SessionCall>(dlsym(core, name)))
                call();
        }
        dlclose(core);
    }
    return 0;
}
