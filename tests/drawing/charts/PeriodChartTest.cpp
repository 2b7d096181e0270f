// PeriodChartTest: series of values per period over a time plot: the value range and margins worked
// by hand, the calendar, day and card layouts placed to the pixel, what a point hits, the layouts that
// draw nothing, and a golden picture of each chart shape.
#include "drawing/charts/PeriodChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "drawing/charts/GraphFrame.h"
#include "support/GoldenPicture.h"

namespace vek {
namespace {

// Marks a missing value: every series here puts it in entry 1, the totals, and in the range cases
// it stands for an axis end that is not set.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
// Infinite values are never counted into the value range, as the range cases check.
constexpr double kInfinite = std::numeric_limits<double>::infinity();

// Colours of the drawing layer's table.
constexpr int32_t kRed = 13;
constexpr int32_t kGreen = 19;
constexpr int32_t kBlue = 21;

// Days of January 2024, the month most layouts here are placed in.
constexpr PackedDate Jan(int32_t day) { return MakePackedDate(2024, 1, day); }

// Entry 0 the opening day, 1 the totals, then periods ending on January 2, 5 and 10.
const std::vector<PackedDate> kEnds = {MakePackedDate(2023, 12, 31), Jan(10), Jan(2), Jan(5), Jan(10)};

// Builds one series with a style, colour index and line width; its values are indexed like the
// period ends, entry 0 the opening value and entry 1 the totals.
PeriodSeries Series(PeriodSeriesStyle style, const std::vector<double>& values, int32_t colour = kBlue, int32_t width = 1)
{
    return PeriodSeries{style, colour, width, values};
}

// Defaults to the calendar shape with slot bars over kEnds from January 1; the input keeps
// std::span views, so the vectors passed in must outlive it.
PeriodChartInput Input(std::span<const PeriodSeries> series, BarArrangement arrangement = BarArrangement::Slots,
                       PeriodChartShape shape = PeriodChartShape::Calendar, std::span<const PackedDate> ends = kEnds)
{
    PeriodChartInput input;
    input.shape = shape;
    input.arrangement = arrangement;
    input.start = Jan(1);
    input.ends = ends;
    input.series = series;
    return input;
}

// A plot 100 pixels wide over January 1-10 (10 pixels a day, from x 20) and 100 high (y 4-104) over
// -5 to 5: a value v lies at y 54 - 10 v.
TimePlot PlotOf(double low = -5.0, double high = 5.0, PackedDate last = Jan(10))
{
    TimePlotInput input;
    // With the label column at 20 and a frame of 127 by 119, the plot gets the 100 by 100 area
    // given above.
    input.frame = MakeRect(0, 0, 127, 119);
    input.labelColumn = 20;
    input.firstDate = Jan(1);
    input.lastDate = last;
    input.low = low;
    input.high = high;
    return TimePlot(input);
}

TEST(PeriodChartRangeTest, RangesWorkedByHand)
{
    // Each vector follows kEnds: the opening value, the unused totals entry, then the periods
    // ending January 2, 5 and 10.
    const std::vector<double> zeros = {0, kNone, 0, 0, 0};
    const std::vector<double> fives = {5, kNone, 5, 5, 5};
    const std::vector<double> stackA = {0, kNone, 3, 0, 0};
    const std::vector<double> stackB = {0, kNone, -2, 0, 0};
    const std::vector<double> stackC = {0, kNone, 4, 0, 0};
    const std::vector<double> infinite = {1, kNone, kInfinite, -kInfinite, 2};
    const std::vector<double> rising = {-4, kNone, 1, 2, 3};
    struct Case {
        const char* what;
        std::vector<PeriodSeries> series;
        BarArrangement arrangement;
        PackedDate firstDate;
        bool fromZero;
        double axisLow;
        double axisHigh;
        bool reversed;
        double low;
        double high;
    };
    // Worked ranges: a flat 5 opens up by 1.5, or down by 1.5 when reversed; stacked bars sum 3 +
    // 4 = 7 above and -2 below, while slots take the single extremes -2 and 4; from January 4 the
    // period ending January 2 supplies the starting value 1, so -4 drops out.
    const Case cases[] = {
        {"no series drawn", {Series(PeriodSeriesStyle::None, fives)}, BarArrangement::Slots, Jan(1), false, kNone, kNone, false, 0.0, 1.0},
        {"all zero: flat at 0 opens to 1", {Series(PeriodSeriesStyle::Line, zeros)}, BarArrangement::Slots, Jan(1), false, kNone, kNone, false, 0.0, 1.0},
        {"flat at 5 opens to 6.5", {Series(PeriodSeriesStyle::Line, fives)}, BarArrangement::Slots, Jan(1), false, kNone, kNone, false, 5.0, 6.5},
        {"reversed flat opens downwards", {Series(PeriodSeriesStyle::Line, fives)}, BarArrangement::Slots, Jan(1), false, kNone, kNone, true, 3.5, 5.0},
        {"bars take in 0", {Series(PeriodSeriesStyle::Bars, fives)}, BarArrangement::Slots, Jan(1), false, kNone, kNone, false, 0.0, 5.0},
        {"stacked 3, -2, 4", {Series(PeriodSeriesStyle::Bars, stackA), Series(PeriodSeriesStyle::Bars, stackB), Series(PeriodSeriesStyle::Bars, stackC)},
         BarArrangement::Stacked, Jan(1), false, kNone, kNone, false, -2.0, 7.0},
        {"side by side 3, -2, 4", {Series(PeriodSeriesStyle::Bars, stackA), Series(PeriodSeriesStyle::Bars, stackB), Series(PeriodSeriesStyle::Bars, stackC)},
         BarArrangement::Slots, Jan(1), false, kNone, kNone, false, -2.0, 4.0},
        {"infinite values never count", {Series(PeriodSeriesStyle::Line, infinite)}, BarArrangement::Slots, Jan(1), false, kNone, kNone, false, 1.0, 2.0},
        {"a line starts at the opening value", {Series(PeriodSeriesStyle::Line, rising)}, BarArrangement::Slots, Jan(1), false, kNone, kNone, false, -4.0, 3.0},
        {"from a later period, at the one before", {Series(PeriodSeriesStyle::Line, rising)}, BarArrangement::Slots, Jan(4), false, kNone, kNone, false, 1.0, 3.0},
        {"from zero", {Series(PeriodSeriesStyle::Line, fives)}, BarArrangement::Slots, Jan(1), true, kNone, kNone, false, 0.0, 5.0},
        {"axis values replace the ends", {Series(PeriodSeriesStyle::Line, rising)}, BarArrangement::Slots, Jan(1), false, -1.0, 10.0, false, -1.0, 10.0},
        {"a maximum below the minimum closes on it", {Series(PeriodSeriesStyle::Line, rising)}, BarArrangement::Slots, Jan(1), false, 8.0, 2.0, false, 8.0, 9.8},
    };
    for (const Case& c : cases) {
        const PeriodChartInput input = Input(c.series, c.arrangement);
        // After the input come the first and last dates shown, whether to take in zero, the axis
        // ends (NaN when unset) and whether the axis is reversed.
        const PeriodValueRange range = ComputePeriodValueRange(input, c.firstDate, Jan(10), c.fromZero, c.axisLow, c.axisHigh, c.reversed);
        EXPECT_DOUBLE_EQ(range.low, c.low) << c.what;
        EXPECT_DOUBLE_EQ(range.high, c.high) << c.what;
    }
}

TEST(PeriodChartRangeTest, MarginsFollowTheWidestLine)
{
    const std::vector<double> values = {0, kNone, 1, 2, 3};
    const std::vector<PeriodSeries> thin = {Series(PeriodSeriesStyle::Line, values, kBlue, 1)};
    const std::vector<PeriodSeries> wide = {Series(PeriodSeriesStyle::Line, values, kBlue, 2), Series(PeriodSeriesStyle::Line, values, kBlue, 5),
                                            Series(PeriodSeriesStyle::Bars, values, kBlue, 6)};
    // Here only the widths and the second argument change: a width-1 line gets no margin, and a
    // second argument of 1.0 gives it a bottom margin of 2.
    EXPECT_EQ(ComputePeriodChartMargins(thin, 0.0).top, 0);
    EXPECT_EQ(ComputePeriodChartMargins(thin, 0.0).bottom, 0);
    EXPECT_EQ(ComputePeriodChartMargins(thin, 1.0).bottom, 2);
    // The wide set holds lines of width 2 and 5 and bars of width 6; its margins are 2 at top and
    // bottom, and -3.0 raises the bottom to 4.
    EXPECT_EQ(ComputePeriodChartMargins(wide, 0.0).top, 2);
    EXPECT_EQ(ComputePeriodChartMargins(wide, 0.0).bottom, 2);
    EXPECT_EQ(ComputePeriodChartMargins(wide, -3.0).bottom, 4);
}

TEST(PeriodChartLayoutTest, CalendarBarsFillTheirPeriodsAndLinesJoinTheEnds)
{
    const std::vector<double> bars = {0, kNone, 2, 4, -3};
    const std::vector<double> line = {1, kNone, 3, 5, 2};
    const std::vector<PeriodSeries> series = {Series(PeriodSeriesStyle::Bars, bars), Series(PeriodSeriesStyle::Line, line)};
    // The series range -5 to 5 matches the plot's, so a unit is 10 pixels and zero sits at y 54.
    const PeriodChartLayout layout = LayOutPeriodChart(Input(series), PlotOf(), -5.0, 5.0);
    // Periods span x 20-40, 40-70 and 70-120; a bar fills its period less a pixel each side and the
    // slot's inset, from the zero line (y 54) to its value.
    ASSERT_EQ(layout.bars.size(), 3u);
    EXPECT_EQ(layout.bars[0].period, 2);
    // Value 2 gives y 54 - 20 = 34; left and right are 22 and 39 within the period 20-40, and the
    // bottom of 55 is one past the zero line.
    EXPECT_EQ(layout.bars[0].rect, MakeRect(22, 34, 39, 55));
    EXPECT_EQ(layout.bars[1].rect, MakeRect(42, 14, 69, 55));
    // A negative bar runs from the zero line at 54 down to 54 + 30 = 84 for -3.
    EXPECT_EQ(layout.bars[2].rect, MakeRect(72, 54, 119, 84));
    ASSERT_EQ(layout.segments.size(), 3u);
    // Points are written vertical first: the line starts at the opening value 1 (y 44) at x 20 and
    // reaches 3, 5 and 2 (y 24, 4, 34) at the period ends x 40, 70 and 120.
    const Point expected[][2] = {{{44, 20}, {24, 40}}, {{24, 40}, {4, 70}}, {{4, 70}, {34, 120}}};
    for (size_t i = 0; i < 3; ++i) {
        // Each segment carries the index of the line series, 1, and the period it ends in, 2 to 4.
        EXPECT_EQ(layout.segments[i].series, 1);
        EXPECT_EQ(layout.segments[i].period, int32_t(i) + 2);
        EXPECT_EQ(layout.segments[i].segment.from, expected[i][0]) << i;
        EXPECT_EQ(layout.segments[i].segment.to, expected[i][1]) << i;
    }
}

// A series drawn within a pixel of the zero line beside one that fills the plot is too small to be
// seen (the legend says so); a series of zeros, one that shows somewhere and one not drawn are not.
// Before, "Sales in thousands" (values near 20) lay unseen on the zero line beside sales near 20 000.
TEST(PeriodChartLayoutTest, SeriesTooSmallToSeeAreFound)
{
    // On the -5 to 5 scale of 10 pixels a unit, tiny strays at most 0.4 pixels from zero, while
    // seenOnce reaches 3.
    const std::vector<double> large = {0, kNone, 2, 4, -3};
    const std::vector<double> tiny = {0, kNone, 0.02, 0.04, -0.03};
    const std::vector<double> zeros = {0, kNone, 0, 0, 0};
    const std::vector<double> seenOnce = {0, kNone, 0.02, 0.3, 0};  // 3 pixels in the second period
    for (PeriodSeriesStyle style : {PeriodSeriesStyle::Line, PeriodSeriesStyle::Bars}) {
        SCOPED_TRACE(int32_t(style));
        const std::vector<PeriodSeries> series = {Series(style, large), Series(style, tiny), Series(style, zeros),
                                                  Series(style, seenOnce), Series(PeriodSeriesStyle::None, tiny)};
        const PeriodChartInput input = Input(series);
        const PeriodChartLayout layout = LayOutPeriodChart(input, PlotOf(), -5.0, 5.0);
        // The zero line's y, 54, is what each series' drift is measured from; the result holds one
        // flag per series in input order.
        EXPECT_EQ(SeriesTooSmallToSee(input, layout, PlotOf().ValueY(0.0)), (std::vector<bool>{false, true, false, false, false}));
    }
    // On a scale made for it, the small series is seen.
    const std::vector<PeriodSeries> alone = {Series(PeriodSeriesStyle::Line, tiny)};
    const PeriodChartInput input = Input(alone);
    // On -0.05 to 0.05 a unit is 1000 pixels, so 0.02 already lies 20 pixels off zero.
    const TimePlot plot = PlotOf(-0.05, 0.05);
    EXPECT_EQ(SeriesTooSmallToSee(input, LayOutPeriodChart(input, plot, -0.05, 0.05), plot.ValueY(0.0)), (std::vector<bool>{false}));
}

TEST(PeriodChartLayoutTest, AValueThatCannotBeDrawnBreaksTheLine)
{
    // The missing value sits in the first period, the one ending January 2.
    const std::vector<double> line = {1, kNone, kNone, 5, 2};
    const std::vector<PeriodSeries> series = {Series(PeriodSeriesStyle::Line, line)};
    const PeriodChartLayout layout = LayOutPeriodChart(Input(series), PlotOf(), -5.0, 5.0);
    // Neither into the undrawable period nor out of it: only the last period's segment.
    ASSERT_EQ(layout.segments.size(), 1u);
    // Period 4 is the segment from 5 at January 5 to 2 at January 10.
    EXPECT_EQ(layout.segments[0].period, 4);
}

TEST(PeriodChartLayoutTest, CardPeriodsShareTheirDayAndDrawSpikesAndSteps)
{
    // Two cards on January 3, one on January 6.
    const std::vector<PackedDate> ends = {MakePackedDate(2023, 12, 31), Jan(10), Jan(3), Jan(3), Jan(6)};
    // Only the second card of January 3 is shifted, by half its day; the opening, totals and
    // single cards get 0.
    const std::vector<double> fractions = CardPeriodFractions(ends);
    EXPECT_EQ(fractions, (std::vector<double>{0.0, 0.0, 0.0, 0.5, 0.0}));
    const std::vector<double> bars = {0, kNone, 2, -1, 3};
    const std::vector<double> line = {1, kNone, 2, 3, -1};
    const std::vector<PeriodSeries> series = {Series(PeriodSeriesStyle::Bars, bars), Series(PeriodSeriesStyle::Line, line)};
    PeriodChartInput input = Input(series, BarArrangement::Slots, PeriodChartShape::Cards, ends);
    input.fractions = fractions;
    const PeriodChartLayout layout = LayOutPeriodChart(input, PlotOf(), -5.0, 5.0);
    // A day is 10 pixels; its cards spread over its first 9: January 3 at x 40 and 44.5 -> 45.
    ASSERT_EQ(layout.bars.size(), 3u);
    // Cards become one-pixel spikes from the zero line: 2 up to y 34 at x 40, -1 down at x 45 and
    // 3 up to y 24 at January 6, x 70.
    EXPECT_EQ(layout.bars[0].rect, MakeRect(40, 34, 41, 55));
    EXPECT_EQ(layout.bars[1].rect, MakeRect(45, 54, 46, 65));
    EXPECT_EQ(layout.bars[2].rect, MakeRect(70, 24, 71, 55));
    // The step line: the opening level from the start, up at each card, and on to the plot's edge.
    std::vector<std::pair<Point, Point>> steps;
    for (const PeriodChartSegment& s : layout.segments)
        steps.push_back({s.segment.from, s.segment.to});
    // The levels 1, 2, 3 and -1 lie at y 44, 34, 24 and 63; each card adds a vertical step at its
    // x, and the last level runs to the plot's right edge at 120.
    const std::vector<std::pair<Point, Point>> expected = {
        {{44, 20}, {44, 40}}, {{44, 40}, {34, 40}}, {{34, 40}, {34, 45}}, {{34, 45}, {24, 45}},
        {{24, 45}, {24, 70}}, {{24, 70}, {63, 70}}, {{63, 70}, {63, 120}}};
    EXPECT_EQ(steps, expected);
}

TEST(PeriodChartLayoutTest, CardsOnOnePixelMakeOneSpikeFromTheZeroLine)
{
    // Sixty days in 100 pixels: the cards of one day fall on one pixel column.
    const std::vector<PackedDate> ends = {MakePackedDate(2023, 12, 31), Jan(31), Jan(2), Jan(2), Jan(2)};
    const std::vector<double> bars = {0, kNone, 2, -1, 1};
    const std::vector<PeriodSeries> series = {Series(PeriodSeriesStyle::Bars, bars)};
    PeriodChartInput input = Input(series, BarArrangement::Slots, PeriodChartShape::Cards, ends);
    const std::vector<double> fractions = CardPeriodFractions(ends);
    input.fractions = fractions;
    const PeriodChartLayout layout = LayOutPeriodChart(input, PlotOf(-5.0, 5.0, MakePackedDate(2024, 2, 29)), -5.0, 5.0);
    ASSERT_EQ(layout.bars.size(), 1u);
    // The one spike spans the day's extremes, 2 up to y 34 and -1 below zero to 65, in a single
    // pixel's width.
    EXPECT_EQ(layout.bars[0].rect.top, 34);
    EXPECT_EQ(layout.bars[0].rect.bottom, 65);
    EXPECT_EQ(layout.bars[0].rect.Width(), 1);
    // With two lines beside the bars the chart is the combined one: a line from zero for each card.
    const std::vector<double> line = {0, kNone, 1, 1, 1};
    const std::vector<PeriodSeries> withLines = {series[0], Series(PeriodSeriesStyle::Line, line),
                                                 Series(PeriodSeriesStyle::Line, line)};
    input.series = withLines;
    // With the same cards and plot but line series added, the layout gives one bar per card
    // instead of a single merged spike.
    const PeriodChartLayout combined = LayOutPeriodChart(input, PlotOf(-5.0, 5.0, MakePackedDate(2024, 2, 29)), -5.0, 5.0);
    EXPECT_EQ(combined.bars.size(), 3u);
}

TEST(PeriodChartLayoutTest, DaysHoldTheirLevelUntilTheNextDay)
{
    const std::vector<double> line = {1, kNone, 2, 3, -1};
    const std::vector<PeriodSeries> series = {Series(PeriodSeriesStyle::Line, line)};
    // The first segment holds the opening level 1 (y 44) from the plot's left at x 20 to the first
    // data day at x 30; the last holds -1 (y 63) from x 110 to the edge at 120.
    const PeriodChartLayout layout = LayOutPeriodChart(Input(series, BarArrangement::Slots, PeriodChartShape::Days), PlotOf(), -5.0, 5.0);
    // Days with data start at x 30, 60 and 110; the level moves at each.
    ASSERT_FALSE(layout.segments.empty());
    EXPECT_EQ(layout.segments.front().segment.from, (Point{44, 20}));
    EXPECT_EQ(layout.segments.front().segment.to, (Point{44, 30}));
    EXPECT_EQ(layout.segments.back().segment.from, (Point{63, 110}));
    EXPECT_EQ(layout.segments.back().segment.to, (Point{63, 120}));
}

TEST(PeriodChartLayoutTest, NothingIsLaidOutWithoutARangeSeriesOrPlot)
{
    const std::vector<double> values = {0, kNone, 2, 4, -3};
    const std::vector<PeriodSeries> drawn = {Series(PeriodSeriesStyle::Bars, values)};
    const std::vector<PeriodSeries> hidden = {Series(PeriodSeriesStyle::None, values)};
    // A range of no height, or one with an infinite end, lays out nothing whatever the series.
    EXPECT_TRUE(LayOutPeriodChart(Input(drawn), PlotOf(), 2.0, 2.0).IsEmpty());
    EXPECT_TRUE(LayOutPeriodChart(Input(drawn), PlotOf(), 0.0, kInfinite).IsEmpty());
    // Series styled None alone leave nothing to draw.
    EXPECT_TRUE(LayOutPeriodChart(Input(hidden), PlotOf(), -5.0, 5.0).IsEmpty());
    // A frame smaller than the plot's insets leaves no plot at all.
    TimePlotInput tiny;
    tiny.frame = MakeRect(0, 0, 20, 12);
    tiny.firstDate = Jan(1);
    tiny.lastDate = Jan(10);
    tiny.low = -5.0;
    tiny.high = 5.0;
    EXPECT_TRUE(LayOutPeriodChart(Input(drawn), TimePlot(tiny), -5.0, 5.0).IsEmpty());
}

TEST(PeriodChartHitTest, LinesBeforeBarsAndThinElementsWithinThreePixels)
{
    const std::vector<double> bars = {0, kNone, 2, 4, -3};
    const std::vector<double> line = {1, kNone, 3, 5, 2};
    const std::vector<PeriodSeries> series = {Series(PeriodSeriesStyle::Bars, bars), Series(PeriodSeriesStyle::Line, line)};
    const PeriodChartLayout layout = LayOutPeriodChart(Input(series), PlotOf(), -5.0, 5.0);
    struct Case {
        const char* what;
        Point point;
        int32_t series;
        int32_t period;
    };
    // Points are vertical first: y 45 x 30 lies inside the first bar (22-39, 34-55); y 4 x 70 is
    // the line's vertex at January 5, above the second bar's top of 14, and reports period 4; y 32
    // x 25 is two pixels above the first bar.
    const Case cases[] = {
        {"inside a bar", {45, 30}, 0, 2},
        {"inside a negative bar", {70, 100}, 0, 4},
        {"on the line over a bar", {4, 70}, 1, 4},
        {"two pixels above a bar's top", {32, 25}, 0, 2},
        {"far above everything", {2, 25}, -1, -1},
        {"between periods, off the line", {100, 40}, -1, -1},
    };
    for (const Case& c : cases) {
        const ChartHit hit = HitTestPeriodChart(layout, series, c.point);
        EXPECT_EQ(hit.series, c.series) << c.what;
        EXPECT_EQ(hit.item, c.period) << c.what;
    }
    // A hit found two pixels off is widened by two pixels each side to be tracked.
    const ChartHit off = HitTestPeriodChart(layout, series, Point{32, 25});
    // The first bar's span of 22-39 across becomes 20-41, while its top and bottom, 34 and 55,
    // stay.
    EXPECT_EQ(off.bounds, MakeRect(20, 34, 41, 55));
}

// The frame and the series drawn as the time-functions window draws them.
class PeriodPicture final : public ChartContent {
public:
    // Keeps a copy of the input, whose spans still point at the test's vectors, and the range the
    // frame starts from.
    PeriodPicture(PeriodChartInput input, GraphRange range) : input(input), range(range) {}
    void LayOut(const Rect& area) override
    {
        GraphFrameInput frameInput;
        frameInput.frame = area;
        frameInput.range = range;
        frameInput.timeUnit = 11;
        // The frame is laid out first, with the current text measure, because the period layout
        // needs the plot and the range the frame settles on.
        frame = LayOutGraphFrame(frameInput, CurrentTextMeasure());
        // When the frame leaves no plot the layout stays empty, so Draw and HitTest find nothing.
        layout = frame.plot ? LayOutPeriodChart(input, *frame.plot, frame.range.low, frame.range.high) : PeriodChartLayout{};
    }
    void Draw() const override
    {
        // The frame is drawn first so the series lie over its grid.
        DrawGraphFrame(frame);
        DrawPeriodChart(layout, input.series);
    }
    // Hits are looked up in the layout made by the last LayOut call.
    ChartHit HitTest(Point point) const override { return HitTestPeriodChart(layout, input.series, point); }

private:
    PeriodChartInput input;
    GraphRange range;
    GraphFrameLayout frame;
    PeriodChartLayout layout;
};

std::string Fixture(const std::string& name)
{
    // Golden pictures are found under the source tree named by VEK_SOURCE_DIR.
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/periodchart/" + name;
}

TEST(PeriodChartPictureTest, EachShapeDrawsItsGoldenPicture)
{
    // Twelve monthly periods, and the cards of a month (some sharing a day).
    std::vector<PackedDate> months = {MakePackedDate(2023, 12, 31), MakePackedDate(2024, 12, 31)};
    for (int32_t m = 1; m <= 12; ++m)
        months.push_back(MakePackedDate(2024, m, DaysInMonthOfPackedDate(MakePackedDate(2024, m, 1))));
    std::vector<PackedDate> cards = {MakePackedDate(2023, 12, 31), Jan(31)};
    // Repeated days, such as three cards on January 8, give some cards non-zero fractions; the day
    // case below uses fifteen distinct days instead.
    for (int32_t day : {2, 2, 3, 5, 8, 8, 8, 12, 15, 16, 20, 22, 22, 27, 30})
        cards.push_back(Jan(day));
    std::vector<PackedDate> days = {MakePackedDate(2023, 12, 31), Jan(31)};
    for (int32_t day : {2, 3, 5, 6, 8, 9, 12, 15, 16, 20, 22, 23, 27, 29, 30})
        days.push_back(Jan(day));
    // Each series has its opening value and totals entry, then fifteen periods: a and b wave
    // around 5 and -1, and c follows a sawtooth built from i % 4.
    std::vector<double> a = {0, kNone};
    std::vector<double> b = {0, kNone};
    std::vector<double> c = {10, kNone};
    for (int32_t i = 0; i < 15; ++i) {
        a.push_back(5.0 + 4.0 * std::sin(i * 0.7));
        b.push_back(3.0 * std::cos(i * 0.9) - 1.0);
        c.push_back(10.0 + i * 1.5 - (i % 4) * 3.0);
    }
    const std::vector<PeriodSeries> calendar = {Series(PeriodSeriesStyle::Bars, a, kGreen), Series(PeriodSeriesStyle::Bars, b, kRed),
                                                Series(PeriodSeriesStyle::Line, c, kBlue, 2)};
    const std::vector<PeriodSeries> step = {Series(PeriodSeriesStyle::Line, c, kBlue, 1)};
    const std::vector<PeriodSeries> spike = {Series(PeriodSeriesStyle::Bars, b, kRed)};
    const std::vector<PeriodSeries> combined = {Series(PeriodSeriesStyle::Bars, a, kGreen), Series(PeriodSeriesStyle::Bars, b, kRed),
                                                Series(PeriodSeriesStyle::Line, c, kBlue)};
    struct Case {
        const char* golden;
        std::span<const PeriodSeries> series;
        PeriodChartShape shape;
        BarArrangement arrangement;
        const std::vector<PackedDate>* ends;
        PackedDate last;
    };
    // The calendar cases differ only in arrangement; the day and card cases use staggered bars,
    // with step holding just a line, spike just bars and combined both.
    const Case cases[] = {
        {"calendar-side-by-side.png", calendar, PeriodChartShape::Calendar, BarArrangement::Slots, &months, MakePackedDate(2024, 12, 31)},
        {"calendar-stacked.png", calendar, PeriodChartShape::Calendar, BarArrangement::Stacked, &months, MakePackedDate(2024, 12, 31)},
        {"days.png", calendar, PeriodChartShape::Days, BarArrangement::Staggered, &days, Jan(31)},
        {"step.png", step, PeriodChartShape::Cards, BarArrangement::Staggered, &cards, Jan(31)},
        {"spike.png", spike, PeriodChartShape::Cards, BarArrangement::Staggered, &cards, Jan(31)},
        {"combined.png", combined, PeriodChartShape::Cards, BarArrangement::Staggered, &cards, Jan(31)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.golden);
        PeriodChartInput input = Input(each.series, each.arrangement, each.shape, *each.ends);
        // Fractions are worked out and set for every case, whatever its shape.
        const std::vector<double> fractions = CardPeriodFractions(*each.ends);
        input.fractions = fractions;
        // The range is taken from January 1 to the case's last date with no fixed axis ends and
        // handed to the frame as its starting range.
        const PeriodValueRange values = ComputePeriodValueRange(input, Jan(1), each.last, false, kNone, kNone, false);
        PeriodPicture picture(input, GraphRange{Jan(1), each.last, values.low, values.high});
        // Each picture is rendered at 360 by 200 and compared with its fixture.
        const std::string png = RenderChartPng(picture, 360, 200);
        test::ExpectMatchesGoldenPicture(png, Fixture(each.golden), std::string("period-") + each.golden);
    }
}

}  // namespace
}  // namespace vek
