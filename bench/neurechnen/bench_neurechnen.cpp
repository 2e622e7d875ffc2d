// Times the batch recomputation of a long water body (all results changed,
// and none changed) against listing the same sections through
// strgHoleAbschnitte, which loads and evaluates them the same way; and,
// for the before/after figure, the same sections saved one by one through
// the data module as the window did, and the workbench's menu command.
//
//   bench_neurechnen [database file]
//
// The database (water bodies of 2,000 and 20,000 sections, copies of a demo
// river with values in all lists) is generated on first use and kept in
// $FLUV_BENCH_DIR (default /tmp/fluv-bench).
#include "bench/support/benchsupport.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/platform/messageservice.h"
#include "core/session/sitzung.h"
#include "core/store/demodaten.h"
#include "core/store/neuberechnung.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/datasetmodel.h"
#include "core/workbench/gsk_mainform.h"
#include "tests/support/testdatabase.h"
#include "tests/support/hauptfensterteile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <cstdio>

namespace {

using Bench::median;
using Bench::ms;

// Number of sections in the template water body. Section i of each long water body copies template
// section i mod 500.
constexpr int kVorlageAbschnitte = 500;
// Number of the template water body. It is deleted after both long water bodies are built from it.
const QString kVorlage = QStringLiteral("VORLAGE");
// Section counts of the two generated water bodies. They drive generation, the measurement loop
// and, through kGroessen[0], the before/after comparison.
const int kGroessen[] = {2000, 20000};

// Water body number for a given length. For example, 2000 gives "L2000".
QString nummer(int abschnitte) { return QStringLiteral("L%1").arg(abschnitte); }

// Builds both long water bodies in a ".part" file and renames it to pfad only at the end, so an
// interrupted run leaves no file at pfad and main regenerates the database next time.
void erzeugen(const QString &pfad)
{
    const QString tmp = pfad + QStringLiteral(".part");
    QFile::remove(tmp);
    QElapsedTimer t;
    t.start();
    TRAVODB_DataModule dm;
    TestDatabase::createWithCatalogue(dm.datenbank(), tmp);
    dm.SqlVorbereiten();
    Database &db = dm.datenbank();
    DemoDaten::gewaesserErzeugen(dm, {kVorlage, QStringLiteral("Vorlage"), kVorlageAbschnitte, 100}, 11);

    // These columns get their own values in the section insert, so the list holds the rest, which
    // are copied from a template section.
    const QStringList spalten = Bench::sectionColumns(
        db, {QStringLiteral("ID"), QStringLiteral("GEWNR"), QStringLiteral("ROWVERSION"), QStringLiteral("VONSTATION"),
             QStringLiteral("BISSTATION")});
    const std::vector<int> vorlage = Bench::sectionIds(db, kVorlage);
    SqlQuery gew(db, QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION) "
                                    "VALUES (:NR, 'Langer Bach', 0, :BIS)"));
    SqlQuery neu(db, QStringLiteral("EXECUTE PROCEDURE P_GETGEWPARTGEN"));
    SqlQuery abschnitt(db, QStringLiteral("INSERT INTO GSKGEWPARTS (ID, GEWNR, VONSTATION, BISSTATION, %1) "
                                          "SELECT :ID, :NR, :VON, :BIS, %1 FROM GSKGEWPARTS WHERE ID = :ALT")
                               .arg(spalten.join(QStringLiteral(", "))));
    // Copies all value rows of the template section to the new section.
    SqlQuery werte(db, QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN) "
                                      "SELECT :ID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN FROM GSKDATENSULG "
                                      "WHERE GEWPARTID = :ALT"));
    // One transaction per water body, committed after its last section.
    for (int n : kGroessen) {
        ScopedTransaction tr(db);
        gew.setParam(QStringLiteral("NR"), nummer(n));
        // The water body spans n sections of 100. For example, 20000 gives BISSTATION 2,000,000.
        gew.setParam(QStringLiteral("BIS"), n * 100);
        gew.execute();
        for (int i = 0; i < n; ++i) {
            // The procedure yields a fresh section id per call.
            const int id = neu.executeProcedure().value(0, 0).toInt();
            abschnitt.setParam(QStringLiteral("ID"), id);
            abschnitt.setParam(QStringLiteral("NR"), nummer(n));
            abschnitt.setParam(QStringLiteral("VON"), i * 100);
            abschnitt.setParam(QStringLiteral("BIS"), (i + 1) * 100);
            // Template ids repeat cyclically. For example, i = 1234 takes vorlage[234].
            abschnitt.setParam(QStringLiteral("ALT"), vorlage[size_t(i) % vorlage.size()]);
            abschnitt.execute();
            werte.setParam(QStringLiteral("ID"), id);
            werte.setParam(QStringLiteral("ALT"), vorlage[size_t(i) % vorlage.size()]);
            werte.execute();
        }
        tr.commit();
    }
    {
        ScopedTransaction tr(db);
        // The template goes in its own transaction after both copies are committed, so listing and
        // recomputation see only the two long water bodies.
        Bench::deleteWaterBody(db, kVorlage);
        tr.commit();
    }
    dm.Disconnect();
    QFile::rename(tmp, pfad);
    std::printf("generated water bodies of 2,000 and 20,000 sections in %.0f s\n", ms(t) / 1000);
}

