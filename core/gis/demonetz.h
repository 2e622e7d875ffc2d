#pragma once

#include "core/gis/gewaessernetz.h"

#include <QString>
#include <optional>

// A made-up river network for the demo water bodies: one line each in
// EPSG:25832 (UTM zone 32N), digitised in flow direction, as long as the
// water body's stations; tributaries start on their main river.
namespace DemoNetz {

// Layer and field names of the network file.
QString layerName();
QString gewNrFeld();

// The network file that belongs beside a demo database.
QString dateiFuer(const QString &datenbank);

// How a network is read: the file, the field holding GEWNR and where the
// stations count from.
struct Quelle
{
    QString datei;
    QString gewNrFeld;
    StationsRichtung richtung = StationsRichtung::Ende;
};
// The network beside the database as the workbench exports take it (its
// lines run downstream, stations count from the mouth); nothing when there
// is no such file.
std::optional<Quelle> nebenDatenbank(const QString &datenbank);

// Writes the network (replacing the file). False with a German message in
// fehler when the file cannot be written.
bool schreiben(const QString &datei, QString &fehler);

}
