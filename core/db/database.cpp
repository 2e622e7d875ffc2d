#include "core/db/database.h"

#include "core/db/fbapi.h"
#include "core/db/sqlquery.h"

using namespace Firebird;

namespace {

const unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_nowait};

ITransaction *beginTransaction(IAttachment *attachment)
{
    FbApi::Status status;
    return attachment->startTransaction(&status, sizeof kTpb, kTpb);
}

QByteArray buildDpb(const QString &user, const QString &password, const Database::Options &options, bool create)
{
    FbApi::Status status;
    IXpbBuilder *dpb = FbApi::util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, user.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_password, password.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    dpb->insertTag(&status, isc_dpb_utf8_filename);
    if (options.connectTimeoutSeconds > 0)
        dpb->insertInt(&status, isc_dpb_connect_timeout, options.connectTimeoutSeconds);
    if (options.wireEncryption)
        dpb->insertString(&status, isc_dpb_config, "WireCrypt = Enabled");
    if (create) {
        dpb->insertInt(&status, isc_dpb_page_size, 8192);
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
    }
    QByteArray bytes(reinterpret_cast<const char *>(dpb->getBuffer(&status)),
                     static_cast<int>(dpb->getBufferLength(&status)));
    dpb->dispose();
    return bytes;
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
    try {
        const QByteArray dpb = buildDpb(user, password, options, false);
        FbApi::Status status;
        IProvider *provider = FbApi::master()->getDispatcher();
        m_attachment = provider->attachDatabase(&status, location.toUtf8().constData(),
                                                static_cast<unsigned>(dpb.size()),
                                                reinterpret_cast<const unsigned char *>(dpb.constData()));
        provider->release();
    } catch (const FbException &e) {
        throw FbApi::toDbError(e);
    }
    m_location = location;
    m_user = user;
}

void Database::create(const QString &location, const QString &user, const QString &password)
{
    detach();
    try {
        const QByteArray dpb = buildDpb(user, password, Options(), true);
        FbApi::Status status;
        IProvider *provider = FbApi::master()->getDispatcher();
        m_attachment = provider->createDatabase(&status, location.toUtf8().constData(),
                                                static_cast<unsigned>(dpb.size()),
                                                reinterpret_cast<const unsigned char *>(dpb.constData()));
        provider->release();
    } catch (const FbException &e) {
        throw FbApi::toDbError(e);
    }
    m_location = location;
    m_user = user;
}

void Database::releaseQueries()
{
    for (SqlQuery *query : m_queries)
        query->releaseStatement();
}

void Database::detach()
{
    if (!m_attachment)
        return;
    releaseQueries();
    if (m_explicit) {
        try {
            FbApi::Status status;
            m_explicit->rollback(&status);
        } catch (const FbException &) {
            m_explicit->release();
        }
        m_explicit = nullptr;
    }
    IAttachment *attachment = m_attachment;
    m_attachment = nullptr;
    try {
        FbApi::Status status;
        attachment->detach(&status);
    } catch (const FbException &) {
        // A broken connection cannot detach cleanly; drop the handle.
        attachment->release();
    }
}

void Database::startTransaction()
{
    if (!m_attachment)
        throw DbError(QStringLiteral("Keine Verbindung zur Datenbank."));
    if (m_explicit)
        throw DbError(QStringLiteral("Es ist bereits eine Transaktion aktiv."));
    try {
        m_explicit = beginTransaction(m_attachment);
    } catch (const FbException &e) {
        throw FbApi::toDbError(e);
    }
}

void Database::commit()
{
    if (!m_explicit)
        return;
    ITransaction *tra = m_explicit;
    try {
        FbApi::Status status;
        tra->commit(&status);
        m_explicit = nullptr;
    } catch (const FbException &e) {
        // The transaction stays open; the caller rolls it back.
        throw FbApi::toDbError(e);
    }
}

void Database::rollback()
{
    if (!m_explicit)
        return;
    ITransaction *tra = m_explicit;
    m_explicit = nullptr;
    try {
        FbApi::Status status;
        tra->rollback(&status);
    } catch (const FbException &) {
        tra->release();
    }
}

void Database::run(const std::function<void(ITransaction *)> &work)
{
    if (!m_attachment)
        throw DbError(QStringLiteral("Keine Verbindung zur Datenbank."));
    if (m_explicit) {
        work(m_explicit);
        return;
    }
    ITransaction *tra = nullptr;
    try {
        tra = beginTransaction(m_attachment);
    } catch (const FbException &e) {
        throw FbApi::toDbError(e);
    }
    try {
        work(tra);
        FbApi::Status status;
        tra->commit(&status);
    } catch (const FbException &e) {
        DbError error = FbApi::toDbError(e);
        try {
            FbApi::Status status;
            tra->rollback(&status);
        } catch (const FbException &) {
            tra->release();
        }
        throw error;
    } catch (...) {
        try {
            FbApi::Status status;
            tra->rollback(&status);
        } catch (const FbException &) {
            tra->release();
        }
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

ScopedTransaction::~ScopedTransaction()
{
    if (!m_done)
        m_db.rollback();
}

void ScopedTransaction::commit()
{
    m_db.commit();
    m_done = true;
}