// Results no evaluation gives: every section must be written.
void verderben(Database &db, const QString &gewNr)
{
    // Every section of the water body is hit, whatever its stations.
    SqlQuery q(db, QStringLiteral("UPDATE GSKGEWPARTS SET HP1 = -1 WHERE GEWNR = :NR"));
    q.setParam(QStringLiteral("NR"), gewNr);
    q.execute();
}

// The old path's store part: each section read, evaluated and saved in a
// transaction of its own, as the window's save did.
int einzelnSpeichern(TRAVODB_DataModule &dm, const QString &gewNr)
{
    // A failed read becomes a DbError, which main catches and prints.
    const Ergebnis<Tabelle> gelesen = dm.AbschnittListeLesen(gewNr, -1);
    if (!gelesen)
        throw DbError(gelesen.text());
    const Tabelle &liste = *gelesen;
    // One evaluation object is built from all catalogues and reused, with each section loaded into
    // it in turn.
    AbschnittAuswertung auswertung(dm.AlleKatalogeLaden().wert());
    int gespeichert = 0;
    for (const auto &r : liste.rows()) {
        // The ID column is looked up by name on each row.
        const int id = r[size_t(liste.fieldIndex(QStringLiteral("ID")))].toInt();
        // Each section's values are read in a call of its own, one round trip per section.
        const Ergebnis<AbschnittWerte> werte = dm.AbschnittWerteLesen(id);
        if (!werte)
            throw DbError(werte.text());
        auswertung.AbschnittLaden(id, werte->zeilen);
        // The version read just before is handed to the save. Only saves that report success are
        // counted.
        if (dm.AbschnittSpeichern(id, werte->version, auswertung, QString(), 0))
            ++gespeichert;
    }
    return gespeichert;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString dir = Bench::directory();
    // The first argument, if given, replaces the default path in the bench directory.
    const QString pfad = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir + QStringLiteral("/neurechnen.fdb");
    try {
        if (!QFile::exists(pfad)) {
            // Creates the parent directory of the path, which may be one given on the command
            // line.
            QDir().mkpath(QFileInfo(pfad).absolutePath());
            erzeugen(pfad);
        }
        std::printf("load average at start: %s\n", qPrintable(Bench::loadAverage()));
        // The session takes ownership of the module, while the reference dm stays usable until
        // SitzungSchliessen.
        auto dmBesitz = std::make_unique<TRAVODB_DataModule>();
        TRAVODB_DataModule &dm = *dmBesitz;
        TestDatabase::connect(dm, pfad);
        Database &db = dm.datenbank();
        sitzung().dataModule = std::move(dmBesitz);
        // Index statistics are refreshed once, before any timing.
        Bench::refreshIndexStatistics(db);

        for (int n : kGroessen) {
            const QString gewNr = nummer(n);
            const QByteArray gewNrLatin = gewNr.toLatin1();
            std::vector<double> liste, keine, alle;
            Neuberechnung::Ergebnis e;
            // Three runs per size; the medians below are what is reported.
            for (int lauf = 0; lauf < 3; ++lauf) {
                QElapsedTimer t;
                Bench::SectionListing listing;
                t.start();
                listing.list(gewNrLatin);
                liste.push_back(ms(t));
                // A listing of the wrong count would make the ratio meaningless, so it aborts the
                // bench.
                if (listing.sections != n)
                    throw DbError(QStringLiteral("listing gave %1 sections, not %2").arg(listing.sections).arg(n));

                Neuberechnung ohne(db, true);
                t.restart();
                // The data are unchanged here: freshly generated on the first run, and rewritten
                // by the previous run's all-changed pass on later runs. Any write or read count
                // other than n aborts.
                e = ohne.ausfuehren(gewNr);
                keine.push_back(ms(t));
                if (!e.ok() || e.gelesen != n || e.geschrieben != 0)
                    throw DbError(QStringLiteral("none changed: %1 read, %2 written %3").arg(e.gelesen).arg(e.geschrieben).arg(e.fehler));

                // After spoiling, every section holds a result no evaluation gives, so the next
                // pass must write all n.
                verderben(db, gewNr);
                Neuberechnung mit(db, true);
                t.restart();
                e = mit.ausfuehren(gewNr);
                alle.push_back(ms(t));
                if (!e.ok() || e.geschrieben != n)
                    throw DbError(QStringLiteral("all changed: %1 written %2").arg(e.geschrieben).arg(e.fehler));
                std::printf("%d sections, run %d: listing %.0f ms, recompute none changed %.0f ms, all changed %.0f ms\n", n,
                            lauf + 1, liste.back(), keine.back(), alle.back());
            }
            // Each ratio is a median divided by the listing median. For example, a listing of 4000
            // ms and a recompute of 6000 ms give 1.50.
            const double l = median(liste);
            std::printf("%6d sections: listing (strgHoleAbschnitte) %7.0f ms  %.3f ms/section\n", n, l, l / n);
            std::printf("%6d sections: recompute, none changed   %7.0f ms  %.3f ms/section  ratio %.2f (target <= 2)\n", n,
                        median(keine), median(keine) / n, median(keine) / l);
            std::printf("%6d sections: recompute, all changed    %7.0f ms  %.3f ms/section  ratio %.2f (target <= 2)\n", n,
                        median(alle), median(alle) / n, median(alle) / l);
        }

        {
            // Before/after on 2,000 sections: one save per section through the
            // data module (what the window's batch did underneath its window),
            // and the workbench's menu command as it is now.
            const int n = kGroessen[0];
            const QString gewNr = nummer(n);
            // Spoiled so the old path has to save every section.
            verderben(db, gewNr);
            QElapsedTimer t;
            t.start();
            // The time includes reading the section list and the catalogues.
            const int einzeln = einzelnSpeichern(dm, gewNr);
            const double einzelnMs = ms(t);
            std::printf("%6d sections: one save each (old store path) %7.0f ms  %.3f ms/section (%d saved)\n", n, einzelnMs,
                        einzelnMs / n, einzeln);

            // While the scope lives, message boxes take their answers from antworten.
            ScriptedMessageService antworten;
            ScopedMessageService scope(&antworten);
            TravoGsgkMainForm form(dm, {});
            auto *model = static_cast<DataSetModel *>(DBGridGewaesser(form)->model());
            // Selects the row of the measured water body in the water body grid.
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->dataSet().value(r, QStringLiteral("GEWNR")).toString() == gewNr)
                    DBGridGewaesser(form)->setCurrentIndex(model->index(r, 0));
            // Pending events are handled before the data is spoiled and the clock starts, so they
            // do not count towards the menu command.
            QCoreApplication::processEvents();
            // Spoiled again, since einzelnSpeichern has just saved correct results.
            verderben(db, gewNr);
            // Queues one Ja answer for a question the menu command may ask.
            antworten.addAnswer(MsgButton::Ja);
            t.restart();
            const int gespeichert = form.bearbeitung().AlleAbschnitteNeuRechnen();
            const double menueMs = ms(t);
            std::printf("%6d sections: workbench menu command      %7.0f ms  %.3f ms/section (%d saved)\n", n, menueMs,
                        menueMs / n, gespeichert);
        }
        std::printf("load average at end: %s\n", qPrintable(Bench::loadAverage()));
        // Closes the session on the normal path. A DbError returns without this call.
        SitzungSchliessen();
        return 0;
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
