#pragma once

#include "core/band/bandpreset.h"

class QFont;
class QImage;

// Draws the band preview of the band dialog: white ground, the flow axis as
// a blue arrow from left to right, the labels above (left of the flow, negative
// positions) and below it.
void paintBandPreview(QImage &image, const QFont &font, const BandPreview &preview);
