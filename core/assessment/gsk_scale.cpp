/*
 * Sorts an index value into one of seven structure-quality classes by threshold bands, and turns a
 * class into a colour, a spreadsheet palette index, a style abbreviation or a legend name. Every
 * lookup by value goes first through int_strgindex and then through the same eight-entry table, so
 * class 0 and any out-of-range class share the first entry.
 */
#include "core/assessment/gsk_scale.h"

#include "core/assessment/localenumber.h"

#include <array>

namespace {

// Extended-precision thresholds: the decimal boundaries arrive as doubles and
// must fall on the same side as they always did (double 6.3 lies below 6.3L).
constexpr long double kGrenze2 = 1.8L;
constexpr long double kGrenze3 = 2.7L;
constexpr long double kGrenze4 = 3.6L;
constexpr long double kGrenze5 = 4.5L;
constexpr long double kGrenze6 = 5.4L;
constexpr long double kGrenze7 = 6.3L;

struct KlassenEintrag
{
    RgbColor farbe;
    int excelFarbe;
    const char *kuerzel;
};

// Indexed directly by class number, so entry k belongs to class k and the order must not change.
constexpr std::array<KlassenEintrag, 8> kKlassen = {{
    {{255, 255, 255}, 2, "g0"},
    {{0, 0, 255}, 5, "g1"},
    {{166, 202, 240}, 24, "g2"},
    {{0, 128, 0}, 10, "g3"},
    {{0, 255, 0}, 4, "g4"},
    {{255, 255, 0}, 27, "g5"},
    {{255, 128, 0}, 45, "g6"},
    {{255, 0, 0}, 3, "g7"},
}};

const KlassenEintrag &eintrag(int klasse)
{
    // Any class outside 1 to 7, negative numbers included, falls back to entry 0.
    return (klasse >= 1 && klasse <= 7) ? kKlassen[std::size_t(klasse)] : kKlassen[0];
}

} // namespace

FLUV_EXPORT int FLUV_STDCALL int_strgindex(double x)
{
    const long double v = x;
    // The test is negated so that NaN, which compares false to everything, lands in class 0 along
    // with zero and negatives.
    if (!(v > 0.0L))
        return 0;
    // Each band is closed below and open above: 1.8 is class 2, 3.0 is class 3, and anything from
    // 6.3L upward is class 7.
    if (v < kGrenze2)
        return 1;
    if (v < kGrenze3)
        return 2;
    if (v < kGrenze4)
        return 3;
    if (v < kGrenze5)
        return 4;
    if (v < kGrenze6)
        return 5;
    if (v < kGrenze7)
        return 6;
    return 7;
}

RgbColor KlassenFarbe(double x)
{
    return eintrag(int_strgindex(x)).farbe;
}

RgbColor KlassenFarbeVonKlasse(int klasse)
{
    return eintrag(klasse).farbe;
}

int KlassenExcelFarbe(double x)
{
    return eintrag(int_strgindex(x)).excelFarbe;
}

QString KlassenKuerzel(double x)
{
    return QString::fromLatin1(eintrag(int_strgindex(x)).kuerzel);
}

QString IndexText(double x)
{
    // Only an exact 0 gives the dash; negative values are formatted like any other.
    if (x == 0)
        return QStringLiteral("-");
    return localeFixed(x, 2);
}

QString KlassenName(int klasse)
{
    switch (klasse) {
    case 1: return QStringLiteral("unverändert");
    case 2: return QStringLiteral("gering verändert");
    case 3: return QStringLiteral("mäßig verändert");
    case 4: return QStringLiteral("deutlich verändert");
    case 5: return QStringLiteral("stark verändert");
    case 6: return QStringLiteral("sehr stark verändert");
    case 7: return QStringLiteral("vollständig verändert");
    default: return QString();
    }
}
