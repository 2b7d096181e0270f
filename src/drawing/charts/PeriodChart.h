// PeriodChart: series of values per period drawn over a time plot, as lines and bars: the value range
// they need, their layout as pure arithmetic, what lies under a point, and their drawing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drawing/Geometry.h"
#include "drawing/charts/BarLayout.h"
#include "drawing/charts/ChartContent.h"
#include "drawing/charts/LineLayout.h"
#include "drawing/charts/TimePlot.h"
#include "foundation/numbers/PackedDate.h"

namespace vek {

// How a series is drawn: not at all, as a line through the periods' ends, or as bars across them.
enum class PeriodSeriesStyle : int32_t { None = 0, Line = 1, Bars = 2 };

// One series: its style, colour (of the drawing layer's table), pen width 1-6 for a line, and one value
// per entry: entry 0 the opening value (what stands before the first period), entry 1 unused (the
// totals), entries 2 on the periods.
struct PeriodSeries {
    PeriodSeriesStyle style = PeriodSeriesStyle::None;
    int32_t colour = 0;
    int32_t lineWidth = 1;
    std::span<const double> values;
};

// How the periods lie on the time axis: periods of the calendar (bars across each period, lines from
// end to end), one period per day with data (bars in the day, lines that keep their level until the
// next day), or one period per card or line (several on a day, spread over it: steps, and one bar
// series with at most one line as spikes per pixel column, more bar series as a line per card).
enum class PeriodChartShape : int32_t { Calendar = 0, Days = 1, Cards = 2 };

// Entry i ends on `ends[i]` (entries 0 and 1 are not periods); the first period starts on `start`. Card
// periods take their place within their day from `fractions` (see CardPeriodFractions).
struct PeriodChartInput {
    PeriodChartShape shape = PeriodChartShape::Calendar;
    BarArrangement arrangement = BarArrangement::Staggered;
    PackedDate start = 0;
    std::span<const PackedDate> ends;
    std::span<const double> fractions;
    std::span<const PeriodSeries> series;
};

// The card periods that share a date are spread evenly over it: the k-th of n at k / n of the day.
std::vector<double> CardPeriodFractions(std::span<const PackedDate> ends);

// The value range of the series over the periods that end from `firstDate` to `lastDate`: each styled
// series' finite values (stacked bars as running sums per sign), lines also their value before the
// first period shown and bars 0. With `fromZero` the range starts at 0 either way. Nothing found gives
// 0 to 1; a finite `axisLow` or `axisHigh` replaces its end; an inverted range closes on the low end
// and a flat one opens by |high| * 0.1 + 1 (downwards when `reversed`), so a scale never divides by 0.
struct PeriodValueRange {
    double low = 0.0;
    double high = 1.0;
};
PeriodValueRange ComputePeriodValueRange(const PeriodChartInput& input, PackedDate firstDate, PackedDate lastDate,
                                         bool fromZero, double axisLow, double axisHigh, bool reversed);

// The first entry from 2 on that ends on or after the date (ends.size() when none).
int32_t FirstPeriodOnOrAfter(std::span<const PackedDate> ends, PackedDate date);

// The plot's margins for the series: half the widest line's pen above and the rest below, 2 more
// below unless the value at the bottom of the axis is exactly 0.
struct PeriodChartMargins {
    int32_t top = 0;
    int32_t bottom = 0;
};
PeriodChartMargins ComputePeriodChartMargins(std::span<const PeriodSeries> series, double bottomValue);

// What is drawn: bars and one-pixel spikes (rectangles), and line segments, each with its series and
// period (the entry index).
struct PeriodChartBar {
    int32_t series = 0;
    int32_t period = 0;
    Rect rect;
};
struct PeriodChartSegment {
    int32_t series = 0;
    int32_t period = 0;
    LineSegment segment;
};
struct PeriodChartLayout {
    std::vector<PeriodChartBar> bars;
    std::vector<PeriodChartSegment> segments;
    // The plot the layout is drawn within (a line from a period that starts left of it is cut there).
    Rect plot{};
    bool IsEmpty() const { return bars.empty() && segments.empty(); }
};

// The layout over the plot (laid out for the same value range). Only the periods that reach into the
// plot are laid out. A plot without a value range (flat or not finite) lays out nothing.
PeriodChartLayout LayOutPeriodChart(const PeriodChartInput& input, const TimePlot& plot, double low, double high);

// Which series the layout shows too small to be seen (one flag per series of the input): a series
// drawn with a value other than 0 whose bars and line points all lie within a pixel of the zero
// line `zeroY`. The scale is made for the largest series, so one of thousands beside one of tens of
// thousands lies on the zero line; the legend says so instead of leaving it unseen.
std::vector<bool> SeriesTooSmallToSee(const PeriodChartInput& input, const PeriodChartLayout& layout, int32_t zeroY);

// The element under the point: the point itself, then 1, 2 and 3 pixels above and below; at each try
// the lines (within their pen's half width plus a pixel), then the bars, last drawn first. The hit's
// bounds are the element's, widened sideways by the pixels of the try.
ChartHit HitTestPeriodChart(const PeriodChartLayout& layout, std::span<const PeriodSeries> series, Point point);

// Draws the bars (in their series' colours, framed) and then the lines into the current focus.
void DrawPeriodChart(const PeriodChartLayout& layout, std::span<const PeriodSeries> series);

}  // namespace vek
