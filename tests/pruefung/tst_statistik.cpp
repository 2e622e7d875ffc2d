// Class statistics of stored results on a fixture river whose classes and
// lengths are known, checked against figures computed by hand.
#include "pruefdaten.h"
#include "tests/support/testdatabase.h"

#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/pruefung/statistik.h"
#include "core/store/pruefabfragen.h"
#include "core/store/ravodb_datamodule.h"

#include <QtTest>

namespace {

// Archive key that the statistics fixture writes as the earlier state for the comparison test.
constexpr int kArchiv = PruefDaten::kStatistikArchiv;

// Maps each water body number to its station range {von, bis}. GruppenDatei::lesen receives this
// map together with the group text. A duplicate number would keep the last range read.
std::map<QString, GruppenDatei::Gewaesser> gewaesserListe(Database &db)
{
    std::map<QString, GruppenDatei::Gewaesser> m;
    const std::vector<PruefAbfragen::Gewaesser> liste = PruefAbfragen(db).gewaesser().wert();
    for (const PruefAbfragen::Gewaesser &g : liste)
        m[g.gewNr] = {g.von, g.bis};
    return m;
}

// The total row is checked before the per-river rows, so a river whose name equals the total row's
// name is never returned; nullptr if no row matches.
const StatistikZeile *finden(const StatistikErgebnis &e, const QString &name)
{
    if (name == e.summe.name)
        return &e.summe;
    for (const StatistikZeile &z : e.zeilen)
        if (z.name == name)
            return &z;
    return nullptr;
}

using Meter = QList<qlonglong>; // classes 0 (without result) … 7

} // namespace

class TestStatistik : public QObject
{
    Q_OBJECT

    QString m_pfad;
    TRAVODB_DataModule m_dm;
    Database &m_db = m_dm.datenbank();

private Q_SLOTS:
    // The statistics fixture is written once into a fresh database copy. Tests that leave gewNrs
    // empty count every river in that database, including ones added by later tests.
    void initTestCase()
    {
        m_pfad = TestDatabase::freshCopy();
        m_db.attach(m_pfad, TestDatabase::user(), TestDatabase::password());
        PruefDaten::statistikgewaesserSchreiben(m_db);
    }

