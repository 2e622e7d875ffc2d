#pragma once

#include "core/band/bandsection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

// Writes the band data file the GIS host draws from: Windows-1252, CRLF, the
// number of sections, then per section its stations and per band the lateral
// position (BandCodes::lateralPositions), the value and the label.
class BandFileWriter
{
public:
    explicit BandFileWriter(QList<int> bandCodes);

    QByteArray bytes(const std::vector<BandSection> &sections) const;
    // Replaces the file; false when it cannot be created or written.
    bool write(const QString &fileName, const std::vector<BandSection> &sections) const;

    // Three blanks, then the value with three decimals and a point,
    // right-aligned in at least seven characters, whatever the locale.
    static QString formatValue(double value);

private:
    QList<int> m_bandCodes;
};
