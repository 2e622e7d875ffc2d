/*
 * Turns a photo's metadata into a proposed date, station and viewing direction on its water body.
 * vorschlagen gathers German notes, checks the date with datumPlausibel and, when the photo has a
 * position and a network is given, calls verorten. verorten transforms the WGS84 position, and a
 * point 50 m ahead along the bearing, into the network's projected grid. It projects the position
 * onto the water body's line with projizieren and punktBei and derives the station and the
 * downstream direction there. richtungZurStroemung then classifies the grid bearing against that
 * downstream direction, and any failure along the way becomes a note in hinweise rather than an
 * error.
 */
#include "core/gis/fotostandort.h"

#include "core/gis/gdalumgebung.h"
#include "core/gis/gewaessernetz.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>

namespace {

// acos(-1) yields π without depending on the non-standard M_PI macro.
const double kPi = std::acos(-1.0);

double normiert(double grad)
{
    // fmod keeps the sign of grad, so -30 gives -30, which is shifted to 330; 725 gives 5. The
    // result lies in [0, 360).
    double w = std::fmod(grad, 360.0);
    return w < 0 ? w + 360.0 : w;
}

// Clockwise from grid north.
double gitterWinkel(double dx, double dy)
{
    // The arguments are swapped from the usual atan2(y, x), so the angle runs clockwise from the
    // +y axis: dx 1, dy 0 gives 90 (east); dx 0, dy -1 gives 180.
    return normiert(std::atan2(dx, dy) * 180.0 / kPi);
}

// A position in the grid with its measure; m stays 0 when the line carries no M values.
struct Punkt
{
    double x = 0;
    double y = 0;
    double m = 0;
};

// The point at a distance along the line (clamped to its ends), M interpolated.
Punkt punktBei(const OGRLineString &linie, double abstand)
{
    const int n = linie.getNumPoints();
    const bool mitM = linie.IsMeasured();
    double bisher = 0;
    // Walks the segments, summing their lengths in bisher, and stops at the first segment whose
    // end reaches abstand. Zero-length segments are skipped, so t never divides by zero. Example:
    // segments of 30 and 40 m with abstand 50: the first ends at 30, then t = (50 - 30) / 40 = 0.5
    // on the second. A negative abstand clamps t to 0 at the first segment's start.
    for (int i = 0; i + 1 < n; ++i) {
        const double dx = linie.getX(i + 1) - linie.getX(i);
        const double dy = linie.getY(i + 1) - linie.getY(i);
        const double laenge = std::hypot(dx, dy);
        if (laenge > 0 && abstand <= bisher + laenge) {
            const double t = std::clamp((abstand - bisher) / laenge, 0.0, 1.0);
            const double m = mitM ? linie.getM(i) + t * (linie.getM(i + 1) - linie.getM(i)) : 0;
            return {linie.getX(i) + t * dx, linie.getY(i) + t * dy, m};
        }
        bisher += laenge;
    }
    // Reached when abstand exceeds the line's length or every segment has zero length: the last
    // vertex.
    return {linie.getX(n - 1), linie.getY(n - 1), mitM ? linie.getM(n - 1) : 0};
}

// Distance along the line of the point nearest to (x, y), and how far off it lies.
std::pair<double, double> projizieren(const OGRLineString &linie, double x, double y)
{
    // For each segment, t is the clamped parameter of the perpendicular foot. The smallest
    // distance wins, and its distance along is bisher plus t times the segment length. Example:
    // segment (0,0)-(10,0) and point (4,3) give t = 40/100 = 0.4, foot (4,0), distance 3, along 4.
    // The strict < keeps the earlier segment when a shared vertex is nearest for both.
    double bester = std::numeric_limits<double>::infinity();
    double entlang = 0;
    double bisher = 0;
    for (int i = 0; i + 1 < linie.getNumPoints(); ++i) {
        const double ax = linie.getX(i);
        const double ay = linie.getY(i);
        const double dx = linie.getX(i + 1) - ax;
        const double dy = linie.getY(i + 1) - ay;
        const double quadrat = dx * dx + dy * dy;
        // A zero-length segment measures the distance to its start.
        const double t = quadrat > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / quadrat, 0.0, 1.0) : 0.0;
        const double abstand = std::hypot(ax + t * dx - x, ay + t * dy - y);
        if (abstand < bester) {
            bester = abstand;
            entlang = bisher + t * std::sqrt(quadrat);
        }
        bisher += std::sqrt(quadrat);
    }
    return {entlang, bester};
}

