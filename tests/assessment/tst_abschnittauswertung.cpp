/*
 * Qt Test cases for AbschnittAuswertung, which evaluates one section of stored rows through the
 * value lists built from the sample catalogue. The tests cover list setup, the main parameter (HP)
 * and overall results, the order and texts of the observer displays, number formatting, and
 * writing changed lists back. The helpers make stored rows for section 42 and take each row's type
 * from its template ID. RecordingObserver records every display and their order, and
 * FailingSchreiber records each written type and fails for one chosen type. The sample catalogue
 * is read once and shared, and the German locale set in initTestCase is what gives the expected
 * texts their decimal comma.
 */
#include "core/assessment/abschnittauswertung.h"

#include "katalogfixture.h"

#include <QLocale>
#include <QTest>

#include <cmath>

using namespace katalogfixture;

// Lets the row vector serve as a QTest data column, so gesamt_data can pass rows that QFETCH reads
// back in gesamt.
Q_DECLARE_METATYPE(std::vector<typGsgkSulgGelesen>)

namespace {

// Section used for every test row; rows stored for any other section must be ignored.
constexpr int kAbschnitt = 42;
using Zeilen = std::vector<typGsgkSulgGelesen>;

// A stored value of the section; the type is taken from the catalogue key.
typGsgkSulgGelesen w(int templateId, Wert l, Wert m, Wert r)
{
    // The type is the template ID with its last two digits dropped: 51006 gives type 510.
    // KEINEDATEN is always 0.
    return gespeichert(kAbschnitt, templateId / 100, templateId, l, m, r, 0);
}

typGsgkSulgGelesen mitte(int templateId, int wert)
{
    // The left and right values are stored as 0, not left empty.
    return w(templateId, 0, wert, 0);
}

const std::vector<typGsgkTypKatalog> &beispiel()
{
    // Read on the first call and kept for all tests; a macro supplies the sample directory at
    // build time. Tests that need a changed catalogue copy it first.
    static const std::vector<typGsgkTypKatalog> kataloge = beispielKatalog(QStringLiteral(FLUV_SAMPLE_DB_DIR));
    return kataloge;
}

bool nahe(double a, double b)
{
    // An absolute tolerance for results that pass through divisions, such as 10 / 3, where an
    // exact compare could fail on rounding.
    return std::fabs(a - b) <= 1e-12;
}

// On failure it prints the expression and both values to 17 significant digits, which is enough to
// tell any two doubles apart.
#define QCOMPARE_NAHE(actual, expected)                                                                                \
    QVERIFY2(nahe((actual), (expected)),                                                                               \
             qPrintable(QStringLiteral("%1 = %2, expected %3")                                                         \
                            .arg(QLatin1String(#actual))                                                               \
                            .arg(double(actual), 0, 'g', 17)                                                           \
                            .arg(double(expected), 0, 'g', 17)))

class RecordingObserver : public EvaluationObserver
{
public:
    std::vector<MainParameterDisplay> hp;
    std::vector<OverallDisplay> gesamt;
    std::vector<int> reihenfolge; // main parameter numbers, 0 for the overall panels

    void mainParameterShown(const MainParameterDisplay &d) override
    {
        hp.push_back(d);
        reihenfolge.push_back(d.nummer);
    }
    void overallShown(const OverallDisplay &d) override
    {
        gesamt.push_back(d);
        reihenfolge.push_back(0);
    }
    // Searches from the end, so it returns the most recent display of HP n; it throws logic_error
    // if that HP was never shown.
    const MainParameterDisplay &letztes(int n) const
    {
        for (auto it = hp.rbegin(); it != hp.rend(); ++it) {
            if (it->nummer == n)
                return *it;
        }
        throw std::logic_error("main parameter not shown");
    }
    void clear()
    {
        hp.clear();
        gesamt.clear();
        reihenfolge.clear();
    }
};

class FailingSchreiber : public SulgSchreiber
{
public:
    int failingTyp = 0;
    std::vector<int> typen;
    // Records every attempted type and fails only for failingTyp; with 0, the writes of types 110
    // and 630 in these tests all succeed.
    bool sulgErsetzen(int, int typId, const std::vector<typGsgkSulgZeile> &) override
    {
        typen.push_back(typId);
        return typId != failingTyp;
    }
};

// The four values of every main parameter at 4, on both sides.
Zeilen alleVier()
{
    // The rows of types 510, 610 and 620 store 100 for the left and right banks instead of a
    // middle value.
    return {mitte(11004, 4),         mitte(24003, 4),         mitte(31004, 4),         mitte(41008, 4),
            w(51006, 100, 0, 100),   mitte(53003, 4),         w(61004, 100, 0, 100),   w(62003, 100, 0, 100)};
}

} // namespace

class TestAbschnittAuswertung : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Fails early if the sample directory does not give one catalogue per list.
        QCOMPARE(beispiel().size(), std::size_t(AbschnittAuswertung::kListenAnzahl));
    }

