#include "core/db/dataset.h"
#include "core/store/tabelle.h"

#include <QtTest>

// The store's list type: a value whose copies and moves keep their own rows
// and current row, as the window's models rely on.
class TestTabelle : public QObject
{
    Q_OBJECT

    static Tabelle dreiZeilen()
    {
        return Tabelle(DataSet({QStringLiteral("ID"), QStringLiteral("NAME")},
                               {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}}));
    }

private Q_SLOTS:
    void kopieIstUnabhaengig_data()
    {
        QTest::addColumn<bool>("zuweisen"); // copy assignment instead of copy construction
        QTest::newRow("copy constructed") << false;
        QTest::newRow("copy assigned") << true;
    }
    void kopieIstUnabhaengig()
    {
        QFETCH(bool, zuweisen);
        Tabelle original = dreiZeilen();
        QVERIFY(original.locate(QStringLiteral("ID"), 2));
        Tabelle kopie;
        if (zuweisen)
            kopie = original;
        else
            kopie = Tabelle(original);
        QCOMPARE(kopie.recNo(), 1);
        kopie.replaceRow(1, {20, QStringLiteral("B")});
        kopie.moveTo(2);
        QCOMPARE(original.value(1, QStringLiteral("NAME")).toString(), QStringLiteral("b"));
        QCOMPARE(original.recNo(), 1);
        QCOMPARE(kopie.fieldString(QStringLiteral("NAME")), QStringLiteral("c"));
    }

    // A moved-from list stays usable (empty), as a model's reset leaves it.
    void verschobeneBleibtBrauchbar()
    {
        Tabelle quelle = dreiZeilen();
        Tabelle ziel(std::move(quelle));
        QCOMPARE(ziel.recordCount(), 3);
        QCOMPARE(quelle.recordCount(), 0);
        QCOMPARE(quelle.recNo(), -1);
        QVERIFY(quelle.field(QStringLiteral("ID")).isNull());
        quelle.assign(dreiZeilen());
        QCOMPARE(quelle.fieldInt(QStringLiteral("ID")), 1);
    }

    // A reopen tells a frozen listener once, at release.
    void einfrierenBuendelt()
    {
        Tabelle t = dreiZeilen();
        int meldungen = 0;
        t.setChangeListener([&] { ++meldungen; });
        t.freeze();
        t.assign(dreiZeilen());
        t.next();
        t.last();
        QCOMPARE(meldungen, 0);
        t.release();
        QCOMPARE(meldungen, 1);
        QCOMPARE(t.recNo(), 2);
    }
};

QTEST_MAIN(TestTabelle)
#include "tst_tabelle.moc"
