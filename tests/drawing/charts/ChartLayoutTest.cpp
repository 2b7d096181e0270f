// Tests of the chart layouts: value scales and axes, bar groups, ring charts, lines and legends, all
// pure arithmetic, with their hit testing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/charts/BarLayout.h"
#include "drawing/charts/ChartLegend.h"
#include "drawing/charts/LineLayout.h"
#include "drawing/charts/RingLayout.h"
#include "drawing/charts/TimeAxis.h"
#include "drawing/charts/TimePlot.h"
#include "drawing/charts/TotalsBars.h"
#include "drawing/charts/ValueAxis.h"
#include "drawing/charts/ValueScale.h"
#include "foundation/numbers/PackedDate.h"

namespace vek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

int32_t SixPixelsAChar(std::string_view text) { return int32_t(text.size()) * 6; }

// A year of 2023 over a plot 365 pixels wide and 200 high (from 20, 4), 0 to 100 up it.
TimePlotInput YearPlot()
{
    TimePlotInput input;
    input.frame = MakeRect(0, 0, 392, 219);
    input.firstDate = MakePackedDate(2023, 1, 1);
    input.lastDate = MakePackedDate(2023, 12, 31);
    input.low = 0.0;
    input.high = 100.0;
    return input;
}

Point P(int32_t h, int32_t v) { return Point{int16_t(v), int16_t(h)}; }

TEST(ChartLayoutTest, ValueScaleRoundsFromItsZeroPixel)
{
    struct Case {
        ValueScale scale;
        double value;
        int32_t pixel;
    };
    const Case cases[] = {
        {ValueScale(0.0, 100.0, 10, 110), 50.0, 60},
        {ValueScale(0.0, 100.0, 110, 10), 25.0, 85},  // reversed
        {ValueScale(0.0, 4.0, 0, 10), 1.0, 3},        // halves away from zero
        {ValueScale(0.0, 4.0, 0, 10), -1.0, -3},
        {ValueScale(0.0, 100.0, 10, 110), kNaN, kUndrawablePixel},
        {ValueScale(0.0, 100.0, 10, 110), 1e12, kLargestChartPixel},
        {ValueScale(0.0, 100.0, 10, 110), -1e12, -kLargestChartPixel},
        {ValueScale(5.0, 5.0, 10, 110), 7.0, 10},  // no range: everything at the low pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.scale.Pixel(c.value), c.pixel);
    }
    ValueScale scale(-50.0, 50.0, 0, 200);
    EXPECT_EQ(scale.ZeroPixel(), 100);
    EXPECT_EQ(scale.Length(-25.0), -50);
    EXPECT_DOUBLE_EQ(scale.Value(150), 25.0);
}

TEST(ChartLayoutTest, AxisTicksRunFromTheFirstMultipleAtOrAboveLow)
{
    struct Case {
        double low;
        double high;
        double step;
        std::vector<double> ticks;
    };
    const Case cases[] = {
        {0.0, 1.0, 0.25, {0.0, 0.25, 0.5, 0.75, 1.0}},
        {-0.3, 1.0, 0.5, {0.0, 0.5, 1.0}},
        {0.0, 0.9, 0.5, {0.0, 0.5}},
        {3.0, 3.5, 10.0, {10.0}},  // the first tick is always there
        {0.0, 1.0, 0.0, {}},
        {0.0, 1.0, kNaN, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        std::vector<double> ticks = AxisTickValues(c.low, c.high, c.step);
        ASSERT_EQ(ticks.size(), c.ticks.size());
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-12);
    }
    EXPECT_EQ(AxisTickValues(0.0, 1e9, 1.0).size(), size_t(kMostAxisTicks));
}

