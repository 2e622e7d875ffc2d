#pragma once

#include <QString>

// The user name as the rights table keys it: lower case, with a capital at
// the start and after a blank, "&", ",", "-", "." or "/".
QString BenutzernameNormalisieren(const QString &name);