// The point reached from a WGS84 position after metres along a bearing (sphere).
std::pair<double, double> ziel(double breite, double laenge, double richtung, double meter)
{
    // Great-circle destination on a sphere of mean Earth radius; d is the angular distance in
    // radians (50 m gives about 7.85e-6).
    const double r = 6371000.0;
    const double d = meter / r;
    const double phi = breite * kPi / 180;
    const double lambda = laenge * kPi / 180;
    const double theta = richtung * kPi / 180;
    const double phi2 = std::asin(std::sin(phi) * std::cos(d) + std::cos(phi) * std::sin(d) * std::cos(theta));
    const double lambda2 = lambda + std::atan2(std::sin(theta) * std::sin(d) * std::cos(phi),
                                               std::cos(d) - std::sin(phi) * std::sin(phi2));
    return {phi2 * 180 / kPi, lambda2 * 180 / kPi};
}

QString zahl(double wert, int stellen = 0)
{
    // The default QLocale decides the decimal separator, so a German locale writes a comma.
    return QLocale().toString(wert, 'f', stellen);
}

QString richtungsName(FotoStandort::Richtung r)
{
    // Seitwaerts is never returned by richtungZurStroemung but still gets a label.
    switch (r) {
    case FotoStandort::Flussaufwaerts:
        return QStringLiteral("Flußaufwärts");
    case FotoStandort::Flussabwaerts:
        return QStringLiteral("Flußabwärts");
    case FotoStandort::Seitwaerts:
        return QStringLiteral("seitwärts");
    case FotoStandort::NachLinks:
        return QStringLiteral("nach links");
    case FotoStandort::NachRechts:
        return QStringLiteral("nach rechts");
    }
    // Reached only for a value outside the enum.
    return QString();
}

} // namespace

FotoStandort::Richtung FotoStandort::richtungZurStroemung(double blickrichtung, double fliessrichtung)
{
    // Relative to downstream, in (-180, 180]: positive turns to the right bank.
    double relativ = normiert(blickrichtung - fliessrichtung);
    // Example: bearing 200, downstream 0 gives 200, shifted to -160, whose magnitude is at least
    // 135, so upstream. Bearing 100 and downstream 0 give 100, between 45 and 135, so the right
    // bank. Exactly 45 still counts as downstream.
    if (relativ > 180)
        relativ -= 360;
    if (std::abs(relativ) <= kLaengsWinkel)
        return Flussabwaerts;
    if (std::abs(relativ) >= 180 - kLaengsWinkel)
        return Flussaufwaerts;
    return relativ > 0 ? NachRechts : NachLinks;
}

