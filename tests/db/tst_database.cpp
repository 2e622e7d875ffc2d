/*
 * Exercises the database layer against a fresh copy of the test database for each test function.
 * init attaches one Database to that copy, and cleanup closes it. In between, each test drives the
 * connection through SqlQuery, DataSet and ScopedTransaction, sometimes with a second Database
 * attached to the same file to see what has been committed. The tests cover how values of many
 * types survive a write and a read, how named parameters are found and bound, and when work
 * becomes visible to another attachment. They also cover how failures surface as DbError and how a
 * DataSet moves and notifies. A few tests build their own Database on other files to check that a
 * refused or missing file is reported.
 */
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/schemainstaller.h"
#include "tests/support/testdatabase.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QtTest>

class TestDatabaseLayer : public QObject
{
    Q_OBJECT

private:
    // Path of the copy made by init; tests that open a second attachment use it so that both
    // connections work on the same file.
    QString m_path;
    // Held by pointer so cleanup can close the attachment before the next init makes a new copy.
    std::unique_ptr<Database> m_db;

    // Dereferences without a check, so it is only valid between init and cleanup.
    Database &db() { return *m_db; }
    // Counts GSKGEWAESSER rows matching a WHERE text that is appended verbatim, so callers pass
    // fixed literals. Taking the Database as an argument lets a test ask either its own attachment
    // or a second one, which is how visibility to other connections is checked.
    int countRows(Database &d, const QString &where)
    {
        SqlQuery q(d, QStringLiteral("SELECT COUNT(*) FROM GSKGEWAESSER WHERE ") + where);
        return q.open().value(0, 0).toInt();
    }

private Q_SLOTS:
    // Every test function starts on its own copy, so rows such as GEWNR 'L', inserted by several
    // tests, never collide across tests.
    void init()
    {
        m_path = TestDatabase::freshCopy();
        m_db = std::make_unique<Database>();
        m_db->attach(m_path, TestDatabase::user(), TestDatabase::password());
    }
    // Destroying the Database closes the attachment made in init.
    void cleanup() { m_db.reset(); }

