#include "core/db/database.h"

#include "core/db/fbapi.h"
#include "core/db/fehlertexte.h"
#include "core/db/sqlquery.h"

using namespace Firebird;

namespace {

const unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_nowait};

const unsigned char kTpbLesen[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                   isc_tpb_nowait};

ITransaction *beginTransaction(IAttachment *attachment, bool readOnly = false)
{
    FbApi::Status status;
    return readOnly ? attachment->startTransaction(&status, sizeof kTpbLesen, kTpbLesen)
                    : attachment->startTransaction(&status, sizeof kTpb, kTpb);
}

bool isRemote(const QString &location);

QByteArray buildDpb(const QString &user, const QString &password, const Database::Options &options, bool create,
                    bool remote)
{
    FbApi::Status status;
    FbApi::Owned<IXpbBuilder> dpb(FbApi::util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0));
    // A server compares user names without regard to case (it stores them in
    // upper case unless quoted); the embedded engine takes the name as it
    // comes. Upper case here makes both see the same user, so that grants and
    // rights rows match however the name was typed.
    const bool quoted = user.size() > 1 && user.startsWith(QLatin1Char('"')) && user.endsWith(QLatin1Char('"'));
    dpb->insertString(&status, isc_dpb_user_name, (quoted ? user : user.toUpper()).toUtf8().constData());
    dpb->insertString(&status, isc_dpb_password, password.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    dpb->insertTag(&status, isc_dpb_utf8_filename);
    if (!options.rolle.isEmpty())
        dpb->insertString(&status, isc_dpb_sql_role_name, options.rolle.toUtf8().constData());
    if (options.connectTimeoutSeconds > 0)
        dpb->insertInt(&status, isc_dpb_connect_timeout, options.connectTimeoutSeconds);
    if (options.ohneDatenbankTrigger)
        dpb->insertInt(&status, isc_dpb_no_db_triggers, 1);
    // The providers are named so that a local path is never handed to a
    // server on this machine (which would open the file with its own rights,
    // not the user's) and a server location never to the embedded engine.
    // One config item; its lines are separated by newlines.
    QByteArray config = remote ? QByteArrayLiteral("Providers = Remote") : QByteArrayLiteral("Providers = Engine12");
    if (options.wireEncryption)
        config += "\nWireCrypt = Enabled";
    dpb->insertString(&status, isc_dpb_config, config.constData());
    if (create) {
        dpb->insertInt(&status, isc_dpb_page_size, 8192);
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
    }
    QByteArray bytes(reinterpret_cast<const char *>(dpb->getBuffer(&status)),
                     static_cast<int>(dpb->getBufferLength(&status)));
    return bytes;
}

// Ends a transaction whatever happens: a rollback the connection cannot do
// leaves the handle to be released.
void rollbackQuietly(ITransaction *tra)
{
    FbApi::Owned<ITransaction> owned(tra);
    try {
        FbApi::Status status;
        owned->rollback(&status);
        owned.forget();
    } catch (const FbException &) {
    }
}

// "host:/path", "host/port:/path" and "inet://host/path" go to a server; a
// path (also "C:/path" on Windows) opens the file in-process.
bool isRemote(const QString &location)
{
    const qsizetype colon = location.indexOf(QLatin1Char(':'));
    return colon > 1 && !location.startsWith(QLatin1Char('/')) && !location.startsWith(QLatin1Char('.'));
}

QString timeoutMessage(int seconds)
{
    const QString span = seconds == 1 ? QStringLiteral("1 Sekunde") : QStringLiteral("%1 Sekunden").arg(seconds);
    return QStringLiteral("Der Datenbankserver hat nicht innerhalb von %1 geantwortet; die Verbindung wurde getrennt.")
        .arg(span);
}

DbError lostTransaction()
{
    return DbError(QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen; die offene Transaktion ist verloren."), 0,
                   0, true);
}

} // namespace

Database::Database() = default;

Database::~Database()
{
    try {
        detach();
    } catch (...) {
    }
    // Queries that outlive the connection object must not reach back into it.
    const std::set<SqlQuery *> queries = m_queries;
    for (SqlQuery *query : queries)
        query->databaseDestroyed();
}

void Database::attach(const QString &location, const QString &user, const QString &password)
{
    attach(location, user, password, Options());
}

