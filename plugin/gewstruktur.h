#pragma once

#include "plugin/gewstrukturstate.h"

#include <QDialog>
#include <array>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

// Band dialog "Anlegen einer Gewässerstruktur": which values are drawn as
// bands, in which order across the river, band width and arrow-head length.
// The rules live in GewStrukturState; the dialog shows it and forwards events.
class TFGewStruktur : public QDialog
{
    Q_OBJECT

public:
    static constexpr int helpContext = 12000;

    explicit TFGewStruktur(QWidget *parent = nullptr);

    // Prepares a fresh run (preset 1, empty lists); call before exec().
    void oeffnen();

    const GewStrukturState &state() const { return m_state; }

    // The components, named as the form names them.
    QGroupBox *GroupBox1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QLabel *Image1 = nullptr;
    std::array<QRadioButton *, BandPreset::count> presetButtons{};
    QListWidget *List1 = nullptr;
    QListWidget *List2 = nullptr;
    QLabel *LListe1 = nullptr;
    QLabel *LListe2 = nullptr;
    QToolButton *BnRechts = nullptr;
    QToolButton *BnLinks = nullptr;
    QToolButton *BnOben = nullptr;
    QToolButton *BnUnten = nullptr;
    QPushButton *BnResetListe = nullptr;
    QSpinBox *SpinBreite = nullptr;
    QSpinBox *SpinPfeilSpitze = nullptr;
    QPushButton *BnOk = nullptr;
    QPushButton *BnAbruch = nullptr;
    QPushButton *BnHilfe = nullptr;

    static constexpr int previewWidth = 306;
    static constexpr int previewHeight = 207;

public Q_SLOTS:
    void presetClick(int number);
    void BnRechtsClick();
    void BnLinksClick();
    void BnObenClick();
    void BnUntenClick();
    void BnResetListeClick();
    void BnOkClick();
    void BnAbruchClick();
    void BnHilfeClick();

protected:
    void reject() override;

private:
    void buildLayout();
    void showState();
    void drawPreview();

    GewStrukturState m_state;
    bool m_showing = false;
};