std::optional<FotoStandort::Lage> FotoStandort::verorten(const Gewaessernetz &netz, const QString &gewNr, double breite,
                                                         double laenge, std::optional<double> blickrichtung,
                                                         QString &problem)
{
    // Without a usable line, the network's own reason for this number becomes the problem text.
    const OGRLineString *linie = netz.linie(gewNr);
    if (!linie) {
        problem = QStringLiteral("Gewässer %1 %2").arg(gewNr.trimmed(), netz.linienProblem(gewNr));
        return std::nullopt;
    }
    const OGRSpatialReference *crs = netz.koordinatensystem();
    // Distances and angles below are taken in the grid's planar units, which a geographic system
    // would not give.
    if (!crs || !crs->IsProjected()) {
        problem = QStringLiteral("das Gewässernetz hat kein projiziertes Koordinatensystem");
        return std::nullopt;
    }
    GdalUmgebung::einrichten();
    // Collects GDAL's messages while the transformation is set up and run, so the text at 167 can
    // name the cause.
    GdalFehlerSammler sammler;
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    // With this order, x holds longitude and y latitude for EPSG:4326, matching the arrays below.
    // The cloned grid gets the same order so that x stays easting.
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // The clone carries the changed axis order, leaving the network's own reference untouched;
    // unique_ptr frees it.
    std::unique_ptr<OGRSpatialReference> gitter(crs->Clone());
    gitter->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> trafo(OGRCreateCoordinateTransformation(&wgs84, gitter.get()));
    // Longitude first: the traditional order set above.
    double x[2] = {laenge, 0};
    double y[2] = {breite, 0};
    int punkte = 1;
    if (blickrichtung) {
        // A point a little ahead along the bearing gives the bearing in the grid.
        const auto [b2, l2] = ziel(breite, laenge, *blickrichtung, 50);
        x[1] = l2;
        y[1] = b2;
        punkte = 2;
    }
    int ok[2] = {FALSE, FALSE};
    // Transform can succeed as a whole while single points fail, so each point's flag is checked
    // as well. trafo is null when no transformation could be created.
    if (!trafo || !trafo->Transform(punkte, x, y, nullptr, ok) || !ok[0] || (punkte == 2 && !ok[1])) {
        problem = QStringLiteral("der Aufnahmeort lässt sich nicht in das Koordinatensystem des Gewässernetzes umrechnen: %1")
                      .arg(sammler.text());
        return std::nullopt;
    }

    Lage lage;
    const auto [entlang, abstand] = projizieren(*linie, x[0], y[0]);
    lage.abstand = abstand;
    const double gesamt = linie->get_Length();
    // With M values the station is the measure at the projected point. Otherwise it is the
    // distance along, counted from the start or from the end: on a 1000 m line, 300 m along gives
    // 300 (Anfang) or 700 (Ende). lround rounds to whole metres.
    const Punkt hier = punktBei(*linie, entlang);
    double station = 0;
    if (linie->IsMeasured())
        station = hier.m;
    else
        station = netz.stationsRichtung() == StationsRichtung::Anfang ? entlang : gesamt - entlang;
    lage.station = int(std::lround(station));

    // The flow's direction over a few metres either side, so that a vertex
    // between two segments does not decide it alone.
    const double h = std::min(10.0, gesamt / 2);
    // The half-window is at most 10 m and at most half the line, and it is clamped at both ends.
    // For example, 3 m along a 100 m line compares the point at 0 with the one at 13.
    const Punkt vor = punktBei(*linie, std::max(0.0, entlang - h));
    const Punkt nach = punktBei(*linie, std::min(gesamt, entlang + h));
    // Without M values, stations rise along the line exactly for Anfang. With M values, the local
    // change in M decides. If it is flat there, the change from first to last vertex decides, and
    // if that is also 0 the setting stands.
    bool stationSteigt = netz.stationsRichtung() == StationsRichtung::Anfang;
    if (linie->IsMeasured()) {
        const int n = linie->getNumPoints();
        const double dm = nach.m != vor.m ? nach.m - vor.m : linie->getM(n - 1) - linie->getM(0);
        if (dm != 0)
            stationSteigt = dm > 0;
    }
    // Stations count from the mouth upstream: downstream they fall.
    const double richtungEntlang = gitterWinkel(nach.x - vor.x, nach.y - vor.y);
    // richtungEntlang points the way the line was digitized. When stations rise that way,
    // downstream is its opposite: a line drawn northward (0°) with rising stations flows to 180.
    lage.fliessrichtung = stationSteigt ? normiert(richtungEntlang + 180) : richtungEntlang;
    if (blickrichtung)
        lage.blickrichtung = gitterWinkel(x[1] - x[0], y[1] - y[0]);
    return lage;
}

bool FotoStandort::datumPlausibel(const QDate &datum, const QDate &heute)
{
    // Both bounds are inclusive; vorschlagen passes QDate::currentDate() as heute.
    return datum >= kFruehestesDatum && datum <= heute.addDays(1);
}

