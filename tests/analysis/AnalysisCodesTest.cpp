// The analysis letter codes, the range tests and the condition text of a value range.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "analysis/AnalysisCodes.h"
#include "foundation/strings/String.h"

namespace vek {
namespace {

TEST(AnalysisCodesTest, LettersReadBackAndForeignLettersLeaveTheSetting)
{
    // Each mode's letter must parse back to the same mode; starting from -1 shows the parser
    // actually wrote a value.
    for (int32_t mode = 0; mode < kValueModeCount; ++mode) {
        int32_t read = -1;
        ParseValueModeLetter(read, ValueModeLetter(mode));
        EXPECT_EQ(read, mode);
    }
    // A letter that names no mode leaves the variable as it was, so callers can preset a default
    // and parse over it.
    int32_t mode = 4;
    ParseValueModeLetter(mode, 'x');
    EXPECT_EQ(mode, 4);
    int32_t lValue = 2;
    ParseLKeyLetter(lValue, 'x');
    EXPECT_EQ(lValue, 2);
    // Unlike 'x', the letter 'S' is known to the L-key parser and replaces the earlier 2 with 4.
    ParseLKeyLetter(lValue, 'S');
    EXPECT_EQ(lValue, 4);

    for (int32_t color : kChartColors) {
        int32_t read = -1;
        ParseColorLetter(read, ColorLetter(color));
        EXPECT_EQ(read, color);
        // A zero name text would mean the colour has no name to show.
        EXPECT_NE(ColorNameText(color), 0);
    }
    // Colour 1 is no chart colour: written as "-", read back as colour 0.
    EXPECT_EQ(ColorLetter(1), '-');
    int32_t color = 1;
    ParseColorLetter(color, ColorLetter(1));
    EXPECT_EQ(color, 0);
    color = 13;
    ParseColorLetter(color, 'x');
    EXPECT_EQ(color, 13);

    // Indexes 0 and 10 both get colour 21, while 9 gets 18.
    EXPECT_EQ(DefaultSeriesColor(0), 21);
    EXPECT_EQ(DefaultSeriesColor(10), 21);
    EXPECT_EQ(DefaultSeriesColor(9), 18);
    // Each fold changes only the modes it names: 2 becomes 3, 14 becomes 3, and any other mode
    // comes back unchanged.
    EXPECT_EQ(FoldMode2(2), 3);
    EXPECT_EQ(FoldMode2(13), 13);
    EXPECT_EQ(FoldModes13And14(14), 3);
    EXPECT_EQ(FoldModes13And14(2), 2);
}

TEST(AnalysisCodesTest, DegenerateRangesAndReservedNames)
{
    struct RangeCase {
        double low, high;
        bool degenerate;
    };
    // Widths of 0.0001 and 50 count as degenerate but 0.00011 and 500 do not, so the tolerance is
    // larger around 1e6 than near 0; a reversed range is always degenerate.
    const RangeCase ranges[] = {
        {0, 0.0001, true}, {0, 0.00011, false}, {5, 4, true}, {1e6, 1e6 + 50, true}, {1e6, 1e6 + 500, false},
    };
    for (const RangeCase& c : ranges) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
        EXPECT_EQ(IsDegenerateRange(c.low, c.high), c.degenerate);
    }
    struct NameCase {
        const char* name;
        bool reserved;
    };
    // Function words, leading operators, '#' and parentheses make a name reserved; plain words and
    // the empty name are not.
    const NameCase names[] = {
        {"abs(x)", true}, {"sqrt x", true}, {"absolute", false}, {"+total", true}, {"<=", true},
        {"#1", true},     {"(a)", true},    {"Sales", false},    {"", false},
    };
    for (const NameCase& c : names) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsReservedColumnName(c.name), c.reserved);
    }
}

TEST(AnalysisCodesTest, ValueRangeConditions)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double low, high;
        const char* before;
        const char* after;
    };
    // The first literal is split in two because a hex escape would otherwise swallow the following
    // digits "20".
    const Case cases[] = {
        {10, 20, "", "10\xE2\x80\xA6" "20"},
        {10, inf, "", ">10"},
        {-inf, 20, "", "<20"},
        {nan, inf, "", ""},
        {-5, nan, "a", "(a)&>-5"},
        {nan, nan, "a", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        String condition;
        condition.AssignCStr(c.before);
        AppendValueRangeCondition(c.low, c.high, condition);
        EXPECT_STREQ(condition.CStr(), c.after);
    }
}

}  // namespace

// A formula refers to a name wherever it stands as a word of its own, in any letter case: the first
// occurrence being part of a longer name once hid a later use.
TEST(AnalysisCodesTest, FormulaRefersToName)
{
    struct Case {
        const char* formula;
        const char* name;
        bool refers;
    };
    // Operators and the '#' and '!' prefixes end a word just as spaces do, while an empty name or
    // an empty formula never matches.
    const Case cases[] = {
        {"AB + A", "A", true}, {"AB + AC", "A", false}, {"a*2", "A", true}, {"!A", "A", true},
        {"#Sales/2", "Sales", true}, {"Salesman", "Sales", false}, {"X", "", false}, {"", "A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.formula) + " / " + c.name);
        EXPECT_EQ(FormulaRefersToName(c.formula, c.name), c.refers);
    }
}

}  // namespace vek
