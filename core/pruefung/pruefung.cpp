/*
 * Runs the acceptance check for one version of the data. Pruefung::pruefen reads the catalogues,
 * then takes each water body that has sections. VersionsBewertung::durchlaufen evaluates every
 * section and calls back into abschnittPruefen through a Sammler that points at the current
 * section. stationenPruefen then looks at the whole list of sections, and fotosPruefen runs only
 * when photos are asked for. The findings of a water body are filtered to the selection, sorted
 * along the river and appended. A failing read anywhere ends the whole check with that error.
 */
#include "core/pruefung/pruefung.h"

#include "core/assessment/localenumber.h"
#include "core/pruefung/pruefnamen.h"
#include "core/pruefung/versionsbewertung.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Results agree when they differ by less than this: the stored value is the
// double the evaluation wrote, so any real change is far larger.
constexpr double kErgebnisToleranz = 1e-6;

// 6.3 lists harmful structures and has no entry for "none": an empty list
// means the surveyor found none.
constexpr int kOhneKeineOption = 630;

// Only WertGueltig's verdict matters here; the sum and count it would accumulate are thrown away.
bool gueltig(double v)
{
    double summe = 0;
    int anzahl = 0;
    return WertGueltig(v, summe, anzahl);
}

// Stamps each new finding with the current section's water body, id and stations, so abschnitt
// must point at a section before neu is called. The returned reference lives only until the next
// push_back into befunde, because the vector may reallocate.
struct Sammler
{
    std::vector<Befund> &befunde;
    const VersionsBewertung::Abschnitt *abschnitt = nullptr;

    Befund &neu(BefundArt art, const QString &text)
    {
        Befund b;
        b.art = art;
        b.gewNr = abschnitt->gewNr;
        b.abschnittId = abschnitt->id;
        b.von = abschnitt->von;
        b.bis = abschnitt->bis;
        b.text = text;
        befunde.push_back(b);
        return befunde.back();
    }
};

QString stationenText(int von, int bis)
{
    return QStringLiteral("Station %1 bis %2").arg(von).arg(bis);
}

