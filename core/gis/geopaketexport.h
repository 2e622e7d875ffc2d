#pragma once

#include "core/gis/gewaessernetz.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the GeoPackage export writes: the sections of one or all water bodies
// of a version with their stored results ("abschnitte"), the bands of a band
// preset or of chosen band codes ("baender", the values, labels and
// positions of the plug-in's band file), with a network "gewaesser" (one row
// per water body: its pieces, stations and survey dates, what a map sheet
// per water body is laid out over) and default QGIS styles. With a
// river network both layers carry the sections cut out of the network's
// lines; without one they are event tables (water number, stations, values).
class TRAVODB_DataModule;
struct VergleichErgebnis;

struct GeoPaketOptionen
{
    QString datei;              // the .gpkg to write; replaced as a whole
    QString gewNr;              // empty: every water body with sections in the version
    QStringList gewNrn;         // several water bodies; when set, instead of gewNr
    bool nurMitAbschnitten = false; // a chosen water body without sections is an error
    int archiv = -1;            // archive key; negative: the current data
    QList<int> baender;         // band codes in band order (first = leftmost)
    QString netz;               // OGR line source; empty: no geometry
    QString gewNrFeld;          // the network's field holding GEWNR
    StationsRichtung richtung = StationsRichtung::Anfang;
};

// The comparison of two versions as the layer "vergleich": one line per
// section of the later version (its stations cut out of the network) with
// the classes before and after, and the sections without a partner in the
// same layer. Its default style colours the class steps in the shades of the
// comparison window.
struct GeoPaketVergleichOptionen
{
    QString datei;              // the .gpkg to write; replaced as a whole
    QString netz;               // OGR line source; empty: no geometry
    QString gewNrFeld;          // the network's field holding GEWNR
    StationsRichtung richtung = StationsRichtung::Anfang;
};

struct GeoPaketErgebnis
{
    bool ok = false;
    // Why nothing was written (German, for the user); empty when ok.
    QString fehler;
    // Every section or water body that was written without geometry or with
    // a shortened one, and every other irregularity; one line each.
    QStringList bericht;
    int gewaesser = 0;
    // Rows of "abschnitte", or of "vergleich" for a comparison.
    int abschnitte = 0;
    int baender = 0;
    int ohneGeometrie = 0;
};

// Called once per water body before it is written (done counts the water
// bodies finished so far); returning false cancels the export, which then
// leaves an existing file untouched.
using GeoPaketFortschritt = std::function<bool(int erledigt, int gesamt, const QString &text)>;

namespace GeoPaketExport {

// Writes the GeoPackage through the given data module and the section
// listing of the data exports. Beside the target first, then renamed over
// it, so that a reader never sees a half-written file. Never throws.
GeoPaketErgebnis schreiben(TRAVODB_DataModule &dm, const GeoPaketOptionen &optionen,
                           const GeoPaketFortschritt &fortschritt = {});
// Writes a comparison as it is (no database needed), with the same care:
// beside the target, then renamed over it. Never throws.
GeoPaketErgebnis vergleichSchreiben(const VergleichErgebnis &vergleich, const GeoPaketVergleichOptionen &optionen,
                                    const GeoPaketFortschritt &fortschritt = {});

// The network options of the command-line tools (--netz, --gewnr-feld,
// --richtung anfang|ende): empty when they fit together (richtung then set),
// else the German message.
QString netzOptionenPruefen(const QString &netz, const QString &gewNrFeld, const QString &richtungText,
                            StationsRichtung &richtung);

// The band codes of preset 1 … 7; nothing for the user-defined presets 8
// and 9 and for other numbers.
std::optional<QList<int>> presetBaender(int preset);
// Band codes from a list such as "19,9,4,10,20"; nothing, with a German
// message in fehler, when a code is not a band code.
std::optional<QList<int>> baenderAusText(const QString &text, QString &fehler);

}
