#pragma once

#include "core/session/rechte.h"

#include <QString>
#include <functional>
#include <memory>

class TRAVODB_DataModule;
class QWidget;

// The one session of the process: who is logged in, where the database is,
// the rights row and the data module (none = no session). User name and
// password outlive a session stop, so a later start logs in silently.
struct Sitzung
{
    QString benutzer;
    QString passwort;  // memory only, never written anywhere
    QString datenbank;
    Rechte rechte;
    std::unique_ptr<TRAVODB_DataModule> dataModule;
};

Sitzung &sitzung();

// Login dialog hook: shows the dialog (or a scripted stand-in) and returns
// whether the user confirmed; user and password are in/out.
using LoginDialogFunktion = std::function<bool(QString &benutzer, QString &passwort)>;
void setLoginDialogFunktion(LoginDialogFunktion f);

// Session start: configuration, login, connection, rights. Returns false when
// the start failed after telling the user (the caller ends the process).
bool SitzungStarten();

// Connects with the remembered credentials (login dialog when they are blank),
// retrying after the user's answer. True when connected.
bool Verbinden(const QString &datenbank, QString &benutzer, QString &passwort);

// Closes the connection and destroys the data module, if any.
void SitzungSchliessen();
