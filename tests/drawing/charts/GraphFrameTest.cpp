// GraphFrameTest: the frame of a chart over time laid out as arithmetic: the value axis's steps and
// unit label, the flat range widened, the plot of a few pixels that draws nothing, and the grid lines.
#include "drawing/charts/GraphFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vek {
namespace {

// Every character 6 pixels wide.
int32_t FixedWidth(std::string_view text) { return int32_t(text.size()) * 6; }

GraphFrameInput FrameOf(int32_t width, int32_t height, double low, double high)
{
    GraphFrameInput input;
    input.frame = MakeRect(0, 0, width, height);
    input.range = GraphRange{MakePackedDate(2024, 1, 1), MakePackedDate(2024, 12, 31), low, high};
    return input;
}

// A tick step is 1, 2, 2.5 or 5 times a power of ten.
bool IsNiceStep(double step)
{
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    const double mantissa = step / power;
    for (double nice : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (std::fabs(mantissa - nice) < 1e-9)
            return true;
    }
    return false;
}

TEST(GraphFrameTest, TheValueAxisTakesANiceStepAndItsUnitLabel)
{
    struct Case {
        const char* what;
        double high;
        bool thousands;
        int32_t exponent;
        const char* unit;
        const char* raised;
    };
    const Case cases[] = {
        {"0 to 1000, no scaling", 1000.0, false, 0, "", ""},
        {"thousands of 4 000", 4000.0, true, 3, "*1000", ""},
        {"thousands of 2 500 000", 2500000.0, true, 6, "*10", "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphFrameInput input = FrameOf(400, 219, 0.0, c.high);
        input.options.thousands = c.thousands;
        const GraphFrameLayout layout = LayOutGraphFrame(input, FixedWidth);
        ASSERT_TRUE(layout.drawable);
        EXPECT_TRUE(IsNiceStep(layout.tickStep)) << layout.tickStep;
        EXPECT_EQ(layout.unitExponent, c.exponent);
        EXPECT_EQ(layout.unitText, c.unit);
        EXPECT_EQ(layout.unitExponentText, c.raised);
        ASSERT_FALSE(layout.ticks.empty());
        // Ticks run up the plot: a higher value stands higher.
        for (size_t i = 1; i < layout.ticks.size(); ++i)
            EXPECT_LT(layout.ticks[i].y, layout.ticks[i - 1].y);
        EXPECT_LE(layout.ticks.back().value, c.high + 1e-9);
    }
}

// Faults guarded against: a value axis over a zero range scaled by a division by zero, and a plot of a
// few pixels laid out ticks without end; a reversed or not finite range is taken in order.
TEST(GraphFrameTest, AFlatRangeIsWidenedAndATinyPlotDrawsNothing)
{
    struct Case {
        const char* what;
        int32_t width;
        int32_t height;
        double low;
        double high;
        bool drawable;
    };
    const Case cases[] = {
        {"zero range", 300, 200, 5.0, 5.0, true},
        {"zero at zero", 300, 200, 0.0, 0.0, true},
        {"not finite", 300, 200, NAN, INFINITY, true},
        {"reversed", 300, 200, 10.0, -10.0, true},
        {"a few pixels wide", 30, 200, 0.0, 100.0, false},
        {"a few pixels high", 300, 22, 0.0, 100.0, false},
        {"no size at all", 0, 0, 0.0, 100.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GraphFrameLayout layout = LayOutGraphFrame(FrameOf(c.width, c.height, c.low, c.high), FixedWidth);
        EXPECT_EQ(layout.drawable, c.drawable);
        EXPECT_LT(layout.range.low, layout.range.high);
        EXPECT_TRUE(std::isfinite(layout.range.low) && std::isfinite(layout.range.high));
        if (!c.drawable) {
            EXPECT_TRUE(layout.ticks.empty());
            continue;
        }
        EXPECT_LT(layout.ticks.size(), 200u);
        for (const GraphTick& tick : layout.ticks)
            EXPECT_NE(tick.y, kUndrawablePixel);
    }
}

// The zero tick's line: solid in a chart of bars, major with the zero-line option; with horizontal
// grid lines the label multiples get major lines and the other ticks minor ones.
TEST(GraphFrameTest, GridLinesFollowTheOptions)
{
    GraphFrameInput input = FrameOf(400, 300, -100.0, 100.0);
    const auto zeroLine = [](const GraphFrameLayout& layout) {
        for (const GraphTick& tick : layout.ticks) {
            if (tick.value == 0.0)
                return tick.line;
        }
        return GraphGridLine::None;
    };
    EXPECT_EQ(zeroLine(LayOutGraphFrame(input, FixedWidth)), GraphGridLine::None);
    input.options.zeroLine = true;
    EXPECT_EQ(zeroLine(LayOutGraphFrame(input, FixedWidth)), GraphGridLine::Major);
    input.solidZero = true;
    EXPECT_EQ(zeroLine(LayOutGraphFrame(input, FixedWidth)), GraphGridLine::Solid);
    input.solidZero = false;
    input.options.zeroLine = false;
    input.options.horizontalGrid = true;
    const GraphFrameLayout grid = LayOutGraphFrame(input, FixedWidth);
    int32_t major = 0;
    int32_t minor = 0;
    for (const GraphTick& tick : grid.ticks) {
        major += tick.line == GraphGridLine::Major ? 1 : 0;
        minor += tick.line == GraphGridLine::Minor ? 1 : 0;
    }
    EXPECT_GT(major, 0);
    EXPECT_GT(minor, major);
}

}  // namespace
}  // namespace vek
