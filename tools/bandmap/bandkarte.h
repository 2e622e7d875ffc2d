#pragma once

#include "tools/bandmap/bandfile.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class QPainter;

// The bands of one water body.
struct BandStreifen
{
    QString gewNr;
    QString name;
    QList<BandAbschnitt> abschnitte;
};

// Where station 0 lies, as fluvgis --richtung takes it: at the start of the
// water body, stations growing downstream (anfang), or at its end, the mouth,
// stations counted upstream (ende, the usual practice and the default).
enum class BandRichtung { Anfang, Ende };

// A band map: one strip per water body, stations growing from left to right,
// each band at its lateral position and coloured by the quality class of its
// value, with a legend of the classes. With stations from the start the water
// flows to the right and its left side lies on top; with stations from the
// mouth it flows to the left, towards station 0, and its left side lies at
// the bottom. Arrows and legend say which.
class BandKarte
{
public:
    BandKarte(QString titel, QList<BandStreifen> streifen, BandRichtung richtung = BandRichtung::Ende);

    void zeichnen(QPainter &painter, QSize size) const;
    QImage bild(QSize size) const;
    bool pngSchreiben(const QString &fileName, QSize size) const;
    bool svgSchreiben(const QString &fileName, QSize size) const;

    // A step of 1, 2 or 5 times a power of ten that divides a station range
    // into at most maxTicks intervals.
    static int tickSchritt(int range, int maxTicks);
    // The legend's words beside the flow arrow.
    static QString richtungsText(BandRichtung richtung);

private:
    QString m_titel;
    QList<BandStreifen> m_streifen;
    BandRichtung m_richtung;
};
