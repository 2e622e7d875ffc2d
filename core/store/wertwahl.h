#pragma once

#include "core/assessment/gsk_records.h"

#include <cmath>
#include <random>
#include <vector>

// Picks catalogue options around a quality level (1 good … 7 bad), so that
// neighbouring sections of a water body look alike. A seed makes the
// choices repeatable; the demo and the bench data both draw from it.
class Wertwahl
{
public:
    explicit Wertwahl(unsigned seed) : m_rng(seed) {}

    int zufall(int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(m_rng); }
    double zufall01() { return std::uniform_real_distribution<double>(0, 1)(m_rng); }

    // The index of the option whose points lie closest to the level.
    int option(const std::vector<typGsgkKatalogZeile> &zeilen, double niveau)
    {
        int best = 0;
        double bestAbstand = 1e9;
        for (int i = 0; i < static_cast<int>(zeilen.size()); ++i) {
            if (zeilen[i].BESCHREIBUNG.startsWith(QStringLiteral("SCHÄDLICHE")))
                continue;
            const double abstand = std::abs(zeilen[i].VORGABE - niveau) + zufall01() * 1.5;
            if (abstand < bestAbstand) {
                bestAbstand = abstand;
                best = i;
            }
        }
        return best;
    }

private:
    std::mt19937 m_rng;
};
