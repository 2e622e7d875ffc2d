// Backup, restore and validation through the services manager: a backup
// taken while another attachment writes restores to one consistent
// snapshot, neither a backup nor a restore replaces a file unasked, a bad
// backup never takes a database's place, and the validation tells a healthy
// file from a damaged one.
#include "core/db/database.h"
#include "core/db/sicherung.h"
#include "core/db/sqlquery.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/testdatabase.h"
#include "tests/support/toolrun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The writer's rows: one archive row and one template row per transaction.
constexpr int kErsterSchluessel = 1000000;

// Lists the names of the database's own tables in alphabetical order. System relations are
// excluded by the flag and views by their BLR, and TRIM strips the padding of the catalogue's
// fixed-width names so that names compare equal across databases.
QStringList tabellen(Database &db)
{
    SqlQuery q(db, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                                  "AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    const DataSet rows = q.open();
    QStringList namen;
    for (int r = 0; r < rows.recordCount(); ++r)
        namen << rows.value(r, 0).toString();
    return namen;
}

// Row counts of every table of the program, by name.
QMap<QString, int> anzahlen(Database &db)
{
    QMap<QString, int> ergebnis;
    for (const QString &name : tabellen(db)) {
        // A catalogue name, not data: quoted as an identifier.
        SqlQuery q(db, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
        // Each table appears once, so comparing two of these maps checks both the set of tables
        // and every count.
        ergebnis.insert(name, q.open().value(0, 0).toInt());
    }
    return ergebnis;
}

// Returns all rows of the query for comparison with ==, so every query passed in needs an ORDER BY
// to give a fixed order on both databases.
std::vector<DataSet::Row> zeilen(Database &db, const QString &sql)
{
    SqlQuery q(db, sql);
    return q.open().rows();
}

// Reads the first column of the first row as an int, for queries such as COUNT(*) that return one
// value.
int zahl(Database &db, const QString &sql)
{
    SqlQuery q(db, sql);
    return q.open().value(0, 0).toInt();
}

// Another session that saves in a loop until stopped: each transaction
// writes one row to each of two tables, so a consistent snapshot holds as
// many of the one as of the other.
class Schreiber
{
public:
    explicit Schreiber(const QString &ort) : m_ort(ort) {}
    // Stopping in the destructor joins the thread even when a failed QVERIFY returns from the test
    // early, so no thread outlives the Schreiber.
    ~Schreiber() { anhalten(); }

    void starten()
    {
        // Call at most once: assigning a new std::thread to a joinable one calls std::terminate.
        m_thread = std::thread([this] { laufen(); });
    }
    void anhalten()
    {
        // The flag is only read between transactions, so the transaction in progress still commits
        // before the join returns.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // The count is atomic, so it can be read without the mutex. It only ever holds committed
    // transactions.
    int gespeichert() const { return m_gespeichert; }
    // Blocks until at least n transactions are committed (or the writer failed).
    void warten(int n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate also turns true when the writer failed, so a broken writer wakes the
        // waiter instead of leaving it blocked; callers then check fehler().
        m_cv.wait(lock, [&] { return m_gespeichert >= n || !m_fehler.isEmpty(); });
    }
    QString fehler() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The lock is needed because the writer thread assigns m_fehler under the same mutex.
        return m_fehler;
    }

private:
    void laufen()
    {
        try {
            Database db;
            // The writer has its own attachment, so it is a second session next to the test's.
            db.attach(m_ort, LoopbackServer::user(), LoopbackServer::password());
            SqlQuery archiv(db, QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (:K, :B)"));
            SqlQuery vorlage(db, QStringLiteral("INSERT INTO GSKTEMPLATE (UNIQUEID, TYPID, BESCHREIBUNG) VALUES (:K, 0, :B)"));
            // Keys start at kErsterSchluessel and rise by one per transaction, and both tables use
            // the same key. Transaction n = 3 thus writes key 1000003 to both GSKHISTORY and
            // GSKTEMPLATE, and a count of keys >= 1000000 equals the number of committed
            // transactions.
            for (int n = 0; !m_stop; ++n) {
                ScopedTransaction t(db);
                archiv.setParam(QStringLiteral("K"), kErsterSchluessel + n);
                archiv.setParam(QStringLiteral("B"), QStringLiteral("Stand %1").arg(n));
                archiv.execute();
                vorlage.setParam(QStringLiteral("K"), kErsterSchluessel + n);
                vorlage.setParam(QStringLiteral("B"), QStringLiteral("Stand %1").arg(n));
                vorlage.execute();
                // The count rises only after commit returns, so gespeichert() never includes rows
                // that a snapshot could still miss for want of a commit.
                t.commit();
                std::lock_guard<std::mutex> lock(m_mutex);
                // Storing n + 1 under the mutex before notify_all keeps warten from missing a
                // wake-up between its predicate check and its wait.
                m_gespeichert = n + 1;
                m_cv.notify_all();
            }
        } catch (const DbError &e) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fehler = e.message();
            m_cv.notify_all();
        }
    }

    // The database location the writer attaches to, taken from the constructor.
    QString m_ort;
    std::thread m_thread;
    // Atomic because the test thread sets it while laufen reads it.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_gespeichert{0};
    // Guards m_fehler and pairs with m_cv. It is mutable so the const fehler() can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    QString m_fehler;
};

// Overwrites the record index of the first data pages of a table: the
// offsets point past the page end, which the validation must report.
int datenseitenBeschaedigen(const QString &datei, int relationId, int seiten)
{
    QFile f(datei);
    if (!f.open(QIODevice::ReadWrite))
        return 0;
    // Only the first 64 bytes of the file are read here, and of those only bytes 16 and 17 are
    // used. If the file cannot be opened, the function returns 0, which makes the caller's check
    // for 3 fail.
    QByteArray kopf = f.read(64);
    // The page size is taken as a 16-bit little-endian number from bytes 16 and 17. For example,
    // bytes 0x00 and 0x20 give 0 | (0x20 << 8) = 8192.
    const int seitenGroesse = static_cast<unsigned char>(kopf[16]) | (static_cast<unsigned char>(kopf[17]) << 8);
    // A size below 1024 ends the search with 0 damaged pages, so no write can land at a wrong
    // stride.
    if (seitenGroesse < 1024)
        return 0;
    int beschaedigt = 0;
    // The search starts at page 1, leaving page 0 alone. It stops once `seiten` pages are damaged
    // or the next page offset reaches the file size, so a file with too few matching pages returns
    // fewer than asked.
    for (qint64 nr = 1; beschaedigt < seiten && nr * seitenGroesse < f.size(); ++nr) {
        f.seek(nr * seitenGroesse);
        const QByteArray seite = f.read(24);
        const auto byte = [&](int i) { return static_cast<unsigned char>(seite[i]); };
        // Only the first 24 bytes of each page are read. The type is byte 0, and the relation and
        // the record count are little-endian pairs at bytes 20/21 and 22/23.
        const int typ = byte(0);
        const int relation = byte(20) | (byte(21) << 8);
        const int anzahl = byte(22) | (byte(23) << 8);
        // Pages with another type, another table's relation id, or no records are left untouched.
        if (typ != 5 || relation != relationId || anzahl == 0)
            continue;
        QByteArray index;
        // One 4-byte entry is written per record the page reports, so the whole index after the
        // 24-byte head is replaced and no original entry survives.
        for (int i = 0; i < anzahl; ++i)
            index.append("\xf0\xff\x00\x01", 4);
        // The seek goes back to the page start plus 24, because the 24-byte read moved the file
        // position past the head.
        f.seek(nr * seitenGroesse + 24);
        f.write(index);
        ++beschaedigt;
    }
    return beschaedigt;
}

QByteArray inhalt(const QString &datei)
{
    QFile f(datei);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// Files beside datei whose name starts with its own: what an action left
// under a name of its own.
QStringList reste(const QString &datei)
{
    const QFileInfo info(datei);
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestSicherung : public QObject
{
    Q_OBJECT

private:
    // The server the whole test case runs against. The template database and most targets live in
    // its directory.
    LoopbackServer m_server;
    // Directory for the local files of the embedded cases, kept apart from the server's directory.
    QTemporaryDir m_lokal;
    // Rising counter that gives each case unique file names, so cases never share a database or a
    // backup file.
    int m_fall = 0;

    // A new service object per call, all with the server's credentials.
    // failuresNameTheActionAndTheEngineText builds one with a wrong password instead.
    DatenbankSicherung sicherung() { return DatenbankSicherung(LoopbackServer::user(), LoopbackServer::password()); }

    // A fresh copy of the template database in the server's directory.
    QString kopie(const QString &name)
    {
        // With m_fall at 3 and the name "ziel", the copy is called "ziel-4.fdb". An empty result
        // from copy yields an empty name, which callers can check for.
        const QString datei = QStringLiteral("%1-%2.fdb").arg(name).arg(++m_fall);
        return m_server.copy(QStringLiteral("vorlage.fdb"), datei).isEmpty() ? QString() : datei;
    }

    void attach(Database &db, const QString &ort) { db.attach(ort, LoopbackServer::user(), LoopbackServer::password()); }

    int fluvdb(const QStringList &args, QString *ausgabe = nullptr)
    {
        // Output and error output are joined, so a message is found whichever stream the tool
        // wrote it to.
        const ToolRun::Result r =
            ToolRun::fluvdb(args, ToolRun::anmeldung(LoopbackServer::user(), LoopbackServer::password()), 300000);
        if (ausgabe)
            *ausgabe = r.ausgabe + r.fehler;
        return r.exitCode;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_lokal.isValid());
        // The test refuses to run without FLUVDB_TOOL set in the environment, since several cases
        // run the fluvdb tool.
        QVERIFY(!qEnvironmentVariable("FLUVDB_TOOL").isEmpty());
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        // The template is built once here and copied by each case, so no case changes the data
        // another one starts from.
        const QString vorlage = m_server.location(QStringLiteral("vorlage.fdb"));
        {
            Database db;
            TestDatabase::createWithCatalogue(db, vorlage, LoopbackServer::user(), LoopbackServer::password());
        }
        TRAVODB_DataModule dm;
        TestDatabase::connect(dm, vorlage, LoopbackServer::user(), LoopbackServer::password());
        // Demo data for two waters goes into the template. Later cases rely on it: GSKGEWAESSER
        // holds 2 rows, GSKGEWPARTS 50, and GSKDATENSULG more than 1000.
        DemoDaten::gewaesserErzeugen(dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 30, 100}, 3);
        DemoDaten::gewaesserErzeugen(dm, {QStringLiteral("200"), QStringLiteral("Birkenbach"), 20, 100}, 7);
    }

    void backupWhileAnotherSessionSavesRestoresOneSnapshot()
    {
        const QString datei = kopie(QStringLiteral("laufend"));
        QVERIFY(!datei.isEmpty());
        const QString ort = m_server.location(datei);
        Database quelle;
        attach(quelle, ort);
        // Counts from before the writer starts. They are the lower bound every restored table is
        // checked against.
        const QMap<QString, int> vorher = anzahlen(quelle);

        Schreiber schreiber(ort);
        schreiber.starten();
        // Waiting for 5 commits before the backup makes beimStart at least 5, so the restored
        // snapshot must hold writer rows at all.
        schreiber.warten(5);
        QVERIFY2(schreiber.fehler().isEmpty(), qPrintable(schreiber.fehler()));
        const int beimStart = schreiber.gespeichert();
        int waehrend = -1;
        QStringList ausgabe;
        const QString sicherungsdatei = m_server.filePath(QStringLiteral("laufend.fbk"));
        // Once the backup has its transaction, the writer saves some more
        // before the backup may read on: these rows must not be in it.
        const bool fertig = sicherung().backup(ort, sicherungsdatei, [&](const QString &zeile) {
            ausgabe << zeile;
            // The first progress line containing "writing" triggers the pause, once only because
            // waehrend is then set. The callback blocks the backup until the writer has committed
            // 20 more transactions. For example, with 12 saved, waehrend is 32, and keys from
            // 1000012 up are then committed after the backup's snapshot began.
            if (waehrend < 0 && zeile.contains(QLatin1String("writing"))) {
                waehrend = schreiber.gespeichert() + 20;
                schreiber.warten(waehrend);
            }
            return true;
        });
        schreiber.anhalten();
        QVERIFY2(schreiber.fehler().isEmpty(), qPrintable(schreiber.fehler()));
        QVERIFY(fertig);
        // waehrend still at -1 means no line said "writing"; the collected output is printed to
        // show what the service sent instead.
        QVERIFY2(waehrend > 0, qPrintable(ausgabe.join(QLatin1Char('\n'))));
        const int amEnde = schreiber.gespeichert();
        // The writer kept going until stopped, so at least the awaited count was reached.
        QVERIFY(amEnde >= waehrend);

        const QString ziel = m_server.location(QStringLiteral("laufend-zurueck.fdb"));
        QStringList wiederherstellung;
        QVERIFY(sicherung().restore(sicherungsdatei, ziel, [&](const QString &zeile) {
            wiederherstellung << zeile;
            return true;
        }));
        QVERIFY(!wiederherstellung.isEmpty());

        Database zurueck;
        attach(zurueck, ziel);
        const QMap<QString, int> danach = anzahlen(zurueck);
        // The restore must bring back the same set of tables, not only some of them.
        QCOMPARE(danach.keys(), vorher.keys());
        const int archive = zahl(zurueck, QStringLiteral("SELECT COUNT(*) FROM GSKHISTORY WHERE HISTKEY >= %1").arg(kErsterSchluessel));
        const int vorlagen = zahl(zurueck, QStringLiteral("SELECT COUNT(*) FROM GSKTEMPLATE WHERE UNIQUEID >= %1").arg(kErsterSchluessel));
        // Both tables are written in one transaction, so equal counts show the backup saw whole
        // transactions only.
        QCOMPARE(archive, vorlagen);
        // The restored count lies between the count before the backup and the count reached while
        // the backup waited. With beimStart 5 and waehrend 32, any value from 5 to 31 passes.
        QVERIFY2(archive >= beimStart && archive < waehrend,
                 qPrintable(QStringLiteral("%1 rows restored; %2 at the start, %3 after the backup began")
                                .arg(archive)
                                .arg(beimStart)
                                .arg(waehrend)));
        // Tables the writer does not touch come back as they were; those its
        // saves reach (through triggers too) hold a state between the two.
        const QMap<QString, int> nachher = anzahlen(quelle);
        // The loop sorts the tables into three cases. The writer's two tables must hold exactly
        // their starting count plus the restored writer rows. A table whose count in the source
        // did not change since the start must match exactly. Any other table, reached by the
        // writer through triggers, must lie between the counts before and after.
        for (auto it = vorher.cbegin(); it != vorher.cend(); ++it) {
            const int gelesen = danach.value(it.key());
            if (it.key() == QLatin1String("GSKHISTORY") || it.key() == QLatin1String("GSKTEMPLATE"))
                QCOMPARE(gelesen, it.value() + archive);
            else if (nachher.value(it.key()) == it.value())
                QCOMPARE(gelesen, it.value());
            else
                QVERIFY2(gelesen >= it.value() && gelesen <= nachher.value(it.key()), qPrintable(it.key()));
        }
        // Makes sure the row-by-row comparison below covers a table with more than 1000 rows.
        QVERIFY(vorher.value(QStringLiteral("GSKDATENSULG")) > 1000);
        // The values themselves, not only their number.
        for (const QString &sql : {QStringLiteral("SELECT * FROM GSKGEWPARTS ORDER BY ID"),
                                   QStringLiteral("SELECT * FROM GSKGEWAESSER ORDER BY GEWNR"),
                                   QStringLiteral("SELECT * FROM GSKDATENSULG ORDER BY GEWPARTID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN ROWS 2000"),
                                   QStringLiteral("SELECT * FROM GSKHISTORY WHERE HISTKEY >= 1000000 ORDER BY HISTKEY")}) {
            // The source kept receiving rows after the snapshot, so its GSKHISTORY query is cut to
            // the first `archive` keys. With archive 7, the source returns keys 1000000 to
            // 1000006, the same rows the restored file holds.
            const auto erwartet = zeilen(quelle, sql + (sql.contains(QLatin1String("GSKHISTORY")) ? QStringLiteral(" ROWS %1").arg(archive) : QString()));
            const auto gelesen = zeilen(zurueck, sql);
            QVERIFY2(erwartet == gelesen, qPrintable(sql));
        }
    }

    void cancelledBackupLeavesTheServiceUsable()
    {
        // A fresh copy, so the cancelled backups below cannot affect any other case.
        const QString ort = m_server.location(kopie(QStringLiteral("abbruch")));
        int zeilen = 0;
        QVERIFY(!sicherung().backup(ort, m_server.filePath(QStringLiteral("abbruch1.fbk")),
                                    [&](const QString &) { return ++zeilen < 3; }));
        QCOMPARE(zeilen, 3);
        // A progress that throws ends the service the same way.
        try {
            sicherung().backup(ort, m_server.filePath(QStringLiteral("abbruch2.fbk")),
                               [](const QString &) -> bool { throw DbError(QStringLiteral("abgebrochen")); });
            // Reached only if backup returned normally instead of passing on the callback's
            // exception.
            QFAIL("the progress's exception was lost");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("abgebrochen"));
        }
        // Neither the database nor the services manager is left held.
        const QString datei = m_server.filePath(QStringLiteral("abbruch3.fbk"));
        // A full backup and restore right after both aborts shows that neither abort left the
        // database or the service blocked. The 50 rows of GSKGEWPARTS are the template's.
        QVERIFY(sicherung().backup(ort, datei));
        const QString ziel = m_server.location(QStringLiteral("abbruch-zurueck.fdb"));
        QVERIFY(sicherung().restore(datei, ziel));
        Database db;
        attach(db, ziel);
        QCOMPARE(zahl(db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS")), 50);
    }

    void restoreNeverReplacesUnasked_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("server") << true;
        QTest::newRow("embedded") << false;
    }
    void restoreNeverReplacesUnasked()
    {
        QFETCH(bool, server);
        // The source is a copy, so the backup below has no row with key 42.
        const QString quelle = m_server.location(kopie(QStringLiteral("quelle")));
        const QString datei = m_server.filePath(QStringLiteral("quelle%1.fbk").arg(m_fall));
        QVERIFY(sicherung().backup(quelle, datei));

        // The target holds a row the backup does not have.
        QString ziel;
        if (server) {
            ziel = m_server.location(kopie(QStringLiteral("ziel")));
        } else {
            // The embedded case uses a plain file in the local directory, copied from the
            // template's file on disk.
            ziel = m_lokal.filePath(QStringLiteral("ziel%1.fdb").arg(++m_fall));
            QVERIFY(QFile::copy(m_server.filePath(QStringLiteral("vorlage.fdb")), ziel));
        }
        {
            Database db;
            attach(db, ziel);
            // Row 42 exists only in the target, so its presence shows the target was not replaced.
            db.executeImmediate(QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (42, 'nur im Ziel')"));
        }
        // Opens a new attachment on each call, so every check sees the file as it is now.
        const auto markiert = [&] {
            Database db;
            attach(db, ziel);
            return zahl(db, QStringLiteral("SELECT COUNT(*) FROM GSKHISTORY WHERE HISTKEY = 42"));
        };
        try {
            sicherung().restore(datei, ziel);
            QFAIL("an existing database was replaced without being asked");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QLatin1String("existiert bereits")), qPrintable(e.message()));
        }
        QCOMPARE(markiert(), 1);

        QString ausgabe;
        // Without --ersetzen the tool exits with 1 and its message names the flag. With the flag
        // the restore succeeds and the marker row is gone.
        QCOMPARE(fluvdb({QStringLiteral("restore"), datei, ziel}, &ausgabe), 1);
        QVERIFY2(ausgabe.contains(QLatin1String("--ersetzen")), qPrintable(ausgabe));
        QCOMPARE(markiert(), 1);

        QCOMPARE(fluvdb({QStringLiteral("restore"), datei, ziel, QStringLiteral("--ersetzen")}, &ausgabe), 0);
        QCOMPARE(markiert(), 0);
    }

    void badBackupNeverTakesTheTargetsPlace_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("schaden");
        QTest::addColumn<bool>("vorhanden");
        // Eight cases combine three kinds of bad backup with server or local targets, each
        // existing (replaced with --ersetzen) or new.
        QTest::newRow("truncated, replacing on a server") << true << "abgeschnitten" << true;
        QTest::newRow("truncated, new on a server") << true << "abgeschnitten" << false;
        QTest::newRow("truncated, replacing a file") << false << "abgeschnitten" << true;
        QTest::newRow("truncated, new file") << false << "abgeschnitten" << false;
        QTest::newRow("overwritten bytes, replacing on a server") << true << "ueberschrieben" << true;
        QTest::newRow("overwritten bytes, replacing a file") << false << "ueberschrieben" << true;
        QTest::newRow("another program's database, replacing a file") << false << "fremd" << true;
        QTest::newRow("another program's database, new on a server") << true << "fremd" << false;
    }
    void badBackupNeverTakesTheTargetsPlace()
    {
        QFETCH(bool, server);
        QFETCH(QString, schaden);
        QFETCH(bool, vorhanden);
        // Each case gets its own backup name from m_fall, and the names below reuse the same
        // number.
        const QString datei = m_server.filePath(QStringLiteral("schlecht%1.fbk").arg(++m_fall));
        if (schaden == QLatin1String("fremd")) {
            // A database with only a KUNDEN table: a valid backup, but not one of the program's
            // databases.
            const QString fremd = m_server.location(QStringLiteral("fremd%1.fdb").arg(m_fall));
            {
                Database db;
                db.create(fremd, LoopbackServer::user(), LoopbackServer::password());
                db.executeImmediate(QStringLiteral("CREATE TABLE KUNDEN (ID INTEGER)"));
            }
            QVERIFY(sicherung().backup(fremd, datei));
        } else {
            QVERIFY(sicherung().backup(m_server.location(QStringLiteral("vorlage.fdb")), datei));
            QFile f(datei);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 groesse = f.size();
            // A backup of the template over 200000 bytes leaves room for the damage below to land
            // inside the data.
            QVERIFY(groesse > 200000);
            if (schaden == QLatin1String("abgeschnitten")) {
                // The file is cut to 60 % of its size. For example, 300000 bytes become 180000.
                QVERIFY(f.resize(groesse * 6 / 10));
            } else {
                // The middle of the data: record lengths and values become noise.
                QVERIFY(f.seek(groesse / 2));
                QVERIFY(f.write(QByteArray(4096, '\x7f')) == 4096);
            }
        }

        QString ziel;
        if (!server)
            ziel = m_lokal.filePath(QStringLiteral("ziel%1.fdb").arg(m_fall));
        else if (vorhanden)
            ziel = m_server.location(kopie(QStringLiteral("ziel")));
        else
            ziel = m_server.location(QStringLiteral("neu%1.fdb").arg(m_fall));
        // For a server target only the part after the first colon of the location is kept, to
        // check the file on disk.
        const QString zielDatei = server ? ziel.section(QLatin1Char(':'), 1) : ziel;
        if (vorhanden) {
            if (!server)
                QVERIFY(QFile::copy(m_server.filePath(QStringLiteral("vorlage.fdb")), ziel));
            Database db;
            attach(db, ziel);
            db.executeImmediate(QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (42, 'nur im Ziel')"));
        }
        // The hash is taken after the marker insert. For a new target the file is missing, and
        // inhalt gives an empty value.
        const QByteArray vorher = inhalt(zielDatei);

        QString ausgabe;
        QStringList args{QStringLiteral("restore"), datei, ziel};
        if (vorhanden)
            args << QStringLiteral("--ersetzen");
        // Every bad backup must fail with exit code 1. The output must start the tool's own error
        // text and must not report a finished restore.
        QCOMPARE(fluvdb(args, &ausgabe), 1);
        QVERIFY2(ausgabe.contains(QLatin1String("fluvdb: Die ")), qPrintable(ausgabe));
        QVERIFY2(!ausgabe.contains(QLatin1String("Wiederherstellung abgeschlossen")), qPrintable(ausgabe));
        // No file may stay beside the target under a longer name, such as a half-written restore.
        QVERIFY2(reste(zielDatei).isEmpty(), qPrintable(reste(zielDatei).join(QLatin1Char(' '))));
        if (!vorhanden) {
            // A failed restore to a new target must not leave a file at all.
            QVERIFY2(!QFileInfo::exists(zielDatei), qPrintable(ausgabe));
            return;
        }
        // A local file is not even opened; on a server, looking for other
        // attachments starts a transaction, which moves the header page.
        if (!server)
            QCOMPARE(inhalt(zielDatei), vorher);
        Database db;
        attach(db, ziel);
        QCOMPARE(zahl(db, QStringLiteral("SELECT COUNT(*) FROM GSKHISTORY WHERE HISTKEY = 42")), 1);
        // The marker row and the template's two waters show that the old database is still in
        // place and readable.
        QCOMPARE(zahl(db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWAESSER")), 2);
    }

    void restoreReplacesNoDatabaseInUse_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("server") << true;
        QTest::newRow("embedded") << false;
    }
    void restoreReplacesNoDatabaseInUse()
    {
        QFETCH(bool, server);
        const QString datei = m_server.filePath(QStringLiteral("gut%1.fbk").arg(++m_fall));
        QVERIFY(sicherung().backup(m_server.location(QStringLiteral("vorlage.fdb")), datei));
        // Starts as a local path and is replaced by a server location for the server case.
        QString ziel = m_lokal.filePath(QStringLiteral("benutzt%1.fdb").arg(m_fall));
        if (server)
            ziel = m_server.location(kopie(QStringLiteral("benutzt")));
        else
            QVERIFY(QFile::copy(m_server.filePath(QStringLiteral("vorlage.fdb")), ziel));
        const QString zielDatei = server ? ziel.section(QLatin1Char(':'), 1) : ziel;

        Database benutzer;
        attach(benutzer, ziel);
        // benutzer stays attached during the next restore. That open attachment is why the restore
        // must refuse even with --ersetzen.
        benutzer.executeImmediate(QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (42, 'nur im Ziel')"));
        QString ausgabe;
        QCOMPARE(fluvdb({QStringLiteral("restore"), datei, ziel, QStringLiteral("--ersetzen")}, &ausgabe), 1);
        QVERIFY2(ausgabe.contains(QLatin1String("wird benutzt")), qPrintable(ausgabe));
        QVERIFY(reste(zielDatei).isEmpty());
        // The same attachment still sees its marker row, so the file was not swapped under it.
        QCOMPARE(zahl(benutzer, QStringLiteral("SELECT COUNT(*) FROM GSKHISTORY WHERE HISTKEY = 42")), 1);
        // Detaching is needed first; only then may the replacement succeed.
        benutzer.detach();

        // Once nobody is attached, the good backup takes its place.
        QCOMPARE(fluvdb({QStringLiteral("restore"), datei, ziel, QStringLiteral("--ersetzen")}, &ausgabe), 0);
        QVERIFY2(ausgabe.contains(QLatin1String("Wiederherstellung abgeschlossen")), qPrintable(ausgabe));
        QVERIFY(reste(zielDatei).isEmpty());
        attach(benutzer, ziel);
        // The marker is gone after a successful replace, which shows the file really is the
        // restored backup.
        QCOMPARE(zahl(benutzer, QStringLiteral("SELECT COUNT(*) FROM GSKHISTORY WHERE HISTKEY = 42")), 0);
        QCOMPARE(zahl(benutzer, QStringLiteral("SELECT COUNT(*) FROM GSKGEWAESSER")), 2);
    }

    void backupNeverOverwritesUnasked_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("server") << true;
        QTest::newRow("embedded") << false;
    }
    void backupNeverOverwritesUnasked()
    {
        QFETCH(bool, server);
        // The server case backs up the template through the server, the embedded case a local copy
        // of its file.
        const QString quelle = server ? m_server.location(QStringLiteral("vorlage.fdb"))
                                      : m_lokal.filePath(QStringLiteral("quelle%1.fdb").arg(++m_fall));
        if (!server)
            QVERIFY(QFile::copy(m_server.filePath(QStringLiteral("vorlage.fdb")), quelle));
        // The target is a database itself.
        const QString opfer = m_server.filePath(kopie(QStringLiteral("opfer")));
        const QByteArray vorher = inhalt(opfer);

        QString ausgabe;
        // Without --ersetzen the backup must stop with exit code 1, name both the existing file
        // and the flag, and leave the file's hash unchanged.
        QCOMPARE(fluvdb({QStringLiteral("backup"), quelle, opfer}, &ausgabe), 1);
        QVERIFY2(ausgabe.contains(QLatin1String("existiert bereits")) && ausgabe.contains(QLatin1String("--ersetzen")),
                 qPrintable(ausgabe));
        QCOMPARE(inhalt(opfer), vorher);
        QVERIFY(reste(opfer).isEmpty());

        // With --ersetzen the file is overwritten, so its hash changes.
        QCOMPARE(fluvdb({QStringLiteral("backup"), quelle, opfer, QStringLiteral("--ersetzen")}, &ausgabe), 0);
        QVERIFY(inhalt(opfer) != vorher);
        QVERIFY(reste(opfer).isEmpty());
        const QString zurueck = m_lokal.filePath(QStringLiteral("zurueck%1.fdb").arg(++m_fall));
        // Restoring the overwritten file proves it now holds a usable backup.
        QCOMPARE(fluvdb({QStringLiteral("restore"), opfer, zurueck}, &ausgabe), 0);

        // A backup that fails leaves no file behind.
        const QString neu = m_server.filePath(QStringLiteral("nie%1.fbk").arg(m_fall));
        const QString fehlt = server ? m_server.location(QStringLiteral("gibtesnicht.fdb"))
                                     : m_lokal.filePath(QStringLiteral("gibtesnicht.fdb"));
        // Backing up a missing database must fail without creating the target file or any file
        // beside it.
        QCOMPARE(fluvdb({QStringLiteral("backup"), fehlt, neu}, &ausgabe), 1);
        QVERIFY(!QFileInfo::exists(neu));
        QVERIFY(reste(neu).isEmpty());
    }

    void embeddedBackupAndRestoreOfAFile()
    {
        const QString datei = m_lokal.filePath(QStringLiteral("lokal.fdb"));
        QVERIFY(QFile::copy(m_server.filePath(QStringLiteral("vorlage.fdb")), datei));
        const QString fbk = m_lokal.filePath(QStringLiteral("lokal.fbk"));
        const QString zurueck = m_lokal.filePath(QStringLiteral("lokal-zurueck.fdb"));
        QString ausgabe;
        QCOMPARE(fluvdb({QStringLiteral("backup"), datei, fbk}, &ausgabe), 0);
        // The output is checked for "gbak".
        QVERIFY2(ausgabe.contains(QLatin1String("gbak")), qPrintable(ausgabe));
        QVERIFY(QFileInfo(fbk).size() > 0);
        QCOMPARE(fluvdb({QStringLiteral("restore"), fbk, zurueck}, &ausgabe), 0);

        Database a;
        // Both files are opened directly by path with these credentials instead of through the
        // server.
        a.attach(datei, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        Database b;
        b.attach(zurueck, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        // Equal counts for every table, and equal rows of GSKGEWPARTS, compare the restored copy
        // with its source.
        QCOMPARE(anzahlen(b), anzahlen(a));
        QVERIFY(zeilen(a, QStringLiteral("SELECT * FROM GSKGEWPARTS ORDER BY ID"))
                == zeilen(b, QStringLiteral("SELECT * FROM GSKGEWPARTS ORDER BY ID")));
    }

    void validationTellsHealthyFromDamaged_data()
    {
        QTest::addColumn<bool>("beschaedigt");
        QTest::addColumn<int>("rueckgabe");
        QTest::newRow("healthy") << false << 0;
        // Exit code 0 is expected for a healthy file and 3 for a damaged one, checked against the
        // fluvdb tool's result.
        QTest::newRow("data pages overwritten") << true << 3;
    }
    void validationTellsHealthyFromDamaged()
    {
        QFETCH(bool, beschaedigt);
        QFETCH(int, rueckgabe);
        const QString datei = kopie(QStringLiteral("pruefung"));
        const QString ort = m_server.location(datei);
        if (beschaedigt) {
            int relation = 0;
            {
                Database db;
                attach(db, ort);
                // The relation id of GSKDATENSULG tells datenseitenBeschaedigen which pages to
                // overwrite. Reading it in its own block ends that attachment before the file is
                // changed on disk.
                relation = zahl(db, QStringLiteral("SELECT RDB$RELATION_ID FROM RDB$RELATIONS "
                                                   "WHERE RDB$RELATION_NAME = 'GSKDATENSULG'"));
            }
            QVERIFY(relation > 0);
            // Exactly 3 pages must be found and damaged, otherwise the damaged case would test too
            // little.
            QCOMPARE(datenseitenBeschaedigen(m_server.filePath(datei), relation, 3), 3);
        }
        // Someone else is attached: the validation needs no exclusive access.
        Database anderer;
        attach(anderer, ort);
        const DatenbankSicherung::Pruefergebnis ergebnis = sicherung().validate(ort);
        // The validation's lines are printed so a failure shows what the engine reported.
        qInfo("%s", qPrintable(ergebnis.zeilen.join(QLatin1Char('\n'))));
        QVERIFY(!ergebnis.abgebrochen);
        // More than two lines shows the validation really produced a report.
        QVERIFY(ergebnis.zeilen.size() > 2);
        // fehlerGefunden() must be true exactly for the damaged copy.
        QCOMPARE(ergebnis.fehlerGefunden(), beschaedigt);

        QString ausgabe;
        QCOMPARE(fluvdb({QStringLiteral("validate"), ort}, &ausgabe), rueckgabe);
        // The tool's text must match the data row: "Fehler gefunden:" for damage, "keine Fehler
        // gefunden" for a healthy file.
        QVERIFY2(ausgabe.contains(beschaedigt ? QLatin1String("Fehler gefunden:") : QLatin1String("keine Fehler gefunden")),
                 qPrintable(ausgabe));
    }

    void failuresNameTheActionAndTheEngineText()
    {
        try {
            sicherung().backup(m_server.location(QStringLiteral("gibtesnicht.fdb")), m_server.filePath(QStringLiteral("x.fbk")));
            QFAIL("backup of a missing database succeeded");
        } catch (const DbError &e) {
            // The message must start with the action and name the missing file, so the user can
            // see what failed and on which database.
            QVERIFY2(e.message().startsWith(QLatin1String("Die Sicherung von")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QLatin1String("gibtesnicht.fdb")), qPrintable(e.message()));
        }
        // The server would resolve a relative name in a directory of its own.
        for (const QString &relativ : {QStringLiteral("sicherung.fbk"), QStringLiteral("./sicherung.fbk")}) {
            try {
                // Both a bare name and "./" must be rejected before they reach the server.
                sicherung().backup(m_server.location(QStringLiteral("vorlage.fdb")), relativ);
                QFAIL("a relative backup file was passed to the server");
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("vollständigem Pfad")), qPrintable(e.message()));
            }
        }
        // A service object with the right user but a wrong password.
        DatenbankSicherung falsch(LoopbackServer::user(), QStringLiteral("falsches-passwort"));
        try {
            falsch.validate(m_server.location(QStringLiteral("vorlage.fdb")));
            QFAIL("validation with a wrong password succeeded");
        } catch (const DbError &e) {
            // Either word is accepted, since only the engine's text carries the reason for the
            // failed login.
            QVERIFY2(e.message().contains(QLatin1String("password")) || e.message().contains(QLatin1String("login")),
                     qPrintable(e.message()));
        }
    }
};

// Runs the test without a GUI application object.
QTEST_GUILESS_MAIN(TestSicherung)
#include "tst_sicherung.moc"
