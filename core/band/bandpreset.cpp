/*
 * Builds the nine fixed presets of the band-generation choice once and hands them out by number,
 * falling back to preset 1 for an invalid number. Each preset bundles its radio name, caption,
 * hint, band codes, a ready-made preview and an axis flag. The built-in previews follow the same
 * scheme as userPreview. An odd band count puts one label on the axis at 0 and draws no arrow. An
 * even count leaves 0 free and sets the arrow. The two user-defined presets carry no codes or
 * labels and differ only in the code range they allow.
 */
#include "core/band/bandpreset.h"

#include "core/band/bandcodes.h"

#include <array>

namespace {
// Each initializer follows the field order of BandPreset: number, radioName, caption, hint, codes,
// preview (axisArrow, labels) and axisFlag. A reordered field would silently shift these values.
std::array<BandPreset, BandPreset::count> makePresets()
{
    std::array<BandPreset, BandPreset::count> p;
    // Code 1 is the overall mean, drawn as a single band on the axis.
    p[0] = {1, QStringLiteral("RMittelwert"),
            QStringLiteral("1: Mittelwert gesamt (alle Gütewerte) (1 Band)"),
            QStringLiteral("Mittelwert gesamt (alle Gütewerte) (1 Band)"),
            {1},
            {false, {{QStringLiteral("Mittelwert gesamt"), 0}}},
            1};
    p[1] = {2, QStringLiteral("RLinksRechts"),
            QStringLiteral("2: Mittelwert links mit Sohle / Mittelwert rechts mit Sohle (2 Bänder)"),
            QStringLiteral("Mittelwert links mit Sohle / Mittelwert rechts mit Sohle (2 Bänder)"),
            {2, 3},
            {true,
             {{QStringLiteral("Linker Mittelwert mit Sohle"), -1},
              {QStringLiteral("Rechter Mittelwert mit Sohle"), 1}}},
            0};
    // The codes go from left to right across the flow: 7 (land and bank, left), 4 (bed), 8 (land
    // and bank, right). The preview positions −1, 0 and 1 match this order.
    p[2] = {3, QStringLiteral("RSohleUferLand"),
            QStringLiteral("3: MW: GewUmfeld und Ufer links / Sohle /  GewUmfeld und Ufer rechts (3 Bänder)"),
            QStringLiteral("Mittelwert Land und Ufer links / Sohle /  Mittelwert Land und Ufer rechts (3 Bänder)"),
            {7, 4, 8},
            {false,
             {{QStringLiteral("Mittelwert Land und Ufer links"), -1},
              {QStringLiteral("Sohle"), 0},
              {QStringLiteral("Mittelwert Land und Ufer rechts"), 1}}},
            1};
    p[3] = {4, QStringLiteral("RUferLandLR"),
            QStringLiteral("4: Sohle / Ufer links u. rechts / GewUmfeld links u. rechts (3 Bänder)"),
            QStringLiteral("Sohle / Mittelwert Ufer links u. rechts / Mittelwert Land links u. rechts (3 Bänder)"),
            {4, 5, 18},
            {false,
             {{QStringLiteral("Sohle"), -1},
              {QStringLiteral("Mittelwert Ufer links u. rechts"), 0},
              {QStringLiteral("Mittelwert Land links u. rechts"), 1}}},
            0};
    p[4] = {5, QStringLiteral("RLandUferSohleUferLand"),
            QStringLiteral("5: GewUmfeld links / Ufer links / Sohle / Ufer rechts / GewUmfeld rechts (5 Bänder)"),
            QStringLiteral("Land links / Ufer links / Sohle / Ufer rechts / Land rechts (5 Bänder)"),
            {19, 9, 4, 10, 20},
            {false,
             {{QStringLiteral("Land links"), -2},
              {QStringLiteral("Ufer links"), -1},
              {QStringLiteral("Sohle"), 0},
              {QStringLiteral("Ufer rechts"), 1},
              {QStringLiteral("Land rechts"), 2}}},
            1};
    // Six bands, an even count, so the positions skip 0 and the preview sets the axis arrow.
    p[5] = {6, QStringLiteral("R_1_6_Baender"),
            QStringLiteral("6: Hauptparameter 1-6 (6 Bänder)"),
            QStringLiteral("Hauptparameter 1-6 (Uferstruktur und Gewässerumfeld jeweils mit LR-Mittelwert) (6 Bänder)"),
            {11, 12, 13, 14, 15, 18},
            {true,
             {{QStringLiteral("Laufentwicklung"), -3},
              {QStringLiteral("Längprofil"), -2},
              {QStringLiteral("Sohlenstruktur"), -1},
              {QStringLiteral("Querprofil"), 1},
              {QStringLiteral("Uferstruktur (Mittelwert)"), 2},
              {QStringLiteral("Gewässerumfeld (Mittelwert)"), 3}}},
            0};
    p[6] = {7, QStringLiteral("R_1_8_Baender"),
            QStringLiteral("7: Hauptparameter 1-6 LR +  (Uferstruktur und Gewässerumfeld L/R) (8 Bänder)"),
            QStringLiteral("Gewässerumfeld-L / Ufer-L / Querprofil / Sohlenstruktur / Längsprofil / "
                           "Laufentwicklung / Ufer-R / Gewässerumfeld-R"),
            {19, 16, 11, 12, 13, 14, 17, 20},
            {true,
             {{QStringLiteral("Gewässerumfeld links"), -4},
              {QStringLiteral("Uferstruktur links"), -3},
              {QStringLiteral("Laufentwicklung"), -2},
              {QStringLiteral("Längprofil"), -1},
              {QStringLiteral("Sohlenstruktur"), 1},
              {QStringLiteral("Querprofil"), 2},
              {QStringLiteral("Uferstruktur rechts"), 3},
              {QStringLiteral("Gewässerumfeld rechts"), 4}}},
            0};
    // Presets 8 and 9 leave hint, codes and labels empty, because the user's list supplies them
    // and userPreview builds their preview. Their previews start with the axis arrow set.
    p[7] = {8, QStringLiteral("RBenutzerdefiniertHauptparameter"),
            QStringLiteral("8: Benutzerdefinierte Auswahl (Bereiche u. Hauptparameter)"),
            QString(), {}, {true, {}}, 0};
    p[8] = {9, QStringLiteral("RBenutzerdefiniertEinzelparameter"),
            QStringLiteral("9: Benutzerdefinierte Auswahl (Einzelparameter)"),
            QString(), {}, {true, {}}, 0};
    return p;
}
}

