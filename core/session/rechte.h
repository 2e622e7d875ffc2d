#pragma once

#include "core/store/rechtestufe.h"

#include <QString>
#include <QVariant>
#include <array>

class TRAVODB_DataModule;

// The nine flags of a user's rights row, in table order.
struct Rechte
{
    enum Flag { V_KATASTER, V_UNTHLTG, W_KATASTER, W_UNTHLTG, W_GEWRECHTE, W_GIS1, W_GIS2, W_GIS3, W_SYSDATEN, Anzahl };
    std::array<bool, Anzahl> flags{};

    static QString spaltenName(int flag);
    // A stored value grants a right only when it is exactly "J" or "j".
    static bool gewaehrt(const QVariant &stored);
    bool darfBearbeiten() const { return flags[W_GEWRECHTE]; }
};

// Reads the user's rights row into rechte; creates the row from the current
// flags when it is missing (without any flag: through the database's own
// procedure, as every user may). The editing right counts only when the
// server grants writing too. Errors are swallowed: the flags stay as they were.
void RechteLaden(TRAVODB_DataModule &dm, const QString &user, Rechte &rechte);

// The name a user's rights row is keyed by: the login name as the session
// normalises it (see BenutzernameNormalisieren).
QString RechteName(const QString &anmeldename);

// Gives the user who logs in as anmeldename the level on the server (its
// role) and in the rights row, so that his next session reads it. False with
// the German reason in fehler.
bool RechteStufeVergeben(TRAVODB_DataModule &dm, const QString &anmeldename, RechteStufe stufe, QString &fehler);
