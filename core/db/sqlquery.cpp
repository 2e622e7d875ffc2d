/*
 * Runs SQL with named parameters against a Firebird attachment through the OO API, converting
 * between Qt values and Firebird message buffers. parse rewrites each :name to a positional marker
 * once per text and keeps values bound by name across changes of the text. The statement is
 * prepared lazily inside a transaction handed out by db().run. input then builds or reuses the
 * input message from the bound values, writing blob parameters in that same transaction; the
 * result methods read rows through columnsOf and readField. Any FbException on these paths leaves
 * as a DbError, and the Database is told of each query so the statement is freed before the
 * attachment goes.
 */
#include "core/db/sqlquery.h"

#include "core/db/database.h"
#include "core/db/fbapi.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Firebird;

namespace {

constexpr unsigned kCharsetUtf8 = 4;
constexpr unsigned kCharsetOctets = 1;
constexpr int kJulianOffset = 2400001; // ISC_DATE 0 is 17 November 1858
// Texts longer than this are refused by input; the limit also keeps every length within the
// unsigned short prefix of a VARYING value.
constexpr unsigned kMaxText = 32000;    // bytes of a text parameter

using MetaPtr = FbApi::Owned<IMessageMetadata>;

// Characters that may continue a :name parameter; the parse loop stops the name at the first other
// character.
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

QDate toDate(ISC_DATE d)
{
    // Firebird stores a date as days since its base day, so adding the offset gives the Julian
    // day; fromDate subtracts it again.
    return QDate::fromJulianDay(static_cast<qint64>(d) + kJulianOffset);
}

ISC_DATE fromDate(const QDate &d)
{
    return static_cast<ISC_DATE>(d.toJulianDay() - kJulianOffset);
}

QTime toTime(ISC_TIME t)
{
    // ISC_TIME counts ten-thousandths of a second, so dividing by 10 gives milliseconds: 10000
    // (one second) becomes 1000 ms. fromTime multiplies back, so finer parts of a time are lost.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10));
}

ISC_TIME fromTime(const QTime &t)
{
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10;
}

// Reads a whole blob in the transaction that fetched its id; the id is only valid there.
QByteArray readBlob(Database &db, ITransaction *tra, ISC_QUAD *id)
{
    FbApi::Status status;
    FbApi::Owned<IBlob> blob(db.attachment()->openBlob(&status, tra, id, 0, nullptr));
    QByteArray bytes;
    char buffer[32768];
    for (;;) {
        unsigned length = 0;
        const int rc = blob->getSegment(&status, sizeof buffer, buffer, &length);
        // RESULT_SEGMENT means the segment was larger than the buffer and more follows, so it is
        // appended like a full one; any other code ends the loop.
        if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT)
            break;
        bytes.append(buffer, static_cast<int>(length));
        // Each chunk reports progress to the watchdog, so a large blob does not look like a
        // stalled operation.
        db.watchdog().progress();
    }
    blob->close(&status);
    // A successful close releases the interface, so the owner must not release it a second time.
    blob.forget();
    return bytes;
}

constexpr int kBlobSegment = 32768;

ISC_QUAD writeBlob(Database &db, ITransaction *tra, const QByteArray &bytes)
{
    FbApi::Status status;
    ISC_QUAD id{};
    FbApi::Owned<IBlob> blob(db.attachment()->createBlob(&status, tra, &id, 0, nullptr));
    // Sends the bytes in pieces of kBlobSegment; 70000 bytes go as 32768, 32768 and 4464. An empty
    // array writes no segment and yields an empty blob.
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
    // Checked before createBlob, so an unreadable source leaves no blob behind.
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
            // A negative read is an error of the device; zero marks its end.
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
            // The Pause is held only while the caller's progress callback runs; returning false
            // from that callback aborts the write with a DbError.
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
            // cancel discards the blob on the server; its own failure is swallowed so the original
            // exception is what propagates.
            blob->cancel(&verwerfen);
            blob.forget();
        } catch (const FbException &) {
        }
        throw;
    }
    return id;
}

// Where and how one output column lies in the message, read once per cursor
// (each metadata call costs a status object of its own).
struct Column
{
    // Kept with the nullable bit cleared, so it compares directly with the SQL_* constants.
    unsigned type = 0;
    int scale = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    int subType = 0;
    QByteArray alias;
};