// The checks that look at one section's entries and its evaluation.
void abschnittPruefen(Sammler &s, const VersionsBewertung &bewertung, AbschnittAuswertung &auswertung,
                      const std::vector<typGsgkSulgGelesen> &eigene)
{
    // One pass over every list of the section's evaluation; a single list can add several findings
    // of different kinds.
    for (clAbschnWertFooList *liste : auswertung.listen()) {
        const int typ = liste->typId();
        const typGsgkTypRecord &rec = liste->typRecord();
        const typWertStatistik &st = liste->statistik();
        const QString name = PruefNamen::parameterName(typ, bewertung.typ(typ).KURZTEXT);
        // Fills in the list-specific fields: the type number, its main parameter by integer
        // division (510 gives 5) and the printed name.
        const auto befund = [&](BefundArt art, const QString &text) {
            Befund &b = s.neu(art, text);
            b.typId = typ;
            b.hauptparameter = typ / 100;
            b.parameter = name;
        };

        // A single parameter counts as decided when it has a value, or when
        // one of its stored rows says "nicht bewerten". Without any stored
        // row the list shows the flag as well, but nobody decided anything.
        if (!PruefNamen::istZusatzliste(typ) && typ != kOhneKeineOption && !st.hatDaten) {
            // The stored rows of this section are searched for the same type with a positive
            // KEINEDATEN; a missing KEINEDATEN counts as 0.
            const bool nichtBewerten = std::any_of(eigene.begin(), eigene.end(), [typ](const typGsgkSulgGelesen &z) {
                return z.TYPID == typ && z.KEINEDATEN.value_or(0) > 0;
            });
            if (!nichtBewerten)
                befund(BefundArt::EinzelparameterOhneEintrag,
                       QStringLiteral("kein Eintrag und nicht als \u201Enicht bewerten\u201C markiert"));
        }

        // Only lists with ART 1 and some data are checked. Sums are rounded to whole percent
        // first, so 99.6 and 100.4 both count as exactly 100 and give no finding.
        if (rec.ART == 1 && st.hatDaten) {
            const auto seite = [&](double summe, const QString &seitenName) {
                const long prozent = std::lround(summe);
                if (prozent < 100)
                    befund(BefundArt::ProzentUnter100,
                           QStringLiteral("%1 zusammen %2 %, erreicht nicht 100 %").arg(seitenName).arg(prozent));
                else if (prozent > 100)
                    befund(BefundArt::ProzentUeber100,
                           QStringLiteral("%1 zusammen %2 %, mehr als 100 %").arg(seitenName).arg(prozent));
            };
            // With LMR 2 the left and right sides must each reach 100 on their own; otherwise the
            // middle sum alone is checked.
            if (rec.LMR == 2) {
                seite(st.summeL, QStringLiteral("links"));
                seite(st.summeR, QStringLiteral("rechts"));
            } else {
                seite(st.summeM, QStringLiteral("Anteile"));
            }
        }

        // ANZ 0 means no cap. Each of the three columns is compared on its own, so one list can
        // give up to three findings.
        if (rec.ANZ > 0) {
            const std::pair<double, const char *> spalten[] = {
                {st.anzahlL, "links"}, {st.anzahlM, "Mitte"}, {st.anzahlR, "rechts"}};
            for (const auto &[anzahl, seitenName] : spalten) {
                if (anzahl > rec.ANZ)
                    befund(BefundArt::AnzahlUeberGrenze,
                           QStringLiteral("%1 Einträge (%2), höchstens %3 erlaubt")
                               .arg(int(anzahl))
                               .arg(QString::fromUtf8(seitenName))
                               .arg(rec.ANZ));
            }
        }
    }

    // Main parameters are checked in the order the user interface lists them, so their findings
    // come out in that order. Overall, 7, follows separately.
    for (int n : PruefNamen::hauptparameterReihenfolge()) {
        if (!gueltig(auswertung.hpErgebnis(n).mitte)) {
            Befund &b = s.neu(BefundArt::HauptparameterOhneErgebnis, QStringLiteral("kein Ergebnis"));
            b.hauptparameter = n;
            b.parameter = PruefNamen::hauptparameterName(n);
        }
    }
    if (!gueltig(auswertung.gesamtErgebnis().gesamt)) {
        Befund &b = s.neu(BefundArt::GesamtOhneErgebnis, QStringLiteral("kein Ergebnis"));
        b.hauptparameter = 7;
        b.parameter = PruefNamen::hauptparameterName(7);
    }

    // Stale results: what the row holds against what its entries give now.
    const typAbschnittErgebnisse frisch = auswertung.AbschnittErgebnisse();
    // Every result column of the stored row is compared with a fresh evaluation, and differences
    // within the tolerance are ignored.
    const QStringList &spalten = PruefAbfragen::ergebnisSpalten();
    QStringList abweichungen;
    int ersteHp = 0;
    for (int c = 0; c < spalten.size(); ++c) {
        const double alt = PruefAbfragen::ergebnisFeld(s.abschnitt->gespeichert, c);
        const double neu = PruefAbfragen::ergebnisFeld(frisch, c);
        if (std::abs(alt - neu) <= kErgebnisToleranz)
            continue;
        // Only the first three differences are spelled out. The fourth adds a single ellipsis, and
        // any later ones add nothing.
        if (abweichungen.size() < 3)
            abweichungen << QStringLiteral("%1 gespeichert %2, berechnet %3")
                                .arg(spalten[c], localeFixed(alt, 3), localeFixed(neu, 3));
        else if (abweichungen.size() == 3)
            abweichungen << QStringLiteral("…");
        // Takes the single digit after "HP" of the first differing main-parameter column ("HP3…"
        // gives 3). If no HP column differs, the finding has no main parameter and an empty name.
        if (!ersteHp && spalten[c].startsWith(QLatin1String("HP")))
            ersteHp = spalten[c].mid(2, 1).toInt();
    }
    if (!abweichungen.isEmpty()) {
        Befund &b = s.neu(BefundArt::ErgebnisVeraltet,
                          QStringLiteral("gespeicherte Ergebnisse weichen von der Neuberechnung ab: ")
                              + abweichungen.join(QStringLiteral("; ")));
        b.hauptparameter = ersteHp;
        b.parameter = ersteHp ? PruefNamen::hauptparameterName(ersteHp) : QString();
    }

    if (!s.abschnitt->erhebungsdatum)
        s.neu(BefundArt::OhneErhebungsdatum, QStringLiteral("kein Erhebungsdatum"));
}

