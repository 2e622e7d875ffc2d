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

// A band map: one strip per water body, stations along the flow from left to
// right, each band at its lateral position (left of the flow on top) and
// coloured by the quality class of its value, with a legend of the classes.
class BandKarte
{
public:
    BandKarte(QString titel, QList<BandStreifen> streifen);

    void zeichnen(QPainter &painter, QSize size) const;
    QImage bild(QSize size) const;
    bool pngSchreiben(const QString &fileName, QSize size) const;
    bool svgSchreiben(const QString &fileName, QSize size) const;

    // A step of 1, 2 or 5 times a power of ten that divides a station range
    // into at most maxTicks intervals.
    static int tickSchritt(int range, int maxTicks);

private:
    QString m_titel;
    QList<BandStreifen> m_streifen;
};
