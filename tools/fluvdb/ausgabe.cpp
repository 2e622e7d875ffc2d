/*
 * Writes fluvdb's results and failures, flushing stdout before each stderr line so the two streams
 * read in order, and decides after parsing whether a command ends early.
 */
#include "tools/fluvdb/ausgabe.h"

#include "core/platform/anmeldedaten.h"
#include "tools/common/konsole.h"

#include <cstdio>

namespace FluvdbAusgabe {

void zeile(const QString &text)
{
    std::fprintf(stdout, "%s\n", Konsole::text(text).constData());
    std::fflush(stdout);
}

void fehler(const QString &text)
{
    std::fflush(stdout);
    std::fprintf(stderr, "fluvdb: %s\n", Konsole::text(text).constData());
}

std::optional<int> abbruch(bool gelesen, Anmeldedaten &anmeldung, const QString &ort, const Fehler &fehler,
                           int (*aufruf)())
{
    if (!gelesen)
        return anmeldung.fehler().isEmpty() ? aufruf() : fehler(anmeldung.fehler());
    if (!anmeldung.vervollstaendigen(ort))
        return fehler(anmeldung.fehler());
    return std::nullopt;
}

}
