#pragma once

#include "core/store/ergebnis.h"

#include <QDateTime>
#include <QString>

#include <vector>

class Database;
class TRAVODB_DataModule;

// The attachments to a database and their open transactions, from the
// server's monitoring tables. The server shows every attachment only to
// SYSDBA, the database's owner and a user with the role RDB$ADMIN; anybody
// else sees his own attachments alone.
namespace Sitzungen {

struct Transaktion
{
    qint64 id = 0;
    QDateTime seit;
    // A transaction of isolation "table stability" (or one reserving tables)
    // keeps every other writer off the tables it reads.
    bool tabellensperre = false;
    bool nurLesen = false;
};

struct Sitzung
{
    qint64 id = 0;
    QString benutzer;
    QString rolle;
    QString adresse;  // the client's network address, empty for a local one
    QString programm; // the client's program
    QDateTime seit;
    bool eigene = false; // the attachment asking
    std::vector<Transaktion> transaktionen;
};

// All attachments visible to the connected user, oldest first, with their
// active transactions. Throws DbError.
std::vector<Sitzung> lesen(Database &db);

// Whether the connected user sees every attachment (SYSDBA, owner, RDB$ADMIN).
// Throws DbError.
bool siehtAlle(Database &db);

// Ends another attachment: its open transactions are rolled back, the
// client's next call fails. Only for users who see every attachment; false
// with the German reason otherwise, or when there is no such attachment or it
// is the asking one. Throws DbError on other database errors.
bool trennen(Database &db, qint64 id, QString &fehler);

// For a lock conflict: the other attachments' open transactions, those that
// lock whole tables first ("LESER, Sitzung 12, Transaktion 345 seit …"), or
// where to find out when the user may not see them. One line each.
QString sperrHinweis(Database &db);

// The same on a data module's connection, as results.
Ergebnis<std::vector<Sitzung>> lesen(TRAVODB_DataModule &dm);
Ergebnis<bool> siehtAlle(TRAVODB_DataModule &dm);
// Refused (FehlerArt::Abgelehnt) with the German reason as trennen above.
Ergebnis<void> trennen(TRAVODB_DataModule &dm, qint64 id);

} // namespace Sitzungen
