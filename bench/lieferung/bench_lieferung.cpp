// A lot of one new water body with many sections (values in all lists) goes
// through the delivery: written as a delivery package (fluvdb liefern) and
// imported into an office database without it (fluvdb einspielen), each
// timed with its peak resident memory, against listing the same sections
// through strgHoleAbschnitte.
//
//   bench_lieferung [sections]     (default 20000; 100000 for the size of the report)
//
// The source database is generated on first use and kept in $FLUV_BENCH_DIR
// (default /tmp/fluv-bench); package and office are made anew each run.
#include "bench/support/benchsupport.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/pruefung/lieferung.h"
#include "core/session/sitzung.h"
#include "core/store/demodaten.h"
#include "core/store/lieferpaket.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

using Bench::ms;

// Number of sections in the template water body. The lot's sections copy these in turn, so section
// i takes the data of template section i mod 500.
constexpr int kVorlageAbschnitte = 500;
// Number of the template water body. It is deleted once the lot has been copied from it.
const QString kVorlage = QStringLiteral("VORLAGE");
// Number of the water body that is generated, listed, written to the package and imported.
const QString kLos = QStringLiteral("LOS");

// Builds the source database in a ".part" file and renames it to pfad only at the very end. A run
// that is interrupted therefore leaves no file at pfad, and main generates the database again on
// the next start.
void erzeugen(const QString &pfad, int n)
{
    const QString tmp = pfad + QStringLiteral(".part");
    // Drops a partial file that an earlier interrupted run may have left behind.
    QFile::remove(tmp);
    QElapsedTimer t;
    t.start();
    TRAVODB_DataModule dm;
    TestDatabase::createWithCatalogue(dm.datenbank(), tmp);
    dm.SqlVorbereiten();
    Database &db = dm.datenbank();
    DemoDaten::gewaesserErzeugen(dm, {kVorlage, QStringLiteral("Vorlage"), kVorlageAbschnitte, 100}, 11);
    // The columns named here get their own values in the insert below, so the list holds the
    // remaining section columns, which are copied unchanged from a template section.
    const QStringList spalten = Bench::sectionColumns(
        db, {QStringLiteral("ID"), QStringLiteral("GEWNR"), QStringLiteral("ROWVERSION"), QStringLiteral("VONSTATION"),
             QStringLiteral("BISSTATION")});
    const std::vector<int> vorlage = Bench::sectionIds(db, kVorlage);
    // The water body spans all n sections of 100 each. For example, n = 20000 gives BISSTATION
    // 2,000,000.
    SqlQuery gew(db, QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION) "
                                    "VALUES (:NR, 'Neuer Bach', 0, :BIS)"));
    // Each call yields a fresh section id, which is read from row 0, column 0.
    SqlQuery neu(db, QStringLiteral("EXECUTE PROCEDURE P_GETGEWPARTGEN"));
    SqlQuery abschnitt(db, QStringLiteral("INSERT INTO GSKGEWPARTS (ID, GEWNR, VONSTATION, BISSTATION, %1) "
                                          "SELECT :ID, :NR, :VON, :BIS, %1 FROM GSKGEWPARTS WHERE ID = :ALT")
                               .arg(spalten.join(QStringLiteral(", "))));
    // Copies every value row of the template section onto the new section, so the new one has
    // values in all lists.
    SqlQuery werte(db, QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN) "
                                      "SELECT :ID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN FROM GSKDATENSULG "
                                      "WHERE GEWPARTID = :ALT"));
    {
        // All n sections and their values go in one transaction, committed after the loop.
        ScopedTransaction tr(db);
        gew.setParam(QStringLiteral("NR"), kLos);
        gew.setParam(QStringLiteral("BIS"), n * 100);
        gew.execute();
        for (int i = 0; i < n; ++i) {
            const int id = neu.executeProcedure().value(0, 0).toInt();
            // The template ids are reused cyclically. For example, i = 503 takes vorlage[3] when
            // there are 500 template sections.
            const int alt = vorlage[size_t(i) % vorlage.size()];
            abschnitt.setParam(QStringLiteral("ID"), id);
            abschnitt.setParam(QStringLiteral("NR"), kLos);
            // The stations run without gaps. Section 2, for example, covers 200 to 300.
            abschnitt.setParam(QStringLiteral("VON"), i * 100);
            abschnitt.setParam(QStringLiteral("BIS"), (i + 1) * 100);
            abschnitt.setParam(QStringLiteral("ALT"), alt);
            abschnitt.execute();
            werte.setParam(QStringLiteral("ID"), id);
            werte.setParam(QStringLiteral("ALT"), alt);
            werte.execute();
        }
        tr.commit();
    }
    {
        ScopedTransaction tr(db);
        // The template is removed in a separate transaction after the copies are committed, so the
        // source holds the lot without the template water body.
        Bench::deleteWaterBody(db, kVorlage);
        tr.commit();
    }
    // The file is closed before it is renamed to its final path.
    dm.Disconnect();
    QFile::rename(tmp, pfad);
    std::printf("generated a water body of %d sections in %.0f s\n", n, ms(t) / 1000);
}

