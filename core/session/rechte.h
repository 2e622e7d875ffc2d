#pragma once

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
// flags when it is missing. Errors are swallowed: the flags stay as they were.
void RechteLaden(TRAVODB_DataModule &dm, const QString &user, Rechte &rechte);

// The name a user's rights row is keyed by: the login name as the session
// normalises it (see BenutzernameNormalisieren).
QString RechteName(const QString &anmeldename);

// Grants or withdraws the editing right of the user who logs in as
// anmeldename, so that RechteLaden of that user's session reads it. False on a
// database error (dm.letzterFehler()).
bool BearbeitungsrechtVergeben(TRAVODB_DataModule &dm, const QString &anmeldename, bool erteilen);
