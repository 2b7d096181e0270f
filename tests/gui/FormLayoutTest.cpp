// FormLayoutTest: the frames of rows and columns, and label columns as wide as their widest text.
#include "gui/FormLayout.h"

#include <gtest/gtest.h>

#include <string_view>

#include "drawing/TextStyle.h"

namespace vek {
namespace {

// All four fields are compared, so a difference in any of them fails the check. The callers print
// the frame itself on failure.
bool SameFrame(const OriginSize& a, const OriginSize& b)
{
    return a.top == b.top && a.left == b.left && a.height == b.height && a.width == b.width;
}

TEST(FormLayoutTest, RowsFollowAtThePitchAndCellsShareTheRow)
{
    // The constructor's values are the top, the left and the row pitch. Column(10, 200, 6) then
    // puts the first row at 30 + 6 = 36 and 100 + 10 = 110, 200 wide. Each following row lands 20
    // further down, whatever height it asked for.
    FormLayout layout(30, 100, 20);
    layout.Column(10, 200, 6);
    const OriginSize first = layout.Row(15);
    const OriginSize second = layout.Row(14);
    struct Case {
        const char* what;
        OriginSize frame;
        OriginSize expected;
    };
    // The two cells share one row 20 high: (200 - 10) / 2 gives each a width of 95, and the right
    // one starts at 110 + 95 + 10 = 215. Rest(130) reaches down to 30 + 130 = 160, so from row top
    // 76 its height is 84.
    const Case cases[] = {
        {"first row", first, OriginSize{36, 110, 15, 200}},
        {"next row at the pitch, as high as it asks", second, OriginSize{56, 110, 14, 200}},
        {"left cell", layout.Cell(20, 0, 2, 10), OriginSize{76, 110, 20, 95}},
        {"right cell: the gap between", layout.Cell(20, 1, 2, 10), OriginSize{76, 215, 20, 95}},
        {"the rest of the column down to the bottom", layout.Rest(130), OriginSize{76, 110, 84, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(SameFrame(c.frame, c.expected))
            << c.frame.top << " " << c.frame.left << " " << c.frame.height << " " << c.frame.width;
    }
    // A new column starts again at its own top.
    layout.Column(220, 100, 0);
    // The second column starts at 100 + 220 = 320 and back at the top, 30. Rest(10) would end at
    // 40, above the next row at 50, so the height stays 0.
    EXPECT_TRUE(SameFrame(layout.Row(15), OriginSize{30, 320, 15, 100}));
    EXPECT_TRUE(SameFrame(layout.Rest(10), OriginSize{50, 320, 0, 100})) << "never a negative height";
}

TEST(FormLayoutTest, FieldsStandBesideTheWidestLabel)
{
    const TextStyle style;
    const std::string_view shortTexts[] = {"Date"};
    const std::string_view texts[] = {"Date", "A much longer caption"};
    const int32_t narrow = LabelWidth(style, shortTexts);
    const int32_t wide = LabelWidth(style, texts);
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow) << "the widest text sets the width";

    // With a top of 0 and a column offset of 34, the label and field share row 34. The next Field
    // moves on by the pitch, to 34 + 21 = 55.
    FormLayout layout(0, 10, 21);
    layout.Column(0, 300, 34);
    layout.SetLabelWidth(wide);
    const OriginSize label = layout.Label(12);
    const OriginSize field = layout.Field(12, 121);
    EXPECT_TRUE(SameFrame(label, OriginSize{34, 10, 12, int16_t(wide)}));
    EXPECT_TRUE(SameFrame(field, OriginSize{34, int16_t(10 + wide + FormLayout::kLabelGap), 12, 121}));
    // The next row's field without a width of its own takes the rest of the column.
    EXPECT_TRUE(SameFrame(layout.Field(12, 0), OriginSize{55, int16_t(10 + wide + FormLayout::kLabelGap), 12,
                                                           int16_t(300 - wide - FormLayout::kLabelGap)}));
}

}  // namespace
}  // namespace vek
