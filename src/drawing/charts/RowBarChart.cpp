// RowBarChart: areas, scale, axis, bars and hits of a chart of bars beside table rows.
#include "drawing/charts/RowBarChart.h"

#include <algorithm>
#include <cmath>

#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"

namespace vek {

namespace {

// A plot this wide or narrower has no scale.
constexpr int32_t kNarrowestScaledPlot = 2 * kRowChartPlotInset;
// Labels keep this far from each other; reversed ones stay right of kReversedLabelEnd.
constexpr int32_t kRowChartLabelGap = 8;
constexpr int32_t kReversedLabelEnd = 10;
constexpr int32_t kAxisLabelTop = 3;
constexpr int32_t kAxisLabelBottom = 15;
constexpr int32_t kAxisLabelRightPad = 4;
constexpr int32_t kMostLabelIntegerDigits = 9;

}  // namespace

int32_t RowChartHeight(int32_t scaleStep)
{
    // Clamping lets any step index the table safely: a step of 12 reads index 8 (72 pixels), and a
    // step of -1 reads index 0 (12 pixels).
    return kRowChartHeights[size_t(std::clamp(scaleStep, 0, int32_t(kRowChartHeights.size()) - 1))];
}

// Integer division centres the text. A row of 18 gives (18 - 12) / 2 = 3, while a row of 10 gives
// -1, which lifts the text above the row's top.
int32_t RowChartTextOffset(int32_t rowHeight) { return (rowHeight - kRowChartTextHeight) / 2; }

RowChartGeometry LayOutRowChart(const Rect& area, const Rect& clip, int32_t titleRight, double low, double high,
                                bool reversed)
{
    RowChartGeometry g;
    g.low = low;
    g.high = high;
    g.reversed = reversed;
    // The chart loses the axis strip at its foot. The title and plot below share the chart's top
    // and bottom.
    g.chart = MakeRect(area.left, area.top, area.right, area.bottom - kRowChartAxisHeight);
    // The split is clamped to the area's right edge, so a titleRight wider than the area leaves an
    // empty plot rather than one whose right lies left of its left.
    const int32_t split = std::min<int32_t>(area.left + titleRight, area.right);
    g.title = MakeRect(area.left, g.chart.top, split, g.chart.bottom);
    g.plot = MakeRect(split, g.chart.top, area.right, g.chart.bottom);
    g.clippedChart = IntersectRects(g.chart, clip);
    g.clippedTitle = IntersectRects(g.title, clip);
    g.clippedPlot = IntersectRects(g.plot, clip);
    const int32_t left = g.plot.left + kRowChartPlotInset;
    const int32_t right = g.plot.right - kRowChartPlotInset;
    // A NaN or infinite bound fails isfinite, and equal or swapped bounds fail high > low, so none
    // of these give a drawable chart.
    g.drawable = g.plot.Width() > kNarrowestScaledPlot && std::isfinite(high - low) && high > low;
    // The scale is built even when not drawable, so Pixel and ZeroPixel still answer. With a plot
    // from 100 to 200, the minimum maps to 102 and the maximum to 198; reversed, the minimum maps
    // to 198.
    g.scale = reversed ? ValueScale(low, high, right, left) : ValueScale(low, high, left, right);
    // Otherwise step keeps its default, which LayOutRowChartAxis never reads because it returns
    // early.
    if (g.drawable)
        g.step = AxisStepForLength(low, high, g.plot.Width());
    return g;
}

std::string RowChartAxisLabel(double value, int32_t decimals)
{
    NumberFormat format;
    // Any other decimals count switches to fixed point, capped at kMostLabelIntegerDigits integer
    // digits.
    if (decimals != kRowChartPlainLabelDecimals) {
        format.mode = NumberMode::Fixed;
        format.SetDecimals(decimals);
        format.fixedLimit = kMostLabelIntegerDigits;
    }
    String text;
    text.AppendDoubleFormat(value, format);
    return std::string(text.View());
}

std::vector<RowChartTick> LayOutRowChartAxis(const RowChartGeometry& geometry, const TextMeasure& measure)
{
    std::vector<RowChartTick> ticks;
    if (!geometry.drawable)
        return ticks;
    const std::vector<double> values = AxisTickValues(geometry.low, geometry.high, geometry.step.step);
    std::vector<int32_t> pixels;
    std::vector<int32_t> widths;
    ticks.reserve(values.size());
    for (double value : values) {
        RowChartTick tick;
        tick.value = value;
        tick.x = geometry.Pixel(value);
        tick.isZero = value == 0.0;
        tick.label = RowChartAxisLabel(value, geometry.step.decimals);
        pixels.push_back(tick.x);
        // The values, pixels and widths are parallel by index, so the indices FittingAxisLabels
        // returns address all three and ticks too.
        widths.push_back(measure(tick.label));
        ticks.push_back(std::move(tick));
    }
    // Labels are placed from the minimum's end: from the left, or from the plot's right edge when reversed.
    const int32_t first = geometry.reversed ? geometry.plot.right : 0;
    const int32_t last = geometry.reversed ? kReversedLabelEnd : geometry.plot.right;
    const int32_t top = geometry.plot.bottom + kAxisLabelTop;
    // Only the returned indices get a label. Every other tick keeps labelled false, an empty label
    // rectangle, and its text.
    for (int32_t index : FittingAxisLabels(values, geometry.step.step, pixels, widths, first, last, kRowChartLabelGap)) {
        RowChartTick& tick = ticks[size_t(index)];
        // A width of 21 gives half 10, so the rectangle runs from x - 10 to x + 14. A width of 20
        // gives half 9.
        const int32_t half = (widths[size_t(index)] - 1) / 2;
        tick.labelled = true;
        tick.labelRect = MakeRect(tick.x - half, top, tick.x + half + kAxisLabelRightPad,
                                  geometry.plot.bottom + kAxisLabelBottom);
    }
    return ticks;
}

std::vector<PlacedBar> LayOutRowBars(std::span<const double> values, const RowChartGeometry& geometry,
                                     BarArrangement style, int32_t rowTop, int32_t rowHeight)
{
    if (!geometry.drawable || values.empty())
        return {};
    BarGroupInput input;
    input.values = values;
    input.scale = geometry.scale;
    input.arrangement = style;
    // The cross axis is the row's own band, from rowTop down rowHeight pixels, with the values
    // laid along x.
    input.crossRule = BarCrossRule::Rows;
    input.direction = BarDirection::Horizontal;
    input.crossStart = rowTop;
    input.crossWidth = rowHeight;
    return LayOutBarGroup(input);
}

int32_t HitTestRowBars(std::span<const PlacedBar> bars, const RowChartGeometry& geometry, Point point,
                       Region* visible)
{
    if (!geometry.drawable)
        return -1;
    const int32_t hit = HitTestBars(bars, point, geometry.scale, BarDirection::Horizontal);
    // visible is left untouched when nothing is hit or no region is asked for.
    if (hit >= 0 && visible != nullptr) {
        Region region(bars[size_t(hit)].rect);
        // Bars later in the list are drawn over earlier ones, so each later rectangle is cut from
        // the hit bar's region.
        for (size_t later = size_t(hit) + 1; later < bars.size(); ++later)
            SubtractRectFromRegion(region, bars[later].rect);
        *visible = std::move(region);
    }
    return hit;
}

void WidenToRowValues(std::span<const double> values, bool stacked, double& low, double& high)
{
    double positive = 0.0;
    double negative = 0.0;
    for (double value : values) {
        // Infinities and NaN are skipped, so they neither widen the range nor enter a running sum.
        if (!std::isfinite(value))
            continue;
        // When stacked, each value is replaced by its sign's running sum. For 3, -2, 4 the values
        // become 3, -2, 7, so high reaches at least 7. A zero stays 0 and still pulls the range to
        // include 0. The bounds are only ever widened, never narrowed.
        if (stacked) {
            if (value > 0.0)
                value = positive += value;
            else if (value < 0.0)
                value = negative += value;
        }
        high = std::max(high, value);
        low = std::min(low, value);
    }
}

}  // namespace vek
