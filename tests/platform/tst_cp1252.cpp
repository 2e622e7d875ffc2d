/*
 * Checks the Cp1252 converter between single bytes and UTF-16 text in both directions. It runs a
 * full 256-byte round trip, a table of byte/code-point pairs checked each way, and encoding of
 * characters the code page lacks, each of which must become one '?'. Every case calls only the
 * static toUnicode and fromUnicode, so the cases share no state and can run in any order.
 */
#include "core/platform/cp1252.h"

#include <QTest>

class TestCp1252 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every byte value must decode to exactly one QChar and encode back to the same byte,
    // including the bytes the code page leaves undefined.
    void everyByteSurvivesARoundTrip()
    {
        QByteArray all;
        // An int counter is used so that the loop can end after 255; a char counter would wrap
        // around instead.
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = Cp1252::toUnicode(all);
        // A size of 256 shows that no byte was dropped or widened into more than one UTF-16 unit.
        QCOMPARE(text.size(), 256);
        QCOMPARE(Cp1252::fromUnicode(text), all);
    }

    // ASCII and the upper Latin-1 rows map to the equal code point; most of the 0x80–0x9F rows map
    // elsewhere, and the undefined ones map to themselves.
    void mapping_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("unicode");

        QTest::newRow("nul") << 0x00 << 0x0000;
        QTest::newRow("ascii") << 0x41 << 0x0041;
        QTest::newRow("euro") << 0x80 << 0x20AC;
        // The undefined bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D pass through as the code point of
        // equal value, which is what lets them survive the round trip.
        QTest::newRow("undefined 81") << 0x81 << 0x0081;
        QTest::newRow("low quote") << 0x82 << 0x201A;
        QTest::newRow("florin") << 0x83 << 0x0192;
        QTest::newRow("ellipsis") << 0x85 << 0x2026;
        QTest::newRow("modifier circumflex") << 0x88 << 0x02C6;
        QTest::newRow("per mille") << 0x89 << 0x2030;
        QTest::newRow("S caron") << 0x8A << 0x0160;
        QTest::newRow("OE") << 0x8C << 0x0152;
        QTest::newRow("undefined 8D") << 0x8D << 0x008D;
        QTest::newRow("Z caron") << 0x8E << 0x017D;
        QTest::newRow("undefined 8F") << 0x8F << 0x008F;
        QTest::newRow("undefined 90") << 0x90 << 0x0090;
        QTest::newRow("left single quote") << 0x91 << 0x2018;
        QTest::newRow("right double quote") << 0x94 << 0x201D;
        QTest::newRow("bullet") << 0x95 << 0x2022;
        QTest::newRow("en dash") << 0x96 << 0x2013;
        QTest::newRow("em dash") << 0x97 << 0x2014;
        QTest::newRow("small tilde") << 0x98 << 0x02DC;
        QTest::newRow("trade mark") << 0x99 << 0x2122;
        QTest::newRow("undefined 9D") << 0x9D << 0x009D;
        QTest::newRow("z caron") << 0x9E << 0x017E;
        QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
        QTest::newRow("no-break space") << 0xA0 << 0x00A0;
        QTest::newRow("a umlaut") << 0xE4 << 0x00E4;
        QTest::newRow("sharp s") << 0xDF << 0x00DF;
        QTest::newRow("y diaeresis") << 0xFF << 0x00FF;
    }

    // Each row is checked both ways, so every listed mapping must be one-to-one: encoding the code
    // point has to give back the very byte it came from.
    void mapping()
    {
        QFETCH(int, byte);
        QFETCH(int, unicode);
        const QByteArray bytes(1, char(byte));
        const QString text{QChar(char16_t(unicode))};
        QCOMPARE(Cp1252::toUnicode(bytes), text);
        QCOMPARE(Cp1252::fromUnicode(text), bytes);
    }

    // Unmappable characters are replaced one for one by '?', and the mappable characters around
    // them are kept.
    void unmappable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("greek omega") << QStringLiteral("a\u03A9b") << QByteArray("a?b");
        QTest::newRow("polish l") << QStringLiteral("\u0142") << QByteArray("?");
        // Byte 0x80 already decodes to the euro sign, so U+0080 has no byte of its own and must
        // not fall back to identity the way the undefined bytes do.
        QTest::newRow("latin-1 code of the euro sign is not the euro")
            << QString(QChar(char16_t(0x0080))) << QByteArray("?");
        // The surrogate pair is counted as one character, so the result holds a single '?' and not
        // two.
        QTest::newRow("pair outside the BMP is one character")
            << QStringLiteral("x\U0001F30Ay") << QByteArray("x?y");
        // An unpaired high surrogate is still one unmappable character and yields one '?'.
        QTest::newRow("lone surrogate") << QString(QChar(char16_t(0xD800))) << QByteArray("?");
        // This row is the control case: characters that do exist in the code page must encode to
        // their bytes rather than to '?'.
        QTest::newRow("umlauts and euro")
            << QStringLiteral("M\u00FCller \u20AC") << QByteArray("M\xFCller \x80");
    }

    void unmappable()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Cp1252::fromUnicode(text), bytes);
    }
};

// The converter needs no widgets, so the run uses a core application without a GUI.
QTEST_GUILESS_MAIN(TestCp1252)
#include "tst_cp1252.moc"
