// Tests of the row bar chart's layout: areas and scale, axis steps and labels, row heights, the bars
// of a row by style and the bar under a point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/charts/RowBarChart.h"

namespace vek {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

Point P(int32_t h, int32_t v) { return Point{int16_t(v), int16_t(h)}; }
int32_t SixPixelsAChar(std::string_view text) { return int32_t(text.size()) * 6; }

// A body view 456 wide and 215 high whose title column ends at 136: a plot of 320 pixels.
RowChartGeometry Chart(double low, double high, bool reversed = false, int32_t width = 456)
{
    const Rect area = MakeRect(0, 0, width, 215);
    return LayOutRowChart(area, area, 136, low, high, reversed);
}

TEST(RowBarChartTest, AreasAndScaleKeepTheEndsTwoPixelsInside)
{
    const RowChartGeometry g = Chart(-100.0, 300.0);
    EXPECT_EQ(g.chart, MakeRect(0, 0, 456, 200));
    EXPECT_EQ(g.title, MakeRect(0, 0, 136, 200));
    EXPECT_EQ(g.plot, MakeRect(136, 0, 456, 200));
    EXPECT_DOUBLE_EQ(g.PixelsPerUnit(), 316.0 / 400.0);
    EXPECT_EQ(g.Pixel(-100.0), 138);
    EXPECT_EQ(g.Pixel(300.0), 454);
    EXPECT_EQ(g.ZeroPixel(), 217);  // round(138 + 79)

    const RowChartGeometry reversed = Chart(-100.0, 300.0, true);
    EXPECT_LT(reversed.PixelsPerUnit(), 0.0);
    EXPECT_EQ(reversed.Pixel(-100.0), 454);
    EXPECT_EQ(reversed.Pixel(300.0), 138);

    // A clip cuts the kept copies only.
    const RowChartGeometry clipped = LayOutRowChart(MakeRect(0, 0, 456, 215), MakeRect(200, 10, 300, 100), 136, 0.0, 1.0, false);
    EXPECT_EQ(clipped.clippedPlot, MakeRect(200, 10, 300, 100));
    EXPECT_TRUE(clipped.clippedTitle.IsEmpty());
    EXPECT_EQ(clipped.plot, MakeRect(136, 0, 456, 200));
}

// Fault: a plot of 4 pixels or less gave a scale of 0 or below (and the zoom divided by it).
TEST(RowBarChartTest, APlotOfFourPixelsOrLessIsNotDrawable)
{
    struct Case {
        int32_t width;
        bool drawable;
    };
    const Case cases[] = {{136 + 3, false}, {136 + 4, false}, {136 + 5, true}, {100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const RowChartGeometry g = Chart(0.0, 10.0, false, c.width);
        EXPECT_EQ(g.drawable, c.drawable);
        const std::vector<double> values = {5.0};
        EXPECT_EQ(LayOutRowBars(values, g, BarArrangement::Overlaid, 0, 12).empty(), !c.drawable);
        EXPECT_EQ(LayOutRowChartAxis(g, SixPixelsAChar).empty(), !c.drawable);
        if (!c.drawable) {
            EXPECT_EQ(g.PixelsPerUnit(), 0.0);
        }
    }
    EXPECT_FALSE(Chart(5.0, 5.0).drawable);  // no spread
}

TEST(RowBarChartTest, AxisStepsFollowThePlotWidth)
{
    struct Case {
        double high;
        double step;
        int32_t decimals;
        const char* firstLabels;
    };
    // A plot of 320 pixels: ten ticks' room.
    const Case cases[] = {
        {1000.0, 100.0, 0, "0 100 200"},
        {22.0, 2.5, 1, "0 2.5 5.0"},
        {1.0, 0.1, 1, "0 0.1 0.2"},
        {40.0, 5.0, 0, "0 5 10"},
        {150.0, 20.0, 0, "0 20 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        const RowChartGeometry g = Chart(0.0, c.high);
        EXPECT_DOUBLE_EQ(g.step.step, c.step);
        EXPECT_EQ(g.step.decimals, c.decimals);
        const std::vector<RowChartTick> ticks = LayOutRowChartAxis(g, SixPixelsAChar);
        ASSERT_GE(ticks.size(), 3u);
        EXPECT_EQ(ticks[0].label + " " + ticks[1].label + " " + ticks[2].label, c.firstLabels);
        EXPECT_TRUE(ticks[0].isZero);
        EXPECT_FALSE(ticks[1].isZero);
    }
    // Zero is "0" in any format. Seven decimals are written in the plain format, any other count in
    // fixed point.
    EXPECT_EQ(RowChartAxisLabel(0.0000025, 7), "2.5E-6");
    EXPECT_EQ(RowChartAxisLabel(2.5, 3), "2.500");
}

TEST(RowBarChartTest, AxisLabelsKeepClearAndStayInsideThePlot)
{
    // Labels 30 pixels wide on ticks 32 pixels apart: every other one fits.
    const auto wide = [](std::string_view) { return 31; };
    const RowChartGeometry g = Chart(0.0, 1000.0);
    const std::vector<RowChartTick> ticks = LayOutRowChartAxis(g, wide);
    std::vector<int32_t> labelled;
    for (size_t i = 0; i < ticks.size(); ++i) {
        if (ticks[i].labelled)
            labelled.push_back(int32_t(i));
    }
    EXPECT_EQ(labelled, (std::vector<int32_t>{0, 2, 4, 6, 8}));
    EXPECT_EQ(ticks[0].labelRect, MakeRect(138 - 15, 203, 138 + 15 + 4, 215));
    // The last tick lies on the plot's right end: its label would pass it.
    EXPECT_FALSE(ticks.back().labelled);

    // Reversed: from the right, and never left of x 10.
    const RowChartGeometry reversed = Chart(0.0, 1000.0, true, 150 + 136);
    const std::vector<RowChartTick> back = LayOutRowChartAxis(reversed, wide);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back[0].x, 136 + 150 - 2);
    EXPECT_FALSE(back[0].labelled);  // its label would pass the plot's right edge
    for (const RowChartTick& tick : back) {
        if (tick.labelled) {
            EXPECT_GT(tick.x - 15, 10);
        }
    }
}

TEST(RowBarChartTest, RowHeightsFollowTheScaleStep)
{
    struct Case {
        int32_t step;
        int32_t height;
        int32_t offset;
    };
    const Case cases[] = {{0, 12, 0}, {1, 14, 1}, {4, 30, 9}, {8, 72, 30}, {-1, 12, 0}, {9, 72, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(RowChartHeight(c.step), c.height);
        EXPECT_EQ(RowChartTextOffset(RowChartHeight(c.step)), c.offset);
    }
}

TEST(RowBarChartTest, BarsOfARowByStyle)
{
    // Ten pixels a unit from -10 to 10 (zero at 238): a plot of 204 pixels.
    const RowChartGeometry g = Chart(-10.0, 10.0, false, 136 + 204);
    ASSERT_EQ(g.ZeroPixel(), 238);
    struct Case {
        const char* name;
        std::vector<double> values;
        BarArrangement style;
        std::vector<int32_t> series;  // drawing order
        std::vector<int32_t> lengths;
        std::vector<Rect> rects;
    };
    // Rows 13 pixels high from y 26: H = 12.
    const Case cases[] = {
        {"stacked 3, -2, 5: the -2 first, then 8 before 3",
         {3.0, -2.0, 5.0},
         BarArrangement::Stacked,
         {1, 2, 0},
         {-20, 80, 30},
         {MakeRect(218, 26, 239, 38), MakeRect(238, 26, 318, 38), MakeRect(238, 26, 268, 38)}},
        {"overlaid: plain values, equal lengths the later first",
         {2.0, 2.0, -1.0},
         BarArrangement::Overlaid,
         {2, 1, 0},
         {-10, 20, 20},
         {}},
        {"slots: 12 / 3 pixels each would be too thin: 5 each, spread over the row",
         {1.0, 2.0, 3.0},
         BarArrangement::Slots,
         {2, 1, 0},
         {30, 20, 10},
         {MakeRect(238, 33, 268, 38), MakeRect(238, 29, 258, 34), MakeRect(238, 26, 248, 31)}},
        {"staggered: step 12 / 3, height 12 - 2 * 4",
         {1.0, 2.0},
         BarArrangement::Staggered,
         {1, 0},
         {20, 10},
         {MakeRect(238, 30, 258, 38), MakeRect(238, 26, 248, 34)}},
        {"nested: each 12 / 2 lower", {1.0, 2.0}, BarArrangement::Nested, {1, 0}, {20, 10},
         {MakeRect(238, 26, 258, 38), MakeRect(238, 26, 248, 32)}},
        {"no bar for zero, what rounds to zero, or infinities", {0.0, 0.04, kInfinity, -kInfinity}, BarArrangement::Overlaid, {}, {}, {}},
        {"very long bars are clamped", {1e9}, BarArrangement::Overlaid, {0}, {32760}, {MakeRect(238, 26, 32760, 38)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PlacedBar> bars = LayOutRowBars(c.values, g, c.style, 26, 13);
        ASSERT_EQ(bars.size(), c.series.size());
        for (size_t i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(bars[i].series, c.series[i]);
            EXPECT_EQ(bars[i].length, c.lengths[i]);
            if (!c.rects.empty()) {
                EXPECT_EQ(bars[i].rect, c.rects[i]);
            }
        }
    }
}

TEST(RowBarChartTest, HitsAreTheTopmostBarAndItsVisiblePart)
{
    const RowChartGeometry g = Chart(-10.0, 10.0, false, 136 + 204);
    const std::vector<double> values = {3.0, -2.0, 5.0};
    const std::vector<PlacedBar> bars = LayOutRowBars(values, g, BarArrangement::Stacked, 0, 13);
    struct Case {
        Point point;
        int32_t series;
    };
    const Case cases[] = {{P(250, 5), 0}, {P(290, 5), 2}, {P(225, 5), 1}, {P(238, 5), -1}, {P(250, 12), -1},
                          {P(330, 5), -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.h);
        Region visible;
        const int32_t hit = HitTestRowBars(bars, g, c.point, &visible);
        EXPECT_EQ(hit < 0 ? -1 : bars[size_t(hit)].series, c.series);
        if (hit >= 0) {
            EXPECT_TRUE(visible.Contains(c.point));
        }
    }
    // The running sum 8 lies under the bar of 3: only its part beyond 3 shows.
    Region visible;
    ASSERT_EQ(HitTestRowBars(bars, g, P(290, 5), &visible), 1);
    EXPECT_FALSE(visible.Contains(P(250, 5)));
    EXPECT_EQ(visible.Bounds(), MakeRect(268, 0, 318, 12));
}

TEST(RowBarChartTest, RangesWidenToTheShownValues)
{
    struct Case {
        std::vector<double> values;
        bool stacked;
        double low;
        double high;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {{3.0, -2.0, 5.0}, true, -2.0, 8.0},
        {{3.0, -2.0, 5.0}, false, -2.0, 5.0},
        {{-1.0, -4.0, nan, kInfinity}, true, -5.0, 0.0},
        {{}, false, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        double low = 0.0;
        double high = 0.0;
        WidenToRowValues(c.values, c.stacked, low, high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
}

}  // namespace
}  // namespace vek
