// Lists every section of the state-sized database through the data export
// (strgHoleAbschnitte, water body by water body, as a GIS host does) and
// reports the time and the peak resident memory. Run bench_state first: it
// builds the database.
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "bench/support/benchsupport.h"
#include "core/session/sitzung.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

// Connects to the given file, or by default to the 270000-section state database, and reads the
// water-body list. It then hands the data module to the session, through which strgHoleAbschnitte
// reads, and lists each water body with the default histKey of -1. The werte[20] of each section
// is summed into a checksum printed with the result. getrusage's peak never falls, so "before" is
// the peak up to the listing. Exit codes: 2 for a missing file, 1 for a failed listing or database
// error, 3 above 300 MB, otherwise 0.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString dir = Bench::directory();
    const QString pfad = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir + QStringLiteral("/zustand-270000.fdb");
    if (!QFile::exists(pfad)) {
        std::printf("%s does not exist (bench_state builds it)\n", qPrintable(pfad));
        return 2;
    }
    try {
        auto dm = TestDatabase::connected(pfad);
        const Ergebnis<Tabelle> gelesen = dm->GewaesserListeLesen();
        if (!gelesen)
            throw DbError(gelesen.text());
        const Tabelle gewaesser = *gelesen;
        sitzung().dataModule = std::move(dm);
        const long vorher = Bench::peakResidentKb();
        double summe = 0;
        Bench::SectionListing listing;
        listing.eachSection = [&summe](const typGsgkAbschnittWerte &w) { summe += w.werte[20]; };
        QElapsedTimer t;
        t.start();
        for (int r = 0; r < gewaesser.recordCount(); ++r) {
            const QByteArray nr = gewaesser.value(r, QStringLiteral("GEWNR")).toString().toLatin1();
            // Any result other than 1 counts as a failure and stops the run.
            if (listing.list(nr) != 1) {
                std::printf("listing %s failed\n", nr.constData());
                return 1;
            }
        }
        const double sekunden = t.nsecsElapsed() / 1e9;
        std::printf("listed %ld sections of %d water bodies in %.1f s (%.3f ms a section); peak RSS %.0f MB "
                    "(%.0f MB before the listing; target <= 300 MB), checksum %.3f\n",
                    listing.sections, gewaesser.recordCount(), sekunden, sekunden * 1000 / std::max(1L, listing.sections),
                    Bench::peakResidentKb() / 1024.0, vorher / 1024.0, summe);
        SitzungSchliessen();
        return Bench::peakResidentKb() <= 300 * 1024 ? 0 : 3;
    } catch (const DbError &e) {
        std::printf("database error: %s\n", qPrintable(e.message()));
        return 1;
    }
}
