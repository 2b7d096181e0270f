// Tests of ChartDrawer through a small chart rendered to a PNG and a PDF: the colours at chosen points
// of its bars, line, ring chart and legend.
#include "drawing/charts/ChartDrawer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/ColorTable.h"
#include "drawing/DrawingPort.h"
#include "drawing/TextLayout.h"
#include "drawing/charts/ChartContent.h"
#include "drawing/charts/TimePlot.h"
#include "support/PinnedFonts.h"

namespace vek {
namespace {

constexpr int32_t kRed = 13;
constexpr int32_t kGreen = 19;
constexpr int32_t kBlue = 21;

Point P(int32_t h, int32_t v) { return Point{int16_t(v), int16_t(h)}; }

uint32_t Rgb(int32_t colour)
{
    RgbColor c = TableColor(colour);
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

int32_t DrawnWidth(std::string_view text) { return MeasureTextWidth(text.data(), int32_t(text.size())); }

// Within a small distance per channel: antialiasing and colour conversion may move a channel a little.
bool IsNear(uint32_t actual, uint32_t expected)
{
    for (int32_t shift : {0, 8, 16}) {
        if (std::abs(int32_t((actual >> shift) & 0xFF) - int32_t((expected >> shift) & 0xFF)) > 24)
            return false;
    }
    return true;
}

// The colour expected at a point of a rendered chart.
struct ColourAt {
    const char* what;
    Point point;
    uint32_t rgb;
};

void ExpectColoursAt(ChartContent& chart, int32_t width, int32_t height, std::span<const ColourAt> cases)
{
    std::unique_ptr<DrawingPort> picture = DrawingPort::DecodePng(RenderChartPng(chart, width, height));
    ASSERT_NE(picture, nullptr);
    for (const ColourAt& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t actual = picture->PixelAt(c.point.h, c.point.v);
        EXPECT_TRUE(IsNear(actual, c.rgb)) << std::hex << actual << " for " << c.rgb;
    }
}

// Two bars in slots, a thick line, a value axis, a ring chart of two halves and a legend entry, each
// in its own part of a 200 × 120 picture.
class SampleChart final : public ChartContent {
public:
    void LayOut(const Rect&) override
    {
        BarGroupInput input;
        input.values = barValues;
        input.scale = ValueScale(0.0, 10.0, 20, 120);
        input.crossStart = 10;
        input.crossWidth = 21;
        bars = LayOutBarGroup(input);
        const Point linePoints[] = {P(20, 60), P(120, 60)};
        line = LayOutLine(linePoints, LineShape::Direct);
        ValueAxisInput axisInput;
        axisInput.scale = ValueScale(0.0, 100.0, 20, 120);
        axisInput.step = 25.0;
        axisInput.plot = MakeRect(20, 40, 120, 80);
        axis = LayOutValueAxis(axisInput, DrawnWidth);
        const RingNode nodes[] = {{0, 1.0}, {1, 1.0}};
        ring = LayOutRingSectors(nodes, false);
        placement.positive.centre = P(160, 50);
        placement.positive.radius = 30;
        placement.positive.disc = MakeRect(130, 20, 190, 80);
        MarkDrawnSectors(ring, placement);
        const int32_t widths[] = {30};
        legend = LayOutLegend(widths, MakeRect(20, 95, 200, 120));
    }
    void Draw() const override
    {
        ChartDrawer drawer;
        const int32_t barColours[] = {kRed, kGreen};
        drawer.DrawBars(bars, barColours);
        drawer.DrawLineSeries(line, kBlue, 3);
        drawer.DrawValueAxis(axis, AxisGridLines::Zero);
        const int32_t nodeColours[] = {kRed, kGreen};
        drawer.DrawRingChart(ring, placement.positive, nodeColours);
        const int32_t legendColours[] = {kBlue};
        const std::string texts[] = {"Sales"};
        drawer.DrawLegend(legend, legendColours, texts);
    }
    ChartHit HitTest(Point) const override { return {}; }

private:
    std::vector<double> barValues = {6.0, 3.0};
    std::vector<PlacedBar> bars;
    std::vector<LineSegment> line;
    ValueAxisLayout axis;
    RingChartLayout ring;
    RingChartPlacement placement;
    std::vector<LegendEntryPlace> legend;
};

TEST(ChartDrawerTest, PartsAreDrawnInTheirColoursWhereTheirLayoutsPutThem)
{
    PinTestFonts();
    SampleChart chart;
    const ColourAt cases[] = {
        {"background", P(2, 2), 0xFFFFFF},
        {"first bar, inside its frame", P(50, 14), Rgb(kRed)},
        {"second bar, in the lower slot", P(40, 25), Rgb(kGreen)},
        {"the bars' frame", P(20, 14), 0x000000},
        {"past the shorter bar", P(60, 25), 0xFFFFFF},
        {"the line, three pixels thick", P(70, 61), Rgb(kBlue)},
        {"the axis's base line", P(70, 79), 0x000000},
        {"the ring's first half, right of the zero line", P(180, 60), Rgb(kRed)},
        {"the ring's second half", P(140, 60), Rgb(kGreen)},
        {"outside the disc", P(131, 21), 0xFFFFFF},
        {"the legend's swatch", P(30, 101), Rgb(kBlue)},
    };
    ExpectColoursAt(chart, 200, 120, cases);
}

// A year over time: its axis by months, a marked day and a level line at 50.
class YearChart final : public ChartContent {
public:
    void LayOut(const Rect& area) override
    {
        TimePlotInput input;
        input.frame = area;
        input.firstDate = MakePackedDate(2023, 1, 1);
        input.lastDate = MakePackedDate(2023, 12, 31);
        input.high = 100.0;
        plot = std::make_unique<TimePlot>(input);
        axis = LayOutTimeAxis(*plot, TimeAxisStep::Months, 15, DrawnWidth);
        const Point points[] = {P(plot->Plot().left, plot->ValueY(50.0)), P(plot->Plot().right, plot->ValueY(50.0))};
        level = LayOutLine(points, LineShape::Direct);
    }
    void Draw() const override
    {
        ChartDrawer drawer;
        drawer.DrawDayBand(*plot, MakePackedDate(2023, 7, 1), kMarkedDay);
        drawer.DrawTimeAxis(axis, plot->Plot(), AxisGridLines::Every);
        drawer.DrawLineSeries(level, kBlue, 1);
    }
    ChartHit HitTest(Point) const override { return {}; }

    static constexpr int32_t kMarkedDay = 18;
    std::unique_ptr<TimePlot> plot;

private:
    TimeAxisLayout axis;
    std::vector<LineSegment> level;
};

TEST(ChartDrawerTest, ATimeChartMarksItsDayAndItsAxis)
{
    PinTestFonts();
    YearChart chart;
    std::unique_ptr<DrawingPort> picture = DrawingPort::DecodePng(RenderChartPng(chart, 392, 219));
    ASSERT_NE(picture, nullptr);
    const Rect plot = chart.plot->Plot();
    const int32_t july = chart.plot->DateX(MakePackedDate(2023, 7, 1), TimePlot::DayEdge::Start);
    // The band is two pixels wide; the grid line of June's end runs over its first.
    EXPECT_TRUE(IsNear(picture->PixelAt(july + 1, 50), Rgb(YearChart::kMarkedDay)));
    EXPECT_TRUE(IsNear(picture->PixelAt(july - 3, 50), 0xFFFFFF));
    EXPECT_TRUE(IsNear(picture->PixelAt(100, plot.bottom - 1), 0x000000));
    EXPECT_TRUE(IsNear(picture->PixelAt(100, chart.plot->ValueY(50.0)), Rgb(kBlue)));
}

// A ring chart of totals: A a quarter of the turn, B a quarter and its child C a half. B's
// band reaches from the centre to half the radius over its own and C's angles.
class TotalsRing final : public ChartContent {
public:
    void LayOut(const Rect&) override
    {
        const RingNode nodes[] = {{0, 1.0}, {1, 1.0}, {2, 2.0}};
        ring = LayOutRingSectors(nodes, true);
        placement.positive.centre = P(60, 50);
        placement.positive.radius = 30;
        placement.positive.disc = MakeRect(30, 20, 90, 80);
        MarkDrawnSectors(ring, placement);
    }
    void Draw() const override
    {
        ChartDrawer drawer;
        const int32_t colours[] = {kRed, kGreen, kBlue};
        drawer.DrawRingChart(ring, placement.positive, colours);
    }
    ChartHit HitTest(Point) const override { return {}; }

private:
    RingChartLayout ring;
    RingChartPlacement placement;
};

TEST(ChartDrawerTest, ARingBandCoversItsDescendantsUpToItsRadius)
{
    PinTestFonts();
    TotalsRing chart;
    const ColourAt cases[] = {
        {"A's own quarter", P(75, 40), Rgb(kRed)},
        {"B's own quarter, near the rim", P(80, 70), Rgb(kGreen)},
        {"C's half near the centre: B's band", P(49, 50), Rgb(kGreen)},
        {"C's half near the rim", P(35, 50), Rgb(kBlue)},
    };
    ExpectColoursAt(chart, 120, 100, cases);
}

TEST(ChartDrawerTest, TheSameChartPrintsToAPdf)
{
    PinTestFonts();
    SampleChart chart;
    std::string pdf = RenderChartPdf(chart, 200, 120);
    ASSERT_GT(pdf.size(), 100u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_TRUE(RenderChartPng(chart, 0, 10).empty());
}

}  // namespace
}  // namespace vek
