/*
 * Drives GewStrukturState, the state behind the band structure dialog, through clicks and spin
 * edits, and checks what it shows and what BandSettings takes over from it. Every test starts from
 * openedDialog(), so preset 1 is selected and both lists are empty. Presets 1 to 7 give fixed code
 * lists and keep the lists disabled. Presets 8 and 9 enable List1 and List2, and the chosen codes
 * are the List2 entries in their order, moved there by dialog name through moveRight.
 * BandSettings::takeOver copies a confirmed result, and getDataDialogStruktur(1..4) reads back
 * width, arrow tip, preset number and axis flag.
 */
#include "core/platform/messageservice.h"
#include "core/band/bandcodes.h"
#include "core/band/bandpreset.h"
#include "plugin/bandsettings.h"
#include "plugin/gewstrukturstate.h"

#include <QTest>

namespace {
// A dialog as ShowDialogStruktur opens it.
GewStrukturState openedDialog()
{
    // open() sets the starting state the tests rely on: preset 1 selected, spins at 10 and 30, and
    // the axis flag of preset 1, which userListKeepsAxisFlagOfLastPreset depends on.
    GewStrukturState state;
    state.open();
    return state;
}

// Moves the entries of List1 with the given names to List2, in this order.
void moveRight(GewStrukturState &state, const QStringList &names)
{
    for (const QString &name : names) {
        // The entry is looked up by its text in the current List1. indexOf gives -1 for a name
        // that is not there, such as a code outside the active preset's range or one already
        // moved, and QVERIFY2 then reports that name.
        state.setList1Index(int(state.list1().indexOf(name)));
        QVERIFY2(state.list1Index() >= 0, qPrintable(name));
        // bnRechtsClick moves only the selected entry, so the selection is set again for each
        // name. As listMoves shows, the selection otherwise stays on whatever entry slid into that
        // index.
        state.bnRechtsClick();
    }
}

// Turns codes into the texts the lists show, keeping their order, so list contents and preview
// texts can be compared against code lists.
QStringList namesOf(const QList<int> &codes)
{
    QStringList names;
    for (int code : codes)
        names.append(BandCodes::dialogName(code));
    return names;
}
}

// QTest runs the private slots in declaration order, and each *_data slot supplies the rows for
// the slot of the same name without the suffix.
class TestBandDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensOnPresetOneWithEmptyLists();
    void presetResults_data();
    void presetResults();
    void userListCodesInListOrder_data();
    void userListCodesInListOrder();
    void userListKeepsAxisFlagOfLastPreset();
    void userPreview_data();
    void userPreview();
    void presetPreview_data();
    void presetPreview();
    void emptyUserListRefusesOk();
    void listMoves();
    void movesAtTheEndsChangeNothing();
    void resetListe();
    void backToFixedPresetLeavesListsButDisablesThem();
    void cancelKeepsSettings();
    void initResetsSettings();
    void getDataDialogStrukturRejectsNr_data();
    void getDataDialogStrukturRejectsNr();
};

void TestBandDialog::opensOnPresetOneWithEmptyLists()
{
    const GewStrukturState state = openedDialog();
    QCOMPARE(state.selectedPreset(), 1);
    QVERIFY(state.list1().isEmpty());
    QVERIFY(state.list2().isEmpty());
    QVERIFY(!state.listsEnabled());
    // takeOver passes these opening values on as getDataDialogStruktur(1) and (2), as
    // presetResults expects.
    QCOMPARE(state.spinBreite(), 10);
    QCOMPARE(state.spinPfeilSpitze(), 30);
    // The caption has no count while List2 is empty. listMoves shows " (n)" appended once entries
    // are in it.
    QCOMPARE(state.lListe2Caption(), QStringLiteral("Zeichnende Bänder"));
    QVERIFY(!state.confirmed());
    QCOMPARE(state.resultCount(), 0);
}

void TestBandDialog::presetResults_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("axisFlag");
    // The axis flag does not follow the band count. Presets 3 and 4 both have three bands, yet
    // their flags are 1 and 0.
    QTest::newRow("1") << 1 << QList<int>{1} << 1;
    QTest::newRow("2") << 2 << QList<int>{2, 3} << 0;
    QTest::newRow("3") << 3 << QList<int>{7, 4, 8} << 1;
    QTest::newRow("4 three bands, flag 0") << 4 << QList<int>{4, 5, 18} << 0;
    QTest::newRow("5") << 5 << QList<int>{19, 9, 4, 10, 20} << 1;
    QTest::newRow("6") << 6 << QList<int>{11, 12, 13, 14, 15, 18} << 0;
    QTest::newRow("7") << 7 << QList<int>{19, 16, 11, 12, 13, 14, 17, 20} << 0;
}

