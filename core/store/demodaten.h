#pragma once

#include "core/store/ergebnis.h"

#include <QString>
#include <functional>

class TRAVODB_DataModule;

// Plausible survey data for a fresh database: water bodies with sections,
// values in all 33 lists, computed results, an archive and a few photos.
namespace DemoDaten {

struct Gewaesser
{
    QString nummer;
    QString name;
    int abschnitte = 0;
    int abschnittLaenge = 100;
};

// The demo water bodies.
QList<Gewaesser> standardGewaesser();

// Writes the demo data (one transaction per water body). progress, when
// given, receives the number of sections written so far.
Ergebnis<void> erzeugen(TRAVODB_DataModule &dm, const std::function<void(int)> &progress = {});

// One water body with the given number of sections, each with values in all
// lists and computed results; seed makes the values repeatable. For test and
// bench fixtures: throws DbError.
void gewaesserErzeugen(TRAVODB_DataModule &dm, const Gewaesser &g, unsigned seed, int histKey = -1,
                       const std::function<void(int)> &progress = {});

} // namespace DemoDaten
