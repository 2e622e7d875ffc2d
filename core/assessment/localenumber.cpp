/*
 * Formats with a fixed number of decimals through printf-style formatting, then swaps the first
 * point for the locale's decimal separator.
 */
#include "core/assessment/localenumber.h"

#include <QLocale>

QString localeFixed(double value, int decimals)
{
    QString text = QString::asprintf("%.*f", decimals, value);
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String(".")) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            text.replace(dot, 1, point);
    }
    return text;
}
