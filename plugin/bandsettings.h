#pragma once

#include <QList>

class GewStrukturState;

// The plug-in's lasting band settings: they change only when a band dialog is
// confirmed, and Init resets them (except the preset number).
class BandSettings
{
public:
    int bandWidth() const { return m_bandWidth; }
    int arrowLength() const { return m_arrowLength; }
    int presetNumber() const { return m_presetNumber; }
    int axisFlag() const { return m_axisFlag; }
    int bandCount() const { return int(m_bandCodes.size()); }
    const QList<int> &bandCodes() const { return m_bandCodes; }

    void resetForInit();
    // Takes over a confirmed dialog and returns its band count; an unconfirmed
    // one changes nothing and yields 0.
    int takeOver(const GewStrukturState &dialog);

    // Nr 1 band width, 2 arrow-head length, 3 preset number, 4 axis flag; any
    // other Nr reports the error and yields 0.
    int getDataDialogStruktur(int nr) const;

private:
    int m_bandWidth = 30;
    int m_arrowLength = 50;
    int m_presetNumber = 0;
    int m_axisFlag = 0;
    QList<int> m_bandCodes;
};
