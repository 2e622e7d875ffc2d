// fluvdb ausgeben, liefern, einspielen: survey packages between office and firm.
#include "tools/fluvdb/lieferung.h"
#include "tools/fluvdb/ausgabe.h"

#include "core/platform/anmeldedaten.h"
#include "core/pruefung/lieferung.h"
#include "core/store/datenbankzugang.h"
#include "core/store/lieferpaket.h"
#include "core/store/ravodb_datamodule.h"
#include "tools/common/optionen.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// Exit codes: 0 done, 1 done with conflicts or refused entries, 2 failed.
constexpr int kFertig = 0;
constexpr int kTeilweise = 1;
constexpr int kFehler = 2;

using FluvdbAusgabe::zeile;

// Every failure in this file prints its text through this object and returns kFehler.
const FluvdbAusgabe::Fehler fehler(kFehler);

int aufruf()
{
    // The usage is followed by the login options' help text and also ends with kFehler.
    return fehler(QStringLiteral(
        "Aufruf:\n"
        "  fluvdb ausgeben <datei | host:/pfad> <paket> --gewnr X [--gewnr Y …] [--archiv K]\n"
        "  fluvdb liefern <datei | host:/pfad> <paket> [--gewnr X …] [--archiv K]\n"
        "  fluvdb einspielen <datei | host:/pfad> <paket> [--archiv-sichern K] [--bericht DATEI.xlsx] [--alle]\n"
        "ausgeben schreibt ein Los als Paket für eine Firma, liefern das bearbeitete Los zurück,\n"
        "einspielen übernimmt eine Lieferung (Rolle FLUV_VERWALTEN) und nennt nur Konflikte und\n"
        "Änderungen, mit --alle auch jeden unveränderten Eintrag.\n")
                  + Anmeldedaten::hilfeText());
}

// archiv and archivSichern stay −1 unless given, since zahl accepts only values of 0 or more.
struct Aufruf
{
    QString befehl;
    QString ort;
    QString paket;
    QStringList gewNrs;
    int archiv = -1;
    int archivSichern = -1;
    QString bericht;
    bool alle = false;
    Anmeldedaten anmeldung;
};

bool lesen(QStringList args, Aufruf &a)
{
    // The login options are taken out first; Optionen would refuse them as unknown.
    if (!a.anmeldung.optionenEntnehmen(args))
        return false;
    a.befehl = args.value(0);
    Optionen o;
    // Which options are declared depends on the command: einspielen takes --archiv-sichern,
    // --bericht and --alle; ausgeben and liefern take --gewnr and --archiv.
    if (a.befehl == QLatin1String("einspielen")) {
        o.zahl(QStringLiteral("--archiv-sichern"), a.archivSichern, 0);
        o.mitWert(QStringLiteral("--bericht"));
        o.schalter(QStringLiteral("--alle"));
    } else {
        o.mitWert(QStringLiteral("--gewnr"));
        o.zahl(QStringLiteral("--archiv"), a.archiv, 0);
    }
    // Exactly two positionals are required: the database place and the package.
    if (!o.lesen(args.mid(1)) || o.positionale().size() != 2)
        return false;
    a.gewNrs = o.werte(QStringLiteral("--gewnr"));
    a.bericht = o.wert(QStringLiteral("--bericht"));
    a.alle = o.gesetzt(QStringLiteral("--alle"));
    // ausgeben needs at least one --gewnr.
    if (a.befehl == QLatin1String("ausgeben") && a.gewNrs.isEmpty())
        return false;
    a.ort = o.positionale()[0];
    a.paket = o.positionale()[1];
    return true;
}

// The office or firm database, with the highest of the user's roles active:
// the server grants a role's rights only when the connection names it.
auto verbinden(const Aufruf &a)
{
    // The user name is passed in upper case.
    return Datenbankzugang::oeffnenMitRolle(a.ort, a.anmeldung.benutzer().toUpper(), a.anmeldung.passwort());
}

// Packages are files on this machine, opened by the embedded engine.
const QString kPaketBenutzer = QStringLiteral("SYSDBA");
const QString kPaketPasswort = QStringLiteral("masterkey");

// Progress on standard error, so that the report on standard output stays as it is.
void fortschrittMelden(const QString &gewNr, int abschnitte)
{
    // Flushed at once so progress shows while the package is still being written.
    std::fprintf(stderr, "Gewässer %s: %d Abschnitte\n", gewNr.toLocal8Bit().constData(), abschnitte);
    std::fflush(stderr);
}

