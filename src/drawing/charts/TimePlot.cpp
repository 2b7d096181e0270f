// TimePlot: plot rectangle, day and value scales, clipping and zoom ranges.
#include "drawing/charts/TimePlot.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "drawing/charts/ValueScale.h"

namespace vek {

namespace {

constexpr int32_t kLeastLabelColumn = 20;
constexpr int32_t kLabelColumnPadding = 8;
constexpr int32_t kPlotTopInset = 4;
constexpr int32_t kPlotRightInset = 7;
constexpr int32_t kPlotBottomInset = 15;
// Values and dates this many ranges outside the plot are still placed; further ones are cut.
constexpr int32_t kDrawableRanges = 20;
constexpr int32_t kClipOutset = 256;
constexpr int32_t kDateOutset = 32;

// The last day a packed date can name, as a day number (the calendar's end, not the older 2027).
int32_t LastDayNumber() { return PackedDateToDayNumber(DayNumberToPackedDate(INT32_MAX)); }

}  // namespace

int32_t ValueLabelColumnWidth(int32_t highTextWidth, int32_t lowTextWidth)
{
    return std::max(std::max(highTextWidth, lowTextWidth) + kLabelColumnPadding, kLeastLabelColumn);
}

TimePlot::TimePlot(const TimePlotInput& input)
{
    const Rect& frame = input.frame;
    plot = MakeRect(frame.left + input.labelColumn, frame.top + kPlotTopInset, frame.right - kPlotRightInset,
                    frame.bottom - kPlotBottomInset);
    const int32_t width = std::max(plot.Width(), 0);
    const int32_t height = std::max(plot.Height(), 0);
    firstDay = PackedDateToDayNumber(input.firstDate);
    dayCount = std::max(PackedDateToDayNumber(input.lastDate) - firstDay + 1, 1);
    pixelsPerDay = double(width) / dayCount;
    xOffset = plot.left - firstDay * pixelsPerDay;
    dayFraction = pixelsPerDay > 1.0 ? (pixelsPerDay - 1.0) / pixelsPerDay : 0.0;

    const double range = input.high - input.low;
    // The axis is drawn on the plot's last row, so the values span from the row a bottom margin above
    // it to the top margin's; measured from the lowest value, so that it lands on its row exactly
    // however the scale rounds (a trunc of the origin once put it on the axis or below the plot).
    const int32_t usable = std::max(height - 1 - input.topMargin - input.bottomMargin, 0);
    if (std::isfinite(range) && range > 0.0)
        pixelsPerUnit = (input.reversed ? usable : -usable) / range;
    lowValue = input.low;
    lowY = input.reversed ? plot.top + input.topMargin : plot.bottom - 1 - input.bottomMargin;
    topClip = plot.top - kClipOutset;
    bottomClip = plot.bottom + kClipOutset;
    if (input.reversed)
        std::swap(topClip, bottomClip);
    lowestDrawable = input.low - kDrawableRanges * range;
    highestDrawable = input.high + kDrawableRanges * range;
    firstDrawableDay = std::max(firstDay - kDrawableRanges * dayCount, 0);
    lastDrawableDay = std::min(firstDay + kDrawableRanges * dayCount, LastDayNumber());
}

int32_t TimePlot::DayX(double day) const
{
    return int32_t(std::clamp(std::round(day * pixelsPerDay + xOffset), double(-kLargestChartPixel),
                              double(kLargestChartPixel)));
}

int32_t TimePlot::DateXAt(PackedDate date, double fraction) const
{
    const int32_t day = PackedDateToDayNumber(date);
    if (day < firstDrawableDay)
        return plot.left - kDateOutset;
    if (day > lastDrawableDay)
        return plot.right + kDateOutset;
    return DayX(day + fraction);
}

int32_t TimePlot::DateX(PackedDate date, DayEdge edge) const
{
    return DateXAt(date, edge == DayEdge::End ? 1.0 : 0.0);
}

int32_t TimePlot::DateXInBar(PackedDate date, double fraction) const
{
    return DateXAt(date, fraction * dayFraction);
}

int32_t TimePlot::ValueY(double value) const
{
    if (!std::isfinite(value))
        return kUndrawablePixel;
    if (value > highestDrawable)
        return topClip;
    if (value < lowestDrawable)
        return bottomClip;
    return int32_t(std::round((value - lowValue) * pixelsPerUnit)) + lowY;
}

double TimePlot::ValueAtY(int32_t y) const
{
    return pixelsPerUnit != 0.0 ? lowValue + (y - lowY) / pixelsPerUnit : 0.0;
}

TimePlot::Range TimePlot::RangeOfRect(const Rect& rect) const
{
    const int32_t lastDay = LastDayNumber();
    auto dayAt = [&](int32_t x) {
        double day = pixelsPerDay > 0.0 ? std::trunc((x - xOffset) / pixelsPerDay) : firstDay;
        return int32_t(std::clamp(day, 0.0, double(lastDay)));
    };
    int32_t left = dayAt(rect.left);
    int32_t right = dayAt(rect.right);
    Range range;
    range.firstDate = DayNumberToPackedDate(std::min(left, right));
    range.lastDate = DayNumberToPackedDate(std::max(left, right));
    double top = ValueAtY(rect.top);
    double bottom = ValueAtY(rect.bottom);
    range.high = std::max(top, bottom);
    range.low = std::min(top, bottom);
    return range;
}

}  // namespace vek
