#pragma once

#include "core/assessment/gsk_records.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class clAbschnWertFooList;

namespace katalogfixture {

struct Option
{
    QString beschreibung;
    int vorgabe = 0;
};

// A type with its options, IDs from 1 and UNIQUEID = type × 100 + ID.
typGsgkTypKatalog katalog(int typId, int anz, int art, int lmr, int math, const std::vector<Option> &optionen,
                          const QString &kurzText = QStringLiteral("Testliste"), int abw = 0);

using Wert = std::optional<int>;
typGsgkSulgGelesen gespeichert(int gewPartId, int typId, int templateId, Wert l, Wert m, Wert r, Wert keineDaten);

// The sample catalogue (gskglobalid.csv, gsktemplate.csv in dir): one entry
// per type, options ordered by ID, GESPERRT rows kept (the list drops them).
std::vector<typGsgkTypKatalog> beispielKatalog(const QString &dir);

// The list's values row by row, "L/M/R" with "-" for empty, rows joined by
// blanks: "-/3/- -/-/-".
QString werteText(const clAbschnWertFooList &liste);

} // namespace katalogfixture
