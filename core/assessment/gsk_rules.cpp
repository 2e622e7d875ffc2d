/*
 * Rules of the six main parameters applied to value-list statistics, plus the numeric helpers they
 * share. A value counts only inside the window from 0.99999999 to 7.000000001, means skip invalid
 * values, and arithmetic runs at long double precision with one rounding to double. HPBerechnen
 * dispatches by number: rules 1 to 4 give one value for all three sides, while rules 5 and 6
 * compute each side twice, with and without a weighted third list, keep the larger value, set
 * mitte to the half-sum and compute the third list's share back.
 */
#include "core/assessment/gsk_rules.h"

#include <utility>
#include <vector>

namespace {

// The bounds lie just outside 1 and 7, so values a rounding step beyond them still count.
constexpr long double kGueltigVon = 0.99999999L;
constexpr long double kGueltigBis = 7.000000001L;

bool istGueltig(double v)
{
    const long double x = v;
    return x >= kGueltigVon && x <= kGueltigBis;
}

// value × weight / 100 at extended precision, rounded once.
double anteil(double wert, double gewicht)
{
    return double(static_cast<long double>(wert) * gewicht / 100.0L);
}

double halbe(double a, double b)
{
    return double((static_cast<long double>(a) + b) / 2.0L);
}

// An empty vector gives bis = -1, the loop never runs and the mean is 0.
double mittel(const std::vector<double> &werte)
{
    return MittelGueltig(werte, 0, int(werte.size()) - 1);
}

typHPErgebnis einWert(double m)
{
    typHPErgebnis e;
    e.links = e.mitte = e.rechts = m;
    return e;
}

typHPErgebnis regelHP1(const typHPListen &l)
{
    // HP1 takes the minimum of 120 and the maxima of the other three lists.
    return einWert(mittel({l[0].maxM, l[1].minM, l[2].maxM, l[3].maxM}));
}

typHPErgebnis regelHP2(const typHPListen &l)
{
    // Example: maxima 2, 3, 4 give m = 3; candidates 5, 1, 3.5 sort to 1, 3.5, 5. Since 5 > 3 it
    // is added and m becomes 3.5; then 3.5 > 3.5 fails and the loop stops.
    std::vector<double> gezaehlt = {l[3].maxM, l[4].maxM, l[5].maxM};
    double m = mittel(gezaehlt);
    double kandidaten[3] = {l[0].maxM, l[1].maxM, l[2].maxM};
    SortiereAufsteigend(kandidaten, 0, 2);
    // Querbauwerke, Rückstau and Verrohrung can only make the result worse.
    for (int i = 2; i >= 0; --i) {
        // Written as a negation so a NaN comparison also stops the loop.
        if (!(kandidaten[i] > m))
            break;
        gezaehlt.push_back(kandidaten[i]);
        m = mittel(gezaehlt);
    }
    return einWert(m);
}

typHPErgebnis regelHP3(const typHPListen &l)
{
    // Example: means 2, 2, 3, 3 give 2.5; a valid 350 maximum of 5 exceeds it and the result is 15
    // / 5 = 3.
    std::vector<double> werte = {l[0].mittelM, l[1].mittelM, l[2].mittelM, l[3].mittelM};
    const double a = mittel(werte);
    const double w = l[4].maxM;
    if (istGueltig(w) && w > a) {
        werte.push_back(w);
        return einWert(mittel(werte));
    }
    return einWert(a);
}

typHPErgebnis regelHP4(const typHPListen &l)
{
    // List order: 410, 420, 430, 440.
    std::vector<double> werte = {l[0].mittelM, l[2].minM, l[3].minM};
    const double a = mittel(werte);
    const double w = l[1].maxM;
    if (istGueltig(w) && w > a) {
        werte.push_back(w);
        return einWert(mittel(werte));
    }
    return einWert(a);
}

// Side value of HP5 with weight g for the third component; pass 2 is g = 0.
double seiteHP5(double gewichtet510, double mittel530, double summePos520, double gewichtet520, bool mitUferverbau)
{
    // The third list gets weight g = summePos520 / 3, the other two share the rest. Example:
    // summePos520 30 gives g 10 and t 45; 510 value 3, 530 mean 4 and q 5 give 1.35 + 1.8 + 0.5 =
    // 3.65.
    const double g = mitUferverbau ? double(static_cast<long double>(1.0 / 3.0) * summePos520) : 0.0;
    const double t = double((100.0L - g) / 2.0L);
    double summe = 0;
    if (istGueltig(gewichtet510))
        summe += anteil(gewichtet510, t);
    if (istGueltig(mittel530))
        summe += anteil(mittel530, t);
    if (mitUferverbau) {
        const double q = double(static_cast<long double>(SicherTeilen(gewichtet520, summePos520)) * 100.0L);
        if (istGueltig(q))
            summe += anteil(q, g);
    }
    return summe;
}

typHPErgebnis regelHP5(const typHPListen &l)
{
    const typWertStatistik &s510 = l[0];
    const typWertStatistik &s520 = l[1];
    const typWertStatistik &s530 = l[2];
    typHPErgebnis e;
    // A zero 510 side or a zero 530 mean gives an all-zero result.
    if (s510.gewichtetL == 0 || s510.gewichtetR == 0 || s530.mittelM == 0)
        return e;
    const double l1 = seiteHP5(s510.gewichtetL, s530.mittelM, s520.summePosL, s520.gewichtetL, true);
    const double r1 = seiteHP5(s510.gewichtetR, s530.mittelM, s520.summePosR, s520.gewichtetR, true);
    const double l2 = seiteHP5(s510.gewichtetL, s530.mittelM, 0, 0, false);
    const double r2 = seiteHP5(s510.gewichtetR, s530.mittelM, 0, 0, false);
    // The larger of the two passes is kept, so the third list only counts when it raises the side
    // value.
    e.links = l1 > l2 ? l1 : l2;
    e.rechts = r1 > r2 ? r1 : r2;
    e.mitte = halbe(e.links, e.rechts);
    if (s520.summePosL > 0)
        e.dritterLinks = double(3.0L * e.links - s510.gewichtetL - s530.mittelM);
    if (s520.summePosR > 0)
        e.dritterRechts = double(3.0L * e.rechts - s510.gewichtetR - s530.mittelM);
    return e;
}

double seiteHP6(double gewichtet610, double schad610, double gewichtet620, double summePos620, double max630,
                bool mitSchadstrukturen)
{
    // Here g is one third of the 610 harmful-structure value, and 630's maximum is the weighted
    // third term.
    const double g = mitSchadstrukturen ? double(static_cast<long double>(1.0 / 3.0) * schad610) : 0.0;
    const double t = double((100.0L - g) / 2.0L);
    double summe = 0;
    if (istGueltig(gewichtet610))
        summe += anteil(gewichtet610, t);
    // The test uses the normalised mean, the term the raw weighted sum.
    const double q = double(static_cast<long double>(SicherTeilen(gewichtet620, summePos620)) * 100.0L);
    if (istGueltig(q))
        summe += anteil(gewichtet620, t);
    if (mitSchadstrukturen && istGueltig(max630))
        summe += anteil(max630, g);
    return summe;
}

typHPErgebnis regelHP6(const typHPListen &l)
{
    const typWertStatistik &s610 = l[0];
    const typWertStatistik &s620 = l[1];
    const typWertStatistik &s630 = l[2];
    typHPErgebnis e;
    // Only the 610 sides gate this rule; zero 620 or 630 statistics still let it run.
    if (s610.gewichtetL == 0 || s610.gewichtetR == 0)
        return e;
    const double l1 = seiteHP6(s610.gewichtetL, s610.schadL, s620.gewichtetL, s620.summePosL, s630.maxL, true);
    const double r1 = seiteHP6(s610.gewichtetR, s610.schadR, s620.gewichtetR, s620.summePosR, s630.maxR, true);
    const double l2 = seiteHP6(s610.gewichtetL, 0, s620.gewichtetL, s620.summePosL, 0, false);
    const double r2 = seiteHP6(s610.gewichtetR, 0, s620.gewichtetR, s620.summePosR, 0, false);
    e.links = l1 > l2 ? l1 : l2;
    e.rechts = r1 > r2 ? r1 : r2;
    e.mitte = halbe(e.links, e.rechts);
    // The third share is computed only for sides where 630 has a positive maximum.
    if (s630.maxL > 0)
        e.dritterLinks = double(3.0L * e.links - s610.gewichtetL - s620.gewichtetL);
    if (s630.maxR > 0)
        e.dritterRechts = double(3.0L * e.rechts - s610.gewichtetR - s620.gewichtetR);
    return e;
}

void quicksort(std::span<double> w, int von, int bis)
{
    // Hoare-style partition with inclusive bounds: indices move past elements already on the
    // correct side of the pivot, swap the pair that is not, and both remaining parts recurse.
    int i = von;
    int j = bis;
    const double pivot = w[std::size_t((von + bis) / 2)];
    do {
        while (w[std::size_t(i)] < pivot)
            ++i;
        while (w[std::size_t(j)] > pivot)
            --j;
        if (i <= j) {
            std::swap(w[std::size_t(i)], w[std::size_t(j)]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (von < j)
        quicksort(w, von, j);
    if (i < bis)
        quicksort(w, i, bis);
}

} // namespace

bool WertGueltig(double v, double &summe, int &anzahl)
{
    if (!istGueltig(v))
        return false;
    WertAddieren(summe, anzahl, v);
    return true;
}

void WertAddieren(double &summe, int &anzahl, double v)
{
    summe += v;
    ++anzahl;
}

double SicherTeilen(double a, double b)
{
    // b != b holds only for NaN.
    if (b == 0 || b != b)
        return 0;
    return double(static_cast<long double>(a) / b);
}

double MittelGueltig(std::span<const double> werte, int von, int bis)
{
    double summe = 0;
    int anzahl = 0;
    for (int i = von; i <= bis; ++i)
        WertGueltig(werte[std::size_t(i)], summe, anzahl);
    return SicherTeilen(summe, anzahl);
}

void SortiereAufsteigend(std::span<double> werte, int von, int bis)
{
    // Ranges of one element and reversed bounds stay untouched.
    if (bis <= von)
        return;
    quicksort(werte, von, bis);
}

typHPErgebnis HPBerechnen(int nummer, typHPListen listen)
{
    switch (nummer) {
    case 1: return regelHP1(listen);
    case 2: return regelHP2(listen);
    case 3: return regelHP3(listen);
    case 4: return regelHP4(listen);
    case 5: return regelHP5(listen);
    case 6: return regelHP6(listen);
    default: return {};
    }
}
