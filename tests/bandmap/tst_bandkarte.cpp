/*
 * Checks three parts of the band map tool: reading band files with BandDateiLesen, drawing a
 * BandKarte image, and choosing a tick step. The drawing test builds a strip in memory, renders it
 * at 800×400 and reads pixels back. Band order is found by scanning one pixel column and matching
 * the class colours from KlassenFarbeVonKlasse, and the flow arrow is found by counting its colour
 * in two columns. The bottom 70 pixel rows are always skipped in these scans.
 */
#include "core/assessment/gsk_scale.h"
#include "tools/bandmap/bandfile.h"
#include "tools/bandmap/bandkarte.h"

#include <QTest>

namespace {
QColor klassenFarbe(int klasse)
{
    // Converts the class colour from the assessment scale into a QColor so it can be compared with
    // image pixels.
    const RgbColor c = KlassenFarbeVonKlasse(klasse);
    return QColor(c.red, c.green, c.blue);
}

// The colours met along a vertical line through x, from the top down to the
// legend, without repeats.
QList<QColor> farbenSenkrecht(const QImage &image, int x)
{
    QList<QColor> result;
    // Only consecutive equal pixels are merged, so a colour can appear again after another one.
    for (int y = 0; y < image.height() - 70; ++y) {
        const QColor c = image.pixelColor(x, y);
        if (result.isEmpty() || result.last() != c)
            result << c;
    }
    return result;
}
}

class TestBandKarte : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bandDateiLesen_data();
    void bandDateiLesen();
    void bandsAtTheirPositionsInClassColours_data();
    void bandsAtTheirPositionsInClassColours();
    void tickSchritt_data();
    void tickSchritt();
};

void TestBandKarte::bandDateiLesen_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("abschnitte"); // -1: rejected
    QTest::addColumn<int>("baender");

    // The layout read here is a section count, then for each section von and bis, followed by
    // lines of position, value and label for each band. Values carry a decimal point and may have
    // leading spaces.
    QTest::newRow("two bands") << QByteArray("1\r\n0\r\n100\r\n1\r\n     2.500\r\nMittelwert Links\r\n-1\r\n"
                                             "     3.250\r\nMittelwert Rechts\r\n")
                               << 1 << 2;
    QTest::newRow("two sections, one band")
        << QByteArray("2\r\n0\r\n100\r\n0\r\n    -1.000\r\nMittelwert Gesamt\r\n100\r\n250\r\n0\r\n   1234.500\r\n"
                      "Mittelwert Gesamt\r\n")
        << 2 << 1;
    // Files with bare LF endings are refused. So are a file cut off before the last label, a file
    // with zero sections and a value that is not a number.
    QTest::newRow("LF only") << QByteArray("1\n0\n100\n0\n     2.500\nMittelwert Gesamt\n") << -1 << 0;
    QTest::newRow("line missing") << QByteArray("1\r\n0\r\n100\r\n0\r\n     2.500\r\n") << -1 << 0;
    QTest::newRow("no sections") << QByteArray("0\r\n") << -1 << 0;
    QTest::newRow("value not a number")
        << QByteArray("1\r\n0\r\n100\r\n0\r\n     x\r\nMittelwert Gesamt\r\n") << -1 << 0;
}

void TestBandKarte::bandDateiLesen()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, abschnitte);
    QFETCH(int, baender);
    const auto gelesen = BandDateiLesen(bytes);
    if (abschnitte < 0) {
        QVERIFY(!gelesen);
        return;
    }
    QVERIFY(gelesen);
    QCOMPARE(gelesen->size(), abschnitte);
    QCOMPARE(gelesen->front().baender.size(), baender);
    // Only the two-section row checks stations and values. The negative value -1.0 is kept as
    // read.
    if (abschnitte == 2) {
        QCOMPARE(gelesen->at(1).vonStation, 100);
        QCOMPARE(gelesen->at(1).bisStation, 250);
        QCOMPARE(gelesen->at(0).baender[0].wert, -1.0);
        QCOMPARE(gelesen->at(1).baender[0].wert, 1234.5);
    } else {
        QCOMPARE(gelesen->front().baender[1].position, -1);
        QCOMPARE(gelesen->front().baender[1].label, QStringLiteral("Mittelwert Rechts"));
    }
}