// Overlaps, gaps, backwards and duplicate sections, and sections beyond the
// water body's stations. abschnitte are ordered by VONSTATION, BISSTATION, ID.
void stationenPruefen(std::vector<Befund> &befunde, const PruefAbfragen::Gewaesser &g,
                      const std::vector<PruefAbfragen::Abschnitt> &abschnitte)
{
    // Sammler starts without a section; every path below sets s.abschnitt before calling neu.
    Sammler s{befunde};
    // Findings about the water body's ends, and sections outside it, need both ends known and the
    // start before the end; otherwise those checks are skipped.
    const bool gewaesserStationen = g.von && g.bis && *g.von < *g.bis;

    struct Lage
    {
        const PruefAbfragen::Abschnitt *a;
        int lo;
        int hi;
    };
    std::vector<Lage> lagen;
    std::map<std::pair<int, int>, const PruefAbfragen::Abschnitt *> erste;
    for (const auto &a : abschnitte) {
        s.abschnitt = &a;
        // lo and hi put a backwards section in order, so it still takes part in the overlap and
        // gap checks after its own finding.
        const int lo = std::min(a.von, a.bis);
        const int hi = std::max(a.von, a.bis);
        if (a.von > a.bis)
            s.neu(BefundArt::Rueckwaerts, QStringLiteral("läuft rückwärts: Von-Station %1 liegt hinter der Bis-Station %2")
                                              .arg(a.von)
                                              .arg(a.bis));
        else if (a.von == a.bis)
            s.neu(BefundArt::Rueckwaerts, QStringLiteral("ohne Länge: Von- und Bis-Station sind beide %1").arg(a.von));
        if (gewaesserStationen && (lo < *g.von || hi > *g.bis))
            s.neu(BefundArt::AusserhalbGewaesser,
                  QStringLiteral("liegt außerhalb des Gewässers (%1)").arg(stationenText(*g.von, *g.bis)));

        // Duplicates are keyed on the exact (von, bis) pair, so a forward and a backward section
        // over the same stretch are not duplicates. The first in input order is kept.
        const auto [it, neu] = erste.emplace(std::make_pair(a.von, a.bis), &a);
        if (!neu) {
            s.neu(BefundArt::GleicheStationen, QStringLiteral("gleiche Stationen wie ein anderer Abschnitt"));
            continue; // one finding is enough; the copy neither overlaps nor closes a gap
        }
        lagen.push_back({&a, lo, hi});
    }
    // Sorting by lower then upper end; stable_sort keeps the input order for identical ranges.
    std::stable_sort(lagen.begin(), lagen.end(), [](const Lage &x, const Lage &y) {
        return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi;
    });
    if (lagen.empty())
        return;

    // A leading gap is reported only when the first section starts inside the water body, and it
    // is attached to that section.
    if (gewaesserStationen && lagen.front().lo > *g.von && lagen.front().lo <= *g.bis) {
        s.abschnitt = lagen.front().a;
        s.neu(BefundArt::Luecke, QStringLiteral("Lücke vom Gewässeranfang (Station %1) bis Station %2")
                                     .arg(*g.von)
                                     .arg(lagen.front().lo));
    }
    // weitester is the section reaching furthest so far, so each later section is compared with it
    // and not only with its predecessor. With 0–500, 100–200, 300–600: 100–200 overlaps 0–500 up
    // to 200, and 300–600 overlaps it between 300 and 500. Sections that merely touch give neither
    // an overlap nor a gap.
    const Lage *weitester = &lagen.front();
    for (size_t i = 1; i < lagen.size(); ++i) {
        const Lage &b = lagen[i];
        s.abschnitt = b.a;
        if (b.lo < weitester->hi) {
            s.neu(BefundArt::Ueberlappung, QStringLiteral("überlappt den Abschnitt von %1 zwischen Station %2 und %3")
                                               .arg(stationenText(weitester->a->von, weitester->a->bis))
                                               .arg(b.lo)
                                               .arg(std::min(b.hi, weitester->hi)));
        } else if (b.lo > weitester->hi) {
            s.neu(BefundArt::Luecke,
                  QStringLiteral("Lücke zwischen Station %1 und %2").arg(weitester->hi).arg(b.lo));
        }
        if (b.hi > weitester->hi)
            weitester = &b;
    }
    // A trailing gap is attached to the section reaching furthest, and only when that section ends
    // inside the water body.
    if (gewaesserStationen && weitester->hi < *g.bis && weitester->hi >= *g.von) {
        s.abschnitt = weitester->a;
        s.neu(BefundArt::Luecke, QStringLiteral("Lücke von Station %1 bis zum Gewässerende (Station %2)")
                                     .arg(weitester->hi)
                                     .arg(*g.bis));
    }
}