    void listenInFesterOrdnung()
    {
        AbschnittAuswertung a(beispiel());
        const std::vector<clAbschnWertFooList *> listen = a.listen();
        QCOMPARE(listen.size(), std::size_t(33));
        QCOMPARE(listen.front()->typId(), 110);
        QCOMPARE(listen[4]->typId(), 131);
        QCOMPARE(listen.back()->typId(), 630);
        // Each list must be found again by its own type, and only the six listed types are
        // counting lists.
        for (clAbschnWertFooList *l : listen) {
            QCOMPARE(a.liste(l->typId()), l);
            const bool zaehlt = QList<int>{131, 141, 241, 251, 441, 531}.contains(l->typId());
            QCOMPARE(l->zaehlListe(), zaehlt);
            QVERIFY(l->rowCount() > 0);
        }
        QCOMPARE(a.liste(999), nullptr);
        // The withdrawn catalogue option is not in its list.
        QCOMPARE(a.liste(230)->rowCount(), 8);
    }

    void fehlenderTypGibtLeereListe()
    {
        std::vector<typGsgkTypKatalog> ohne630 = beispiel();
        // Drops the last catalogue entry; the test relies on that entry being type 630.
        ohne630.pop_back();
        AbschnittAuswertung a(ohne630);
        QVERIFY(a.liste(630) != nullptr);
        QCOMPARE(a.liste(630)->rowCount(), 0);
        a.AbschnittLaden(kAbschnitt, alleVier());
        QCOMPARE(a.gesamtErgebnis().gesamt, 4.0);
    }

    void gesamt_data()
    {
        QTest::addColumn<Zeilen>("gespeichert");
        QTest::addColumn<double>("gesamt");
        QTest::addColumn<double>("links");
        QTest::addColumn<double>("rechts");
        QTest::addColumn<double>("uferGesamt");
        QTest::addColumn<double>("sohleGesamt");

        // An empty section gives 0 for every value.
        QTest::newRow("empty section") << Zeilen{} << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        // Overall (3 + 5) / 2 = 4. Each side divides by 8 even though only two HPs have values, so
        // (3 + 5) / 8 = 1. The bed total is (3 + 5) / 2 = 4, and no bank value exists.
        QTest::newRow("HP1 3 and HP2 5 only")
            << Zeilen{mitte(11003, 3), mitte(24001, 5)} << 4.0 << 1.0 << 1.0 << 0.0 << 4.0;
        QTest::newRow("all six at 4") << alleVier() << 4.0 << 4.0 << 4.0 << 4.0 << 4.0;
        // Ufer total has no validity test; the overall value skips HP3.
        QTest::newRow("HP3 without data, HP5 at 4")
            << Zeilen{w(51006, 100, 0, 100), mitte(53003, 4)} << 4.0 << 1.0 << 1.0 << 2.0 << 0.0;
        // Rows of another section do not count.
        QTest::newRow("other section ignored")
            << Zeilen{mitte(11003, 3), gespeichert(kAbschnitt + 1, 240, 24001, 0, 5, 0, 0)} << 3.0 << 0.375 << 0.375
            << 0.0 << 3.0;
    }
    void gesamt()
    {
        QFETCH(Zeilen, gespeichert);
        QFETCH(double, gesamt);
        QFETCH(double, links);
        QFETCH(double, rechts);
        QFETCH(double, uferGesamt);
        QFETCH(double, sohleGesamt);

        AbschnittAuswertung a(beispiel());
        a.AbschnittLaden(kAbschnitt, gespeichert);
        QCOMPARE(a.gesamtErgebnis().gesamt, gesamt);
        QCOMPARE(a.gesamtErgebnis().links, links);
        QCOMPARE(a.gesamtErgebnis().rechts, rechts);

        // The stored record must repeat the same numbers: MITTELWERT equals GESAMT and
        // MITTELWERTUFER equals UFERGESAMT.
        const typAbschnittErgebnisse r = a.AbschnittErgebnisse();
        QCOMPARE(r.GESAMT, gesamt);
        QCOMPARE(r.MITTELWERT, gesamt);
        QCOMPARE(r.MITTELWERTLINKS, links);
        QCOMPARE(r.MITTELWERTRECHTS, rechts);
        QCOMPARE(r.UFERGESAMT, uferGesamt);
        QCOMPARE(r.MITTELWERTUFER, uferGesamt);
        QCOMPARE(r.SOHLEGESAMT, sohleGesamt);
    }