void TestBandKarte::bandsAtTheirPositionsInClassColours_data()
{
    QTest::addColumn<QList<int>>("positionen");
    QTest::addColumn<QList<double>>("werte");
    QTest::addColumn<QList<int>>("klassenVonOben");
    QTest::addColumn<int>("richtung");
    QTest::addColumn<bool>("pfeilNachRechts");

    // Stations from the start: the water flows to the right and the leftmost
    // band across the flow (largest position) lies on top, whatever order
    // the file gives.
    const int anfang = int(BandRichtung::Anfang);
    const int ende = int(BandRichtung::Ende);
    // With Anfang the largest position is on top. Positions 1, 0, -1 carry 1.0, 4.0, 6.5 and must
    // show classes 1, 4, 7 from the top.
    QTest::newRow("odd count") << QList<int>{1, 0, -1} << QList<double>{1.0, 4.0, 6.5} << QList<int>{1, 4, 7} << anfang << true;
    QTest::newRow("even count, axis left out") << QList<int>{1, -1} << QList<double>{2.0, 3.0} << QList<int>{2, 3} << anfang << true;
    // The file lists -1 before 1, but position 1 (value 1.2, class 1) must still be drawn above
    // position -1 (class 5).
    QTest::newRow("file order reversed") << QList<int>{-1, 1} << QList<double>{5.0, 1.2} << QList<int>{1, 5} << anfang << true;
    // Stations from the mouth: the water flows to the left, towards station
    // 0, so its left side lies at the bottom.
    QTest::newRow("from the mouth, odd count") << QList<int>{1, 0, -1} << QList<double>{1.0, 4.0, 6.5} << QList<int>{7, 4, 1}
                                               << ende << false;
    QTest::newRow("from the mouth, even count") << QList<int>{1, -1} << QList<double>{2.0, 3.0} << QList<int>{3, 2} << ende << false;
}

void TestBandKarte::bandsAtTheirPositionsInClassColours()
{
    QFETCH(QList<int>, positionen);
    QFETCH(QList<double>, werte);
    QFETCH(QList<int>, klassenVonOben);
    QFETCH(int, richtung);
    QFETCH(bool, pfeilNachRechts);

    // Second section without a class: it must stay white, not take a colour.
    BandAbschnitt mitWerten{0, 500, {}};
    // Every band of this section gets -1.0, the value the second section must draw as white.
    BandAbschnitt ohneWert{500, 1000, {}};
    for (int i = 0; i < positionen.size(); ++i) {
        mitWerten.baender << BandWert{positionen[i], werte[i], QStringLiteral("Band %1").arg(i)};
        ohneWert.baender << BandWert{positionen[i], -1.0, QStringLiteral("Band %1").arg(i)};
    }
    const BandKarte karte(QStringLiteral("Test"), {BandStreifen{QStringLiteral("1"), QStringLiteral("Bach"),
                                                                {mitWerten, ohneWert}}},
                          BandRichtung(richtung));
    const QImage bild = karte.bild(QSize(800, 400));
    QCOMPARE(bild.size(), QSize(800, 400));

    // A vertical line through the first section meets the bands in order.
    QList<QColor> erwartet;
    for (int klasse : klassenVonOben)
        erwartet << klassenFarbe(klasse);
    // x = 380, a little left of the centre of the 800 px image. The test expects this column to
    // lie within the first section (0–500 of 0–1000).
    const int x = 800 / 2 - 20;
    QList<QColor> getroffen;
    // Colours other than the seven class colours are ignored. Each class colour is kept only the
    // first time it is met.
    for (const QColor &c : farbenSenkrecht(bild, x))
        for (int klasse = 1; klasse <= 7; ++klasse)
            if (c == klassenFarbe(klasse) && !getroffen.contains(c))
                getroffen << c;
    // Only the first erwartet.size() hits are compared, so extra class colours further down do not
    // fail the test.
    QCOMPARE(getroffen.mid(0, erwartet.size()), erwartet);

    // The flow arrow right of the strip: its head is the tall end.
    const auto pfeilHoehe = [&](int x) {
        int n = 0;
        for (int y = 0; y < bild.height() - 70; ++y)
            n += bild.pixelColor(x, y) == QColor(0, 0, 160) ? 1 : 0;
        return n;
    };
    // The two columns are x = 770 and x = 760. The side with the arrow head must be more than 3 px
    // taller.
    const int rechts = pfeilHoehe(800 - 16 - 40 + 26);
    const int links = pfeilHoehe(800 - 16 - 40 + 16);
    QVERIFY2(pfeilNachRechts ? rechts > links + 3 : links > rechts + 3, qPrintable(QStringLiteral("%1 / %2").arg(links).arg(rechts)));

    // Through the second section: no class colour at all.
    for (const QColor &c : farbenSenkrecht(bild, 800 - 120))
        for (int klasse = 1; klasse <= 7; ++klasse)
            QVERIFY(c != klassenFarbe(klasse));
}

void TestBandKarte::tickSchritt_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("maxTicks");
    QTest::addColumn<int>("schritt");
    // 2000/200 gives 10 ticks. 12000/1000 gives exactly 12, so reaching maxTicks is allowed.
    QTest::newRow("2 km, 12 ticks") << 2000 << 12 << 200;
    // The expected step is 5000, not 2500, although 2500 would also give 12 ticks.
    QTest::newRow("30 km, 12 ticks") << 30000 << 12 << 5000;
    QTest::newRow("12 km, 12 ticks") << 12000 << 12 << 1000;
    QTest::newRow("short") << 7 << 10 << 1;
    // An empty range still gives step 1, never 0.
    QTest::newRow("empty range") << 0 << 10 << 1;
}

void TestBandKarte::tickSchritt()
{
    QFETCH(int, range);
    QFETCH(int, maxTicks);
    QFETCH(int, schritt);
    QCOMPARE(BandKarte::tickSchritt(range, maxTicks), schritt);
}

QTEST_MAIN(TestBandKarte)
#include "tst_bandkarte.moc"
