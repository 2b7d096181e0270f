// TimePlot: the geometry of a chart over time (days across, values up): where its plot lies in its
// frame, and the dates and values at its pixels, as pure arithmetic.
#pragma once

#include <cmath>
#include <cstdint>

#include "drawing/Geometry.h"
#include "foundation/numbers/PackedDate.h"

namespace vek {

struct TimePlotInput {
    Rect frame;
    // The width of the value labels left of the plot (see ValueLabelColumnWidth).
    int32_t labelColumn = 20;
    PackedDate firstDate = 0;
    PackedDate lastDate = 0;
    // The value range, already widened when flat (WidenFlatRange).
    double low = 0.0;
    double high = 1.0;
    // Pixels kept free inside the plot above the highest and below the lowest value.
    int32_t topMargin = 0;
    int32_t bottomMargin = 0;
    // The highest value at the bottom.
    bool reversed = false;
};

// The label column beside a value axis: the wider of the two texts plus 8 pixels, at least 20.
int32_t ValueLabelColumnWidth(int32_t highTextWidth, int32_t lowTextWidth);

// The plot is the frame less the label column on the left, 4 pixels at the top, 7 on the right and
// 15 at the bottom (the time axis's labels). A day is width / day count pixels wide; the lowest value
// lies the bottom margin above the plot's last row (the time axis's line) and the highest the top
// margin below its first (the other way round when reversed), so every value of the range is inside. Positions far outside the plot are cut to fixed places outside it, so that lines to
// them keep their direction and nothing overflows.
class TimePlot {
public:
    explicit TimePlot(const TimePlotInput& input);

    const Rect& Plot() const { return plot; }
    int32_t FirstDay() const { return firstDay; }
    int32_t DayCount() const { return dayCount; }
    double PixelsPerDay() const { return pixelsPerDay; }
    double PixelsPerUnit() const { return pixelsPerUnit; }

    // Where a day starts (or ends, at the start of the next one), and a point within it: `fraction`
    // of the day, or with DayFractionOfBar of the part of a day that a one-pixel gap leaves.
    enum class DayEdge { Start, End };
    int32_t DateX(PackedDate date, DayEdge edge) const;
    int32_t DateXAt(PackedDate date, double fraction) const;
    int32_t DateXInBar(PackedDate date, double fraction) const;
    // The y of a value: kUndrawablePixel when it is not finite; the clip lines 256 pixels beyond the
    // plot for values more than 20 ranges outside it.
    int32_t ValueY(double value) const;
    // Whether ValueY places the value by the scale (monotonic in it) rather than at a fixed pixel: the
    // y of many such values at one x lie between those of their lowest and highest.
    bool PlacesByScale(double value) const
    {
        return std::isfinite(value) && !(value > highestDrawable) && !(value < lowestDrawable);
    }
    double ValueAtY(int32_t y) const;
    // The dates and values a rectangle of the plot covers (a zoom): days clamped to the calendar's,
    // the earlier date first.
    struct Range {
        PackedDate firstDate = 0;
        PackedDate lastDate = 0;
        double low = 0.0;
        double high = 0.0;
    };
    Range RangeOfRect(const Rect& rect) const;

private:
    int32_t DayX(double day) const;

    Rect plot;
    int32_t firstDay = 0;
    int32_t dayCount = 1;
    double pixelsPerDay = 1.0;
    double xOffset = 0.0;
    double dayFraction = 0.0;
    double pixelsPerUnit = 0.0;
    double lowValue = 0.0;
    int32_t lowY = 0;  // the row of lowValue
    int32_t topClip = 0;
    int32_t bottomClip = 0;
    double lowestDrawable = 0.0;
    double highestDrawable = 0.0;
    int32_t firstDrawableDay = 0;
    int32_t lastDrawableDay = 0;
};

}  // namespace vek
