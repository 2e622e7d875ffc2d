#pragma once

#include "core/platform/fluvexport.h"

#include <cstddef>
#include <cstdint>

// One evaluated section as the data exports hand it out and the band
// computation takes it in. The layout is part of the binary interface between
// the core and the band plug-in: do not reorder.

#pragma pack(push, 1)
// One section with its stations and results, passed by value to the section
// callback. Value k (1..70) lives in werte[k - 1]; unused values are -1.0.
struct typGsgkAbschnittWerte
{
    static constexpr int anzahlWerte = 70;

    std::int32_t art;        // always 1
    std::int32_t vonStation; // VONSTATION
    std::int32_t bisStation; // BISSTATION
    double werte[anzahlWerte];
};
#pragma pack(pop)

static_assert(sizeof(typGsgkAbschnittWerte) == 572, "section record must be 572 bytes");
static_assert(offsetof(typGsgkAbschnittWerte, art) == 0);
static_assert(offsetof(typGsgkAbschnittWerte, vonStation) == 4);
static_assert(offsetof(typGsgkAbschnittWerte, bisStation) == 8);
static_assert(offsetof(typGsgkAbschnittWerte, werte) == 12);
static_assert(sizeof(double) == 8);

// Receives one section; the core ignores the result.
using TStrgAbschnittProc = FluvBool(FLUV_STDCALL *)(typGsgkAbschnittWerte werte);
