// LevelValueKindsTest: the value kinds' names and letters read back as they are written, percentages
// with their special values, sort direction letters, and the "exp" option of the level-tree templates.
#include "analysis/LevelValueKinds.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/components/ComponentsTemplate.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

// One table both ways: every kind's name and letter read back as that kind, names without regard to
// case. Guards against the names once being nine for ten kinds, so that the line count's column was
// written under a name that read back as nothing.
TEST(LevelValueKindsTest, EveryKindsNameAndLetterReadBack)
{
    for (int32_t kind = 0; kind < kLevelValueKindCount; ++kind) {
        SCOPED_TRACE(kind);
        const std::string name = LevelValueKindName(kind);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(LevelValueKindFromName(name), kind);
        std::string upper = name;
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(LevelValueKindFromName(upper), kind);
        EXPECT_EQ(LevelValueKindFromLetter(LevelValueKindLetter(kind)), kind);
        for (int32_t other = 0; other < kind; ++other)
            EXPECT_NE(name, LevelValueKindName(other));
    }
    EXPECT_STREQ(LevelValueKindName(6), "lines");
    EXPECT_STREQ(LevelValueKindName(7), "atend");
    EXPECT_STREQ(LevelValueKindName(8), "after");
    EXPECT_STREQ(LevelValueKindName(9), "total");
    EXPECT_STREQ(LevelValueKindName(10), "");
    EXPECT_STREQ(LevelValueKindName(-1), "");
    EXPECT_EQ(LevelValueKindFromName("sum"), -1);
    EXPECT_EQ(LevelValueKindFromName(""), -1);
    EXPECT_EQ(LevelValueKindFromLetter('X'), -1);
    EXPECT_EQ(LevelValueKindFromLetter(0), -1);
}

TEST(LevelValueKindsTest, FormatPercentage)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double fraction;
        int32_t decimals;
        int32_t sign;
        const char* text;
    };
    const Case cases[] = {
        {0.05, 3, 2, "5.0 %"},  // below 0.1: one decimal
        {0.5, 3, 2, "50 %"},    // from 0.1 on: none
        {0.5, 2, 1, "50.0%"},
        {0.123, 1, 0, "12"},
        {0.123, 0, 1, ""},      // decimals mode 0 writes nothing
        {inf, 1, 1, "+ inf"},
        {-inf, 1, 1, "- inf"},
        {std::nan(""), 2, 2, "0/0"},
        {-0.25, 2, 7, "-25.0"}, // other sign modes append nothing
        // No share is that large: a percentage of what rounding left of a whole wrote 2.37E+17 %.
        {2.37109960484323e15, 2, 2, ""},
        {-1e11, 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        String out;
        out.AssignCStr("old");
        FormatPercentage(out, c.fraction, c.decimals, c.sign);
        EXPECT_STREQ(out.CStr(), c.text);
    }
}

// A whole takes shares unless it is zero, not finite, below the smallest amount shown, or what
// rounding leaves of parts that cancel out.
TEST(LevelValueKindsTest, NegligibleWholes)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double whole;
        double parts;
        bool negligible;
    };
    const Case cases[] = {
        {0.0, 10.0, true},
        {4e-7, 0.0, true},              // below the smallest amount shown
        {0.000244140625, 2.2e12, true}, // the rest of 123456789012.37 + 987654321098.81 - 1111111110111.18
        {2.2e3, 2.2e12, true},          // a billionth of the parts
        {2.3e3, 2.2e12, false},
        {40.0, 640.0, false},
        {-40.0, 640.0, false},
        {inf, 1.0, true},
        {std::nan(""), 1.0, true},
        {1.0, inf, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.whole) + " of " + std::to_string(c.parts));
        EXPECT_EQ(IsNegligibleWhole(c.whole, c.parts), c.negligible);
    }
}

TEST(LevelValueKindsTest, SortDirectionLetters)
{
    int32_t direction = 1;
    SortDirectionFromLetter(direction, 'D');
    EXPECT_EQ(direction, 2);
    SortDirectionFromLetter(direction, '-');
    EXPECT_EQ(direction, 0);
    SortDirectionFromLetter(direction, 'I');
    EXPECT_EQ(direction, 1);
    SortDirectionFromLetter(direction, 'X');
    EXPECT_EQ(direction, 1);
}

// "exp": values add to the web form, "-" clears; another option goes on to the template's own.
TEST(LevelValueKindsTest, ExpansionOptionBuildsTheWebForm)
{
    Base base(FilePath(), 1);
    ComponentsTemplate shown(base);
    shown.SetExpansionText("|1910|");
    shown.SetOption("exp", "root");
    EXPECT_STREQ(shown.ExpansionText(), "wroot");
    shown.SetOption("exp", "ABCDEFG");
    EXPECT_STREQ(shown.ExpansionText(), "wroot:ABCDEFG");
    shown.SetOption("exp", "-");
    EXPECT_EQ(shown.ExpansionText(), nullptr);
    shown.SetOption("exp", "none");
    EXPECT_STREQ(shown.ExpansionText(), "wnone");
    shown.SetOption("sort", "RA");
    EXPECT_EQ(shown.sortValueField, int32_t(ComponentsValue::Period));
    EXPECT_STREQ(shown.ExpansionText(), "wnone");
}

}  // namespace
}  // namespace vek
