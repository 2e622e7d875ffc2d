#pragma once

#include "core/store/spalten.h"

// The fields of the section list (gskSelectGewPartsQuery), in its order. The
// list also carries the row version for the saves' check; that is no field
// of it, and no export writes it.
inline const QStringList &AbschnittListeFelder()
{
    return Spalten::abschnittListeFelder();
}
