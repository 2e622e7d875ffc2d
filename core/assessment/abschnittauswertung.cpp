/*
 * Holds the 33 value lists of a section, one per type number in listenTypen order, and turns their
 * statistics into main-parameter, zone and overall results. HPAuswerten collects the statistics of
 * main parameter n's lists in hpListen order, runs HPBerechnen, stores the result in m_hp[n] and
 * reports the panels to the observer. GesamtAuswerten and AbschnittErgebnisse build on repeated
 * HPAuswerten calls, so each leaves m_hp, m_gesamt and the zone fields holding the values of its
 * own last pass until the next evaluation.
 */
#include "core/assessment/abschnittauswertung.h"

#include "core/assessment/localenumber.h"

#include <algorithm>

namespace {

// The class comes from int_strgindex and the colour from KlassenFarbe; text stays empty unless
// mitText is set, as for side panels without text.
PanelContent panel(double wert, bool mitText)
{
    PanelContent p;
    p.wert = wert;
    p.klasse = int_strgindex(wert);
    p.farbe = KlassenFarbe(wert);
    if (mitText)
        p.text = AbschnittAuswertung::WertText(wert);
    return p;
}

// Adds at long double precision and rounds to double once, e.g. halbe(2.5, 3.5) gives 3.0.
double halbe(double a, double b)
{
    return double((static_cast<long double>(a) + b) / 2.0L);
}

} // namespace

const std::array<int, AbschnittAuswertung::kListenAnzahl> &AbschnittAuswertung::listenTypen()
{
    // This order fixes the order of m_listen and therefore of listen() and of every per-list loop.
    static const std::array<int, kListenAnzahl> typen = {110, 120, 130, 140, 131, 141, 210, 220, 230, 240, 241,
                                                         250, 251, 260, 310, 320, 321, 330, 331, 340, 350, 410,
                                                         420, 430, 440, 441, 510, 520, 530, 531, 610, 620, 630};
    return typen;
}

bool AbschnittAuswertung::istZaehlListe(int typId)
{
    return typId == 131 || typId == 141 || typId == 241 || typId == 251 || typId == 441 || typId == 531;
}

std::vector<int> AbschnittAuswertung::hpListen(int n)
{
    switch (n) {
    case 1: return {110, 120, 130, 140};
    case 2: return {210, 220, 230, 240, 250, 260};
    case 3: return {310, 320, 330, 340, 350};
    case 4: return {410, 420, 430, 440};
    case 5: return {510, 520, 530};
    case 6: return {610, 620, 630};
    default: return {};
    }
}

QString AbschnittAuswertung::WertText(double wert)
{
    return localeFixed(wert, 3) + QStringLiteral(" -> ") + QString::number(int_strgindex(wert));
}

AbschnittAuswertung::AbschnittAuswertung(const std::vector<typGsgkTypKatalog> &kataloge)
{
    m_listen.reserve(kListenAnzahl);
    // The first catalogue entry with a matching typ.ID is used; without one, the list gets an
    // entry carrying only the ID.
    for (int typId : listenTypen()) {
        const auto it = std::find_if(kataloge.begin(), kataloge.end(),
                                     [typId](const typGsgkTypKatalog &k) { return k.typ.ID == typId; });
        typGsgkTypKatalog leer;
        leer.typ.ID = typId;
        m_listen.push_back(
            std::make_unique<clAbschnWertFooList>(typId, istZaehlListe(typId), it != kataloge.end() ? *it : leer));
    }
}

AbschnittAuswertung::~AbschnittAuswertung() = default;

// Linear search over the 33 lists; the first list with that type number wins.
clAbschnWertFooList *AbschnittAuswertung::liste(int typId) const
{
    for (const auto &l : m_listen) {
        if (l->typId() == typId)
            return l.get();
    }
    return nullptr;
}

