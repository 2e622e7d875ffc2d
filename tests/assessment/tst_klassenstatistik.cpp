// Groups files as table programs write them, and the counting of section
// parts inside a group's ranges.
#include "core/assessment/klassenstatistik.h"

#include <QtTest>
#include <climits>

namespace {

// Water bodies the tests read against, with their station bounds. "200" runs from 500 to 2500,
// which the "außerhalb" row breaks. "Bach ä" has neither bound and carries the non-ASCII name that
// the two encoding rows must decode.
const std::map<QString, GruppenDatei::Gewaesser> kGewaesser = {
    {QStringLiteral("100"), {0, 1000}},
    {QStringLiteral("200"), {500, 2500}},
    {QStringLiteral("Bach ä"), {std::nullopt, std::nullopt}},
};

// Renders a group as "name=water:lo-hi,…" so that a whole group compares as one string. INT_MIN
// and INT_MAX print as "*", which is how a row with empty von and bis shows up: "WK 1;200;;"
// becomes "200:*-*".
QString bereicheText(const StatistikGruppe &g)
{
    QStringList l;
    // The expected strings must list waters and ranges in the same order this loop walks
    // g.bereiche.
    for (const auto &[nr, bereiche] : g.bereiche)
        for (const auto &[lo, hi] : bereiche)
            l << QStringLiteral("%1:%2-%3")
                     .arg(nr, lo == INT_MIN ? QStringLiteral("*") : QString::number(lo),
                          hi == INT_MAX ? QStringLiteral("*") : QString::number(hi));
    return g.name + QLatin1Char('=') + l.join(QLatin1Char(','));
}

} // namespace

