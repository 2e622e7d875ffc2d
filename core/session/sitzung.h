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

// Session start: configuration, login, connection, rights. Returns false when
// the start failed after telling the user (the caller ends the process).
bool SitzungStarten();

// Connects with the remembered credentials (login dialog when they are blank),
// retrying after the user's answer. True when connected.
bool Verbinden(const QString &datenbank, QString &benutzer, QString &passwort);

// Closes the connection and destroys the data module, if any, and removes the
// session's copies of stored objects.
void SitzungSchliessen();

// For a process whose application object the core made (the launcher):
// SIGTERM and SIGINT end the session as closing its windows would, without a
// question. Every open dialog closes as cancelled, so unsaved entries are
// dropped (a shutdown must not wait for an answer nobody gives, nor store
// entries nobody confirmed); the caller of the window then stops the session,
// which detaches from the database. A second signal ends the process at once.
// Installs once; later calls do nothing.
void BeendenBeiSignalEinrichten();

// True once a termination signal was received.
bool BeendenAngefordert();
