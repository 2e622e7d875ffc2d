// fluvdb backup / restore / validate: the nightly backup and its way back,
// through the services manager of the engine that holds the database.
#include "tools/fluvdb/ausgabe.h"
#include "tools/fluvdb/sicherung.h"

#include "core/platform/anmeldedaten.h"
#include "core/store/datensicherung.h"
#include "tools/common/optionen.h"

#include <cstdio>

namespace {

// Unlike the other commands, errors exit with 1 here, and 3 means validate found faults.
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
    // A credentials error is reported with its own message, not the usage text.
    if (!anmeldung.optionenEntnehmen(args))
        return fehler(anmeldung.fehler());
    Optionen o;
    o.schalter(QStringLiteral("--ersetzen"));
    if (!o.lesen(args))
        return aufruf();
    const bool ersetzen = o.gesetzt(QStringLiteral("--ersetzen"));
    const QStringList &positional = o.positionale();
    // The first positional argument must be one of the three commands.
    if (positional.isEmpty() || !zustaendig(positional[0]))
        return aufruf();
    const QString befehl = positional[0];
    // validate takes the command and a location; backup and restore take the command and two
    // paths. --ersetzen combined with validate is a usage error.
    const int erwartet = befehl == QLatin1String("validate") ? 2 : 3;
    if (positional.size() != erwartet || (ersetzen && befehl == QLatin1String("validate")))
        return aufruf();
    // For restore, the database is the third argument and the backup file the second. The
    // credentials are completed against the database location.
    const QString ort = befehl == QLatin1String("restore") ? positional[2] : positional[1];
    if (!anmeldung.vervollstaendigen(ort))
        return fehler(anmeldung.fehler());

    // Progress callback passed to Datensicherung: each message is printed indented under the
    // heading line.
    const auto melden = [](const QString &text) {
        zeile(QStringLiteral("  ") + text);
        return true;
    };
    // Prints the error. If the target already exists and --ersetzen was not given, it adds a hint;
    // the hint's wording depends on the target, since restore overwrites a database and backup a
    // file.
    const auto fehlgeschlagen = [&](const Fehler &f) {
        fehler(f.text);
        if (!ersetzen && f.text.contains(QLatin1String("existiert bereits")))
            fehler(befehl == QLatin1String("restore")
                       ? QStringLiteral("Mit --ersetzen wird die vorhandene Datenbank überschrieben.")
                       : QStringLiteral("Mit --ersetzen wird die vorhandene Datei überschrieben."));
        return kFehler;
    };
    const QString &benutzer = anmeldung.benutzer();
    const QString &passwort = anmeldung.passwort();
    if (befehl == QLatin1String("backup")) {
        zeile(QStringLiteral("Sicherung von %1 nach %2:").arg(ort, positional[2]));
        if (const Ergebnis<bool> r = Datensicherung::sichern(benutzer, passwort, ort, positional[2], melden, ersetzen); !r)
            return fehlgeschlagen(r.fehler());
        zeile(QStringLiteral("Sicherung abgeschlossen: %1").arg(positional[2]));
        return kFertig;
    }
    if (befehl == QLatin1String("restore")) {
        zeile(QStringLiteral("Wiederherstellung von %1 nach %2:").arg(positional[1], ort));
        if (const Ergebnis<bool> r =
                Datensicherung::wiederherstellen(benutzer, passwort, positional[1], ort, melden, ersetzen);
            !r)
            return fehlgeschlagen(r.fehler());
        zeile(QStringLiteral("Wiederherstellung abgeschlossen: %1").arg(ort));
        return kFertig;
    }
    zeile(QStringLiteral("Prüfung von %1:").arg(ort));
    const Ergebnis<Datensicherung::Pruefergebnis> geprueft = Datensicherung::pruefen(benutzer, passwort, ort, melden);
    if (!geprueft)
        return fehlgeschlagen(geprueft.fehler());
    const Datensicherung::Pruefergebnis &ergebnis = *geprueft;
    // When faults are found, each one is listed and the exit code is 3 instead of 0.
    if (ergebnis.fehlerGefunden()) {
        zeile(QStringLiteral("Die Prüfung hat %1 Fehler gefunden:").arg(ergebnis.befunde.size()));
        for (const QString &befund : ergebnis.befunde)
            zeile(QStringLiteral("  ") + befund);
        return kBefunde;
    }
    zeile(QStringLiteral("Prüfung abgeschlossen: keine Fehler gefunden."));
    return kFertig;
}

} // namespace FluvdbSicherung
