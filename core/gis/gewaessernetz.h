#pragma once

#include <QString>
#include <map>
#include <memory>

class GDALDataset;
class OGRLineString;
class OGRSpatialReference;

// Where the stations of a network line are counted from, when the line has
// no M-values: its first vertex or its last one.
enum class StationsRichtung { Anfang, Ende };

// A river network read from any OGR line source: one line per water body,
// found by the value of a field. Cuts sections out of a line by station.
class Gewaessernetz
{
public:
    // A cut section: the piece of line in flow direction (from the to-station
    // down to the from-station, stations counted from the mouth upstream), or
    // none; problem describes what is missing or was shortened.
    struct Schnitt
    {
        std::unique_ptr<OGRLineString> linie;
        QString problem;
    };

    // Reads the first line layer of the source. Empty result and a German
    // message in fehler when the source, a line layer or the field is missing.
    static std::unique_ptr<Gewaessernetz> oeffnen(const QString &datei, const QString &feld, StationsRichtung richtung,
                                                  QString &fehler);
    ~Gewaessernetz();
    Gewaessernetz(const Gewaessernetz &) = delete;
    Gewaessernetz &operator=(const Gewaessernetz &) = delete;

    // The layer's coordinate system; null when it has none.
    const OGRSpatialReference *koordinatensystem() const;
    QString layerName() const { return m_layerName; }

    // Why the water body has no usable line (missing, several objects, a
    // multi-part line); empty when it has one.
    QString linienProblem(const QString &gewNr) const;
    // Cuts the section [von, bis] out of the water body's line.
    Schnitt schneiden(const QString &gewNr, int von, int bis) const;
    // The water body's line as read (vertex order, M-values kept); null
    // when linienProblem names a problem.
    const OGRLineString *linie(const QString &gewNr) const;
    StationsRichtung stationsRichtung() const { return m_richtung; }

    // Half a station unit: a section end this close beyond the line still counts as on it.
    static constexpr double toleranz = 0.5;

private:
    struct Eintrag
    {
        int objekte = 0;
        int teile = 0;
        std::unique_ptr<OGRLineString> linie;
    };

    Gewaessernetz() = default;
    // Distance along the line of a station; nullopt-like NaN when it lies off the line.
    double abstand(const OGRLineString &linie, double station) const;

    std::map<QString, Eintrag> m_linien;
    std::unique_ptr<OGRSpatialReference> m_crs;
    StationsRichtung m_richtung = StationsRichtung::Anfang;
    QString m_layerName;
};
