// Statements that fail on the way (prepare, fetch, blob, parameters) leave
// no handle behind and the connection usable; nested transaction scopes
// write all of a unit or nothing. Run under the address sanitizer with leak
// detection (scripts/run-sanitized-tests.sh, FLUV_DETECT_LEAKS=1), a handle
// left on any of these paths is reported.
#include "core/db/database.h"
#include "core/db/sqlquery.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The exception's text: CREATE EXCEPTION in init uses it, and the tests look for it in DbError
// messages to tell the procedure's own failure from any other.
const char *const kAbbruch = "Abbruch beim Lesen";

// For n = 50 the 14-character line 'Zeile 50 – ÄÖÜ' is repeated 5000 times, giving 70000
// characters that include multi-byte ones.
QString textVon(int n)
{
    return QStringLiteral("Zeile %1 – ÄÖÜ").arg(n).repeated(n * 100);
}

} // namespace

class TestFehlerpfade : public QObject
{
    Q_OBJECT

private:
    // One temporary directory for all cases of this object; each init creates a new database file
    // inside it.
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    // Counts init calls so that each test gets its own file name: fehler1.fdb, fehler2.fdb and so
    // on.
    int m_fall = 0;

    Database &db() { return *m_db; }

    // The table name is appended verbatim, so callers pass a fixed name.
    int anzahl(const QString &tabelle)
    {
        SqlQuery q(db(), QStringLiteral("SELECT COUNT(*) FROM ") + tabelle);
        return q.open().value(0, 0).toInt();
    }

    // The connection still answers and no transaction is left open.
    void verbindungBrauchbar()
    {
        QVERIFY(!db().inTransaction());
        SqlQuery q(db(), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        QCOMPARE(q.open().value(0, 0).toInt(), 1);
    }

private Q_SLOTS:
    // Builds the database from scratch: table T with a text and a binary blob, the exception, and
    // the ZEILEN procedure, which yields its rows and then raises the exception.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<Database>();
        db().create(m_dir.filePath(QStringLiteral("fehler%1.fdb").arg(++m_fall)), QStringLiteral("SYSDBA"),
                    QStringLiteral("masterkey"));
        db().executeImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, "
                                             "TXT BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE BINARY)"));
        db().executeImmediate(QStringLiteral("CREATE EXCEPTION ABBRUCH '%1'").arg(QLatin1String(kAbbruch)));
        // Rows with blobs, then an error: the fetch after the last row fails.
        db().executeImmediate(QStringLiteral(
            "CREATE PROCEDURE ZEILEN (ANZAHL INTEGER) RETURNS (N INTEGER, TXT BLOB SUB_TYPE TEXT, "
            "BIN BLOB SUB_TYPE BINARY) AS BEGIN N = 1; WHILE (N <= ANZAHL) DO BEGIN "
            "TXT = 'Zeile ' || N; BIN = CAST(LPAD('', N, 'x') AS VARCHAR(100) CHARACTER SET OCTETS); SUSPEND; "
            "N = N + 1; END EXCEPTION ABBRUCH; END"));
    }
    // Closes the connection before the next init creates a new file.
    void cleanup() { m_db.reset(); }

    // Each statement fails while it is being prepared, each for a different reason.
    void vorbereitenScheitert_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("syntax") << QStringLiteral("SELEC ID FROM T");
        QTest::newRow("unknown table") << QStringLiteral("SELECT ID FROM GIBTESNICHT");
        QTest::newRow("unknown column") << QStringLiteral("UPDATE T SET GIBTESNICHT = :V WHERE ID = :ID");
        QTest::newRow("unknown procedure") << QStringLiteral("EXECUTE PROCEDURE GIBTESNICHT");
    }
    void vorbereitenScheitert()
    {
        QFETCH(QString, sql);
        SqlQuery q(db(), sql);
        // Values are bound before prepare, so preparation meets a statement that already carries
        // parameter values.
        q.setParam(QStringLiteral("V"), 1);
        q.setParam(QStringLiteral("ID"), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, q.prepare());
        // A failed prepare leaves the statement unprepared. open and execute each try again and
        // throw again.
        QVERIFY(!q.isPrepared());
        QVERIFY_THROWS_EXCEPTION(DbError, q.open());
        QVERIFY_THROWS_EXCEPTION(DbError, q.execute());
        verbindungBrauchbar();
        // Inside an explicit transaction the failure leaves it open for the caller.
        db().startTransaction();
        QVERIFY_THROWS_EXCEPTION(DbError, q.execute());
        QVERIFY(db().inTransaction());
        db().rollback();
        verbindungBrauchbar();
    }

    void lesenScheitertNachZeilen_data()
    {
        QTest::addColumn<bool>("einzeln");
        QTest::addColumn<bool>("inTransaktion");
        QTest::newRow("all rows") << false << false;
        QTest::newRow("row by row") << true << false;
        QTest::newRow("all rows, explicit transaction") << false << true;
        QTest::newRow("row by row, explicit transaction") << true << true;
    }
    void lesenScheitertNachZeilen()
    {
        QFETCH(bool, einzeln);
        QFETCH(bool, inTransaktion);
        {
            lesenScheitert(einzeln, inTransaktion);
            // A failed check inside lesenScheitert only returns from that helper, so the test
            // stops here instead of going on to the DROP.
            if (QTest::currentTestFailed())
                return;
        }
        // A cursor or statement left open would keep the procedure in use.
        db().executeImmediate(QStringLiteral("DROP PROCEDURE ZEILEN"));
    }

