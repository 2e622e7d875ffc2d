#pragma once

#include "core/store/ergebnis.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class Database;
class TRAVODB_DataModule;

// The statements of the GeoPackage export beyond the section listing of the
// data exports: which water bodies to write, their names, the archive names
// and the stored results, date and photo count of every section.
class GisAbfrage
{
public:
    struct Gewaesser
    {
        QString gewNr;
        QString name;
    };

    // One section row as stored, in the order of the data exports' listing
    // (VONSTATION, BISSTATION, ID). A missing result reads 0.
    struct Abschnitt
    {
        int id = 0;
        int von = 0;
        int bis = 0;
        double gesamt = 0;
        double hp[6] = {0, 0, 0, 0, 0, 0}; // HP1 … HP6
        double sohle = 0;                  // SOHLEGESAMT
        double uferLinks = 0;
        double uferRechts = 0;
        double landLinks = 0;  // UMFELDLINKS
        double landRechts = 0; // UMFELDRECHTS
        QDate datum;
        int fotos = 0; // GSKOBJECT rows of the water body between both stations
    };

    explicit GisAbfrage(TRAVODB_DataModule &dm);
    explicit GisAbfrage(Database &db);
    ~GisAbfrage();
    GisAbfrage(const GisAbfrage &) = delete;
    GisAbfrage &operator=(const GisAbfrage &) = delete;

    // Water bodies with at least one section in the version (negative key:
    // current data), ordered by GEWNR.
    Ergebnis<std::vector<Gewaesser>> gewaesserMitAbschnitten(int histKey);
    // The water body of that number, if there is one.
    Ergebnis<std::optional<Gewaesser>> gewaesser(const QString &gewNr);
    // "aktuelle Daten" for a negative key; the archive's description, or
    // nothing when no archive has that key.
    Ergebnis<std::optional<QString>> archivName(int histKey);
    Ergebnis<std::vector<Abschnitt>> abschnitte(const QString &gewNr, int histKey);

private:
    struct Anweisungen;
    std::unique_ptr<Anweisungen> m_q;
};
