/*
 * Edits the values of one list of section values in a compact table whose model is the list
 * itself, with a title, three marker labels, a summary and a "nicht bewerten" box placed around
 * it. These labels are children of the grid's parent and are repositioned from the grid's own
 * geometry whenever it moves or resizes. Cell entry goes through a line-edit delegate that accepts
 * whole numbers or an empty cell. Space, Delete and Backspace call list methods directly. Moving
 * to another row, leaving the grid, or closing an editor with the focus outside tells the list to
 * post or finish its values.
 */
#include "core/workbench/wertgrid.h"

#include "core/assessment/gsk_stddefs.h"
#include "core/platform/messageservice.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace {

// Digits only; what cannot be read as a whole number leaves the cell as it was.
class WertDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Always a line edit: a cell that holds a number would otherwise get the
    // toolkit's spin box, whose entry setModelData cannot read.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *line = new QLineEdit(parent);
        line->setFrame(false);
        // Nine digits are the most entered: 999999999 still fits in an int, while ten digits could
        // overflow toInt.
        line->setMaxLength(9);
        return line;
    }

    // The first key typed replaces the value, as it does in an empty cell.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            return;
        line->setText(index.data(Qt::EditRole).toString());
        // The whole text is selected, so the first key typed replaces the old value.
        line->selectAll();
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            return;
        // Surrounding spaces are dropped first, e.g. " 7 " is stored as 7.
        const QString text = line->text().trimmed();
        if (text.isEmpty()) {
            // An empty entry clears the cell by storing a null value, which is different from
            // storing 0.
            model->setData(index, QVariant(), Qt::EditRole);
            return;
        }
        bool ok = false;
        const int value = text.toInt(&ok);
        // A failed conversion, e.g. "12a", stores nothing, so the cell keeps its old value.
        if (ok)
            model->setData(index, value, Qt::EditRole);
    }
};

} // namespace

QString WertGrid::markerPiktogramm(const QString &zeichen, int marker)
{
    // An empty code string gives no pictogram, whatever the marker.
    if (zeichen.isEmpty())
        return QString();
    QString result;
    // Each character is looked up in the table for the given marker number (1, 2 or 3); characters
    // without a pictogram, and any other marker number, add nothing.
    for (const QChar c : zeichen) {
        const ushort u = c.unicode();
        if (marker == 1) {
            switch (u) {
            case 0x49: result += QStringLiteral("∞"); break; // any number of entries
            case 0x43: result += QStringLiteral("①"); break; // one entry
            case 0x41: result += QStringLiteral("②"); break; // two entries
            case 0x4C: result += QStringLiteral("▲"); break; // the maximum counts
            case 0x4A: result += QStringLiteral("▼"); break; // the minimum counts
            default: break;
            }
        } else if (marker == 2 && u == 0xC6) {
            result += QStringLiteral("∅"); // a mean or a share
        } else if (marker == 3 && u == 0xEE) {
            result += QStringLiteral("⚑"); // depends on the water type
        }
    }
    return result;
}

