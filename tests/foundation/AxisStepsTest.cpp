// Tests of AxisSteps: the tick steps of value axes, the exponent of a thousands scale and flat ranges.
#include "foundation/numbers/AxisSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vek {
namespace {

TEST(AxisStepsTest, TickStepsForHeight)
{
    struct Case {
        double low;
        double high;
        int32_t height;
        double tick;
        double label;
        int32_t decimals;
    };
    const Case cases[] = {
        // 181 pixels want 17 between ticks: 20, 25 and 50 are too close, 100 is not.
        {0.0, 1000.0, 200, 100.0, 500.0, 0},
        {0.0, 1.0, 200, 0.1, 0.5, 1},
        // A quarter step needs one decimal more; its label step of 2.5 ticks.
        {0.0, 10.0, 83, 2.5, 10.0, 1},
        // A label multiple of 250 over less than two label steps labels every other tick.
        {0.0, 400.0, 219, 50.0, 100.0, 0},
        {0.0, 0.01, 200, 0.001, 0.005, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        AxisTickSteps steps = AxisTickStepsForHeight(c.low, c.high, c.height);
        EXPECT_NEAR(steps.tick, c.tick, c.tick * 1e-12);
        EXPECT_NEAR(steps.label, c.label, c.label * 1e-12);
        EXPECT_EQ(steps.decimals, c.decimals);
    }
    // Empty and not finite ranges never give a step that would not end a tick loop.
    for (double high : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_DOUBLE_EQ(AxisTickStepsForHeight(0.0, high, 200).tick, 1.0);
}

TEST(AxisStepsTest, StepForLengthIsOneTwoTwoAndAHalfOrFive)
{
    struct Case {
        double high;
        double step;
        int32_t decimals;
    };
    // A plot of 320 pixels holds ten ticks.
    const Case cases[] = {{1000.0, 100.0, 0}, {22.0, 2.5, 1}, {0.7, 0.1, 1}, {45.0, 5.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        AxisStep step = AxisStepForLength(0.0, c.high, 320);
        EXPECT_DOUBLE_EQ(step.step, c.step);
        EXPECT_EQ(step.decimals, c.decimals);
    }
}

TEST(AxisStepsTest, ThousandsExponentAndFlatRanges)
{
    EXPECT_EQ(ThousandsExponent(0.0, 2500000.0), 6);
    EXPECT_EQ(ThousandsExponent(-4000.0, 10.0), 3);
    EXPECT_EQ(ThousandsExponent(0.0, 999.0), 0);
    EXPECT_EQ(ThousandsExponent(0.0, 0.0), 0);
    EXPECT_EQ(ThousandsExponent(0.0, 0.005), -3);

    struct Case {
        double low;
        double high;
        bool widened;
    };
    const Case cases[] = {{5.0, 5.0, true}, {0.0, 0.0001, true}, {0.0, 0.00011, false},
                          {10000.0, 10001.0, true}, {0.0, 1.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        double low = c.low;
        double high = c.high;
        EXPECT_EQ(WidenFlatRange(low, high), c.widened);
        if (c.widened) {
            EXPECT_DOUBLE_EQ(high, c.high + std::fabs(c.high) * 0.001 + 1.0);
            EXPECT_DOUBLE_EQ(low, c.low - std::fabs(c.low) * 0.001 - 1.0);
        }
    }
}

}  // namespace
}  // namespace vek
