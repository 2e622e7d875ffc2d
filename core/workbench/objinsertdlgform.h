#pragma once

#include <QDialog>

class QButtonGroup;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "Objektverwaltung": the data of one photo or object entry, for a new entry
// (with the file to store) or for an existing one (file fixed).
class TObjInsertDlgForm : public QDialog
{
    Q_OBJECT

public:
    enum Modus { Einfuegen = 0, Bearbeiten = 1 };

    explicit TObjInsertDlgForm(QWidget *parent = nullptr);

    // Sets the header, the enabled state of the file controls and the range
    // a typed station must lie in.
    void setModus(int modus, int vonStation, int bisStation);
    int modus() const { return m_modus; }

    // Checked direction 0..4 (0 when none is checked).
    int richtung() const;
    void setRichtung(int richtung);
    int station() const;

    // A typed station: blanks and thousands separators removed, 0 when the
    // rest is not a whole number.
    static int StationLesen(const QString &text);

    void StationVerlassen();
    void DateiWaehlen();

    QLabel *HeaderBand = nullptr;
    QLineEdit *edtGewNr = nullptr;
    QLineEdit *edtStation = nullptr;
    QLabel *lblDateiname = nullptr;
    QLineEdit *edtDateiname = nullptr;
    QPushButton *btnDatei = nullptr;
    QDateEdit *dtpAufnahmedatum = nullptr;
    QButtonGroup *rgrpBlickrichtung = nullptr;
    QRadioButton *rbRichtung[5] = {};
    QPlainTextEdit *memoBemerkungen = nullptr;
    QPushButton *btnAbbrechen = nullptr;
    QPushButton *btnUebernehmen = nullptr;

    void done(int r) override;

private:
    int m_modus = Einfuegen;
    int m_vonStation = 0;
    int m_bisStation = 0;
};