TEST(ChartLayoutTest, AxisLabelsKeepClearOfEachOtherAndOfThePlotEnd)
{
    // Labels are even: every k-th tick from zero, the least k at which they keep clear, and only a
    // label passing the axis's end is left out. Before, the labels were kept one by one as they fitted,
    // so a label at zero came between two others and the next tick lost its own: -20 000, 0, 20 000,
    // 60 000 with 40 000 missing.
    struct Case {
        const char* name;
        std::vector<double> values;
        double step;
        std::vector<int32_t> pixels;
        int32_t width;
        int32_t first;
        int32_t last;
        std::vector<int32_t> kept;
    };
    const Case cases[] = {
        {"room for every label; the last passes the end", {0, 10, 20, 30}, 10, {0, 30, 60, 90}, 21, -100, 100, {0, 1, 2}},
        {"reversed, from the right", {0, 10, 20, 30}, 10, {100, 70, 40, 10}, 21, 200, -100, {0, 1, 2, 3}},
        {"every other tick from zero", {-60, -40, -20, 0, 20, 40, 60}, 20, {-150, -100, -50, 0, 50, 100, 150}, 61, -200, 200,
         {1, 3, 5}},
        {"every fifth when every other is too close", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1,
         {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 25, -20, 120, {0, 5, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int32_t> widths(c.values.size(), c.width);
        EXPECT_EQ(FittingAxisLabels(c.values, c.step, c.pixels, widths, c.first, c.last, 8), c.kept);
    }

    ValueAxisInput input;
    input.scale = ValueScale(0.0, 1000.0, 20, 320);
    input.step = 100.0;
    input.decimals = 1;
    input.plot = MakeRect(20, 0, 320, 100);
    ValueAxisLayout axis = LayOutValueAxis(input, SixPixelsAChar);
    ASSERT_EQ(axis.ticks.size(), 11u);
    EXPECT_TRUE(axis.ticks[0].isZero);
    EXPECT_EQ(axis.ticks[1].label, "100.0");
    EXPECT_EQ(axis.ticks[1].pixel, 50);
    // "1000.0" centred on the plot's right edge would pass it.
    EXPECT_FALSE(axis.ticks[10].labelled);
    for (const AxisTickPlace& tick : axis.ticks) {
        if (tick.labelled) {
            EXPECT_EQ(tick.labelRect.top, 103);
        }
    }
}

TEST(ChartLayoutTest, TimePlotsPlaceDaysAcrossAndValuesUp)
{
    TimePlot plot(YearPlot());
    EXPECT_EQ(plot.Plot(), MakeRect(20, 4, 385, 204));
    EXPECT_EQ(plot.DayCount(), 365);
    EXPECT_EQ(plot.DateX(MakePackedDate(2023, 1, 1), TimePlot::DayEdge::Start), 20);
    EXPECT_EQ(plot.DateX(MakePackedDate(2023, 1, 31), TimePlot::DayEdge::End), 51);
    EXPECT_EQ(plot.DateX(MakePackedDate(2023, 12, 31), TimePlot::DayEdge::End), 385);
    // Far outside the range: fixed places outside the plot.
    EXPECT_EQ(plot.DateX(MakePackedDate(1900, 1, 1), TimePlot::DayEdge::Start), 20 - 32);

    struct Case {
        const char* name;
        bool reversed;
        int32_t topMargin;
        int32_t bottomMargin;
        double value;
        int32_t y;
    };
    const Case cases[] = {
        {"the lowest value on the bottom row, the axis's", false, 0, 0, 0.0, 203},
        {"the highest on the top", false, 0, 0, 100.0, 4},
        {"reversed: the lowest on the top", true, 0, 0, 0.0, 4},
        {"reversed: the highest on the bottom row", true, 0, 0, 100.0, 203},
        {"margins: the highest on the top margin's line", false, 10, 6, 100.0, 14},
        {"margins: the lowest the bottom margin above the axis", false, 10, 6, 0.0, 197},
        {"not finite", false, 0, 0, kNaN, kUndrawablePixel},
        {"far above: the top clip", false, 0, 0, 1e6, 4 - 256},
        {"far below: the bottom clip", false, 0, 0, -1e6, 204 + 256},
        {"reversed, far above: the bottom clip", true, 0, 0, 1e6, 204 + 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimePlotInput input = YearPlot();
        input.reversed = c.reversed;
        input.topMargin = c.topMargin;
        input.bottomMargin = c.bottomMargin;
        EXPECT_EQ(TimePlot(input).ValueY(c.value), c.y);
    }

    TimePlot::Range zoom = plot.RangeOfRect(MakeRect(20, 104, 50, 204));
    EXPECT_EQ(zoom.firstDate, MakePackedDate(2023, 1, 1));
    EXPECT_EQ(zoom.lastDate, MakePackedDate(2023, 1, 31));
    // 199 rows span the 100 units, from the axis's row 203 up.
    EXPECT_DOUBLE_EQ(zoom.high, 99.0 * 100.0 / 199.0);
    EXPECT_DOUBLE_EQ(zoom.low, -100.0 / 199.0);
    TimePlotInput oneDay = YearPlot();
    oneDay.lastDate = oneDay.firstDate;
    EXPECT_EQ(TimePlot(oneDay).DayCount(), 1);
}

TEST(ChartLayoutTest, TimeAxesFollowTheDensity)
{
    TimePlotInput decades = YearPlot();
    decades.firstDate = MakePackedDate(1990, 1, 1);
    decades.lastDate = MakePackedDate(2019, 12, 31);
    TimePlot decadePlot(decades);
    TimePlot yearPlot(YearPlot());
    EXPECT_EQ(ChooseTimeAxisStep(decadePlot, 15), TimeAxisStep::Decades);
    EXPECT_EQ(ChooseTimeAxisStep(yearPlot, 15), TimeAxisStep::Months);
    EXPECT_EQ(ChooseTimeAxisStep(yearPlot, 0), TimeAxisStep::Years);

    TimeAxisLayout byDecade = LayOutTimeAxis(decadePlot, TimeAxisStep::Decades, 15, SixPixelsAChar);
    EXPECT_EQ(byDecade.ticks.size(), 3u);
    ASSERT_EQ(byDecade.labels.size(), 3u);
    EXPECT_EQ(byDecade.labels[0].text, "1990-99");
    EXPECT_EQ(byDecade.labels[1].text, "2000-09");

    TimeAxisLayout byMonth = LayOutTimeAxis(yearPlot, TimeAxisStep::Months, 15, SixPixelsAChar);
    ASSERT_EQ(byMonth.ticks.size(), 12u);
    EXPECT_EQ(byMonth.ticks[0], 51);
    EXPECT_FALSE(byMonth.labels.empty());
    for (const TimeAxisLabel& label : byMonth.labels) {
        EXPECT_GE(label.rect.left, 20);
        EXPECT_LE(label.rect.right, 385);
        EXPECT_EQ(label.rect.top, 206);
    }

    const NamedSpan spans[] = {{20, 40, "A"}, {40, 100, "Q1"}, {100, 110, "Q2 long"}, {110, 300, "Q3"}};
    TimeAxisLayout bySpan = LayOutSpanAxis(spans, yearPlot.Plot(), SixPixelsAChar);
    EXPECT_EQ(bySpan.ticks.size(), 4u);
    // "A" is too near the plot's left, "Q2 long" wider than its span.
    ASSERT_EQ(bySpan.labels.size(), 2u);
    EXPECT_EQ(bySpan.labels[0].text, "Q1");
    EXPECT_EQ(bySpan.labels[1].text, "Q3");
}

// Regression: the axis knew decades, years, months and days only, and the time-functions window never
// passed its period type, so a quarterly chart was ticked by month. The time unit now chooses the
// periods once the density allows more than years: their ticks stand at each period's end and their
// labels name the months they span; weeks are counted from a Monday; days tick the 1st, 8th, 16th and
// 24th.
TEST(ChartLayoutTest, TheTimeUnitChoosesThePeriodsOfTheAxis)
{
    TimePlot yearPlot(YearPlot());
    struct Case {
        int32_t unit;
        TimeAxisStep step;
        PackedDate firstEnd;  // the first tick's day
        size_t ticks;
    };
    const Case cases[] = {
        {1, TimeAxisStep::HalfYears, MakePackedDate(2023, 6, 30), 2},
        {2, TimeAxisStep::Tertials, MakePackedDate(2023, 4, 30), 3},
        {3, TimeAxisStep::Quarters, MakePackedDate(2023, 3, 31), 4},
        {4, TimeAxisStep::TwoMonths, MakePackedDate(2023, 2, 28), 6},
        {5, TimeAxisStep::Months, MakePackedDate(2023, 1, 31), 12},
        // 2023 begins on a Sunday, the last day of a week counted from a Monday.
        {10, TimeAxisStep::Weeks, MakePackedDate(2023, 1, 1), 53},
        {9, TimeAxisStep::Weeks, 0, 0},
        {15, TimeAxisStep::Months, MakePackedDate(2023, 1, 31), 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(ChooseTimeAxisStep(yearPlot, c.unit), c.step);
        const TimeAxisLayout axis = LayOutTimeAxis(yearPlot, c.step, c.unit, SixPixelsAChar);
        ASSERT_FALSE(axis.ticks.empty());
        if (c.firstEnd != 0) {
            EXPECT_EQ(axis.ticks.size(), c.ticks);
            EXPECT_EQ(axis.ticks[0], yearPlot.DateX(c.firstEnd, TimePlot::DayEdge::End));
        }
    }
    // Two-week steps are twice as far apart as one-week steps.
    const TimeAxisLayout weeks = LayOutTimeAxis(yearPlot, TimeAxisStep::Weeks, 10, SixPixelsAChar);
    const TimeAxisLayout fortnights = LayOutTimeAxis(yearPlot, TimeAxisStep::Weeks, 9, SixPixelsAChar);
    ASSERT_GE(fortnights.ticks.size(), 3u);
    EXPECT_NEAR(fortnights.ticks[2] - fortnights.ticks[1], 2 * (weeks.ticks[2] - weeks.ticks[1]), 1);

    // A quarter is labelled with the months it spans.
    const TimeAxisLayout quarters = LayOutTimeAxis(yearPlot, TimeAxisStep::Quarters, 3, SixPixelsAChar);
    ASSERT_FALSE(quarters.labels.empty());
    char expected[64] = {};
    FormatMonthRange(expected, MakePackedDate(2023, 1, 1), MakePackedDate(2023, 3, 31));
    EXPECT_EQ(quarters.labels[0].text, expected);

    // Years stay years below the density of periods, whatever the unit.
    TimePlotInput decades = YearPlot();
    decades.firstDate = MakePackedDate(1990, 1, 1);
    decades.lastDate = MakePackedDate(2019, 12, 31);
    EXPECT_EQ(ChooseTimeAxisStep(TimePlot(decades), 3), TimeAxisStep::Decades);

    // One month, days apart: the 1st, 8th, 16th and 24th begin the periods.
    TimePlotInput month = YearPlot();
    month.lastDate = MakePackedDate(2023, 1, 31);
    TimePlot monthPlot(month);
    ASSERT_EQ(ChooseTimeAxisStep(monthPlot, 11), TimeAxisStep::Days);
    const TimeAxisLayout days = LayOutTimeAxis(monthPlot, TimeAxisStep::Days, 11, SixPixelsAChar);
    ASSERT_EQ(days.ticks.size(), 4u);
    EXPECT_EQ(days.ticks[0], monthPlot.DateX(MakePackedDate(2023, 1, 7), TimePlot::DayEdge::End));
    EXPECT_EQ(days.ticks[2], monthPlot.DateX(MakePackedDate(2023, 1, 23), TimePlot::DayEdge::End));
}

TEST(ChartLayoutTest, BarGroupsListBackwardBarsFirstAndLongestFirst)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        BarArrangement arrangement;
        std::vector<int32_t> series;  // in drawing order
        std::vector<Rect> rects;
    };
    // Ten pixels a unit, zero at 100; rows 13 pixels high.
    const Case cases[] = {
        {"stacked: 3, -2 and 5 give -2 back, then 8 before 3",
         {3.0, -2.0, 5.0},
         BarArrangement::Stacked,
         {1, 2, 0},
         {MakeRect(80, 0, 101, 12), MakeRect(100, 0, 180, 12), MakeRect(100, 0, 130, 12)}},
        {"equal lengths: the later series first", {4.0, 4.0}, BarArrangement::Overlaid, {1, 0}, {}},
        // Slots of (13 - 1) / 3 pixels would be thinner than the least thickness: bars of it spread
        // over the row instead. Before, bars of 3 pixels in the rows of 12 were hardly seen.
        {"slots too thin: bars of the least thickness, spread",
         {1.0, 2.0, 3.0},
         BarArrangement::Slots,
         {2, 1, 0},
         {MakeRect(100, 7, 130, 12), MakeRect(100, 3, 120, 8), MakeRect(100, 0, 110, 5)}},
        {"slots wide enough stay slots", {1.0, 2.0}, BarArrangement::Slots, {1, 0},
         {MakeRect(100, 6, 120, 12), MakeRect(100, 0, 110, 6)}},
        {"nested: never thinner than the least thickness", {1.0, 2.0, 3.0, 4.0}, BarArrangement::Nested, {3, 2, 1, 0},
         {MakeRect(100, 0, 140, 12), MakeRect(100, 0, 130, 9), MakeRect(100, 0, 120, 6), MakeRect(100, 0, 110, 5)}},
        {"nested: each bar shorter across by 12 / 2", {1.0, 2.0}, BarArrangement::Nested, {1, 0},
         {MakeRect(100, 0, 120, 12), MakeRect(100, 0, 110, 6)}},
        {"no bar for what rounds to 0, is not finite, or is 0 when stacked",
         {0.04, kNaN, 0.0, 1.0},
         BarArrangement::Stacked,
         {3},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarGroupInput input;
        input.values = c.values;
        input.scale = ValueScale(-10.0, 10.0, 0, 200);
        input.arrangement = c.arrangement;
        input.crossWidth = 13;
        std::vector<PlacedBar> bars = LayOutBarGroup(input);
        ASSERT_EQ(bars.size(), c.series.size());
        for (size_t i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(bars[i].series, c.series[i]);
            if (!c.rects.empty()) {
                EXPECT_EQ(bars[i].rect, c.rects[i]);
            }
        }
    }
}

TEST(ChartLayoutTest, BarHitsAreTheTopmostBarAndNeverTheZeroPixel)
{
    const std::vector<double> values = {3.0, -2.0, 5.0};
    BarGroupInput input;
    input.values = values;
    input.scale = ValueScale(-10.0, 10.0, 0, 200);
    input.arrangement = BarArrangement::Stacked;
    input.crossWidth = 13;
    std::vector<PlacedBar> bars = LayOutBarGroup(input);
    struct Case {
        Point point;
        int32_t series;
    };
    const Case cases[] = {{P(120, 5), 0}, {P(150, 5), 2}, {P(90, 5), 1}, {P(100, 5), -1}, {P(150, 12), -1},
                          {P(185, 5), -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.h);
        int32_t hit = HitTestBars(bars, c.point, input.scale, BarDirection::Horizontal);
        EXPECT_EQ(hit < 0 ? -1 : bars[size_t(hit)].series, c.series);
    }

    // A time chart's period: values grow upwards, two slots of (21 - 1) / 2 pixels one pixel in.
    const std::vector<double> period = {5.0, 2.0};
    BarGroupInput vertical;
    vertical.values = period;
    vertical.scale = ValueScale(0.0, 10.0, 100, 0);
    vertical.crossRule = BarCrossRule::Periods;
    vertical.direction = BarDirection::Vertical;
    vertical.crossStart = 10;
    vertical.crossWidth = 21;
    std::vector<PlacedBar> periodBars = LayOutBarGroup(vertical);
    ASSERT_EQ(periodBars.size(), 2u);
    EXPECT_EQ(periodBars[0].rect, MakeRect(11, 50, 21, 101));
    EXPECT_EQ(periodBars[1].rect, MakeRect(21, 80, 31, 101));
    EXPECT_EQ(HitTestBars(periodBars, P(15, 60), vertical.scale, BarDirection::Vertical), 0);
}

TEST(ChartLayoutTest, PointAnglesRunClockwiseFromStraightUp)
{
    const double pi = kFullTurn / 2.0;
    struct Case {
        Point point;
        double angle;
    };
    const Case cases[] = {{P(0, -10), 0.0}, {P(10, -10), pi / 4}, {P(10, 0), pi / 2}, {P(0, 10), pi},
                          {P(-10, 0), 3 * pi / 2}, {P(-10, -10), 7 * pi / 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_NEAR(PointAngle(P(0, 0), c.point), c.angle, 1e-9);
    }
    EXPECT_EQ(PointDistance(P(0, 0), P(3, 4)), 5);
}

TEST(ChartLayoutTest, RingSectorsFollowTheTreeInPreOrder)
{
    // A(B(C), D(E)), one unit each.
    const RingNode nodes[] = {{0, 1.0}, {1, 1.0}, {2, 1.0}, {1, 1.0}, {2, 1.0}};
    RingChartLayout layout = LayOutRingSectors(nodes, true);
    const double fifth = kFullTurn / 5.0;
    EXPECT_DOUBLE_EQ(layout.positiveTotal, 5.0);
    EXPECT_EQ(layout.negativeTotal, 0.0);
    const double subtreeEnds[] = {5 * fifth, 3 * fifth, 3 * fifth, 5 * fifth, 5 * fifth};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(layout.positive[i].start, double(i) * fifth, 1e-9);
        EXPECT_NEAR(layout.positive[i].ownEnd, double(i + 1) * fifth, 1e-9);
        // A later subtree's end must not reach back into an earlier sibling's (B ends with C, not E).
        EXPECT_NEAR(layout.positive[i].subtreeEnd, subtreeEnds[i], 1e-9);
    }
    EXPECT_EQ(layout.positiveRingRange, 2);
    EXPECT_EQ(layout.negativeRingRange, 0);
}

TEST(ChartLayoutTest, RingChartsPlacedAndHit)
{
    // A, B, C, D with 1, 1, 2 and 4: wedges of an eighth, an eighth, a quarter and a half.
    const RingNode nodes[] = {{0, 1.0}, {1, 1.0}, {2, 2.0}, {1, 4.0}};
    RingChartLayout layout = LayOutRingSectors(nodes, false);
    RingAreaInput input;
    input.area = MakeRect(0, 0, 400, 200);
    input.titleWidth = 50;
    input.maxValueWidth = 30;
    RingChartPlacement placement = PlaceRingCharts(layout, input);
    // No negative values: that chart has no radius, no swatches and no margin; the positive one is
    // limited by the height, (200 - 13) / 2, less a sixty-fourth.
    EXPECT_EQ(placement.negative.radius, 0);
    EXPECT_EQ(placement.negative.swatchColumn.Width(), 0);
    EXPECT_EQ(placement.positive.swatchColumn, MakeRect(93, 0, 119, 30000));
    EXPECT_EQ(placement.positive.radius, 92);
    EXPECT_EQ(placement.positive.centre, P(231, 98));
    MarkDrawnSectors(layout, placement);

    struct Case {
        Point point;
        int32_t node;
    };
    const Case cases[] = {
        {P(241, 50), 0},   // just right of straight up
        {P(300, 110), 2},  // just past a quarter turn
        {P(220, 150), 3},  // just past half a turn
        {P(180, 98), 3},
        {P(231, 6), -1},   // exactly on the rim is outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        EXPECT_EQ(HitTestRing(layout, placement.positive, c.point), c.node);
    }
    EXPECT_EQ(HitTestRing(layout, placement.negative, P(127, 98)), -1);

    // A wedge of 4 pixels of arc at the rim is too thin to draw or hit.
    const RingNode thin[] = {{0, 1.0}, {1, 4.0 / 92 / kFullTurn}};
    RingChartLayout thinLayout = LayOutRingSectors(thin, false);
    MarkDrawnSectors(thinLayout, placement);
    EXPECT_TRUE(thinLayout.positive[0].drawn);
    EXPECT_FALSE(thinLayout.positive[1].drawn);
}

TEST(ChartLayoutTest, LinesBreakAtUndrawablePointsAndStepsRunOn)
{
    const Point points[] = {P(0, 10), P(10, 20), P(20, kUndrawablePixel), P(30, 5), P(40, 5)};
    std::vector<LineSegment> direct = LayOutLine(points, LineShape::Direct);
    ASSERT_EQ(direct.size(), 2u);
    EXPECT_EQ(direct[1].from, P(30, 5));
    std::vector<LineSegment> steps = LayOutLine(points, LineShape::Steps, 60);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].to, P(10, 10));  // the level holds until the next point's position
    EXPECT_EQ(steps[3].to, P(60, 5));

    const LineSegment segment{P(0, 0), P(10, 0)};
    struct Case {
        Point point;
        bool near;
    };
    const Case cases[] = {{P(5, 2), true}, {P(5, 3), false}, {P(12, 0), true}, {P(13, 0), false}, {P(-1, -1), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.h);
        EXPECT_EQ(IsNearSegment(segment, c.point, 2), c.near);
    }
    EXPECT_EQ(HitTestLine(steps, P(50, 6), 1), 3);
}

TEST(ChartLayoutTest, LegendEntriesWrapAtTheWidth)
{
    const int32_t widths[] = {30, 30, 30};
    std::vector<LegendEntryPlace> places = LayOutLegend(widths, MakeRect(0, 0, 130, 100));
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[1].swatch.left, 68);
    EXPECT_EQ(places[2].swatch.left, 0);
    EXPECT_EQ(places[2].text.top, kLegendLineHeight);
    EXPECT_EQ(HitTestLegend(places, P(5, 18)), 2);
    EXPECT_EQ(HitTestLegend(places, P(60, 5)), -1);  // between two entries
}

// A chart of hand-made sectors around (100, 100) with a radius of 50.
RingChartLayout HandMadeSectors(std::initializer_list<RingSector> sectors)
{
    RingChartLayout layout;
    for (const RingSector& sector : sectors) {
        layout.positive.push_back(sector);
        layout.negative.push_back(RingSector{});
        layout.rings.push_back(int32_t(layout.rings.size() == 0 ? 0 : 1));
    }
    return layout;
}

TEST(ChartLayoutTest, RingLabelsStandBeyondTheRimWhereTheirArcHoldsThem)
{
    constexpr double kQuarter = kFullTurn / 4;
    const RingLabelFormat percent = [](double fraction) { return std::to_string(std::lround(fraction * 100)); };
    RingPlacement ring;
    ring.centre = P(100, 100);
    ring.radius = 50;
    const RingChartLayout layout = HandMadeSectors({
        {0.0, kQuarter, kQuarter, 0, true},                    // middle 0.785: at the rim
        {kQuarter, kQuarter + 0.15, kQuarter + 0.15, 0, true},  // 7.5 pixels of arc at the side: no label
        {kQuarter + 0.15, 2 * kQuarter, 2 * kQuarter, 0, true}, // middle 2.432: pushed out one pixel
        {2 * kQuarter, 4 * kQuarter, 4 * kQuarter, 0, true},    // middle 4.712: at the rim, left
        {0.0, 2.0, 2.0, 0, false},                              // not drawn: no label
    });
    const std::vector<RingLabelPlace> labels = LayOutRingLabels(layout, ring, 1, percent, SixPixelsAChar);
    ASSERT_EQ(labels.size(), 3u);
    struct Case {
        int32_t node;
        const char* text;
        Rect rect;
    } cases[] = {
        {0, "25", MakeRect(138, 52, 152, 64)},
        {2, "23", MakeRect(135, 140, 149, 152)},
        {3, "50", MakeRect(32, 94, 46, 106)},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(labels[i].node, cases[i].node);
        EXPECT_EQ(labels[i].text, cases[i].text);
        EXPECT_EQ(labels[i].rect, cases[i].rect);
    }
    // At the top a label needs 7 pixels of arc, 16 with one decimal; no labels without a label mode
    // or on a disc of a pixel.
    const RingChartLayout top = HandMadeSectors({{0.0, 0.25, 0.25, 0, true}});
    EXPECT_EQ(LayOutRingLabels(top, ring, 1, percent, SixPixelsAChar).size(), 1u);
    EXPECT_TRUE(LayOutRingLabels(top, ring, 2, percent, SixPixelsAChar).empty());
    EXPECT_TRUE(LayOutRingLabels(layout, ring, 0, percent, SixPixelsAChar).empty());
    ring.radius = 1;
    EXPECT_TRUE(LayOutRingLabels(layout, ring, 1, percent, SixPixelsAChar).empty());
}

TEST(ChartLayoutTest, RingSectorsOfNoShare)
{
    // Zero, negative (in the positive chart), huge and not-a-number values take no share: their
    // wedges are empty, never drawn and never hit.
    const RingNode nodes[] = {{0, 0.0}, {1, 2.0}, {1, 0.0}, {1, -1.0}, {1, 1.5e308}, {1, kNaN}, {1, 2.0}};
    RingChartLayout layout = LayOutRingSectors(nodes, false);
    EXPECT_DOUBLE_EQ(layout.positiveTotal, 4.0);
    EXPECT_DOUBLE_EQ(layout.negativeTotal, -1.0);
    RingChartPlacement placement = PlaceRingCharts(layout, RingAreaInput{MakeRect(0, 0, 400, 200), 50, 30, 0, false});
    MarkDrawnSectors(layout, placement);
    const bool drawn[] = {false, true, false, false, false, false, true};
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layout.positive[i].drawn, drawn[i]);
        EXPECT_LE(layout.positive[i].start, layout.positive[i].ownEnd);
    }
    EXPECT_NEAR(layout.positive[6].start, kFullTurn / 2, 1e-9);
    // A point in the middle of where the empty wedges stand hits the wedge after them.
    const Point centre = placement.positive.centre;
    EXPECT_EQ(HitTestRing(layout, placement.positive, P(centre.h - 2, centre.v + 20)), 6);

    // Nothing of any share in a totals-only chart: no ring offset goes below 0.
    const RingNode zeros[] = {{0, 0.0}, {1, 0.0}, {2, 0.0}};
    RingChartLayout empty = LayOutRingSectors(zeros, true);
    RingChartPlacement nowhere = PlaceRingCharts(empty, RingAreaInput{MakeRect(0, 0, 400, 200), 50, 30, 0, true});
    MarkDrawnSectors(empty, nowhere);
    EXPECT_EQ(nowhere.positive.radius, 0);
    EXPECT_EQ(nowhere.negative.radius, 0);
    for (const RingSector& sector : empty.positive)
        EXPECT_EQ(sector.swatchColumn, 0);
}

