#pragma once

#include <QString>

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
}
