/*
 * Draws a band map onto any QPainter: a title, one horizontal strip per water body in equal slices
 * of the height, a legend of the quality classes and arrows for the flow direction. zeichnen
 * computes the whole layout from the target size alone, so bild, pngSchreiben and svgSchreiben all
 * share one drawing path and give the same picture. Within a strip each section's bands become
 * filled rectangles over its station range, one row per lateral position, coloured by KlassenFarbe
 * of their value. The strip's own station extent sets its horizontal scale, and the direction
 * decides both the row order and which way the arrows point.
 */
#include "tools/bandmap/bandkarte.h"

#include "core/assessment/gsk_scale.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace {
// Layout sizes in pixels: outer margin, page title, legend, strip title, tick area, gap below a
// strip, the cap on a band row's height and the column right of the bands that holds the arrow.
constexpr int kRand = 16;
constexpr int kKopf = 40;
constexpr int kLegende = 44;
constexpr int kStreifenTitel = 24;
constexpr int kTicks = 24;
constexpr int kAbstand = 12;
constexpr int kMaxBandHoehe = 22;
constexpr int kPfeil = 40;

const QColor kRahmen(90, 90, 90);
const QColor kAchse(0, 0, 160);

// A band's fill colour from the core's class colour for its value.
QColor farbe(double wert)
{
    const RgbColor c = KlassenFarbe(wert);
    return QColor(c.red, c.green, c.blue);
}

QFont schrift(int pixel, bool fett = false)
{
    // Sizes are set in pixels, so the text keeps the same proportion to the pixel layout on the
    // PNG and the SVG alike.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixel);
    font.setBold(fett);
    return font;
}

// Positions of a strip's bands from top to bottom: the leftmost across the
// flow (largest) on top when the water flows to the right, at the bottom
// when it flows to the left.
QList<int> positionen(const BandStreifen &streifen, bool nachRechts)
{
    // Distinct positions in first-seen order; the sort then sets the rows, so positions {1, 3, 2}
    // give rows 3, 2, 1 when the water flows to the right and 1, 2, 3 otherwise.
    QList<int> result;
    for (const BandAbschnitt &abschnitt : streifen.abschnitte)
        for (const BandWert &band : abschnitt.baender)
            if (!result.contains(band.position))
                result << band.position;
    if (nachRechts)
        std::sort(result.begin(), result.end(), std::greater<int>());
    else
        std::sort(result.begin(), result.end());
    return result;
}

// A horizontal arrow from von to bis (either way).
void pfeil(QPainter &p, QPointF von, QPointF bis, double spitze)
{
    // s points back from the tip towards von, so the shaft stops one head length short of bis on
    // either side; von x 100, bis x 140, spitze 12 gives a shaft to 128 and a triangle from 128 to
    // 140 with its base spanning y ± 6.
    const double s = bis.x() > von.x() ? spitze : -spitze;
    p.setPen(QPen(kAchse, 3));
    p.drawLine(von, QPointF(bis.x() - s, bis.y()));
    QPainterPath kopf;
    kopf.moveTo(bis);
    kopf.lineTo(bis.x() - s, bis.y() - spitze / 2);
    kopf.lineTo(bis.x() - s, bis.y() + spitze / 2);
    kopf.closeSubpath();
    p.fillPath(kopf, kAchse);
}
}

BandKarte::BandKarte(QString titel, QList<BandStreifen> streifen, BandRichtung richtung)
    : m_titel(std::move(titel))
    , m_streifen(std::move(streifen))
    , m_richtung(richtung)
{
}

QString BandKarte::richtungsText(BandRichtung richtung)
{
    return richtung == BandRichtung::Anfang ? QStringLiteral("Fließrichtung, linke Seite oben (Station 0 am Anfang)")
                                            : QStringLiteral("Fließrichtung, linke Seite unten (Station 0 an der Mündung)");
}

