// The band dialog where no help pages are installed beside the plug-in: the
// build puts this test in a folder of its own, without the pages.

#include "core/platform/hilfe.h"
#include "core/platform/messageservice.h"
#include "plugin/gewstruktur.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>

class TestGewStrukturOhneHilfe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void missingPagesAreReported_data();
    void missingPagesAreReported();

private:
    ScriptedMessageService m_messages;
};

void TestGewStrukturOhneHilfe::initTestCase()
{
    // The help directory must be absent, or neither path would reach the missing-page message.
    QVERIFY2(!QFileInfo::exists(Hilfe::verzeichnis()), qPrintable(Hilfe::verzeichnis()));
    MessageService::install(&m_messages);
}

void TestGewStrukturOhneHilfe::missingPagesAreReported_data()
{
    QTest::addColumn<bool>("button"); // "&Hilfe", else F1 on the band width
    QTest::newRow("Hilfe") << true;
    QTest::newRow("F1") << false;
}

// Both paths must show exactly one error naming the help directory. No help browser may be
// visible, and the dialog must stay open.
void TestGewStrukturOhneHilfe::missingPagesAreReported()
{
    QFETCH(bool, button);
    m_messages.clear();
    TFGewStruktur dialog;
    dialog.oeffnen();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QTRY_VERIFY(dialog.isActiveWindow());
    if (button) {
        dialog.BnHilfe->click();
    } else {
        dialog.SpinBreite->setFocus(Qt::OtherFocusReason);
        // Focus lands inside the spin box, on a child widget, so only the ancestry is checked.
        QTRY_VERIFY(dialog.SpinBreite->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    }

    QCOMPARE(m_messages.shown().size(), std::size_t(1));
    const MessageRequest &box = m_messages.shown()[0].request;
    QCOMPARE(box.kind, MsgKind::Fehler);
    QCOMPARE(box.text, QStringLiteral("Die Hilfe ist nicht installiert (") + Hilfe::verzeichnis() + QStringLiteral(")."));
    for (const QTextBrowser *browser : dialog.findChildren<QTextBrowser *>())
        QVERIFY(!browser->isVisible());
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(TestGewStrukturOhneHilfe)
#include "tst_gewstrukturohnehilfe.moc"
