#include "core/db/sqlquery.h"

#include "core/db/database.h"
#include "core/db/fbapi.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QTime>
#include <cmath>
#include <cstring>

using namespace Firebird;

namespace {

constexpr unsigned kCharsetUtf8 = 4;
constexpr unsigned kCharsetOctets = 1;
constexpr int kJulianOffset = 2400001; // ISC_DATE 0 is 17 November 1858

using MetaPtr = FbApi::Owned<IMessageMetadata>;

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

QDate toDate(ISC_DATE d)
{
    return QDate::fromJulianDay(static_cast<qint64>(d) + kJulianOffset);
}

ISC_DATE fromDate(const QDate &d)
{
    return static_cast<ISC_DATE>(d.toJulianDay() - kJulianOffset);
}

QTime toTime(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10));
}

ISC_TIME fromTime(const QTime &t)
{
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10;
}

QByteArray readBlob(Database &db, ITransaction *tra, ISC_QUAD *id)
{
    FbApi::Status status;
    FbApi::Owned<IBlob> blob(db.attachment()->openBlob(&status, tra, id, 0, nullptr));
    QByteArray bytes;
    char buffer[32768];
    for (;;) {
        unsigned length = 0;
        const int rc = blob->getSegment(&status, sizeof buffer, buffer, &length);
        if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT)
            break;
        bytes.append(buffer, static_cast<int>(length));
        db.watchdog().progress();
    }
    blob->close(&status);
    blob.forget();
    return bytes;
}

constexpr int kBlobSegment = 32768;

ISC_QUAD writeBlob(Database &db, ITransaction *tra, const QByteArray &bytes)
{
    FbApi::Status status;
    ISC_QUAD id{};
    FbApi::Owned<IBlob> blob(db.attachment()->createBlob(&status, tra, &id, 0, nullptr));
    for (int pos = 0; pos < bytes.size(); pos += kBlobSegment) {
        const int n = std::min(kBlobSegment, static_cast<int>(bytes.size()) - pos);
        blob->putSegment(&status, static_cast<unsigned>(n), bytes.constData() + pos);
        db.watchdog().progress();
    }
    blob->close(&status);
    blob.forget();
    return id;
}

ISC_QUAD writeBlob(Database &db, ITransaction *tra, const BlobStrom &strom)
{
    if (!strom.quelle || !strom.quelle->isReadable())
        throw DbError(QStringLiteral("Der Inhalt des Objekts ist nicht lesbar."));
    FbApi::Status status;
    ISC_QUAD id{};
    FbApi::Owned<IBlob> blob(db.attachment()->createBlob(&status, tra, &id, 0, nullptr));
    try {
        std::vector<char> segment(kBlobSegment);
        qint64 geschrieben = 0;
        for (;;) {
            const qint64 n = strom.quelle->read(segment.data(), kBlobSegment);
            if (n < 0)
                throw DbError(QStringLiteral("Der Inhalt des Objekts kann nicht gelesen werden: %1")
                                  .arg(strom.quelle->errorString()));
            if (n == 0)
                break;
            blob->putSegment(&status, static_cast<unsigned>(n), segment.data());
            geschrieben += n;
            db.watchdog().progress();
            if (!strom.fortschritt)
                continue;
            const OperationWatchdog::Pause callerWork(db.watchdog());
            if (!strom.fortschritt(geschrieben, strom.groesse))
                throw DbError(QStringLiteral("Das Speichern des Objekts wurde abgebrochen."));
        }
        blob->close(&status);
        blob.forget();
    } catch (...) {
        // The half-written blob goes; the transaction is rolled back anyway.
        try {
            FbApi::Status verwerfen;
            blob->cancel(&verwerfen);
            blob.forget();
        } catch (const FbException &) {
        }
        throw;
    }
    return id;
}

