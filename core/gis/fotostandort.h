#pragma once

#include "core/platform/bildmetadaten.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class Gewaessernetz;

// Places a photo on its water body: the station nearest to where it was
// taken and the viewing direction relative to the flow there, from the
// photo's GPS position and bearing and the river network.
namespace FotoStandort {

// The viewing directions of an entry (its RICHTUNG).
enum Richtung { Flussaufwaerts = 0, Flussabwaerts = 1, Seitwaerts = 2, NachLinks = 3, NachRechts = 4 };

// Within this angle of the flow (or against it) a photo looks along the
// river; between, it looks at the left or the right bank (seen downstream).
constexpr double kLaengsWinkel = 45;
// A photo taken farther from the line gets no station: it hardly shows the river.
constexpr double kHoechstabstand = 200;

// The direction for a bearing and the downstream direction, both in degrees
// clockwise from the same north.
Richtung richtungZurStroemung(double blickrichtung, double fliessrichtung);

struct Lage
{
    int station = 0;
    // Metres between the position and the line.
    double abstand = 0;
    // Downstream at the station, degrees clockwise from the network's grid north.
    double fliessrichtung = 0;
    // The photo's bearing turned into the same grid, when it has one.
    std::optional<double> blickrichtung;
};

// Projects a WGS84 position (and bearing, degrees from true north) onto the
// water body's line. Nothing, with a German reason in problem, when the
// water body has no usable line or the network no projected coordinate system.
std::optional<Lage> verorten(const Gewaessernetz &netz, const QString &gewNr, double breite, double laenge,
                             std::optional<double> blickrichtung, QString &problem);

// What the entry dialog proposes for a photo. hinweise says, in German,
// what was found (and why something was not proposed).
struct Vorschlag
{
    std::optional<QDate> datum;
    std::optional<int> station;
    std::optional<Richtung> richtung;
    QStringList hinweise;
};

// Shot dates before this are taken for a camera clock that was never set.
inline const QDate kFruehestesDatum{1900, 1, 1};
// A date the dialog proposes: from kFruehestesDatum to tomorrow (a camera
// abroad may be a day ahead).
bool datumPlausibel(const QDate &datum, const QDate &heute);

// The proposal from a photo's metadata; netz may be null when no network is
// known beside the database.
Vorschlag vorschlagen(const BildMetadaten &daten, const Gewaessernetz *netz, const QString &gewNr);

} // namespace FotoStandort
