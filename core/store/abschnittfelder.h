#pragma once

#include <QStringList>

// The fields of the section list (gskSelectGewPartsQuery), in its order. The
// list also carries the row version for the saves' check; that is no field
// of it, and no export writes it.
inline const QStringList &AbschnittListeFelder()
{
    static const QStringList felder{
        QStringLiteral("VONSTATION"), QStringLiteral("BISSTATION"), QStringLiteral("GEWNR"), QStringLiteral("GESAMT"),
        QStringLiteral("MITTELWERTLINKS"), QStringLiteral("MITTELWERTRECHTS"), QStringLiteral("SOHLEGESAMT"),
        QStringLiteral("UFERGESAMT"), QStringLiteral("LANDGESAMT"), QStringLiteral("LU_L"), QStringLiteral("LU_R"),
        QStringLiteral("UFERLINKS"), QStringLiteral("UFERRECHTS"), QStringLiteral("LAUFENTW"), QStringLiteral("LAENGSPROFIL"),
        QStringLiteral("SOHLENSTRUKTUR"), QStringLiteral("QUERPROFIL"), QStringLiteral("HP5"), QStringLiteral("HP5L"),
        QStringLiteral("HP5R"), QStringLiteral("HP6"), QStringLiteral("HP6L"), QStringLiteral("HP6R"), QStringLiteral("ID"),
        QStringLiteral("LAGELINKS"), QStringLiteral("LAGERECHTS"), QStringLiteral("NUTZUNG"), QStringLiteral("GROESSENKL"),
        QStringLiteral("GEWTYP"), QStringLiteral("DATUMERHBG"), QStringLiteral("TKBLATTNR"), QStringLiteral("RDL"),
        QStringLiteral("ERGAENZPOT"), QStringLiteral("POTENTIAL")};
    return felder;
}