QVariant readField(Database &db, ITransaction *tra, IMessageMetadata *meta, unsigned i,
                   const unsigned char *buffer)
{
    FbApi::Status status;
    if (*reinterpret_cast<const short *>(buffer + meta->getNullOffset(&status, i)))
        return QVariant();
    const unsigned char *p = buffer + meta->getOffset(&status, i);
    const unsigned type = meta->getType(&status, i) & ~1u;
    const int scale = meta->getScale(&status, i);
    auto scaled = [scale](qint64 v) -> QVariant {
        if (scale == 0)
            return QVariant(v);
        return QVariant(static_cast<double>(v) * std::pow(10.0, scale));
    };
    switch (type) {
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, p, sizeof v);
        return scale == 0 ? QVariant(static_cast<int>(v)) : scaled(v);
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, p, sizeof v);
        return scale == 0 ? QVariant(static_cast<int>(v)) : scaled(v);
    }
    case SQL_INT64: {
        ISC_INT64 v;
        std::memcpy(&v, p, sizeof v);
        return scaled(v);
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, p, sizeof v);
        return QVariant(static_cast<double>(v));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return QVariant(v);
    }
    case SQL_VARYING: {
        unsigned short len;
        std::memcpy(&len, p, sizeof len);
        const char *text = reinterpret_cast<const char *>(p + sizeof len);
        if (meta->getCharSet(&status, i) == kCharsetOctets)
            return QVariant(QByteArray(text, len));
        return QVariant(QString::fromUtf8(text, len));
    }
    case SQL_TEXT: {
        const unsigned len = meta->getLength(&status, i);
        const char *text = reinterpret_cast<const char *>(p);
        if (meta->getCharSet(&status, i) == kCharsetOctets)
            return QVariant(QByteArray(text, static_cast<int>(len)));
        // CHAR columns come padded with blanks.
        QByteArray bytes(text, static_cast<int>(len));
        while (!bytes.isEmpty() && bytes.back() == ' ')
            bytes.chop(1);
        return QVariant(QString::fromUtf8(bytes));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE v;
        std::memcpy(&v, p, sizeof v);
        return QVariant(toDate(v));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME v;
        std::memcpy(&v, p, sizeof v);
        return QVariant(toTime(v));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, p, sizeof v);
        return QVariant(QDateTime(toDate(v.timestamp_date), toTime(v.timestamp_time)));
    }
    case SQL_BOOLEAN:
        return QVariant(*p != 0);
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        QByteArray bytes = readBlob(db, tra, &id);
        if (meta->getSubType(&status, i) == isc_blob_text)
            return QVariant(QString::fromUtf8(bytes));
        return QVariant(bytes);
    }
    default:
        throw DbError(QStringLiteral("Nicht unterstützter Datentyp %1 in Spalte %2")
                          .arg(type)
                          .arg(QString::fromUtf8(meta->getAlias(&status, i))));
    }
}

// The QMetaType that readField gives a column's values.
int columnMetaType(IMessageMetadata *meta, unsigned i)
{
    FbApi::Status status;
    const unsigned type = meta->getType(&status, i) & ~1u;
    const bool skaliert = meta->getScale(&status, i) != 0;
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG: return skaliert ? QMetaType::Double : QMetaType::Int;
    case SQL_INT64: return skaliert ? QMetaType::Double : QMetaType::LongLong;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return QMetaType::Double;
    case SQL_VARYING:
    case SQL_TEXT: return meta->getCharSet(&status, i) == kCharsetOctets ? QMetaType::QByteArray : QMetaType::QString;
    case SQL_TYPE_DATE: return QMetaType::QDate;
    case SQL_TYPE_TIME: return QMetaType::QTime;
    case SQL_TIMESTAMP: return QMetaType::QDateTime;
    case SQL_BOOLEAN: return QMetaType::Bool;
    case SQL_BLOB: return meta->getSubType(&status, i) == isc_blob_text ? QMetaType::QString : QMetaType::QByteArray;
    default: return QMetaType::UnknownType;
    }
}

