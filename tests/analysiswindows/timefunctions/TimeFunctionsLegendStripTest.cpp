// TimeFunctionsLegendStripTest: the legend strip of the chart view laid out (entries' places, lines
// and the strip's height), and the window's header following it: ten long titles wrap it onto
// several lines, the table view gets its header back, an entry let go on another moves its function,
// and a dragged column title frames the gap it would go to.
#include "analysiswindows/timefunctions/TimeFunctionsLegendStrip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/GridBodyView.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;
using Strip = TimeFunctionsLegendStrip;

// Each case lays out entries from title widths alone. In "the last pixel" case the second entry
// starts at 67 and, 48 wide, ends at 115, which is exactly the width 129 less 14, so it fits. At
// 128 it ends past that limit and moves to top 16. The strip's height grows by 13 per line: 19,
// 32, 45.
TEST(TimeFunctionsLegendStripLayout, EntriesStandInColumnsAndWrapBeforeTheRightEdge)
{
    struct Case {
        const char* name;
        std::vector<int32_t> titles;
        int32_t width;
        // Point stores v before h, so each pair here reads top, then left.
        std::vector<Point> starts;  // {top, left} of each entry
        int32_t lines;
        int32_t height;
    };
    const Case cases[] = {
        {"no entries: one line's height", {}, 400, {}, 1, 19},
        {"starts rounded to 16 from the inset", {30, 40}, 400, {{3, 3}, {3, 67}}, 1, 19},
        {"an entry past the right edge less 14 starts a new line", {100, 100, 100}, 200, {{3, 3}, {16, 3}, {29, 3}}, 3, 45},
        {"the last pixel before the inset still fits", {30, 30}, 67 + 48 + 14, {{3, 3}, {3, 67}}, 1, 19},
        {"one pixel less wraps", {30, 30}, 67 + 48 + 13, {{3, 3}, {16, 3}}, 2, 32},
        {"an entry wider than the strip stays on its line", {500}, 200, {{3, 3}}, 1, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Strip strip(c.titles, c.width);
        ASSERT_EQ(strip.Entries().size(), c.starts.size());
        for (size_t i = 0; i < c.starts.size(); ++i) {
            const TimeFunctionsLegendEntry& entry = strip.Entries()[i];
            EXPECT_EQ(entry.frame.top, c.starts[i].v);
            EXPECT_EQ(entry.frame.left, c.starts[i].h);
            // An entry's frame is its title's width plus kTitleExtra, and the title begins after
            // that extra. So the swatch lies in the first kTitleExtra pixels.
            EXPECT_EQ(entry.frame.Width(), c.titles[i] + Strip::kTitleExtra);
            EXPECT_EQ(entry.frame.Height(), Strip::kLineStep);
            EXPECT_EQ(entry.title.left, entry.frame.left + Strip::kTitleExtra);
            // A point one pixel inside the frame's top-left corner must map back to this entry's
            // index, not to a neighbour.
            EXPECT_EQ(strip.EntryAt(Point{int16_t(entry.frame.top + 1), int16_t(entry.frame.left + 1)}), int32_t(i));
            // The swatch's corner counts as on the swatch; the title's corner, to its right, does
            // not.
            EXPECT_TRUE(strip.IsOnSwatch(int32_t(i), Point{int16_t(entry.swatch.top), int16_t(entry.swatch.left)}));
            EXPECT_FALSE(strip.IsOnSwatch(int32_t(i), Point{int16_t(entry.title.top), int16_t(entry.title.left)}));
        }
        EXPECT_EQ(strip.LineCount(), c.lines);
        EXPECT_EQ(strip.Height(), c.height);
    }
    // Between entries and below the strip nothing is hit.
    const Strip strip(std::vector<int32_t>{30, 40}, 400);
    // With titles 30 and 40, the first entry ends at 51 and the second starts at 67, so h 60 falls
    // in the gap.
    EXPECT_EQ(strip.EntryAt(Point{5, 60}), -1);
    // v 40 lies below a one-line strip, which is 19 high.
    EXPECT_EQ(strip.EntryAt(Point{40, 5}), -1);
    // An index past the two entries hits no swatch.
    EXPECT_FALSE(strip.IsOnSwatch(7, Point{5, 5}));
}

// Opens a copy of the fixture base in a scratch folder, so edits and saves in a test never touch
// the fixture.
class TimeFunctionsLegendWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        const std::string fixture = std::string(VEK_SOURCE_DIR) + "/tests/fixtures/timefunctionswindow/base.vkx";
        const std::string copy = folder.Write("base.vkx", ScratchFolder::ReadFileBytes(fixture));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        ASSERT_NE(base, nullptr);
        quarterly = dynamic_cast<TimeFunctionsTemplate*>(base->FindTemplate("Quarterly"));
        ASSERT_NE(quarterly, nullptr);
    }
    void TearDown() override
    {
        // Windows go before the bases whose templates they show.
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        for (Base* open : test::OpenBases())
            delete open;
        ClearError();
    }
    // The quarterly template's row names in their current order, joined by commas.
    std::string Order() const
    {
        std::string names;
        for (const auto& row : quarterly->Rows())
            names += std::string(names.empty() ? "" : ",") + row->NameCStr();
        return names;
    }

    ScratchFolder folder;
    Base* base = nullptr;
    TimeFunctionsTemplate* quarterly = nullptr;
};

