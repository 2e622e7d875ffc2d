// Times the class statistics of all current sections (stored results, no
// staleness check) against the floor: listing the same sections' stored
// results with one SELECT. Also the statistics by groups and with a
// comparison, and the peak resident memory.
//
//   bench_statistik [sections] [database file]
//
// Without a file, a database of 90-section water bodies with stored results
// (the statistics read nothing else) and an archive of every fifth water body
// is generated in $FLUV_BENCH_DIR and kept; a given file (the state database
// of bench_state, zustand-270000.fdb) is used as it is.
#include "bench/support/benchsupport.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/pruefung/statistik.h"
#include "core/store/pruefabfragen.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <climits>
#include <cstdio>

namespace {

using Bench::median;
using Bench::ms;

// Generates or opens a database, then makes three runs. Each run times one SELECT over the current
// sections' stored results, which is the floor, against three Statistik computations: plain, by
// groups, and compared with kArchiv. The medians are printed as ratios to the floor. VmRSS is read
// before, and VmHWM is reset so that the peak printed at the end covers the runs. kJeGewaesser is
// the number of sections per generated water body. kArchiv is both the HISTKEY of the archived
// sections and the comparison key.
constexpr int kJeGewaesser = 90;
constexpr int kArchiv = 2000;

// Pads to five digits: 42 gives "S00042". Numbers up to 99999 therefore sort as text in numeric
// order.
QString nummer(int k) { return QStringLiteral("S%1").arg(k, 5, 10, QLatin1Char('0')); }

// Builds under ".part" and renames only at the end. There is one transaction per water body. Each
// water body gets 90 current 100 m sections from station 0 to 9000, with HISTKEY null. Water
// bodies 0, 5, 10 and so on also get 45 archived 200 m sections over the same stretch, with
// HISTKEY kArchiv.
void erzeugen(const QString &pfad, int gewaesser)
{
    const QString tmp = pfad + QStringLiteral(".part");
    QFile::remove(tmp);
    QElapsedTimer t;
    t.start();
    Database db;
    TestDatabase::createWithCatalogue(db, tmp);
    SqlQuery gew(db, QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION) "
                                    "VALUES (:NR, 'Messbach', 0, :BIS)"));
    SqlQuery neu(db, QStringLiteral("EXECUTE PROCEDURE P_GETGEWPARTGEN"));
    // :G appears twice, so GESAMT and MITTELWERT always get the same value.
    SqlQuery abschnitt(db, QStringLiteral(
        "INSERT INTO GSKGEWPARTS (ID, GEWNR, VONSTATION, BISSTATION, HISTKEY, GESAMT, MITTELWERT, HP1, HP2, HP3, HP4, HP5, "
        "HP6, SOHLEGESAMT, UFERGESAMT, LANDGESAMT) VALUES (:ID, :NR, :VON, :BIS, :HIST, :G, :G, :H1, :H2, :H3, :H4, :H5, "
        ":H6, :S, :U, :L)"));
    const QStringList namen{"G", "H1", "H2", "H3", "H4", "H5", "H6", "S", "U", "L"};
    // The fixed seed makes every generated database hold the same values.
    QRandomGenerator zufall(7);
    const auto schreiben = [&](const QString &nr, int von, int bis, const QVariant &hist) {
        // Each row's ID comes from a separate call of P_GETGEWPARTGEN.
        abschnitt.setParam(QStringLiteral("ID"), neu.executeProcedure().value(0, 0).toInt());
        abschnitt.setParam(QStringLiteral("NR"), nr);
        abschnitt.setParam(QStringLiteral("VON"), von);
        abschnitt.setParam(QStringLiteral("BIS"), bis);
        abschnitt.setParam(QStringLiteral("HIST"), hist);
        for (const QString &n : namen) {
            // One value in twenty missing.
            const int r = int(zufall.bounded(140));
            // r runs from 0 to 139. r < 7 is 7 in 140, or one in twenty, and gives null. Otherwise
            // 1.0 + (r-7)*6/133 maps r onto 1.0 up to just under 7.0: r = 7 gives 1.0, and r = 139
            // gives about 6.95.
            abschnitt.setParam(n, r < 7 ? QVariant() : QVariant(1.0 + (r - 7) * 6.0 / 133));
        }
        abschnitt.execute();
    };
    for (int k = 0; k < gewaesser; ++k) {
        ScopedTransaction tr(db);
        gew.setParam(QStringLiteral("NR"), nummer(k));
        gew.setParam(QStringLiteral("BIS"), kJeGewaesser * 100);
        gew.execute();
        for (int i = 0; i < kJeGewaesser; ++i)
            schreiben(nummer(k), i * 100, (i + 1) * 100, QVariant());
        if (k % 5 == 0)
            for (int i = 0; i < kJeGewaesser / 2; ++i)
                schreiben(nummer(k), i * 200, (i + 1) * 200, kArchiv);
        tr.commit();
    }
    db.detach();
    QFile::rename(tmp, pfad);
    std::printf("generated %d water bodies x %d sections in %.0f s\n", gewaesser, kJeGewaesser, ms(t) / 1000);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // zahl is true when there is no argument; otherwise toInt sets it. The size is at least 90.
    bool zahl = argc <= 1;
    const int abschnitte = argc > 1 ? std::max(kJeGewaesser, QString::fromLocal8Bit(argv[1]).toInt(&zahl)) : 270000;
    if (!zahl || argc > 3) {
        std::printf("usage: bench_statistik [sections] [database file]\n");
        return 2;
    }
    // Truncates to whole water bodies: 1000 gives 11, and the file statistik-990.fdb.
    const int gewaesser = abschnitte / kJeGewaesser;
    const QString pfad = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                  : QDir(Bench::directory()).filePath(QStringLiteral("statistik-%1.fdb").arg(gewaesser * kJeGewaesser));
    try {
        QDir().mkpath(Bench::directory());
        // A given path that does not exist is generated there as well.
        if (!QFile::exists(pfad))
            erzeugen(pfad, gewaesser);
        TRAVODB_DataModule dm;
        Database &db = dm.datenbank();
        db.attach(pfad, TestDatabase::user(), TestDatabase::password());
        // Index statistics are refreshed before timing.
        Bench::refreshIndexStatistics(db);

        // The floor: the same sections' stored results, one SELECT, every value touched.
        const auto auflisten = [&](long &anzahl) {
            SqlQuery q(db, QStringLiteral("SELECT P.ID, P.GEWNR, P.VONSTATION, P.BISSTATION, P.GESAMT, P.HP1, P.HP2, "
                                          "P.HP3, P.HP4, P.HP5, P.HP6, P.SOHLEGESAMT, P.UFERGESAMT, P.LANDGESAMT "
                                          "FROM GSKGEWPARTS P WHERE P.HISTKEY IS NULL OR P.HISTKEY < 0"));
            double summe = 0;
            q.forEachRow([&](const DataSet::Row &r) {
                ++anzahl;
                for (const QVariant &v : r)
                    summe += v.toDouble();
            });
            return summe;
        };
        // Groups: every water body in two halves, and a group over every tenth water body.
        std::vector<StatistikGruppe> gruppen;
        {
            const auto liste = PruefAbfragen(db).gewaesser().wert();
            for (size_t i = 0; i < liste.size(); ++i) {
                // Missing stations count as 0. von 0 and bis 9000 give mitte 4500, and the two
                // halves meet there.
                const int mitte = (liste[i].von.value_or(0) + liste[i].bis.value_or(0)) / 2;
                gruppen.push_back({liste[i].gewNr + QStringLiteral(" oben"), {{liste[i].gewNr, {{mitte, INT_MAX}}}}});
                gruppen.push_back({liste[i].gewNr + QStringLiteral(" unten"), {{liste[i].gewNr, {{INT_MIN, mitte}}}}});
            }
            StatistikGruppe zehntel{QStringLiteral("jedes zehnte"), {}};
            // Water bodies 0, 10, 20 and so on, each over the full range. In all there are two
            // groups per water body plus one.
            for (size_t i = 0; i < liste.size(); i += 10)
                zehntel.bereiche[liste[i].gewNr] = {{INT_MIN, INT_MAX}};
            gruppen.push_back(zehntel);
        }

        const long vorher = Bench::statusKb("VmRSS:");
        // Writing to clear_refs resets VmHWM, which is read after the runs.
        Bench::resetPeakResident();
        std::vector<double> liste, statistik, nachGruppen, mitVergleich;
        long gelistet = 0;
        long long meter = 0;
        for (int lauf = 0; lauf < 3; ++lauf) {
            QElapsedTimer t;
            gelistet = 0;
            t.start();
            auflisten(gelistet);
            liste.push_back(ms(t));

            StatistikOptionen o;
            // No staleness check, so only stored results are read, as in the floor.
            o.aktualitaet = false;
            t.restart();
            // meter is overwritten on every run; the printed value is the last run's.
            meter = (*Statistik(dm).berechnen(o).wert()).summe.meter;
            statistik.push_back(ms(t));

            StatistikOptionen g = o;
            g.gruppen = gruppen;
            t.restart();
            (void)Statistik(dm).berechnen(g);
            nachGruppen.push_back(ms(t));

            StatistikOptionen v = o;
            v.vergleichKey = kArchiv;
            t.restart();
            (void)Statistik(dm).berechnen(v);
            mitVergleich.push_back(ms(t));
            std::printf("run %d: listing %.0f ms, statistics %.0f ms, by groups %.0f ms, with comparison %.0f ms\n",
                        lauf + 1, liste.back(), statistik.back(), nachGruppen.back(), mitVergleich.back());
        }
        std::printf("%ld current sections, %.3f km; load %s\n", gelistet, double(meter) / 1000.0,
                    qPrintable(Bench::loadAverage()));
        std::printf("listing stored results (one SELECT)      %8.0f ms\n", median(liste));
        std::printf("statistics of all water bodies          %8.0f ms  ratio %.2f (target <= 1.5)\n", median(statistik),
                    median(statistik) / median(liste));
        std::printf("statistics by %zu groups              %8.0f ms  ratio %.2f\n", gruppen.size(), median(nachGruppen),
                    median(nachGruppen) / median(liste));
        std::printf("statistics with comparison              %8.0f ms  ratio %.2f\n", median(mitVergleich),
                    median(mitVergleich) / median(liste));
        std::printf("peak resident memory during the runs    %8ld kB (resident before: %ld kB; target <= 300 MB)\n",
                    Bench::statusKb("VmHWM:"), vorher);
        db.detach();
        return 0;
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
