/*
 * Provides Firebird database files for tests inside one temporary directory per process. A
 * template with schema and catalogue is built the first time a copy is needed, and every freshCopy
 * copies that file under a new name, so the schema is installed only once per process;
 * emptyDatabase creates a bare file instead. connect and connected attach a data module and
 * prepare its statements, turning a failed attach into DbError. wert and abschnittVon read a
 * single value or a section record straight through SQL for assertions.
 */
#include "tests/support/testdatabase.h"

#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/schemainstaller.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>

namespace TestDatabase {

QString workDirectory()
{
    // Function-local static: created on the first call, shared by every later one and removed with
    // its contents when the process ends; QTemporaryDir replaces XXXXXX with a unique suffix.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fluvtest-XXXXXX"));
    return dir.path() + QLatin1Char('/');
}

QString user() { return QStringLiteral("SYSDBA"); }
QString password() { return QStringLiteral("masterkey"); }

static QString nextName(const QString &stem)
{
    // One atomic counter for every stem, so no name repeats within the process: emptyDatabase then
    // freshCopy gives empty1.fdb, then db2.fdb.
    static std::atomic<int> counter{0};
    return workDirectory() + stem + QString::number(++counter) + QStringLiteral(".fdb");
}

QString emptyDatabase()
{
    const QString path = nextName(QStringLiteral("empty"));
    Database db;
    db.create(path, user(), password());
    // Detached right away so that tests can attach to the file by its path.
    db.detach();
    return path;
}

static QString templatePath()
{
    // A static initialised by a lambda runs exactly once, even if first calls overlap, so every
    // copy comes from the same template file.
    static const QString path = [] {
        const QString p = workDirectory() + QStringLiteral("template.fdb");
        Database db;
        createWithCatalogue(db, p);
        db.detach();
        return p;
    }();
    return path;
}

void createWithCatalogue(Database &db, const QString &location, const QString &user, const QString &password)
{
    db.create(location, user, password);
    SchemaInstaller::installSchema(db);
    SchemaInstaller::importCatalogue(db);
}

void connect(TRAVODB_DataModule &dm, const QString &location, const QString &user, const QString &password)
{
    // The connection settings must be in place before Connect reads them.
    dm.DatabaseName = location;
    dm.UserName = user;
    dm.Password = password;
    // A failed attach ends the test as a database error did before.
    if (const Ergebnis<void> verbunden = dm.Connect(); !verbunden)
        throw DbError(verbunden.text());
    // Statements are prepared only after a successful attach.
    dm.SqlVorbereiten();
}

std::unique_ptr<TRAVODB_DataModule> connected(const QString &location, const QString &user, const QString &password)
{
    auto dm = std::make_unique<TRAVODB_DataModule>();
    connect(*dm, location, user, password);
    return dm;
}

QString freshCopy()
{
    const QString path = nextName(QStringLiteral("db"));
    // Without a template copy no test can run, so the whole process stops here; the unique names
    // keep QFile::copy from meeting an existing target.
    if (!QFile::copy(templatePath(), path))
        qFatal("cannot copy the template database");
    // Sets owner and group read and write explicitly on the copy.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    return path;
}

QVariant wert(Database &db, const QString &sql)
{
    SqlQuery q(db, sql);
    const DataSet r = q.open();
    // No row gives an invalid QVariant, whose toInt() is 0 and toString() empty.
    return r.isEmpty() ? QVariant() : r.value(0, 0);
}

typGsgkAbschnittStruc abschnittVon(TRAVODB_DataModule &dm, int id)
{
    SqlQuery q(dm.datenbank(), QStringLiteral("SELECT * FROM GSKGEWPARTS WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), id);
    const Tabelle r(q.open());
    typGsgkAbschnittStruc rec;
    dm.AbschnittStrucLesen(StrucTeil::Abschnitt, rec, r);
    // The id is set from the argument after reading, so the record carries it whatever the read
    // filled in.
    rec.AbschnittId = id;
    return rec;
}

} // namespace TestDatabase
