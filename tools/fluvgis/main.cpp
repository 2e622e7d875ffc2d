// fluvgis: writes the sections and quality bands of a fluv database into a
// GeoPackage that QGIS shows styled, optionally cut out of a river network.
#include "core/gis/geopaketexport.h"
#include "core/gis/qgiskarte.h"
#include "core/platform/anmeldedaten.h"
#include "core/session/sitzung.h"
#include "core/store/datenbankzugang.h"
#include "core/store/ravodb_datamodule.h"
#include "tools/common/konsole.h"
#include "tools/common/optionen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Results go to stdout in the console's encoding via Konsole::text.
void ausgabe(const QString &text)
{
    std::fprintf(stdout, "%s\n", Konsole::text(text).constData());
    std::fflush(stdout);
}

// Errors and report lines go to stderr, prefixed with "fluvgis: ".
void fehler(const QString &text)
{
    std::fprintf(stderr, "fluvgis: %s\n", Konsole::text(text).constData());
    std::fflush(stderr);
}

int hilfe()
{
    ausgabe(QStringLiteral(
        "Aufruf:\n"
        "  fluvgis <datei | host:/pfad> <ziel.gpkg> [--gewnr X] [--archiv K]\n"
        "          [--preset N | --baender CODES]\n"
        "          [--netz DATEI --gewnr-feld NAME --richtung anfang|ende]\n"
        "          [--projekt DATEI.qgz] [--pdf DATEI.pdf]\n"
        "Schreibt die Abschnitte (Layer abschnitte) und die Strukturgütebänder (Layer baender)\n"
        "eines oder aller Gewässer mit QGIS-Stilen in eine GeoPackage-Datei.\n"
        "  --gewnr X          nur dieses Gewässer (sonst alle mit Abschnitten); mehrfach möglich\n"
        "  --archiv K         Archivschlüssel (sonst die aktuellen Daten)\n"
        "  --preset N         Bandvorgabe 1 bis 7 wie im Banddialog (Vorgabe: 5)\n"
        "  --baender CODES    eigene Bänder, z. B. 19,9,4,10,20 (Codes 1-20, 41-70)\n"
        "  --netz DATEI       Gewässernetz (GeoPackage, Shapefile, ...): Abschnitte werden\n"
        "                     nach Station aus den Linien geschnitten\n"
        "  --gewnr-feld NAME  Feld des Netzes mit der Gewässernummer\n"
        "  --richtung R       Stationierung ab Linienanfang (anfang) oder -ende (ende);\n"
        "                     Linien mit M-Werten werden nach M stationiert\n")
            + Anmeldedaten::hilfeText());
    // The caller returns this 2 directly as the exit code for a usage error.
    return 2;
}

} // namespace

