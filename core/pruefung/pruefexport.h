#pragma once

#include "core/pruefung/pruefung.h"
#include "core/pruefung/vergleich.h"

#include <QString>
#include <vector>

// Workbooks of the check and the comparison. False with fehler set when the
// file cannot be written.

// Sheet "Befunde": the title (bold) in row 1, the column names in row 3,
// one finding a row from row 4.
bool BefundeArbeitsmappeSchreiben(const QString &datei, const QString &titel, const std::vector<Befund> &befunde,
                                  QString *fehler = nullptr);

// Sheet "Vergleich": title, the counts in row 2, column names in row 4, one
// matched section a row from row 5; index values in their class colours, the
// difference and the change in the shade of the change. Sheet "nicht
// zugeordnet": the sections without a partner.
bool VergleichArbeitsmappeSchreiben(const QString &datei, const QString &titel, const VergleichErgebnis &vergleich,
                                    QString *fehler = nullptr);
