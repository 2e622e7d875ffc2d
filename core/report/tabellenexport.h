#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

class Tabelle;
class QWidget;

// Excel's default colour palette: red, green, blue of colour index 1 … 56
// as 0xRRGGBB; -1 for any other index.
int ExcelPaletteFarbe(int colorIndex);

// The text of a field value as the exports write it: numbers with the
// locale's decimal separator, dates as DD.MM.YYYY, NULL as empty text.
QString FeldText(const QVariant &wert);

// Writes the overview of a water body as a workbook: the title (bold) in row
// 1, the field names (bold) in row 3 and from row 4 one row per overview row.
// Floating-point fields get the palette colour of their class and the number
// format "#,##0.00" (German display "#.##0,00"), all other fields are text
// ("@"). Walks the set from its first row and leaves it on its first row.
// False with fehler set when the file cannot be written.
bool UebersichtArbeitsmappeSchreiben(const QString &datei, const QString &titel, Tabelle &uebersicht,
                                     QString *fehler = nullptr);

// Writes every row of a set to a delimited text file (Windows-1252, CRLF):
// a header line of field names, then one line per row, each field cut to 255
// characters with line breaks removed, text fields in double quotes. Walks
// the set, which ends on its last row. Write errors are shown as an error
// box. With oeffnen the file is then opened with DateiOeffnen. felder, when
// given, are the fields written, in their order (a field the set lacks is
// left out); otherwise every field of the set.
bool QueryAlsTextSpeichern(Tabelle &query, const QString &datei, QChar trenner, bool oeffnen, QWidget *owner = nullptr,
                           const QStringList &felder = {});

// "nach Excel exportieren" of the overview: writes the workbook into the
// private temporary directory and opens it with its application. When the
// workbook cannot be written or no application takes ".xlsx", the section
// list goes to "queryexport.csv" (tab-separated, the section list's own
// fields) in the same directory and that file is opened instead. The overview is frozen during the run.
// True when a file was opened.
bool UebersichtNachExcel(const QString &gewNr, const QString &gewName, Tabelle &uebersicht, Tabelle &abschnitte,
                         QWidget *owner = nullptr);
