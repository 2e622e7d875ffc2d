#pragma once

#include "core/store/ravodb_datamodule.h"

#include <QString>
#include <functional>

// How a write that checks the loaded row version ended.
enum class Schreibausgang {
    Geschrieben,
    Verworfen, // the user chose to reload
    Geloescht, // the row is gone (said)
    Fehler,    // the caller shows the reason
};

// How the write ended, and on Fehler why.
struct StandAusgang
{
    Schreibausgang ausgang = Schreibausgang::Fehler;
    Fehler fehler;
    bool operator==(Schreibausgang a) const { return ausgang == a; }
};

// What the user is told instead of the data module's reason when the row
// changed (the whole question) or went since it was loaded.
struct StandTexte
{
    QString geaendert;
    QString geloescht;
};

// Runs a write with the loaded row version; when another user changed the
// row since, asks (frage: what "Ja" does, after the data module's reason) and
// on "Ja" runs it again without the check. Every write of the workbench that
// a colleague's change can meet goes through here.
StandAusgang mitStandPruefung(const std::function<Ergebnis<void>(GeladeneVersion)> &schreiben, GeladeneVersion geladen,
                              const QString &frage, const StandTexte &texte = {});
