/*
 * Finds sections (GSKGEWPARTS) and objects (GSKOBJECT) whose GEWNR has no row in GSKGEWAESSER, and
 * recreates the missing water body for one number. suchen runs gruppenLesen inside abfangen.
 * gruppenLesen runs one grouped query over the sections and one over the objects, and merges both
 * into one Gruppe per number. gewaesserAnlegen works inside one ScopedTransaction. It checks that
 * the number has no water body yet but does have orphans, then inserts the water body with a
 * station range taken from the sections or, without sections, from the objects.
 */
#include "core/store/verwaisteabschnitte.h"

#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/dbfehler.h"
#include "core/store/ravodb_datamodule.h"

#include <map>

namespace {

// Formats a station range for the report; a missing bound shows as "?", e.g. von 0 and no bis give
// "Station 0 bis ?".
QString stationen(const std::optional<int> &von, const std::optional<int> &bis)
{
    const auto text = [](const std::optional<int> &s) { return s ? QString::number(*s) : QStringLiteral("?"); };
    return QStringLiteral("Station %1 bis %2").arg(text(von), text(bis));
}

} // namespace

QString VerwaisteAbschnitte::wiederhergestelltName()
{
    return QStringLiteral("wiederhergestellt");
}

QString VerwaisteAbschnitte::Gruppe::beschreibung() const
{
    // A NULL number gets a placeholder, since toString gives an empty string for it.
    QString text = ohneNummer ? QStringLiteral("(ohne Gewässernummer)") : gewNr;
    text += QStringLiteral(": ");
    QStringList teile;
    // The sections part appears only when the group has sections; a group created by the objects
    // query alone lists just its objects.
    if (abschnitte > 0) {
        QStringList versionen;
        // Current data comes first, then each archive key in the order the rows arrived, which the
        // query sorts by HISTKEY.
        if (aktuelleDaten)
            versionen << QStringLiteral("aktuelle Daten");
        for (int archiv : archive)
            versionen << QStringLiteral("Archiv %1").arg(archiv);
        // Example: one section in archive 3 with only a to-station of 200 gives "1 Abschnitt
        // (Archiv 3), Station ? bis 200".
        teile << QStringLiteral("%1 %2 (%3), %4")
                     .arg(abschnitte)
                     .arg(abschnitte == 1 ? QStringLiteral("Abschnitt") : QStringLiteral("Abschnitte"))
                     .arg(versionen.join(QStringLiteral(", ")), stationen(von, bis));
    }
    if (objekte > 0)
        teile << QStringLiteral("%1 %2, %3")
                     .arg(objekte)
                     .arg(objekte == 1 ? QStringLiteral("Objekt") : QStringLiteral("Objekte"))
                     .arg(stationen(objektVon, objektBis));
    // Parts are joined with "; "; with both counts zero only the number and ": " remain.
    return text + teile.join(QStringLiteral("; "));
}

// Only a reference to the module's database is kept, so the module must outlive this object.
VerwaisteAbschnitte::VerwaisteAbschnitte(TRAVODB_DataModule &dm) : m_db(dm.datenbank()) {}

Ergebnis<std::vector<VerwaisteAbschnitte::Gruppe>> VerwaisteAbschnitte::suchen()
{
    return abfangen([&] { return gruppenLesen(); });
}

