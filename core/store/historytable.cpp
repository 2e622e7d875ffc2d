#include "core/store/historytable.h"

#include "core/db/database.h"

namespace {

HistoryTable::Row zeileAus(const DataSet::Row &r)
{
    HistoryTable::Row row;
    for (size_t c = 0; c < row.size() && c < r.size(); ++c)
        row[c] = r[c];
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
      m_select(db, QStringLiteral("SELECT HISTKEY, BESCHREIBUNG, DATUM, BEMERKUNG, AKTIV, COALESCE(ROWVERSION, 0) "
                                  "FROM GSKHISTORY ORDER BY HISTKEY")),
      m_selectEine(db, QStringLiteral("SELECT HISTKEY, BESCHREIBUNG, DATUM, BEMERKUNG, AKTIV, COALESCE(ROWVERSION, 0) "
                                      "FROM GSKHISTORY WHERE HISTKEY = :HISTKEY")),
      m_insert(db, QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG, DATUM, BEMERKUNG) "
                                  "VALUES (:HISTKEY, :BESCHREIBUNG, :DATUM, :BEMERKUNG)")),
      m_update(db, QStringLiteral("UPDATE GSKHISTORY SET HISTKEY = :HISTKEY, BESCHREIBUNG = :BESCHREIBUNG, "
                                  "DATUM = :DATUM, BEMERKUNG = :BEMERKUNG WHERE HISTKEY = :ALTERKEY "
                                  "AND (:PRUEFEN = 0 OR COALESCE(ROWVERSION, 0) = :VERSION)")),
      m_delete(db, QStringLiteral("DELETE FROM GSKHISTORY WHERE HISTKEY = :HISTKEY")),
      ArchivExistsQuery(db, QStringLiteral("SELECT DISTINCT HISTKEY FROM GSKGEWPARTS WHERE HISTKEY = :HISTKEY")),
      ArchivDeleteQuery(db, QStringLiteral("DELETE FROM GSKGEWPARTS WHERE ID = :ID AND HISTKEY = :HISTKEY "
                                           "AND COALESCE(ROWVERSION, 0) = :VERSION")),
      m_abschnitte(db, QStringLiteral("SELECT ID, COALESCE(ROWVERSION, 0) FROM GSKGEWPARTS WHERE HISTKEY = :HISTKEY"))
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

HistoryTable::Stand HistoryTable::aendern(const QVariant &alterSchluessel, const Row &row, bool versionPruefen)
{
    schreibbareSetzen(m_update, row);
    m_update.setParam(QStringLiteral("ALTERKEY"), alterSchluessel);
    const bool pruefen = versionPruefen && row[ColRowVersion].isValid();
    m_update.setParam(QStringLiteral("PRUEFEN"), pruefen ? 1 : 0);
    m_update.setParam(QStringLiteral("VERSION"), pruefen ? row[ColRowVersion].toInt() : 0);
    if (m_update.execute() == 1)
        return Stand::Geschrieben;
    return zeileLesen(alterSchluessel)[ColHistKey].isValid() ? Stand::Geaendert : Stand::Geloescht;
}

bool HistoryTable::archivBenutzt(const QVariant &histKey)
{
    ArchivExistsQuery.setParam(QStringLiteral("HISTKEY"), histKey);
    return !ArchivExistsQuery.open().isEmpty();
}

HistoryTable::Abschnitte HistoryTable::abschnitte(const QVariant &histKey)
{
    m_abschnitte.setParam(QStringLiteral("HISTKEY"), histKey);
    const DataSet r = m_abschnitte.open();
    Abschnitte result;
    for (int i = 0; i < r.recordCount(); ++i)
        result.emplace_back(r.value(i, 0).toInt(), r.value(i, 1).toInt());
    return result;
}

HistoryTable::Stand HistoryTable::loeschen(const QVariant &histKey, const Abschnitte &abschnitte)
{
    ScopedTransaction t(m_db);
    for (const auto &[id, version] : abschnitte) {
        ArchivDeleteQuery.setParam(QStringLiteral("ID"), id);
        ArchivDeleteQuery.setParam(QStringLiteral("HISTKEY"), histKey);
        ArchivDeleteQuery.setParam(QStringLiteral("VERSION"), version);
        if (ArchivDeleteQuery.execute() != 1)
            return Stand::Geaendert; // leaving the scope rolls back
    }
    // A section saved or moved into the archive since the question stays, and so does the archive.
    if (archivBenutzt(histKey))
        return Stand::Geaendert;
    m_delete.setParam(QStringLiteral("HISTKEY"), histKey);
    m_delete.execute();
    t.commit();
    return Stand::Geschrieben;
}

QString HistoryTable::standText(Stand stand, const QVariant &histKey)
{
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
