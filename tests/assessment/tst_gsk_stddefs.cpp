/*
 * Checks clAbschnWertFooList, the table model for one assessment parameter of a section. It builds
 * the model from a catalogue (typGsgkTypKatalog) and loads stored rows with WerteLaden. It is then
 * edited through leertaste, rueckschritt, setWert and setData, which hold changes in an edit state
 * until post, verlassen, a move to another row or a save commits them. Committed values feed the
 * statistics, summary and selection texts. WerteSpeichern hands all filled rows to an
 * SulgSchreiber, and RecordingSchreiber records that hand-over here. A scoped
 * ScriptedMessageService shows that limit breaches are only reported through the
 * grenzeUeberschritten signal and never through a message box.
 */
#include "core/assessment/gsk_stddefs.h"
#include "core/platform/messageservice.h"

#include "katalogfixture.h"

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QTest>

using namespace katalogfixture;

Q_DECLARE_METATYPE(typGsgkTypKatalog)
Q_DECLARE_METATYPE(std::vector<typGsgkSulgGelesen>)

namespace {

// Section id used by every loaded row unless a row names another section on purpose.
constexpr int kAbschnitt = 7;
// Stands for an empty stored value in the g() and gespeichert() calls.
const std::nullopt_t leer = std::nullopt;

using Zeilen = std::vector<typGsgkSulgGelesen>;

// The type id is the template id divided by 100, so g(12003, …) becomes a stored row of type 120
// in section kAbschnitt.
typGsgkSulgGelesen g(int templateId, Wert l, Wert m, Wert r, Wert keineDaten = 0)
{
    return gespeichert(kAbschnitt, templateId / 100, templateId, l, m, r, keineDaten);
}

// Points list of type 120 with rows A to D, whose VORGABE values are 1 to 4. The arguments anz and
// math set the catalogue fields that the tests call ANZ and MATH.
typGsgkTypKatalog liste120(int anz = 1, int math = 1)
{
    return katalog(120, anz, 0, 1, math, {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
}

typGsgkTypKatalog liste510()
{
    // Percentage list; the row Weg has 0 points, which the statistics tests use.
    return katalog(510, 0, 1, 2, 0, {{"Wald", 3}, {"Wiese", 5}, {"Rasen", 7}, {"Weg", 0}});
}

typGsgkTypKatalog liste610(const QString &sonderZeile = QStringLiteral("SCHÄDLICHE UMFELDSTRUKTUR"))
{
    // The last row is the harmful-structures row, and its description can be varied to test how it
    // is recognised.
    return katalog(610, 0, 1, 2, 0, {{"Wald", 3}, {"Acker", 6}, {sonderZeile, 0}});
}

typGsgkTypKatalog liste630()
{
    // Points list that uses the left and right columns instead of the middle one.
    return katalog(630, 0, 0, 2, -1, {{"< 5 m Weg", 7}, {"5 - 20 m Weg", 5}, {"> 20 m Weg", 3}});
}

bool zaehlTyp(int typId)
{
    // Type ids ending in 1 count, except 321 and 331; for example, 131 gives true and 120 gives
    // false. The result is the second argument of the list constructor.
    return typId % 10 == 1 && typId != 321 && typId != 331;
}

struct ListeMitDaten
{
    // The member is built before the constructor body runs, so the load runs on a fully
    // constructed list.
    ListeMitDaten(const typGsgkTypKatalog &k, const Zeilen &zeilen = {})
        : liste(k.typ.ID, zaehlTyp(k.typ.ID), k)
    {
        liste.WerteLaden(kAbschnitt, zeilen);
    }
    clAbschnWertFooList liste;
};

// Records what the list hands over; answers as told.
class RecordingSchreiber : public SulgSchreiber
{
public:
    struct Aufruf
    {
        int gewPartId;
        int typId;
        std::vector<typGsgkSulgZeile> zeilen;
    };
    // Setting this to false makes every save fail, while the call is still recorded.
    bool antwort = true;
    std::vector<Aufruf> aufrufe;

    // Keeps a copy of the rows so the test can inspect them after the list has moved on.
    bool sulgErsetzen(int gewPartId, int typId, const std::vector<typGsgkSulgZeile> &zeilen) override
    {
        aufrufe.push_back({gewPartId, typId, zeilen});
        return antwort;
    }
};

QString zeileText(const typGsgkSulgZeile &z)
{
    // Writes one row as TEMPLATEID:L/M/R kKEINEDATEN, for example "12003:0/3/0 k0".
    return QStringLiteral("%1:%2/%3/%4 k%5").arg(z.TEMPLATEID).arg(z.WERT_L).arg(z.WERT_M).arg(z.WERT_R).arg(z.KEINEDATEN);
}

QStringList zeilenText(const std::vector<typGsgkSulgZeile> &zeilen)
{
    QStringList l;
    for (const typGsgkSulgZeile &z : zeilen)
        l << zeileText(z);
    return l;
}

} // namespace

class TestGskStddefs : public QObject
{
    Q_OBJECT

private:
    // Installed once for the whole test case; init clears it so each slot can check that it showed
    // no messages.
    ScriptedMessageService m_messages;
    std::unique_ptr<ScopedMessageService> m_scope;

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_scope = std::make_unique<ScopedMessageService>(&m_messages);
    }
    void init() { m_messages.clear(); }
    void cleanupTestCase() { m_scope.reset(); }

    void laden_data()
    {
        QTest::addColumn<typGsgkTypKatalog>("katalog");
        QTest::addColumn<Zeilen>("gespeichert");
        QTest::addColumn<QString>("werte");
        QTest::addColumn<bool>("nichtBewerten");
        QTest::addColumn<bool>("hatDaten");

        // The expected value text lists each row as L/M/R, with "-" for an empty value. With
        // nothing stored, nichtBewerten starts out true.
        QTest::newRow("no stored rows") << liste120() << Zeilen{} << "-/-/- -/-/- -/-/- -/-/-" << true << false;
        // Once a row matches, its empty left and right values load as 0 and the flag is cleared.
        QTest::newRow("empty left with middle 3")
            << liste120() << Zeilen{g(12001, leer, 3, leer)} << "0/3/0 -/-/- -/-/- -/-/-" << false << true;
        // A row with KEINEDATEN 1 and no values sets the flag but counts as no data.
        QTest::newRow("all-empty row sets the flag, fills nothing")
            << liste120() << Zeilen{g(12002, leer, leer, leer, 1)} << "-/-/- -/-/- -/-/- -/-/-" << true << false;
        QTest::newRow("all-empty row without the flag")
            << liste120() << Zeilen{g(12002, leer, leer, leer, 0)} << "-/-/- -/-/- -/-/- -/-/-" << false << false;
        QTest::newRow("empty KEINEDATEN counts as 0")
            << liste120() << Zeilen{g(12001, 0, 2, 0, leer)} << "0/2/0 -/-/- -/-/- -/-/-" << false << true;
        // Rows for section 8 or for type 130 do not match this list, so nothing loads.
        QTest::newRow("other sections and types ignored")
            << liste120()
            << Zeilen{gespeichert(8, 120, 12001, 0, 3, 0, 0), gespeichert(kAbschnitt, 130, 12001, 0, 3, 0, 0)}
            << "-/-/- -/-/- -/-/- -/-/-" << true << false;
        // Template 12099 has no catalogue row, so the row is dropped and the flag keeps its
        // starting value.
        QTest::newRow("unknown option leaves the flag set")
            << liste120() << Zeilen{g(12099, 0, 3, 0, 0)} << "-/-/- -/-/- -/-/- -/-/-" << true << false;
        // The flag follows the last matching row in catalogue order, and a
        // load runs no checks (two entries in an ANZ = 1 list stay).
        QTest::newRow("catalogue order decides the flag")
            << liste120() << Zeilen{g(12002, 0, 2, 0, 0), g(12001, 0, 1, 0, 1)} << "0/1/0 0/2/0 -/-/- -/-/-" << false
            << true;
        QTest::newRow("catalogue order decides the flag, set")
            << liste120() << Zeilen{g(12002, 0, 2, 0, 1), g(12001, 0, 1, 0, 0)} << "0/1/0 0/2/0 -/-/- -/-/-" << true
            << true;
        // The 100 % check belongs to editing, so a stored sum of 110 loads as it is.
        QTest::newRow("percentages above 100 load unchecked")
            << liste510() << Zeilen{g(51001, 60, 0, 0), g(51002, 50, 0, 0)} << "60/0/0 50/0/0 -/-/- -/-/-" << false
            << true;
    }
    void laden()
    {
        QFETCH(typGsgkTypKatalog, katalog);
        QFETCH(Zeilen, gespeichert);
        QFETCH(QString, werte);
        QFETCH(bool, nichtBewerten);
        QFETCH(bool, hatDaten);

        clAbschnWertFooList liste(katalog.typ.ID, false, katalog);
        liste.WerteLaden(kAbschnitt, gespeichert);
        QCOMPARE(werteText(liste), werte);
        QCOMPARE(liste.nichtBewerten(), nichtBewerten);
        QCOMPARE(liste.statistik().hatDaten, hatDaten);
        QCOMPARE(liste.summaryHatDaten(), hatDaten);
        QCOMPARE(liste.gewPartId(), kAbschnitt);
        // A load counts as the list's own state, not as an edit.
        QVERIFY(!liste.isModified());
        QVERIFY(!liste.isLoading());
        QCOMPARE(m_messages.shown().size(), std::size_t(0));
        if (!hatDaten) {
            // Without data, the results are 0 and not left undefined.
            QCOMPARE(liste.ergebnisMitte(), 0.0);
            QCOMPARE(liste.ergebnisLinks(), 0.0);
        }
    }

    void ladenErsetztWerteUndBehaeltModified()
    {
        ListeMitDaten d(liste120(1, -1), {g(12003, 0, 3, 0)});
        QVERIFY(d.liste.leertaste(0, clAbschnWertFooList::ColWertM));
        QVERIFY(d.liste.isModified());
        // Row 3 is still in the edit state when the load comes.
        QVERIFY(d.liste.setWert(3, clAbschnWertFooList::ColWertM, 4)); // pending, dropped by the load

        // Loading into section 9 switches the list to that section, so only the section-9 row
        // matches.
        d.liste.WerteLaden(9, {gespeichert(9, 120, 12002, 0, 2, 0, 0)});
        QCOMPARE(werteText(d.liste), QStringLiteral("-/-/- 0/2/0 -/-/- -/-/-"));
        QVERIFY(!d.liste.isEditing());
        // The earlier leertaste still counts as a change, even though the load replaced the
        // values.
        QVERIFY(d.liste.isModified());
        QCOMPARE(d.liste.ergebnisMitte(), 2.0);
        QCOMPARE(d.liste.gewPartId(), 9);
    }

    void gesperrteZeilenFehlen()
    {
        typGsgkTypKatalog k = liste120();
        // GESPERRT 1 hides row B; an empty GESPERRT leaves row C visible.
        k.zeilen[1].GESPERRT = 1;
        k.zeilen[2].GESPERRT = std::nullopt;
        std::swap(k.zeilen[0], k.zeilen[3]); // the list orders by ID
        clAbschnWertFooList liste(120, false, k);
        QCOMPARE(liste.rowCount(), 3);
        QCOMPARE(liste.zeile(0).BESCHREIBUNG, QStringLiteral("A"));
        QCOMPARE(liste.zeile(1).BESCHREIBUNG, QStringLiteral("C"));
        QCOMPARE(liste.zeile(2).BESCHREIBUNG, QStringLiteral("D"));
    }

    void leertaste_data()
    {
        QTest::addColumn<typGsgkTypKatalog>("katalog");
        QTest::addColumn<Zeilen>("gespeichert");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("behandelt");
        QTest::addColumn<QString>("werte");

        const int m = clAbschnWertFooList::ColWertM;
        // leertaste fills an empty or zero middle cell with the row's VORGABE; B gets 2.
        QTest::newRow("empty cell gets VORGABE") << liste120() << Zeilen{} << 1 << m << true << "-/-/- -/2/- -/-/- -/-/-";
        QTest::newRow("zero gets VORGABE") << liste120() << Zeilen{g(12002, 0, 0, 0)} << 1 << m << true
                                           << "-/-/- 0/2/0 -/-/- -/-/-";
        // The hidden columns a load filled with 0 go with the value: nothing is left to store.
        QTest::newRow("value is emptied") << liste120() << Zeilen{g(12002, 0, 3, 0)} << 1 << m << true
                                          << "-/-/- -/-/- -/-/- -/-/-";
        // Row A already holds a value, so with ANZ 1 the new tick on B is removed in the same
        // call.
        QTest::newRow("ANZ 1: second tick emptied at once")
            << liste120() << Zeilen{g(12001, 0, 1, 0)} << 1 << m << true << "0/1/0 -/-/- -/-/- -/-/-";
        QTest::newRow("ANZ 0: no limit") << liste120(0) << Zeilen{g(12001, 0, 1, 0)} << 1 << m << true
                                         << "0/1/0 -/2/- -/-/- -/-/-";
        // In a left/right list the VORGABE goes into the pressed column: row 2 gets 3 on the left.
        QTest::newRow("left column of a point list")
            << liste630() << Zeilen{} << 2 << int(clAbschnWertFooList::ColWertL) << true << "-/-/- -/-/- 3/-/-";
        // When leertaste returns false, the list stays unmodified; the slot compares isModified
        // with this flag.
        QTest::newRow("percentage list ignores it")
            << liste510() << Zeilen{} << 0 << int(clAbschnWertFooList::ColWertL) << false << "-/-/- -/-/- -/-/- -/-/-";
        QTest::newRow("description cell ignores it")
            << liste120() << Zeilen{} << 0 << int(clAbschnWertFooList::ColBeschreibung) << false
            << "-/-/- -/-/- -/-/- -/-/-";
    }
    void leertaste()
    {
        QFETCH(typGsgkTypKatalog, katalog);
        QFETCH(Zeilen, gespeichert);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, behandelt);
        QFETCH(QString, werte);

        ListeMitDaten d(katalog, gespeichert);
        // leertaste commits at once, so the list is never left in the edit state.
        QCOMPARE(d.liste.leertaste(row, column), behandelt);
        QCOMPARE(werteText(d.liste), werte);
        QVERIFY(!d.liste.isEditing());
        QCOMPARE(d.liste.isModified(), behandelt);
        QCOMPARE(m_messages.shown().size(), std::size_t(0));
    }

