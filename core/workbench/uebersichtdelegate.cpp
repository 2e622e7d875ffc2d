/*
 * Paints overview cells from the model's data set: key columns (station from, station to and the
 * water number) are drawn the default way, and every other cell is filled with the colour
 * KlassenFarbe gives for its numeric value. A class number is written on top only for values above
 * 0.5, and a selection is drawn as a frame so the fill stays visible.
 */
#include "core/workbench/uebersichtdelegate.h"

#include "core/assessment/gsk_scale.h"
#include "core/workbench/datasetmodel.h"

#include <QPainter>

UebersichtDelegate::UebersichtDelegate(DataSetModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model)
{
}

void UebersichtDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The column name is compared in upper case, so "von", "Von" and "VON" all count as key
    // columns; an out-of-range column gives an empty name and is painted as a result column.
    const QString feld = m_model->dataSet().columns().value(index.column()).toUpper();
    if (feld == QLatin1String("VON") || feld == QLatin1String("BIS") || feld == QLatin1String("GEWNR")) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // A cell that is empty or not a number reads as 0 here, so it gets the colour for 0 and no
    // number.
    const double wert = m_model->dataSet().value(index.row(), index.column()).toDouble();
    const RgbColor farbe = KlassenFarbe(wert);
    const QColor hintergrund(farbe.red, farbe.green, farbe.blue);
    painter->fillRect(option.rect, hintergrund);
    if (wert > 0.5) {
        const int klasse = int_strgindex(wert);
        // Classes 1, 3 and 7 get white text; every other class is written in black.
        painter->setPen(klasse == 1 || klasse == 3 || klasse == 7 ? Qt::white : Qt::black);
        painter->drawText(option.rect, Qt::AlignCenter, QString::number(klasse));
    }
    if (option.state & QStyle::State_Selected) {
        // A 2-pixel frame in the highlight colour, inset by one pixel, marks the selection instead
        // of the style's fill, which would cover the class colour.
        painter->setPen(QPen(option.palette.highlight().color(), 2));
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
}