// lower_bound needs stationen sorted ascending. A section gets a finding when no photo station
// lies in lo…hi, with both ends included.
void fotosPruefen(std::vector<Befund> &befunde, const std::vector<PruefAbfragen::Abschnitt> &abschnitte,
                  const std::vector<int> &stationen, const std::set<int> *nurIds)
{
    Sammler s{befunde};
    for (const auto &a : abschnitte) {
        // nurIds null means every section; otherwise sections outside the selection are skipped.
        if (nurIds && !nurIds->count(a.id))
            continue;
        const int lo = std::min(a.von, a.bis);
        const int hi = std::max(a.von, a.bis);
        const auto it = std::lower_bound(stationen.begin(), stationen.end(), lo);
        if (it == stationen.end() || *it > hi) {
            s.abschnitt = &a;
            s.neu(BefundArt::OhneFotos, QStringLiteral("keine Fotos zwischen Station %1 und %2").arg(lo).arg(hi));
        }
    }
}

} // namespace

QString befundArtText(BefundArt art)
{
    switch (art) {
    case BefundArt::EinzelparameterOhneEintrag: return QStringLiteral("Einzelparameter ohne Eintrag");
    case BefundArt::HauptparameterOhneErgebnis: return QStringLiteral("Hauptparameter ohne Ergebnis");
    case BefundArt::GesamtOhneErgebnis: return QStringLiteral("Gesamtbewertung ohne Ergebnis");
    case BefundArt::ProzentUnter100: return QStringLiteral("Prozentliste unter 100 %");
    case BefundArt::ProzentUeber100: return QStringLiteral("Prozentliste über 100 %");
    case BefundArt::AnzahlUeberGrenze: return QStringLiteral("zu viele Einträge");
    case BefundArt::Ueberlappung: return QStringLiteral("Abschnitte überlappen");
    case BefundArt::Luecke: return QStringLiteral("Lücke");
    case BefundArt::Rueckwaerts: return QStringLiteral("Stationen rückwärts");
    case BefundArt::AusserhalbGewaesser: return QStringLiteral("außerhalb des Gewässers");
    case BefundArt::GleicheStationen: return QStringLiteral("gleiche Stationen");
    case BefundArt::ErgebnisVeraltet: return QStringLiteral("Ergebnisse veraltet");
    case BefundArt::OhneErhebungsdatum: return QStringLiteral("ohne Erhebungsdatum");
    case BefundArt::OhneFotos: return QStringLiteral("ohne Fotos");
    }
    // Reached only for a value outside the listed kinds.
    return QString();
}

