/*
 * Creates a scenario archive for one water body. It checks the key and that the water body exists,
 * and only then lets PruefAbfragen copy the data.
 */
#include "core/pruefung/szenario.h"

#include "core/store/pruefabfragen.h"

Ergebnis<int> Szenario::anlegen(const QString &gewNr, int histKey, const QString &beschreibung)
{
    // Key 0 reads as the current data in the data exports.
    if (histKey <= 0)
        return Fehler{FehlerArt::Abgelehnt, QStringLiteral("Der Archivschlüssel eines Szenarios muss größer als 0 sein.")};
    // Adds the context to a failure while keeping its kind.
    const auto nichtAngelegt = [](const Fehler &f) {
        return Fehler{f.art, QStringLiteral("Das Szenario wurde nicht angelegt: ") + f.text};
    };
    PruefAbfragen abfragen(m_dm);
    const Ergebnis<std::vector<PruefAbfragen::Gewaesser>> gewaesser = abfragen.gewaesser(gewNr);
    if (!gewaesser)
        return nichtAngelegt(gewaesser.fehler());
    // An empty list means the number matched no water body, and this is refused before anything is
    // copied.
    if (gewaesser->empty())
        return Fehler{FehlerArt::Abgelehnt, QStringLiteral("Das Gewässer %1 gibt es nicht.").arg(gewNr)};
    // A blank description after trimming falls back to the default text.
    const QString text = beschreibung.trimmed().isEmpty() ? QStringLiteral("Szenario %1").arg(gewNr)
                                                          : beschreibung.trimmed();
    const Ergebnis<int> kopiert = abfragen.szenarioKopieren(gewNr, histKey, text);
    // The store's own refusal says it all; a database failure gets the context.
    if (!kopiert && kopiert.art() != FehlerArt::Abgelehnt)
        return nichtAngelegt(kopiert.fehler());
    return kopiert;
}
