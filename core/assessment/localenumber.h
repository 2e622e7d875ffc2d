#pragma once

#include <QString>

// A number as printf's "%0.<decimals>f" writes it, with the decimal separator
// of the user's locale (QLocale()) and no group separators: 3.25 → "3,25" on a
// German system.
QString localeFixed(double value, int decimals);
