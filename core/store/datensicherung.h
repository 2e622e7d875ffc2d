#pragma once

#include "core/store/ergebnis.h"

#include <QString>
#include <QStringList>
#include <functional>

// Backup, restore and validation of a fluv database for the tools, through
// the services manager of the engine that holds it (see core/db/sicherung.h:
// online backups in gbak's format, paths as the engine's machine sees them).
namespace Datensicherung {

// Called with each line the service reports; false leaves the service.
using Fortschritt = std::function<bool(const QString &zeile)>;

struct Pruefergebnis
{
    QStringList zeilen;  // the lines of the validation, in order
    QStringList befunde; // the lines that report a fault
    bool abgebrochen = false;
    bool fehlerGefunden() const { return !befunde.isEmpty(); }
};

// Writes a backup of ort to datei; an existing file only with ersetzen.
// False when fortschritt stopped it.
Ergebnis<bool> sichern(const QString &benutzer, const QString &passwort, const QString &ort, const QString &datei,
                       const Fortschritt &fortschritt = {}, bool ersetzen = false);

// Creates ort from the backup datei; an existing database only with
// ersetzen. A backup of another program's database (the program's tables
// missing) is refused and leaves ort as it was. False when fortschritt
// stopped it.
Ergebnis<bool> wiederherstellen(const QString &benutzer, const QString &passwort, const QString &datei,
                                const QString &ort, const Fortschritt &fortschritt = {}, bool ersetzen = false);

Ergebnis<Pruefergebnis> pruefen(const QString &benutzer, const QString &passwort, const QString &ort,
                                const Fortschritt &fortschritt = {});

} // namespace Datensicherung