    // A section with entries in every main parameter, through the sample
    // catalogue, the value lists and the rules.
    void abschnittDurchgehend()
    {
        const Zeilen zeilen{
            mitte(11003, 3), mitte(12002, 2), mitte(13005, 5),                     // HP1 10/3
            mitte(21009, 6), mitte(24002, 2), mitte(25002, 2), mitte(26002, 2),    // HP2 3
            mitte(31002, 2), mitte(32002, 2), mitte(33002, 2), mitte(34002, 2),    // HP3 3
            mitte(35006, 7),                                                       //
            mitte(41001, 1), mitte(41009, 5), mitte(42006, 6), mitte(43002, 3),    // HP4 3.75
            mitte(44002, 3),                                                       //
            w(51002, 100, 0, 100), w(52009, 90, 0, 0), mitte(53002, 2),            // HP5 3.5 / 2
            w(61003, 100, 0, 100), w(61010, 30, 0, 0), w(62004, 100, 0, 100),      // HP6 4.3 / 4
            w(63001, 7, 0, 0),                                                     //
            mitte(13101, 2),                                                       // no rule
        };
        AbschnittAuswertung a(beispiel());
        a.AbschnittLaden(kAbschnitt, zeilen);
        const typAbschnittErgebnisse r = a.AbschnittErgebnisse();

        // 10 / 3 has no exact double, so the near-compare is used.
        QCOMPARE_NAHE(r.HP1, 10.0 / 3);
        QCOMPARE(r.HP2, 3.0);
        QCOMPARE(r.HP3, 3.0);
        QCOMPARE(r.HP4, 3.75);
        QCOMPARE_NAHE(r.HP5L, 3.5);
        QCOMPARE(r.HP5R, 2.0);
        QCOMPARE_NAHE(r.HP5, 2.75);
        QCOMPARE_NAHE(r.HP6L, 4.3);
        QCOMPARE(r.HP6R, 4.0);
        QCOMPARE_NAHE(r.HP6, 4.15);
        QCOMPARE(r.LAUFENTW, r.HP1);
        QCOMPARE(r.LAENGSPROFIL, r.HP2);
        QCOMPARE(r.QUERPROFIL, r.HP3);
        QCOMPARE(r.SOHLE, r.HP4);
        // The bed total averages HP4, HP1 and HP2: (3.75 + 10/3 + 3) / 3.
        QCOMPARE_NAHE(r.SOHLEGESAMT, (3.75 + 10.0 / 3 + 3) / 3);
        QCOMPARE(r.UMFELDLINKS, r.HP6L);
        QCOMPARE(r.UMFELDRECHTS, r.HP6R);
        QCOMPARE(r.LANDGESAMT, r.HP6);
        QCOMPARE(r.MITTELWERTLAND, r.HP6);
        // The bank values average HP5 and HP3 per side: left (3.5 + 3) / 2 = 3.25, right (2 + 3) /
        // 2 = 2.5, and together (3.25 + 2.5) / 2 = 2.875.
        QCOMPARE_NAHE(r.UFERLINKS, 3.25);
        QCOMPARE(r.UFERRECHTS, 2.5);
        QCOMPARE_NAHE(r.UFERGESAMT, 2.875);
        QCOMPARE(r.MITTELWERTUFER, r.UFERGESAMT);
        QCOMPARE_NAHE(r.GESAMT, (10.0 / 3 + 3 + 3.75 + 4.15 + 2.75 + 3) / 6);
        QCOMPARE(r.MITTELWERT, r.GESAMT);
        // HP5 and HP6 count twice on each side, so eight terms are divided by 8.
        QCOMPARE_NAHE(r.MITTELWERTLINKS, (10.0 / 3 + 3 + 2 * 4.3 + 2 * 3.5 + 3.75 + 3) / 8);
        QCOMPARE_NAHE(r.MITTELWERTRECHTS, (10.0 / 3 + 3 + 2 * 4.0 + 2 * 2.0 + 3.75 + 3) / 8);

        // GESAMT is about 19.98 / 6 ≈ 3.33, which gives class 3.
        QCOMPARE(int_strgindex(r.GESAMT), 3);
        QCOMPARE(a.hpErgebnis(5).dritterRechts, 0.0);
        QCOMPARE_NAHE(a.hpErgebnis(6).dritterLinks, 3 * 4.3 - 3 - 5);
        QCOMPARE(a.uferLinks(), r.UFERLINKS);
        QCOMPARE(a.landGesamt(), r.LANDGESAMT);
        QCOMPARE(a.ergebnisse().GESAMT, r.GESAMT);

        // What the report and the data export read from the lists.
        QCOMPARE(a.liste(630)->statistik().maxL, 7.0);
        QCOMPARE(a.liste(630)->AuswahlText(1, QLatin1Char(';')), QStringLiteral("Abstand < 5 m Verkehrsweg, befestigt"));
        QCOMPARE(a.liste(610)->statistik().schadL, 30.0);
        QCOMPARE(a.liste(131)->AuswahlTextKlammer(0), QStringLiteral(" (Uferbank) "));
        QCOMPARE(a.liste(520)->AuswahlText(1, QLatin1Char(';')), QStringLiteral("(90%) Beton, Mauerwerk, verfugt"));
        // Loading stored rows must not leave the evaluation marked as modified.
        QVERIFY(!a.isModified());
        // Lists without stored rows are marked "nicht bewerten".
        QVERIFY(a.liste(140)->nichtBewerten());
        QVERIFY(!a.liste(110)->nichtBewerten());
    }

