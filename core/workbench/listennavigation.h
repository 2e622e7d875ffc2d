#pragma once

#include "core/store/tabelle.h"
#include "core/store/ravodb_datamodule.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class DataSetModel;
class QComboBox;
class QTableView;

// The workbench's three lists (water bodies, overview, sections) and the
// archive selector: which water body and section are current, and the moves
// between them. A move reads the lists through the data module and tells the
// window by signal what to show; the grids only follow the models' records.
class ListenNavigation : public QObject
{
    Q_OBJECT

public:
    explicit ListenNavigation(TRAVODB_DataModule &dm, QObject *parent = nullptr);

    DataSetModel *gewaesserModel() const { return m_gewModel; }
    DataSetModel *abschnittModel() const { return m_abschnModel; }
    DataSetModel *uebersichtModel() const { return m_uebersichtModel; }
    // The grids over the three models and the selector; set once, before the first move.
    void ansichtenSetzen(QTableView *gewaesser, QTableView *uebersicht, QTableView *abschnitte, QComboBox *archive);

    // Moves are ignored until the window is ready and while the lists are set.
    bool bereit() const { return m_bereit; }
    void setBereit(bool bereit) { m_bereit = bereit; }
    // True while a section change moves the overview along with it.
    bool uebersichtFolgt() const { return m_syncGuard; }

    const QString &gewNr() const { return m_gewNr; }
    const QString &gewName() const { return m_gewName; }
    int abschnittId() const { return m_abschnittId; }
    int abschnittVon() const { return m_abschnittVon; }
    int abschnittBis() const { return m_abschnittBis; }
    // The water body's row version as loaded with the list (none on a
    // database without it).
    GeladeneVersion gewaesserVersion() const;

    // The archive chosen in the selector; -1 for the current data.
    int gewaehlterArchivSchluessel() const;
    // The selector's archives: key and text.
    QList<QPair<int, QString>> archivVersionen() const;
    // The selector's entry the shown lists belong to.
    int archivIndex() const { return m_archivIndex; }
    // The lists now belong to the selector's entry index.
    void archivIndexSetzen(int index) { m_archivIndex = index; }
    // Chooses the archive and shows the water body in it; false when the selector does not list it.
    bool archivZeigen(int archiv);
    void ArchivListeNeuLaden();

    // Reopens the water-body list and moves to the given water number.
    void GewaesserNeuLaden(const QString &gewNr = QString());
    void GewaesserWechsel();
    // Reopens the section list and the overview of the current water body and
    // moves to the given section (the first when it is not there).
    void AbschnittListeNeuLaden(int abschnittId);
    void AbschnittWechsel();
    void UebersichtZeileWechsel(int row);
    // Both lists anew, back on the given section when it is still listed.
    void listenNeuLaden(int abschnittId);
    // Moves the section grid to the listed section; false when it is not listed.
    bool abschnittWaehlen(int abschnittId);
    void zeileSetzen(QTableView *view, int row);
    QTableView *gewaesserGrid() const { return m_gewGrid; }
    QTableView *abschnittGrid() const { return m_abschnGrid; }
    // After a save: the rows it wrote (the section's, the water body's when
    // gewNr is the shown one) read into the lists again; false when that
    // failed and the lists must be reopened.
    bool zeilenAuffrischen(int abschnittId, const QString &gewNr);

Q_SIGNALS:
    // The water-body list was read anew (its columns set).
    void gewaesserGelesen();
    // The water-body list is empty: nothing is shown.
    void gewaesserListeLeer();
    // Another water body is current; its sections are read next.
    void gewaesserGewechselt();
    // The sections and overview of the current water body were read, before they are shown.
    void abschnittListeGelesen(const Tabelle &abschnitte, const Tabelle &uebersicht);
    // The section list is shown; the section on its current row follows.
    void abschnittListeGesetzt();
    // No section is current.
    void abschnittGeleert();
    // Another section is current.
    void abschnittGewechselt();

private:
    void abschnittListenSetzen(Tabelle &&abschnitte, Tabelle &&uebersicht, int abschnittId);
    void uebersichtSpaltenSetzen();
    void abschnittLeeren();

    TRAVODB_DataModule &m_dm;
    DataSetModel *m_gewModel = nullptr;
    DataSetModel *m_abschnModel = nullptr;
    DataSetModel *m_uebersichtModel = nullptr;
    QTableView *m_gewGrid = nullptr;
    QTableView *m_uebersichtGrid = nullptr;
    QTableView *m_abschnGrid = nullptr;
    QComboBox *m_archivAuswahl = nullptr;
    Tabelle m_archivListe;
    int m_archivIndex = -1;

    bool m_bereit = false;
    bool m_syncGuard = false;
    QString m_gewNr;
    QString m_gewName;
    int m_abschnittId = 0;
    int m_abschnittVon = 0;
    int m_abschnittBis = 0;
};
