#pragma once

#include "core/assessment/gsk_records.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class Database;

// Fixture rivers of the check and the comparison, written straight into a
// real database (sample catalogue) with their results computed by the
// program's evaluation.
namespace PruefDaten {

// Entries of a section: complete (one entry in every single parameter but
// 6.3, 100 % on both banks of the percentage lists) at a quality level, the
// option nearest the level taken in every list.
std::vector<typGsgkSulgZeile> vollstaendig(const std::vector<typGsgkTypKatalog> &kataloge, int niveau);

// Removes the entries of one type; sets the values of the first entry of a type.
void ohne(std::vector<typGsgkSulgZeile> &werte, int typId);
typGsgkSulgZeile &erster(std::vector<typGsgkSulgZeile> &werte, int typId);

class Schreiber
{
public:
    explicit Schreiber(Database &db);
    const std::vector<typGsgkTypKatalog> &kataloge() const { return m_kataloge; }

    void gewaesser(const QString &nr, int von, int bis);
    // Writes the section with its values and its freshly computed results;
    // returns its key.
    int abschnitt(const QString &nr, int von, int bis, const std::vector<typGsgkSulgZeile> &werte,
                  std::optional<int> histKey = std::nullopt, std::optional<QDate> datum = QDate(2024, 5, 14));
    void foto(const QString &nr, int station);
    // Moves the stored overall value away from what the entries give.
    void gesamtVerstellen(int abschnittId, double um);
    // Overall class of the stored results of a section.
    int klasse(int abschnittId);

private:
    Database &m_db;
    std::vector<typGsgkTypKatalog> m_kataloge;
};

// Rivers of the check: "MAENGEL" (0 … 1000) with one finding of every kind,
// "SAUBER" (0 … 300) with none. Keys of MAENGEL's sections by letter.
struct Pruefgewaesser
{
    int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0, i = 0, j = 0, k = 0, l = 0;
};
Pruefgewaesser pruefgewaesserSchreiben(Schreiber &s);

// River "VERGLEICH": current data against archive 2030.
struct Vergleichsgewaesser
{
    int a1 = 0, a2 = 0, a3 = 0, a4 = 0, a5 = 0, a6 = 0; // current
    int b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0; // archive 2030
};
constexpr int kVergleichsArchiv = 2030;
Vergleichsgewaesser vergleichsgewaesserSchreiben(Schreiber &s);

// Rivers with stored results written straight (no single values): "STAT"
// (0 … 1000) with sections 0-200, 200-450, 450-700 (no result), 700-1000 of
// overall classes 1, 3, –, 7; "STAT2" (0 … 500) with 0-300 of class 2 and
// 300-500 of class 5; archive 2040 of STAT with 0-450 of class 2, 450-700 of
// class 4 and 1000-1200 of class 3.
constexpr int kStatistikArchiv = 2040;
void statistikgewaesserSchreiben(Database &db);

} // namespace PruefDaten