    void anzeige()
    {
        AbschnittAuswertung a(beispiel());
        RecordingObserver beobachter;
        a.setObserver(&beobachter);
        // With rows for HP1, HP2 and HP5 only, HP4 has no data and should show 0 in white.
        a.AbschnittLaden(kAbschnitt, {mitte(11003, 3), mitte(24001, 5), w(51006, 100, 0, 50), mitte(53003, 4)});

        // Overall order first, then the overall panels last.
        QCOMPARE(std::vector<int>(beobachter.reihenfolge.begin(), beobachter.reihenfolge.begin() + 6),
                 (std::vector<int>{1, 2, 4, 6, 5, 3}));
        QCOMPARE(beobachter.reihenfolge.back(), 0);

        const MainParameterDisplay &hp1 = beobachter.letztes(1);
        // The value is shown with three decimals and a German comma, followed by its class after
        // "->".
        QCOMPARE(hp1.summaryText, QStringLiteral("1) 3,000 -> 3"));
        QCOMPARE(hp1.mitte.text, QStringLiteral("3,000 -> 3"));
        QCOMPARE(hp1.mitte.farbe, (RgbColor{0, 128, 0}));
        QVERIFY(!hp1.hatSeiten);

        // 510: 4 points on both banks, but only 50 % on the right.
        const MainParameterDisplay &hp5 = beobachter.letztes(5);
        QVERIFY(hp5.hatSeiten);
        QCOMPARE(hp5.links.text, QStringLiteral("4,000 -> 4"));
        QCOMPARE(hp5.rechts.text, QStringLiteral("3,000 -> 3"));
        QCOMPARE(hp5.summaryText, QStringLiteral("5) 3,500 -> 3"));
        QCOMPARE(hp5.rechts.klasse, 3);

        const MainParameterDisplay &hp4 = beobachter.letztes(4);
        QCOMPARE(hp4.summaryText, QStringLiteral("4) 0,000 -> 0"));
        QCOMPARE(hp4.mitte.farbe, (RgbColor{255, 255, 255}));

        QCOMPARE(beobachter.gesamt.size(), std::size_t(1));
        const OverallDisplay &g = beobachter.gesamt.back();
        // (3 + 5 + 3.5) / 3
        QCOMPARE(g.summaryText, QStringLiteral("GESAMT 3,833 -> 4"));
        QCOMPARE(g.gesamt.farbe, KlassenFarbe(3.833));
        // (3 + 5 + 2 × 4) / 8 = 2 and (3 + 5 + 2 × 3) / 8 = 1.75
        QCOMPARE(g.links.wert, 2.0);
        QCOMPARE(g.links.klasse, 2);
        QCOMPARE(g.rechts.wert, 1.75);
        QCOMPARE(g.rechts.farbe, KlassenFarbeVonKlasse(1));

        // "berechnen" after an edit shows the new value.
        beobachter.clear();
        clAbschnWertFooList *l110 = a.liste(110);
        QVERIFY(l110->leertaste(2, clAbschnWertFooList::ColWertM)); // 3 → empty
        QVERIFY(l110->leertaste(6, clAbschnWertFooList::ColWertM)); // geradlinig, 7
        a.GesamtAuswerten();
        QCOMPARE(beobachter.letztes(1).summaryText, QStringLiteral("1) 7,000 -> 7"));
        QCOMPARE(a.hpErgebnis(1).mitte, 7.0);
    }

