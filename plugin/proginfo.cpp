/*
 * Builds a fixed-size information dialog with two read-only tables: one of fixed product texts and
 * the build's version number, and one of facts about the running program and machine. The helpers
 * in the anonymous namespace make the caption panels and fill the tables. setColumns must run
 * after both tables are filled, because it measures their contents to give both tables the same
 * column widths and an exact size. The constructor then stacks panels, tables and the Ok button in
 * a vertical layout that fixes the window to that size.
 */
#include "plugin/proginfo.h"

#include "core/platform/platformdirs.h"
#include "core/platform/systeminfo.h"
#include "plugin/pluginservices.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

// Two-step stringification: the outer macro expands its argument before the inner one applies #,
// so passing a version macro yields its value as text, not the macro's name.
#define FLUV_TEXT2(x) #x
#define FLUV_TEXT(x) FLUV_TEXT2(x)

namespace {
using Rows = std::vector<std::pair<QString, QString>>;

// Caption strip above a table: a raised panel frame, centred text, at least 22 pixels high, owned
// and deleted by parent.
QLabel *panel(const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(22);
    return label;
}

// One table row per pair: the label goes in column 0, the value in column 1 and an empty item in
// column 2; each row is rowHeight high and both headers are hidden.
QTableWidget *grid(const QString &name, const Rows &rows, QWidget *parent)
{
    auto *table = new QTableWidget(int(rows.size()), 3, parent);
    table->setObjectName(name);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    for (int row = 0; row < int(rows.size()); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(rows[row].first));
        table->setItem(row, 1, new QTableWidgetItem(rows[row].second));
        table->setItem(row, 2, new QTableWidgetItem);
        table->setRowHeight(row, TFProgInfo::rowHeight);
    }
    // The empty third column is current, so no text cell looks selected; it is
    // not selected either, so it shows no highlight. A current cell out of view
    // would scroll the labels away when the table is shown: the table holds all
    // three columns and never follows the current cell.
    table->setAutoScroll(false);
    table->selectionModel()->setCurrentIndex(table->model()->index(0, 2), QItemSelectionModel::NoUpdate);
    // Disabling the table blocks selection, editing and focus, so the cleared current index and
    // selection stay as set above.
    table->setEnabled(false);
    // Locked, not greyed: the facts are there to be read.
    QPalette colours = table->palette();
    // Copies the active text and background colours into the disabled colour group, so the
    // disabled table draws like an active one.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base})
        colours.setColor(QPalette::Disabled, role, colours.color(QPalette::Active, role));
    table->setPalette(colours);
    // No scroll bars: setColumns sizes each table to hold all its rows and columns, so a bar would
    // only take room from the text.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return table;
}

// Both tables get the same columns: the given widths at least, wider where the
// font of this system needs it to show a text whole (a very long value is
// still cut).
void setColumns(const std::initializer_list<QTableWidget *> &tables)
{
    int labels = TFProgInfo::labelWidth;
    int values = TFProgInfo::valueWidth;
    for (QTableWidget *table : tables) {
        table->resizeColumnsToContents();
        labels = std::max(labels, table->columnWidth(0));
        values = std::max(values, table->columnWidth(1));
    }
    // Only the value column is capped: a path needing 900 pixels gets 700 and is cut, while the
    // label column may grow without limit.
    values = std::min(values, TFProgInfo::maxValueWidth);
    for (QTableWidget *table : tables) {
        table->setColumnWidth(0, labels);
        table->setColumnWidth(1, values);
        table->setColumnWidth(2, TFProgInfo::restWidth);
        // The width is the three columns plus the frame on both sides, and the height is rows ×
        // rowHeight plus both frames. Grid1, with 7 rows, is therefore 154 pixels plus twice the
        // frame width high.
        table->setFixedSize(labels + values + TFProgInfo::restWidth + 2 * table->frameWidth(),
                            table->rowCount() * TFProgInfo::rowHeight + 2 * table->frameWidth());
    }
}

// Shows a dash in place of an empty fact, so the cell never looks as if it failed to load.
QString dashWhenEmpty(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString tempDirectory()
{
    // Windows keeps it in TEMP; other systems in TMPDIR or the default.
    QString temp = qEnvironmentVariable("TEMP");
    // qEnvironmentVariable returns an empty string both for an unset variable and for one set to
    // nothing, so either case falls through to the next choice.
    if (temp.isEmpty())
        temp = qEnvironmentVariable("TMPDIR");
    return temp.isEmpty() ? QDir::tempPath() : temp;
}
}

