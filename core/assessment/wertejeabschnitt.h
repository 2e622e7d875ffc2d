#pragma once

#include "core/assessment/gsk_records.h"

#include <unordered_map>
#include <utility>
#include <vector>

// The single values of many sections, read with one query ordered by
// section, split into each section's range without copying the rows.
class WerteJeAbschnitt
{
public:
    // alle must outlive this object and stay unchanged.
    explicit WerteJeAbschnitt(const std::vector<typGsgkSulgGelesen> &alle);

    // The section's rows into eigene (emptied first; none when it has no values).
    void holen(int abschnittId, std::vector<typGsgkSulgGelesen> &eigene) const;

private:
    const std::vector<typGsgkSulgGelesen> &m_alle;
    std::unordered_map<int, std::pair<size_t, size_t>> m_bereiche;
};
