/*
 * Tests how the main window's user layout is stored, restored and discarded: control geometry and
 * stacking rank in an ini file, splitter positions, list-grid columns in a separate file, and the
 * dialog that deletes these files. Most tests follow one order: build a window with fenster(),
 * wire it with verdrahten(), change controls through the designer or by simulated mouse drags,
 * call speichern(), then build a second window and compare. All windows share one database
 * connection opened in initTestCase(). HOME and XDG_CONFIG_HOME point into a temporary folder, and
 * init() deletes the settings folder before each test, so no file from one test reaches the next.
 */
#include "core/platform/inifile.h"
#include "core/platform/messageservice.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/ausrichtungsflaeche.h"
#include "core/workbench/benutzerlayout.h"
#include "core/workbench/gsk_einstelldelformunit.h"
#include "core/workbench/gsk_mainform.h"
#include "core/workbench/wertgrid.h"
#include "tests/support/testdatabase.h"
#include "tests/support/hauptfensterteile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Every ini written or read here uses this section. The small test forms take it as their object
// name, so their keys land in the same section the main window's file uses.
const QString kSektion = QStringLiteral("ravoGsgkMainForm");

// A window-like widget with a known control tree for the ini content:
// a(0) and b(1) on the window, c(0) and an unnamed label(1) inside b.
struct KleinesFenster
{
    // The form owns a, b, c and ohneName through parenting, so these raw pointers stay valid
    // exactly as long as the struct does.
    QWidget form;
    QWidget *a, *b, *c;
    QLabel *ohneName;

    // The geometries are the values the ini test expects back. For example, a at (10,20) sized
    // 100×50 must appear as Left=10, Top=20, Width=100, Height=50.
    KleinesFenster()
    {
        form.setObjectName(kSektion);
        form.resize(600, 400);
        a = new QWidget(&form);
        a->setObjectName(QStringLiteral("a"));
        a->setGeometry(10, 20, 100, 50);
        b = new QWidget(&form);
        b->setObjectName(QStringLiteral("b"));
        b->setGeometry(120, 20, 300, 300);
        c = new QWidget(b);
        c->setObjectName(QStringLiteral("c"));
        c->setGeometry(5, 6, 70, 80);
        ohneName = new QLabel(QStringLiteral("x"), b);
        // The label gets no object name, so the designer writes its keys with a bare suffix such
        // as ".Left".
        ohneName->setGeometry(1, 2, 3, 4);
    }
};

// Returns the names of the named direct child widgets in children() order. raise() and lower()
// reorder this list, so it gives the stacking order from bottom to top. Unnamed children such as
// the label are skipped, so only "a" and "b" are compared.
QStringList namenInStapelfolge(const QWidget *parent)
{
    QStringList result;
    for (QObject *o : parent->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->objectName().isEmpty())
            result << w->objectName();
    return result;
}

