// fluvdb sitzungen / trennen: a transaction left open (one that locks whole
// tables above all) keeps every editor from saving; these show who holds one
// and end his attachment.
#include "tools/fluvdb/sitzungen.h"
#include "tools/fluvdb/ausgabe.h"

#include "core/platform/anmeldedaten.h"
#include "core/store/datenbankzugang.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/sitzungen.h"
#include "tools/common/optionen.h"

#include <cstdio>

namespace {

// The only exit code defined here is the error code 2; success returns 0 directly.
constexpr int kFehler = 2;

using FluvdbAusgabe::zeile;

const FluvdbAusgabe::Fehler fehler(kFehler);

int aufruf()
{
    return fehler(QStringLiteral(
        "Aufruf:\n"
        "  fluvdb sitzungen <datei | host:/pfad>\n"
        "  fluvdb trennen <datei | host:/pfad> <sitzung>\n"
        "sitzungen listet die Verbindungen zur Datenbank mit ihren offenen Transaktionen; trennen beendet eine\n"
        "davon (ihre offenen Transaktionen werden zurückgerollt). Alle Verbindungen sieht und trennen darf nur\n"
        "ein Administrator des Datenbankservers (SYSDBA, der Eigentümer der Datenbank oder die Rolle RDB$ADMIN).\n")
                  + Anmeldedaten::hilfeText());
}

struct Aufruf
{
    QString befehl;
    QString ort;
    // Stays -1 for sitzungen, which takes no session number.
    qint64 sitzung = -1;
    Anmeldedaten anmeldung;
};

bool lesen(QStringList args, Aufruf &a)
{
    // After the credentials are removed, the command word must be the first remaining argument;
    // the rest is parsed without it.
    if (!a.anmeldung.optionenEntnehmen(args) || args.isEmpty())
        return false;
    a.befehl = args[0];
    Optionen o;
    if (!o.lesen(args.mid(1)))
        return false;
    const QStringList &p = o.positionale();
    // trennen needs a location and a session number; every other command needs the location only.
    if (p.size() != (a.befehl == QLatin1String("trennen") ? 2 : 1))
        return false;
    a.ort = p[0];
    if (p.size() == 2) {
        bool ok = false;
        a.sitzung = p[1].toLongLong(&ok);
        // The session number must be a positive integer, so "0" or "abc" is a usage error.
        if (!ok || a.sitzung <= 0)
            return false;
    }
    return true;
}

// The fixed format is 19 characters wide, which matches the width of the "seit" column.
QString zeit(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int auflisten(TRAVODB_DataModule &dm)
{
    const Ergebnis<std::vector<Sitzungen::Sitzung>> gelesen = Sitzungen::lesen(dm);
    if (!gelesen)
        return fehler(gelesen.text());
    const std::vector<Sitzungen::Sitzung> &alle = *gelesen;
    // Columns are padded to 8, 16, 16 and 19 characters so rows line up under the header.
    // leftJustified does not truncate here, so a longer value shifts the rest of its row.
    zeile(QStringLiteral("%1 %2 %3 %4 %5")
              .arg(QStringLiteral("Sitzung").leftJustified(8), QStringLiteral("Benutzer").leftJustified(16),
                   QStringLiteral("Rolle").leftJustified(16), QStringLiteral("seit").leftJustified(19),
                   QStringLiteral("Rechner / Programm")));
    for (const Sitzungen::Sitzung &s : alle) {
        // An empty address is shown as "lokal". The program name and a mark for the caller's own
        // session are appended after it.
        QString woher = s.adresse.isEmpty() ? QStringLiteral("lokal") : s.adresse;
        if (!s.programm.isEmpty())
            woher += QStringLiteral(" / ") + s.programm;
        if (s.eigene)
            woher += QStringLiteral(" (diese Sitzung)");
        zeile(QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(QString::number(s.id).leftJustified(8), s.benutzer.leftJustified(16),
                       s.rolle.leftJustified(16), zeit(s.seit).leftJustified(19), woher));
        // Each open transaction is listed indented beneath its session, with flags for read-only
        // and whole-table locks.
        for (const Sitzungen::Transaktion &t : s.transaktionen)
            zeile(QStringLiteral("         Transaktion %1 seit %2%3%4")
                      .arg(t.id)
                      .arg(zeit(t.seit), t.nurLesen ? QStringLiteral(", nur lesend") : QString(),
                           t.tabellensperre ? QStringLiteral(", sperrt ganze Tabellen") : QString()));
    }
    // After the list, a note follows if the user can only see his own sessions. An error at this
    // point still fails the command, even though the list was already printed.
    const Ergebnis<bool> siehtAlle = Sitzungen::siehtAlle(dm);
    if (!siehtAlle)
        return fehler(siehtAlle.text());
    if (!*siehtAlle)
        zeile(QStringLiteral("Nur die eigenen Sitzungen: alle sieht nur ein Administrator des Datenbankservers."));
    std::fflush(stdout);
    return 0;
}

} // namespace

namespace FluvdbSitzungen {

bool zustaendig(const QString &befehl)
{
    return befehl == QLatin1String("sitzungen") || befehl == QLatin1String("trennen");
}

int ausfuehren(const QStringList &args)
{
    Aufruf a;
    if (const auto ende = FluvdbAusgabe::abbruch(lesen(args, a), a.anmeldung, a.ort, fehler, aufruf))
        return *ende;
    const auto dm = Datenbankzugang::oeffnen(a.ort, a.anmeldung.benutzer(), a.anmeldung.passwort());
    if (!dm)
        return fehler(dm.text());
    if (a.befehl == QLatin1String("sitzungen"))
        return auflisten(**dm);
    // Any command other than sitzungen reaches this point and ends the session given on the
    // command line.
    if (const Ergebnis<void> getrennt = Sitzungen::trennen(**dm, a.sitzung); !getrennt)
        return fehler(getrennt.text());
    zeile(QStringLiteral("Sitzung %1 getrennt; ihre offenen Transaktionen sind zurückgerollt.").arg(a.sitzung));
    std::fflush(stdout);
    return 0;
}

} // namespace FluvdbSitzungen
