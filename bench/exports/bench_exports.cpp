// Times strgHoleAbschnitte on one water body with 10,000 sections against a
// single SELECT of the same GSKDATENSULG rows through the same database
// layer, and reports the peak resident memory of the listing.
//
//   bench_exports [database file]
//
// The database is generated on first use (several minutes) and kept; the
// default lies in the temporary directory.
#include "bench/support/benchsupport.h"
#include "core/assessment/abschnittauswertung.h"
#include "core/session/sitzung.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace {

const QString kGewNr = QStringLiteral("BENCH");
constexpr int kAbschnitte = 10000;

// The database is built under a ".part" name and renamed only at the end, so an interrupted
// generation leaves nothing at path, and the next run, which checks QFile::exists(path), generates
// it again.
void erzeugen(const QString &path)
{
    const QString tmp = path + QStringLiteral(".part");
    // Removes any partial file left by an earlier interrupted generation before the catalogue
    // database is created under that name.
    QFile::remove(tmp);
    std::printf("generating %d sections into %s ...\n", kAbschnitte, qPrintable(path));
    std::fflush(stdout);
    TRAVODB_DataModule dm;
    TestDatabase::createWithCatalogue(dm.datenbank(), tmp);
    dm.SqlVorbereiten();
    DemoDaten::Gewaesser g{kGewNr, QStringLiteral("Langer Bach"), kAbschnitte, 100};
    // The progress callback prints only when n is a multiple of 1,000, so a run over 10,000
    // sections gives about ten progress lines instead of one per section.
    DemoDaten::gewaesserErzeugen(dm, g, 7, -1, [](int n) {
        if (n % 1000 == 0) {
            std::printf("  %d\n", n);
            std::fflush(stdout);
        }
    });
    // The data module disconnects before the rename, so the file gets its final name only after
    // the data module has finished with it.
    dm.Disconnect();
    QFile::rename(tmp, path);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QDir::tempPath() + QStringLiteral("/fluv-bench-exports-10000.fdb");
    try {
        if (!QFile::exists(path))
            erzeugen(path);

        // TestDatabase::connected hands back an owner. modul is taken from the object before the
        // owner moves into the session. Moving the owning pointer does not move the object, so
        // modul stays usable until SitzungSchliessen.
        auto dm = TestDatabase::connected(path);
        TRAVODB_DataModule &modul = *dm;
        sitzung().dataModule = std::move(dm);

        const long rssVorher = Bench::statusKb("VmRSS:");
        // The result tells whether the peak counter could be reset. If it could not, the VmHWM
        // read later also covers start-up and generation, and the report says so.
        const bool zurueckgesetzt = Bench::resetPeakResident();
        double summe = 0;
        Bench::SectionListing listing;
        // The callback sums two value slots of every listed section. This gives the listing a
        // result that is used, and it is printed as the checksum at the end.
        listing.eachSection = [&summe](const typGsgkAbschnittWerte &w) { summe += w.werte[20] + w.werte[49]; };

        std::vector<double> export_ms;
        std::vector<double> select_ms;
        int zeilen = 0;
        // There are three rounds, and each times the plain SELECT first and the listing second.
        // The reports use the median of the three runs, so one slow run does not decide the ratio.
        for (int lauf = 0; lauf < 3; ++lauf) {
            QElapsedTimer t;
            {
                t.start();
                const std::vector<typGsgkSulgGelesen> rows = modul.SulgZeilenFuerGewaesser(kGewNr, -1).wert();
                select_ms.push_back(double(t.nsecsElapsed()) / 1e6);
                zeilen = int(rows.size());
            } // freed before the listing, so the peak is the listing's own

            // The section counter is reset each round, so the check below compares one run's count
            // with kAbschnitte and not a running total.
            listing.sections = 0;
            t.restart();
            const int r = listing.list(kGewNr.toLatin1());
            export_ms.push_back(double(t.nsecsElapsed()) / 1e6);
            // A run counts only if list returns 1 and exactly 10,000 sections were passed to the
            // callback. Otherwise the program stops with exit code 1 and prints no report.
            if (r != 1 || listing.sections != kAbschnitte) {
                std::fprintf(stderr, "listing failed: result %d, %ld sections\n", r, listing.sections);
                return 1;
            }
        }
        // Where the listing's time goes: the values converted for the lists,
        // and the evaluation alone on values already in memory.
        double laden_ms = 0;
        double auswerten_ms = 0;
        {
            QElapsedTimer t;
            t.start();
            const std::vector<typGsgkSulgGelesen> werte = modul.SulgZeilenFuerGewaesser(kGewNr, -1).wert();
            laden_ms = double(t.nsecsElapsed()) / 1e6;
            // The catalogues are loaded before the timer restarts, so auswerten_ms covers only the
            // per-section evaluation.
            AbschnittAuswertung auswertung(modul.AlleKatalogeLaden().wert());
            std::vector<typGsgkSulgGelesen> eigene;
            t.restart();
            // Rows with the same GEWPARTID are grouped only while they are adjacent. For example,
            // ids 5,5,5,8,8 give the ranges [0,3) and [3,5), which means two AbschnittLaden calls.
            for (size_t i = 0; i < werte.size();) {
                size_t ende = i;
                while (ende < werte.size() && werte[ende].GEWPARTID == werte[i].GEWPARTID)
                    ++ende;
                // eigene is reused for every section, so its capacity carries over and each group
                // only copies its rows.
                eigene.assign(werte.begin() + std::ptrdiff_t(i), werte.begin() + std::ptrdiff_t(ende));
                auswertung.AbschnittLaden(werte[i].GEWPARTID, eigene);
                i = ende;
            }
            auswerten_ms = double(t.nsecsElapsed()) / 1e6;
        }

        const double e = Bench::median(export_ms);
        const double s = Bench::median(select_ms);
        const long peak = Bench::statusKb("VmHWM:");
        std::printf("sections:                 %ld\n", listing.sections);
        std::printf("GSKDATENSULG rows:        %d\n", zeilen);
        std::printf("strgHoleAbschnitte:       %.1f ms (median of 3; runs %.1f / %.1f / %.1f)\n", e, export_ms[0],
                    export_ms[1], export_ms[2]);
        std::printf("single SELECT of values:  %.1f ms (median of 3; runs %.1f / %.1f / %.1f)\n", s, select_ms[0],
                    select_ms[1], select_ms[2]);
        std::printf("  of which values fetched and converted: %.1f ms, evaluation alone: %.1f ms (one run each)\n",
                    laden_ms, auswerten_ms);
        // The ratio is the listing median divided by the SELECT median. For example, 300 ms
        // against 240 ms gives 1.25, which meets the 1.5 target.
        std::printf("ratio:                    %.2f (target <= 1.5)\n", e / s);
        std::printf("RSS before the runs:      %.1f MB\n", double(rssVorher) / 1024.0);
        std::printf("peak RSS (VmHWM):         %.1f MB%s (target < 200 MB)\n", double(peak) / 1024.0,
                    zurueckgesetzt ? "" : " (peak not reset: includes start-up)");
        std::printf("checksum:                 %.6f\n", summe);
        SitzungSchliessen();
        // VmHWM is in kB, so 200 * 1024 is 200 MB. The exit code is 0 only when both targets hold
        // and 3 when either misses. Failures before this point return 1.
        return e / s <= 1.5 && peak < 200 * 1024 ? 0 : 3;
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "error: %s\n", ex.what());
        return 1;
    }
}
