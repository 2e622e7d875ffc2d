/*
 * Exercises the main survey window against one fresh copy of the test database, seeded once in
 * initTestCase with a water body that has current and archived sections and a second water body
 * without sections. Each test builds its own window through fenster() over the shared data module
 * m_dm, so tests share data but never a window. Changes one test writes to the database stay
 * visible to the windows built after it. Help tests read the shown page from whichever visible
 * top-level help viewer exists, then close it. Each data-driven test pairs a _data slot listing
 * rows with a body that fetches them.
 */
#include "core/assessment/gsk_stddefs.h"
#include "core/db/sqlquery.h"
#include "core/platform/hilfe.h"
#include "core/platform/messageservice.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/datensatznavigator.h"
#include "core/workbench/gsk_mainform.h"
#include "core/workbench/wertgrid.h"
#include "tests/support/testdatabase.h"
#include "tests/support/hauptfensterteile.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QWhatsThis>
#include <QAbstractScrollArea>
#include <QDateEdit>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

class TestMainForm : public QObject
{
    Q_OBJECT

private:
    // Path of the database copy made in initTestCase; the data module below stays connected to it
    // for the whole run.
    QString m_path;
    // Owned by the test object, so it outlives every window, which only receives a reference to
    // it.
    std::unique_ptr<TRAVODB_DataModule> m_dm;

    // Builds a fresh window over m_dm; the defaults give an editable window for user "Tester".
    // Assigning the result to an existing pointer destroys the previous window first.
    std::unique_ptr<TravoGsgkMainForm> fenster(bool bearbeitbar = true, const QString &benutzer = QStringLiteral("Tester"))
    {
        TravoGsgkMainForm::Optionen o;
        o.bearbeitbar = bearbeitbar;
        o.benutzer = benutzer;
        return std::make_unique<TravoGsgkMainForm>(*m_dm, o);
    }

    // The file name of the page the open help viewer shows ("" when none is open).
    static QString gezeigteHilfeSeite()
    {
        // The first visible top-level widget holding a QTextBrowser decides the result. Only the
        // file name of its local source is returned, so pages compare independently of the help
        // folder.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = w->findChild<QTextBrowser *>(); b && w->isVisible())
                return QFileInfo(b->source().toLocalFile()).fileName();
        return QString();
    }

