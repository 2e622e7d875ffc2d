/*
 * Builds a fixed-size dialog with two read-only key/value tables and fills them. The upper table
 * lists the items of a file's version resource. The lower one lists the file path and facts about
 * the system, computer, network address, user and directories. Anzeigen creates the dialog on the
 * stack, fills it through Fuellen, centres it on the primary screen and runs it. A file without a
 * version resource gives an error box and false instead of the dialog.
 */
#include "core/session/versionsinfodlgform.h"

#include "core/platform/dialogausfuehrung.h"
#include "core/platform/hilfe.h"
#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"
#include "core/platform/schriften.h"
#include "core/platform/systeminfo.h"
#include "core/platform/versioninfo.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A raised, framed, centred caption used as the heading above each of the two tables.
QLabel *panel(const QString &caption, QWidget *parent)
{
    auto *p = new QLabel(caption, parent);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setAlignment(Qt::AlignCenter);
    p->setMinimumHeight(24);
    return p;
}

// A key/value list: the key column is fixed (not selectable), both columns
// can be resized by the user.
QTableWidget *werteListe(QWidget *parent)
{
    // Starts with zero rows, and zeileAnfuegen adds one row at a time. Interactive resizing
    // without a stretched last section keeps the starting widths 150 + 386 = 536 until the user
    // drags a border. NoEditTriggers makes every cell read-only, while single selection still lets
    // the user pick one value cell.
    auto *t = new QTableWidget(0, 2, parent);
    t->setHorizontalHeaderLabels({QStringLiteral("Eintrag"), QStringLiteral("Wert")});
    t->verticalHeader()->hide();
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    t->horizontalHeader()->setStretchLastSection(false);
    t->setColumnWidth(0, 150);
    t->setColumnWidth(1, 386);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    return t;
}

void zeileAnfuegen(QTableWidget *t, const QString &key, const QString &value)
{
    // Appends at the current row count, so rows show in the order of the calls. The key cell gets
    // only ItemIsEnabled, so it can be neither selected nor edited. The palette's button brush
    // sets it apart from the value cell, which keeps the default flags.
    const int row = t->rowCount();
    t->insertRow(row);
    auto *k = new QTableWidgetItem(key);
    k->setFlags(Qt::ItemIsEnabled);
    k->setBackground(t->palette().button());
    t->setItem(row, 0, k);
    t->setItem(row, 1, new QTableWidgetItem(value));
}

} // namespace

// Stacks the two headings and tables with stretch factors 3 and 2, so the version list gets three
// fifths of the height left after the headings and the button row. The close button is the default
// button and accepts the dialog. Both tables stay empty until Fuellen runs.
TVersionsInfoDlgForm::TVersionsInfoDlgForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Versions-Info"));
    setProperty("helpContext", kHilfeKontext);
    Hilfe::einrichten(this, kHilfeKontext);
    setFixedSize(542, 495);
    SchriftenEinrichten();
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(0);
    PanelCopyright = panel(QStringLiteral("copyright Information"), this);
    ValueListEditor = werteListe(this);
    ValueListEditor->setObjectName(QStringLiteral("ValueListEditor"));
    PanelSystem = panel(QStringLiteral("SystemInfo"), this);
    SystemValueListEditor = werteListe(this);
    SystemValueListEditor->setObjectName(QStringLiteral("SystemValueListEditor"));
    layout->addWidget(PanelCopyright);
    layout->addWidget(ValueListEditor, 3);
    layout->addWidget(PanelSystem);
    layout->addWidget(SystemValueListEditor, 2);

    auto *knoepfe = new QHBoxLayout();
    knoepfe->setContentsMargins(6, 6, 6, 0);
    knoepfe->addStretch();
    btnClose = new QPushButton(QStringLiteral("schließen"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    knoepfe->addWidget(btnClose);
    layout->addLayout(knoepfe);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

// Reads the version resource once through TVersionInfo. Items 1 to 12 are listed under their item
// names, then item 0 goes last as "Language". Both tables are cleared with setRowCount(0) first,
// so a second call replaces the rows rather than appending. On failure neither table is touched.
bool TVersionsInfoDlgForm::Fuellen(const QString &fileName, QString *fehler)
{
    const TVersionInfo info(fileName);
    if (!info.hasResource()) {
        if (fehler)
            *fehler = QStringLiteral("Systemfehler. Code: %1.\r\n%2").arg(info.errorCode()).arg(info.errorText());
        return false;
    }
    ValueListEditor->setRowCount(0);
    for (int n = 1; n <= 12; ++n)
        zeileAnfuegen(ValueListEditor, TVersionInfo::itemName(n), info.itemText(n));
    zeileAnfuegen(ValueListEditor, QStringLiteral("Language"), info.itemText(0));

    auto strichWennLeer = [](const QString &s) { return s.isEmpty() ? QStringLiteral("-") : s; };
    SystemValueListEditor->setRowCount(0);
    zeileAnfuegen(SystemValueListEditor, QStringLiteral("File"), QFileInfo(fileName).absoluteFilePath());
    zeileAnfuegen(SystemValueListEditor, QStringLiteral("System"), SystemInfo::systemDescription());
    zeileAnfuegen(SystemValueListEditor, QStringLiteral("Computer"), strichWennLeer(PlatformDirs::computerName()));
    zeileAnfuegen(SystemValueListEditor, QStringLiteral("local IP"), SystemInfo::localIpAddress());
    zeileAnfuegen(SystemValueListEditor, QStringLiteral("User"), strichWennLeer(PlatformDirs::logonName()));
    zeileAnfuegen(SystemValueListEditor, QStringLiteral("SysDir"), PlatformDirs::windowsDirectory());
    zeileAnfuegen(SystemValueListEditor, QStringLiteral("TmpDir"), SystemInfo::tempDirText());
    return true;
}

// The dialog lives on the stack for this one run. Centring subtracts the form's own rect centre
// from the centre of the available screen area. Example: a 1920×1040 area at the origin with the
// fixed 542×495 size puts the top left at (689, 272). Escape or closing the window rejects, so
// only the button gives true.
bool TVersionsInfoDlgForm::Anzeigen(const QString &fileName, QWidget *parent)
{
    TVersionsInfoDlgForm form(parent);
    QString fehler;
    if (!form.Fuellen(fileName, &fehler)) {
        Messages::errorOk(fehler);
        return false;
    }
    if (QScreen *screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    return DialogAusfuehren(form) == QDialog::Accepted;
}
