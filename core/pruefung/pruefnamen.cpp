#include "core/pruefung/pruefnamen.h"

namespace PruefNamen {

QString parameterName(int typId, const QString &kurzText)
{
    if (istZusatzliste(typId))
        return QStringLiteral("Liste %1 %2").arg(typId).arg(kurzText).trimmed();
    return QStringLiteral("%1.%2 %3").arg(typId / 100).arg((typId / 10) % 10).arg(kurzText).trimmed();
}

QString hauptparameterName(int n)
{
    static const char *const namen[] = {"", "Laufentwicklung", "Längsprofil", "Querprofil", "Sohlenstruktur",
                                        "Uferstruktur", "Gewässerumfeld"};
    if (n == 7)
        return QStringLiteral("Gesamtbewertung");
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