// Serves both ausgeben and liefern; the command decides optionen.ausgabe. A server place or an
// existing file is refused before any connection is opened.
int paketErstellen(const Aufruf &a)
{
    if (Anmeldedaten::istServerOrt(a.paket))
        return fehler(QStringLiteral("Ein Paket ist eine Datei auf diesem Rechner, kein Ort auf einem Server: %1").arg(a.paket));
    if (QFileInfo::exists(a.paket))
        return fehler(QStringLiteral("Die Datei %1 gibt es bereits; ein Paket wird nicht überschrieben.").arg(a.paket));
    const auto quelle = verbinden(a);
    if (!quelle)
        return fehler(quelle.text());
    PaketOptionen optionen;
    optionen.gewNrs = a.gewNrs;
    optionen.histKey = a.archiv;
    optionen.ausgabe = a.befehl == QLatin1String("ausgeben");
    const auto ziel = Datenbankzugang::anlegen(a.paket, kPaketBenutzer, kPaketPasswort);
    if (!ziel)
        return fehler(ziel.text());
    // On success the result is the number of sections written.
    const Ergebnis<int> abschnitte = paketSchreiben(**quelle, **ziel, optionen, fortschrittMelden);
    if (!abschnitte) {
        // A half-written package must not travel.
        Datenbankzugang::schliessen(**ziel);
        QFile::remove(a.paket);
        return fehler(abschnitte.text());
    }
    zeile(QStringLiteral("%1 %2 geschrieben: %3 Abschnitte.")
              .arg(optionen.ausgabe ? QStringLiteral("Ausgabepaket") : QStringLiteral("Lieferpaket"), a.paket)
              .arg(*abschnitte));
    std::fflush(stdout);
    return kFertig;
}

int einspielen(const Aufruf &a)
{
    // Exists, but as a link, pipe or empty file: the package check says why.
    if (!QFileInfo::exists(a.paket) && !QFileInfo(a.paket).isSymLink())
        return fehler(QStringLiteral("Das Paket %1 gibt es nicht.").arg(a.paket));
    // The package first: one that is refused never meets the office's database.
    TRAVODB_DataModule paket;
    // Opened and checked before the office connection is made.
    if (const Ergebnis<void> geoeffnet = Lieferpaket::paketOeffnen(paket, a.paket); !geoeffnet)
        return fehler(geoeffnet.text());
    const auto amt = verbinden(a);
    if (!amt)
        return fehler(amt.text());
    EinspielOptionen optionen;
    optionen.archivSichern = a.archivSichern;
    optionen.fortschritt = fortschrittMelden;
    const Ergebnis<LieferBericht> eingespielt =
        Einspielung(**amt, paket).einspielen(optionen, [](int fertig, int gesamt, const QString &gewNr) {
            // fertig counts the water bodies already done, so the one in progress is fertig + 1;
            // the callback always returns true.
            std::fprintf(stderr, "Gewässer %s (%d von %d)\n", gewNr.toLocal8Bit().constData(), fertig + 1, gesamt);
            std::fflush(stderr);
            return true;
        });
    if (!eingespielt)
        return fehler(eingespielt.text());
    const LieferBericht &bericht = *eingespielt;
    // With --alle the report includes unchanged entries too.
    for (const QString &z : bericht.zeilen(a.alle))
        zeile(z);
    std::fflush(stdout);
    if (!a.bericht.isEmpty()) {
        QString text;
        // A workbook that cannot be written is reported but does not change the exit code.
        if (!LieferberichtArbeitsmappeSchreiben(a.bericht, bericht, &text))
            fehler(text);
        else
            zeile(QStringLiteral("Bericht: %1").arg(a.bericht));
    }
    // Entries in bericht.abgelehnt end with kFehler; any conflict or refused action gives
    // kTeilweise; otherwise kFertig.
    if (!bericht.abgelehnt.isEmpty())
        return kFehler;
    if (bericht.anzahl(LieferAktion::Konflikt) > 0 || bericht.anzahl(LieferAktion::Abgelehnt) > 0)
        return kTeilweise;
    return kFertig;
}

} // namespace

namespace FluvdbLieferung {

bool zustaendig(const QString &befehl)
{
    // The three commands this file handles.
    return befehl == QLatin1String("ausgeben") || befehl == QLatin1String("liefern")
        || befehl == QLatin1String("einspielen");
}

int ausfuehren(const QStringList &args)
{
    Aufruf a;
    // abbruch yields the exit code for a wrong line or an incomplete login; only with none does
    // the command run.
    if (const auto ende = FluvdbAusgabe::abbruch(lesen(args, a), a.anmeldung, a.ort, fehler, aufruf))
        return *ende;
    // einspielen has its own path; ausgeben and liefern both write a package.
    if (a.befehl == QLatin1String("einspielen"))
        return einspielen(a);
    return paketErstellen(a);
}

} // namespace FluvdbLieferung
