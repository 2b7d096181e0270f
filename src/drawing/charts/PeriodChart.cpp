// PeriodChart: the range, layout, hit testing and drawing of series of values per period.
#include "drawing/charts/PeriodChart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "drawing/DrawingPort.h"
#include "drawing/DrawingState.h"
#include "drawing/Region.h"
#include "drawing/charts/ChartDrawer.h"
#include "drawing/charts/ValueScale.h"

namespace vek {

namespace {

// Entries 0 and 1 are the opening value and the totals, so periods start at entry 2; entry 0 also
// serves as the level before the first period.
constexpr int32_t kFirstPeriod = 2;
constexpr int32_t kLeastPenWidth = 1;
constexpr int32_t kMostPenWidth = 6;
// The pixels kept below a range that does not end on 0, so that bars of the lowest value still show.
constexpr int32_t kBottomGap = 2;

// An index outside the values gives NaN, which the value range skips through its isfinite test.
double ValueAt(const PeriodSeries& series, int32_t entry)
{
    return entry >= 0 && size_t(entry) < series.values.size() ? series.values[size_t(entry)]
                                                               : std::numeric_limits<double>::quiet_NaN();
}

int32_t PenWidth(const PeriodSeries& series)
{
    // Line widths are held to 1 through 6 pixels for margins, hit testing and drawing alike.
    return std::clamp(series.lineWidth, kLeastPenWidth, kMostPenWidth);
}

Point PlotPoint(int32_t x, int32_t y)
{
    // Point takes v before h, so y goes first; both are clamped into the coordinate range.
    return Point{ClampCoordinate(y), ClampCoordinate(x)};
}

void AddSegment(PeriodChartLayout& layout, int32_t series, int32_t period, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    layout.segments.push_back({series, period, LineSegment{PlotPoint(x1, y1), PlotPoint(x2, y2)}});
}

// The bars of one group (a period, a day, a card) placed across `crossStart`, `crossWidth` pixels.
void AddBarGroup(PeriodChartLayout& layout, std::span<const PeriodSeries> series, std::span<const int32_t> barSeries,
                 int32_t entry, const ValueScale& scale, BarArrangement arrangement, int32_t crossStart, int32_t crossWidth)
{
    // A group holds at most 64 bar series; any beyond that are left out of the group.
    double values[64];
    const size_t count = std::min<size_t>(barSeries.size(), std::size(values));
    for (size_t b = 0; b < count; ++b)
        values[b] = ValueAt(series[size_t(barSeries[b])], entry);
    BarGroupInput group;
    group.values = std::span<const double>(values, count);
    group.scale = scale;
    group.arrangement = arrangement;
    group.crossRule = BarCrossRule::Periods;
    group.direction = BarDirection::Vertical;
    group.crossStart = crossStart;
    // The group is at least one pixel wide, so periods narrower than 3 pixels still get a column.
    group.crossWidth = std::max(crossWidth, 1);
    // The placed bar's series is its index within the group, which barSeries maps back to the
    // chart's series index.
    for (const PlacedBar& bar : LayOutBarGroup(group))
        layout.bars.push_back({barSeries[size_t(bar.series)], entry, bar.rect});
}

// A line that keeps its level from one entry's x to the next and then moves to the new value; its last
// level runs on to the plot's right edge. A value that cannot be drawn breaks it.
template <typename XOf>
void AddSteps(PeriodChartLayout& layout, const PeriodSeries& line, int32_t series, const TimePlot& plot, int32_t startX,
              int32_t entries, XOf xOf)
{
    const Rect& area = plot.Plot();
    int32_t prevX = startX;
    // The first level is entry 0's opening value, starting at the range's start x.
    int32_t prevY = plot.ValueY(ValueAt(line, 0));
    int32_t prevEntry = 0;
    for (int32_t i = kFirstPeriod; i < entries; ++i) {
        const int32_t x = xOf(i);
        // The entries are taken as running left to right, so the first one beyond the plot's right
        // edge ends the walk.
        if (x > area.right)
            break;
        const int32_t y = plot.ValueY(ValueAt(line, i));
        // The horizontal part carries the previous entry's level up to x, starting no further left
        // than the plot. It belongs to that entry, while the vertical move at x belongs to entry
        // i. Entries left of the plot still update the previous level below.
        if (x >= area.left && prevY != kUndrawablePixel) {
            AddSegment(layout, series, prevEntry, std::max<int32_t>(prevX, area.left), prevY, x, prevY);
            if (y != kUndrawablePixel && y != prevY)
                AddSegment(layout, series, i, x, prevY, x, y);
        }
        prevX = x;
        prevY = y;
        prevEntry = i;
    }
    // The last drawable level runs on to the plot's right edge.
    if (prevY != kUndrawablePixel && prevX < area.right)
        AddSegment(layout, series, prevEntry, std::max<int32_t>(prevX, area.left), prevY, area.right, prevY);
}

void LayOutCalendar(PeriodChartLayout& layout, const PeriodChartInput& input, const TimePlot& plot,
                    const ValueScale& scale, std::span<const int32_t> barSeries, std::span<const int32_t> lineSeries)
{
    const Rect& area = plot.Plot();
    const int32_t entries = int32_t(input.ends.size());
    // Each calendar period spans from the previous period's end, or from the start date for the
    // first, to its own end.
    int32_t prevX = plot.DateX(input.start, TimePlot::DayEdge::Start);
    std::vector<int32_t> prevY(lineSeries.size());
    for (size_t l = 0; l < lineSeries.size(); ++l)
        prevY[l] = plot.ValueY(ValueAt(input.series[size_t(lineSeries[l])], 0));
    for (int32_t i = kFirstPeriod; i < entries; ++i) {
        const int32_t startX = prevX;
        const int32_t endX = plot.DateX(input.ends[size_t(i)], TimePlot::DayEdge::End);
        if (startX > area.right)
            break;
        const bool visible = endX >= area.left;
        // Bars are inset a pixel on each side: with startX 100 and endX 120, the group starts at
        // 101 and is 18 pixels wide.
        if (visible && !barSeries.empty())
            AddBarGroup(layout, input.series, barSeries, i, scale, input.arrangement, startX + 1, endX - 1 - (startX + 1));
        for (size_t l = 0; l < lineSeries.size(); ++l) {
            const int32_t y = plot.ValueY(ValueAt(input.series[size_t(lineSeries[l])], i));
            // A line runs straight from the previous value at the period's start to this value at
            // its end.
            if (visible && prevY[l] != kUndrawablePixel && y != kUndrawablePixel)
                AddSegment(layout, lineSeries[l], i, startX, prevY[l], endX, y);
            // The previous value advances even for periods left of the plot, so the first visible
            // segment starts from the right level.
            prevY[l] = y;
        }
        prevX = endX;
    }
}

void LayOutDays(PeriodChartLayout& layout, const PeriodChartInput& input, const TimePlot& plot, const ValueScale& scale,
                std::span<const int32_t> barSeries, std::span<const int32_t> lineSeries)
{
    const Rect& area = plot.Plot();
    const int32_t entries = int32_t(input.ends.size());
    // In days mode, each day's bars fill that day from its start to its end edge, inset by a
    // pixel; the loop is skipped when there are no bars.
    for (int32_t i = kFirstPeriod; i < entries && !barSeries.empty(); ++i) {
        const int32_t dayStart = plot.DateX(input.ends[size_t(i)], TimePlot::DayEdge::Start);
        const int32_t dayEnd = plot.DateX(input.ends[size_t(i)], TimePlot::DayEdge::End);
        if (dayStart > area.right)
            break;
        if (dayEnd >= area.left)
            AddBarGroup(layout, input.series, barSeries, i, scale, input.arrangement, dayStart + 1, dayEnd - 1 - (dayStart + 1));
    }
    const int32_t startX = plot.DateX(input.start, TimePlot::DayEdge::Start);
    // Lines change level at the start of each entry's day.
    const auto xOf = [&](int32_t i) { return plot.DateX(input.ends[size_t(i)], TimePlot::DayEdge::Start); };
    for (int32_t s : lineSeries)
        AddSteps(layout, input.series[size_t(s)], s, plot, startX, entries, xOf);
}

void LayOutCards(PeriodChartLayout& layout, const PeriodChartInput& input, const TimePlot& plot, const ValueScale& scale,
                 std::span<const int32_t> barSeries, std::span<const int32_t> lineSeries)
{
    const Rect& area = plot.Plot();
    const int32_t entries = int32_t(input.ends.size());
    // A card's x is placed within its date's bar by its fraction, so cards that share a date stand
    // side by side; a missing fraction gives 0.
    const auto xOf = [&](int32_t i) {
        const double fraction = size_t(i) < input.fractions.size() ? input.fractions[size_t(i)] : 0.0;
        return plot.DateXInBar(input.ends[size_t(i)], fraction);
    };
    const int32_t zeroY = scale.ZeroPixel();
    // The spike form is used for exactly one bar series with at most one line.
    if (barSeries.size() == 1 && lineSeries.size() <= 1) {
        // The spike chart: per pixel column, from the zero line up to the highest value and down to the
        // lowest of the cards on it.
        const PeriodSeries& bars = input.series[size_t(barSeries[0])];
        // The lowest int32_t means no column is open yet.
        int32_t columnX = std::numeric_limits<int32_t>::min();
        int32_t columnEntry = 0;
        int32_t top = zeroY;
        int32_t bottom = zeroY;
        // A column becomes a one-pixel-wide rectangle from top through bottom inclusive. A column
        // that never left the zero line adds nothing.
        const auto flush = [&] {
            if (columnX != std::numeric_limits<int32_t>::min() && top != bottom)
                layout.bars.push_back({barSeries[0], columnEntry, MakeRect(columnX, top, columnX + 1, bottom + 1)});
        };
        for (int32_t i = kFirstPeriod; i < entries; ++i) {
            const int32_t x = xOf(i);
            if (x > area.right)
                break;
            if (x < area.left)
                continue;
            const double value = ValueAt(bars, i);
            if (!std::isfinite(value))
                continue;
            const int32_t y = scale.Pixel(value);
            // Consecutive cards on the same pixel column share one spike that covers zero and
            // every value on it. With zeroY 50 and values at y 30 and y 60, the rectangle runs
            // from 30 to 61.
            if (x != columnX) {
                flush();
                columnX = x;
                columnEntry = i;
                top = bottom = zeroY;
            }
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        flush();
    } else if (!barSeries.empty()) {
        // The combined chart: each card's bars as lines from the zero line, negative then positive,
        // each list tallest first.
        const BarArrangement arrangement =
            input.arrangement == BarArrangement::Stacked ? BarArrangement::Stacked : BarArrangement::Overlaid;
        // Stacked bars stay stacked; every other arrangement is overlaid.
        for (int32_t i = kFirstPeriod; i < entries; ++i) {
            const int32_t x = xOf(i);
            if (x > area.right)
                break;
            // Each card is a one-pixel-wide group at its own x.
            if (x >= area.left)
                AddBarGroup(layout, input.series, barSeries, i, scale, arrangement, x, 1);
        }
    }
    const int32_t startX = plot.DateX(input.start, TimePlot::DayEdge::Start);
    for (int32_t s : lineSeries)
        AddSteps(layout, input.series[size_t(s)], s, plot, startX, entries, xOf);
}

Rect SegmentBounds(const LineSegment& segment, int32_t halfWidth)
{
    // The segment's box is widened by the pen's half width, and right and bottom get one more
    // pixel so the end pixel falls inside.
    return MakeRect(std::min(segment.from.h, segment.to.h) - halfWidth, std::min(segment.from.v, segment.to.v) - halfWidth,
                    std::max(segment.from.h, segment.to.h) + halfWidth + 1,
                    std::max(segment.from.v, segment.to.v) + halfWidth + 1);
}

void DrawPeriodChartUnclipped(const PeriodChartLayout& layout, std::span<const PeriodSeries> series);

}  // namespace

// Each run of equal ends gets the fractions 0, 1/n, 2/n and so on; three cards on one date get 0,
// 1/3 and 2/3. Entries 0 and 1 keep 0. Only adjacent equal ends form a run.
std::vector<double> CardPeriodFractions(std::span<const PackedDate> ends)
{
    std::vector<double> fractions(ends.size(), 0.0);
    size_t i = std::min<size_t>(kFirstPeriod, ends.size());
    while (i < ends.size()) {
        size_t j = i + 1;
        while (j < ends.size() && ends[j] == ends[i])
            ++j;
        const double n = double(j - i);
        for (size_t k = i; k < j; ++k)
            fractions[k] = double(k - i) / n;
        i = j;
    }
    return fractions;
}

// The binary search needs ends ascending from entry 2 on. With no periods, or none on or after the
// date, the result is ends.size().
int32_t FirstPeriodOnOrAfter(std::span<const PackedDate> ends, PackedDate date)
{
    if (ends.size() <= size_t(kFirstPeriod))
        return int32_t(ends.size());
    const auto found = std::lower_bound(ends.begin() + kFirstPeriod, ends.end(), date);
    return int32_t(found - ends.begin());
}

PeriodValueRange ComputePeriodValueRange(const PeriodChartInput& input, PackedDate firstDate, PackedDate lastDate,
                                         bool fromZero, double axisLow, double axisHigh, bool reversed)
{
    // With fromZero, 0 starts inside the range; otherwise the infinities let the first finite
    // value set both ends.
    double low = fromZero ? 0.0 : std::numeric_limits<double>::infinity();
    double high = fromZero ? 0.0 : -std::numeric_limits<double>::infinity();
    const auto widen = [&](double value) {
        if (!std::isfinite(value))
            return;
        low = std::min(low, value);
        high = std::max(high, value);
    };
    const int32_t entries = int32_t(input.ends.size());
    const int32_t first = FirstPeriodOnOrAfter(input.ends, firstDate);
    // For the first period the level before it is the opening value, entry 0; the totals at entry
    // 1 are skipped. Any bar series keeps 0 in the range.
    if (first < entries) {
        // Lines come from the value before the first period shown, bars from 0.
        const int32_t before = first == kFirstPeriod ? 0 : first - 1;
        for (const PeriodSeries& series : input.series) {
            if (series.style == PeriodSeriesStyle::Line)
                widen(ValueAt(series, before));
            else if (series.style == PeriodSeriesStyle::Bars)
                widen(0.0);
        }
    }
    const bool stacked = input.arrangement == BarArrangement::Stacked;
    // Periods are read up to the first one that ends after lastDate.
    for (int32_t i = first; i < entries && input.ends[size_t(i)] <= lastDate; ++i) {
        double positive = 0.0;
        double negative = 0.0;
        for (const PeriodSeries& series : input.series) {
            if (series.style == PeriodSeriesStyle::None)
                continue;
            double value = ValueAt(series, i);
            // Stacked bars sum positives and negatives separately, and the range takes each
            // running total. For the values 3, -2 and 4, the totals are 3, -2 and 7, so the range
            // covers -2 to 7.
            if (stacked && series.style == PeriodSeriesStyle::Bars && std::isfinite(value)) {
                if (value > 0.0)
                    value = positive += value;
                else if (value < 0.0)
                    value = negative += value;
            }
            widen(value);
        }
    }
    // With no finite values at all, the range falls back to 0 to 1.
    if (!std::isfinite(high))
        high = 1.0;
    if (!std::isfinite(low))
        low = 0.0;
    // A finite axis bound overrides the data's bound.
    if (std::isfinite(axisHigh))
        high = axisHigh;
    if (std::isfinite(axisLow))
        low = axisLow;
    // A bound order left inverted by the overrides is made flat and then widened.
    if (high < low)
        high = low;
    if (high == low) {
        // A flat range is widened by a tenth of its size plus 1: a value of 50 gives 50 to 56, or
        // 44 to 50 when reversed.
        const double d = std::fabs(high) * 0.1 + 1.0;
        if (reversed)
            low -= d;
        else
            high += d;
    }
    return {low, high};
}

PeriodChartMargins ComputePeriodChartMargins(std::span<const PeriodSeries> series, double bottomValue)
{
    int32_t widest = 0;
    for (const PeriodSeries& each : series) {
        if (each.style == PeriodSeriesStyle::Line)
            widest = std::max(widest, PenWidth(each));
    }
    if (widest == 0)
        widest = 1;
    // The top margin is half the widest pen and the bottom is the rest less one: width 5 gives 2
    // and 2, width 4 gives 2 and 1, and width 1 gives 0 and 0.
    PeriodChartMargins margins{widest / 2, (widest - 1) / 2};
    // A bottom value other than 0 gets 2 more pixels, so bars of the lowest value show.
    if (bottomValue != 0.0)
        margins.bottom += kBottomGap;
    return margins;
}

std::vector<bool> SeriesTooSmallToSee(const PeriodChartInput& input, const PeriodChartLayout& layout, int32_t zeroY)
{
    // A series is too small when it has a non-zero period value, yet nothing it draws gets 2
    // pixels away from the zero line.
    constexpr int32_t kLeastSeenDistance = 2;
    std::vector<int32_t> farthest(input.series.size(), 0);
    auto reach = [&](int32_t series, int32_t y) {
        if (series >= 0 && size_t(series) < farthest.size() && y != kUndrawablePixel)
            farthest[size_t(series)] = std::max(farthest[size_t(series)], std::abs(y - zeroY));
    };
    for (const PeriodChartBar& bar : layout.bars) {
        // Rectangles end before their bottom, so the bar's last row is bottom - 1.
        reach(bar.series, bar.rect.top);
        reach(bar.series, bar.rect.bottom - 1);
    }
    for (const PeriodChartSegment& segment : layout.segments) {
        reach(segment.series, segment.segment.from.v);
        reach(segment.series, segment.segment.to.v);
    }
    std::vector<bool> tooSmall(input.series.size(), false);
    for (size_t i = 0; i < input.series.size(); ++i) {
        const PeriodSeries& series = input.series[i];
        if (series.style == PeriodSeriesStyle::None)
            continue;
        // The opening value and the totals (entries 0 and 1) are no periods of the chart.
        const bool anyValue = std::any_of(series.values.begin() + std::min<size_t>(2, series.values.size()),
                                          series.values.end(), [](double v) { return std::isfinite(v) && v != 0.0; });
        // Series with no non-zero period value are never reported as too small.
        tooSmall[i] = anyValue && farthest[i] < kLeastSeenDistance;
    }
    return tooSmall;
}

PeriodChartLayout LayOutPeriodChart(const PeriodChartInput& input, const TimePlot& plot, double low, double high)
{
    PeriodChartLayout layout;
    // An invalid range, a zero-size plot or no series to draw returns a layout with no bars or
    // segments.
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low))
        return layout;
    const Rect& area = plot.Plot();
    if (area.right <= area.left || area.bottom <= area.top)
        return layout;
    std::vector<int32_t> barSeries;
    std::vector<int32_t> lineSeries;
    for (size_t s = 0; s < input.series.size(); ++s) {
        if (input.series[s].style == PeriodSeriesStyle::Bars)
            barSeries.push_back(int32_t(s));
        else if (input.series[s].style == PeriodSeriesStyle::Line)
            lineSeries.push_back(int32_t(s));
    }
    if (barSeries.empty() && lineSeries.empty())
        return layout;
    // The plot's rectangle is set only once there is something to draw; DrawPeriodChart clips to
    // it.
    layout.plot = area;
    // The scale takes its pixels from plot.ValueY, so bars and lines agree on where each value
    // lies.
    const ValueScale scale(low, high, plot.ValueY(low), plot.ValueY(high));
    switch (input.shape) {
    case PeriodChartShape::Calendar: LayOutCalendar(layout, input, plot, scale, barSeries, lineSeries); break;
    case PeriodChartShape::Days: LayOutDays(layout, input, plot, scale, barSeries, lineSeries); break;
    case PeriodChartShape::Cards: LayOutCards(layout, input, plot, scale, barSeries, lineSeries); break;
    }
    return layout;
}