// One measured step: wall time, CPU time (both in milliseconds) and peak resident memory in kB.
struct Messung
{
    double ms = 0;
    double cpuMs = 0;
    long peakKb = 0;
};

// Times arbeit. The peak resident mark is reset first, so the VmHWM read afterwards covers this
// step only and not the earlier ones. CPU time is taken as the difference of two process readings.
template<typename F>
Messung messen(F &&arbeit)
{
    Bench::resetPeakResident();
    QElapsedTimer t;
    t.start();
    const double cpu = Bench::cpuMs();
    arbeit();
    // A braced list is evaluated left to right, so wall time is read first, then CPU time, then
    // the peak.
    return {ms(t), Bench::cpuMs() - cpu, Bench::statusKb("VmHWM:")};
}

void zeile(const char *was, const Messung &m, const Messung &bezug)
{
    // Kilobytes are turned into whole MB by integer division.
    std::printf("%-34s %9.1f s  %6.2f× listing  cpu %7.1f s %6.2f×  peak %6ld MB\n", was, m.ms / 1000,
                bezug.ms > 0 ? m.ms / bezug.ms : 0.0, m.cpuMs / 1000, bezug.cpuMs > 0 ? m.cpuMs / bezug.cpuMs : 0.0,
                m.peakKb / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Line buffering makes each result line appear at once, even when the output is piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const QString dir = Bench::directory();
    QDir().mkpath(dir);
    // All three file names carry n, so databases of different sizes sit side by side, and a source
    // of the same size is reused on later runs.
    const QString quelle = dir + QStringLiteral("/lieferung-%1.fdb").arg(n);
    const QString paket = dir + QStringLiteral("/lieferung-%1-paket.fdb").arg(n);
    const QString amt = dir + QStringLiteral("/lieferung-%1-amt.fdb").arg(n);
    try {
        // Generation happens outside every measurement and only when the source file is missing.
        if (!QFile::exists(quelle))
            erzeugen(quelle, n);
        std::printf("load average at start: %s\n", qPrintable(Bench::loadAverage()));

        // The reference: every section listed as a GIS host lists them.
        Messung liste;
        {
            // The connected module is put into the session for the listing and reset afterwards,
            // so delivery and import below run only with their own modules.
            auto dm = std::make_unique<TRAVODB_DataModule>();
            TestDatabase::connect(*dm, quelle);
            Bench::refreshIndexStatistics(dm->datenbank());
            sitzung().dataModule = std::move(dm);
            Bench::SectionListing listing;
            // Only the listing call is timed, not connecting or refreshing statistics.
            liste = messen([&] { listing.list(kLos.toLatin1()); });
            std::printf("%ld sections listed\n", listing.sections);
            sitzung().dataModule->Disconnect();
            sitzung().dataModule.reset();
        }
        // The reference is compared with itself, so its ratios print as 1.00×.
        zeile("listing (strgHoleAbschnitte)", liste, liste);

        // The package is made anew each run, so a package from an earlier run is removed before
        // create.
        QFile::remove(paket);
        int abschnitte = 0;
        // The timing includes attaching the source and creating the package file, not just
        // paketSchreiben.
        const Messung liefern = messen([&] {
            TRAVODB_DataModule von;
            von.datenbank().attach(quelle, TestDatabase::user(), TestDatabase::password());
            TRAVODB_DataModule nach;
            nach.datenbank().create(paket, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
            // The value of the result is the section count printed below.
            abschnitte = paketSchreiben(von, nach, PaketOptionen{}).wert();
        });
        zeile("delivery (fluvdb liefern)", liefern, liste);
        // The package size uses decimal megabytes (1e6), while the peak column divides by 1024.
        std::printf("package: %d sections, %.0f MB\n", abschnitte, double(QFileInfo(paket).size()) / 1e6);

        // The office database is built with its catalogue but without the lot, outside the timing.
        QFile::remove(amt);
        {
            // The scope closes this connection before the timed import attaches to the same file.
            Database leer;
            TestDatabase::createWithCatalogue(leer, amt);
        }
        LieferBericht bericht;
        const Messung einspielen = messen([&] {
            TRAVODB_DataModule a;
            a.datenbank().attach(amt, TestDatabase::user(), TestDatabase::password());
            TRAVODB_DataModule p;
            // If the package cannot be opened, the step ends early. Its time is still printed and
            // bericht keeps its default.
            if (!Lieferpaket::paketOeffnen(p, paket))
                return;
            bericht = Einspielung(a, p).einspielen({}).wert();
        });
        zeile("import (fluvdb einspielen)", einspielen, liste);
        // The rejection text is shown when there is one, otherwise the report's summary.
        std::printf("%s\n", qPrintable(bericht.abgelehnt.isEmpty() ? bericht.zusammenfassung() : bericht.abgelehnt));
        std::printf("targets: ratio <= 3, peak <= 300 MB (load at the end: %s)\n", qPrintable(Bench::loadAverage()));
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
