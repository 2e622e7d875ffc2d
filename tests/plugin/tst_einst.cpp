/*
 * Tests the settings dialog TFEinst, which edits the eight band sets through three line edits each
 * spread over two tab pages, and the information dialog TFProgInfo. init writes an INI file in
 * which only set 5 differs from the defaults, then installs a scripted message service that
 * records messages instead of showing them; cleanup puts the earlier service back. The dialog
 * tests follow one order: construct, fuellen, show, edit, click. They then check the recorded
 * messages, the tab page, the focus, the file's bytes and the BandSets object passed in. The
 * TFProgInfo tests check row labels, values taken from the running system, and the layout once the
 * dialog is exposed.
 */
#include "core/platform/inifile.h"
#include "core/platform/messageservice.h"
#include "core/platform/systeminfo.h"
#include "plugin/bandsets.h"
#include "plugin/einst.h"
#include "plugin/proginfo.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray readBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Maps a kind name from the test data to the matching accessor; any kind other than "EBez" or
// "EFile" yields the comment field.
QLineEdit *fieldOf(const TFEinst &dialog, const QString &kind, int n)
{
    if (kind == QLatin1String("EBez"))
        return dialog.EBez(n);
    if (kind == QLatin1String("EFile"))
        return dialog.EFile(n);
    return dialog.EComment(n);
}

// Collects the texts of one column. It dereferences every item, so every cell in that column must
// hold an item.
QStringList column(const QTableWidget *grid, int col)
{
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts << grid->item(row, col)->text();
    return texts;
}
}

class TestEinst : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fillsFromTheBandSetFile();
    void emptyFieldIsRefused_data();
    void emptyFieldIsRefused();
    void okTrimsAndSavesEveryKey();
    void cancelLeavesTheFile();
    void betriebssystemFamilie_data();
    void betriebssystemFamilie();
    void progInfoRows();
    void progInfoShowsBothColumns();

private:
    QTemporaryDir m_dir;
    QString m_ini;
    ScriptedMessageService m_messages;
    // Holds what install returned in init, so cleanup can reinstall the service that was active
    // before.
    MessageService *m_previous = nullptr;
};

void TestEinst::init()
{
    QVERIFY(m_dir.isValid());
    qputenv("FLUV_WINDIR", QFile::encodeName(m_dir.path() + QLatin1Char('/')));
    m_ini = m_dir.filePath(QStringLiteral("ravo32.ini"));
    QFile::remove(m_ini);
    // A file as Init leaves it, with one set of the user's own.
    BandSets sets;
    // Only set 5 differs from the defaults, so finding "Eigene" in the dialog proves it read the
    // file, not the default BandSets object it was given.
    sets.setSet(5, {QStringLiteral("Eigene"), QStringLiteral("EIGEN5_"), QStringLiteral("fünf Bänder")});
    QVERIFY(sets.save(m_ini));
    m_messages.clear();
    m_previous = MessageService::install(&m_messages);
}

void TestEinst::cleanup()
{
    MessageService::install(m_previous);
}

void TestEinst::fillsFromTheBandSetFile()
{
    BandSets sets; // the plug-in's copy, still the defaults
    TFEinst dialog(sets, m_ini);
    // The fields stay unfilled until fuellen is called, so every test calls it before touching a
    // field.
    dialog.fuellen();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Einstellungen"));
    QCOMPARE(dialog.MainTab->currentWidget(), dialog.TabSheet1);
    QCOMPARE(dialog.MainTab->tabText(1), QStringLiteral("Auswahl 5- 8"));
    QCOMPARE(dialog.EBez(5)->text(), QStringLiteral("Eigene"));
    QCOMPARE(dialog.EComment(5)->text(), QStringLiteral("fünf Bänder"));
    QCOMPARE(dialog.EFile(1)->text(), QStringLiteral("STRG1_"));
    // Sets 1 to 4 sit on TabSheet1 and sets 5 to 8 on TabSheet2, matching the tab text "Auswahl 5-
    // 8".
    QCOMPARE(dialog.EBez(5)->parentWidget(), dialog.TabSheet2);
    QCOMPARE(dialog.EBez(4)->parentWidget(), dialog.TabSheet1);
    // fuellen also copies the file's values into the BandSets object it was given, not only into
    // the fields.
    QCOMPARE(sets.set(5).Bezeichnung, QStringLiteral("Eigene"));
}

