#pragma once

#include <QString>
#include <functional>

// The QGIS project and the map sheets of an exported GeoPackage, made by QGIS
// itself: fluvkarte.py (shipped with fluv) run by Debian's python with QGIS's
// python API as a child process. Nothing of the map is drawn by fluv.
struct KartenOptionen
{
    QString geoPaket;   // written by GeoPaketExport with a network
    QString netz;       // the network, shown under the sections; empty: none
    QString projekt;    // the .qgz to write (layer paths relative to it); empty: none
    QString pdf;        // the atlas as one PDF, one sheet per water body; empty: none
};

struct KartenErgebnis
{
    bool ok = false;
    QString fehler;     // German, for the user; empty when ok
    int seiten = 0;
};

// Called before each sheet (seite counts from 1) and, with seite 0, about ten
// times a second while QGIS works; returning false cancels, which leaves the
// targets as they were.
using KartenFortschritt = std::function<bool(int seite, int seiten)>;

namespace QgisKarte {

// Empty when QGIS's python API can be run, else the German message naming
// the package to install. Takes a second or two: QGIS is imported once.
QString qgisFehlt();
// Empty when a file can be created in the folder of datei, else the German
// message; nothing stays behind.
QString zielPruefen(const QString &datei);
// Project and PDF, each written beside its target and renamed over it only
// when QGIS finished; never throws.
KartenErgebnis schreiben(const KartenOptionen &optionen, const KartenFortschritt &fortschritt = {});

}