// A list's own type number wins. Otherwise main parameter 5 gives 500, and the overall value 7 or
// no parameter gives 0.
int Befund::zielTypId() const
{
    if (typId > 0)
        return typId;
    if (hauptparameter >= 1 && hauptparameter <= 6)
        return hauptparameter * 100;
    return 0;
}

Ergebnis<PruefErgebnis> Pruefung::pruefen(const PruefOptionen &optionen)
{
    PruefAbfragen abfragen(m_dm);
    Ergebnis<std::vector<typGsgkTypKatalog>> kataloge = abfragen.kataloge();
    if (!kataloge)
        return kataloge.fehler();
    VersionsBewertung bewertung(abfragen, std::move(kataloge).wert());
    PruefErgebnis ergebnis;
    // nurIds points into optionen, which must stay alive until pruefen returns.
    const std::set<int> *nurIds = optionen.auswahl ? &*optionen.auswahl : nullptr;

    const Ergebnis<std::vector<PruefAbfragen::Gewaesser>> liste = abfragen.gewaesser(optionen.gewNr);
    if (!liste)
        return liste.fehler();
    for (const PruefAbfragen::Gewaesser &g : *liste) {
        const Ergebnis<std::vector<PruefAbfragen::Abschnitt>> gelesen = abfragen.abschnitte(g.gewNr, optionen.histKey);
        if (!gelesen)
            return gelesen.fehler();
        const std::vector<PruefAbfragen::Abschnitt> &abschnitte = *gelesen;
        // Water bodies without sections are neither counted nor checked.
        if (abschnitte.empty())
            continue;
        ++ergebnis.gewaesser;
        std::vector<Befund> befunde;
        Sammler s{befunde};
        const Ergebnis<void> bewertet = bewertung.durchlaufen(
            g.gewNr, optionen.histKey, abschnitte,
            [&](const PruefAbfragen::Abschnitt &a, AbschnittAuswertung &auswertung,
                const std::vector<typGsgkSulgGelesen> &eigene) {
                // Counts each section that durchlaufen calls back for, so with a selection only
                // the sections passed back are counted.
                ++ergebnis.abschnitte;
                s.abschnitt = &a;
                abschnittPruefen(s, bewertung, auswertung, eigene);
            },
            nurIds);
        if (!bewertet)
            return bewertet.fehler();
        // Station checks see every section, so an overlap with an unselected neighbour is still
        // found for the selected one; the filter below then drops the findings of unselected
        // sections.
        stationenPruefen(befunde, g, abschnitte);
        if (optionen.ohneFotosMelden) {
            const Ergebnis<std::vector<int>> stationen = abfragen.objektStationen(g.gewNr);
            if (!stationen)
                return stationen.fehler();
            fotosPruefen(befunde, abschnitte, *stationen, nurIds);
        }
        if (nurIds)
            std::erase_if(befunde, [nurIds](const Befund &b) { return !nurIds->count(b.abschnittId); });

        // Section by section along the river, kinds in their order within a section.
        std::map<int, size_t> position;
        // Every finding comes from a section of this list, so each abschnittId has a position.
        for (size_t i = 0; i < abschnitte.size(); ++i)
            position.emplace(abschnitte[i].id, i);
        // stable_sort keeps the order in which findings of the same kind and section were made.
        std::stable_sort(befunde.begin(), befunde.end(), [&](const Befund &x, const Befund &y) {
            const size_t px = position[x.abschnittId];
            const size_t py = position[y.abschnittId];
            return px != py ? px < py : int(x.art) < int(y.art);
        });
        ergebnis.befunde.insert(ergebnis.befunde.end(), befunde.begin(), befunde.end());
    }
    return ergebnis;
}
