/*
 * Builds the "Einstellungen" dialog: two tabs, each with four band sets, and three line edits per
 * set, all held in arrays indexed from 1. fuellen() loads the shared BandSets from the band-set
 * file and copies them into the fields. OK checks that no name or file name is empty, copies the
 * trimmed texts back into the shared BandSets, saves the file and accepts. Abbruch rejects without
 * touching BandSets. The dialog holds only a reference to the BandSets, so that object must live
 * longer than the dialog.
 */
#include "plugin/einst.h"

#include "plugin/bandsets.h"
#include "plugin/pluginservices.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Gives each field a separate object name, such as "EBez3", made from its kind and its set number.
QLineEdit *field(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// autoFillBackground is needed for the black Window colour to be painted; the result is a 2 px
// black bar.
QFrame *separator(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setFixedHeight(2);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::black);
    panel->setPalette(palette);
    return panel;
}
}

TFEinst::TFEinst(BandSets &sets, const QString &bandSetFile, QWidget *parent)
    : QDialog(parent)
    , m_sets(sets)
    , m_bandSetFile(bandSetFile)
{
    setObjectName(QStringLiteral("FEinst"));
    setWindowTitle(QStringLiteral("Einstellungen"));

    MainTab = new QTabWidget(this);
    MainTab->setObjectName(QStringLiteral("MainTab"));
    TabSheet1 = new QWidget(MainTab);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget(MainTab);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    MainTab->addTab(TabSheet1, QStringLiteral("Auswahl 1 - 4"));
    MainTab->addTab(TabSheet2, QStringLiteral("Auswahl 5- 8"));

    auto *grid1 = new QGridLayout(TabSheet1);
    auto *grid2 = new QGridLayout(TabSheet2);
    for (int n = 1; n <= BandSets::count; ++n) {
        QWidget *page = pageOf(n);
        QGridLayout *grid = n <= 4 ? grid1 : grid2;
        // Each set takes four grid rows: name, file name, comment, then a separator. Example: n =
        // 6 gives ((6 - 1) % 4) * 4 = 4, so set 6 uses rows 4..7 on the second tab.
        const int row = ((n - 1) % 4) * 4;
        const QString number = QString::number(n);
        m_bez[n] = field(QStringLiteral("EBez") + number, page);
        m_file[n] = field(QStringLiteral("EFile") + number, page);
        m_comment[n] = field(QStringLiteral("EComment") + number, page);
        grid->addWidget(new QLabel(number + QStringLiteral(". Bezeichnung"), page), row, 0);
        grid->addWidget(m_bez[n], row, 1);
        grid->addWidget(new QLabel(number + QStringLiteral(". Dateiname"), page), row + 1, 0);
        grid->addWidget(m_file[n], row + 1, 1);
        grid->addWidget(new QLabel(number + QStringLiteral(". Kommentar"), page), row + 2, 0);
        grid->addWidget(m_comment[n], row + 2, 1);
        // Sets 4 and 8 are the last on their tabs, so they get no separator below them.
        if (n % 4 != 0)
            grid->addWidget(separator(page), row + 3, 0, 1, 2);
    }
    grid1->setColumnMinimumWidth(1, 420);
    grid2->setColumnMinimumWidth(1, 420);

    BnOkay = new QPushButton(QStringLiteral("&Ok"), this);
    BnOkay->setObjectName(QStringLiteral("BnOkay"));
    BnOkay->setDefault(true);
    BnAbbruch = new QPushButton(QStringLiteral("Abbruch"), this);
    BnAbbruch->setObjectName(QStringLiteral("BnAbbruch"));
    connect(BnOkay, &QPushButton::clicked, this, &TFEinst::BnOkayClick);
    connect(BnAbbruch, &QPushButton::clicked, this, &TFEinst::BnAbbruchClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BnOkay);
    buttons->addWidget(BnAbbruch);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MainTab);
    layout->addLayout(buttons);

    MainTab->setCurrentWidget(TabSheet1);
}

void TFEinst::fuellen()
{
    // The file is reloaded on every call. This replaces any values held in memory with what the
    // file (or the defaults) holds.
    m_sets.load(m_bandSetFile);
    for (int n = 1; n <= BandSets::count; ++n) {
        const BandSet &set = m_sets.set(n);
        m_bez[n]->setText(set.Bezeichnung);
        m_file[n]->setText(set.Datei);
        m_comment[n]->setText(set.Kommentar);
    }
}

bool TFEinst::requireText(QLineEdit *edit, int n, const QString &warning)
{
    // Text made only of blanks counts as empty.
    if (!edit->text().trimmed().isEmpty())
        return true;
    WarnBox(QStringLiteral("Hinweis"), warning);
    // The tab of set n is shown before the focus is set, so the user sees the field that needs
    // input.
    MainTab->setCurrentWidget(pageOf(n));
    edit->setFocus();
    return false;
}

void TFEinst::BnOkayClick()
{
    // All names are checked before any file name. The first empty field in that order ends the
    // click, and nothing is stored or saved. Comments may be empty.
    for (int n = 1; n <= BandSets::count; ++n)
        if (!requireText(m_bez[n], n, QStringLiteral("Bitte einen Wert in die Bezeichnung eingeben")))
            return;
    for (int n = 1; n <= BandSets::count; ++n)
        if (!requireText(m_file[n], n, QStringLiteral("Bitte einen Wert in den Dateinamen eingeben")))
            return;
    // The shared BandSets is updated before saving, so the plug-in holds the new values as soon as
    // OK succeeds.
    for (int n = 1; n <= BandSets::count; ++n)
        m_sets.setSet(n, {m_bez[n]->text().trimmed(), m_file[n]->text().trimmed(), m_comment[n]->text().trimmed()});
    m_sets.save(m_bandSetFile);
    accept();
}

void TFEinst::BnAbbruchClick()
{
    reject();
}
