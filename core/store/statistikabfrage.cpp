/*
 * Reads the stored overall, main-parameter and zone result columns of GSKGEWPARTS for one archive
 * version and hands each section to the caller's callback. One prepared statement runs once per
 * requested water body number, or once for all when the list is empty. A callback answer of false
 * is carried out of forEachRow by throwing Abgebrochen, and lesen then returns false. Database
 * failures leave through abfangen.
 */
#include "core/store/statistikabfrage.h"

#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/dbfehler.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/spalten.h"

namespace {

// In the order of StatistikGroesse.
const char *const kSpalten = "P.GESAMT, P.HP1, P.HP2, P.HP3, P.HP4, P.HP5, P.HP6, P.SOHLEGESAMT, P.UFERGESAMT, P.LANDGESAMT";
const QString kArchivFilter = Spalten::archivFilter(QStringLiteral("P"));

// Thrown only from inside the row callback to leave forEachRow early; caught in lesen and turned
// into false.
struct Abgebrochen
{
};

} // namespace

StatistikAbfrage::StatistikAbfrage(TRAVODB_DataModule &dm) : m_db(dm.datenbank()) {}

Ergebnis<bool> StatistikAbfrage::lesen(const QStringList &gewNrs, int histKey, const Zeile &zeile)
{
    return abfangen([&] {
        const QString text = QStringLiteral("SELECT P.ID, P.GEWNR, P.VONSTATION, P.BISSTATION, ") + QLatin1String(kSpalten)
            + QStringLiteral(" FROM GSKGEWPARTS P WHERE (P.GEWNR = :GEWNR OR :ALLE = 1) AND ") + kArchivFilter;
        SqlQuery q(m_db, text);
        // An empty list still runs the statement once: :ALLE = 1 makes the GEWNR test true for
        // every row, so the empty number filters nothing.
        const QStringList liste = gewNrs.isEmpty() ? QStringList{QString()} : gewNrs;
        // One record is reused for every row, and each field is overwritten before the callback
        // sees it, so a callback must copy whatever it keeps.
        StatistikAbschnitt a;
        try {
            for (const QString &gewNr : liste) {
                q.setParam(QStringLiteral("GEWNR"), gewNr);
                q.setParam(QStringLiteral("ALLE"), gewNrs.isEmpty() ? 1 : 0);
                q.setParam(QStringLiteral("HISTKEYPARAM"), histKey);
                q.forEachRow([&](const DataSet::Row &r) {
                    a.id = r[0].toInt();
                    a.gewNr = r[1].toString();
                    // NULL stations and NULL results read as 0.
                    a.von = r[2].isNull() ? 0 : r[2].toInt();
                    a.bis = r[3].isNull() ? 0 : r[3].toInt();
                    for (size_t g = 0; g < a.werte.size(); ++g) {
                        const QVariant &v = r[4 + g];
                        a.werte[g] = v.isNull() ? 0.0 : v.toDouble();
                    }
                    if (!zeile(a))
                        throw Abgebrochen{};
                });
            }
        } catch (const Abgebrochen &) {
            return false;
        }
        return true;
    });
}
