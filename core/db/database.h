#pragma once

#include "core/db/dberror.h"
#include "core/db/operationwatchdog.h"

#include <QString>
#include <functional>
#include <set>

namespace Firebird {
class IAttachment;
class ITransaction;
class FbException;
}

class SqlQuery;

// The session's Firebird connection with its default transaction: outside an
// explicit transaction every statement runs in a transaction of its own that
// commits at once; startTransaction() switches to an explicit one that
// commit() or rollback() ends. Transactions are read committed, record
// version, no wait.
//
// A network failure drops the attachment and every prepared statement; the
// next operation attaches again with the remembered settings (statements
// prepare anew on use). A transaction that was open when the connection went
// is lost: its statements fail until rollback() or commit() ends it, so that
// nothing of it is written on the new attachment by accident.
//
// A server that stops answering with its connection open is cut off after
// Options::operationTimeoutSeconds (OperationWatchdog); that counts as a lost
// connection too.
class Database
{
public:
    struct Options
    {
        // Seconds to wait for a server to answer a connect (0 = library default).
        int connectTimeoutSeconds = 10;
        // Ask the server for wire encryption where it offers it.
        bool wireEncryption = true;
        // Seconds a server may leave a call unanswered before the connection
        // is cut (0 = wait for ever). The client library itself would wait
        // for ever on a hung server and freeze the program with it; the bound
        // is generous because a legitimately slow statement is cut as well.
        int operationTimeoutSeconds = 60;
        // SQL role to activate at attach (empty: none). The server grants a
        // role's privileges only when it is named here.
        QString rolle;
        // Database triggers (on connect, on transaction start) do not run. For
        // files of unknown origin: only the owner or SYSDBA may ask for it.
        bool ohneDatenbankTrigger = false;
    };

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // A file path opens the database in-process; "host:/path" goes to a server.
    void attach(const QString &location, const QString &user, const QString &password);
    void attach(const QString &location, const QString &user, const QString &password, const Options &options);
    // Creates a new database with the UTF8 character set and attaches to it.
    void create(const QString &location, const QString &user, const QString &password);
    void detach();
    // Deletes the attached database (nobody else may be attached) and ends
    // the attachment. Throws DbError.
    void dropDatabase();
    bool isConnected() const { return m_attachment != nullptr; }
    const QString &location() const { return m_location; }
    const QString &user() const { return m_user; }
    const Options &options() const { return m_options; }

    // True after a network failure until an attach succeeds again.
    bool connectionLost() const { return m_lost; }
    // Attaches again with the settings of the last attach or create; false
    // (the failure in lastReconnectError()) when the server does not answer.
    bool reconnect();
    const QString &lastReconnectError() const { return m_reconnectError; }

    void startTransaction();
    // Ends the explicit transaction. One marked to roll back is rolled back
    // instead, and commit() throws.
    void commit();
    void rollback();
    bool inTransaction() const { return m_explicit != nullptr || m_explicitLost; }
    // A part of the explicit transaction failed: its commit becomes a
    // rollback. Cleared when the transaction ends.
    void markRollbackOnly();
    bool rollbackOnly() const { return m_rollbackOnly; }

    // Runs a statement text without parameters (DDL and the like) in the
    // default transaction.
    void executeImmediate(const QString &sql);

    // Runs work in the explicit transaction, or in one of its own that
    // commits when the work returns and rolls back when it throws.
    // readOnly: work that only reads, outside an explicit transaction, runs in
    // a read-only transaction. Its start and commit write nothing to disk; a
    // read-write one costs a forced write of the transaction state each time.
    void run(const std::function<void(Firebird::ITransaction *)> &work, bool readOnly = false);

    Firebird::IAttachment *attachment() const { return m_attachment; }
    // For the statements of this connection: they report answers and
    // guard calls outside the entry points above.
    OperationWatchdog &watchdog() { return m_watchdog; }

    void registerQuery(SqlQuery *query) { m_queries.insert(query); }
    void unregisterQuery(SqlQuery *query) { m_queries.erase(query); }

private:
    void releaseQueries();
    void closeAttachment();
    void open(const QString &location, const QString &user, const QString &password, const Options &options,
              bool create);
    // Reattaches after a lost connection; throws when the server is still away.
    void ensureAttached();
    // Turns a Firebird failure into a DbError and drops a dead connection.
    DbError failure(const Firebird::FbException &e);
    // The failure as the user should read it: after a cut by the watchdog
    // it names the bound instead of the client's network error.
    DbError toError(const Firebird::FbException &e) const;
    // A failed commit on a lost connection: its outcome is unknown, and the
    // message says so.
    DbError commitFailure(const Firebird::FbException &e);
    void dropDeadConnection();

    Firebird::IAttachment *m_attachment = nullptr;
    Firebird::ITransaction *m_explicit = nullptr;
    bool m_explicitLost = false;
    bool m_rollbackOnly = false;
    bool m_lost = false;
    QString m_location;
    QString m_user;
    QString m_password;
    Options m_options;
    QString m_reconnectError;
    std::set<SqlQuery *> m_queries;
    OperationWatchdog m_watchdog;
};

// One unit of work in an explicit transaction; rolled back when the scope is
// left without commit() (also by an exception).
//
// Scopes nest: a scope opened while a transaction is active joins it. The
// inner commit() only marks its part done; the outermost scope (or whoever
// started the transaction) commits. An inner scope left without commit()
// marks the whole transaction to roll back (Database::markRollbackOnly), so
// the outer commit() rolls back and throws: no part of a failed unit is
// ever written.
class ScopedTransaction
{
public:
    explicit ScopedTransaction(Database &db);
    ~ScopedTransaction();
    void commit();
    // True when this scope started the transaction (it is not nested).
    bool outermost() const { return m_outermost; }
    ScopedTransaction(const ScopedTransaction &) = delete;
    ScopedTransaction &operator=(const ScopedTransaction &) = delete;

private:
    Database &m_db;
    bool m_outermost;
    bool m_done = false;
};
