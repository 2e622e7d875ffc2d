/*
 * Parses the band data file described in the header. The file overload reads all the bytes and
 * passes them to the byte overload. That overload checks the CRLF line shape and the line count
 * before converting anything, and any failure part way through returns nullopt, never a partial
 * list.
 */
#include "tools/bandmap/bandfile.h"

#include "core/platform/cp1252.h"

#include <QFile>

std::optional<QList<BandAbschnitt>> BandDateiLesen(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return BandDateiLesen(file.readAll());
}

std::optional<QList<BandAbschnitt>> BandDateiLesen(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    // The text must end in a newline: only then is the last piece of the split empty. For example,
    // "2\r\n" splits into "2\r" and an empty piece.
    if (lines.isEmpty() || !lines.takeLast().isEmpty())
        return std::nullopt;
    for (QByteArray &line : lines) {
        if (!line.endsWith('\r'))
            return std::nullopt;
        line.chop(1);
    }
    bool ok = false;
    const int sections = lines.value(0).toInt(&ok);
    if (!ok || sections <= 0)
        return std::nullopt;
    // 1 + S * (2 + 3n) lines.
    const qsizetype perSection = (lines.size() - 1) / sections;
    if ((lines.size() - 1) % sections != 0 || perSection < 5 || (perSection - 2) % 3 != 0)
        return std::nullopt;
    const qsizetype bands = (perSection - 2) / 3;

    QList<BandAbschnitt> result;
    qsizetype line = 1;
    for (int s = 0; s < sections; ++s) {
        BandAbschnitt abschnitt;
        bool okVon = false;
        bool okBis = false;
        abschnitt.vonStation = lines[line++].toInt(&okVon);
        abschnitt.bisStation = lines[line++].toInt(&okBis);
        if (!okVon || !okBis)
            return std::nullopt;
        for (qsizetype b = 0; b < bands; ++b) {
            BandWert band;
            bool okPosition = false;
            bool okWert = false;
            band.position = lines[line++].toInt(&okPosition);
            // Only the value is trimmed; the label keeps its spacing and is converted from
            // Windows-1252.
            band.wert = lines[line++].trimmed().toDouble(&okWert);
            band.label = Cp1252::toUnicode(lines[line++]);
            if (!okPosition || !okWert)
                return std::nullopt;
            abschnitt.baender << band;
        }
        result << abschnitt;
    }
    return result;
}
