/*
 * Manages the archive entries: a grid over a HistoryTableModel, a memo for the current row's
 * remark, a row of navigator buttons calling the model directly, and cancel and OK. The model
 * decides which row is current; zeileAnzeigen makes the grid and memo follow it, and a row chosen
 * in the grid goes back through moveTo. While rows are inserted or removed m_umbau stops this
 * syncing until the change is done. Closing posts the pending change first, and ArchivWaehlen runs
 * the dialog modally and returns the chosen key or -1.
 */
#include "core/workbench/historydefform.h"

#include "core/platform/dialogausfuehrung.h"
#include "core/platform/messageservice.h"
#include "core/workbench/historytablemodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Cells are filled with their background and the text placed one pixel
// below the top: one pixel in from the left, three pixels before the right
// edge, or centred; clipped to the cell.
class ZellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Example with a cell at left 100, width 80 and text 30 pixels wide: left-aligned x is 101,
    // right-aligned 100+79+1-30-3 = 147, centred 100+40-15 = 125; the baseline is one pixel plus
    // the ascent below the top.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = option.palette;
        const QColor hintergrund = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
        const QColor schrift = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        QFont font = option.font;
        const QVariant f = index.data(Qt::FontRole);
        // Only italic is taken from the font role; size and family stay those of the view.
        if (f.isValid())
            font.setItalic(f.value<QFont>().italic());
        const Qt::Alignment align = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect r = option.rect;

        painter->save();
        painter->setClipRect(r);
        painter->fillRect(r, hintergrund);
        painter->setFont(font);
        painter->setPen(schrift);
        const QFontMetrics fm(font);
        const int breite = fm.horizontalAdvance(text);
        int x = r.left() + 1;
        // Right alignment is checked before centring, so it wins when both flags are set.
        if (align & Qt::AlignRight)
            x = r.right() + 1 - breite - 3;
        else if (align & Qt::AlignHCenter)
            x = r.left() + r.width() / 2 - breite / 2;
        painter->drawText(x, r.top() + 1 + fm.ascent(), text);
        painter->restore();
    }
};

// Makes an auto-raise tool button with a standard icon and tooltip, adds it to the layout and
// returns it.
QToolButton *navButton(QWidget *parent, QHBoxLayout *layout, QStyle::StandardPixmap icon, const QString &hint,
                       const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    layout->addWidget(b);
    return b;
}

} // namespace

