// fluvbandmap: a small GIS host for the band plug-in. It loads the plug-in
// as the map extension does, lets the user (or, in batch mode, the command
// line) choose the bands, writes one band file per water body and draws them
// as a band map (PNG and SVG).
#include "tools/bandmap/bandhost.h"
#include "tools/bandmap/bandkarte.h"
#include "tools/common/optionen.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QScrollArea>

#include <cstdio>

namespace {
void fehler(const QString &text)
{
    // Prefixed with the program name, in the terminal's local 8-bit encoding.
    std::fprintf(stderr, "fluvbandmap: %s\n", text.toLocal8Bit().constData());
}

int hilfe()
{
    // Exit code 2 sets a wrong command line apart from a failed run, which returns 1.
    std::fprintf(stderr,
                 "Aufruf: fluvbandmap [--batch --preset N] [--out VERZEICHNIS] [--size BREITExHOEHE] [--plugin DATEI]\n"
                 "                   [--richtung anfang|ende]\n"
                 "  --batch       ohne Dialog; die Bänder kommen aus --preset N (1..7)\n"
                 "  --out         Zielverzeichnis für <gewnr>.txt, bandmap.png und bandmap.svg (Vorgabe: bandmap)\n"
                 "  --size        Größe der Karte in Pixeln (Vorgabe: 1600x1000)\n"
                 "  --plugin      das Plug-in (Vorgabe: libfluvband.so neben diesem Programm)\n"
                 "  --richtung R  Station 0 am Anfang des Gewässers (anfang: Fließrichtung nach rechts,\n"
                 "                linke Seite oben) oder an der Mündung (ende, Vorgabe: Fließrichtung\n"
                 "                nach links, linke Seite unten), wie bei fluvgis --richtung\n");
    return 2;
}

bool batchGewuenscht(int argc, char **argv)
{
    // A raw scan before QApplication exists, because the platform must be chosen in the
    // environment before the application object is made; Optionen can only read the line
    // afterwards.
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--batch")
            return true;
    return false;
}

QString dateiName(const QString &gewNr)
{
    // Slashes become underscores so a water-body number cannot put its file in another directory:
    // "12/3" gives "12_3.txt".
    QString name = gewNr;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name + QStringLiteral(".txt");
}
}

