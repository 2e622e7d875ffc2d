#pragma once

#include "core/assessment/abschnittauswertung.h"
#include "core/store/pruefabfragen.h"

#include <functional>
#include <set>
#include <vector>

// Evaluates the sections of one version of a water body the way the main
// window does: the catalogues are read once, the single values of the whole
// version come with one statement and each section loads only its own rows
// into the 33 value lists.
class VersionsBewertung
{
public:
    using Abschnitt = PruefAbfragen::Abschnitt;
    // auswertung holds the section's lists, evaluated (GesamtAuswerten has run);
    // eigeneWerte are its stored single values.
    using Besuch = std::function<void(const Abschnitt &abschnitt, AbschnittAuswertung &auswertung,
                                      const std::vector<typGsgkSulgGelesen> &eigeneWerte)>;

    // kataloge: as PruefAbfragen::kataloge() read them.
    VersionsBewertung(PruefAbfragen &abfragen, std::vector<typGsgkTypKatalog> kataloge);

    const std::vector<typGsgkTypKatalog> &kataloge() const { return m_kataloge; }
    const typGsgkTypRecord &typ(int typId) const;

    // Visits the given sections (all of one water body and version) in order;
    // with nurIds, only those sections are loaded.
    Ergebnis<void> durchlaufen(const QString &gewNr, int histKey, const std::vector<Abschnitt> &abschnitte, const Besuch &besuch,
                     const std::set<int> *nurIds = nullptr);

private:
    PruefAbfragen &m_abfragen;
    std::vector<typGsgkTypKatalog> m_kataloge;
    AbschnittAuswertung m_auswertung;
};
