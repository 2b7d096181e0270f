// GraphFrame: the plot, the value and time axes and the markers of a chart over time.
#include "drawing/charts/GraphFrame.h"

#include <algorithm>
#include <cmath>

#include "drawing/Fonts.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "drawing/charts/ChartDrawer.h"
#include "drawing/charts/ValueScale.h"
#include "foundation/numbers/AxisSteps.h"
#include "foundation/numbers/NumberMath.h"

namespace vek {

namespace {

constexpr int32_t kMostLabelDecimals = 6;
constexpr int32_t kLabelHalfHeight = 6;
constexpr int32_t kLabelRightGap = 4;
constexpr int32_t kValueTickLength = 2;
constexpr int32_t kUnitRaise = 4;

// True when value lies within a small tolerance of a whole multiple of labelStep. The window runs
// from 0.01 steps below a multiple to 0.09 steps above it. For example, value 10 with step 5 gives
// ratio 2.01, fraction 0.01, so true; value 2.5 gives 0.51, so false.
bool IsLabelMultiple(double value, double labelStep)
{
    // A zero, negative or NaN step never marks a major line, and the division below is never made
    // with it.
    if (!(labelStep > 0.0))
        return false;
    const double ratio = std::fabs(value / labelStep) + 0.01;
    return ratio - std::floor(ratio) < 0.1;
}

}  // namespace

// Each call measures the text with MeasureTextWidth at that moment, so the style in effect when
// the measure is called is the one used.
TextMeasure CurrentTextMeasure()
{
    return [](std::string_view text) { return MeasureTextWidth(text.data(), int32_t(text.size())); };
}

GraphFrameLayout LayOutGraphFrame(const GraphFrameInput& input, const TextMeasure& measure)
{
    GraphFrameLayout layout;
    layout.range = input.range;
    GraphRange& range = layout.range;
    // A non-finite bound replaces the whole range with 0 to 1, so the tick steps and the value
    // scale always get finite numbers.
    if (!std::isfinite(range.low) || !std::isfinite(range.high)) {
        range.low = 0.0;
        range.high = 1.0;
    }
    if (range.low > range.high)
        std::swap(range.low, range.high);
    (void)WidenFlatRange(range.low, range.high);
    // The dates are compared as day numbers and swapped if needed, so firstDate never comes after
    // lastDate.
    if (PackedDateToDayNumber(range.lastDate) < PackedDateToDayNumber(range.firstDate))
        std::swap(range.firstDate, range.lastDate);

    // The steps come from the frame's height, because the plot does not exist yet; its size
    // depends on the label column measured below.
    const AxisTickSteps steps = AxisTickStepsForHeight(range.low, range.high, input.frame.Height());
    layout.tickStep = steps.tick;
    layout.labelStep = steps.label;
    layout.decimals = steps.decimals;
    // The labels are divided by a power of ten, and the decimals are raised by the same exponent.
    // With exponent 3 and 0 decimals, the value 1500 is formatted as 1.5 with 3 decimals.
    if (input.options.thousands) {
        layout.unitExponent = ThousandsExponent(range.low, range.high);
        layout.decimals += layout.unitExponent;
    }
    // More than 6 decimals falls back to 0 rather than being held at 6. The next line also raises
    // a negative count to 0.
    if (layout.decimals > kMostLabelDecimals)
        layout.decimals = 0;
    layout.decimals = std::max(layout.decimals, 0);
    const double unit = PowerOfTen(layout.unitExponent);
    // The column is sized from the labels of both ends of the range, because either one can be the
    // wider, for example a negative low value.
    layout.labelColumn = ValueLabelColumnWidth(measure(AxisLabelText(range.high / unit, layout.decimals)),
                                               measure(AxisLabelText(range.low / unit, layout.decimals)));

    TimePlotInput plotInput;
    plotInput.frame = input.frame;
    plotInput.labelColumn = layout.labelColumn;
    plotInput.firstDate = range.firstDate;
    plotInput.lastDate = range.lastDate;
    plotInput.low = range.low;
    plotInput.high = range.high;
    plotInput.topMargin = input.topMargin;
    plotInput.bottomMargin = input.bottomMargin;
    plotInput.reversed = input.options.reversed;
    // The plot is kept in the layout, so DrawGraphFrame and the periods callback use the same
    // geometry as the ticks placed here.
    const TimePlot& plot = layout.plot.emplace(plotInput);
    const Rect& area = plot.Plot();
    // A plot of a few pixels has no room for an axis: nothing is drawn rather than a scale divided by
    // a height of zero.
    if (area.Width() < kLeastGraphPlot || area.Height() - input.topMargin - input.bottomMargin < kLeastGraphPlot)
        return layout;
    // An early return above leaves drawable false and ticks empty, and DrawGraphFrame then draws
    // nothing.
    layout.drawable = true;
    layout.verticalGrid = input.options.verticalGrid;
    // A date of 0 means no marker; DrawGraphFrame draws a band only for a non-zero date.
    layout.today = input.options.markToday ? input.today : 0;
    layout.referenceDate = input.options.markReference ? input.referenceDate : 0;

    std::vector<NamedSpan> periods;
    if (input.periods)
        periods = input.periods(plot);
    // Ticks above high, allowing a billionth of a step for rounding, end the loop.
    for (double value : AxisTickValues(range.low, range.high, layout.tickStep)) {
        if (value > range.high + layout.tickStep * 1e-9)
            break;
        GraphTick tick;
        tick.value = value;
        tick.y = plot.ValueY(value);
        // A value within half a step of 0 counts as zero, so a tick that rounding leaves at
        // something like 1e-17 is labelled 0. With step 0.1, any magnitude below 0.05 counts.
        const bool zero = std::fabs(value) * 2.0 < layout.tickStep;
        const bool atBottom = tick.y >= area.bottom - 1;
        // The bottom tick keeps its label only when period spans label the time axis; otherwise
        // its label stays empty.
        if (!(atBottom && periods.empty())) {
            tick.label = AxisLabelText(zero ? 0.0 : value / unit, layout.decimals);
            // Centred on the tick, but not cut off at the frame's top.
            const int32_t top = std::max<int32_t>(tick.y - kLabelHalfHeight, input.frame.top);
            // The label spans from the frame's left edge to 4 pixels before the plot and is 12
            // pixels high; DrawGraphFrame draws it right-aligned.
            tick.labelRect = MakeRect(input.frame.left, top, area.left - kLabelRightGap, top + 2 * kLabelHalfHeight);
        }
        // A tick at or below the plot's last row gets no grid line. Otherwise Solid takes
        // precedence over Major, and Major over Minor.
        if (tick.y < area.bottom - 1) {
            if (input.solidZero && zero)
                tick.line = GraphGridLine::Solid;
            else if ((input.options.zeroLine && zero) || (input.options.horizontalGrid && IsLabelMultiple(value, layout.labelStep)))
                tick.line = GraphGridLine::Major;
            else if (input.options.horizontalGrid)
                tick.line = GraphGridLine::Minor;
        }
        layout.ticks.push_back(std::move(tick));
    }
    // Exponent 3 shows as "*1000"; any other non-zero exponent, 6 for example, shows "*10" with
    // "6" drawn raised after it.
    if (layout.unitExponent == 3) {
        layout.unitText = "*1000";
    } else if (layout.unitExponent != 0) {
        layout.unitText = "*10";
        layout.unitExponentText = std::to_string(layout.unitExponent);
    }
    layout.unitRect = MakeRect(input.frame.left, input.frame.top, area.left - kLabelRightGap, input.frame.top + 12);

    // Named period spans replace the calendar axis whenever the callback returns any.
    if (!periods.empty())
        layout.timeAxis = LayOutSpanAxis(periods, area, measure);
    else
        layout.timeAxis = LayOutTimeAxis(plot, ChooseTimeAxisStep(plot, input.timeUnit), input.timeUnit, measure);
    return layout;
}

void DrawGraphFrame(const GraphFrameLayout& layout)
{
    // Checking plot as well as drawable keeps a default-built layout harmless.
    if (!layout.drawable || !layout.plot)
        return;
    const TimePlot& plot = *layout.plot;
    const Rect& area = plot.Plot();
    ChartDrawer drawer;
    // The day bands are drawn first, so the grid lines and axes go over them.
    if (layout.today != 0)
        drawer.DrawDayBand(plot, layout.today, kGraphTodayColour);
    if (layout.referenceDate != 0)
        drawer.DrawDayBand(plot, layout.referenceDate, kGraphReferenceColour);
    for (const GraphTick& tick : layout.ticks) {
        switch (tick.line) {
        case GraphGridLine::None: break;
        // A solid line uses the current pen, while major and minor lines fill a one-pixel-high row
        // in their own colours.
        case GraphGridLine::Solid: DrawLineRel(area.left, tick.y, area.Width() - 1, 0); break;
        case GraphGridLine::Major: FillRectColor(MakeRect(area.left, tick.y, area.right, tick.y + 1), kGraphMajorLineColour); break;
        case GraphGridLine::Minor: FillRectColor(MakeRect(area.left, tick.y, area.right, tick.y + 1), kGraphMinorLineColour); break;
        }
    }
    drawer.DrawTimeAxis(layout.timeAxis, area, layout.verticalGrid ? AxisGridLines::Every : AxisGridLines::None);
    // The previous alignment is kept and restored after the labels, so the unit label and the
    // caller keep their own alignment.
    const uint16_t alignment = SetTextAlignment(kAlignRight);
    for (const GraphTick& tick : layout.ticks) {
        // Ticks more than a pixel outside the plot get no tick mark or label.
        if (tick.y < area.top - 1 || tick.y > area.bottom)
            continue;
        DrawLineRel(area.left - kValueTickLength, tick.y, kValueTickLength - 1, 0);
        if (!tick.label.empty())
            DrawTextInRect(tick.labelRect, tick.label);
    }
    (void)SetTextAlignment(alignment);
    if (!layout.unitText.empty()) {
        DrawTextInRect(layout.unitRect, layout.unitText);
        if (!layout.unitExponentText.empty()) {
            // The exponent starts where the "*10" text ends, measured in the current style, and
            // sits 4 pixels higher.
            const int32_t left = layout.unitRect.left + MeasureTextWidth(layout.unitText.data(), int32_t(layout.unitText.size()));
            DrawTextInRect(MakeRect(left, layout.unitRect.top - kUnitRaise, layout.unitRect.right, layout.unitRect.bottom - kUnitRaise),
                           layout.unitExponentText);
        }
    }
}

}  // namespace vek