// Exit codes are 0 for written, 1 when opening, exporting or the map step fails, 2 for a usage
// error, and 3 for written with report lines on stderr.
int main(int argc, char **argv)
{
    Konsole::nurEigeneZeilen();
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name.
    QStringList args = app.arguments().mid(1);
    Anmeldedaten anmeldung;
    // The login options are taken out first, so Optionen only sees the remaining arguments.
    if (!anmeldung.optionenEntnehmen(args)) {
        fehler(anmeldung.fehler());
        return 2;
    }
    GeoPaketOptionen o;
    Optionen optionen;
    // These options are registered as taking a value. --gewnr is read with werte, so it can be
    // given more than once.
    for (const char *name : {"--gewnr", "--preset", "--baender", "--netz", "--gewnr-feld", "--richtung", "--projekt", "--pdf"})
        optionen.mitWert(QLatin1String(name));
    optionen.zahl(QStringLiteral("--archiv"), o.archiv);
    // An empty abgelehnt means the failure did not come from a rejected value, so the help text is
    // shown. Otherwise the rejected value belongs to --archiv, the only number option.
    if (!optionen.lesen(args)) {
        if (optionen.abgelehnt().isEmpty())
            return hilfe();
        fehler(QStringLiteral("--archiv erwartet eine Zahl, nicht \"%1\".").arg(optionen.abgelehnterWert()));
        return 2;
    }
    if (optionen.positionale().size() != 2)
        return hilfe();
    const QString ort = optionen.positionale()[0];
    o.datei = optionen.positionale()[1];
    o.gewNrn = optionen.werte(QStringLiteral("--gewnr"));
    KartenOptionen karte;
    karte.geoPaket = o.datei;
    karte.projekt = optionen.wert(QStringLiteral("--projekt"));
    karte.pdf = optionen.wert(QStringLiteral("--pdf"));
    // A map step runs if either target is named.
    const bool mitKarte = !karte.projekt.isEmpty() || !karte.pdf.isEmpty();
    o.netz = optionen.wert(QStringLiteral("--netz"));
    o.gewNrFeld = optionen.wert(QStringLiteral("--gewnr-feld"));
    const QString preset = optionen.wert(QStringLiteral("--preset"));
    const QString baender = optionen.wert(QStringLiteral("--baender"));
    const QString richtung = optionen.wert(QStringLiteral("--richtung"));

    if (!preset.isEmpty() && !baender.isEmpty()) {
        fehler(QStringLiteral("Bitte entweder --preset oder --baender angeben, nicht beides."));
        return 2;
    }
    if (!baender.isEmpty()) {
        QString text;
        const std::optional<QList<int>> codes = GeoPaketExport::baenderAusText(baender, text);
        if (!codes) {
            fehler(text);
            return 2;
        }
        o.baender = *codes;
    } else {
        bool ok = true;
        // Without --preset, preset 5 is used. A non-numeric value sets ok to false, and
        // presetBaender returns nothing for numbers it has no preset for, so "8" and "abc" get the
        // same message.
        const int n = preset.isEmpty() ? 5 : preset.toInt(&ok);
        const std::optional<QList<int>> codes = ok ? GeoPaketExport::presetBaender(n) : std::nullopt;
        if (!codes) {
            fehler(QStringLiteral("--preset erwartet 1 bis 7; die Vorgaben 8 und 9 sind benutzerdefiniert, "
                                  "dafür --baender CODES angeben."));
            return 2;
        }
        o.baender = *codes;
    }
    // Checked even without --netz. The call also turns the --richtung text into o.richtung.
    if (const QString text = GeoPaketExport::netzOptionenPruefen(o.netz, o.gewNrFeld, richtung, o.richtung); !text.isEmpty()) {
        fehler(text);
        return 2;
    }
    karte.netz = o.netz;
    // The map checks come before connecting and exporting.
    if (mitKarte) {
        if (o.netz.isEmpty()) {
            fehler(QStringLiteral("--projekt und --pdf brauchen ein Gewässernetz (--netz): ohne Geometrie gibt es keine Karte."));
            return 2;
        }
        // Before anything is written: a map step that cannot succeed leaves no export behind.
        for (const QString &ziel : {karte.projekt, karte.pdf}) {
            // An unnamed target is skipped.
            if (const QString text = ziel.isEmpty() ? QString() : QgisKarte::zielPruefen(ziel); !text.isEmpty()) {
                fehler(text);
                // Exit 1 and not 2: the command line was valid, but the target or QGIS is not
                // usable.
                return 1;
            }
        }
        if (const QString text = QgisKarte::qgisFehlt(); !text.isEmpty()) {
            fehler(text);
            return 1;
        }
        // For a map run, the export is told to set nurMitAbschnitten.
        o.nurMitAbschnitten = true;
    }
    // Called only after every option check has passed.
    if (!anmeldung.vervollstaendigen(ort)) {
        fehler(anmeldung.fehler());
        return 2;
    }

    {
        // The block scope ends dm right after its value has been moved into the session.
        auto dm = Datenbankzugang::verbinden(ort, anmeldung.benutzer(), anmeldung.passwort());
        if (!dm) {
            fehler(QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden: %2").arg(ort, dm.text()));
            return 1;
        }
        sitzung().dataModule = std::move(dm).wert();
    }

    QElapsedTimer uhr;
    uhr.start();
    qint64 letzteMeldung = -1;
    const GeoPaketErgebnis e = GeoPaketExport::schreiben(*sitzung().dataModule, o, [&](int erledigt, int gesamt, const QString &text) {
        // Long runs report about once a second; short ones stay quiet.
        if (letzteMeldung < 0 ? uhr.elapsed() >= 1000 : uhr.elapsed() - letzteMeldung >= 1000) {
            letzteMeldung = uhr.elapsed();
            std::fprintf(stderr, "%d/%d %s\n", erledigt, gesamt, Konsole::text(text).constData());
            std::fflush(stderr);
        }
        // Returning true lets the export continue.
        return true;
    });
    // The session is closed before the report and the map step; the map step reads only the
    // written GeoPackage.
    SitzungSchliessen();
    // Report lines are printed even when the export succeeds, and they are what makes the exit
    // code 3.
    for (const QString &zeile : e.bericht)
        fehler(zeile);
    if (!e.ok) {
        fehler(e.fehler);
        return 1;
    }
    ausgabe(QStringLiteral("%1: %2 Gewässer, %3 Abschnitte, %4 Bänder%5.")
                .arg(o.datei)
                .arg(e.gewaesser)
                .arg(e.abschnitte)
                .arg(e.baender)
                .arg(e.ohneGeometrie ? QStringLiteral(", %1 Abschnitte ohne Geometrie").arg(e.ohneGeometrie) : QString()));
    if (mitKarte) {
        int letzteSeite = 0;
        const KartenErgebnis k = QgisKarte::schreiben(karte, [&](int seite, int seiten) {
            // Each sheet is printed once, even if the callback comes several times for the same
            // sheet.
            if (seite > letzteSeite) {
                letzteSeite = seite;
                std::fprintf(stderr, "Blatt %d/%d\n", seite, seiten);
                std::fflush(stderr);
            }
            return true;
        });
        if (!k.ok) {
            fehler(k.fehler);
            return 1;
        }
        if (!karte.projekt.isEmpty())
            ausgabe(QStringLiteral("%1: QGIS-Projekt mit Drucklayout \"Gewässerstrukturkarte\".").arg(karte.projekt));
        if (!karte.pdf.isEmpty())
            ausgabe(QStringLiteral("%1: %2 Blätter.").arg(karte.pdf).arg(k.seiten));
    }
    // Exit code 3: written, but with a report to read.
    return e.bericht.isEmpty() ? 0 : 3;
}
