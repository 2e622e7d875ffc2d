#include "core/session/programmsymbol.h"

#include "core/assessment/gsk_scale.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap zeichnen(int seite)
{
    QPixmap bild(seite, seite);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    // Seven bands, class 1 at the top to class 7 at the bottom.
    const double hoehe = seite / 7.0;
    for (int klasse = 1; klasse <= 7; ++klasse) {
        const RgbColor c = KlassenFarbe(klasse);
        p.fillRect(QRectF(0, (klasse - 1) * hoehe, seite, hoehe + 0.5), QColor(c.red, c.green, c.blue));
    }
    // The river, white with a dark edge so that it shows on every band.
    QPainterPath fluss;
    fluss.moveTo(seite * 0.30, 0);
    fluss.cubicTo(seite * 0.85, seite * 0.30, seite * 0.10, seite * 0.65, seite * 0.65, seite);
    p.setPen(QPen(QColor(20, 40, 90), seite * 0.20, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(fluss);
    p.setPen(QPen(Qt::white, seite * 0.12, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(fluss);
    return bild;
}

} // namespace

QIcon Programmsymbol()
{
    QIcon symbol;
    for (int seite : {16, 32, 48, 64, 128})
        symbol.addPixmap(zeichnen(seite));
    return symbol;
}
