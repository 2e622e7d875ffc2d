/*
 * Holds the band settings that last between host calls. resetForInit() restores the start values.
 * takeOver() copies the values of a confirmed dialog. getDataDialogStruktur() gives the host one
 * value at a time, chosen by number.
 */
#include "plugin/bandsettings.h"

#include "core/band/bandcodes.h"
#include "plugin/gewstrukturstate.h"
#include "plugin/pluginservices.h"

void BandSettings::resetForInit()
{
    m_bandWidth = 30;
    m_arrowLength = 50;
    m_axisFlag = 0;
    m_bandCodes.clear();
}

int BandSettings::takeOver(const GewStrukturState &dialog)
{
    if (!dialog.confirmed())
        return 0;
    m_bandWidth = dialog.bandWidth();
    m_arrowLength = dialog.arrowLength();
    m_presetNumber = dialog.presetNumber();
    // Any nonzero flag from the dialog is stored as 1; for example, 5 becomes 1.
    m_axisFlag = dialog.axisFlag() != 0 ? 1 : 0;
    // Keeps at most the first maxBands codes, so the returned band count never exceeds maxBands. A
    // shorter list is kept whole.
    m_bandCodes = dialog.bandCodes().mid(0, BandCodes::maxBands);
    return bandCount();
}

int BandSettings::getDataDialogStruktur(int nr) const
{
    switch (nr) {
    case 1: return m_bandWidth;
    case 2: return m_arrowLength;
    case 3: return m_presetNumber;
    case 4: return m_axisFlag;
    default: break;
    }
    ErrorBox(QStringLiteral("Fehler"),
             QStringLiteral("Fehler im Index, Methode getDataDialogStruktur\r\nNr: ") + QString::number(nr));
    return 0;
}