private:
    // Reads ZEILEN(3), whose fetch fails after the third row, twice on one statement and
    // optionally inside a ScopedTransaction. It then checks the connection and a read that stops
    // before the failure.
    void lesenScheitert(bool einzeln, bool inTransaktion)
    {
        SqlQuery q(db(), QStringLiteral("SELECT N, TXT, BIN FROM ZEILEN(:ANZAHL)"));
        q.setParam(QStringLiteral("ANZAHL"), 3);
        // Held in an optional so the scope exists only for the explicit-transaction rows and ends
        // with the function.
        std::optional<ScopedTransaction> t;
        if (inTransaktion)
            t.emplace(db());
        for (int lauf = 0; lauf < 2; ++lauf) {
            QStringList gelesen;
            try {
                if (einzeln) {
                    q.forEachRow([&](const DataSet::Row &row) {
                        // Each row becomes 'text/binary size', for example 'Zeile 2/2' for N = 2,
                        // whose BIN holds 2 bytes.
                        gelesen << row[1].toString() + QLatin1Char('/') + QString::number(row[2].toByteArray().size());
                    });
                } else {
                    // open reads every row before returning, so the failure after the third row
                    // throws and no partial DataSet reaches the caller.
                    q.open();
                }
                QFAIL("the failing fetch went unnoticed");
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(QLatin1String(kAbbruch)), qPrintable(e.message()));
            }
            // Row by row, the three rows before the failure have already been handed to the
            // callback.
            if (einzeln)
                QCOMPARE(gelesen, (QStringList{QStringLiteral("Zeile 1/1"), QStringLiteral("Zeile 2/2"),
                                               QStringLiteral("Zeile 3/3")}));
            // The statement stays usable: the second run fails the same way.
            QVERIFY(q.isPrepared());
        }
        // The failed reads leave the explicit transaction open, and it still commits.
        if (t) {
            QVERIFY(db().inTransaction());
            t->commit();
        }
        verbindungBrauchbar();
        // Without the failure the same statement reads its rows.
        SqlQuery ohneFehler(db(), QStringLiteral("SELECT FIRST 2 N FROM ZEILEN(5)"));
        QCOMPARE(ohneFehler.open().recordCount(), 2);
    }