void TestBandDialog::presetResults()
{
    QFETCH(int, preset);
    QFETCH(QList<int>, codes);
    QFETCH(int, axisFlag);

    GewStrukturState state = openedDialog();
    // Pass through another preset first: its codes must not leak.
    state.presetClick(preset == 7 ? 6 : 7);
    // The detour is preset 7, or preset 6 when 7 is the one under test, so the detour always
    // differs from the target.
    state.presetClick(preset);
    QVERIFY(!state.listsEnabled());
    // For a fixed preset OK is accepted. Only an empty user list is refused, as
    // emptyUserListRefusesOk shows.
    QVERIFY(state.bnOkClick());
    QVERIFY(state.confirmed());
    QCOMPARE(state.resultCount(), int(codes.size()));

    BandSettings settings;
    // takeOver returns the number of codes it copied, which equals resultCount here. Number 1 is
    // the width, 2 the arrow tip, 3 the preset and 4 the axis flag.
    QCOMPARE(settings.takeOver(state), int(codes.size()));
    QCOMPARE(settings.bandCodes(), codes);
    QCOMPARE(settings.getDataDialogStruktur(1), 10);
    QCOMPARE(settings.getDataDialogStruktur(2), 30);
    QCOMPARE(settings.getDataDialogStruktur(3), preset);
    QCOMPARE(settings.getDataDialogStruktur(4), axisFlag);
}

void TestBandDialog::userListCodesInListOrder_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QList<int>>("codes");
    // Preset 8 offers codes 1..20 and preset 9 codes 41..70. Rows with codes out of numeric order
    // show that the result follows List2 order, and the near-identical names row shows that each
    // name maps back to its own code.
    QTest::newRow("8 main values") << 8 << QList<int>{20, 1, 13};
    QTest::newRow("8 same order as names") << 8 << QList<int>{1, 2, 3, 4};
    QTest::newRow("9 single parameters") << 9 << QList<int>{70, 41, 59};
    QTest::newRow("9 near-identical names") << 9 << QList<int>{60, 61, 63, 64};
}

void TestBandDialog::userListCodesInListOrder()
{
    QFETCH(int, preset);
    QFETCH(QList<int>, codes);

    GewStrukturState state = openedDialog();
    state.presetClick(preset);
    QVERIFY(state.listsEnabled());
    moveRight(state, namesOf(codes));
    state.setSpinBreite(45);
    state.setSpinPfeilSpitze(250); // the spin edit stops at 200
    QVERIFY(state.bnOkClick());

    BandSettings settings;
    QCOMPARE(settings.takeOver(state), int(codes.size()));
    QCOMPARE(settings.bandCodes(), codes);
    QCOMPARE(settings.getDataDialogStruktur(1), 45);
    // The stored arrow tip is the clamped 200, not the 250 that was requested.
    QCOMPARE(settings.getDataDialogStruktur(2), 200);
    QCOMPARE(settings.getDataDialogStruktur(3), preset);
}

// Presets 8 and 9 set no axis flag of their own, so the flag left by the preset active before them
// stays.
void TestBandDialog::userListKeepsAxisFlagOfLastPreset()
{
    GewStrukturState state = openedDialog();
    state.presetClick(2); // axis flag 0
    state.presetClick(8);
    moveRight(state, namesOf({1}));
    QVERIFY(state.bnOkClick());
    // Preset 2's flag 0 survived the switch to preset 8.
    QCOMPARE(state.axisFlag(), std::uint8_t(0));

    GewStrukturState fresh = openedDialog(); // preset 1 sets the flag on opening
    fresh.presetClick(9);
    moveRight(fresh, namesOf({41, 42}));
    QVERIFY(fresh.bnOkClick());
    QCOMPARE(fresh.axisFlag(), std::uint8_t(1));
}

