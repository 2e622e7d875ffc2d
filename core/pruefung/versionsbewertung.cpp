#include "core/pruefung/versionsbewertung.h"

#include "core/assessment/wertejeabschnitt.h"

VersionsBewertung::VersionsBewertung(PruefAbfragen &abfragen, std::vector<typGsgkTypKatalog> kataloge)
    : m_abfragen(abfragen), m_kataloge(std::move(kataloge)), m_auswertung(m_kataloge)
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

Ergebnis<void> VersionsBewertung::durchlaufen(const QString &gewNr, int histKey,
                                              const std::vector<Abschnitt> &abschnitte, const Besuch &besuch,
                                              const std::set<int> *nurIds)
{
    if (abschnitte.empty())
        return {};
    // A large water body has millions of rows: growing the vector row by row
    // holds the old and the new buffer at once. Room reserved but not filled
    // is never touched, so a generous estimate costs address space, not memory.
    constexpr size_t kZeilenJeAbschnitt = 64;
    const Ergebnis<std::vector<typGsgkSulgGelesen>> alle =
        m_abfragen.werte(gewNr, histKey, abschnitte.size() * kZeilenJeAbschnitt);
    if (!alle)
        return alle.fehler();
    const WerteJeAbschnitt werteJeAbschnitt(*alle);
    std::vector<typGsgkSulgGelesen> eigene;
    for (const Abschnitt &a : abschnitte) {
        if (nurIds && !nurIds->count(a.id))
            continue;
        werteJeAbschnitt.holen(a.id, eigene);
        m_auswertung.AbschnittLaden(a.id, eigene);
        besuch(a, m_auswertung, eigene);
    }
    return {};
}
