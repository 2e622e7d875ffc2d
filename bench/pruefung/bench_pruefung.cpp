// Times the acceptance check of every current section and the comparison of
// the current data with an archive against listing the same sections through
// strgHoleAbschnitte (which loads and evaluates them the same way).
//
//   bench_pruefung [sections] [database file]
//
// The database (water bodies of 500 sections each, copies of a demo river,
// and an archive 2030 of every water body with changed entries in every
// third section) is generated on first use and kept.
#include "bench/support/benchsupport.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/pruefung/pruefung.h"
#include "core/pruefung/szenario.h"
#include "core/pruefung/vergleich.h"
#include "core/session/sitzung.h"
#include "core/store/demodaten.h"
#include "core/store/pruefabfragen.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace {

using Bench::median;
using Bench::ms;

// Sections per water body. It is also the smallest accepted count and the step in which counts are
// rounded.
constexpr int kJeGewaesser = 500;
// HISTKEY of the archive that is created for each water body and compared against.
constexpr int kArchiv = 2030;
const QString kVorlage = QStringLiteral("VORLAGE");

// Zero-padded to four digits. For example, 7 gives "B0007".
QString nummer(int k) { return QStringLiteral("B%1").arg(k, 4, 10, QLatin1Char('0')); }

// Builds gewaesser water bodies, each a copy of the template with its own archive, in a ".part"
// file that is renamed only at the end.
void erzeugen(const QString &pfad, int gewaesser)
{
    const QString tmp = pfad + QStringLiteral(".part");
    QFile::remove(tmp);
    QElapsedTimer t;
    t.start();
    TRAVODB_DataModule dm;
    TestDatabase::createWithCatalogue(dm.datenbank(), tmp);
    dm.SqlVorbereiten();
    Database &db = dm.datenbank();
    DemoDaten::gewaesserErzeugen(dm, {kVorlage, QStringLiteral("Vorlage"), kJeGewaesser, 100}, 11);
    std::printf("template river in %.0f s\n", ms(t) / 1000);

    // Unlike the other benches, the stations are not excluded here, so every water body keeps the
    // template's stations.
    const QStringList spalten =
        Bench::sectionColumns(db, {QStringLiteral("ID"), QStringLiteral("GEWNR"), QStringLiteral("ROWVERSION")});
    const std::vector<int> vorlage = Bench::sectionIds(db, kVorlage);

    SqlQuery gew(db, QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION) "
                                    "VALUES (:NR, 'Messbach', 0, :BIS)"));
    SqlQuery neu(db, QStringLiteral("EXECUTE PROCEDURE P_GETGEWPARTGEN"));
    SqlQuery abschnitt(db, QStringLiteral("INSERT INTO GSKGEWPARTS (ID, GEWNR, %1) SELECT :ID, :NR, %1 FROM GSKGEWPARTS "
                                          "WHERE ID = :ALT").arg(spalten.join(QStringLiteral(", "))));
    SqlQuery werte(db, QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN) "
                                      "SELECT :ID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN FROM GSKDATENSULG "
                                      "WHERE GEWPARTID = :ALT"));
    for (int k = 0; k < gewaesser; ++k) {
        ScopedTransaction tr(db);
        gew.setParam(QStringLiteral("NR"), nummer(k));
        // 500 sections of 100 give BISSTATION 50,000.
        gew.setParam(QStringLiteral("BIS"), kJeGewaesser * 100);
        gew.execute();
        // One new section per template section, in the template's order.
        for (int alt : vorlage) {
            const int id = neu.executeProcedure().value(0, 0).toInt();
            abschnitt.setParam(QStringLiteral("ID"), id);
            abschnitt.setParam(QStringLiteral("NR"), nummer(k));
            abschnitt.setParam(QStringLiteral("ALT"), alt);
            abschnitt.execute();
            werte.setParam(QStringLiteral("ID"), id);
            werte.setParam(QStringLiteral("ALT"), alt);
            werte.execute();
        }
        // The copies are committed first; the archive is then made through a second connection to
        // the same file. A failed archive aborts generation with its text.
        tr.commit();
        TRAVODB_DataModule dm;
        dm.datenbank().attach(db.location(), TestDatabase::user(), TestDatabase::password());
        if (const Ergebnis<int> kopiert = Szenario(dm).anlegen(nummer(k), kArchiv, QStringLiteral("Messarchiv")); !kopiert)
            throw DbError(kopiert.text());
    }
    {
        // A third of the archived sections with another 2.5 Strömungsdiversität: different classes somewhere.
        ScopedTransaction tr(db);
        // For type 250 with a positive middle value, sections with an id divisible by 3 in the
        // archive get 8 minus the value. For example, 3 becomes 5, while 4 stays 4.
        SqlQuery aendern(db, QStringLiteral("UPDATE GSKDATENSULG S SET S.WERT_M = 8 - S.WERT_M WHERE S.TYPID = 250 "
                                            "AND S.WERT_M > 0 AND MOD(S.GEWPARTID, 3) = 0 AND EXISTS (SELECT 1 FROM "
                                            "GSKGEWPARTS P WHERE P.ID = S.GEWPARTID AND P.HISTKEY = :K)"));
        aendern.setParam(QStringLiteral("K"), kArchiv);
        aendern.execute();
        // The template is deleted in the same transaction as the change.
        Bench::deleteWaterBody(db, kVorlage);
        tr.commit();
    }
    dm.Disconnect();
    QFile::rename(tmp, pfad);
    std::printf("generated %d water bodies x %d sections (current + archive) in %.0f s\n", gewaesser, kJeGewaesser,
                ms(t) / 1000);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool zahl = argc <= 1;
    // The count is raised to at least 500. For example, 100 becomes 500; without an argument it is
    // 20000.
    const int abschnitte = argc > 1 ? std::max(kJeGewaesser, QString::fromLocal8Bit(argv[1]).toInt(&zahl)) : 20000;
    // zahl is false for a non-number argument; more than two arguments are also rejected.
    if (!zahl || argc > 3) {
        // Anything else would build a database named after it.
        std::printf("usage: bench_pruefung [sections] [database file]\n");
        return 2;
    }
    // Rounds down to whole water bodies. For example, 1250 gives 2 water bodies.
    const int gewaesser = abschnitte / kJeGewaesser;
    const QString pfad = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                  : QDir::tempPath() + QStringLiteral("/fluv-bench-pruefung-%1.fdb").arg(gewaesser * kJeGewaesser);
    try {
        if (!QFile::exists(pfad))
            erzeugen(pfad, gewaesser);
        // The data module is moved into the session, so the bench works with it only through db
        // and sitzung().
        auto dm = TestDatabase::connected(pfad);
        Database &db = dm->datenbank();
        sitzung().dataModule = std::move(dm);
        Bench::refreshIndexStatistics(db);

        std::vector<QByteArray> nummern;
        // The numbers are read from the database, so a database given on the command line is
        // listed with the water bodies it holds.
        const auto gewaesser = PruefAbfragen(db).gewaesser().wert();
        for (const auto &g : gewaesser)
            nummern.push_back(g.gewNr.toLatin1());
        Bench::SectionListing listing;
        // Lists every water body for one history key. listing.sections adds up across calls.
        const auto auflisten = [&](int histKey) {
            for (const QByteArray &n : nummern)
                listing.list(n, histKey);
        };

        std::vector<double> liste, pruefung, listeBeide, vergleich;
        long gelistet = 0;
        std::size_t befunde = 0;
        VergleichErgebnis v;
        for (int lauf = 0; lauf < 3; ++lauf) {
            QElapsedTimer t;
            // Reset each run, so gelistet counts current sections only. It is read before the
            // second listing adds archive sections.
            listing.sections = 0;
            t.start();
            auflisten(-1);
            liste.push_back(ms(t));
            gelistet = listing.sections;

            t.restart();
            PruefOptionen o;
            // The check runs with default options, and only the number of findings is kept.
            befunde = Pruefung(*sitzung().dataModule).pruefen(o).wert().befunde.size();
            pruefung.push_back(ms(t));

            t.restart();
            // Current plus archive listing is the reference for the comparison, which reads both.
            auflisten(-1);
            auflisten(kArchiv);
            listeBeide.push_back(ms(t));

            t.restart();
            v = Vergleich(*sitzung().dataModule).vergleichen(QString(), -1, kArchiv).wert();
            vergleich.push_back(ms(t));
            std::printf("run %d: listing %.0f ms, check %.0f ms, listing both %.0f ms, comparison %.0f ms\n", lauf + 1,
                        liste.back(), pruefung.back(), listeBeide.back(), vergleich.back());
        }
        std::printf("%zu water bodies, %ld current sections listed; findings %zu; comparison rows %zu "
                    "(better %d, unchanged %d, worse %d)\n",
                    nummern.size(), gelistet, befunde, v.zeilen.size(), v.besser, v.unveraendert, v.schlechter);
        std::printf("listing current (strgHoleAbschnitte)    %8.0f ms\n", median(liste));
        // Ratio of medians: the check against the current listing, the comparison against the
        // combined one.
        std::printf("check of all current sections            %8.0f ms  ratio %.2f (target <= 2)\n", median(pruefung),
                    median(pruefung) / median(liste));
        std::printf("listing current + archive                %8.0f ms\n", median(listeBeide));
        std::printf("comparison current vs archive            %8.0f ms  ratio %.2f (target <= 2)\n", median(vergleich),
                    median(vergleich) / median(listeBeide));
        SitzungSchliessen();
        return 0;
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
