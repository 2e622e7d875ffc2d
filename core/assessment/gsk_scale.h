#pragma once

#include "core/platform/fluvexport.h"

#include <QString>

// The seven structure-quality classes of an index value (1 unchanged …
// 7 completely changed, 0 no class) and the lookups that hang on a class.

// A colour as red, green, blue (0…255).
struct RgbColor
{
    int red = 0;
    int green = 0;
    int blue = 0;

    // The Windows colour value: blue, green, red packed into one integer.
    unsigned windowsValue() const { return unsigned(red) | (unsigned(green) << 8) | (unsigned(blue) << 16); }
    bool operator==(const RgbColor &) const = default;
};

// Class of index value x: 0 for x ≤ 0 or NaN, else 1 … 7. The comparison is
// made at extended precision, so the double nearest 6.3 is still class 6.
FLUV_EXPORT int FLUV_STDCALL int_strgindex(double x);

RgbColor KlassenFarbe(double x);
// Cell-interior colour index of the spreadsheet's default palette.
int KlassenExcelFarbe(double x);
// "g0" … "g7", the style class of a report cell.
QString KlassenKuerzel(double x);
// "-" for 0, else two decimals with the locale's decimal separator.
QString IndexText(double x);

// Name of class 1 … 7 in the report legend; empty for any other number.
QString KlassenName(int klasse);
// Colour of a class number; numbers outside 1 … 7 are class 0.
RgbColor KlassenFarbeVonKlasse(int klasse);
