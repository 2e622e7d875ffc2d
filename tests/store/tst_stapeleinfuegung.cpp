/*
 * Tests the block inserter against a fresh copy of the test database. init attaches the copy and
 * adds one water body with three sections, whose IDs become the foreign keys that generated rows
 * cycle through. zeile() builds each row from its index alone, gespeichert() reads GSKDATENSULG
 * back keyed on TYPID, and vergleichen() checks each stored row field by field against its rebuilt
 * expectation. cleanup destroys the Database after every test, and the next init attaches a new
 * copy.
 */
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/stapeleinfuegung.h"
#include "tests/support/testdatabase.h"

#include <QtTest>

// Rows inserted in blocks: every row arrives whatever the block boundaries,
// NULLs and values share a block, a failing row in a block loses only itself
// when rows may be retried one by one, and the whole block otherwise.
class TestStapeleinfuegung : public QObject
{
    Q_OBJECT

private:
    // Path of this test function's database copy, renewed by each init.
    QString m_path;
    std::unique_ptr<Database> m_db;
    // Section IDs created in init (100, 101, 102); zeile() picks row i's section by i modulo their
    // count.
    QList<int> m_abschnitte;

    Database &db() { return *m_db; }

    static const QStringList &spalten()
    {
        // Order matters: zeile() fills these positions in turn, and gespeichert() reads TYPID at
        // index 1.
        static const QStringList s{QStringLiteral("GEWPARTID"), QStringLiteral("TYPID"), QStringLiteral("TEMPLATEID"),
                                   QStringLiteral("WERT_L"), QStringLiteral("WERT_M"), QStringLiteral("WERT_R"),
                                   QStringLiteral("KEINEDATEN")};
        return s;
    }

    // Row i: its section, list i, and NULLs at places that move with i.
    Stapeleinfuegung::Zeile zeile(int i) const
    {
        // Section, TYPID = i and TEMPLATEID = 1000 + i. With three sections, row 4 goes to section
        // 101, and TYPID 4 is how it is found again.
        Stapeleinfuegung::Zeile z{m_abschnitte[i % m_abschnitte.size()], i, 1000 + i};
        for (int s = 0; s < 4; ++s)
            z.push_back((i + s) % 3 == 0 ? QVariant() : QVariant(i * 10 + s));
        return z;
    }

    // The rows stored, by TYPID.
    QMap<int, Stapeleinfuegung::Zeile> gespeichert()
    {
        SqlQuery q(db(), QStringLiteral("SELECT %1 FROM GSKDATENSULG").arg(spalten().join(QStringLiteral(", "))));
        QMap<int, Stapeleinfuegung::Zeile> zeilen;
        // QMap::insert replaces an entry with the same TYPID, so duplicate stored rows would
        // shrink the map and fail the size checks.
        q.forEachRow([&](const DataSet::Row &r) { zeilen.insert(r[1].toInt(), Stapeleinfuegung::Zeile(r)); });
        return zeilen;
    }

    // NULL-ness is compared first and values only where a value is expected, so a NULL stored as 0
    // fails, as does a 0 stored as NULL.
    void vergleichen(const Stapeleinfuegung::Zeile &ist, const Stapeleinfuegung::Zeile &soll)
    {
        QCOMPARE(ist.size(), soll.size());
        for (size_t s = 0; s < soll.size(); ++s) {
            QCOMPARE(ist[s].isNull(), soll[s].isNull());
            if (!soll[s].isNull())
                QCOMPARE(ist[s].toInt(), soll[s].toInt());
        }
    }

private Q_SLOTS:
    void init()
    {
        m_path = TestDatabase::freshCopy();
        m_db = std::make_unique<Database>();
        m_db->attach(m_path, TestDatabase::user(), TestDatabase::password());
        // The single water body '1' that all three sections belong to.
        SqlQuery gew(db(), QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME) VALUES ('1', 'Bach')"));
        gew.execute();
        SqlQuery abschnitt(db(), QStringLiteral("INSERT INTO GSKGEWPARTS (ID, GEWNR, VONSTATION, BISSTATION) "
                                                "VALUES (:ID, '1', :VON, :BIS)"));
        m_abschnitte.clear();
        for (int i = 0; i < 3; ++i) {
            abschnitt.setParam(QStringLiteral("ID"), 100 + i);
            abschnitt.setParam(QStringLiteral("VON"), i * 100);
            // The sections cover stations 0–100, 100–200 and 200–300, so they do not overlap.
            abschnitt.setParam(QStringLiteral("BIS"), i * 100 + 100);
            abschnitt.execute();
            m_abschnitte << 100 + i;
        }
    }
    void cleanup() { m_db.reset(); }