std::vector<Column> columnsOf(IMessageMetadata *meta)
{
    FbApi::Status status;
    const unsigned count = meta->getCount(&status);
    std::vector<Column> columns(count);
    for (unsigned i = 0; i < count; ++i) {
        Column &c = columns[i];
        // Firebird marks a nullable column by setting the lowest bit of its type; masking it off
        // gives the base type.
        c.type = meta->getType(&status, i) & ~1u;
        c.scale = meta->getScale(&status, i);
        c.offset = meta->getOffset(&status, i);
        c.nullOffset = meta->getNullOffset(&status, i);
        c.length = meta->getLength(&status, i);
        c.charSet = meta->getCharSet(&status, i);
        c.subType = meta->getSubType(&status, i);
        c.alias = meta->getAlias(&status, i);
    }
    return columns;
}

QVariant readField(Database &db, ITransaction *tra, const Column &c, const unsigned char *buffer)
{
    // The null indicator sits at its own offset; any non-zero value means NULL, whatever the
    // column's type.
    if (*reinterpret_cast<const short *>(buffer + c.nullOffset))
        return QVariant();
    const unsigned char *p = buffer + c.offset;
    const int scale = c.scale;
    // A scaled integer becomes a double: SQL_LONG 12345 with scale -2 gives 123.45. With scale 0
    // the value stays an integer of its own size.
    auto scaled = [scale](qint64 v) -> QVariant {
        if (scale == 0)
            return QVariant(v);
        return QVariant(static_cast<double>(v) * std::pow(10.0, scale));
    };
    switch (c.type) {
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
        // Always through scaled, so an unscaled BIGINT comes back as a 64-bit integer rather than
        // an int.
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
        // A VARYING value is a two-byte length followed by that many bytes; only those bytes are
        // read, whatever the declared length.
        std::memcpy(&len, p, sizeof len);
        const char *text = reinterpret_cast<const char *>(p + sizeof len);
        // OCTETS columns hold raw bytes and are returned as QByteArray; every other character set
        // is read as UTF-8.
        if (c.charSet == kCharsetOctets)
            return QVariant(QByteArray(text, len));
        return QVariant(QString::fromUtf8(text, len));
    }
    case SQL_TEXT: {
        const char *text = reinterpret_cast<const char *>(p);
        if (c.charSet == kCharsetOctets)
            return QVariant(QByteArray(text, static_cast<int>(c.length)));
        // CHAR columns come padded with blanks.
        qsizetype len = c.length;
        // Only trailing blanks go, so a CHAR(5) holding "ab" comes back as "ab". Leading blanks
        // and OCTETS bytes are kept.
        while (len > 0 && text[len - 1] == ' ')
            --len;
        return QVariant(QString::fromUtf8(text, len));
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
        // SQL_BOOLEAN is one byte; any non-zero value reads as true.
        return QVariant(*p != 0);
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        QByteArray bytes = readBlob(db, tra, &id);
        // Text blobs become QString, all other subtypes QByteArray, matching columnMetaType.
        if (c.subType == isc_blob_text)
            return QVariant(QString::fromUtf8(bytes));
        return QVariant(bytes);
    }
    default:
        // Reached for types without a case here, such as newer numeric or time-zone types; the
        // column's alias names the culprit.
        throw DbError(QStringLiteral("Nicht unterstützter Datentyp %1 in Spalte %2")
                          .arg(c.type)
                          .arg(QString::fromUtf8(c.alias)));
    }
}

// The QMetaType that readField gives a column's values.
int columnMetaType(const Column &c)
{
    // Must stay in step with readField, since fetchAll publishes these types even when there are
    // no rows to look at.
    const bool skaliert = c.scale != 0;
    switch (c.type) {
    case SQL_SHORT:
    case SQL_LONG: return skaliert ? QMetaType::Double : QMetaType::Int;
    case SQL_INT64: return skaliert ? QMetaType::Double : QMetaType::LongLong;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return QMetaType::Double;
    case SQL_VARYING:
    case SQL_TEXT: return c.charSet == kCharsetOctets ? QMetaType::QByteArray : QMetaType::QString;
    case SQL_TYPE_DATE: return QMetaType::QDate;
    case SQL_TYPE_TIME: return QMetaType::QTime;
    case SQL_TIMESTAMP: return QMetaType::QDateTime;
    case SQL_BOOLEAN: return QMetaType::Bool;
    case SQL_BLOB: return c.subType == isc_blob_text ? QMetaType::QString : QMetaType::QByteArray;
    default: return QMetaType::UnknownType;
    }
}

