// A core library without strgdlg: records which entry points the launcher called.
#include <cstdio>
#include <cstdlib>

static void merken(const char *name)
{
    if (const char *file = std::getenv("FLUV_CALL_LOG")) {
        if (FILE *f = std::fopen(file, "a")) {
            std::fprintf(f, "%s\n", name);
            std::fclose(f);
        }
    }
}

extern "C" __attribute__((visibility("default"))) unsigned char strgstart() { merken("strgstart"); return 1; }
extern "C" __attribute__((visibility("default"))) unsigned char strgstop() { merken("strgstop"); return 1; }