std::vector<clAbschnWertFooList *> AbschnittAuswertung::listen() const
{
    std::vector<clAbschnWertFooList *> result;
    for (const auto &l : m_listen)
        result.push_back(l.get());
    return result;
}

void AbschnittAuswertung::AbschnittLaden(int gewPartId, const std::vector<typGsgkSulgGelesen> &rows)
{
    // Every list receives the whole row set, and the overall evaluation runs at once, so the
    // observer is told about the new section immediately.
    for (const auto &l : m_listen)
        l->WerteLaden(gewPartId, rows);
    GesamtAuswerten();
}

typHPErgebnis AbschnittAuswertung::berechnen(int n)
{
    // Statistics of a type without a list stay all zero; for n outside 1 … 6 hpListen is empty,
    // HPBerechnen returns zeros and nothing is stored.
    typHPListen statistiken{};
    const std::vector<int> typen = hpListen(n);
    for (std::size_t i = 0; i < typen.size(); ++i) {
        if (const clAbschnWertFooList *l = liste(typen[i]))
            statistiken[i] = l->statistik();
    }
    const typHPErgebnis e = HPBerechnen(n, statistiken);
    if (n >= 1 && n <= 6)
        m_hp[std::size_t(n)] = e;
    return e;
}

void AbschnittAuswertung::zeigeHP(int n)
{
    // Without an observer nothing is shown, but berechnen has already stored the result in m_hp.
    if (!m_observer)
        return;
    const typHPErgebnis &e = m_hp[std::size_t(n)];
    MainParameterDisplay d;
    d.nummer = n;
    // Only HP5 and HP6 give their left and right panels text.
    d.hatSeiten = n == 5 || n == 6;
    d.mitte = panel(e.mitte, true);
    d.links = panel(e.links, d.hatSeiten);
    d.rechts = panel(e.rechts, d.hatSeiten);
    d.summaryText = QString::number(n) + QStringLiteral(") ") + d.mitte.text;
    m_observer->mainParameterShown(d);
}

typHPErgebnis AbschnittAuswertung::HPAuswerten(int n)
{
    const typHPErgebnis e = berechnen(n);
    if (n >= 1 && n <= 6)
        zeigeHP(n);
    return e;
}

typHPErgebnis AbschnittAuswertung::HP6AuswertenOhneAnzeige()
{
    return berechnen(6);
}

typGesamtErgebnis AbschnittAuswertung::GesamtAuswerten()
{
    typGesamtErgebnis g;
    double summe = 0;
    int anzahl = 0;
    // Only valid middle values (about 1 … 7) count: mitte values 2, 3, 0, 4, 0, 5 give 14 / 4 =
    // 3.5. Each call also notifies the observer.
    for (int n : {1, 2, 4, 6, 5, 3})
        WertGueltig(HPAuswerten(n).mitte, summe, anzahl);
    g.gesamt = SicherTeilen(summe, anzahl);

    // Left and right: bank and land count twice, always divided by 8, no
    // validity test.
    std::array<typHPErgebnis, 7> e{};
    // A second pass evaluates and shows all six again; bank and land carry weight 2, so weights
    // sum to 8, e.g. all sides 2 give 16 / 8 = 2. A zero side pulls the mean down.
    for (int n : {1, 2, 6, 5, 4, 3})
        e[std::size_t(n)] = HPAuswerten(n);
    const long double links = static_cast<long double>(e[1].links) + e[2].links + 2.0L * e[6].links
        + 2.0L * e[5].links + e[4].links + e[3].links;
    g.links = double(links / 8.0L);
    const long double rechts = static_cast<long double>(e[1].rechts) + e[2].rechts + 2.0L * e[6].rechts
        + 2.0L * e[5].rechts + e[4].rechts + e[3].rechts;
    g.rechts = double(rechts / 8.0L);
    m_gesamt = g;

    // The overall panels are reported after the twelve main-parameter notifications of both
    // passes.
    if (m_observer) {
        OverallDisplay d;
        d.gesamt = panel(g.gesamt, true);
        d.links = panel(g.links, false);
        d.rechts = panel(g.rechts, false);
        d.summaryText = QStringLiteral("GESAMT ") + d.gesamt.text;
        m_observer->overallShown(d);
    }
    return g;
}

