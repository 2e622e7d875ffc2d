#pragma once

#include "core/store/ergebnis.h"

#include <QString>
#include <memory>
#include <vector>

class DataSet;
class Database;
class TRAVODB_DataModule;

// The statements of the data exports that the shared ones do not cover.
class ExportQueries
{
public:
    // One water body as the data export strgHoleGewaesser hands it out.
    struct Gewaesser
    {
        QString gewNr;
        QString name;
        int von = 0;
        int bis = 0;
        int abschnitte = 0; // sections over all archive versions
    };

    explicit ExportQueries(TRAVODB_DataModule &dm);
    explicit ExportQueries(Database &db);
    ~ExportQueries();
    ExportQueries(const ExportQueries &) = delete;
    ExportQueries &operator=(const ExportQueries &) = delete;

    // GSKGEWAESSER ordered by GEWNR with the number of its sections.
    Ergebnis<std::vector<Gewaesser>> gewaesserMitAnzahl();

    // The sections of a water body in one version (negative key: the current
    // data), ordered by VONSTATION, BISSTATION, ID: ID, VONSTATION,
    // BISSTATION and the result columns UMFELDLINKS, HP5L, LAUFENTW, SOHLE,
    // LAENGSPROFIL, QUERPROFIL, HP5R, UMFELDRECHTS. Inside the store; throws.
    DataSet abschnitte(const QString &gewNr, int histKey);

private:
    struct Anweisungen;
    std::unique_ptr<Anweisungen> m_q;
};
