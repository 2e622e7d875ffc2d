#pragma once

#include "core/db/sqlquery.h"
#include "core/store/dbfehler.h"

#include <QStringList>

// Helpers of the store's own classes; nothing above the store includes this.

// Inside the store only: fehlerAus() for an operation on a connection of the
// store. A lost connection is rebuilt for the next operation; a
// refused privilege and a lock conflict get their own kind and text.
Fehler datenbankFehler(const DbError &e, Database &db);

// Runs an operation of the store that may throw DbError and answers its
// result, or the failure as a Fehler.
template <typename Operation>
auto abgefangen(Database &db, Operation &&operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (const DbError &e) {
        return datenbankFehler(e, db);
    }
}

// Sets a statement's text, one line each.
inline void sqlSetzen(SqlQuery &query, const QStringList &zeilen)
{
    query.setSql(zeilen.join(QLatin1Char('\n')));
}
