// TotalsBars: the three bars below the ring charts that compare the positive total, the net total
// and the negative total on one scale, laid out as pure arithmetic.
#pragma once

#include <array>
#include <cstdint>

#include "drawing/Geometry.h"

namespace vek {

// What the bars are laid out from: their rectangle (below the discs), the three totals, and the
// widths of the texts beside them (the wider of the positive and negative totals as formatted, the
// wider of their percentages of the net total, 0 when no percentages are shown).
struct TotalsBarsInput {
    Rect rect;
    double positiveTotal = 0.0;
    double negativeTotal = 0.0;
    double netTotal = 0.0;
    int32_t valueTextWidth = 0;
    int32_t percentTextWidth = 0;
};

// One bar: its rectangle (filled in `colour` and framed), the value it shows and where that value's
// text and percentage go. The net bar always shows its value; the others only when not zero, and
// only they have a percentage.
struct PlacedTotalsBar {
    Rect bar;
    double value = 0.0;
    int32_t colour = 0;
    Rect valueText;
    Rect percentText;
    bool showsValue = false;
    bool showsPercent = false;
};

// The positive, the net and the negative bar, 11 pixels apart and 12 high from the rectangle's top,
// each reaching from zero to its value on a scale over the totals (the net total counted only when
// it is of ordinary size). `drawn` is false, with no bars, when 9 pixels or less are left between
// the texts or when the scale has no extent (all three totals zero, or not numbers).
struct TotalsBarsLayout {
    bool drawn = false;
    std::array<PlacedTotalsBar, 3> bars{};
};

// The colours of the bars: the positive and negative ones black, the net one light grey.
TotalsBarsLayout LayOutTotalsBars(const TotalsBarsInput& input);

}  // namespace vek