    // ANZ counts every row but the one whose description is exactly the
    // harmful-structures row after upper-casing a to z.
    void anzZaehltSchadZeileNicht_data()
    {
        QTest::addColumn<QString>("beschreibung");
        QTest::addColumn<bool>("bleibt");

        QTest::newRow("exact") << QStringLiteral("SCHÄDLICHE UMFELDSTRUKTUR") << true;
        QTest::newRow("ASCII letters in lower case") << QStringLiteral("schÄdliche umfeldstruktur") << true;
        // An upper-casing limited to a to z leaves ä unchanged, so this description does not match
        // and the row counts.
        QTest::newRow("lower-case umlaut") << QStringLiteral("Schädliche Umfeldstruktur") << false;
        QTest::newRow("longer description") << QStringLiteral("SCHÄDLICHE UMFELDSTRUKTUR, Anteil") << false;
    }
    void anzZaehltSchadZeileNicht()
    {
        QFETCH(QString, beschreibung);
        QFETCH(bool, bleibt);

        // Row 0 already holds 1, so a second entry breaks ANZ 1 unless row 1 is the exempt row; A
        // must keep its value in every case.
        ListeMitDaten d(katalog(120, 1, 0, 1, 1, {{"A", 1}, {beschreibung, 5}}), {g(12001, 0, 1, 0)});
        QVERIFY(d.liste.leertaste(1, clAbschnWertFooList::ColWertM));
        QCOMPARE(d.liste.zeile(1).WERT_M, bleibt ? std::optional<int>(5) : std::nullopt);
        QCOMPARE(d.liste.zeile(0).WERT_M, std::optional<int>(1));
    }