THistoryDefForm::THistoryDefForm(TRAVODB_DataModule &dm, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HistoryDefForm"));
    setWindowTitle(QStringLiteral("Archiv verwalten"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(650, 424);

    // The model is a child of the dialog, deleted with it.
    IBOTable1 = new HistoryTableModel(dm, this);
    // While rows come and go the grid moves its own current index; the
    // table decides which row is current, so the grid follows afterwards.
    // Connected before the grid sees the model, so this runs first.
    connect(IBOTable1, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { m_umbau = true; });
    connect(IBOTable1, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_umbau = true; });

    auto *outer = new QVBoxLayout(this);
    auto *oben = new QWidget(this);
    auto *obenLayout = new QVBoxLayout(oben);
    obenLayout->setContentsMargins(0, 0, 0, 0);

    DBGrid1 = new QTableView(oben);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(IBOTable1);
    DBGrid1->setItemDelegate(new ZellDelegate(DBGrid1));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are four pixels taller than the font.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // The grid takes three parts of the height and the memo one.
    obenLayout->addWidget(DBGrid1, 3);

    DBMemo1 = new QPlainTextEdit(oben);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    obenLayout->addWidget(DBMemo1, 1);

    DBNavigator1 = new QWidget(oben);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto *nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);
    nbFirst = navButton(DBNavigator1, nav, QStyle::SP_MediaSkipBackward, QStringLiteral("Erster Datensatz"), QStringLiteral("nbFirst"));
    nbPrior = navButton(DBNavigator1, nav, QStyle::SP_MediaSeekBackward, QStringLiteral("Vorheriger Datensatz"), QStringLiteral("nbPrior"));
    nbNext = navButton(DBNavigator1, nav, QStyle::SP_MediaSeekForward, QStringLiteral("Nächster Datensatz"), QStringLiteral("nbNext"));
    nbLast = navButton(DBNavigator1, nav, QStyle::SP_MediaSkipForward, QStringLiteral("Letzter Datensatz"), QStringLiteral("nbLast"));
    nbInsert = navButton(DBNavigator1, nav, QStyle::SP_FileDialogNewFolder, QStringLiteral("Datensatz einfügen"), QStringLiteral("nbInsert"));
    nbDelete = navButton(DBNavigator1, nav, QStyle::SP_TrashIcon, QStringLiteral("Datensatz löschen"), QStringLiteral("nbDelete"));
    nbPost = navButton(DBNavigator1, nav, QStyle::SP_DialogApplyButton, QStringLiteral("Daten übernehmen"), QStringLiteral("nbPost"));
    nbCancel = navButton(DBNavigator1, nav, QStyle::SP_DialogCancelButton, QStringLiteral("Änderungen verwerfen"), QStringLiteral("nbCancel"));
    nav->addStretch();
    obenLayout->addWidget(DBNavigator1);
    outer->addWidget(oben, 1);

    auto *unten = new QHBoxLayout;
    unten->addStretch();
    btnClose = new QPushButton(QStringLiteral("abbrechen"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Neither button takes the Enter key as default by gaining focus.
    btnClose->setAutoDefault(false);
    btnOk = new QPushButton(QStringLiteral("übernehmen"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAutoDefault(false);
    unten->addWidget(btnClose);
    unten->addWidget(btnOk);
    outer->addLayout(unten);

    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // The navigator buttons act on the model alone; the grid and memo follow through its signals.
    connect(nbFirst, &QToolButton::clicked, IBOTable1, &HistoryTableModel::first);
    connect(nbPrior, &QToolButton::clicked, IBOTable1, &HistoryTableModel::prior);
    connect(nbNext, &QToolButton::clicked, IBOTable1, &HistoryTableModel::next);
    connect(nbLast, &QToolButton::clicked, IBOTable1, &HistoryTableModel::last);
    connect(nbInsert, &QToolButton::clicked, IBOTable1, &HistoryTableModel::insert);
    connect(nbDelete, &QToolButton::clicked, IBOTable1, &HistoryTableModel::remove);
    connect(nbPost, &QToolButton::clicked, IBOTable1, &HistoryTableModel::post);
    connect(nbCancel, &QToolButton::clicked, IBOTable1, &HistoryTableModel::cancel);

    connect(IBOTable1, &HistoryTableModel::currentRowChanged, this, &THistoryDefForm::zeileAnzeigen);
    connect(IBOTable1, &HistoryTableModel::stateChanged, this, &THistoryDefForm::navigatorAktualisieren);
    // A changed cell shows the current row anew, so the memo reflects its stored remark.
    connect(IBOTable1, &QAbstractItemModel::dataChanged, this, [this] { zeileAnzeigen(IBOTable1->currentRow()); });
    // Ends the rebuild phase and syncs the grid and memo once to the row the model kept current.
    const auto umbauEnde = [this] {
        m_umbau = false;
        zeileAnzeigen(IBOTable1->currentRow());
    };
    connect(IBOTable1, &QAbstractItemModel::rowsInserted, this, umbauEnde);
    connect(IBOTable1, &QAbstractItemModel::rowsRemoved, this, umbauEnde);
    // A row chosen in the grid asks the model to move there; ignored during a rebuild, for invalid
    // indexes and for the row already current.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_umbau || !current.isValid() || current.row() == IBOTable1->currentRow())
                    return;
                // A row that cannot be left (its change does not post) stays current.
                if (!IBOTable1->moveTo(current.row()))
                    zeileAnzeigen(IBOTable1->currentRow());
            });
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, &THistoryDefForm::memoGeaendert);

    // A failed open is kept as text; ArchivWaehlen shows it and does not run the dialog.
    if (const Ergebnis<void> geoeffnet = IBOTable1->open(); !geoeffnet)
        m_oeffnenFehler = geoeffnet.text();
    DBGrid1->resizeColumnsToContents();
    zeileAnzeigen(IBOTable1->currentRow());

    // Centred over the parent's window.
    if (parent) {
        const QRect p = parent->window()->geometry();
        move(p.center() - rect().center());
    }
}

THistoryDefForm::~THistoryDefForm()
{
    // The model is closed when the dialog goes away.
    IBOTable1->close();
}

int THistoryDefForm::aktuellerSchluessel() const
{
    // The key of the current row; 0 when the table is empty.
    return IBOTable1->isEmpty() ? 0 : IBOTable1->feld(HistoryTable::ColHistKey).toInt();
}

int THistoryDefForm::ArchivWaehlen(TRAVODB_DataModule &dm, QWidget *parent)
{
    THistoryDefForm dialog(dm, parent);
    if (!dialog.geoeffnet()) {
        Messages::error(dialog.oeffnenFehler());
        return -1;
    }
    // -1 when cancelled; an accepted empty table gives 0.
    const int result = DialogAusfuehren(dialog);
    return result == QDialog::Accepted ? dialog.aktuellerSchluessel() : -1;
}

// Both buttons close through here, cancel as well, so the pending change is posted first; when
// post fails the dialog stays open.
void THistoryDefForm::done(int result)
{
    if (!IBOTable1->post())
        return;
    QDialog::done(result);
}

void THistoryDefForm::zeileAnzeigen(int row)
{
    // During a rebuild the grid's index is not yet final; umbauEnde calls this again.
    if (m_umbau)
        return;
    const QModelIndex current = DBGrid1->currentIndex();
    // Moved only when it differs, so the grid's own handler finds the row already current and does
    // not call moveTo back; the column is kept.
    if (row >= 0 && (!current.isValid() || current.row() != row))
        DBGrid1->setCurrentIndex(IBOTable1->index(row, current.isValid() ? current.column() : 0));
    const QString memo = IBOTable1->feld(row, HistoryTable::ColBemerkung).toString();
    // An equal text is left alone, so the memo's cursor and undo history are not reset while
    // typing; m_memoSetzen keeps the set text from being written back.
    if (DBMemo1->toPlainText() != memo) {
        m_memoSetzen = true;
        DBMemo1->setPlainText(memo);
        m_memoSetzen = false;
    }
    // With no current row (-1) the memo cannot be edited.
    DBMemo1->setReadOnly(row < 0);
    navigatorAktualisieren();
}

void THistoryDefForm::navigatorAktualisieren()
{
    const int row = IBOTable1->currentRow();
    const int n = IBOTable1->rowCount();
    const bool browse = IBOTable1->state() == HistoryTableModel::State::Browse;
    // E.g. row 0 of 3: first and prior off, next and last on; with no row (-1) all moves and
    // delete are off.
    nbFirst->setEnabled(row > 0);
    nbPrior->setEnabled(row > 0);
    nbNext->setEnabled(row >= 0 && row < n - 1);
    nbLast->setEnabled(row >= 0 && row < n - 1);
    nbInsert->setEnabled(IBOTable1->isOpen());
    nbDelete->setEnabled(row >= 0);
    // Post and cancel are on only while the model is not browsing, that is while an edit or insert
    // is pending.
    nbPost->setEnabled(!browse);
    nbCancel->setEnabled(!browse);
}

void THistoryDefForm::memoGeaendert()
{
    // Skipped while zeileAnzeigen fills the memo and when no row is current.
    if (m_memoSetzen || IBOTable1->currentRow() < 0)
        return;
    const QString text = DBMemo1->toPlainText();
    // An empty memo is stored as a null value, not an empty string.
    IBOTable1->setFeld(IBOTable1->currentRow(), HistoryTable::ColBemerkung,
                       text.isEmpty() ? QVariant() : QVariant(text));
}
