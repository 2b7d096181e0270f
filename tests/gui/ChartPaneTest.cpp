// ChartPaneTest: a chart drawn in a window and the hits of clicks on it, headless.
#include "gui/charts/ChartPane.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "drawing/ColorTable.h"
#include "drawing/DrawingPort.h"
#include "drawing/charts/BarLayout.h"
#include "drawing/charts/ChartDrawer.h"
#include "gui/Application.h"
#include "gui/Window.h"
#include "support/HeadlessInput.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

constexpr int32_t kBarColour = 13;

// One horizontal bar from x 10 to 110 across rows 20-23 of whatever area it is laid out in, so thin
// that a press a few pixels off it must still hit it.
class ThinBarChart final : public ChartContent {
public:
    void LayOut(const Rect& area) override
    {
        ++layouts;
        BarGroupInput group;
        group.values = values;
        group.scale = ValueScale(0.0, 10.0, area.left + 10, area.left + 110);
        group.arrangement = BarArrangement::Overlaid;
        group.crossStart = area.top + 20;
        group.crossWidth = 5;
        bars = LayOutBarGroup(group);
        scale = group.scale;
    }
    void Draw() const override
    {
        ChartDrawer drawer;
        const int32_t colours[] = {kBarColour};
        drawer.DrawBars(bars, colours);
    }
    ChartHit HitTest(Point point) const override
    {
        int32_t index = HitTestBars(bars, point, scale, BarDirection::Horizontal);
        if (index < 0)
            return {};
        return ChartHit{bars[size_t(index)].series, 0, bars[size_t(index)].rect};
    }

    std::vector<double> values = {10.0};
    int32_t layouts = 0;

private:
    std::vector<PlacedBar> bars;
    ValueScale scale;
};

class ChartPaneTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ResetMouseState();
        application = std::make_unique<Application>(true);
        window = new Window(1, OriginSize{100, 100, 200, 300}, 0, nullptr, true);
        pane = new ChartPane(*window, OriginSize{30, 40, 100, 200}, 7, chart);
        pane->SetHitHandler([this](const ChartHit& hit, InputEvent&) { hits.push_back(hit); });
        window->Update();
    }
    void TearDown() override { application.reset(); }

    test::Watchdog watchdog{"chart pane test", 60};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    ThinBarChart chart;
    Window* window = nullptr;
    ChartPane* pane = nullptr;
    std::vector<ChartHit> hits;
};

TEST_F(ChartPaneTest, TheChartIsLaidOutOverThePaneAndDrawnThere)
{
    std::unique_ptr<DrawingPort> picture = DrawingPort::DecodePng(window->RenderPng());
    ASSERT_NE(picture, nullptr);
    RgbColor red = TableColor(kBarColour);
    const uint32_t barRgb = uint32_t(red.red >> 8) << 16 | uint32_t(red.green >> 8) << 8 | uint32_t(red.blue >> 8);
    // Inside the bar's frame, row 21 of the pane, which stands at (40, 30) in the window.
    EXPECT_EQ(picture->PixelAt(40 + 60, 30 + 21), barRgb);
    EXPECT_NE(picture->PixelAt(40 + 60, 30 + 25), barRgb);
    EXPECT_GT(chart.layouts, 0);
}

TEST_F(ChartPaneTest, PressesNearAThinBarHitItAndOthersGoNowhere)
{
    struct Case {
        Point point;  // in the pane
        bool hit;
        int32_t left;  // of the hit's bounds: widened by the pixels the try was moved
    };
    const Case cases[] = {
        {Point{21, 60}, true, 10},  // on the bar
        {Point{17, 60}, true, 7},   // three pixels above its top row
        {Point{26, 60}, true, 7},   // three pixels below its bottom row
        {Point{16, 60}, false, 0},
        {Point{27, 60}, false, 0},
        {Point{21, 5}, false, 0},   // left of the bar's start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.v);
        hits.clear();
        input.Click(*pane, c.point);
        ASSERT_EQ(hits.size(), c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_EQ(hits[0].series, 0);
            EXPECT_EQ(hits[0].bounds.left, c.left);
        }
    }
}

}  // namespace
}  // namespace vek
