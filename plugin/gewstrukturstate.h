#pragma once

#include "core/band/bandpreset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// State and rules of the band dialog "Anlegen einer Gewässerstruktur",
// without widgets: TFGewStruktur shows it and forwards its events here.
class GewStrukturState
{
public:
    static constexpr int spinMinimum = 10;
    static constexpr int spinMaximum = 200;

    GewStrukturState();

    // Prepares a fresh run of the dialog: preset 1, both lists empty.
    void open();

    // Radio buttons 1..9 of "Art der Band-Erzeugung".
    void presetClick(int number);
    int selectedPreset() const { return m_selectedPreset; }

    const QStringList &list1() const { return m_list1; }
    const QStringList &list2() const { return m_list2; }
    // Selected entries; -1 for none. Out-of-range indices select nothing.
    int list1Index() const { return m_list1Index; }
    int list2Index() const { return m_list2Index; }
    void setList1Index(int index);
    void setList2Index(int index);
    // The lists and the four arrow buttons.
    bool listsEnabled() const { return m_listsEnabled; }
    QString lListe2Caption() const { return m_lListe2Caption; }

    void bnRechtsClick();
    void bnLinksClick();
    void bnObenClick();
    void bnUntenClick();
    void bnResetListeClick();
    // True when the dialog closes (confirmed); false keeps it open.
    bool bnOkClick();
    void bnAbruchClick();

    int spinBreite() const { return m_spinBreite; }
    int spinPfeilSpitze() const { return m_spinPfeilSpitze; }
    void setSpinBreite(int value);
    void setSpinPfeilSpitze(int value);

    BandPreview preview() const;

    // Results, meaningful once confirmed.
    bool confirmed() const { return m_confirmed; }
    int presetNumber() const { return m_presetNumber; }
    int resultCount() const { return m_resultCount; }
    int bandWidth() const { return m_bandWidth; }
    int arrowLength() const { return m_arrowLength; }
    std::uint8_t axisFlag() const { return m_axisFlag; }
    // The current choice of bands in drawing order (first = leftmost).
    const QList<int> &bandCodes() const { return m_bandCodes; }

private:
    void fillList1();
    void updateLListe2Caption();
    int codeOfName(const QString &name) const;

    bool m_confirmed = false;
    int m_presetNumber = 0;
    int m_resultCount = 0;
    int m_bandWidth = spinMinimum;
    int m_arrowLength = 30;
    std::uint8_t m_axisFlag = 0;
    QList<int> m_bandCodes;

    int m_selectedPreset = 1;
    QStringList m_list1;
    QStringList m_list2;
    int m_list1Index = -1;
    int m_list2Index = -1;
    bool m_listsEnabled = false;
    QString m_lListe2Caption;
    int m_spinBreite = spinMinimum;
    int m_spinPfeilSpitze = 30;
};
