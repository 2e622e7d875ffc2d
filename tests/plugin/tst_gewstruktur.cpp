/*
 * Tests the band dialog TFGewStruktur in-process: its state after oeffnen, the confirmed state
 * after OK, the user list built by double-click and arrow buttons, Escape and an empty user list,
 * the drawn preview, and the help pages reached by button, F1 and What's This. init installs a
 * freshly cleared ScriptedMessageService before each case, so messages are recorded and their
 * texts can be compared instead of being shown. Help cases find the viewer among all widgets and
 * close it with Hilfe::schliessen, so no leftover viewer confuses the next case.
 */
#include "core/platform/hilfe.h"
#include "core/band/bandcodes.h"
#include "core/platform/messageservice.h"
#include "plugin/gewstruktur.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QWhatsThis>

namespace {
// Reads the preview pixmap that Image1 holds, in pixmap coordinates.
QColor previewPixel(const TFGewStruktur &dialog, int x, int y)
{
    return dialog.Image1->pixmap().toImage().pixelColor(x, y);
}

// Scrolling first puts the item's rect inside the viewport. Mouse events go to the viewport
// because the item view receives them there.
void doubleClickRow(QListWidget *list, int row)
{
    list->scrollToItem(list->item(row));
    const QRect rect = list->visualItemRect(list->item(row));
    // A double click is a click followed by the double-click event.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// The help viewer on screen, or nullptr.
QTextBrowser *shownHelpBrowser()
{
    // Returns the first text browser whose window is visible, in the order allWidgets yields them.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *browser = qobject_cast<QTextBrowser *>(w); browser && browser->window()->isVisible())
            return browser;
    return nullptr;
}

// The file name of the page the help viewer shows ("" when none is open).
QString shownHelpPage()
{
    const QTextBrowser *browser = shownHelpBrowser();
    // Also empty when the browser's source is not a local file.
    return browser ? QFileInfo(browser->source().toLocalFile()).fileName() : QString();
}

// A dialog on screen and active, with the user list of preset 8 filled, so
// that the lists and arrow buttons take focus and clicks.
void showWithUserList(TFGewStruktur &dialog)
{
    // An active window is needed for F1 and What's This to reach the controls. Index 7 is preset
    // 8; its first left entry is moved to the right list and selected there.
    dialog.oeffnen();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QTRY_VERIFY(dialog.isActiveWindow());
    dialog.presetButtons[7]->click();
    dialog.List1->setCurrentRow(0);
    dialog.BnRechts->click();
    dialog.List2->setCurrentRow(0);
}
}

class TestGewStruktur : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void opensWithPresetOneAndHiddenNine();
    void okOnPresetFive();
    void userListByDoubleClickAndButtons();
    void escapeCancels();
    void emptyUserListKeepsDialogOpen();
    void previewAxis_data();
    void previewAxis();
    void helpButtonInTheRunningDialog();
    void f1OpensThePageOfTheFocusedControl_data();
    void f1OpensThePageOfTheFocusedControl();
    void contextHelpOpensThePageOfTheClickedControl_data();
    void contextHelpOpensThePageOfTheClickedControl();

private:
    ScriptedMessageService m_messages;
};

// Runs before every test function, so each case starts with no recorded messages.
void TestGewStruktur::init()
{
    m_messages.clear();
    MessageService::install(&m_messages);
}

void TestGewStruktur::opensWithPresetOneAndHiddenNine()
{
    TFGewStruktur dialog;
    dialog.oeffnen();
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Anlegen einer Gewässerstruktur"));
    QCOMPARE(dialog.GroupBox1->title(), QStringLiteral("Art der Band-Erzeugung"));
    for (int n = 1; n <= 8; ++n)
        QVERIFY2(dialog.presetButtons[n - 1]->isVisible(), qPrintable(QString::number(n)));
    // Index 8 is a ninth preset button, which stays hidden.
    QVERIFY(!dialog.presetButtons[8]->isVisible());
    QVERIFY(dialog.presetButtons[0]->isChecked());
    QCOMPARE(dialog.presetButtons[4]->objectName(), QStringLiteral("RLandUferSohleUferLand"));
    QCOMPARE(dialog.presetButtons[1]->text(),
             QStringLiteral("2: Mittelwert links mit Sohle / Mittelwert rechts mit Sohle (2 Bänder)"));
    QCOMPARE(dialog.SpinBreite->value(), 10);
    QCOMPARE(dialog.SpinPfeilSpitze->value(), 30);
    QCOMPARE(dialog.SpinBreite->minimum(), 10);
    QCOMPARE(dialog.SpinPfeilSpitze->maximum(), 200);
    QVERIFY(!dialog.List1->isEnabled());
    QVERIFY(!dialog.BnOben->isEnabled());
    QCOMPARE(dialog.List1->count(), 0);
    QCOMPARE(dialog.Image1->pixmap().size(), QSize(306, 207));
    // The pages of the dialog's help contexts are installed beside the plug-in.
    for (int context : {12000, 12010, 12020, 12025, 12030, 12040})
        QCOMPARE(QFileInfo(Hilfe::seitePfad(context)).fileName(), QString::number(context) + QStringLiteral(".html"));
}

