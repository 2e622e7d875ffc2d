#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// What a photo's EXIF data says about where, when and whither it was taken.
// Every field is optional: a photo without EXIF or GPS simply has none.
struct BildMetadaten
{
    // The day of the shot (the camera's local date).
    std::optional<QDate> datum;
    // WGS84 position in degrees, north and east positive; both or neither.
    std::optional<double> breite;
    std::optional<double> laenge;
    // Viewing direction in degrees clockwise from north, 0 <= value < 360.
    std::optional<double> blickrichtung;
    // The direction refers to magnetic instead of true north.
    bool blickrichtungMagnetisch = false;
    // German: why the file could not be read at all; empty when it was read
    // (even when it carries no metadata).
    QString fehler;
    // German: what was found but not used, and why (a damaged part of the
    // data, a position out of range, ...).
    QStringList hinweise;
    // The content is a picture whose data was read, and it carries EXIF data.
    bool bild = false;
    bool exif = false;

    bool hatPosition() const { return breite.has_value() && laenge.has_value(); }

    // Photos larger than this are not inspected.
    static constexpr qint64 kGrenze = 64 * 1024 * 1024;

    // Reads a regular file of at most grenze bytes. Never throws.
    static BildMetadaten lesen(const QString &pfad, qint64 grenze = kGrenze);
    // Reads the metadata from a file's content. Never throws.
    static BildMetadaten ausInhalt(const QByteArray &inhalt);
};