void TestBandDialog::userPreview_data()
{
    // Label positions are symmetric around the axis at 0. Position 0 is used only for an odd
    // count, and an even count instead draws the axis arrow in the gap: 4 bands give -2, -1, 1, 2
    // plus the arrow. With no bands only the arrow is drawn.
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<bool>("axisArrow");
    QTest::newRow("empty: the arrow alone") << 0 << QList<int>{} << true;
    QTest::newRow("one on the axis") << 1 << QList<int>{0} << false;
    QTest::newRow("two") << 2 << QList<int>{-1, 1} << true;
    QTest::newRow("three") << 3 << QList<int>{-1, 0, 1} << false;
    QTest::newRow("four") << 4 << QList<int>{-2, -1, 1, 2} << true;
    QTest::newRow("five") << 5 << QList<int>{-2, -1, 0, 1, 2} << false;
}

void TestBandDialog::userPreview()
{
    QFETCH(int, count);
    QFETCH(QList<int>, positions);
    QFETCH(bool, axisArrow);

    GewStrukturState state = openedDialog();
    state.presetClick(8);
    QList<int> codes;
    // Takes count consecutive codes from 5 upward out of preset 8's list. Five bands gives codes
    // 5..9.
    for (int code = 5; code < 5 + count; ++code)
        codes.append(code);
    moveRight(state, namesOf(codes));

    const BandPreview preview = state.preview();
    QCOMPARE(preview.axisArrow, axisArrow);
    QList<int> shownPositions;
    QStringList shownTexts;
    for (const PreviewLabel &label : preview.labels) {
        shownPositions.append(label.position);
        shownTexts.append(label.text);
    }
    QCOMPARE(shownPositions, positions);
    QCOMPARE(shownTexts, namesOf(codes)); // the first entry lies farthest left
}

void TestBandDialog::presetPreview_data()
{
    // Fixed presets follow the same rule. Preset 4, with three bands, puts its middle band on 0,
    // while preset 6, with six bands, skips 0 and shows the arrow.
    QTest::addColumn<int>("preset");
    QTest::addColumn<bool>("axisArrow");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QString>("firstLabel");
    QTest::newRow("1") << 1 << false << QList<int>{0} << QStringLiteral("Mittelwert gesamt");
    QTest::newRow("2") << 2 << true << QList<int>{-1, 1} << QStringLiteral("Linker Mittelwert mit Sohle");
    QTest::newRow("4") << 4 << false << QList<int>{-1, 0, 1} << QStringLiteral("Sohle");
    QTest::newRow("6") << 6 << true << QList<int>{-3, -2, -1, 1, 2, 3} << QStringLiteral("Laufentwicklung");
    QTest::newRow("7") << 7 << true << QList<int>{-4, -3, -2, -1, 1, 2, 3, 4}
                       << QStringLiteral("Gewässerumfeld links");
}

void TestBandDialog::presetPreview()
{
    QFETCH(int, preset);
    QFETCH(bool, axisArrow);
    QFETCH(QList<int>, positions);
    QFETCH(QString, firstLabel);

    GewStrukturState state = openedDialog();
    state.presetClick(preset);
    const BandPreview preview = state.preview();
    QCOMPARE(preview.axisArrow, axisArrow);
    QList<int> shown;
    for (const PreviewLabel &label : preview.labels)
        shown.append(label.position);
    QCOMPARE(shown, positions);
    // labels.first() is the leftmost label, at the most negative position.
    QCOMPARE(preview.labels.first().text, firstLabel);
}

void TestBandDialog::emptyUserListRefusesOk()
{
    ScriptedMessageService messages;
    // The scope routes message boxes to messages, so the one warning raised by bnOkClick can be
    // counted and read.
    ScopedMessageService scope(&messages);

    GewStrukturState state = openedDialog();
    state.presetClick(8);
    QVERIFY(!state.bnOkClick());
    QVERIFY(!state.confirmed());
    // The refused OK leaves preset 8 selected and its lists intact.
    QCOMPARE(state.selectedPreset(), 8);
    QCOMPARE(messages.shown().size(), std::size_t(1));
    const MessageRequest &box = messages.shown()[0].request;
    QCOMPARE(box.kind, MsgKind::Warnung);
    QCOMPARE(box.caption, QStringLiteral("Hinweis"));
    QCOMPARE(box.text, QStringLiteral("Bitte mindestens ein Band eintragen"));

    // The dialog stays usable: one band and OK again.
    moveRight(state, namesOf({6}));
    QVERIFY(state.bnOkClick());
    QCOMPARE(state.bandCodes(), QList<int>{6});
    QCOMPARE(state.resultCount(), 1);
}

