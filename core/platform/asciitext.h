#pragma once

#include <QByteArray>

// Names in profile files and version resources compare case-insensitively,
// the way the original platform did it: only the ASCII letters a to z fold.
inline char asciiGross(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

inline bool asciiGleich(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiGross(a.at(i)) != asciiGross(b.at(i)))
            return false;
    return true;
}
