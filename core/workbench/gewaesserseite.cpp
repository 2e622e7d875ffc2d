/*
 * Builds the water-body tab as a vertical splitter: the water-body grid with its record navigator
 * on top, and below it a tab widget holding the overview, the section page and the supplement
 * editor. Every grid takes its model from ListenNavigation. A ZeilenWaechter on each grid asks the
 * caller's Waechter before the current row moves. A currentRowChanged handler then moves the
 * list's data set and tells ListenNavigation. While ListenNavigation is not ready, the guards let
 * rows move without asking, and the water-body and section handlers ignore the change.
 */
#include "core/workbench/gewaesserseite.h"

#include "core/workbench/abschnittergaenzung.h"
#include "core/workbench/abschnittkopf.h"
#include "core/workbench/ausrichtungsflaeche.h"
#include "core/workbench/datasetmodel.h"
#include "core/workbench/datensatznavigator.h"
#include "core/workbench/ergebnistafel.h"
#include "core/workbench/gsk_texte.h"
#include "core/workbench/listennavigation.h"
#include "core/workbench/uebersichtdelegate.h"
#include "core/workbench/zeilenwaechter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Tags a widget with a help context number through its "helpContext" property.
void hilfeKontext(QWidget *w, int kontext)
{
    w->setProperty("helpContext", kontext);
}

} // namespace

GewaesserSeite::GewaesserSeite(ListenNavigation &nav, bool bearbeitbar, Waechter waechter, QWidget *parent)
    : QSplitter(Qt::Vertical, parent), m_nav(nav)
{
    setObjectName(QStringLiteral("SplitterGewaesser"));
    auto *oben = new QWidget(this);
    auto *obenLayout = new QVBoxLayout(oben);
    obenLayout->setContentsMargins(0, 0, 0, 0);
    obenLayout->setSpacing(1);

    DBGridGewaesser = new QTableView(oben);
    DBGridGewaesser->setObjectName(QStringLiteral("DBGridGewaesser"));
    hilfeKontext(DBGridGewaesser, 3000);
    DBGridGewaesser->setModel(m_nav.gewaesserModel());
    ListenGridEinrichten(DBGridGewaesser, 20);
    // The guard lets the row move without asking while the lists are not ready; only otherwise is
    // gewaesserVerlassen called. The lambda holds its own copy of that function, so the Waechter
    // argument need not outlive the page.
    ZeilenWaechter::einsetzen(DBGridGewaesser, [this, frage = waechter.gewaesserVerlassen] { return !m_nav.bereit() || frage(); });
    DBGridGewaesser->setContextMenuPolicy(Qt::CustomContextMenu);
    // The data set moves to the new row first and GewaesserWechsel runs after that; invalid
    // indexes are ignored.
    connect(DBGridGewaesser->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (!current.isValid() || !m_nav.bereit())
            return;
        m_nav.gewaesserModel()->dataSet().moveTo(current.row());
        m_nav.GewaesserWechsel();
    });
    obenLayout->addWidget(AusrichtungsFlaeche::umschliessen(DBGridGewaesser, oben), 1);
    obenLayout->addWidget(navigatorAufbauen(DBGridGewaesser, oben));

    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    DBGridUebersicht = new QTableView(PageControl2);
    DBGridUebersicht->setObjectName(QStringLiteral("DBGridUebersicht"));
    hilfeKontext(DBGridUebersicht, 3010);
    DBGridUebersicht->setModel(m_nav.uebersichtModel());
    DBGridUebersicht->setItemDelegate(new UebersichtDelegate(m_nav.uebersichtModel(), DBGridUebersicht));
    ListenGridEinrichten(DBGridUebersicht, 18);
    // The overview follows a section move without asking again.
    ZeilenWaechter::einsetzen(DBGridUebersicht, [this, frage = waechter.abschnittVerlassen] {
        // uebersichtFolgt is checked before anything else, so while it is true the function is not
        // called at all.
        return m_nav.uebersichtFolgt() || !m_nav.bereit() || frage();
    });
    // Unlike the water-body and section grids, this handler neither checks bereit nor moves a data
    // set; it passes only the row number to UebersichtZeileWechsel.
    connect(DBGridUebersicht->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            m_nav.UebersichtZeileWechsel(current.row());
    });
    PageControl2->addTab(AusrichtungsFlaeche::umschliessen(DBGridUebersicht, PageControl2), QStringLiteral("Übersicht"));
    // The order of addTab fixes the indexes that uebersichtZeigen (0) and abschnitteZeigen (1)
    // use; a tab inserted before these shifts them.
    PageControl2->addTab(abschnitteSeiteAufbauen(waechter.abschnittVerlassen), QStringLiteral("Abschnitte"));

    m_abschnittErgaenzung = new AbschnittErgaenzung(bearbeitbar, PageControl2);
    PageControl2->addTab(m_abschnittErgaenzung, QStringLiteral("Ergänzungen, Potential"));
    // On resize the lower part grows about twice as fast as the upper: of 300 extra pixels, about
    // 100 go to the water-body list and 200 to the tabs.
    setStretchFactor(0, 1);
    setStretchFactor(1, 2);
}