void Database::attach(const QString &location, const QString &user, const QString &password, const Options &options)
{
    detach();
    open(location, user, password, options, false);
}

void Database::create(const QString &location, const QString &user, const QString &password)
{
    detach();
    open(location, user, password, Options(), true);
}

void Database::open(const QString &location, const QString &user, const QString &password, const Options &options,
                    bool create)
{
    try {
        const QByteArray dpb = buildDpb(user, password, options, create, isRemote(location));
        const QByteArray path = location.toUtf8();
        const auto length = static_cast<unsigned>(dpb.size());
        const auto *bytes = reinterpret_cast<const unsigned char *>(dpb.constData());
        auto connect = [&] {
            FbApi::Status status;
            FbApi::Owned<IProvider> provider(FbApi::master()->getDispatcher());
            m_attachment = create ? provider->createDatabase(&status, path.constData(), length, bytes)
                                  : provider->attachDatabase(&status, path.constData(), length, bytes);
        };
        // The connect itself is bounded by the connect timeout; the sockets
        // it opens are the ones to cut when the server hangs later.
        std::vector<AttachmentSocket> sockets;
        if (isRemote(location))
            sockets = AttachmentSocket::openedDuring(connect);
        else
            connect();
        m_watchdog.watch(std::move(sockets), options.operationTimeoutSeconds);
    } catch (const FbException &e) {
        throw FbApi::toDbError(e);
    }
    m_location = location;
    m_user = user;
    m_password = password;
    m_options = options;
    m_lost = false;
}

void Database::releaseQueries()
{
    for (SqlQuery *query : m_queries)
        query->releaseStatement();
}

void Database::closeAttachment()
{
    if (!m_attachment)
        return;
    // A hung server would not answer the detach either.
    const OperationWatchdog::Guard guard(m_watchdog);
    releaseQueries();
    if (m_explicit) {
        ITransaction *tra = m_explicit;
        m_explicit = nullptr;
        rollbackQuietly(tra);
    }
    FbApi::Owned<IAttachment> attachment(m_attachment);
    m_attachment = nullptr;
    try {
        FbApi::Status status;
        attachment->detach(&status);
        attachment.forget();
    } catch (const FbException &) {
        // A broken connection cannot detach cleanly; the owner drops the handle.
    }
    m_watchdog.forget();
}

void Database::detach()
{
    closeAttachment();
    m_lost = false;
    m_explicitLost = false;
}

void Database::dropDatabase()
{
    ensureAttached();
    const OperationWatchdog::Guard guard(m_watchdog);
    releaseQueries();
    if (m_explicit) {
        ITransaction *tra = m_explicit;
        m_explicit = nullptr;
        rollbackQuietly(tra);
    }
    try {
        FbApi::Status status;
        m_attachment->dropDatabase(&status);
    } catch (const FbException &e) {
        throw failure(e);
    }
    // As detach, a successful drop releases the handle.
    m_attachment = nullptr;
    m_watchdog.forget();
    m_lost = false;
    m_explicitLost = false;
}

void Database::dropDeadConnection()
{
    if (m_explicit)
        m_explicitLost = true;
    closeAttachment();
    m_lost = true;
}

DbError Database::toError(const FbException &e) const
{
    DbError error = FbApi::toDbError(e);
    if (m_watchdog.hasCut())
        return DbError(timeoutMessage(m_watchdog.timeoutSeconds()), error.sqlCode(), error.gdsCode(), true,
                       error.engineText());
    return error;
}

DbError Database::commitFailure(const FbException &e)
{
    DbError error = failure(e);
    if (!error.isConnectionLost())
        return error;
    // The request may have reached the server before the line went dead.
    // The engine's text stays last, after what the user has to do.
    const QString ungewiss = QStringLiteral(" Ob die letzte Änderung noch gespeichert wurde, ist ungewiss; bitte nach "
                                            "dem erneuten Laden prüfen.");
    const QString angabe = MitTechnischerAngabe(QString(), error.engineText());
    QString text = error.message();
    if (!error.engineText().isEmpty() && text.endsWith(angabe))
        text = MitTechnischerAngabe(text.chopped(angabe.size()) + ungewiss, error.engineText());
    else
        text += ungewiss;
    return DbError(text, error.sqlCode(), error.gdsCode(), true, error.engineText());
}

DbError Database::failure(const FbException &e)
{
    DbError error = toError(e);
    if (error.isConnectionLost())
        dropDeadConnection();
    return error;
}

