// Section change and window start of the workbench, on the demo database and
// on a generated water body of 2,000 sections. Prints medians in ms.
#include "bench/support/benchsupport.h"
#include "core/db/database.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/gsk_mainform.h"
#include "tests/support/testdatabase.h"
#include "tests/support/hauptfensterteile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>
#include <cstdio>

namespace {

QString datenbankBauen(const QString &pfad, int abschnitte)
{
    if (QFileInfo::exists(pfad))
        return pfad;
    Database db;
    TestDatabase::createWithCatalogue(db, pfad);
    db.detach();
    TRAVODB_DataModule dm;
    TestDatabase::connect(dm, pfad);
    if (abschnitte == 0) {
        if (const Ergebnis<void> r = DemoDaten::erzeugen(dm); !r)
            qFatal("%s", qPrintable(r.text()));
    } else {
        DemoDaten::gewaesserErzeugen(dm, {QStringLiteral("9000"), QStringLiteral("Langer Fluss"), abschnitte, 100}, 5);
    }
    return pfad;
}

void messen(const QString &name, const QString &pfad, int wechsel)
{
    TRAVODB_DataModule dm;
    TestDatabase::connect(dm, pfad);

    QElapsedTimer t;
    t.start();
    TravoGsgkMainForm form(dm, {});
    form.show();
    QApplication::processEvents();
    const double start = Bench::ms(t);

    // Pick the longest water body.
    QTableView *gew = DBGridGewaesser(form);
    int besteZeile = 0;
    int besteAnzahl = -1;
    for (int r = 0; r < gew->model()->rowCount(); ++r) {
        gew->setCurrentIndex(gew->model()->index(r, 0));
        const int n = DBGridAbschnitte(form)->model()->rowCount();
        if (n > besteAnzahl) {
            besteAnzahl = n;
            besteZeile = r;
        }
    }
    gew->setCurrentIndex(gew->model()->index(besteZeile, 0));
    QApplication::processEvents();

    std::vector<double> zeiten;
    QTableView *abschnitte = DBGridAbschnitte(form);
    const int n = abschnitte->model()->rowCount();
    for (int i = 0; i < wechsel; ++i) {
        const int ziel = (i * 37 + 1) % n;
        t.restart();
        abschnitte->setCurrentIndex(abschnitte->model()->index(ziel, 0));
        QApplication::processEvents();
        zeiten.push_back(Bench::ms(t));
    }
    std::printf("%-28s sections=%5d  window start %7.1f ms  section change median %6.2f ms  max %6.2f ms\n",
                qPrintable(name), n, start, Bench::median(zeiten), Bench::slowest(zeiten));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString dir = Bench::directory();
    QDir().mkpath(dir);
    std::printf("building databases in %s (cached)…\n", qPrintable(dir));
    std::fflush(stdout);
    const QString demo = datenbankBauen(dir + QStringLiteral("/demo.fdb"), 0);
    const QString gross = datenbankBauen(dir + QStringLiteral("/gross2000.fdb"), 2000);
    messen(QStringLiteral("demo database"), demo, 60);
    messen(QStringLiteral("2000-section water body"), gross, 60);
    return 0;
}