class TestKlassenstatistik : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gruppenLesen_data()
    {
        QTest::addColumn<QByteArray>("datei");
        // Each entry is one group in the form bereicheText produces, in the order of d.gruppen.
        QTest::addColumn<QStringList>("gruppen"); // name=water:lo-hi,…
        QTest::addColumn<int>("hinweise");

        // The header line is recognised and skipped, and CRLF endings are accepted.
        QTest::newRow("Kopf, Stationen und ganzes Gewässer")
            << QByteArray("Gruppe;GEWNR;von;bis\r\nWK 1;100;0;400\r\nWK 1;200;;\r\nWK 2;100;400;1000\r\n")
            << QStringList{"WK 1=100:0-400,200:*-*", "WK 2=100:400-1000"} << 0;
        // Blank lines and trailing empty fields are ignored. Two disjoint ranges of one water stay
        // separate.
        QTest::newRow("ohne Kopf, leere Zeilen, Leerfelder am Ende")
            << QByteArray("A;100;100;200;;\n\nA;100;300;350\n") << QStringList{"A=100:100-200,100:300-350"} << 0;
        // von greater than bis is swapped, and "1.200" reads as 1200.
        QTest::newRow("Stationen vertauscht, Tausenderpunkt")
            << QByteArray("A;200;1.200;600\n") << QStringList{"A=200:600-1200"} << 0;
        // A's rows 0–300 and 200–500 become 0–500. B overlaps A but stays apart because it is
        // another group. This input yields exactly one hint.
        QTest::newRow("überlappende Zeilen einer Gruppe vereint")
            << QByteArray("A;100;0;300\nA;100;200;500\nB;100;250;260\n")
            << QStringList{"A=100:0-500", "B=100:250-260"} << 1;
        QTest::newRow("Anführungszeichen mit Semikolon")
            << QByteArray("\"Los; Nord\";100;0;10\n") << QStringList{"Los; Nord=100:0-10"} << 0;
        // The BOM is dropped, and a header with only two columns still counts as a header.
        QTest::newRow("UTF-8 mit BOM") << QByteArray("\xEF\xBB\xBFGruppe;GEWNR\nSüd;Bach \xC3\xA4\n")
                                       << QStringList{"Süd=Bach ä:*-*"} << 0;
        // These bytes are not valid UTF-8, so they are read as Windows-1252: 0xFC is ü, 0x80 is €,
        // 0xE4 is ä.
        QTest::newRow("Windows-1252") << QByteArray("S\xFC\x64 \x80;Bach \xE4\n") << QStringList{"Süd €=Bach ä:*-*"} << 0;
    }
    void gruppenLesen()
    {
        QFETCH(QByteArray, datei);
        QFETCH(QStringList, gruppen);
        QFETCH(int, hinweise);
        // A successful read must leave fehler empty. Both the groups and the number of hints are
        // then checked.
        const GruppenDatei d = GruppenDatei::lesen(datei, kGewaesser);
        QCOMPARE(d.fehler, QString());
        QStringList gelesen;
        for (const StatistikGruppe &g : d.gruppen)
            gelesen << bereicheText(g);
        QCOMPARE(gelesen, gruppen);
        QCOMPARE(d.hinweise.size(), hinweise);
    }

    void gruppenFehler_data()
    {
        QTest::addColumn<QByteArray>("datei");
        QTest::addColumn<QString>("fehler");
        QTest::newRow("leer") << QByteArray("") << "Die Gruppendatei enthält keine Gruppe (erwartet: Gruppe;GEWNR;von;bis je Zeile).";
        QTest::newRow("nur Kopf") << QByteArray("Gruppe;GEWNR;von;bis\n")
                                  << "Die Gruppendatei enthält keine Gruppe (erwartet: Gruppe;GEWNR;von;bis je Zeile).";
        QTest::newRow("Komma") << QByteArray("A;100;0;10\nB,100,0,10\n")
                               << "Zeile 2: Die Spalten sind nicht durch Semikolons getrennt (erwartet: Gruppe;GEWNR;von;bis).";
        QTest::newRow("Tabulator") << QByteArray("B\t100\n")
                                   << "Zeile 1: Die Spalten sind nicht durch Semikolons getrennt (erwartet: Gruppe;GEWNR;von;bis).";
        QTest::newRow("GEWNR fehlt") << QByteArray("A;100\n\nB\n") << "Zeile 3: Die Spalte GEWNR fehlt.";
        QTest::newRow("Gruppe leer") << QByteArray(";100;0;10\n") << "Zeile 1: Die Spalte Gruppe fehlt.";
        QTest::newRow("bis fehlt") << QByteArray("A;100;10\n") << "Zeile 1: Die Spalte bis fehlt; von und bis stehen beide oder keine.";
        QTest::newRow("zu viele Spalten") << QByteArray("A;100;0;10;x\n")
                                          << "Zeile 1: 5 Spalten, erwartet sind höchstens vier (Gruppe;GEWNR;von;bis).";
        QTest::newRow("unbekanntes Gewässer") << QByteArray("A;100;0;10\nA;999;0;10\n")
                                              << "Zeile 2: Das Gewässer 999 gibt es nicht.";
        QTest::newRow("außerhalb") << QByteArray("A;200;400;900\n")
                                   << "Zeile 1: Die Stationen 400 bis 900 liegen außerhalb des Gewässers 200 (500 bis 2500).";
        // A decimal comma is refused, while "1.200" above is a thousands separator.
        QTest::newRow("keine Zahl") << QByteArray("A;100;0;1,5\n") << "Zeile 1: Die Station „1,5“ ist keine ganze Zahl.";
        // Equal stations are an error in a group file, although teileZaehlen accepts a zero-length
        // section.
        QTest::newRow("gleiche Stationen") << QByteArray("A;100;10;10\n") << "Zeile 1: von und bis sind gleich (10).";
    }
    void gruppenFehler()
    {
        QFETCH(QByteArray, datei);
        QFETCH(QString, fehler);
        const GruppenDatei d = GruppenDatei::lesen(datei, kGewaesser);
        QCOMPARE(d.fehler, fehler);
        // Nothing is computed on a half-read file.
        QVERIFY(d.gruppen.empty());
    }

    // A section counts with its part inside the ranges; the parts over two
    // groups add up to its length.
    void teileZaehlen_data()
    {
        QTest::addColumn<int>("von");
        QTest::addColumn<int>("bis");
        QTest::addColumn<qlonglong>("inA");
        QTest::addColumn<qlonglong>("inB");
        QTest::addColumn<bool>("gezaehltA");
        // A is 0–300 and 900–1000 on water 100, and B is 300–600. For example, 0–1000 gives A
        // 300+100 = 400 and B 300, and the 300 m between 600 and 900 is left over.
        QTest::newRow("ganz in A") << 100 << 200 << 100LL << 0LL << true;
        QTest::newRow("über die Grenze") << 250 << 400 << 50LL << 100LL << true;
        QTest::newRow("rückwärts stationiert") << 400 << 250 << 50LL << 100LL << true;
        QTest::newRow("über zwei Bereiche von A") << 0 << 1000 << 400LL << 300LL << true;
        // 300–350 meets A only at its end point 300. It adds 0 m to A and is not counted there,
        // while B gets 50 m.
        QTest::newRow("berührt A nur") << 300 << 350 << 0LL << 50LL << false;
        // A zero-length section inside A still counts as one section, with 0 m.
        QTest::newRow("ohne Länge in A") << 120 << 120 << 0LL << 0LL << true;
    }
    void teileZaehlen()
    {
        QFETCH(int, von);
        QFETCH(int, bis);
        QFETCH(qlonglong, inA);
        QFETCH(qlonglong, inB);
        QFETCH(bool, gezaehltA);
        StatistikGruppe a{QStringLiteral("A"), {{QStringLiteral("100"), {{0, 300}, {900, 1000}}}}};
        StatistikGruppe b{QStringLiteral("B"), {{QStringLiteral("100"), {{300, 600}}}}};
        // The section lies on water 100, the same water as both groups. Only its stations vary per
        // row.
        StatistikAbschnitt s{QStringLiteral("100"), 1, von, bis, {}};
        // The value 2.0 of the first quantity is expected to land in slot 2 of groessen[0], as the
        // checks below read it.
        s.werte[0] = 2.0;
        StatistikZeile za, zb;
        // The return value tells whether the section was counted for the group. B's return value
        // is not checked.
        QCOMPARE(abschnittZaehlen(za, a, s), gezaehltA);
        abschnittZaehlen(zb, b, s);
        QCOMPARE(za.meter, inA);
        QCOMPARE(zb.meter, inB);
        QCOMPARE(za.groessen[0].meter[2], inA);
        // The section is counted in slot 2 exactly when abschnittZaehlen reported it as counted
        // for A.
        QCOMPARE(za.groessen[0].abschnitte[2], gezaehltA ? 1 : 0);
        // The remainder lies outside both groups.
        QVERIFY(za.meter + zb.meter <= std::abs(bis - von));
    }
};

QTEST_GUILESS_MAIN(TestKlassenstatistik)
#include "tst_klassenstatistik.moc"
