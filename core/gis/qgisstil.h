#pragma once

#include <QString>

class GDALDataset;

// Default styles that QGIS applies when a layer of the GeoPackage is added:
// QML documents in the layer_styles table, categorised by quality class in
// the class colours of the scale, legend entries with the class names.
namespace QgisStil {

// Band width and distance between band axes, in millimetres on the map.
constexpr double bandBreite = 1.6;
// Scale denominators: the bands are drawn from 1:25,000 on (larger scales),
// the water body's number and name from 1:25,000, kilometre marks from 1:10,000.
constexpr double baenderAb = 25000;
constexpr double beschriftungAb = 25000;
constexpr double kilometerAb = 10000;

// The sections: one line per section, coloured by the class field, at every
// scale; at large scales labelled with water number and name and with a mark
// at every full kilometre of station.
QString abschnitteQml(const QString &klassenFeld);
// The bands: coloured by the class field and shifted sideways by the
// position field times the band width; a positive position lies left of the
// line's direction, i.e. on the left bank when lines run downstream. Drawn
// from 1:baenderAb on only.
QString baenderQml(const QString &klassenFeld, const QString &positionsFeld);
// A comparison: one category per number of class steps (negative better) in
// the shades of aenderungsFarbe, each line with a dark casing; rows without
// steps (not comparable, no partner) fall into the grey last category.
QString vergleichQml(const QString &schritteFeld);

// Adds (or creates) the layer_styles table and one default style row for the
// layer. False with GDAL's message in fehler when writing fails.
bool eintragen(GDALDataset &ds, const QString &layer, const QString &geometrieSpalte, const QString &stilName,
               const QString &qml, QString &fehler);

}
