#include "core/platform/messageservice.h"
#include "plugin/bandcodes.h"
#include "plugin/gewstruktur.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {
QColor previewPixel(const TFGewStruktur &dialog, int x, int y)
{
    return dialog.Image1->pixmap().toImage().pixelColor(x, y);
}

void doubleClickRow(QListWidget *list, int row)
{
    list->scrollToItem(list->item(row));
    const QRect rect = list->visualItemRect(list->item(row));
    // A double click is a click followed by the double-click event.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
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

private:
    ScriptedMessageService m_messages;
};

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
    QVERIFY(dialog.helpFile().endsWith(QStringLiteral("ravo_strk.HLP")));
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

    doubleClickRow(dialog.List1, 18); // code 19
    QCOMPARE(dialog.List2->count(), 1);
    dialog.List1->setCurrentRow(0);   // code 1
    dialog.BnRechts->click();
    QCOMPARE(dialog.List2->count(), 2);
    QCOMPARE(dialog.LListe2->text(), QStringLiteral("Zeichnende Bänder (2)"));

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
    QCOMPARE(dialog.state().resultCount(), 0);
}

void TestGewStruktur::emptyUserListKeepsDialogOpen()
{
    TFGewStruktur dialog;
    dialog.oeffnen();
    dialog.show();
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
    const int w = TFGewStruktur::previewWidth;
    const int h = TFGewStruktur::previewHeight;
    QCOMPARE(previewPixel(dialog, w - 2, 2), QColor(Qt::white));
    // Every variant ends in the arrow head at the right.
    QCOMPARE(previewPixel(dialog, w - 8, h / 2), QColor(Qt::blue));
    QCOMPARE(previewPixel(dialog, 18, h / 2) == QColor(Qt::blue), axisFromLeft);
}

QTEST_MAIN(TestGewStruktur)
#include "tst_gewstruktur.moc"
