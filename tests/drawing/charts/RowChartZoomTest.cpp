// Tests of the row bar chart's zoom: the history, clicks, dragged bands, the wheel and fitting.
#include <gtest/gtest.h>

#include "drawing/charts/RowChartZoom.h"

namespace vek {
namespace {

// A plot from 136 to 540 (404 pixels: 400 of values between its insets) over the zoom's range.
RowChartGeometry Chart(const RowChartZoom& zoom, bool reversed = false, int32_t right = 540)
{
    const Rect area = MakeRect(0, 0, right, 215);
    return LayOutRowChart(area, area, 136, zoom.Range().low, zoom.Range().high, reversed);
}

RowChartZoom ZoomOver(double low, double high)
{
    RowChartZoom zoom;
    zoom.SetRange({high, low});
    return zoom;
}

TEST(RowChartZoomTest, TheHistoryKeepsTheOldest32AndNoRepeats)
{
    RowChartZoom zoom;
    zoom.PushRange();
    zoom.PushRange();  // the same range again is no save
    EXPECT_EQ(zoom.SavedCount(), 1);
    for (int32_t i = 1; i <= 40; ++i) {
        zoom.SetRange({double(i + 1), 0.0});
        zoom.PushRange();
    }
    EXPECT_EQ(zoom.SavedCount(), RowChartZoom::kHistoryDepth);
    // The newest saves were dropped: the last kept is the 32nd range.
    ASSERT_TRUE(zoom.PopRange());
    EXPECT_EQ(zoom.Range(), (RowChartRange{32.0, 0.0}));
    while (zoom.PopRange()) {
    }
    EXPECT_EQ(zoom.Range(), (RowChartRange{1.0, 0.0}));
    EXPECT_FALSE(zoom.PopRange());
}

TEST(RowChartZoomTest, BandsBecomeTheRange)
{
    struct Case {
        const char* name;
        bool reversed;
        int32_t left;
        int32_t right;
        RowChartRange range;
    };
    // 0 to 400 over 400 pixels from x 138: a unit a pixel.
    const Case cases[] = {
        {"forward", false, 238, 338, {200.0, 100.0}},
        {"reversed: measured from the right", true, 238, 338, {300.0, 200.0}},
        {"reversed, off centre", true, 138, 188, {400.0, 350.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowChartZoom zoom = ZoomOver(0.0, 400.0);
        ASSERT_TRUE(zoom.SetRangeFromPixels(Chart(zoom, c.reversed), c.left, c.right));
        EXPECT_EQ(zoom.Range(), c.range);
    }
}

// Where a new range lies in the chart laid out with the old one, over the plot's height.
TEST(RowChartZoomTest, ANewRangeIsPlacedInTheOldChart)
{
    struct Case {
        const char* name;
        bool reversed;
        RowChartRange range;
        Rect rect;
    };
    const Case cases[] = {
        {"inside", false, {200.0, 100.0}, MakeRect(238, 0, 338, 200)},
        {"reversed: edges exchanged", true, {200.0, 100.0}, MakeRect(338, 0, 438, 200)},
        {"wider than the plot", false, {800.0, -400.0}, MakeRect(-262, 0, 938, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowChartZoom zoom = ZoomOver(0.0, 400.0);
        EXPECT_EQ(RowChartRangeRect(Chart(zoom, c.reversed), c.range), c.rect);
    }
}

TEST(RowChartZoomTest, ClicksHalveTheRangeOrGoBack)
{
    RowChartZoom zoom = ZoomOver(0.0, 400.0);
    // In at x 238 (value 100): the band from (136 + 238) / 2 to (540 + 238) / 2.
    EXPECT_EQ(zoom.Click(Chart(zoom), 238, ZoomDirection::In), ZoomOutcome::Changed);
    EXPECT_EQ(zoom.Range(), (RowChartRange{251.0, 49.0}));
    EXPECT_EQ(zoom.SavedCount(), 1);
    EXPECT_EQ(zoom.Click(Chart(zoom), 300, ZoomDirection::Out), ZoomOutcome::Changed);
    EXPECT_EQ(zoom.Range(), (RowChartRange{400.0, 0.0}));
    EXPECT_EQ(zoom.Click(Chart(zoom), 300, ZoomDirection::Out), ZoomOutcome::Refused);

    // After a restore, zooming in saves the restored range: a second restore returns to it.
    (void)zoom.Click(Chart(zoom), 238, ZoomDirection::In);
    (void)zoom.PopRange();
    (void)zoom.Click(Chart(zoom), 400, ZoomDirection::In);
    ASSERT_TRUE(zoom.PopRange());
    EXPECT_EQ(zoom.Range(), (RowChartRange{400.0, 0.0}));

    // At the precision limit a click in is refused and changes nothing.
    RowChartZoom narrow = ZoomOver(1000000.0, 1000000.001);
    ASSERT_TRUE(narrow.IsAtPrecisionLimit());
    EXPECT_EQ(narrow.Click(Chart(narrow), 300, ZoomDirection::In), ZoomOutcome::Refused);
    EXPECT_EQ(narrow.Range(), (RowChartRange{1000000.001, 1000000.0}));
    EXPECT_EQ(narrow.SavedCount(), 0);
}

TEST(RowChartZoomTest, DraggedBandsZoomInAndOut)
{
    RowChartZoom zoom = ZoomOver(0.0, 400.0);
    EXPECT_EQ(zoom.Drag(Chart(zoom), 238, 338, ZoomDirection::In), ZoomOutcome::Changed);
    EXPECT_EQ(zoom.Range(), (RowChartRange{200.0, 100.0}));
    // Out: the whole range shrinks into the band, a quarter of the plot in its middle.
    RowChartZoom out = ZoomOver(0.0, 400.0);
    EXPECT_EQ(out.Drag(Chart(out), 237, 338, ZoomDirection::Out), ZoomOutcome::Changed);
    EXPECT_NEAR(out.Range().high - out.Range().low, 1600.0, 20.0);
    EXPECT_EQ(out.SavedCount(), 1);
    // A band without width changes nothing.
    EXPECT_EQ(out.Drag(Chart(out), 300, 300, ZoomDirection::Out), ZoomOutcome::Refused);
    EXPECT_EQ(out.SavedCount(), 1);
}

// Fault: a plot of 4 pixels or less has no scale, and every zoom divided by it.
TEST(RowChartZoomTest, ANarrowPlotRefusesEveryZoom)
{
    RowChartZoom zoom = ZoomOver(0.0, 400.0);
    const RowChartGeometry narrow = Chart(zoom, false, 136 + 4);
    ASSERT_FALSE(narrow.drawable);
    EXPECT_EQ(zoom.Click(narrow, 137, ZoomDirection::In), ZoomOutcome::Refused);
    EXPECT_EQ(zoom.Drag(narrow, 136, 140, ZoomDirection::In), ZoomOutcome::Refused);
    EXPECT_EQ(zoom.Drag(narrow, 136, 140, ZoomDirection::Out), ZoomOutcome::Refused);
    EXPECT_EQ(zoom.Wheel(narrow, 137, 1), ZoomOutcome::Refused);
    EXPECT_FALSE(zoom.SetRangeFromPixels(narrow, 136, 140));
    EXPECT_EQ(zoom.Range(), (RowChartRange{400.0, 0.0}));
    EXPECT_EQ(zoom.SavedCount(), 0);
}

TEST(RowChartZoomTest, AWheelRunSavesOneRange)
{
    RowChartZoom zoom = ZoomOver(0.0, 400.0);
    for (int32_t step = 0; step < 5; ++step)
        EXPECT_EQ(zoom.Wheel(Chart(zoom), 338, 1), ZoomOutcome::Changed);
    EXPECT_EQ(zoom.SavedCount(), 1);
    EXPECT_LT(zoom.Range().high - zoom.Range().low, 400.0 * 0.25);
    // Backwards the range grows by four thirds around the pointer's value.
    RowChartZoom back = ZoomOver(0.0, 400.0);
    EXPECT_EQ(back.Wheel(Chart(back), 338, -1), ZoomOutcome::Changed);
    EXPECT_NEAR(back.Range().high - back.Range().low, 400.0 * 4.0 / 3.0, 8.0);
    ASSERT_TRUE(zoom.PopRange());
    EXPECT_EQ(zoom.Range(), (RowChartRange{400.0, 0.0}));
    // A click saves again after the run.
    (void)zoom.Wheel(Chart(zoom), 338, 1);
    (void)zoom.Click(Chart(zoom), 338, ZoomDirection::In);
    EXPECT_EQ(zoom.SavedCount(), 2);
}

TEST(RowChartZoomTest, FittingTakesZeroInAndNeedsASpread)
{
    struct Case {
        double low;
        double high;
        bool changed;
        RowChartRange range;
    };
    const Case cases[] = {
        {5.0, 80.0, true, {80.0, 0.0}},
        {-30.0, -10.0, true, {0.0, -30.0}},
        {0.0, 0.0, false, {1.0, 0.0}},
        {0.0, 1.0, false, {1.0, 0.0}},  // the range it has
    };
    for (const Case& c : cases) {
        RowChartZoom zoom;
        EXPECT_EQ(zoom.Fit(c.low, c.high, true), c.changed);
        EXPECT_EQ(zoom.Range(), c.range);
        EXPECT_EQ(zoom.SavedCount(), c.changed ? 1 : 0);
    }
}

}  // namespace
}  // namespace vek