    void prozentPruefung_data()
    {
        QTest::addColumn<typGsgkTypKatalog>("katalog");
        QTest::addColumn<Zeilen>("gespeichert");
        QTest::addColumn<int>("row");
        QTest::addColumn<Wert>("links");
        QTest::addColumn<Wert>("rechts");
        QTest::addColumn<QString>("werte");
        QTest::addColumn<QStringList>("meldungen");

        const QString links = QStringLiteral("Parameter 5,10\r100% links überschritten");
        const QString rechts = QStringLiteral("Parameter 5,10\r100% rechts überschritten");
        // 60 + 50 goes over 100 on the left: the new value is rejected and the row stays empty.
        QTest::newRow("60 then 50 on the left")
            << liste510() << Zeilen{g(51001, 60, 0, 0)} << 1 << Wert(50) << Wert() << "60/0/0 -/-/- -/-/- -/-/-"
            << QStringList{links};
        // A sum of exactly 100 is allowed.
        QTest::newRow("60 then 40 is exactly 100")
            << liste510() << Zeilen{g(51001, 60, 0, 0)} << 1 << Wert(40) << Wert() << "60/0/0 40/-/- -/-/- -/-/-"
            << QStringList{};
        QTest::newRow("101 alone on the right")
            << liste510() << Zeilen{} << 0 << Wert() << Wert(101) << "-/-/- -/-/- -/-/- -/-/-" << QStringList{rechts};
        // Both sides go over; the left one is checked and reported first.
        QTest::newRow("both sides, left first")
            << liste510() << Zeilen{g(51001, 60, 0, 60)} << 1 << Wert(50) << Wert(50) << "60/0/60 -/-/- -/-/- -/-/-"
            << QStringList{links, rechts};
        // Only the right side breaks the limit (60 + 50); the left side's 60 + 30 = 90 is kept.
        QTest::newRow("right only keeps the left value")
            << liste510() << Zeilen{g(51001, 60, 0, 60)} << 1 << Wert(30) << Wert(50) << "60/0/60 30/-/- -/-/- -/-/-"
            << QStringList{rechts};
        // The harmful-structures row is left out of the sum, so 100 + 30 passes.
        QTest::newRow("harmful-structures row not summed")
            << liste610() << Zeilen{g(61001, 100, 0, 100)} << 2 << Wert(30) << Wert() << "100/0/100 -/-/- 30/-/-"
            << QStringList{};
        // The harmful-structures row is still checked on its own. The message names the parameter
        // as 6,10, built from type 610.
        QTest::newRow("harmful-structures row above 100 itself")
            << liste610() << Zeilen{} << 2 << Wert(120) << Wert() << "-/-/- -/-/- -/-/-"
            << QStringList{QStringLiteral("Parameter 6,10\r100% links überschritten")};
        // Lists without percentages have no 100 limit.
        QTest::newRow("point list takes large values")
            << liste630() << Zeilen{g(63001, 90, 0, 0)} << 1 << Wert(150) << Wert() << "90/0/0 150/-/- -/-/-"
            << QStringList{};
    }
    void prozentPruefung()
    {
        QFETCH(typGsgkTypKatalog, katalog);
        QFETCH(Zeilen, gespeichert);
        QFETCH(int, row);
        QFETCH(Wert, links);
        QFETCH(Wert, rechts);
        QFETCH(QString, werte);
        QFETCH(QStringList, meldungen);

        ListeMitDaten d(katalog, gespeichert);
        QStringList gemeldet;
        QObject::connect(&d.liste, &clAbschnWertFooList::grenzeUeberschritten,
                         [&gemeldet](const QString &text) { gemeldet << text; });
        // An empty Wert means that side is not edited.
        if (links)
            QVERIFY(d.liste.setWert(row, clAbschnWertFooList::ColWertL, links));
        if (rechts)
            QVERIFY(d.liste.setWert(row, clAbschnWertFooList::ColWertR, rechts));
        QVERIFY(d.liste.isEditing());
        // post succeeds even when a value is rejected; the rejection shows only through the signal
        // and the values.
        QVERIFY(d.liste.post());
        QCOMPARE(werteText(d.liste), werte);
        QCOMPARE(gemeldet, meldungen);
        // The list reports; showing the box is the view's part.
        QCOMPARE(m_messages.shown().size(), std::size_t(0));
        QVERIFY(d.liste.isModified());
    }