int main(int argc, char **argv)
{
    // Batch runs need no display.
    if (batchGewuenscht(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QT_QPA_PLATFORM the user set is kept even in batch mode.
    QApplication app(argc, argv);

    int preset = 0;
    Optionen optionen;
    optionen.schalter(QStringLiteral("--batch"));
    optionen.mitWert(QStringLiteral("--preset"), [&preset](const QString &wert) {
        bool ok = false;
        // Values outside 1..7 or not numbers make lesen() fail and lead to the usage text.
        preset = wert.toInt(&ok);
        return ok && preset >= 1 && preset <= 7;
    });
    optionen.mitWert(QStringLiteral("--out"));
    optionen.mitWert(QStringLiteral("--plugin"));
    BandRichtung richtung = BandRichtung::Ende;
    optionen.mitWert(QStringLiteral("--richtung"), [&richtung](const QString &wert) {
        // Any value but "anfang" sets Ende here, yet only "anfang" and "ende" are accepted.
        richtung = wert == QLatin1String("anfang") ? BandRichtung::Anfang : BandRichtung::Ende;
        return wert == QLatin1String("anfang") || wert == QLatin1String("ende");
    });
    QSize size(1600, 1000);
    optionen.mitWert(QStringLiteral("--size"), [&size](const QString &wert) {
        // "BREITExHOEHE" such as "1200x800"; a missing part, a non-number or less than 400×200 is
        // refused.
        const QStringList teile = wert.split(QLatin1Char('x'));
        bool okW = false;
        bool okH = false;
        size = QSize(teile.value(0).toInt(&okW), teile.value(1).toInt(&okH));
        return teile.size() == 2 && okW && okH && size.width() >= 400 && size.height() >= 200;
    });
    // The tool takes no positional arguments.
    if (!optionen.lesen(app.arguments().mid(1)) || !optionen.positionale().isEmpty())
        return hilfe();
    const bool batch = optionen.gesetzt(QStringLiteral("--batch"));
    const QString out = optionen.gesetzt(QStringLiteral("--out")) ? optionen.wert(QStringLiteral("--out")) : QStringLiteral("bandmap");
    const QString plugin = optionen.gesetzt(QStringLiteral("--plugin"))
                               ? optionen.wert(QStringLiteral("--plugin"))
                               : QCoreApplication::applicationDirPath() + QStringLiteral("/libfluvband.so");
    // Batch mode has no dialog, so it needs --preset; preset stays 0 without it.
    if (batch && preset == 0)
        return hilfe();
    // mkpath also succeeds for an existing directory.
    if (!QDir().mkpath(out)) {
        fehler(QStringLiteral("Verzeichnis %1 kann nicht angelegt werden").arg(out));
        return 1;
    }

    // The window exists in batch mode too, since the plug-in is started with it as host window; it
    // is shown only for the interactive dialog.
    QMainWindow fenster;
    fenster.setWindowTitle(QStringLiteral("fluvbandmap"));
    if (!batch)
        fenster.show();

    BandHost host;
    if (!host.starten(plugin, &fenster)) {
        fehler(host.fehler());
        return 1;
    }
    const int baender = batch ? host.bandDialogMitVoreinstellung(preset) : host.bandDialog();
    // Messages noted during the dialog are printed whatever the dialog returned.
    for (const QString &meldung : host.meldungen())
        fehler(meldung);
    if (baender <= 0) {
        fehler(QStringLiteral("Keine Bänder gewählt"));
        return 1;
    }

    QList<BandStreifen> streifen;
    int fehlend = 0;
    // Per water body the plug-in writes the band file, which is then read back; a water body with
    // no file or an unreadable one is reported, counted and skipped, and the others go on.
    for (const BandHost::Gewaesser &g : host.gewaesser()) {
        const QString datei = QDir(out).filePath(dateiName(g.nummer));
        if (!host.bandDatei(g.nummer, datei)) {
            fehler(QStringLiteral("Keine Banddatei für %1").arg(g.nummer));
            ++fehlend;
            continue;
        }
        const auto abschnitte = BandDateiLesen(datei);
        if (!abschnitte) {
            fehler(QStringLiteral("Banddatei %1 ist nicht lesbar").arg(datei));
            ++fehlend;
            continue;
        }
        streifen << BandStreifen{g.nummer, g.name, *abschnitte};
    }
    // Read before beenden() so the title can name the preset that was used.
    const int voreinstellung = host.einstellung(3);
    host.beenden();
    if (streifen.isEmpty()) {
        fehler(QStringLiteral("Keine Gewässer mit Abschnitten"));
        return 1;
    }

    const BandKarte karte(QStringLiteral("Gewässerstrukturgüte – Bandkarte (Voreinstellung %1, %2 Bänder)")
                              .arg(voreinstellung)
                              .arg(baender),
                          streifen, richtung);
    const QString png = QDir(out).filePath(QStringLiteral("bandmap.png"));
    const QString svg = QDir(out).filePath(QStringLiteral("bandmap.svg"));
    // PNG first; the SVG is not attempted when the PNG fails.
    if (!karte.pngSchreiben(png, size) || !karte.svgSchreiben(svg, size)) {
        fehler(QStringLiteral("Die Karte kann nicht geschrieben werden"));
        return 1;
    }
    // Absolute paths on stdout, one per line, for a calling script.
    std::printf("%s\n%s\n", qPrintable(QFileInfo(png).absoluteFilePath()), qPrintable(QFileInfo(svg).absoluteFilePath()));
    if (batch)
        return fehlend == 0 ? 0 : 1;

    // The label and scroll area become children of the window through setWidget and
    // setCentralWidget, which deletes them with it.
    auto *bild = new QLabel;
    bild->setPixmap(QPixmap::fromImage(karte.bild(size)));
    auto *scroll = new QScrollArea;
    scroll->setWidget(bild);
    fenster.setCentralWidget(scroll);
    fenster.resize(std::min(size.width() + 30, 1400), std::min(size.height() + 30, 900));
    return app.exec();
}