WertGrid::WertGrid(clAbschnWertFooList *liste, QWidget *parent) : QTableView(parent), m_liste(liste)
{
    // The object name is built from the list's type id, so each grid can be found by name.
    setObjectName(QStringLiteral("DBGrid_DS%1").arg(liste->typId()));
    setModel(liste);
    // The delegate is parented to the grid, so it is deleted with the grid.
    setItemDelegate(new WertDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setMinimumSectionSize(16);
    horizontalHeader()->setFixedHeight(18);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setToolTip(liste->titelText());
    QFont f = font();
    f.setPointSizeF(8);
    setFont(f);
    // Columns the list marks as invisible are hidden rather than removed, so the column numbers
    // still match the model.
    for (int c = 0; c < liste->columnCount(); ++c) {
        setColumnHidden(c, !liste->columnVisible(c));
        // Wide enough for the title in this font.
        const int titel = fontMetrics().horizontalAdvance(liste->columnTitle(c)) + 8;
        // Each column takes the larger of the list's width plus 6 and the title's width plus 8, so
        // the header title is never cut off.
        setColumnWidth(c, std::max(liste->columnWidth(c) + 6, titel));
    }
    horizontalHeader()->setStretchLastSection(true);

    // The labels belong to the grid's parent, not the grid, so they can sit outside it;
    // beschriftungPlatzieren positions them in the parent's coordinates.
    m_titel = new QLabel(liste->titelText(), parent);
    m_titel->setTextFormat(Qt::PlainText);
    QFont tf = m_titel->font();
    tf.setBold(liste->titelFett());
    m_titel->setFont(tf);
    const QString zeichen[3] = {liste->marker1Text(), liste->marker2Text(), liste->marker3Text()};
    for (int i = 0; i < 3; ++i) {
        m_marker[i] = new QLabel(markerPiktogramm(zeichen[i], i + 1), parent);
        QFont mf = m_marker[i]->font();
        mf.setPointSize(11);
        m_marker[i]->setFont(mf);
        m_marker[i]->setToolTip(i == 0 ? QStringLiteral("∞ beliebig viele, ① ein, ② zwei Einträge; ▲ Maximum, ▼ Minimum zählt")
                                       : i == 1 ? QStringLiteral("Mittelwert bzw. Anteil")
                                                : QStringLiteral("vom Gewässertyp abhängig"));
    }
    m_summary = new QLabel(parent);
    m_summary->setTextFormat(Qt::PlainText);
    QFont sf = m_summary->font();
    sf.setBold(true);
    m_summary->setFont(sf);
    // The summary and the check box start hidden; nothing in this file shows them.
    m_summary->hide();
    m_nichtBewerten = new QCheckBox(QStringLiteral("nicht bewerten"), parent);
    m_nichtBewerten->setFont(sf);
    m_nichtBewerten->setFixedWidth(120);
    m_nichtBewerten->hide();
    // Only user clicks reach the list; the list's own change comes back through setChecked, which
    // does not emit clicked, so the two signals cannot loop.
    connect(m_nichtBewerten, &QCheckBox::clicked, this, [this](bool checked) { m_liste->setNichtBewerten(checked); });
    connect(liste, &clAbschnWertFooList::nichtBewertenChanged, m_nichtBewerten, &QCheckBox::setChecked);
    connect(liste, &clAbschnWertFooList::summaryChanged, this, &WertGrid::summaryAktualisieren);
    connect(liste, &clAbschnWertFooList::grenzeUeberschritten, this, [](const QString &text) { Messages::error(text); });
    // Called once here so the summary and the check box start with the list's current state.
    summaryAktualisieren();
}

void WertGrid::setBearbeitbar(bool bearbeitbar)
{
    m_bearbeitbar = bearbeitbar;
    // Read-only mode removes every edit trigger; the Space, Delete and Backspace keys are blocked
    // separately in keyPressEvent.
    setEditTriggers(bearbeitbar ? (QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                   | QAbstractItemView::EditKeyPressed)
                                : QAbstractItemView::NoEditTriggers);
    m_nichtBewerten->setEnabled(bearbeitbar);
}

int WertGrid::vollHoehe() const
{
    // The height that shows every row without scrolling, e.g. an 18-pixel header and 5 rows of 18
    // pixels give 108 plus the frames and 2.
    return horizontalHeader()->height() + verticalHeader()->defaultSectionSize() * m_liste->rowCount() + 2 * frameWidth() + 2;
}

void WertGrid::summaryAktualisieren()
{
    m_summary->setText(m_liste->summaryText());
    m_summary->setStyleSheet(m_liste->summaryHatDaten() ? QStringLiteral("color: blue") : QStringLiteral("color: red"));
    m_summary->adjustSize();
    m_nichtBewerten->setChecked(m_liste->nichtBewerten());
}

void WertGrid::beschriftungPlatzieren()
{
    m_titel->adjustSize();
    // The title sits directly above the grid's top-left corner.
    m_titel->move(x(), y() - m_titel->height());
    // The markers follow the title, 4 pixels to its right and side by side, each placed after the
    // previous one's width.
    int left = m_titel->x() + m_titel->width() + 4;
    for (QLabel *m : m_marker) {
        m->adjustSize();
        m->move(left, y() - m->height());
        left += m->width();
    }
    m_summary->move(x(), y() + height());
    // The check box is placed 2 pixels above the summary's bottom edge.
    m_nichtBewerten->move(x(), m_summary->y() + m_summary->height() - 2);
}

void WertGrid::moveEvent(QMoveEvent *event)
{
    QTableView::moveEvent(event);
    beschriftungPlatzieren();
}

void WertGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    beschriftungPlatzieren();
}

void WertGrid::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex index = currentIndex();
    // These keys are handled by the grid only while no cell editor is open; inside an editor they
    // edit text as usual.
    if (index.isValid() && state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Space) {
            if (m_bearbeitbar)
                m_liste->leertaste(index.row(), index.column());
            // The key is accepted even in read-only mode, so the base view never handles it.
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            if (m_bearbeitbar)
                m_liste->leeren(index.row(), index.column());
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Backspace) {
            if (m_bearbeitbar)
                m_liste->rueckschritt(index.row());
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void WertGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    // An open cell editor takes the focus without leaving the grid.
    if (m_liste && state() != QAbstractItemView::EditingState)
        m_liste->verlassen();
}

// A cell editor that closes because the focus went to another control has
// left the grid with it: the value it wrote is posted as on leaving the grid.
void WertGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    QWidget *fokus = QApplication::focusWidget();
    // The list is told it was left unless the focus stayed on the grid or one of its children.
    if (m_liste && fokus != this && !isAncestorOf(fokus))
        m_liste->verlassen();
}

void WertGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Values are posted only when the current row changes, e.g. moving from column 2 to column 3
    // in the same row posts nothing.
    if (m_liste && previous.isValid() && current.row() != previous.row())
        m_liste->post();
}
