#pragma once

#include "core/db/sqlquery.h"

class Database;

// The statements of the data exports that the shared ones do not cover.
class ExportQueries
{
public:
    explicit ExportQueries(Database &db);
    ExportQueries(const ExportQueries &) = delete;
    ExportQueries &operator=(const ExportQueries &) = delete;

    // GSKGEWAESSER ordered by GEWNR: GEWNR, GEWNAME, VONSTATION, BISSTATION
    // and ANZAHL, the number of its sections over all archive versions.
    DataSet gewaesserMitAnzahl();

    // The sections of a water body in one version (negative key: the current
    // data), ordered by VONSTATION, BISSTATION, ID: ID, VONSTATION,
    // BISSTATION and the result columns UMFELDLINKS, HP5L, LAUFENTW, SOHLE,
    // LAENGSPROFIL, QUERPROFIL, HP5R, UMFELDRECHTS.
    DataSet abschnitte(const QString &gewNr, int histKey);

private:
    SqlQuery m_gewaesser;
    SqlQuery m_abschnitte;
};