private Q_SLOTS:

    void prozedurScheitert()
    {
        // With 0 the loop body never runs, and the exception fires at once.
        SqlQuery q(db(), QStringLiteral("EXECUTE PROCEDURE ZEILEN(0)"));
        try {
            q.executeProcedure();
            QFAIL("the procedure's exception went unnoticed");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QLatin1String(kAbbruch)), qPrintable(e.message()));
        }
        verbindungBrauchbar();
    }

    void parameterScheitern_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("txt");
        QTest::addColumn<QString>("meldung");
        // Refused while the parameters are described, before anything runs.
        QTest::newRow("text too long for a parameter")
            << QStringLiteral("UPDATE T SET BIN = :BIN WHERE CAST(TXT AS VARCHAR(100)) = :TXT")
            << QVariant(QString(40000, QLatin1Char('x'))) << QStringLiteral("Text zu lang");
        // Both blobs are written before the insert fails on the key.
        QTest::newRow("blobs written, then the statement fails")
            << QStringLiteral("INSERT INTO T (ID, TXT, BIN) VALUES (:ID, :TXT, :BIN)") << QVariant(textVon(50))
            << QStringLiteral("PRIMARY");
    }
    void parameterScheitern()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, txt);
        QFETCH(QString, meldung);
        // A first row with ID 1, which the failing statements must leave as it was.
        SqlQuery einfuegen(db(), QStringLiteral("INSERT INTO T (ID, TXT, BIN) VALUES (:ID, :TXT, :BIN)"));
        einfuegen.setParam(QStringLiteral("ID"), 1);
        einfuegen.setParam(QStringLiteral("TXT"), QStringLiteral("erste"));
        einfuegen.setParam(QStringLiteral("BIN"), QByteArray("1"));
        QCOMPARE(einfuegen.execute(), 1);

        SqlQuery q(db(), sql);
        q.setParam(QStringLiteral("ID"), 1);
        q.setParam(QStringLiteral("TXT"), txt);
        // A large binary value is bound for both data rows; the UPDATE row fails earlier, while
        // TXT is being described.
        q.setParam(QStringLiteral("BIN"), QByteArray(200000, 'b'));
        // Two runs: the first failure must not change how the second run fails.
        for (int lauf = 0; lauf < 2; ++lauf) {
            try {
                q.execute();
                QFAIL("the failing statement went unnoticed");
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(meldung), qPrintable(e.message()));
            }
        }
        verbindungBrauchbar();
        // Still one row with its first values, so neither failing statement changed T.
        QCOMPARE(anzahl(QStringLiteral("T")), 1);
        SqlQuery lesen(db(), QStringLiteral("SELECT TXT, BIN FROM T"));
        const DataSet rows = lesen.open();
        QCOMPARE(rows.value(0, 0).toString(), QStringLiteral("erste"));
        QCOMPARE(rows.value(0, 1).toByteArray(), QByteArray("1"));
    }

    // Three ways the inner scope can end: committed, left without commit, or left by a DbError.
    // gespeichert is the number of rows the other attachment sees afterwards.
    void verschachtelteTransaktionen_data()
    {
        QTest::addColumn<bool>("innenCommit");
        QTest::addColumn<bool>("innenWirft");
        QTest::addColumn<int>("gespeichert");
        QTest::newRow("inner and outer commit") << true << false << 2;
        QTest::newRow("inner left without commit") << false << false << 0;
        QTest::newRow("inner left by an exception") << false << true << 0;
    }
    void verschachtelteTransaktionen()
    {
        QFETCH(bool, innenCommit);
        QFETCH(bool, innenWirft);
        QFETCH(int, gespeichert);
        SqlQuery einfuegen(db(), QStringLiteral("INSERT INTO T (ID) VALUES (:ID)"));
        Database anderer;
        // A second attachment to the same file, which sees only what has been committed.
        anderer.attach(db().location(), QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        auto sichtbar = [&anderer] {
            SqlQuery q(anderer, QStringLiteral("SELECT COUNT(*) FROM T"));
            return q.open().value(0, 0).toInt();
        };
        bool geworfen = false;
        {
            ScopedTransaction aussen(db());
            // The first scope on a connection without a transaction is the outermost; a nested one
            // only joins it.
            QVERIFY(aussen.outermost());
            einfuegen.setParam(QStringLiteral("ID"), 1);
            einfuegen.execute();
            try {
                ScopedTransaction innen(db());
                QVERIFY(!innen.outermost());
                einfuegen.setParam(QStringLiteral("ID"), 2);
                einfuegen.execute();
                if (innenWirft) {
                    // A key conflict inside the inner unit.
                    einfuegen.execute();
                }
                if (innenCommit)
                    innen.commit();
            } catch (const DbError &) {
                geworfen = true;
            }
            QCOMPARE(geworfen, innenWirft);
            // The inner commit wrote nothing yet.
            QVERIFY(db().inTransaction());
            QCOMPARE(sichtbar(), 0);
            // An inner scope that ends without commit marks the whole transaction rollback-only;
            // an inner commit does not.
            QCOMPARE(db().rollbackOnly(), !innenCommit);
            if (innenCommit) {
                aussen.commit();
            } else {
                // Committing a rollback-only transaction throws, and the outer scope's row is
                // discarded along with the inner one.
                QVERIFY_THROWS_EXCEPTION(DbError, aussen.commit());
            }
            // Whether commit succeeded or threw, the transaction is over.
            QVERIFY(!db().inTransaction());
        }
        QCOMPARE(sichtbar(), gespeichert);
        QCOMPARE(anzahl(QStringLiteral("T")), gespeichert);
        // The rollback-only mark does not outlive its transaction.
        QVERIFY(!db().rollbackOnly());
        // The next unit starts clean.
        {
            ScopedTransaction t(db());
            einfuegen.setParam(QStringLiteral("ID"), 10);
            einfuegen.execute();
            t.commit();
        }
        QCOMPARE(sichtbar(), gespeichert + 1);
    }

    // A scope opened inside a transaction begun by startTransaction joins it. Its commit leaves
    // the transaction open, and the caller's rollback discards the row.
    void scopeJoinsAStartedTransaction()
    {
        SqlQuery einfuegen(db(), QStringLiteral("INSERT INTO T (ID) VALUES (:ID)"));
        db().startTransaction();
        {
            ScopedTransaction innen(db());
            QVERIFY(!innen.outermost());
            einfuegen.setParam(QStringLiteral("ID"), 1);
            einfuegen.execute();
            innen.commit();
        }
        QVERIFY(db().inTransaction());
        db().rollback();
        QCOMPARE(anzahl(QStringLiteral("T")), 0);
    }
};

QTEST_GUILESS_MAIN(TestFehlerpfade)
#include "tst_fehlerpfade.moc"
