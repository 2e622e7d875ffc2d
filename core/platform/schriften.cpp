#include "core/platform/schriften.h"

#include <QFont>
#include <QStringList>

void SchriftenEinrichten()
{
    static const bool eingerichtet = [] {
        // Arial's metric twin first; fontconfig's own alias does the same where it exists.
        const QStringList arial{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
        QFont::insertSubstitutions(QStringLiteral("Arial"), arial);
        // MS Sans Serif is narrower than the usual sans fallback (DejaVu Sans).
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), arial);
        return true;
    }();
    (void)eingerichtet;
}
