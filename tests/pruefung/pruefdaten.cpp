/*
 * Builds the fixture rivers for the check and comparison tests and writes them into an open
 * database through SqlQuery. vollstaendig derives a complete entry list from the catalogues at a
 * quality level, and ohne and erster trim or change such a list before Schreiber::abschnitt stores
 * it. Schreiber loads the catalogues once and uses them both to build entries and to evaluate each
 * section with AbschnittAuswertung. It writes the results back onto the section row, so stored
 * results agree with the entries unless gesamtVerstellen moves them afterwards. Each writer
 * function inserts the water body row before its sections and returns the new section keys so
 * tests can name them. statistikgewaesserSchreiben skips the evaluation and stores fixed result
 * values directly.
 */
#include "pruefdaten.h"

#include "core/assessment/abschnittauswertung.h"
#include "core/assessment/gsk_scale.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/pruefabfragen.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace PruefDaten {

// Builds one entry per catalogue whose type ID neither ends in 1 nor equals 630, choosing the row
// whose VORGABE lies nearest to niveau. Rows with VORGABE 0 or below never count, and a catalogue
// without any other row gets no entry. On a tie the earlier row wins, because only a strictly
// smaller distance replaces best: with VORGABE 1, 2, 4, 5 and niveau 3, rows 2 and 4 are both one
// away and 2 is kept.
std::vector<typGsgkSulgZeile> vollstaendig(const std::vector<typGsgkTypKatalog> &kataloge, int niveau)
{
    std::vector<typGsgkSulgZeile> werte;
    for (const typGsgkTypKatalog &k : kataloge) {
        const int typ = k.typ.ID;
        if (typ % 10 == 1 || typ == 630)
            continue;
        const typGsgkKatalogZeile *best = nullptr;
        for (const typGsgkKatalogZeile &z : k.zeilen) {
            if (z.VORGABE <= 0)
                continue;
            if (!best || std::abs(z.VORGABE - niveau) < std::abs(best->VORGABE - niveau))
                best = &z;
        }
        if (!best)
            continue;
        typGsgkSulgZeile s;
        s.TYPID = typ;
        s.TEMPLATEID = best->UNIQUEID;
        // ART 1 types get 100 on both sides whatever row was chosen, LMR 2 types carry the row's
        // VORGABE left and right, and all others carry it in the middle only. The remaining value
        // fields keep the values typGsgkSulgZeile starts with.
        if (k.typ.ART == 1) {
            s.WERT_L = 100;
            s.WERT_R = 100;
        } else if (k.typ.LMR == 2) {
            s.WERT_L = best->VORGABE;
            s.WERT_R = best->VORGABE;
        } else {
            s.WERT_M = best->VORGABE;
        }
        werte.push_back(s);
    }
    return werte;
}

// Removes every entry of typId, not just the first; a list without that type is left as it is.
void ohne(std::vector<typGsgkSulgZeile> &werte, int typId)
{
    std::erase_if(werte, [typId](const typGsgkSulgZeile &z) { return z.TYPID == typId; });
}

// Requires that werte holds an entry of typId. The reference points into werte and is valid only
// until the vector reallocates, so callers change the entry at once.
typGsgkSulgZeile &erster(std::vector<typGsgkSulgZeile> &werte, int typId)
{
    return *std::find_if(werte.begin(), werte.end(), [typId](const typGsgkSulgZeile &z) { return z.TYPID == typId; });
}

// Reads the catalogues once; every later vollstaendig call and every evaluation in abschnitt works
// on this copy.
Schreiber::Schreiber(Database &db) : m_db(db)
{
    PruefAbfragen abfragen(db);
    m_kataloge = abfragen.kataloge().wert();
}

// The name is derived from the number, e.g. nr "MAENGEL" gives "Prüfbach MAENGEL".
void Schreiber::gewaesser(const QString &nr, int von, int bis)
{
    SqlQuery q(m_db, QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION) "
                                    "VALUES (:NR, :NAME, :VON, :BIS)"));
    q.setParam(QStringLiteral("NR"), nr);
    q.setParam(QStringLiteral("NAME"), QStringLiteral("Prüfbach ") + nr);
    q.setParam(QStringLiteral("VON"), von);
    q.setParam(QStringLiteral("BIS"), bis);
    q.execute();
}

