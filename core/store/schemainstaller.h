#pragma once

#include "core/store/ergebnis.h"

#include <QString>
#include <QStringList>
#include <functional>

class Database;
class TRAVODB_DataModule;

// Installs the program's schema and the parameter catalogue into a database.
namespace SchemaInstaller {
// The statements of the schema script, in order.
QStringList schemaStatements();
// True when the program's tables exist in the database.
bool isInstalled(Database &db);
// The tables every database of the program holds (those the schema has
// always created) that db lacks; empty for a database of the program.
QStringList fehlendeTabellen(Database &db);
// Creates all tables, indexes, triggers and procedures. Refuses (DbError) a
// database that already holds them.
void installSchema(Database &db);
// The statements of the schema that an older database may lack and that can
// run again on a current one (those written as CREATE OR ALTER).
QStringList upgradeStatements();
// Brings an installed database up to the current schema by running
// upgradeStatements(), then imSelbenSchritt, all in one transaction: a
// failing statement rolls everything back and the DbError names it. Returns
// the number of statements. Refuses (DbError) a database without the
// program's tables.
int upgradeSchema(Database &db, const std::function<void()> &imSelbenSchritt = {});
// Loads the catalogue (GSKGLOBALID and GSKTEMPLATE) from CSV text in the
// shipped format; the built-in sample catalogue when no files are given.
void importCatalogue(Database &db, const QString &globalIdCsv = QString(), const QString &templateCsv = QString());
// Splits CSV text (comma, minimal double-quote quoting) into rows of fields.
QList<QStringList> parseCsv(const QString &text);
// Creates a server user. User names are identifiers in this statement (no
// parameters possible): only plain names (a letter, then letters, digits or
// "_", at most 31) are accepted; false with nothing done otherwise. The
// password is written as a quoted literal. Throws DbError on database errors.
bool benutzerAnlegen(Database &db, const QString &name, const QString &passwort);

// For the tools, on a data module's connection: schema and built-in catalogue
// into an empty database (refused when it holds the schema already), and the
// server user as above (false for a name that is not plain).
Ergebnis<void> installieren(TRAVODB_DataModule &dm);
Ergebnis<bool> benutzerAnlegen(TRAVODB_DataModule &dm, const QString &name, const QString &passwort);
}
