// Tests of Identifiers, OptionLetters and TextSettings: names, conditions, letters and copy settings.
#include "foundation/strings/Identifiers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory/BitSetStack.h"
#include "foundation/strings/OptionLetters.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextSettings.h"

namespace vek {
namespace {

// Copies exactly Length() bytes from CStr(), so the comparison sees the String's own length rather
// than stopping at the first NUL.
std::string Text(const String& text)
{
    return std::string(text.CStr(), size_t(text.Length()));
}

// Applies a String operation to a C string and gives back the result.
template <typename Operation>
std::string Applied(const char* text, Operation&& operation)
{
    // A fresh String is filled from the C string, changed by the operation, then copied out. Each
    // case therefore starts from the same text and shares no buffer with the others.
    String string;
    string.AssignCStr(text);
    operation(string);
    return Text(string);
}

TEST(IdentifiersTest, OptionLetters)
{
    // ParseFsdCodeLetter only overwrites the value when the letter is in its table. The start
    // value 1 makes it visible that 'D' really set 2.
    int32_t value = 1;
    ParseFsdCodeLetter(value, 'D');
    EXPECT_EQ(value, 2);
    ParseFsdCodeLetter(value, 'x');  // not a letter of the table: unchanged
    EXPECT_EQ(value, 2);
    ParseFsdCodeLetter(value, '\0');
    EXPECT_EQ(value, 2);
    // FsdCodeLetter maps an index back to its letter; index 3 is past the table and gives '\0'.
    EXPECT_EQ(FsdCodeLetter(0), 'F');
    EXPECT_EQ(FsdCodeLetter(3), '\0');
    ParseDigitFtmCodeLetter(value, 'M');
    EXPECT_EQ(value, 9);
    // The digit variant takes a plain digit as its own value: '4' gives 4, replacing the 9 set by
    // 'M'.
    ParseDigitFtmCodeLetter(value, '4');
    EXPECT_EQ(value, 4);
    EXPECT_EQ(DigitFtmCodeLetter(7), 'F');
    EXPECT_EQ(DigitFtmCodeLetter(-1), '\0');
    EXPECT_EQ(FindNsaLetter('A'), 2);
    EXPECT_EQ(FindNsaLetter('n'), -1);

    struct KeyCase {
        const char* key;
        int32_t index;
    };
    // Keys "1" to "32" give index key-1, and letters count on after the digits, so "A" gives 9,
    // the same as "10". Leading zeros, "0", "33", lower case, mixed or three-character keys, empty
    // and null all give -1.
    const KeyCase keys[] = {
        {"1", 0},   {"9", 8},   {"10", 9},  {"32", 31}, {"33", -1}, {"0", -1},   {"01", -1},
        {"A", 9},   {"Z", 34},  {"a", -1},  {"123", -1}, {"1A", -1}, {"", -1},  {nullptr, -1},
    };
    for (const KeyCase& c : keys) {
        SCOPED_TRACE(c.key ? c.key : "null");
        EXPECT_EQ(DimensionIndexFromKey(c.key), c.index);
    }
    // Digits from '1' and letters from 'A' both start at index 0 here, so 'Z' gives 25; '0' and
    // lower case are refused.
    EXPECT_EQ(IndexFromDigitOrLetter('1'), 0);
    EXPECT_EQ(IndexFromDigitOrLetter('Z'), 25);
    EXPECT_EQ(IndexFromDigitOrLetter('0'), -1);
    EXPECT_EQ(IndexFromDigitOrLetter('a'), -1);
    // LetterFromIndex is the letter side only, defined for 0..25; 26 gives '\0'.
    EXPECT_EQ(LetterFromIndex(0), 'A');
    EXPECT_EQ(LetterFromIndex(25), 'Z');
    EXPECT_EQ(LetterFromIndex(26), '\0');
}

TEST(IdentifiersTest, IdentifierCharacters)
{
    EXPECT_TRUE(IsIdentifierChar('a', kIdentifierStart));
    EXPECT_TRUE(IsIdentifierChar(0x00E9, kIdentifierStart));  // é folds to E
    EXPECT_TRUE(IsIdentifierChar(0x0141, 0));                 // Ł folds to L
    EXPECT_FALSE(IsIdentifierChar(0x03B1, 0));                // Greek alpha
    EXPECT_FALSE(IsIdentifierChar(0x0436, 0));                // Cyrillic zhe
    // Digits may continue an identifier but may not start one when kIdentifierStart is asked for.
    EXPECT_TRUE(IsIdentifierChar('7', 0));
    EXPECT_FALSE(IsIdentifierChar('7', kIdentifierStart));
    EXPECT_TRUE(IsIdentifierChar('#', kIdentifierStart));
    EXPECT_FALSE(IsIdentifierChar(' ', 0));
    // kIdentifierBlanks admits the blank only; '/' stays outside the set even then.
    EXPECT_TRUE(IsIdentifierChar(' ', kIdentifierBlanks));
    EXPECT_FALSE(IsIdentifierChar('/', kIdentifierBlanks));
}

TEST(IdentifiersTest, MakeIdentifier)
{
    struct Case {
        const char* text;
        const char* prefix;
        int32_t flags;
        const char* expected;
    };
    // With kIdentifierStart and no prefix, a leading digit gets a "V": "3 Sales/Q1" becomes
    // "V3.Sales.Q1". Outer blanks are trimmed and each inner blank or '/' becomes '.'. Without the
    // flag the digit stays first.
    const Case cases[] = {
        {"  3 Sales/Q1  ", nullptr, kIdentifierStart, "V3.Sales.Q1"},
        {"  3 Sales/Q1  ", nullptr, 0, "3.Sales.Q1"},
        {"Net Sales", nullptr, kIdentifierBlanks, "Net Sales"},
        {"Net Sales", nullptr, 0, "Net.Sales"},
        {"Försäljning", nullptr, kIdentifierStart, "Försäljning"},
        {"Αλφα Beta", nullptr, 0, ".....Beta"},  // each Greek letter becomes one "."
        {"Ωμέγα", "F1", kIdentifierStart, "F1"},  // nothing allowed: the prefix
        {"Ωμέγα", nullptr, kIdentifierStart, ""},
        {"", "A", 3, "A"},
        {"1st", "F1", kIdentifierStart, "F1st"},
        {"1st", "Ärger", kIdentifierStart, "Ä1st"},  // the prefix's first character, whole
        {"_x", nullptr, kIdentifierStart, "_x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Applied(c.text, [&](String& s) { MakeIdentifier(s, c.prefix, c.flags); }), c.expected);
    }
}

// Matcher for operator words: returns the length of "max" or "sqrt" when the bytes start with it
// and a blank or '(' follows, otherwise 0. The test n > length keeps bytes[length] within the n
// bytes.
int32_t TestOperatorWords(const char* bytes, int32_t n)
{
    for (const char* word : {"max", "sqrt"}) {
        auto length = int32_t(std::strlen(word));
        if (n > length && std::strncmp(bytes, word, size_t(length)) == 0 &&
            (bytes[length] == ' ' || bytes[length] == '('))
            return length;
    }
    return 0;
}

TEST(IdentifiersTest, ReplaceIdentifier)
{
    struct Case {
        const char* text;
        const char* name;
        const char* replacement;
        int32_t flags;
        const char* expected;
    };
    // Blanks inside names plus operator words, as a formula would allow them.
    const int32_t formula = kIdentifierStart | kIdentifierBlanks | kIdentifierOperators;
    // Only whole identifiers are replaced: "SalesTax" and "A12" stay as they are. With blanks
    // allowed, "max Sales" reads as one name until the operator matcher splits off "max ". An
    // empty or null name changes nothing, and a null replacement deletes the match.
    const Case cases[] = {
        {"Sales+SalesTax", "Sales", "Revenue", kIdentifierStart, "Revenue+SalesTax"},
        {"Tax*2+SalesTax", "Tax", "VAT", kIdentifierStart, "VAT*2+SalesTax"},
        {"A1+A12", "A1", "B", kIdentifierStart, "B+A12"},
        {"a + a", "a", "aa", kIdentifierStart, "aa + aa"},  // goes on after the replacement
        {"Net Sales + Net", "Net Sales", "Revenue", kIdentifierStart | kIdentifierBlanks, "Revenue + Net"},
        {"Net Sales + Net", "Net", "Income", kIdentifierStart | kIdentifierBlanks, "Net Sales + Income"},
        {"max Sales", "Sales", "Revenue", kIdentifierStart | kIdentifierBlanks, "max Sales"},
        {"max Sales", "Sales", "Revenue", formula, "max Revenue"},
        {"max(Sales)", "max", "top", formula, "top(Sales)"},  // a matching name wins over the word
        {"2Sales", "Sales", "X", kIdentifierStart, "2X"},
        {"Sales", "", "X", kIdentifierStart, "Sales"},
        {"Sales", nullptr, "X", kIdentifierStart, "Sales"},
        {"Sales", "Sales", nullptr, kIdentifierStart, ""},
    };
    SetOperatorWordMatcher(TestOperatorWords);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Applied(c.text, [&](String& s) { ReplaceIdentifier(s, c.name, c.replacement, c.flags); }),
                  c.expected);
    }
    SetOperatorWordMatcher(nullptr);

