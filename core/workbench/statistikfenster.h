#pragma once

#include "core/pruefung/statistik.h"

#include <QList>
#include <QPair>
#include <QWidget>

class TRAVODB_DataModule;
class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

// Class shares by length: the set (the shown water body, all, or the groups
// of a groups file) and the version are chosen at the top; a stacked bar per
// row and the class distribution of the whole set are drawn in the class
// colours beside the table. The run shows its progress and can be cancelled;
// the figures go to a workbook (with native charts) and the charts to PNG or SVG.
class StatistikFenster : public QWidget
{
    Q_OBJECT

public:
    enum class Umfang { Gewaesser, Alle, Gruppen };

    // versionen: the archive keys with their texts as the archive selector
    // lists them; the current data is added first.
    StatistikFenster(TRAVODB_DataModule &dm, const QString &gewNr, const QList<QPair<int, QString>> &versionen,
                     QWidget *parent = nullptr);

    void setUmfang(Umfang umfang);
    void setGruppenDatei(const QString &datei);
    void setVersion(int histKey);
    void setVergleich(int histKey); // a key not listed: no comparison
    void setAktualitaetPruefen(bool pruefen);

    // Runs with the choices made; false after an error (told through the
    // message service) or a cancel.
    bool berechnen();
    void abbrechen() { m_abgebrochen = true; }

    const std::optional<StatistikErgebnis> &ergebnis() const { return m_ergebnis; }
    QChart *anteilsDiagramm() const { return m_anteile; }
    QChart *verteilungsDiagramm() const { return m_verteilung; }
    QTableWidget *tabelle() const { return m_tabelle; }
    QProgressBar *fortschritt() const { return m_fortschritt; }

    bool arbeitsmappeSchreiben(const QString &datei);
    // Both charts, side by side, as PNG or SVG (by the file's suffix).
    bool diagrammeSpeichern(const QString &datei);

Q_SIGNALS:
    // During a run, after each water body (the tests cancel from here).
    void fortgeschritten(int erledigt, int gesamt);

private:
    void anzeigen();
    QString titel() const;
    void gruppenDateiWaehlen();
    void arbeitsmappeWaehlen();
    void diagrammeWaehlen();

    TRAVODB_DataModule &m_dm;
    QString m_gewNr;
    QComboBox *m_umfang;
    QLineEdit *m_gruppenDatei;
    QPushButton *m_gruppenWaehlen;
    QComboBox *m_version;
    QComboBox *m_vergleich;
    QCheckBox *m_aktualitaet;
    QPushButton *m_start;
    QPushButton *m_stopp;
    QProgressBar *m_fortschritt;
    QLabel *m_hinweis;
    QChart *m_anteile;
    QChart *m_verteilung;
    QChartView *m_anteileAnsicht;
    QChartView *m_verteilungAnsicht;
    QTableWidget *m_tabelle;
    QPushButton *m_xlsx;
    QPushButton *m_bilder;
    std::optional<StatistikErgebnis> m_ergebnis;
    QString m_titel;
    bool m_abgebrochen = false;
};
