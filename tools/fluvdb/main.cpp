// fluvdb: creates fluv databases, installs the schema, grants rights and
// writes the configuration files that point the program at a database.
#include "core/db/database.h"
#include "core/gis/demonetz.h"
#include "core/platform/inifile.h"
#include "core/platform/platformdirs.h"
#include "core/session/configlookup.h"
#include "core/session/rechte.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/schemainstaller.h"
#include "core/store/verwaisteabschnitte.h"
#include "core/store/zugriffsrechte.h"
#include "tools/fluvdb/ausgabe.h"
#include "tools/fluvdb/pruefen.h"
#include "tools/fluvdb/protokoll.h"
#include "tools/fluvdb/sicherung.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

const auto ausgabe = FluvdbAusgabe::zeile;
const auto fehler = FluvdbAusgabe::fehler;

int hilfe()
{
    ausgabe(QStringLiteral(
        "Aufruf:\n"
        "  fluvdb create <datei | host:/pfad> [--demo]   neue Datenbank mit Schema und Katalog\n"
        "  fluvdb install <host:/pfad> [--demo]          Schema in eine leere, vorhandene Datenbank\n"
        "  fluvdb upgrade <datei | host:/pfad>           Schema einer älteren Datenbank ergänzen\n"
        "  fluvdb orphans <datei | host:/pfad>           Abschnitte und Objekte ohne Gewässer melden\n"
        "                 [--recreate [GEWNR]]           und ihnen ihr Gewässer neu anlegen\n"
        "  fluvdb grant <datei | host:/pfad> <name> [bearbeiten | verwalten | lesen]\n"
        "                                                Rolle und W_GEWRECHTE vergeben (Vorgabe: bearbeiten)\n"
        "  fluvdb revoke <datei | host:/pfad> <name>     Schreibrechte entziehen (nur noch lesen)\n"
        "  fluvdb adduser <host:/pfad> <name>            Datenbankbenutzer auf dem Server anlegen; sein Passwort\n"
        "                                                wird abgefragt, aus einer Zeile der Standardeingabe\n"
        "                                                oder aus --passwort-datei DATEI gelesen\n"
        "  fluvdb configure <datei | host:/pfad>         RAVO32.INI und RAVODBINI.CFX schreiben\n"
        "  fluvdb backup <datei | host:/pfad> <sicherung> Sicherung (gbak-Format), auch im laufenden Betrieb\n"
        "  fluvdb restore <sicherung> <datei | host:/pfad> [--ersetzen]\n"
        "                                                Datenbank aus einer Sicherung anlegen\n"
        "  fluvdb validate <datei | host:/pfad>          Datenbank prüfen (Rückgabe 3: Fehler gefunden)\n"
        "  fluvdb protokoll <datei | host:/pfad> [--gewnr X] [--seit JJJJ-MM-TT] [--anzahl N]\n"
        "                                                Änderungsprotokoll (wer hat was wann geändert)\n"
        "  fluvdb protokoll <datei | host:/pfad> --aufraeumen TAGE\n"
        "                                                Protokolleinträge löschen, die älter als TAGE Tage sind\n"
        "  (backup, restore, validate: Passwort nur aus ISC_PASSWORD, nie auf der Befehlszeile)\n"
        "Optionen: --user NAME (sonst ISC_USER, eingebettet SYSDBA). Das Passwort für die Anmeldung\n"
        "kommt aus ISC_PASSWORD, aus --passwort-datei DATEI (außer bei adduser) oder wird abgefragt.\n"
        "Eine Passwortdatei darf nur für ihren Eigentümer lesbar sein (chmod 600)."));
    return 2;
}

// The embedded engine checks no password; this one only fills the field.
const QString kEingebettetesVorgabePasswort = QStringLiteral("masterkey");

// A password given as an argument is visible to every user of the machine
// (ps, /proc), so the tool takes none.
int passwortArgumentAbgelehnt(const QString &option)
{
    fehler(QStringLiteral("%1: Passwörter werden nicht auf der Kommandozeile übergeben, dort sind sie für alle "
                          "Benutzer des Rechners sichtbar. Stattdessen ISC_PASSWORD setzen, --passwort-datei DATEI "
                          "angeben (nur für den Eigentümer lesbar) oder das Passwort bei der Abfrage eingeben.")
               .arg(option));
    return 2;
}

