#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// Small JPEG photos with EXIF tags, written for tests: Qt encodes the picture,
// exiv2 adds the tags.
namespace ExifFixture {

struct Tags
{
    // Exif.Photo.DateTimeOriginal, e.g. "2023:08:15 10:30:00"; empty: none.
    QString aufnahme;
    // Written as degrees/minutes/seconds with their N/S and E/W letters.
    std::optional<double> breite;
    std::optional<double> laenge;
    // GPSImgDirection with its reference letter.
    std::optional<double> richtung;
    QString richtungRef = QStringLiteral("T");
    // Exif.Image.Orientation; 0: none.
    int orientierung = 0;
    // Further tags as exiv2 reads them from text ("50/1 7/1 0/0", "V", …);
    // they replace what the fields above wrote.
    QList<QPair<QString, QString>> roh;
};

// 40 x 20 pixels: left half red, right half blue.
QImage bild();
// Writes the picture as JPEG with the tags to pfad (replacing it); returns pfad.
QString schreiben(const QString &pfad, const Tags &tags, const QImage &motiv = bild());

}
