// fluvdb protokoll: who changed what and when, from the database's change log.
#include "tools/fluvdb/ausgabe.h"
#include "tools/fluvdb/protokoll.h"

#include "core/platform/anmeldedaten.h"
#include "core/store/datenbankzugang.h"
#include "core/store/protokoll.h"
#include "core/store/ravodb_datamodule.h"
#include "tools/common/optionen.h"

#include <QDate>
#include <cstdio>

namespace {

// Every failure of this command, usage included, ends with this exit code.
constexpr int kFehler = 2;

using FluvdbAusgabe::zeile;

const FluvdbAusgabe::Fehler fehler(kFehler);

int aufruf()
{
    return fehler(QStringLiteral(
        "Aufruf:\n"
        "  fluvdb protokoll <datei | host:/pfad> [--gewnr X] [--seit JJJJ-MM-TT] [--anzahl N]\n"
        "  fluvdb protokoll <datei | host:/pfad> --aufraeumen TAGE\n"
        "--aufraeumen löscht die Einträge, die älter als TAGE Tage sind (Rolle FLUV_VERWALTEN).\n") + Anmeldedaten::hilfeText());
}

struct Aufruf
{
    QString ort;
    QString gewNr;
    QDate seit;
    int anzahl = 0;
    int aufraeumenTage = -1;
    Anmeldedaten anmeldung;
};

bool lesen(QStringList args, Aufruf &a)
{
    if (!a.anmeldung.optionenEntnehmen(args))
        return false;
    Optionen o;
    // The value is stored by Optionen and read into gewNr after lesen succeeds.
    o.mitWert(QStringLiteral("--gewnr"));
    o.mitWert(QStringLiteral("--seit"),
              [&](const QString &wert) { return (a.seit = QDate::fromString(wert, Qt::ISODate)).isValid(); });
    o.zahl(QStringLiteral("--anzahl"), a.anzahl, 1);
    // aufraeumenTage stays -1 unless --aufraeumen is given; any given value, 0 included, switches
    // the command from listing to cleanup.
    o.zahl(QStringLiteral("--aufraeumen"), a.aufraeumenTage, 0);
    if (!o.lesen(args.mid(1)) || o.positionale().size() != 1)
        return false;
    a.gewNr = o.wert(QStringLiteral("--gewnr"));
    a.ort = o.positionale()[0];
    return true;
}

QString spalte(const QString &text, int breite)
{
    // Longer text is cut to the width: a 17-character table name in the 13-wide column keeps its
    // first 13 characters.
    return text.leftJustified(breite, QLatin1Char(' '), true);
}

int auflisten(Protokoll &protokoll, const Aufruf &a)
{
    Protokoll::Filter filter;
    filter.gewNr = a.gewNr;
    // Entries are filtered from the start of that day onward.
    if (a.seit.isValid())
        filter.seit = a.seit.startOfDay();
    filter.hoechstens = a.anzahl;
    const Ergebnis<std::vector<Protokoll::Eintrag>> gelesen = protokoll.lesen(filter);
    if (!gelesen)
        return fehler(gelesen.text());
    const std::vector<Protokoll::Eintrag> &eintraege = *gelesen;
    // The header uses the same widths as the rows, so the column titles sit above their values.
    zeile(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
              .arg(spalte(QStringLiteral("Zeit"), 19), spalte(QStringLiteral("Benutzer"), 16),
                   spalte(QStringLiteral("Tabelle"), 13), spalte(QStringLiteral("Aktion"), 9),
                   spalte(QStringLiteral("Schlüssel"), 10), spalte(QStringLiteral("Gewässer"), 10),
                   QStringLiteral("Änderungen")));
    for (const Protokoll::Eintrag &e : eintraege) {
        const QString kopf = QStringLiteral("%1 %2 %3 %4 %5 %6 ")
                                 .arg(spalte(e.zeit.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), 19),
                                      spalte(e.benutzer, 16), spalte(e.tabelle, 13),
                                      spalte(Protokoll::aktionText(e.aktion), 9), spalte(e.schluessel, 10),
                                      spalte(e.gewNr, 10));
        // Every change after the first is indented by the full width of the row head, so changes
        // line up in the last column.
        const QString einrueckung(kopf.size(), QLatin1Char(' '));
        if (e.aenderungen.isEmpty())
            zeile(kopf.trimmed());
        for (int i = 0; i < e.aenderungen.size(); ++i)
            zeile((i == 0 ? kopf : einrueckung) + e.aenderungen[i]);
    }
    zeile(QStringLiteral("%1 Einträge").arg(eintraege.size()));
    std::fflush(stdout);
    return 0;
}

} // namespace

namespace FluvdbProtokoll {

bool zustaendig(const QString &befehl)
{
    return befehl == QLatin1String("protokoll");
}

int ausfuehren(const QStringList &args)
{
    Aufruf a;
    if (const auto ende = FluvdbAusgabe::abbruch(lesen(args, a), a.anmeldung, a.ort, fehler, aufruf))
        return *ende;
    const auto dm = Datenbankzugang::oeffnen(a.ort, a.anmeldung.benutzer(), a.anmeldung.passwort());
    if (!dm)
        return fehler(dm.text());
    Protokoll protokoll(**dm);
    // An error while checking is kept apart from a database that simply has no change log yet.
    const Ergebnis<bool> vorhanden = protokoll.vorhanden();
    if (!vorhanden)
        return fehler(vorhanden.text());
    if (!*vorhanden)
        return fehler(QStringLiteral("Die Datenbank hat noch kein Änderungsprotokoll; bitte zuerst fluvdb upgrade ausführen."));
    // Cleanup takes precedence: given --aufraeumen, the list filters --gewnr, --seit and --anzahl
    // are ignored.
    if (a.aufraeumenTage >= 0) {
        const Ergebnis<int> geloescht = protokoll.aufraeumen(a.aufraeumenTage);
        if (!geloescht)
            return fehler(geloescht.text());
        // The first number is the count that aufraeumen returned.
        zeile(QStringLiteral("%1 Einträge gelöscht, die älter als %2 Tage waren.").arg(*geloescht).arg(a.aufraeumenTage));
        std::fflush(stdout);
        return 0;
    }
    return auflisten(protokoll, a);
}

} // namespace FluvdbProtokoll
