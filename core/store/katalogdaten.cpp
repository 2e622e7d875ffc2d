/*
 * Reads a parameter's catalogue: its definition row from GSKGLOBALID and its answer options from
 * GSKTEMPLATE, through two statements that sqlVorbereiten prepares at construction. katalogLesen
 * does the reading. typKatalog and alle wrap it in abgefangen, for one type or for every list
 * type.
 */
#include "core/store/katalogdaten.h"

#include "core/store/speicherintern.h"

KatalogDaten::KatalogDaten(Database &db) : m_db(db), gskSelectTypIDvorgabenQuery(db), gskTemplVorgabeSelecrQuery(db) {
    sqlVorbereiten();
}

void KatalogDaten::sqlVorbereiten()
{
    sqlSetzen(gskSelectTypIDvorgabenQuery, {QStringLiteral("SELECT * FROM GSKGLOBALID"), QStringLiteral("WHERE ID = :ID")});
    // Locked options (GESPERRT = 1) are left out, and a NULL GESPERRT counts as not locked. The
    // options come in ID order.
    sqlSetzen(gskTemplVorgabeSelecrQuery,
              {QStringLiteral("SELECT KEINEDATEN, WERT_L, WERT_M, WERT_R, VORGABE, BESCHREIBUNG, UNIQUEID, GESPERRT, ID, TYPID"),
               QStringLiteral("FROM GSKTEMPLATE"),
               QStringLiteral("WHERE TYPID=:TYPID AND ((GESPERRT<>1) or (GESPERRT is null))"),
               QStringLiteral("ORDER BY ID")});
}

typGsgkTypKatalog KatalogDaten::katalogLesen(int typId)
{
    typGsgkTypKatalog katalog;
    gskSelectTypIDvorgabenQuery.setParam(QStringLiteral("ID"), typId);
    const DataSet typ = gskSelectTypIDvorgabenQuery.open();
    // The ID is set even when no definition row exists. The other definition fields then keep
    // their defaults, and the options are still read.
    katalog.typ.ID = typId;
    if (!typ.isEmpty()) {
        katalog.typ.KURZTEXT = typ.fieldString(QStringLiteral("KURZTEXT"));
        katalog.typ.ANZ = typ.fieldInt(QStringLiteral("ANZ"));
        katalog.typ.ART = typ.fieldInt(QStringLiteral("ART"));
        katalog.typ.LMR = typ.fieldInt(QStringLiteral("LMR"));
        katalog.typ.MATH = typ.fieldInt(QStringLiteral("MATH"));
        katalog.typ.ABW = typ.fieldInt(QStringLiteral("ABW"));
    }
    gskTemplVorgabeSelecrQuery.setParam(QStringLiteral("TYPID"), typId);
    const DataSet zeilen = gskTemplVorgabeSelecrQuery.open();
    for (const DataSet::Row &r : zeilen.rows())
        katalog.zeilen.push_back(katalogZeileLesen(r));
    return katalog;
}

Ergebnis<typGsgkTypKatalog> KatalogDaten::typKatalog(int typId)
{
    return abgefangen(m_db, [&]() -> Ergebnis<typGsgkTypKatalog> { return katalogLesen(typId); });
}

Ergebnis<std::vector<typGsgkTypKatalog>> KatalogDaten::alle()
{
    return abgefangen(m_db, [&]() -> Ergebnis<std::vector<typGsgkTypKatalog>> {
        std::vector<typGsgkTypKatalog> kataloge;
        // One catalogue per type, in the order listenTypen gives.
        for (int typ : AbschnittAuswertung::listenTypen())
            kataloge.push_back(katalogLesen(typ));
        return kataloge;
    });
}
