// fluvdb pruefen / vergleichen / szenario: the acceptance check, the
// comparison of two versions and the scenario copy, for scripts.
#include "tools/fluvdb/ausgabe.h"
#include "tools/fluvdb/pruefen.h"

#include "core/assessment/localenumber.h"
#include "core/platform/anmeldedaten.h"
#include "core/gis/geopaketexport.h"
#include "core/pruefung/pruefexport.h"
#include "core/pruefung/pruefnamen.h"
#include "core/pruefung/pruefung.h"
#include "core/pruefung/statistik.h"
#include "core/pruefung/statistikexport.h"
#include "core/pruefung/szenario.h"
#include "core/pruefung/vergleich.h"
#include "core/store/datenbankzugang.h"
#include "core/store/pruefabfragen.h"
#include "core/store/ravodb_datamodule.h"
#include "tools/common/konsole.h"
#include "tools/common/optionen.h"

#include <QFile>

#include <cstdio>
#include <map>

namespace {

// Exit codes of the four commands. pruefen returns kBefunde when it found anything. vergleichen
// returns kMitBericht when its GeoPackage was written but report lines went to stderr.
constexpr int kOhneBefund = 0;
constexpr int kBefunde = 1;
constexpr int kFehler = 2;
constexpr int kMitBericht = 3;

using FluvdbAusgabe::zeile;

// Constructed with kFehler. Each error path returns the value of calling it with its message, so
// every failure ends with the same exit code.
const FluvdbAusgabe::Fehler fehler(kFehler);

// The usage text, followed by the credentials help. It is returned through fehler, so a usage
// mistake exits like any other error.
int aufruf()
{
    return fehler(QStringLiteral(
        "Aufruf:\n"
        "  fluvdb pruefen <datei | host:/pfad> [--gewnr X] [--archiv K] [--ohne-fotos-melden] [--xlsx DATEI]\n"
        "  fluvdb vergleichen <datei | host:/pfad> --gewnr X --von K1 --nach K2 [--xlsx DATEI]\n"
        "         [--gpkg DATEI [--netz DATEI --gewnr-feld NAME --richtung anfang|ende]]\n"
        "  fluvdb szenario <datei | host:/pfad> --gewnr X --archiv K --beschreibung TEXT\n"
        "  fluvdb statistik <datei | host:/pfad> [--gewnr X …] [--archiv K] [--gruppen DATEI] [--vergleich K]\n"
        "         [--xlsx DATEI] [--csv DATEI] [--ohne-aktualitaet]\n"
        "Archivschlüssel -1 steht für die aktuellen Daten.\n"
        "--gpkg schreibt den Vergleich als Layer vergleich für QGIS; mit --netz werden die Abschnitte\n"
        "nach Station aus den Linien des Gewässernetzes geschnitten (wie bei fluvgis).\n"
        "statistik zählt die Längen je Klasse der gespeicherten Ergebnisse, je Gewässer oder je Gruppe\n"
        "der Gruppendatei (Gruppe;GEWNR;von;bis je Zeile); --vergleich K stellt die Version K gegenüber.\n")
                  + Anmeldedaten::hilfeText());
}

// The parsed command line: the command word, the database location (a file or host:/path), the
// command's options and the credentials.
struct Aufruf
{
    QString befehl;
    QString ort;
    Optionen optionen;
    Anmeldedaten anmeldung;
};

// False for an unknown option or a missing value. Every command takes every
// option; the archive keys are read once the database is open.
bool lesen(QStringList args, Aufruf &a)
{
    // Credential options are taken out of args first, so the option parser below only sees the
    // command's own options.
    if (!a.anmeldung.optionenEntnehmen(args))
        return false;
    // Every option and switch is registered for every command, and each command picks out the ones
    // it needs. For example, --von given to pruefen is accepted and then ignored.
    for (const char *name : {"--gewnr", "--archiv", "--von", "--nach", "--xlsx", "--beschreibung", "--gpkg", "--netz",
                             "--gewnr-feld", "--richtung", "--gruppen", "--vergleich", "--csv"})
        a.optionen.mitWert(QLatin1String(name));
    a.optionen.schalter(QStringLiteral("--ohne-fotos-melden"));
    a.optionen.schalter(QStringLiteral("--ohne-aktualitaet"));
    // Exactly two positional arguments are required, the command and the location. "pruefen db.fdb
    // extra" fails here.
    if (!a.optionen.lesen(args) || a.optionen.positionale().size() != 2)
        return false;
    a.befehl = a.optionen.positionale()[0];
    a.ort = a.optionen.positionale()[1];
    return true;
}

// Reads an integer option. If it is absent, wert gets vorgabe and the result is true. If it is
// present but not a number (e.g. "--archiv abc"), the result is false and wert holds toInt's 0.
bool schluessel(const Aufruf &a, const QString &option, int vorgabe, int &wert)
{
    if (!a.optionen.gesetzt(option)) {
        wert = vorgabe;
        return true;
    }
    bool ok = false;
    wert = a.optionen.wert(option).toInt(&ok);
    return ok;
}

// An archive key names a version that exists: the current data, an archive
// row, or sections that carry the key.
Ergebnis<bool> versionVorhanden(PruefAbfragen &abfragen, const QString &gewNr, int histKey)
{
    // A negative key stands for the current data, which always exists.
    if (histKey < 0)
        return true;
    const Ergebnis<bool> archiv = abfragen.archivVorhanden(histKey);
    // An error or an existing archive row ends the check. Only a missing row goes on to look for
    // sections that carry the key.
    if (!archiv || *archiv)
        return archiv;
    // Counts the sections of one water body that carry the archive key; more than zero means the
    // version exists.
    const auto imArchiv = [&](const QString &nr) -> Ergebnis<bool> {
        const Ergebnis<int> anzahl = abfragen.abschnitteImArchiv(nr, histKey);
        if (!anzahl)
            return anzahl.fehler();
        return *anzahl > 0;
    };
    if (!gewNr.isEmpty())
        return imArchiv(gewNr);
    // Without a water body number, each water body is tried in turn until one has sections with
    // the key. The first query error stops the search.
    const Ergebnis<std::vector<PruefAbfragen::Gewaesser>> liste = abfragen.gewaesser();
    if (!liste)
        return liste.fehler();
    for (const PruefAbfragen::Gewaesser &g : *liste) {
        const Ergebnis<bool> da = imArchiv(g.gewNr);
        if (!da || *da)
            return da;
    }
    return false;
}

// The water body of that number exists.
Ergebnis<bool> gewaesserVorhanden(PruefAbfragen &abfragen, const QString &gewNr)
{
    // The list filtered by the number; an empty list means the number is unknown.
    const Ergebnis<std::vector<PruefAbfragen::Gewaesser>> liste = abfragen.gewaesser(gewNr);
    if (!liste)
        return liste.fehler();
    return !liste->empty();
}

QString umfang(const QString &gewNr)
{
    return gewNr.isEmpty() ? QStringLiteral("alle Gewässer") : QStringLiteral("Gewässer ") + gewNr;
}

// Checks that the water body and the archive exist before running the check, so a wrong number
// gives a clear message instead of an empty result.
int pruefen(TRAVODB_DataModule &db, const Aufruf &a)
{
    PruefOptionen optionen;
    optionen.gewNr = a.optionen.wert(QStringLiteral("--gewnr"));
    optionen.ohneFotosMelden = a.optionen.gesetzt(QStringLiteral("--ohne-fotos-melden"));
    // Without --archiv the key is -1, so the current data is checked.
    if (!schluessel(a, QStringLiteral("--archiv"), -1, optionen.histKey))
        return aufruf();
    PruefAbfragen abfragen(db);
    // The water body is only checked when one is given; an empty number covers all water bodies.
    if (!optionen.gewNr.isEmpty()) {
        const Ergebnis<bool> da = gewaesserVorhanden(abfragen, optionen.gewNr);
        if (!da)
            return fehler(da.text());
        if (!*da)
            return fehler(QStringLiteral("Das Gewässer %1 gibt es nicht.").arg(optionen.gewNr));
    }
    const Ergebnis<bool> version = versionVorhanden(abfragen, optionen.gewNr, optionen.histKey);
    if (!version)
        return fehler(version.text());
    if (!*version)
        return fehler(QStringLiteral("Das Archiv %1 gibt es nicht.").arg(optionen.histKey));

    const Ergebnis<PruefErgebnis> geprueft = Pruefung(db).pruefen(optionen);
    if (!geprueft)
        return fehler(geprueft.text());
    const PruefErgebnis &ergebnis = *geprueft;
    // The title is printed first and is also passed to the workbook as its heading.
    const QString titel = QStringLiteral("Prüfung von %1: %2, %3")
                              .arg(a.ort, umfang(optionen.gewNr), versionText(optionen.histKey));
    zeile(titel);
    for (const Befund &b : ergebnis.befunde) {
        QString ort = QStringLiteral("Gewässer %1, Abschnitt %2 (Station %3 bis %4)")
                          .arg(b.gewNr)
                          .arg(b.abschnittId)
                          .arg(b.von)
                          .arg(b.bis);
        if (!b.parameter.isEmpty())
            ort += QStringLiteral(", ") + b.parameter;
        zeile(QStringLiteral("  %1: %2: %3").arg(ort, befundArtText(b.art), b.text));
    }
    zeile(QStringLiteral("Geprüft: %1 Abschnitte in %2 Gewässern.").arg(ergebnis.abschnitte).arg(ergebnis.gewaesser));
    if (ergebnis.befunde.empty()) {
        zeile(QStringLiteral("Keine Befunde."));
    } else {
        // Findings are counted per kind in a std::map keyed by the kind's int value, so the
        // summary is listed in ascending kind order. For example, three findings of two kinds give
        // "3 Befunde:" and two count lines.
        std::map<int, int> anzahl;
        for (const Befund &b : ergebnis.befunde)
            ++anzahl[int(b.art)];
        zeile(QStringLiteral("%1 Befunde:").arg(ergebnis.befunde.size()));
        for (const auto &[art, n] : anzahl)
            zeile(QStringLiteral("  %1 × %2").arg(n).arg(befundArtText(BefundArt(art))));
    }
    // The workbook is written after the console output. If writing fails, the exit code is an
    // error even though the findings were already printed.
    if (a.optionen.gesetzt(QStringLiteral("--xlsx"))) {
        QString meldung;
        const QString datei = a.optionen.wert(QStringLiteral("--xlsx"));
        if (!BefundeArbeitsmappeSchreiben(datei, titel, ergebnis.befunde, &meldung))
            return fehler(meldung);
        zeile(QStringLiteral("Befunde geschrieben: %1").arg(datei));
    }
    std::fflush(stdout);
    // Exit 1 when there were findings, so scripts can tell a clean check from one with findings.
    return ergebnis.befunde.empty() ? kOhneBefund : kBefunde;
}

// For example, von 100, bis 250, id 7 gives "100-250 (Abschnitt 7)".
QString abschnittText(const VergleichAbschnitt &a)
{
    return QStringLiteral("%1-%2 (Abschnitt %3)").arg(a.von).arg(a.bis).arg(a.id);
}

int vergleichen(TRAVODB_DataModule &db, const Aufruf &a)
{
    const QString gewNr = a.optionen.wert(QStringLiteral("--gewnr"));
    int von = 0;
    int nach = 0;
    // --gewnr, --von and --nach are all required. Because gesetzt is checked first, schluessel's
    // default of -1 is never used here, so -1 for the current data must be given explicitly.
    if (gewNr.isEmpty() || !a.optionen.gesetzt(QStringLiteral("--von")) || !a.optionen.gesetzt(QStringLiteral("--nach"))
        || !schluessel(a, QStringLiteral("--von"), -1, von) || !schluessel(a, QStringLiteral("--nach"), -1, nach))
        return aufruf();
    GeoPaketVergleichOptionen karte;
    karte.datei = a.optionen.wert(QStringLiteral("--gpkg"));
    karte.netz = a.optionen.wert(QStringLiteral("--netz"));
    karte.gewNrFeld = a.optionen.wert(QStringLiteral("--gewnr-feld"));
    // --netz only makes sense together with a GeoPackage target.
    if (karte.datei.isEmpty() && !karte.netz.isEmpty())
        return fehler(QStringLiteral("--netz gilt nur mit --gpkg."));
    // A non-empty return value is the error message for an invalid combination of net file, field
    // name and --richtung.
    if (const QString text = GeoPaketExport::netzOptionenPruefen(karte.netz, karte.gewNrFeld,
                                                                 a.optionen.wert(QStringLiteral("--richtung")), karte.richtung);
        !text.isEmpty())
        return fehler(text);
    PruefAbfragen abfragen(db);
    const Ergebnis<bool> da = gewaesserVorhanden(abfragen, gewNr);
    if (!da)
        return fehler(da.text());
    if (!*da)
        return fehler(QStringLiteral("Das Gewässer %1 gibt es nicht.").arg(gewNr));
    // Both versions are checked against this water body; the message names the first key that is
    // missing.
    for (int k : {von, nach}) {
        const Ergebnis<bool> version = versionVorhanden(abfragen, gewNr, k);
        if (!version)
            return fehler(version.text());
        if (!*version)
            return fehler(QStringLiteral("Das Archiv %1 gibt es nicht.").arg(k));
    }

    const Ergebnis<VergleichErgebnis> verglichen = Vergleich(db).vergleichen(gewNr, von, nach);
    if (!verglichen)
        return fehler(verglichen.text());
    const VergleichErgebnis &v = *verglichen;
    const QString titel =
        QStringLiteral("Vergleich Gewässer %1: %2 -> %3").arg(gewNr, versionText(von), versionText(nach));
    zeile(titel);
    // Each row maps one or more earlier sections onto one later section. The main parameter
    // classes are listed in the order given by hauptparameterReihenfolge, each as "abbreviation
    // before->after".
    for (const VergleichZeile &z : v.zeilen) {
        QStringList vorher;
        for (const VergleichAbschnitt &s : z.vorher)
            vorher << abschnittText(s);
        QStringList hp;
        for (int n : PruefNamen::hauptparameterReihenfolge())
            hp << QStringLiteral("%1 %2->%3")
                      .arg(PruefNamen::hauptparameterKuerzel(n))
                      .arg(z.werteVorher.hpKlasse(n))
                      .arg(z.werteNachher.hpKlasse(n));
        zeile(QStringLiteral("  %1 -> %2, %3: Klasse %4 -> %5, Index %6 -> %7 (Differenz %8), %9; %10")
                  .arg(vorher.join(QStringLiteral(" + ")), abschnittText(z.nachher), zuordnungText(z.zuordnung))
                  .arg(z.klasseVorher())
                  .arg(z.klasseNachher())
                  .arg(localeFixed(z.werteVorher.gesamt, 3), localeFixed(z.werteNachher.gesamt, 3),
                       localeFixed(z.differenz(), 3), aenderungText(z.aenderung()), hp.join(QStringLiteral(", "))));
    }
    // Sections that could not be matched are listed separately for each side, then counted in the
    // summary line.
    for (const NichtZugeordnet &n : v.nurVorher)
        zeile(QStringLiteral("  nur %1: %2, Klasse %3").arg(versionText(von), abschnittText(n.abschnitt)).arg(n.werte.klasse()));
    for (const NichtZugeordnet &n : v.nurNachher)
        zeile(QStringLiteral("  nur %1: %2, Klasse %3").arg(versionText(nach), abschnittText(n.abschnitt)).arg(n.werte.klasse()));
    zeile(QStringLiteral("besser: %1, unverändert: %2, schlechter: %3, nicht vergleichbar: %4, nicht zugeordnet: %5 vorher, %6 nachher")
              .arg(v.besser)
              .arg(v.unveraendert)
              .arg(v.schlechter)
              .arg(v.nichtVergleichbar)
              .arg(v.nurVorher.size())
              .arg(v.nurNachher.size()));
    if (a.optionen.gesetzt(QStringLiteral("--xlsx"))) {
        QString meldung;
        const QString datei = a.optionen.wert(QStringLiteral("--xlsx"));
        if (!VergleichArbeitsmappeSchreiben(datei, titel, v, &meldung))
            return fehler(meldung);
        zeile(QStringLiteral("Vergleich geschrieben: %1").arg(datei));
    }
    // The GeoPackage is written after the workbook. Its report lines go to stderr, and stdout is
    // flushed first so both streams appear in order on one terminal.
    if (!karte.datei.isEmpty()) {
        const GeoPaketErgebnis e = GeoPaketExport::vergleichSchreiben(v, karte);
        std::fflush(stdout);
        for (const QString &meldung : e.bericht)
            std::fprintf(stderr, "fluvdb: %s\n", Konsole::text(meldung).constData());
        // A failed write takes precedence over any report and gives the error exit code.
        if (!e.ok)
            return fehler(e.fehler);
        zeile(QStringLiteral("Vergleich für QGIS geschrieben: %1 (%2 Abschnitte%3)")
                  .arg(karte.datei)
                  .arg(e.abschnitte)
                  .arg(e.ohneGeometrie ? QStringLiteral(", %1 ohne Geometrie").arg(e.ohneGeometrie) : QString()));
        // kMitBericht is only returned when the file was written and the report is not empty.
        if (!e.bericht.isEmpty()) {
            // Written, but with a report to read.
            std::fflush(stdout);
            return kMitBericht;
        }
    }
    std::fflush(stdout);
    return 0;
}

int szenario(TRAVODB_DataModule &db, const Aufruf &a)
{
    const QString gewNr = a.optionen.wert(QStringLiteral("--gewnr"));
    int histKey = 0;
    // --gewnr, --archiv and --beschreibung are all required, so the default of 0 is never used.
    // The result is the number of sections copied.
    if (gewNr.isEmpty() || !a.optionen.gesetzt(QStringLiteral("--archiv")) || !a.optionen.gesetzt(QStringLiteral("--beschreibung"))
        || !schluessel(a, QStringLiteral("--archiv"), 0, histKey))
        return aufruf();
    const Ergebnis<int> kopiert = Szenario(db).anlegen(gewNr, histKey, a.optionen.wert(QStringLiteral("--beschreibung")));
    if (!kopiert)
        return fehler(kopiert.text());
    zeile(QStringLiteral("Szenario angelegt: %1 Abschnitte des Gewässers %2 in Archiv %3.")
              .arg(*kopiert)
              .arg(gewNr)
              .arg(histKey));
    std::fflush(stdout);
    return 0;
}

// Succeeds only if the open, the complete write and the flush all succeed; a short write also
// counts as failure. The message includes QFile's errorString.
bool dateiSchreiben(const QString &datei, const QByteArray &inhalt, QString &meldung)
{
    QFile f(datei);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(inhalt) == inhalt.size() && f.flush())
        return true;
    meldung = QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(datei, f.errorString());
    return false;
}

