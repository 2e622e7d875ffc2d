#pragma once

#include <QList>
#include <QString>

// Band codes: 1..20 name main-level values and means, 41..70 single
// parameters; 21..40 are unused.
namespace BandCodes {
constexpr int maxBands = 30;
constexpr int firstMainCode = 1;
constexpr int lastMainCode = 20;
constexpr int firstSingleCode = 41;
constexpr int lastSingleCode = 70;
// Size of a section's value array: slots indexed directly by band code.
constexpr int valueSlots = 101;

bool isUsed(int code);
// Name shown in the band dialog; empty for an unused code.
QString dialogName(int code);
// Label written to the band data file; empty for an unused code.
QString fileLabel(int code);
// Lateral positions of n bands: the first (leftmost across the flow) gets
// the largest; 0, the axis, only for an odd n.
QList<int> lateralPositions(int bandCount);
}