bool Database::reconnect()
{
    if (m_location.isEmpty())
        return false;
    const bool hadTransaction = m_explicit != nullptr || m_explicitLost;
    closeAttachment();
    // Whatever the outcome, a transaction begun before is gone.
    m_explicitLost = hadTransaction;
    try {
        open(m_location, m_user, m_password, m_options, false);
    } catch (const DbError &e) {
        m_lost = true;
        m_reconnectError = e.message();
        return false;
    }
    m_reconnectError.clear();
    return true;
}

void Database::ensureAttached()
{
    if (m_attachment)
        return;
    if (!m_lost)
        throw DbError(QStringLiteral("Keine Verbindung zur Datenbank."));
    if (!reconnect())
        throw DbError(m_reconnectError, 0, 0, true);
}

void Database::startTransaction()
{
    if (m_explicit || m_explicitLost)
        throw DbError(QStringLiteral("Es ist bereits eine Transaktion aktiv."));
    m_rollbackOnly = false;
    ensureAttached();
    const OperationWatchdog::Guard guard(m_watchdog);
    try {
        m_explicit = beginTransaction(m_attachment);
    } catch (const FbException &e) {
        throw failure(e);
    }
}

void Database::markRollbackOnly()
{
    if (inTransaction())
        m_rollbackOnly = true;
}

void Database::commit()
{
    if (m_explicitLost)
        throw lostTransaction();
    if (!m_explicit)
        return;
    if (m_rollbackOnly) {
        rollback();
        throw DbError(QStringLiteral("Ein Teil der Änderungen ist fehlgeschlagen; keine der Änderungen wurde gespeichert."));
    }
    const OperationWatchdog::Guard guard(m_watchdog);
    try {
        FbApi::Status status;
        m_explicit->commit(&status);
        m_explicit = nullptr;
    } catch (const FbException &e) {
        // The transaction stays open; the caller rolls it back.
        throw commitFailure(e);
    }
}

void Database::rollback()
{
    m_explicitLost = false;
    m_rollbackOnly = false;
    if (!m_explicit)
        return;
    FbApi::Owned<ITransaction> tra(m_explicit);
    m_explicit = nullptr;
    const OperationWatchdog::Guard guard(m_watchdog);
    try {
        FbApi::Status status;
        tra->rollback(&status);
        tra.forget();
    } catch (const FbException &e) {
        if (toError(e).isConnectionLost())
            dropDeadConnection();
    }
}

void Database::run(const std::function<void(ITransaction *)> &work, bool readOnly)
{
    if (m_explicitLost)
        throw lostTransaction();
    if (m_explicit) {
        const OperationWatchdog::Guard guard(m_watchdog);
        try {
            work(m_explicit);
        } catch (const FbException &e) {
            throw failure(e);
        }
        return;
    }
    ensureAttached();
    const OperationWatchdog::Guard guard(m_watchdog);
    ITransaction *tra = nullptr;
    try {
        tra = beginTransaction(m_attachment, readOnly);
    } catch (const FbException &e) {
        throw failure(e);
    }
    bool committing = false;
    try {
        work(tra);
        committing = true;
        FbApi::Status status;
        tra->commit(&status);
    } catch (const FbException &e) {
        // Ending a read-only transaction can lose nothing: no "perhaps saved".
        DbError error = committing && !readOnly ? commitFailure(e) : toError(e);
        rollbackQuietly(tra);
        if (error.isConnectionLost())
            dropDeadConnection();
        throw error;
    } catch (...) {
        rollbackQuietly(tra);
        throw;
    }
}

void Database::executeImmediate(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    run([&](ITransaction *tra) {
        FbApi::Status status;
        m_attachment->execute(&status, tra, static_cast<unsigned>(text.size()), text.constData(), 3, nullptr,
                              nullptr, nullptr, nullptr);
    });
}

ScopedTransaction::ScopedTransaction(Database &db) : m_db(db), m_outermost(!db.inTransaction())
{
    if (m_outermost)
        m_db.startTransaction();
}

ScopedTransaction::~ScopedTransaction()
{
    if (m_done)
        return;
    if (m_outermost)
        m_db.rollback();
    else
        m_db.markRollbackOnly();
}

void ScopedTransaction::commit()
{
    if (m_outermost)
        m_db.commit();
    m_done = true;
}
