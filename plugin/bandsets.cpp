/*
 * Keeps the eight band sets in memory and maps them to and from an INI file. The file has one
 * section per field (Bezeichnung, Datei, Kommentar), each with the keys Nr1..Nr8. The constructor
 * starts from the built-in defaults. load() replaces every field, taking each value from the file
 * or from its default. save() writes every field back. Both walk n from 1 to count, so set n
 * always pairs with key Nr<n> and array slot n-1.
 */
#include "plugin/bandsets.h"

#include "core/platform/inifile.h"

namespace {
const QString kBezeichnung = QStringLiteral("Bezeichnung");
const QString kDatei = QStringLiteral("Datei");
const QString kKommentar = QStringLiteral("Kommentar");

// keyOf(3) yields "Nr3".
QString keyOf(int n)
{
    return QStringLiteral("Nr") + QString::number(n);
}

// Only a missing key falls back. A key that is present is read and trimmed even if it is empty, so
// a blank entry stays blank. The fallback is returned as it is, untrimmed.
QString readOrDefault(const IniFile &ini, const QString &section, const QString &key, const QString &fallback)
{
    if (!ini.hasKey(section, key))
        return fallback;
    return ini.readString(section, key, QString()).trimmed();
}
}

// Slot 0 is set 1. Each entry lists Bezeichnung, Datei and Kommentar in the field order of
// BandSet.
BandSets::Sets BandSets::defaults()
{
    // The blanks and the asterisk are part of the texts the host shows.
    return {{
        {QStringLiteral("SUL"), QStringLiteral("STRG1_"),
         QStringLiteral("1. Mittelwert gesamt (alle Gütewerte)  (1 Band) SUL")},
        {QStringLiteral("SULl_SULr"), QStringLiteral("STRG2_"),
         QStringLiteral("2. Mittelwert links (mit Sohle) / Mittelwert rechts (mit Sohle)  (2 Bänder) SULl_SULr")},
        {QStringLiteral("ULl_S_ULr"), QStringLiteral("STRG3_"),
         QStringLiteral("3. Mittelwert Land und Ufer links / Sohle / Mittelwert Land und Ufer rechts (3 Bänder)  ULl_S_ULr")},
        {QStringLiteral("S_Ulr_Llr"), QStringLiteral("STRG4_"),
         QStringLiteral("4. Sohle / Mittelwert Ufer links u. rechts / Mittelwert Land links u. rechts (3 Bänder)*  S_Ulr_Llr")},
        {QStringLiteral("Li_Ul_S_Ur_Lr"), QStringLiteral("STRG5_"),
         QStringLiteral("5. Land links / Ufer links / Sohle / Ufer rechts / Land rechts  (5 Bänder)   Li_Ul_S_Ur_Lr")},
        {QStringLiteral("Hp1-6"), QStringLiteral("STRG6_"),
         QStringLiteral("6. Hauptparameter 1 - 6   (Uferstruktur und Gewässerumfeld jeweils mit LR-Mittelwert)  (6 Bänder)   Hp1-6")},
        {QStringLiteral("Hp6l_5l_1-4_5r_6r"), QStringLiteral("STRG7_"),
         QStringLiteral("7. Hauptparameter 1 - 6 LR   (Uferstruktur und Gewässerumfeld jeweils links und rechts getrennt) (8 Bänder)   Hp6l_5l_1-4_5r_6r")},
        {QStringLiteral("Struktur-Benutzerdef"), QStringLiteral("STRG8_"),
         QStringLiteral("8. benutzerdefinierte Bänderdarstellung: benutzerdefiniert")},
    }};
}

BandSets::BandSets()
    : m_sets(defaults())
{
}

void BandSets::load(const QString &iniFile)
{
    const IniFile ini(iniFile);
    const Sets fallback = defaults();
    for (int n = 1; n <= count; ++n) {
        const QString key = keyOf(n);
        // n runs from 1 to count, so n - 1 stays inside the array of count entries.
        BandSet &set = m_sets[n - 1];
        set.Bezeichnung = readOrDefault(ini, kBezeichnung, key, fallback[n - 1].Bezeichnung);
        set.Datei = readOrDefault(ini, kDatei, key, fallback[n - 1].Datei);
        set.Kommentar = readOrDefault(ini, kKommentar, key, fallback[n - 1].Kommentar);
    }
}

bool BandSets::save(const QString &iniFile) const
{
    IniFile ini(iniFile);
    bool ok = true;
    for (int n = 1; n <= count; ++n) {
        const QString key = keyOf(n);
        const BandSet &set = m_sets[n - 1];
        // The write comes before "&& ok". This way every key is still written after an earlier
        // failure, and ok ends up false if any single write failed.
        ok = ini.writeString(kBezeichnung, key, set.Bezeichnung) && ok;
        ok = ini.writeString(kDatei, key, set.Datei) && ok;
        ok = ini.writeString(kKommentar, key, set.Kommentar) && ok;
    }
    return ok;
}