// Writes a section in three steps: the section row under a key from P_GETGEWPARTGEN, one
// GSKDATENSULG row per entry, then an UPDATE of every result column computed from those same
// entries. No histKey stores current data and a set one an archive version; no datum leaves
// DATUMERHBG empty.
int Schreiber::abschnitt(const QString &nr, int von, int bis, const std::vector<typGsgkSulgZeile> &werte,
                         std::optional<int> histKey, std::optional<QDate> datum)
{
    SqlQuery idQuery(m_db, QStringLiteral("EXECUTE PROCEDURE P_GETGEWPARTGEN"));
    // The key is fetched before any insert, so one id ties together the section row, its entry
    // rows and the result update.
    const int id = idQuery.executeProcedure().value(0, 0).toInt();
    SqlQuery q(m_db, QStringLiteral("INSERT INTO GSKGEWPARTS (ID, GEWNR, VONSTATION, BISSTATION, HISTKEY, DATUMERHBG) "
                                    "VALUES (:ID, :NR, :VON, :BIS, :HIST, :DATUM)"));
    q.setParam(QStringLiteral("ID"), id);
    q.setParam(QStringLiteral("NR"), nr);
    q.setParam(QStringLiteral("VON"), von);
    q.setParam(QStringLiteral("BIS"), bis);
    // An empty optional becomes a null QVariant, which is stored as SQL NULL.
    q.setParam(QStringLiteral("HIST"), histKey ? QVariant(*histKey) : QVariant());
    q.setParam(QStringLiteral("DATUM"), datum ? QVariant(*datum) : QVariant());
    q.execute();

    SqlQuery w(m_db, QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN) "
                                    "VALUES (:ID, :TYP, :TEMPL, :L, :M, :R, :K)"));
    std::vector<typGsgkSulgGelesen> gelesen;
    // Zero means no value and is written as NULL, so an entry with only WERT_M set stores NULL on
    // the left and right.
    const auto wert = [](int v) { return v ? QVariant(v) : QVariant(); };
    // The prepared insert w is reused, and every parameter is set again on each pass so nothing
    // carries over from the previous entry.
    for (const typGsgkSulgZeile &z : werte) {
        w.setParam(QStringLiteral("ID"), id);
        w.setParam(QStringLiteral("TYP"), z.TYPID);
        w.setParam(QStringLiteral("TEMPL"), z.TEMPLATEID);
        w.setParam(QStringLiteral("L"), wert(z.WERT_L));
        w.setParam(QStringLiteral("M"), wert(z.WERT_M));
        w.setParam(QStringLiteral("R"), wert(z.WERT_R));
        w.setParam(QStringLiteral("K"), z.KEINEDATEN);
        w.execute();
        // Each entry is mirrored into the read form with only its nonzero values set, so the
        // evaluation sees the values as stored, with NULL fields left unset, without reading the
        // rows back.
        typGsgkSulgGelesen g;
        g.GEWPARTID = id;
        g.TYPID = z.TYPID;
        g.TEMPLATEID = z.TEMPLATEID;
        if (z.WERT_L)
            g.WERT_L = z.WERT_L;
        if (z.WERT_M)
            g.WERT_M = z.WERT_M;
        if (z.WERT_R)
            g.WERT_R = z.WERT_R;
        g.KEINEDATEN = z.KEINEDATEN;
        gelesen.push_back(g);
    }

    // ergebnisSpalten and ergebnisFeld share column indexes, so column c receives result field c.
    AbschnittAuswertung auswertung(m_kataloge);
    auswertung.AbschnittLaden(id, gelesen);
    const typAbschnittErgebnisse e = auswertung.AbschnittErgebnisse();
    const QStringList &spalten = PruefAbfragen::ergebnisSpalten();
    QStringList zuweisungen;
    // Each column is bound to a parameter of its own name, e.g. GESAMT gives "GESAMT = :GESAMT",
    // which lets the loop below set parameters by column name.
    for (const QString &s : spalten)
        zuweisungen << s + QStringLiteral(" = :") + s;
    SqlQuery u(m_db, QStringLiteral("UPDATE GSKGEWPARTS SET ") + zuweisungen.join(QStringLiteral(", "))
                         + QStringLiteral(" WHERE ID = :ID"));
    for (int c = 0; c < spalten.size(); ++c)
        u.setParam(spalten[c], PruefAbfragen::ergebnisFeld(e, c));
    u.setParam(QStringLiteral("ID"), id);
    u.execute();
    return id;
}