    // Each row names a GSKGEWAESSER column and a value to write into it. The rows cover NULL, a
    // value near the low end of the 32-bit range, quotes and a semicolon that must stay data,
    // characters outside Latin-1, dates far back, a timestamp with milliseconds, and text blobs
    // including an empty one.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null integer") << "POTENTIAL" << QVariant();
        QTest::newRow("integer") << "POTENTIAL" << QVariant(7);
        QTest::newRow("negative integer") << "VONSTATION" << QVariant(-2147483647);
        QTest::newRow("text with quotes") << "GEWNAME" << QVariant(QStringLiteral("O'Brien \"Bach\"; DROP"));
        QTest::newRow("umlauts") << "GEWNAME" << QVariant(QStringLiteral("Müggelspree ÄÖÜß €"));
        QTest::newRow("date") << "DATUMERHBG" << QVariant(QDate(2006, 5, 17));
        QTest::newRow("old date") << "DATUMERHBG" << QVariant(QDate(1858, 11, 16));
        QTest::newRow("timestamp") << "ANGELEGTAM" << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)));
        QTest::newRow("multi-line text blob") << "ERGAENZALLG" << QVariant(QStringLiteral("Zeile 1\r\nZeile 2 – Ü\r\n"));
        QTest::newRow("empty text blob") << "ERGAENZALLG" << QVariant(QString(""));
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        // The row is created with only its key, so every value arrives through the same UPDATE
        // path whatever the column.
        SqlQuery insert(db(), QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR) VALUES (:GEWNR)"));
        insert.setParam(QStringLiteral("GEWNR"), QStringLiteral("4711"));
        insert.execute();
        // ANGELEGTAM is set by a trigger on insert only; updates keep it, so
        // write it through a direct update with the trigger's rule in mind.
        if (column == QLatin1String("ANGELEGTAM")) {
            // Only the timestamp row switches the trigger off; later tests are unaffected because
            // the next init works on a new copy.
            db().executeImmediate(QStringLiteral("ALTER TRIGGER GSKGEWAESSER_BU INACTIVE"));
        }
        SqlQuery update(db(), QStringLiteral("UPDATE GSKGEWAESSER SET %1 = :V WHERE GEWNR = :GEWNR").arg(column));
        update.setParam(QStringLiteral("V"), value);
        update.setParam(QStringLiteral("GEWNR"), QStringLiteral("4711"));
        // execute returns the number of rows changed, and exactly one row carries GEWNR 4711.
        QCOMPARE(update.execute(), 1);
        SqlQuery select(db(), QStringLiteral("SELECT %1 FROM GSKGEWAESSER WHERE GEWNR = :GEWNR").arg(column));
        select.setParam(QStringLiteral("GEWNR"), QStringLiteral("4711"));
        const DataSet rows = select.open();
        QCOMPARE(rows.recordCount(), 1);
        const QVariant back = rows.value(0, 0);
        // Null-ness is checked on its own and the value only when one was set, so a NULL read back
        // in whatever type the layer chooses still passes.
        QCOMPARE(back.isNull(), value.isNull());
        if (!value.isNull())
            QCOMPARE(back, value);
    }

    void binaryBlobKeepsEveryByte()
    {
        // 3 * 1024 * 1024 + 17 = 3145745 bytes: past three mebibytes and not a round size, so a
        // lost or repeated tail would change the length.
        QByteArray bytes(3 * 1024 * 1024 + 17, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 131) ^ (i >> 7));
        // ID -1 is written, yet the check below expects a positive ID back, so the test relies on
        // the table replacing that value on insert.
        SqlQuery insert(db(), QStringLiteral("INSERT INTO GSKOBJECT (ID, GEWNR, OBJECT) VALUES (-1, :GEWNR, :OBJECT)"));
        insert.setParam(QStringLiteral("GEWNR"), QStringLiteral("1"));
        insert.setParam(QStringLiteral("OBJECT"), bytes);
        insert.execute();
        SqlQuery select(db(), QStringLiteral("SELECT ID, OBJECT FROM GSKOBJECT"));
        const DataSet rows = select.open();
        QCOMPARE(rows.recordCount(), 1);
        QVERIFY(rows.value(0, 0).toInt() > 0);
        QCOMPARE(rows.value(0, 1).toByteArray(), bytes);
    }

    void repeatedNamedParameterAndLiteralsUntouched()
    {
        // :NR occurs twice as a placeholder and once inside a string literal, and :KOMMENTAR
        // follows a line comment; only real placeholders may count.
        SqlQuery insert(db(), QStringLiteral(
            "INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION) "
            "VALUES (:NR, ':NR bleibt' || :NR, :STATION, :STATION) -- :KOMMENTAR"));
        // Each name is listed once, in the order first met, with the quoted ':NR' and the
        // commented ':KOMMENTAR' left out.
        QCOMPARE(insert.paramNames(), QStringList({"NR", "STATION"}));
        // Bound in lower case, so name lookup is expected to ignore case. Both :NR uses receive
        // this one value, and the quote in A'1 stays data.
        insert.setParam(QStringLiteral("nr"), QStringLiteral("A'1"));
        insert.setParam(QStringLiteral("STATION"), 250);
        insert.execute();
        SqlQuery select(db(), QStringLiteral("SELECT GEWNAME, VONSTATION, BISSTATION FROM GSKGEWAESSER"));
        const DataSet rows = select.open();
        // The literal ':NR bleibt' comes back untouched, followed by the bound value.
        QCOMPARE(rows.value(0, 0).toString(), QStringLiteral(":NR bleibtA'1"));
        QCOMPARE(rows.value(0, 1).toInt(), 250);
        QCOMPARE(rows.value(0, 2).toInt(), 250);
    }

    void defaultTransactionCommitsEachStatement()
    {
        // A second attachment to the same file sees only committed work, which is how the test
        // tells a committed row from a pending one.
        Database other;
        other.attach(m_path, TestDatabase::user(), TestDatabase::password());
        SqlQuery insert(db(), QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR) VALUES (:GEWNR)"));
        insert.setParam(QStringLiteral("GEWNR"), QStringLiteral("auto"));
        insert.execute();
        // Without an explicit transaction the insert is already committed when execute returns.
        QCOMPARE(countRows(other, QStringLiteral("GEWNR = 'auto'")), 1);

        db().startTransaction();
        QVERIFY(db().inTransaction());
        insert.setParam(QStringLiteral("GEWNR"), QStringLiteral("explicit"));
        insert.execute();
        // Inside startTransaction the row stays invisible to the other attachment until it is
        // committed.
        QCOMPARE(countRows(other, QStringLiteral("GEWNR = 'explicit'")), 0);
        db().rollback();
        QVERIFY(!db().inTransaction());
        // After rollback not even the own connection sees the row.
        QCOMPARE(countRows(db(), QStringLiteral("GEWNR = 'explicit'")), 0);

        {
            ScopedTransaction t(db());
            insert.setParam(QStringLiteral("GEWNR"), QStringLiteral("scoped"));
            insert.execute();
        } // left without commit: rolled back
        QCOMPARE(countRows(db(), QStringLiteral("GEWNR = 'scoped'")), 0);
        {
            ScopedTransaction t(db());
            // The parameter still holds 'scoped' from the block above, because bound values
            // persist between runs.
            insert.execute();
            t.commit();
        }
        // commit inside the scope makes the row visible to the other attachment.
        QCOMPARE(countRows(other, QStringLiteral("GEWNR = 'scoped'")), 1);
    }

    // One prepared statement run many times keeps its input message while
    // the values fit it: a NULL between values of a type, a value of
    // another type, a text longer than the room the message had must all
    // still arrive as bound (by name or by position).
    void oneStatementRunWithChangingValues()
    {
        SqlQuery insert(db(), QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, ERGAENZALLG) "
                                             "VALUES (:NR, :NAME, :VON, :TEXT)"));
        // Positions count from 0 in order of appearance, so :NAME is 1. Names match without regard
        // to case, and an unknown name yields -1.
        QCOMPARE(insert.paramIndex(QStringLiteral("name")), 1);
        QCOMPARE(insert.paramIndex(QStringLiteral("NICHTDA")), -1);
        const QString lang = QString(120, QChar(0xFC));  // 240 bytes in UTF-8
        const QVariant laenger = QString(2000, QLatin1Char('t'));
        // Each row holds the values for GEWNAME, VONSTATION and ERGAENZALLG. From run to run they
        // change between short text, NULL, a 240-byte name, a double 3.0 and a string "4" for the
        // integer column, an integer for the text column, and a 2000-character blob, so each run
        // differs in type or length from the one before.
        const QList<QVariantList> zeilen = {
            {QStringLiteral("a"), 1, QStringLiteral("kurz")},
            {QVariant(), QVariant(), QVariant()},
            {lang, 3.0, laenger},
            {QStringLiteral("b"), QStringLiteral("4"), QVariant()},
            {5, 5, QStringLiteral("wieder kurz")},
            {QVariant(), qlonglong(6), laenger},
        };
        for (int i = 0; i < zeilen.size(); ++i) {
            // Even rows bind by name and odd rows by position, so both ways of addressing a
            // parameter must reach the same slots. GEWNR takes the row index as text.
            if (i % 2 == 0) {
                insert.setParam(QStringLiteral("NR"), QString::number(i));
                insert.setParam(QStringLiteral("NAME"), zeilen[i][0]);
            } else {
                insert.setParam(0, QString::number(i));
                insert.setParam(1, zeilen[i][0]);
            }
            // VON is bound by position 2 in every row.
            insert.setParam(2, zeilen[i][1]);
            insert.setParam(QStringLiteral("TEXT"), zeilen[i][2]);
            QCOMPARE(insert.execute(), 1);
        }
        SqlQuery select(db(), QStringLiteral("SELECT GEWNAME, VONSTATION, ERGAENZALLG FROM GSKGEWAESSER "
                                             "WHERE GEWNR = :NR"));
        for (int i = 0; i < zeilen.size(); ++i) {
            // The WHERE clause's only parameter is addressed by position 0.
            select.setParam(0, QString::number(i));
            const DataSet r = select.open();
            QCOMPARE(r.recordCount(), 1);
            const QVariant &name = zeilen[i][0];
            // Each column is compared for null-ness first and by value only when set. Numbers are
            // compared as int, so 3.0 and "4" are expected to read back as 3 and 4.
            QCOMPARE(r.value(0, 0).isNull(), name.isNull());
            if (!name.isNull())
                QCOMPARE(r.value(0, 0).toString(), name.toString());
            QCOMPARE(r.value(0, 1).isNull(), zeilen[i][1].isNull());
            if (!zeilen[i][1].isNull())
                QCOMPARE(r.value(0, 1).toInt(), zeilen[i][1].toInt());
            QCOMPARE(r.value(0, 2).isNull(), zeilen[i][2].isNull());
            if (!zeilen[i][2].isNull())
                QCOMPARE(r.value(0, 2).toString(), zeilen[i][2].toString());
        }
        // A text too long for its column is still refused after shorter ones.
        insert.setParam(0, QStringLiteral("zu lang"));
        // 120 'ü' characters went in above while 121 characters must fail. The test expects a
        // 120-character limit on GEWNAME whatever lengths the statement carried before.
        insert.setParam(1, QString(121, QLatin1Char('x')));
        QVERIFY_THROWS_EXCEPTION(DbError, insert.execute());
    }

    void errorsCarryTheDatabaseMessage()
    {
        SqlQuery insert(db(), QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR) VALUES (:GEWNR)"));
        // 51 characters must fail and 50 must pass, marking the edge of GEWNR's length. The
        // engine's word 'truncation' has to survive into the DbError message.
        insert.setParam(QStringLiteral("GEWNR"), QString(51, QLatin1Char('x')));
        try {
            insert.execute();
            QFAIL("a 51-character water number was stored");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QLatin1String("truncation")), qPrintable(e.message()));
        }
        insert.setParam(QStringLiteral("GEWNR"), QString(50, QLatin1Char('x')));
        QCOMPARE(insert.execute(), 1);

        SqlQuery bad(db(), QStringLiteral("SELECT NOSUCHCOLUMN FROM GSKGEWAESSER"));
        // A SELECT that cannot be prepared also surfaces from open as a DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, bad.open());
    }

    void lockConflictIsReportedWithoutWaiting()
    {
        SqlQuery insert(db(), QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME) VALUES ('L', 'a')"));
        insert.execute();
        Database other;
        other.attach(m_path, TestDatabase::user(), TestDatabase::password());
        // The second attachment's explicit transaction keeps its uncommitted update, and with it
        // the row lock, until the rollback below.
        other.startTransaction();
        SqlQuery holder(other, QStringLiteral("UPDATE GSKGEWAESSER SET GEWNAME = 'b' WHERE GEWNR = 'L'"));
        holder.execute();
        SqlQuery update(db(), QStringLiteral("UPDATE GSKGEWAESSER SET GEWNAME = 'c' WHERE GEWNR = 'L'"));
        try {
            // The first attachment hits the locked row and is expected to fail at once, not wait
            // for the holder.
            update.execute();
            QFAIL("the update did not see the other transaction's lock");
        } catch (const DbError &e) {
            QVERIFY2(e.isLockConflict(), qPrintable(e.message()));
        }
        other.rollback();
        // Once the holder rolls back, the same SqlQuery runs again and changes one row, so a lock
        // failure leaves the statement usable.
        QCOMPARE(update.execute(), 1);
    }

    // Plain reads run in read-only transactions; a read that draws a key or
    // locks a row must still get a transaction that may write, also once its
    // statement is prepared (the second run).
    void readsThatWriteKeepAWritableTransaction_data()
    {
        QTest::addColumn<QString>("sql");
        // The first three rows either lock a row or advance a generator. The last is a plain read
        // kept as the comparison case.
        QTest::newRow("row lock") << "SELECT GEWNAME FROM GSKGEWAESSER WHERE GEWNR = 'L' WITH LOCK";
        QTest::newRow("GEN_ID") << "SELECT GEN_ID(GEN_GSK_ID, 1) FROM RDB$DATABASE";
        QTest::newRow("NEXT VALUE") << "select next value for GEN_GSK_ID from rdb$database";
        QTest::newRow("plain") << "SELECT GEWNAME FROM GSKGEWAESSER WHERE GEWNR = 'L'";
    }
    void readsThatWriteKeepAWritableTransaction()
    {
        QFETCH(QString, sql);
        SqlQuery insert(db(), QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME) VALUES ('L', 'a')"));
        insert.execute();
        SqlQuery lesen(db(), sql);
        // Two runs: the first prepares the statement and the second reuses it, and both must still
        // get a transaction that allows the write.
        for (int lauf = 0; lauf < 2; ++lauf) {
            const DataSet d = lesen.open();
            QCOMPARE(d.recordCount(), 1);
            // A non-null first column shows that the read returned its value, the name or the next
            // generator value.
            QVERIFY(!d.value(0, 0).isNull());
        }
        // A read sees what another connection committed after its statement was prepared.
        SqlQuery name(db(), QStringLiteral("SELECT GEWNAME FROM GSKGEWAESSER WHERE GEWNR = 'L'"));
        QCOMPARE(name.open().value(0, 0).toString(), QStringLiteral("a"));
        Database other;
        other.attach(m_path, TestDatabase::user(), TestDatabase::password());
        // A temporary query on the other attachment without an explicit transaction, so the update
        // is committed when execute returns.
        SqlQuery(other, QStringLiteral("UPDATE GSKGEWAESSER SET GEWNAME = 'neu' WHERE GEWNR = 'L'")).execute();
        // The statement prepared on the first attachment reads again and must see the committed
        // change, not the value from its first run.
        QCOMPARE(name.open().value(0, 0).toString(), QStringLiteral("neu"));
    }

    void procedureAndGeneratorKeys()
    {
        SqlQuery proc(db(), QStringLiteral("EXECUTE PROCEDURE P_GETGEWPARTGEN"));
        // executeProcedure returns the output row, read here by column name ID. Two calls are
        // expected to hand out consecutive numbers.
        const int first = proc.executeProcedure().value(0, QStringLiteral("ID")).toInt();
        const int second = proc.executeProcedure().value(0, QStringLiteral("ID")).toInt();
        QVERIFY(first > 0);
        QCOMPARE(second, first + 1);

        SqlQuery insert(db(), QStringLiteral("INSERT INTO GSKGEWPARTS (ID, GEWNR) VALUES (:ID, 'X')"));
        // The test expects 0, -1 and NULL each to be replaced by the next generated key,
        // continuing after the procedure's two calls: second+1, second+2 and second+3.
        for (const QVariant &id : {QVariant(0), QVariant(-1), QVariant()}) {
            insert.setParam(QStringLiteral("ID"), id);
            insert.execute();
        }
        // second+1000 sorts last and checks that an explicit positive key is kept as given.
        insert.setParam(QStringLiteral("ID"), second + 1000);
        insert.execute();
        SqlQuery select(db(), QStringLiteral("SELECT ID FROM GSKGEWPARTS ORDER BY ID"));
        const DataSet rows = select.open();
        QCOMPARE(rows.recordCount(), 4);
        QCOMPARE(rows.value(0, 0).toInt(), second + 1);
        QCOMPARE(rows.value(1, 0).toInt(), second + 2);
        QCOMPARE(rows.value(2, 0).toInt(), second + 3);
        QCOMPARE(rows.value(3, 0).toInt(), second + 1000);
    }

    void deletingASectionCascadesToItsValues()
    {
        // executeImmediate runs statements without a SqlQuery. Deleting section 77 is expected to
        // remove its GSKDATENSULG row as well.
        db().executeImmediate(QStringLiteral("INSERT INTO GSKGEWPARTS (ID, GEWNR) VALUES (77, 'X')"));
        db().executeImmediate(QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, TYPID, TEMPLATEID, WERT_M) VALUES (77, 110, 11001, 1)"));
        db().executeImmediate(QStringLiteral("DELETE FROM GSKGEWPARTS WHERE ID = 77"));
        SqlQuery count(db(), QStringLiteral("SELECT COUNT(*) FROM GSKDATENSULG"));
        QCOMPARE(count.open().value(0, 0).toInt(), 0);
    }

    void datasetNavigationAndOneNotificationPerFreeze()
    {
        SqlQuery select(db(), QStringLiteral("SELECT ID, KURZTEXT FROM GSKGLOBALID ORDER BY ID"));
        DataSet rows = select.open();
        // In ID order the row with ID 630 sits at position 32, the last of 33 rows, so locate and
        // recNo count from 0.
        QCOMPARE(rows.recordCount(), 33);
        // Field names given to locate match regardless of case. locate moves the current record,
        // which fieldString then reads.
        QVERIFY(rows.locate(QStringLiteral("id"), 630));
        QCOMPARE(rows.recNo(), 32);
        QCOMPARE(rows.fieldString(QStringLiteral("KURZTEXT")), rows.value(32, 1).toString());
        // A value that is not present makes locate return false.
        QVERIFY(!rows.locate(QStringLiteral("ID"), 999));

        int notifications = 0;
        // The listener counts notifications through a reference to the local counter.
        rows.setChangeListener([&] { ++notifications; });
        // Between freeze and release, moving the cursor and replacing the rows with assign raise
        // no notification; release then reports them once.
        rows.freeze();
        rows.first();
        rows.assign(select.open());
        rows.last();
        QCOMPARE(notifications, 0);
        rows.release();
        QCOMPARE(notifications, 1);
        // After last, next moves past the end and eof turns true.
        rows.next();
        QVERIFY(rows.eof());
    }

    void schemaIsInstalledOnlyOnce()
    {
        // The fresh copy already carries the schema, so installing it again must throw instead of
        // adding a second set of rows.
        QVERIFY(SchemaInstaller::isInstalled(db()));
        QVERIFY_THROWS_EXCEPTION(DbError, SchemaInstaller::installSchema(db()));
        SqlQuery count(db(), QStringLiteral("SELECT COUNT(*) FROM GSKTEMPLATE"));
        // 229 is the GSKTEMPLATE count the test expects after the single installation.
        QCOMPARE(count.open().value(0, 0).toInt(), 229);
    }

    void fileThatIsNoDatabaseIsRefused_data()
    {
        // Three contents that are not a database: nothing, a short text, and 64 KiB of one
        // repeated byte.
        QTest::addColumn<QByteArray>("inhalt");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("text") << QByteArray("[RAVO]\r\nSTRGSERVER=x.fdb\r\n");
        QTest::newRow("random bytes") << QByteArray(64 * 1024, '\x5a');
    }
    void fileThatIsNoDatabaseIsRefused()
    {
        QFETCH(QByteArray, inhalt);
        // One fixed name in the work directory; Truncate rewrites the file for each data row.
        const QString pfad = TestDatabase::workDirectory() + QStringLiteral("kein.fdb");
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(inhalt);
        f.close();
        Database d;
        try {
            d.attach(pfad, TestDatabase::user(), TestDatabase::password());
            QFAIL("a file that is no database was opened");
        } catch (const DbError &e) {
            QVERIFY(!e.message().isEmpty());
        }
        // A failed attach leaves the Database unconnected.
        QVERIFY(!d.isConnected());
        // The file is left as it was.
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The refused attach must not have written to the file, so its bytes read back equal to
        // what was written.
        QCOMPARE(f.readAll(), inhalt);
    }

    void operationBoundOnAnEmbeddedDatabaseDoesNoHarm()
    {
        // An in-process database has no connection to cut; its work runs
        // under the bound just as without it.
        Database::Options options;
        // A one-second bound; the in-process engine must still run the transaction, the update and
        // the read to completion under it.
        options.operationTimeoutSeconds = 1;
        Database d;
        d.attach(m_path, TestDatabase::user(), TestDatabase::password(), options);
        // :GEWNR is used twice, so each row's name equals its number until the update renames 'b'
        // to 'c'.
        SqlQuery insert(d, QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME) VALUES (:GEWNR, :GEWNR)"));
        {
            ScopedTransaction t(d);
            for (const char *nr : {"a", "b"}) {
                insert.setParam(QStringLiteral("GEWNR"), QString::fromLatin1(nr));
                insert.execute();
            }
            t.commit();
        }
        d.executeImmediate(QStringLiteral("UPDATE GSKGEWAESSER SET GEWNAME = 'c' WHERE GEWNR = 'b'"));
        SqlQuery select(d, QStringLiteral("SELECT GEWNAME FROM GSKGEWAESSER WHERE GEWNR IN ('a', 'b') ORDER BY GEWNR"));
        QStringList names;
        // forEachRow hands each row to the callback in turn, and ORDER BY GEWNR fixes the order
        // 'a' then 'b'.
        select.forEachRow([&](const DataSet::Row &row) { names << row[0].toString(); });
        QCOMPARE(names, QStringList({QStringLiteral("a"), QStringLiteral("c")}));
        d.detach();
        // A plain detach does not count as a lost connection.
        QVERIFY(!d.connectionLost());
    }

    void unreachableDatabaseThrows()
    {
        Database d;
        // The file does not exist, so attach throws and the object stays unconnected.
        QVERIFY_THROWS_EXCEPTION(DbError, d.attach(TestDatabase::workDirectory() + QStringLiteral("missing.fdb"),
                                                   TestDatabase::user(), TestDatabase::password()));
        QVERIFY(!d.isConnected());
    }
};

// Generates a main that runs the test slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDatabaseLayer)
#include "tst_database.moc"
