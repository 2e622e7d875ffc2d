// Many surveyors on one Firebird server: concurrent headless sessions on a
// loopback server of their own, each loading, changing and saving sections
// of its own water bodies through the data module (two of them share one
// water body, on different sections). Afterwards every acknowledged save
// must be in the database. The second run restarts the server once in the
// middle; the sessions reconnect and carry on.
#include "bench/support/benchsupport.h"
#include "core/db/database.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/zustandsdaten.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace {

// TYPID of the point list whose options each session ticks and the check reads back. ankreuzen and
// pruefen both use it.
constexpr int kListe = 110;

using Bench::ms;

// Sorts a copy and takes the index q·n, rounded down and clamped to the last element. For example,
// with 10 values, q 0.5 gives index 5 and q 1.0 gives index 10, clamped to 9, which is the
// maximum. An empty list gives 0.
double quantil(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

// What a session was told about one of its saves.
struct Versuch
{
    QString marke;     // written into the section's supplement text
    int angekreuzt;    // the one ticked option of the point list
};

// One simulated surveyor. Each thread writes only to its own Sitzung, and laufen reads the results
// after join.
struct Sitzung
{
    int nr = 0;
    QString gewNr;
    std::vector<int> abschnitte;  // the sections this session edits

    // Filled by the session.
    std::vector<double> latenzen;  // acknowledged saves, ms
    // Saves the database acknowledged.
    int gespeichert = 0;
    // Failed saves of any kind not counted in the three counters below.
    int fehler = 0;
    // Saves refused with FehlerArt::Sperre.
    int sperren = 0;
    // Saves failed with FehlerArt::Verbindung, expected while the server restarts.
    int verbindung = 0;
    // Saves refused because the section was changed or deleted since it was read.
    int fremd = 0;
    // Reads that failed or found no section.
    int ladefehler = 0;
    QStringList meldungen;                   // first few failure texts
    std::map<int, Versuch> quittiert;        // last acknowledged save per section
    std::map<int, std::vector<Versuch>> offen;  // failed saves after the last acknowledged one
};

// Ticks one option of the point list (clearing the others); its key.
int ankreuzen(AbschnittAuswertung &auswertung, int versatz)
{
    clAbschnWertFooList *liste = auswertung.liste(kListe);
    for (int r = 0; r < liste->zeilenAnzahl(); ++r)
        if (liste->zeile(r).WERT_M.value_or(0) > 0)
            liste->leertaste(r, clAbschnWertFooList::ColWertM);
    std::vector<int> moeglich;
    for (int r = 0; r < liste->zeilenAnzahl(); ++r)
        if (liste->zeile(r).VORGABE > 0)
            moeglich.push_back(r);
    const int r = moeglich[static_cast<size_t>(versatz) % moeglich.size()];
    liste->leertaste(r, clAbschnWertFooList::ColWertM);
    return liste->zeile(r).UNIQUEID;
}

// Each session has its own connection, evaluation and random stream, so threads share only bereit.
// Sessions count bereit up when ready, then wait while it lies between 0 and 999. The main thread
// sets 1000 to start all of them, and a negative value also ends the wait.
void sitzungLaufen(Sitzung &s, const QString &ort, const QString &passwort, qint64 dauerMs,
                   std::atomic<int> &bereit)
{
    TRAVODB_DataModule dm;
    TestDatabase::connect(dm, ort, LoopbackServer::user(), passwort);
    AbschnittAuswertung auswertung(dm.AlleKatalogeLaden().wert());
    // The seed 1000 + nr gives every session its own repeatable sequence of sections.
    std::mt19937 rng(static_cast<unsigned>(1000 + s.nr));
    ++bereit;
    while (bereit.load() >= 0 && bereit.load() < 1000)
        QThread::msleep(5);  // all sessions start together

    QElapsedTimer uhr;
    uhr.start();
    int zaehler = 0;
    const auto merken = [&](const QString &text) {
        if (s.meldungen.size() < 5)
            s.meldungen << text;
    };
    while (uhr.elapsed() < dauerMs) {
        // Picks one of the session's own sections uniformly, so abschnitte must not be empty.
        const int id = s.abschnitte[std::uniform_int_distribution<size_t>(0, s.abschnitte.size() - 1)(rng)];
        const Ergebnis<AbschnittWerte> gelesen = dm.AbschnittWerteLesen(id);
        // A read result with a negative version counts as a section that was not found.
        if (!gelesen || gelesen->version < 0) {
            ++s.ladefehler;
            merken(gelesen ? QStringLiteral("laden: Abschnitt %1 nicht gefunden").arg(id)
                           : QStringLiteral("laden (Art %1): ").arg(int(gelesen.art())) + gelesen.text());
            QThread::msleep(100);
            continue;
        }
        const int version = gelesen->version;
        auswertung.AbschnittLaden(id, gelesen->zeilen);
        // Braced initialisers are evaluated left to right, so ankreuzen gets the counter already
        // raised by the mark. For example, session 3's 17th attempt writes "S3-17".
        const Versuch v{QStringLiteral("S%1-%2").arg(s.nr).arg(++zaehler), ankreuzen(auswertung, zaehler)};
        QElapsedTimer t;
        t.start();
        // The version from the read goes into the save, which lets AbschnittSpeichern report a
        // change made by another session in between.
        const Ergebnis<int> status = dm.AbschnittSpeichern(id, version, auswertung, v.marke, zaehler % 8);
        const double dauer = ms(t);
        if (status) {
            ++s.gespeichert;
            s.latenzen.push_back(dauer);
            s.quittiert[id] = v;
            // After an acknowledgment, earlier failed attempts no longer matter, because the check
            // looks only at failures after the last acknowledged save.
            s.offen.erase(id);
            continue;
        }
        // Every failed save is kept as open, whatever its kind, because a save reported as failed
        // may still have been committed.
        s.offen[id].push_back(v);
        if (status.art() == FehlerArt::Geaendert || status.art() == FehlerArt::Geloescht) {
            ++s.fremd;
            merken(QStringLiteral("fremd gespeichert: Abschnitt %1").arg(id));
        } else if (status.art() == FehlerArt::Sperre) {
            ++s.sperren;
            merken(QStringLiteral("Sperre: ") + status.text());
        } else if (status.art() == FehlerArt::Verbindung) {
            ++s.verbindung;
            merken(QStringLiteral("Verbindung: ") + status.text());
            // Connection errors and other errors pause 100 ms, so a session does not spin while
            // the server is away.
            QThread::msleep(100);
        } else {
            ++s.fehler;
            merken(QStringLiteral("Fehler: ") + status.text());
            QThread::msleep(100);
        }
    }
}

struct Pruefung
{
    // Sections with at least one acknowledged save.
    int quittiert = 0;
    // Sections whose database state matches neither the last acknowledged save nor a later failed
    // attempt.
    int verloren = 0;
    int unquittiertGeschrieben = 0;  // a save reported failed whose commit did reach the database
    QStringList beispiele;
};

// Reads every section a session saved and compares it with what the session
// was told.
Pruefung pruefen(const QString &ort, const QString &passwort, const std::vector<Sitzung> &sitzungen)
{
    Pruefung p;
    TRAVODB_DataModule dm;
    TestDatabase::connect(dm, ort, LoopbackServer::user(), passwort);
    std::map<QString, std::map<int, QString>> marken;  // water body → section → supplement text
    for (const Sitzung &s : sitzungen) {
        if (marken.count(s.gewNr))
            continue;
        const Ergebnis<Tabelle> gelesen = dm.AbschnittListeLesen(s.gewNr, -1);
        if (!gelesen)
            throw DbError(gelesen.text());
        const Tabelle &liste = *gelesen;
        for (int r = 0; r < liste.recordCount(); ++r)
            marken[s.gewNr][liste.value(r, QStringLiteral("ID")).toInt()] = liste.value(r, QStringLiteral("ERGAENZPOT")).toString();
    }
    for (const Sitzung &s : sitzungen) {
        std::set<int> ids;
        for (const auto &[id, v] : s.quittiert)
            ids.insert(id);
        for (const auto &[id, v] : s.offen)
            ids.insert(id);
        for (const int id : ids) {
            const QString gespeichert = marken[s.gewNr][id];
            const Ergebnis<AbschnittWerte> werte = dm.AbschnittWerteLesen(id);
            if (!werte)
                throw DbError(werte.text());
            std::set<int> angekreuzt;
            for (const typGsgkSulgGelesen &z : werte->zeilen)
                if (z.TYPID == kListe && z.WERT_M.value_or(0) > 0)
                    angekreuzt.insert(z.TEMPLATEID);
            const auto stimmt = [&](const Versuch &v) {
                // A save matches only if the text is equal and exactly its one option is ticked,
                // with no other option of the list.
                return gespeichert == v.marke && angekreuzt == std::set<int>{v.angekreuzt};
            };
            const auto q = s.quittiert.find(id);
            if (q != s.quittiert.end())
                ++p.quittiert;
            bool spaeterGeschrieben = false;
            if (const auto o = s.offen.find(id); o != s.offen.end())
                for (const Versuch &v : o->second)
                    spaeterGeschrieben = spaeterGeschrieben || stimmt(v);
            // If a later failed attempt is what the database holds, that attempt overwrote the
            // acknowledged save. The section then counts as written although reported failed, not
            // as lost.
            if (spaeterGeschrieben) {
                ++p.unquittiertGeschrieben;
            } else if (q != s.quittiert.end() && !stimmt(q->second)) {
                ++p.verloren;
                if (p.beispiele.size() < 5)
                    p.beispiele << QStringLiteral("section %1: acknowledged %2, found %3").arg(id).arg(q->second.marke, gespeichert);
            }
        }
    }
    return p;
}

struct Lauf
{
    // At least 2, because sessions 0 and 1 split one water body.
    int sitzungen = 20;
    qint64 dauerMs = 60000;
    bool neustart = false;
};

// Each run copies the template onto its own loopback server, so the steady run and the restart run
// both start from the same data.
bool laufen(const QString &vorlage, const ZustandsDaten::Ergebnis &bestand, const Lauf &lauf)
{
    LoopbackServer server;
    const QString datei = QStringLiteral("last.fdb");
    if (!server.start()) {
        std::printf("server: %s\n", qPrintable(server.error()));
        return false;
    }
    if (!QFile::copy(vorlage, server.filePath(datei))) {
        std::printf("cannot copy %s\n", qPrintable(vorlage));
        return false;
    }
    const QString ort = server.location(datei);
    const QString passwort = LoopbackServer::password();

    // The water bodies in list order: sessions 0 and 1 share the first (even
    // and odd sections), every other session has one of its own.
    std::vector<Sitzung> sitzungen(static_cast<size_t>(lauf.sitzungen));
    {
        TRAVODB_DataModule dm;
        TestDatabase::connect(dm, ort, LoopbackServer::user(), passwort);
        const Ergebnis<Tabelle> gewaesserGelesen = dm.GewaesserListeLesen();
        if (!gewaesserGelesen)
            throw DbError(gewaesserGelesen.text());
        const Tabelle &gewaesser = *gewaesserGelesen;
        if (gewaesser.recordCount() < lauf.sitzungen) {
            std::printf("the database has only %d water bodies\n", gewaesser.recordCount());
            return false;
        }
        for (int i = 0; i < lauf.sitzungen; ++i) {
            Sitzung &s = sitzungen[static_cast<size_t>(i)];
            s.nr = i;
            // Index i − 1, clamped at 0, gives sessions 0 and 1 the first water body and session i
            // ≥ 2 the body at row i − 1. So 20 sessions use 19 water bodies.
            s.gewNr = gewaesser.value(std::max(0, i - 1), QStringLiteral("GEWNR")).toString();
            const Ergebnis<Tabelle> gelesen = dm.AbschnittListeLesen(s.gewNr, -1);
            if (!gelesen)
                throw DbError(gelesen.text());
            const Tabelle &liste = *gelesen;
            for (int r = 0; r < liste.recordCount(); ++r)
                if (i > 1 || r % 2 == i)
                    s.abschnitte.push_back(liste.value(r, QStringLiteral("ID")).toInt());
        }
    }
    Q_UNUSED(bestand);

    std::atomic<int> bereit{0};
    std::vector<std::thread> threads;
    for (Sitzung &s : sitzungen)
        threads.emplace_back([&s, &ort, &passwort, &lauf, &bereit] {
            try {
                sitzungLaufen(s, ort, passwort, lauf.dauerMs, bereit);
            } catch (const DbError &e) {
                s.meldungen << QStringLiteral("Sitzung abgebrochen: ") + e.message();
                ++bereit;
            }
        });
    while (bereit.load() < lauf.sitzungen)
        QThread::msleep(10);
    QElapsedTimer uhr;
    uhr.start();
    // Setting 1000 releases all waiting sessions at once. The clock started just before measures
    // the run for the saves-per-second rate.
    bereit = 1000;
    double neustartMs = 0;
    // The kill comes at half the run time, followed by a 1 s pause and a restart. neustartMs
    // covers that whole gap, including the new start. If the restart fails, bereit becomes -1.
    if (lauf.neustart) {
        QThread::msleep(static_cast<unsigned long>(lauf.dauerMs / 2));
        QElapsedTimer t;
        t.start();
        server.kill();
        QThread::msleep(1000);
        if (!server.start()) {
            std::printf("the server did not come back: %s\n", qPrintable(server.error()));
            bereit = -1;
        }
        neustartMs = ms(t);
    }
    for (std::thread &t : threads)
        t.join();
    const double dauer = ms(uhr) / 1000;

    std::vector<double> alle;
    int gespeichert = 0, fehler = 0, sperren = 0, verbindung = 0, fremd = 0, ladefehler = 0;
    std::map<QString, int> meldungen;  // text → how often
    for (const Sitzung &s : sitzungen) {
        alle.insert(alle.end(), s.latenzen.begin(), s.latenzen.end());
        gespeichert += s.gespeichert;
        fehler += s.fehler;
        sperren += s.sperren;
        verbindung += s.verbindung;
        fremd += s.fremd;
        ladefehler += s.ladefehler;
        for (const QString &m : s.meldungen)
            ++meldungen[QString(m).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "))];
    }
    std::printf("%s: %d sessions, %.0f s%s\n", lauf.neustart ? "with a server restart" : "steady",
                lauf.sitzungen, dauer,
                lauf.neustart ? qPrintable(QStringLiteral(" (server away for %1 ms in the middle)").arg(neustartMs, 0, 'f', 0)) : "");
    std::printf("  saves acknowledged %d (%.1f/s), save latency p50 %.1f ms, p95 %.1f ms, max %.1f ms\n", gespeichert,
                gespeichert / std::max(0.001, dauer), quantil(alle, 0.5), quantil(alle, 0.95), quantil(alle, 1.0));
    std::printf("  failed saves: lock %d, connection %d, other %d, changed by another session %d; failed loads %d\n",
                sperren, verbindung, fehler, fremd, ladefehler);
    for (const auto &[text, anzahl] : meldungen)
        std::printf("  %dx %s\n", anzahl, qPrintable(text));

    const Pruefung p = pruefen(ort, passwort, sitzungen);
    std::printf("  check: %d sections with acknowledged saves, %d lost, %d written although reported failed\n", p.quittiert,
                p.verloren, p.unquittiertGeschrieben);
    for (const QString &b : p.beispiele)
        std::printf("    LOST %s\n", qPrintable(b));
    // Lost updates, lock errors and refusals by another session fail both runs. Connection errors
    // and other errors are tolerated only in the restart run.
    const bool gut = p.verloren == 0 && sperren == 0 && fremd == 0 && (lauf.neustart || verbindung + fehler == 0);
    std::printf("  %s\n", gut ? "OK: no lost update, no lock error between different sections" : "FAILED");
    return gut;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Lauf lauf;
    // Options come in name/value pairs. An unknown name, fewer than 2 sessions, or a non-positive
    // duration prints the usage message.
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        const int wert = QString::fromLocal8Bit(argv[i + 1]).toInt();
        if (name == QStringLiteral("--sitzungen") && wert >= 2)
            lauf.sitzungen = wert;
        else if (name == QStringLiteral("--sekunden") && wert > 0)
            lauf.dauerMs = wert * 1000LL;
        else {
            std::printf("usage: bench_last [--sitzungen N] [--sekunden S]\n");
            return 2;
        }
    }
    // An even argc means a name without a value. For example, "bench_last --sitzungen" has argc 2
    // and prints the usage message.
    if (argc % 2 == 0) {
        std::printf("usage: bench_last [--sitzungen N] [--sekunden S]\n");
        return 2;
    }
    const QString dir = qEnvironmentVariable("FLUV_BENCH_DIR", QDir::tempPath() + QStringLiteral("/fluv-bench"));
    QDir().mkpath(dir);
    ZustandsDaten::Umfang umfang;
    umfang.gewaesser = 60;
    umfang.abschnitte = 18000;
    umfang.laengster = 600;
    // The template is built once per size, under ".neu", and renamed when done. Later runs reuse
    // it.
    const QString vorlage = dir + QStringLiteral("/last-%1.fdb").arg(umfang.abschnitte);
    try {
        if (!QFileInfo::exists(vorlage)) {
            std::printf("building %s …\n", qPrintable(vorlage));
            std::fflush(stdout);
            const QString neu = vorlage + QStringLiteral(".neu");
            QFile::remove(neu);
            const ZustandsDaten::Ergebnis e =
                ZustandsDaten::erzeugen(neu, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), umfang,
                                        [](const QString &zeile) {
                                            std::printf("  %s\n", qPrintable(zeile));
                                            std::fflush(stdout);
                                        });
            std::printf("generated in %.0f s\n", e.sekunden);
            QFile::rename(neu, vorlage);
        }
        const ZustandsDaten::Ergebnis bestand = ZustandsDaten::zaehlen(vorlage, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        std::printf("database: %d water bodies, %d sections\n", bestand.gewaesser, bestand.abschnitte);
        std::fflush(stdout);
        bool gut = laufen(vorlage, bestand, lauf);
        std::fflush(stdout);
        lauf.neustart = true;
        // laufen comes first in the expression, so the restart run happens even after a failed
        // steady run. Both results decide the exit code.
        gut = laufen(vorlage, bestand, lauf) && gut;
        return gut ? 0 : 1;
    } catch (const DbError &e) {
        std::printf("database error: %s\n", qPrintable(e.message()));
        return 1;
    }
}