void TestBandDialog::listMoves()
{
    GewStrukturState state = openedDialog();
    state.presetClick(8);
    // Preset 8 fills List1 with all its codes in ascending order.
    QCOMPARE(state.list1(), namesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));

    state.setList1Index(2);
    state.bnRechtsClick();
    QCOMPARE(state.list2(), namesOf({3}));
    QCOMPARE(state.list1Index(), 2); // the entry now at that index: code 4
    QCOMPARE(state.list1().at(2), BandCodes::dialogName(4));
    QCOMPARE(state.lListe2Caption(), QStringLiteral("Zeichnende Bänder (1)"));

    state.bnRechtsClick(); // code 4
    state.setList1Index(int(state.list1().size()) - 1);
    state.bnRechtsClick(); // code 20, the last entry: nothing selected after it
    QCOMPARE(state.list1Index(), -1);
    state.bnRechtsClick(); // no selection: no effect
    QCOMPARE(state.list2(), namesOf({3, 4, 20}));
    QCOMPARE(state.lListe2Caption(), QStringLiteral("Zeichnende Bänder (3)"));

    state.setList2Index(2);
    // Up moves the selected entry one place toward the front, and the selection follows it: index
    // 2 goes to 1, then 1 goes to 0. Down then takes it from 0 back to 1.
    state.bnObenClick();
    QCOMPARE(state.list2(), namesOf({3, 20, 4}));
    QCOMPARE(state.list2Index(), 1);
    state.bnObenClick();
    QCOMPARE(state.list2(), namesOf({20, 3, 4}));
    state.bnUntenClick();
    QCOMPARE(state.list2(), namesOf({3, 20, 4}));
    QCOMPARE(state.list2Index(), 1);

    // Back to the left list: appended at its end, not at its code position.
    state.setList2Index(0);
    state.bnLinksClick();
    QCOMPARE(state.list2(), namesOf({20, 4}));
    QCOMPARE(state.list1().last(), BandCodes::dialogName(3));
    // After index 0 is removed, the selection stays at 0, which now holds code 20.
    QCOMPARE(state.list2Index(), 0);
    QCOMPARE(state.lListe2Caption(), QStringLiteral("Zeichnende Bänder (2)"));

    QVERIFY(state.bnOkClick());
    // The result is read from List2, so code 3, moved back to the left list, is not in it.
    QCOMPARE(state.bandCodes(), (QList<int>{20, 4}));
}

void TestBandDialog::movesAtTheEndsChangeNothing()
{
    // Up on the first entry, down on the last, and any move with no selection (-1) leave List2 and
    // its selection unchanged.
    GewStrukturState state = openedDialog();
    state.presetClick(9);
    moveRight(state, namesOf({50, 51, 52}));
    const QStringList before = state.list2();

    state.setList2Index(0);
    state.bnObenClick();
    QCOMPARE(state.list2(), before);
    QCOMPARE(state.list2Index(), 0);

    state.setList2Index(2);
    state.bnUntenClick();
    QCOMPARE(state.list2(), before);
    QCOMPARE(state.list2Index(), 2);

    state.setList2Index(-1);
    state.bnObenClick();
    state.bnUntenClick();
    state.bnLinksClick();
    QCOMPARE(state.list2(), before);
}

void TestBandDialog::resetListe()
{
    GewStrukturState state = openedDialog();
    state.presetClick(9);
    moveRight(state, namesOf({45, 41}));
    state.setList2Index(0);
    state.bnLinksClick(); // 45 goes to the end of the left list
    QCOMPARE(state.list1().last(), BandCodes::dialogName(45));

    // For preset 9 the reset refills List1 with codes 41..70 in code order and empties List2, so
    // the preview has no labels left.
    state.bnResetListeClick();
    QList<int> all;
    for (int code = 41; code <= 70; ++code)
        all.append(code);
    QCOMPARE(state.list1(), namesOf(all));
    QVERIFY(state.list2().isEmpty());
    QVERIFY(state.preview().labels.isEmpty());

    // Outside presets 8 and 9 the button does nothing.
    moveRight(state, namesOf({41}));
    state.presetClick(3);
    state.bnResetListeClick();
    // Preset 3 is active, so both lists keep what they held: 41 on the right and the other 29
    // codes on the left.
    QCOMPARE(state.list2(), namesOf({41}));
    QCOMPARE(state.list1().size(), all.size() - 1);
}

