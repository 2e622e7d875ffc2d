// fluvdb: creates fluv databases, installs the schema, grants rights and
// writes the configuration files that point the program at a database.
#include "core/gis/demonetz.h"
#include "core/platform/anmeldedaten.h"
#include "core/platform/inifile.h"
#include "core/platform/platformdirs.h"
#include "core/session/configlookup.h"
#include "core/session/rechte.h"
#include "core/store/datenbankzugang.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/schemaergaenzung.h"
#include "core/store/schemainstaller.h"
#include "core/store/verwaisteabschnitte.h"
#include "core/store/zugriffsrechte.h"
#include "tools/fluvdb/ausgabe.h"
#include "tools/fluvdb/pruefen.h"
#include "tools/fluvdb/neurechnen.h"
#include "tools/fluvdb/lieferung.h"
#include "tools/fluvdb/protokoll.h"
#include "tools/fluvdb/sicherung.h"
#include "tools/common/konsole.h"
#include "tools/fluvdb/uebernehmen.h"
#include "core/store/uebernahme.h"
#include "tools/fluvdb/sitzungen.h"
#include "tools/common/optionen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <memory>

namespace {

// Every command in this file prints through these two aliases, so their output format is set in
// FluvdbAusgabe alone.
const auto ausgabe = FluvdbAusgabe::zeile;
const auto fehler = FluvdbAusgabe::fehler;

int hilfe()
{
    // The usage text is followed by the credential help from Anmeldedaten, so the login options
    // are described in one place.
    ausgabe(QStringLiteral(
        "Aufruf:\n"
        "  fluvdb create <datei | host:/pfad> [--demo]   neue Datenbank mit Schema und Katalog\n"
        "  fluvdb install <host:/pfad> [--demo]          Schema in eine leere, vorhandene Datenbank\n"
        "  fluvdb upgrade <datei | host:/pfad> [--rechte alle | nach-flag]\n"
        "                                                Schema einer älteren Datenbank ergänzen (als eine Einheit)\n"
        "  fluvdb uebernehmen <quelle> <ziel> [--zeichensatz NAME] [--rechte alle | nach-flag]\n"
        "                                                Datenbank (oder gbak-Sicherung) des alten Programms in eine\n"
        "                                                neue fluv-Datenbank übernehmen (docs/migration.md)\n"
        "  fluvdb orphans <datei | host:/pfad>           Abschnitte und Objekte ohne Gewässer melden\n"
        "                 [--recreate [GEWNR]]           und ihnen ihr Gewässer neu anlegen\n"
        "  fluvdb grant <datei | host:/pfad> <name> [bearbeiten | verwalten | lesen]\n"
        "                                                Rolle und W_GEWRECHTE vergeben (Vorgabe: bearbeiten)\n"
        "  fluvdb revoke <datei | host:/pfad> <name>     Schreibrechte entziehen (nur noch lesen)\n"
        "  fluvdb adduser <host:/pfad> <name>            Datenbankbenutzer auf dem Server anlegen; sein Passwort\n"
        "                                                wird abgefragt, aus einer Zeile der Standardeingabe\n"
        "                                                oder aus --passwort-datei DATEI gelesen\n"
        "  fluvdb configure <datei | host:/pfad>         RAVO32.INI und RAVODBINI.CFX schreiben\n"
        "  fluvdb backup <datei | host:/pfad> <sicherung> [--ersetzen]\n"
        "                                                Sicherung (gbak-Format), auch im laufenden Betrieb\n"
        "  fluvdb restore <sicherung> <datei | host:/pfad> [--ersetzen]\n"
        "                                                Datenbank aus einer Sicherung anlegen\n"
        "  fluvdb validate <datei | host:/pfad>          Datenbank prüfen (Rückgabe 3: Fehler gefunden)\n"
        "  fluvdb protokoll <datei | host:/pfad> [--gewnr X] [--seit JJJJ-MM-TT] [--anzahl N]\n"
        "                                                Änderungsprotokoll (wer hat was wann geändert)\n"
        "  fluvdb protokoll <datei | host:/pfad> --aufraeumen TAGE\n"
        "                                                Protokolleinträge löschen, die älter als TAGE Tage sind\n"
        "  fluvdb ausgeben <datei | host:/pfad> <paket> --gewnr X [--gewnr Y …] [--archiv K]\n"
        "                                                Los als Paket an eine Firma ausgeben\n"
        "  fluvdb liefern <datei> <paket> [--gewnr X …] [--archiv K]\n"
        "                                                bearbeitetes Los als Lieferpaket schreiben\n"
        "  fluvdb einspielen <datei | host:/pfad> <paket> [--archiv-sichern K] [--bericht DATEI.xlsx]\n"
        "                                                Lieferung prüfen und übernehmen (Rolle FLUV_VERWALTEN)\n"
        "  fluvdb neu-rechnen <datei | host:/pfad> [--gewnr X] [--archiv K]\n"
        "                                                Ergebnisse aus den Einzelwerten neu berechnen und speichern\n"
        "  fluvdb sitzungen <datei | host:/pfad>         Verbindungen und ihre offenen Transaktionen (Administratoren: alle)\n"
        "  fluvdb trennen <datei | host:/pfad> <sitzung> eine Verbindung beenden (nur Administratoren des Servers)\n"
        "Bei adduser gilt --passwort-datei für das Passwort des neuen Benutzers.\n")
          + Anmeldedaten::hilfeText());
    // Every "return hilfe()" in main therefore ends the program with exit code 2, the code for
    // wrong usage.
    return 2;
}

// A password given as an argument is visible to every user of the machine
// (ps, /proc), so the tool takes none.
int passwortArgumentAbgelehnt(const QString &option)
{
    // The %1 names the rejected option or command, for example "--password" or "adduser".
    fehler(QStringLiteral("%1: Passwörter werden nicht auf der Kommandozeile übergeben, dort sind sie für alle "
                          "Benutzer des Rechners sichtbar. Stattdessen ISC_PASSWORD setzen, --passwort-datei DATEI "
                          "angeben (nur für den Eigentümer lesbar) oder das Passwort bei der Abfrage eingeben.")
               .arg(option));
    // Exit code 2, like a usage error; main returns it before any credentials are read or any
    // connection is made.
    return 2;
}

using Anmeldung = Anmeldedaten;

bool istServerOrt(const QString &ort)
{
    return Anmeldedaten::istServerOrt(ort);
}

Ergebnis<std::unique_ptr<TRAVODB_DataModule>> verbinden(const QString &ort, const Anmeldung &a)
{
    // Takes user and password from the completed Anmeldung; the commands that create, install,
    // upgrade or scan call Datenbankzugang::anlegen or oeffnen themselves instead.
    return Datenbankzugang::verbinden(ort, a.benutzer(), a.passwort());
}

bool demoSchreiben(TRAVODB_DataModule &dm, const Anmeldung &a)
{
    int letzte = 0;
    const Ergebnis<void> geschrieben = DemoDaten::erzeugen(dm, [&](int n) {
        // A line only when n crosses a hundred boundary: from letzte 199 to n 200 the hundreds
        // differ (1 vs 2) and "200" is printed; 201 to 299 print nothing. A jump from 150 to 420
        // prints just one line.
        if (n / 100 != letzte / 100)
            ausgabe(QStringLiteral("  %1 Abschnitte geschrieben").arg(n));
        letzte = n;
    });
    if (!geschrieben) {
        // A failed demo write is reported here and main returns 1 without granting the creator any
        // rights.
        fehler(geschrieben.text());
        return false;
    }
    // The demo's administrator holds every right; everybody else starts read-only.
    Rechte rechte;
    // Every flag of the set is switched on before it is handed to RechteLaden under the creator's
    // rights name.
    rechte.flags.fill(true);
    RechteLaden(dm, RechteName(a.benutzer()), rechte);
    return true;
}

// wieServer: the line names the user as the server has him (the role is
// his), not as his rights row spells him.
bool stufeVergeben(TRAVODB_DataModule &dm, const QString &name, RechteStufe stufe, bool wieServer = false)
{
    QString text;
    // RechteStufeVergeben fills text with the reason when it fails, and nothing is printed about
    // the level in that case.
    if (!RechteStufeVergeben(dm, name, stufe, text)) {
        fehler(text);
        return false;
    }
    QString wer = RechteName(name);
    if (wieServer) {
        const QString benutzer = Zugriffsrechte::serverBenutzer(wer);
        // With wieServer the first and last characters of the server's spelling are dropped: a
        // 7-character result yields its 5 middle characters. A result of 2 or fewer characters
        // keeps the rights name.
        if (benutzer.size() > 2)
            wer = benutzer.mid(1, benutzer.size() - 2);
    }
    // W_GEWRECHTE is printed as N only for Lesen; Bearbeiten and Verwalten both show J.
    ausgabe(QStringLiteral("%1: Rolle %2, W_GEWRECHTE = %3")
                .arg(wer, Zugriffsrechte::rolle(stufe),
                     stufe == RechteStufe::Lesen ? QStringLiteral("N") : QStringLiteral("J")));
    return true;
}

// Whoever made the database administers it: the name it was created with
// and, when that was the embedded default, the logon name the login dialog
// offers.
bool erstellerRechteVergeben(TRAVODB_DataModule &dm, const Anmeldung &a)
{
    QStringList namen{RechteName(a.benutzer())};
    // The logon name is added only for the embedded default and only when it maps to a different
    // rights name, so one user never gets the level twice.
    if (a.vorgabe() && !namen.contains(RechteName(PlatformDirs::logonName())))
        namen << RechteName(PlatformDirs::logonName());
    // The loop stops at the first failure; names after it get no level, and main exits with 1.
    for (const QString &name : namen)
        if (!stufeVergeben(dm, name, RechteStufe::Verwalten, true))
            return false;
    return true;
}

int rechtSetzen(const QString &ort, const QString &name, RechteStufe stufe, const Anmeldung &a)
{
    // Exit code 1 covers both a failed connection and a refused level; an unknown level word was
    // already turned into exit code 2 by main.
    const auto dm = verbinden(ort, a);
    if (!dm) {
        fehler(dm.text());
        return 1;
    }
    return stufeVergeben(**dm, name, stufe) ? 0 : 1;
}

// Exit code 0 when nothing is orphaned (or everything asked for got its water
// body back), 1 otherwise.
int waisen(const QString &ort, bool anlegen, const QString &nurNummer, const Anmeldung &a)
{
    const auto dm = Datenbankzugang::oeffnen(ort, a.benutzer(), a.passwort());
    if (!dm) {
        fehler(dm.text());
        return 1;
    }
    VerwaisteAbschnitte waisen(**dm);
    const Ergebnis<std::vector<VerwaisteAbschnitte::Gruppe>> gefundene = waisen.suchen();
    if (!gefundene) {
        fehler(gefundene.text());
        return 1;
    }
    const std::vector<VerwaisteAbschnitte::Gruppe> &gruppen = *gefundene;
    // With no orphans and no number asked for the command reports success; with a number given it
    // goes on to the loop and fails there because nothing matches.
    if (gruppen.empty() && nurNummer.isEmpty()) {
        ausgabe(QStringLiteral("Keine verwaisten Abschnitte oder Objekte in %1.").arg(ort));
        return 0;
    }
    if (!gruppen.empty()) {
        ausgabe(QStringLiteral("Abschnitte und Objekte ohne Gewässer in %1:").arg(ort));
        for (const VerwaisteAbschnitte::Gruppe &g : gruppen)
            ausgabe(QStringLiteral("  ") + g.beschreibung());
    }
    // Without --recreate this is a report only, and finding orphans alone makes the exit code 1.
    if (!anlegen)
        return 1;

    int ergebnis = 0;
    // Starts true when no number was asked for, so the "no such number" error below can only arise
    // for a requested GEWNR.
    bool gefunden = nurNummer.isEmpty();
    for (const VerwaisteAbschnitte::Gruppe &g : gruppen) {
        // With a number, groups lacking a number and groups of other numbers are skipped, so only
        // that one water body is recreated.
        if (!nurNummer.isEmpty() && (g.ohneNummer || g.gewNr != nurNummer))
            continue;
        gefunden = true;
        // A group without a number can never get a water body; it counts as a failure, but the
        // loop still goes on with the other groups.
        if (g.ohneNummer) {
            fehler(QStringLiteral("Abschnitte und Objekte ohne Gewässernummer können keinem Gewässer zugeordnet werden."));
            ergebnis = 1;
        } else if (const Ergebnis<void> angelegt = waisen.gewaesserAnlegen(g.gewNr)) {
            ausgabe(QStringLiteral("Gewässer %1 \"%2\" angelegt.").arg(g.gewNr, VerwaisteAbschnitte::wiederhergestelltName()));
        } else {
            fehler(angelegt.text());
            ergebnis = 1;
        }
    }
    if (!gefunden) {
        fehler(QStringLiteral("Unter der Gewässernummer %1 gibt es keine verwaisten Abschnitte oder Objekte.").arg(nurNummer));
        return 1;
    }
    return ergebnis;
}

// The made-up river network of the demo water bodies, beside a local database.
void demoNetzSchreiben(const QString &ort)
{
    // Only a local database gets the network file beside it; a server location is skipped
    // silently.
    if (istServerOrt(ort))
        return;
    QString text;
    const QString netz = DemoNetz::dateiFuer(ort);
    // A failed write only prints its reason; the calling command's exit code is not affected.
    if (DemoNetz::schreiben(netz, text))
        ausgabe(QStringLiteral("Demo-Gewässernetz: %1 (Feld %2, Stationen ab Linienende).").arg(netz, DemoNetz::gewNrFeld()));
    else
        fehler(text);
}

// Whether a profile can be written, before any file is changed: a file the
// profile code refuses to read (no regular file, too large) it never writes.
bool schreibbar(const IniFile &datei)
{
    QString grund;
    const QFileInfo info(datei.filePath());
    // An existing file must be writable itself; a file that does not exist yet needs a writable
    // directory so it can be created. A refusal by lesbarkeit fails either way.
    if (datei.lesbarkeit(&grund) != KleineDatei::Ergebnis::Abgelehnt
        && (info.exists() ? info.isWritable() : QFileInfo(info.absolutePath()).isWritable()))
        return true;
    fehler(QStringLiteral("%1 kann nicht geschrieben werden.%2")
               .arg(datei.fileName(), grund.isEmpty() ? QString() : QStringLiteral(" ") + grund));
    return false;
}

int konfigurieren(const QString &ort)
{
    const QString windir = PlatformDirs::windowsDirectory();
    // DATAPATH written into RAVO32.INI names the same Windows directory in which RAVODBINI.CFX is
    // written.
    QString datenpfad = windir;
    IniFile installation(DateiOhneGrossKlein(windir, QStringLiteral("RAVO32.INI")));
    IniFile cfx(DateiOhneGrossKlein(datenpfad, QStringLiteral("RAVODBINI.CFX")));
    // Both or neither.
    if (!schreibbar(installation) || !schreibbar(cfx))
        return 1;
    // RAVO32.INI is written first; a failure here leaves RAVODBINI.CFX untouched.
    if (!installation.writeString(QStringLiteral("Configuration"), QStringLiteral("DATAPATH"), datenpfad)) {
        fehler(QStringLiteral("%1 kann nicht geschrieben werden.").arg(installation.fileName()));
        return 1;
    }
    const QString absolut = istServerOrt(ort) ? ort : QFileInfo(ort).absoluteFilePath();
    // For "db1:/daten/fluv.fdb" SERVER becomes "db1" (the part before the first colon) and
    // STRGSERVER the whole location; for a local "fluv.fdb" SERVER is "lokal" and STRGSERVER its
    // absolute path.
    if (!cfx.writeString(QStringLiteral("RAVO"), QStringLiteral("SERVER"), istServerOrt(ort) ? ort.section(QLatin1Char(':'), 0, 0) : QStringLiteral("lokal"))
        || !cfx.writeString(QStringLiteral("RAVO"), QStringLiteral("STRGSERVER"), absolut)) {
        fehler(QStringLiteral("%1 kann nicht geschrieben werden.").arg(cfx.fileName()));
        return 1;
    }
    ausgabe(QStringLiteral("Konfiguration: %1 -> %2").arg(cfx.fileName(), absolut));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The demo photos are drawn with QtGui; no window is opened.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    Konsole::nurEigeneZeilen();
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Scanned before any command is dispatched, so every command, including the separate modules
    // below, refuses both "--password" and "--password=…".
    for (const QString &arg : std::as_const(args))
        if (arg == QLatin1String("--password") || arg.startsWith(QLatin1String("--password=")))
            return passwortArgumentAbgelehnt(QStringLiteral("--password"));
    // Each module gets the whole argument list, command included, and reads its own options and
    // credentials; the first whose zustaendig matches handles the call, and only the remaining
    // commands are parsed here.
    if (!args.isEmpty() && FluvdbPruefen::zustaendig(args[0]))
        return FluvdbPruefen::ausfuehren(args);
    if (!args.isEmpty() && FluvdbProtokoll::zustaendig(args[0]))
        return FluvdbProtokoll::ausfuehren(args);
    if (!args.isEmpty() && FluvdbLieferung::zustaendig(args[0]))
        return FluvdbLieferung::ausfuehren(args);
    if (!args.isEmpty() && FluvdbNeuRechnen::zustaendig(args[0]))
        return FluvdbNeuRechnen::ausfuehren(args);
    if (!args.isEmpty() && FluvdbSicherung::zustaendig(args[0]))
        return FluvdbSicherung::ausfuehren(args);
    if (!args.isEmpty() && FluvdbUebernehmen::zustaendig(args[0]))
        return FluvdbUebernehmen::ausfuehren(args);
    if (!args.isEmpty() && FluvdbSitzungen::zustaendig(args[0]))
        return FluvdbSitzungen::ausfuehren(args);
    // adduser's --passwort-datei holds the new user's password; the
    // administrator's comes from ISC_PASSWORD or the terminal.
    const bool neuerBenutzer = !args.isEmpty() && args[0] == QLatin1String("adduser");
    Anmeldung a;
    // For adduser the second argument is false, and only then does Optionen below accept
    // --passwort-datei, which there carries the new user's password.
    if (!a.optionenEntnehmen(args, !neuerBenutzer)) {
        fehler(a.fehler());
        return 2;
    }
    Optionen o;
    o.schalter(QStringLiteral("--demo"));
    o.schalter(QStringLiteral("--recreate"));
    o.mitWert(QStringLiteral("--rechte"));
    if (neuerBenutzer)
        o.mitWert(QStringLiteral("--passwort-datei"));
    // An unknown option or an option missing its value ends in the usage text with exit code 2.
    if (!o.lesen(args))
        return hilfe();
    const bool demo = o.gesetzt(QStringLiteral("--demo"));
    const bool anlegen = o.gesetzt(QStringLiteral("--recreate"));
    const QString passwortDatei = o.wert(QStringLiteral("--passwort-datei"));
    const QStringList &positional = o.positionale();
    // Every command handled here needs at least the command word and a location.
    if (positional.size() < 2)
        return hilfe();
    const QString befehl = positional[0];
    const QString ort = positional[1];
    // adduser takes exactly command, location and name; "fluvdb adduser host:/db anna geheim" has
    // four positionals and is refused as a password on the command line.
    if (neuerBenutzer && positional.size() > 3)
        return passwortArgumentAbgelehnt(QStringLiteral("adduser"));
    if (neuerBenutzer && positional.size() < 3)
        return hilfe();
    // adduser reads the new user's password first, so that a refused file
    // costs no connection.
    QString neuesPasswort;
    if (neuerBenutzer) {
        QString grund;
        if (!passwortDatei.isEmpty()) {
            // An unreadable or refused file ends with its reason and exit code 2 before any
            // connection is made.
            if (!Anmeldedaten::passwortAusDatei(passwortDatei, neuesPasswort, grund)) {
                fehler(grund);
                return 2;
            }
        } else if (!Anmeldedaten::passwortAbfragen(QStringLiteral("Passwort für %1: ").arg(positional[2]), false,
                                                   neuesPasswort)) {
            fehler(QStringLiteral("Kein Passwort für den neuen Benutzer: es wird abgefragt, aus einer Zeile der "
                                  "Standardeingabe oder aus --passwort-datei DATEI gelesen."));
            return 2;
        }
    }
    // A failure here also ends with exit code 2, still before any database is touched.
    if (!a.vervollstaendigen(ort)) {
        fehler(a.fehler());
        return 2;
    }

    {
        // Any failure of the database: its message, exit code 1.
        const auto gescheitert = [](const Fehler &f) {
            fehler(f.text);
            return 1;
        };
        if (befehl == QLatin1String("create") || befehl == QLatin1String("install")) {
            // Only an existing local file is refused; for a server location creation is left to
            // Datenbankzugang::anlegen.
            if (befehl == QLatin1String("create") && !istServerOrt(ort) && QFileInfo::exists(ort)) {
                fehler(QStringLiteral("%1 existiert bereits; die Datei wird nicht verändert.").arg(ort));
                return 1;
            }
            {
                // create makes a new database, install opens an existing empty one; the
                // installer's connection lives only in this block and is closed explicitly before
                // the working connection below is opened.
                const auto neu = befehl == QLatin1String("create")
                                     ? Datenbankzugang::anlegen(ort, a.benutzer(), a.passwort())
                                     : Datenbankzugang::oeffnen(ort, a.benutzer(), a.passwort());
                if (!neu)
                    return gescheitert(neu.fehler());
                if (const Ergebnis<void> installiert = SchemaInstaller::installieren(**neu); !installiert)
                    return gescheitert(installiert.fehler());
                Datenbankzugang::schliessen(**neu);
            }
            ausgabe(QStringLiteral("Schema und Katalog in %1 angelegt.").arg(ort));
            // Demo data and creator rights go through a fresh connection opened with verbinden
            // after the schema exists.
            const auto dm = verbinden(ort, a);
            if (!dm)
                return gescheitert(dm.fehler());
            if (demo) {
                if (!demoSchreiben(**dm, a))
                    return 1;
                ausgabe(QStringLiteral("Demodaten geschrieben."));
                // Runs only after the demo data was written; its own failure does not change the
                // exit code.
                demoNetzSchreiben(ort);
            }
            // The creator's rights are granted last, so a failure earlier leaves the new database
            // without them.
            return erstellerRechteVergeben(**dm, a) ? 0 : 1;
        }
        if (befehl == QLatin1String("upgrade")) {
            // Defaults to alle; any other word than alle or nach-flag is rejected with exit code 2
            // before connecting.
            const QString regel = o.gesetzt(QStringLiteral("--rechte")) ? o.wert(QStringLiteral("--rechte"))
                                                                          : QStringLiteral("alle");
            if (regel != QLatin1String("alle") && regel != QLatin1String("nach-flag")) {
                fehler(QStringLiteral("--rechte %1: alle oder nach-flag.").arg(regel));
                return 2;
            }
            const auto dm = Datenbankzugang::oeffnen(ort, a.benutzer(), a.passwort());
            if (!dm)
                return gescheitert(dm.fehler());
            const Ergebnis<SchemaErgaenzung::Bericht> ergaenzt = SchemaErgaenzung::ausfuehren(
                **dm, regel == QLatin1String("alle") ? Uebernahme::RechteRegel::Alle : Uebernahme::RechteRegel::NachFlag);
            if (!ergaenzt)
                return gescheitert(ergaenzt.fehler());
            ausgabe(QStringLiteral("Schema von %1 ergänzt (%2 Anweisungen).").arg(ort).arg(ergaenzt->anweisungen));
            for (const QString &m : ergaenzt->meldungen)
                ausgabe(m);
            // Orphans found during the upgrade are only a hint pointing to the orphans command;
            // the exit code stays 0.
            if (ergaenzt->verwaiste)
                ausgabe(QStringLiteral("Die Datenbank enthält Abschnitte oder Objekte ohne Gewässer; "
                                       "fluvdb orphans zeigt sie."));
            return 0;
        }
        if (befehl == QLatin1String("orphans")) {
            // A GEWNR is allowed only together with --recreate: "fluvdb orphans db 12" without it
            // prints the usage text.
            if (positional.size() > 3 || (positional.size() == 3 && !anlegen))
                return hilfe();
            // value(2) yields an empty string when no number was given, which waisen treats as all
            // groups.
            return waisen(ort, anlegen, positional.value(2), a);
        }
        if (befehl == QLatin1String("grant") || befehl == QLatin1String("revoke")) {
            const bool erteilen = befehl == QLatin1String("grant");
            // grant takes name and an optional level (3 or 4 positionals), revoke exactly a name,
            // and revoke always sets Lesen.
            if (positional.size() < 3 || positional.size() > (erteilen ? 4 : 3))
                return hilfe();
            std::optional<RechteStufe> stufe = erteilen ? RechteStufe::Bearbeiten : RechteStufe::Lesen;
            // stufeAusText gives an empty optional for an unknown word, which ends below with exit
            // code 2.
            if (positional.size() == 4)
                stufe = Zugriffsrechte::stufeAusText(positional[3]);
            if (!stufe) {
                fehler(QStringLiteral("Unbekannte Stufe \"%1\": lesen, bearbeiten oder verwalten.").arg(positional[3]));
                return 2;
            }
            return rechtSetzen(ort, positional[2], *stufe, a);
        }
        if (befehl == QLatin1String("adduser")) {
            const auto dm = Datenbankzugang::oeffnen(ort, a.benutzer(), a.passwort());
            if (!dm)
                return gescheitert(dm.fehler());
            const QString name = positional[2];
            const Ergebnis<bool> angelegt = SchemaInstaller::benutzerAnlegen(**dm, name, neuesPasswort);
            if (!angelegt)
                return gescheitert(angelegt.fehler());
            // benutzerAnlegen reports an invalid name as false rather than as an error, so it gets
            // its own message, still with exit code 1.
            if (!*angelegt) {
                fehler(QStringLiteral("Ungültiger Benutzername: %1").arg(name));
                return 1;
            }
            ausgabe(QStringLiteral("Benutzer %1 angelegt.").arg(name));
            return 0;
        }
        // configure only writes the two profile files and opens no database.
        if (befehl == QLatin1String("configure"))
            return konfigurieren(ort);
    }
    // An unknown command word ends in the usage text with exit code 2.
    return hilfe();
}