TEST(ChartLayoutTest, RingChartsInAnAreaSmallerThanTheirMargins)
{
    const RingNode nodes[] = {{0, 3.0}, {1, -2.0}};
    const RingChartLayout layout = LayOutRingSectors(nodes, false);
    struct Case {
        const char* what;
        Rect area;
    } cases[] = {
        {"narrower than the row list", MakeRect(0, 0, 100, 300)},
        {"as wide as the list and the margins", MakeRect(0, 0, 300, 300)},
        {"lower than the height margin with bars and labels", MakeRect(0, 0, 800, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RingChartPlacement placement = PlaceRingCharts(layout, RingAreaInput{c.area, 150, 60, 2, true});
        EXPECT_EQ(placement.positive.radius, 0);
        EXPECT_EQ(placement.negative.radius, 0);
        EXPECT_EQ(placement.totalsBars.Height(), 0) << "no bars without discs";
        EXPECT_EQ(HitTestRing(layout, placement.positive, placement.positive.centre), -1);
    }
}

TEST(ChartLayoutTest, TotalsBarsOnOneScale)
{
    struct Case {
        const char* what;
        double positive, negative, net;
        bool drawn;
        int32_t lefts[3];
        int32_t rights[3];
    } cases[] = {
        // Bars from 34 to 276, 241 pixels for 400: zero at 34 + 60 = 94.
        {"all three", 300, -100, 200, true, {94, 94, 34}, {276, 216, 95}},
        {"only negative: zero at the right end", 0, -50, -50, true, {275, 34, 34}, {276, 276, 276}},
        {"a huge net total is off the scale and kept in the span", 300, -100, 1.5e308, true, {94, 94, 34},
         {276, 276, 95}},
        {"all zero: no scale, nothing drawn", 0, 0, 0, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TotalsBarsInput input{MakeRect(10, 200, 310, 233), c.positive, c.negative, c.net, 20, 30};
        const TotalsBarsLayout layout = LayOutTotalsBars(input);
        ASSERT_EQ(layout.drawn, c.drawn);
        if (!c.drawn)
            continue;
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(layout.bars[i].bar.left, c.lefts[i]);
            EXPECT_EQ(layout.bars[i].bar.right, c.rights[i]);
            EXPECT_EQ(layout.bars[i].bar.top, 200 + 11 * int32_t(i));
            EXPECT_EQ(layout.bars[i].bar.Height(), 12);
            EXPECT_EQ(layout.bars[i].valueText.right, 31);
        }
        EXPECT_EQ(layout.bars[1].colour, 4);
        EXPECT_TRUE(layout.bars[1].showsValue) << "the net bar always shows its value";
        EXPECT_EQ(layout.bars[0].showsValue, c.positive != 0.0);
        EXPECT_FALSE(layout.bars[1].showsPercent);
    }
    // Nine pixels or less between the texts: nothing.
    EXPECT_FALSE(LayOutTotalsBars(TotalsBarsInput{MakeRect(10, 200, 77, 233), 3, -1, 2, 20, 30}).drawn);
    EXPECT_TRUE(LayOutTotalsBars(TotalsBarsInput{MakeRect(10, 200, 78, 233), 3, -1, 2, 20, 30}).drawn);
}

}  // namespace
}  // namespace vek
