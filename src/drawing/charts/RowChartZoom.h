// RowChartZoom: the value range of a row bar chart and its zoom history: zooming by a click, a dragged
// band, the wheel and fitting, as pure arithmetic over the laid-out chart.
#pragma once

#include <cstdint>
#include <vector>

#include "drawing/charts/RowBarChart.h"

namespace vek {

struct RowChartRange {
    double high = 1.0;
    double low = 0.0;
    bool operator==(const RowChartRange&) const = default;
};

// The range's extent in a laid-out chart's pixels, over the plot's height, its edges exchanged when
// the axis is reversed: where a new range lies in the chart laid out with the old one.
Rect RowChartRangeRect(const RowChartGeometry& geometry, const RowChartRange& range);

// What a zoom did: changed the range, refused (the user hears a beep), or nothing to do.
enum class ZoomOutcome : int32_t { Unchanged = 0, Changed = 1, Refused = 2 };
// Zoom in (the band becomes the range) or out (the range shrinks into the band).
enum class ZoomDirection : int32_t { In = 0, Out = 1 };

// The range starts as 0 to 1 with an empty history. The history keeps the 32 oldest saved ranges: a
// save into a full history is dropped (the range still changes), and a save of the range the history
// ends with is none. The wheel flag makes a run of wheel steps save only the range before the first.
//
// Every zoom refuses, changing nothing, when the geometry is not drawable or the band has no width:
// the range is worked out by dividing by the scale and by the band's width.
class RowChartZoom {
public:
    static constexpr int32_t kHistoryDepth = 32;

    const RowChartRange& Range() const { return range; }
    void SetRange(const RowChartRange& newRange) { range = newRange; }
    int32_t SavedCount() const { return int32_t(history.size()); }
    bool WheelRun() const { return wheelRun; }

    // The current range onto the history (see above); clears the wheel flag.
    void PushRange();
    // The last saved range becomes the range; false with none saved. Clears the wheel flag.
    bool PopRange();
    void ClearHistory();
    // (high - low) * 100000 < |high| + |low|: zooming in is refused.
    bool IsAtPrecisionLimit() const;

    // The band's pixels (laid out with the current range) become the range, without saving.
    bool SetRangeFromPixels(const RowChartGeometry& geometry, int32_t left, int32_t right);
    // The band that maps the whole plot into the band: zooming out into a dragged band. False for a
    // band without width.
    static bool WidenBand(const RowChartGeometry& geometry, int32_t& left, int32_t& right);

    // A click at x: in halves the range around the clicked value (refused at the precision limit);
    // out restores the last saved range (refused with none).
    ZoomOutcome Click(const RowChartGeometry& geometry, int32_t x, ZoomDirection direction);
    // A dragged band: in becomes the range (refused at the precision limit), out shrinks the range
    // into it. The range before is saved.
    ZoomOutcome Drag(const RowChartGeometry& geometry, int32_t left, int32_t right, ZoomDirection direction);
    // A wheel step at x: three quarters of the range around the pointer's value (forward), or four
    // thirds of it (backward, a negative delta). Nothing at the precision limit, either way.
    ZoomOutcome Wheel(const RowChartGeometry& geometry, int32_t x, int32_t delta);
    // The range from the largest and smallest shown values (at least 0 and at most 0), when they spread
    // and differ from the range; the range before is saved when asked.
    bool Fit(double low, double high, bool save);

private:
    RowChartRange range;
    std::vector<RowChartRange> history;
    bool wheelRun = false;
};

}  // namespace vek
