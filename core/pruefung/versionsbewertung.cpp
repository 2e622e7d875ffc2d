#include "core/pruefung/versionsbewertung.h"

#include <unordered_map>

VersionsBewertung::VersionsBewertung(PruefAbfragen &abfragen)
    : m_abfragen(abfragen), m_kataloge(abfragen.kataloge()), m_auswertung(m_kataloge)
{
}

const typGsgkTypRecord &VersionsBewertung::typ(int typId) const
{
    static const typGsgkTypRecord leer;
    for (const typGsgkTypKatalog &k : m_kataloge)
        if (k.typ.ID == typId)
            return k.typ;
    return leer;
}

void VersionsBewertung::durchlaufen(const QString &gewNr, int histKey, const std::vector<Abschnitt> &abschnitte,
                                    const Besuch &besuch, const std::set<int> *nurIds)
{
    if (abschnitte.empty())
        return;
    const std::vector<typGsgkSulgGelesen> alle = m_abfragen.werte(gewNr, histKey);
    // The rows come ordered by section: one range per section.
    std::unordered_map<int, std::pair<size_t, size_t>> bereiche;
    bereiche.reserve(abschnitte.size());
    for (size_t i = 0; i < alle.size();) {
        size_t ende = i + 1;
        while (ende < alle.size() && alle[ende].GEWPARTID == alle[i].GEWPARTID)
            ++ende;
        bereiche.emplace(alle[i].GEWPARTID, std::make_pair(i, ende));
        i = ende;
    }

    std::vector<typGsgkSulgGelesen> eigene;
    for (const Abschnitt &a : abschnitte) {
        if (nurIds && !nurIds->count(a.id))
            continue;
        eigene.clear();
        if (const auto it = bereiche.find(a.id); it != bereiche.end())
            eigene.assign(alle.begin() + std::ptrdiff_t(it->second.first), alle.begin() + std::ptrdiff_t(it->second.second));
        m_auswertung.AbschnittLaden(a.id, eigene);
        besuch(a, m_auswertung, eigene);
    }
}
