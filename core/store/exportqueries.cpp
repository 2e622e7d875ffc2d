/*
 * Prepares two read statements for the data exports once per instance and reuses them for every
 * call. One lists every water body with its section count, and the other reads the sections of one
 * water body in one version. Both statements live in the Anweisungen struct behind a unique
 * pointer, so the header needs no SQL types. gewaesserMitAnzahl reports a failure through its
 * Ergebnis, while abschnitte lets errors pass to its caller inside the store.
 */
#include "core/store/exportqueries.h"

#include "core/db/sqlquery.h"
#include "core/store/dbfehler.h"
#include "core/store/ravodb_datamodule.h"

struct ExportQueries::Anweisungen
{
    // The count subquery has no archive filter, so ANZAHL counts sections of every version. The
    // sections statement ends with the condition from archivFilter(), and abschnitte binds
    // HISTKEYPARAM for it.
    explicit Anweisungen(Database &db)
        : m_gewaesser(db, QStringLiteral("SELECT G.GEWNR, G.GEWNAME, G.VONSTATION, G.BISSTATION,\n"
                                         "  (SELECT COUNT(*) FROM GSKGEWPARTS P WHERE P.GEWNR = G.GEWNR) AS ANZAHL\n"
                                         "FROM GSKGEWAESSER G\n"
                                         "ORDER BY G.GEWNR")),
          m_abschnitte(db, QStringLiteral("SELECT ID, VONSTATION, BISSTATION, UMFELDLINKS, HP5L, LAUFENTW, SOHLE,\n"
                                          "  LAENGSPROFIL, QUERPROFIL, HP5R, UMFELDRECHTS\n"
                                          "FROM GSKGEWPARTS\n"
                                          "WHERE GEWNR = :GEWNR AND ")
                                          + archivFilter() + QStringLiteral("\nORDER BY VONSTATION, BISSTATION, ID"))
    {
    }

    SqlQuery m_gewaesser;
    SqlQuery m_abschnitte;
};

ExportQueries::ExportQueries(TRAVODB_DataModule &dm) : ExportQueries(dm.datenbank()) {}

ExportQueries::ExportQueries(Database &db) : m_q(std::make_unique<Anweisungen>(db)) {}

ExportQueries::~ExportQueries() = default;

Ergebnis<std::vector<ExportQueries::Gewaesser>> ExportQueries::gewaesserMitAnzahl()
{
    return abfangen([&] {
        std::vector<Gewaesser> liste;
        m_q->m_gewaesser.forEachRow([&](const DataSet::Row &row) {
            // Columns are read by position (GEWNR, GEWNAME, VONSTATION, BISSTATION, ANZAHL) in the
            // field order of Gewaesser.
            liste.push_back({row[0].toString(), row[1].toString(), row[2].toInt(), row[3].toInt(), row[4].toInt()});
        });
        return liste;
    });
}

DataSet ExportQueries::abschnitte(const QString &gewNr, int histKey)
{
    m_q->m_abschnitte.setParam(QStringLiteral("GEWNR"), gewNr);
    m_q->m_abschnitte.setParam(QStringLiteral("HISTKEYPARAM"), histKey);
    return m_q->m_abschnitte.open();
}
