// Tests of the legend strip's layout on screen and in print, its parts and the drop places of a
// dragged entry.
#include <gtest/gtest.h>

#include <vector>

#include "drawing/charts/LegendStrip.h"

namespace vek {
namespace {

// Takes the horizontal coordinate first, as the cases below read it, and puts v into Point's first
// member and h into its second; both are cut to int16_t.
Point P(int32_t h, int32_t v) { return Point{int16_t(v), int16_t(h)}; }

TEST(LegendStripTest, EntriesStayOnOneLineOrWrap)
{
    const std::vector<int32_t> titles = {30, 30, 30};  // entries 48 wide
    // Each case gives a strip width, whether the layout wraps, its total height and, when
    // non-empty, the exact entry rectangles as left, top, right, bottom.
    struct Case {
        const char* name;
        int32_t width;
        bool wrapped;
        int32_t height;
        std::vector<Rect> entries;
    };
    const Case cases[] = {
        {"a wide strip: one line at top 4, 12 pixels apart", 500, false, 21,
         {MakeRect(3, 4, 53, 16), MakeRect(63, 4, 113, 16), MakeRect(123, 4, 173, 16)}},
        {"an overflow of 5 (below 6 an entry) narrows the gaps by 3 and 2", 183, false, 21,
         {MakeRect(3, 4, 53, 16), MakeRect(60, 4, 110, 16), MakeRect(118, 4, 168, 16)}},
        {"a larger overflow wraps onto lines 13 apart, entries on multiples of 16", 160, true, 28,
         {MakeRect(3, 1, 53, 13), MakeRect(67, 1, 117, 13), MakeRect(3, 14, 53, 26)}},
        {"wrapped onto one line only", 120, true, 21, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case has no rectangles and runs on a single entry 100 wide that wraps yet fits
        // one line, so only its flag and 21-pixel height are checked.
        const std::vector<int32_t> shown =
            c.entries.empty() ? std::vector<int32_t>{100} : titles;
        const LegendStripLayout layout = LayOutLegendStrip(shown, c.width);
        EXPECT_EQ(layout.wrapped, c.wrapped);
        EXPECT_EQ(layout.height, c.height);
        if (!c.entries.empty()) {
            EXPECT_EQ(layout.entries, c.entries);
        }
    }
    // A legend with no entries still takes the height of one line rather than zero.
    EXPECT_EQ(LayOutLegendStrip({}, 300).height, kLegendStripOneLineHeight);
}

TEST(LegendStripTest, PrintedLegends)
{
    const std::vector<int32_t> titles = {30, 30, 30};
    const LegendStripLayout wide = LayOutPrintedLegend(titles, 500);
    EXPECT_FALSE(wide.wrapped);
    EXPECT_EQ(wide.entries, (std::vector<Rect>{MakeRect(10, 1, 62, 13), MakeRect(70, 1, 122, 13), MakeRect(130, 1, 182, 13)}));
    EXPECT_EQ(wide.height, 15);
    // 150 pixels: the third entry would reach 150 - 14; wrapped entries start on multiples of 32.
    const LegendStripLayout narrow = LayOutPrintedLegend(titles, 150);
    EXPECT_TRUE(narrow.wrapped);
    EXPECT_EQ(narrow.entries, (std::vector<Rect>{MakeRect(10, 1, 62, 13), MakeRect(74, 1, 126, 13), MakeRect(10, 14, 62, 26)}));
    EXPECT_EQ(narrow.height, 28);
    EXPECT_EQ(LayOutPrintedLegend({}, 500).height, kPrintedLegendEmptyHeight);
}

TEST(LegendStripTest, SwatchTitleAndEntryUnderAPoint)
{
    const Rect entry = MakeRect(63, 4, 113, 16);
    // The swatch keeps the entry's left and bottom, starts a pixel below its top and is 17 wide;
    // the title begins two pixels right of it, at 82.
    EXPECT_EQ(LegendStripSwatch(entry), MakeRect(63, 5, 80, 16));
    EXPECT_EQ(LegendStripTitle(entry).left, 82);
    const std::vector<Rect> entries = LayOutLegendStrip(std::vector<int32_t>{30, 30, 30}, 500).entries;
    // (70,10) lies inside the second entry, 63-113; (58,10) falls in the gap between the first two
    // and (70,2) above their top of 4, so neither hits an entry.
    EXPECT_EQ(LegendStripEntryAt(entries, P(70, 10)), 1);
    EXPECT_EQ(LegendStripEntryAt(entries, P(58, 10)), -1);
    EXPECT_EQ(LegendStripEntryAt(entries, P(70, 2)), -1);
}

TEST(LegendStripTest, DropPlacesOfADraggedEntry)
{
    // Entries at 3-53, 63-113 and 123-173.
    const std::vector<Rect> entries = LayOutLegendStrip(std::vector<int32_t>{30, 30, 30}, 500).entries;
    struct Case {
        const char* name;
        int32_t dragged;
        Point point;
        int32_t after;
    };
    // A place of -1 with an empty band comes back where a drop would leave the order as it is or
    // no gap is near; otherwise it names the entry the dragged one goes after.
    const Case cases[] = {
        {"the gap before the first entry takes nothing", 1, P(0, 10), -1},
        {"nor the gap left of the dragged entry", 1, P(58, 10), -1},
        {"nor the one right of it", 1, P(118, 10), -1},
        {"after the last entry", 1, P(180, 10), 2},
        {"the last entry dropped between the first two", 2, P(58, 10), 0},
        {"the first entry dropped after the second", 0, P(118, 10), 1},
        {"far from every gap", 0, P(400, 10), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LegendDropPlace place = FindLegendDropPlace(entries, c.dragged, c.point);
        EXPECT_EQ(place.after, c.after);
        EXPECT_EQ(place.band.IsEmpty(), c.after < 0);
    }
}

}  // namespace
}  // namespace vek