QStringList columnNames(const std::vector<Column> &columns)
{
    QStringList names;
    for (const Column &c : columns)
        names << QString::fromUtf8(c.alias);
    return names;
}

// How a value travels in the input message. Types follow the bound values so
// the server converts them; NULLs and blobs keep the declared type.
enum class Kind : unsigned char { Any, Declared, Int64, Double, Date, Timestamp, Time, Octets, Utf8 };

// Room for a text in the message: a little more than it needs, so that the
// next row's text of about the same length fits the same message.
unsigned textRoom(qsizetype bytes)
{
    // Doubles from 32 until the text fits, capped at kMaxText unless the text is longer: 100 bytes
    // get 128, 20000 bytes get 32000, an empty text gets 32.
    unsigned room = 32;
    while (room < bytes)
        room *= 2;
    return std::min<unsigned>(room, std::max<unsigned>(kMaxText, static_cast<unsigned>(bytes)));
}

DataSet fetchAll(Database &db, ITransaction *tra, FbApi::Owned<IResultSet> cursor, IMessageMetadata *out)
{
    FbApi::Status status;
    // The column layout is read once, before the fetch loop, and reused for every row.
    const std::vector<Column> columns = columnsOf(out);
    QStringList names = columnNames(columns);
    std::vector<unsigned char> buffer(out->getMessageLength(&status));
    std::vector<DataSet::Row> rows;
    // Rows are read while fetchNext returns RESULT_OK; the end of the cursor gives another code
    // and ends the loop.
    while (cursor->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK) {
        DataSet::Row row;
        row.reserve(columns.size());
        for (const Column &c : columns)
            row.push_back(readField(db, tra, c, buffer.data()));
        rows.push_back(std::move(row));
        db.watchdog().progress();
    }
    cursor->close(&status);
    cursor.forget();
    // Column types come from metadata, not from the values, so NULLs and empty results still
    // report a type.
    std::vector<int> types;
    for (const Column &c : columns)
        types.push_back(columnMetaType(c));
    DataSet result(std::move(names), std::move(rows));
    result.setColumnTypes(std::move(types));
    return result;
}

} // namespace

// The input message of the prepared statement, kept between runs: rebuilt
// only when a value's type changes or a text outgrows its room.
struct SqlQuery::Input
{
    // The declared input metadata is read once per prepared statement; releaseStatement drops the
    // whole Input with it.
    bool known = false;              // declared parameters read
    MetaPtr declared;
    std::vector<unsigned> declaredTypes;
    MetaPtr meta;                    // the message built (none: not yet)
    // Never Any once built: a NULL position takes its previous kind or the declared type.
    std::vector<Kind> kinds;         // per position, as built
    std::vector<unsigned> room;      // per position: bytes a text may take
    std::vector<unsigned> offsets;
    std::vector<unsigned> nullOffsets;
    std::vector<unsigned char> buffer;
    // Per run: what each value needs.
    std::vector<Kind> wanted;
    std::vector<QByteArray> texts;

    // Before any message is built, the server's declared metadata is used; with no parameters both
    // are empty and data() gives null.
    IMessageMetadata *message() const { return meta ? meta.get() : declared.get(); }
    unsigned char *data() { return buffer.empty() ? nullptr : buffer.data(); }
};

SqlQuery::SqlQuery(Database &db, const QString &sql) : m_db(&db)
{
    if (!sql.isEmpty())
        m_lines << sql;
    // Registration lets the database call databaseDestroyed before it goes, so m_db never dangles.
    m_db->registerQuery(this);
}

Database &SqlQuery::db() const
{
    // After databaseDestroyed every operation fails here, instead of reaching a freed attachment.
    if (!m_db)
        throw DbError(QStringLiteral("Keine Verbindung zur Datenbank."));
    return *m_db;
}