// Only preset 9 draws from the single-parameter codes 41 … 70. Every other preset, including the
// built-in ones, reports the main range 1 … 20.
int BandPreset::firstUserCode() const
{
    return number == 9 ? BandCodes::firstSingleCode : BandCodes::firstMainCode;
}

int BandPreset::lastUserCode() const
{
    return number == 9 ? BandCodes::lastSingleCode : BandCodes::lastMainCode;
}

const BandPreset &BandPreset::preset(int n)
{
    // The static local is built on first use and then shared. C++ makes this initialisation happen
    // once, even under concurrent calls.
    static const std::array<BandPreset, count> presets = makePresets();
    // Out-of-range numbers, including 0 and negative values, fall back to preset 1 instead of
    // failing.
    if (n < 1 || n > count)
        n = 1;
    return presets[n - 1];
}

BandPreview BandPreset::userPreview(const QStringList &entries)
{
    BandPreview preview;
    const int n = int(entries.size());
    const bool even = n % 2 == 0;
    preview.axisArrow = even;
    // Positions start at −(n/2). Three entries give −1, 0, 1 and no arrow. Four entries give −2,
    // −1, then 0 is skipped, then 1, 2, and the arrow is set. An empty list is even, so it gives
    // no labels but sets the arrow.
    int position = -(n / 2);
    for (const QString &entry : entries) {
        if (even && position == 0)
            ++position;
        preview.labels.append({entry, position});
        ++position;
    }
    return preview;
}
