// A state-sized database: 300 water bodies, 100,000 sections with values in
// all 33 lists. Measures opening the workbench, recomputing and saving a
// water body of 2,000 sections, and two sessions saving at the same time.
#include "core/assessment/abschnittauswertung.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/platform/messageservice.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/schemainstaller.h"
#include "core/workbench/datasetmodel.h"
#include "core/workbench/gsk_mainform.h"
#include "core/workbench/wertgrid.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr int kGewaesser = 300;
constexpr int kAbschnitte = 100000;
constexpr int kLangerFluss = 2000;
constexpr int kMusterJeStufe = 40;
const QString kLangeGewNr = QStringLiteral("599990");

QString benutzer() { return QStringLiteral("SYSDBA"); }
QString passwort() { return QStringLiteral("masterkey"); }

double ms(const QElapsedTimer &t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Picks catalogue options around a quality level (1 good … 7 bad).
class Wahl
{
public:
    explicit Wahl(unsigned seed) : m_rng(seed) {}
    int zufall(int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(m_rng); }
    double zufall01() { return std::uniform_real_distribution<double>(0, 1)(m_rng); }

    const typGsgkKatalogZeile &option(const std::vector<typGsgkKatalogZeile> &zeilen, double niveau)
    {
        size_t best = 0;
        double bestAbstand = 1e9;
        for (size_t i = 0; i < zeilen.size(); ++i) {
            if (zeilen[i].BESCHREIBUNG.startsWith(QStringLiteral("SCHÄDLICHE")))
                continue;
            const double abstand = std::abs(zeilen[i].VORGABE - niveau) + zufall01() * 1.5;
            if (abstand < bestAbstand) {
                bestAbstand = abstand;
                best = i;
            }
        }
        return zeilen[best];
    }

private:
    std::mt19937 m_rng;
};

void anhaengen(std::vector<typGsgkSulgZeile> &zeilen, const typGsgkKatalogZeile &k, int l, int m, int r)
{
    for (auto &z : zeilen) {
        if (z.TEMPLATEID == k.UNIQUEID) {
            z.WERT_L += l;
            z.WERT_M += m;
            z.WERT_R += r;
            return;
        }
    }
    zeilen.push_back({0, k.TYPID, k.UNIQUEID, l, m, r, 0});
}

// The entries of one section at a quality level, with at least one entry in
// every list.
std::vector<typGsgkSulgZeile> musterWerte(Wahl &w, const std::vector<typGsgkTypKatalog> &kataloge, double niveau)
{
    std::vector<typGsgkSulgZeile> zeilen;
    for (const typGsgkTypKatalog &kat : kataloge) {
        if (kat.zeilen.empty())
            continue;
        const double n = std::clamp(niveau + (w.zufall01() - 0.5) * 2.0, 1.0, 7.0);
        if (AbschnittAuswertung::istZaehlListe(kat.typ.ID)) {
            const int arten = std::max(1, static_cast<int>((7.5 - n) / 2.0));
            for (int a = 0; a < arten; ++a)
                anhaengen(zeilen, kat.zeilen[static_cast<size_t>(w.zufall(0, static_cast<int>(kat.zeilen.size()) - 1))], 0,
                          w.zufall(1, 3), 0);
        } else if (kat.typ.ART == 1) {
            // 100 % per bank over one to three options.
            for (const bool links : {true, false}) {
                int rest = 100;
                const int teile = w.zufall(1, 3);
                for (int t = 0; t < teile && rest > 0; ++t) {
                    const int anteil = t + 1 == teile ? rest : std::max(10, (rest * w.zufall(3, 7) / 10) / 10 * 10);
                    anhaengen(zeilen, w.option(kat.zeilen, n + w.zufall(-1, 1)), links ? anteil : 0, 0, links ? 0 : anteil);
                    rest -= anteil;
                }
            }
        } else if (kat.typ.LMR == 2) {
            const typGsgkKatalogZeile &k = w.option(kat.zeilen, n);
            anhaengen(zeilen, k, std::max(1, k.VORGABE), 0, w.zufall01() < 0.5 ? std::max(1, k.VORGABE) : 0);
        } else {
            const typGsgkKatalogZeile &k = w.option(kat.zeilen, n);
            anhaengen(zeilen, k, 0, k.VORGABE > 0 ? k.VORGABE : 1, 0);
        }
    }
    return zeilen;
}

QString gewName(int k)
{
    static const char *const vorn[] = {"Mühlen", "Erlen", "Linden", "Hasel", "Birken", "Eichen", "Weiden", "Schwarz",
                                       "Weiß", "Roth", "Kalten", "Wolfs", "Fuchs", "Krebs", "Forellen", "Stein"};
    static const char *const hinten[] = {"bach", "beek", "graben", "aue", "fließ", "siepen", "becke"};
    return QString::fromUtf8(vorn[k % 16]) + QString::fromUtf8(hinten[(k / 16) % 7])
           + (k >= 112 ? QStringLiteral(" %1").arg(k / 112 + 1) : QString());
}

void verbinden(TRAVODB_DataModule &dm, const QString &pfad)
{
    dm.DatabaseName = pfad;
    dm.UserName = benutzer();
    dm.Password = passwort();
    dm.Connect();
    dm.SqlVorbereiten();
}

// Builds the database once; sections are copies of a few hundred evaluated
// prototypes (one per level and variant), so the results are the program's own.
void erzeugen(const QString &pfad)
{
    QElapsedTimer gesamt;
    gesamt.start();
    {
        Database db;
        db.create(pfad, benutzer(), passwort());
        SchemaInstaller::installSchema(db);
        SchemaInstaller::importCatalogue(db);
    }
    TRAVODB_DataModule dm;
    verbinden(dm, pfad);
    Database &db = dm.RAVODB_Database;
    const std::vector<typGsgkTypKatalog> kataloge = dm.AlleKatalogeLaden();
    AbschnittAuswertung auswertung(kataloge);
    Wahl w(2024);

    // Prototypes, kept under a water number of their own and dropped at the end.
    const QString musterNr = QStringLiteral("~MUSTER");
    std::vector<std::vector<int>> muster(7);
    {
        ScopedTransaction t(db);
        for (int stufe = 0; stufe < 7; ++stufe) {
            for (int v = 0; v < kMusterJeStufe; ++v) {
                const double niveau = 1.0 + stufe + w.zufall01();
                const int id = dm.NeueAbschnittId();
                typGsgkAbschnittStruc rec;
                rec.GewNr = musterNr;
                rec.AbschnittId = id;
                rec.AbschnittBis = 100;
                rec.Erhebungsdatum = datumAlsZahl(QDate(2023, 5, 2));
                rec.TkBlatt = QString::number(4700 + v);
                rec.Nutzung = stufe >= 4 ? 8 : 16;
                rec.LageLinks = stufe >= 4 ? 1 : 4;
                rec.LageRechts = stufe >= 4 ? 1 : 2;
                rec.Groessenklasse = v % 3;
                rec.Gewaessertyp = v % 10;
                dm.AbschnittStrucSetzen(2, rec, dm.gskGewAbschnittINSERTQuery);
                dm.gskGewAbschnittINSERTQuery.execute();
                std::vector<typGsgkSulgGelesen> gelesen;
                for (typGsgkSulgZeile z : musterWerte(w, kataloge, niveau)) {
                    z.GEWPARTID = id;
                    if (!dm.SulgEinfuegen(z))
                        throw DbError(dm.letzterFehler());
                    gelesen.push_back({z.GEWPARTID, z.TYPID, z.TEMPLATEID, z.WERT_L, z.WERT_M, z.WERT_R, z.KEINEDATEN});
                }
                auswertung.AbschnittLaden(id, gelesen);
                if (!dm.ErgebnisseSpeichern(id, auswertung.AbschnittErgebnisse(), QString(), (stufe + v) % 8))
                    throw DbError(dm.letzterFehler());
                muster[static_cast<size_t>(stufe)].push_back(id);
            }
        }
        t.commit();
    }

    // Every stored column of a section but its key, place and survey date comes from the prototype.
    QStringList spalten;
    {
        SqlQuery q(db, QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                                      "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                      "WHERE RF.RDB$RELATION_NAME = 'GSKGEWPARTS' AND F.RDB$COMPUTED_BLR IS NULL "
                                      "ORDER BY RF.RDB$FIELD_POSITION"));
        const DataSet rows = q.open();
        const QStringList eigene = {QStringLiteral("ID"), QStringLiteral("GEWNR"), QStringLiteral("VONSTATION"),
                                    QStringLiteral("BISSTATION"), QStringLiteral("HISTKEY"), QStringLiteral("ROWVERSION"),
                                    QStringLiteral("DATUMERHBG")};
        for (const auto &r : rows.rows())
            if (!eigene.contains(r[0].toString()))
                spalten << r[0].toString();
    }
    SqlQuery abschnittKopieren(
        db, QStringLiteral("INSERT INTO GSKGEWPARTS (ID, GEWNR, VONSTATION, BISSTATION, DATUMERHBG, %1) "
                           "SELECT :ID, :GEWNR, :VON, :BIS, :DATUM, %1 FROM GSKGEWPARTS WHERE ID = :MUSTER")
                .arg(spalten.join(QStringLiteral(", "))));
    SqlQuery werteKopieren(db, QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN) "
                                              "SELECT :ID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN "
                                              "FROM GSKDATENSULG WHERE GEWPARTID = :MUSTER"));
    SqlQuery idBlock(db, QStringLiteral("SELECT GEN_ID(GEN_GSK_ID, %1) FROM RDB$DATABASE").arg(kAbschnitte));
    int naechsteId = idBlock.open().value(0, 0).toInt() - kAbschnitte + 1;

    // Section counts: one long river, the rest around the mean.
    std::vector<int> anzahl(kGewaesser);
    int rest = kAbschnitte - kLangerFluss;
    for (int k = 0; k < kGewaesser - 1; ++k) {
        const int offen = kGewaesser - 1 - k;
        const int mittel = rest / offen;
        anzahl[static_cast<size_t>(k)] = offen == 1 ? rest : std::max(20, mittel + w.zufall(-mittel / 2, mittel / 2));
        rest -= anzahl[static_cast<size_t>(k)];
    }
    anzahl.back() = kLangerFluss;

    int geschrieben = 0;
    QElapsedTimer abschnittZeit;
    abschnittZeit.start();
    for (int k = 0; k < kGewaesser; ++k) {
        if (k % 10 == 0)
            db.startTransaction();
        const QString nummer = k + 1 == kGewaesser ? kLangeGewNr : QString::number(210000 + k * 1237);
        const int n = anzahl[static_cast<size_t>(k)];
        dm.gskGewINSERTQuery.setParam(QStringLiteral("GEWNR"), nummer);
        dm.gskGewINSERTQuery.setParam(QStringLiteral("GEWNAME"), k + 1 == kGewaesser ? QStringLiteral("Langer Strom") : gewName(k));
        dm.gskGewINSERTQuery.setParam(QStringLiteral("VONSTATION"), 0);
        dm.gskGewINSERTQuery.setParam(QStringLiteral("BISSTATION"), n * 100);
        dm.gskGewINSERTQuery.execute();
        SqlQuery &typ = dm.gskGewTypUPDATEQuery;
        typ.setParam(QStringLiteral("GEWNR"), nummer);
        typ.setParam(QStringLiteral("LAGELINKS"), 4);
        typ.setParam(QStringLiteral("LAGERECHTS"), 2);
        typ.setParam(QStringLiteral("NUTZUNG"), 16);
        typ.setParam(QStringLiteral("GROESSENKL"), k % 3);
        typ.setParam(QStringLiteral("GEWTYP"), k % 10);
        typ.setParam(QStringLiteral("DATUMERHBG"), QDate(2023, 5, 2).addDays(k));
        typ.setParam(QStringLiteral("TKBLATTNR"), QString::number(4700 + k % 90));
        typ.setParam(QStringLiteral("RDL"), 0);
        typ.setParam(QStringLiteral("ERGAENZALLG"), QStringLiteral("Kartiert im Vor-Ort-Verfahren."));
        typ.setParam(QStringLiteral("ERGAENZPOT"), QString());
        typ.setParam(QStringLiteral("POTENTIAL"), k % 7);
        typ.execute();

        // The quality drifts along the river, with a town stretch now and then.
        double niveau = 1.5 + k % 4;
        for (int a = 0; a < n; ++a) {
            niveau = std::clamp(niveau + (w.zufall01() - 0.5) * 0.8, 1.0, 6.8);
            const bool ortslage = (a / 15) % 4 == 2;
            const int stufe = std::clamp(static_cast<int>(ortslage ? niveau + 2.0 : niveau) - 1, 0, 6);
            const auto &wahl = muster[static_cast<size_t>(stufe)];
            const int vorlage = wahl[static_cast<size_t>(w.zufall(0, static_cast<int>(wahl.size()) - 1))];
            const int id = naechsteId++;
            abschnittKopieren.setParam(QStringLiteral("ID"), id);
            abschnittKopieren.setParam(QStringLiteral("GEWNR"), nummer);
            abschnittKopieren.setParam(QStringLiteral("VON"), a * 100);
            abschnittKopieren.setParam(QStringLiteral("BIS"), (a + 1) * 100);
            abschnittKopieren.setParam(QStringLiteral("DATUM"), QDate(2023, 5, 2).addDays(k + a / 25));
            abschnittKopieren.setParam(QStringLiteral("MUSTER"), vorlage);
            abschnittKopieren.execute();
            werteKopieren.setParam(QStringLiteral("ID"), id);
            werteKopieren.setParam(QStringLiteral("MUSTER"), vorlage);
            werteKopieren.execute();
        }
        geschrieben += n;
        if (k % 10 == 9 || k + 1 == kGewaesser) {
            db.commit();
            std::printf("  %3d water bodies, %6d sections, %.0f sections/s\n", k + 1, geschrieben,
                        geschrieben / (ms(abschnittZeit) / 1000.0));
            std::fflush(stdout);
        }
    }

    {
        ScopedTransaction t(db);
        SqlQuery weg(db, QStringLiteral("DELETE FROM GSKGEWPARTS WHERE GEWNR = :GEWNR"));
        weg.setParam(QStringLiteral("GEWNR"), musterNr);
        weg.execute();
        t.commit();
    }
    // As after a restore: index statistics that fit the data.
    SqlQuery indizes(db, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    const DataSet indexNamen = indizes.open();
    for (const auto &r : indexNamen.rows())
        db.executeImmediate(QStringLiteral("SET STATISTICS INDEX ") + r[0].toString());
    SqlQuery zaehlen(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM GSKGEWAESSER), (SELECT COUNT(*) FROM GSKGEWPARTS), "
                                        "(SELECT COUNT(*) FROM GSKDATENSULG), (SELECT COUNT(DISTINCT TYPID) FROM GSKDATENSULG) "
                                        "FROM RDB$DATABASE"));
    const DataSet z = zaehlen.open();
    std::printf("generated in %.0f s: %d water bodies, %d sections, %d single values in %d lists\n", ms(gesamt) / 1000,
                z.value(0, 0).toInt(), z.value(0, 1).toInt(), z.value(0, 2).toInt(), z.value(0, 3).toInt());
}

