/*
 * Reads and writes the archive table GSKHISTORY through eight statements prepared at construction,
 * and deletes an archive together with its sections. A write of the definition compares the row
 * version read earlier with the stored one. A change by another user since loading is then
 * reported as a Stand instead of being overwritten. Deleting takes two steps: abschnitte lists the
 * sections with their versions for the user's question, and loeschen later deletes exactly those
 * and the archive in one transaction. It backs out if that set has changed in between.
 */
#include "core/store/historytable.h"

#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/dbfehler.h"
#include "core/store/ravodb_datamodule.h"

namespace {

// Copies as many columns as both sides have. The selects deliver the five table columns plus the
// version, which fills all six slots; a shorter result leaves the remaining slots invalid.
HistoryTable::Row zeileAus(const DataSet::Row &r)
{
    HistoryTable::Row row;
    for (size_t c = 0; c < row.size() && c < r.size(); ++c)
        row[c] = r[c];
    return row;
}

// Sets only the four columns a user edits; AKTIV and the row version are never written from a row.
void schreibbareSetzen(SqlQuery &q, const HistoryTable::Row &row)
{
    q.setParam(QStringLiteral("HISTKEY"), row[HistoryTable::ColHistKey]);
    q.setParam(QStringLiteral("BESCHREIBUNG"), row[HistoryTable::ColBeschreibung]);
    q.setParam(QStringLiteral("DATUM"), row[HistoryTable::ColDatum]);
    q.setParam(QStringLiteral("BEMERKUNG"), row[HistoryTable::ColBemerkung]);
}

} // namespace

QString HistoryTable::columnName(int column)
{
    static const char *const namen[ColumnCount] = {"HISTKEY", "BESCHREIBUNG", "DATUM", "BEMERKUNG", "AKTIV"};
    // A column outside the range, ColRowVersion included, gives an empty name.
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(namen[column]) : QString();
}

struct HistoryTable::Anweisungen
{
    explicit Anweisungen(Database &db)
        : m_select{db, QStringLiteral("SELECT HISTKEY, BESCHREIBUNG, DATUM, BEMERKUNG, AKTIV, COALESCE(ROWVERSION, 0) "
                                      "FROM GSKHISTORY ORDER BY HISTKEY")},
          m_selectEine{db, QStringLiteral("SELECT HISTKEY, BESCHREIBUNG, DATUM, BEMERKUNG, AKTIV, COALESCE(ROWVERSION, 0) "
                                          "FROM GSKHISTORY WHERE HISTKEY = :HISTKEY")},
          m_insert{db, QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG, DATUM, BEMERKUNG) "
                                      "VALUES (:HISTKEY, :BESCHREIBUNG, :DATUM, :BEMERKUNG)")},
          m_update{db, QStringLiteral("UPDATE GSKHISTORY SET HISTKEY = :HISTKEY, BESCHREIBUNG = :BESCHREIBUNG, "
                                      "DATUM = :DATUM, BEMERKUNG = :BEMERKUNG WHERE HISTKEY = :ALTERKEY "
                                      "AND (:PRUEFEN = 0 OR COALESCE(ROWVERSION, 0) = :VERSION)")},
          m_delete{db, QStringLiteral("DELETE FROM GSKHISTORY WHERE HISTKEY = :HISTKEY")},
          ArchivExistsQuery{db, QStringLiteral("SELECT DISTINCT HISTKEY FROM GSKGEWPARTS WHERE HISTKEY = :HISTKEY")},
          ArchivDeleteQuery{db, QStringLiteral("DELETE FROM GSKGEWPARTS WHERE ID = :ID AND HISTKEY = :HISTKEY "
                                               "AND COALESCE(ROWVERSION, 0) = :VERSION")},
          m_abschnitte{db, QStringLiteral("SELECT ID, COALESCE(ROWVERSION, 0) FROM GSKGEWPARTS WHERE HISTKEY = :HISTKEY")}
    {
    }

    SqlQuery m_select;
    SqlQuery m_selectEine;
    SqlQuery m_insert;
    // m_update may also change the key: HISTKEY is set to the new value while ALTERKEY finds the
    // row. With PRUEFEN = 0 the version clause is true for any row, and a NULL stored version
    // compares as 0.
    SqlQuery m_update;
    SqlQuery m_delete;
    // Tells whether any section of any water body carries the key.
    SqlQuery ArchivExistsQuery;
    // Removes one section only if it still has the key and the version the user was asked about.
    SqlQuery ArchivDeleteQuery;
    SqlQuery m_abschnitte;
};

HistoryTable::HistoryTable(TRAVODB_DataModule &dm) : HistoryTable(dm.datenbank()) {}

HistoryTable::HistoryTable(Database &db) : m_db(db), m_q(std::make_unique<Anweisungen>(db)) {}

HistoryTable::~HistoryTable() = default;

Ergebnis<std::vector<HistoryTable::Row>> HistoryTable::alleZeilen()
{
    return abfangen([&] {
        const DataSet rows = m_q->m_select.open();
        std::vector<Row> result;
        // The reserve is only a hint; the vector ends up with one Row per record, in HISTKEY
        // order.
        result.reserve(size_t(rows.recordCount()));
        for (const DataSet::Row &r : rows.rows())
            result.push_back(zeileAus(r));
        return result;
    });
}

