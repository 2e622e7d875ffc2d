/*
 * Compares the sections of water bodies between two versions. Vergleich::vergleichen evaluates
 * every section of both versions through VersionsBewertung, reduces each one to its overall class
 * and six main-parameter centres, and passes both lists for each water body to abschnitteZuordnen.
 * That function matches sections by overlap, groups chains of matches with a union–find and names
 * the kind of match. It then averages the earlier values over each later section and adds to the
 * counters of one shared result.
 */
#include "core/pruefung/vergleich.h"

#include "core/assessment/gsk_rules.h"
#include "core/pruefung/versionsbewertung.h"

#include <algorithm>
#include <numeric>

namespace {

// Stations may run either way, so the lower and upper ends are taken regardless of direction.
int lo(const VergleichAbschnitt &a) { return std::min(a.von, a.bis); }
int hi(const VergleichAbschnitt &a) { return std::max(a.von, a.bis); }

// This is the length shared by both sections, 0 when they are apart or only touch; e.g. 100–300
// and 250–500 share 300 − 250 = 50.
int ueberlappung(const VergleichAbschnitt &a, const VergleichAbschnitt &b)
{
    return std::max(0, std::min(hi(a), hi(b)) - std::max(lo(a), lo(b)));
}

// Identical stations always match; otherwise the overlap must exceed half of the shorter section.
// For 100–300 and 250–500 the shorter is 200, and 2 × 50 = 100 is not above that, so they do not
// match.
bool passen(const VergleichAbschnitt &a, const VergleichAbschnitt &b)
{
    if (a.von == b.von && a.bis == b.bis)
        return true;
    const int kuerzer = std::min(hi(a) - lo(a), hi(b) - lo(b));
    return 2 * ueberlappung(a, b) > kuerzer;
}

// Only WertGueltig's verdict is used; the local sum and count it receives are discarded.
bool gueltig(double v)
{
    double summe = 0;
    int anzahl = 0;
    return WertGueltig(v, summe, anzahl);
}

// Union–find over indices: earlier sections are 0 … na−1 and later ones na … na+nb−1. wurzel
// halves the path while it searches, and verbinden hangs a's root under b's root without
// balancing.
class Vereinigung
{
public:
    explicit Vereinigung(size_t n) : m_eltern(n) { std::iota(m_eltern.begin(), m_eltern.end(), size_t(0)); }
    size_t wurzel(size_t x)
    {
        while (m_eltern[x] != x)
            x = m_eltern[x] = m_eltern[m_eltern[x]];
        return x;
    }
    void verbinden(size_t a, size_t b) { m_eltern[wurzel(a)] = wurzel(b); }

private:
    std::vector<size_t> m_eltern;
};

// Keeps only the overall class and the centres of main parameters 1 to 6; hp[0] stays at its
// default.
VergleichWerte werteAus(const AbschnittAuswertung &auswertung)
{
    VergleichWerte w;
    w.gesamt = auswertung.gesamtErgebnis().gesamt;
    for (int n = 1; n <= 6; ++n)
        w.hp[size_t(n)] = auswertung.hpErgebnis(n).mitte;
    return w;
}

} // namespace

QString zuordnungText(Zuordnung z)
{
    switch (z) {
    case Zuordnung::GleicheStationen: return QStringLiteral("gleiche Stationen");
    case Zuordnung::Verschoben: return QStringLiteral("verschoben");
    case Zuordnung::Geteilt: return QStringLiteral("geteilt");
    case Zuordnung::Zusammengelegt: return QStringLiteral("zusammengelegt");
    case Zuordnung::NeuAufgeteilt: return QStringLiteral("neu aufgeteilt");
    }
    return QString();
}

QString aenderungText(Aenderung a)
{
    switch (a) {
    case Aenderung::Besser: return QStringLiteral("besser");
    case Aenderung::Unveraendert: return QStringLiteral("unverändert");
    case Aenderung::Schlechter: return QStringLiteral("schlechter");
    case Aenderung::NichtVergleichbar: return QStringLiteral("nicht vergleichbar");
    }
    return QString();
}

// A positive result means a higher class number afterwards, e.g. 2 → 4 gives 2. The result is 0
// when either class is 0 or below.
int klassenSchritte(int klasseVorher, int klasseNachher)
{
    if (klasseVorher <= 0 || klasseNachher <= 0)
        return 0;
    return klasseNachher - klasseVorher;
}

Aenderung aenderungVon(int klasseVorher, int klasseNachher)
{
    if (klasseVorher <= 0 || klasseNachher <= 0)
        return Aenderung::NichtVergleichbar;
    if (klasseNachher < klasseVorher)
        return Aenderung::Besser;
    return klasseNachher > klasseVorher ? Aenderung::Schlechter : Aenderung::Unveraendert;
}

