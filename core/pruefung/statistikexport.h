#pragma once

#include "core/pruefung/statistik.h"

#include <QString>

// The class statistics as a workbook. Sheet "Statistik": the title (bold) in
// row 1, the column names in row 3, from row 4 one row per group and value
// (Gesamt, HP1 … HP6, Sohle, Ufer, Land), the whole set last. Sheet
// "Diagramme": the shares of the overall value per group with a stacked bar
// chart, the metres per class of the whole set with a column chart and the
// shares per value with a stacked bar chart, in the class colours; native
// charts over the cells, so they stay editable. Sheet "Vergleich" with a
// comparison: the change per row and the class transitions in km. False with
// fehler set when the file cannot be written.
bool StatistikArbeitsmappeSchreiben(const QString &datei, const QString &titel, const StatistikErgebnis &e,
                                    QString *fehler = nullptr);
