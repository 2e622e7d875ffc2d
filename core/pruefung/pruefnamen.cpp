/*
 * Builds the German labels that the check, the comparison and their exports print for type numbers
 * and main-parameter numbers, and fixes the order of the six main parameters.
 */
#include "core/pruefung/pruefnamen.h"

#include <QLocale>

namespace PruefNamen {

// Type 510 becomes "5,10" followed by the short text. The German locale always gives the comma,
// and trimmed() drops the trailing space when kurzText is empty.
QString parameterName(int typId, const QString &kurzText)
{
    // As the title above the list's grid reads, whatever the locale of a
    // command-line run.
    return (QLocale(QLocale::German).toString(typId / 100.0, 'f', 2) + QLatin1Char(' ') + kurzText).trimmed();
}

QString hauptparameterName(int n)
{
    static const char *const namen[] = {"", "Laufentwicklung", "Längsprofil", "Querprofil", "Sohlenstruktur",
                                        "Uferstruktur", "Gewässerumfeld"};
    if (n == 7)
        return QStringLiteral("Gesamtbewertung");
    // Any number outside 1 to 7 gives an empty name.
    if (n < 1 || n > 6)
        return QString();
    return hauptparameterKuerzel(n) + QLatin1Char(' ') + QString::fromUtf8(namen[n]);
}

QString hauptparameterKuerzel(int n)
{
    return QStringLiteral("HP%1").arg(n);
}

const std::array<int, 6> &hauptparameterReihenfolge()
{
    static const std::array<int, 6> reihenfolge = {1, 2, 4, 3, 5, 6};
    return reihenfolge;
}

} // namespace PruefNamen
