#pragma once

#include <QList>
#include <QString>
#include <optional>

// One band of a section as the band data file gives it.
struct BandWert
{
    int position = 0; // lateral position; positive = left of the flow
    double wert = 0;
    QString label;
};

struct BandAbschnitt
{
    int vonStation = 0;
    int bisStation = 0;
    QList<BandWert> baender;
};

// Reads a band data file (Windows-1252, CRLF): the number of sections, then
// per section its stations and per band position, value and label. The band
// count follows from the line count. Nothing for a file that does not read or
// does not have that shape.
std::optional<QList<BandAbschnitt>> BandDateiLesen(const QString &fileName);
std::optional<QList<BandAbschnitt>> BandDateiLesen(const QByteArray &bytes);