int statistik(TRAVODB_DataModule &db, const Aufruf &a)
{
    StatistikOptionen optionen;
    // --gewnr may be repeated here, so all its values are read.
    optionen.gewNrs = a.optionen.werte(QStringLiteral("--gewnr"));
    optionen.aktualitaet = !a.optionen.gesetzt(QStringLiteral("--ohne-aktualitaet"));
    int vergleich = -1;
    if (!schluessel(a, QStringLiteral("--archiv"), -1, optionen.histKey)
        || !schluessel(a, QStringLiteral("--vergleich"), -1, vergleich))
        return aufruf();
    // vergleichKey is only set when --vergleich is given; otherwise it keeps StatistikOptionen's
    // default. The local vergleich stays -1, which passes the version check below.
    if (a.optionen.gesetzt(QStringLiteral("--vergleich")))
        optionen.vergleichKey = vergleich;
    const QString gruppenDatei = a.optionen.wert(QStringLiteral("--gruppen"));
    // The group file names its own water bodies, so it cannot be combined with --gewnr.
    if (!gruppenDatei.isEmpty() && !optionen.gewNrs.isEmpty())
        return fehler(QStringLiteral("--gruppen und --gewnr schließen sich aus: die Gruppendatei nennt die Gewässer."));

    PruefAbfragen abfragen(db);
    // Maps each water body number to its von/bis range. It is used both to check the given numbers
    // and to read the group file.
    std::map<QString, GruppenDatei::Gewaesser> gewaesser;
    const Ergebnis<std::vector<PruefAbfragen::Gewaesser>> liste = abfragen.gewaesser();
    if (!liste)
        return fehler(liste.text());
    for (const PruefAbfragen::Gewaesser &g : *liste)
        gewaesser[g.gewNr] = {g.von, g.bis};
    for (const QString &nr : optionen.gewNrs)
        if (!gewaesser.count(nr))
            return fehler(QStringLiteral("Das Gewässer %1 gibt es nicht.").arg(nr));
    // Both keys are checked. With exactly one water body the check is limited to it; with none or
    // several, sections of any water body under that key are enough.
    for (int k : {optionen.histKey, vergleich}) {
        const Ergebnis<bool> version =
            versionVorhanden(abfragen, optionen.gewNrs.size() == 1 ? optionen.gewNrs[0] : QString(), k);
        if (!version)
            return fehler(version.text());
        if (!*version)
            return fehler(QStringLiteral("Das Archiv %1 gibt es nicht.").arg(k));
    }
    QString umfangText = optionen.gewNrs.isEmpty() ? QStringLiteral("alle Gewässer")
                                                   : QStringLiteral("Gewässer ") + optionen.gewNrs.join(QStringLiteral(", "));
    // The group file is read whole. A non-empty fehler stops the command, while hinweise are only
    // printed as notes.
    if (!gruppenDatei.isEmpty()) {
        QFile f(gruppenDatei);
        if (!f.open(QIODevice::ReadOnly))
            return fehler(QStringLiteral("Die Gruppendatei %1 kann nicht gelesen werden: %2").arg(gruppenDatei, f.errorString()));
        const GruppenDatei d = GruppenDatei::lesen(f.readAll(), gewaesser);
        if (!d.fehler.isEmpty())
            return fehler(QStringLiteral("%1: %2").arg(gruppenDatei, d.fehler));
        for (const QString &h : d.hinweise)
            zeile(QStringLiteral("Hinweis: ") + h);
        optionen.gruppen = d.gruppen;
        umfangText = QStringLiteral("Gruppen aus ") + gruppenDatei;
    }

    const Ergebnis<std::optional<StatistikErgebnis>> berechnet = Statistik(db).berechnen(optionen);
    if (!berechnet)
        return fehler(berechnet.text());
    const std::optional<StatistikErgebnis> &e = *berechnet;
    // An empty result without an error is reported as a cancellation.
    if (!e)
        return fehler(QStringLiteral("Abgebrochen."));
    const QString titel = QStringLiteral("Statistik von %1: %2, %3").arg(a.ort, umfangText, versionText(optionen.histKey));
    for (const QString &z : statistikText(*e, titel))
        zeile(z);
    // One message buffer is shared by both writes. The CSV is written first, so a CSV failure
    // stops before the workbook is written.
    QString meldung;
    if (const QString datei = a.optionen.wert(QStringLiteral("--csv")); !datei.isEmpty()) {
        if (!dateiSchreiben(datei, statistikCsv(*e), meldung))
            return fehler(meldung);
        zeile(QStringLiteral("Tabelle geschrieben: %1").arg(datei));
    }
    if (const QString datei = a.optionen.wert(QStringLiteral("--xlsx")); !datei.isEmpty()) {
        if (!StatistikArbeitsmappeSchreiben(datei, titel, *e, &meldung))
            return fehler(meldung);
        zeile(QStringLiteral("Statistik geschrieben: %1").arg(datei));
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

namespace FluvdbPruefen {

bool zustaendig(const QString &befehl)
{
    return befehl == QLatin1String("pruefen") || befehl == QLatin1String("vergleichen")
        || befehl == QLatin1String("szenario") || befehl == QLatin1String("statistik");
}

int ausfuehren(const QStringList &args)
{
    Aufruf a;
    // A parse failure or a command not handled here is passed to FluvdbAusgabe::abbruch together
    // with fehler and aufruf. Whenever it returns a value, that value is the exit code.
    if (const auto ende = FluvdbAusgabe::abbruch(lesen(args, a) && zustaendig(a.befehl), a.anmeldung, a.ort, fehler, aufruf))
        return *ende;
    // The database is only opened after the command line has been accepted.
    const auto dm = Datenbankzugang::oeffnen(a.ort, a.anmeldung.benutzer(), a.anmeldung.passwort());
    if (!dm)
        return fehler(dm.text());
    TRAVODB_DataModule &db = **dm;
    if (a.befehl == QLatin1String("pruefen"))
        return pruefen(db, a);
    if (a.befehl == QLatin1String("vergleichen"))
        return vergleichen(db, a);
    if (a.befehl == QLatin1String("statistik"))
        return statistik(db, a);
    // zustaendig has already limited the command to these four, so anything else left here is
    // szenario.
    return szenario(db, a);
}

} // namespace FluvdbPruefen
