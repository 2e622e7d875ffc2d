/*
 * Runs schreiben once with the loaded row version and turns its error kind into a Schreibausgang.
 * A deleted row is reported here, with texte.geloescht or the module's reason. A changed row asks
 * the user, with "Nein" as default; on "Ja" schreiben runs again without a version, and its
 * outcome is returned. Any other error returns Fehler and leaves showing the reason to the caller.
 */
#include "core/workbench/standpruefung.h"

#include "core/platform/messageservice.h"

StandAusgang mitStandPruefung(const std::function<Ergebnis<void>(GeladeneVersion)> &schreiben, GeladeneVersion geladen,
                              const QString &frage, const StandTexte &texte)
{
    const Ergebnis<void> erster = schreiben(geladen);
    if (erster)
        return {Schreibausgang::Geschrieben, {}};
    switch (erster.art()) {
    case FehlerArt::Geloescht:
        Messages::error(texte.geloescht.isEmpty() ? erster.text() + QStringLiteral("\rDie Listen werden neu geladen.")
                                                  : texte.geloescht);
        return {Schreibausgang::Geloescht, erster.fehler()};
    case FehlerArt::Geaendert: {
        if (!Messages::question(texte.geaendert.isEmpty()
                                    ? erster.text() + QLatin1Char('\r') + frage
                                          + QStringLiteral("\r(Nein: die gespeicherten Daten werden neu geladen, Ihre Angaben verworfen.)")
                                    : texte.geaendert,
                                MsgButton::Nein))
            return {Schreibausgang::Verworfen, {}};
        const Ergebnis<void> zweiter = schreiben(std::nullopt);
        if (zweiter)
            return {Schreibausgang::Geschrieben, {}};
        return {Schreibausgang::Fehler, zweiter.fehler()};
    }
    default:
        return {Schreibausgang::Fehler, erster.fehler()};
    }
}
