/*
 * Tests a matcher that compiles a typed condition in place, rewriting the text to a canonical
 * form, and then tests texts against it. Each test compiles through the Canonical helper or calls
 * Compile directly, then checks the return code, the rewritten text and the results of
 * MatchesCStr, MatchesHeapText or MatchesDisplayText. The two case tables feed their own tests and
 * also the fixpoint test, which recompiles every canonical text and compares results on fixed
 * samples. Other tests cover the result on empty text, moving a matcher, single-term mode, case
 * modes, a display-text retry and the size, depth and state limits.
 */
#include "model/expressions/TextMatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "model/expressions/ConditionCompiler.h"

namespace vek {
namespace {

// Compiles into the given matcher and expects success, then returns the text as Compile left it. A
// nonzero result only records a test failure, so the caller still gets the text back. By default
// it uses expression mode with case kept.
std::string Canonical(TextMatcher& matcher, const std::string& typed,
                      TextMatcherMode mode = TextMatcherMode::Expression,
                      int32_t caseMode = kTextMatcherKeepCase)
{
    String text;
    text.AssignBytes(typed);
    EXPECT_EQ(matcher.Compile(text, caseMode, mode), 0);
    return std::string(text.View());
}

struct CanonicalCase {
    const char* typed;
    const char* canonical;
};

// Each pair is a typed text and its rewrite. Runs of stars fold to one, and an open brace or quote
// is closed. Parentheses after a backslash become braces. "..", "__", "--", "++" and "+-" become
// "…", "……", "¬", "|" and "±". A second operator is dropped, so "a&|b" gives "a&b", and a double
// "¬" cancels. Text after a stray closing bracket is cut. Quoted text stays as typed.
constexpr CanonicalCase kCanonicalCases[] = {
    {"", ""},
    {"abc", "abc"},
    {"a b", "a b"},
    {"\\", "\\"},
    {"¬\\", "¬\\"},
    {"\\(ab)", "\\{ab}"},
    {"\\{ab;cd", "\\{ab;cd}"},
    {"\\(a(b", "\\{a{b}}"},
    {"\\a**", "\\a*"},
    {"\\a***b", "\\a*b"},
    {"\\'*", "\\'*'"},
    {"\\\"a|b", "\\\"a|b\""},
    {"\\a…", "\\a"},
    {"\\a…*", "\\a*"},
    {"\\a}b", "\\a"},
    {"a||b", "a|b"},
    {"a&|b", "a&b"},
    {"(a", "(a)"},
    {"¬¬a", "a"},
    {"a)b", "a"},
    {"a..b", "a…b"},
    {"a__b", "a……b"},
    {"a--b", "a¬b"},
    {"a++b", "a|b"},
    {"a+-b", "a±b"},
    {"'a..b'", "'a..b'"},
    {"(\\a)", "(\\a)"},
    {"(\\{a)", "(\\{a})"},
    {"\\a+:", "\\a+"},
    {"\\^", "\\^"},
};

TEST(TextMatcherTest, CanonicalTexts)
{
    for (const CanonicalCase& test : kCanonicalCases) {
        SCOPED_TRACE(test.typed);
        // A fresh matcher per case, so no earlier compile can affect the result.
        TextMatcher matcher;
        EXPECT_EQ(Canonical(matcher, test.typed), test.canonical);
    }
}

// An operator without its operand says nothing of what to pass: completed with the empty text, "¬"
// would pass every text that is not empty. Refused, the text kept as typed.
TEST(TextMatcherTest, OperatorsWithoutOperandsAreRefusedAsTyped)
{
    for (const char* typed : {"a|", "|a", "()", "¬", "¬(", "a&", "(a|)"}) {
        SCOPED_TRACE(typed);
        TextMatcher matcher;
        String text;
        text.AssignBytes(typed);
        // Each of these texts has an operator or bracket with nothing to act on, so Compile
        // returns the operand-missing code instead of 0.
        EXPECT_EQ(matcher.Compile(text, kTextMatcherKeepCase), message::kConditionOperandMissing);
        EXPECT_EQ(text.View(), typed);
    }
}

struct MatchCase {
    const char* typed;
    const char* text;
    bool passes;
};

// A plain word passes if it occurs anywhere, ignoring case: "abc" passes "xABCx". After a
// backslash the pattern must cover the whole text. In it, "*" is any run, "?" one character ("é"
// counts as one), ";" separates alternatives, "+" means one or more, ":" means zero or more, "…"
// is a range and quotes make the text literal. "^" keeps case for the next item only, so "\\^ab"
// fails "Ab" but passes "aB". "a¬b" fails "ab", and "a±b" fails "ab" yet passes "b".
constexpr MatchCase kMatchCases[] = {
    {"", "", true},
    {"", "anything", true},
    {"abc", "xABCx", true},
    {"abc", "xABx", false},
    {"abc", "", false},
    {"\\abc", "ABC", true},
    {"\\abc", "xabc", false},
    {"\\abc", "abcx", false},
    {"\\abc*", "abcdef", true},
    {"\\abc*", "abc", true},
    {"\\", "", true},
    {"\\", "a", false},
    {"¬\\", "a", true},
    {"¬\\", "", false},
    {"\\a;b", "a", true},
    {"\\a;b", "b", true},
    {"\\a;b", "ab", false},
    {"\\{ab;cd}x", "abx", true},
    {"\\{ab;cd}x", "cdx", true},
    {"\\{ab;cd}x", "adx", false},
    {"\\(ab)", "AB", true},
    {"\\a+", "a", true},
    {"\\a+", "aaa", true},
    {"\\a+", "", false},
    {"\\a+", "ab", false},
    {"\\a:", "", true},
    {"\\a:", "aaaa", true},
    {"\\a:b", "b", true},
    {"\\*?", "", false},
    {"\\*?", "x", true},
    {"\\*?", "xyz", true},
    {"\\?", "é", true},
    {"\\??", "é", false},
    {"\\a…f", "C", true},
    {"\\a…f", "c", true},
    {"\\a…f", "g", false},
    {"\\^a…f", "C", false},
    {"\\^a…f", "c", true},
    {"\\^ab", "Ab", false},
    {"\\^ab", "aB", true},
    {"\\'*'", "*", true},
    {"\\'*'", "x", false},
    {"\\'*'", "", false},
    {"\\*'a;b'*", "xa;bx", true},
    {"\\*'a;b'*", "xax", false},
    {"\\{a;}b", "b", true},
    {"\\{a:}+", "", true},
    {"\\{a;b}+c", "ababbc", true},
    {"\\*a*", "bab", true},
    {"\\*a*", "bbb", false},
    {"\\é", "É", true},
    {"é", "xÉx", true},
    {"ä…ö", "Ä…Ö", true},
    {"a|b", "b", true},
    {"a|b", "c", false},
    {"a&b", "ba", true},
    {"a&b", "a", false},
    {"a¬b", "a", true},
    {"a¬b", "ab", false},
    {"a±b", "ab", false},
    {"a±b", "b", true},
    {"(a|b)&c", "bc", true},
    {"(a|b)&c", "ab", false},
    {"a|b&c", "a", true},
    {"a|b|c", "c", true},
    {"\\a*|\\*b", "ab", true},
    {"\\a*|\\*b", "ba", false},
    {"¬(a|b)", "c", true},
    {"¬(a|b)", "b", false},
};

TEST(TextMatcherTest, Matches)
{
    for (const MatchCase& test : kMatchCases) {
        SCOPED_TRACE(std::string(test.typed) + " on " + test.text);
        TextMatcher matcher;
        // The helper expects the compile to succeed, so a typed text that is refused shows up as a
        // failure here rather than as a wrong match.
        Canonical(matcher, test.typed);
        EXPECT_EQ(matcher.MatchesCStr(test.text), test.passes);
    }
}

TEST(TextMatcherTest, EmptyTextResult)
{
    TextMatcher matcher;
    EXPECT_TRUE(matcher.EmptyTextResult());
    // A null text is treated like the empty text, so it follows EmptyTextResult: true before any
    // compile, false once "abc" is compiled.
    EXPECT_TRUE(matcher.MatchesCStr(nullptr));
    Canonical(matcher, "abc");
    EXPECT_FALSE(matcher.EmptyTextResult());
    EXPECT_FALSE(matcher.MatchesCStr(nullptr));
    EXPECT_FALSE(matcher.MatchesHeapText(nullptr));
    // A negated word passes the empty text, so the empty-text result flips back to true.
    Canonical(matcher, "¬abc");
    EXPECT_TRUE(matcher.EmptyTextResult());
    EXPECT_TRUE(matcher.MatchesCStr(""));
    // Compiling the empty condition leaves the matcher empty, and an empty matcher passes every
    // text.
    Canonical(matcher, "");
    EXPECT_TRUE(matcher.IsEmpty());
    EXPECT_TRUE(matcher.MatchesCStr("x"));
}

TEST(TextMatcherTest, MovingHandsTheBlockOver)
{
    TextMatcher matcher;
    Canonical(matcher, "abc");
    // The moved-from matcher is left empty, so it passes any text, while the new one keeps the
    // compiled "abc" condition.
    TextMatcher moved(std::move(matcher));
    EXPECT_TRUE(matcher.IsEmpty());
    EXPECT_TRUE(matcher.MatchesCStr("x"));
    EXPECT_TRUE(moved.MatchesCStr("abc"));
    EXPECT_FALSE(moved.MatchesCStr(""));
    std::vector<TextMatcher> matchers;
    matchers.push_back(std::move(moved));
    // Adding a second element may reallocate the vector and move the first matcher again; its
    // condition must survive, so it still fails "x".
    matchers.emplace_back();
    EXPECT_FALSE(matchers[0].MatchesCStr("x"));
    EXPECT_TRUE(matchers[1].MatchesCStr("x"));
}

TEST(TextMatcherTest, SingleTerm)
{
    TextMatcher matcher;
    // In single-term mode "|" is an ordinary character, so the whole text is one word that must
    // occur as typed.
    EXPECT_EQ(Canonical(matcher, "a|b", TextMatcherMode::SingleTerm), "a|b");
    EXPECT_TRUE(matcher.MatchesCStr("xa|by"));
    EXPECT_FALSE(matcher.MatchesCStr("a"));
    // No normalisation: ".." stays two dots.
    EXPECT_EQ(Canonical(matcher, "a..b", TextMatcherMode::SingleTerm), "a..b");
    EXPECT_TRUE(matcher.MatchesCStr("A..B"));
    EXPECT_EQ(Canonical(matcher, "\\a*", TextMatcherMode::SingleTerm), "\\a*");
    EXPECT_TRUE(matcher.MatchesCStr("abc"));
    // A pattern still ends at "|", and the rest is cut from the text.
    EXPECT_EQ(Canonical(matcher, "\\a|b", TextMatcherMode::SingleTerm), "\\a");
    EXPECT_EQ(Canonical(matcher, "\\", TextMatcherMode::SingleTerm), "\\");
    EXPECT_TRUE(matcher.MatchesCStr(""));
    EXPECT_FALSE(matcher.MatchesCStr("a"));
}

TEST(TextMatcherTest, CaseModeChangesTheText)
{
    TextMatcher matcher;
    // Case mode 0 raises the letters of the text and mode 1 lowers them, but plain words still
    // match regardless of case, as the next check shows.
    EXPECT_EQ(Canonical(matcher, "abc|Def", TextMatcherMode::Expression, 0), "ABC|DEF");
    EXPECT_EQ(Canonical(matcher, "ABC", TextMatcherMode::Expression, 1), "abc");
    EXPECT_TRUE(matcher.MatchesCStr("xAbCx"));
}

// Shows the stored text "<link 7>" as "Invoice seven" and any other text unchanged, so the stored
// and shown forms differ for just that one text.
struct FakeRegistry {
    void FormatText(String& out, const char* text) const
    {
        std::string shown(text);
        if (shown == "<link 7>")
            out.AssignCStr("Invoice seven");
        else
            out.AssignCStr(text);
    }
};

TEST(TextMatcherTest, MatchesDisplayTextRetriesOnTheShownText)
{
    TextMatcher matcher;
    Canonical(matcher, "seven");
    char stored[] = "<link 7>";
    // The stored text does not contain "seven"; only its shown form does.
    EXPECT_FALSE(matcher.MatchesHeapText(stored));
    EXPECT_TRUE(matcher.MatchesDisplayText(stored, FakeRegistry{}));
    Canonical(matcher, "link");
    // "link" is found in the stored text, so the shown text is not needed.
    EXPECT_TRUE(matcher.MatchesDisplayText(stored, FakeRegistry{}));
    Canonical(matcher, "\\inv*");
    // The whole-text pattern passes only on the shown "Invoice seven", and it ignores case.
    EXPECT_TRUE(matcher.MatchesDisplayText(stored, FakeRegistry{}));
    Canonical(matcher, "¬\\");
    EXPECT_TRUE(matcher.MatchesDisplayText(stored, FakeRegistry{}));
    // For a null text, MatchesDisplayText gives the same answer as the matcher's empty-text
    // result.
    EXPECT_TRUE(matcher.MatchesDisplayText(nullptr, FakeRegistry{}) == matcher.EmptyTextResult());
}

TEST(TextMatcherTest, CanonicalTextIsFixpoint)
{
    std::vector<std::string> typed;
    for (const CanonicalCase& test : kCanonicalCases)
        typed.push_back(test.typed);
    for (const MatchCase& test : kMatchCases)
        typed.push_back(test.typed);
    const char* samples[] = {"", "a", "ab", "abc", "xABCx", "b", "*", "C", "abx", "aaa", "é"};
    for (TextMatcherMode mode : {TextMatcherMode::Expression, TextMatcherMode::SingleTerm}) {
        for (const std::string& text : typed) {
            SCOPED_TRACE(text);
            TextMatcher first;
            // The canonical text must compile to itself in both modes. The two matchers must also
            // agree on every sample, so the rewrite keeps the meaning of the condition.
            std::string once = Canonical(first, text, mode);
            TextMatcher second;
            EXPECT_EQ(Canonical(second, once, mode), once);
            for (const char* sample : samples)
                EXPECT_EQ(first.MatchesCStr(sample), second.MatchesCStr(sample)) << sample;
        }
    }
}

TEST(TextMatcherTest, LimitsRefuseTheCondition)
{
    // The ops of every term and "|" and the end op fit; one term more does not.
    constexpr int32_t kMostTerms = TextMatcher::kMaxOps / 2;
    for (int32_t terms : {kMostTerms, kMostTerms + 1}) {
        SCOPED_TRACE(terms);
        std::string typed = "a";
        for (int32_t i = 1; i < terms; ++i)
            typed += "|a";
        // The typed text is "a|a|…|a" with the given number of terms.
        String text;
        text.AssignBytes(typed);
        TextMatcher matcher;
        int32_t result = matcher.Compile(text, kTextMatcherKeepCase);
        EXPECT_EQ(result, terms == kMostTerms ? 0 : message::kConditionTooLarge);
        EXPECT_EQ(text.View(), typed);
        // A refused compile leaves the text as typed and the matcher empty.
        EXPECT_EQ(matcher.IsEmpty(), terms != kMostTerms);
    }
    // A text beyond the limit is refused whole: cut, its last word would pass more texts than written.
    for (int32_t bytes : {TextMatcher::kMaxTextBytes, TextMatcher::kMaxTextBytes + 1}) {
        SCOPED_TRACE(bytes);
        // A text of exactly kMaxTextBytes bytes compiles; one byte more is refused whole.
        const std::string typed(size_t(bytes), 'w');
        String text;
        text.AssignBytes(typed);
        TextMatcher matcher;
        EXPECT_EQ(matcher.Compile(text, kTextMatcherKeepCase), bytes == TextMatcher::kMaxTextBytes ? 0 : message::kConditionTooLarge);
        EXPECT_EQ(text.View(), typed);
        EXPECT_EQ(matcher.MatchesCStr("w"), bytes != TextMatcher::kMaxTextBytes) << "a refused matcher is empty";
    }
    // Pattern braces nest like brackets.
    for (int32_t depth : {kMaxConditionNesting, kMaxConditionNesting + 1}) {
        SCOPED_TRACE(depth);
        // A backslash, then depth open braces, then "a". Compile closes the braces, so at the
        // limit the pattern is just "a" wrapped in groups and passes "A".
        std::string typed = "\\" + std::string(size_t(depth), '{') + "a";
        String text;
        text.AssignBytes(typed);
        TextMatcher matcher;
        int32_t result = matcher.Compile(text, kTextMatcherKeepCase);
        if (depth <= kMaxConditionNesting) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(matcher.MatchesCStr("A"));
        } else {
            EXPECT_EQ(result, message::kConditionTooDeep);
            EXPECT_EQ(text.View(), typed);
        }
    }
    // Many states: 340 "*?" items need 1020 states and the accepting one; 345 need more than 1030.
    for (int32_t items : {340, 345}) {
        SCOPED_TRACE(items);
        std::string typed = "\\";
        // Each "*?" adds three states to the count, by the comment above.
        for (int32_t i = 0; i < items; ++i)
            typed += "*?";
        String text;
        text.AssignBytes(typed);
        TextMatcher matcher;
        int32_t result = matcher.Compile(text, kTextMatcherKeepCase);
        EXPECT_EQ(result, items == 340 ? 0 : message::kConditionTooLarge);
    }
}

// Regression: a list of 65 names or of 1,040 bytes was refused (128 ops, 1,024 bytes of words, the
// text cut at 1,023 bytes). A list of hundreds of names, as words or as whole-name patterns, passes
// each of its names and nothing else.
TEST(TextMatcherTest, ListsOfHundredsOfNamesWork)
{
    std::string words;
    std::string patterns;
    for (int32_t i = 1; i <= 500; ++i) {
        // Taking the last three digits of 1000 + i pads each number to three digits, so i = 7
        // gives "Report 007". The word list joins all 500 names with "|", and the pattern list
        // joins only the first 60 as "\\Report 001|\\Report 002…".
        const std::string name = "Report " + std::to_string(1000 + i).substr(1);
        words += (i > 1 ? "|" : "") + name;
        if (i <= 60)
            patterns += (i > 1 ? "|\\" : "\\") + name;
    }
    // Each name is ten bytes, so the word list is 500 × 10 + 499 separators = 5499 bytes, well
    // above the limits named in the comment above.
    ASSERT_GT(words.size(), 5000u);
    for (const std::string& typed : {words, patterns}) {
        SCOPED_TRACE(typed.substr(0, 40));
        TextMatcher matcher;
        String text;
        text.AssignBytes(typed);
        ASSERT_EQ(matcher.Compile(text, kTextMatcherKeepCase), 0);
        EXPECT_EQ(text.View(), typed);
        EXPECT_TRUE(matcher.MatchesCStr("report 001"));
        EXPECT_TRUE(matcher.MatchesCStr("Report 060"));
        // "Report 500" is in the word list but beyond the 60 patterns, so only the word list
        // passes it.
        EXPECT_EQ(matcher.MatchesCStr("Report 500"), typed == words);
        EXPECT_FALSE(matcher.MatchesCStr("Report 501"));
        // No listed word or pattern can match an empty text, so it fails for both lists.
        EXPECT_FALSE(matcher.MatchesCStr(""));
    }
}

// A pattern whose loops can reach the same state by many ways keeps one entry per state.
TEST(TextMatcherTest, LoopsDoNotMultiplyStates)
{
    TextMatcher matcher;
    std::string typed = "\\";
    for (int32_t i = 0; i < 30; ++i)
        typed += "{a:}:";
    typed += "b";
    Canonical(matcher, typed);
    std::string text(5000, 'a');
    EXPECT_FALSE(matcher.MatchesCStr(text.c_str()));
    text += "b";
    EXPECT_TRUE(matcher.MatchesCStr(text.c_str()));
}

}  // namespace
}  // namespace vek