// There are three shades per direction, by the number of steps capped at three. E.g. 2 → 4 is 2
// steps and gives rot[1], while 5 → 1 is −4, capped to 3, and gives gruen[2].
RgbColor aenderungsFarbe(int klasseVorher, int klasseNachher)
{
    if (aenderungVon(klasseVorher, klasseNachher) == Aenderung::NichtVergleichbar)
        return {224, 224, 224};
    // The darkest shades stay light enough for black text.
    static const RgbColor gruen[] = {{198, 239, 206}, {150, 215, 165}, {99, 190, 123}};
    static const RgbColor rot[] = {{255, 199, 206}, {244, 150, 150}, {232, 96, 96}};
    const int schritte = klassenSchritte(klasseVorher, klasseNachher);
    if (schritte == 0)
        return {255, 255, 255};
    const size_t stufe = size_t(std::min(std::abs(schritte), 3) - 1);
    return schritte < 0 ? gruen[stufe] : rot[stufe];
}

// Negative keys mean the current data; 0 and above are shown as archive numbers.
QString versionText(int histKey)
{
    return histKey < 0 ? QStringLiteral("aktuelle Daten") : QStringLiteral("Archiv %1").arg(histKey);
}

// Appends to ergebnis, so several water bodies can share one result. It adds one row for each
// later section with a match, puts later sections without a match into nurNachher, and puts
// earlier sections matched by none into nurVorher.
void abschnitteZuordnen(const QString &gewNr, const std::vector<VergleichEingabe> &vorher,
                        const std::vector<VergleichEingabe> &nachher, VergleichErgebnis &ergebnis)
{
    const size_t na = vorher.size();
    const size_t nb = nachher.size();
    // Earlier sections are sorted by their lower end, so the candidates for a later section form
    // one contiguous run.
    std::vector<size_t> nachLage(na);
    std::iota(nachLage.begin(), nachLage.end(), size_t(0));
    std::sort(nachLage.begin(), nachLage.end(),
              [&](size_t x, size_t y) { return lo(vorher[x].abschnitt) < lo(vorher[y].abschnitt); });
    int laengste = 0;
    for (const auto &a : vorher)
        laengste = std::max(laengste, hi(a.abschnitt) - lo(a.abschnitt));

    // Candidates of b start no further left than its start minus the longest earlier section.
    std::vector<std::vector<size_t>> treffer(nb);
    std::vector<bool> vorherZugeordnet(na, false);
    Vereinigung gruppen(na + nb);
    for (size_t j = 0; j < nb; ++j) {
        const VergleichAbschnitt &b = nachher[j].abschnitt;
        // No earlier section starting before lo(b) − laengste can reach lo(b). E.g. with laengste
        // 400 and b at 1000–1200, the search starts at lower end 600 and stops once a lower end
        // passes 1200.
        auto it = std::lower_bound(nachLage.begin(), nachLage.end(), lo(b) - laengste,
                                   [&](size_t x, int wert) { return lo(vorher[x].abschnitt) < wert; });
        for (; it != nachLage.end() && lo(vorher[*it].abschnitt) <= hi(b); ++it) {
            if (!passen(vorher[*it].abschnitt, b))
                continue;
            treffer[j].push_back(*it);
            vorherZugeordnet[*it] = true;
            // Each match joins both sections into one group, so chains such as one earlier section
            // matching two later ones end up in one component.
            gruppen.verbinden(*it, na + j);
        }
        std::sort(treffer[j].begin(), treffer[j].end(),
                  [&](size_t x, size_t y) { return lo(vorher[x].abschnitt) < lo(vorher[y].abschnitt); });
    }

    // Counts the matched members for each component root. Unmatched sections are not counted.
    std::vector<int> anzahlVorher(na + nb, 0);
    std::vector<int> anzahlNachher(na + nb, 0);
    for (size_t i = 0; i < na; ++i)
        if (vorherZugeordnet[i])
            ++anzahlVorher[gruppen.wurzel(i)];
    for (size_t j = 0; j < nb; ++j)
        if (!treffer[j].empty())
            ++anzahlNachher[gruppen.wurzel(na + j)];

    for (size_t j = 0; j < nb; ++j) {
        const VergleichEingabe &b = nachher[j];
        if (treffer[j].empty()) {
            ergebnis.nurNachher.push_back({gewNr, b.abschnitt, b.werte});
            continue;
        }
        VergleichZeile z;
        z.gewNr = gewNr;
        z.nachher = b.abschnitt;
        z.werteNachher = b.werte;
        const size_t g = gruppen.wurzel(na + j);
        const int nv = anzahlVorher[g];
        const int nn = anzahlNachher[g];
        // One earlier and one later section in the group means same stations or shifted. One
        // earlier with several later means split, several earlier with one later means merged, and
        // several of both means redistributed.
        if (nv == 1 && nn == 1) {
            const VergleichAbschnitt &a = vorher[treffer[j].front()].abschnitt;
            z.zuordnung = a.von == b.abschnitt.von && a.bis == b.abschnitt.bis ? Zuordnung::GleicheStationen
                                                                               : Zuordnung::Verschoben;
        } else if (nv == 1) {
            z.zuordnung = Zuordnung::Geteilt;
        } else if (nn == 1) {
            z.zuordnung = Zuordnung::Zusammengelegt;
        } else {
            z.zuordnung = Zuordnung::NeuAufgeteilt;
        }

        // Weighted by the overlap; sections without length weigh 1.
        long double summe[7] = {};
        long double gewicht[7] = {};
        for (size_t i : treffer[j]) {
            const VergleichEingabe &a = vorher[i];
            z.vorher.push_back(a.abschnitt);
            // The weight is the overlap, at least 1. E.g. an earlier 0–300 with overall 2
            // overlapping by 200 and an earlier 300–500 with overall 4 overlapping by 100 give
            // (2·200 + 4·100) / 300 ≈ 2.67.
            const long double w = std::max(1, ueberlappung(a.abschnitt, b.abschnitt));
            for (int k = 0; k < 7; ++k) {
                const double v = k == 0 ? a.werte.gesamt : a.werte.hp[size_t(k)];
                if (gueltig(v)) {
                    summe[k] += w * v;
                    gewicht[k] += w;
                }
            }
        }
        for (int k = 0; k < 7; ++k) {
            // The value is 0.0 when no matched earlier section has a valid value for this slot.
            // Slot 0 is the overall class and slots 1–6 are the main parameters.
            const double m = gewicht[k] > 0 ? double(summe[k] / gewicht[k]) : 0.0;
            if (k == 0)
                z.werteVorher.gesamt = m;
            else
                z.werteVorher.hp[size_t(k)] = m;
        }

        switch (z.aenderung()) {
        case Aenderung::Besser: ++ergebnis.besser; break;
        case Aenderung::Unveraendert: ++ergebnis.unveraendert; break;
        case Aenderung::Schlechter: ++ergebnis.schlechter; break;
        case Aenderung::NichtVergleichbar: ++ergebnis.nichtVergleichbar; break;
        }
        ergebnis.zeilen.push_back(std::move(z));
    }
    for (size_t i = 0; i < na; ++i)
        if (!vorherZugeordnet[i])
            ergebnis.nurVorher.push_back({gewNr, vorher[i].abschnitt, vorher[i].werte});
}

