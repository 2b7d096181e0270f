// The components chart view over the components fixture (tests/fixtures/components, its README): the
// palette positions of tree shapes worked by hand, the nodes' colours, the chart values of expanded
// and collapsed rows, the sectors, the focus, hit testing in the list and the discs, and a golden
// picture of the whole view.
#include "analysiswindows/components/ComponentsChart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "analysis/AnalysisComputation.h"
#include "analysis/LevelTree.h"
#include "analysis/components/ComponentsAnalysis.h"
#include "drawing/DrawingPort.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/CardKey.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "support/AnalysisResults.h"
#include "support/GoldenPicture.h"
#include "support/PinnedFonts.h"

namespace vek {
namespace {

Point P(int32_t h, int32_t v) { return Point{int16_t(v), int16_t(h)}; }

// A point at an angle (clockwise from straight up) and distance from a centre.
Point At(Point centre, double angle, double distance)
{
    return P(centre.h + int32_t(std::lround(std::sin(angle) * distance)),
             centre.v - int32_t(std::lround(std::cos(angle) * distance)));
}

TEST(ComponentsChartTest, PalettePositionsOfTreeShapes)
{
    struct Case {
        const char* what;
        std::vector<int32_t> depths;
        std::vector<int32_t> positions;
    } cases[] = {
        {"the fixture's accounts: children two on from the parent, siblings one on",
         {0, 1, 2, 3, 3, 1, 2, 3, 3, 1},
         {0, 2, 4, 6, 7, 3, 5, 7, 8, 4}},
        {"thirteen children wrap round to the parent's colour and step past it",
         {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1}},
        {"a node after a subtree steps past its parent's and then the subtree's last colour",
         {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1},
         {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 2}},
        {"no nodes", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AssignPalettePositions(c.depths), c.positions);
    }
}

// Two wedges of one disc once shared a colour: the walk's positions repeat long before the palette is
// used up. Every charted node of a tree of up to 14 has its own colour, the walk's position kept where
// it is free; beyond 14 a node still differs from its parent and its charted neighbour before it.
TEST(ComponentsChartTest, ChartedNodesTakeDistinctPalettePositions)
{
    struct Case {
        const char* what;
        std::vector<int32_t> depths;
        std::vector<bool> charted;  // empty: every node
        std::vector<int32_t> positions;
    } cases[] = {
        {"the fixture's accounts: the walk's second 7 and 4 step on to free positions",
         {0, 1, 2, 3, 3, 1, 2, 3, 3, 1},
         {},
         {0, 2, 4, 6, 7, 3, 5, 8, 9, 10}},
        {"a node that gets no wedge uses no colour up",
         {0, 1, 2, 2, 1, 2},
         {false, false, true, true, false, true},
         {0, 2, 4, 5, 3, 6}},
        {"fourteen siblings under a parent without a wedge use every colour",
         {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         {false, true, true, true, true, true, true, true, true, true, true, true, true, true, true},
         {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 0}},
        {"no nodes", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> flags = c.charted.empty() ? std::vector<bool>(c.depths.size(), true) : c.charted;
        const auto charted = std::make_unique<bool[]>(flags.size() + 1);
        std::copy(flags.begin(), flags.end(), charted.get());
        EXPECT_EQ(AssignDistinctPalettePositions(c.depths, std::span<const bool>(charted.get(), flags.size())),
                  c.positions);
    }
    // A deep and wide tree of 40 charted nodes: the first 14 take 14 colours; a node never takes its
    // parent's colour nor the one before's.
    std::vector<int32_t> depths{0};
    for (int32_t i = 1; i < 40; ++i)
        depths.push_back(std::min(depths.back() + 1, 1 + (i * 5 % 7) % 3));
    const auto all = std::make_unique<bool[]>(depths.size());
    std::fill_n(all.get(), depths.size(), true);
    const std::vector<int32_t> positions =
        AssignDistinctPalettePositions(depths, std::span<const bool>(all.get(), depths.size()));
    std::vector<int32_t> lastAtDepth(8, -1);
    for (size_t i = 0; i < depths.size(); ++i) {
        SCOPED_TRACE(i);
        if (i < 14) {
            EXPECT_EQ(std::count(positions.begin(), positions.begin() + 14, positions[i]), 1);
        }
        if (i > 0) {
            EXPECT_NE(positions[i], positions[i - 1]);
        }
        if (depths[i] > 0) {
            EXPECT_NE(positions[i], lastAtDepth[size_t(depths[i] - 1)]);
        }
        lastAtDepth[size_t(depths[i])] = positions[i];
    }
}

// The fixture's "One level: Accounts" over 240110-240119, every row expanded. In display order:
// 0 Accounts, 1 Assets, 2 Cash and bank, 3 Cash (own period 70), 4 Bank (-150), 5 Revenue, 6 Sales,
// 7 Goods (-70), 8 Services (190), 9 Costs; the others have no lines of their own.
class AccountsChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        PinTestFonts();
        ClearError();
        Open("components.vkx");
    }
    // The fixture's base (tests/fixtures/components), its template computed and charted.
    void Open(const char* file)
    {
        chart.reset();
        computation.reset();
        base.reset(OpenBaseFile(FilePath(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/components/" + file), nullptr, 0));
        ASSERT_NE(base, nullptr);
        Template* node = base->FindTemplate("One level: Accounts");
        ASSERT_NE(node, nullptr);
        computation = MakeAnalysisComputation(*node);
        ASSERT_NE(computation, nullptr);
        computation->SetPeriod({MakePackedDate(2024, 1, 10), MakePackedDate(2024, 1, 19)});
        test::RecordingHost host;
        computation->Compute(host);
        ASSERT_EQ(host.end, AnalysisRunEnd::Completed);
        engine = &static_cast<ComponentsAnalysis&>(*computation).Engine();
        chart = std::make_unique<ComponentsChart>(*base, *engine);
        chart->SetTitleWidth(120);
        Refresh();
    }
    void Refresh()
    {
        std::vector<int32_t> rows;
        engine->Tree().CollectVisibleRows(rows);
        chart->SetRows(rows);
        chart->AssignChartColours();
        chart->LayOut(kArea);
    }
    int32_t TreeRow(int32_t shown) const { return chart->Rows()[size_t(shown)]; }

    static constexpr Rect kArea{0, 0, 300, 640};
    std::unique_ptr<Base> base;
    std::unique_ptr<AnalysisComputation> computation;
    ComponentsComputation* engine = nullptr;
    std::unique_ptr<ComponentsChart> chart;
};

// Bank and Goods, both in the negative disc, once shared light green. Only Cash, Bank, Goods and
// Services have wedges (the others' own sets are empty), and each has a colour of its own.
TEST_F(AccountsChart, ColoursFollowThePaletteInPreOrderEachWedgeItsOwn)
{
    const int32_t expected[] = {21, 17, 22, 10, 18, 19, 13, 6, 11, 22};
    ASSERT_EQ(chart->Rows().size(), 10u);
    for (int32_t row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(chart->ChartColour(TreeRow(row)), expected[row]);
    }
    const int32_t wedges[] = {3, 4, 7, 8};
    for (int32_t row : wedges) {
        for (int32_t other : wedges) {
            if (other != row) {
                EXPECT_NE(chart->ChartColour(TreeRow(other)), chart->ChartColour(TreeRow(row))) << row << " " << other;
            }
        }
    }
    EXPECT_GT(chart->MaxValueWidth(), 0);
}

TEST_F(AccountsChart, SectorsOfTheOwnValuesOfExpandedRows)
{
    const RingChartLayout& rings = chart->Rings();
    EXPECT_DOUBLE_EQ(rings.positiveTotal, 260.0);
    EXPECT_DOUBLE_EQ(rings.negativeTotal, -220.0);
    EXPECT_DOUBLE_EQ(chart->NetTotal(), 40.0);
    ASSERT_EQ(chart->ChartedCount(), 10);
    struct Case {
        int32_t row;
        double positiveStart, positiveEnd, negativeStart, negativeEnd;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {3, 0, 70.0 / 260, 0, 0},
        {4, 70.0 / 260, 70.0 / 260, 0, 150.0 / 220},
        {7, 70.0 / 260, 70.0 / 260, 150.0 / 220, 1},
        {8, 70.0 / 260, 1, 1, 1},
        {9, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const int32_t k = chart->SectorOfRow(c.row);
        ASSERT_GE(k, 0);
        EXPECT_NEAR(rings.positive[size_t(k)].start, c.positiveStart * kFullTurn, 1e-9);
        EXPECT_NEAR(rings.positive[size_t(k)].ownEnd, c.positiveEnd * kFullTurn, 1e-9);
        EXPECT_NEAR(rings.negative[size_t(k)].start, c.negativeStart * kFullTurn, 1e-9);
        EXPECT_NEAR(rings.negative[size_t(k)].ownEnd, c.negativeEnd * kFullTurn, 1e-9);
        // Only the wedges of a share are drawn: zero values take none.
        EXPECT_EQ(rings.positive[size_t(k)].drawn, c.positiveEnd > c.positiveStart);
    }
    EXPECT_EQ(chart->RingOfRow(3), 3);
    EXPECT_TRUE(chart->FocusFrame().right <= chart->FocusFrame().left) << "no frame with the top node as focus";
}

TEST_F(AccountsChart, ClicksInTheDiscsAndTheListNameTheirRows)
{
    const RingChartPlacement& placement = chart->Placement();
    const RingPlacement& positive = placement.positive;
    const RingPlacement& negative = placement.negative;
    ASSERT_GT(positive.radius, 20);
    ASSERT_GT(negative.radius, 20);
    struct Case {
        const char* what;
        Point point;
        int32_t series;
        int32_t row;
    } cases[] = {
        {"Cash's wedge near the centre", At(positive.centre, 0.5 * 70 / 260 * kFullTurn, 3), 1, 3},
        {"Cash's wedge near the rim", At(positive.centre, 0.5 * 70 / 260 * kFullTurn, positive.radius - 2), 1, 3},
        {"Services' wedge", At(positive.centre, 0.6 * kFullTurn, positive.radius / 2.0), 1, 8},
        {"Bank in the negative disc", At(negative.centre, 0.25 * kFullTurn, negative.radius / 2.0), 2, 4},
        {"Goods in the negative disc", At(negative.centre, 0.9 * kFullTurn, negative.radius / 2.0), 2, 7},
        {"on the positive rim", P(positive.centre.h, positive.centre.v - positive.radius), -1, -1},
        {"the list's fourth row", P(placement.titleColumn.left + 5, 3 * 12 + 4), 0, 3},
        {"below the list's last row", P(placement.titleColumn.left + 5, 10 * 12 + 4), -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChartHit hit = chart->HitTest(c.point);
        EXPECT_EQ(hit.series, c.series);
        EXPECT_EQ(hit.item, c.row);
    }
    // Holding a click lights the row's wedge up, but for the centre mark; a row of no share has none,
    // a parent its subtree's.
    const Region cash = chart->HighlightRegion(3);
    EXPECT_TRUE(cash.Contains(At(positive.centre, 0.5 * 70 / 260 * kFullTurn, positive.radius / 2.0)));
    EXPECT_FALSE(cash.Contains(At(positive.centre, 0.5 * 70 / 260 * kFullTurn, 3)));
    EXPECT_FALSE(cash.Contains(At(positive.centre, 0.6 * kFullTurn, positive.radius / 2.0)));
    EXPECT_TRUE(chart->HighlightRegion(9).IsEmpty());
    EXPECT_TRUE(chart->HighlightRegion(0).Contains(At(positive.centre, 0.6 * kFullTurn, positive.radius / 2.0)))
        << "a parent lights up its whole subtree";
    // The swatch of a drawn wedge takes the colour popup; a row without a wedge has none.
    const int32_t swatchH = placement.positive.swatchColumn.left + 10;
    EXPECT_EQ(chart->SwatchAt(P(swatchH, 3 * 12 + 5)).sign, 1);
    EXPECT_EQ(chart->SwatchAt(P(placement.negative.swatchColumn.left + 10, 4 * 12 + 5)).sign, -1);
    EXPECT_EQ(chart->SwatchAt(P(swatchH, 5 * 12 + 5)).sign, 0);
}

TEST_F(AccountsChart, ACollapsedRowChartsItsTotalAndAFocusItsSubtree)
{
    // Revenue (shown row 5) collapsed: its total 120 is one positive wedge and its children go.
    engine->Tree().SetExpanded(TreeRow(5), false);
    Refresh();
    ASSERT_EQ(chart->Rows().size(), 7u);
    EXPECT_DOUBLE_EQ(chart->NodeChartValue(TreeRow(5)), 120.0);
    EXPECT_DOUBLE_EQ(chart->Rings().positiveTotal, 190.0);
    EXPECT_DOUBLE_EQ(chart->Rings().negativeTotal, -150.0);

    // Assets (row 1) as focus: its visible subtree, rows 1-4, and a frame around them.
    chart->SetFocus(TreeRow(1));
    chart->LayOut(kArea);
    EXPECT_EQ(chart->FocusPosition(), 1);
    EXPECT_EQ(chart->ChartedCount(), 4);
    EXPECT_EQ(chart->RingOfRow(3), 2);
    EXPECT_EQ(chart->RingOfRow(5), -1);
    EXPECT_DOUBLE_EQ(chart->Rings().positiveTotal, 70.0);
    const Rect frame = chart->FocusFrame();
    EXPECT_EQ(frame.top, 12 - 1);
    EXPECT_EQ(frame.bottom, 5 * 12 + 1);
    // A focus that is not shown charts from the top row.
    chart->SetFocus(engine->RowCount() + 5);
    chart->LayOut(kArea);
    EXPECT_EQ(chart->FocusPosition(), 0);
}

TEST_F(AccountsChart, TooSmallAnAreaDrawsNoDiscsAndNoBars)
{
    chart->Settings().chartOption = true;
    chart->Settings().chartStyle = 2;
    chart->LayOut(MakeRect(0, 0, 200, 40));
    EXPECT_EQ(chart->Placement().positive.radius, 0);
    EXPECT_EQ(chart->Placement().negative.radius, 0);
    EXPECT_FALSE(chart->TotalsBars().drawn);
    EXPECT_TRUE(chart->SectorLabels(chart->Placement().positive).empty());
    // Nothing is hit where no disc is, and drawing such a layout draws the list alone.
    EXPECT_EQ(chart->HitTest(chart->Placement().positive.centre).series, -1);
    const std::string png = RenderChartPng(*chart, 200, 40);
    EXPECT_FALSE(png.empty());
}

// A press covers the row's subtree rows and its wedges: what a release there acts on.
TEST_F(AccountsChart, APressCoversTheSubtreeRowsAndTheirWedges)
{
    struct Case {
        int32_t row;
        int32_t last;
    } cases[] = {{0, 9}, {1, 4}, {2, 4}, {3, 3}, {5, 8}, {9, 9}, {10, -1}, {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(chart->LastSubtreeRow(c.row), c.last);
    }
    const RingPlacement& positive = chart->Placement().positive;
    const int32_t listH = chart->Placement().titleColumn.left + 20;
    const Region revenue = chart->HotRegion(5);
    EXPECT_TRUE(revenue.Contains(P(listH, 5 * 12 + 4)));
    EXPECT_TRUE(revenue.Contains(P(listH, 8 * 12 + 4))) << "its last descendant's row";
    EXPECT_FALSE(revenue.Contains(P(listH, 9 * 12 + 4))) << "the next sibling's row";
    EXPECT_FALSE(revenue.Contains(P(listH, 4 * 12 + 4)));
    EXPECT_TRUE(revenue.Contains(At(positive.centre, 0.6 * kFullTurn, positive.radius / 2.0))) << "Services' wedge";
    EXPECT_FALSE(revenue.Contains(At(positive.centre, 0.5 * 70 / 260 * kFullTurn, positive.radius / 2.0)))
        << "Cash's wedge";
    EXPECT_TRUE(chart->HotRegion(12).IsEmpty());
}

// A printed page's rows: the list starts at the page's first row and ends before the next page's, and
// the discs stand as they do at any scroll position. A pressed row's wedge is drawn inverted.
TEST_F(AccountsChart, ThePageRowsAndThePressedWedgeAreDrawn)
{
    const RingPlacement& positive = chart->Placement().positive;
    const Point cashWedge = At(positive.centre, 0.5 * 70 / 260 * kFullTurn, positive.radius / 2.0);
    // Swatches of Cash (row 3, positive) and Bank (row 4, negative) on a list scrolled to Cash.
    const auto swatchMiddle = [&](int32_t row, int32_t sign) {
        const Rect slot = chart->SwatchRect(row, sign);
        return P((slot.left + slot.right) / 2, (slot.top + slot.bottom) / 2);
    };
    const auto pixelsAt = [&](int32_t visibleEnd, int32_t pressed, std::vector<Point> points) {
        chart->SetFirstVisibleRow(3);
        chart->SetVisibleRowEnd(visibleEnd);
        chart->SetPressedRow(pressed);
        std::unique_ptr<DrawingPort> picture = DrawingPort::DecodePng(RenderChartPng(*chart, kArea.right, kArea.bottom));
        std::vector<uint32_t> pixels;
        for (Point point : points)
            pixels.push_back(picture != nullptr ? picture->PixelAt(point.h, point.v) : 1u);
        return pixels;
    };
    chart->SetFirstVisibleRow(3);
    chart->LayOut(kArea);
    const std::vector<Point> points = {swatchMiddle(3, 1), swatchMiddle(4, -1), cashWedge};
    const uint32_t white = 0xFFFFFF;
    const std::vector<uint32_t> all = pixelsAt(INT32_MAX, -1, points);
    EXPECT_NE(all[0], white) << "Cash's swatch on the first row";
    EXPECT_NE(all[1], white) << "Bank's swatch on the second";
    const std::vector<uint32_t> page = pixelsAt(4, -1, points);
    EXPECT_EQ(page[0], all[0]);
    EXPECT_EQ(page[1], white) << "Bank's row belongs to the next page";
    EXPECT_EQ(page[2], all[2]) << "the discs stay";
    const std::vector<uint32_t> pressed = pixelsAt(INT32_MAX, 3, points);
    EXPECT_EQ(pressed[2], all[2] ^ 0xFFFFFF) << "the held wedge is inverted";
    EXPECT_EQ(pressed[1], all[1]);
}

// Regression: over 240110 alone the lines balance (40 against -40) and the net total is 0, which
// put "+ inf" and "- inf" beside the bars. The bars stay; their percentages go.
TEST_F(AccountsChart, ANetTotalOfZeroHasNoPercentagesBesideItsBars)
{
    chart->Settings().chartOption = true;
    chart->Settings().chartStyle = 1;
    struct Case {
        PackedDate to;
        double net;
        bool percents;
    } cases[] = {
        {MakePackedDate(2024, 1, 19), 40.0, true},
        {MakePackedDate(2024, 1, 10), 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.net);
        computation->SetPeriod({MakePackedDate(2024, 1, 10), c.to});
        test::RecordingHost host;
        computation->Compute(host);
        Refresh();
        EXPECT_DOUBLE_EQ(chart->NetTotal(), c.net);
        const TotalsBarsLayout bars = chart->TotalsBars();
        ASSERT_TRUE(bars.drawn);
        EXPECT_EQ(bars.bars[0].showsPercent, c.percents);
        EXPECT_EQ(bars.bars[2].showsPercent, c.percents);
        EXPECT_TRUE(bars.bars[1].showsValue);
        EXPECT_FALSE(RenderChartPng(*chart, kArea.right, kArea.bottom).empty());
    }
}

// Regression: lines of large amounts that cancel out left a net total of 0.000244 of rounding, and the
// bars' percentages read 2.37E+17 %. A net total that small is no whole to take shares of.
TEST_F(AccountsChart, ANetTotalLeftByRoundingHasNoPercentagesBesideItsBars)
{
    Open("negligible-net.vkx");
    chart->Settings().chartOption = true;
    chart->Settings().chartStyle = 1;
    Refresh();
    ASSERT_NE(chart->NetTotal(), 0.0) << "the fixture's amounts leave rounding behind";
    EXPECT_LT(std::fabs(chart->NetTotal()), 1e-3);
    const TotalsBarsLayout bars = chart->TotalsBars();
    ASSERT_TRUE(bars.drawn);
    EXPECT_FALSE(bars.bars[0].showsPercent);
    EXPECT_FALSE(bars.bars[2].showsPercent);
    EXPECT_FALSE(RenderChartPng(*chart, kArea.right, kArea.bottom).empty());
}

// The whole view with labels, totals bars and sign colours: looked at by eye when it was made (the row
// list with its values and swatches, the negative disc left of the positive one, labels round both,
// the three bars below).
TEST_F(AccountsChart, GoldenPicture)
{
    chart->Settings().chartStyle = 1;
    chart->Settings().chartOption = true;
    chart->Settings().colourMode = SignColouring::NegativeRedPositiveGreen;
    chart->AssignChartColours();
    const std::string png = RenderChartPng(*chart, 640, 300);
    test::ExpectMatchesGoldenPicture(png, std::string(VEK_SOURCE_DIR) + "/tests/fixtures/components/chart.png",
                                     "components-chart");
}

}  // namespace
}  // namespace vek
