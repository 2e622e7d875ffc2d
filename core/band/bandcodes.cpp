/*
 * Gives each band code two independent texts: a dialog name and the label written to the band
 * file. Both are looked up by a linear search in one static table. Codes can share a label, for
 * example 6 and 18 both write "Mittelwert Land (Gewässerumfeld)". isUsed checks only the two code
 * ranges and does not consult the table. lateralPositions numbers bands across the flow, from the
 * largest position downwards.
 */
#include "core/band/bandcodes.h"

namespace {
// Both texts are UTF-16 literals, so QString::fromUtf16 reads them without conversion.
struct CodeNames
{
    int code;
    const char16_t *dialogName;
    const char16_t *fileLabel;
};

// The band file keeps its own labels; a few are spelt differently from the
// dialog names on purpose (the host's legends rely on them).
const CodeNames kNames[] = {
    {1, u"Gesamt (Mittelwert HP1-6)", u"Mittelwert Gesamt"},
    {2, u"Mittelwert Links", u"Mittelwert Links"},
    {3, u"Mittelwert Rechts", u"Mittelwert Rechts"},
    {4, u"Sohle (Mittelwert HP1, 2, 4)", u"Mittelwert Sohle"},
    {5, u"Ufer (Mittelwert HP3 und 5)", u"Mittelwert Ufer"},
    {6, u"Land (HP6)", u"Mittelwert Land (Gewässerumfeld)"},
    {7, u"Land Ufer (Mittelwert links)", u"Mittelwert Land Ufer Links"},
    {8, u"Land Ufer (Mittelwert rechts)", u"Mittelwert Land Ufer Rechts"},
    {9, u"Ufer links", u"Ufer Links"},
    {10, u"Ufer rechts", u"Ufer Rechts"},
    {11, u"HP1 Laufentwicklung", u"Laufentwicklung"},
    {12, u"HP2 Längsprofil", u"Längsprofil"},
    {13, u"HP4 Sohlenstruktur", u"Sohlenstruktur"},
    {14, u"HP3 Querprofil", u"Querprofil"},
    {15, u"HP5 Uferstruktur (Mw. links und rechts)", u"Mittelwert Uferstruktur"},
    {16, u"HP5 Uferstruktur links", u"Uferstruktur Links"},
    {17, u"HP5 Uferstruktur rechts", u"Uferstruktur Rechts"},
    {18, u"HP6 Gewässerumfeld (Mw. links und rechts)", u"Mittelwert Land (Gewässerumfeld)"},
    {19, u"HP6 Gewässerumfeld links", u"Gewaesserumfeld Links"},
    {20, u"HP6 Gewässerumfeld rechts", u"Gewaesserumfeld Rechts"},
    {41, u"1: Laufkrümmung", u"Laufkrümmung"},
    {42, u"1: Krümmungserosion", u"Krümmungserosion"},
    {43, u"1: Längsbänke", u"Längsbaenke"},
    {44, u"1: Besondere Laufstrukturen", u"Besondere Laufstrukturen"},
    {45, u"2: Strömungsdiversität", u"Strömungsdiversität"},
    {46, u"2: Tiefenvarianz", u"Tiefenvarianz"},
    {47, u"2: Querbänke", u"Querbänke"},
    {48, u"2: Querbauwerke", u"Querbauwerke"},
    {49, u"2: Rückstau", u"Rückstau"},
    {50, u"2: Verrohrung", u"Verrohrung"},
    {51, u"4: SohlenSubtrat", u"SohlenSubtrat"},
    {52, u"4: Subtratdiversität", u"Subtratdiversität"},
    {53, u"4: Besondere Sohlenstrukturen", u"Besondere Sohlenstrukturen"},
    {54, u"4: Sohlenverbau", u"Sohlenverbau"},
    {55, u"3: Profiltyp", u"Profiltyp"},
    {56, u"3: Profiltiefe", u"Profiltiefe"},
    {57, u"3: Breitenerosion", u"Breitenerosion"},
    {58, u"3: Breitenvarianz", u"Breitenvarianz"},
    {59, u"3: Durchlässe", u"Durchlässe"},
    {60, u"5: Ufer Böschungsbewuchs Links", u"Ufer Böschungsbewuchs Links"},
    {61, u"5: Ufer Böschungsbewuchs Rechts", u"Ufer Böschungsbewuchs Rechts"},
    {62, u"5: Besondere Uferstrukturen", u"Besondere Uferstrukturen"},
    {63, u"5: Uferverbau Links", u"Uferverbau Links"},
    {64, u"5: Uferverbau Rechts", u"Uferverbau Rechts"},
    {65, u"6: Gewaessernahe Nutzung Links", u"Gewaessernahe Nutzung Links"},
    {66, u"6: Gewaessernahe Nutzung Rechts", u"Gewaessernahe Nutzung Rechts"},
    {67, u"6: FlaechenNutzung Links", u"FlächenNutzung Links"},
    {68, u"6: FlaechenNutzung Rechts", u"FlächenNutzung Rechts"},
    {69, u"6: Schädliche Umfeldstrukturen Links", u"Schädliche Umfeldstrukturen Links"},
    {70, u"6: Schädliche Umfeldstrukturen Rechts", u"Schädliche Umfeldstrukturen Rechts"},
};

// Returns a pointer into the static table, or nullptr for a code not listed, such as 21 … 40.
// Callers turn nullptr into an empty string.
const CodeNames *find(int code)
{
    for (const CodeNames &entry : kNames)
        if (entry.code == code)
            return &entry;
    return nullptr;
}
}

bool BandCodes::isUsed(int code)
{
    // This is a pure range test. Every code in 1 … 20 and 41 … 70 has an entry in kNames, so it
    // agrees with the lookups.
    return (code >= firstMainCode && code <= lastMainCode) || (code >= firstSingleCode && code <= lastSingleCode);
}

QString BandCodes::dialogName(int code)
{
    const CodeNames *entry = find(code);
    return entry ? QString::fromUtf16(entry->dialogName) : QString();
}

QString BandCodes::fileLabel(int code)
{
    const CodeNames *entry = find(code);
    return entry ? QString::fromUtf16(entry->fileLabel) : QString();
}

QList<int> BandCodes::lateralPositions(int bandCount)
{
    QList<int> positions;
    // m is half the band count. For an odd count the positions run from m down to −m, which passes
    // through 0, the axis.
    const int m = bandCount / 2;
    const bool odd = bandCount % 2 != 0;
    for (int i = 1; i <= bandCount; ++i)
        positions.append(odd || i <= m ? m - i + 1 : m - i);
    return positions;
}