void TestBandDialog::backToFixedPresetLeavesListsButDisablesThem()
{
    GewStrukturState state = openedDialog();
    state.presetClick(8);
    moveRight(state, namesOf({2, 3}));
    // A fixed preset disables the lists but leaves their contents. OK then yields the preset's own
    // codes, not List2's.
    state.presetClick(5);
    QVERIFY(!state.listsEnabled());
    QCOMPARE(state.list2(), namesOf({2, 3}));
    QVERIFY(state.bnOkClick());
    QCOMPARE(state.bandCodes(), (QList<int>{19, 9, 4, 10, 20}));
    QCOMPARE(state.presetNumber(), 5);

    // Clicking 8 again starts its lists afresh.
    state.presetClick(8);
    QVERIFY(state.list2().isEmpty());
    QCOMPARE(state.list1().size(), 20);
}

void TestBandDialog::cancelKeepsSettings()
{
    BandSettings settings;
    // Starts from the reset defaults so that the values compared below come only from the first
    // dialog.
    settings.resetForInit();

    GewStrukturState first = openedDialog();
    first.presetClick(6);
    first.setSpinBreite(80);
    QVERIFY(first.bnOkClick());
    QCOMPARE(settings.takeOver(first), 6);

    GewStrukturState second = openedDialog();
    second.presetClick(2);
    second.setSpinBreite(20);
    // A cancelled dialog keeps resultCount at 0. takeOver then returns 0 and leaves every value
    // from the first dialog in place: width 80, the opening arrow tip 30, preset 6 with its flag
    // 0, and its six codes.
    second.bnAbruchClick();
    QCOMPARE(second.resultCount(), 0);
    QCOMPARE(settings.takeOver(second), 0);

    QCOMPARE(settings.getDataDialogStruktur(1), 80);
    QCOMPARE(settings.getDataDialogStruktur(2), 30);
    QCOMPARE(settings.getDataDialogStruktur(3), 6);
    QCOMPARE(settings.getDataDialogStruktur(4), 0);
    QCOMPARE(settings.bandCodes(), (QList<int>{11, 12, 13, 14, 15, 18}));
}

void TestBandDialog::initResetsSettings()
{
    BandSettings settings;
    GewStrukturState state = openedDialog();
    state.presetClick(5);
    state.setSpinBreite(120);
    state.setSpinPfeilSpitze(90);
    QVERIFY(state.bnOkClick());
    settings.takeOver(state);

    // resetForInit sets width 30 and arrow tip 50, which differ from the dialog's opening 10 and
    // 30. It also clears the flag and the band list but keeps the preset number.
    settings.resetForInit();
    QCOMPARE(settings.getDataDialogStruktur(1), 30);
    QCOMPARE(settings.getDataDialogStruktur(2), 50);
    QCOMPARE(settings.getDataDialogStruktur(3), 5); // the preset number survives
    QCOMPARE(settings.getDataDialogStruktur(4), 0);
    QCOMPARE(settings.bandCount(), 0);
}

void TestBandDialog::getDataDialogStrukturRejectsNr_data()
{
    QTest::addColumn<int>("nr");
    // Only numbers 1 to 4 are valid. These rows cover zero, one past the end, and a negative
    // number.
    QTest::newRow("0") << 0;
    QTest::newRow("5") << 5;
    QTest::newRow("-1") << -1;
}

void TestBandDialog::getDataDialogStrukturRejectsNr()
{
    QFETCH(int, nr);
    ScriptedMessageService messages;
    ScopedMessageService scope(&messages);
    const BandSettings settings;
    // A rejected number returns 0 and raises exactly one error box whose text ends with the number
    // after a CR LF.
    QCOMPARE(settings.getDataDialogStruktur(nr), 0);
    QCOMPARE(messages.shown().size(), std::size_t(1));
    const MessageRequest &box = messages.shown()[0].request;
    QCOMPARE(box.kind, MsgKind::Fehler);
    QCOMPARE(box.caption, QStringLiteral("Fehler"));
    QCOMPARE(box.text, QStringLiteral("Fehler im Index, Methode getDataDialogStruktur\r\nNr: ") + QString::number(nr));
}

QTEST_GUILESS_MAIN(TestBandDialog)
#include "tst_banddialog.moc"
