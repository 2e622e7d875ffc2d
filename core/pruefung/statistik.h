#pragma once

#include "core/assessment/klassenstatistik.h"
#include "core/store/ergebnis.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class TRAVODB_DataModule;

// Class statistics of a set of sections: per water body or per group of
// stretches, the metres and shares of the classes of the stored results,
// and optionally the change against another version, matched as the
// comparison matches sections. Stored results are what was accepted, so
// they are counted as they are; a fresh evaluation only names the sections
// whose stored results are stale.
struct StatistikOptionen
{
    QStringList gewNrs;                              // empty: every water body
    int histKey = -1;                                // the version counted (negative: current data)
    std::optional<std::vector<StatistikGruppe>> gruppen; // rows per group instead of per water body
    std::optional<int> vergleichKey;                 // the earlier version of the comparison
    bool aktualitaet = true;                         // name sections with stale stored results
};

struct StatistikErgebnis
{
    int histKey = -1;
    std::optional<int> vergleichKey;
    bool nachGruppen = false;
    std::vector<StatistikZeile> zeilen; // per group or water body, in order
    StatistikZeile summe;               // the whole set (every section in some group)
    // With a comparison: per row and for the whole set.
    std::vector<KlassenUebergang> uebergaenge;
    KlassenUebergang uebergangSumme;
    bool aktualitaetGeprueft = false;
    int veraltet = 0; // sections of the set with stale stored results
};

class Statistik
{
public:
    // Called per water body; false cancels.
    using Fortschritt = std::function<bool(int erledigt, int gesamt)>;

    explicit Statistik(TRAVODB_DataModule &dm) : m_dm(dm) {}

    // Empty when cancelled.
    Ergebnis<std::optional<StatistikErgebnis>> berechnen(const StatistikOptionen &optionen,
                                                         const Fortschritt &fortschritt = {});

private:
    TRAVODB_DataModule &m_dm;
};

// "1.234,567" style kilometres with three decimals of the metres given.
QString kmText(long long meter);

// The figures as a German text table, one line an element.
QStringList statistikText(const StatistikErgebnis &e, const QString &titel);
// Semicolon-separated table (UTF-8): one line per row and value.
QByteArray statistikCsv(const StatistikErgebnis &e);
