// A state-sized database (by default 3,000 water bodies, 270,000 sections
// with values in all 33 lists, an archived earlier survey for a fifth, photos
// for a tenth), generated once and cached. Measures the workbench on it:
// opening, section change on the longest water body, scrolling the lists,
// a single save and what it reloads, recomputing a water body, and two
// sessions saving at the same time.
#include "bench/support/benchsupport.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/platform/messageservice.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/zustandsdaten.h"
#include "core/workbench/datasetmodel.h"
#include "core/workbench/gsk_mainform.h"
#include "core/workbench/wertgrid.h"
#include "tests/support/pausingdatamodule.h"
#include "tests/support/testdatabase.h"
#include "tests/support/hauptfensterteile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>

namespace {

// Runs a fixed sequence of timed scenarios against one cached database file: three cold opens,
// then a shown workbench for section change, scrolling and saving, optionally a full recompute,
// and finally two sessions saving at once. Each scenario connects its own data module and builds
// its own window. main fills kLangeGewNr from ZustandsDaten::langeGewNr before any scenario runs,
// and every scenario finds the longest water body by that number. Besides that value, the helpers
// share only kFenster.
QString kLangeGewNr;
// A surveyor's window on a full-HD screen.
const QSize kFenster(1600, 1000);

using Bench::median;
using Bench::ms;
using Bench::slowest;


// Scans the model's data set row by row and makes the first row whose column spalte equals wert
// current. It then processes events so that whatever the selection sets off, such as loading the
// chosen water body's sections, has run before the caller stops its timer. If no row matches, it
// only prints a note, and the current row stays as it was.
void zeileWaehlen(QTableView *grid, const QString &spalte, const QVariant &wert)
{
    // The grid's model must be a DataSetModel; the static_cast does not check this.
    auto *model = static_cast<DataSetModel *>(grid->model());
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->dataSet().value(r, spalte) == wert) {
            grid->setCurrentIndex(model->index(r, 0));
            QApplication::processEvents();
            return;
        }
    }
    std::printf("no row with %s = %s\n", qPrintable(spalte), qPrintable(wert.toString()));
}

// Moves the ticks of a point list, as a surveyor's change would.
void eintragAendern(TravoGsgkMainForm &form, int typ, int versatz)
{
    // typ indexes form.grids(); all callers pass 110.
    clAbschnWertFooList *liste = form.grids().at(typ)->liste();
    // First pass: every row with a WERT_M above zero gets a space key in that column, which undoes
    // the existing ticks.
    for (int r = 0; r < liste->zeilenAnzahl(); ++r)
        if (liste->zeile(r).WERT_M.value_or(0) > 0)
            liste->leertaste(r, clAbschnWertFooList::ColWertM);
    // Second pass: ticks the row at position versatz, counting from 0, among the rows with a
    // VORGABE above zero. With versatz 1, the first such row only counts versatz down to 0, and
    // the second row is ticked.
    for (int r = 0; r < liste->zeilenAnzahl(); ++r) {
        if (liste->zeile(r).VORGABE > 0 && versatz-- == 0) {
            liste->leertaste(r, clAbschnWertFooList::ColWertM);
            break;
        }
    }
}

// Three cold opens, each with a new data module and window. The connect time is read before the
// window exists, so the window's share is gesamt minus verbunden. The last figure is the total as
// a fraction of the 1000 ms target: 800 ms prints 0.80.
void oeffnenMessen(const QString &pfad)
{
    for (int lauf = 1; lauf <= 3; ++lauf) {
        QElapsedTimer t;
        t.start();
        TRAVODB_DataModule dm;
        TestDatabase::connect(dm, pfad);
        const double verbunden = ms(t);
        TravoGsgkMainForm form(dm, {});
        form.resize(kFenster);
        form.show();
        // Without this, the shown window's pending paint and load events would fall outside the
        // measured time.
        QApplication::processEvents();
        const double gesamt = ms(t);
        std::printf("open #%d: connect %.0f ms, window with first water body %s (%d sections) %.0f ms, total %.0f ms "
                    "(target <= 1000 ms: %.2f of it)\n",
                    lauf, verbunden, qPrintable(form.aktuelleGewNr()), DBGridAbschnitte(form)->model()->rowCount(),
                    gesamt - verbunden, gesamt, gesamt / 1000);
    }
}

// Makes a view visible in its tab pages, so that scrolling paints it.
void sichtbarMachen(QWidget *w)
{
    // Walks up from w. A tab page's parent is the QTabWidget's internal stack, so the tab widget
    // is found at the grandparent. indexOf returns -1 when p is not one of its pages, and then
    // nothing switches. Every enclosing tab is made current, innermost first.
    for (QWidget *p = w; p && p->parentWidget(); p = p->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(p->parentWidget()->parentWidget())) {
            const int i = tabs->indexOf(p);
            if (i >= 0)
                tabs->setCurrentIndex(i);
        }
    }
    QApplication::processEvents();
}