void TestEinst::emptyFieldIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("expectedPage");
    QTest::addColumn<QString>("warning");

    const QString bez = QStringLiteral("Bitte einen Wert in die Bezeichnung eingeben");
    const QString datei = QStringLiteral("Bitte einen Wert in den Dateinamen eingeben");
    // Each row empties one field while the other page is current, so the dialog must switch to the
    // page that holds that field: set 6 is on page 1 and set 2 on page 0. A value of blanks only
    // counts as empty.
    QTest::newRow("6. Bezeichnung, right page") << "EBez" << 6 << QString() << 0 << 1 << bez;
    QTest::newRow("2. Dateiname of blanks, left page") << "EFile" << 2 << QStringLiteral("   ") << 1 << 0 << datei;
    QTest::newRow("8. Dateiname") << "EFile" << 8 << QString() << 0 << 1 << datei;
}

void TestEinst::emptyFieldIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(int, n);
    QFETCH(QString, entered);
    QFETCH(int, startPage);
    QFETCH(int, expectedPage);
    QFETCH(QString, warning);

    // A snapshot of the file, used to prove that a refused OK writes nothing.
    const QByteArray before = readBytes(m_ini);
    BandSets sets;
    TFEinst dialog(sets, m_ini);
    dialog.fuellen();
    // The dialog is shown so that visibility and focus can be checked afterwards.
    dialog.show();
    dialog.MainTab->setCurrentIndex(startPage);
    QLineEdit *field = fieldOf(dialog, kind, n);
    field->setText(entered);
    // A valid edit elsewhere must not be saved either.
    dialog.EComment(1)->setText(QStringLiteral("geändert"));

    // OK with one invalid field must record exactly one warning and keep the dialog open.
    QTest::mouseClick(dialog.BnOkay, Qt::LeftButton);

    QCOMPARE(m_messages.shown().size(), std::size_t(1));
    QCOMPARE(m_messages.shown()[0].request.kind, MsgKind::Warnung);
    QCOMPARE(m_messages.shown()[0].request.caption, QStringLiteral("Hinweis"));
    QCOMPARE(m_messages.shown()[0].request.text, warning);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.MainTab->currentIndex(), expectedPage);
    // Focus moves to the refused field, on the page that was just made current.
    QCOMPARE(dialog.focusWidget(), field);
    // There is no partial save: even the valid change to comment 1 has not reached the file.
    QCOMPARE(readBytes(m_ini), before);
}

