/*
 * Maps each GEWPARTID to the half-open index range of its consecutive run in a row vector, so
 * holen can copy one section's rows without searching.
 */
#include "core/assessment/wertejeabschnitt.h"

WerteJeAbschnitt::WerteJeAbschnitt(const std::vector<typGsgkSulgGelesen> &alle) : m_alle(alle)
{
    for (size_t i = 0; i < alle.size();) {
        size_t ende = i + 1;
        while (ende < alle.size() && alle[ende].GEWPARTID == alle[i].GEWPARTID)
            ++ende;
        // If an id appears again in a later, separate run, emplace keeps the first run and ignores
        // the later one.
        m_bereiche.emplace(alle[i].GEWPARTID, std::make_pair(i, ende));
        i = ende;
    }
}

void WerteJeAbschnitt::holen(int abschnittId, std::vector<typGsgkSulgGelesen> &eigene) const
{
    eigene.clear();
    if (const auto it = m_bereiche.find(abschnittId); it != m_bereiche.end())
        eigene.assign(m_alle.begin() + std::ptrdiff_t(it->second.first), m_alle.begin() + std::ptrdiff_t(it->second.second));
}
