#pragma once

#include "core/db/dataset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class Database;
class QIODevice;
namespace Firebird {
class IStatement;
class ITransaction;
}

// The content of a blob parameter read from a device in segments, for
// contents too large to hold in memory (a photo of some hundred megabytes).
// fortschritt, when set, hears the bytes written so far and the device's size
// after each segment; false from it stops the statement, which then throws
// DbError and stores nothing.
struct BlobStrom
{
    QIODevice *quelle = nullptr;
    qint64 groesse = 0;
    std::function<bool(qint64 geschrieben, qint64 gesamt)> fortschritt;
};
Q_DECLARE_METATYPE(BlobStrom)

// A statement with named parameters (":NAME"; a name may occur more than
// once), prepared once and run on the connection's default transaction.
// Parameter values are QVariants: invalid/null = NULL, int, qlonglong, double,
// QString, QDate, QDateTime, QTime, QByteArray (binary blob), BlobStrom (binary
// blob from a device). A QString bound to a blob parameter becomes a text blob.
class SqlQuery
{
public:
    explicit SqlQuery(Database &db, const QString &sql = QString());
    ~SqlQuery();
    SqlQuery(const SqlQuery &) = delete;
    SqlQuery &operator=(const SqlQuery &) = delete;

    void setSql(const QString &sql);
    void addLine(const QString &line);
    void clearSql();
    QString sql() const { return m_lines.join(QLatin1Char('\n')); }
    // Names of the parameters in order of first appearance, upper case.
    QStringList paramNames() const;

    void prepare();
    bool isPrepared() const { return m_statement != nullptr; }

    void setParam(const QString &name, const QVariant &value);
    void setParamNull(const QString &name) { setParam(name, QVariant()); }
    QVariant param(const QString &name) const;
    void clearParams();
    // A parameter's position in paramNames(), -1 for a name the statement
    // does not have. A statement run many times binds by position and spares
    // the lookup of the name; its input message is built once and reused
    // while the values keep their types (and texts fit).
    int paramIndex(const QString &name) const;
    void setParam(int index, const QVariant &value);

    // Runs a selecting statement and returns all rows.
    DataSet open();
    // Runs a selecting statement and hands each row to a callback instead of
    // keeping it (large results); the row is valid during the call only.
    void forEachRow(const std::function<void(const DataSet::Row &)> &callback);
    // Runs a selecting statement whose first column is a blob and hands the
    // first row's blob to segment piece by piece, without holding it whole.
    // False when there is no row or the blob is NULL; segment returning false
    // stops the read with DbError.
    bool blobStroemen(const std::function<bool(const char *daten, qint64 laenge)> &segment);
    // Runs a statement without result rows; returns the number of rows it changed.
    int execute();
    // Runs an "EXECUTE PROCEDURE" statement and returns its output row.
    DataSet executeProcedure();

    // Frees the prepared statement (the connection is going away).
    void releaseStatement();
    // The database object itself is going away; later use throws.
    void databaseDestroyed();

private:
    struct Input;
    void parse() const;
    // Builds or refreshes the input message from the bound values.
    Input &input(Firebird::ITransaction *tra);
    void ensurePrepared(Firebird::ITransaction *tra);
    // A prepared plain SELECT that draws no key and locks no row: outside an
    // explicit transaction it runs in a read-only one, whose start and commit
    // write nothing to disk (a read-write one forces a write each time).
    bool nurLesend() const;
    Database &db() const;
    Database *m_db;
    QStringList m_lines;
    mutable bool m_parsed = false;
    mutable QByteArray m_parsedSql;
    mutable std::vector<QString> m_positions;  // parameter name per '?'
    mutable QStringList m_names;               // distinct names, in order of first appearance
    mutable std::vector<int> m_slotOf;         // index into m_names per '?'
    mutable std::vector<QVariant> m_slots;     // value per name of m_names
    mutable QHash<QString, QVariant> m_others; // values of names the statement does not have
    Firebird::IStatement *m_statement = nullptr;
    std::unique_ptr<Input> m_input;
};
