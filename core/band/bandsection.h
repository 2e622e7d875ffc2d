#pragma once

#include "core/band/bandcodes.h"

#include <array>
#include <cstdint>

struct typGsgkAbschnittWerte;

// One section as the band file needs it: stations and a value per band code
// (slots indexed by code; codes 1..20 and 41..70 are used).
struct BandSection
{
    std::int32_t vonStation = 0;
    std::int32_t bisStation = 0;
    std::array<double, BandCodes::valueSlots> werte{};

    // Takes over stations and values of the core's record and computes the
    // derived means.
    static BandSection fromCore(const typGsgkAbschnittWerte &record);
    // Computes codes 1..10, 15 and 18 from the main values 11..14, 16, 17, 19
    // and 20. Every term counts as delivered, markers for missing data too.
    void computeDerivedValues();
};
