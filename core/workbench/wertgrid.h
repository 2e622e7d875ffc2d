#pragma once

#include <QPointer>
#include <QTableView>

class clAbschnWertFooList;
class QCheckBox;
class QLabel;

// The grid of one value list, with the captions around it: the title above,
// three marker pictograms beside the title, and (hidden) the summary label
// and the "nicht bewerten" box below. Keyboard entry: space enters or clears
// the default points, delete (or clearing a cell's text) empties the cell,
// backspace empties the row, digits type a value; leaving the row or the grid
// posts the entry.
class WertGrid : public QTableView
{
    Q_OBJECT

public:
    WertGrid(clAbschnWertFooList *liste, QWidget *parent);

    clAbschnWertFooList *liste() const { return m_liste; }
    void setBearbeitbar(bool bearbeitbar);
    bool bearbeitbar() const { return m_bearbeitbar; }

    QLabel *titelLabel() const { return m_titel; }
    QLabel *summaryLabel() const { return m_summary; }
    QCheckBox *nichtBewertenBox() const { return m_nichtBewerten; }
    // Places the captions relative to the grid (after a move or resize).
    void beschriftungPlatzieren();
    // The height that shows every row without scrolling.
    int vollHoehe() const;

    // Pictograms standing in for the symbol-font markers.
    static QString markerPiktogramm(const QString &symbolZeichen, int marker);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void summaryAktualisieren();

    // The list may go before the grid (the window's evaluation dies first);
    // a focus change while the window closes must not reach it then.
    QPointer<clAbschnWertFooList> m_liste;
    bool m_bearbeitbar = true;
    QLabel *m_titel;
    QLabel *m_marker[3];
    QLabel *m_summary;
    QCheckBox *m_nichtBewerten;
};
