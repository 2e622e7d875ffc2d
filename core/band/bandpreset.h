#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// One label of the band preview: its text and its lateral position (negative
// above the axis, i.e. left of the flow).
struct PreviewLabel
{
    QString text;
    int position = 0;

    bool operator==(const PreviewLabel &) const = default;
};

// What the preview shows: an axis arrow or not, and the labels.
struct BandPreview
{
    bool axisArrow = false;
    QList<PreviewLabel> labels;

    bool operator==(const BandPreview &) const = default;
};

// One radio button of "Art der Band-Erzeugung". Presets 8 and 9 take their
// bands from the user's list (codes 1..20 and 41..70) and keep the axis flag.
struct BandPreset
{
    int number = 0;
    QString radioName;
    QString caption;
    QString hint;
    QList<int> codes;
    BandPreview preview;
    std::uint8_t axisFlag = 0;

    bool isUserDefined() const { return number >= 8; }
    int firstUserCode() const;
    int lastUserCode() const;

    static constexpr int count = 9;
    // n in 1..9; anything else yields preset 1.
    static const BandPreset &preset(int n);
    // Preview of a user list: the first entry lies farthest on the left; an
    // even count leaves the axis free and draws the axis arrow.
    static BandPreview userPreview(const QStringList &entries);
};