FotoStandort::Vorschlag FotoStandort::vorschlagen(const BildMetadaten &daten, const Gewaessernetz *netz,
                                                  const QString &gewNr)
{
    Vorschlag v;
    // Notes keep this order: the metadata error, the metadata's own notes, then date, position and
    // station, bearing, and last the fallback.
    if (!daten.fehler.isEmpty())
        v.hinweise << daten.fehler;
    v.hinweise << daten.hinweise;
    if (daten.datum) {
        const QString text = QStringLiteral("Aufnahmedatum %1").arg(QLocale().toString(*daten.datum, QStringLiteral("dd.MM.yyyy")));
        if (datumPlausibel(*daten.datum, QDate::currentDate())) {
            v.datum = daten.datum;
            v.hinweise << text;
        } else {
            // A camera whose clock was never set, or a writer's placeholder.
            v.hinweise << text + QStringLiteral(" nicht übernommen: liegt nicht zwischen %1 und heute")
                                     .arg(kFruehestesDatum.year());
        }
    }
    std::optional<Lage> lage;
    if (daten.hatPosition()) {
        // The hemisphere letter comes from the sign, and the magnitude is printed with five
        // decimals; O stands for east.
        const QString ort = QStringLiteral("Aufnahmeort %1° %2, %3° %4")
                                .arg(zahl(std::abs(*daten.breite), 5), *daten.breite < 0 ? QStringLiteral("S") : QStringLiteral("N"),
                                     zahl(std::abs(*daten.laenge), 5), *daten.laenge < 0 ? QStringLiteral("W") : QStringLiteral("O"));
        QString problem;
        if (!netz) {
            v.hinweise << ort + QStringLiteral(" (kein Gewässernetz bekannt: keine Station)");
        } else if (!(lage = verorten(*netz, gewNr, *daten.breite, *daten.laenge, daten.blickrichtung, problem))) {
            v.hinweise << ort + QStringLiteral(" (%1: keine Station)").arg(problem);
        } else if (lage->abstand > kHoechstabstand) {
            v.hinweise << ort + QStringLiteral(" (%1 m von der Linie des Gewässers entfernt: keine Station)")
                                    .arg(zahl(lage->abstand));
            // Cleared so that a position too far from the line gives no direction to the flow at
            // 250 either.
            lage.reset();
        } else {
            v.station = lage->station;
            v.hinweise << QStringLiteral("Station %1 (%2 m neben der Linie)").arg(lage->station).arg(zahl(lage->abstand));
        }
    }
    if (daten.blickrichtung) {
        QString text = QStringLiteral("Blickrichtung %1°").arg(zahl(*daten.blickrichtung));
        // A magnetic bearing is only marked in the note; verorten received the same value.
        if (daten.blickrichtungMagnetisch)
            text += QStringLiteral(" (magnetisch)");
        // lage has a grid bearing whenever daten.blickrichtung was passed to a successful
        // verorten.
        if (lage && lage->blickrichtung) {
            v.richtung = richtungZurStroemung(*lage->blickrichtung, lage->fliessrichtung);
            text += QStringLiteral(": ") + richtungsName(*v.richtung);
        } else {
            // The direction is relative to the flow at the photo's station.
            text += daten.hatPosition() ? QStringLiteral(": ohne Station keine Richtung zum Fluss")
                                        : QStringLiteral(": ohne Aufnahmeort keine Richtung zum Fluss");
        }
        v.hinweise << text;
    }
    // Only when an image was read without error and no note at all was added. exif separates a
    // photo without a metadata block from one whose block lacks date, position and bearing.
    if (daten.bild && daten.fehler.isEmpty() && v.hinweise.isEmpty())
        v.hinweise << (daten.exif ? QStringLiteral("keine Angaben zu Datum, Ort oder Richtung in den Bilddaten")
                                  : QStringLiteral("keine Bilddaten im Foto"));
    return v;
}
