/*
 * Checks that displayLines turns each line-break form in a message (LF, CR, CR LF, LF CR) into a
 * single LF, with one data row per case.
 */
#include "core/platform/messageservice.h"

#include <QtTest>

class TestMessageService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineBreaksAsShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("LF CR is one break") << "Kopiere von A\n\rnach B" << "Kopiere von A\nnach B";
        QTest::newRow("CR LF is one break") << "a\r\nb" << "a\nb";
        QTest::newRow("lone CR") << "a\rb\r" << "a\nb\n";
        QTest::newRow("two CRs are an empty line") << "a\r\rb" << "a\n\nb";
        QTest::newRow("LF CR LF CR are two breaks") << "a\n\r\n\rb" << "a\n\nb";
        // Breaks pair from the left. In "a\r\n\rb" the CR LF makes one break and the last CR
        // stands alone, so this gives two LFs, the same as LF CR LF CR.
        QTest::newRow("CR LF CR: a pair, then a lone CR") << "a\r\n\rb" << "a\n\nb";
        QTest::newRow("plain") << "ohne Umbruch" << "ohne Umbruch";
    }
    void lineBreaksAsShown()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(displayLines(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestMessageService)
#include "tst_messageservice.moc"
