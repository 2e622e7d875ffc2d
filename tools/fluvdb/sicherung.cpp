// fluvdb backup / restore / validate: the nightly backup and its way back,
// through the services manager of the engine that holds the database.
#include "tools/fluvdb/ausgabe.h"
#include "tools/fluvdb/sicherung.h"

#include "core/db/database.h"
#include "core/db/sicherung.h"
#include "core/platform/anmeldedaten.h"
#include "core/store/schemainstaller.h"
#include "tools/common/optionen.h"

#include <cstdio>

namespace {

constexpr int kFertig = 0;
constexpr int kFehler = 1;
constexpr int kBefunde = 3;

using FluvdbAusgabe::zeile;

const FluvdbAusgabe::Fehler fehler(kFehler);

int aufruf()
{
    return fehler(QStringLiteral(
        "Aufruf:\n"
        "  fluvdb backup <datei | host:/pfad> <sicherungsdatei> [--ersetzen]\n"
        "  fluvdb restore <sicherungsdatei> <datei | host:/pfad> [--ersetzen]\n"
        "  fluvdb validate <datei | host:/pfad>\n"
        "Bei einem Server liegt die Sicherungsdatei auf dem Server.\n")
                  + Anmeldedaten::hilfeText());
}

} // namespace

namespace FluvdbSicherung {

bool zustaendig(const QString &befehl)
{
    return befehl == QLatin1String("backup") || befehl == QLatin1String("restore")
        || befehl == QLatin1String("validate");
}

int ausfuehren(QStringList args)
{
    Anmeldedaten anmeldung;
    if (!anmeldung.optionenEntnehmen(args))
        return fehler(anmeldung.fehler());
    Optionen o;
    o.schalter(QStringLiteral("--ersetzen"));
    if (!o.lesen(args))
        return aufruf();
    const bool ersetzen = o.gesetzt(QStringLiteral("--ersetzen"));
    const QStringList &positional = o.positionale();
    if (positional.isEmpty() || !zustaendig(positional[0]))
        return aufruf();
    const QString befehl = positional[0];
    const int erwartet = befehl == QLatin1String("validate") ? 2 : 3;
    if (positional.size() != erwartet || (ersetzen && befehl == QLatin1String("validate")))
        return aufruf();
    const QString ort = befehl == QLatin1String("restore") ? positional[2] : positional[1];
    if (!anmeldung.vervollstaendigen(ort))
        return fehler(anmeldung.fehler());

    const auto melden = [](const QString &text) {
        zeile(QStringLiteral("  ") + text);
        return true;
    };
    try {
        DatenbankSicherung sicherung(anmeldung.benutzer(), anmeldung.passwort());
        if (befehl == QLatin1String("backup")) {
            zeile(QStringLiteral("Sicherung von %1 nach %2:").arg(ort, positional[2]));
            sicherung.backup(ort, positional[2], melden, ersetzen);
            zeile(QStringLiteral("Sicherung abgeschlossen: %1").arg(positional[2]));
            return kFertig;
        }
        if (befehl == QLatin1String("restore")) {
            zeile(QStringLiteral("Wiederherstellung von %1 nach %2:").arg(positional[1], ort));
            // A backup of some other database is no way back for this one.
            const auto abnahme = [&](const QString &wiederhergestellt) {
                Database db;
                db.attach(wiederhergestellt, anmeldung.benutzer(), anmeldung.passwort());
                const QStringList fehlend = SchemaInstaller::fehlendeTabellen(db);
                if (!fehlend.isEmpty())
                    throw DbError(QStringLiteral("Die Sicherung %1 enthält keine Datenbank dieses Programms; ihr fehlen die "
                                                  "Tabellen %2.")
                                      .arg(positional[1], fehlend.join(QStringLiteral(", "))));
            };
            sicherung.restore(positional[1], ort, melden, ersetzen, abnahme);
            zeile(QStringLiteral("Wiederherstellung abgeschlossen: %1").arg(ort));
            return kFertig;
        }
        zeile(QStringLiteral("Prüfung von %1:").arg(ort));
        const DatenbankSicherung::Pruefergebnis ergebnis = sicherung.validate(ort, melden);
        if (ergebnis.fehlerGefunden()) {
            zeile(QStringLiteral("Die Prüfung hat %1 Fehler gefunden:").arg(ergebnis.befunde.size()));
            for (const QString &befund : ergebnis.befunde)
                zeile(QStringLiteral("  ") + befund);
            return kBefunde;
        }
        zeile(QStringLiteral("Prüfung abgeschlossen: keine Fehler gefunden."));
        return kFertig;
    } catch (const DbError &e) {
        fehler(e.message());
        if (!ersetzen && e.message().contains(QLatin1String("existiert bereits")))
            fehler(befehl == QLatin1String("restore")
                       ? QStringLiteral("Mit --ersetzen wird die vorhandene Datenbank überschrieben.")
                       : QStringLiteral("Mit --ersetzen wird die vorhandene Datei überschrieben."));
        return kFehler;
    }
}

} // namespace FluvdbSicherung