    void negativeWerteStillGeleert()
    {
        ListeMitDaten d(liste120(0), {g(12001, 0, 1, 0)});
        // A negative value is emptied without a message, so only row A counts in the statistics.
        QVERIFY(d.liste.setWert(1, clAbschnWertFooList::ColWertM, -2));
        QVERIFY(d.liste.post());
        QCOMPARE(werteText(d.liste), QStringLiteral("0/1/0 -/-/- -/-/- -/-/-"));
        QVERIFY(d.liste.isModified());
        QCOMPARE(m_messages.shown().size(), std::size_t(0));
        QCOMPARE(d.liste.statistik().anzahlM, 1.0);
    }

    void rueckschrittBleibtImEditBisPost()
    {
        ListeMitDaten d(liste120(), {g(12002, 0, 2, 0)});
        QVERIFY(d.liste.rueckschritt(1));
        QVERIFY(d.liste.isEditing());
        QCOMPARE(werteText(d.liste), QStringLiteral("-/-/- -/-/- -/-/- -/-/-"));
        // Not posted yet: statistics and modified unchanged.
        QVERIFY(d.liste.statistik().hatDaten);
        QVERIFY(!d.liste.isModified());

        d.liste.verlassen();
        QVERIFY(!d.liste.isEditing());
        QVERIFY(!d.liste.statistik().hatDaten);
        QVERIFY(d.liste.isModified());
        // With every row emptied, the summary falls back to zeros.
        QCOMPARE(d.liste.summaryText(), QStringLiteral("(m) min,max,avg 0,00 0,00 0,00"));
    }

    void editAufAndererZeilePostetZuerst()
    {
        ListeMitDaten d(liste120(), {g(12001, 0, 1, 0)});
        QVERIFY(d.liste.setWert(1, clAbschnWertFooList::ColWertM, 2));
        QCOMPARE(d.liste.editRow(), std::optional<int>(1));
        // Moving to row 2 posts row 1, whose second entry breaks ANZ = 1.
        QVERIFY(d.liste.setWert(2, clAbschnWertFooList::ColWertM, 3));
        QCOMPARE(d.liste.editRow(), std::optional<int>(2));
        // Row 1's value 2 was committed and then emptied because of ANZ 1, while row 2 is still
        // being edited.
        QCOMPARE(werteText(d.liste), QStringLiteral("0/1/0 -/-/- -/3/- -/-/-"));
        d.liste.cancelEdit();
        // cancelEdit drops only the row being edited.
        QCOMPARE(werteText(d.liste), QStringLiteral("0/1/0 -/-/- -/-/- -/-/-"));
    }