ChartHit HitTestPeriodChart(const PeriodChartLayout& layout, std::span<const PeriodSeries> series, Point point)
{
    ChartHit hit;
    // The probes move outward from the point itself. At each one, segments are tried before bars,
    // and each list is walked from its last item to its first.
    for (int32_t offset : kHitProbeOffsets) {
        const Point probe{ClampCoordinate(point.v + offset), point.h};
        const int32_t widen = std::abs(offset);
        for (size_t i = layout.segments.size(); i-- > 0;) {
            const PeriodChartSegment& line = layout.segments[i];
            // A line is hit within half its pen width plus one pixel.
            const int32_t half = size_t(line.series) < series.size() ? PenWidth(series[size_t(line.series)]) / 2 : 0;
            if (!IsNearSegment(line.segment, probe, half + 1))
                continue;
            hit.series = line.series;
            hit.item = line.period;
            hit.bounds = SegmentBounds(line.segment, half);
            // The bounds are widened sideways by the probe's offset, so they hold the point that
            // was tried.
            hit.bounds.left = ClampCoordinate(hit.bounds.left - widen);
            hit.bounds.right = ClampCoordinate(hit.bounds.right + widen);
            return hit;
        }
        for (size_t i = layout.bars.size(); i-- > 0;) {
            const PeriodChartBar& bar = layout.bars[i];
            if (!IsPointInRect(probe, bar.rect))
                continue;
            hit.series = bar.series;
            hit.item = bar.period;
            hit.bounds = bar.rect;
            hit.bounds.left = ClampCoordinate(hit.bounds.left - widen);
            hit.bounds.right = ClampCoordinate(hit.bounds.right + widen);
            return hit;
        }
    }
    return hit;
}

