/*
 * Opens data modules for the tools in four ways that differ only in how the connection is
 * attached: plainly as the user, with the highest role, connected and prepared as the workbench
 * does, or by creating an empty database. Each way first sets location, user and password on a new
 * module. It then runs its attach step inside abfangen, so a DbError comes back as a failure and
 * the unfinished module is dropped with the lambda's unique_ptr.
 */
#include "core/store/datenbankzugang.h"

#include "core/store/dbfehler.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/zugriffsrechte.h"

namespace Datenbankzugang {

namespace {

// A data module with the connection settings, not yet attached; verbinde
// attaches its connection.
template <typename Verbinde>
Ergebnis<std::unique_ptr<TRAVODB_DataModule>> modul(const QString &ort, const QString &benutzer,
                                                   const QString &passwort, Verbinde &&verbinde)
{
    // The settings are on the module before verbinde runs; the verbinden step passes no arguments
    // and works from these fields, while the other steps pass ort, benutzer and passwort again.
    return abfangen([&] {
        auto dm = std::make_unique<TRAVODB_DataModule>();
        dm->DatabaseName = ort;
        dm->UserName = benutzer;
        dm->Password = passwort;
        verbinde(*dm);
        return dm;
    });
}

} // namespace

Ergebnis<std::unique_ptr<TRAVODB_DataModule>> oeffnen(const QString &ort, const QString &benutzer,
                                                     const QString &passwort)
{
    return modul(ort, benutzer, passwort,
                 [&](TRAVODB_DataModule &dm) { dm.datenbank().attach(ort, benutzer, passwort); });
}

Ergebnis<std::unique_ptr<TRAVODB_DataModule>> oeffnenMitRolle(const QString &ort, const QString &benutzer,
                                                             const QString &passwort)
{
    return modul(ort, benutzer, passwort, [&](TRAVODB_DataModule &dm) {
        Zugriffsrechte::mitHoechsterRolleVerbinden(dm.datenbank(), ort, benutzer, passwort);
    });
}

Ergebnis<std::unique_ptr<TRAVODB_DataModule>> verbinden(const QString &ort, const QString &benutzer,
                                                       const QString &passwort)
{
    return modul(ort, benutzer, passwort, [](TRAVODB_DataModule &dm) {
        // Connect reports by result; wertOderWerfen turns its failure into a throw, so abfangen
        // returns it and the statements are never prepared.
        wertOderWerfen(dm.Connect());
        dm.SqlVorbereiten();
    });
}

Ergebnis<std::unique_ptr<TRAVODB_DataModule>> anlegen(const QString &ort, const QString &benutzer,
                                                     const QString &passwort)
{
    return modul(ort, benutzer, passwort,
                 [&](TRAVODB_DataModule &dm) { dm.datenbank().create(ort, benutzer, passwort); });
}

void schliessen(TRAVODB_DataModule &dm)
{
    dm.datenbank().detach();
}

QString ort(TRAVODB_DataModule &dm)
{
    return dm.datenbank().location();
}

} // namespace Datenbankzugang