// One line without its line end.
QString zeileOhneEnde(QByteArray zeile)
{
    while (zeile.endsWith('\n') || zeile.endsWith('\r'))
        zeile.chop(1);
    return QString::fromLocal8Bit(zeile);
}

// The first line of a file that only its owner may read.
bool passwortAusDatei(const QString &pfad, QString &passwort)
{
    const QByteArray name = QFile::encodeName(pfad);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fehler(QStringLiteral("Die Passwortdatei %1 kann nicht gelesen werden: %2")
                   .arg(pfad, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        fehler(QStringLiteral("Die Passwortdatei %1 ist keine gewöhnliche Datei.").arg(pfad));
        ok = false;
    } else if (ok && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        fehler(QStringLiteral("Die Passwortdatei %1 ist auch für Gruppe oder andere zugänglich (Rechte %2); "
                              "sie darf nur für ihren Eigentümer lesbar sein (chmod 600 %1).")
                   .arg(pfad, QString::number(st.st_mode & 07777, 8)));
        ok = false;
    }
    QByteArray inhalt;
    if (ok) {
        char puffer[1024];
        ssize_t n = 0;
        while (inhalt.size() < 4096 && (n = ::read(fd, puffer, sizeof puffer)) > 0)
            inhalt.append(puffer, n);
        if (n < 0) {
            fehler(QStringLiteral("Die Passwortdatei %1 kann nicht gelesen werden: %2")
                       .arg(pfad, QString::fromLocal8Bit(std::strerror(errno))));
            ok = false;
        }
    }
    ::close(fd);
    if (!ok)
        return false;
    const qsizetype ende = inhalt.indexOf('\n');
    passwort = zeileOhneEnde(ende < 0 ? inhalt : inhalt.left(ende));
    if (passwort.isEmpty()) {
        fehler(QStringLiteral("Die Passwortdatei %1 enthält in der ersten Zeile kein Passwort.").arg(pfad));
        return false;
    }
    return true;
}

// On a terminal without echo; otherwise one line of standard input, unless
// only a terminal will do.
bool passwortAbfragen(const QString &frage, bool nurTerminal, QString &passwort)
{
    const bool terminal = ::isatty(STDIN_FILENO);
    if (!terminal && nurTerminal)
        return false;
    termios alt {};
    const bool echoAus = terminal && ::tcgetattr(STDIN_FILENO, &alt) == 0;
    if (terminal) {
        std::fprintf(stderr, "%s", frage.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    if (echoAus) {
        termios still = alt;
        still.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &still);
    }
    QByteArray zeile;
    char puffer[256];
    bool gelesen = false;
    while (std::fgets(puffer, sizeof puffer, stdin)) {
        gelesen = true;
        zeile.append(puffer);
        if (zeile.endsWith('\n') || zeile.size() > 4096)
            break;
    }
    if (echoAus) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &alt);
        std::fprintf(stderr, "\n");
    }
    passwort = zeileOhneEnde(zeile);
    return gelesen && !passwort.isEmpty();
}

struct Anmeldung
{
    QString user;
    QString password;
    // No name was given: the embedded engine's default is used.
    bool vorgabe = false;
};

bool istServerOrt(const QString &ort)
{
    // "host:/path" or "host/port:/path"; a plain path (or a drive letter) is a file.
    const int colon = ort.indexOf(QLatin1Char(':'));
    return colon > 1 && !ort.startsWith(QLatin1Char('/'));
}

std::unique_ptr<TRAVODB_DataModule> verbinden(const QString &ort, const Anmeldung &a)
{
    auto dm = std::make_unique<TRAVODB_DataModule>();
    dm->DatabaseName = ort;
    dm->UserName = a.user;
    dm->Password = a.password;
    dm->Connect();
    dm->SqlVorbereiten();
    return dm;
}