void TestEinst::okTrimsAndSavesEveryKey()
{
    // Without the file, fuellen leaves the defaults in place, so OK must create all 24 keys from
    // scratch.
    QFile::remove(m_ini);
    BandSets sets;
    TFEinst dialog(sets, m_ini);
    dialog.fuellen();
    dialog.show();
    dialog.EBez(3)->setText(QStringLiteral("  Ufer Land  "));
    dialog.EFile(3)->setText(QStringLiteral(" UFER3_"));
    // A comment of blanks is trimmed to empty and still accepted, unlike Bezeichnung and
    // Dateiname.
    dialog.EComment(8)->setText(QStringLiteral("    "));

    QTest::mouseClick(dialog.BnOkay, Qt::LeftButton);

    QVERIFY(m_messages.shown().empty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const IniFile ini(m_ini);
    for (const QString &section : {QStringLiteral("Bezeichnung"), QStringLiteral("Datei"), QStringLiteral("Kommentar")})
        QCOMPARE(ini.keys(section).size(), 8);
    QCOMPARE(ini.readString(QStringLiteral("Bezeichnung"), QStringLiteral("Nr3")), QStringLiteral("Ufer Land"));
    QCOMPARE(ini.readString(QStringLiteral("Datei"), QStringLiteral("Nr3")), QStringLiteral("UFER3_"));
    // Nr8 must exist even though it is empty. Reading it with the default "x" and getting an empty
    // string proves an empty value was stored, not that the key is absent.
    QVERIFY(ini.hasKey(QStringLiteral("Kommentar"), QStringLiteral("Nr8")));
    QCOMPARE(ini.readString(QStringLiteral("Kommentar"), QStringLiteral("Nr8"), QStringLiteral("x")), QString());
    // On OK the BandSets object passed in receives the trimmed values as well.
    QCOMPARE(sets.set(3).Bezeichnung, QStringLiteral("Ufer Land"));
    QCOMPARE(sets.set(8).Kommentar, QString());
}

void TestEinst::cancelLeavesTheFile()
{
    const QByteArray before = readBytes(m_ini);
    BandSets sets;
    TFEinst dialog(sets, m_ini);
    dialog.fuellen();
    dialog.show();
    dialog.EBez(5)->setText(QStringLiteral("verworfen"));
    // Cancel discards the edit: both the file bytes and the BandSets object stay as fuellen left
    // them.
    QTest::mouseClick(dialog.BnAbbruch, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(readBytes(m_ini), before);
    // "Eigene" here comes from fuellen reading the file, not from the discarded edit "verworfen".
    QCOMPARE(sets.set(5).Bezeichnung, QStringLiteral("Eigene"));
}

void TestEinst::betriebssystemFamilie_data()
{
    QTest::addColumn<int>("platformId");
    QTest::addColumn<QString>("expected");
    // Platform ids 0 to 2 map to names; 3 and negative ids fall back to "unbekannt".
    QTest::newRow("Win32s") << 0 << "Windows 32s";
    QTest::newRow("95 family") << 1 << "Windows 95/98/Me";
    QTest::newRow("NT family") << 2 << "Windows NT/2000/XP";
    QTest::newRow("CE") << 3 << "unbekannt";
    QTest::newRow("negative") << -1 << "unbekannt";
}

void TestEinst::betriebssystemFamilie()
{
    QFETCH(int, platformId);
    QFETCH(QString, expected);
    QCOMPARE(TFProgInfo::betriebssystemFamilie(platformId), expected);
}

void TestEinst::progInfoRows()
{
    TFProgInfo dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Info zur Gewässerstrukturgüte"));
    // Grid1 has fixed labels in a fixed order; its value rows 1, 2 and 5 are constant texts.
    QCOMPARE(column(dialog.Grid1, 0),
             (QStringList{"Firma", "Dateibeschreibung", "Dateiversion", "Copyright", "Produktversion", "Sprache",
                          "E-Mail"}));
    QCOMPARE(dialog.Grid1->item(1, 1)->text(), QStringLiteral("Tamix_Strk.avx"));
    QCOMPARE(dialog.Grid1->item(2, 1)->text(),
             QStringLiteral("Version 1.1 (Windows 95/98/Me/NT/2000, XP), vom 28. Dezember 2006"));
    QCOMPARE(dialog.Grid1->item(5, 1)->text(), QStringLiteral("Deutsch (Deutschland)"));

    QCOMPARE(column(dialog.Grid2, 0),
             (QStringList{"Programm", "System", "Computer", "local IP", "Anwender", "Windows-Verzeichnis",
                          "System-Verzeichnis", "Temp-Verzeichnis"}));
    // Grid2's values come from the running system: row 0 is this test program and row 5 is the
    // FLUV_WINDIR set in init. Row 3 is expected to show "-", and the path in row 6 must exist on
    // disk.
    const QStringList values = column(dialog.Grid2, 1);
    QCOMPARE(values[0], QCoreApplication::applicationFilePath());
    QCOMPARE(values[1], SystemInfo::systemDescription());
    QVERIFY(!values[2].isEmpty());
    QCOMPARE(values[3], QStringLiteral("-"));
    QVERIFY(!values[4].isEmpty());
    QCOMPARE(values[5], m_dir.path() + QLatin1Char('/'));
    QVERIFY2(QFile::exists(values[6]), qPrintable(values[6]));

    // Nothing to select or edit; the empty third column is current.
    for (const QTableWidget *grid : {dialog.Grid1, dialog.Grid2}) {
        // Both tables are disabled and carry an empty third column that is the current one.
        QVERIFY(!grid->isEnabled());
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(grid->currentColumn(), 2);
    }
}

void TestEinst::progInfoShowsBothColumns()
{
    TFProgInfo dialog;
    dialog.show();
    // The layout checks need an exposed window, because column widths and visual rectangles are
    // not final before that.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    for (const QTableWidget *grid : {dialog.Grid1, dialog.Grid2}) {
        const QString name = grid->objectName();
        // The empty third column stays current without pulling the view to it.
        QCOMPARE(grid->currentColumn(), 2);
        // Scroll value 0, together with the first cell's left edge at 0 below, shows that the
        // current third column did not scroll the view.
        QCOMPARE(grid->horizontalScrollBar()->value(), 0);
        const QRect viewport = grid->viewport()->rect();
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int col : {0, 1}) {
                // Every cell in the label and value columns must lie fully inside the viewport.
                const QRect cell = grid->visualRect(grid->model()->index(row, col));
                QVERIFY2(viewport.contains(cell), qPrintable(QStringLiteral("%1 %2/%3").arg(name).arg(row).arg(col)));
            }
        QCOMPARE(grid->visualRect(grid->model()->index(0, 0)).left(), 0);
        QVERIFY(grid->selectedItems().isEmpty());
        // No label is cut, whatever the font; the columns line up in both tables.
        QVERIFY(grid->columnWidth(0) >= TFProgInfo::labelWidth);
        QVERIFY(grid->columnWidth(1) >= TFProgInfo::valueWidth);
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QModelIndex label = grid->model()->index(row, 0);
            // Builds the style option the way the view does, so the delegate measures each label
            // with the table's real font.
            QStyleOptionViewItem option;
            option.initFrom(grid->viewport());
            option.font = grid->font();
            option.fontMetrics = grid->fontMetrics();
            QVERIFY2(grid->itemDelegate()->sizeHint(option, label).width() <= grid->columnWidth(0),
                     qPrintable(label.data().toString()));
        }
        // Both tables use Grid1's column widths, so their columns line up.
        QCOMPARE(grid->columnWidth(0), dialog.Grid1->columnWidth(0));
        QCOMPARE(grid->columnWidth(1), dialog.Grid1->columnWidth(1));
        // The dialog holds the whole table.
        QVERIFY2(dialog.rect().contains(QRect(grid->mapTo(&dialog, QPoint(0, 0)), grid->size())), qPrintable(name));
    }
    QCOMPARE(dialog.Grid1->item(0, 0)->text(), QStringLiteral("Firma"));
    QCOMPARE(dialog.Grid2->item(0, 0)->text(), QStringLiteral("Programm"));
    QCOMPARE(dialog.Grid2->item(7, 0)->text(), QStringLiteral("Temp-Verzeichnis"));

    // The label is painted: the cell of "Firma" holds more than its background.
    const QImage image = dialog.Grid1->viewport()->grab().toImage();
    // The cell is shrunk by 2 pixels on each side to stay clear of grid lines, and its
    // bottom-right pixel is taken as the background; any pixel that differs means text was drawn.
    const QRect firma = dialog.Grid1->visualRect(dialog.Grid1->model()->index(0, 0)).adjusted(2, 2, -2, -2);
    const QRgb background = image.pixel(firma.bottomRight());
    bool painted = false;
    for (int y = firma.top(); y <= firma.bottom() && !painted; ++y)
        for (int x = firma.left(); x <= firma.right() && !painted; ++x)
            painted = image.pixel(x, y) != background;
    QVERIFY(painted);

    // A picture for the documentation when asked for.
    const QString screenshots = qEnvironmentVariable("FLUV_SCREENSHOT_DIR");
    // A screenshot is saved only when the variable is set; a failed save then fails the test.
    if (!screenshots.isEmpty())
        QVERIFY(dialog.grab().save(QDir(screenshots).filePath(QStringLiteral("proginfo.png"))));
}

// A full application is created because these tests build widgets.
QTEST_MAIN(TestEinst)
#include "tst_einst.moc"
