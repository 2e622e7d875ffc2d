#pragma once

#include "core/store/tabelle.h"

#include <QSplitter>
#include <functional>

class AbschnittErgaenzung;
class AbschnittKopf;
class ListenNavigation;
class QTabWidget;
class QTableView;

// The "Gewässer" tab: the water-body list above; below it the overview, the
// section list with the section's results and header, and the section's
// supplement and potential. Its grids follow the lists of ListenNavigation:
// a click moves the list, and a row moves only when the window lets it.
class GewaesserSeite : public QSplitter
{
    Q_OBJECT

public:
    // Asked before a grid's row moves while the lists are ready; true lets it move.
    struct Waechter
    {
        std::function<bool()> gewaesserVerlassen; // the water body with its section
        std::function<bool()> abschnittVerlassen; // the section only
    };

    GewaesserSeite(ListenNavigation &nav, bool bearbeitbar, Waechter waechter, QWidget *parent = nullptr);

    QTableView *gewaesserGrid() const { return DBGridGewaesser; }
    QTableView *uebersichtGrid() const { return DBGridUebersicht; }
    QTableView *abschnittGrid() const { return DBGridAbschnitte; }
    AbschnittKopf &abschnittKopf() const { return *m_abschnittKopf; }
    AbschnittErgaenzung &abschnittErgaenzung() const { return *m_abschnittErgaenzung; }

    // The section row's header data and its supplement and potential as stored.
    void abschnittZeigen(const Tabelle &abschnitt);
    // The overview, or the section list with the section's header.
    void uebersichtZeigen();
    void abschnitteZeigen();

private:
    QWidget *abschnitteSeiteAufbauen(const std::function<bool()> &abschnittVerlassen);
    // First, prior, next, last record of a list grid.
    QWidget *navigatorAufbauen(QTableView *grid, QWidget *parent);

    ListenNavigation &m_nav;
    QTabWidget *PageControl2 = nullptr;
    QTableView *DBGridGewaesser = nullptr;
    QTableView *DBGridUebersicht = nullptr;
    QTableView *DBGridAbschnitte = nullptr;
    AbschnittKopf *m_abschnittKopf = nullptr;
    AbschnittErgaenzung *m_abschnittErgaenzung = nullptr;
};