// Scrolls a view page by page from top to bottom, painting each page.
void scrollenMessen(const char *name, QTableView *view)
{
    // The tabs must show the view before scrolling, or repaint() would paint nothing that gets
    // timed.
    sichtbarMachen(view);
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(0);
    QApplication::processEvents();
    std::vector<double> schritte;
    QElapsedTimer gesamt;
    gesamt.start();
    // Steps one page at a time, and at least 1 if pageStep is 0. The last value is clamped to
    // maximum, and the loop stops once wert reaches it, so the bottom page is measured exactly
    // once. With maximum 250 and pageStep 100, the values are 0, 100, 200 and 250, which makes 4
    // pages.
    for (int wert = 0;; wert += std::max(1, bar->pageStep())) {
        QElapsedTimer t;
        t.start();
        bar->setValue(std::min(wert, bar->maximum()));
        // repaint() paints synchronously, so each step's time includes painting the new page.
        view->viewport()->repaint();
        QApplication::processEvents();
        schritte.push_back(ms(t));
        if (wert >= bar->maximum())
            break;
    }
    // Index of the slowest page. At least one step is always recorded, so the vector is never
    // empty; it is printed 1-based.
    const auto langsamste = std::max_element(schritte.begin(), schritte.end()) - schritte.begin();
    // "NOT VISIBLE" marks a run where the view stayed hidden, so its times include no painting.
    std::printf("scrolling %s (%d rows, %d per page%s): %zu pages in %.0f ms, page median %.2f ms, slowest %.2f ms (page %d)\n",
                name, view->model()->rowCount(), bar->pageStep(), view->isVisible() ? "" : ", NOT VISIBLE", schritte.size(),
                ms(gesamt), median(schritte), slowest(schritte), int(langsamste) + 1);
}

// Counts model resets and changed rows of the three lists around one action.
struct Neuladen
{
    // Connects to modelReset and dataChanged of the three grids' models for as long as the object
    // lives. A dataChanged over rows 4 to 6 adds 3 changed rows.
    explicit Neuladen(TravoGsgkMainForm &form)
    {
        const std::pair<const char *, QTableView *> views[] = {
            {"water bodies", DBGridGewaesser(form)}, {"sections", DBGridAbschnitte(form)}, {"overview", DBGridUebersicht(form)}};
        for (const auto &[name, view] : views) {
            // A std::list never moves its elements as more are pushed, so the pointer z held by
            // the lambdas stays valid.
            zaehler.push_back({name, 0, 0});
            Zaehler *z = &zaehler.back();
            verbindungen << QObject::connect(view->model(), &QAbstractItemModel::modelReset, [z] { ++z->resets; });
            verbindungen << QObject::connect(view->model(), &QAbstractItemModel::dataChanged,
                                             [z](const QModelIndex &a, const QModelIndex &b) { z->zeilen += b.row() - a.row() + 1; });
        }
    }
    // Disconnecting keeps the lambdas, which hold pointers into zaehler, from running after it is
    // gone.
    ~Neuladen()
    {
        for (const auto &c : verbindungen)
            QObject::disconnect(c);
    }
    QString text() const
    {
        QStringList teile;
        for (const Zaehler &z : zaehler)
            teile << QStringLiteral("%1: %2 reset(s), %3 row(s) changed").arg(QLatin1String(z.name)).arg(z.resets).arg(z.zeilen);
        return teile.join(QStringLiteral("; "));
    }
    struct Zaehler
    {
        const char *name;
        int resets;
        int zeilen;
    };
    // One counter per grid, in the order of views.
    std::list<Zaehler> zaehler;
    QList<QMetaObject::Connection> verbindungen;
};

// A surveyor's window on the database, shown, with scripted answers to its
// questions.
struct Arbeitsplatz
{
    // Member order matters. antworten is built before scope, which installs it. Members are
    // destroyed in reverse, so form goes before dm, the data module it was built from, and the
    // message service stays installed until both are gone.
    ScriptedMessageService antworten;
    ScopedMessageService scope{&antworten};
    TRAVODB_DataModule dm;
    std::unique_ptr<TravoGsgkMainForm> form;

    // dm is connected before the form is built on it.
    explicit Arbeitsplatz(const QString &pfad)
    {
        TestDatabase::connect(dm, pfad);
        form = std::make_unique<TravoGsgkMainForm>(dm, TravoGsgkMainForm::Optionen{});
        form->resize(kFenster);
        form->show();
        QApplication::processEvents();
    }
};

