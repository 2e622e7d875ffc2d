#pragma once

#include "core/pruefung/vergleich.h"

#include <QWidget>

class TRAVODB_DataModule;
class QLabel;
class QPushButton;
class QTableWidget;

// The comparison of two versions as a table: one row per section of the
// later version with its earlier partners, coloured by the change of the
// overall class (and each main parameter cell by its own change); the
// sections without a partner follow in grey.
class VergleichsFenster : public QWidget
{
    Q_OBJECT

public:
    enum Spalte { SpGewaesser, SpVorher, SpNachher, SpZuordnung, SpKlasseVorher, SpKlasseNachher, SpDifferenz, SpAenderung,
                  SpHpErste, SpaltenAnzahl = SpHpErste + 6 };

    explicit VergleichsFenster(QWidget *parent = nullptr);

    // Runs the comparison; database errors go to the message service (false).
    // The river network beside the database goes into the GeoPackage.
    bool vergleichen(TRAVODB_DataModule &dm, const QString &gewNr, int histKeyVorher, int histKeyNachher);
    void setErgebnis(const VergleichErgebnis &ergebnis, const QString &titel);
    const VergleichErgebnis &ergebnis() const { return m_ergebnis; }

    QTableWidget *tabelle() const { return m_tabelle; }
    QString zusammenfassung() const;
    bool exportieren(const QString &datei);
    // The shown comparison as the layer "vergleich" for QGIS, cut out of the
    // network beside the database when there is one; the outcome goes to the
    // message service.
    bool alsGeoPaketSchreiben(const QString &datei);

private:
    void exportierenUndOeffnen();
    void geoPaketWaehlen();

    QLabel *m_titel;
    QTableWidget *m_tabelle;
    QPushButton *m_export;
    QPushButton *m_geoPaket;
    VergleichErgebnis m_ergebnis;
    QString m_titelText;
    QString m_datenbank;
};
