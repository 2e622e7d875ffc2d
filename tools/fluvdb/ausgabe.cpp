#include "tools/fluvdb/ausgabe.h"

#include <cstdio>

namespace FluvdbAusgabe {

void zeile(const QString &text)
{
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

void fehler(const QString &text)
{
    std::fflush(stdout);
    std::fprintf(stderr, "fluvdb: %s\n", text.toLocal8Bit().constData());
}

}
