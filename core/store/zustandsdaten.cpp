/*
 * Builds a large test database from scratch and counts its contents. erzeugen creates the file
 * with schema and catalogue and turns off the log triggers and secondary indexes. It then writes
 * prototype sections at seven quality levels through the data module. Every further section and
 * its value rows are INSERT … SELECT copies of a randomly chosen prototype, committed in batches.
 * Afterwards the prototype sections are deleted, indexes and triggers are switched back on, index
 * statistics are refreshed, and zaehlenIn reports the row counts. One Wertwahl seeded from Umfang
 * makes every random choice.
 */
#include "core/store/zustandsdaten.h"

#include "core/assessment/abschnittauswertung.h"
#include "core/db/database.h"
#include "core/db/sicherung.h"
#include "core/db/sqlquery.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/dbfehler.h"
#include "core/store/speicherintern.h"
#include "core/store/schemainstaller.h"
#include "core/store/wertwahl.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <random>

namespace ZustandsDaten {

namespace {

// Prototypes per level: 7 × 40 = 280 sections to copy from.
constexpr int kMusterJeStufe = 40;
// Number of the prototypes' sections; they are deleted at the end of erzeugen.
const QString kMusterNr = QStringLiteral("~MUSTER");

// Written by the change-log triggers for every row: a bulk load is not an
// edit, and logging ten million value rows would double the load.
const QStringList kProtokollTrigger = {QStringLiteral("GSKGEWAESSER_PROT"), QStringLiteral("GSKGEWPARTS_PROT"),
                                       QStringLiteral("GSKDATENSULG_PROT"), QStringLiteral("GSKOBJECT_PROT"),
                                       QStringLiteral("GSKHISTORY_PROT")};
// Rebuilt once at the end (with fresh statistics) instead of on every row.
// The keys and the value rows' foreign key stay: the copies look them up.
const QStringList kNebenIndizes = {QStringLiteral("IX_GSKGEWPARTS_GEWNR"), QStringLiteral("IX_GSKGEWPARTS_HISTKEY"),
                                   QStringLiteral("IX_GSKDATENSULG_PART_TYP"), QStringLiteral("IX_GSKOBJECT_GEWNR")};

// Every stored column of a section apart from key, water body, place,
// archive, survey date and row version: what a copy takes from its prototype.
const QString kAbschnittSpalten =
    QStringLiteral("LAGELINKS, LAGERECHTS, NUTZUNG, GROESSENKL, GEWTYP, TKBLATTNR, RDL, ERGAENZPOT, POTENTIAL, ")
    + Spalten::ergebnisListe();

// Survey dates of current and of archived sections; erzeugen adds offsets per water body and per
// section.
const QDate kErhebung(2016, 4, 4);
const QDate kErstErhebung(2004, 5, 10);

// Merges into the row of the same catalogue option, so an option drawn twice adds up instead of
// giving a duplicate row; e.g. m 2 and then m 1 give WERT_M 3.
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
std::vector<typGsgkSulgZeile> musterWerte(Wertwahl &w, const std::vector<typGsgkTypKatalog> &kataloge, double niveau)
{
    std::vector<typGsgkSulgZeile> zeilen;
    for (const typGsgkTypKatalog &kat : kataloge) {
        if (kat.zeilen.empty())
            continue;
        // Each list gets its own level, jittered by up to ±1 and kept within 1 to 7.
        const double n = std::clamp(niveau + (w.zufall01() - 0.5) * 2.0, 1.0, 7.0);
        if (AbschnittAuswertung::istZaehlListe(kat.typ.ID)) {
            // Count lists get more entries the better the level: n 1.0 gives (7.5 − 1) / 2 → 3
            // draws, n 7.0 gives 0, raised to 1.
            const int arten = std::max(1, static_cast<int>((7.5 - n) / 2.0));
            for (int a = 0; a < arten; ++a)
                anhaengen(zeilen, kat.zeilen[static_cast<size_t>(w.zufall(0, static_cast<int>(kat.zeilen.size()) - 1))], 0,
                          w.zufall(1, 3), 0);
        } else if (kat.typ.ART == 1) {
            // 100 % per bank over one to three options.
            for (const bool links : {true, false}) {
                // Each bank's share starts at 100, and the last part takes whatever remains.
                int rest = 100;
                const int teile = w.zufall(1, 3);
                for (int t = 0; t < teile && rest > 0; ++t) {
                    // Earlier parts take 30 to 70 % of the rest, cut to tens and at least 10; e.g.
                    // rest 100 and draw 5 give 50.
                    const int anteil = t + 1 == teile ? rest : std::max(10, (rest * w.zufall(3, 7) / 10) / 10 * 10);
                    // The level shifts by −1, 0 or +1 per part, so a bank mixes neighbouring
                    // options.
                    const typGsgkKatalogZeile &k = kat.zeilen[size_t(w.option(kat.zeilen, n + w.zufall(-1, 1)))];
                    // Left bank writes only WERT_L, right bank only WERT_R.
                    anhaengen(zeilen, k, links ? anteil : 0, 0, links ? 0 : anteil);
                    rest -= anteil;
                }
            }
        } else if (kat.typ.LMR == 2) {
            const typGsgkKatalogZeile &k = kat.zeilen[size_t(w.option(kat.zeilen, n))];
            // The left side always gets the option's value (at least 1); the right side gets it in
            // about half the cases.
            anhaengen(zeilen, k, std::max(1, k.VORGABE), 0, w.zufall01() < 0.5 ? std::max(1, k.VORGABE) : 0);
        } else {
            const typGsgkKatalogZeile &k = kat.zeilen[size_t(w.option(kat.zeilen, n))];
            // Middle value: the option's value, or 1 when that is not positive.
            anhaengen(zeilen, k, 0, k.VORGABE > 0 ? k.VORGABE : 1, 0);
        }
    }
    return zeilen;
}

// 16 prefixes × 7 suffixes give 112 names; from k 112 on a number is appended, e.g. k 17 gives
// "Erlenbeek" and k 112 "Mühlenbach 2".
QString gewName(int k)
{
    static const char *const vorn[] = {"Mühlen", "Erlen", "Linden", "Hasel", "Birken", "Eichen", "Weiden", "Schwarz",
                                       "Weiß", "Roth", "Kalten", "Wolfs", "Fuchs", "Krebs", "Forellen", "Stein"};
    static const char *const hinten[] = {"bach", "beek", "graben", "aue", "fließ", "siepen", "becke"};
    return QString::fromUtf8(vorn[k % 16]) + QString::fromUtf8(hinten[(k / 16) % 7])
           + (k >= 112 ? QStringLiteral(" %1").arg(k / 112 + 1) : QString());
}

// A real JPEG of about the given size (noise compresses badly), so that
// whoever shows the photos decodes a real picture.
QByteArray fotoBytes(Wertwahl &w, int groesse)
{
    // Example: 120000 bytes give side sqrt(100000) → 316 and a 421 × 316 image; the side is never
    // below 16.
    const int seite = std::max(16, static_cast<int>(std::sqrt(groesse / 1.2)));
    QImage bild(seite * 4 / 3, seite, QImage::Format_RGB32);
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            bild.setPixel(x, y, qRgb(60 + w.zufall(0, 60), 90 + w.zufall(0, 90) + y / 4, 40 + w.zufall(0, 40)));
    QByteArray b;
    QBuffer puffer(&b);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "JPG", 75);
    return b;
}

// art is TRIGGER or INDEX and zustand ACTIVE or INACTIVE, as erzeugen passes them; each name runs
// as its own statement.
void schalten(Database &db, const QStringList &namen, const char *art, const char *zustand)
{
    // Fixed names of the schema's own objects (DDL takes no parameters).
    for (const QString &name : namen)
        db.executeImmediate(QStringLiteral("ALTER %1 %2 %3").arg(QLatin1String(art), name, QLatin1String(zustand)));
}

// Prototype sections of 7 quality levels, evaluated and saved through the
// data module, under a water number of their own.
std::vector<std::vector<int>> musterAnlegen(TRAVODB_DataModule &dm, Wertwahl &w)
{
    // Catalogues are loaded once and used both to draw the values and to evaluate them.
    const std::vector<typGsgkTypKatalog> kataloge = wertOderWerfen(dm.AlleKatalogeLaden());
    AbschnittAuswertung auswertung(kataloge);
    std::vector<std::vector<int>> muster(7);
    // All 280 prototypes go into one transaction, committed after the last one.
    ScopedTransaction t(dm.datenbank());
    for (int stufe = 0; stufe < 7; ++stufe) {
        for (int v = 0; v < kMusterJeStufe; ++v) {
            // Level stufe + 1 plus up to 1, so stufe 0 covers 1.0 to 2.0 and stufe 6 covers 7.0 to
            // 8.0 before musterWerte clamps each list to 7.
            const double niveau = 1.0 + stufe + w.zufall01();
            typGsgkAbschnittStruc rec;
            rec.GewNr = kMusterNr;
            rec.AbschnittId = wertOderWerfen(dm.NeueAbschnittId());
            rec.AbschnittBis = 100;
            rec.Erhebungsdatum = datumAlsZahl(kErhebung);
            rec.TkBlatt = QString::number(7000 + v);
            // Levels 4 to 6 get other use and bank codes than levels 0 to 3.
            rec.Nutzung = stufe >= 4 ? 8 : 16;
            rec.LageLinks = stufe >= 4 ? 1 : 4;
            rec.LageRechts = stufe >= 4 ? 1 : 2;
            rec.Groessenklasse = v % 3;
            rec.Gewaessertyp = v % 10;
            wertOderWerfen(dm.AbschnittAnlegen(rec));
            std::vector<typGsgkSulgGelesen> gelesen;
            // Each value row is stored under the new section id and also kept in the form the
            // evaluation reads, so results are computed without reading back.
            for (typGsgkSulgZeile z : musterWerte(w, kataloge, niveau)) {
                z.GEWPARTID = rec.AbschnittId;
                wertOderWerfen(dm.SulgEinfuegen(z));
                gelesen.push_back({z.GEWPARTID, z.TYPID, z.TEMPLATEID, z.WERT_L, z.WERT_M, z.WERT_R, z.KEINEDATEN});
            }
            auswertung.AbschnittLaden(rec.AbschnittId, gelesen);
            wertOderWerfen(dm.ErgebnisseSpeichern(rec.AbschnittId, auswertung.AbschnittErgebnisse(), QString(), (stufe + v) % 8));
            // muster[stufe] collects the ids that musterWahl later picks from.
            muster[static_cast<size_t>(stufe)].push_back(rec.AbschnittId);
        }
    }
    t.commit();
    return muster;
}

// Section counts: the longest water body last, the others around the mean
// (at least 20 each).
std::vector<int> abschnittZahlen(const Umfang &u, Wertwahl &w)
{
    // At least one water body, even when u.gewaesser is zero or negative.
    const int n = std::max(1, u.gewaesser);
    std::vector<int> anzahl(static_cast<size_t>(n));
    // The last water body gets u.laengster sections, capped at the total; a single water body
    // takes all of them.
    anzahl.back() = n == 1 ? u.abschnitte : std::min(u.laengster, u.abschnitte);
    int rest = u.abschnitte - anzahl.back();
    for (int k = 0; k + 1 < n; ++k) {
        const int offen = n - 1 - k;
        // Each other water body aims at the mean of what is left, varied by up to half of it; the
        // last of them takes the remainder. E.g. 10 water bodies, 1000 sections and laengster 190
        // leave 810 for nine, about 90 each.
        const int mittel = std::max(1, rest / offen);
        const int obergrenze = std::max(1, anzahl.back() - 1);
        anzahl[static_cast<size_t>(k)] =
            offen == 1 ? std::max(1, rest) : std::clamp(mittel + w.zufall(-mittel / 2, mittel / 2), 1, obergrenze);
        rest -= anzahl[static_cast<size_t>(k)];
    }
    return anzahl;
}

Ergebnis zaehlenIn(Database &db)
{
    // Current and archived sections are counted apart by HISTKEY being NULL; the distinct TYPID
    // count gives the number of lists holding values.
    SqlQuery q(db, QStringLiteral(
                       "SELECT (SELECT COUNT(*) FROM GSKGEWAESSER), "
                       "(SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY IS NULL), "
                       "(SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY IS NOT NULL), "
                       "(SELECT COUNT(*) FROM GSKDATENSULG), (SELECT COUNT(DISTINCT TYPID) FROM GSKDATENSULG), "
                       "(SELECT COUNT(*) FROM GSKOBJECT) FROM RDB$DATABASE"));
    const DataSet z = q.open();
    Ergebnis e;
    e.gewaesser = z.value(0, 0).toInt();
    e.abschnitte = z.value(0, 1).toInt();
    e.archivAbschnitte = z.value(0, 2).toInt();
    // Read as 64-bit, since value rows can run into millions.
    e.werte = z.value(0, 3).toLongLong();
    e.listen = z.value(0, 4).toInt();
    e.objekte = z.value(0, 5).toInt();
    return e;
}

} // namespace

