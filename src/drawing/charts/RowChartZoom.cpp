// RowChartZoom: range, history and the zoom arithmetic of a row bar chart.
#include "drawing/charts/RowChartZoom.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vek {

namespace {

constexpr double kPrecisionFactor = 100000.0;

}  // namespace

void RowChartZoom::PushRange()
{
    // The wheel flag is cleared even when the save is dropped below.
    wheelRun = false;
    if (int32_t(history.size()) >= kHistoryDepth)
        return;
    if (!history.empty() && history.back() == range)
        return;
    history.push_back(range);
}

bool RowChartZoom::PopRange()
{
    if (history.empty())
        return false;
    // The range is read before the pop removes it.
    range = history.back();
    history.pop_back();
    wheelRun = false;
    return true;
}

void RowChartZoom::ClearHistory()
{
    history.clear();
    wheelRun = false;
}

bool RowChartZoom::IsAtPrecisionLimit() const
{
    // For example, 1000 to 1000.005 gives 0.005 * 100000 = 500, which is below 2000.005, so the
    // range is at the limit.
    return (range.high - range.low) * kPrecisionFactor < std::fabs(range.high) + std::fabs(range.low);
}

bool RowChartZoom::SetRangeFromPixels(const RowChartGeometry& geometry, int32_t left, int32_t right)
{
    // PixelsPerUnit is 0 when not drawable. It is negative when reversed, which undoes the
    // negative offsets below.
    const double scale = geometry.PixelsPerUnit();
    if (!geometry.drawable || scale == 0.0 || right <= left)
        return false;
    int32_t a = 0;
    int32_t b = 0;
    // The offsets are taken from the minimum's pixel. With a plot left of 100 (minimum at 102), 10
    // pixels per unit and low 0, the band 122 to 152 gives a = 20 and b = 50, so the range becomes
    // 2 to 5.
    if (geometry.reversed) {
        const int32_t x1 = geometry.plot.right - kRowChartPlotInset;
        a = right - x1;
        b = left - x1;
    } else {
        const int32_t x0 = geometry.plot.left + kRowChartPlotInset;
        a = left - x0;
        b = right - x0;
    }
    // RowChartRange lists high before low.
    const RowChartRange next{geometry.low + b / scale, geometry.low + a / scale};
    // Overflowing, NaN or collapsed results are refused, and the range is left as it was.
    if (!std::isfinite(next.high) || !std::isfinite(next.low) || !(next.high > next.low))
        return false;
    range = next;
    return true;
}

bool RowChartZoom::WidenBand(const RowChartGeometry& geometry, int32_t& left, int32_t& right)
{
    const int32_t width = right - left;
    if (width <= 0)
        return false;
    // The plot mapped from the band's frame into the plot's: the band's edges land on the plot's.
    const double factor = double(geometry.plot.Width()) / width;
    const double newLeft = geometry.plot.left + (geometry.plot.left - left) * factor;
    const double newRight = geometry.plot.left + (geometry.plot.right - left) * factor;
    // Clamping keeps the cast to int32_t in range. It can collapse the band, and then false is
    // returned.
    left = int32_t(std::clamp(newLeft, double(-kLargestChartPixel), double(kLargestChartPixel)));
    right = int32_t(std::clamp(newRight, double(-kLargestChartPixel), double(kLargestChartPixel)));
    return right > left;
}

ZoomOutcome RowChartZoom::Click(const RowChartGeometry& geometry, int32_t x, ZoomDirection direction)
{
    // Zooming out pops the history without looking at the geometry.
    if (direction == ZoomDirection::Out)
        return PopRange() ? ZoomOutcome::Changed : ZoomOutcome::Refused;
    if (!geometry.drawable || IsAtPrecisionLimit())
        return ZoomOutcome::Refused;
    const RowChartRange before = range;
    // Each edge moves halfway toward x, so x keeps its place. With a plot from 100 to 300 and x at
    // 140, the band is 120 to 220, and x stays a fifth of the way across.
    if (!SetRangeFromPixels(geometry, (geometry.plot.left + x) / 2, (geometry.plot.right + x) / 2))
        return ZoomOutcome::Refused;
    const RowChartRange after = range;
    // SetRangeFromPixels has already changed the range. The old range is put back just long enough
    // to save it, so the history holds the range before the zoom. A refused zoom saves nothing.
    range = before;
    PushRange();
    range = after;
    return ZoomOutcome::Changed;
}

ZoomOutcome RowChartZoom::Drag(const RowChartGeometry& geometry, int32_t left, int32_t right, ZoomDirection direction)
{
    if (!geometry.drawable || right <= left)
        return ZoomOutcome::Refused;
    if (direction == ZoomDirection::Out) {
        // Zooming out skips the precision limit. Only zooming in is refused there.
        if (!WidenBand(geometry, left, right))
            return ZoomOutcome::Refused;
    } else if (IsAtPrecisionLimit()) {
        return ZoomOutcome::Refused;
    }
    const RowChartRange before = range;
    if (!SetRangeFromPixels(geometry, left, right))
        return ZoomOutcome::Refused;
    const RowChartRange after = range;
    range = before;
    PushRange();
    range = after;
    return ZoomOutcome::Changed;
}

ZoomOutcome RowChartZoom::Wheel(const RowChartGeometry& geometry, int32_t x, int32_t delta)
{
    if (!geometry.drawable)
        return ZoomOutcome::Refused;
    // Only the first step of a run saves. PushRange clears the flag, and the end of this method
    // sets it again.
    if (!wheelRun)
        PushRange();
    // The band is three quarters of the plot, with x at the same fraction across. With a plot from
    // 100 to 300 and x at 180, the band is 120 to 270.
    int32_t left = (3 * geometry.plot.left + x) / 4;
    int32_t right = (3 * geometry.plot.right + x) / 4;
    ZoomOutcome outcome = ZoomOutcome::Unchanged;
    // A delta of 0 counts as forward. Backward, WidenBand turns the 150-pixel band into a range
    // four thirds as wide. When WidenBand fails or the range is at the limit, the outcome is
    // Unchanged, though the save above may already have happened.
    if ((delta >= 0 || WidenBand(geometry, left, right)) && !IsAtPrecisionLimit())
        outcome = SetRangeFromPixels(geometry, left, right) ? ZoomOutcome::Changed : ZoomOutcome::Refused;
    wheelRun = true;
    return outcome;
}

bool RowChartZoom::Fit(double low, double high, bool save)
{
    // Zero is always inside the fitted range: 3 to 8 fits as 0 to 8. All-zero values give an empty
    // range, which is refused without saving.
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    const RowChartRange next{high, low};
    if (!(high > low) || next == range)
        return false;
    if (save)
        PushRange();
    range = next;
    return true;
}

Rect RowChartRangeRect(const RowChartGeometry& geometry, const RowChartRange& range)
{
    int32_t left = geometry.Pixel(range.low);
    int32_t right = geometry.Pixel(range.high);
    // Reversed, the low value's pixel lies right of the high one's, so the swap keeps left at or
    // below right.
    if (geometry.reversed)
        std::swap(left, right);
    return MakeRect(left, geometry.plot.top, right, geometry.plot.bottom);
}

}  // namespace vek
