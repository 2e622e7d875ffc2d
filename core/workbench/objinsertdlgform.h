#pragma once

#include "core/gis/fotostandort.h"

#include <QDialog>
#include <functional>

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
    // What the photo file named in the dialog proposes (date, station, direction).
    using Vorschlagen = std::function<FotoStandort::Vorschlag(const QString &datei)>;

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

    // In insert mode, naming an existing file fills in what its picture data
    // proposes and lists it in lblBilddaten; the user confirms with OK.
    // Another file first restores the values the dialog had before.
    void setVorschlagen(Vorschlagen vorschlagen);

    QLabel *HeaderBand = nullptr;
    QLineEdit *edtGewNr = nullptr;
    QLineEdit *edtStation = nullptr;
    QLabel *lblDateiname = nullptr;
    QLineEdit *edtDateiname = nullptr;
    QPushButton *btnDatei = nullptr;
    QDateEdit *dtpAufnahmedatum = nullptr;
    QLabel *lblBilddaten = nullptr;
    QButtonGroup *rgrpBlickrichtung = nullptr;
    QRadioButton *rbRichtung[5] = {};
    QPlainTextEdit *memoBemerkungen = nullptr;
    QPushButton *btnAbbrechen = nullptr;
    QPushButton *btnUebernehmen = nullptr;

    void done(int r) override;

private:
    void dateinameGeaendert();

    struct Werte
    {
        QDate datum;
        QString station;
        int richtung = 0;
    };

    int m_modus = Einfuegen;
    Vorschlagen m_vorschlagen;
    QString m_vorschlagDatei;
    // The values before the first proposal.
    std::optional<Werte> m_ohneVorschlag;
    int m_vonStation = 0;
    int m_bisStation = 0;
};