void TestGewStruktur::okOnPresetFive()
{
    TFGewStruktur dialog;
    dialog.oeffnen();
    dialog.show();
    dialog.presetButtons[4]->click();
    dialog.BnOk->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.state().confirmed());
    // Preset 5 yields these five band codes; the host test averages its file values in this same
    // order.
    QCOMPARE(dialog.state().bandCodes(), (QList<int>{19, 9, 4, 10, 20}));
    QCOMPARE(dialog.state().bandWidth(), 10);
    QCOMPARE(dialog.state().arrowLength(), 30);
    QCOMPARE(dialog.state().presetNumber(), 5);
    QCOMPARE(dialog.state().axisFlag(), std::uint8_t(1));
}

void TestGewStruktur::userListByDoubleClickAndButtons()
{
    TFGewStruktur dialog;
    dialog.oeffnen();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.presetButtons[7]->click();
    QVERIFY(dialog.List1->isEnabled());
    QVERIFY(dialog.BnRechts->isEnabled());
    QCOMPARE(dialog.List1->count(), 20);

    // The left list holds 20 entries, and row r carries code r + 1, so row 18 is code 19.
    doubleClickRow(dialog.List1, 18); // code 19
    QCOMPARE(dialog.List2->count(), 1);
    dialog.List1->setCurrentRow(0);   // code 1
    dialog.BnRechts->click();
    QCOMPARE(dialog.List2->count(), 2);
    QCOMPARE(dialog.LListe2->text(), QStringLiteral("Zeichnende Bänder (2)"));

    // Row 1 holds code 1. BnOben moves it to row 0 and the selection follows it, so the confirmed
    // order is 1 then 19.
    dialog.List2->setCurrentRow(1);
    dialog.BnOben->click();
    QCOMPARE(dialog.List2->item(0)->text(), BandCodes::dialogName(1));
    QCOMPARE(dialog.List2->currentRow(), 0);

    dialog.SpinBreite->setValue(75);
    dialog.BnOk->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.state().bandCodes(), (QList<int>{1, 19}));
    QCOMPARE(dialog.state().bandWidth(), 75);
    QCOMPARE(dialog.state().presetNumber(), 8);
}

void TestGewStruktur::escapeCancels()
{
    TFGewStruktur dialog;
    dialog.oeffnen();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.presetButtons[2]->click();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.state().confirmed());
    // A rejected dialog reports no result bands.
    QCOMPARE(dialog.state().resultCount(), 0);
}

void TestGewStruktur::emptyUserListKeepsDialogOpen()
{
    TFGewStruktur dialog;
    dialog.oeffnen();
    dialog.show();
    // Preset 8 with an empty right list: OK shows the message, the dialog stays open and
    // unconfirmed, and preset 8 stays checked.
    dialog.presetButtons[7]->click();
    dialog.BnOk->click();
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.state().confirmed());
    QCOMPARE(m_messages.shownTexts(), QStringList{QStringLiteral("Bitte mindestens ein Band eintragen")});
    QVERIFY(dialog.presetButtons[7]->isChecked());
}

void TestGewStruktur::previewAxis_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<bool>("axisFromLeft"); // blue just right of x = 16 on the axis
    QTest::newRow("2: axis arrow") << 2 << true;
    QTest::newRow("4: arrow behind the middle label") << 4 << false;
    QTest::newRow("8, empty list: the arrow alone") << 8 << true;
}

void TestGewStruktur::previewAxis()
{
    QFETCH(int, preset);
    QFETCH(bool, axisFromLeft);
    TFGewStruktur dialog;
    dialog.oeffnen();
    dialog.presetButtons[preset - 1]->click();
    // The checks look at three pixels: the top-right corner must stay white, the arrow head 8
    // pixels left of the right edge must be blue, and x = 18 on the middle row must be blue only
    // where the axis starts at the left.
    const int w = TFGewStruktur::previewWidth;
    const int h = TFGewStruktur::previewHeight;
    QCOMPARE(previewPixel(dialog, w - 2, 2), QColor(Qt::white));
    // Every variant ends in the arrow head at the right.
    QCOMPARE(previewPixel(dialog, w - 8, h / 2), QColor(Qt::blue));
    QCOMPARE(previewPixel(dialog, 18, h / 2) == QColor(Qt::blue), axisFromLeft);
}