void demoSchreiben(TRAVODB_DataModule &dm, const Anmeldung &a)
{
    int letzte = 0;
    DemoDaten::erzeugen(dm, [&](int n) {
        if (n / 100 != letzte / 100)
            ausgabe(QStringLiteral("  %1 Abschnitte geschrieben").arg(n));
        letzte = n;
    });
    // The demo's administrator holds every right; everybody else starts read-only.
    Rechte rechte;
    rechte.flags.fill(true);
    RechteLaden(dm, RechteName(a.user), rechte);
}

void stufeVergeben(TRAVODB_DataModule &dm, const QString &name, RechteStufe stufe)
{
    QString text;
    if (!RechteStufeVergeben(dm, name, stufe, text))
        throw DbError(text);
    ausgabe(QStringLiteral("%1: Rolle %2, W_GEWRECHTE = %3")
                .arg(RechteName(name), Zugriffsrechte::rolle(stufe),
                     stufe == RechteStufe::Lesen ? QStringLiteral("N") : QStringLiteral("J")));
}

// Whoever made the database administers it: the name it was created with
// and, when that was the embedded default, the logon name the login dialog
// offers.
void erstellerRechteVergeben(TRAVODB_DataModule &dm, const Anmeldung &a)
{
    QStringList namen{RechteName(a.user)};
    if (a.vorgabe && !namen.contains(RechteName(PlatformDirs::logonName())))
        namen << RechteName(PlatformDirs::logonName());
    for (const QString &name : namen)
        stufeVergeben(dm, name, RechteStufe::Verwalten);
}

int rechtSetzen(const QString &ort, const QString &name, RechteStufe stufe, const Anmeldung &a)
{
    const std::unique_ptr<TRAVODB_DataModule> dm = verbinden(ort, a);
    stufeVergeben(*dm, name, stufe);
    return 0;
}

// Users whose rights row lets them edit keep editing after the upgrade: the
// server's role goes with the flag from now on.
void rollenNachRechtenVergeben(const QString &ort, const Anmeldung &a)
{
    const std::unique_ptr<TRAVODB_DataModule> dm = verbinden(ort, a);
    for (const QString &name : dm->BearbeiterLesen()) {
        // An administrator stays one.
        const QStringList rollen = Zugriffsrechte::rollenVon(dm->RAVODB_Database, name);
        if (rollen.contains(Zugriffsrechte::rolle(RechteStufe::Bearbeiten))
            || rollen.contains(Zugriffsrechte::rolle(RechteStufe::Verwalten)))
            continue;
        QString text;
        if (RechteStufeVergeben(*dm, name, RechteStufe::Bearbeiten, text))
            ausgabe(QStringLiteral("%1: Rolle %2").arg(name, Zugriffsrechte::rolle(RechteStufe::Bearbeiten)));
        else
            fehler(QStringLiteral("%1: %2").arg(name, text));
    }
}