void zeileWaehlen(QTableView *grid, const QString &spalte, const QVariant &wert)
{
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
    clAbschnWertFooList *liste = form.grids.at(typ)->liste();
    for (int r = 0; r < liste->zeilenAnzahl(); ++r)
        if (liste->zeile(r).WERT_M.value_or(0) > 0)
            liste->leertaste(r, clAbschnWertFooList::ColWertM);
    for (int r = 0; r < liste->zeilenAnzahl(); ++r) {
        if (liste->zeile(r).VORGABE > 0 && versatz-- == 0) {
            liste->leertaste(r, clAbschnWertFooList::ColWertM);
            break;
        }
    }
}

// The real data module with a pause inside a save's transaction.
class PausingDataModule : public TRAVODB_DataModule
{
public:
    std::function<void()> zwischendurch;
    bool sulgErsetzen(int gewPartId, int typId, const std::vector<typGsgkSulgZeile> &zeilen) override
    {
        const bool ok = TRAVODB_DataModule::sulgErsetzen(gewPartId, typId, zeilen);
        if (zwischendurch) {
            const auto einmal = std::move(zwischendurch);
            zwischendurch = nullptr;
            einmal();
        }
        return ok;
    }
};

void oeffnenMessen(const QString &pfad)
{
    for (int lauf = 1; lauf <= 3; ++lauf) {
        QElapsedTimer t;
        t.start();
        TRAVODB_DataModule dm;
        verbinden(dm, pfad);
        const double verbunden = ms(t);
        TravoGsgkMainForm form(dm, {});
        form.show();
        QApplication::processEvents();
        const double gesamt = ms(t);
        std::printf("open #%d: connect %.0f ms, window with first water body %s (%d sections) %.0f ms, total %.0f ms "
                    "(target <= 2000 ms)\n",
                    lauf, verbunden, qPrintable(form.aktuelleGewNr()), form.DBGridAbschnitte->model()->rowCount(),
                    gesamt - verbunden, gesamt);
    }
}

