#pragma once

#include "core/db/dberror.h"
#include "core/db/sqlquery.h"
#include "core/store/ergebnis.h"

#include <QStringList>

// Helpers of the store's own classes; nothing above the store includes this.

// Inside the store only: where a database failure becomes the Fehler the
// layers above read. A lost connection is rebuilt for the next operation; a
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

// For store code that reports failures as DbError: the value, or the failure thrown.
template <typename T>
T wertOderAusnahme(Ergebnis<T> ergebnis)
{
    if (!ergebnis)
        throw DbError(ergebnis.text());
    return std::move(ergebnis).wert();
}

inline void wertOderAusnahme(const Ergebnis<void> &ergebnis)
{
    if (!ergebnis)
        throw DbError(ergebnis.text());
}
