#include "core/store/historytable.h"

#include "core/db/database.h"

namespace {

HistoryTable::Row zeileAus(const DataSet::Row &r)
{
    HistoryTable::Row row;
    for (int c = 0; c < HistoryTable::ColumnCount; ++c)
        row[size_t(c)] = r[size_t(c)];
    return row;
}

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
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(namen[column]) : QString();
}

HistoryTable::HistoryTable(Database &db)
    : m_db(db),
      m_select(db, QStringLiteral("SELECT HISTKEY, BESCHREIBUNG, DATUM, BEMERKUNG, AKTIV FROM GSKHISTORY ORDER BY HISTKEY")),
      m_selectEine(db, QStringLiteral("SELECT HISTKEY, BESCHREIBUNG, DATUM, BEMERKUNG, AKTIV FROM GSKHISTORY "
                                      "WHERE HISTKEY = :HISTKEY")),
      m_insert(db, QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG, DATUM, BEMERKUNG) "
                                  "VALUES (:HISTKEY, :BESCHREIBUNG, :DATUM, :BEMERKUNG)")),
      m_update(db, QStringLiteral("UPDATE GSKHISTORY SET HISTKEY = :HISTKEY, BESCHREIBUNG = :BESCHREIBUNG, "
                                  "DATUM = :DATUM, BEMERKUNG = :BEMERKUNG WHERE HISTKEY = :ALTERKEY")),
      m_delete(db, QStringLiteral("DELETE FROM GSKHISTORY WHERE HISTKEY = :HISTKEY")),
      ArchivExistsQuery(db, QStringLiteral("SELECT DISTINCT HISTKEY FROM GSKGEWPARTS WHERE HISTKEY = :HISTKEY")),
      ArchivDeleteQuery(db, QStringLiteral("DELETE FROM GSKGEWPARTS WHERE HISTKEY = :HISTKEY"))
{
}

std::vector<HistoryTable::Row> HistoryTable::alleZeilen()
{
    const DataSet rows = m_select.open();
    std::vector<Row> result;
    result.reserve(size_t(rows.recordCount()));
    for (const DataSet::Row &r : rows.rows())
        result.push_back(zeileAus(r));
    return result;
}

HistoryTable::Row HistoryTable::zeileLesen(const QVariant &histKey)
{
    m_selectEine.setParam(QStringLiteral("HISTKEY"), histKey);
    const DataSet rows = m_selectEine.open();
    return rows.isEmpty() ? Row{} : zeileAus(rows.row(0));
}

void HistoryTable::einfuegen(const Row &row)
{
    schreibbareSetzen(m_insert, row);
    m_insert.execute();
}

void HistoryTable::aendern(const QVariant &alterSchluessel, const Row &row)
{
    schreibbareSetzen(m_update, row);
    m_update.setParam(QStringLiteral("ALTERKEY"), alterSchluessel);
    m_update.execute();
}

bool HistoryTable::archivBenutzt(const QVariant &histKey)
{
    ArchivExistsQuery.setParam(QStringLiteral("HISTKEY"), histKey);
    return !ArchivExistsQuery.open().isEmpty();
}

void HistoryTable::loeschen(const QVariant &histKey, bool mitAbschnitten)
{
    ScopedTransaction t(m_db);
    if (mitAbschnitten) {
        ArchivDeleteQuery.setParam(QStringLiteral("HISTKEY"), histKey);
        ArchivDeleteQuery.execute();
    }
    m_delete.setParam(QStringLiteral("HISTKEY"), histKey);
    m_delete.execute();
    t.commit();
}