// Section change, scrolling and one save on the longest water body.
void arbeitsplatzMessen(const QString &pfad)
{
    Arbeitsplatz platz(pfad);
    ScriptedMessageService &antworten = platz.antworten;
    TravoGsgkMainForm &form = *platz.form;
    // The water-body list is scrolled before any water body is chosen, with the window just as it
    // opened.
    scrollenMessen("the water-body list", DBGridGewaesser(form));

    QElapsedTimer t;
    t.start();
    // This time includes the events processed by zeileWaehlen, and so the loading of the new water
    // body's sections.
    zeileWaehlen(DBGridGewaesser(form), QStringLiteral("GEWNR"), kLangeGewNr);
    QTableView *abschnitte = DBGridAbschnitte(form);
    const int n = abschnitte->model()->rowCount();
    std::printf("change to the %d-section water body: %.0f ms\n", n, ms(t));

    std::vector<double> zeiten;
    for (int i = 0; i < 100; ++i) {
        t.restart();
        // (i * 397 + 1) % n spreads the 100 picks over the whole list instead of stepping to
        // neighbours. With n = 4000, the rows are 1, 398, 795 and so on.
        abschnitte->setCurrentIndex(abschnitte->model()->index((i * 397 + 1) % n, 0));
        QApplication::processEvents();
        zeiten.push_back(ms(t));
    }
    std::printf("section change on the %d-section water body: median %.2f ms (target <= 30 ms: %.2f of it), slowest %.2f ms\n",
                n, median(zeiten), median(zeiten) / 30, slowest(zeiten));

    scrollenMessen("the overview", DBGridUebersicht(form));
    scrollenMessen("the section list", DBGridAbschnitte(form));

    std::vector<double> speichern;
    QString neugeladen;
    for (int i = 0; i < 5; ++i) {
        // Five saves on sections n/2, n/2+11, …, n/2+44, with tick offsets 1, 2, 1, 2, 1.
        abschnitte->setCurrentIndex(abschnitte->model()->index(n / 2 + i * 11, 0));
        QApplication::processEvents();
        eintragAendern(form, 110, 1 + i % 2);
        // Created after the section change and the edit, so it counts only what the save and its
        // processEvents reload.
        Neuladen zaehler(form);
        t.restart();
        const bool ok = form.btnSpeichernClick();
        QApplication::processEvents();
        speichern.push_back(ms(t));
        if (!ok)
            std::printf("  save %d NOT saved\n", i + 1);
        // Only the last save's reload counts are kept and printed.
        neugeladen = zaehler.text();
    }
    std::printf("one save of a section on the %d-section water body: median %.1f ms, slowest %.1f ms; reloads %s\n", n,
                median(speichern), slowest(speichern), qPrintable(neugeladen));
    for (const QString &text : antworten.shownTexts())
        std::printf("  message: %s\n", qPrintable(text));
}

// Runs on a fresh workbench after the longest water body is chosen. One Ja is queued before
// AlleAbschnitteNeuRechnen, and the time per section divides by at least 1, so zero saved sections
// cannot divide by zero.
void neuRechnenMessen(const QString &pfad)
{
    Arbeitsplatz platz(pfad);
    ScriptedMessageService &antworten = platz.antworten;
    TravoGsgkMainForm &form = *platz.form;
    QElapsedTimer t;
    t.start();
    zeileWaehlen(DBGridGewaesser(form), QStringLiteral("GEWNR"), kLangeGewNr);
    std::printf("change to the %d-section water body: %.0f ms\n", DBGridAbschnitte(form)->model()->rowCount(), ms(t));
    antworten.addAnswer(MsgButton::Ja);
    t.restart();
    const int gespeichert = form.bearbeitung().AlleAbschnitteNeuRechnen();
    std::printf("'alle Abschnitte neu rechnen und speichern': %d sections in %.1f s, %.1f ms per section\n",
                gespeichert, ms(t) / 1000, ms(t) / std::max(1, gespeichert));
    for (const QString &text : antworten.shownTexts().mid(1))
        std::printf("  message: %s\n", qPrintable(text));
}

