/*
 * Turns a list of band sections into the text of the band data file and writes it to disk. bytes()
 * builds the whole file as one QString with CRLF line ends and one value per line, and converts it
 * to Windows-1252 only at the end. write() truncates the target and writes those bytes. Numbers go
 * through formatValue, so the output does not depend on the locale.
 */
#include "plugin/bandfilewriter.h"

#include "core/platform/cp1252.h"

#include <QFile>

BandFileWriter::BandFileWriter(QList<int> bandCodes)
    : m_bandCodes(std::move(bandCodes))
{
}

// Example: 2.5 becomes "2.500", is padded to "  2.500", and gets three blanks in front: "
// 2.500". A longer value such as 1234.5 is not cut; it stays "1234.500" after the blanks.
QString BandFileWriter::formatValue(double value)
{
    // QString::number ignores the locale, unlike printf after setlocale().
    return QStringLiteral("   ") + QString::number(value, 'f', 3).rightJustified(7, QLatin1Char(' '));
}

QByteArray BandFileWriter::bytes(const std::vector<BandSection> &sections) const
{
    const QString crlf = QStringLiteral("\r\n");
    // Looked up by the same index i as m_bandCodes, so band i takes positions[i].
    const QList<int> positions = BandCodes::lateralPositions(int(m_bandCodes.size()));
    QString text = QString::number(sections.size()) + crlf;
    for (const BandSection &section : sections) {
        text += QString::number(section.vonStation) + crlf;
        text += QString::number(section.bisStation) + crlf;
        for (int i = 0; i < m_bandCodes.size(); ++i) {
            const int code = m_bandCodes[i];
            // A code outside 0..valueSlots-1 writes 0.0 instead of reading werte. Its position and
            // label lines are still written.
            const double value = code >= 0 && code < BandCodes::valueSlots ? section.werte[code] : 0.0;
            text += QString::number(positions[i]) + crlf;
            text += formatValue(value) + crlf;
            text += BandCodes::fileLabel(code) + crlf;
        }
    }
    return Cp1252::fromUnicode(text);
}

bool BandFileWriter::write(const QString &fileName, const std::vector<BandSection> &sections) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = bytes(sections);
    // A short write counts as failure. The error check after close() also catches a failure when
    // the buffer is flushed on close.
    const bool written = file.write(data) == data.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}
