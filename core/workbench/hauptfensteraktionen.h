#pragma once

#include "core/workbench/aktionen.h"

#include <QObject>
#include <map>

class BenutzerLayout;
class Tabelle;
class HauptfensterBefehle;
class QAction;
class QMenu;
class QMenuBar;
class QTableView;
class TravoGsgkMainForm;

// The workbench's menu bar and the lists' context menus: every entry created
// once by its AktionId, wired to what it does and enabled by the user's rights.
class HauptfensterAktionen : public QObject
{
public:
    struct Rechte
    {
        bool bearbeitbar = true;    // the user may change data
        bool archivVerwalter = false; // and move sections back from an archive
    };

    HauptfensterAktionen(TravoGsgkMainForm &form, HauptfensterBefehle &befehle, const Rechte &rechte);

    // The menu bar (System, Archiv, Prüfung, Info), owned by the form.
    QMenuBar *menueLeisteAufbauen();
    // The user's layout the System menu adjusts, saves and discards; none before it is read.
    void setBenutzerLayout(BenutzerLayout *layout) { m_layout = layout; }
    // The context menus of the water-body, section and overview grids.
    void kontextMenuesAufbauen(QTableView *gewaesser, QTableView *abschnitte, QTableView *uebersicht);
    // After the lists of a water body were read: deleting it (or its archive
    // data) is offered only when nothing would be left behind.
    void listenGelesen(const QString &gewNr, int archiv, const Tabelle &abschnitte, const Tabelle &uebersicht);

    QAction *aktion(AktionId id) const;
    QAction *aktion(const QString &caption) const;

private:
    QAction *neueAktion(QMenu *menu, AktionId id);
    template<class Slot>
    QAction *verbinden(QMenu *menu, AktionId id, bool erlaubt, Slot slot);

    TravoGsgkMainForm &m_form;
    HauptfensterBefehle &m_befehle;
    Rechte m_rechte;
    BenutzerLayout *m_layout = nullptr;
    std::map<AktionId, QAction *> m_aktionen;
};