    static int idIn(QTableView *view, int row)
    {
        // Reads the ID column of the given row straight from the model's data set, so the check
        // does not depend on which columns the view shows.
        auto *model = static_cast<DataSetModel *>(view->model());
        return model->dataSet().value(row, QStringLiteral("ID")).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any window exists, so decimal commas appear in panel texts such as "GESAMT
        // 0,000 -> 0".
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_path = TestDatabase::freshCopy();
        m_dm = TestDatabase::connected(m_path);
        // Current data for water body 100: the tests expect 12 sections of 100 each here, with row
        // 5 spanning 500 - 600.
        DemoDaten::gewaesserErzeugen(*m_dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 12, 100}, 3);
        // The same water body again under archive key 2006, with the 4 sections the archive
        // selector test expects.
        DemoDaten::gewaesserErzeugen(*m_dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 4, 100}, 9, 2006);
        // A water body without sections.
        typGsgkAbschnittStruc leer;
        leer.GewNr = QStringLiteral("200");
        leer.GewName = QStringLiteral("Leerbach");
        leer.GewBis = 500;
        // Number 200 follows 100 and becomes row 1 of the water-body grid, which the navigator and
        // empty-section tests rely on.
        QVERIFY(m_dm->GewaesserAnlegen(leer));
    }

    void startShowsFirstWaterBodyAndSection()
    {
        auto f = fenster();
        QCOMPARE(f->windowTitle(), QStringLiteral("Strukturgütekartierung * "));
        QCOMPARE(f->aktuelleGewNr(), QStringLiteral("100"));
        QCOMPARE(DBGridAbschnitte(*f)->model()->rowCount(), 12);
        QCOMPARE(GewNrAbschnLabel(*f)->text(), QStringLiteral("100 Aabach Abschnitt 0 - 100"));
        // On start the first section row is current.
        QCOMPARE(f->aktuelleAbschnittId(), idIn(DBGridAbschnitte(*f), 0));
        // Tabs and bars in the order 1, 2, 4, 3, 5, 6.
        QStringList tabs;
        for (int i = 0; i < PageControl1(*f)->count(); ++i)
            tabs << PageControl1(*f)->tabText(i);
        QCOMPARE(tabs, QStringList({"Gewässer", "1 - Laufentwicklung", "2 - Längsprofil", "4 - Sohlenstruktur",
                                    "3 - Querprofil", "5 - Uferstruktur", "6 - Gewässerumfeld", "Fotos", "Ergänzungsblatt"}));
        // Count of value grids the window registers; at() below selects from this collection by
        // key.
        QCOMPARE(int(f->grids().size()), 33);
        // The stored results and the panels agree.
        const double gesamt = static_cast<DataSetModel *>(DBGridAbschnitte(*f)->model())
                                  ->dataSet().value(0, QStringLiteral("GESAMT")).toDouble();
        // The summary panel must show the stored GESAMT of the first section, formatted by
        // WertText.
        QCOMPARE(f->panel(QStringLiteral("Panel_7_1"))->text(), QStringLiteral("GESAMT ") + AbschnittAuswertung::WertText(gesamt));
        // The overview's separator columns have a blank white title.
        QAbstractItemModel *uebersicht = DBGridUebersicht(*f)->model();
        int trenner = 0;
        for (int c = 0; c < uebersicht->columnCount(); ++c)
            if (uebersicht->headerData(c, Qt::Horizontal).toString() == QLatin1String(" ")) {
                ++trenner;
                QCOMPARE(uebersicht->headerData(c, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
                         QColor(Qt::white));
            }
        // Guards against the loop passing without checking anything.
        QVERIFY(trenner > 0);
    }

    void sectionListAndOverviewFollowEachOther()
    {
        auto f = fenster();
        // Selecting a section row must move the overview to the same row and relabel the range,
        // row 5 giving 500 - 600.
        DBGridAbschnitte(*f)->setCurrentIndex(DBGridAbschnitte(*f)->model()->index(5, 0));
        QCOMPARE(DBGridUebersicht(*f)->currentIndex().row(), 5);
        QCOMPARE(f->aktuelleAbschnittId(), idIn(DBGridAbschnitte(*f), 5));
        QCOMPARE(GewNrAbschnLabel(*f)->text(), QStringLiteral("100 Aabach Abschnitt 500 - 600"));
        // Any column of an overview row selects its section; row 9 gives the range 900 to 1000.
        DBGridUebersicht(*f)->setCurrentIndex(DBGridUebersicht(*f)->model()->index(9, 3));
        QCOMPARE(DBGridAbschnitte(*f)->currentIndex().row(), 9);
        QCOMPARE(f->aktuelleAbschnittId(), idIn(DBGridUebersicht(*f), 9));
        QCOMPARE(f->abschnittVon(), 900);
        QCOMPARE(f->abschnittBis(), 1000);
    }

    void navigatorsMoveThroughTheirList_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QStringList>("klicks");
        QTest::addColumn<int>("zeile");
        // Each row names the grid's object name, the tooltips of the navigator buttons clicked in
        // order, and the row expected afterwards; with 12 sections the last row is 11.
        QTest::newRow("sections: last") << "DBGridAbschnitte" << QStringList{"letzter Datensatz"} << 11;
        QTest::newRow("sections: last, prior, prior") << "DBGridAbschnitte"
                                                      << QStringList{"letzter Datensatz", "vorheriger Datensatz",
                                                                     "vorheriger Datensatz"}
                                                      << 9;
        QTest::newRow("sections: next twice, first") << "DBGridAbschnitte"
                                                     << QStringList{"nächster Datensatz", "nächster Datensatz",
                                                                    "erster Datensatz"}
                                                     << 0;
        // Going back from the first row must stay on row 0.
        QTest::newRow("sections: prior at the start") << "DBGridAbschnitte" << QStringList{"vorheriger Datensatz"} << 0;
        QTest::newRow("water bodies: next") << "DBGridGewaesser" << QStringList{"nächster Datensatz"} << 1;
    }

    void navigatorsMoveThroughTheirList()
    {
        QFETCH(QString, grid);
        QFETCH(QStringList, klicks);
        QFETCH(int, zeile);
        auto f = fenster();
        auto *view = f->findChild<QTableView *>(grid);
        QVERIFY(view);
        // The navigator sits under its grid, in the grid's holder's parent.
        QWidget *seite = view->parentWidget()->parentWidget();
        auto *navigator = seite->findChild<DatensatzNavigator *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(navigator);
        for (const QString &tipp : klicks) {
            QToolButton *knopf = nullptr;
            // Buttons are found by tooltip; if several share one, the last wins.
            for (QToolButton *b : navigator->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
                if (b->toolTip() == tipp)
                    knopf = b;
            QVERIFY2(knopf, qPrintable(tipp));
            knopf->click();
        }
        QCOMPARE(view->currentIndex().row(), zeile);
        // For sections the current ID and the overview must follow; for water bodies the current
        // number must equal the row's GEWNR.
        if (grid == QLatin1String("DBGridAbschnitte")) {
            QCOMPARE(f->aktuelleAbschnittId(), idIn(view, zeile));
            QCOMPARE(DBGridUebersicht(*f)->currentIndex().row(), zeile);
        } else {
            QCOMPARE(f->aktuelleGewNr(), static_cast<DataSetModel *>(view->model())->dataSet().value(zeile, QStringLiteral("GEWNR")).toString());
        }
    }

    void helpOpensTheRightPage_data()
    {
        QTest::addColumn<QString>("weg"); // "menu": "Info" → "Hilfe"; "link": the label by the buttons
        QTest::addColumn<QString>("seite");
        // The first two rows expect different pages for the same focused grid, depending on how
        // help is opened.
        QTest::newRow("menu, grid focused") << "menu" << "5.html";
        QTest::newRow("F1, grid focused") << "F1" << "3000.html";
        QTest::newRow("link label: the start page") << "link" << "index.html";
    }

    void helpOpensTheRightPage()
    {
        QFETCH(QString, weg);
        QFETCH(QString, seite);
        auto f = fenster();
        // The window must be shown and the grid must really hold focus before help is requested;
        // focus arrives asynchronously, hence the retrying compare.
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        f->activateWindow();
        DBGridGewaesser(*f)->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(DBGridGewaesser(*f)));
        if (weg == QLatin1String("link")) {
            auto *link = f->findChild<QLabel *>(QStringLiteral("LinkHilfe"));
            QVERIFY(link);
            // The label must not open links itself and its href must be relative. The href is the
            // text between the first pair of double quotes, and the signal is emitted directly
            // instead of clicking.
            QVERIFY(!link->openExternalLinks());
            const QString href = link->text().section(QLatin1Char('"'), 1, 1);
            QVERIFY2(!href.contains(QLatin1String("://")), qPrintable(href));
            Q_EMIT link->linkActivated(href);
        } else if (weg == QLatin1String("menu")) {
            QAction *hilfe = nullptr;
            // The last action captioned "Hilfe" is used.
            for (QAction *a : f->findChildren<QAction *>())
                if (a->text() == QLatin1String("Hilfe"))
                    hilfe = a;
            QVERIFY(hilfe);
            hilfe->trigger();
        } else {
            QTest::keyClick(DBGridGewaesser(*f), Qt::Key_F1);
        }
        QCOMPARE(gezeigteHilfeSeite(), seite);
        // Closing the viewer keeps later help checks from finding this page.
        Hilfe::schliessen();
    }

    void contextHelpModeOpensThePageOfTheClickedControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("seite");
        QTest::newRow("water-body grid") << "DBGridGewaesser" << "3000.html";
        QTest::newRow("save button") << "btnSpeichern" << "3070.html";
    }

    void contextHelpModeOpensThePageOfTheClickedControl()
    {
        QFETCH(QString, control);
        QFETCH(QString, seite);
        auto f = fenster();
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        f->activateWindow();
        // Shift+F1 is only handled by the active window, so activation is awaited first.
        QTRY_VERIFY(f->isActiveWindow());
        QTest::keyClick(f.get(), Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY(QWhatsThis::inWhatsThisMode());
        auto *ziel = f->findChild<QWidget *>(control);
        QVERIFY(ziel);
        QWidget *klick = ziel;
        // Scroll areas receive mouse clicks on their viewport, not on the frame.
        if (auto *view = qobject_cast<QAbstractScrollArea *>(ziel))
            klick = view->viewport();
        QTest::mouseClick(klick, Qt::LeftButton, Qt::NoModifier, klick->rect().center());
        // The click must both end what's-this mode and open the control's page.
        QVERIFY(!QWhatsThis::inWhatsThisMode());
        QCOMPARE(gezeigteHilfeSeite(), seite);
        Hilfe::schliessen();
    }

    void menuEntriesWithAnImageCarryAnIcon()
    {
        auto f = fenster();
        for (const char *caption : {"speichern", "verwalten", "Hilfe", "über", "Gewässer bearbeiten", "Gewässer neu anlegen",
                                    "Gewässer löschen", "Gewässerdaten aus Archiv löschen", "Abschnitt bearbeiten",
                                    "neuen Abschnitt anlegen", "Abschnitt löschen", "Abschnitt klonen",
                                    "alle Abschnitte neu rechnen und speichern", "Abschnitt in Archiv kopieren",
                                    "Abschnitt in Archiv verschieben", "Abschnitt in Aktuelle verschieben"}) {
            // Each caption must resolve to an action and carry a non-null icon.
            QAction *a = f->aktion(QString::fromUtf8(caption));
            QVERIFY2(a, caption);
            QVERIFY2(!a->icon().isNull(), caption);
        }
        // The number-change entry is the one that must stay without an icon.
        QVERIFY(f->aktion(QStringLiteral("Gewässernummer ändern"))->icon().isNull());
    }

    void waterBodyGridAndPopupAsDesigned()
    {
        auto f = fenster();
        auto *model = static_cast<DataSetModel *>(DBGridGewaesser(*f)->model());
        const QStringList spalten = model->dataSet().columns();
        // Header alignment of the three station and length columns must be right and vertically
        // centred.
        for (const char *feld : {"VONSTATION", "BISSTATION", "LAENGE"}) {
            const int c = int(spalten.indexOf(QString::fromLatin1(feld)));
            QVERIFY2(c >= 0, feld);
            QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                     int(Qt::AlignRight | Qt::AlignVCenter));
        }
        // The archive entry is a group of its own in the water-body popup.
        QMenu *popup = nullptr;
        // The popup is the last menu that contains "Gewässer bearbeiten".
        for (QMenu *m : f->findChildren<QMenu *>())
            for (QAction *a : m->actions())
                if (a->text() == QStringLiteral("Gewässer bearbeiten"))
                    popup = m;
        QVERIFY(popup);
        QStringList eintraege;
        for (QAction *a : popup->actions())
            eintraege << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(eintraege, QStringList({"Gewässer bearbeiten", "Gewässernummer ändern", "Gewässer neu anlegen",
                                         "Gewässer löschen", "-", "Gewässerdaten aus Archiv löschen", "-", "abbrechen"}));
    }

    void surveyDateOfDayZeroShowsToday()
    {
        auto f = fenster();
        const int id = f->aktuelleAbschnittId();
        // execute returns the affected row count, so exactly the current section must be updated.
        SqlQuery setzen(m_dm->datenbank(), QStringLiteral("UPDATE GSKGEWPARTS SET DATUMERHBG = :D WHERE ID = :ID"));
        // The test stores the day-zero date, which the window must show as today.
        setzen.setParam(QStringLiteral("D"), QDate(1899, 12, 30));
        setzen.setParam(QStringLiteral("ID"), id);
        QCOMPARE(setzen.execute(), 1);
        // A new window is built so the changed row is read again.
        f = fenster();
        QCOMPARE(f->aktuelleAbschnittId(), id);
        QWidget *seite = DBGridAbschnitte(*f)->parentWidget()->parentWidget();
        const QList<QDateEdit *> daten = seite->findChildren<QDateEdit *>();
        // The section page must have exactly one date editor.
        QCOMPARE(daten.size(), qsizetype(1));
        QCOMPARE(daten.front()->date(), QDate::currentDate());
        // A real date must show unchanged; the row keeps this date for later tests.
        setzen.setParam(QStringLiteral("D"), QDate(2004, 5, 17));
        QCOMPARE(setzen.execute(), 1);
        f = fenster();
        seite = DBGridAbschnitte(*f)->parentWidget()->parentWidget();
        QCOMPARE(seite->findChild<QDateEdit *>()->date(), QDate(2004, 5, 17));
    }

    void keyboardEntryAndBerechnenUpdateThePanels()
    {
        auto f = fenster();
        f->show();
        // The grid is taken by key from the window's collection; its list holds the rows and their
        // values.
        WertGrid *grid = f->grids().at(110);
        clAbschnWertFooList *liste = grid->liste();
        // Empty the list's entry and tick the last option (7 points) instead.
        int gesetzt = -1;
        // Picks the last row with a positive entry; an unset value counts as 0.
        for (int r = 0; r < liste->rowCount(); ++r)
            if (liste->zeile(r).WERT_M.value_or(0) > 0)
                gesetzt = r;
        QVERIFY(gesetzt >= 0);
        // Brings the grid's tab to the front so key presses reach a visible grid.
        PageControl1Zeigen(f.get(), grid);
        grid->setFocus();
        grid->setCurrentIndex(liste->index(gesetzt, clAbschnWertFooList::ColWertM));
        // Backspace empties the entry, leaving WERT_M without a value.
        QTest::keyClick(grid, Qt::Key_Backspace);
        const int letzte = liste->rowCount() - 1;
        grid->setCurrentIndex(liste->index(letzte, clAbschnWertFooList::ColWertM));
        // Space ticks the last option, which stores its VORGABE as the value and raises the
        // statistic's maximum to it.
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(liste->zeile(letzte).WERT_M.value_or(0), liste->zeile(letzte).VORGABE);
        QCOMPARE(liste->zeile(gesetzt).WERT_M.has_value(), false);
        QCOMPARE(liste->statistik().maxM, double(liste->zeile(letzte).VORGABE));
        QVERIFY(liste->isModified());

        // Kept to prove that Berechnen changes the panel.
        const QString vorher = f->panel(QStringLiteral("Panel_1"))->text();
        QTest::mouseClick(btnBerechnen(*f), Qt::LeftButton);
        // After computing, Panel_1 shows the first result's middle value and its bar takes
        // KlassenFarbe of that value.
        const typHPErgebnis hp1 = f->auswertung().hpErgebnis(1);
        QCOMPARE(f->panel(QStringLiteral("Panel_1"))->text(), AbschnittAuswertung::WertText(hp1.mitte));
        QVERIFY(f->panel(QStringLiteral("Panel_1"))->text() != vorher);
        const RgbColor farbe = KlassenFarbe(hp1.mitte);
        QCOMPARE(f->panel(QStringLiteral("PanelBar1"))->palette().color(QPalette::Window),
                 QColor(farbe.red, farbe.green, farbe.blue));
        QVERIFY(f->panel(QStringLiteral("Panel_1_1"))->text().startsWith(QStringLiteral("1) ")));
    }

    void valueTypedIntoAFilledCellIsPosted_data()
    {
        QTest::addColumn<bool>("fokusWeg"); // leave by focusing another grid, else Enter and the next row
        QTest::newRow("Enter, next row") << false;
        QTest::newRow("focus straight to another grid") << true;
    }

    void valueTypedIntoAFilledCellIsPosted()
    {
        QFETCH(bool, fokusWeg);
        ScriptedMessageService meldungen;
        // Installs the scripted service for this scope, so messages are recorded instead of shown
        // and can be checked as empty below.
        ScopedMessageService installiert(&meldungen);
        auto f = fenster();
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        WertGrid *grid = f->grids().at(510);
        clAbschnWertFooList *liste = grid->liste();
        QVERIFY(!liste->isModified());
        PageControl1Zeigen(f.get(), grid);
        f->activateWindow();
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        // The row with the largest share: replacing it by 7 keeps the side within 100 %.
        int zeile = 0;
        // Finds the row with the largest share; on ties the first row stays.
        for (int r = 1; r < liste->rowCount(); ++r)
            if (liste->zeile(r).WERT_L.value_or(0) > liste->zeile(zeile).WERT_L.value_or(0))
                zeile = r;
        // Only a value above 7 makes the replacement lower the total.
        QVERIFY(liste->zeile(zeile).WERT_L.value_or(0) > 7);
        grid->setCurrentIndex(liste->index(zeile, clAbschnWertFooList::ColWertL));
        // Typing a digit opens an inline editor inside the grid, which takes focus.
        QTest::keyClick(grid, Qt::Key_7);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid && grid->isAncestorOf(editor));
        // Two ways of leaving the editor: focus straight to another grid, or Enter and a move to
        // another row.
        if (fokusWeg) {
            f->grids().at(520)->setFocus();
            QTRY_VERIFY(f->grids().at(520)->hasFocus());
        } else {
            QTest::keyClick(editor, Qt::Key_Return);
            // Row 1 is used when the edited row is 0, so the move always changes row.
            grid->setCurrentIndex(liste->index(zeile == 0 ? 1 : 0, clAbschnWertFooList::ColWertL));
        }
        QVERIFY2(meldungen.shown().empty(), qPrintable(meldungen.shownTexts().join(QLatin1Char('|'))));
        QVERIFY(liste->isModified());
        // The -1 fallback tells an unset value apart from the expected 7.
        QCOMPARE(liste->zeile(zeile).WERT_L.value_or(-1), 7);
    }

    void archiveSelectorShowsOnlyThatArchive()
    {
        auto f = fenster();
        QComboBox *box = DBlookupCbBoxUSEDHISTKEYS(*f);
        // One entry for current data and one for archive key 2006.
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(0), QStringLiteral("aktuelle Daten"));
        box->setCurrentIndex(1);
        QCOMPARE(f->gewaehlterArchivSchluessel(), 2006);
        // The section list is reloaded only by calling GewaesserWechsel after changing the
        // selector.
        f->GewaesserWechsel();
        QCOMPARE(DBGridAbschnitte(*f)->model()->rowCount(), 4);
        box->setCurrentIndex(0);
        f->GewaesserWechsel();
        QCOMPARE(DBGridAbschnitte(*f)->model()->rowCount(), 12);
    }

    void waterBodyWithoutSectionsLoadsNoSection()
    {
        auto f = fenster();
        DBGridGewaesser(*f)->setCurrentIndex(DBGridGewaesser(*f)->model()->index(1, 0));
        QCOMPARE(f->aktuelleGewNr(), QStringLiteral("200"));
        QCOMPARE(DBGridAbschnitte(*f)->model()->rowCount(), 0);
        QCOMPARE(f->aktuelleAbschnittId(), 0);
        QVERIFY(GewNrAbschnLabel(*f)->text().isEmpty());
        // With no section the summary panel shows zero in the German format.
        QCOMPARE(f->panel(QStringLiteral("Panel_7_1"))->text(), QStringLiteral("GESAMT 0,000 -> 0"));
    }

    void emptyDatabaseStartsEmpty()
    {
        // A separate module on another fresh copy without demo data, opened with default options.
        TRAVODB_DataModule leer;
        TestDatabase::connect(leer, TestDatabase::freshCopy());
        TravoGsgkMainForm f(leer, {});
        QCOMPARE(DBGridGewaesser(f)->model()->rowCount(), 0);
        QCOMPARE(f.aktuelleGewNr(), QString());
        QCOMPARE(f.aktuelleAbschnittId(), 0);
        QVERIFY(GewNrAbschnLabel(f)->text().isEmpty());
    }

    void rightsDecideAboutEditing_data()
    {
        QTest::addColumn<bool>("bearbeitbar");
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<bool>("archivVerwalter");
        QTest::newRow("editor") << true << "Tester" << false;
        QTest::newRow("read only") << false << "Tester" << false;
        // Both user names make the user an archive manager regardless of case; "Tester" does not.
        QTest::newRow("sysdba any case") << true << "Sysdba" << true;
        QTest::newRow("tamix") << true << "TAMIX" << true;
    }
    void rightsDecideAboutEditing()
    {
        QFETCH(bool, bearbeitbar);
        QFETCH(QString, benutzer);
        QFETCH(bool, archivVerwalter);
        auto f = fenster(bearbeitbar, benutzer);
        WertGrid *grid = f->grids().at(120);
        QCOMPARE(grid->bearbeitbar(), bearbeitbar);
        clAbschnWertFooList *liste = grid->liste();
        // Space on the ticked entry clears it, unless the user may not edit.
        int row = 0;
        // Finds the first row with a positive entry.
        while (row < liste->rowCount() && liste->zeile(row).WERT_M.value_or(0) <= 0)
            ++row;
        QVERIFY(row < liste->rowCount());
        grid->setCurrentIndex(liste->index(row, clAbschnWertFooList::ColWertM));
        const auto vorher = liste->zeile(row).WERT_M;
        QTest::keyClick(grid, Qt::Key_Space);
        // Space must change the value exactly when editing is allowed.
        QCOMPARE(liste->zeile(row).WERT_M != vorher, bearbeitbar);
        // The last status-bar label mentions "nur Lesen" exactly for read-only windows.
        QCOMPARE(StatusBar1(*f)->findChildren<QLabel *>().last()->text().contains(QStringLiteral("nur Lesen")), !bearbeitbar);
        QCOMPARE(f->aktion(QStringLiteral("Abschnitt in Aktuelle verschieben"))->isEnabled(), archivVerwalter);
    }

private:
    // Selects the tab whose page contains w; if no page does, the current tab stays.
    static void PageControl1Zeigen(TravoGsgkMainForm *f, QWidget *w)
    {
        for (int i = 0; i < PageControl1(*f)->count(); ++i)
            if (PageControl1(*f)->widget(i)->isAncestorOf(w))
                PageControl1(*f)->setCurrentIndex(i);
    }
};

// Runs the slots in declaration order, initTestCase first, feeding each _data slot's rows into its
// test.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