// Exit code 0 when nothing is orphaned (or everything asked for got its water
// body back), 1 otherwise.
int waisen(const QString &ort, bool anlegen, const QString &nurNummer, const Anmeldung &a)
{
    Database db;
    db.attach(ort, a.user, a.password);
    VerwaisteAbschnitte waisen(db);
    const std::vector<VerwaisteAbschnitte::Gruppe> gruppen = waisen.suchen();
    if (gruppen.empty() && nurNummer.isEmpty()) {
        ausgabe(QStringLiteral("Keine verwaisten Abschnitte oder Objekte in %1.").arg(ort));
        return 0;
    }
    if (!gruppen.empty()) {
        ausgabe(QStringLiteral("Abschnitte und Objekte ohne Gewässer in %1:").arg(ort));
        for (const VerwaisteAbschnitte::Gruppe &g : gruppen)
            ausgabe(QStringLiteral("  ") + g.beschreibung());
    }
    if (!anlegen)
        return 1;

    int ergebnis = 0;
    bool gefunden = nurNummer.isEmpty();
    for (const VerwaisteAbschnitte::Gruppe &g : gruppen) {
        if (!nurNummer.isEmpty() && (g.ohneNummer || g.gewNr != nurNummer))
            continue;
        gefunden = true;
        if (g.ohneNummer) {
            fehler(QStringLiteral("Abschnitte und Objekte ohne Gewässernummer können keinem Gewässer zugeordnet werden."));
            ergebnis = 1;
        } else if (waisen.gewaesserAnlegen(g.gewNr)) {
            ausgabe(QStringLiteral("Gewässer %1 \"%2\" angelegt.").arg(g.gewNr, VerwaisteAbschnitte::wiederhergestelltName()));
        } else {
            fehler(waisen.fehler());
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
    if (istServerOrt(ort))
        return;
    QString text;
    const QString netz = DemoNetz::dateiFuer(ort);
    if (DemoNetz::schreiben(netz, text))
        ausgabe(QStringLiteral("Demo-Gewässernetz: %1 (Feld %2, Stationen ab Linienende).").arg(netz, DemoNetz::gewNrFeld()));
    else
        fehler(text);
}

int konfigurieren(const QString &ort)
{
    const QString windir = PlatformDirs::windowsDirectory();
    QString datenpfad = windir;
    IniFile installation(DateiOhneGrossKlein(windir, QStringLiteral("RAVO32.INI")));
    if (!installation.writeString(QStringLiteral("Configuration"), QStringLiteral("DATAPATH"), datenpfad)) {
        fehler(QStringLiteral("%1 kann nicht geschrieben werden.").arg(installation.fileName()));
        return 1;
    }
    IniFile cfx(DateiOhneGrossKlein(datenpfad, QStringLiteral("RAVODBINI.CFX")));
    const QString absolut = istServerOrt(ort) ? ort : QFileInfo(ort).absoluteFilePath();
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
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    for (const QString &arg : std::as_const(args))
        if (arg == QLatin1String("--password") || arg.startsWith(QLatin1String("--password=")))
            return passwortArgumentAbgelehnt(QStringLiteral("--password"));
    if (!args.isEmpty() && FluvdbPruefen::zustaendig(args[0]))
        return FluvdbPruefen::ausfuehren(args);
    if (!args.isEmpty() && FluvdbProtokoll::zustaendig(args[0]))
        return FluvdbProtokoll::ausfuehren(args);
    if (!args.isEmpty() && FluvdbSicherung::zustaendig(args[0]))
        return FluvdbSicherung::ausfuehren(args);
    Anmeldung a;
    a.user = qEnvironmentVariable("ISC_USER");
    a.password = qEnvironmentVariable("ISC_PASSWORD");
    bool demo = false;
    bool anlegen = false;
    QString passwortDatei;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--demo"))
            demo = true;
        else if (args[i] == QLatin1String("--recreate"))
            anlegen = true;
        else if (args[i] == QLatin1String("--user") && i + 1 < args.size())
            a.user = args[++i];
        else if (args[i] == QLatin1String("--passwort-datei") && i + 1 < args.size())
            passwortDatei = args[++i];
        else if (args[i].startsWith(QLatin1String("--")))
            return hilfe();
        else
            positional << args[i];
    }
    if (positional.size() < 2)
        return hilfe();
    const QString befehl = positional[0];
    const QString ort = positional[1];
    const bool neuerBenutzer = befehl == QLatin1String("adduser");
    if (neuerBenutzer && positional.size() > 3)
        return passwortArgumentAbgelehnt(QStringLiteral("adduser"));
    if (neuerBenutzer && positional.size() < 3)
        return hilfe();
    // adduser reads the new user's password first, so that a refused file
    // costs no connection.
    QString neuesPasswort;
    if (neuerBenutzer) {
        if (!passwortDatei.isEmpty()) {
            if (!passwortAusDatei(passwortDatei, neuesPasswort))
                return 2;
        } else if (!passwortAbfragen(QStringLiteral("Passwort für %1: ").arg(positional[2]), false, neuesPasswort)) {
            fehler(QStringLiteral("Kein Passwort für den neuen Benutzer: es wird abgefragt, aus einer Zeile der "
                                  "Standardeingabe oder aus --passwort-datei DATEI gelesen."));
            return 2;
        }
    } else if (!passwortDatei.isEmpty()) {
        if (!passwortAusDatei(passwortDatei, a.password))
            return 2;
    }
    if (a.user.isEmpty() && !istServerOrt(ort)) {
        // The embedded engine does not check passwords; the name still owns the objects.
        a.user = QStringLiteral("SYSDBA");
        a.password = kEingebettetesVorgabePasswort;
        a.vorgabe = true;
    }
    if (a.user.isEmpty()) {
        fehler(QStringLiteral("Für einen Server wird ein Benutzer gebraucht: --user NAME oder ISC_USER."));
        return 2;
    }
    if (a.password.isEmpty() && istServerOrt(ort)
        && !passwortAbfragen(QStringLiteral("Passwort für %1 auf %2: ").arg(a.user, ort), true, a.password)) {
        fehler(QStringLiteral("Für einen Server wird ein Passwort gebraucht: ISC_PASSWORD setzen, "
                              "--passwort-datei DATEI angeben oder es am Terminal eingeben."));
        return 2;
    }

    try {
        if (befehl == QLatin1String("create") || befehl == QLatin1String("install")) {
            Database db;
            if (befehl == QLatin1String("create")) {
                if (!istServerOrt(ort) && QFileInfo::exists(ort)) {
                    fehler(QStringLiteral("%1 existiert bereits; die Datei wird nicht verändert.").arg(ort));
                    return 1;
                }
                db.create(ort, a.user, a.password);
            } else {
                db.attach(ort, a.user, a.password);
            }
            SchemaInstaller::installSchema(db);
            SchemaInstaller::importCatalogue(db);
            db.detach();
            ausgabe(QStringLiteral("Schema und Katalog in %1 angelegt.").arg(ort));
            const std::unique_ptr<TRAVODB_DataModule> dm = verbinden(ort, a);
            if (demo) {
                demoSchreiben(*dm, a);
                ausgabe(QStringLiteral("Demodaten geschrieben."));
                demoNetzSchreiben(ort);
            }
            erstellerRechteVergeben(*dm, a);
            return 0;
        }
        if (befehl == QLatin1String("upgrade")) {
            Database db;
            db.attach(ort, a.user, a.password);
            const int anzahl = SchemaInstaller::upgradeSchema(db);
            ausgabe(QStringLiteral("Schema von %1 ergänzt (%2 Anweisungen).").arg(ort).arg(anzahl));
            rollenNachRechtenVergeben(ort, a);
            if (!VerwaisteAbschnitte(db).suchen().empty())
                ausgabe(QStringLiteral("Die Datenbank enthält Abschnitte oder Objekte ohne Gewässer; "
                                       "fluvdb orphans zeigt sie."));
            return 0;
        }
        if (befehl == QLatin1String("orphans")) {
            if (positional.size() > 3 || (positional.size() == 3 && !anlegen))
                return hilfe();
            return waisen(ort, anlegen, positional.value(2), a);
        }
        if (befehl == QLatin1String("grant") || befehl == QLatin1String("revoke")) {
            const bool erteilen = befehl == QLatin1String("grant");
            if (positional.size() < 3 || positional.size() > (erteilen ? 4 : 3))
                return hilfe();
            std::optional<RechteStufe> stufe = erteilen ? RechteStufe::Bearbeiten : RechteStufe::Lesen;
            if (positional.size() == 4)
                stufe = Zugriffsrechte::stufeAusText(positional[3]);
            if (!stufe) {
                fehler(QStringLiteral("Unbekannte Stufe \"%1\": lesen, bearbeiten oder verwalten.").arg(positional[3]));
                return 2;
            }
            return rechtSetzen(ort, positional[2], *stufe, a);
        }
        if (befehl == QLatin1String("adduser")) {
            Database db;
            db.attach(ort, a.user, a.password);
            const QString name = positional[2];
            if (!SchemaInstaller::benutzerAnlegen(db, name, neuesPasswort)) {
                fehler(QStringLiteral("Ungültiger Benutzername: %1").arg(name));
                return 1;
            }
            ausgabe(QStringLiteral("Benutzer %1 angelegt.").arg(name));
            return 0;
        }
        if (befehl == QLatin1String("configure"))
            return konfigurieren(ort);
    } catch (const DbError &e) {
        fehler(e.message());
        return 1;
    }
    return hilfe();
}
