/*
 * Checks the GSK index scale: how int_strgindex sorts an index value into classes 0 to 7, and how
 * the lookups of short code, colour, Excel colour and name follow that class. It also checks how
 * IndexText formats an index under the default locale. Each data function feeds rows to the test
 * slot of the same name, and every expected text assumes the German default locale that
 * initTestCase sets.
 */
#include "core/assessment/gsk_scale.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

class TestGskScale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The German locale gives the decimal comma in the expected texts; indexTextFollowsLocale
    // switches away from it only briefly.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void klasse_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("klasse");

        // Zero, negative values and NaN all fall into class 0, and any positive value below 1.8 is
        // class 1.
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("negative") << -3.0 << 0;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0;
        QTest::newRow("0.4") << 0.4 << 1;
        QTest::newRow("1.7999") << 1.7999 << 1;
        QTest::newRow("below 1.8") << std::nextafter(1.8, 0.0) << 1;
        // From 1.8 on, each class starts 0.9 higher. The row just below each bound checks that the
        // bound itself opens the next class.
        QTest::newRow("1.8") << 1.8 << 2;
        QTest::newRow("2.7") << 2.7 << 3;
        QTest::newRow("3.6") << 3.6 << 4;
        QTest::newRow("below 4.5") << std::nextafter(4.5, 0.0) << 4;
        QTest::newRow("4.5") << 4.5 << 5;
        QTest::newRow("5.4") << 5.4 << 6;
        // The double nearest 6.3 lies below the extended threshold.
        QTest::newRow("6.3") << 6.3 << 6;
        QTest::newRow("above 6.3") << std::nextafter(6.3, 7.0) << 7;
        // 63 / 10 gives the same double as the literal 6.3, so this mean stays in class 6.
        QTest::newRow("mean 7,7,7,6,6,6,6,6,6,6") << (7.0 * 3 + 6.0 * 7) / 10.0 << 6;
        // 19 / 3 is about 6.333, which is above the bound, so it gives class 7; 12 and infinity
        // stay at 7.
        QTest::newRow("mean 6,6,7") << (6.0 + 6.0 + 7.0) / 3.0 << 7;
        QTest::newRow("7") << 7.0 << 7;
        QTest::newRow("12") << 12.0 << 7;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 7;
    }
    void klasse()
    {
        QFETCH(double, x);
        QFETCH(int, klasse);
        // Each value is checked once through the class and then through every lookup built on it,
        // so a class change shows up in all of them.
        QCOMPARE(int_strgindex(x), klasse);
        // The lookups follow the class.
        QCOMPARE(KlassenKuerzel(x), QStringLiteral("g%1").arg(klasse));
        QCOMPARE(KlassenFarbe(x), KlassenFarbeVonKlasse(klasse));
    }

    void lookups_data()
    {
        QTest::addColumn<int>("klasse");
        QTest::addColumn<unsigned>("windowsFarbe");
        QTest::addColumn<int>("excelFarbe");

        QTest::newRow("0") << 0 << 0xFFFFFFu << 2;
        QTest::newRow("1") << 1 << 0xFF0000u << 5;
        QTest::newRow("2") << 2 << 0xF0CAA6u << 24;
        QTest::newRow("3") << 3 << 0x008000u << 10;
        QTest::newRow("4") << 4 << 0x00FF00u << 4;
        QTest::newRow("5") << 5 << 0x00FFFFu << 27;
        QTest::newRow("6") << 6 << 0x0080FFu << 45;
        QTest::newRow("7") << 7 << 0x0000FFu << 3;
    }
    void lookups()
    {
        QFETCH(int, klasse);
        QFETCH(unsigned, windowsFarbe);
        QFETCH(int, excelFarbe);
        // A representative index value of the class.
        const double x = klasse == 0 ? 0.0 : klasse - 0.1;
        // Checks first that x really lands in the wanted class, so a colour mismatch cannot come
        // from a wrong x; class 3 uses 2.9, which lies between 2.7 and 3.6.
        QCOMPARE(int_strgindex(x), klasse);
        QCOMPARE(KlassenFarbe(x).windowsValue(), windowsFarbe);
        QCOMPARE(KlassenExcelFarbe(x), excelFarbe);
    }

    void klassenOhneBereich()
    {
        // Class numbers outside 0 to 7 still give a colour: 8 gives the same colour as class 0,
        // and -1 gives the components 255, 255, 255.
        QCOMPARE(KlassenFarbeVonKlasse(8), KlassenFarbeVonKlasse(0));
        QCOMPARE(KlassenFarbeVonKlasse(-1), (RgbColor{255, 255, 255}));
        // Class 0 and the out-of-range class 8 both give an empty name.
        QCOMPARE(KlassenName(0), QString());
        QCOMPARE(KlassenName(8), QString());
        QCOMPARE(KlassenName(3), QStringLiteral("mäßig verändert"));
    }

    void indexText_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");

        // Zero of either sign shows as a dash. Every other value, negatives included, gets two
        // decimals and the locale's decimal separator, with no group separator.
        QTest::newRow("zero") << 0.0 << QStringLiteral("-");
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("-");
        QTest::newRow("negative") << -3.0 << QStringLiteral("-3,00");
        QTest::newRow("two decimals") << 3.25 << QStringLiteral("3,25");
        QTest::newRow("rounded") << 3.456 << QStringLiteral("3,46");
        QTest::newRow("no group separator") << 1234.5 << QStringLiteral("1234,50");
    }
    void indexText()
    {
        QFETCH(double, x);
        QFETCH(QString, text);
        QCOMPARE(IndexText(x), text);
    }

    void indexTextFollowsLocale()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString text = IndexText(3.25);
        // The default is restored before the comparison, because a failing QCOMPARE returns from
        // the slot and would otherwise leave English in place for later slots.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(text, QStringLiteral("3.25"));
    }
};

// The scale functions need no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestGskScale)
#include "tst_gsk_scale.moc"
