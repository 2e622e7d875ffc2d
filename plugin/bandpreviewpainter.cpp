/*
 * Paints the band preview into an image the caller supplies. It fills the image white, draws the
 * axis arrow if asked, then draws each label at its position, stepped by one text height from the
 * vertical middle. Each label gets a white box behind it, so a label on the axis covers the line
 * there. A label at position 0 then gets its own arrow that starts to the right of its text.
 */
#include "plugin/bandpreviewpainter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>

namespace {
void drawArrow(QPainter &painter, int fromX, int width, int height)
{
    // The shaft runs along the vertical middle and ends 5 px before the right edge. The filled
    // triangle has its tip at that point and reaches 10 px back and 10 px up and down. The brush
    // is reset so later shapes are not filled.
    const int y = height / 2;
    painter.setPen(QPen(Qt::blue, 3));
    painter.drawLine(fromX, y, width - 5, y);
    painter.setPen(QPen(Qt::blue, 1));
    painter.setBrush(Qt::blue);
    painter.drawPolygon(QPolygon({QPoint(width - 15, y - 10), QPoint(width - 5, y), QPoint(width - 15, y + 10)}));
    painter.setBrush(Qt::NoBrush);
}
}

void paintBandPreview(QImage &image, const QFont &font, const BandPreview &preview)
{
    const int width = image.width();
    const int height = image.height();
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    if (preview.axisArrow)
        drawArrow(painter, 16, width, height);

    const QFontMetrics metrics(font);
    const int textHeight = metrics.height();
    for (const PreviewLabel &label : preview.labels) {
        // Example: with height 100 and textHeight 14, position 0 gets bottom 57 and a box from 43
        // to 57, centred on the axis. Position -1 spans 29..43 above it, and position 1 spans
        // 57..71 below it.
        const int bottom = height / 2 + textHeight / 2 + label.position * textHeight;
        const int labelWidth = metrics.horizontalAdvance(label.text);
        const QRect box(16, bottom - textHeight, labelWidth, textHeight);
        painter.fillRect(box, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, label.text);
        // The box starts at x 16, so this arrow begins 14 px after the label's text ends.
        if (label.position == 0)
            drawArrow(painter, labelWidth + 30, width, height);
    }
}
