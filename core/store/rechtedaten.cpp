/*
 * Reads and writes rows of the RECHTE table through four queries whose SQL the constructor sets
 * once. lesen and anlegen share the nine flag columns from spalten(), so a list read by lesen is
 * in the order anlegen expects. bearbeiter lists the names whose W_GEWRECHTE flag is set, and
 * eigeneAnlegen leaves the new row to the stored procedure P_RECHTE_ANLEGEN.
 */
#include "core/store/rechtedaten.h"

#include "core/db/database.h"
#include "core/store/speicherintern.h"

RechteDaten::RechteDaten(Database &db)
    : m_db(db), RAVORechteSelectQuery(db), RAVORechteInsertQuery(db), gskRechteEigeneInsertQuery(db),
      gskRechteBearbeiterSelectQuery(db)
{
    // The queries hold their SQL from here on; each method below only binds parameters and runs
    // them.
    sqlVorbereiten();
}

void RechteDaten::sqlVorbereiten()
{
    sqlSetzen(RAVORechteSelectQuery, {QStringLiteral("SELECT * FROM RECHTE"), QStringLiteral("WHERE NAME = :NAME")});
    sqlSetzen(RAVORechteInsertQuery,
              {QStringLiteral("INSERT INTO RECHTE (NAME, V_KATASTER, V_UNTHLTG, W_KATASTER, W_UNTHLTG, W_GEWRECHTE,"),
               QStringLiteral("  W_GIS1, W_GIS2, W_GIS3, W_SYSDATEN)"),
               QStringLiteral("VALUES (:NAME, :V_KATASTER, :V_UNTHLTG, :W_KATASTER, :W_UNTHLTG, :W_GEWRECHTE,"),
               QStringLiteral("  :W_GIS1, :W_GIS2, :W_GIS3, :W_SYSDATEN)")});
    sqlSetzen(gskRechteEigeneInsertQuery, {QStringLiteral("EXECUTE PROCEDURE P_RECHTE_ANLEGEN(:NAME)")});
    sqlSetzen(gskRechteBearbeiterSelectQuery,
              {QStringLiteral("SELECT NAME FROM RECHTE WHERE W_GEWRECHTE IN ('J', 'j') ORDER BY NAME")});
}

const QStringList &RechteDaten::spalten()
{
    static const QStringList spalten{QStringLiteral("V_KATASTER"), QStringLiteral("V_UNTHLTG"),   QStringLiteral("W_KATASTER"),
                                     QStringLiteral("W_UNTHLTG"),  QStringLiteral("W_GEWRECHTE"), QStringLiteral("W_GIS1"),
                                     QStringLiteral("W_GIS2"),     QStringLiteral("W_GIS3"),      QStringLiteral("W_SYSDATEN")};
    return spalten;
}

Ergebnis<QStringList> RechteDaten::lesen(const QString &name)
{
    return abgefangen(m_db, [&]() -> Ergebnis<QStringList> {
        QStringList werte;
        RAVORechteSelectQuery.setParam(QStringLiteral("NAME"), name);
        const DataSet zeile = RAVORechteSelectQuery.open();
        // When no row has that name the result is an empty list, not nine empty values; otherwise
        // the values follow the order of spalten().
        if (!zeile.isEmpty())
            for (const QString &spalte : spalten())
                werte << zeile.fieldString(spalte);
        return werte;
    });
}

Ergebnis<void> RechteDaten::anlegen(const QString &name, const QStringList &werte)
{
    return abgefangen(m_db, [&]() -> Ergebnis<void> {
        ScopedTransaction t(m_db);
        RAVORechteInsertQuery.setParam(QStringLiteral("NAME"), name);
        // Missing values default to "N", so anlegen(name, {}) writes a row with every flag "N";
        // entries after the ninth are ignored.
        for (int f = 0; f < spalten().size(); ++f)
            RAVORechteInsertQuery.setParam(spalten().at(f), werte.value(f, QStringLiteral("N")));
        RAVORechteInsertQuery.execute();
        t.commit();
        return {};
    });
}

Ergebnis<void> RechteDaten::eigeneAnlegen(const QString &name)
{
    return abgefangen(m_db, [&]() -> Ergebnis<void> {
        gskRechteEigeneInsertQuery.setParam(QStringLiteral("NAME"), name);
        gskRechteEigeneInsertQuery.execute();
        return {};
    });
}

Ergebnis<QStringList> RechteDaten::bearbeiter()
{
    return abgefangen(m_db, [&]() -> Ergebnis<QStringList> {
        QStringList namen;
        // Both 'J' and 'j' count as set, and the database returns the names sorted.
        const DataSet zeilen = gskRechteBearbeiterSelectQuery.open();
        for (int i = 0; i < zeilen.recordCount(); ++i)
            namen << zeilen.value(i, 0).toString();
        return namen;
    });
}