QWidget *GewaesserSeite::navigatorAufbauen(QTableView *grid, QWidget *parent)
{
    // Each navigator captures its own grid, so this one helper serves both the water-body list and
    // the section list; a button press hands the target row to zeileSetzen.
    return new DatensatzNavigator(grid, [this, grid](int zeile) { m_nav.zeileSetzen(grid, zeile); }, parent);
}

QWidget *GewaesserSeite::abschnitteSeiteAufbauen(const std::function<bool()> &abschnittVerlassen)
{
    // The page is created without a parent; addTab in the constructor reparents it into
    // PageControl2.
    auto *seite = new QWidget();
    hilfeKontext(seite, 3020);
    auto *layout = new QHBoxLayout(seite);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *links = new QVBoxLayout();
    DBGridAbschnitte = new QTableView(seite);
    DBGridAbschnitte->setObjectName(QStringLiteral("DBGridAbschnitte"));
    DataSetModel *abschnitte = m_nav.abschnittModel();
    DBGridAbschnitte->setModel(abschnitte);
    // By default every title fits its column; the user's own widths are
    // applied after this (column layout), so they win.
    connect(abschnitte, &QAbstractItemModel::modelReset, this, [this, abschnitte] {
        // The floor is the header's default width. With a default of 100, a title that needs 140
        // gets 140, and one that needs 60 gets 100.
        QHeaderView *kopf = DBGridAbschnitte->horizontalHeader();
        for (int c = 0; c < abschnitte->columnCount(); ++c)
            kopf->resizeSection(c, std::max(kopf->defaultSectionSize(), kopf->sectionSizeHint(c)));
    });
    ListenGridEinrichten(DBGridAbschnitte, 18);
    ZeilenWaechter::einsetzen(DBGridAbschnitte, [this, frage = abschnittVerlassen] { return !m_nav.bereit() || frage(); });
    DBGridAbschnitte->setContextMenuPolicy(Qt::CustomContextMenu);
    // This is the same pattern as the water-body grid: the section data set moves to the new row,
    // then AbschnittWechsel runs; changes are ignored while the lists are not ready.
    connect(DBGridAbschnitte->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, abschnitte](const QModelIndex &current) {
                if (!current.isValid() || !m_nav.bereit())
                    return;
                abschnitte->dataSet().moveTo(current.row());
                m_nav.AbschnittWechsel();
            });
    links->addWidget(AusrichtungsFlaeche::umschliessen(DBGridAbschnitte, seite), 1);
    links->addWidget(navigatorAufbauen(DBGridAbschnitte, seite));
    // Stretch factors 3, 1 and 2 split the spare width: of 600 extra pixels, the section list gets
    // 300, the results 100 and the header 200.
    layout->addLayout(links, 3);

    layout->addWidget(new ErgebnisTafel(seite), 1);

    // Header data of the current section, display only.
    // It scrolls: its full height would keep the window from fitting a
    // 1280×800 screen and squeeze the water-body list above.
    m_abschnittKopf = new AbschnittKopf();
    auto *kopfRolle = new QScrollArea(seite);
    kopfRolle->setObjectName(QStringLiteral("AbschnittKopfRolle"));
    kopfRolle->setFrameShape(QFrame::NoFrame);
    kopfRolle->setWidgetResizable(true);
    kopfRolle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kopfRolle->setWidget(m_abschnittKopf);
    // The minimum width is the header's own minimum plus a vertical scroll bar, so when the bar
    // appears nothing is cut off; horizontal scrolling is switched off.
    kopfRolle->setMinimumWidth(m_abschnittKopf->minimumSizeHint().width() + kopfRolle->verticalScrollBar()->sizeHint().width());
    layout->addWidget(kopfRolle, 2);
    return seite;
}

void GewaesserSeite::abschnittZeigen(const Tabelle &abschnitt)
{
    // The header receives the whole row through ausAbschnitt. The supplement receives an empty
    // first value, the ERGAENZPOT text and the POTENTIAL number.
    m_abschnittKopf->anzeigen(AbschnittKopf::ausAbschnitt(abschnitt));
    m_abschnittErgaenzung->anzeigen(
        {QString(), abschnitt.fieldString(QStringLiteral("ERGAENZPOT")), abschnitt.fieldInt(QStringLiteral("POTENTIAL"))});
}

void GewaesserSeite::uebersichtZeigen()
{
    PageControl2->setCurrentIndex(0);
}

void GewaesserSeite::abschnitteZeigen()
{
    PageControl2->setCurrentIndex(1);
}