// Tries the steps 1, 2, 5, 10, 20, 50, … and returns the first whose integer quotient range / step
// is at most maxTicks; range 3700 with maxTicks 12 gives 37 for 100, 18 for 200, 7 for 500, so
// 500. A non-positive range or count gives 1.
int BandKarte::tickSchritt(int range, int maxTicks)
{
    if (range <= 0 || maxTicks <= 0)
        return 1;
    for (long long zehner = 1;; zehner *= 10)
        for (int faktor : {1, 2, 5})
            if (range / (faktor * zehner) <= maxTicks)
                return int(faktor * zehner);
}

void BandKarte::zeichnen(QPainter &p, QSize size) const
{
    // Antialiasing is off so rectangle edges and frames stay sharp on the pixel grid; text alone
    // stays smoothed.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The white fill covers every pixel, which the image made by bild() needs because a new
    // QImage's contents are undefined.
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);

    p.setFont(schrift(20, true));
    p.setPen(Qt::black);
    p.drawText(QRect(kRand, kRand / 2, size.width() - 2 * kRand, kKopf), Qt::AlignLeft | Qt::AlignVCenter, m_titel);

    // Column of band labels: as wide as the longest one.
    const QFont labelFont = schrift(12);
    const QFontMetrics labelMetrics(labelFont);
    // The column starts as wide as the axis caption, which is drawn in the same column beneath the
    // bands.
    int labelBreite = labelMetrics.horizontalAdvance(QStringLiteral("Station [m]"));
    bool ohneKlasse = false;
    for (const BandStreifen &streifen : m_streifen)
        for (const BandAbschnitt &abschnitt : streifen.abschnitte)
            for (const BandWert &band : abschnitt.baender) {
                labelBreite = std::max(labelBreite, labelMetrics.horizontalAdvance(band.label));
                // ohneKlasse records whether any band has int_strgindex 0; only then does the
                // legend add the "ohne Wert" entry.
                ohneKlasse = ohneKlasse || int_strgindex(band.wert) == 0;
            }
    // The band area spans x0 to x1; with width 1600 and a 90 px label column, x0 = 16 + 90 + 10 =
    // 116 and x1 = 1600 − 16 − 40 = 1544.
    const int x0 = kRand + labelBreite + 10;
    const int x1 = size.width() - kRand - kPfeil;

    const int flaecheOben = kKopf + kRand / 2;
    // With height 1000, flaecheOben = 48 and flaecheHoehe = 1000 − 48 − 44 − 16 = 892, so three
    // strips get 297 px each; anzahl of at least 1 keeps the division defined when there are no
    // strips.
    const int flaecheHoehe = size.height() - flaecheOben - kLegende - kRand;
    const int anzahl = std::max<int>(1, int(m_streifen.size()));
    const int streifenHoehe = flaecheHoehe / anzahl;
    const bool nachRechts = m_richtung == BandRichtung::Anfang;

    for (int s = 0; s < m_streifen.size(); ++s) {
        const BandStreifen &streifen = m_streifen[s];
        const int top = flaecheOben + s * streifenHoehe;
        const QList<int> lagen = positionen(streifen, nachRechts);
        const int n = std::max<int>(1, int(lagen.size()));
        // Row height is what remains after title, ticks and gap, shared among the rows and held
        // within 2..22; 297 − 24 − 24 − 12 = 237 over 4 rows is 59, capped to 22.
        const int bandHoehe = std::clamp((streifenHoehe - kStreifenTitel - kTicks - kAbstand) / n, 2, kMaxBandHoehe);
        const int bandTop = top + kStreifenTitel;

        int von = 0;
        int bis = 1;
        if (!streifen.abschnitte.isEmpty()) {
            // The extent takes both ends of every section, because a section's vonStation may lie
            // above its bisStation.
            von = streifen.abschnitte.front().vonStation;
            bis = streifen.abschnitte.front().bisStation;
            for (const BandAbschnitt &a : streifen.abschnitte) {
                von = std::min({von, a.vonStation, a.bisStation});
                bis = std::max({bis, a.vonStation, a.bisStation});
            }
        }
        // An empty strip (0..1) or a single point, say 500..500 widened to 500..501, still gives
        // xVon a non-zero divisor.
        if (bis <= von)
            bis = von + 1;
        // Linear map of a station onto x0..x1; with von 0, bis 2000, x0 116 and x1 1544, station
        // 1000 lands at 830.
        const auto xVon = [&](int station) { return x0 + double(station - von) * (x1 - x0) / (bis - von); };

        // Title: number, name and extent.
        p.setPen(Qt::black);
        p.setFont(schrift(14, true));
        const QString titel = streifen.gewNr + QStringLiteral("  ") + streifen.name;
        p.drawText(QRect(kRand, top, size.width() - 2 * kRand, kStreifenTitel - 4), Qt::AlignLeft | Qt::AlignVCenter,
                   titel);
        // Measured in the same bold font, so the grey note on count and extent starts 12 px after
        // the title's end.
        const int titelBreite = QFontMetrics(schrift(14, true)).horizontalAdvance(titel);
        p.setFont(schrift(12));
        p.setPen(QColor(80, 80, 80));
        p.drawText(QRect(kRand + titelBreite + 12, top, size.width(), kStreifenTitel - 4),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1 Abschnitte, Station %2 bis %3").arg(streifen.abschnitte.size()).arg(von).arg(bis));

        // The bands, section by section.
        for (const BandAbschnitt &abschnitt : streifen.abschnitte)
            for (const BandWert &band : abschnitt.baender) {
                // Every band's position is in lagen, built from these same bands, so zeile is a
                // valid row; the width of at least 1 px keeps a very short section visible.
                const int zeile = int(lagen.indexOf(band.position));
                const double a = xVon(std::min(abschnitt.vonStation, abschnitt.bisStation));
                const double b = xVon(std::max(abschnitt.vonStation, abschnitt.bisStation));
                const QRectF rect(a, bandTop + zeile * bandHoehe, std::max(1.0, b - a), bandHoehe);
                p.fillRect(rect, farbe(band.wert));
            }

        // Frames and labels of the band rows.
        p.setFont(labelFont);
        // Frames come after the fills so the outlines stay on top; a row's label is taken from the
        // first band with that position.
        for (int zeile = 0; zeile < lagen.size(); ++zeile) {
            const QRect rect(x0, bandTop + zeile * bandHoehe, x1 - x0, bandHoehe);
            p.setPen(QPen(kRahmen, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect);
            QString label;
            for (const BandAbschnitt &abschnitt : streifen.abschnitte)
                for (const BandWert &band : abschnitt.baender)
                    if (label.isEmpty() && band.position == lagen[zeile])
                        label = band.label;
            p.setPen(Qt::black);
            p.drawText(QRect(kRand, rect.top(), x0 - kRand - 8, bandHoehe), Qt::AlignRight | Qt::AlignVCenter, label);
        }

        // Flow direction at the river axis: through the middle band for an
        // odd count, between the two middle ones for an even count.
        const int bandUnten = bandTop + int(lagen.size()) * bandHoehe;
        // The midpoint of the row block: 3 rows of 22 px give 33, the centre of the middle row; 4
        // rows give 44, the border between rows 2 and 3.
        const double achseY = bandTop + lagen.size() * bandHoehe / 2.0;
        // The arrow sits in the kPfeil column right of x1, pointing right for stations from the
        // start and left for stations from the mouth.
        if (nachRechts)
            pfeil(p, QPointF(x1 + 6, achseY), QPointF(x1 + kPfeil - 4, achseY), 12);
        else
            pfeil(p, QPointF(x1 + kPfeil - 4, achseY), QPointF(x1 + 6, achseY), 12);

        // Station axis with ticks.
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(QPointF(x0, bandUnten + 3), QPointF(x1, bandUnten + 3));
        // About one tick per 110 px of band width and never fewer than 2; 1428 px allows 12.
        const int schritt = tickSchritt(bis - von, std::max(2, (x1 - x0) / 110));
        p.setFont(schrift(11));
        const QFontMetrics tickMetrics(schrift(11));
        // The first tick is the smallest multiple of schritt not below a non-negative von, e.g.
        // von 130 with schritt 500 gives 500; a long long counter keeps station += schritt from
        // overflowing int.
        for (long long station = (von + schritt - 1) / schritt * schritt; station <= bis; station += schritt) {
            const double x = xVon(int(station));
            p.drawLine(QPointF(x, bandUnten + 3), QPointF(x, bandUnten + 8));
            const QString text = QString::number(station);
            const int w = tickMetrics.horizontalAdvance(text);
            // Each number is centred on its tick but may start at most half its width left of x0
            // and must end by x1, so a 30 px label for a tick at x1 starts at x1 − 30.
            p.drawText(QRectF(std::clamp(x - w / 2.0, double(x0) - w / 2.0, double(x1) - w), bandUnten + 9, w + 2,
                              tickMetrics.height()),
                       Qt::AlignLeft | Qt::AlignTop, text);
        }
        p.setPen(QColor(80, 80, 80));
        // The axis caption sits in the label column, right-aligned at the height of the tick
        // numbers.
        p.drawText(QRect(kRand, bandUnten + 8, x0 - kRand - 8, tickMetrics.height()), Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("Station [m]"));
    }

    // Legend: the seven classes (and "ohne Wert" when a band has no class).
    const int legendeY = size.height() - kRand - kLegende + 12;
    p.setFont(schrift(13, true));
    p.setPen(Qt::black);
    const QString kopf = QStringLiteral("Strukturgüteklasse:");
    p.drawText(QRect(kRand, legendeY, 400, 24), Qt::AlignLeft | Qt::AlignVCenter, kopf);
    int x = kRand + QFontMetrics(schrift(13, true)).horizontalAdvance(kopf) + 14;
    p.setFont(schrift(12));
    const QFontMetrics legendeMetrics(schrift(12));
    // Each entry is a framed 26×16 swatch with its text 32 px to the right; the next entry starts
    // 20 px after that text.
    for (int klasse = ohneKlasse ? 0 : 1; klasse <= 7; ++klasse) {
        const RgbColor c = KlassenFarbeVonKlasse(klasse);
        p.fillRect(QRect(x, legendeY + 4, 26, 16), QColor(c.red, c.green, c.blue));
        p.setPen(QPen(kRahmen, 1));
        p.drawRect(QRect(x, legendeY + 4, 26, 16));
        const QString text = klasse == 0 ? QStringLiteral("ohne Wert")
                                         : QString::number(klasse) + QStringLiteral(" ") + KlassenName(klasse);
        p.setPen(Qt::black);
        p.drawText(QRect(x + 32, legendeY, 400, 24), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += 32 + legendeMetrics.horizontalAdvance(text) + 20;
    }
    // After the last class the same arrow direction as the strips, followed by the words for it.
    if (nachRechts)
        pfeil(p, QPointF(x + 4, legendeY + 12), QPointF(x + 40, legendeY + 12), 12);
    else
        pfeil(p, QPointF(x + 40, legendeY + 12), QPointF(x + 4, legendeY + 12), 12);
    p.setPen(Qt::black);
    p.drawText(QRect(x + 46, legendeY, 600, 24), Qt::AlignLeft | Qt::AlignVCenter, richtungsText(m_richtung));
}

QImage BandKarte::bild(QSize size) const
{
    // RGB32 has no alpha, so zeichnen's white fill is the whole background.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    zeichnen(painter, size);
    return image;
}

bool BandKarte::pngSchreiben(const QString &fileName, QSize size) const
{
    // Renders afresh at the given size; false when the PNG cannot be saved.
    return bild(size).save(fileName, "PNG");
}

bool BandKarte::svgSchreiben(const QString &fileName, QSize size) const
{
    QSvgGenerator generator;
    generator.setFileName(fileName);
    generator.setSize(size);
    // A view box equal to the size keeps the SVG's user units equal to the pixels zeichnen lays
    // out; the map title goes into the SVG's title.
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(m_titel);
    QPainter painter;
    // begin() failing, for instance when the file cannot be opened, ends with false before
    // anything is drawn.
    if (!painter.begin(&generator))
        return false;
    zeichnen(painter, size);
    // end() finishes the file, so its result is what tells whether the SVG was written.
    return painter.end();
}
