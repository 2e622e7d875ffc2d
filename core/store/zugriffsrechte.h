#pragma once

#include "core/db/database.h"
#include "core/store/rechtestufe.h"

#include <QString>
#include <QStringList>
#include <optional>

// What a user may do in a fluv database, as the server enforces it: reading
// is open to every user of the server, writing survey data needs the role
// FLUV_BEARBEITEN, maintaining the rights table FLUV_VERWALTEN (see
// db/schema.sql). A role counts only when the connection names it, so the
// program finds the highest role granted to the user and attaches with it.
//
// Names: the rights table keys a user by the login name as the session
// normalises it ("Mueller"); the server keys him by his user name without
// regard to case ("MUELLER"). Both sides compare case-insensitively, so the
// server name is the rights name in upper case.
namespace Zugriffsrechte {

QString rolle(RechteStufe stufe);
// "lesen", "bearbeiten", "verwalten"; nothing for other words.
std::optional<RechteStufe> stufeAusText(const QString &text);

// The server's user name for a rights name, quoted as an SQL identifier;
// empty when the name cannot be a server user name (empty, longer than 31
// characters, control characters).
QString serverBenutzer(const QString &rechteName);

// The highest of the program's roles granted to the connected user; empty
// when none (also on a database without the roles). Throws DbError.
QString hoechsteRolle(Database &db);

// Attaches db and, unless optionen name a role, attaches again with the
// user's highest role. A database that cannot say (no roles yet) stays
// attached without one. Throws DbError when the attach fails.
void mitHoechsterRolleVerbinden(Database &db, const QString &ort, const QString &benutzer, const QString &passwort,
                                Database::Options optionen = {});

// The program's roles granted to the user of the rights name. Throws DbError.
QStringList rollenVon(Database &db, const QString &rechteName);

// Whether the connection may change survey data: the server grants UPDATE
// on the sections to the user, his active role or PUBLIC, or he is the
// administrator. Throws DbError.
bool darfSchreiben(Database &db);

// Gives the user of the rights name (as the session normalises it) the level: grants its role and
// withdraws the others (except "bearbeiten" for "verwalten"), and sets the
// rights row's W_GEWRECHTE ("J" from "bearbeiten" on; a missing row is
// created with "N" for the other flags). All in one transaction. Needs the right to
// grant the roles (owner, SYSDBA or an administrator with admin option).
// False with the German reason in fehler.
bool stufeSetzen(Database &db, const QString &rechteName, RechteStufe stufe, QString &fehler);

}
