/*
 * Checks the help pages and the help viewer. Every help context the program uses must have a
 * German HTML page named after its number in the directory given by FLUV_HELP_DIR, with working
 * links, and Hilfe must resolve that same directory. The viewer cases open pages through
 * Hilfe::zeigen, expect one dialog that is reused across requests, and end it with
 * Hilfe::schliessen, after which the dialog must be deleted. The last case drives a modal message
 * box from a zero-delay timer, presses F1 and checks that the message's helpContext reaches the
 * viewer.
 */
#include "core/platform/hilfe.h"
#include "core/platform/dialogmessageservice.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

namespace {

// Returns an empty string when FLUV_HELP_DIR is unset, which makes initTestCase fail before any
// page is checked.
QString hilfeDir() { return qEnvironmentVariable("FLUV_HELP_DIR"); }

// An unreadable file yields an empty string, so the checks that follow fail on the missing title
// or text rather than on the read itself.
QString lesen(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

class TestHilfe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Stops the whole run early if the pages directory is missing, and prints the path that
        // was tried.
        QVERIFY2(QFileInfo(hilfeDir()).isDir(), qPrintable(hilfeDir()));
        // The viewer looks next to the program; the build puts the pages there.
        QCOMPARE(QFileInfo(Hilfe::verzeichnis()).canonicalFilePath(), QFileInfo(hilfeDir()).canonicalFilePath());
    }