Ergebnis<VergleichErgebnis> Vergleich::vergleichen(const QString &gewNr, int histKeyVorher, int histKeyNachher)
{
    PruefAbfragen abfragen(m_dm);
    Ergebnis<std::vector<typGsgkTypKatalog>> kataloge = abfragen.kataloge();
    if (!kataloge)
        return kataloge.fehler();
    VersionsBewertung bewertung(abfragen, std::move(kataloge).wert());
    VergleichErgebnis ergebnis;
    ergebnis.histKeyVorher = histKeyVorher;
    ergebnis.histKeyNachher = histKeyNachher;

    // Evaluates each section of one water body in one version through bewertung and keeps its
    // stations and reduced values. The read single values handed to the callback are ignored.
    const auto laden = [&](const QString &nr, int histKey) -> Ergebnis<std::vector<VergleichEingabe>> {
        std::vector<VergleichEingabe> eingaben;
        const Ergebnis<std::vector<PruefAbfragen::Abschnitt>> abschnitte = abfragen.abschnitte(nr, histKey);
        if (!abschnitte)
            return abschnitte.fehler();
        eingaben.reserve(abschnitte->size());
        const Ergebnis<void> bewertet =
            bewertung.durchlaufen(nr, histKey, *abschnitte,
                                  [&](const PruefAbfragen::Abschnitt &a, AbschnittAuswertung &auswertung,
                                      const std::vector<typGsgkSulgGelesen> &) {
                                      eingaben.push_back({{a.id, a.von, a.bis}, werteAus(auswertung)});
                                  });
        if (!bewertet)
            return bewertet.fehler();
        return eingaben;
    };
    const Ergebnis<std::vector<PruefAbfragen::Gewaesser>> liste = abfragen.gewaesser(gewNr);
    if (!liste)
        return liste.fehler();
    // A failure for any water body or version ends the whole comparison with that failure, and the
    // rows gathered so far are dropped.
    for (const PruefAbfragen::Gewaesser &g : *liste) {
        const Ergebnis<std::vector<VergleichEingabe>> vorher = laden(g.gewNr, histKeyVorher);
        if (!vorher)
            return vorher.fehler();
        const Ergebnis<std::vector<VergleichEingabe>> nachher = laden(g.gewNr, histKeyNachher);
        if (!nachher)
            return nachher.fehler();
        // Water bodies without sections in either version add nothing to the result.
        if (!vorher->empty() || !nachher->empty())
            abschnitteZuordnen(g.gewNr, *vorher, *nachher, ergebnis);
    }
    return ergebnis;
}