typAbschnittErgebnisse AbschnittAuswertung::AbschnittErgebnisse()
{
    typAbschnittErgebnisse r;
    r.LAUFENTW = HPAuswerten(1).mitte;
    r.LAENGSPROFIL = HPAuswerten(2).mitte;
    r.QUERPROFIL = HPAuswerten(3).mitte;
    r.SOHLE = HPAuswerten(4).mitte;

    {
        // Mean of the valid values among sole, course and longitudinal profile: 3, 0, 5 give 4.
        const double werte[] = {r.SOHLE, r.LAUFENTW, r.LAENGSPROFIL};
        m_sohleGesamt = MittelGueltig(werte, 0, 2);
    }

    const typHPErgebnis hp5 = HPAuswerten(5);
    // HP6 is not shown here; the following GesamtAuswerten shows it.
    const typHPErgebnis hp6 = HP6AuswertenOhneAnzeige();
    r.UMFELDLINKS = hp6.links;
    r.UMFELDRECHTS = hp6.rechts;
    m_landGesamt = hp6.mitte;

    // A bank side is the half-sum of the HP5 side and the cross profile, without a validity test:
    // 4 and 2 give 3.
    r.UFERLINKS = halbe(hp5.links, r.QUERPROFIL);
    r.UFERRECHTS = halbe(hp5.rechts, r.QUERPROFIL);
    m_uferLinks = r.UFERLINKS;
    m_uferRechts = r.UFERRECHTS;
    m_uferGesamt = halbe(hp5.mitte, r.QUERPROFIL);

    // Re-evaluates all six main parameters and overwrites m_hp and m_gesamt, so the HP fields
    // below come from this call's second pass.
    GesamtAuswerten();

    r.HP1 = m_hp[1].mitte;
    r.HP2 = m_hp[2].mitte;
    r.HP3 = m_hp[3].mitte;
    r.HP4 = m_hp[4].mitte;
    r.HP5 = m_hp[5].mitte;
    r.HP5L = m_hp[5].links;
    r.HP5R = m_hp[5].rechts;
    r.HP6 = m_hp[6].mitte;
    r.HP6L = m_hp[6].links;
    r.HP6R = m_hp[6].rechts;
    r.UFERGESAMT = m_uferGesamt;
    r.LANDGESAMT = m_landGesamt;
    r.GESAMT = m_gesamt.gesamt;
    r.SOHLEGESAMT = m_sohleGesamt;
    // MITTELWERT repeats GESAMT.
    r.MITTELWERT = m_gesamt.gesamt;
    r.MITTELWERTLINKS = m_gesamt.links;
    r.MITTELWERTRECHTS = m_gesamt.rechts;
    r.MITTELWERTUFER = halbe(m_hp[5].mitte, m_hp[3].mitte);
    r.MITTELWERTLAND = m_landGesamt;
    m_ergebnisse = r;
    return r;
}

bool AbschnittAuswertung::WerteSpeichern(SulgSchreiber &schreiber)
{
    // Every list is written even after an earlier one fails.
    bool alle = true;
    for (const auto &l : m_listen) {
        if (!l->WerteSpeichern(schreiber))
            alle = false;
    }
    return alle;
}

bool AbschnittAuswertung::isModified() const
{
    return std::any_of(m_listen.begin(), m_listen.end(), [](const auto &l) { return l->isModified(); });
}

const typHPErgebnis &AbschnittAuswertung::hpErgebnis(int n) const
{
    static const typHPErgebnis leer;
    // Numbers outside 1 … 6 get a shared all-zero result.
    return (n >= 1 && n <= 6) ? m_hp[std::size_t(n)] : leer;
}
