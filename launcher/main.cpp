// fluvstart: runs one session of the core library and always exits with 0.
#include <dlfcn.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

namespace {
using SessionCall = unsigned char (*)();

// The core beside the launcher comes first, then the usual search order. The
// launcher's own directory is named explicitly rather than left to its
// RUNPATH: a preloaded library that wraps dlopen (sanitizers, profilers)
// would search with its own RUNPATH instead.
void *coreLaden()
{
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string pfad(exe, std::size_t(n));
        pfad.erase(pfad.find_last_of('/') + 1);
        pfad += "libfluvcore.so";
        if (access(pfad.c_str(), F_OK) == 0)
            return dlopen(pfad.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return dlopen("libfluvcore.so", RTLD_NOW | RTLD_LOCAL);
}
} // namespace

int main()
{
    if (void *core = coreLaden()) {
        for (const char *name : {"strgstart", "strgdlg", "strgstop"}) {
            if (auto call = reinterpret_cast<SessionCall>(dlsym(core, name)))
                call();
        }
        dlclose(core);
    }
    return 0;
}
