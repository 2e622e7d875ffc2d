#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// Length-weighted class shares of stored section results, for the figures
// an authority publishes about a survey. Stations are whole metres, so every
// length is an exact integer and the parts of a set add up to its total.

// The values counted: the overall value, the six main parameters, the zones.
namespace StatistikGroesse {
constexpr int kGesamt = 0;
constexpr int kSohle = 7;
constexpr int kUfer = 8;
constexpr int kLand = 9;
constexpr int kAnzahl = 10;
// "Gesamt", "HP1 Laufentwicklung" … "HP6 Gewässerumfeld", "Sohle", "Ufer", "Land".
QString name(int groesse);
// "Gesamt", "HP1" … "HP6", "Sohle", "Ufer", "Land".
QString kuerzel(int groesse);
} // namespace StatistikGroesse

struct StatistikAbschnitt
{
    QString gewNr;
    int id = 0;
    int von = 0;
    int bis = 0;
    std::array<double, StatistikGroesse::kAnzahl> werte{}; // stored values, 0 without a result
};

// Metres and sections per class (index 0: without result) of one value.
struct KlassenVerteilung
{
    std::array<long long, 8> meter{};
    std::array<int, 8> abschnitte{};
    long double indexSumme = 0; // index × metres of the sections with a class
    long long indexMeter = 0;

    long long summeMeter() const;
    // Share of the length in %, 0 for an empty set.
    double anteil(int klasse) const;
    // Length-weighted mean index of the sections with a class; 0 without any.
    double mittlererIndex() const;
};

// A named set of stretches: per water number the station ranges, merged.
// A water number without ranges counts as a whole.
struct StatistikGruppe
{
    QString name;
    std::map<QString, std::vector<std::pair<int, int>>> bereiche;
};

// Metres of [lo, hi] that lie in the ranges (sorted, disjoint).
long long meterInBereichen(const std::vector<std::pair<int, int>> &bereiche, int lo, int hi);

struct StatistikZeile
{
    QString name;
    long long meter = 0; // the length of the group's sections inside its ranges
    int abschnitte = 0;
    std::array<KlassenVerteilung, StatistikGroesse::kAnzahl> groessen;
    QStringList veraltet; // sections whose stored results are stale, as "GEWNR Abschnitt ID (von-bis)"
};

// Adds a section's part inside the group to the row. False when no part of it lies inside.
bool abschnittZaehlen(StatistikZeile &zeile, const StatistikGruppe &gruppe, const StatistikAbschnitt &a);
// The same with the ranges of the section's water body already looked up.
bool abschnittZaehlen(StatistikZeile &zeile, const std::vector<std::pair<int, int>> &bereiche, const StatistikAbschnitt &a);

// A groups file read: "Gruppe;GEWNR;von;bis" per line, the stations optional.
struct GruppenDatei
{
    std::vector<StatistikGruppe> gruppen; // in the order of their first line
    QStringList hinweise;                 // overlapping rows of one group (counted once)
    QString fehler;                       // empty when read; then gruppen is empty

    // Reads the text (UTF-8, else Windows-1252). gewaesser: every water number
    // with its stations; a line naming another one, stations outside the water
    // body's, a missing column, another separator or an empty file is an error
    // naming the line.
    struct Gewaesser
    {
        std::optional<int> von;
        std::optional<int> bis;
    };
    static GruppenDatei lesen(const QByteArray &inhalt, const std::map<QString, Gewaesser> &gewaesser);
};

// UTF-8 when the bytes are valid UTF-8 (a byte order mark dropped), else Windows-1252.
QString textDekodieren(const QByteArray &inhalt);

// The comparison of two versions in metres of the later version's sections.
struct KlassenUebergang
{
    // meter[vorher][nachher], class 0 without a result.
    std::array<std::array<long long, 8>, 8> meter{};
    long long besser = 0;
    long long unveraendert = 0;
    long long schlechter = 0;
    long long nichtVergleichbar = 0; // matched, without a class on one side
    long long nurVorher = 0;         // earlier sections without a partner
    long long nurNachher = 0;        // later sections without a partner

    void zaehlen(int klasseVorher, int klasseNachher, long long m);
};

// Colour of a class in the figures: the class colours of the result panels,
// a light grey for "ohne Ergebnis" (the panels' white would not show on a chart).
struct RgbColor;
RgbColor statistikFarbe(int klasse);
// "Klasse 1" … "Klasse 7", "ohne Ergebnis" for 0.
QString statistikKlassenText(int klasse);
