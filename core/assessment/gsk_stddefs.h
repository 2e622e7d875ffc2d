#pragma once

#include "core/assessment/gsk_records.h"
#include "core/assessment/gsk_rules.h"

#include <QAbstractTableModel>
#include <QChar>
#include <QString>

#include <optional>
#include <vector>

// The value list of one single parameter: the catalogue entries of its type
// with the current section's values, the checks on every change, the
// statistics the rules consume and the texts of the report.
//
// The model is the working table; a grid is a view on it. Edits go through
// a one-row edit buffer with post semantics: setWert / rueckschritt put a row
// into edit mode, post() (or verlassen(), or starting an edit on another row)
// writes it and runs the checks. setData() takes the same path. The view
// calls post() when the current row changes and verlassen() when the grid
// loses the focus.
class clAbschnWertFooList : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The working table's fields in the order of the option query.
    enum Column {
        ColKeineDaten,
        ColWertL,
        ColWertM,
        ColWertR,
        ColVorgabe,
        ColBeschreibung,
        ColUniqueId,
        ColGesperrt,
        ColId,
        ColTypId,
        ColumnCount
    };

    // Plain flags for a delegate that paints by itself (the standard
    // Background/Foreground/Font roles carry the same information).
    enum Role {
        MarkedRole = Qt::UserRole + 1, // bool: some value of the row > 0
        DeviatesRole                   // bool: red and bold text
    };

    // zaehlListe: the list counts occurrences (131, 141, 241, 251, 441, 531).
    // Rows of the catalogue with GESPERRT = 1 are left out; the rest are
    // ordered by ID.
    clAbschnWertFooList(int typId, bool zaehlListe, const typGsgkTypKatalog &katalog, QObject *parent = nullptr);

    int typId() const { return m_typId; }
    bool zaehlListe() const { return m_zaehlListe; }
    const typGsgkTypRecord &typRecord() const { return m_typ; }
    bool istProzentListe() const { return m_typ.ART == 1; }
    int gewPartId() const { return m_gewPartId; }
    bool isLoading() const { return m_loading; }
    bool isModified() const { return m_modified; }
    // Marks the list as changed again, e.g. when the save it took part in was rolled back.
    void setModified(bool modified);

    // The "nicht bewerten" check box. Setting it is a user's click: it marks
    // the list modified.
    bool nichtBewerten() const { return m_nichtBewerten; }
    void setNichtBewerten(bool wert);

    // "Abstand " for 630, empty otherwise.
    QString berichtPrefix() const;

    // Texts and state of the controls around the grid.
    QString titelText() const;     // "1,10 Laufkrümmung"
    bool titelFett() const { return m_typId % 2 == 0; }
    // Marker characters of the symbol fonts (Wingdings, Symbol, Wingdings);
    // the view shows pictograms for them.
    QString marker1Text() const;
    QString marker2Text() const;
    QString marker3Text() const;
    QString summaryText() const;
    // Blue summary when true, red when false.
    bool summaryHatDaten() const { return m_statistik.hatDaten; }
    QString dataSourceName() const { return QStringLiteral("DS_%1").arg(m_typId); }

    // Grid columns.
    QString columnTitle(int column) const;
    int columnWidth(int column) const;
    bool columnVisible(int column) const;
    bool columnEditable(int column) const;

    // A row as the view sees it (the edit buffer for the row in edit).
    const typGsgkKatalogZeile &zeile(int row) const;
    int zeilenAnzahl() const { return int(m_zeilen.size()); }

    // Loads the stored values of section gewPartId. rows may hold rows of
    // other sections and types; only those of this section and type count.
    // A pending edit is dropped. The modified flag is left as it was.
    void WerteLaden(int gewPartId, const std::vector<typGsgkSulgGelesen> &rows);

    // Replaces the section's stored rows of this type when the list is
    // modified (a pending edit is posted first). Modified is cleared only
    // when the writer succeeded; otherwise the list keeps its values and
    // stays modified. True when nothing needed writing or all was written.
    bool WerteSpeichern(SulgSchreiber &schreiber);

    // Editing. column is ColWertL, ColWertM or ColWertR. Emptying a shown
    // column empties the hidden ones of the row too.
    bool setWert(int row, int column, std::optional<int> wert);
    // Writes the edit buffer and runs the checks; false when nothing was in edit.
    bool post();
    void cancelEdit();
    bool isEditing() const { return m_editRow.has_value(); }
    std::optional<int> editRow() const { return m_editRow; }
    // Space key: in a point list, a value > 0 is emptied, else set to
    // VORGABE; posted at once. False when the key is not handled here.
    bool leertaste(int row, int column);
    // Delete: empties the value, posted at once. False when not a value cell.
    bool leeren(int row, int column);
    // Backspace: empties the row's three values; the row stays in edit.
    bool rueckschritt(int row);
    // The grid is left: a pending edit is posted.
    void verlassen();

    // Recomputes statistics, result and summary text; returns the summary.
    QString StatistikBerechnen();
    const typWertStatistik &statistik() const { return m_statistik; }
    double ergebnisLinks() const { return m_ergebnisLinks; }
    double ergebnisMitte() const { return m_ergebnisMitte; }
    double ergebnisRechts() const { return m_ergebnisRechts; }

    // column: 0 middle, 1 left, 2 right.
    QString AuswahlText(int column, QChar separator) const;
    QString AuswahlTextKlammer(int column) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // Summary text or its colour may have changed (after a load or a post).
    void summaryChanged();
    void nichtBewertenChanged(bool wert);
    void modifiedChanged(bool modified);
    // A posted value took a side of a percentage list above 100 % (the
    // values are already emptied). text is the error for the user
    // ("Parameter 5,10\r100% links überschritten"); the view shows it.
    void grenzeUeberschritten(const QString &text);

private:
    void statistikAktualisieren();
    void nachPost(int row);
    void zeileGeaendert(int row);
    bool zeileMarkiert(const typGsgkKatalogZeile &z) const;
    bool zeileWeichtAb(const typGsgkKatalogZeile &z) const;

    int m_typId = 0;
    bool m_zaehlListe = false;
    typGsgkTypRecord m_typ;
    std::vector<typGsgkKatalogZeile> m_zeilen;
    std::optional<int> m_editRow;
    typGsgkKatalogZeile m_puffer;

    int m_gewPartId = 0;
    bool m_loading = false;
    bool m_modified = false;
    bool m_nichtBewerten = false;

    typWertStatistik m_statistik;
    double m_ergebnisLinks = 0;
    double m_ergebnisMitte = 0;
    double m_ergebnisRechts = 0;
    mutable QString m_summaryText;
    mutable bool m_summaryVeraltet = false;
};
