#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class AbschnittAuswertung;
class QWidget;

// What the report shows besides the evaluation: the header of the water body
// and section and the texts of the supplement sheet, as the main window holds
// them when the report is asked for.
struct BerichtDaten
{
    QString gewNr;
    QString gewName;
    int vonStation = 0;
    int bisStation = 0;
    QDate erhebungsdatum;             // invalid: the cell stays empty
    QString gewaessertyp;             // text of the chosen water-body type; may be empty
    int potential = 0;                // item index of the development potential (0 … 7)
    QStringList potentialNotizen;     // lines of the potential memo
    QStringList allgemeineNotizen;    // lines of the general supplement memo
};

// The lines of a memo as the report lists them: blank lines inside stay
// (they space the notes), a final line break opens no further line.
QStringList NotizZeilen(const QString &memo);

// Appends the report, one HTML line per entry. stilDatei: the style sheet
// taken over line by line when it exists (else the built-in style).
// Texts from the database or the user are HTML-escaped.
void HtmlBerichtAufbauen(QStringList &zeilen, const BerichtDaten &daten, const AbschnittAuswertung &auswertung,
                         const QString &stilDatei);

// The style sheet beside the core library ("ravostrgstyle.css").
QString HtmlBerichtStilDatei();

// Where the report goes, in the order tried: the program's directory, then
// the per-user data directory.
QStringList HtmlBerichtVerzeichnisse();

// Writes the lines as "strgweb.htm" (Windows-1252, CRLF) into the first of
// verzeichnisse that takes it. Returns the file's path, or an empty string
// with fehler holding a message that names every place tried.
QString HtmlBerichtSpeichern(const QStringList &zeilen, const QStringList &verzeichnisse, QString *fehler = nullptr);

// "HTML anzeigen": evaluates the section once more, builds, saves and opens
// the report. A failed save is shown as an error and nothing is opened;
// opening failures show the messages of DateiOeffnen. True when opened.
bool HtmlBerichtZeigen(const BerichtDaten &daten, AbschnittAuswertung &auswertung, QWidget *owner = nullptr);
