// Tests of ExpressionTextBuilder: brackets exactly where reading the text back would group it otherwise.
#include "model/expressions/ExpressionTextBuilder.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/strings/String.h"

namespace vek {
namespace {

// A postfix program of one-letter operands and the operators "&" (3), "|" (1), "-" (3, the
// difference), "~" (prefix, 4) and "F" (a function name).
std::string Build(const char* program, const char* separator, BracketStyle style = BracketStyle::Readable,
                  int32_t* bracketDepth = nullptr)
{
    ExpressionTextBuilder builder(style);
    for (const char* p = program; *p != '\0'; ++p) {
        switch (*p) {
        case '&': builder.Combine("&", 3, separator); break;
        case '|': builder.Combine("|", 1, separator); break;
        case '-': builder.Combine("\xC2\xAC", 3, separator); break;
        case '~': builder.PrefixOperator("~", 4); break;
        case 'F': builder.PrefixFunction("F"); break;
        default: builder.PushOperand(std::string(1, *p)); break;
        }
    }
    if (bracketDepth != nullptr)
        *bracketDepth = builder.BracketDepth();
    String out;
    out.AssignCStr(">");
    builder.AppendTo(out);
    return out.CStr() + 1;
}

TEST(ExpressionTextBuilderTest, BracketsWhereTheTextWouldReadBackOtherwise)
{
    struct Case {
        const char* program;
        const char* separator;
        const char* text;
    };
    const Case cases[] = {
        {"a", "", "a"},
        {"ab|c|", "", "a|b|c"},          // left grouping needs no brackets
        {"abc||", "", "a|(b|c)"},        // right grouping keeps them
        {"ab|c&", "", "(a|b)&c"},        // lower precedence on the left
        {"abc|&", " ", "a & (b | c)"},   // and on the right
        {"ab&c|", "", "a&b|c"},          // higher precedence needs none
        {"abc&|", "", "a|b&c"},
        {"ab-c-", "", "(a\xC2\xAC" "b)\xC2\xAC" "c"},  // the difference brackets its left operand too
        {"abc--", "", "a\xC2\xAC(b\xC2\xAC" "c)"},
        {"ab-c&", "", "(a\xC2\xAC" "b)&c"},  // equal precedence, another operator
        {"a~b&", "", "~a&b"},
        {"ab&~", "", "~(a&b)"},
        {"aF", "", "F a"},
        {"ab|F", "", "F (a|b)"},
        {"", "", ""},
        {"&", "", ""},  // an operator without operands writes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(Build(c.program, c.separator), c.text);
    }
}

// Only the brackets reading back needs: a left operand of the same precedence goes bare, since the
// text groups to the left; the depth is what a reader that limits nesting compares.
TEST(ExpressionTextBuilderTest, NeededStyleLeavesOutTheBracketsThatOnlyHelpTheEye)
{
    struct Case {
        const char* program;
        const char* readable;
        int32_t readableDepth;
        const char* needed;
        int32_t neededDepth;
    };
    const Case cases[] = {
        {"ab-c-d-", "((a\xC2\xAC" "b)\xC2\xAC" "c)\xC2\xAC" "d", 2, "a\xC2\xAC" "b\xC2\xAC" "c\xC2\xAC" "d", 0},
        {"ab-c&", "(a\xC2\xAC" "b)&c", 1, "a\xC2\xAC" "b&c", 0},
        {"abc--", "a\xC2\xAC(b\xC2\xAC" "c)", 1, "a\xC2\xAC(b\xC2\xAC" "c)", 1},
        {"ab|c&d-", "((a|b)&c)\xC2\xAC" "d", 2, "(a|b)&c\xC2\xAC" "d", 1},
        {"ab&~c-", "~(a&b)\xC2\xAC" "c", 1, "~(a&b)\xC2\xAC" "c", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        int32_t depth = -1;
        EXPECT_EQ(Build(c.program, "", BracketStyle::Readable, &depth), c.readable);
        EXPECT_EQ(depth, c.readableDepth);
        EXPECT_EQ(Build(c.program, "", BracketStyle::Needed, &depth), c.needed);
        EXPECT_EQ(depth, c.neededDepth);
    }
}

}  // namespace
}  // namespace vek
