/*
 * Qt Test cases that check the version-info dialog TVersionsInfoDlgForm against a real library
 * whose path comes from the FLUV_CORE_LIBRARY environment variable. Each case builds a form, fills
 * it through Fuellen with a file path, and reads back the two key/value QTableWidgets through
 * spalte, comparing the values with TVersionInfo and QFileInfo. The static Anzeigen path is driven
 * through DialogAntwort, whose callback answers the modal dialog, and ScriptedMessageService,
 * which records message boxes instead of showing them. A failing initTestCase stops the whole run,
 * so the later cases may assume the library exists.
 */
#include "core/platform/dialogausfuehrung.h"
#include "core/platform/messageservice.h"
#include "core/platform/versioninfo.h"
#include "core/session/versionsinfodlgform.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QWhatsThis>
#include <QtTest>

namespace {

// Empty when the variable is unset, and QFileInfo::exists then fails in initTestCase.
QString coreLibrary() { return qEnvironmentVariable("FLUV_CORE_LIBRARY"); }

QStringList spalte(const QTableWidget *t, int column)
{
    QStringList result;
    for (int r = 0; r < t->rowCount(); ++r)
        result << (t->item(r, column) ? t->item(r, column)->text() : QStringLiteral("<none>"));
    return result;
}

} // namespace

class TestVersionsInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The message prints the path that was tried, which is empty when the variable is missing.
    void initTestCase() { QVERIFY2(QFileInfo::exists(coreLibrary()), qPrintable(coreLibrary())); }

    // Checks the static build of the form: title, size, captions, the column widths of both tables
    // and then the vertical order of the widgets.
    void aufbau()
    {
        TVersionsInfoDlgForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Versions-Info"));
        QCOMPARE(form.size(), QSize(542, 495));
        QCOMPARE(form.PanelCopyright->text(), QStringLiteral("copyright Information"));
        QCOMPARE(form.PanelSystem->text(), QStringLiteral("SystemInfo"));
        QCOMPARE(form.btnClose->text(), QStringLiteral("schließen"));
        // Both tables must share the same widths and an interactive first column.
        for (QTableWidget *t : {form.ValueListEditor, form.SystemValueListEditor}) {
            QCOMPARE(t->columnWidth(0), 150);
            QCOMPARE(t->columnWidth(1), 386);
            QCOMPARE(t->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        }
        // Top to bottom: copyright panel, its list, system panel, its list, button.
        form.show();
        // Positions are only laid out once the window is shown and exposed, so the y values are
        // read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int ys[] = {form.PanelCopyright->y(), form.ValueListEditor->y(), form.PanelSystem->y(),
                          form.SystemValueListEditor->y(), form.btnClose->y()};
        // std::is_sorted checks non-decreasing order, so two widgets at the same y would also
        // pass.
        QVERIFY(std::is_sorted(std::begin(ys), std::end(ys)));
        // The close button must end in the right half of the form.
        QVERIFY(form.btnClose->geometry().right() > form.width() / 2);
    }

    void zeilen_data()
    {
        QTest::addColumn<bool>("system");
        QTest::addColumn<QStringList>("schluessel");
        QTest::newRow("copyright Information")
            << false
            << QStringList{"CompanyName",      "FileDescription", "FileVersion",    "InternalName", "LegalCopyright",
                           "LegalTrademarks",  "OriginalFilename", "ProductName",   "ProductVersion", "Comments",
                           "PrivateBuild",     "SpecialBuild",    "Language"};
        QTest::newRow("SystemInfo") << true
                                    << QStringList{"File", "System", "Computer", "local IP", "User", "SysDir", "TmpDir"};
    }
    void zeilen()
    {
        QFETCH(bool, system);
        QFETCH(QStringList, schluessel);
        TVersionsInfoDlgForm form;
        QVERIFY(form.Fuellen(coreLibrary()));
        // The same filled form serves both rows; only the table under test differs.
        const QTableWidget *t = system ? form.SystemValueListEditor : form.ValueListEditor;
        QCOMPARE(spalte(t, 0), schluessel);
        // Keys are fixed: neither editable nor selectable.
        for (int r = 0; r < t->rowCount(); ++r)
            QCOMPARE(t->item(r, 0)->flags(), Qt::ItemIsEnabled);
    }

    void werteDerKernbibliothek()
    {
        TVersionsInfoDlgForm form;
        QVERIFY(form.Fuellen(coreLibrary()));
        const QStringList werte = spalte(form.ValueListEditor, 1);
        const TVersionInfo info(coreLibrary());
        QVERIFY(!werte[0].isEmpty());                          // CompanyName
        QCOMPARE(werte[2], info.itemText(3));                  // FileVersion
        // For example, with major 2 and minor 5 the shown FileVersion must start with "2.5".
        QVERIFY(werte[2].startsWith(QStringLiteral("%1.%2").arg(info.majorVersion()).arg(info.minorVersion())));
        QCOMPARE(werte[12], info.itemText(0));                 // Language
        QVERIFY(!werte[12].isEmpty());
        // The local IP in system[3] is not checked here.
        const QStringList system = spalte(form.SystemValueListEditor, 1);
        QCOMPARE(system[0], QFileInfo(coreLibrary()).absoluteFilePath());
        QVERIFY(!system[1].isEmpty());
        QVERIFY(!system[2].isEmpty());
        QVERIFY(!system[4].isEmpty());
        // SysDir must end with a slash.
        QVERIFY(system[5].endsWith(QLatin1Char('/')));
        QVERIFY(!system[6].isEmpty());
    }

    // The file named relative to the working directory is shown with its full path.
    void relativerDateiname()
    {
        const QFileInfo core(coreLibrary());
        const QString alt = QDir::currentPath();
        // The form is given only the bare file name, which resolves only from the library's own
        // folder.
        QDir::setCurrent(core.absolutePath());
        TVersionsInfoDlgForm form;
        const bool ok = form.Fuellen(core.fileName());
        // Restored before QVERIFY, because a failing QVERIFY returns at once and would leave later
        // tests in the changed directory.
        QDir::setCurrent(alt);
        QVERIFY(ok);
        QCOMPARE(form.SystemValueListEditor->item(0, 1)->text(), core.absoluteFilePath());
    }

    // Three files without version data. The file "<self>" is replaced by the test program itself.
    // grund is the text the error box must contain; an empty grund matches any text, so for the
    // missing file only the prefix is checked.
    void ohneVersion_data()
    {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("grund");
        QTest::newRow("text file") << "text.txt" << "keine Versionsinformationen";
        QTest::newRow("missing file") << "fehlt.so" << "";
        QTest::newRow("program without note") << "<self>" << "keine Versionsinformationen";
    }
    void ohneVersion()
    {
        QFETCH(QString, datei);
        QFETCH(QString, grund);
        // The directory and anything written into it are removed at the end of the scope; fehlt.so
        // is never created.
        QTemporaryDir dir;
        QString pfad = dir.filePath(datei);
        if (datei == QLatin1String("<self>"))
            pfad = QCoreApplication::applicationFilePath();
        else if (datei == QLatin1String("text.txt")) {
            QFile f(pfad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kein ELF\n");
        }
        // All three kinds of file give the same version text.
        QCOMPARE(fileVersionText(pfad), QStringLiteral("0.0.0.0"));

        ScriptedMessageService messages;
        // The scripted service stays installed only while this object lives, so the boxes of this
        // case are recorded there.
        ScopedMessageService installed(&messages);
        bool dialogGezeigt = false;
        // If Anzeigen opened the dialog, the callback would set the flag; the case requires that
        // it never runs.
        DialogAntwort<TVersionsInfoDlgForm> antwort([&](TVersionsInfoDlgForm &) {
            dialogGezeigt = true;
            return int(QDialog::Rejected);
        });
        QVERIFY(!TVersionsInfoDlgForm::Anzeigen(pfad));
        QVERIFY(!dialogGezeigt);
        // Exactly one box: the failure is reported once, and no dialog follows it.
        QCOMPARE(int(messages.shown().size()), 1);
        const MessageRequest &box = messages.shown().front().request;
        QCOMPARE(box.kind, MsgKind::Fehler);
        QVERIFY2(box.text.startsWith(QStringLiteral("Systemfehler. Code: ")), qPrintable(box.text));
        QVERIFY2(box.text.contains(grund), qPrintable(box.text));

        // Fuellen on its own also fails and must leave both tables without rows.
        TVersionsInfoDlgForm form;
        QVERIFY(!form.Fuellen(pfad));
        QCOMPARE(form.ValueListEditor->rowCount(), 0);
        QCOMPARE(form.SystemValueListEditor->rowCount(), 0);
    }

    void schliessen_data()
    {
        QTest::addColumn<bool>("mitKnopf");
        QTest::newRow("\"schließen\"") << true;
        QTest::newRow("Escape") << false;
    }
    // The button accepts the dialog, so Anzeigen returns true; Escape rejects it, so Anzeigen
    // returns false.
    void schliessen()
    {
        QFETCH(bool, mitKnopf);
        // -1 stays if the callback never runs, and the row comparison then fails.
        int zeilen = -1;
        DialogAntwort<TVersionsInfoDlgForm> antwort([&](TVersionsInfoDlgForm &form) {
            zeilen = form.ValueListEditor->rowCount();
            if (mitKnopf)
                form.btnClose->click();
            else
                QTest::keyClick(&form, Qt::Key_Escape);
            // The result set by the click or key is handed back as the dialog's outcome.
            return form.result();
        });
        QCOMPARE(TVersionsInfoDlgForm::Anzeigen(coreLibrary()), mitKnopf);
        QCOMPARE(zeilen, 13);
    }

    void hilfeMitF1_data()
    {
        QTest::addColumn<bool>("kontextModus"); // Shift+F1 and a click, else F1
        QTest::newRow("F1") << false;
        QTest::newRow("context-help mode") << true;
    }

    void hilfeMitF1()
    {
        QFETCH(bool, kontextModus);
        TVersionsInfoDlgForm form;
        QVERIFY(form.Fuellen(coreLibrary()));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Key events reach only the active window, so the test waits for activation before sending
        // F1.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.ValueListEditor->setFocus();
        if (kontextModus) {
            // Shift+F1 enters What's This mode; the click on the centre of the viewport must leave
            // it again and ask for help at that spot.
            QTest::keyClick(form.ValueListEditor, Qt::Key_F1, Qt::ShiftModifier);
            QVERIFY(QWhatsThis::inWhatsThisMode());
            QWidget *flaeche = form.ValueListEditor->viewport();
            QTest::mouseClick(flaeche, Qt::LeftButton, Qt::NoModifier, flaeche->rect().center());
            QVERIFY(!QWhatsThis::inWhatsThisMode());
        } else {
            QTest::keyClick(form.ValueListEditor, Qt::Key_F1);
        }
        // The help opens a QTextBrowser named HilfeBrowser below the form, which is why findChild
        // on the form finds it.
        auto *browser = form.findChild<QTextBrowser *>(QStringLiteral("HilfeBrowser"));
        QVERIFY(browser);
        // Only the file name of the loaded page is compared, not its folder.
        QCOMPARE(QFileInfo(browser->source().toLocalFile()).fileName(), QStringLiteral("5000.html"));
        // Closes the top-level window that holds the browser, so it does not outlive the case.
        browser->window()->close();
    }
};

// QTEST_MAIN creates a QApplication, which the widget tests need.
QTEST_MAIN(TestVersionsInfo)
#include "tst_versionsinfo.moc"