// Any id that is not one of the three SystemInfo::WindowsVersion cases, negative ones included,
// gives "unbekannt".
QString TFProgInfo::betriebssystemFamilie(int platformId)
{
    switch (platformId) {
    case SystemInfo::WindowsVersion::Windows9x: return QStringLiteral("Windows 95/98/Me");
    case SystemInfo::WindowsVersion::Win32s: return QStringLiteral("Windows 32s");
    case SystemInfo::WindowsVersion::WindowsNT: return QStringLiteral("Windows NT/2000/XP");
    default: return QStringLiteral("unbekannt");
    }
}

// Gathers the facts first, builds both row lists, creates the widgets, sizes the tables, and only
// then lays everything out, because the layout takes its size from the tables' fixed sizes.
TFProgInfo::TFProgInfo(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FProgInfo"));
    setWindowTitle(QStringLiteral("Info zur Gewässerstrukturgüte"));

    const QString anwender = PlatformDirs::logonName();
    const QString system = SystemInfo::systemDescription();
    // The computer name is cut to at most 255 characters, and an empty name becomes "-".
    const QString computer = dashWhenEmpty(PlatformDirs::computerName().left(255));

    const Rows copyright = {
        {QStringLiteral("Firma"), QStringLiteral("fluv")},
        {QStringLiteral("Dateibeschreibung"), QStringLiteral("Tamix_Strk.avx")},
        {QStringLiteral("Dateiversion"),
         QStringLiteral("Version 1.1 (Windows 95/98/Me/NT/2000, XP), vom 28. Dezember 2006")},
        {QStringLiteral("Copyright"), QStringLiteral("\u00A9 fluv")},
        {QStringLiteral("Produktversion"),
         QStringLiteral(FLUV_TEXT(FLUV_VERSION_MAJOR) "." FLUV_TEXT(FLUV_VERSION_MINOR) "." FLUV_TEXT(
             FLUV_VERSION_PATCH) ".0")},
        {QStringLiteral("Sprache"), QStringLiteral("Deutsch (Deutschland)")},
        {QStringLiteral("E-Mail"), QStringLiteral("kontakt@fluv.example")},
    };
    // The program path comes from QCoreApplication. The "local IP" row always shows "-".
    const Rows allgemein = {
        {QStringLiteral("Programm"), QCoreApplication::applicationFilePath()},
        {QStringLiteral("System"), dashWhenEmpty(system)},
        {QStringLiteral("Computer"), computer},
        {QStringLiteral("local IP"), QStringLiteral("-")},
        {QStringLiteral("Anwender"), dashWhenEmpty(anwender)},
        {QStringLiteral("Windows-Verzeichnis"), WindowsDirectory()},
        {QStringLiteral("System-Verzeichnis"), SystemDirectory()},
        {QStringLiteral("Temp-Verzeichnis"), tempDirectory()},
    };

    // Every widget is created with the dialog as parent, so the dialog owns and deletes it.
    PanelCopyright = panel(QStringLiteral("Copyright Information"), this);
    Grid1 = grid(QStringLiteral("Grid1"), copyright, this);
    PanelAllgemein = panel(QStringLiteral("Allgemeine Information"), this);
    Grid2 = grid(QStringLiteral("Grid2"), allgemein, this);
    // Must run after both grids are filled: it measures their contents, and it sets the fixed
    // sizes the layout then uses.
    setColumns({Grid1, Grid2});

    BnOkay = new QPushButton(QStringLiteral("&Ok"), this);
    BnOkay->setObjectName(QStringLiteral("BnOkay"));
    // As the default button, Ok is triggered by Enter; its click accepts the dialog, which closes
    // it with the Accepted result.
    BnOkay->setDefault(true);
    connect(BnOkay, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BnOkay);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PanelCopyright);
    layout->addWidget(Grid1);
    layout->addWidget(PanelAllgemein);
    layout->addWidget(Grid2);
    layout->addLayout(buttons);
    // SetFixedSize locks the dialog to the layout's size hint, so the window always fits the
    // fixed-size tables exactly and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