void DrawPeriodChart(const PeriodChartLayout& layout, std::span<const PeriodSeries> series)
{
    DrawingPort* port = CurrentPort();
    if (layout.IsEmpty() || port == nullptr)
        return;
    // The port's clip is narrowed to the plot for the drawing and then restored, so nothing spills
    // outside the plot.
    const Region saved = port->Clip();
    Region within = saved;
    IntersectRegionWithRect(within, layout.plot);
    port->SetClip(within);
    DrawPeriodChartUnclipped(layout, series);
    port->SetClip(saved);
}

namespace {

void DrawPeriodChartUnclipped(const PeriodChartLayout& layout, std::span<const PeriodSeries> series)
{
    ChartDrawer drawer;
    std::vector<int32_t> colours(series.size());
    for (size_t s = 0; s < series.size(); ++s)
        colours[s] = series[s].colour;
    std::vector<PlacedBar> bars;
    bars.reserve(layout.bars.size());
    for (const PeriodChartBar& bar : layout.bars)
        bars.push_back({bar.series, 0, bar.rect});
    drawer.DrawBars(bars, colours);
    std::vector<LineSegment> segments;
    // Lines are drawn after all the bars, one series at a time with its own colour and pen, so
    // lines lie over the bars.
    for (size_t s = 0; s < series.size(); ++s) {
        if (series[s].style != PeriodSeriesStyle::Line)
            continue;
        segments.clear();
        for (const PeriodChartSegment& line : layout.segments) {
            if (line.series == int32_t(s))
                segments.push_back(line.segment);
        }
        if (!segments.empty())
            drawer.DrawLineSeries(segments, series[s].colour, PenWidth(series[s]));
    }
}

}  // namespace

}  // namespace vek