    // Every help context a window, dialog or control of the program carries.
    void seiten_data()
    {
        QTest::addColumn<int>("kontext");
        // A new context used by the program needs an entry here as well as a page in the
        // directory; an entry without a page fails in seiten.
        const int kontexte[] = {5,    10,   100,  200,  300,  400,  500,  600,  101,  1000, 1001, 1002,
                                2000, 3000, 3010, 3020, 3030, 3040, 3050, 3060, 3070, 5000, 12000, 12010,
                                12020, 12025, 12030, 12040};
        for (int k : kontexte)
            QTest::addRow("%d", k) << k;
        // Grid contexts get their own row-name prefix, so a failing grid page is easy to tell
        // apart in the output.
        for (int typ : {110, 120, 130, 140, 131, 141, 210, 220, 230, 240, 241, 250, 251, 260, 310, 320, 321,
                        330, 331, 340, 350, 410, 420, 430, 440, 441, 510, 520, 530, 531, 610, 620, 630})
            QTest::addRow("grid %d", typ) << typ;
    }
    void seiten()
    {
        QFETCH(int, kontext);
        // The page name is the context number plus ".html", for example 3010 → "3010.html";
        // seitePfad must resolve to that same file.
        const QString datei = QDir(hilfeDir()).filePath(QString::number(kontext) + QStringLiteral(".html"));
        QVERIFY2(QFileInfo::exists(datei), qPrintable(datei));
        QCOMPARE(QFileInfo(Hilfe::seitePfad(kontext)).canonicalFilePath(), QFileInfo(datei).canonicalFilePath());

        const QString html = lesen(datei);
        QTextDocument doc;
        doc.setHtml(html);
        // The title comes from the page's title element; requiring at least four characters rules
        // out an empty or stub title.
        const QString titel = doc.metaInformation(QTextDocument::DocumentTitle);
        QVERIFY2(titel.size() >= 4, qPrintable(titel));
        // UTF-8 read as Latin-1 would show up as "Ã".
        QVERIFY2(!html.contains(QChar(0xFFFD)) && !html.contains(QStringLiteral("Ã")), qPrintable(datei));
        // German prose, not a placeholder.
        static const QRegularExpression deutsch(QStringLiteral("\\b(der|die|das|und|des|den|wird|werden|ein|eine)\\b"));
        // Needs at least one common German word, matched as a whole word, in the rendered text
        // rather than in the markup.
        QVERIFY2(deutsch.match(doc.toPlainText()).hasMatch(), qPrintable(titel));
        QVERIFY(!html.contains(QStringLiteral("TODO"), Qt::CaseInsensitive));

        // Links between the pages lead to pages that exist.
        static const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)\""));
        // Only plain relative links are checked: the character class stops at '#' or ':' and the
        // closing quote has to follow at once, so links with a scheme or a fragment never match.
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString ziel = it.next().captured(1);
            QVERIFY2(QFileInfo::exists(QDir(hilfeDir()).filePath(ziel)), qPrintable(datei + QStringLiteral(" -> ") + ziel));
        }
    }

    void viewer_data()
    {
        QTest::addColumn<int>("kontext");
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QString>("titel");
        QTest::newRow("version dialog") << 5000 << "5000.html" << "Versions-Info";
        QTest::newRow("percentage grid") << 510 << "510.html" << "Parameter 5.1: Ufer- u. Böschungsbewuchs";
        QTest::newRow("result bar") << 400 << "400.html" << "Seite 4 - Sohlenstruktur";
        // 4242 has no page of its own, so zeigen must fall back to the contents page, index.html.
        QTest::newRow("unknown context: contents") << 4242 << "index.html" << "Hilfe zur Strukturgütekartierung";
    }
    void viewer()
    {
        QFETCH(int, kontext);
        QFETCH(QString, seite);
        QFETCH(QString, titel);
        // Waits until the viewer is exposed before its browser is read, so the page has been
        // loaded and laid out.
        QDialog *viewer = Hilfe::zeigen(kontext);
        QVERIFY(viewer);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        auto *browser = viewer->findChild<QTextBrowser *>();
        QVERIFY(browser);
        // Only the file name is compared, because the browser's source is an absolute local URL.
        QCOMPARE(QFileInfo(browser->source().toLocalFile()).fileName(), seite);
        QCOMPARE(browser->documentTitle(), titel);
        QVERIFY2(viewer->windowTitle().contains(titel), qPrintable(viewer->windowTitle()));
        QVERIFY(!browser->toPlainText().trimmed().isEmpty());

        // A second request reuses the open viewer.
        QCOMPARE(Hilfe::zeigen(5), viewer);
        // The reused viewer's browser must now show page 5.
        QCOMPARE(QFileInfo(browser->source().toLocalFile()).fileName(), QStringLiteral("5.html"));

        // The QPointer becomes null once the dialog is destroyed, which shows whether schliessen
        // scheduled its deletion.
        QPointer<QDialog> beobachtet(viewer);
        Hilfe::schliessen();
        QVERIFY(!viewer->isVisible());
        // Deferred deletions only run when they are dispatched, so they are flushed here before
        // the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(beobachtet.isNull());
    }

    // The message box runs its own event loop inside show(), so all checks run from a zero-delay
    // timer that fires inside that loop.
    void f1InAMessageBoxOpensItsPage()
    {
        QString gezeigt;
        QTimer::singleShot(0, [&gezeigt] {
            // If no modal window is up yet, the lambda does nothing, gezeigt stays empty and the
            // final comparison fails.
            QWidget *box = QApplication::activeModalWidget();
            if (!box)
                return;
            // The box is closed in any case, so that a failure cannot hang the test.
            if (QTest::qWaitForWindowActive(box))
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_F1);
            // Looks through every visible top-level window for a QTextBrowser, which is the viewer
            // that F1 opened, and records its page.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *b = w->findChild<QTextBrowser *>(); b && w->isVisible())
                    gezeigt = QFileInfo(b->source().toLocalFile()).fileName();
            // Clicking OK ends the box's event loop, so show() returns with MsgButton::OK.
            for (QPushButton *b : box->findChildren<QPushButton *>())
                if (b->text() == QLatin1String("OK"))
                    b->click();
        });
        DialogMessageService dialoge;
        MessageRequest request;
        request.text = QStringLiteral("Benutzerdefinierte Einstellungen wurden entfernt.");
        request.buttons = {MsgButton::OK};
        // Context 101 must lead to the page 101.html once F1 is pressed.
        request.helpContext = 101;
        QCOMPARE(dialoge.show(request), MsgButton::OK);
        QCOMPARE(gezeigt, QStringLiteral("101.html"));
        // Closes the viewer that F1 opened.
        Hilfe::schliessen();
    }
};

// A full QApplication is needed, because dialogs, widgets and key events are used.
QTEST_MAIN(TestHilfe)
#include "tst_hilfe.moc"
