#pragma once

#include <QString>
#include <QStringList>

class Database;

// Installs the program's schema and the parameter catalogue into a database.
namespace SchemaInstaller {
// The statements of the schema script, in order.
QStringList schemaStatements();
// True when the program's tables exist in the database.
bool isInstalled(Database &db);
// Creates all tables, indexes, triggers and procedures. Refuses (DbError) a
// database that already holds them.
void installSchema(Database &db);
// Loads the catalogue (GSKGLOBALID and GSKTEMPLATE) from CSV text in the
// shipped format; the built-in sample catalogue when no files are given.
void importCatalogue(Database &db, const QString &globalIdCsv = QString(), const QString &templateCsv = QString());
// Splits CSV text (comma, minimal double-quote quoting) into rows of fields.
QList<QStringList> parseCsv(const QString &text);
}