// The file name follows the station, e.g. station 450 gives foto450.jpg.
void Schreiber::foto(const QString &nr, int station)
{
    SqlQuery q(m_db, QStringLiteral("INSERT INTO GSKOBJECT (ID, GEWNR, STATION, DATEINAME, RICHTUNG) "
                                    "VALUES (-1, :NR, :STATION, :DATEI, 0)"));
    q.setParam(QStringLiteral("NR"), nr);
    q.setParam(QStringLiteral("STATION"), station);
    q.setParam(QStringLiteral("DATEI"), QStringLiteral("foto%1.jpg").arg(station));
    q.execute();
}

// Shifts the stored GESAMT by um in SQL without touching the entries, so it no longer equals a
// recomputation; a NULL GESAMT stays NULL.
void Schreiber::gesamtVerstellen(int abschnittId, double um)
{
    SqlQuery q(m_db, QStringLiteral("UPDATE GSKGEWPARTS SET GESAMT = GESAMT + :UM WHERE ID = :ID"));
    q.setParam(QStringLiteral("UM"), um);
    q.setParam(QStringLiteral("ID"), abschnittId);
    q.execute();
}

int Schreiber::klasse(int abschnittId)
{
    SqlQuery q(m_db, QStringLiteral("SELECT GESAMT FROM GSKGEWPARTS WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), abschnittId);
    return int_strgindex(q.open().value(0, 0).toDouble());
}

// Writes MAENGEL as twelve sections, a to l, each shaped to give particular findings, and SAUBER
// as three complete sections. The MAENGEL station ranges are set against each other: g (580-680)
// overlaps f (500-600), h (700-800) leaves a gap from 680, i runs from 850 back to 800, j and k
// share 850-950, and l reaches past the river's end at 1000.
Pruefgewaesser pruefgewaesserSchreiben(Schreiber &s)
{
    const auto &kat = s.kataloge();
    const QString nr = QStringLiteral("MAENGEL");
    s.gewaesser(nr, 0, 1000);
    Pruefgewaesser p;

    auto werte = vollstaendig(kat, 3);
    ohne(werte, 110);
    p.a = s.abschnitt(nr, 0, 100, werte);

    werte = vollstaendig(kat, 3);
    // Section b loses all six types from 210 to 260, so besides six missing entries its second
    // main parameter gets no result.
    for (int typ : {210, 220, 230, 240, 250, 260})
        ohne(werte, typ);
    p.b = s.abschnitt(nr, 100, 200, werte);

    // Every list marked "nicht bewerten" (a row without values): no entries
    // missing, but no result anywhere.
    werte.clear();
    // Unlike vollstaendig, this covers the types ending in 1 and type 630 as well, and it takes
    // each catalogue's first option rather than the nearest.
    for (const typGsgkTypKatalog &k : kat) {
        if (k.zeilen.empty())
            continue;
        typGsgkSulgZeile z;
        z.TYPID = k.typ.ID;
        z.TEMPLATEID = k.zeilen.front().UNIQUEID;
        z.KEINEDATEN = 1;
        werte.push_back(z);
    }
    p.c = s.abschnitt(nr, 200, 300, werte);

    werte = vollstaendig(kat, 3);
    // Section d: 60 on the left of type 510 instead of 100, so that list sums below 100.
    erster(werte, 510).WERT_L = 60;
    p.d = s.abschnitt(nr, 300, 400, werte);

    werte = vollstaendig(kat, 3);
    // Section e: 120 on the right of type 610, so that list sums above 100.
    erster(werte, 610).WERT_R = 120;
    p.e = s.abschnitt(nr, 400, 500, werte);

    // Two entries where 1.1 allows one.
    werte = vollstaendig(kat, 3);
    {
        // z is a copy because push_back below may reallocate werte and leave the reference from
        // erster dangling. The second entry takes whichever of the first two options of 110 is not
        // already used, so the catalogue of 110 needs at least two options.
        const typGsgkSulgZeile z = erster(werte, 110);
        const auto &optionen = std::find_if(kat.begin(), kat.end(), [](const auto &k) { return k.typ.ID == 110; })->zeilen;
        typGsgkSulgZeile zweite = z;
        zweite.TEMPLATEID = optionen[0].UNIQUEID == z.TEMPLATEID ? optionen[1].UNIQUEID : optionen[0].UNIQUEID;
        zweite.WERT_M = 1;
        werte.push_back(zweite);
    }
    p.f = s.abschnitt(nr, 500, 600, werte);

    // From here on the entries are complete and only the stations differ, so each finding comes
    // from the range alone.
    p.g = s.abschnitt(nr, 580, 680, vollstaendig(kat, 3));
    p.h = s.abschnitt(nr, 700, 800, vollstaendig(kat, 3));
    p.i = s.abschnitt(nr, 850, 800, vollstaendig(kat, 3));
    // Passing nullopt overrides the default date and leaves j without a survey date.
    p.j = s.abschnitt(nr, 850, 950, vollstaendig(kat, 3), std::nullopt, std::nullopt);
    p.k = s.abschnitt(nr, 850, 950, vollstaendig(kat, 3));
    p.l = s.abschnitt(nr, 950, 1050, vollstaendig(kat, 3));

    // H's row keeps an overall value of an older state of its entries.
    s.gesamtVerstellen(p.h, 1.0);
    // These stations put a photo in every MAENGEL section except d, since none falls in 300-400;
    // 825 lies between i's stations 800 and 850.
    for (int station : {50, 150, 250, 450, 550, 650, 750, 825, 900, 1000})
        s.foto(nr, station);

    const QString sauber = QStringLiteral("SAUBER");
    s.gewaesser(sauber, 0, 300);
    // SAUBER's sections take levels 2, 3 and 4, each with a photo at 50, 150 or 250.
    for (int i = 0; i < 3; ++i) {
        s.abschnitt(sauber, i * 100, (i + 1) * 100, vollstaendig(kat, 2 + i));
        s.foto(sauber, i * 100 + 50);
    }
    return p;
}

// Writes VERGLEICH as six current sections and six archive sections under kVergleichsArchiv, laid
// out so the comparison meets each kind of pairing. a1/b1 and a2/b2 share stations, a3 (200-400)
// is split into b3 and b4, a4 and a5 are merged into b5 (400-500), a6 (500-600) has no archive
// partner and b6 (600-700) no current one. The levels make b1 worse (2 to 5), leave b2 and b4
// unchanged, and make b3 and b5 better.
Vergleichsgewaesser vergleichsgewaesserSchreiben(Schreiber &s)
{
    const auto &kat = s.kataloge();
    const QString nr = QStringLiteral("VERGLEICH");
    s.gewaesser(nr, 0, 700);
    Vergleichsgewaesser v;
    v.a1 = s.abschnitt(nr, 0, 100, vollstaendig(kat, 2));
    v.a2 = s.abschnitt(nr, 100, 200, vollstaendig(kat, 2));
    v.a3 = s.abschnitt(nr, 200, 400, vollstaendig(kat, 4));
    v.a4 = s.abschnitt(nr, 400, 450, vollstaendig(kat, 5));
    v.a5 = s.abschnitt(nr, 450, 500, vollstaendig(kat, 5));
    v.a6 = s.abschnitt(nr, 500, 600, vollstaendig(kat, 4));
    const int k = kVergleichsArchiv;
    v.b1 = s.abschnitt(nr, 0, 100, vollstaendig(kat, 5), k);
    v.b2 = s.abschnitt(nr, 100, 200, vollstaendig(kat, 2), k);
    v.b3 = s.abschnitt(nr, 200, 300, vollstaendig(kat, 1), k);
    v.b4 = s.abschnitt(nr, 300, 400, vollstaendig(kat, 4), k);
    v.b5 = s.abschnitt(nr, 400, 500, vollstaendig(kat, 2), k);
    v.b6 = s.abschnitt(nr, 600, 700, vollstaendig(kat, 4), k);
    return v;
}

namespace {

// Stored values in the order of StatistikGroesse: Gesamt, HP1 … HP6, Sohle, Ufer, Land.
using Werte = std::array<double, 10>;

// A section with stored results only: water body number, stations, an archive key (none for
// current data) and the ten values, where a 0 is written as NULL.
struct FixAbschnitt
{
    const char *gewNr;
    int von;
    int bis;
    std::optional<int> histKey;
    Werte werte;
};

// STAT (0 … 1000): classes 1, 3, none, 7 of the overall value; STAT2 (0 … 500): 2, 5.
// Archive 2040 of STAT: one section 0 … 450 of class 2 (split since), 450 … 700
// of class 4, and 1000 … 1200 that has no partner now.
const FixAbschnitt kAbschnitte[] = {
    {"STAT", 0, 200, std::nullopt, {1.5, 2.0, 1.0, 3.0, 4.0, 5.0, 6.0, 1.6, 4.0, 6.0}},
    {"STAT", 200, 450, std::nullopt, {3.0, 2.5, 0, 3.0, 4.0, 5.0, 6.0, 2.0, 4.0, 6.0}},
    {"STAT", 450, 700, std::nullopt, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"STAT", 700, 1000, std::nullopt, {6.5, 7.0, 7.0, 7.0, 7.0, 7.0, 7.0, 7.0, 7.0, 7.0}},
    {"STAT2", 300, 500, std::nullopt, {5.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}},
    {"STAT2", 0, 300, std::nullopt, {2.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}},
    {"STAT", 0, 450, kStatistikArchiv, {2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0}},
    {"STAT", 450, 700, kStatistikArchiv, {4.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0}},
    {"STAT", 1000, 1200, kStatistikArchiv, {3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0}},
};

} // namespace

// Writes STAT and STAT2, then the rows of kAbschnitte with their results stored directly, without
// single values or evaluation. Each water body's name equals its number, and MITTELWERT receives
// the same value as GESAMT.
void statistikgewaesserSchreiben(Database &db)
{
    for (const auto &[nr, von, bis] : {std::tuple{"STAT", 0, 1000}, std::tuple{"STAT2", 0, 500}}) {
        SqlQuery q(db, QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION) "
                                      "VALUES (:NR, :NR, :VON, :BIS)"));
        q.setParam(QStringLiteral("NR"), QString::fromLatin1(nr));
        q.setParam(QStringLiteral("VON"), von);
        q.setParam(QStringLiteral("BIS"), bis);
        q.execute();
    }
    SqlQuery q(db, QStringLiteral(
        "INSERT INTO GSKGEWPARTS (ID, GEWNR, VONSTATION, BISSTATION, HISTKEY, GESAMT, MITTELWERT, HP1, HP2, HP3, HP4, HP5, "
        "HP6, SOHLEGESAMT, UFERGESAMT, LANDGESAMT) VALUES (:ID, :NR, :VON, :BIS, :HIST, :G, :G, :H1, :H2, :H3, :H4, :H5, "
        ":H6, :S, :U, :L)"));
    // The names follow the order of Werte, so a.werte[i] binds to namen[i]; e.g. the eighth value
    // goes to :S and so into SOHLEGESAMT.
    const QStringList namen{"G", "H1", "H2", "H3", "H4", "H5", "H6", "S", "U", "L"};
    for (const FixAbschnitt &a : kAbschnitte) {
        // Each row gets a fresh key from the same procedure abschnitt uses, and the prepared
        // insert q is reused with every parameter set again.
        SqlQuery idQuery(db, QStringLiteral("EXECUTE PROCEDURE P_GETGEWPARTGEN"));
        q.setParam(QStringLiteral("ID"), idQuery.executeProcedure().value(0, 0).toInt());
        q.setParam(QStringLiteral("NR"), QString::fromLatin1(a.gewNr));
        q.setParam(QStringLiteral("VON"), a.von);
        q.setParam(QStringLiteral("BIS"), a.bis);
        q.setParam(QStringLiteral("HIST"), a.histKey ? QVariant(*a.histKey) : QVariant());
        for (int i = 0; i < namen.size(); ++i)
            q.setParam(namen[i], a.werte[size_t(i)] > 0 ? QVariant(a.werte[size_t(i)]) : QVariant());
        q.execute();
    }
}

} // namespace PruefDaten
