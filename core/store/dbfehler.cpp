/*
 * Maps a DbError to a failure kind, checking connection loss, then permission, then lock conflict,
 * keeping its message.
 */
#include "core/store/dbfehler.h"

Fehler fehlerAus(const DbError &e)
{
    FehlerArt art = FehlerArt::Datenbank;
    if (e.isConnectionLost())
        art = FehlerArt::Verbindung;
    else if (e.isPermissionDenied())
        art = FehlerArt::KeinRecht;
    else if (e.isLockConflict())
        art = FehlerArt::Sperre;
    return Fehler{art, e.message()};
}
