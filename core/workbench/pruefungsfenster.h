#pragma once

#include "core/pruefung/pruefung.h"

#include <QWidget>
#include <vector>

class TRAVODB_DataModule;
class QLabel;
class QPushButton;
class QTableWidget;

// The findings of an acceptance check as a list. A double-click on a finding
// asks the main window to show its section and the parameter's page.
class PruefungsFenster : public QWidget
{
    Q_OBJECT

public:
    // A section is named by its stations; its key is kept for the double-click.
    enum Spalte { SpGewaesser, SpVon, SpBis, SpParameter, SpArt, SpBefund, SpaltenAnzahl };

    explicit PruefungsFenster(QWidget *parent = nullptr);

    // Runs the check and shows its findings; database errors are reported
    // through the message service (false).
    bool pruefen(TRAVODB_DataModule &dm, const PruefOptionen &optionen);
    void setErgebnis(const PruefErgebnis &ergebnis, const QString &titel);
    const std::vector<Befund> &befunde() const { return m_befunde; }

    QTableWidget *tabelle() const { return m_tabelle; }
    QString zusammenfassung() const;

    // Writes the findings as a workbook; errors go to the message service.
    bool exportieren(const QString &datei);

Q_SIGNALS:
    // typId: the list of the finding, a main parameter's page as n × 100,
    // 0 for the section as a whole.
    void befundGewaehlt(const QString &gewNr, int abschnittId, int typId);

private:
    void exportierenUndOeffnen();

    QLabel *m_titel;
    QTableWidget *m_tabelle;
    QPushButton *m_export;
    std::vector<Befund> m_befunde;
    QString m_titelText;
};