void SqlQuery::databaseDestroyed()
{
    // The statement is freed while the attachment is still alive, and only then is m_db cleared.
    releaseStatement();
    m_db = nullptr;
}

SqlQuery::~SqlQuery()
{
    releaseStatement();
    // Not set after databaseDestroyed, so the query does not touch a database that is gone.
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
    // Every change to the text drops the prepared statement and its input message, which were made
    // for the old text.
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
    // Parsing runs once per text; the changes to the text clear m_parsed, and every parameter
    // accessor calls this first.
    if (m_parsed)
        return;
    const QString text = sql();
    QString out;
    out.reserve(text.size());
    m_positions.clear();
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n;) {
        const QChar c = text[i];
        // Inside quotes a doubled quote stands for one and does not end the span, so 'it''s :x'
        // passes through unchanged and :x is no parameter there.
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
            // A name used twice gives two positions: ":ID = :id" gives positions ID and ID but one
            // slot, so both markers take the same value.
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

    // Values bound so far stay bound under their names.
    QHash<QString, QVariant> values = std::move(m_others);
    m_others.clear();
    for (qsizetype i = 0; i < m_names.size(); ++i)
        values.insert(m_names[i], std::move(m_slots[size_t(i)]));
    m_names.clear();
    m_slotOf.clear();
    for (const QString &name : m_positions) {
        // Slots are numbered by first appearance: ":b, :a, :b" gives names B and A and slot order
        // 0, 1, 0.
        qsizetype slot = m_names.indexOf(name);
        if (slot < 0) {
            slot = m_names.size();
            m_names << name;
        }
        m_slotOf.push_back(int(slot));
    }
    m_slots.assign(size_t(m_names.size()), QVariant());
    for (auto it = values.begin(); it != values.end(); ++it) {
        const qsizetype slot = m_names.indexOf(it.key());
        if (slot >= 0)
            m_slots[size_t(slot)] = std::move(it.value());
        else
            m_others.insert(it.key(), std::move(it.value()));
    }
}

QStringList SqlQuery::paramNames() const
{
    parse();
    return m_names;
}

