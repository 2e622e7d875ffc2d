// fluvdb neu-rechnen: the workbench's "alle Abschnitte neu rechnen und
// speichern" without the workbench, for one water body or the whole database.
#include "tools/fluvdb/neurechnen.h"
#include "tools/fluvdb/ausgabe.h"

#include "core/platform/anmeldedaten.h"
#include "core/store/datenbankzugang.h"
#include "core/store/neuberechnung.h"
#include "core/store/ravodb_datamodule.h"
#include "tools/common/optionen.h"

#include <cstdio>

namespace {

// Every failure of this command, usage included, ends with this exit code.
constexpr int kFehler = 2;

using FluvdbAusgabe::zeile;

const FluvdbAusgabe::Fehler fehler(kFehler);

int aufruf()
{
    // The usage text goes out through fehler, so a wrong call returns kFehler as well.
    return fehler(QStringLiteral(
        "Aufruf:\n"
        "  fluvdb neu-rechnen <datei | host:/pfad> [--gewnr X] [--archiv K]\n"
        "Berechnet die Ergebnisse aller Abschnitte (oder die eines Gewässers) aus ihren Einzelwerten neu und\n"
        "speichert die, die sich geändert haben. Ohne --archiv die aktuellen Daten, sonst die Abschnitte des\n"
        "Archivs K. Braucht das Recht, Daten zu ändern (Rolle FLUV_BEARBEITEN).\n") + Anmeldedaten::hilfeText());
}

struct Aufruf
{
    QString ort;
    QString gewNr;
    int archiv = -1;
    Anmeldedaten anmeldung;
};

bool lesen(QStringList args, Aufruf &a)
{
    if (!a.anmeldung.optionenEntnehmen(args))
        return false;
    Optionen o;
    // The lambda stores the value and rejects an empty one, so "--gewnr ''" counts as a usage
    // error.
    o.mitWert(QStringLiteral("--gewnr"), [&](const QString &wert) { return !(a.gewNr = wert).isEmpty(); });
    // archiv stays -1 when --archiv is absent, and ausfuehren passes it on unchanged to
    // Neuberechnung.
    o.zahl(QStringLiteral("--archiv"), a.archiv, 0);
    // mid(1) drops the command word; exactly one positional, the location, must remain.
    if (!o.lesen(args.mid(1)) || o.positionale().size() != 1)
        return false;
    a.ort = o.positionale()[0];
    return true;
}

} // namespace

namespace FluvdbNeuRechnen {

bool zustaendig(const QString &befehl)
{
    return befehl == QLatin1String("neu-rechnen");
}

int ausfuehren(const QStringList &args)
{
    Aufruf a;
    // When abbruch yields a value, parsing or credentials failed and the command ends with that
    // code.
    if (const auto ende = FluvdbAusgabe::abbruch(lesen(args, a), a.anmeldung, a.ort, fehler, aufruf))
        return *ende;
    // Attaches with the user's highest role and learns whether he may write.
    const auto verbunden = Datenbankzugang::verbinden(a.ort, a.anmeldung.benutzer(), a.anmeldung.passwort());
    if (!verbunden)
        return fehler(verbunden.text());
    TRAVODB_DataModule &dm = **verbunden;
    Neuberechnung lauf(dm);
    // A line for every tenth of the way.
    int gemeldet = 0;
    lauf.setFortschritt([&](int fertig, int gesamt) {
        // The product is taken in 64 bits so fertig * 10 cannot overflow. Example: fertig 37 of
        // 120 gives 370 / 120 = 3, and a line is printed if fewer tenths were reported before. The
        // last step (fertig == gesamt) never prints, since the summary follows.
        const int zehntel = gesamt > 0 ? int(qint64(fertig) * 10 / gesamt) : 10;
        if (zehntel > gemeldet && fertig < gesamt) {
            gemeldet = zehntel;
            zeile(QStringLiteral("  %1 von %2 Abschnitten berechnet").arg(fertig).arg(gesamt));
            std::fflush(stdout);
        }
        return true;
    });
    const Neuberechnung::Ergebnis e = lauf.ausfuehren(a.gewNr, a.archiv);
    zeile(QStringLiteral("%1 Abschnitte gelesen, %2 mit geänderten Ergebnissen, %3 gespeichert")
              .arg(e.gelesen)
              .arg(e.geaendert)
              .arg(e.geschrieben));
    if (!e.uebersprungen.isEmpty()) {
        zeile(QStringLiteral("Von einem anderen Benutzer gerade bearbeitet und daher nicht neu berechnet:"));
        for (const QString &abschnitt : e.uebersprungen)
            zeile(QStringLiteral("  ") + abschnitt);
        // The lock hint uses carriage returns as line breaks; they become newlines for the
        // console.
        zeile(dm.SperrHinweis().replace(QLatin1Char('\r'), QLatin1Char('\n')));
    }
    std::fflush(stdout);
    // Sections skipped because another user was editing them do not fail the command; only an
    // error in the result does.
    if (!e.ok())
        return fehler(QString(e.fehler).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    return 0;
}

} // namespace FluvdbNeuRechnen
