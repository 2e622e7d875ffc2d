/*
 * Runs the database upgrade and, in the same transaction, gives the editing role to users who
 * could edit before. It then reports the statement count, the role messages and whether sections
 * without their water body remain.
 */
#include "core/store/schemaergaenzung.h"

#include "core/db/database.h"
#include "core/store/dbfehler.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/schemainstaller.h"
#include "core/store/verwaisteabschnitte.h"
#include "core/store/zugriffsrechte.h"

namespace SchemaErgaenzung {

namespace {

QStringList rollenNachRechtenVergeben(Database &db, bool rollenDa, Uebernahme::RechteRegel regel)
{
    QStringList meldungen;
    // Once the roles exist the flag decides, whatever regel asks; before that, regel chooses.
    for (const QString &name : Uebernahme::bearbeiter(db, rollenDa ? Uebernahme::RechteRegel::NachFlag : regel)) {
        // An administrator stays one.
        const QStringList rollen = Zugriffsrechte::rollenVon(db, name);
        if (rollen.contains(Zugriffsrechte::rolle(RechteStufe::Bearbeiten))
            || rollen.contains(Zugriffsrechte::rolle(RechteStufe::Verwalten)))
            continue;
        QString text;
        if (Zugriffsrechte::stufeSetzen(db, name, RechteStufe::Bearbeiten, text))
            meldungen << QStringLiteral("%1: Rolle %2").arg(name, Zugriffsrechte::rolle(RechteStufe::Bearbeiten));
        else if (db.rollbackOnly())
            throw DbError(QStringLiteral("%1: %2").arg(name, text));
        else
            meldungen << QStringLiteral("%1: keine Rolle – %2").arg(name, text);
    }
    return meldungen;
}

} // namespace

Ergebnis<Bericht> ausfuehren(TRAVODB_DataModule &dm, Uebernahme::RechteRegel regel)
{
    Database &db = dm.datenbank();
    return abfangen([&]() -> Ergebnis<Bericht> {
        if (const QString hinweis = Uebernahme::zeichensatzHinweis(db); !hinweis.isEmpty())
            return abgelehnt(hinweis);
        // Read before upgradeSchema runs, so it tells whether the roles existed before this
        // upgrade.
        const bool rollenDa = Uebernahme::rollenVorhanden(db);
        Bericht bericht;
        bericht.anweisungen = SchemaInstaller::upgradeSchema(
            db, [&] { bericht.meldungen = rollenNachRechtenVergeben(db, rollenDa, regel); });
        bericht.verwaiste = !wertOderWerfen(VerwaisteAbschnitte(db).suchen()).empty();
        return bericht;
    });
}

} // namespace SchemaErgaenzung