    void setDataNimmtDenselbenWeg()
    {
        ListeMitDaten d(liste120(), {g(12001, 0, 1, 0)});
        clAbschnWertFooList &l = d.liste;
        const QModelIndex m1 = l.index(1, clAbschnWertFooList::ColWertM);
        // setData goes through the same edit state as setWert, so the value shows at once but is
        // committed later.
        QVERIFY(l.setData(m1, QStringLiteral("4")));
        QCOMPARE(l.data(m1), QVariant(4));
        QVERIFY(l.isEditing());
        l.verlassen();
        // After the commit, ANZ 1 empties row 1 because row 0 already holds 1.
        QCOMPARE(l.data(m1), QVariant()); // ANZ = 1
        QVERIFY(l.isModified());

        // Description cells and text that is not a number are rejected, and the stored value
        // stays.
        QVERIFY(!l.setData(l.index(0, clAbschnWertFooList::ColBeschreibung), QStringLiteral("x")));
        QVERIFY(!l.setData(l.index(0, clAbschnWertFooList::ColWertM), QStringLiteral("zwei")));
        QCOMPARE(l.zeile(0).WERT_M, std::optional<int>(1));
        // An empty string empties the cell.
        QVERIFY(l.setData(l.index(0, clAbschnWertFooList::ColWertM), QString()));
        QVERIFY(l.post());
        QCOMPARE(werteText(l), QStringLiteral("-/-/- -/-/- -/-/- -/-/-"));
        // The rows come from the catalogue, so the model allows no row inserts.
        QVERIFY(!l.insertRows(0, 1));
        QVERIFY(!(l.flags(l.index(0, clAbschnWertFooList::ColVorgabe)) & Qt::ItemIsEditable));
        QVERIFY(l.flags(l.index(0, clAbschnWertFooList::ColWertR)) & Qt::ItemIsEditable);
    }

    void nichtBewertenSetztModified()
    {
        ListeMitDaten d(liste120(), {g(12001, 0, 1, 0)});
        QVERIFY(!d.liste.nichtBewerten());
        d.liste.setNichtBewerten(true);
        QVERIFY(d.liste.nichtBewerten());
        QVERIFY(d.liste.isModified());
    }

    void statistik_data()
    {
        QTest::addColumn<typGsgkTypKatalog>("katalog");
        QTest::addColumn<Zeilen>("gespeichert");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<double>("links");
        QTest::addColumn<double>("mitte");
        QTest::addColumn<double>("rechts");
        QTest::addColumn<double>("summeL");
        QTest::addColumn<double>("summePosL");
        QTest::addColumn<double>("schadL");
        QTest::addColumn<bool>("hatDaten");

        // Middle values 4, 2 and 6. MATH 1 takes the minimum, -1 the maximum and 0 the mean, and
        // left, middle and right all report that one result.
        const Zeilen punkte{g(12001, 0, 4, 0), g(12002, 0, 2, 0), g(12003, 0, 6, 0)};
        const QString punkteText = QStringLiteral("(m) min,max,avg 2,00 6,00 4,00");
        QTest::newRow("points, minimum") << liste120(0, 1) << punkte << punkteText << 2.0 << 2.0 << 2.0 << 0.0 << 0.0
                                         << 0.0 << true;
        QTest::newRow("points, maximum") << liste120(0, -1) << punkte << punkteText << 6.0 << 6.0 << 6.0 << 0.0 << 0.0
                                         << 0.0 << true;
        QTest::newRow("points, mean") << liste120(0, 0) << punkte << punkteText << 4.0 << 4.0 << 4.0 << 0.0 << 0.0
                                      << 0.0 << true;
        // Any other MATH value gives no summary and zero results, while hatDaten stays true.
        QTest::newRow("points, other MATH not evaluated")
            << liste120(0, 2) << punkte << QString() << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << true;
        // Left values 3 and 5 average 4; right has only 6; the middle result is (4 + 6) / 2 = 5;
        // summeL is 3 + 5 = 8.
        QTest::newRow("points left and right")
            << liste630() << Zeilen{g(63001, 3, 0, 0), g(63002, 5, 0, 6)} << "(l/r) avg links 4,00 rechts 6,00" << 4.0
            << 5.0 << 6.0 << 8.0 << 8.0 << 0.0 << true;
        // 60 % at 3 points plus 40 % at 5 points gives 1.8 + 2.0 = 3.8 on the left. The right side
        // is 0, so the middle is 1.9.
        QTest::newRow("percentages 60 at 3 and 40 at 5")
            << liste510() << Zeilen{g(51001, 60, 0, 0), g(51002, 40, 0, 0)} << "(100/0 %) avg links 3,80 rechts 0,00"
            << 3.8 << 1.9 << 0.0 << 100.0 << 100.0 << 0.0 << true;
        // Row Weg has 0 points, so its 50 % counts in summeL but not in summePosL. The left result
        // is 0.5 × 3 = 1.5, the right is 1.0 × 3 = 3, and the middle is 2.25.
        QTest::newRow("percentage on a row without points")
            << liste510() << Zeilen{g(51001, 50, 0, 100), g(51004, 50, 0, 0)} << "(100/100 %) avg links 1,50 rechts 3,00"
            << 1.5 << 2.25 << 3.0 << 100.0 << 50.0 << 0.0 << true;
        // The harmful row's 30 % goes to schadL and not to summeL.
        QTest::newRow("harmful-structures row apart")
            << liste610() << Zeilen{g(61001, 100, 0, 100), g(61003, 30, 0, 10)}
            << "(100/100 %) avg links 3,00 rechts 3,00" << 3.0 << 3.0 << 3.0 << 100.0 << 100.0 << 30.0 << true;
        // In the statistics the harmful row is found by how its description begins, unlike the
        // exact match that ANZ needs. If only that row is filled, there is no data.
        QTest::newRow("harmful-structures row by its beginning")
            << liste610(QStringLiteral("SCHÄDLICHE UMFELDSTRUKTUR (Anteil)")) << Zeilen{g(61003, 30, 0, 10)}
            << "(0/0 %) avg links 0,00 rechts 0,00" << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 30.0 << false;
        // With ä, the row counts as an ordinary one: summeL is 100 + 30 = 130.
        QTest::newRow("lower-case umlaut is an ordinary row")
            << liste610(QStringLiteral("Schädliche Umfeldstruktur")) << Zeilen{g(61001, 100, 0, 100), g(61003, 30, 0, 10)}
            << "(130/110 %) avg links 3,00 rechts 3,00" << 3.0 << 3.0 << 3.0 << 130.0 << 100.0 << 0.0 << true;
    }
    void statistik()
    {
        QFETCH(typGsgkTypKatalog, katalog);
        QFETCH(Zeilen, gespeichert);
        QFETCH(QString, summary);
        QFETCH(double, links);
        QFETCH(double, mitte);
        QFETCH(double, rechts);
        QFETCH(double, summeL);
        QFETCH(double, summePosL);
        QFETCH(double, schadL);
        QFETCH(bool, hatDaten);

        ListeMitDaten d(katalog, gespeichert);
        QCOMPARE(d.liste.summaryText(), summary);
        // StatistikBerechnen returns the same text that summaryText shows.
        QCOMPARE(d.liste.StatistikBerechnen(), summary);
        QCOMPARE(d.liste.ergebnisLinks(), links);
        QCOMPARE(d.liste.ergebnisMitte(), mitte);
        QCOMPARE(d.liste.ergebnisRechts(), rechts);
        QCOMPARE(d.liste.statistik().summeL, summeL);
        QCOMPARE(d.liste.statistik().summePosL, summePosL);
        QCOMPARE(d.liste.statistik().schadL, schadL);
        QCOMPARE(d.liste.statistik().hatDaten, hatDaten);
    }

