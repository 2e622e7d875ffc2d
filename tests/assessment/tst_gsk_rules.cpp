/*
 * Qt Test cases for the free functions of the assessment rules. They cover the validity test and
 * summing of point values, a division that gives 0 for a zero or NaN divisor, the mean over valid
 * values in an inclusive index range, an ascending sort of a sub-range, and HPBerechnen, which
 * derives one main parameter result from the statistics of its lists. Stat builds a
 * typWertStatistik with chained setters; all but summePos and schad also set hatDaten. listen
 * fills a typHPListen from the front, and each HP's data rows give the statistics in the list
 * order named in their comments.
 */
#include "core/assessment/gsk_rules.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// Registers the types used as QTest data columns, so the _data tables can hold them and QFETCH can
// read them back.
Q_DECLARE_METATYPE(typHPListen)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// Used to check that each function rejects or skips NaN instead of letting it spread into sums.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Statistics of one list with a few fields set.
struct Stat
{
    typWertStatistik s;
    Stat &maxM(double v) { s.maxM = v; s.hatDaten = true; return *this; }
    Stat &minM(double v) { s.minM = v; s.hatDaten = true; return *this; }
    Stat &mittelM(double v) { s.mittelM = v; s.hatDaten = true; return *this; }
    Stat &gewichtet(double l, double r) { s.gewichtetL = l; s.gewichtetR = r; s.hatDaten = true; return *this; }
    Stat &summePos(double l, double r) { s.summePosL = l; s.summePosR = r; return *this; }
    Stat &maxLR(double l, double r) { s.maxL = l; s.maxR = r; s.hatDaten = true; return *this; }
    Stat &schad(double l, double r) { s.schadL = l; s.schadR = r; return *this; }
    operator typWertStatistik() const { return s; }
};

typHPListen listen(std::initializer_list<typWertStatistik> stats)
{
    // Slots not given stay value-initialised, which is the same as an empty Stat.
    typHPListen l{};
    std::copy(stats.begin(), stats.end(), l.begin());
    return l;
}

bool nahe(double a, double b)
{
    return std::fabs(a - b) <= 1e-12;
}

} // namespace

class TestGskRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wertGueltig_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<bool>("gueltig");

        QTest::newRow("1") << 1.0 << true;
        QTest::newRow("7") << 7.0 << true;
        QTest::newRow("inside lower bound") << 0.999999995 << true;
        // The bounds are extended constants: the doubles nearest the decimal
        // bounds fall just outside them.
        QTest::newRow("double nearest lower bound") << 0.99999999 << false;
        QTest::newRow("below lower bound") << 0.9999999 << false;
        QTest::newRow("inside upper bound") << 7.0000000005 << true;
        QTest::newRow("double nearest upper bound") << 7.000000001 << false;
        QTest::newRow("above upper bound") << 7.00000001 << false;
        QTest::newRow("0") << 0.0 << false;
        QTest::newRow("negative") << -4.0 << false;
        QTest::newRow("NaN") << kNaN << false;
    }
    void wertGueltig()
    {
        QFETCH(double, v);
        QFETCH(bool, gueltig);
        // Starting from sum 2 and count 1 shows whether v was added and counted: a valid 7 gives
        // sum 9 and count 2, while an invalid value leaves 2 and 1.
        double summe = 2;
        int anzahl = 1;
        QCOMPARE(WertGueltig(v, summe, anzahl), gueltig);
        QCOMPARE(summe, gueltig ? 2 + v : 2.0);
        QCOMPARE(anzahl, gueltig ? 2 : 1);
    }

    void wertAddierenTestetNicht()
    {
        double summe = 1;
        int anzahl = 1;
        // WertAddieren does no validity test, so 0 and 12 are both added: 1 + 0 + 12 = 13 with
        // count 1 + 2 = 3.
        WertAddieren(summe, anzahl, 0);
        WertAddieren(summe, anzahl, 12);
        QCOMPARE(summe, 13.0);
        QCOMPARE(anzahl, 3);
    }

    void sicherTeilen_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("ergebnis");

        QTest::newRow("plain") << 7.0 << 2.0 << 3.5;
        // Zero, negative zero and NaN divisors all give 0 instead of an infinity or NaN.
        QTest::newRow("by zero") << 7.0 << 0.0 << 0.0;
        QTest::newRow("by negative zero") << 7.0 << -0.0 << 0.0;
        QTest::newRow("by NaN") << 7.0 << kNaN << 0.0;
        QTest::newRow("third") << 1.0 << 3.0 << 1.0 / 3.0;
        QTest::newRow("6.3 mean") << 63.0 << 10.0 << 6.3;
    }
    void sicherTeilen()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, ergebnis);
        QCOMPARE(SicherTeilen(a, b), ergebnis);
    }

    void mittelGueltig_data()
    {
        QTest::addColumn<std::vector<double>>("werte");
        QTest::addColumn<int>("von");
        QTest::addColumn<int>("bis");
        QTest::addColumn<double>("mittel");

        // The range is inclusive. 0, NaN and 8 are invalid, so {3, 0, 5, NaN, 4} averages (3 + 5 +
        // 4) / 3 = 4, and ten points give (3 × 7 + 7 × 6) / 10 = 6.3.
        QTest::newRow("zeros and NaN skipped") << std::vector<double>{3, 0, 5, kNaN, 4} << 0 << 4 << 4.0;
        QTest::newRow("none valid") << std::vector<double>{0, 0, 8} << 0 << 2 << 0.0;
        // von greater than bis is an empty range and gives 0.
        QTest::newRow("empty range") << std::vector<double>{3, 4} << 1 << 0 << 0.0;
        QTest::newRow("sub range") << std::vector<double>{7, 2, 4, 7} << 1 << 2 << 3.0;
        QTest::newRow("ten points") << std::vector<double>{7, 7, 7, 6, 6, 6, 6, 6, 6, 6} << 0 << 9 << 6.3;
    }
    void mittelGueltig()
    {
        QFETCH(std::vector<double>, werte);
        QFETCH(int, von);
        QFETCH(int, bis);
        QFETCH(double, mittel);
        QCOMPARE(MittelGueltig(werte, von, bis), mittel);
    }

    void sortiereAufsteigend_data()
    {
        QTest::addColumn<std::vector<double>>("werte");
        QTest::addColumn<int>("von");
        QTest::addColumn<int>("bis");

        QTest::newRow("three") << std::vector<double>{5, 1, 6} << 0 << 2;
        QTest::newRow("descending") << std::vector<double>{9, 8, 7, 6, 5, 4, 3, 2, 1} << 0 << 8;
        QTest::newRow("duplicates") << std::vector<double>{3, 1, 3, 0, 3, 1, 7, 0} << 0 << 7;
        QTest::newRow("all equal") << std::vector<double>{2, 2, 2, 2} << 0 << 3;
        // Only indices 1 to 4 are sorted: {9, 5, 3, 4, 1, 0} becomes {9, 1, 3, 4, 5, 0}.
        QTest::newRow("sub range only") << std::vector<double>{9, 5, 3, 4, 1, 0} << 1 << 4;
        QTest::newRow("one element") << std::vector<double>{4, 2} << 1 << 1;
        QTest::newRow("empty range") << std::vector<double>{4, 2} << 1 << 0;
        QTest::newRow("negative values")
            << std::vector<double>{-1.5, 4.25, -7, 0, 12, 3.5, 3.5, -1.5, 2, 11, 6} << 0 << 10;
    }
    void sortiereAufsteigend()
    {
        QFETCH(std::vector<double>, werte);
        QFETCH(int, von);
        QFETCH(int, bis);
        // The expected result sorts the same inclusive range with std::sort and leaves the vector
        // unchanged when von > bis.
        std::vector<double> erwartet = werte;
        if (von <= bis)
            std::sort(erwartet.begin() + von, erwartet.begin() + bis + 1);
        SortiereAufsteigend(werte, von, bis);
        QCOMPARE(werte, erwartet);
    }

    void hpBerechnen_data()
    {
        QTest::addColumn<int>("nummer");
        QTest::addColumn<typHPListen>("stats");
        QTest::addColumn<double>("links");
        QTest::addColumn<double>("mitte");
        QTest::addColumn<double>("rechts");
        QTest::addColumn<double>("dritterLinks");
        QTest::addColumn<double>("dritterRechts");

        // HP1: maxM 110, minM 120, maxM 130, maxM 140.
        QTest::newRow("HP1 zero not counted")
            << 1 << listen({Stat().maxM(3), Stat(), Stat().maxM(5), Stat().maxM(4)}) << 4.0 << 4.0 << 4.0 << 0.0 << 0.0;
        // 110 gives its maximum 3, 120 its minimum 2, 130 gives 3 and 140 gives 4: 12 / 4 = 3.
        QTest::newRow("HP1 120 gives its minimum")
            << 1
            << listen({Stat().maxM(3).minM(1).mittelM(2), Stat().minM(2).maxM(6).mittelM(4), Stat().maxM(3).minM(1),
                       Stat().maxM(4).minM(2)})
            << 3.0 << 3.0 << 3.0 << 0.0 << 0.0;

        // HP2: candidates 210, 220, 230; base 240, 250, 260.
        QTest::newRow("HP2 larger candidates taken, first smaller stops")
            << 2 << listen({Stat().maxM(5), Stat().maxM(1), Stat().maxM(6), Stat().maxM(2), Stat().maxM(2), Stat().maxM(2)})
            << 3.4 << 3.4 << 3.4 << 0.0 << 0.0;
        QTest::newRow("HP2 equal candidate not taken")
            << 2 << listen({Stat().maxM(3), Stat().maxM(3), Stat().maxM(3), Stat().maxM(3), Stat().maxM(3), Stat().maxM(3)})
            << 3.0 << 3.0 << 3.0 << 0.0 << 0.0;
        QTest::newRow("HP2 no base")
            << 2 << listen({Stat(), Stat(), Stat().maxM(4), Stat(), Stat(), Stat()}) << 4.0 << 4.0 << 4.0 << 0.0 << 0.0;
        // Base 5, 5 and 2 gives a mean of 4; candidates 1 and 2 lie below it and are ignored, so
        // the result is 12 / 3 = 4.
        QTest::newRow("HP2 candidates better than base ignored")
            << 2 << listen({Stat().maxM(1), Stat().maxM(2), Stat(), Stat().maxM(5), Stat().maxM(5), Stat().maxM(2)})
            << 4.0 << 4.0 << 4.0 << 0.0 << 0.0;

        // HP3: mittelM 310 … 340, maxM 350.
        QTest::newRow("HP3 350 equal")
            << 3 << listen({Stat().mittelM(2), Stat().mittelM(2), Stat().mittelM(2), Stat().mittelM(2), Stat().maxM(2)})
            << 2.0 << 2.0 << 2.0 << 0.0 << 0.0;
        // 310 to 340 at 2 with 350 at 7 gives (4 × 2 + 7) / 5 = 3.
        QTest::newRow("HP3 350 worse")
            << 3 << listen({Stat().mittelM(2), Stat().mittelM(2), Stat().mittelM(2), Stat().mittelM(2), Stat().maxM(7)})
            << 3.0 << 3.0 << 3.0 << 0.0 << 0.0;
        QTest::newRow("HP3 350 alone")
            << 3 << listen({Stat(), Stat(), Stat(), Stat(), Stat().maxM(5)}) << 5.0 << 5.0 << 5.0 << 0.0 << 0.0;
        // The 350 value 9 fails the validity test, so only 310 at 3 counts.
        QTest::newRow("HP3 invalid 350 ignored")
            << 3 << listen({Stat().mittelM(3), Stat(), Stat(), Stat(), Stat().maxM(9)}) << 3.0 << 3.0 << 3.0 << 0.0 << 0.0;

        // HP4: mittelM 410, maxM 420, minM 430, minM 440.
        QTest::newRow("HP4 420 worse")
            << 4 << listen({Stat().mittelM(3), Stat().maxM(6), Stat().minM(3), Stat().minM(3)}) << 3.75 << 3.75 << 3.75
            << 0.0 << 0.0;
        // 420 at 2 lies below the rest and is left out: (3 + 3 + 3) / 3 = 3.
        QTest::newRow("HP4 420 better")
            << 4 << listen({Stat().mittelM(3), Stat().maxM(2), Stat().minM(3).maxM(7), Stat().minM(3)}) << 3.0 << 3.0
            << 3.0 << 0.0 << 0.0;

        // HP5: 510, 520, 530.
        QTest::newRow("HP5 without 520")
            << 5 << listen({Stat().gewichtet(3, 3), Stat(), Stat().mittelM(5)}) << 4.0 << 4.0 << 4.0 << 0.0 << 0.0;
        // 90 % of the left bank at 7 points: g = 30, t = 35.
        QTest::newRow("HP5 520 worsens left")
            << 5 << listen({Stat().gewichtet(2, 2), Stat().gewichtet(0.9 * 7, 0).summePos(90, 0), Stat().mittelM(2)})
            << 3.5 << 2.75 << 2.0 << 6.5 << 0.0;
        QTest::newRow("HP5 520 better than the rest")
            << 5 << listen({Stat().gewichtet(6, 6), Stat().gewichtet(1, 1).summePos(100, 100), Stat().mittelM(6)})
            << 6.0 << 6.0 << 6.0 << 3.0 * 6 - 6 - 6 << 3.0 * 6 - 6 - 6;
        // A bank with no 510 value makes every result 0, including the other bank's.
        QTest::newRow("HP5 510 only left")
            << 5 << listen({Stat().gewichtet(3, 0), Stat(), Stat().mittelM(5)}) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("HP5 no 530")
            << 5 << listen({Stat().gewichtet(3, 3), Stat(), Stat()}) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        // An invalid 510 term is left out without renormalising.
        QTest::newRow("HP5 invalid 510 term")
            << 5 << listen({Stat().gewichtet(0.5, 3), Stat(), Stat().mittelM(5)}) << 2.5 << 3.25 << 4.0 << 0.0 << 0.0;

        // HP6: 610, 620, 630.
        QTest::newRow("HP6 no special row: 630 has no influence")
            << 6 << listen({Stat().gewichtet(3, 3), Stat().gewichtet(5, 5).summePos(100, 100), Stat().maxLR(7, 7)})
            << 4.0 << 4.0 << 4.0 << 4.0 << 4.0;
        // 30 % harmful structures on the left: g = 10, t = 45.
        QTest::newRow("HP6 special row worsens left")
            << 6
            << listen({Stat().gewichtet(3, 3).schad(30, 0), Stat().gewichtet(5, 5).summePos(100, 100), Stat().maxLR(7, 0)})
            << 4.3 << 4.15 << 4.0 << 3 * 4.3 - 8 << 0.0;
        // 50 % at 5 points: the test uses q = 5, the term the raw sum 2.5.
        QTest::newRow("HP6 620 term uses the raw weighted sum")
            << 6 << listen({Stat().gewichtet(3, 3), Stat().gewichtet(2.5, 2.5).summePos(50, 50), Stat()}) << 2.75
            << 2.75 << 2.75 << 0.0 << 0.0;
        // Without summePos, the 620 term counts as 0 but the divisor stays 2: 3 / 2 = 1.5 on the
        // left, 4 / 2 = 2 on the right.
        QTest::newRow("HP6 620 without positive rows")
            << 6 << listen({Stat().gewichtet(3, 4), Stat().gewichtet(0.5, 0.5), Stat()}) << 1.5 << 1.75 << 2.0 << 0.0
            << 0.0;
        // An empty right 610 value makes every result 0.
        QTest::newRow("HP6 610 empty on the right")
            << 6 << listen({Stat().gewichtet(3, 0), Stat().gewichtet(5, 5).summePos(100, 100), Stat().maxLR(7, 7)})
            << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;

        // Every list is filled at 3, to show that numbers outside 1 to 6 give zeros even with full
        // data.
        const typHPListen voll = listen({Stat().maxM(3).mittelM(3).minM(3).gewichtet(3, 3),
                                         Stat().maxM(3).mittelM(3).minM(3).gewichtet(3, 3),
                                         Stat().maxM(3).mittelM(3).minM(3).gewichtet(3, 3),
                                         Stat().maxM(3).mittelM(3).minM(3), Stat().maxM(3).mittelM(3),
                                         Stat().maxM(3).mittelM(3)});
        QTest::newRow("rule 0") << 0 << voll << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("rule 7") << 7 << voll << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void hpBerechnen()
    {
        QFETCH(int, nummer);
        QFETCH(typHPListen, stats);
        QFETCH(double, links);
        QFETCH(double, mitte);
        QFETCH(double, rechts);
        QFETCH(double, dritterLinks);
        QFETCH(double, dritterRechts);

        const typHPListen kopie = stats;
        const typHPErgebnis e = HPBerechnen(nummer, stats);
        // Each field is compared within 1e-12, and a failure prints the actual value to 17 digits.
        QVERIFY2(nahe(e.links, links), qPrintable(QString::number(e.links, 'g', 17)));
        QVERIFY2(nahe(e.mitte, mitte), qPrintable(QString::number(e.mitte, 'g', 17)));
        QVERIFY2(nahe(e.rechts, rechts), qPrintable(QString::number(e.rechts, 'g', 17)));
        QVERIFY2(nahe(e.dritterLinks, dritterLinks), qPrintable(QString::number(e.dritterLinks, 'g', 17)));
        QVERIFY2(nahe(e.dritterRechts, dritterRechts), qPrintable(QString::number(e.dritterRechts, 'g', 17)));
        // The caller's records are untouched.
        QCOMPARE(stats[0].maxM, kopie[0].maxM);
        QCOMPARE(stats[1].gewichtetL, kopie[1].gewichtetL);
    }

    // The HP2 mean of 2, 2, 2, 6, 5 is 17 / 5 rounded once: exactly the
    // double 3.4, not a value a bit off from summing rounded means.
    void hp2ExactMean()
    {
        const typHPErgebnis e = HPBerechnen(
            2, listen({Stat().maxM(5), Stat().maxM(1), Stat().maxM(6), Stat().maxM(2), Stat().maxM(2), Stat().maxM(2)}));
        QCOMPARE(e.mitte, 3.4);
    }
};

// Supplies main with a QCoreApplication only, since these rules need no widgets.
QTEST_GUILESS_MAIN(TestGskRules)
#include "tst_gsk_rules.moc"
