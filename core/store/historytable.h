#pragma once

#include "core/db/sqlquery.h"

#include <QVariant>
#include <array>
#include <vector>

class Database;

// The archive table GSKHISTORY as the archive dialog edits it, with the
// statements that look up and delete the sections of an archive.
class HistoryTable
{
public:
    // The columns in table order.
    enum Column { ColHistKey, ColBeschreibung, ColDatum, ColBemerkung, ColAktiv, ColumnCount };
    using Row = std::array<QVariant, ColumnCount>;

    static QString columnName(int column);

    explicit HistoryTable(Database &db);
    HistoryTable(const HistoryTable &) = delete;
    HistoryTable &operator=(const HistoryTable &) = delete;

    // All rows ordered by HISTKEY. Throws DbError.
    std::vector<Row> alleZeilen();
    // One row as stored (AKTIV freshly computed); all columns invalid when missing.
    Row zeileLesen(const QVariant &histKey);

    // Single statements with their own commit; throw DbError.
    void einfuegen(const Row &row);
    void aendern(const QVariant &alterSchluessel, const Row &row);

    // True when any section row carries the key.
    bool archivBenutzt(const QVariant &histKey);
    // Deletes the sections of the archive (their single values follow by the
    // schema's cascade), when asked, and then the archive row, in one
    // transaction. Throws DbError; nothing is changed then.
    void loeschen(const QVariant &histKey, bool mitAbschnitten);

private:
    Database &m_db;
    SqlQuery m_select;
    SqlQuery m_selectEine;
    SqlQuery m_insert;
    SqlQuery m_update;
    SqlQuery m_delete;
    SqlQuery ArchivExistsQuery;
    SqlQuery ArchivDeleteQuery;
};