    void statistikFelderEinerPunkteliste()
    {
        ListeMitDaten d(liste120(0, 1), {g(12001, 0, 4, 0), g(12002, 0, 2, 0), g(12003, 0, 6, 0)});
        const typWertStatistik &s = d.liste.statistik();
        QCOMPARE(s.minM, 2.0);
        QCOMPARE(s.maxM, 6.0);
        QCOMPARE(s.mittelM, 4.0);
        QCOMPARE(s.anzahlM, 3.0);
        QCOMPARE(s.summeM, 12.0);
        // 4 % of 1 point + 2 % of 2 + 6 % of 3
        QCOMPARE(s.gewichtetM, 0.04 + 0.04 + 0.18);
        QCOMPARE(s.anzahlL, 0.0);
    }

    void auswahlText_data()
    {
        QTest::addColumn<typGsgkTypKatalog>("katalog");
        QTest::addColumn<Zeilen>("gespeichert");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("klammer");

        const Zeilen umfeld{g(63001, 3, 0, 0), g(63002, 0, 0, 4), g(63003, 5, 0, 0)};
        // The left column names rows 1 and 3 of list 630 with the prefix Abstand. Items are joined
        // by the separator plus a tab; the bracketed form uses a comma and surrounding spaces.
        QTest::newRow("630 left") << liste630() << umfeld << 1 << "Abstand < 5 m Weg;\tAbstand > 20 m Weg"
                                  << " (Abstand < 5 m Weg,\tAbstand > 20 m Weg) ";
        QTest::newRow("630 right") << liste630() << umfeld << 2 << "Abstand 5 - 20 m Weg" << " (Abstand 5 - 20 m Weg) ";
        QTest::newRow("630 middle") << liste630() << umfeld << 0 << "" << "";
        // A share below 100 % is put in front of the name; at 100 % the name stands alone.
        QTest::newRow("510 left below 100 %") << liste510() << Zeilen{g(51002, 40, 0, 100)} << 1 << "(40%) Wiese"
                                              << " ((40%) Wiese) ";
        QTest::newRow("510 right at 100 %") << liste510() << Zeilen{g(51002, 40, 0, 100)} << 2 << "Wiese" << " (Wiese) ";
        QTest::newRow("510 left at 100 %")
            << liste510() << Zeilen{g(51001, 60, 0, 0), g(51002, 40, 0, 0)} << 1 << "Wald;\tWiese" << " (Wald,\tWiese) ";
        const typGsgkTypKatalog k210 = katalog(210, 0, 0, 1, -1, {{"Absturz", 6}, {"Gleite", 2}});
        // Type 210 names a row even when its value is 0, while type 110 skips a 0 and names only a
        // real value.
        QTest::newRow("210 names a 0") << k210 << Zeilen{gespeichert(kAbschnitt, 210, 21002, 0, 0, 0, 0)} << 0
                                       << "Gleite" << " (Gleite) ";
        const typGsgkTypKatalog k110 = katalog(110, 1, 0, 1, -1, {{"gewunden", 1}, {"gestreckt", 6}});
        QTest::newRow("110 skips a 0") << k110 << Zeilen{gespeichert(kAbschnitt, 110, 11002, 0, 0, 0, 0)} << 0 << ""
                                       << "";
        QTest::newRow("110 names its value") << k110 << Zeilen{gespeichert(kAbschnitt, 110, 11002, 0, 6, 0, 0)} << 0
                                             << "gestreckt" << " (gestreckt) ";
    }
    void auswahlText()
    {
        QFETCH(typGsgkTypKatalog, katalog);
        QFETCH(Zeilen, gespeichert);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, klammer);