void SqlQuery::ensurePrepared(ITransaction *tra)
{
    if (m_statement)
        return;
    parse();
    FbApi::Status status;
    // Prepared in dialect 3 with PREPARE_PREFETCH_METADATA, so the metadata calls that follow need
    // no further round trip.
    m_statement = db().attachment()->prepare(&status, tra, static_cast<unsigned>(m_parsedSql.size()),
                                             m_parsedSql.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
}

void SqlQuery::prepare()
{
    if (m_statement)
        return;
    try {
        // Preparing needs a transaction, so it runs inside one from db().run.
        db().run([&](ITransaction *tra) { ensurePrepared(tra); });
    } catch (const FbException &e) {
        throw FbApi::toDbError(e);
    }
}

void SqlQuery::setParam(const QString &name, const QVariant &value)
{
    // Names are kept upper-cased, so "id" and "ID" are the same parameter; a name the text does
    // not use goes to m_others and is picked up by a later parse.
    const QString key = name.toUpper();
    const int slot = paramIndex(key);
    if (slot >= 0)
        m_slots[size_t(slot)] = value;
    else
        m_others.insert(key, value);
}

void SqlQuery::setParam(int index, const QVariant &value)
{
    parse();
    // The index is a slot number in order of first appearance, not a marker position; a repeated
    // name counts once.
    if (index < 0 || size_t(index) >= m_slots.size())
        throw DbError(QStringLiteral("Die Anweisung hat keinen Parameter Nr. %1.").arg(index));
    m_slots[size_t(index)] = value;
}

int SqlQuery::paramIndex(const QString &name) const
{
    parse();
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant SqlQuery::param(const QString &name) const
{
    const int slot = paramIndex(name);
    return slot >= 0 ? m_slots[size_t(slot)] : m_others.value(name.toUpper());
}

void SqlQuery::clearParams()
{
    parse();
    std::fill(m_slots.begin(), m_slots.end(), QVariant());
    m_others.clear();
}

SqlQuery::Input &SqlQuery::input(ITransaction *tra)
{
    FbApi::Status status;
    if (!m_input)
        m_input = std::make_unique<Input>();
    Input &in = *m_input;
    if (!in.known) {
        in.declared.reset(m_statement->getInputMetadata(&status));
        const unsigned count = in.declared->getCount(&status);
        // The server's count must equal the markers found by parse. A mismatch means the parse and
        // the server disagree on what is a parameter.
        if (count != 0 && count != m_positions.size())
            throw DbError(QStringLiteral("Parameteranzahl passt nicht zur Anweisung."));
        in.declaredTypes.resize(count);
        for (unsigned i = 0; i < count; ++i)
            in.declaredTypes[i] = in.declared->getType(&status, i) & ~1u;
        in.known = true;
    }
    const size_t count = in.declaredTypes.size();
    if (count == 0)
        return in;

    // What every value needs; whether the message built last time holds it.
    in.wanted.resize(count);
    in.texts.resize(count);
    // A message from an earlier run is kept if each value still fits it; with none yet built it
    // must be built.
    bool fits = static_cast<bool>(in.meta);
    for (size_t i = 0; i < count; ++i) {
        const QVariant &value = m_slots[size_t(m_slotOf[i])];
        Kind kind;
        if (value.isNull())
            kind = Kind::Any;
        else if (in.declaredTypes[i] == SQL_BLOB)
            kind = Kind::Declared;
        else {
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            // Bool goes as 0 or 1 in an integer; the server converts it to the column's type.
            case QMetaType::Bool: kind = Kind::Int64; break;
            case QMetaType::Double:
            case QMetaType::Float: kind = Kind::Double; break;
            case QMetaType::QDate: kind = Kind::Date; break;
            case QMetaType::QDateTime: kind = Kind::Timestamp; break;
            case QMetaType::QTime: kind = Kind::Time; break;
            case QMetaType::QByteArray:
                kind = Kind::Octets;
                in.texts[i] = value.toByteArray();
                break;
            default:
                // A BlobStrom only makes sense for a blob column; anywhere else it is refused
                // rather than turned into text.
                if (value.metaType() == QMetaType::fromType<BlobStrom>())
                    throw DbError(QStringLiteral("Parameter %1 ist kein Blob.").arg(m_positions[i]));
                kind = Kind::Utf8;
                in.texts[i] = value.toString().toUtf8();
                if (in.texts[i].size() > qsizetype(kMaxText))
                    throw DbError(QStringLiteral("Text zu lang für einen Parameter (%1 Bytes).").arg(in.texts[i].size()));
                break;
            }
        }
        in.wanted[i] = kind;
        // A rebuild is needed when a non-NULL value changes kind or a text outgrows its room; a
        // shorter text reuses the message.
        if (fits && kind != Kind::Any
            && (kind != in.kinds[i]
                || ((kind == Kind::Octets || kind == Kind::Utf8) && in.texts[i].size() > qsizetype(in.room[i]))))
            fits = false;
    }

    if (!fits) {
        // A NULL travels in whatever type the position had; a position that
        // never had a value keeps the declared one.
        const bool hadMessage = static_cast<bool>(in.meta);
        in.kinds.resize(count, Kind::Declared);
        in.room.resize(count, 0);
        FbApi::Owned<IMetadataBuilder> builder(in.declared->getBuilder(&status));
        for (size_t i = 0; i < count; ++i) {
            const unsigned pos = static_cast<unsigned>(i);
            Kind kind = in.wanted[i];
            if (kind == Kind::Any)
                kind = hadMessage ? in.kinds[i] : Kind::Declared;
            if (kind == Kind::Octets || kind == Kind::Utf8) {
                // Room never shrinks for a position that keeps a text kind: with room 64, a text
                // of 100 bytes gets textRoom(100) = 128, and a later 40-byte text still fits.
                const unsigned needed = static_cast<unsigned>(in.wanted[i] == kind ? in.texts[i].size() : 0);
                in.room[i] = textRoom(std::max(needed, in.kinds[i] == kind ? in.room[i] : 0u));
            }
            in.kinds[i] = kind;
            switch (kind) {
            case Kind::Any:
            case Kind::Declared:
                // Setting the low bit marks the parameter as nullable, so a null indicator is sent
                // with it.
                builder->setType(&status, pos, in.declaredTypes[i] | 1u);
                break;
            case Kind::Int64:
                builder->setType(&status, pos, SQL_INT64 | 1u);
                builder->setLength(&status, pos, sizeof(ISC_INT64));
                builder->setScale(&status, pos, 0);
                break;
            case Kind::Double:
                builder->setType(&status, pos, SQL_DOUBLE | 1u);
                builder->setLength(&status, pos, sizeof(double));
                builder->setScale(&status, pos, 0);
                break;
            case Kind::Date:
                builder->setType(&status, pos, SQL_TYPE_DATE | 1u);
                builder->setLength(&status, pos, sizeof(ISC_DATE));
                break;
            case Kind::Timestamp:
                builder->setType(&status, pos, SQL_TIMESTAMP | 1u);
                builder->setLength(&status, pos, sizeof(ISC_TIMESTAMP));
                break;
            case Kind::Time:
                builder->setType(&status, pos, SQL_TYPE_TIME | 1u);
                builder->setLength(&status, pos, sizeof(ISC_TIME));
                break;
            case Kind::Octets:
            case Kind::Utf8:
                builder->setType(&status, pos, SQL_VARYING | 1u);
                builder->setCharSet(&status, pos, kind == Kind::Octets ? kCharsetOctets : kCharsetUtf8);
                builder->setLength(&status, pos, in.room[i]);
                break;
            }
        }
        in.meta.reset(builder->getMetadata(&status));
        builder.reset();
        // The buffer is zeroed and its offsets read once per build; later runs only overwrite
        // values.
        in.buffer.assign(in.meta->getMessageLength(&status), 0);
        in.offsets.resize(count);
        in.nullOffsets.resize(count);
        for (size_t i = 0; i < count; ++i) {
            in.offsets[i] = in.meta->getOffset(&status, static_cast<unsigned>(i));
            in.nullOffsets[i] = in.meta->getNullOffset(&status, static_cast<unsigned>(i));
        }
    }

    unsigned char *buf = in.buffer.data();
    for (size_t i = 0; i < count; ++i) {
        short *nullFlag = reinterpret_cast<short *>(buf + in.nullOffsets[i]);
        unsigned char *p = buf + in.offsets[i];
        const QVariant &value = m_slots[size_t(m_slotOf[i])];
        if (in.wanted[i] == Kind::Any) {
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        switch (in.kinds[i]) {
        case Kind::Int64: {
            ISC_INT64 v = value.toLongLong();
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case Kind::Double: {
            double v = value.toDouble();
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case Kind::Date: {
            ISC_DATE v = fromDate(value.toDate());
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case Kind::Timestamp: {
            const QDateTime dt = value.toDateTime();
            ISC_TIMESTAMP v{fromDate(dt.date()), fromTime(dt.time())};
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case Kind::Time: {
            ISC_TIME v = fromTime(value.toTime());
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case Kind::Octets:
        case Kind::Utf8: {
            // Fits the two-byte prefix because longer texts were refused above, and room was sized
            // to hold len bytes.
            const unsigned short len = static_cast<unsigned short>(in.texts[i].size());
            std::memcpy(p, &len, sizeof len);
            std::memcpy(p + sizeof len, in.texts[i].constData(), len);
            break;
        }
        case Kind::Any:
        case Kind::Declared: {
            // A position of declared kind here is always a blob position, so any other declared
            // type is refused.
            if (in.declaredTypes[i] != SQL_BLOB)
                throw DbError(QStringLiteral("Parameter %1 hat einen nicht unterstützten Typ.").arg(m_positions[i]));
            ISC_QUAD id;
            if (value.metaType() == QMetaType::fromType<BlobStrom>()) {
                // Each run writes a new blob in the run's transaction, before the statement uses
                // its id.
                id = writeBlob(db(), tra, value.value<BlobStrom>());
            } else {
                // Values other than QByteArray are written as their UTF-8 text.
                const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                                  : value.toString().toUtf8();
                id = writeBlob(db(), tra, bytes);
            }
            std::memcpy(p, &id, sizeof id);
            break;
        }
        }
    }
    return in;
}

bool SqlQuery::nurLesend() const
{
    // Before preparing there is nothing to inspect, so the answer is false.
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
    // The check is on the parsed text, so these words also match inside literals and comments;
    // such a query is simply treated as writing. The result is the second argument each reading
    // method passes to db().run.
    return !text.contains("GEN_ID") && !text.contains("NEXT VALUE") && !text.contains("WITH LOCK");
}

DataSet SqlQuery::open()
{
    DataSet result;
    try {
        // Preparing, binding, fetching and reading blob columns all happen inside one transaction
        // from db().run.
        db().run([&](ITransaction *tra) {
            ensurePrepared(tra);
            FbApi::Status status;
            // Built before the cursor opens, because blob parameters must already be written in
            // this transaction.
            Input &in = input(tra);
            MetaPtr out(m_statement->getOutputMetadata(&status));
            FbApi::Owned<IResultSet> cursor(m_statement->openCursor(
                &status, tra, in.message(), in.data(), out.get(), 0));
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
            Input &in = input(tra);
            MetaPtr out(m_statement->getOutputMetadata(&status));
            FbApi::Owned<IResultSet> cursor(m_statement->openCursor(
                &status, tra, in.message(), in.data(), out.get(), 0));
            const std::vector<Column> columns = columnsOf(out.get());
            std::vector<unsigned char> buffer(out->getMessageLength(&status));
            // One row buffer is reused for every fetch, so the callback must copy what it keeps.
            DataSet::Row row(columns.size());
            while (cursor->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK) {
                for (size_t i = 0; i < columns.size(); ++i)
                    row[i] = readField(db(), tra, columns[i], buffer.data());
                db().watchdog().progress();
                // The Pause covers only the caller's callback; fetching before it still reports
                // progress.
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
            Input &in = input(tra);
            MetaPtr out(m_statement->getOutputMetadata(&status));
            // Only the first column of the first row is streamed; any other rows and columns are
            // ignored.
            if (out->getCount(&status) < 1 || (out->getType(&status, 0) & ~1u) != SQL_BLOB)
                throw DbError(QStringLiteral("Die erste Spalte der Abfrage ist kein Blob."));
            FbApi::Owned<IResultSet> cursor(m_statement->openCursor(
                &status, tra, in.message(), in.data(), out.get(), 0));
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
                    // Returning false stops the read with a DbError, so the transaction is not
                    // ended as done.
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
            Input &in = input(tra);
            m_statement->execute(&status, tra, in.message(), in.data(),
                                 nullptr, nullptr);
            // The count from the server is narrowed to int; with no rows touched it is 0.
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
            Input &in = input(tra);
            MetaPtr out(m_statement->getOutputMetadata(&status));
            std::vector<unsigned char> buffer(out->getMessageLength(&status));
            // Execution fills the output message directly, giving exactly one row, as EXECUTE
            // PROCEDURE returns; no column types are set on this result.
            m_statement->execute(&status, tra, in.message(), in.data(),
                                 out.get(), buffer.data());
            DataSet::Row row;
            const std::vector<Column> columns = columnsOf(out.get());
            for (const Column &c : columns)
                row.push_back(readField(db(), tra, c, buffer.data()));
            std::vector<DataSet::Row> rows;
            rows.push_back(std::move(row));
            result = DataSet(columnNames(columns), std::move(rows));
        });
    } catch (const FbException &e) {
        throw FbApi::toDbError(e);
    }
    return result;
}

void SqlQuery::releaseStatement()
{
    // The input message belongs to this statement, so it goes even when no statement is held.
    m_input.reset();
    if (!m_statement)
        return;
    IStatement *statement = m_statement;
    // Cleared first, so the query holds no pointer to a statement that is being freed, even if
    // freeing throws.
    m_statement = nullptr;
    // A statement lives only as long as its attachment, so m_db is set.
    const OperationWatchdog::Guard guard(m_db->watchdog());
    FbApi::Owned<IStatement> owned(statement);
    try {
        FbApi::Status status;
        owned->free(&status);
        // A successful free releases the interface, so the owner is told to forget it.
        owned.forget();
    } catch (const FbException &) {
        // A broken connection cannot free it; the owner drops the handle.
    }
}
