#include "core/session/usernames.h"

QString BenutzernameNormalisieren(const QString &name)
{
    static const QString breaks = QStringLiteral(" &,-./");
    QString result;
    result.reserve(name.size());
    bool capital = true;
    // Character by character, so that a letter never turns into two (ß stays ß).
    for (const QChar c : name) {
        result += capital ? c.toUpper() : c.toLower();
        capital = breaks.contains(c);
    }
    return result;
}