HistoryTable::Row HistoryTable::zeileHolen(const QVariant &histKey)
{
    m_q->m_selectEine.setParam(QStringLiteral("HISTKEY"), histKey);
    const DataSet rows = m_q->m_selectEine.open();
    // No row gives a Row of invalid values, which aendern reads as the row being gone.
    return rows.isEmpty() ? Row{} : zeileAus(rows.row(0));
}

Ergebnis<void> HistoryTable::einfuegen(const Row &row)
{
    return abfangen([&] {
        schreibbareSetzen(m_q->m_insert, row);
        m_q->m_insert.execute();
    });
}

Ergebnis<HistoryTable::Stand> HistoryTable::aendern(const QVariant &alterSchluessel, const Row &row, bool versionPruefen)
{
    return abfangen([&] {
        schreibbareSetzen(m_q->m_update, row);
        m_q->m_update.setParam(QStringLiteral("ALTERKEY"), alterSchluessel);
        // A row without a loaded version (invalid ColRowVersion) is written unchecked, even when
        // checking was asked for.
        const bool pruefen = versionPruefen && row[ColRowVersion].isValid();
        m_q->m_update.setParam(QStringLiteral("PRUEFEN"), pruefen ? 1 : 0);
        m_q->m_update.setParam(QStringLiteral("VERSION"), pruefen ? row[ColRowVersion].toInt() : 0);
        // One updated row means the key and version matched. Otherwise the old key is read again.
        // If the row is still there it has another version (stored 4 against loaded 3, say) and
        // the result is Geaendert; if it is not there the result is Geloescht.
        if (m_q->m_update.execute() == 1)
            return Stand::Geschrieben;
        return zeileHolen(alterSchluessel)[ColHistKey].isValid() ? Stand::Geaendert : Stand::Geloescht;
    });
}

bool HistoryTable::benutzt(const QVariant &histKey)
{
    m_q->ArchivExistsQuery.setParam(QStringLiteral("HISTKEY"), histKey);
    // Any row at all counts as the archive being used.
    return !m_q->ArchivExistsQuery.open().isEmpty();
}

Ergebnis<HistoryTable::Abschnitte> HistoryTable::abschnitte(const QVariant &histKey)
{
    return abfangen([&] {
        m_q->m_abschnitte.setParam(QStringLiteral("HISTKEY"), histKey);
        const DataSet r = m_q->m_abschnitte.open();
        Abschnitte result;
        for (int i = 0; i < r.recordCount(); ++i)
            result.emplace_back(r.value(i, 0).toInt(), r.value(i, 1).toInt());
        return result;
    });
}

Ergebnis<HistoryTable::Stand> HistoryTable::loeschen(const QVariant &histKey, const Abschnitte &abschnitte)
{
    return abfangen([&] {
        // Every statement below runs in this one transaction, and only the commit at the end keeps
        // them.
        ScopedTransaction t(m_db);
        // Each listed section must delete exactly one row. A count of 0 means its version or
        // archive changed, or it is gone.
        for (const auto &[id, version] : abschnitte) {
            m_q->ArchivDeleteQuery.setParam(QStringLiteral("ID"), id);
            m_q->ArchivDeleteQuery.setParam(QStringLiteral("HISTKEY"), histKey);
            m_q->ArchivDeleteQuery.setParam(QStringLiteral("VERSION"), version);
            if (m_q->ArchivDeleteQuery.execute() != 1)
                return Stand::Geaendert; // leaving the scope rolls back
        }
        // A section saved or moved into the archive since the question stays, and so does the archive.
        if (benutzt(histKey))
            return Stand::Geaendert;
        // Reached only when every listed section was deleted and no section with the key is left.
        m_q->m_delete.setParam(QStringLiteral("HISTKEY"), histKey);
        m_q->m_delete.execute();
        t.commit();
        return Stand::Geschrieben;
    });
}

Ergebnis<HistoryTable::Row> HistoryTable::zeileLesen(const QVariant &histKey)
{
    return abfangen([&] { return zeileHolen(histKey); });
}

Ergebnis<bool> HistoryTable::archivBenutzt(const QVariant &histKey)
{
    return abfangen([&] { return benutzt(histKey); });
}

QString HistoryTable::standText(Stand stand, const QVariant &histKey)
{
    // Geschrieben needs no text and gives an empty string.
    switch (stand) {
    case Stand::Geaendert:
        return QStringLiteral("Das Archiv %1 wurde nach dem Laden von einem anderen Benutzer geändert.").arg(histKey.toString());
    case Stand::Geloescht:
        return QStringLiteral("Das Archiv %1 wurde inzwischen von einem anderen Benutzer gelöscht.").arg(histKey.toString());
    case Stand::Geschrieben:
        break;
    }
    return QString();
}

QString HistoryTable::abschnitteGeaendertText(const QVariant &histKey)
{
    return QStringLiteral("Ein anderer Benutzer hat inzwischen Abschnitte des Archivs %1 geändert oder Abschnitte "
                          "hinein- oder herausverschoben.")
        .arg(histKey.toString());
}
