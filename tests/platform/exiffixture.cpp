/*
 * Writes test JPEGs in two passes: Qt saves the picture as JPEG at quality 95, then exiv2 reopens
 * the file, builds a new EXIF set from the tags and writes it back. A helper turns each coordinate
 * into degree, minute and second rationals, and the sign becomes the reference letter. Raw tags
 * are applied last, so they overwrite anything the typed fields set under the same key.
 */
#include "tests/platform/exiffixture.h"

#include <QPainter>
#include <cmath>
#include <stdexcept>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {
// The sign is dropped because the N/S or E/W letter carries it. For example, 50.5 gives 50, 30 and
// 0 and becomes "50/1 30/1 0/10000". And 33.875 gives 33, then 52.5 truncated to 52 minutes, then
// 30 seconds, so it becomes "33/1 52/1 300000/10000".
std::string gradText(double wert)
{
    wert = std::abs(wert);
    const int grad = int(wert);
    const int minuten = int((wert - grad) * 60);
    const double sekunden = (wert - grad - minuten / 60.0) * 3600;
    return std::to_string(grad) + "/1 " + std::to_string(minuten) + "/1 "
           + std::to_string(std::llround(sekunden * 10000)) + "/10000";
}
}

QImage ExifFixture::bild()
{
    QImage b(40, 20, QImage::Format_RGB32);
    QPainter p(&b);
    p.fillRect(0, 0, 20, 20, Qt::red);
    p.fillRect(20, 0, 20, 20, Qt::blue);
    return b;
}

QString ExifFixture::schreiben(const QString &pfad, const Tags &tags, const QImage &motiv)
{
    if (!motiv.save(pfad, "JPEG", 95))
        throw std::runtime_error("fixture JPEG not written");
    // The metadata is read before a fresh ExifData replaces it, so only the tags set below end up
    // in the file.
    Exiv2::Image::AutoPtr datei = Exiv2::ImageFactory::open(pfad.toStdString());
    datei->readMetadata();
    Exiv2::ExifData exif;
    if (!tags.aufnahme.isEmpty())
        exif["Exif.Photo.DateTimeOriginal"] = tags.aufnahme.toStdString();
    if (tags.breite) {
        // A value of zero counts as north here, and likewise as east for the longitude.
        exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string(*tags.breite < 0 ? "S" : "N");
        exif["Exif.GPSInfo.GPSLatitude"] = gradText(*tags.breite);
    }
    if (tags.laenge) {
        exif["Exif.GPSInfo.GPSLongitudeRef"] = std::string(*tags.laenge < 0 ? "W" : "E");
        exif["Exif.GPSInfo.GPSLongitude"] = gradText(*tags.laenge);
    }
    if (tags.richtung) {
        exif["Exif.GPSInfo.GPSImgDirectionRef"] = tags.richtungRef.toStdString();
        // The direction is kept to hundredths, so 87.5 is written as "8750/100".
        exif["Exif.GPSInfo.GPSImgDirection"] = std::to_string(std::llround(*tags.richtung * 100)) + "/100";
    }
    if (tags.orientierung)
        exif["Exif.Image.Orientation"] = uint16_t(tags.orientierung);
    // These are written after the typed fields, so a raw key replaces the value a field wrote
    // under the same key.
    for (const auto &[schluessel, wert] : tags.roh)
        exif[schluessel.toStdString()] = wert.toStdString();
    datei->setExifData(exif);
    datei->writeMetadata();
    return pfad;
}

#pragma GCC diagnostic pop
