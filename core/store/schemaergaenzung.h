#pragma once

#include "core/store/ergebnis.h"
#include "core/store/uebernahme.h"

#include <QStringList>

class TRAVODB_DataModule;

// The upgrade of an older database ("fluvdb upgrade"): the current schema and
// the roles for those who could edit before, as one unit.
namespace SchemaErgaenzung {

struct Bericht
{
    int anweisungen = 0;    // statements of the schema run
    QStringList meldungen;  // "NAME: Rolle …" for every role granted or refused
    bool verwaiste = false; // sections or objects without their water body remain
};

// Who could edit before the upgrade may edit after it, in the same unit as
// the schema. Before the roles existed the program let every user edit
// whatever his rights row held (the first login writes "N" everywhere), so
// the first upgrade gives every rights row the editing role unless regel asks
// for the flag; once the roles exist, the flag follows them (revoke sets it
// to "N") and only rows with "J" that lack the role get it. Refused for a
// database whose texts are in another character set (it is taken over
// instead).
Ergebnis<Bericht> ausfuehren(TRAVODB_DataModule &dm, Uebernahme::RechteRegel regel);

} // namespace SchemaErgaenzung
