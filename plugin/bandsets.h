#pragma once

#include <QString>
#include <array>

// One band set: short name, file name and description of band preset n.
struct BandSet
{
    QString Bezeichnung;
    QString Datei;
    QString Kommentar;

    bool operator==(const BandSet &) const = default;
};

// The eight band sets kept in the band-set file, sections "Bezeichnung",
// "Datei" and "Kommentar" with the keys Nr1..Nr8.
class BandSets
{
public:
    static constexpr int count = 8;
    using Sets = std::array<BandSet, count>;

    static Sets defaults();

    BandSets();

    // n in 1..8.
    const BandSet &set(int n) const { return m_sets.at(n - 1); }
    void setSet(int n, const BandSet &set) { m_sets.at(n - 1) = set; }
    const Sets &sets() const { return m_sets; }

    // Absent keys (or a missing file) take their default; a key present with
    // an empty value stays empty. Values are trimmed.
    void load(const QString &iniFile);
    // Writes all 24 keys; false when the file could not be written.
    bool save(const QString &iniFile) const;

private:
    Sets m_sets;
};