// Two data modules on the same file, with the forms not shown. A's PausingDataModule calls
// zwischendurch during A's save, and B's whole save runs there. So B's time is measured inside A's
// save, and A's time includes B's. The two sessions tick different offsets, 1 and 2, on their own
// sections.
void gleichzeitigMessen(const QString &pfad, const QString &gewNrB, int zeileB, const char *fall)
{
    ScriptedMessageService antworten;
    ScopedMessageService scope(&antworten);
    PausingDataModule dmA;
    TRAVODB_DataModule dmB;
    TestDatabase::connect(dmA, pfad);
    TestDatabase::connect(dmB, pfad);
    TravoGsgkMainForm a(dmA, {});
    TravoGsgkMainForm b(dmB, {});
    zeileWaehlen(DBGridGewaesser(a), QStringLiteral("GEWNR"), kLangeGewNr);
    DBGridAbschnitte(a)->setCurrentIndex(DBGridAbschnitte(a)->model()->index(10, 0));
    zeileWaehlen(DBGridGewaesser(b), QStringLiteral("GEWNR"), gewNrB);
    DBGridAbschnitte(b)->setCurrentIndex(DBGridAbschnitte(b)->model()->index(zeileB, 0));
    eintragAendern(a, 110, 1);
    eintragAendern(b, 110, 2);
    bool bOk = false;
    double bZeit = 0;
    // The lambda captures b, bOk and bZeit by reference; all of them live until this function
    // returns, after A's save.
    dmA.zwischendurch = [&] {
        QElapsedTimer t;
        t.start();
        bOk = b.btnSpeichernClick();
        bZeit = ms(t);
    };
    QElapsedTimer t;
    t.start();
    const bool aOk = a.btnSpeichernClick();
    std::printf("two sessions, %s: B saved inside A's save in %.0f ms: %s; A (incl. B) %.0f ms: %s\n", fall, bZeit,
                bOk ? "saved" : "NOT saved", ms(t), aOk ? "saved" : "NOT saved");
    for (const QString &text : antworten.shownTexts())
        std::printf("  message: %s\n", qPrintable(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '))));
}


} // namespace

// Any positive number sets the size and its shape: 9000 gives 100 water bodies and a longest one
// of 900 sections, while 270000 gives 3000 and min(4000, 27000) = 4000. Zero, negative numbers and
// other text print the usage and exit with 2. A later number overrides an earlier one.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ZustandsDaten::Umfang umfang;
    bool neuRechnen = true;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QStringLiteral("--ohne-neurechnen")) {
            neuRechnen = false;
        } else if (arg.toInt() > 0) {
            // A smaller database for a quick look; the same shape.
            umfang.abschnitte = arg.toInt();
            umfang.gewaesser = std::max(2, umfang.abschnitte / 90);
            umfang.laengster = std::min(4000, std::max(1, umfang.abschnitte / 10));
        } else {
            std::printf("usage: bench_state [sections] [--ohne-neurechnen]\n");
            return 2;
        }
    }
    kLangeGewNr = ZustandsDaten::langeGewNr();
    const QString dir = Bench::directory();
    QDir().mkpath(dir);
    // The section count is part of the file name, so each size is cached in its own file.
    const QString pfad = dir + QStringLiteral("/zustand-%1.fdb").arg(umfang.abschnitte);
    try {
        if (!QFileInfo::exists(pfad)) {
            std::printf("building the state-sized database in %s …\n", qPrintable(pfad));
            std::fflush(stdout);
            // Built under ".neu" and renamed only after erzeugen returns, so an interrupted build
            // is never taken as the cached file. A leftover from such a build is removed first.
            const QString neu = pfad + QStringLiteral(".neu");
            QFile::remove(neu);
            const ZustandsDaten::Ergebnis e =
                ZustandsDaten::erzeugen(neu, TestDatabase::user(), TestDatabase::password(), umfang, [](const QString &zeile) {
                    std::printf("  %s\n", qPrintable(zeile));
                    std::fflush(stdout);
                });
            std::printf("generated in %.0f s\n", e.sekunden);
            QFile::rename(neu, pfad);
        }
        // Counted from the file on every run, so a cached and a freshly built database report the
        // same way.
        const ZustandsDaten::Ergebnis e = ZustandsDaten::zaehlen(pfad, TestDatabase::user(), TestDatabase::password());
        std::printf("database %s, %.0f MB: %d water bodies, %d sections, %d archived sections, %lld single values in %d "
                    "lists, %d objects\n",
                    qPrintable(pfad), QFileInfo(pfad).size() / 1e6, e.gewaesser, e.abschnitte, e.archivAbschnitte,
                    static_cast<long long>(e.werte), e.listen, e.objekte);
        oeffnenMessen(pfad);
        arbeitsplatzMessen(pfad);
        if (neuRechnen)
            neuRechnenMessen(pfad);
        // With a single water body, B also works on the longest one, on row 5.
        gleichzeitigMessen(pfad, e.gewaesser > 1 ? QStringLiteral("100000") : kLangeGewNr, 5, "other water body");
        gleichzeitigMessen(pfad, kLangeGewNr, 20, "same water body, other section");
    } catch (const DbError &e) {
        std::printf("database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
