#pragma once

#include <QString>
#include <array>

// Names of parameters as the check, the comparison and their exports print them.
namespace PruefNamen {

// The supplementary lists (type numbers ending in 1) take part in no rule.
inline bool istZusatzliste(int typId) { return typId % 10 == 1; }

// "5,10 Ufer- u. Böschungsbewuchs", as the list's title reads.
QString parameterName(int typId, const QString &kurzText);

// "HP5 Uferstruktur"; 7 is "Gesamtbewertung".
QString hauptparameterName(int n);
// "HP5".
QString hauptparameterKuerzel(int n);

// The order in which the user interface lists the six main parameters.
const std::array<int, 6> &hauptparameterReihenfolge();

} // namespace PruefNamen
