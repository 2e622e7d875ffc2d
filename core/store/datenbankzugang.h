#pragma once

#include "core/store/ergebnis.h"

#include <QString>
#include <memory>

class TRAVODB_DataModule;

// The way in for the command-line tools: a data module on a database given
// by location ("datei" or "host:/pfad") and user, attached as the user
// himself, without a role and without the workbench's statements, as the
// tools have always connected. Its typed operations and the store's query
// classes run on it.
namespace Datenbankzugang {

Ergebnis<std::unique_ptr<TRAVODB_DataModule>> oeffnen(const QString &ort, const QString &benutzer,
                                                     const QString &passwort);

// The same, attached with the highest of the program's roles granted to the
// user (the server grants a role's rights only when the connection names it).
Ergebnis<std::unique_ptr<TRAVODB_DataModule>> oeffnenMitRolle(const QString &ort, const QString &benutzer,
                                                             const QString &passwort);

// A data module connected as the workbench connects (the user's highest
// role, whether he may write) with its statements prepared.
Ergebnis<std::unique_ptr<TRAVODB_DataModule>> verbinden(const QString &ort, const QString &benutzer,
                                                       const QString &passwort);

// Creates an empty database (no schema) at ort and stays attached to it.
Ergebnis<std::unique_ptr<TRAVODB_DataModule>> anlegen(const QString &ort, const QString &benutzer,
                                                     const QString &passwort);

// Ends the attachment (the module can be attached again).
void schliessen(TRAVODB_DataModule &dm);

// The location as the connection names it (for messages).
QString ort(TRAVODB_DataModule &dm);

} // namespace Datenbankzugang