    // Meter index k is class k, and index 0 is length without a result. The mean divides only by
    // metres that have a result: in the first row the divisor is 750, not 1000.
    void figuren_data()
    {
        QTest::addColumn<QStringList>("gewNrs");
        QTest::addColumn<QByteArray>("gruppen"); // empty: per water body
        QTest::addColumn<QString>("zeile");
        QTest::addColumn<int>("groesse");
        QTest::addColumn<Meter>("meter");
        QTest::addColumn<int>("abschnitte");
        QTest::addColumn<double>("mittel");

        // (1.5·200 + 3·250 + 6.5·300) / 750 = 4
        QTest::newRow("ein Gewässer, Gesamt") << QStringList{"STAT"} << QByteArray() << "STAT" << 0
                                              << Meter{250, 200, 0, 250, 0, 0, 0, 300} << 4 << 4.0;
        // HP2: 1.0 on 200 m, none on 250 + 250 m, 7.0 on 300 m: (200 + 2100) / 500
        QTest::newRow("ein Gewässer, HP2 mit Lücken") << QStringList{"STAT"} << QByteArray() << "STAT" << 2
                                                      << Meter{500, 200, 0, 0, 0, 0, 0, 300} << 4 << 4.6;
        // Sohle 1.6 is class 1, 2.0 class 2.
        QTest::newRow("Zone Sohle") << QStringList{"STAT"} << QByteArray() << "STAT" << 7
                                    << Meter{250, 200, 250, 0, 0, 0, 0, 300} << 4 << (1.6 * 200 + 2.0 * 250 + 7.0 * 300) / 750;
        // STAT and STAT2 together: 1500 m, of which 250 m have no result. The mean is 4600 / 1250
        // = 3.68.
        QTest::newRow("alle, Summe") << QStringList{} << QByteArray() << "Gesamt" << 0
                                     << Meter{250, 200, 300, 250, 0, 200, 0, 300} << 6
                                     << (1.5 * 200 + 3.0 * 250 + 6.5 * 300 + 2.0 * 300 + 5.0 * 200) / 1250;
        // STAT2 alone: 2.0 on 300 m and 5.0 on 200 m gives (600 + 1000) / 500 = 3.2.
        QTest::newRow("alle, zweites Gewässer") << QStringList{} << QByteArray() << "STAT2" << 0
                                                << Meter{0, 0, 300, 0, 0, 200, 0, 0} << 2 << 3.2;
        // Overlapping rows 100 … 450 and 400 … 500: 100 m of class 1, 250 of 3, 50 without.
        const QByteArray gruppen("Gruppe;GEWNR;von;bis\nA;STAT;100;450\nA;STAT;400;500\nB;STAT;450;1000\nB;STAT2\n"
                                 "C;STAT;0;100\n");
        // The overlap from 400 to 450 is counted once, so group A covers 400 m from 100 to 500. Of
        // these, 50 m have no result, and the three sections touched count once each.
        QTest::newRow("Gruppe mit überlappenden Zeilen") << QStringList{} << gruppen << "A" << 0
                                                         << Meter{50, 100, 0, 250, 0, 0, 0, 0} << 3
                                                         << (1.5 * 100 + 3.0 * 250) / 350;
        // Group B joins STAT from 450 to 1000 with all of STAT2, a row without stations; 1050 m in
        // total, 800 of them with a result.
        QTest::newRow("Gruppe über zwei Gewässer") << QStringList{} << gruppen << "B" << 0
                                                   << Meter{250, 0, 300, 0, 0, 200, 0, 300} << 4
                                                   << (6.5 * 300 + 2.0 * 300 + 5.0 * 200) / 800;
        // A group row that covers only 100 m of a section still counts that section once and adds
        // only the covered 100 m.
        QTest::newRow("Teil eines Abschnitts") << QStringList{} << gruppen << "C" << 0
                                               << Meter{0, 100, 0, 0, 0, 0, 0, 0} << 1 << 1.5;
        // Every metre once, though the groups overlap.
        QTest::newRow("Gruppen zusammen") << QStringList{} << gruppen << "Gesamt" << 0
                                          << Meter{250, 200, 300, 250, 0, 200, 0, 300} << 6
                                          << (1.5 * 200 + 3.0 * 250 + 6.5 * 300 + 2.0 * 300 + 5.0 * 200) / 1250;
    }
    void figuren()
    {
        QFETCH(QStringList, gewNrs);
        QFETCH(QByteArray, gruppen);
        QFETCH(QString, zeile);
        QFETCH(int, groesse);
        QFETCH(Meter, meter);
        QFETCH(int, abschnitte);
        QFETCH(double, mittel);

        StatistikOptionen o;
        o.gewNrs = gewNrs;
        o.aktualitaet = false;
        // With an empty group text the result has one row per river. Otherwise the group file has
        // to parse without error, and its groups become the rows.
        if (!gruppen.isEmpty()) {
            const GruppenDatei d = GruppenDatei::lesen(gruppen, gewaesserListe(m_db));
            QCOMPARE(d.fehler, QString());
            o.gruppen = d.gruppen;
        }
        const std::optional<StatistikErgebnis> e = Statistik(m_dm).berechnen(o).wert();
        QVERIFY(e);
        const StatistikZeile *z = finden(*e, zeile);
        QVERIFY2(z, qPrintable(zeile));
        // groessen is indexed by the data row's column: 0 for the overall figure, 2 and 7 for the
        // other rows' quantities.
        const KlassenVerteilung &v = z->groessen[size_t(groesse)];
        Meter gelesen;
        for (long long m : v.meter)
            gelesen << m;
        QCOMPARE(gelesen, meter);
        int n = 0;
        for (int a : v.abschnitte)
            n += a;
        QCOMPARE(n, abschnitte);
        QCOMPARE(z->abschnitte, abschnitte);
        QCOMPARE(z->meter, v.summeMeter());
        QVERIFY2(std::abs(v.mittlererIndex() - mittel) < 1e-9, qPrintable(QString::number(v.mittlererIndex(), 'g', 17)));
        // The class shares include class 0, so over 0 … 7 they add up to 100 % of all metres and
        // not only of those with a result.
        double anteile = 0;
        for (int k = 0; k <= 7; ++k)
            anteile += v.anteil(k);
        QVERIFY(std::abs(anteile - 100.0) < 1e-9);

        // The rows of the water bodies add up to the set's total to the metre.
        if (gruppen.isEmpty()) {
            long long summe = 0;
            for (const StatistikZeile &r : e->zeilen)
                summe += r.meter;
            QCOMPARE(summe, e->summe.meter);
        }
    }