// QVERIFY can be used in this helper because it returns void; a failed open records a test failure
// and returns before writing. Truncate replaces any earlier content completely.
void dateiSchreiben(const QString &pfad, const QByteArray &inhalt)
{
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(inhalt);
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT

private:
    // Temporary folder that stands in for the user's home during the whole run; it is removed when
    // the test object is destroyed.
    QTemporaryDir m_home;
    QString m_path;
    // One data module for all windows. It is a member, so it outlives the windows, which are
    // locals of each test function.
    std::unique_ptr<TRAVODB_DataModule> m_dm;

    // Builds an unwired main window on the shared module. Tests that only check the design layout
    // or the window's own column defaults use it without verdrahten().
    std::unique_ptr<TravoGsgkMainForm> fenster()
    {
        TravoGsgkMainForm::Optionen o;
        o.benutzer = QStringLiteral("Tester");
        return std::make_unique<TravoGsgkMainForm>(*m_dm, o);
    }

    // Wires the user layout as the window does at start; the status text of
    // applying it goes to *status.
    static std::unique_ptr<BenutzerLayout> verdrahten(TravoGsgkMainForm *f, QString *status = nullptr)
    {
        // The editable controls are the three list grids, the photo grid if the window has one,
        // every value grid and every splitter. The designer may only move or resize these
        // controls.
        QList<QWidget *> editierbar{DBGridGewaesser(*f), DBGridUebersicht(*f), DBGridAbschnitte(*f)};
        if (auto *foto = f->findChild<QTableView *>(QStringLiteral("FotoGrid")))
            editierbar << foto;
        for (const auto &[typ, grid] : f->grids())
            editierbar << grid;
        for (QSplitter *s : f->findChildren<QSplitter *>())
            editierbar << s;
        // The water-body grid and the section grid are passed again as separate arguments; these
        // are the grids whose column settings the column tests below expect to persist.
        auto layout = std::make_unique<BenutzerLayout>(f, editierbar, DBGridGewaesser(*f), DBGridAbschnitte(*f));
        // anwenden() reads the existing files and returns a status text. The tests treat an empty
        // text as "applied without complaint".
        const QString text = layout->anwenden();
        if (status)
            *status = text;
        return layout;
    }

    static void tabZeigen(TravoGsgkMainForm *f, QWidget *w)
    {
        // Selects the top-level tab that contains w. Frames are only visible on a shown page, and
        // the drag test checks rahmen->isVisible().
        for (int i = 0; i < PageControl1(*f)->count(); ++i)
            if (PageControl1(*f)->widget(i)->isAncestorOf(w))
                PageControl1(*f)->setCurrentIndex(i);
    }

    // Brings forward every tab page on the way to the control.
    static void sichtbarMachen(QWidget *w)
    {
        // Walks from w up to the top. Each time a widget's parent is a QStackedWidget, it makes
        // that widget current. QTabWidget keeps its pages in a QStackedWidget, so this also brings
        // forward nested tab pages.
        for (QWidget *p = w; p; p = p->parentWidget())
            if (auto *stapel = qobject_cast<QStackedWidget *>(p->parentWidget()))
                stapel->setCurrentWidget(p);
    }

    static QTableView *listenGrid(TravoGsgkMainForm *f, const QString &name)
    {
        // findChild searches recursively and returns nullptr when no table view has that name;
        // callers check with QVERIFY where it matters.
        return f->findChild<QTableView *>(name);
    }

    // Finds a column by field name instead of by index, so lookups still work after columns are
    // moved or the list is reloaded.
    static int spalte(QTableView *view, const QString &feld)
    {
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (SpaltenLayout::feldName(view, c) == feld)
                return c;
        // -1 means the field is not in the model. Callers that pass the result straight on rely on
        // the field existing.
        return -1;
    }

    // Ticks the given boxes of the modal "Einstellungen löschen" as soon as
    // it shows, then presses the given button.
    static void loeschDialogBeantworten(bool designer, bool gewaesser, bool abschnitte, bool loeschen)
    {
        // The zero-delay timer fires inside the event loop of the modal dialog that verwerfen()
        // opens, so it must be queued before verwerfen() is called. The lambda captures by value
        // because it runs after this function has returned.
        QTimer::singleShot(0, [=] {
            auto *d = qobject_cast<TVoreinstellungDeleteForm *>(QApplication::activeModalWidget());
            // If no delete dialog is the active modal widget when the timer fires, the lambda does
            // nothing.
            if (!d)
                return;
            d->chkBxDesigner->setChecked(designer);
            d->chkBxGewaesser->setChecked(gewaesser);
            d->chkBxAbschnitte->setChecked(abschnitte);
            (loeschen ? d->btnLoeschen : d->btnAbbrechen)->click();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // German becomes the default locale for every widget the tests create.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // A fresh copy of the test database is used, then connected once for the whole run.
        m_path = TestDatabase::freshCopy();
        m_dm = TestDatabase::connected(m_path);
        // Demo water-body data gives the grids rows and columns to lay out.
        DemoDaten::gewaesserErzeugen(*m_dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 5, 100}, 3);
        // The user's own folders must stay untouched.
        QVERIFY(m_home.isValid());
        // Both variables are set before any settings path is computed, so the settings folder
        // lands in the temporary home.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
        // Stops the run early if the settings folder still resolves outside the temporary home.
        QVERIFY(BenutzerLayout::einstellungsVerzeichnis().startsWith(m_home.path()));
    }

    void init()
    {
        // Every test starts with no settings files at all.
        QDir(BenutzerLayout::einstellungsVerzeichnis()).removeRecursively();
    }

    // Starting with no files must create the settings folder, report nothing and leave value grid
    // 110 where the design put it.
    void startCreatesSettingsFolderAndKeepsDesignLayout()
    {
        auto f = fenster();
        const QRect design = f->grids().at(110)->geometry();
        // The "-" preset proves that verdrahten() actually wrote an empty status and did not just
        // leave the string untouched.
        QString status = QStringLiteral("-");
        auto layout = verdrahten(f.get(), &status);
        QVERIFY(QFileInfo(BenutzerLayout::einstellungsVerzeichnis()).isDir());
        QCOMPARE(layout->verzeichnis(), BenutzerLayout::einstellungsVerzeichnis());
        // The designer file sits under the settings folder at a fixed relative path.
        QVERIFY(layout->designerDatei().endsWith(QLatin1String("/tamix/ravo/strg/strgdlg.ini")));
        QCOMPARE(status, QString());
        QCOMPARE(f->grids().at(110)->geometry(), design);
    }

    // Each row lists the six values expected under name + suffix. TabOrder holds the stacking
    // rank: direct children of the form get 0 and 1, and controls one level down start at 1000. So
    // c, first inside b, gets 1000 and the label after it gets 1001.
    void iniHoldsSixKeysPerControlWithStackingRank_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("werte"); // Left, Top, Width, Height, Align, TabOrder
        QTest::newRow("on the window, first") << "a" << QList<int>{10, 20, 100, 50, 0, 0};
        QTest::newRow("on the window, second") << "b" << QList<int>{120, 20, 300, 300, 0, 1};
        // Align 0 is free placement; none of these controls is in a Qt layout.
        QTest::newRow("one level down") << "c" << QList<int>{5, 6, 70, 80, 0, 1000};
        // The unnamed label is the last control written.
        QTest::newRow("no name: bare suffix") << "" << QList<int>{1, 2, 3, 4, 0, 1001};
    }

    // No editable list is set here, yet the test expects speichern() to write keys for all four
    // controls, including the unnamed label.
    void iniHoldsSixKeysPerControlWithStackingRank()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, werte);
        KleinesFenster k;
        LayoutDesigner designer(&k.form);
        const QString datei = QDir(BenutzerLayout::einstellungsVerzeichnis()).filePath(QStringLiteral("klein.ini"));
        // init() removed the settings folder, so it is created again before the ini is written
        // into it.
        QDir().mkpath(BenutzerLayout::einstellungsVerzeichnis());
        designer.setIniDatei(datei);
        QVERIFY(designer.speichern());
        const IniFile ini(datei);
        const QStringList suffixe{".Left", ".Top", ".Width", ".Height", ".Align", ".TabOrder"};
        for (int i = 0; i < suffixe.size(); ++i) {
            QVERIFY2(ini.hasKey(kSektion, name + suffixe[i]), qPrintable(name + suffixe[i]));
            // The -1 default tells a missing or unreadable key apart from a stored zero; hasKey
            // checks the key exists separately.
            QCOMPARE(ini.readInteger(kSektion, name + suffixe[i], -1), werte[i]);
        }
    }

    // A control managed by a QVBoxLayout must be stored with Align = Eigene. With the designer
    // active it gets no frame, so it cannot be dragged against its layout.
    void controlInALayoutIsStoredWithCustomAlignmentAndNotMoved()
    {
        QWidget form;
        form.setObjectName(kSektion);
        auto *box = new QVBoxLayout(&form);
        auto *im = new QWidget(&form);
        im->setObjectName(QStringLiteral("imLayout"));
        box->addWidget(im);
        const QString datei = QDir(BenutzerLayout::einstellungsVerzeichnis()).filePath(QStringLiteral("klein.ini"));
        QDir().mkpath(BenutzerLayout::einstellungsVerzeichnis());
        LayoutDesigner designer(&form);
        designer.setIniDatei(datei);
        designer.setEditierbar({im});
        QVERIFY(designer.speichern());
        QCOMPARE(IniFile(datei).readInteger(kSektion, QStringLiteral("imLayout.Align"), -1), int(LayoutDesigner::Eigene));
        designer.setAktiv(true);
        QCOMPARE(designer.rahmen(im), nullptr);
    }

    // The first block lowers b below a and saves the result. Its closing brace destroys that form
    // and designer before a fresh form with the default order a, b is built. laden() must report
    // nothing and restore b below a.
    void stackingOrderIsRestoredFromRanks()
    {
        const QString datei = QDir(BenutzerLayout::einstellungsVerzeichnis()).filePath(QStringLiteral("klein.ini"));
        QDir().mkpath(BenutzerLayout::einstellungsVerzeichnis());
        {
            KleinesFenster k;
            LayoutDesigner designer(&k.form);
            designer.setIniDatei(datei);
            designer.setEditierbar({k.a, k.b, k.c});
            designer.nachHinten(k.b);
            QCOMPARE(namenInStapelfolge(&k.form), QStringList({"b", "a"}));
            QVERIFY(designer.speichern());
        }
        KleinesFenster k;
        QCOMPARE(namenInStapelfolge(&k.form), QStringList({"a", "b"}));
        LayoutDesigner designer(&k.form);
        designer.setIniDatei(datei);
        designer.setEditierbar({k.a, k.b, k.c});
        QCOMPARE(designer.laden(), QString());
        QCOMPARE(namenInStapelfolge(&k.form), QStringList({"b", "a"}));
    }

    // Over two sessions, value grid 110 is dragged by its frame body by (37,23) and then resized
    // by the bottom-right handle by (20,15). A design at (x,y,w,h) becomes (x+37, y+23, w+20,
    // h+15), and the second window must start with exactly that geometry.
    void draggedGridReturnsAtNextStart()
    {
        QRect verschoben;
        QPoint titelAbstand;
        {
            auto f = fenster();
            f->show();
            auto layout = verdrahten(f.get());
            WertGrid *grid = f->grids().at(110);
            tabZeigen(f.get(), grid);
            const QRect design = grid->geometry();
            // The caption's offset from the grid is recorded so the test can check that captions
            // move with the grid.
            titelAbstand = grid->titelLabel()->pos() - grid->pos();

            layout->dialogAnpassen(true);
            QWidget *rahmen = layout->designer().rahmen(grid);
            QVERIFY(rahmen);
            QVERIFY(rahmen->isVisible());
            // Move by the body, then widen and heighten by the bottom-right handle.
            const QPoint mitte = rahmen->rect().center();
            QTest::mousePress(rahmen, Qt::LeftButton, Qt::NoModifier, mitte);
            QTest::mouseMove(rahmen, mitte + QPoint(37, 23));
            QTest::mouseRelease(rahmen, Qt::LeftButton, Qt::NoModifier, mitte + QPoint(37, 23));
            QCOMPARE(grid->pos(), design.topLeft() + QPoint(37, 23));
            // The press point is 2 px inside the frame's bottom-right corner so that it hits the
            // resize handle and not the frame's edge.
            const QPoint ecke = rahmen->rect().bottomRight() - QPoint(2, 2);
            QTest::mousePress(rahmen, Qt::LeftButton, Qt::NoModifier, ecke);
            QTest::mouseMove(rahmen, ecke + QPoint(20, 15));
            QTest::mouseRelease(rahmen, Qt::LeftButton, Qt::NoModifier, ecke + QPoint(20, 15));
            QCOMPARE(grid->size(), design.size() + QSize(20, 15));
            QCOMPARE(rahmen->geometry(), grid->geometry());
            // The captions follow the grid.
            QCOMPARE(grid->titelLabel()->pos() - grid->pos(), titelAbstand);
            verschoben = grid->geometry();

            // The designer is switched off before saving; its frames must be gone afterwards.
            layout->dialogAnpassen(false);
            QCOMPARE(layout->designer().rahmen(grid), nullptr);
            QVERIFY(layout->speichern());
            // The test expects the window title to be reset to this text after saving.
            QCOMPARE(f->windowTitle(), QStringLiteral("Strukturgütekartierung * "));
            const IniFile ini(layout->designerDatei());
            // The grid for data set 110 is stored under the key prefix DBGrid_DS110.
            QCOMPARE(ini.readInteger(kSektion, QStringLiteral("DBGrid_DS110.Left"), -1), verschoben.x());
            QCOMPARE(ini.readInteger(kSektion, QStringLiteral("DBGrid_DS110.Height"), -1), verschoben.height());
        }
        auto f = fenster();
        QString status = QStringLiteral("-");
        auto layout = verdrahten(f.get(), &status);
        // The second window is wired before it is shown and must report no problem with the file
        // written by the first.
        QCOMPARE(status, QString());
        f->show();
        WertGrid *grid = f->grids().at(110);
        tabZeigen(f.get(), grid);
        QCOMPARE(grid->geometry(), verschoben);
        QCOMPARE(grid->titelLabel()->pos() - grid->pos(), titelAbstand);
    }

    // A geometry far outside the window is corrected. The negative x -50 becomes 0, y 1500 stays,
    // and the parent's minimum height grows to at least 1500 + 100 = 1600.
    void gridMovedFarOutStaysReachable()
    {
        auto f = fenster();
        auto layout = verdrahten(f.get());
        WertGrid *grid = f->grids().at(120);
        layout->designer().geometrieSetzen(grid, QRect(-50, 1500, 200, 100));
        QCOMPARE(grid->pos(), QPoint(0, 1500));
        // Its parent grows so that the scroll area reaches it.
        QVERIFY(grid->parentWidget()->minimumHeight() >= 1600);
    }

    void contextMenuOffersTheThreeCommands()
    {
        auto f = fenster();
        auto layout = verdrahten(f.get());
        WertGrid *grid = f->grids().at(130);
        // kontextMenue() hands the menu to the caller, and unique_ptr deletes it at the end of the
        // test.
        std::unique_ptr<QMenu> menue(layout->designer().kontextMenue(grid, nullptr));
        QStringList texte;
        for (QAction *a : menue->actions())
            texte << a->text();
        // The commands must come in this order, because the triggers below address them by index.
        QCOMPARE(texte, QStringList({"Align to Grid", "Bring To Front", "Send To Back"}));
        // "Send To Back" must make the grid the first control of its parent.
        menue->actions().at(2)->trigger();
        QCOMPARE(LayoutDesigner::alleControls(grid->parentWidget()).value(0), static_cast<QWidget *>(grid));
        // "Bring To Front" must make the grid the last child, i.e. the topmost in stacking order.
        menue->actions().at(1)->trigger();
        const QList<QObject *> geschwister = grid->parentWidget()->children();
        QCOMPARE(geschwister.last(), static_cast<QObject *>(grid));
    }

    // Switching the designer on puts a frame on grid 610. Switching it off removes the frame and
    // resets the window title, even after the title was changed to "anders".
    void dialogAnpassenTwiceLeavesDesignerOff()
    {
        auto f = fenster();
        auto layout = verdrahten(f.get());
        f->setWindowTitle(QStringLiteral("anders"));
        layout->dialogAnpassen(true);
        QVERIFY(layout->designer().aktiv());
        QVERIFY(layout->designer().rahmen(f->grids().at(610)));
        layout->dialogAnpassen(false);
        QVERIFY(!layout->designer().aktiv());
        QCOMPARE(layout->designer().rahmen(f->grids().at(610)), nullptr);
        QCOMPARE(f->windowTitle(), QStringLiteral("Strukturgütekartierung * "));
    }

    // meldung says whether a status text is expected. Bytes with no section header produce no
    // status. A proper section with bad values does.
    void damagedIniStillStartsUsable_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<bool>("meldung");
        // The header uses CRLF line ends, like the other ini content in these tests.
        const QByteArray kopf = "[ravoGsgkMainForm]\r\n";
        QByteArray muell;
        for (int i = 0; i < 4096; ++i)
            muell.append(char((i * 131 + 7) % 256));
        QTest::newRow("garbage bytes") << muell << false;
        QTest::newRow("garbage after section")
            << kopf + "DBGrid_DS110.Left=\x01\xff\r\n" + muell.left(300) << true;
        QTest::newRow("huge numbers")
            << kopf + "DBGrid_DS110.Left=99999999999\r\nDBGrid_DS110.Width=2147483647\r\nDBGrid_DS110.Height=50000\r\n"
                      "DBGrid_DS110.TabOrder=99999999999999\r\n"
            << true;
        QTest::newRow("negative sizes") << kopf + "DBGrid_DS110.Width=-300\r\nDBGrid_DS110.Height=0\r\n" << true;
        QTest::newRow("negative position") << kopf + "DBGrid_DS110.Left=-300\r\nDBGrid_DS110.Top=-1\r\n" << true;
        QTest::newRow("text values") << kopf + "DBGrid_DS110.Left=links\r\nDBGrid_DS110.Align=fuellend\r\n" << true;
    }

    // Writes the damaged designer file before the window exists, so the file is read during
    // verdrahten().
    void damagedIniStillStartsUsable()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(bool, meldung);
        QDir().mkpath(BenutzerLayout::einstellungsVerzeichnis());
        // The file name is joined to the folder path without a separator, so the folder path is
        // expected to end in one.
        dateiSchreiben(BenutzerLayout::einstellungsVerzeichnis() + QStringLiteral("strgdlg.ini"), inhalt);
        auto f = fenster();
        const QRect design = f->grids().at(110)->geometry();
        QString status;
        auto layout = verdrahten(f.get(), &status);
        QCOMPARE(!status.isEmpty(), meldung);
        // The window said it in its last status panel, the others stay in view.
        const QList<QLabel *> panels = StatusBar1(*f)->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        // The message must name the file in the status bar's last panel and must not be shown as a
        // temporary status bar message.
        QCOMPARE(panels.last()->text().contains(QLatin1String("strgdlg.ini")), meldung);
        QVERIFY(StatusBar1(*f)->currentMessage().isEmpty());
        const QRect g = f->grids().at(110)->geometry();
        // Whatever the file says, grid 110 must land within 0..4000 on both axes.
        QVERIFY2(g.x() >= 0 && g.y() >= 0 && g.x() <= 4000 && g.y() <= 4000, qPrintable(QStringLiteral("%1,%2").arg(g.x()).arg(g.y())));
        // No usable size in the file: the design size stays.
        QCOMPARE(g.size(), design.size());
        // A damaged file must not leave the window disabled.
        QVERIFY(f->isEnabled());
    }

    // Small laptop screens: the window, less a title bar, takes the whole
    // screen and keeps "speichern" and the status bar inside; nothing forces
    // it larger, whichever tab is shown.
    void windowFitsSmallScreens_data()
    {
        QTest::addColumn<QSize>("bildschirm");
        QTest::newRow("1280×800") << QSize(1280, 800);
        QTest::newRow("1366×768") << QSize(1366, 768);
    }
    void windowFitsSmallScreens()
    {
        QFETCH(QSize, bildschirm);
        // The screen height minus 32 for the title bar; 1280×800 gives a window of 1280×768.
        const QSize fensterGroesse(bildschirm.width(), bildschirm.height() - 32);
        auto f = fenster();
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        // The window is resized only after it is exposed, so the size the window manager gives it
        // on show cannot override the test size.
        f->resize(fensterGroesse);
        for (int i = 0; i < PageControl1(*f)->count(); ++i) {
            PageControl1(*f)->setCurrentIndex(i);
            // Lets the layouts settle after a tab switch before sizes are read.
            QCoreApplication::processEvents();
            QCOMPARE(f->size(), fensterGroesse);
            QVERIFY2(f->minimumSizeHint().height() <= fensterGroesse.height(),
                     qPrintable(QString::number(f->minimumSizeHint().height())));
            for (QWidget *w : {static_cast<QWidget *>(btnSpeichern(*f)), static_cast<QWidget *>(StatusBar1(*f))}) {
                // Maps the widget's top-left corner into window coordinates so its rectangle can
                // be checked against the window's rect.
                const QRect r(w->mapTo(f.get(), QPoint(0, 0)), w->size());
                QVERIFY2(f->rect().contains(r), qPrintable(PageControl1(*f)->tabText(i)));
                QVERIFY(w->isVisible());
            }
        }
        // With FLUV_SCREENSHOT_DIR set: the picture of the window on "Abschnitte".
        if (const QString dir = qEnvironmentVariable("FLUV_SCREENSHOT_DIR"); !dir.isEmpty()) {
            // The screenshot shows the first top-level tab with the second page of PageControl2.
            PageControl1(*f)->setCurrentIndex(0);
            PageControl2(*f)->setCurrentIndex(1);
            QCoreApplication::processEvents();
            QVERIFY(f->grab().save(QDir(dir).filePath(
                QStringLiteral("0-abschnitte-%1x%2.png").arg(bildschirm.width()).arg(bildschirm.height()))));
        }
    }

    // On a large screen the window's own size leaves the water-body list more
    // than a few rows next to the section tabs below it.
    void waterBodyListKeepsItsRows()
    {
        auto f = fenster();
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        f->resize(1180, 860);
        PageControl1(*f)->setCurrentIndex(0);
        QCoreApplication::processEvents();
        const int zeile = DBGridGewaesser(*f)->verticalHeader()->defaultSectionSize();
        QVERIFY2(DBGridGewaesser(*f)->viewport()->height() >= 6 * zeile,
                 qPrintable(QStringLiteral("%1 px for rows of %2 px").arg(DBGridGewaesser(*f)->viewport()->height()).arg(zeile)));
    }

    // The first two panes of SplitterGewaesser are split a quarter to three quarters. A total of
    // 800 px becomes 200 and 600. The next start must restore exactly these sizes.
    void splitterPositionReturnsAtNextStart()
    {
        QList<int> gespeichert;
        {
            auto f = fenster();
            f->show();
            auto layout = verdrahten(f.get());
            auto *splitter = f->findChild<QSplitter *>(QStringLiteral("SplitterGewaesser"));
            QVERIFY(splitter);
            const int gesamt = splitter->sizes().value(0) + splitter->sizes().value(1);
            splitter->setSizes({gesamt / 4, gesamt - gesamt / 4});
            // The sizes are read back after setSizes, so the comparison uses what the splitter
            // actually took.
            gespeichert = splitter->sizes();
            QVERIFY(layout->speichern());
        }
        auto f = fenster();
        auto layout = verdrahten(f.get());
        f->show();
        auto *splitter = f->findChild<QSplitter *>(QStringLiteral("SplitterGewaesser"));
        QCOMPARE(splitter->sizes(), gespeichert);
    }

    // Each list grid is moved once and is checked once as the untouched one. The pairs run in a
    // cycle through all four grids.
    void listGridMovedReturnsAtNextStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unbewegt"); // a list grid left where the window put it
        QTest::newRow("water bodies") << "DBGridGewaesser" << "DBGridUebersicht";
        QTest::newRow("overview") << "DBGridUebersicht" << "DBGridAbschnitte";
        QTest::newRow("sections") << "DBGridAbschnitte" << "FotoGrid";
        QTest::newRow("photos") << "FotoGrid" << "DBGridGewaesser";
    }

    // In the first session a list grid, which by design fills its place, is shrunk by (60,40) at
    // the bottom-right handle and then moved by (30,20). This leaves it at (30, 20, width−60,
    // height−40) of its place.
    void listGridMovedReturnsAtNextStart()
    {
        QFETCH(QString, name);
        QFETCH(QString, unbewegt);
        QRect verschoben;
        {
            auto f = fenster();
            f->resize(1100, 800);
            f->show();
            auto layout = verdrahten(f.get());
            QTableView *grid = listenGrid(f.get(), name);
            QVERIFY(grid);
            sichtbarMachen(grid);
            QVERIFY(QTest::qWaitForWindowExposed(f.get()));
            // By design the list fills its place.
            QCOMPARE(grid->geometry(), grid->parentWidget()->rect());

            layout->dialogAnpassen(true);
            QWidget *rahmen = layout->designer().rahmen(grid);
            QVERIFY(rahmen);
            const QPoint ecke = rahmen->rect().bottomRight() - QPoint(2, 2);
            QTest::mousePress(rahmen, Qt::LeftButton, Qt::NoModifier, ecke);
            QTest::mouseMove(rahmen, ecke - QPoint(60, 40));
            QTest::mouseRelease(rahmen, Qt::LeftButton, Qt::NoModifier, ecke - QPoint(60, 40));
            // The centre is taken after the resize, so the press hits the body of the now smaller
            // frame.
            const QPoint mitte = rahmen->rect().center();
            QTest::mousePress(rahmen, Qt::LeftButton, Qt::NoModifier, mitte);
            QTest::mouseMove(rahmen, mitte + QPoint(30, 20));
            QTest::mouseRelease(rahmen, Qt::LeftButton, Qt::NoModifier, mitte + QPoint(30, 20));
            const QSize platz = grid->parentWidget()->size();
            QCOMPARE(grid->geometry(), QRect(30, 20, platz.width() - 60, platz.height() - 40));
            verschoben = grid->geometry();
            layout->dialogAnpassen(false);
            QVERIFY(layout->speichern());
            const IniFile ini(layout->designerDatei());
            // The moved grid must be stored with no alignment, while an untouched grid stays
            // stored as filling its place.
            QCOMPARE(ini.readInteger(kSektion, name + QStringLiteral(".Align"), -1), int(LayoutDesigner::KeineAusrichtung));
            QCOMPARE(ini.readInteger(kSektion, unbewegt + QStringLiteral(".Align"), -1), int(LayoutDesigner::Fuellend));
        }
        auto f = fenster();
        QString status = QStringLiteral("-");
        auto layout = verdrahten(f.get(), &status);
        QCOMPARE(status, QString());
        // The second window is larger, 1300×900, so a grid that still fills its place would change
        // size while the moved grid must not.
        f->resize(1300, 900);
        f->show();
        QTableView *grid = listenGrid(f.get(), name);
        sichtbarMachen(grid);
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        QCOMPARE(grid->geometry(), verschoben);
        // The one left alone still follows the window.
        QTableView *anderes = listenGrid(f.get(), unbewegt);
        sichtbarMachen(anderes);
        // QTRY_COMPARE waits, because the untouched grid reaches its larger place only after
        // layout events.
        QTRY_COMPARE(anderes->geometry(), anderes->parentWidget()->rect());
        QVERIFY(anderes->parentWidget()->width() > 300);
    }

    // A geometry far out and far too wide is corrected inside the grid's place. The rectangle must
    // be contained, the height 40 kept, the right edge on the place's right edge, and the window
    // size unchanged.
    void listGridDraggedOutStaysInItsPlace()
    {
        auto f = fenster();
        f->resize(1000, 700);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        const QSize fenstergroesse = f->size();
        auto layout = verdrahten(f.get());
        QTableView *grid = DBGridGewaesser(*f);
        const QRect platz = grid->parentWidget()->rect();
        layout->designer().geometrieSetzen(grid, QRect(3000, 2000, 5000, 40));
        QVERIFY(platz.contains(grid->geometry()));
        QCOMPARE(grid->height(), 40);
        QCOMPARE(grid->geometry().right(), platz.right());
        QCOMPARE(f->size(), fenstergroesse);
    }

    // Expected geometry for each Align value in a 300×200 parent with a stored (7,9) 40×30
    // control. Bottom gives y = 200 − 30 = 170, and right gives x = 300 − 40 = 260.
    void alignedControlFollowsItsParent_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<QRect>("erwartet"); // in a 300 x 200 parent, stored size 40 x 30
        QTest::newRow("none") << 0 << QRect(7, 9, 40, 30);
        QTest::newRow("top") << 1 << QRect(0, 0, 300, 30);
        QTest::newRow("bottom") << 2 << QRect(0, 170, 300, 30);
        QTest::newRow("left") << 3 << QRect(0, 0, 40, 200);
        QTest::newRow("right") << 4 << QRect(260, 0, 40, 200);
        QTest::newRow("client") << 5 << QRect(0, 0, 300, 200);
        // Custom belongs to controls in layouts: the control keeps the window's alignment.
        QTest::newRow("custom") << 6 << QRect(0, 0, 300, 200);
    }

    // The ini is written directly, so laden() reads hand-made values. The list is wrapped by
    // AusrichtungsFlaeche, and the wrapper sits in the form's Qt layout.
    void alignedControlFollowsItsParent()
    {
        QFETCH(int, align);
        QFETCH(QRect, erwartet);
        const QString datei = QDir(BenutzerLayout::einstellungsVerzeichnis()).filePath(QStringLiteral("klein.ini"));
        QDir().mkpath(BenutzerLayout::einstellungsVerzeichnis());
        dateiSchreiben(datei, QStringLiteral("[%1]\r\nliste.Align=%2\r\nliste.Left=7\r\nliste.Top=9\r\n"
                                             "liste.Width=40\r\nliste.Height=30\r\n")
                                  .arg(kSektion)
                                  .arg(align)
                                  .toLatin1());
        QWidget form;
        form.setObjectName(kSektion);
        auto *box = new QVBoxLayout(&form);
        auto *liste = new QTableView;
        liste->setObjectName(QStringLiteral("liste"));
        auto *flaeche = AusrichtungsFlaeche::umschliessen(liste, &form);
        box->addWidget(flaeche);
        LayoutDesigner designer(&form);
        designer.setIniDatei(datei);
        designer.setEditierbar({liste});
        QCOMPARE(designer.laden(), QString());
        // Two resizes before ausrichten() check that the placement follows the final parent size
        // and not the first one.
        flaeche->resize(150, 100);
        flaeche->resize(300, 200);
        flaeche->ausrichten();
        QCOMPARE(liste->geometry(), erwartet);
        // A stored 6 (custom) must read back as 5, the window's own filling alignment.
        QCOMPARE(LayoutDesigner::ausrichtung(liste), align == 6 ? 5 : align);
    }

    // In the design layout every section-grid column is at least as wide as its header's size
    // hint, so the titles fit.
    void sectionGridTitlesFitUnlessTheUserSetWidths()
    {
        {
            auto f = fenster();
            QHeaderView *kopf = DBGridAbschnitte(*f)->horizontalHeader();
            const int mw = spalte(DBGridAbschnitte(*f), QStringLiteral("MITTELWERTLINKS"));
            QVERIFY(mw >= 0);
            for (int c = 0; c < DBGridAbschnitte(*f)->model()->columnCount(); ++c)
                QVERIFY2(kopf->sectionSize(c) >= kopf->sectionSizeHint(c), qPrintable(QString::number(c)));
            // A narrower width of the user's own survives the next start.
            auto layout = verdrahten(f.get());
            DBGridAbschnitte(*f)->setColumnWidth(mw, 40);
            QVERIFY(layout->speichern());
        }
        // This window is not wired, yet the test expects the saved width of 40 at construction.
        // The window itself is expected to apply the column file of the section grid.
        auto f = fenster();
        QCOMPARE(DBGridAbschnitte(*f)->columnWidth(spalte(DBGridAbschnitte(*f), QStringLiteral("MITTELWERTLINKS"))), 40);
    }

    // The first session hides VONSTATION, moves LAENGE to the first visual position and widens
    // GEWNAME to 133. The next start must show all three, while GEWNR keeps the design width and
    // BISSTATION stays visible.
    void waterBodyColumnsSurviveRestartAndReload()
    {
        {
            auto f = fenster();
            auto layout = verdrahten(f.get());
            QTableView *g = DBGridGewaesser(*f);
            QHeaderView *kopf = g->horizontalHeader();
            g->setColumnHidden(spalte(g, QStringLiteral("VONSTATION")), true);
            kopf->moveSection(kopf->visualIndex(spalte(g, QStringLiteral("LAENGE"))), 0);
            g->setColumnWidth(spalte(g, QStringLiteral("GEWNAME")), 133);
            QVERIFY(layout->speichern());
        }
        auto f = fenster();
        QTableView *g = DBGridGewaesser(*f);
        // The design width of GEWNR is read before verdrahten(), so pruefen can check that
        // applying the file leaves untouched columns alone.
        const int designBreite = g->columnWidth(spalte(g, QStringLiteral("GEWNR")));
        auto layout = verdrahten(f.get());
        auto pruefen = [&] {
            QHeaderView *kopf = g->horizontalHeader();
            QVERIFY(g->isColumnHidden(spalte(g, QStringLiteral("VONSTATION"))));
            QCOMPARE(SpaltenLayout::feldName(g, kopf->logicalIndex(0)), QStringLiteral("LAENGE"));
            QCOMPARE(g->columnWidth(spalte(g, QStringLiteral("GEWNAME"))), 133);
            QCOMPARE(g->columnWidth(spalte(g, QStringLiteral("GEWNR"))), designBreite);
            QVERIFY(!g->isColumnHidden(spalte(g, QStringLiteral("BISSTATION"))));
        };
        pruefen();
        // A reopened list with the window's own column defaults, then the user's set.
        f->GewaesserNeuLaden();
        // GewaesserNeuLaden() brings back the window's column defaults, and spaltenAnwenden() must
        // put the user's settings back on top.
        layout->spaltenAnwenden();
        pruefen();
        // A change of this session also outlives a reopen.
        g->setColumnHidden(spalte(g, QStringLiteral("BISSTATION")), true);
        f->GewaesserNeuLaden();
        layout->spaltenAnwenden();
        QVERIFY(g->isColumnHidden(spalte(g, QStringLiteral("BISSTATION"))));
    }

    void damagedColumnFileIsIgnored_data()
    {
        // gewnrBreite is the GEWNR width expected after loading. 225 is the width expected when
        // the file is ignored. -1 marks the all-hidden row, where the width is not checked.
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<int>("gewnrBreite");
        static const char muell[] = "\x00\xff\x13{[{ not json";
        // QByteArray(ptr, size) keeps every byte of the literal, even a zero byte. sizeof counts
        // the terminating zero, hence the minus one.
        QTest::newRow("garbage bytes") << QByteArray(muell, sizeof muell - 1) << 225;
        QTest::newRow("wrong shape") << QByteArray(R"({"spalten": 5})") << 225;
        QTest::newRow("negative width, bad flag")
            << QByteArray(R"({"spalten":[{"feld":"GEWNR","breite":-40,"sichtbar":"ja"},{"feld":"GEWNAME","breite":99}]})")
            << 225;
        QTest::newRow("huge width") << QByteArray(R"({"spalten":[{"feld":"GEWNR","breite":1e12}]})") << 225;
        QTest::newRow("every column hidden")
            << QByteArray(R"({"spalten":[{"feld":"GEWNR","sichtbar":false},{"feld":"GEWNAME","sichtbar":false},)"
                          R"({"feld":"VONSTATION","sichtbar":false},{"feld":"BISSTATION","sichtbar":false},)"
                          R"({"feld":"LAENGE","sichtbar":false}]})")
            << -1;
    }

    // A damaged column file must be named in the status text, except the well-formed all-hidden
    // one, and must not change GEWNR's width.
    void damagedColumnFileIsIgnored()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(int, gewnrBreite);
        QDir().mkpath(BenutzerLayout::einstellungsVerzeichnis());
        dateiSchreiben(BenutzerLayout::einstellungsVerzeichnis() + QStringLiteral("gewgrid.ixi"), inhalt);
        auto f = fenster();
        QString status;
        auto layout = verdrahten(f.get(), &status);
        QTableView *g = DBGridGewaesser(*f);
        const bool allesVersteckt = gewnrBreite < 0;
        QCOMPARE(status.contains(QLatin1String("gewgrid.ixi")), !allesVersteckt);
        if (!allesVersteckt)
            QCOMPARE(g->columnWidth(spalte(g, QStringLiteral("GEWNR"))), gewnrBreite);
        // The grid always keeps a visible column.
        QVERIFY(g->horizontalHeader()->hiddenSectionCount() < g->model()->columnCount());
    }

    // The first session moves grid 110 by (60,40), hides GEWNAME and saves. It then discards with
    // only the designer box ticked. The next start must show the design geometry but still apply
    // the column file.
    void verwerfenRestoresDesignLayoutAtNextStart()
    {
        QRect design;
        {
            auto f = fenster();
            auto layout = verdrahten(f.get());
            WertGrid *grid = f->grids().at(110);
            design = grid->geometry();
            layout->designer().geometrieSetzen(grid, design.translated(60, 40));
            DBGridGewaesser(*f)->setColumnHidden(spalte(DBGridGewaesser(*f), QStringLiteral("GEWNAME")), true);
            QVERIFY(layout->speichern());

            // The scripted service records messages instead of showing them; ScopedMessageService
            // installs it for this block only.
            ScriptedMessageService meldungen;
            ScopedMessageService installiert(&meldungen);
            // Queued before verwerfen(), because verwerfen() runs the delete dialog modally.
            loeschDialogBeantworten(true, false, false, true);
            layout->verwerfen();
            QCOMPARE(meldungen.shownTexts(), QStringList({"Benutzerdefinierte Einstellungen wurden entfernt."}));
            QCOMPARE(meldungen.shown().front().request.kind, MsgKind::Informationen);
            QCOMPARE(meldungen.shown().front().request.helpContext, 101);
            // The window keeps its present layout.
            QCOMPARE(grid->geometry(), design.translated(60, 40));
            // Only the ticked designer file is deleted; the column file stays.
            QVERIFY(!QFile::exists(layout->designerDatei()));
            QVERIFY(QFile::exists(layout->gewGridDatei()));
        }
        auto f = fenster();
        auto layout = verdrahten(f.get());
        QCOMPARE(f->grids().at(110)->geometry(), design);
        // The unticked column file still applies.
        QVERIFY(DBGridGewaesser(*f)->isColumnHidden(spalte(DBGridGewaesser(*f), QStringLiteral("GEWNAME"))));
    }

    // A message is expected whenever something is ticked and löschen is pressed, even when no file
    // was saved. Nothing ticked or a cancel must show no message.
    void verwerfenAnswers_data()
    {
        QTest::addColumn<bool>("loeschen");
        QTest::addColumn<bool>("angekreuzt");
        QTest::addColumn<bool>("meldung");
        QTest::newRow("all ticked, nothing saved") << true << true << true;
        QTest::newRow("nothing ticked") << true << false << false;
        QTest::newRow("cancelled") << false << true << false;
    }

    void verwerfenAnswers()
    {
        QFETCH(bool, loeschen);
        QFETCH(bool, angekreuzt);
        QFETCH(bool, meldung);
        auto f = fenster();
        // No speichern() here, so after init() no settings file exists when the dialog is
        // answered.
        auto layout = verdrahten(f.get());
        ScriptedMessageService meldungen;
        ScopedMessageService installiert(&meldungen);
        loeschDialogBeantworten(angekreuzt, angekreuzt, angekreuzt, loeschen);
        layout->verwerfen();
        QCOMPARE(meldungen.shownTexts().contains(QStringLiteral("Benutzerdefinierte Einstellungen wurden entfernt.")), meldung);
    }

    // All four rows expect the dialog to be rejected, including Return while löschen has focus.
    void deleteDialogCancelsOnEnterAndEscape_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<bool>("fokusAufLoeschen");
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << false;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
        QTest::newRow("Enter, focus on löschen") << int(Qt::Key_Return) << true;
    }

    void deleteDialogCancelsOnEnterAndEscape()
    {
        QFETCH(int, taste);
        QFETCH(bool, fokusAufLoeschen);
        // Built directly and not through verwerfen(), so keys can be sent to a shown, non-modal
        // dialog.
        TVoreinstellungDeleteForm d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Einstellungen löschen"));
        QCOMPARE(d.chkBxDesigner->text(), QStringLiteral("Einstellungen Designer"));
        QCOMPARE(d.chkBxGewaesser->text(), QStringLiteral("Gewässerübersicht"));
        QCOMPARE(d.chkBxAbschnitte->text(), QStringLiteral("Anzeige der Abschnitte"));
        // All boxes start unticked.
        QVERIFY(!d.chkBxDesigner->isChecked() && !d.chkBxGewaesser->isChecked() && !d.chkBxAbschnitte->isChecked());
        QCOMPARE(d.property("helpContext").toInt(), 101);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.chkBxDesigner->setChecked(true);
        (fokusAufLoeschen ? static_cast<QWidget *>(d.btnLoeschen) : d.chkBxDesigner)->setFocus();
        // The key goes to the focused widget, or to the dialog when no widget has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key(taste));
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.isVisible());
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