// Fixed number of the longest water body, the last one written.
QString langeGewNr() { return QStringLiteral("599990"); }
// Key of the single archive that every archived copy carries.
int archivSchluessel() { return 1; }

Ergebnis erzeugen(const QString &pfad, const QString &benutzer, const QString &passwort, const Umfang &u,
                  const std::function<void(const QString &)> &fortschritt)
{
    // Progress reporting is optional; an empty function is skipped.
    const auto melden = [&](const QString &text) {
        if (fortschritt)
            fortschritt(text);
    };
    QElapsedTimer gesamt;
    gesamt.start();
    {
        // A separate connection just for setup; its scope ends before the data module connects.
        Database db;
        db.create(pfad, benutzer, passwort);
        SchemaInstaller::installSchema(db);
        SchemaInstaller::importCatalogue(db);
        // Switched off before any data goes in, and switched back on near the end of this
        // function.
        schalten(db, kProtokollTrigger, "TRIGGER", "INACTIVE");
        schalten(db, kNebenIndizes, "INDEX", "INACTIVE");
    }
    DatenbankSicherung dienst(benutzer, passwort);
    // Write mode is set to false on the file before the data module connects, and set back to true
    // after it disconnects.
    dienst.schreibModusSetzen(pfad, false);
    TRAVODB_DataModule dm;
    dm.DatabaseName = pfad;
    dm.UserName = benutzer;
    dm.Password = passwort;
    wertOderWerfen(dm.Connect());
    dm.SqlVorbereiten();
    Database &db = dm.datenbank();
    Wertwahl w(u.seed);
    const std::vector<std::vector<int>> muster = musterAnlegen(dm, w);
    // Clamps the level index to 0 to 6 and picks a random prototype of that level.
    const auto musterWahl = [&](int stufe) {
        const auto &wahl = muster[static_cast<size_t>(std::clamp(stufe, 0, 6))];
        return wahl[static_cast<size_t>(w.zufall(0, static_cast<int>(wahl.size()) - 1))];
    };

    SqlQuery gewaesser(db, QStringLiteral(
                               "INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION, LAGELINKS, LAGERECHTS, "
                               "NUTZUNG, GROESSENKL, GEWTYP, DATUMERHBG, TKBLATTNR, RDL, ERGAENZALLG, POTENTIAL) "
                               "VALUES (:GEWNR, :GEWNAME, 0, :BIS, 4, 2, 16, :GROESSENKL, :GEWTYP, :DATUM, :TK, 0, "
                               ":ERGAENZALLG, :POTENTIAL)"));
    // Copies every kept column from the prototype row; only key, number, place, archive and date
    // come from parameters.
    SqlQuery abschnitt(db, QStringLiteral("INSERT INTO GSKGEWPARTS (ID, GEWNR, VONSTATION, BISSTATION, HISTKEY, DATUMERHBG, %1) "
                                          "SELECT :ID, :GEWNR, :VON, :BIS, :HISTKEY, :DATUM, %1 FROM GSKGEWPARTS WHERE ID = :MUSTER")
                               .arg(kAbschnittSpalten));
    SqlQuery werte(db, QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN) "
                                      "SELECT :ID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN "
                                      "FROM GSKDATENSULG WHERE GEWPARTID = :MUSTER"));
    SqlQuery foto(db, QStringLiteral("INSERT INTO GSKOBJECT (ID, GEWNR, STATION, DATEINAME, BEMERKUNG, RICHTUNG, AUFNAHMEDATUM, OBJECT) "
                                     "VALUES (NULL, :GEWNR, :STATION, :DATEI, :BEMERKUNG, :RICHTUNG, :DATUM, :OBJECT)"));
    {
        // The one archive entry that the archived copies refer to through archivSchluessel.
        SqlQuery archiv(db, QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG, DATUM, BEMERKUNG) "
                                           "VALUES (:HISTKEY, :BESCHREIBUNG, :DATUM, :BEMERKUNG)"));
        archiv.setParam(QStringLiteral("HISTKEY"), archivSchluessel());
        archiv.setParam(QStringLiteral("BESCHREIBUNG"), QStringLiteral("Erstkartierung 2004"));
        archiv.setParam(QStringLiteral("DATUM"), kErstErhebung);
        archiv.setParam(QStringLiteral("BEMERKUNG"), QStringLiteral("Vor der Zweitkartierung archiviert."));
        archiv.execute();
    }

    const std::vector<int> anzahl = abschnittZahlen(u, w);
    // Every archivTeiler-th water body, starting with the first, also gets an archived copy of all
    // its sections; divisors below 1 become 1.
    const int archivTeiler = std::max(1, u.archivJeGewaesser);
    const int fotoTeiler = std::max(1, u.fotoJeAbschnitt);
    qint64 zeilen = 0;
    // Counts the copies to reserve keys for, e.g. three water bodies of 50 sections with
    // archivTeiler 2 give 100 + 50 + 100 = 250.
    for (size_t k = 0; k < anzahl.size(); ++k)
        zeilen += anzahl[k] * (k % static_cast<size_t>(archivTeiler) == 0 ? 2 : 1);
    // One block of keys for all copies; the prototypes and objects draw their own.
    SqlQuery idBlock(db, QStringLiteral("SELECT GEN_ID(GEN_GSK_ID, CAST(:N AS BIGINT)) FROM RDB$DATABASE"));
    idBlock.setParam(QStringLiteral("N"), zeilen);
    // GEN_ID returns the value after adding zeilen, so the first reserved key is that value −
    // zeilen + 1; e.g. 1250 for 250 keys gives 1001 to 1250.
    int naechsteId = static_cast<int>(idBlock.open().value(0, 0).toLongLong() - zeilen + 1);

    std::vector<QByteArray> fotos;
    // Eight photos from 6/9 to 13/9 of the requested size, used in turn.
    for (int i = 0; i < 8; ++i)
        fotos.push_back(fotoBytes(w, u.fotoBytes * (6 + i) / 9));

    // Commits after at least 20000 sections, archived copies included; a water body is never split
    // across transactions.
    constexpr int kJeTransaktion = 20000;
    int geschrieben = 0;
    int seitCommit = 0;
    QElapsedTimer zeit;
    zeit.start();
    db.startTransaction();
    for (size_t k = 0; k < anzahl.size(); ++k) {
        const int ki = static_cast<int>(k);
        const bool lang = k + 1 == anzahl.size();
        // Other numbers step by 127 from 100000, e.g. water body 2 gets 100254.
        const QString nummer = lang ? langeGewNr() : QString::number(100000 + ki * 127);
        const int n = anzahl[k];
        gewaesser.setParam(QStringLiteral("GEWNR"), nummer);
        gewaesser.setParam(QStringLiteral("GEWNAME"), lang ? QStringLiteral("Langer Strom") : gewName(ki));
        // Each section covers 100 stations, so the water body ends at n × 100.
        gewaesser.setParam(QStringLiteral("BIS"), n * 100);
        gewaesser.setParam(QStringLiteral("GROESSENKL"), ki % 3);
        gewaesser.setParam(QStringLiteral("GEWTYP"), ki % 10);
        gewaesser.setParam(QStringLiteral("DATUM"), kErhebung.addDays(ki % 700));
        gewaesser.setParam(QStringLiteral("TK"), QString::number(5000 + ki % 900));
        gewaesser.setParam(QStringLiteral("ERGAENZALLG"), QStringLiteral("Kartiert im Vor-Ort-Verfahren."));
        gewaesser.setParam(QStringLiteral("POTENTIAL"), ki % 7);
        gewaesser.execute();

        const bool mitArchiv = k % static_cast<size_t>(archivTeiler) == 0;
        // The second pass writes archived copies with the same stations, only for water bodies
        // chosen by archivTeiler.
        for (const bool archiviert : {false, true}) {
            if (archiviert && !mitArchiv)
                break;
            // The quality drifts along the river, with a town stretch now and then;
            // the earlier survey found it a little worse.
            double niveau = 1.5 + ki % 4 + (archiviert ? 0.7 : 0.0);
            const QDate datum = archiviert ? kErstErhebung : kErhebung;
            for (int a = 0; a < n; ++a) {
                // Random walk of up to ±0.4 per section, held between 1.0 and 6.8.
                niveau = std::clamp(niveau + (w.zufall01() - 0.5) * 0.8, 1.0, 6.8);
                // Sections 30 to 44 of every 60 form a town stretch, e.g. a 37 gives (37 / 15) % 4
                // = 2.
                const bool ortslage = (a / 15) % 4 == 2;
                // The level truncates to an index, and town stretches pick two levels worse:
                // niveau 3.6 gives index 2, or 4 in a town stretch.
                const int vorlage = musterWahl(static_cast<int>(ortslage ? niveau + 2.0 : niveau) - 1);
                const int id = naechsteId++;
                abschnitt.setParam(QStringLiteral("ID"), id);
                abschnitt.setParam(QStringLiteral("GEWNR"), nummer);
                abschnitt.setParam(QStringLiteral("VON"), a * 100);
                abschnitt.setParam(QStringLiteral("BIS"), (a + 1) * 100);
                // A NULL HISTKEY marks current data; archived copies carry the archive key.
                abschnitt.setParam(QStringLiteral("HISTKEY"), archiviert ? QVariant(archivSchluessel()) : QVariant());
                // The date moves one day every 25 sections, on top of the water body's offset of
                // up to 699 days.
                abschnitt.setParam(QStringLiteral("DATUM"), datum.addDays(ki % 700 + a / 25));
                abschnitt.setParam(QStringLiteral("MUSTER"), vorlage);
                abschnitt.execute();
                werte.setParam(QStringLiteral("ID"), id);
                werte.setParam(QStringLiteral("MUSTER"), vorlage);
                werte.execute();
                // Photos only for current sections, one per fotoTeiler sections at its middle;
                // e.g. fotoTeiler 4 gives sections 2, 6, 10 at stations 250, 650, 1050.
                if (!archiviert && a % fotoTeiler == fotoTeiler / 2) {
                    foto.setParam(QStringLiteral("GEWNR"), nummer);
                    foto.setParam(QStringLiteral("STATION"), a * 100 + 50);
                    // Station padded to six digits, e.g. fotos/100000/000250.jpg.
                    foto.setParam(QStringLiteral("DATEI"), QStringLiteral("fotos/%1/%2.jpg").arg(nummer).arg(a * 100 + 50, 6, 10, QLatin1Char('0')));
                    foto.setParam(QStringLiteral("BEMERKUNG"), ortslage ? QStringLiteral("Ortslage, Blick flussab") : QStringLiteral("Blick flussab"));
                    foto.setParam(QStringLiteral("RICHTUNG"), (a * 37) % 360);
                    foto.setParam(QStringLiteral("DATUM"), datum.addDays(ki % 700 + a / 25));
                    foto.setParam(QStringLiteral("OBJECT"), fotos[static_cast<size_t>(a) % fotos.size()]);
                    foto.execute();
                }
            }
            seitCommit += n;
        }
        geschrieben += n;
        // Commits when the batch is full or after the last water body; a new transaction starts
        // only if more water bodies follow.
        if (seitCommit >= kJeTransaktion || k + 1 == anzahl.size()) {
            db.commit();
            seitCommit = 0;
            melden(QStringLiteral("%1 water bodies, %2 sections, %3 sections/s")
                       .arg(k + 1)
                       .arg(geschrieben)
                       .arg(static_cast<int>(geschrieben / std::max(0.001, zeit.elapsed() / 1000.0))));
            if (k + 1 < anzahl.size())
                db.startTransaction();
        }
    }

    {
        // The prototype sections go only after all copies are written, since every copy reads from
        // them.
        ScopedTransaction t(db);
        SqlQuery weg(db, QStringLiteral("DELETE FROM GSKGEWPARTS WHERE GEWNR = :GEWNR"));
        weg.setParam(QStringLiteral("GEWNR"), kMusterNr);
        weg.execute();
        t.commit();
    }
    melden(QStringLiteral("rebuilding indexes"));
    QElapsedTimer indexZeit;
    indexZeit.start();
    // Setting the indexes active rebuilds them over the loaded data.
    schalten(db, kNebenIndizes, "INDEX", "ACTIVE");
    // The keys grew row by row: statistics that fit the data, as after a restore.
    {
        // Every index of a table starting with GSK, apart from the ones just rebuilt, gets new
        // statistics; quotes in names are doubled.
        SqlQuery indizes(db, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                                            "WHERE RDB$RELATION_NAME STARTING WITH :PRAEFIX"));
        indizes.setParam(QStringLiteral("PRAEFIX"), QStringLiteral("GSK"));
        QStringList namen;
        const DataSet zeilen = indizes.open();
        for (const auto &r : zeilen.rows())
            namen << r[0].toString();
        for (const QString &name : namen)
            if (!kNebenIndizes.contains(name))
                db.executeImmediate(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
    }
    // Triggers come back only after the load and the deletion, so none of it is logged.
    schalten(db, kProtokollTrigger, "TRIGGER", "ACTIVE");
    melden(QStringLiteral("indexes rebuilt in %1 s").arg(indexZeit.elapsed() / 1000.0, 0, 'f', 1));

    // Counted while the data module is still connected.
    Ergebnis e = zaehlenIn(db);
    dm.Disconnect();
    // Used as any other database from here on.
    dienst.schreibModusSetzen(pfad, true);
    // The total covers creation, loading and the index rebuild.
    e.sekunden = gesamt.elapsed() / 1000.0;
    return e;
}

Ergebnis zaehlen(const QString &pfad, const QString &benutzer, const QString &passwort)
{
    Database db;
    // Attaches with default options, without naming a role.
    db.attach(pfad, benutzer, passwort);
    return zaehlenIn(db);
}

} // namespace ZustandsDaten