        ListeMitDaten d(katalog, gespeichert);
        QCOMPARE(d.liste.AuswahlText(column, QLatin1Char(';')), text);
        QCOMPARE(d.liste.AuswahlTextKlammer(column), klammer);
    }

    void auswahlTextEndetNichtMitTrenner()
    {
        // A description that itself ends with the separator loses only one.
        ListeMitDaten d(katalog(120, 0, 0, 1, 1, {{"A;", 1}, {"B;", 2}}), {g(12001, 0, 1, 0), g(12002, 0, 2, 0)});
        // Only the separator added between items is left off at the end; a separator inside a
        // description stays.
        QCOMPARE(d.liste.AuswahlText(0, QLatin1Char(';')), QStringLiteral("A;;\tB;"));
    }

    void rollen_data()
    {
        QTest::addColumn<typGsgkTypKatalog>("katalog");
        QTest::addColumn<Zeilen>("gespeichert");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("gelb");
        QTest::addColumn<bool>("rotFett");

        // In an even-numbered points list, a filled row is marked. It is also shown in red and
        // bold when its value differs from VORGABE (3 against 2).
        QTest::newRow("even point list, other than VORGABE")
            << liste120() << Zeilen{g(12002, 0, 3, 0)} << 1 << true << true;
        QTest::newRow("even point list, VORGABE") << liste120() << Zeilen{g(12002, 0, 2, 0)} << 1 << true << false;
        // Zeros alone do not count as a value, so the row is not marked.
        QTest::newRow("only zeros") << liste120() << Zeilen{g(12002, 0, 0, 0)} << 1 << false << false;
        QTest::newRow("empty row") << liste120() << Zeilen{g(12002, 0, 3, 0)} << 0 << false << false;
        // Type 131 is marked but never shown as differing, even though 3 differs from its VORGABE
        // 0; the percentage list is the same.
        QTest::newRow("odd type number")
            << katalog(131, 0, 0, 1, 0, {{"Uferbank", 0}}) << Zeilen{gespeichert(kAbschnitt, 131, 13101, 0, 3, 0, 0)}
            << 0 << true << false;
        QTest::newRow("percentage list") << liste510() << Zeilen{g(51001, 60, 0, 0)} << 0 << true << false;
        QTest::newRow("point list left/right") << liste630() << Zeilen{g(63003, 0, 0, 4)} << 2 << true << true;
    }
    void rollen()
    {
        QFETCH(typGsgkTypKatalog, katalog);
        QFETCH(Zeilen, gespeichert);
        QFETCH(int, row);
        QFETCH(bool, gelb);
        QFETCH(bool, rotFett);

        ListeMitDaten d(katalog, gespeichert);
        // The description column shows the same roles as the value column.
        for (int column : {int(clAbschnWertFooList::ColWertM), int(clAbschnWertFooList::ColBeschreibung)}) {
            const QModelIndex i = d.liste.index(row, column);
            QCOMPARE(d.liste.data(i, Qt::BackgroundRole), gelb ? QVariant(QColor(255, 255, 0)) : QVariant());
            QCOMPARE(d.liste.data(i, Qt::ForegroundRole), rotFett ? QVariant(QColor(255, 0, 0)) : QVariant());
            QCOMPARE(d.liste.data(i, Qt::FontRole).value<QFont>().bold(), rotFett);
            QCOMPARE(d.liste.data(i, clAbschnWertFooList::MarkedRole).toBool(), gelb);
            QCOMPARE(d.liste.data(i, clAbschnWertFooList::DeviatesRole).toBool(), rotFett);
        }
    }

    void spalten_data()
    {
        QTest::addColumn<typGsgkTypKatalog>("katalog");
        QTest::addColumn<QStringList>("titel");     // L, M, R
        // The visible columns are read in the order L, M, R, VORGABE and description; percentage
        // and left/right lists hide M, and middle lists hide L and R.
        QTest::addColumn<QString>("sichtbar");     // L M R V B as 0/1
        QTest::addColumn<int>("breiteM");

        QTest::newRow("percentage list") << liste510() << QStringList{"% li.", "Wert", "% re."} << "10111" << 30;
        QTest::newRow("points left/right") << liste630() << QStringList{"links", "Wert", "rechts"} << "10111" << 30;
        QTest::newRow("points middle") << liste120() << QStringList{"links", "Wert", "rechts"} << "01011" << 30;
        // Counting types title the middle column Anzahl, hide VORGABE and widen the middle column
        // to 35.
        QTest::newRow("counts") << katalog(131, 0, 0, 1, 0, {{"Uferbank", 0}}) << QStringList{"links", "Anzahl", "rechts"}
                                << "01001" << 35;
        QTest::newRow("251") << katalog(251, 0, 0, 1, 0, {{"glatt", 0}}) << QStringList{"links", " ", "rechts"}
                             << "01001" << 35;
    }
    void spalten()
    {
        QFETCH(typGsgkTypKatalog, katalog);
        QFETCH(QStringList, titel);
        QFETCH(QString, sichtbar);
        QFETCH(int, breiteM);

        const int typId = katalog.typ.ID;
        clAbschnWertFooList l(typId, zaehlTyp(typId), katalog);
        QCOMPARE((QStringList{l.columnTitle(clAbschnWertFooList::ColWertL), l.columnTitle(clAbschnWertFooList::ColWertM),
                              l.columnTitle(clAbschnWertFooList::ColWertR)}),
                 titel);
        QString sicht;
        // The loop relies on the columns from ColWertL to ColBeschreibung being numbered in a row.
        for (int c = clAbschnWertFooList::ColWertL; c <= clAbschnWertFooList::ColBeschreibung; ++c)
            sicht += l.columnVisible(c) ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(sicht, sichtbar);
        QCOMPARE(l.columnWidth(clAbschnWertFooList::ColWertM), breiteM);
        QCOMPARE(l.headerData(clAbschnWertFooList::ColWertM, Qt::Horizontal).toString(), titel[1]);
        // The bookkeeping columns are never shown.
        for (int c : {clAbschnWertFooList::ColKeineDaten, clAbschnWertFooList::ColUniqueId, clAbschnWertFooList::ColGesperrt,
                      clAbschnWertFooList::ColId, clAbschnWertFooList::ColTypId})
            QVERIFY(!l.columnVisible(c));
    }

    void titelUndMarker_data()
    {
        QTest::addColumn<typGsgkTypKatalog>("katalog");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("marker");

        // The title puts the type id as 1,10 in front of the catalogue name.
        QTest::newRow("110") << katalog(110, 1, 0, 1, -1, {}, QStringLiteral("Laufkrümmung"), -1)
                             << "1,10 Laufkrümmung" << QStringLiteral("CL||\u00EE");
        QTest::newRow("510") << katalog(510, 0, 1, 2, 0, {}, QStringLiteral("Ufer- u. Böschungsbewuchs"))
                             << "5,10 Ufer- u. Böschungsbewuchs" << QStringLiteral("I|\u00C6|");
        QTest::newRow("310") << katalog(310, 2, 0, 1, 0, {}, QStringLiteral("Profiltyp")) << "3,10 Profiltyp"
                             << QStringLiteral("A|\u00C6|");
        QTest::newRow("430") << katalog(430, 1, 0, 1, 1, {}, QStringLiteral("Substratdiversität"))
                             << "4,30 Substratdiversität" << QStringLiteral("CJ||");
        // With an ANZ value not covered by the other rows, all three markers are empty.
        QTest::newRow("other ANZ") << katalog(140, 3, 0, 1, 0, {}, QStringLiteral("X")) << "1,40 X" << "||";
    }
    void titelUndMarker()
    {
        QFETCH(typGsgkTypKatalog, katalog);
        QFETCH(QString, titel);
        QFETCH(QString, marker);

        clAbschnWertFooList l(katalog.typ.ID, false, katalog);
        QCOMPARE(l.titelText(), titel);
        QCOMPARE(l.marker1Text() + QLatin1Char('|') + l.marker2Text() + QLatin1Char('|') + l.marker3Text(), marker);
        QCOMPARE(l.summaryText(), QStringLiteral("12,12 Punkte"));
    }

    void werteSpeichern()
    {
        // ANZ 0 allows several entries. The stored row 12003 has empty left and right values.
        ListeMitDaten d(liste120(0), {g(12001, 0, 1, 0), g(12003, leer, 3, leer)});
        RecordingSchreiber schreiber;
        QVERIFY(d.liste.WerteSpeichern(schreiber));
        // An unmodified list reports success without calling the writer.
        QCOMPARE(schreiber.aufrufe.size(), std::size_t(0)); // not modified

        QVERIFY(d.liste.leertaste(3, clAbschnWertFooList::ColWertM));
        // The save commits this pending change first, so the emptied row 0 is not written.
        QVERIFY(d.liste.rueckschritt(0)); // pending: posted by the save
        QVERIFY(d.liste.WerteSpeichern(schreiber));
        QCOMPARE(schreiber.aufrufe.size(), std::size_t(1));
        QCOMPARE(schreiber.aufrufe[0].gewPartId, kAbschnitt);
        QCOMPARE(schreiber.aufrufe[0].typId, 120);
        // Only filled rows are written, in catalogue order. Empty side values go out as 0, as in
        // 12003's 0/3/0.
        QCOMPARE(zeilenText(schreiber.aufrufe[0].zeilen), (QStringList{"12003:0/3/0 k0", "12004:0/4/0 k0"}));
        QVERIFY(!d.liste.isModified());
    }

    void werteSpeichernMitNichtBewerten()
    {
        ListeMitDaten d(liste120(), {g(12002, 0, 2, 0)});
        d.liste.setNichtBewerten(true);
        RecordingSchreiber schreiber;
        QVERIFY(d.liste.WerteSpeichern(schreiber));
        // nichtBewerten is written as KEINEDATEN 1 in every row.
        QCOMPARE(zeilenText(schreiber.aufrufe.at(0).zeilen), QStringList{"12002:0/2/0 k1"});
    }

    void werteSpeichernLeertAlleZeilen()
    {
        ListeMitDaten d(liste120(), {g(12002, 0, 2, 0)});
        QVERIFY(d.liste.rueckschritt(1));
        d.liste.verlassen();
        RecordingSchreiber schreiber;
        QVERIFY(d.liste.WerteSpeichern(schreiber));
        QCOMPARE(schreiber.aufrufe.size(), std::size_t(1));
        // Even with no rows left, the writer is called, so the stored rows are replaced by
        // nothing.
        QCOMPARE(zeilenText(schreiber.aufrufe[0].zeilen), QStringList{});
    }

    void werteSpeichernFehlschlagBleibtModified()
    {
        ListeMitDaten d(liste120(), {g(12002, 0, 2, 0)});
        QVERIFY(d.liste.leertaste(1, clAbschnWertFooList::ColWertM));
        QVERIFY(d.liste.leertaste(2, clAbschnWertFooList::ColWertM));
        RecordingSchreiber schreiber;
        schreiber.antwort = false;
        // A failed write leaves the list modified and its values untouched.
        QVERIFY(!d.liste.WerteSpeichern(schreiber));
        QVERIFY(d.liste.isModified());
        // Pressing B emptied its 2; pressing C filled 3.
        QCOMPARE(werteText(d.liste), QStringLiteral("-/-/- -/-/- -/3/- -/-/-"));

        // The next save tries again with the same rows.
        schreiber.antwort = true;
        QVERIFY(d.liste.WerteSpeichern(schreiber));
        QVERIFY(!d.liste.isModified());
        QCOMPARE(schreiber.aufrufe.size(), std::size_t(2));
        QCOMPARE(zeilenText(schreiber.aufrufe[1].zeilen), zeilenText(schreiber.aufrufe[0].zeilen));
        // The emptied row is gone with its hidden zeros; the ticked one stays.
        QCOMPARE(zeilenText(schreiber.aufrufe[1].zeilen), (QStringList{"12003:0/3/0 k0"}));
    }
};

QTEST_MAIN(TestGskStddefs)
#include "tst_gsk_stddefs.moc"
