#include "model/expressions/ValueCondition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"
#include "model/expressions/ConditionCompiler.h"

namespace vek {
namespace {

const double kUndefined = std::numeric_limits<double>::quiet_NaN();

// Compiles and returns the canonical text; the result must be 0.
std::string Canonical(ValueCondition& condition, const std::string& typed)
{
    String text;
    text.AssignBytes(typed);
    EXPECT_EQ(condition.Compile(text), 0);
    return std::string(text.View());
}

struct CanonicalCase {
    const char* typed;
    const char* canonical;
};

// The typed forms and the rewriting of operators and numbers: the language's normalisations.
constexpr CanonicalCase kCanonicalCases[] = {
    {"", ""},
    {"   ", ""},
    {"5", "5"},
    {" 5 ", "5"},
    {"5…10", "5…10"},
    {">=3", ">=3"},
    {"=>3", ">=3"},
    {"≥3", ">=3"},
    {"<=3", "<=3"},
    {"=<3", "<=3"},
    {"≤3", "<=3"},
    {"<>0", "<>0"},
    {"≠0", "<>0"},
    {"><0", "<>0"},
    {"<>=0", "<>0"},
    {"=\\", "\\"},
    {"\\", "\\"},
    {"¬\\", "¬\\"},
    {"(1|2)", "(1|2)"},
    {"((1))", "((1))"},
    {"1..5", "1…5"},
    {"1...5", "1…5"},
    {"1_5", "1…5"},
    {"--5", "¬5"},
    {"---5", "¬5"},
    {"1++2", "1|2"},
    {"1+++2", "1|2"},
    {"1+-2", "1±2"},
    {"1||2", "1|2"},
    {"1&|2", "1&2"},
    {"1|&±2", "1|2"},
    {"1±±2", "1±2"},
    {"¬¬5", "5"},
    {"¬¬¬5", "¬5"},
    {"1.50", "1.5"},
    {"1e3", "1000"},
    {"> 5 | < -2", ">5|<-2"},
    {"-0.25", "-0.25"},
    {"(>0)±(<10)", "(>0)±(<10)"},
    {"<0|>1000", "<0|>1000"},
    {"1&2|3&4", "1&2|3&4"},
};

// What the language gives no meaning: refused whole, never repaired into another condition.
constexpr const char* kRefusedTexts[] = {
    ">12x5",  // was read as >125
    ">1.2.3",  // was read as >12.3
    ">>5",     // a sign given twice
    "==5",
    ">=>3",
    ">abc",
    ">",  // a comparison without its number was made undefined
    ">=",
    "<>",
    "=",
    ">\\",
    "5…",
    "5…abc",
    "…5",
    "(1|2",  // a missing ")" was put in
    "((1",
    "()",
    "1)",  // text after the end was dropped
    "1)|2",
    "abc",
    "abc|5",
    "abc&5",
    "5|",
    "5¬",
    "¬abc",
    "1e400",
    "'1..5'",
    "1,2,3",
    // Regression: numbers were read by guessing their marks, where a file, SIE or a text import
    // refuses them: ">1,500" was >1.5, ">1.500,25" >1500.25 and ">1 500" >1500.
    ">1,500",
    ">1.500,25",
    ">1 500",
    "1,5",
    "- 5",
    "1 … 2 3",
    // Found by fuzzing when they were repaired: an operand deleted between two operators left them
    // side by side, and the text read back differently.
    "1.\xAE" "0|-|1",
    "1|¬¬|2",
    "1|-±2",
    "1&x&2",
    "-|1",
    "(-|1",
    "1|-¬1",
    "\x01--~-- ",
};

TEST(ValueConditionTest, CanonicalTexts)
{
    for (const CanonicalCase& test : kCanonicalCases) {
        SCOPED_TRACE(test.typed);
        ValueCondition condition;
        EXPECT_EQ(Canonical(condition, test.typed), test.canonical);
    }
}

struct MatchCase {
    const char* typed;
    double value;
    bool passes;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const MatchCase kMatchCases[] = {
    {"", 7, true},
    {"", kNaN, true},
    {"5", 5, true},
    {"5", 5.5, false},
    {"5", kNaN, false},
    {"5…10", 5, true},
    {"5…10", 10, true},
    {"5…10", 10.01, false},
    {"5…10", kNaN, false},
    {">=3", 3, true},
    {">=3", 2.99, false},
    {"<3", 2, true},
    {"<=3", 3, true},
    {">3", 3, false},
    {"<>0", 1, true},
    {"<>0", 0, false},
    {"<>0", kNaN, false},
    {"\\", kNaN, true},
    {"\\", 0, false},
    {"¬\\", 0, true},
    {"¬\\", kNaN, false},
    {"1±2", 1, true},
    {"1±2", 2, true},
    {"1±2", 3, false},
    {"(>0)±(<10)", 0, true},
    {"(>0)±(<10)", 5, false},
    {"(>0)±(<10)", 10, true},
    {"¬5", 4, true},
    {"¬5", 5, false},
    {"¬5", kNaN, true},
    {"1|2|3", 3, true},
    {"1|2|3", 1, true},
    {"1|2|3", 4, false},
    {">0&<10&¬5", 4, true},
    {">0&<10&¬5", 5, false},
    {">0&<10&¬5", 10, false},
    {">0¬5", 5, false},
    {">0¬5", 6, true},
    // "&" binds tighter than "±", which binds tighter than "|".
    {"1&2|3", 3, true},
    {"1|2&3", 1, true},
    {"1|2&3", 2, false},
    {">0±>5&<10", 7, false},
    {">0±>5&<10", 12, true},
    {"(1|2)&(2|3)", 2, true},
    {"(1|2)&(2|3)", 1, false},
    {"((1|2)|3)|4", 4, true},
    {"(1&2)|(3&3)", 3, true},
};

TEST(ValueConditionTest, Matches)
{
    for (const MatchCase& test : kMatchCases) {
        SCOPED_TRACE(std::string(test.typed) + " with " + std::to_string(test.value));
        ValueCondition condition;
        Canonical(condition, test.typed);
        EXPECT_EQ(condition.Matches(test.value), test.passes);
    }
}

TEST(ValueConditionTest, EmptyConditionHasNoBlock)
{
    ValueCondition condition;
    Canonical(condition, "  ");
    EXPECT_TRUE(condition.IsEmpty());
    Canonical(condition, "5");
    EXPECT_FALSE(condition.IsEmpty());
}

// A refused condition keeps its text as typed, is told by its number and admits no value at all (it
// never widens to every value, as an empty one would).
TEST(ValueConditionTest, UnreadableConditionsAreRefusedAndAdmitNothing)
{
    const double values[] = {-1, 0, 1, 5, 125, 12.3, 1e300, kNaN};
    for (const char* typed : kRefusedTexts) {
        SCOPED_TRACE(typed);
        String text;
        text.AssignCStr(typed);
        ValueCondition condition;
        EXPECT_EQ(condition.Compile(text), message::kConditionNotRead);
        EXPECT_EQ(text.View(), typed);
        EXPECT_FALSE(condition.IsEmpty());
        for (double value : values)
            EXPECT_FALSE(condition.Matches(value)) << value;
        // Compiled again from a good text, it is an ordinary condition.
        text.AssignCStr("5");
        EXPECT_EQ(condition.Compile(text), 0);
        EXPECT_TRUE(condition.Matches(5));
    }
    String withNul;
    withNul.AssignBytes(std::string_view(">5\0x", 4));
    ValueCondition condition;
    EXPECT_EQ(condition.Compile(withNul), message::kConditionNotRead);
}

// The canonical text is a fixpoint: compiled again it comes back unchanged and means the same.
TEST(ValueConditionTest, CanonicalTextIsFixpoint)
{
    std::vector<std::string> texts;
    for (const CanonicalCase& test : kCanonicalCases)
        texts.push_back(test.typed);
    for (const MatchCase& test : kMatchCases)
        texts.push_back(test.typed);
    const double values[] = {-1, 0, 1, 2, 3, 4, 5, 6, 10, 12, kNaN};
    for (const std::string& typed : texts) {
        SCOPED_TRACE(typed);
        ValueCondition first;
        std::string once = Canonical(first, typed);
        ValueCondition second;
        EXPECT_EQ(Canonical(second, once), once);
        for (double value : values)
            EXPECT_EQ(first.Matches(value), second.Matches(value)) << value;
    }
}

TEST(ValueConditionTest, CanonicalNumbersDoNotFollowTheLocale)
{
    SeparatorPair saved = GetSeparators();
    SetSeparators(SeparatorPair{u',', u'.'});
    ValueCondition condition;
    EXPECT_EQ(Canonical(condition, "1234567.5|>2.25"), "1234567.5|>2.25");
    EXPECT_TRUE(condition.Matches(1234567.5));
    // Nor does the reading: the comma of the locale is no decimal point in a condition either.
    String comma;
    comma.AssignCStr("1234567,5");
    EXPECT_EQ(condition.Compile(comma), message::kConditionNotRead);
    SetSeparators(saved);
}

TEST(ValueConditionTest, NestingBeyondTheLimitIsRefused)
{
    for (int32_t depth : {kMaxConditionNesting, kMaxConditionNesting + 1}) {
        SCOPED_TRACE(depth);
        std::string typed = std::string(size_t(depth), '(') + "5" + std::string(size_t(depth), ')');
        String text;
        text.AssignBytes(typed);
        ValueCondition condition;
        int32_t result = condition.Compile(text);
        if (depth <= kMaxConditionNesting) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(text.View(), typed);
            EXPECT_TRUE(condition.Matches(5));
            EXPECT_FALSE(condition.Matches(4));
        } else {
            EXPECT_EQ(result, message::kConditionTooDeep);
            EXPECT_EQ(text.View(), typed);  // left as given
            EXPECT_FALSE(condition.Matches(5));
        }
    }
    // "¬" nests as deep as brackets do; pairs cancel before they count.
    String nots;
    for (int32_t i = 0; i < 2 * kMaxConditionNesting; ++i)
        nots.AppendCStr("¬");
    nots.AppendChar('5');
    ValueCondition condition;
    EXPECT_EQ(condition.Compile(nots), 0);
    EXPECT_EQ(nots.View(), "5");
}

TEST(ValueConditionTest, LongTextsAreRefusedWhole)
{
    // Up to the limit a text is read; one byte beyond it, it is refused rather than cut.
    for (size_t size : {size_t(kConditionTextLimit), size_t(kConditionTextLimit) + 1}) {
        SCOPED_TRACE(size);
        std::string typed = "1";
        while (typed.size() + 2 <= size)
            typed += "|1";
        typed.resize(size, ' ');
        String text;
        text.AssignBytes(typed);
        ValueCondition condition;
        const bool fits = size <= size_t(kConditionTextLimit);
        EXPECT_EQ(condition.Compile(text), fits ? 0 : message::kConditionTooLarge);
        EXPECT_EQ(condition.Matches(1), fits);
    }
    String text;
    ValueCondition condition;

    // A canonical text that grows beyond the limit would be cut when read back: refused.
    std::string growing;
    while (growing.size() < 1000)
        growing += "1e9|";
    growing += "1";
    text.AssignBytes(growing);
    EXPECT_EQ(condition.Compile(text), message::kConditionTooLarge);
    EXPECT_EQ(text.View(), growing);
}

TEST(ValueConditionTest, NormalizeConditionText)
{
    const CanonicalCase cases[] = {
        {"1..5", "1…5"}, {"1_5", "1…5"},     {"a--b", "a¬b"},  {"a++b", "a|b"}, {"a+-b", "a±b"},
        {"a+--b", "a±-b"}, {"'a..b'c..d", "'a..b'c…d"}, {"\"x++\"", "\"x++\""}, {"'x..", "'x.."},
        {"-1+2.5", "-1+2.5"},
    };
    for (const CanonicalCase& test : cases) {
        SCOPED_TRACE(test.typed);
        String text;
        text.AssignCStr(test.typed);
        NormalizeConditionText(text);
        EXPECT_EQ(text.View(), test.canonical);
    }
}

}  // namespace
}  // namespace vek
