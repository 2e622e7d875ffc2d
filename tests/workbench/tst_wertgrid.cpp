// The grid shows what its value list reports: a percentage list's side above
// 100 % becomes the workbench's error box.
#include "core/assessment/gsk_stddefs.h"
#include "core/platform/messageservice.h"
#include "core/workbench/wertgrid.h"
#include "tests/assessment/katalogfixture.h"

#include <QtTest>

using namespace katalogfixture;

class TestWertGrid : public QObject
{
    Q_OBJECT

private:
    ScriptedMessageService m_messages;
    std::unique_ptr<ScopedMessageService> m_scope;

private Q_SLOTS:
    void initTestCase()
    {
        // The locale and the message scope are set once for the whole test case; init only clears
        // the collected texts.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_scope = std::make_unique<ScopedMessageService>(&m_messages);
    }
    void init() { m_messages.clear(); }

    void ueberschreitungAlsFehlerbox_data()
    {
        QTest::addColumn<int>("spalte");
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QStringList>("meldungen");
        QTest::addColumn<QString>("werte");

        // Row 0 holds 60 on the left and 60 on the right, so entering 50 on the left brings that
        // side to 110, is refused, and leaves row 1 empty. 41 on the right gives 101 and is
        // refused the same way, while 40 on the left reaches exactly 100 and is kept.
        QTest::newRow("left above 100") << int(clAbschnWertFooList::ColWertL) << QStringLiteral("50")
                                        << QStringList{QStringLiteral("Parameter 5,10\r100% links überschritten")}
                                        << QStringLiteral("60/0/60 -/-/- -/-/- -/-/-");
        QTest::newRow("right above 100") << int(clAbschnWertFooList::ColWertR) << QStringLiteral("41")
                                         << QStringList{QStringLiteral("Parameter 5,10\r100% rechts überschritten")}
                                         << QStringLiteral("60/0/60 -/-/- -/-/- -/-/-");
        QTest::newRow("exactly 100") << int(clAbschnWertFooList::ColWertL) << QStringLiteral("40") << QStringList{}
                                     << QStringLiteral("60/0/60 40/-/- -/-/- -/-/-");
    }
    void ueberschreitungAlsFehlerbox()
    {
        QFETCH(int, spalte);
        QFETCH(QString, eingabe);
        QFETCH(QStringList, meldungen);
        QFETCH(QString, werte);

        const typGsgkTypKatalog k =
            katalog(510, 0, 1, 2, 0, {{QStringLiteral("Wald"), 3}, {QStringLiteral("Wiese"), 5},
                                      {QStringLiteral("Rasen"), 7}, {QStringLiteral("Weg"), 0}});
        clAbschnWertFooList liste(510, false, k);
        // One stored row with the values 60/0/60; row 1 below it is empty and takes the entry.
        liste.WerteLaden(7, {gespeichert(7, 510, 51001, 60, 0, 60, 0)});
        QWidget fenster;
        WertGrid grid(&liste, &fenster);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));

        grid.setFocus();
        grid.setCurrentIndex(liste.index(1, spalte));
        // The first digit opens the editor; the rest go to it.
        for (QChar c : eingabe)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        // Leaving the row posts the entry.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        liste.verlassen();

        QCOMPARE(werteText(liste), werte);
        QCOMPARE(m_messages.shownTexts(), meldungen);
        // Every box shown must be an error box whose only button is Abbrechen; in the "exactly
        // 100" row nothing is shown and the loop does not run.
        for (const auto &shown : m_messages.shown()) {
            QCOMPARE(shown.request.kind, MsgKind::Fehler);
            QCOMPARE(shown.request.buttons, std::vector<MsgButton>{MsgButton::Abbrechen});
        }
    }
};

QTEST_MAIN(TestWertGrid)
#include "tst_wertgrid.moc"