std::vector<VerwaisteAbschnitte::Gruppe> VerwaisteAbschnitte::gruppenLesen()
{
    // Keyed so that the rows without a number come last.
    std::map<std::pair<bool, QString>, Gruppe> gruppen;
    // Keys on (isNull, text), so a NULL GEWNR and an empty-string GEWNR form separate groups;
    // false sorts before true, which puts the NULL group last. Rewriting gewNr and ohneNummer on
    // each lookup is harmless, since they are the same for a given key.
    const auto gruppe = [&](const QVariant &gewNr) -> Gruppe & {
        Gruppe &g = gruppen[{gewNr.isNull(), gewNr.toString()}];
        g.gewNr = gewNr.toString();
        g.ohneNummer = gewNr.isNull();
        return g;
    };

    // One row per number and archive key. G.GEWNR = P.GEWNR never matches a NULL GEWNR, so
    // sections without a number always count as orphans.
    SqlQuery abschnitte(m_db, QStringLiteral(
        "SELECT P.GEWNR, P.HISTKEY, COUNT(*), MIN(P.VONSTATION), MAX(P.BISSTATION) FROM GSKGEWPARTS P "
        "WHERE NOT EXISTS (SELECT 1 FROM GSKGEWAESSER G WHERE G.GEWNR = P.GEWNR) "
        "GROUP BY P.GEWNR, P.HISTKEY ORDER BY P.GEWNR, P.HISTKEY"));
    const DataSet a = abschnitte.open();
    for (const DataSet::Row &r : a.rows()) {
        Gruppe &g = gruppe(r[0]);
        const std::optional<int> archiv = optionalInt(r[1]);
        // NULL and negative HISTKEY both count as current data; further such rows for the number
        // only set the flag again.
        if (!archiv || *archiv < 0)
            g.aktuelleDaten = true;
        else
            g.archive << *archiv;
        // Counts add up over the archive keys of a number, e.g. 30 current and 5 archived rows
        // give 35.
        g.abschnitte += r[2].toInt();
        const std::optional<int> von = optionalInt(r[3]);
        const std::optional<int> bis = optionalInt(r[4]);
        // The range widens across the number's rows; a row with a NULL bound leaves the other
        // rows' bounds in place.
        if (von && (!g.von || *von < *g.von))
            g.von = von;
        if (bis && (!g.bis || *bis > *g.bis))
            g.bis = bis;
    }

    // Grouped by number only, so each number yields one row here and plain assignment below is
    // enough.
    SqlQuery objekte(m_db, QStringLiteral(
        "SELECT O.GEWNR, COUNT(*), MIN(O.STATION), MAX(O.STATION) FROM GSKOBJECT O "
        "WHERE NOT EXISTS (SELECT 1 FROM GSKGEWAESSER G WHERE G.GEWNR = O.GEWNR) "
        "GROUP BY O.GEWNR"));
    const DataSet o = objekte.open();
    for (const DataSet::Row &r : o.rows()) {
        // A number with objects but no sections gets a new group here, with abschnitte 0.
        Gruppe &g = gruppe(r[0]);
        g.objekte = r[1].toInt();
        g.objektVon = optionalInt(r[2]);
        g.objektBis = optionalInt(r[3]);
    }

    std::vector<Gruppe> result;
    result.reserve(gruppen.size());
    // Map order carries over: numbered groups sorted by text, then the NULL group.
    for (auto &[schluessel, g] : gruppen)
        result.push_back(std::move(g));
    return result;
}

Ergebnis<void> VerwaisteAbschnitte::gewaesserAnlegen(const QString &gewNr)
{
    return abfangen([&]() -> Ergebnis<void> {
        // The existence check, the range query and the insert share this transaction; the refusals
        // return before commit.
        ScopedTransaction t(m_db);
        SqlQuery vorhanden(m_db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWAESSER WHERE GEWNR = :GEWNR"));
        vorhanden.setParam(QStringLiteral("GEWNR"), gewNr);
        // An existing water body means nothing is orphaned under this number, so the insert is
        // refused rather than duplicated.
        if (vorhanden.open().value(0, 0).toInt() > 0)
            return abgelehnt(QStringLiteral("Das Gewässer %1 existiert bereits.").arg(gewNr));
        // Six scalar subqueries in one row from the one-row RDB$DATABASE: columns 0 to 2 describe
        // the sections (count, lowest from, highest to), columns 3 to 5 the objects (count,
        // lowest, highest station).
        SqlQuery umfang(m_db, QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM GSKGEWPARTS WHERE GEWNR = :GEWNR),"
            " (SELECT MIN(VONSTATION) FROM GSKGEWPARTS WHERE GEWNR = :GEWNR),"
            " (SELECT MAX(BISSTATION) FROM GSKGEWPARTS WHERE GEWNR = :GEWNR),"
            " (SELECT COUNT(*) FROM GSKOBJECT WHERE GEWNR = :GEWNR),"
            " (SELECT MIN(STATION) FROM GSKOBJECT WHERE GEWNR = :GEWNR),"
            " (SELECT MAX(STATION) FROM GSKOBJECT WHERE GEWNR = :GEWNR) FROM RDB$DATABASE"));
        umfang.setParam(QStringLiteral("GEWNR"), gewNr);
        const DataSet u = umfang.open();
        const bool mitAbschnitten = u.value(0, 0).toInt() > 0;
        // Refused when neither table has a row for the number.
        if (!mitAbschnitten && u.value(0, 3).toInt() == 0)
            return abgelehnt(QStringLiteral("Unter der Gewässernummer %1 gibt es keine verwaisten Abschnitte oder Objekte.")
                                 .arg(gewNr));
        // Chooses the column pair for the stations: 1 and 2 when there are sections, else 4 and 5;
        // e.g. no sections and objects at 120 and 480 give VONSTATION 120 and BISSTATION 480.
        const int basis = mitAbschnitten ? 1 : 4;
        SqlQuery anlegen(m_db, QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION) "
                                              "VALUES (:GEWNR, :GEWNAME, :VONSTATION, :BISSTATION)"));
        anlegen.setParam(QStringLiteral("GEWNR"), gewNr);
        anlegen.setParam(QStringLiteral("GEWNAME"), wiederhergestelltName());
        anlegen.setParam(QStringLiteral("VONSTATION"), u.value(0, basis));
        anlegen.setParam(QStringLiteral("BISSTATION"), u.value(0, basis + 1));
        anlegen.execute();
        t.commit();
        return {};
    });
}