    // A text that fills the largest buffer cannot take a longer name: it stays whole.
    String full;
    full.AssignCStr("a");
    full.AppendRepeated(' ', String::kGrowthLimit);
    // Filling the rest of the capacity leaves no spare byte. Replacing "a" with "abcd" would need
    // three more, which the next lines show it cannot get.
    full.AppendRepeated(' ', full.Capacity() - full.Length());
    ASSERT_EQ(full.Length(), full.Capacity());
    int32_t length = full.Length();
    ReplaceIdentifier(full, "a", "abcd", kIdentifierStart);
    EXPECT_EQ(full.Length(), length);
    EXPECT_EQ(full.CStr()[0], 'a');
    EXPECT_EQ(full.CStr()[1], ' ');
}

TEST(IdentifiersTest, NameVariants)
{
    struct Case {
        const char* text;
        const char* trailingNumber;
        const char* nameSuffix;
    };
    // IncrementTrailingNumber adds " 1" when there is no trailing number and otherwise counts up
    // with carry, widening "99" to "100". The 20-nine case shows the carry works on the digits,
    // beyond any 64-bit integer. IncrementNameSuffix advances a lone letter or one after a blank
    // or '.' ("Plan A" to "Plan B"). It appends ".1" when the letter is 'Z', joined to other
    // letters, or absent.
    const Case cases[] = {
        {"Report", "Report 1", "Report.1"},
        {"Report 9", "Report 10", "Report 10"},
        {"Report ", "Report 1", "Report .1"},
        {"Plan9", "Plan10", "Plan10"},
        {"Plan A", "Plan A 1", "Plan B"},
        {"Plan Z", "Plan Z 1", "Plan Z.1"},
        {"PlanA", "PlanA 1", "PlanA.1"},
        {"x.b", "x.b 1", "x.c"},
        {"B", "B 1", "C"},
        {"v1.9", "v1.10", "v1.10"},
        {"R2D2", "R2D3", "R2D3"},
        {"99", "100", "100"},
        {"A199", "A200", "A200"},
        {"n 99999999999999999999", "n 100000000000000000000", "n 100000000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The functions are passed straight in as the operation.
        EXPECT_EQ(Applied(c.text, IncrementTrailingNumber), c.trailingNumber);
        EXPECT_EQ(Applied(c.text, IncrementNameSuffix), c.nameSuffix);
    }
}

TEST(IdentifiersTest, NamesMadeUnique)
{
    struct Case {
        const char* name;
        std::vector<std::string> taken;
        NameVariantStep step;
        int64_t maxSteps;
        const char* expected;
        bool free;
    };
    const std::vector<std::string> reports = {"Report", "Report 1", "Report 2"};
    // The first name is tried as is; with "Report", "Report 1" and "Report 2" taken, three steps
    // reach the free "Report 3". With two steps it stops on the still-taken "Report 2" and returns
    // false, leaving that last tried name in place.
    const Case cases[] = {
        {"Report", {}, NameVariantStep::TrailingNumber, 0, "Report", true},
        {"Report", reports, NameVariantStep::TrailingNumber, 3, "Report 3", true},
        {"Report", reports, NameVariantStep::TrailingNumber, 2, "Report 2", false},
        {"Plan A", {"Plan A", "Plan B"}, NameVariantStep::Suffix, 2, "Plan C", true},
        {"Plan A", {"Plan A", "Plan B"}, NameVariantStep::Suffix, 1, "Plan B", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        String name;
        name.AssignCStr(c.name);
        // Counts the taken-name questions, to bound them against maxSteps below.
        int64_t asked = 0;
        bool free = MakeNameUnique(name, c.step, c.maxSteps, [&](const String& text) {
            ++asked;
            return std::find(c.taken.begin(), c.taken.end(), Text(text)) != c.taken.end();
        });
        EXPECT_EQ(Text(name), c.expected);
        EXPECT_EQ(free, c.free);
        // Never more steps than allowed: one question a step and one for the name it started with.
        EXPECT_LE(asked, c.maxSteps + 1);
    }
}

TEST(IdentifiersTest, ConditionTexts)
{
    // Wrapping happens when '|' or '±' appears after the first character.
    EXPECT_EQ(Applied("a|b", ParenthesizeIfNeeded), "(a|b)");
    EXPECT_EQ(Applied("a±b", ParenthesizeIfNeeded), "(a±b)");
    EXPECT_EQ(Applied("|a", ParenthesizeIfNeeded), "|a");  // only after the first character
    EXPECT_EQ(Applied("±a", ParenthesizeIfNeeded), "±a");
    // By characters: ñ and б end in the byte that "±" ends in, and bind nothing.
    EXPECT_EQ(Applied("Año&бб", ParenthesizeIfNeeded), "Año&бб");
    EXPECT_EQ(Applied("", ParenthesizeIfNeeded), "");

    struct Case {
        const char* text;
        const char* condition;
        const char* expected;
    };
    // An empty text takes the condition alone. An empty or null condition, or one equal to the
    // text, leaves the text as it is. Otherwise the two are joined by '&', and a side holding '|'
    // or '±' is parenthesized while "a&b" is not.
    const Case cases[] = {
        {"", "x>1", "x>1"},      {"a", "a", "a"},           {"a", "", "a"},
        {"a", nullptr, "a"},     {"a|b", "c", "(a|b)&c"},  {"a", "b±c", "a&(b±c)"},
        {"a&b", "c", "a&b&c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Applied(c.text, [&](String& s) { AppendAndCondition(s, c.condition); }), c.expected);
    }
    // Both double and single quote characters are removed; the other characters stay in order.
    EXPECT_EQ(Applied("say \"it's\"", StripQuotes), "say its");
}

TEST(IdentifiersTest, PrefixMatcherTakesTheLongestContinuation)
{
    // The typed name "ab cd" is matched against offered names without regard to case, with the
    // blank as the break. The best offer keeps its own spelling and its two values.
    PrefixMatcher matcher("ab cd", " ");
    EXPECT_EQ(matcher.Offer("A", 1, 0), 0);  // the typed name goes on with "B": no break
    EXPECT_FALSE(matcher.HasBest());
    EXPECT_EQ(matcher.Offer("Ab", 2, 20), 0);  // a match up to the blank, not of the whole name
    EXPECT_EQ(matcher.Offer("ABX", 3, 30), 0);  // matches no more and leaves more
    EXPECT_EQ(matcher.Offer("x", 4, 40), 0);
    EXPECT_STREQ(matcher.Best().CStr(), "Ab");
    EXPECT_EQ(matcher.MatchedLength(), 2);
    EXPECT_EQ(matcher.ValueA(), 2);
    EXPECT_EQ(matcher.ValueB(), 20);
    String text;
    // Apply writes the best name followed by the rest of the typed name from the break, which
    // comes out as "CD"; Rest gives that rest alone.
    matcher.Apply(text);
    EXPECT_STREQ(text.CStr(), "Ab CD");
    matcher.Rest(text);
    EXPECT_STREQ(text.CStr(), "CD");

    PrefixMatcher open("säl");
    EXPECT_EQ(open.Offer("SÄLJ", 1, 0), 0);
    // After "SÄLJ", one character of the offered name lies beyond the typed "säl".
    EXPECT_EQ(open.RemainingLength(), 1);
    EXPECT_EQ(open.Offer("Säl", 2, 0), 1);  // the whole typed name, nothing left over
    EXPECT_EQ(open.Offer("SÄLX", 3, 0), 0);
    // The exact match "Säl" took over from the longer "SÄLJ", so its value 2 is kept.
    EXPECT_EQ(open.ValueA(), 2);
    open.Rest(text);
    EXPECT_STREQ(text.CStr(), "");
}

TEST(IdentifiersTest, BitSetStack)
{
    // Every set pushed holds 40 bits. A new top starts empty (BitCount 0) even when the set below
    // has bits set.
    BitSetStack stack(40);
    EXPECT_EQ(stack.Top(), nullptr);
    BitSet* bottom = stack.Push();
    ASSERT_NE(bottom, nullptr);
    bottom->SetBit(3, true);
    BitSet* top = stack.Push();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Count(), 40);
    EXPECT_EQ(top->BitCount(), 0);
    // Top(1) looks one level below the top without popping.
    EXPECT_EQ(stack.Top(1), bottom);
    EXPECT_EQ(stack.Depth(), 2);
    stack.Pop();
    EXPECT_EQ(stack.Top(), bottom);
    EXPECT_TRUE(stack.Top()->GetBit(3));
    stack.Clear();
    EXPECT_EQ(stack.Depth(), 0);
    stack.Pop();  // nothing left: nothing happens
    EXPECT_EQ(stack.Depth(), 0);
}

TEST(IdentifiersTest, CopyTableSettingsRead)
{
    CopyTableSettings settings;
    // "F59" and "Q34" give characters by their codes, "K" sets a flag and the empty item between
    // commas is skipped. Items not named keep their defaults, as the last four checks show.
    ReadCopyTableSettings("C3,,F59,Q34,K", settings);
    EXPECT_EQ(settings.fieldSeparator, ';');
    EXPECT_EQ(settings.quoteMark, 34);
    EXPECT_EQ(settings.flagK, 1);
    EXPECT_EQ(settings.charSetIndex, 2);
    EXPECT_EQ(settings.decimalMark, 0);
    EXPECT_EQ(settings.thousandsMark, 1);
    EXPECT_EQ(settings.rowEnd, 0);
    EXPECT_EQ(settings.flagW, 0);

    ReadCopyTableSettings("DL,TN,F5,RD,X,M,Zfoo,CQ,Q70000", settings);
    EXPECT_EQ(settings.decimalMark, 2);
    EXPECT_EQ(settings.thousandsMark, 1);
    EXPECT_EQ(settings.fieldSeparator, 0);  // 8 or less reads as the default
    EXPECT_EQ(settings.quoteMark, 0);       // not a 16-bit code
    EXPECT_EQ(settings.flagK, 0);           // reading starts from the defaults
    EXPECT_EQ(settings.flagX, 1);
    EXPECT_EQ(settings.flagM, 1);
    EXPECT_EQ(settings.charSetIndex, 0);    // "Q" is no character-set letter

    // A null text yields the defaults, whose field separator is 9.
    ReadCopyTableSettings(nullptr, settings);
    EXPECT_EQ(settings.fieldSeparator, 9);
}

TEST(IdentifiersTest, CopyTableSettingsWriteInPlace)
{
    CopyTableSettings settings;
    String text;
    text.AssignCStr("C3,,F59,Q34,K,Zfoo");
    ReadCopyTableSettings(text.CStr(), settings);
    settings.flagK = 0;
    settings.flagW = 1;
    settings.fieldSeparator = ',';
    // Items already in the text are rewritten where they stand, "Zfoo" is kept and "K" goes when
    // its flag is cleared. Items still missing (D, T, R, W) are appended, and "F59" becomes "F44"
    // for ','.
    WriteCopyTableSettings(text, settings);
    EXPECT_STREQ(text.CStr(), "C3,,F44,Q34,Zfoo,DD,TN,RD,W");

    text.AssignCStr("");
    WriteCopyTableSettings(text, CopyTableSettings());
    EXPECT_STREQ(text.CStr(), "CA,DD,TN,F9,QN,RD");

    // The first "F" is rewritten in place, the second is dropped, and both "K" go because the
    // default flag is 0.
    text.AssignCStr("K,F1,K,F2");  // repeated items collapse into the first
    WriteCopyTableSettings(text, CopyTableSettings());
    EXPECT_STREQ(text.CStr(), "F9,CA,DD,TN,QN,RD");

    CopyTableSettings all;
    all.decimalMark = 2;
    all.thousandsMark = 0x00A0;
    all.quoteMark = '"';
    all.flagK = all.flagW = all.flagN = all.flagE = all.flagX = all.flagM = 1;
    all.charSetIndex = 5;
    text.AssignCStr("");
    // Writing every non-default value and reading it back must give the same settings.
    WriteCopyTableSettings(text, all);
    CopyTableSettings back;
    ReadCopyTableSettings(text.CStr(), back);
    SCOPED_TRACE(text.CStr());
    EXPECT_EQ(back.decimalMark, all.decimalMark);
    EXPECT_EQ(back.thousandsMark, all.thousandsMark);
    EXPECT_EQ(back.fieldSeparator, all.fieldSeparator);
    EXPECT_EQ(back.quoteMark, all.quoteMark);
    EXPECT_EQ(back.rowEnd, all.rowEnd);
    EXPECT_EQ(back.flagK + back.flagW + back.flagN + back.flagE + back.flagX + back.flagM, 6);
    EXPECT_EQ(back.charSetIndex, 5);
}

// The access lambdas capture nothing, so they reach the stored text through this global.
std::string storedPreference;

TEST(IdentifiersTest, SaveCopyTableSettingsThroughThePreferences)
{
    CopyTableSettings saved = ProcessCopyTableSettings();
    storedPreference = "Zfoo";
    PreferenceTextAccess access;
    access.getString = [](const char* key, String& value) {
        EXPECT_STREQ(key, "CopyTable");
        value.AssignCStr(storedPreference.c_str());
    };
    access.setString = [](const char* key, const char* value) {
        EXPECT_STREQ(key, "CopyTable");
        storedPreference = value;
    };
    SetPreferenceTextAccess(access);
    ProcessCopyTableSettings() = CopyTableSettings();
    ProcessCopyTableSettings().flagE = 1;
    SaveCopyTableSettings();
    // The existing "Zfoo" stays first, the defaults follow and flagE adds "E".
    EXPECT_EQ(storedPreference, "Zfoo,CA,DD,TN,F9,QN,RD,E");
    // An empty access is installed so the lambdas above are not called after this test.
    SetPreferenceTextAccess(PreferenceTextAccess());
    ProcessCopyTableSettings() = saved;
}

TEST(IdentifiersTest, FormatSettingsAreRestored)
{
    FormatSettings settings;
    // SaveFormatSettings records separators, date style and scaled display together;
    // RestoreFormatSettings must bring back all three after each was changed.
    SaveFormatSettings(settings);
    SetSeparators({u',', u'.'});
    SetDateStyle(4);
    SetScaledDisplay(!settings.scaledDisplay);
    RestoreFormatSettings(settings);
    EXPECT_EQ(GetSeparators().decimalSeparator, settings.separators.decimalSeparator);
    EXPECT_EQ(GetSeparators().thousandsSeparator, settings.separators.thousandsSeparator);
    EXPECT_EQ(GetDateStyle(), settings.dateStyle);
    EXPECT_EQ(ScaledDisplay(), settings.scaledDisplay);
}

TEST(IdentifiersTest, SeparatorNames)
{
    struct NameCase {
        uint32_t character;
        const char* name;
    };
    // 0 names as empty, tab, line feed, return, blank, ',' and '.' get words, and other control
    // codes get '#' and their number. Any other character names itself.
    const NameCase names[] = {
        {0, ""},          {'\t', "Tab"},  {'\n', "Line feed"}, {'\r', "Return"}, {' ', "Space"},
        {',', "Comma"},   {'.', "Point"}, {';', ";"},          {0xE9, "é"},      {7, "#7"},
        {31, "#31"},
    };
    String text;
    for (const NameCase& c : names) {
        SCOPED_TRACE(c.name);
        SeparatorName(text, c.character);
        EXPECT_STREQ(text.CStr(), c.name);
        // The read-back check is limited to names of these characters.
        if (c.character >= 32 || c.character == '\t' || c.character == '\n' || c.character == '\r') {
            EXPECT_EQ(ParseSeparator(text.CStr()), c.character);  // every name reads back
        }
    }

    struct ParseCase {
        const char* text;
        uint32_t character;
    };
    // Word names match by prefix in any case ("ta", "TAB", "linef", "Co"), but a single "t" or an
    // overlong "tabs" gives the first character itself. "#" needs a following number in range;
    // otherwise "#" itself is returned. " x" and "éx" give their first whole character.
    const ParseCase parses[] = {
        {nullptr, 0},  {"", 0},     {" x", 32},   {"#59", 59},  {"#", '#'},     {"#0", '#'},
        {"#70000", '#'}, {"#x", '#'}, {"tab", 9},  {"ta", 9},    {"TAB", 9},     {"t", 't'},
        {";", 59},     {"Co", ','},  {"Space", 32}, {"cr", 13}, {"lf", 10},     {"linef", 10},
        {"ret", 13},   {"é", 0xE9}, {"éx", 0xE9}, {"tabs", 't'},
    };
    for (const ParseCase& c : parses) {
        SCOPED_TRACE(c.text ? c.text : "null");
        EXPECT_EQ(ParseSeparator(c.text), c.character);
    }
}

}  // namespace
}  // namespace vek
