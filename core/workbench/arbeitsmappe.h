#pragma once

#include <QString>
#include <functional>

class QWidget;

// Writes a workbook into the private temporary folder
// ("<vorsilbe>-XXXXXX.xlsx") with schreiben and opens it with its
// application; schreiben reports its own failures.
void ArbeitsmappeZeigen(QWidget *owner, const QString &vorsilbe, const std::function<bool(const QString &datei)> &schreiben);
