#include "core/workbench/standpruefung.h"

#include "core/platform/messageservice.h"

Schreibausgang mitStandPruefung(TRAVODB_DataModule &dm, const std::function<bool(GeladeneVersion)> &schreiben,
                                GeladeneVersion geladen, const QString &frage, const StandTexte &texte)
{
    if (schreiben(geladen))
        return Schreibausgang::Geschrieben;
    switch (dm.letzterFehlerArt()) {
    case FehlerArt::Geloescht:
        Messages::error(texte.geloescht.isEmpty() ? dm.letzterFehler() + QStringLiteral("\rDie Listen werden neu geladen.")
                                                  : texte.geloescht);
        return Schreibausgang::Geloescht;
    case FehlerArt::Geaendert:
        if (!Messages::question(texte.geaendert.isEmpty()
                                    ? dm.letzterFehler() + QLatin1Char('\r') + frage
                                          + QStringLiteral("\r(Nein: die gespeicherten Daten werden neu geladen, Ihre Angaben verworfen.)")
                                    : texte.geaendert,
                                MsgButton::Nein))
            return Schreibausgang::Verworfen;
        return schreiben(std::nullopt) ? Schreibausgang::Geschrieben : Schreibausgang::Fehler;
    default:
        return Schreibausgang::Fehler;
    }
}