TEST_F(TimeFunctionsLegendWindowTest, TheHeaderFollowsTheStripAndEntriesMoveTheirFunctions)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.Recalculate(true);
    // Kept so that the return to the table view can be checked against the header it had.
    const int32_t tableHeader = window.HeaderHeight();
    window.SetViewMode(TimeFunctionsWindow::kChartView);
    ASSERT_EQ(window.LegendStrip().Entries().size(), 3u);
    EXPECT_EQ(window.LegendStrip().LineCount(), 1);
    EXPECT_EQ(window.HeaderHeight(), Strip::kOneLineHeight);

    // Ten functions with long titles need several lines, and the header grows with them.
    for (int32_t i = 0; i < 7; ++i)
        (void)window.NewFormulaRow("A function with a rather long title " + std::to_string(i));
    // The fixture's three rows plus the seven added give ten.
    ASSERT_EQ(window.LegendStrip().Entries().size(), 10u);
    EXPECT_GT(window.LegendStrip().LineCount(), 1);
    EXPECT_EQ(window.HeaderHeight(), window.LegendStrip().Height());
    for (const TimeFunctionsLegendEntry& entry : window.LegendStrip().Entries())
        EXPECT_LE(entry.frame.right, window.Bounds().Width() - Strip::kRightInset);

    // Let go on a later entry the function goes after it, on an earlier one before it.
    EXPECT_TRUE(window.MoveLegendEntry(0, 2));
    // The first 20 characters cover just the first three names; the seven added rows follow them.
    EXPECT_EQ(Order().substr(0, 20), "Balance,Double,Sales");
    // Moving entry 2 (Sales) onto entry 0 puts it before Balance.
    EXPECT_TRUE(window.MoveLegendEntry(2, 0));
    EXPECT_EQ(Order().substr(0, 20), "Sales,Balance,Double");
    // Letting go on its own entry, or on no entry (-1), moves nothing and reports false.
    EXPECT_FALSE(window.MoveLegendEntry(1, 1));
    EXPECT_FALSE(window.MoveLegendEntry(1, -1));

    window.SetViewMode(kTableView);
    EXPECT_EQ(window.HeaderHeight(), tableHeader);
    // Outside the chart view the strip holds no entries.
    EXPECT_TRUE(window.LegendStrip().Entries().empty());
}

TEST_F(TimeFunctionsLegendWindowTest, ADraggedTitleFramesTheGapItWouldGoTo)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.Recalculate(true);
    // No gap is framed until a drag shows one.
    EXPECT_TRUE(window.ColumnDragGapFrame().IsEmpty());
    const ColumnHeader* second = window.ColumnOfKind(2);
    const ColumnHeader* third = window.ColumnOfKind(3);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    struct Case {
        int32_t gap;
        int32_t x;
    };
    // Gap 1 lies at the left edge of the kind-2 column and gap 3 at the right edge of the kind-3
    // column. The frame must straddle that x and span the body view's full height.
    for (const Case& c : {Case{1, second->Left()}, Case{3, third->Right()}}) {
        SCOPED_TRACE(c.gap);
        window.ShowColumnDragGap(c.gap);
        const Rect frame = window.ColumnDragGapFrame();
        EXPECT_LE(frame.left, c.x);
        EXPECT_GT(frame.right, c.x);
        EXPECT_EQ(frame.top, 0);
        EXPECT_EQ(frame.bottom, window.BodyView()->Bounds().Height());
    }
    // A gap of -1 hides the frame again.
    window.ShowColumnDragGap(-1);
    EXPECT_TRUE(window.ColumnDragGapFrame().IsEmpty());
}

}  // namespace
}  // namespace vek