    // Sizes are given as whole blocks plus a rest, so the cases follow whatever zeilenJeBlock()
    // returns; a rest of −1 means one row short of a block.
    void everyRowArrives_data()
    {
        QTest::addColumn<int>("schreibenNach"); // an early schreiben() after that many rows (0: none)
        QTest::addColumn<int>("bloecke");
        QTest::addColumn<int>("rest");
        QTest::newRow("one row") << 0 << 0 << 1;
        QTest::newRow("one short of a block") << 0 << 1 << -1;
        QTest::newRow("one block") << 0 << 1 << 0;
        QTest::newRow("one over a block") << 0 << 1 << 1;
        QTest::newRow("two blocks and a ragged rest") << 0 << 2 << 7;
        // schreiben() runs after the fifth row, writing a part block early; the remaining rows of
        // one block plus three follow.
        QTest::newRow("written halfway, then the rest") << 5 << 1 << 3;
    }
    void everyRowArrives()
    {
        QFETCH(int, schreibenNach);
        QFETCH(int, bloecke);
        QFETCH(int, rest);
        Stapeleinfuegung stapel(db(), QStringLiteral("GSKDATENSULG"), spalten());
        // For a block of 10 rows, "two blocks and a ragged rest" gives 2 * 10 + 7 = 27 rows.
        const int n = bloecke * stapel.zeilenJeBlock() + rest;
        // With blocks of one row, the boundary cases would collapse; "one short of a block" would
        // be zero rows.
        QVERIFY(stapel.zeilenJeBlock() > 1);
        {
            // The rows are committed only after the final schreiben(), which writes the last,
            // partly filled block.
            ScopedTransaction t(db());
            for (int i = 0; i < n; ++i) {
                stapel.hinzufuegen(zeile(i));
                // A schreibenNach of 0 never matches, since i + 1 is at least 1.
                if (i + 1 == schreibenNach)
                    stapel.schreiben();
            }
            stapel.schreiben();
            t.commit();
        }
        QCOMPARE(stapel.geschrieben(), qint64(n));
        const QMap<int, Stapeleinfuegung::Zeile> ist = gespeichert();
        QCOMPARE(ist.size(), n);
        // A missing row gives an empty Zeile from value(), which fails the size comparison in
        // vergleichen().
        for (int i = 0; i < n; ++i)
            vergleichen(ist.value(i), zeile(i));
    }

    void aFailingRowInABlock_data()
    {
        QTest::addColumn<bool>("einzeln");
        QTest::newRow("retried one by one") << true;
        QTest::newRow("the unit fails") << false;
    }
    void aFailingRowInABlock()
    {
        QFETCH(bool, einzeln);
        Stapeleinfuegung stapel(db(), QStringLiteral("GSKDATENSULG"), spalten());
        // One full block plus three rows, so the bad row lies inside the first full block and the
        // last three form a second, part block.
        const int n = stapel.zeilenJeBlock() + 3;
        // For a block of 10 rows, row 5 is the bad one.
        const int schlecht = stapel.zeilenJeBlock() / 2;
        QList<int> abgelehnt;
        // The callback is installed only in the retry case; it records the TYPID of each rejected
        // row.
        if (einzeln)
            stapel.einzelnWiederholen([&](const Stapeleinfuegung::Zeile &z, const DbError &) { abgelehnt << z[1].toInt(); });
        bool geworfen = false;
        try {
            for (int i = 0; i < n; ++i) {
                Stapeleinfuegung::Zeile z = zeile(i);
                if (i == schlecht)
                    z[0] = 999999;  // no such section
                stapel.hinzufuegen(std::move(z));
            }
            // Writes the remaining part block of three rows.
            stapel.schreiben();
        } catch (const DbError &) {
            geworfen = true;
        }
        // Without the callback the DbError must reach the caller; with it, no exception may
        // escape.
        QCOMPARE(geworfen, !einzeln);
        const QMap<int, Stapeleinfuegung::Zeile> ist = gespeichert();
        QVERIFY(!ist.contains(schlecht));
        if (einzeln) {
            QCOMPARE(abgelehnt, QList<int>{schlecht});
            // Every row except the rejected one is counted as written.
            QCOMPARE(stapel.geschrieben(), qint64(n - 1));
            QCOMPARE(ist.size(), n - 1);
        } else {
            // The first block went whole or not at all: none of its rows is there.
            for (int i = 0; i < stapel.zeilenJeBlock(); ++i)
                QVERIFY(!ist.contains(i));
        }
    }
};

// The test needs no GUI application object.
QTEST_GUILESS_MAIN(TestStapeleinfuegung)
#include "tst_stapeleinfuegung.moc"