void TestGewStruktur::helpButtonInTheRunningDialog()
{
    TFGewStruktur dialog;
    dialog.oeffnen();
    QString page;
    QString title;
    bool usable = false;
    // A zero-delay timer runs once exec has started its event loop, so the help button is clicked
    // while the dialog is modal.
    QTimer::singleShot(0, &dialog, [&] {
        // The dialog is closed in any case, so that a failure cannot hang the test.
        dialog.presetButtons[3]->click();
        dialog.BnHilfe->click();
        page = shownHelpPage();
        if (QTextBrowser *browser = shownHelpBrowser()) {
            title = browser->documentTitle();
            // The modal dialog blocks every window but those it owns.
            for (const QWidget *w = browser; w && !usable; w = w->parentWidget())
                usable = w == QApplication::activeModalWidget();
        }
        dialog.BnAbruch->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(page, QStringLiteral("12000.html"));
    QCOMPARE(title, QStringLiteral("Anlegen einer Gewässerstruktur"));
    QVERIFY(usable);
    QVERIFY(m_messages.shown().empty());
    Hilfe::schliessen();
}

void TestGewStruktur::f1OpensThePageOfTheFocusedControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("page");
    QTest::newRow("preset button") << "RLandUferSohleUferLand" << "12010.html";
    QTest::newRow("left list") << "List1" << "12020.html";
    QTest::newRow("right list") << "List2" << "12020.html";
    QTest::newRow("to the right") << "BnRechts" << "12020.html";
    QTest::newRow("Reset Liste") << "BnResetListe" << "12025.html";
    QTest::newRow("band width") << "SpinBreite" << "12030.html";
    QTest::newRow("arrow-head length") << "SpinPfeilSpitze" << "12030.html";
    QTest::newRow("up: the dialog's page") << "BnOben" << "12000.html";
    QTest::newRow("Ok: the dialog's page") << "BnOk" << "12000.html";
}

void TestGewStruktur::f1OpensThePageOfTheFocusedControl()
{
    QFETCH(QString, control);
    QFETCH(QString, page);
    TFGewStruktur dialog;
    showWithUserList(dialog);
    if (QTest::currentTestFailed())
        return;
    auto *target = dialog.findChild<QWidget *>(control);
    QVERIFY(target);
    target->setFocus(Qt::OtherFocusReason);
    // Focus may arrive later and may land on a child of the target, such as a spin box's line
    // edit. The key then goes to the widget that actually holds focus.
    QTRY_VERIFY(QApplication::focusWidget() && (QApplication::focusWidget() == target
                                                || target->isAncestorOf(QApplication::focusWidget())));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(shownHelpPage(), page);
    QVERIFY(m_messages.shown().empty());
    Hilfe::schliessen();
}

void TestGewStruktur::contextHelpOpensThePageOfTheClickedControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("page");
    QTest::newRow("preview") << "Image1" << "12040.html";
    QTest::newRow("preset button") << "RSohleUferLand" << "12010.html";
    QTest::newRow("left list") << "List1" << "12020.html";
    QTest::newRow("to the left") << "BnLinks" << "12020.html";
    QTest::newRow("Reset Liste") << "BnResetListe" << "12025.html";
    QTest::newRow("arrow-head length") << "SpinPfeilSpitze" << "12030.html";
    QTest::newRow("down: the dialog's page") << "BnUnten" << "12000.html";
}

void TestGewStruktur::contextHelpOpensThePageOfTheClickedControl()
{
    QFETCH(QString, control);
    QFETCH(QString, page);
    TFGewStruktur dialog;
    showWithUserList(dialog);
    if (QTest::currentTestFailed())
        return;
    // Shift+F1 enters What's This mode. The click on a control must leave that mode and open that
    // control's page.
    QTest::keyClick(&dialog, Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(QWhatsThis::inWhatsThisMode());
    auto *target = dialog.findChild<QWidget *>(control);
    QVERIFY(target);
    QWidget *click = target;
    // Scroll areas such as the lists receive mouse events on their viewport, so the click goes
    // there.
    if (auto *view = qobject_cast<QAbstractScrollArea *>(target))
        click = view->viewport();
    QTest::mouseClick(click, Qt::LeftButton, Qt::NoModifier, click->rect().center());
    QVERIFY(!QWhatsThis::inWhatsThisMode());
    QCOMPARE(shownHelpPage(), page);
    QVERIFY(m_messages.shown().empty());
    Hilfe::schliessen();
}

QTEST_MAIN(TestGewStruktur)
#include "tst_gewstruktur.moc"