    void abschnittErgebnisseZeigtHP6NurImGesamt()
    {
        AbschnittAuswertung a(beispiel());
        a.AbschnittLaden(kAbschnitt, alleVier());
        RecordingObserver beobachter;
        a.setObserver(&beobachter);
        a.AbschnittErgebnisse();
        QCOMPARE(std::vector<int>(beobachter.reihenfolge.begin(), beobachter.reihenfolge.begin() + 6),
                 (std::vector<int>{1, 2, 3, 4, 5, 1}));
        QCOMPARE(beobachter.reihenfolge.back(), 0);
    }

    void wertText_data()
    {
        QTest::addColumn<double>("wert");
        QTest::addColumn<QString>("text");
        QTest::newRow("3.25") << 3.25 << QStringLiteral("3,250 -> 3");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0,000 -> 0");
        QTest::newRow("6.3") << 6.3 << QStringLiteral("6,300 -> 6");
        // The class comes from the value itself, not from the rounded text: 1.7999999 prints as
        // 1,800 but gives class 1.
        QTest::newRow("just below 1.8") << 1.7999999 << QStringLiteral("1,800 -> 1");
    }
    void wertText()
    {
        QFETCH(double, wert);
        QFETCH(QString, text);
        QCOMPARE(AbschnittAuswertung::WertText(wert), text);
    }

    void werteSpeichernAlleListen()
    {
        AbschnittAuswertung a(beispiel());
        a.AbschnittLaden(kAbschnitt, alleVier());
        QVERIFY(a.liste(110)->leertaste(0, clAbschnWertFooList::ColWertM));
        QVERIFY(a.liste(630)->leertaste(0, clAbschnWertFooList::ColWertL));
        QVERIFY(a.isModified());

        FailingSchreiber schreiber;
        schreiber.failingTyp = 110;
        // Saving carries on after a failed list: 630 is still written. The call returns false, and
        // only the failed list stays modified.
        QVERIFY(!a.WerteSpeichern(schreiber));
        QCOMPARE(schreiber.typen, (std::vector<int>{110, 630}));
        QVERIFY(a.liste(110)->isModified());
        QVERIFY(!a.liste(630)->isModified());

        schreiber.typen.clear();
        schreiber.failingTyp = 0;
        QVERIFY(a.WerteSpeichern(schreiber));
        // Only the still-modified list 110 is written again, since the saved list 630 is no longer
        // modified.
        QCOMPARE(schreiber.typen, std::vector<int>{110});
        QVERIFY(!a.isModified());
    }
};

// Supplies main and the application object. The .moc include below is needed because the Q_OBJECT
// test class is declared in this .cpp file.
QTEST_MAIN(TestAbschnittAuswertung)
#include "tst_abschnittauswertung.moc"
