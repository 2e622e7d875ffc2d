// Times `fluvdb uebernehmen`'s work (every row of every table into a new
// database, texts decoded, keys, rights, catalogue comparison) against
// listing every section of every version of the same database through
// strgHoleAbschnitte.
//
//   bench_uebernahme [sections | database file]
//
// A number takes the state database of bench_state in that size
// ($FLUV_BENCH_DIR/zustand-<sections>.fdb, built on first use with the same
// shape; 270000 by default).
#include "bench/support/benchsupport.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/session/sitzung.h"
#include "core/store/pruefabfragen.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/uebernahme.h"
#include "core/store/zustandsdaten.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

using Bench::ms;

// An argument that parses as an integer is a size; any other argument is a file path; without one,
// the size is 270000. A missing size database is generated with bench_state's shape formula: 9000
// gives 100 water bodies and a longest of 900 sections. The baseline lists every water body once
// for histKey -1 and once for each distinct HISTKEY, with clock and processor time. The take-over
// into uebernahme-ziel.fdb is then timed the same way; it prints per-table row counts and ratios
// to the baseline. The target is deleted before and after.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QString pfad;
    if (argc > 2) {
        std::printf("usage: bench_uebernahme [sections | database file]\n");
        return 2;
    }
    bool zahl = false;
    const int abschnitte = argc == 2 ? QString::fromLocal8Bit(argv[1]).toInt(&zahl) : 270000;
    // "0" parses as a number and names zustand-0.fdb.
    if (argc == 2 && !zahl)
        pfad = QString::fromLocal8Bit(argv[1]);
    if (pfad.isEmpty()) {
        QDir().mkpath(Bench::directory());
        pfad = Bench::directory() + QStringLiteral("/zustand-%1.fdb").arg(abschnitte);
        if (!QFile::exists(pfad)) {
            ZustandsDaten::Umfang umfang;
            // As bench_state makes a smaller database of the same shape.
            umfang.abschnitte = abschnitte;
            umfang.gewaesser = std::max(2, abschnitte / 90);
            umfang.laengster = std::min(4000, std::max(1, abschnitte / 10));
            const QString neu = pfad + QStringLiteral(".neu");
            QFile::remove(neu);
            try {
                const ZustandsDaten::Ergebnis e = ZustandsDaten::erzeugen(
                    neu, TestDatabase::user(), TestDatabase::password(), umfang,
                    [](const QString &zeile) { std::printf("  %s\n", qPrintable(zeile)); });
                std::printf("generated in %.0f s\n", e.sekunden);
            } catch (const DbError &e) {
                std::fprintf(stderr, "%s\n", qPrintable(e.message()));
                return 1;
            }
            QFile::rename(neu, pfad);
        }
    }
    if (!QFile::exists(pfad)) {
        std::printf("no database %s\n", qPrintable(pfad));
        return 2;
    }
    try {
        std::vector<QByteArray> nummern;
        // -1 comes first, followed by each HISTKEY stored in GSKGEWPARTS.
        std::vector<int> versionen{-1};
        long abschnitte = 0;
        double liste = 0;
        double listeCpu = 0;
        {
            auto dm = TestDatabase::connected(pfad);
            Database &db = dm->datenbank();
            // The session owns the data module from here; strgHoleAbschnitte reads through it, and
            // db stays usable while the session holds it.
            sitzung().dataModule = std::move(dm);
            Bench::refreshIndexStatistics(db);
            const auto gewaesser = PruefAbfragen(db).gewaesser().wert();
            for (const auto &g : gewaesser)
                nummern.push_back(g.gewNr.toUtf8());
            SqlQuery q(db, QStringLiteral("SELECT DISTINCT HISTKEY FROM GSKGEWPARTS WHERE HISTKEY IS NOT NULL"));
            const DataSet r = q.open();
            for (int i = 0; i < r.recordCount(); ++i)
                versionen.push_back(r.value(i, 0).toInt());
            Bench::SectionListing listing;
            QElapsedTimer t;
            t.start();
            const double cpu = Bench::cpuMs();
            // Versions outer, water bodies inner: with 4 versions and 3000 water bodies, that is
            // 12000 calls.
            for (int histKey : versionen)
                for (const QByteArray &n : nummern)
                    listing.list(n, histKey);
            liste = ms(t);
            listeCpu = Bench::cpuMs() - cpu;
            abschnitte = listing.sections;
            // The session is closed before the take-over opens the same file.
            SitzungSchliessen();
        }
        std::printf("%zu water bodies, %zu versions, %ld sections listed in %.0f ms (load %s)\n", nummern.size(),
                    versionen.size(), abschnitte, liste, qPrintable(Bench::loadAverage()));

        const QString ziel = Bench::directory() + QStringLiteral("/uebernahme-ziel.fdb");
        QFile::remove(ziel);
        Uebernahme::Optionen o;
        o.benutzer = TestDatabase::user();
        o.passwort = TestDatabase::password();
        o.verwalter << QStringLiteral("Sysdba");
        Uebernahme u(o);
        QElapsedTimer t;
        double cpu = 0;
        // Each step with clock and processor time since the take-over began.
        u.setFortschritt([&](const QString &zeile) {
            // Counting lines (" von ") print only when they contain "0000 von": "120000 von
            // 270000" prints, "120001 von 270000" does not. All other lines print.
            if (!zeile.contains(QLatin1String(" von ")) || zeile.contains(QLatin1String("0000 von")))
                std::printf("  %7.1f s  cpu %7.1f s  %s\n", ms(t) / 1000, (Bench::cpuMs() - cpu) / 1000, qPrintable(zeile));
        });
        t.start();
        cpu = Bench::cpuMs();
        const Uebernahme::Ergebnis e = u.ausfuehren(pfad, ziel).wert();
        const double uebernahme = ms(t);
        const double uebernahmeCpu = Bench::cpuMs() - cpu;
        for (const Uebernahme::Tabelle &tab : e.tabellen)
            std::printf("  %-13s %lld -> %lld\n", qPrintable(tab.name), tab.quelle, tab.ziel);
        std::printf("listing every version (strgHoleAbschnitte) %8.0f ms  cpu %8.0f ms\n", liste, listeCpu);
        // Ratios of clock and processor time to the listing, against a target of 3.
        std::printf("take-over of the whole database            %8.0f ms  cpu %8.0f ms  ratio %.2f, cpu %.2f "
                    "(target <= 3; load %s)\n",
                    uebernahme, uebernahmeCpu, uebernahme / liste, uebernahmeCpu / listeCpu,
                    qPrintable(Bench::loadAverage()));
        QFile::remove(ziel);
        return 0;
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
