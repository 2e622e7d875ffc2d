/*
 * Reads and prunes the change log table GSKPROTOKOLL through a Database connection, given directly
 * or taken from the data module. Each method builds a single statement and runs it inside
 * abfangen, so a failing statement reaches the caller as an Ergebnis. vorhanden asks the system
 * catalogue whether the table exists, which lets callers check before lesen or aufraeumen on a
 * database without the log.
 */
#include "core/store/protokoll.h"

#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/dbfehler.h"
#include "core/store/ravodb_datamodule.h"

Protokoll::Protokoll(TRAVODB_DataModule &dm) : m_db(dm.datenbank()) {}

Protokoll::Protokoll(Database &db) : m_db(db) {}

Ergebnis<bool> Protokoll::vorhanden()
{
    return abfangen([&] {
        SqlQuery query(m_db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"));
        query.setParam(QStringLiteral("NAME"), QStringLiteral("GSKPROTOKOLL"));
        const DataSet rows = query.open();
        // COUNT(*) yields one row; the empty check only covers a result without rows, which counts
        // as no log.
        return !rows.isEmpty() && rows.value(0, 0).toInt() > 0;
    });
}

Ergebnis<std::vector<Protokoll::Eintrag>> Protokoll::lesen(const Filter &filter)
{
    return abfangen([&] {
        SqlQuery query(m_db);
        // FIRST (:ANZAHL) is the row limit, added only when hoechstens is positive, so 0 or a
        // negative value reads every entry.
        query.addLine(filter.hoechstens > 0 ? QStringLiteral("SELECT FIRST (:ANZAHL)") : QStringLiteral("SELECT"));
        query.addLine(QStringLiteral("  ID, ZEIT, BENUTZER, ROLLE, TABELLE, AKTION, SCHLUESSEL, GEWNR, AENDERUNGEN"));
        // WHERE 1 = 1 lets each optional condition be appended with AND, whether or not another
        // came before it.
        query.addLine(QStringLiteral("FROM GSKPROTOKOLL WHERE 1 = 1"));
        if (!filter.gewNr.isEmpty())
            query.addLine(QStringLiteral("AND GEWNR = :GEWNR"));
        if (filter.seit.isValid())
            query.addLine(QStringLiteral("AND ZEIT >= :SEIT"));
        // With FIRST, descending IDs mean the limit keeps the rows with the highest IDs.
        query.addLine(QStringLiteral("ORDER BY ID DESC"));
        // Parameters are bound under exactly the conditions that added their lines above, so no
        // unused name is bound.
        if (filter.hoechstens > 0)
            query.setParam(QStringLiteral("ANZAHL"), filter.hoechstens);
        if (!filter.gewNr.isEmpty())
            query.setParam(QStringLiteral("GEWNR"), filter.gewNr);
        if (filter.seit.isValid())
            query.setParam(QStringLiteral("SEIT"), filter.seit);

        std::vector<Eintrag> result;
        query.forEachRow([&result](const DataSet::Row &row) {
            Eintrag e;
            e.id = row[0].toLongLong();
            e.zeit = row[1].toDateTime();
            e.benutzer = row[2].toString().trimmed();
            e.rolle = row[3].toString().trimmed();
            // A stored role of NONE is turned into an empty role.
            if (e.rolle == QLatin1String("NONE"))
                e.rolle.clear();
            e.tabelle = row[4].toString().trimmed();
            const QString aktion = row[5].toString();
            // Only the first character of AKTION counts; an empty value gives a null QChar, which
            // aktionText shows as Geändert.
            e.aktion = aktion.isEmpty() ? QChar() : aktion.at(0);
            e.schluessel = row[6].toString().trimmed();
            e.gewNr = row[7].toString().trimmed();
            // Changes are stored one per line; empty lines, such as one from a trailing newline,
            // are dropped.
            e.aenderungen = row[8].toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            result.push_back(std::move(e));
        });
        return result;
    });
}

Ergebnis<int> Protokoll::aufraeumen(int tage)
{
    return abfangen([&] {
        SqlQuery query(m_db, QStringLiteral("DELETE FROM GSKPROTOKOLL WHERE ZEIT < :GRENZE"));
        // Negative day counts become 0, so the cutoff is never later than now: tage = 30 deletes
        // everything older than 30 days before the current local time, tage = -5 everything before
        // now.
        query.setParam(QStringLiteral("GRENZE"), QDateTime::currentDateTime().addDays(-qMax(0, tage)));
        return query.execute();
    });
}

QString Protokoll::aktionText(QChar aktion)
{
    if (aktion == QLatin1Char('I'))
        return QStringLiteral("Neu");
    if (aktion == QLatin1Char('D'))
        return QStringLiteral("Gelöscht");
    // Any other code, including 'U' and a null QChar, reads as changed.
    return QStringLiteral("Geändert");
}
