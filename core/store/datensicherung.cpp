/*
 * Wraps the engine's backup service for the tools. Each call builds a DatenbankSicherung with the
 * credentials and runs one operation inside abfangen, so a DbError becomes a failure result.
 * Restore adds an acceptance check, and validation copies the service's result into the store's
 * own Pruefergebnis so callers need no core/db type.
 */
#include "core/store/datensicherung.h"

#include "core/db/database.h"
#include "core/db/sicherung.h"
#include "core/store/dbfehler.h"
#include "core/store/schemainstaller.h"

namespace Datensicherung {

Ergebnis<bool> sichern(const QString &benutzer, const QString &passwort, const QString &ort, const QString &datei,
                       const Fortschritt &fortschritt, bool ersetzen)
{
    return abfangen([&] { return DatenbankSicherung(benutzer, passwort).backup(ort, datei, fortschritt, ersetzen); });
}

Ergebnis<bool> wiederherstellen(const QString &benutzer, const QString &passwort, const QString &datei,
                                const QString &ort, const Fortschritt &fortschritt, bool ersetzen)
{
    // A backup of some other database is no way back for this one.
    const auto abnahme = [&](const QString &wiederhergestellt) {
        // Attaches to the database the restore produced. It throws, naming the missing tables,
        // when SchemaInstaller::fehlendeTabellen lists any; restore receives this check as
        // abnahme.
        Database db;
        db.attach(wiederhergestellt, benutzer, passwort);
        const QStringList fehlend = SchemaInstaller::fehlendeTabellen(db);
        if (!fehlend.isEmpty())
            throw DbError(QStringLiteral("Die Sicherung %1 enthält keine Datenbank dieses Programms; ihr fehlen die "
                                         "Tabellen %2.")
                              .arg(datei, fehlend.join(QStringLiteral(", "))));
    };
    return abfangen(
        [&] { return DatenbankSicherung(benutzer, passwort).restore(datei, ort, fortschritt, ersetzen, abnahme); });
}

Ergebnis<Pruefergebnis> pruefen(const QString &benutzer, const QString &passwort, const QString &ort,
                                const Fortschritt &fortschritt)
{
    return abfangen([&] {
        const DatenbankSicherung::Pruefergebnis e = DatenbankSicherung(benutzer, passwort).validate(ort, fortschritt);
        return Pruefergebnis{e.zeilen, e.befunde, e.abgebrochen};
    });
}

} // namespace Datensicherung
