#include "core/store/exportqueries.h"

#include "core/store/ravodb_datamodule.h"

ExportQueries::ExportQueries(Database &db)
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

DataSet ExportQueries::gewaesserMitAnzahl()
{
    return m_gewaesser.open();
}

DataSet ExportQueries::abschnitte(const QString &gewNr, int histKey)
{
    m_abschnitte.setParam(QStringLiteral("GEWNR"), gewNr);
    m_abschnitte.setParam(QStringLiteral("HISTKEYPARAM"), histKey);
    return m_abschnitte.open();
}
