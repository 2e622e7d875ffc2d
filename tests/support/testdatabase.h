#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class Database;
class TRAVODB_DataModule;
struct typGsgkAbschnittStruc;

// Real embedded Firebird databases for tests: the schema and the sample
// catalogue are installed once per test process, and every test works on a
// copy of that file.
namespace TestDatabase {
// A fresh copy with schema and catalogue; the file lives until the process ends.
QString freshCopy();
// A fresh, empty database file without schema.
QString emptyDatabase();
// A private directory for the test process's files.
QString workDirectory();
// User name and password used for embedded access.
QString user();
QString password();

// Creates the database at location (a file, or host/port:path on a server)
// with the schema and the sample catalogue; db stays attached to it.
void createWithCatalogue(Database &db, const QString &location, const QString &user = TestDatabase::user(),
                         const QString &password = TestDatabase::password());
// Attaches the data module with its Verbindungsoptionen as they are set and
// prepares its statements; throws DbError when the attach fails.
void connect(TRAVODB_DataModule &dm, const QString &location, const QString &user = TestDatabase::user(),
             const QString &password = TestDatabase::password());
std::unique_ptr<TRAVODB_DataModule> connected(const QString &location, const QString &user = TestDatabase::user(),
                                              const QString &password = TestDatabase::password());

// The first column of the first row of a query (null when there is none).
QVariant wert(Database &db, const QString &sql);
// A section's record as the data module reads it, straight from its row.
typGsgkAbschnittStruc abschnittVon(TRAVODB_DataModule &dm, int id);
}
