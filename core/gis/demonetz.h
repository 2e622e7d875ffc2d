#pragma once

#include <QString>

// A made-up river network for the demo water bodies: one line each in
// EPSG:25832 (UTM zone 32N), digitised in flow direction, as long as the
// water body's stations; tributaries start on their main river.
namespace DemoNetz {

// Layer and field names of the network file.
QString layerName();
QString gewNrFeld();

// The network file that belongs beside a demo database.
QString dateiFuer(const QString &datenbank);

// Writes the network (replacing the file). False with a German message in
// fehler when the file cannot be written.
bool schreiben(const QString &datei, QString &fehler);

}
