/*
 * Holds the band dialog's choices without any widgets. presetClick either loads a fixed preset's
 * codes and disables the lists, or, for the user-defined preset, fills list 1 with every name in
 * that preset's code range and empties list 2. The arrow methods move names between and within the
 * lists and keep both indices in range or at -1. bnOkClick turns list 2 back into codes by name
 * and fixes the results, while bnAbruchClick marks the run cancelled. open resets everything
 * before each run.
 */
#include "plugin/gewstrukturstate.h"

#include "core/band/bandcodes.h"
#include "plugin/pluginservices.h"

#include <algorithm>

GewStrukturState::GewStrukturState()
    : m_lListe2Caption(QStringLiteral("Zeichnende Bänder"))
{
}

void GewStrukturState::open()
{
    m_presetNumber = 0;
    m_bandCodes.clear();
    presetClick(1);
}

void GewStrukturState::presetClick(int number)
{
    const BandPreset &preset = BandPreset::preset(number);
    m_selectedPreset = preset.number;
    // Fixed presets leave both lists as they are and only disable them; their codes and axis flag
    // take effect at once.
    if (!preset.isUserDefined()) {
        m_listsEnabled = false;
        m_bandCodes = preset.codes;
        m_axisFlag = preset.axisFlag;
        return;
    }
    // Choosing the user-defined preset always starts over, even when it was already selected.
    m_list2.clear();
    m_list2Index = -1;
    fillList1();
    m_listsEnabled = true;
}

void GewStrukturState::fillList1()
{
    const BandPreset &preset = BandPreset::preset(m_selectedPreset);
    m_list1.clear();
    // One name per code in the inclusive range, in code order, so codes 3..5 give three entries.
    for (int code = preset.firstUserCode(); code <= preset.lastUserCode(); ++code)
        m_list1.append(BandCodes::dialogName(code));
    m_list1Index = -1;
}

void GewStrukturState::setList1Index(int index)
{
    // Any value outside 0..size-1, including Qt's -1 for no current row, is stored as -1.
    m_list1Index = index >= 0 && index < m_list1.size() ? index : -1;
}

void GewStrukturState::setList2Index(int index)
{
    m_list2Index = index >= 0 && index < m_list2.size() ? index : -1;
}

void GewStrukturState::updateLListe2Caption()
{
    m_lListe2Caption = QStringLiteral("Zeichnende Bänder (") + QString::number(m_list2.size()) + QLatin1Char(')');
}

void GewStrukturState::bnRechtsClick()
{
    if (m_list1Index < 0)
        return;
    // Once list 2 holds BandCodes::maxBands entries, the move is refused with a message and both
    // lists stay unchanged.
    if (m_list2.size() >= BandCodes::maxBands) {
        ErrorBox(QStringLiteral("Hinweis"), QStringLiteral("Es dürfen maximal ") + QString::number(BandCodes::maxBands)
                                                 + QStringLiteral(" Bänder eingetragen werden"));
        return;
    }
    const int index = m_list1Index;
    m_list2.append(m_list1.takeAt(index));
    updateLListe2Caption();
    // Reapplying the old index selects the entry that slid into its place. With 3 entries and
    // index 2, the size drops to 2, so index 2 becomes -1.
    setList1Index(index);
}

void GewStrukturState::bnLinksClick()
{
    if (m_list2Index < 0)
        return;
    const int index = m_list2Index;
    const QString entry = m_list2.takeAt(index);
    updateLListe2Caption();
    // A returned name is appended to the end of list 1, not put back at its code position.
    m_list1.append(entry);
    setList2Index(index);
}

void GewStrukturState::bnObenClick()
{
    // The <= 0 test rejects both the top entry and no selection. The index follows the moved
    // entry, so repeated clicks keep moving it up.
    if (m_list2Index <= 0)
        return;
    m_list2.move(m_list2Index, m_list2Index - 1);
    --m_list2Index;
}

void GewStrukturState::bnUntenClick()
{
    // The last entry cannot move down. For an empty list size-1 is -1, so every index is rejected.
    if (m_list2Index < 0 || m_list2Index >= m_list2.size() - 1)
        return;
    m_list2.move(m_list2Index, m_list2Index + 1);
    ++m_list2Index;
}

void GewStrukturState::bnResetListeClick()
{
    if (!BandPreset::preset(m_selectedPreset).isUserDefined())
        return;
    fillList1();
    m_list2.clear();
    m_list2Index = -1;
}

void GewStrukturState::setSpinBreite(int value)
{
    m_spinBreite = std::clamp(value, spinMinimum, spinMaximum);
}

void GewStrukturState::setSpinPfeilSpitze(int value)
{
    m_spinPfeilSpitze = std::clamp(value, spinMinimum, spinMaximum);
}

int GewStrukturState::codeOfName(const QString &name) const
{
    const BandPreset &preset = BandPreset::preset(m_selectedPreset);
    for (int code = preset.firstUserCode(); code <= preset.lastUserCode(); ++code)
        if (BandCodes::dialogName(code) == name)
            return code;
    // Returns 0 when no code in the preset's range has this dialog name.
    return 0;
}

bool GewStrukturState::bnOkClick()
{
    m_bandWidth = m_spinBreite;
    m_arrowLength = m_spinPfeilSpitze;
    m_presetNumber = m_selectedPreset;
    if (BandPreset::preset(m_selectedPreset).isUserDefined()) {
        m_bandCodes.clear();
        if (m_list2.isEmpty()) {
            WarnBox(QStringLiteral("Hinweis"), QStringLiteral("Bitte mindestens ein Band eintragen"));
            return false;
        }
        for (const QString &entry : std::as_const(m_list2)) {
            const int code = codeOfName(entry);
            // Names without a code in the range are skipped, so the result can hold fewer codes
            // than list 2 has entries.
            if (code != 0)
                m_bandCodes.append(code);
        }
    }
    // For fixed presets this counts the codes that presetClick loaded.
    m_resultCount = int(m_bandCodes.size());
    m_confirmed = true;
    return true;
}

void GewStrukturState::bnAbruchClick()
{
    m_resultCount = 0;
    m_confirmed = false;
}

BandPreview GewStrukturState::preview() const
{
    const BandPreset &preset = BandPreset::preset(m_selectedPreset);
    // The user-defined preview is rebuilt from list 2 on every call, so it follows each move.
    if (preset.isUserDefined())
        return BandPreset::userPreview(m_list2);
    return preset.preview;
}