void neuRechnenMessen(const QString &pfad)
{
    ScriptedMessageService antworten;
    ScopedMessageService scope(&antworten);
    TRAVODB_DataModule dm;
    verbinden(dm, pfad);
    TravoGsgkMainForm form(dm, {});
    form.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    zeileWaehlen(form.DBGridGewaesser, QStringLiteral("GEWNR"), kLangeGewNr);
    std::printf("change to the %d-section water body: %.0f ms\n", form.DBGridAbschnitte->model()->rowCount(), ms(t));
    antworten.addAnswer(MsgButton::Ja);
    t.restart();
    const int gespeichert = form.AlleAbschnitteNeuRechnen();
    std::printf("'alle Abschnitte neu rechnen und speichern': %d sections in %.1f s (target <= 20 s), %.1f ms per section\n",
                gespeichert, ms(t) / 1000, ms(t) / std::max(1, gespeichert));
    for (const QString &text : antworten.shownTexts().mid(1))
        std::printf("  message: %s\n", qPrintable(text));
}

void gleichzeitigMessen(const QString &pfad, const QString &gewNrB, int zeileB, const char *fall)
{
    ScriptedMessageService antworten;
    ScopedMessageService scope(&antworten);
    PausingDataModule dmA;
    TRAVODB_DataModule dmB;
    verbinden(dmA, pfad);
    verbinden(dmB, pfad);
    TravoGsgkMainForm a(dmA, {});
    TravoGsgkMainForm b(dmB, {});
    zeileWaehlen(a.DBGridGewaesser, QStringLiteral("GEWNR"), kLangeGewNr);
    a.DBGridAbschnitte->setCurrentIndex(a.DBGridAbschnitte->model()->index(10, 0));
    zeileWaehlen(b.DBGridGewaesser, QStringLiteral("GEWNR"), gewNrB);
    b.DBGridAbschnitte->setCurrentIndex(b.DBGridAbschnitte->model()->index(zeileB, 0));
    eintragAendern(a, 110, 1);
    eintragAendern(b, 110, 2);
    bool bOk = false;
    double bZeit = 0;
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

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString dir = qEnvironmentVariable("FLUV_BENCH_DIR", QDir::tempPath() + QStringLiteral("/fluv-bench"));
    QDir().mkpath(dir);
    const QString pfad = dir + QStringLiteral("/state.fdb");
    try {
        if (!QFileInfo::exists(pfad)) {
            std::printf("building the state-sized database in %s …\n", qPrintable(pfad));
            std::fflush(stdout);
            const QString neu = pfad + QStringLiteral(".neu");
            QFile::remove(neu);
            erzeugen(neu);
            QFile::rename(neu, pfad);
        }
        std::printf("database %s, %.0f MB\n", qPrintable(pfad), QFileInfo(pfad).size() / 1e6);
        oeffnenMessen(pfad);
        neuRechnenMessen(pfad);
        gleichzeitigMessen(pfad, QStringLiteral("210000"), 5, "other water body");
        gleichzeitigMessen(pfad, kLangeGewNr, 20, "same water body, other section");
    } catch (const DbError &e) {
        std::printf("database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