    // Compares STAT with archive kArchiv. The matrix sums to 700 = 200 + 250 + 250 because the
    // section that lost its result appears as class 4 to 0. The 300 m that exist only now and the
    // 200 m that existed only in the archive stay outside the matrix.
    void vergleich()
    {
        StatistikOptionen o;
        o.gewNrs = {QStringLiteral("STAT")};
        o.aktualitaet = false;
        o.vergleichKey = kArchiv;
        const std::optional<StatistikErgebnis> e = Statistik(m_dm).berechnen(o).wert();
        QVERIFY(e);
        const KlassenUebergang &u = e->uebergangSumme;
        // 0 … 200 went from 2 to 1, 200 … 450 from 2 to 3, 450 … 700 lost its result.
        QCOMPARE(u.besser, 200LL);
        QCOMPARE(u.schlechter, 250LL);
        QCOMPARE(u.unveraendert, 0LL);
        QCOMPARE(u.nichtVergleichbar, 250LL);
        QCOMPARE(u.nurNachher, 300LL);
        QCOMPARE(u.nurVorher, 200LL);
        QCOMPARE(u.meter[2][1], 200LL);
        QCOMPARE(u.meter[2][3], 250LL);
        QCOMPARE(u.meter[4][0], 250LL);
        long long matrix = 0;
        for (const auto &zeile : u.meter)
            for (long long m : zeile)
                matrix += m;
        QCOMPARE(matrix, 700LL);
        // One transition entry is expected, as many as rivers were selected.
        QCOMPARE(e->uebergaenge.size(), size_t(1));
        QCOMPARE(e->uebergaenge[0].meter[2][3], 250LL);
    }

    // Stale stored results are named, the figures still use them.
    void aktualitaet()
    {
        PruefDaten::Schreiber s(m_db);
        s.gewaesser(QStringLiteral("FRISCH"), 0, 300);
        const auto werte = PruefDaten::vollstaendig(s.kataloge(), 2);
        s.abschnitt(QStringLiteral("FRISCH"), 0, 100, werte);
        const int verstellt = s.abschnitt(QStringLiteral("FRISCH"), 100, 300, werte);
        // Changing the stored total of the second section makes it stale. It is still counted in
        // its stored class, which must then hold at least its 200 m.
        s.gesamtVerstellen(verstellt, 3.0);
        const int klasse = s.klasse(verstellt);

        StatistikOptionen o;
        o.gewNrs = {QStringLiteral("FRISCH")};
        const std::optional<StatistikErgebnis> e = Statistik(m_dm).berechnen(o).wert();
        QVERIFY(e);
        QVERIFY(e->aktualitaetGeprueft);
        QCOMPARE(e->veraltet, 1);
        QCOMPARE(e->summe.veraltet, QStringList{QStringLiteral("FRISCH Abschnitt %1 (100-300)").arg(verstellt)});
        QCOMPARE(e->summe.groessen[0].meter[size_t(klasse)] >= 200, true);

        // With the check switched off, nothing is examined and the stale count stays 0.
        o.aktualitaet = false;
        const std::optional<StatistikErgebnis> ohne = Statistik(m_dm).berechnen(o).wert();
        QVERIFY(ohne && !ohne->aktualitaetGeprueft);
        QCOMPARE(ohne->veraltet, 0);
    }

    // The progress callback allows the first call and refuses the second. Computation then stops
    // and returns no result, with exactly two calls made.
    void abbrechen()
    {
        StatistikOptionen o;
        o.aktualitaet = false;
        int aufrufe = 0;
        const auto e = Statistik(m_dm).berechnen(o, [&](int, int) { return ++aufrufe < 2; }).wert();
        QVERIFY(!e);
        QCOMPARE(aufrufe, 2);
    }

    // Figures use a decimal comma. 0,500 km is STAT2's 500 m; 60,0 % and 40,0 % are 300 and 200 of
    // them. The mean 3,20 closes the total line.
    void textUndCsv()
    {
        StatistikOptionen o;
        o.gewNrs = {QStringLiteral("STAT2")};
        o.aktualitaet = false;
        const std::optional<StatistikErgebnis> e = Statistik(m_dm).berechnen(o).wert();
        QVERIFY(e);
        const QStringList text = statistikText(*e, QStringLiteral("Titel"));
        QVERIFY2(text.contains(QStringLiteral("STAT2: 0,500 km, 2 Abschnitte")), qPrintable(text.join('\n')));
        const QString gesamt = text.filter(QStringLiteral("  Gesamt ")).value(0);
        QVERIFY2(gesamt.contains(QStringLiteral("0,300 km 60,0 %")) && gesamt.contains(QStringLiteral("0,200 km 40,0 %"))
                     && gesamt.endsWith(QStringLiteral("3,20")),
                 qPrintable(gesamt));
        // The CSV lines end in CR LF. The second line is the total row of STAT2: a kilometre and
        // percent field for each class 0 … 7, then 3,20 and a final 0.
        const QStringList csv = QString::fromUtf8(statistikCsv(*e)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(csv.value(1), QStringLiteral("STAT2;Gesamt;0,500;2;0,000;0,0;0,300;60,0;0,000;0,0;0,000;0,0;0,200;40,0;"
                                              "0,000;0,0;0,000;0,0;0,000;0,0;3,20;0"));
    }
};

QTEST_GUILESS_MAIN(TestStatistik)
#include "tst_statistik.moc"
