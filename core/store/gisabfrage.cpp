/*
 * Runs the read statements behind the GeoPackage export through one set of statements prepared at
 * construction and kept for the object's life. Each public call sets the parameters on its kept
 * statement, reads the rows and turns them into plain structs. The body runs inside abfangen, and
 * its Ergebnis is what the caller gets. All calls on one object share these statements, so they
 * must not overlap.
 */
#include "core/store/gisabfrage.h"

#include "core/db/sqlquery.h"
#include "core/store/dbfehler.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/spalten.h"

namespace {
// A NULL column reads 0.0, so a NULL HP3, for example, gives hp[2] = 0.0.
double zahl(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}
}

// The four statements are built once. The water-body list keeps only water bodies with at least
// one section that passes the archive filter; the EXISTS test lists each of them once.
struct GisAbfrage::Anweisungen
{
    explicit Anweisungen(Database &db)
        : m_gewaesserListe(db, QStringLiteral("SELECT G.GEWNR, G.GEWNAME FROM GSKGEWAESSER G\n"
                                              "WHERE EXISTS (SELECT 1 FROM GSKGEWPARTS P WHERE P.GEWNR = G.GEWNR AND\n  ")
                                    + Spalten::archivFilter(QStringLiteral("P")) + QStringLiteral(")\nORDER BY G.GEWNR")),
          m_gewaesser(db, QStringLiteral("SELECT GEWNR, GEWNAME FROM GSKGEWAESSER WHERE GEWNR = :GEWNR")),
          m_archiv(db, QStringLiteral("SELECT BESCHREIBUNG FROM GSKHISTORY WHERE HISTKEY = :HISTKEY")),
          // Same filter and order as the listing of the data exports, so that both
          // deliver the sections in step.
          m_abschnitte(db, QStringLiteral("SELECT P.ID, P.VONSTATION, P.BISSTATION, P.GESAMT, P.HP1, P.HP2, P.HP3, P.HP4,\n"
                                          "  P.HP5, P.HP6, P.SOHLEGESAMT, P.UFERLINKS, P.UFERRECHTS, P.UMFELDLINKS,\n"
                                          "  P.UMFELDRECHTS, P.DATUMERHBG,\n"
                                          "  (SELECT COUNT(*) FROM GSKOBJECT O WHERE O.GEWNR = P.GEWNR\n"
                                          "     AND O.STATION BETWEEN P.VONSTATION AND P.BISSTATION) AS FOTOS\n"
                                          "FROM GSKGEWPARTS P\n"
                                          "WHERE P.GEWNR = :GEWNR AND ")
                                          + archivFilter() + QStringLiteral("\nORDER BY P.VONSTATION, P.BISSTATION, P.ID"))
    {
    }

    SqlQuery m_gewaesserListe;
    SqlQuery m_gewaesser;
    SqlQuery m_archiv;
    // FOTOS counts objects of the same water body whose station lies between the section's
    // stations, both ends included. For stations 100 and 200 it counts objects at 100 and at 200.
    SqlQuery m_abschnitte;
};

// Delegates to the Database constructor with the module's database.
GisAbfrage::GisAbfrage(TRAVODB_DataModule &dm) : GisAbfrage(dm.datenbank()) {}

GisAbfrage::GisAbfrage(Database &db) : m_q(std::make_unique<Anweisungen>(db)) {}

// Defined here, where Anweisungen is complete, because the unique_ptr has to be able to destroy
// it.
GisAbfrage::~GisAbfrage() = default;

Ergebnis<std::vector<GisAbfrage::Gewaesser>> GisAbfrage::gewaesserMitAbschnitten(int histKey)
{
    return abfangen([&] {
        // Rows arrive in GEWNR order from the statement, and each becomes one entry with its
        // number and name.
        m_q->m_gewaesserListe.setParam(QStringLiteral("HISTKEYPARAM"), histKey);
        std::vector<Gewaesser> liste;
        m_q->m_gewaesserListe.forEachRow([&](const DataSet::Row &row) {
            liste.push_back({row[0].toString(), row[1].toString()});
        });
        return liste;
    });
}

Ergebnis<std::optional<GisAbfrage::Gewaesser>> GisAbfrage::gewaesser(const QString &gewNr)
{
    // Only the first row is read. No row gives an empty optional, not an error.
    return abfangen([&]() -> std::optional<Gewaesser> {
        m_q->m_gewaesser.setParam(QStringLiteral("GEWNR"), gewNr);
        const DataSet d = m_q->m_gewaesser.open();
        if (d.isEmpty())
            return std::nullopt;
        return Gewaesser{d.row(0)[0].toString(), d.row(0)[1].toString()};
    });
}

Ergebnis<std::optional<QString>> GisAbfrage::archivName(int histKey)
{
    return abfangen([&]() -> std::optional<QString> {
        // A negative key means the current data and is answered without a query.
        if (histKey < 0)
            return QStringLiteral("aktuelle Daten");
        m_q->m_archiv.setParam(QStringLiteral("HISTKEY"), histKey);
        const DataSet d = m_q->m_archiv.open();
        if (d.isEmpty())
            return std::nullopt;
        return d.row(0)[0].toString();
    });
}

Ergebnis<std::vector<GisAbfrage::Abschnitt>> GisAbfrage::abschnitte(const QString &gewNr, int histKey)
{
    return abfangen([&] {
        m_q->m_abschnitte.setParam(QStringLiteral("GEWNR"), gewNr);
        m_q->m_abschnitte.setParam(QStringLiteral("HISTKEYPARAM"), histKey);
        std::vector<Abschnitt> liste;
        m_q->m_abschnitte.forEachRow([&](const DataSet::Row &r) {
            Abschnitt a;
            // Columns are read by position in the SELECT's order: 0 ID, 1–2 stations, 3 GESAMT,
            // 4–9 HP1–HP6, 10 SOHLEGESAMT, 11–14 shores and surroundings, 15 date, 16 photo count.
            // Adding a column to the SELECT shifts these positions.
            a.id = r[0].toInt();
            a.von = r[1].toInt();
            a.bis = r[2].toInt();
            a.gesamt = zahl(r[3]);
            for (int i = 0; i < 6; ++i)
                a.hp[i] = zahl(r[size_t(4 + i)]);
            a.sohle = zahl(r[10]);
            a.uferLinks = zahl(r[11]);
            a.uferRechts = zahl(r[12]);
            a.landLinks = zahl(r[13]);
            a.landRechts = zahl(r[14]);
            a.datum = r[15].toDate();
            a.fotos = r[16].toInt();
            liste.push_back(a);
        });
        return liste;
    });
}
