#pragma once

#include "core/pruefung/lieferung.h"

#include <QDialog>
#include <memory>

class TRAVODB_DataModule;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "Lieferung einspielen …" for an administrator: choose a delivered package,
// see the acceptance check's findings and what the import would do with
// every row, import (water body by water body, cancellable between them)
// and keep the report as a workbook.
class EinspielFenster : public QDialog
{
    Q_OBJECT

public:
    enum Spalte { SpGewaesser, SpGegenstand, SpAktion, SpGrund, SpUnterschiede, SpaltenAnzahl };

    explicit EinspielFenster(TRAVODB_DataModule &amt, QWidget *parent = nullptr);
    ~EinspielFenster() override;

    void setPaket(const QString &datei);
    // Opens the package, checks it and shows the plan; errors go to the
    // message service (false).
    bool planen();
    // Asks, then imports the planned package and shows the report.
    bool einspielen();
    // Stops the import before the next water body.
    void abbrechen() { m_abbrechen = true; }
    bool speichern(const QString &datei);

    const LieferBericht &bericht() const { return m_bericht; }
    QTableWidget *posten() const { return m_posten; }
    QTableWidget *befunde() const { return m_befunde; }
    // "nur Konflikte und Änderungen" (on at start): hides the rows left unchanged.
    QCheckBox *nurAenderungen() const { return m_nurAenderungen; }
    QPushButton *einspielenKnopf() const { return m_einspielen; }
    bool darfEinspielen() const { return m_darf; }

private:
    void berichtZeigen();
    void filtern();
    void waehlen();
    void speichernFragen();

    TRAVODB_DataModule &m_amt;
    std::unique_ptr<TRAVODB_DataModule> m_paket;
    LieferBericht m_bericht;
    bool m_darf = false;
    bool m_abbrechen = false;
    bool m_laeuft = false;

    QLineEdit *m_datei;
    QCheckBox *m_sichern;
    QCheckBox *m_nurAenderungen;
    QSpinBox *m_archiv;
    QLabel *m_zusammenfassung;
    QTableWidget *m_befunde;
    QTableWidget *m_posten;
    QProgressBar *m_fortschritt;
    QPushButton *m_pruefen;
    QPushButton *m_einspielen;
    QPushButton *m_abbrechenKnopf;
    QPushButton *m_speichern;
};
