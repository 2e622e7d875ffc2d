/*
 * Fills a database with generated demonstration data: the five water bodies of standardGewaesser
 * with header and main data, their sections with single values and computed results, an archived
 * earlier survey of the first one, and four photos on it. The choices come from a Wertwahl seeded
 * per water body. gewaesserErzeugen writes one water body under a ScopedTransaction committed
 * after its last section. It goes through the data module for sections, single values and results,
 * and evaluates each section with AbschnittAuswertung before saving that section's results.
 */
#include "core/store/demodaten.h"

#include "core/assessment/abschnittauswertung.h"
#include "core/db/database.h"
#include "core/store/dbfehler.h"
#include "core/store/fotoabfrage.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/speicherintern.h"
#include "core/store/wertwahl.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <random>

namespace DemoDaten {

namespace {

// Merges by TEMPLATEID: a catalogue row chosen twice adds to the existing row's left, middle and
// right values instead of adding a second row for the same template. New rows get KEINEDATEN 0.
void zeileAnhaengen(std::vector<typGsgkSulgZeile> &zeilen, int id, const typGsgkKatalogZeile &k, int l, int m, int r)
{
    for (auto &z : zeilen) {
        if (z.TEMPLATEID == k.UNIQUEID) {
            z.WERT_L += l;
            z.WERT_M += m;
            z.WERT_R += r;
            return;
        }
    }
    zeilen.push_back({id, k.TYPID, k.UNIQUEID, l, m, r, 0});
}

// Splits 100 % of a bank over one to three options.
void prozentVerteilen(Wertwahl &w, std::vector<typGsgkSulgZeile> &zeilen, int id, const typGsgkTypKatalog &kat,
                      double niveau, bool links)
{
    // Every part but the last takes zufall(3, 7) tenths of what is left, rounded down to tens and
    // at least 10; the last part takes the rest. E.g. rest 100 and 5 gives 50, while rest 30 and 3
    // gives 9, rounded to 0 and raised to 10. The loop stops once rest reaches 0.
    int rest = 100;
    const int teile = w.zufall(1, 3);
    for (int t = 0; t < teile && rest > 0; ++t) {
        const int anteil = t + 1 == teile ? rest : std::max(10, (rest * w.zufall(3, 7) / 10) / 10 * 10);
        const auto &k = kat.zeilen[static_cast<size_t>(w.option(kat.zeilen, niveau + w.zufall(-1, 1)))];
        zeileAnhaengen(zeilen, id, k, links ? anteil : 0, 0, links ? 0 : anteil);
        rest -= anteil;
    }
}

std::vector<typGsgkSulgZeile> abschnittWerte(Wertwahl &w, int id, const std::vector<typGsgkTypKatalog> &kataloge,
                                             double niveau)
{
    std::vector<typGsgkSulgZeile> zeilen;
    for (const typGsgkTypKatalog &kat : kataloge) {
        if (kat.zeilen.empty())
            continue;
        const int typ = kat.typ.ID;
        // Each catalogue gets its own level: the section's level shifted by (zufall01 - 0.5) * 2
        // and clamped to 1 to 7.
        const double n = std::clamp(niveau + (w.zufall01() - 0.5) * 2.0, 1.0, 7.0);
        if (AbschnittAuswertung::istZaehlListe(typ)) {
            // Counted structure types: a few of them, seen once to three times.
            const int arten = std::max(0, static_cast<int>((7.5 - n) / 2.5));
            for (int a = 0; a < arten; ++a)
                zeileAnhaengen(zeilen, id, kat.zeilen[static_cast<size_t>(w.zufall(0, static_cast<int>(kat.zeilen.size()) - 1))],
                               0, w.zufall(1, 3), 0);
            continue;
        }
        // ART 1 catalogues get a percentage split on each bank and leave the middle at 0.
        if (kat.typ.ART == 1) {
            prozentVerteilen(w, zeilen, id, kat, n, true);
            prozentVerteilen(w, zeilen, id, kat, n, false);
            // Above level 4.5, type 610 also gets every row whose description has that prefix:
            // left 10 to 30 and right 0 to 30 in tens, merged into any share already there.
            if (typ == 610 && n > 4.5) {
                for (const auto &k : kat.zeilen)
                    if (k.BESCHREIBUNG.startsWith(QStringLiteral("SCHÄDLICHE")))
                        zeileAnhaengen(zeilen, id, k, w.zufall(1, 3) * 10, 0, w.zufall(0, 3) * 10);
            }
            continue;
        }
        if (kat.typ.LMR == 2) {
            // Harmful structures in the surroundings appear only where the river is strained.
            if (n > 4.0) {
                const auto &k = kat.zeilen[static_cast<size_t>(w.option(kat.zeilen, n))];
                // The left bank always gets the default value, and in about half the cases the
                // right bank gets it too.
                const bool beide = w.zufall01() < 0.5;
                zeileAnhaengen(zeilen, id, k, k.VORGABE, 0, beide ? k.VORGABE : 0);
            }
            continue;
        }
        // Any other catalogue gets one option in the middle with its default, or 1 when the
        // default is not positive. Where ANZ is not 1, about a quarter of the time a second option
        // chosen for level n + 1 is added, unless it is the same row.
        const auto &k = kat.zeilen[static_cast<size_t>(w.option(kat.zeilen, n))];
        zeileAnhaengen(zeilen, id, k, 0, k.VORGABE > 0 ? k.VORGABE : 1, 0);
        if (kat.typ.ANZ != 1 && w.zufall01() < 0.25) {
            const auto &k2 = kat.zeilen[static_cast<size_t>(w.option(kat.zeilen, n + 1))];
            if (k2.UNIQUEID != k.UNIQUEID)
                zeileAnhaengen(zeilen, id, k2, 0, k2.VORGABE > 0 ? k2.VORGABE : 1, 0);
        }
    }
    return zeilen;
}

// Draws a 320 by 240 picture with sky, meadow, a river whose upper edge shifts 10 pixels per
// number, and a caption. It returns the picture encoded as PNG for odd numbers and JPEG for even
// ones, the same parity erzeugen uses for the file ending.
QByteArray fotoBild(int nummer)
{
    QImage bild(320, 240, QImage::Format_RGB32);
    QPainter p(&bild);
    QLinearGradient himmel(0, 0, 0, 120);
    himmel.setColorAt(0, QColor(120, 170, 230));
    himmel.setColorAt(1, QColor(200, 225, 250));
    p.fillRect(0, 0, 320, 120, himmel);
    p.fillRect(0, 120, 320, 120, QColor(70, 130, 60));
    p.setBrush(QColor(60, 110, 190));
    p.setPen(Qt::NoPen);
    QPolygon fluss;
    fluss << QPoint(140 + nummer * 10, 120) << QPoint(170 + nummer * 10, 120) << QPoint(260, 240) << QPoint(90, 240);
    p.drawPolygon(fluss);
    p.setPen(Qt::white);
    p.drawText(10, 230, QStringLiteral("Foto %1").arg(nummer));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bild.save(&buffer, nummer % 2 ? "PNG" : "JPG");
    return bytes;
}

} // namespace

// Number, name, section count and section length; gewaesserErzeugen multiplies the last two for
// the end station, e.g. 60 × 100 = 6000.
QList<Gewaesser> standardGewaesser()
{
    return {
        {QStringLiteral("583412"), QStringLiteral("Mühlenbach"), 60, 100},
        {QStringLiteral("58342"), QStringLiteral("Erlenbach"), 20, 100},
        {QStringLiteral("5836"), QStringLiteral("Lindenbeek"), 300, 100},
        {QStringLiteral("27146"), QStringLiteral("Hasel"), 120, 100},
        {QStringLiteral("2734'1"), QStringLiteral("Kleine Aue (Seitenarm)"), 35, 100},
    };
}

void gewaesserErzeugen(TRAVODB_DataModule &dm, const Gewaesser &g, unsigned seed, int histKey,
                       const std::function<void(int)> &progress)
{
    Database &db = dm.datenbank();
    const std::vector<typGsgkTypKatalog> kataloge = wertOderWerfen(dm.AlleKatalogeLaden());
    AbschnittAuswertung auswertung(kataloge);
    Wertwahl w(seed);

    // The commit comes only after the last section, so a throw anywhere below skips it.
    ScopedTransaction t(db);
    // A type from 0 to 9, taken from the seed and used for the main data and for every section.
    const int gewaessertyp = static_cast<int>(seed % 10);
    // Header and main data are written only for current data. An archive run adds its sections to
    // a water body that an earlier run created.
    if (histKey < 0) {
        typGsgkAbschnittStruc kopf;
        kopf.GewNr = g.nummer;
        kopf.GewName = g.name;
        kopf.GewBis = g.abschnitte * g.abschnittLaenge;
        // The data module reports by result; the demo data aborts as a whole.
        wertOderWerfen(dm.GewaesserAnlegen(kopf));
        typGewaesserHauptDaten haupt;
        haupt.LageLinks = 4;
        haupt.LageRechts = 2;
        haupt.Nutzung = 16;
        haupt.Groessenklasse = 1;
        haupt.Gewaessertyp = gewaessertyp;
        haupt.Erhebungsdatum = QDate(2024, 6, 3);
        haupt.TkBlatt = QStringLiteral("4712");
        haupt.ErgaenzAllg = QStringLiteral("Kartiert im Vor-Ort-Verfahren.");
        haupt.Potential = 3;
        wertOderWerfen(dm.GewaesserHauptDatenSchreiben(g.nummer, haupt));
    }

    // Sections are created as current data and then moved to the archive by setting HISTKEY
    // directly, one execute per section.
    SqlQuery archiv(db, QStringLiteral("UPDATE GSKGEWPARTS SET HISTKEY = :HISTKEY WHERE ID = :ID"));
    // The start level is 1.5 to 4.5 by seed, e.g. seed 11 gives 1.5 + 11 % 4 = 4.5.
    double niveau = 1.5 + (seed % 4);
    for (int a = 0; a < g.abschnitte; ++a) {
        // The quality drifts slowly along the river, with a town stretch now and then.
        niveau = std::clamp(niveau + (w.zufall01() - 0.5) * 0.8, 1.0, 6.8);
        // The third of every four blocks of 15 sections is a town stretch (sections 30 to 44, 90
        // to 104, …). It has its level raised by 2 up to 7 and gets other use and position codes.
        const bool ortslage = (a / 15) % 4 == 2;
        const double n = ortslage ? std::min(7.0, niveau + 2.0) : niveau;
        const int id = wertOderWerfen(dm.NeueAbschnittId());
        typGsgkAbschnittStruc rec;
        rec.GewNr = g.nummer;
        rec.AbschnittId = id;
        rec.AbschnittVon = a * g.abschnittLaenge;
        rec.AbschnittBis = (a + 1) * g.abschnittLaenge;
        // The survey date moves one day further every 25 sections.
        rec.Erhebungsdatum = datumAlsZahl(QDate(2024, 6, 3).addDays(a / 25));
        rec.TkBlatt = QStringLiteral("4712");
        rec.Nutzung = ortslage ? 8 : 16;
        rec.LageLinks = ortslage ? 1 : 4;
        rec.LageRechts = ortslage ? 1 : 2;
        rec.Groessenklasse = 1;
        rec.Gewaessertyp = gewaessertyp;
        rec.Verrohrt = false;
        wertOderWerfen(dm.AbschnittAnlegen(rec));
        if (histKey >= 0) {
            archiv.setParam(QStringLiteral("HISTKEY"), histKey);
            archiv.setParam(QStringLiteral("ID"), id);
            archiv.execute();
        }

        const std::vector<typGsgkSulgZeile> zeilen = abschnittWerte(w, id, kataloge, n);
        std::vector<typGsgkSulgGelesen> gelesen;
        for (const typGsgkSulgZeile &z : zeilen) {
            if (!dm.SulgEinfuegen(z))
                throw DbError(QStringLiteral("Einzelwert von Abschnitt %1 konnte nicht gespeichert werden.").arg(id));
            // The rows are also kept in read form, so this section's results are evaluated without
            // reading them back.
            gelesen.push_back({z.GEWPARTID, z.TYPID, z.TEMPLATEID, z.WERT_L, z.WERT_M, z.WERT_R, z.KEINEDATEN});
        }
        auswertung.AbschnittLaden(id, gelesen);
        const typAbschnittErgebnisse e = auswertung.AbschnittErgebnisse();
        // The potential is the rounded level, e.g. n 4.5 gives lround 5 and potential 5.
        if (!dm.ErgebnisseSpeichern(id, e, QString(), static_cast<int>(std::lround(n)) % 8))
            throw DbError(QStringLiteral("Ergebnisse von Abschnitt %1 konnten nicht gespeichert werden.").arg(id));
        // progress gets the count of this water body's sections written so far; erzeugen's lambda
        // adds the earlier water bodies to it.
        if (progress)
            progress(a + 1);
    }
    t.commit();
}

Ergebnis<void> erzeugen(TRAVODB_DataModule &dm, const std::function<void(int)> &progress)
{
    return abfangen([&] {
        Database &db = dm.datenbank();
        const QList<Gewaesser> liste = standardGewaesser();
        // The sections of the water bodies already finished, so the progress count runs over all
        // of them.
        int geschrieben = 0;
        // Each water body gets the next seed, and the seed also sets its type and start level.
        unsigned seed = 11;
        for (const Gewaesser &g : liste) {
            gewaesserErzeugen(dm, g, seed++, -1, [&](int n) {
                if (progress)
                    progress(geschrieben + n);
            });
            geschrieben += g.abschnitte;
        }

        // An earlier survey of the Mühlenbach, kept as archive 2006.
        SqlQuery historie(db, QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG, DATUM, BEMERKUNG) "
                                             "VALUES (:HISTKEY, :BESCHREIBUNG, :DATUM, :BEMERKUNG)"));
        // The archive entry is written before the sections that gewaesserErzeugen files under the
        // same key.
        historie.setParam(QStringLiteral("HISTKEY"), 2006);
        historie.setParam(QStringLiteral("BESCHREIBUNG"), QStringLiteral("Archiv 2006"));
        historie.setParam(QStringLiteral("DATUM"), QDate(2006, 9, 14));
        historie.setParam(QStringLiteral("BEMERKUNG"), QStringLiteral("Erstkartierung vor der Renaturierung."));
        historie.execute();
        // The archive survey reuses the first water body's number and name with 25 sections. It
        // passes the same number as seed and archive key, so no header is created again, and it
        // reports no progress.
        Gewaesser alt = liste.front();
        alt.abschnitte = 25;
        gewaesserErzeugen(dm, alt, 2006, 2006);

        // Photos along the Mühlenbach.
        const struct
        {
            int station;
            int richtung;
            QDate datum;
            const char *bemerkung;
        } fotos[] = {{150, 0, QDate(2024, 6, 3), "Blick flussaufwärts, naturnaher Abschnitt"},
                     {1620, 1, QDate(2024, 6, 3), "Sohlabsturz unterhalb der Brücke"},
                     {3240, 2, QDate(), "Ufer mit Steinschüttung (Datum unbekannt)"},
                     {4400, 3, QDate(2024, 6, 4), "Ortslage, Ufermauer rechts"}};
        FotoAbfrage objekte(dm);
        int nummer = 1;
        // Each photo is inserted on the first water body at its station, with a path whose ending
        // follows the same parity as fotoBild's format. The third photo carries a null QDate.
        for (const auto &f : fotos) {
            const Ergebnis<void> eingefuegt =
                objekte.ObjektEinfuegen(liste.front().nummer, f.station,
                                        QStringLiteral("/home/kartierung/fotos/muehlenbach_%1.%2")
                                            .arg(nummer)
                                            .arg(nummer % 2 ? QStringLiteral("png") : QStringLiteral("jpg")),
                                        fotoBild(nummer), f.richtung, QString::fromUtf8(f.bemerkung), f.datum);
            // A refused insert is thrown as DbError, so abfangen returns it as this call's
            // failure.
            if (!eingefuegt)
                throw DbError(eingefuegt.text());
            ++nummer;
        }
    });
}

} // namespace DemoDaten