QStringList columnNames(IMessageMetadata *meta)
{
    FbApi::Status status;
    QStringList names;
    const unsigned n = meta->getCount(&status);
    for (unsigned i = 0; i < n; ++i)
        names << QString::fromUtf8(meta->getAlias(&status, i));
    return names;
}

// The input message: types follow the bound values so the server converts
// them; NULLs and blobs keep the declared type.
struct InputMessage
{
    MetaPtr meta;
    std::vector<unsigned char> buffer;
};

InputMessage buildInput(Database &db, ITransaction *tra, IStatement *statement,
                        const std::vector<QString> &positions, const QHash<QString, QVariant> &values)
{
    FbApi::Status status;
    InputMessage msg;
    MetaPtr declared(statement->getInputMetadata(&status));
    const unsigned count = declared->getCount(&status);
    if (count == 0) {
        msg.meta = std::move(declared);
        return msg;
    }
    if (count != positions.size())
        throw DbError(QStringLiteral("Parameteranzahl passt nicht zur Anweisung."));

    std::vector<QVariant> bound(count);
    std::vector<QByteArray> texts(count);
    FbApi::Owned<IMetadataBuilder> builder(declared->getBuilder(&status));
    for (unsigned i = 0; i < count; ++i) {
        const auto it = values.constFind(positions[i]);
        const QVariant value = it == values.constEnd() ? QVariant() : it.value();
        bound[i] = value;
        const unsigned declaredType = declared->getType(&status, i) & ~1u;
        if (value.isNull() || declaredType == SQL_BLOB) {
            builder->setType(&status, i, declaredType | 1u);
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            builder->setType(&status, i, SQL_INT64 | 1u);
            builder->setLength(&status, i, sizeof(ISC_INT64));
            builder->setScale(&status, i, 0);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            builder->setType(&status, i, SQL_DOUBLE | 1u);
            builder->setLength(&status, i, sizeof(double));
            builder->setScale(&status, i, 0);
            break;
        case QMetaType::QDate:
            builder->setType(&status, i, SQL_TYPE_DATE | 1u);
            builder->setLength(&status, i, sizeof(ISC_DATE));
            break;
        case QMetaType::QDateTime:
            builder->setType(&status, i, SQL_TIMESTAMP | 1u);
            builder->setLength(&status, i, sizeof(ISC_TIMESTAMP));
            break;
        case QMetaType::QTime:
            builder->setType(&status, i, SQL_TYPE_TIME | 1u);
            builder->setLength(&status, i, sizeof(ISC_TIME));
            break;
        case QMetaType::QByteArray:
            texts[i] = value.toByteArray();
            builder->setType(&status, i, SQL_VARYING | 1u);
            builder->setCharSet(&status, i, kCharsetOctets);
            builder->setLength(&status, i, static_cast<unsigned>(std::max<qsizetype>(texts[i].size(), 1)));
            break;
        default:
            if (value.metaType() == QMetaType::fromType<BlobStrom>())
                throw DbError(QStringLiteral("Parameter %1 ist kein Blob.").arg(positions[i]));
            texts[i] = value.toString().toUtf8();
            if (texts[i].size() > 32000)
                throw DbError(QStringLiteral("Text zu lang für einen Parameter (%1 Bytes).").arg(texts[i].size()));
            builder->setType(&status, i, SQL_VARYING | 1u);
            builder->setCharSet(&status, i, kCharsetUtf8);
            builder->setLength(&status, i, static_cast<unsigned>(std::max<qsizetype>(texts[i].size(), 1)));
            break;
        }
    }
    msg.meta.reset(builder->getMetadata(&status));
    builder.reset();

    IMessageMetadata *meta = msg.meta.get();
    msg.buffer.assign(meta->getMessageLength(&status), 0);
    unsigned char *buf = msg.buffer.data();
    for (unsigned i = 0; i < count; ++i) {
        short *nullFlag = reinterpret_cast<short *>(buf + meta->getNullOffset(&status, i));
        unsigned char *p = buf + meta->getOffset(&status, i);
        const QVariant &value = bound[i];
        if (value.isNull()) {
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        const unsigned type = meta->getType(&status, i) & ~1u;
        switch (type) {
        case SQL_INT64: {
            ISC_INT64 v = value.toLongLong();
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case SQL_DOUBLE: {
            double v = value.toDouble();
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE v = fromDate(value.toDate());
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = value.toDateTime();
            ISC_TIMESTAMP v{fromDate(dt.date()), fromTime(dt.time())};
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME v = fromTime(value.toTime());
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case SQL_VARYING: {
            const unsigned short len = static_cast<unsigned short>(texts[i].size());
            std::memcpy(p, &len, sizeof len);
            std::memcpy(p + sizeof len, texts[i].constData(), len);
            break;
        }
        case SQL_BLOB: {
            if (value.metaType() == QMetaType::fromType<BlobStrom>()) {
                ISC_QUAD id = writeBlob(db, tra, value.value<BlobStrom>());
                std::memcpy(p, &id, sizeof id);
                break;
            }
            const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                              : value.toString().toUtf8();
            ISC_QUAD id = writeBlob(db, tra, bytes);
            std::memcpy(p, &id, sizeof id);
            break;
        }
        default: {
            // A declared type the value could not be mapped to: pass it as text.
            throw DbError(QStringLiteral("Parameter %1 hat einen nicht unterstützten Typ.").arg(positions[i]));
        }
        }
    }
    return msg;
}

DataSet fetchAll(Database &db, ITransaction *tra, FbApi::Owned<IResultSet> cursor, IMessageMetadata *out)
{
    FbApi::Status status;
    QStringList names = columnNames(out);
    const unsigned count = out->getCount(&status);
    std::vector<unsigned char> buffer(out->getMessageLength(&status));
    std::vector<DataSet::Row> rows;
    while (cursor->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK) {
        DataSet::Row row;
        row.reserve(count);
        for (unsigned i = 0; i < count; ++i)
            row.push_back(readField(db, tra, out, i, buffer.data()));
        rows.push_back(std::move(row));
        db.watchdog().progress();
    }
    cursor->close(&status);
    cursor.forget();
    std::vector<int> types;
    for (unsigned i = 0; i < count; ++i)
        types.push_back(columnMetaType(out, i));
    DataSet result(std::move(names), std::move(rows));
    result.setColumnTypes(std::move(types));
    return result;
}

} // namespace

SqlQuery::SqlQuery(Database &db, const QString &sql) : m_db(&db)
{
    if (!sql.isEmpty())
        m_lines << sql;
    m_db->registerQuery(this);
}

Database &SqlQuery::db() const
{
    if (!m_db)
        throw DbError(QStringLiteral("Keine Verbindung zur Datenbank."));
    return *m_db;
}

void SqlQuery::databaseDestroyed()
{
    releaseStatement();
    m_db = nullptr;
}

SqlQuery::~SqlQuery()
{
    releaseStatement();
    if (m_db)
        m_db->unregisterQuery(this);
}

void SqlQuery::setSql(const QString &sql)
{
    clearSql();
    m_lines << sql;
}

void SqlQuery::addLine(const QString &line)
{
    releaseStatement();
    m_lines << line;
    m_parsed = false;
}

void SqlQuery::clearSql()
{
    releaseStatement();
    m_lines.clear();
    m_parsed = false;
}

void SqlQuery::parse() const
{
    if (m_parsed)
        return;
    const QString text = sql();
    QString out;
    out.reserve(text.size());
    m_positions.clear();
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n;) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Literals and quoted names pass through untouched.
            int j = i + 1;
            while (j < n) {
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += text.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            int j = text.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            out += text.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            int j = text.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += text.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentChar(text[i + 1])) {
            int j = i + 1;
            while (j < n && isIdentChar(text[j]))
                ++j;
            m_positions.push_back(text.mid(i + 1, j - i - 1).toUpper());
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    m_parsedSql = out.toUtf8();
    m_parsed = true;
}

QStringList SqlQuery::paramNames() const
{
    parse();
    QStringList names;
    for (const QString &name : m_positions)
        if (!names.contains(name))
            names << name;
    return names;
}

void SqlQuery::ensurePrepared(ITransaction *tra)
{
    if (m_statement)
        return;
    parse();
    FbApi::Status status;
    m_statement = db().attachment()->prepare(&status, tra, static_cast<unsigned>(m_parsedSql.size()),
                                             m_parsedSql.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
}

void SqlQuery::prepare()
{
    if (m_statement)
        return;
    try {
        db().run([&](ITransaction *tra) { ensurePrepared(tra); });
    } catch (const FbException &e) {
        throw FbApi::toDbError(e);
    }
}

void SqlQuery::setParam(const QString &name, const QVariant &value)
{
    m_values.insert(name.toUpper(), value);
}

QVariant SqlQuery::param(const QString &name) const
{
    return m_values.value(name.toUpper());
}

void SqlQuery::clearParams()
{
    m_values.clear();
}

bool SqlQuery::nurLesend() const
{
    if (!m_statement)
        return false;
    try {
        FbApi::Status status;
        if (m_statement->getType(&status) != isc_info_sql_stmt_select)
            return false;
    } catch (const FbException &) {
        return false;
    }
    // Drawing a key writes; a row lock needs a transaction that may write.
    const QByteArray text = m_parsedSql.toUpper();
    return !text.contains("GEN_ID") && !text.contains("NEXT VALUE") && !text.contains("WITH LOCK");
}

DataSet SqlQuery::open()
{
    DataSet result;
    try {
        db().run([&](ITransaction *tra) {
            ensurePrepared(tra);
            FbApi::Status status;
            InputMessage in = buildInput(db(), tra, m_statement, m_positions, m_values);
            MetaPtr out(m_statement->getOutputMetadata(&status));
            FbApi::Owned<IResultSet> cursor(m_statement->openCursor(
                &status, tra, in.meta.get(), in.buffer.empty() ? nullptr : in.buffer.data(), out.get(), 0));
            result = fetchAll(db(), tra, std::move(cursor), out.get());
        }, nurLesend());
    } catch (const FbException &e) {
        throw FbApi::toDbError(e);
    }
    return result;
}

void SqlQuery::forEachRow(const std::function<void(const DataSet::Row &)> &callback)
{
    try {
        db().run([&](ITransaction *tra) {
            ensurePrepared(tra);
            FbApi::Status status;
            InputMessage in = buildInput(db(), tra, m_statement, m_positions, m_values);
            MetaPtr out(m_statement->getOutputMetadata(&status));
            FbApi::Owned<IResultSet> cursor(m_statement->openCursor(
                &status, tra, in.meta.get(), in.buffer.empty() ? nullptr : in.buffer.data(), out.get(), 0));
            const unsigned count = out->getCount(&status);
            std::vector<unsigned char> buffer(out->getMessageLength(&status));
            DataSet::Row row(count);
            while (cursor->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK) {
                for (unsigned i = 0; i < count; ++i)
                    row[i] = readField(db(), tra, out.get(), i, buffer.data());
                db().watchdog().progress();
                const OperationWatchdog::Pause callerWork(db().watchdog());
                callback(row);
            }
            cursor->close(&status);
            cursor.forget();
        }, nurLesend());
    } catch (const FbException &e) {
        throw FbApi::toDbError(e);
    }
}

bool SqlQuery::blobStroemen(const std::function<bool(const char *daten, qint64 laenge)> &segment)
{
    bool gefunden = false;
    try {
        db().run([&](ITransaction *tra) {
            ensurePrepared(tra);
            FbApi::Status status;
            InputMessage in = buildInput(db(), tra, m_statement, m_positions, m_values);
            MetaPtr out(m_statement->getOutputMetadata(&status));
            if (out->getCount(&status) < 1 || (out->getType(&status, 0) & ~1u) != SQL_BLOB)
                throw DbError(QStringLiteral("Die erste Spalte der Abfrage ist kein Blob."));
            FbApi::Owned<IResultSet> cursor(m_statement->openCursor(
                &status, tra, in.meta.get(), in.buffer.empty() ? nullptr : in.buffer.data(), out.get(), 0));
            std::vector<unsigned char> buffer(out->getMessageLength(&status));
            if (cursor->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK
                && !*reinterpret_cast<const short *>(buffer.data() + out->getNullOffset(&status, 0))) {
                gefunden = true;
                ISC_QUAD id;
                std::memcpy(&id, buffer.data() + out->getOffset(&status, 0), sizeof id);
                FbApi::Owned<IBlob> blob(db().attachment()->openBlob(&status, tra, &id, 0, nullptr));
                std::vector<char> stueck(kBlobSegment);
                for (;;) {
                    unsigned laenge = 0;
                    const int rc = blob->getSegment(&status, kBlobSegment, stueck.data(), &laenge);
                    if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT)
                        break;
                    db().watchdog().progress();
                    const OperationWatchdog::Pause callerWork(db().watchdog());
                    if (!segment(stueck.data(), laenge))
                        throw DbError(QStringLiteral("Das Lesen des Objekts wurde abgebrochen."));
                }
                blob->close(&status);
                blob.forget();
            }
            cursor->close(&status);
            cursor.forget();
        }, nurLesend());
    } catch (const FbException &e) {
        throw FbApi::toDbError(e);
    }
    return gefunden;
}

int SqlQuery::execute()
{
    int affected = 0;
    try {
        db().run([&](ITransaction *tra) {
            ensurePrepared(tra);
            FbApi::Status status;
            InputMessage in = buildInput(db(), tra, m_statement, m_positions, m_values);
            m_statement->execute(&status, tra, in.meta.get(), in.buffer.empty() ? nullptr : in.buffer.data(),
                                 nullptr, nullptr);
            affected = static_cast<int>(m_statement->getAffectedRecords(&status));
        });
    } catch (const FbException &e) {
        throw FbApi::toDbError(e);
    }
    return affected;
}

DataSet SqlQuery::executeProcedure()
{
    DataSet result;
    try {
        db().run([&](ITransaction *tra) {
            ensurePrepared(tra);
            FbApi::Status status;
            InputMessage in = buildInput(db(), tra, m_statement, m_positions, m_values);
            MetaPtr out(m_statement->getOutputMetadata(&status));
            std::vector<unsigned char> buffer(out->getMessageLength(&status));
            m_statement->execute(&status, tra, in.meta.get(), in.buffer.empty() ? nullptr : in.buffer.data(),
                                 out.get(), buffer.data());
            DataSet::Row row;
            const unsigned count = out->getCount(&status);
            for (unsigned i = 0; i < count; ++i)
                row.push_back(readField(db(), tra, out.get(), i, buffer.data()));
            std::vector<DataSet::Row> rows;
            rows.push_back(std::move(row));
            result = DataSet(columnNames(out.get()), std::move(rows));
        });
    } catch (const FbException &e) {
        throw FbApi::toDbError(e);
    }
    return result;
}

void SqlQuery::releaseStatement()
{
    if (!m_statement)
        return;
    IStatement *statement = m_statement;
    m_statement = nullptr;
    // A statement lives only as long as its attachment, so m_db is set.
    const OperationWatchdog::Guard guard(m_db->watchdog());
    FbApi::Owned<IStatement> owned(statement);
    try {
        FbApi::Status status;
        owned->free(&status);
        owned.forget();
    } catch (const FbException &) {
        // A broken connection cannot free it; the owner drops the handle.
    }
}
