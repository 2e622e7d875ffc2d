// fluvdb uebernehmen: the move of an office's database to fluv, as a script
// (or the office's administrator) runs it and rehearses it.
#include "tools/fluvdb/uebernehmen.h"
#include "tools/fluvdb/ausgabe.h"

#include "core/platform/anmeldedaten.h"
#include "core/platform/platformdirs.h"
#include "core/pruefung/pruefung.h"
#include "core/session/rechte.h"
#include "core/store/datenbankzugang.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/uebernahme.h"
#include "tools/common/optionen.h"

#include <QElapsedTimer>
#include <QSet>
#include <cstdio>
#include <map>

namespace {

// The exit codes the header documents: kBefunde means the move finished but the report or the
// acceptance check found something, and kNichtsGetan is used for every rejected call and for a
// failed move.
constexpr int kFertig = 0;
constexpr int kBefunde = 1;
constexpr int kNichtsGetan = 2;

using FluvdbAusgabe::zeile;

// Built with kNichtsGetan; each error return in this file goes through this one object.
const FluvdbAusgabe::Fehler fehler(kNichtsGetan);

// The usage text with the login options' help from Anmeldedaten appended; abbruch is given it as
// the reply to a command line that could not be read.
int aufruf()
{
    return fehler(QStringLiteral(
        "Aufruf:\n"
        "  fluvdb uebernehmen <quelle> <ziel> [--zeichensatz NAME] [--rechte alle|nach-flag]\n"
        "<quelle>: eine gbak-Sicherung (.fbk) oder eine Datenbank (datei | host:/pfad) mit den Tabellen des\n"
        "alten Programms; sie wird nur gelesen. <ziel>: eine neue fluv-Datenbank (datei | host:/pfad), die es\n"
        "noch nicht geben darf.\n"
        "--zeichensatz: wie Texte in Spalten ohne Zeichensatz (NONE) geschrieben sind; Vorgabe WIN1252, sonst\n"
        "ISO8859_1, UTF8, UNICODE_FSS oder ASCII.\n"
        "--rechte alle (Vorgabe): jeder Name der alten Rechtetabelle darf bearbeiten, wie bisher;\n"
        "--rechte nach-flag: nur die mit W_GEWRECHTE = J.\n"
        "Rückgabe: 0 übernommen, 1 übernommen mit Befunden, 2 nichts übernommen.\n") + Anmeldedaten::hilfeText());
}

// Progress goes to stderr so that the report on stdout stays a report.
void fortschritt(const QString &text)
{
    // Flushed at once so that progress shows while the long move runs, whatever buffering stdout
    // uses.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Prints a heading with the entry count, then each entry indented by two spaces. For example,
// three names under "Vergebene Rechte" give "Vergebene Rechte: 3" and three indented lines. An
// empty list still prints its heading, with 0.
void liste(const QString &titel, const QStringList &zeilen)
{
    zeile(QStringLiteral("%1: %2").arg(titel).arg(zeilen.size()));
    for (const QString &z : zeilen)
        zeile(QStringLiteral("  ") + z);
}

} // namespace

namespace FluvdbUebernehmen {

bool zustaendig(const QString &befehl)
{
    return befehl == QLatin1String("uebernehmen");
}

// Runs in this order: read and check the options, run Uebernahme, print its report, then reopen
// the target and run the acceptance check. It returns 1 when the move or the check reports
// anything, or when the check cannot run.
int ausfuehren(const QStringList &argumente)
{
    // A modifiable copy, since optionenEntnehmen is given this list and its remainder is read
    // afterwards.
    QStringList args = argumente;
    Anmeldedaten anmeldung;
    Uebernahme::Optionen optionen;
    QString rechte = QStringLiteral("alle");
    Optionen o;
    // Each handler stores the value and returns false for an empty one.
    o.mitWert(QStringLiteral("--zeichensatz"), [&](const QString &wert) { return !(optionen.zeichensatz = wert).isEmpty(); });
    o.mitWert(QStringLiteral("--rechte"), [&](const QString &wert) { return !(rechte = wert).isEmpty(); });
    // mid(1) skips the command word itself, and exactly two positionals are required. Because of
    // &&, a failure in the login options means the other options are not read.
    const bool gelesen = anmeldung.optionenEntnehmen(args) && o.lesen(args.mid(1)) && o.positionale().size() == 2;
    // After a failed read both stay empty, and abbruch decides with gelesen false.
    const QString quelle = gelesen ? o.positionale()[0] : QString();
    const QString ziel = gelesen ? o.positionale()[1] : QString();
    // An exit code comes back when the call has to end here; otherwise the optional is empty and
    // the work goes on.
    if (const auto ende = FluvdbAusgabe::abbruch(gelesen, anmeldung, ziel, fehler, aufruf))
        return *ende;
    // "alle" keeps the default rule in optionen.rechte, and any other name is rejected.
    if (rechte == QLatin1String("nach-flag"))
        optionen.rechte = Uebernahme::RechteRegel::NachFlag;
    else if (rechte != QLatin1String("alle"))
        return fehler(QStringLiteral("--rechte %1: alle oder nach-flag.").arg(rechte));
    // An empty name means the default WIN1252, as the report shows. zeichensatzName yields an
    // empty optional for a name it does not know.
    if (!optionen.zeichensatz.isEmpty() && !Uebernahme::zeichensatzName(optionen.zeichensatz))
        return fehler(QStringLiteral("Unbekannter Zeichensatz \"%1\": WIN1252, ISO8859_1, UTF8, UNICODE_FSS oder ASCII.")
                          .arg(optionen.zeichensatz));
    optionen.benutzer = anmeldung.benutzer();
    optionen.passwort = anmeldung.passwort();
    // Whoever moves the database administers it, as after fluvdb create.
    optionen.verwalter << RechteName(anmeldung.benutzer());
    // With default login data, the system logon name also becomes an administrator, unless it is
    // the same name as the user already added.
    if (anmeldung.vorgabe() && !optionen.verwalter.contains(RechteName(PlatformDirs::logonName())))
        optionen.verwalter << RechteName(PlatformDirs::logonName());

    Uebernahme uebernahme(optionen);
    uebernahme.setFortschritt(fortschritt);
    QElapsedTimer uhr;
    // Only the move is timed, not the acceptance check. The result is printed in seconds with one
    // decimal, so 12345 ms gives "12.3".
    uhr.start();
    ::Ergebnis<Uebernahme::Ergebnis> uebernommen = uebernahme.ausfuehren(quelle, ziel);
    if (!uebernommen)
        return fehler(QStringLiteral("%1 Nichts übernommen.").arg(uebernommen.text()));
    const Uebernahme::Ergebnis e = std::move(uebernommen).wert();
    // Starts with the move's own findings; the acceptance check below can only raise it.
    bool befunde = e.befunde();

    zeile(QStringLiteral("Übernahme %1 → %2 (%3 s)").arg(quelle, ziel).arg(uhr.elapsed() / 1000.0, 0, 'f', 1));
    zeile(QStringLiteral("Quelle: Dialekt %1, Zeichensatz %2; Texte ohne Zeichensatz gelesen als %3")
              .arg(e.quellDialekt)
              .arg(e.quellZeichensatz,
                   optionen.zeichensatz.isEmpty() ? QStringLiteral("WIN1252") : *Uebernahme::zeichensatzName(optionen.zeichensatz)));
    zeile(QStringLiteral("Zeilen je Tabelle (Quelle → Ziel):"));
    for (const Uebernahme::Tabelle &t : e.tabellen)
        zeile(t.quelle < 0 ? QStringLiteral("  %1: fehlt in der Quelle").arg(t.name)
                           : QStringLiteral("  %1: %2 → %3").arg(t.name).arg(t.quelle).arg(t.ziel));
    // The next key handed out follows the generator's current value: a generator at 5000 prints
    // "neue Schlüssel ab 5001".
    zeile(QStringLiteral("Höchster Schlüssel: %1; neue Schlüssel ab %2").arg(e.hoechsterSchluessel).arg(e.generator + 1));
    liste(QStringLiteral("Nicht übernommene Zeilen"), e.nichtUebernommen);
    liste(QStringLiteral("Texte, die im angenommenen Zeichensatz nicht gültig sind (so übernommen, bitte prüfen)"),
          e.ungueltigeTexte);
    liste(QStringLiteral("Geänderte Daten (Uhrzeit entfernt)"), e.geaenderteDaten);
    liste(QStringLiteral("Vergebene Rechte"), e.rechte);
    // These two lists are printed only when they have entries, unlike the ones above.
    if (!e.rechteFehler.isEmpty())
        liste(QStringLiteral("Nicht vergebene Rechte"), e.rechteFehler);
    if (!e.ohneKonto.isEmpty())
        liste(QStringLiteral("Namen ohne Benutzerkonto auf dem Server (Passwörter lassen sich nicht übernehmen)"),
              e.ohneKonto);
    if (e.katalogUnterschiede.isEmpty())
        zeile(QStringLiteral("Katalog: wie fluvs eigener"));
    else
        liste(QStringLiteral("Katalog der Quelle (übernommen) weicht von fluvs eigenem ab"), e.katalogUnterschiede);

    // The acceptance check of the target, and the stored results against
    // the program's own evaluation.
    fortschritt(QStringLiteral("Abnahmeprüfung des Ziels …"));
    // The target is opened with the same credentials the move used.
    const auto dm = Datenbankzugang::oeffnen(ziel, optionen.benutzer, optionen.passwort);
    // If opening fails, its error takes the place of a check result and is reported in the else
    // branch.
    const ::Ergebnis<PruefErgebnis> geprueft = dm ? Pruefung(**dm).pruefen(PruefOptionen{}) : dm.fehler();
    if (geprueft) {
        const PruefErgebnis &p = *geprueft;
        // std::map keeps the kinds of finding sorted by their numeric value, so the per-kind lines
        // always come out in the same order.
        std::map<int, int> jeArt;
        // A set, so a section counts once however many outdated results it has.
        QSet<int> veraltet;
        for (const Befund &b : p.befunde) {
            ++jeArt[int(b.art)];
            if (b.art == BefundArt::ErgebnisVeraltet)
                veraltet.insert(b.abschnittId);
        }
        zeile(QStringLiteral("Abnahmeprüfung (fluvdb pruefen): %1 Gewässer, %2 Abschnitte, %3 Befunde")
                  .arg(p.gewaesser)
                  .arg(p.abschnitte)
                  .arg(p.befunde.size()));
        for (const auto &[art, anzahl] : jeArt)
            zeile(QStringLiteral("  %1: %2").arg(befundArtText(BefundArt(art))).arg(anzahl));
        zeile(QStringLiteral("Gespeicherte Ergebnisse, die von fluvs Bewertung abweichen: %1 Abschnitte%2")
                  .arg(veraltet.size())
                  .arg(veraltet.isEmpty() ? QString()
                                          : QStringLiteral(" (fluvdb neu-rechnen %1 übernimmt fluvs Ergebnisse)").arg(ziel)));
        befunde = befunde || !p.befunde.empty();
    } else {
        zeile(QStringLiteral("Abnahmeprüfung nicht möglich: %1").arg(geprueft.text()));
        // A check that could not run counts as a finding, so the exit code is 1 rather than 0.
        befunde = true;
    }
    return befunde ? kBefunde : kFertig;
}

} // namespace FluvdbUebernehmen
