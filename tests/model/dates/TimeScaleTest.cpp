// Tests of TimeScale: periods, lookups by key, copies, sections and reading damaged lines.
#include "model/dates/TimeScale.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "model/SectionTestSupport.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/dates/DateExpression.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::DispatchSections;
using test::Written;

// Both parts are kOpenEndNumber; KeyText prints this key as "open", which the tests expect
// wherever a period or lookup has no end.
constexpr CardKey kOpenEnd{kOpenEndNumber, kOpenEndNumber};

// The number defaults to 1, so Key(2024, 4, 1) is the key that FormatCardKeyPlain writes as
// "240401-1".
CardKey Key(int32_t year, int32_t month, int32_t day, int32_t number = 1)
{
    return CardKey{MakePackedDate(year, month, day), number};
}

// Maps keys to the strings the tests compare: the open-end key gives "open", a key whose plain
// form is empty gives "empty", and any other key gives its plain text, such as
// "240630-2147483647".
std::string KeyText(const CardKey& key)
{
    if (CardKeyEquals(key, kOpenEnd))
        return "open";
    char buffer[kCardKeyTextCapacity];
    FormatCardKeyPlain(buffer, key);
    // A default key formats to an empty buffer; naming it "empty" keeps failures readable and lets
    // such keys be compared as strings.
    return buffer[0] != 0 ? buffer : "empty";
}

// A null label becomes "(null)", so every case can compare std::string values, including lookups
// that find no period.
std::string Label(ConstHeapText label)
{
    return label != nullptr ? label : "(null)";
}

// Quarters of 2024: Q1 from 240101-1, Q2 240401-1, Q3 240701-1, Q4 241001-1.
class QuartersTest : public ::testing::Test {
protected:
    // `list` is declared before `quarters`, so it is already constructed when this initializer
    // calls list.Create; swapping the two members would use an unbuilt list.
    QuartersTest() : quarters(list.Create("Quarters"))
    {
        const char* labels[] = {"Q1", "Q2", "Q3", "Q4"};
        // For q = 0..3 the start months are 1, 4, 7 and 10, giving the starts 240101-1, 240401-1,
        // 240701-1 and 241001-1 listed above.
        for (int32_t q = 0; q < 4; ++q)
            EXPECT_TRUE(quarters->AddPeriod(Key(2024, 1 + 3 * q, 1), labels[q]));
    }

    // The list is built with a null base, so these fixtures test the scale without cards.
    TimeScaleList list{nullptr};
    TimeScale* quarters;
};

// PeriodIndex picks the last period whose start is at or before the key, or -1 when the key is
// before the first start. GetLabel names that period or returns null. For example, 240331 with the
// largest number is still below 240401-1, so it falls in Q1.
TEST_F(QuartersTest, KeysFallIntoTheirPeriods)
{
    struct Case {
        CardKey key;
        int32_t index;
        const char* label;
    };
    const Case cases[] = {
        {Key(2024, 3, 15), 0, "Q1"},
        {Key(2023, 12, 31, kOpenEndNumber), -1, "(null)"},  // before the first period
        {Key(2024, 1, 1, 1), 0, "Q1"},                      // exactly at a start
        {Key(2024, 3, 31, kOpenEndNumber), 0, "Q1"},
        {Key(2024, 4, 1, 1), 1, "Q2"},
        {Key(2030, 1, 1), 3, "Q4"},                         // the last period is open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KeyText(c.key));
        // SCOPED_TRACE prints the key in failures, so a failing row can be told apart from the
        // others.
        EXPECT_EQ(quarters->PeriodIndex(c.key), c.index);
        EXPECT_EQ(Label(quarters->GetLabel(c.key)), c.label);
    }
}

// PeriodBounds finds the key's period, moves by the offset and clamps the result. Past the last
// period it stays on the last, open one. Below the first it gives the gap before it: an empty
// start and an end of 231231 with the largest number. For 240505 (Q2, index 1) with offset -1 it
// gives index 0, from 240101-1 to 240331-2147483647, the day before the next start.
TEST_F(QuartersTest, PeriodBoundsMoveByOffset)
{
    struct Case {
        CardKey key;
        int32_t offset;
        const char* start;
        const char* end;
    };
    const Case cases[] = {
        {Key(2024, 5, 5), 0, "240401-1", "240630-2147483647"},
        {Key(2024, 5, 5), -1, "240101-1", "240331-2147483647"},
        {Key(2024, 11, 1), 1, "241001-1", "open"},    // from the last period: the last, open
        {Key(2024, 11, 1), INT_MAX, "241001-1", "open"},
        {Key(2024, 5, 5), -2, "empty", "231231-2147483647"},  // below the first
        {Key(2024, 5, 5), INT_MIN, "empty", "231231-2147483647"},
        {Key(2023, 5, 5), 0, "empty", "231231-2147483647"},
        {Key(2023, 5, 5), 1, "240101-1", "240331-2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KeyText(c.key) + " " + std::to_string(c.offset));
        CardKey start;
        CardKey end;
        // Both keys are written on every path, including the clamped ones, as the "empty" and
        // "open" rows show.
        quarters->PeriodBounds(c.key, c.offset, start, end);
        EXPECT_EQ(KeyText(start), c.start);
        EXPECT_EQ(KeyText(end), c.end);
    }
}

// The result is the start of the period after the one holding the key. A key before all periods
// gets the first start; a key in the last period gets the open-end key.
TEST_F(QuartersTest, NextPeriodStart)
{
    CardKey next;
    quarters->NextPeriodStart(Key(2023, 6, 1), next);
    EXPECT_EQ(KeyText(next), "240101-1");
    quarters->NextPeriodStart(Key(2024, 2, 1), next);
    EXPECT_EQ(KeyText(next), "240401-1");
    quarters->NextPeriodStart(Key(2024, 12, 1), next);
    EXPECT_EQ(KeyText(next), "open");
}

// With no periods, every lookup lands in the gap before the nonexistent first period, so each one
// returns an empty start and an open end.
TEST(TimeScaleTest, WithoutPeriodsEveryLookupIsEmpty)
{
    TimeScaleList list(nullptr);
    TimeScale* empty = list.Create("None");
    EXPECT_EQ(empty->PeriodIndex(Key(2024, 1, 1)), -1);
    EXPECT_EQ(empty->GetLabel(Key(2024, 1, 1)), nullptr);
    for (int32_t offset : {-1, 0, 1, 5}) {
        SCOPED_TRACE(offset);
        // Setting start to {1,1} first shows that PeriodBounds overwrites it with the empty key
        // rather than leaving it unchanged.
        CardKey start{1, 1};
        CardKey end;
        empty->PeriodBounds(Key(2024, 1, 1), offset, start, end);
        EXPECT_EQ(KeyText(start), "empty");
        EXPECT_EQ(KeyText(end), "open");
    }
    CardKey next;
    empty->NextPeriodStart(Key(2024, 1, 1), next);
    EXPECT_EQ(KeyText(next), "open");
    CardKey key;
    // ResolvePeriod takes a period index and a side: -1 gives the start and 1 gives the end. With
    // no periods, index 0 has an empty start and an open end.
    empty->ResolvePeriod(0, -1, key);
    EXPECT_EQ(KeyText(key), "empty");
    empty->ResolvePeriod(0, 1, key);
    EXPECT_EQ(KeyText(key), "open");
}

// AddPeriod inserts in start order and returns false for a start that already exists or for the
// empty key. Two starts on one date are ordered by number, so 240301-1 comes before 240301-2.
TEST(TimeScaleTest, AddPeriodKeepsStartsOrderedAndUnique)
{
    TimeScaleList list(nullptr);
    TimeScale* scale = list.Create("Seasons");
    EXPECT_TRUE(scale->AddPeriod(Key(2024, 6, 1), "Summer"));
    EXPECT_TRUE(scale->AddPeriod(Key(2024, 3, 1), "Spring"));
    EXPECT_TRUE(scale->AddPeriod(Key(2024, 9, 1), "Autumn"));
    EXPECT_TRUE(scale->AddPeriod(Key(2024, 3, 1, 2), "Spring 2"));
    EXPECT_FALSE(scale->AddPeriod(Key(2024, 6, 1), "Again"));  // a start that exists
    EXPECT_FALSE(scale->AddPeriod(CardKey{}, "None"));
    // Four of the six calls above succeeded, so only those four periods exist.
    ASSERT_EQ(scale->PeriodCount(), 4);
    const char* order[] = {"Spring", "Spring 2", "Summer", "Autumn"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Label(scale->PeriodLabel(i)), order[i]);

    // Control characters go; the label is cut to 63 bytes, never inside a character.
    std::string longLabel = std::string(62, 'a') + "\xC3\xA9" + "tail";
    // The 62 bytes of 'a' plus the two-byte "é" make 64 bytes, one over the limit, so the whole
    // character is dropped and 62 bytes remain.
    EXPECT_TRUE(scale->AddPeriod(Key(2025, 1, 1), longLabel.c_str()));
    EXPECT_EQ(Label(scale->PeriodLabel(4)), std::string(62, 'a'));
    EXPECT_TRUE(scale->AddPeriod(Key(2025, 2, 1), "a\tb\rc\nd"));
    EXPECT_EQ(Label(scale->PeriodLabel(5)), "abcd");
    // An empty label is stored as null. Index 7 is past the end and also gives null, and
    // PeriodStart(-1) gives the empty key.
    EXPECT_TRUE(scale->AddPeriod(Key(2025, 3, 1), ""));
    EXPECT_EQ(scale->PeriodLabel(6), nullptr);
    EXPECT_EQ(scale->PeriodLabel(7), nullptr);
    EXPECT_EQ(KeyText(scale->PeriodStart(-1)), "empty");

    // The label bytes are each label's length plus one, in start order: Spring 6+1, Spring 2 8+1,
    // Summer 6+1, Autumn 6+1, the cut label 62+1 and "abcd" 4+1. The empty label adds nothing.
    int64_t expected = kTimeScaleRecordSize + 8 + 7 * kTimeScalePeriodRecordSize + 7 + 9 + 7 + 7 + 63 + 5;
    EXPECT_EQ(scale->GetMemoryUse(), expected);
}

// CopyPeriods replaces the target's periods, since "old" no longer counts after the copy. Copying
// a scale onto itself leaves it unchanged, and EqualPeriods agrees in both directions.
TEST_F(QuartersTest, CopyAndCompare)
{
    TimeScale* copy = list.Create("Copy");
    EXPECT_TRUE(copy->AddPeriod(Key(2020, 1, 1), "old"));
    EXPECT_FALSE(copy->EqualPeriods(*quarters));
    ASSERT_TRUE(copy->CopyPeriods(*quarters));
    EXPECT_TRUE(copy->EqualPeriods(*quarters));
    EXPECT_TRUE(quarters->EqualPeriods(*copy));
    ASSERT_TRUE(copy->CopyPeriods(*copy));
    EXPECT_TRUE(copy->EqualPeriods(*quarters));

    TimeScale* other = list.Create("Other");
    ASSERT_TRUE(other->CopyPeriods(*quarters));
    // ClearPeriods empties the copy so it can be rebuilt with one label differing only in case.
    other->ClearPeriods();
    EXPECT_TRUE(other->AddPeriod(Key(2024, 1, 1), "Q1"));
    EXPECT_TRUE(other->AddPeriod(Key(2024, 4, 1), "q2"));  // labels compare exactly
    EXPECT_TRUE(other->AddPeriod(Key(2024, 7, 1), "Q3"));
    EXPECT_TRUE(other->AddPeriod(Key(2024, 10, 1), "Q4"));
    EXPECT_FALSE(other->EqualPeriods(*quarters));
}

// Each scale is written as a "##TimeScale\t<name>\r" header and one "<key>\t<label>\r" line per
// period, with no tab when the label is empty, and a blank line after each section. The whole text
// ends with one more "\r". Years written here use two digits, but 2105 gives the eight-digit
// "21050704".
TEST_F(QuartersTest, SectionRoundTrip)
{
    TimeScale* seasons = list.Create("Seasons 2024");
    EXPECT_TRUE(seasons->AddPeriod(Key(2024, 3, 1, 17), "Spring"));
    EXPECT_TRUE(seasons->AddPeriod(Key(2026, 1, 1), ""));  // no label
    EXPECT_TRUE(seasons->AddPeriod(Key(2105, 7, 4), "Far"));  // a year that needs eight digits

    TextWriter writer;
    list.WriteSections(writer);
    std::string text = Written(writer);
    EXPECT_EQ(text,
              "##TimeScale\tQuarters\r240101-1\tQ1\r240401-1\tQ2\r240701-1\tQ3\r241001-1\tQ4\r\r"
              "##TimeScale\tSeasons 2024\r240301-17\tSpring\r260101-1\r21050704-1\tFar\r\r\r");

    // Reading into a fresh list must give equal scales with the same names, and writing them again
    // must reproduce the text byte for byte.
    TimeScaleList copy(nullptr);
    TextReader reader(text.data(), int64_t(text.size()));
    // DispatchSections hands the reader to the lambda at each "##TimeScale" header, once for each
    // of the two sections.
    DispatchSections(reader, "##TimeScale", [&copy](TextReader& r) { copy.ReadSection(r); });
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_TRUE(copy.At(0)->EqualPeriods(*quarters));
    EXPECT_TRUE(copy.At(1)->EqualPeriods(*seasons));
    EXPECT_STREQ(copy.At(1)->GetName(), "Seasons 2024");
    TextWriter again;
    copy.WriteSections(again);
    EXPECT_EQ(Written(again), text);
}

// ReadSection is entered with the reader on the header's name field. It reuses the scale whose
// name matches without regard to case ("Seasons" finds "seasons") and replaces its periods, so the
// 1999 period is gone. It sorts the periods and stops before the next "##" header.
TEST(TimeScaleTest, ReadingSkipsBadLinesSortsAndStopsAtTheNextSection)
{
    const std::string text =
        "##TimeScale\tSeasons\r"
        "not a key\tX\r"
        "\tno key\r"
        "240901\tAutumn\r"
        "240301-1\tSpring\r"
        "240601-0\tSummer\r"      // number 0 is no key as written (it read as 1): passed over
        "240301\tSpring again\r"  // a start that exists keeps the first period
        "240101-1\t" + std::string(100, 'L') + "\r"
        "##Macro\tx\r";
    TimeScaleList list(nullptr);
    TimeScale* existing = list.Create("seasons");
    EXPECT_TRUE(existing->AddPeriod(Key(1999, 1, 1), "gone"));
    TextReader reader(text.data(), int64_t(text.size()));
    // ReadLine followed by NextField puts the reader on the section name, the position ReadSection
    // expects.
    ASSERT_TRUE(reader.ReadLine());
    ASSERT_TRUE(reader.NextField());
    EXPECT_EQ(list.ReadSection(reader), existing);
    EXPECT_EQ(list.Count(), 1);
    // A line not read as written makes no period (a label too long for one would be cut) and is
    // kept as it stands, to be written back after the periods.
    ASSERT_EQ(existing->PeriodCount(), 2);
    EXPECT_EQ(Label(existing->PeriodLabel(0)), "Spring");
    EXPECT_EQ(Label(existing->PeriodLabel(1)), "Autumn");
    // Regression: starts that are no key as written were dropped or moved in silence; every such
    // line is noted for the reader of a file to tell.
    EXPECT_EQ(reader.FirstLineNotANumber(), 2);
    // The five lines are "not a key", "\tno key", "240601-0", the repeated 240301 and the 100-byte
    // label. "240901" reads as 240901-1 and is not counted.
    EXPECT_EQ(reader.NotAsWrittenCount(), 5);
    TextWriter written;
    // Write puts the periods first, then each kept line unchanged in the order it was read, then
    // the closing blank line.
    existing->Write(written);
    EXPECT_EQ(Written(written), "##TimeScale\tseasons\r240301-1\tSpring\r240901-1\tAutumn\rnot a key\tX\r\tno key\r"
                                "240601-0\tSummer\r240301\tSpring again\r240101-1\t" + std::string(100, 'L') + "\r\r");
    // ReadSection left the reader on the "##Macro" line, so that section's header is the next
    // field.
    ASSERT_TRUE(reader.NextField());
    EXPECT_EQ(std::string(reader.Token(), size_t(reader.TokenLength())), "##Macro");
}

// A start in a form the table of shortened dates reads is that start, saved in the writer's form; any
// other is kept as written and noted. Regression: "240401-01" (padded to no width of the base's
// three) and "24023-1" (no day of February) were saved as other starts.
TEST(TimeScaleTest, StartsAreReadInTheirDocumentedFormsOrKeptAsWritten)
{
    struct Case {
        const char* start;
        const char* saved;  // the period line written back, or the line kept as it stands
    };
    // Accepted forms include a number padded to three digits ("-001"), a missing number, a month
    // without a day, and "0", which becomes 000101-1. Refused forms include the paddings "-01" and
    // "-0001", "24023", "243", inner blanks and trailing characters.
    const Case cases[] = {
        {"240401-1", "240401-1\tQ2\r"},  {"240401-001", "240401-1\tQ2\r"}, {"240401", "240401-1\tQ2\r"},
        {"2404-1", "240401-1\tQ2\r"},    {"24040-1", "240401-1\tQ2\r"},   {"0", "000101-1\tQ2\r"},
        {"240401-01", nullptr},           {"240401-0001", nullptr},          {"24023-1", nullptr},
        {"243-1", nullptr},               {"2404 01-1", nullptr},            {"240401-1x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const std::string line = std::string(c.start) + "\tQ2\r";
        const std::string text = "##TimeScale\tQ\r" + line;
        TimeScaleList list(nullptr);
        TextReader reader(text.data(), int64_t(text.size()));
        ASSERT_TRUE(reader.ReadLine());
        ASSERT_TRUE(reader.NextField());
        TimeScale* scale = list.ReadSection(reader);
        ASSERT_NE(scale, nullptr);
        // A refused start leaves no period and counts one line not read as written. Write then
        // emits that line unchanged after the header.
        EXPECT_EQ(scale->PeriodCount(), c.saved != nullptr ? 1 : 0);
        EXPECT_EQ(reader.NotAsWrittenCount(), c.saved != nullptr ? 0 : 1);
        TextWriter written;
        scale->Write(written);
        EXPECT_EQ(Written(written), "##TimeScale\tQ\r" + std::string(c.saved != nullptr ? c.saved : line.c_str()) + "\r");
    }
}

TEST(TimeScaleTest, EmptySectionNameTakesTheDefaultName)
{
    // The header has no tab and no name, so ReadSection names the scale from kTimeScaleName
    // followed by " 1".
    const std::string text = "##TimeScale\r240101\tA\r";
    TimeScaleList list(nullptr);
    TextReader reader(text.data(), int64_t(text.size()));
    DispatchSections(reader, "##TimeScale", [&list](TextReader& r) { list.ReadSection(r); });
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(std::string(list.First()->GetName()), std::string(LoadText(text::kTimeScaleName)) + " 1");
    EXPECT_EQ(list.First()->PeriodCount(), 1);
}

TEST(TimeScaleTest, ReadingStopsWhenCancelled)
{
    const std::string text = "##TimeScale\tx\r240101\tA\r";
    TimeScaleList list(nullptr);
    TextReader reader(text.data(), int64_t(text.size()));
    ASSERT_TRUE(reader.ReadLine());
    ASSERT_TRUE(reader.NextField());
    // With the cancelled error pending, ReadSection still returns a scale but reads no periods.
    // ClearError runs straight after, so the error does not reach later checks or tests.
    SetCancelledError();
    TimeScale* scale = list.ReadSection(reader);
    ClearError();
    EXPECT_EQ(scale->PeriodCount(), 0);
}

// Create strips blanks and control characters (" B\r" becomes "B"). Find ignores case and
// surrounding blanks, and At returns null outside 0..Count()-1.
TEST(TimeScaleTest, ListOperations)
{
    TimeScaleList list(nullptr);
    TimeScale* a = list.Create("A");
    TimeScale* b = list.Create(" B\r");
    TimeScale* c = list.Create("C");
    EXPECT_STREQ(b->GetName(), "B");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf(c), 2);
    EXPECT_EQ(list.At(1), b);
    EXPECT_EQ(list.At(3), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);
    EXPECT_EQ(list.Find("b  "), b);
    EXPECT_EQ(list.Last(), c);

    list.Remove(b);  // unlinked, still alive
    EXPECT_EQ(list.IndexOf(b), -1);
    EXPECT_EQ(list.Count(), 2);
    // Remove did not free b, so Append can put it back; it goes on the end, at index 2.
    list.Append(b);
    EXPECT_EQ(list.IndexOf(b), 2);
    // Appending a scale that is already in the list is ignored, so the count stays at 3.
    list.Append(b);  // already in the list
    EXPECT_EQ(list.Count(), 3);

    b->Rename("Bee");
    // After Rename, Find matches the new name without regard to case.
    EXPECT_EQ(list.Find("bee"), b);

    // DeleteAfter(a) deletes every scale after a, and DeleteAfter(nullptr) deletes them all, after
    // which the list reports no memory use.
    list.DeleteAfter(a);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Last(), a);
    list.DeleteAfter(nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetMemoryUse(), 0);
}

// What date expressions see of the time scales.
TimeScaleList* lookupList = nullptr;

// The base argument is ignored, so a lookup for any base, including null, sees the fixture's list.
TimeScaleList* ListForAnyBase(const Base*)
{
    return lookupList;
}

// Derives from QuartersTest so the four quarters exist. `lookup` is declared before
// `registeredLookup`, so it exists when the ScopedService registers it for the fixture's lifetime,
// and DateExpression finds it then.
class TimeScaleLookupTest : public QuartersTest {
protected:
    TimeScaleLookupTest() { lookupList = &list; }
    ~TimeScaleLookupTest() override { lookupList = nullptr; }

    TimeScaleListLookup lookup{ListForAnyBase};
    ScopedService<TimeScaleLookup> registeredLookup{&lookup};
};

TEST_F(TimeScaleLookupTest, FindsLabelsAndNames)
{
    String found;
    // FindPeriodLabel trims the text and ignores case, but hands back the label as stored, "Q2".
    // Empty text and unknown labels give false.
    EXPECT_TRUE(lookup.FindPeriodLabel(nullptr, "  q2 ", found));
    EXPECT_STREQ(found.CStr(), "Q2");
    EXPECT_FALSE(lookup.FindPeriodLabel(nullptr, "Q5", found));
    EXPECT_FALSE(lookup.FindPeriodLabel(nullptr, "", found));
    EXPECT_TRUE(lookup.FindTimeScaleName(nullptr, "quarters", found));
    EXPECT_STREQ(found.CStr(), "Quarters");
    EXPECT_FALSE(lookup.FindTimeScaleName(nullptr, "Months", found));

    // A lookup built without a list function finds nothing.
    TimeScaleListLookup none(nullptr);
    EXPECT_FALSE(none.FindPeriodLabel(nullptr, "Q1", found));
}

// PeriodKey finds the period by label, moves it by the offset, and takes its start (side -1) or
// its end (side 1). From Q3, offset 9 clamps at Q4, so the result is 241001-1. From Q1, offset -1
// reaches the gap before the first period: an empty start and an end of 231231-2147483647.
TEST_F(TimeScaleLookupTest, PeriodKeysFollowTheSideAndOffset)
{
    struct Case {
        const char* label;
        int32_t offset;
        int32_t side;
        const char* key;
    };
    const Case cases[] = {
        {"Q2", 0, -1, "240401-1"},
        {"Q2", 0, 1, "240630-2147483647"},  // no cards: the key before the next start
        {"Q2", 1, -1, "240701-1"},
        {"Q2", -1, -1, "240101-1"},
        {"Q1", -1, -1, "empty"},
        {"Q1", -1, 1, "231231-2147483647"},
        {"Q4", 0, 1, "241231-2147483647"},  // the last period without cards ends with its year
        {"Q3", 9, -1, "241001-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.offset) + " " + std::to_string(c.side));
        CardKey key;
        ASSERT_TRUE(lookup.PeriodKey(nullptr, c.label, c.offset, c.side, key));
        EXPECT_EQ(KeyText(key), c.key);
    }
    CardKey key;
    EXPECT_FALSE(lookup.PeriodKey(nullptr, "Q9", 0, -1, key));
    // Key 240808 lies in Q3; with -1 as both of the last two arguments, the result is the start of
    // Q2, 240401-1.
    ASSERT_TRUE(lookup.TimeScaleKey(nullptr, "Quarters", Key(2024, 8, 8), -1, -1, key));
    EXPECT_EQ(KeyText(key), "240401-1");
    EXPECT_FALSE(lookup.TimeScaleKey(nullptr, "Months", Key(2024, 8, 8), 0, -1, key));
}

TEST_F(TimeScaleLookupTest, DateExpressionsNamePeriods)
{
    // The second constructor argument is the side: -1 here yields period starts, and 1 for `to`
    // below yields period ends.
    DateExpression from(nullptr, -1);
    // "q3+1" parses as the period Q3 with offset 1. The text is stored as the label's own spelling
    // "Q3", and the value is the start of Q4.
    ASSERT_TRUE(from.ParseCString("q3+1"));
    EXPECT_EQ(from.Unit(), DateUnit::Period);
    EXPECT_STREQ(from.Text(), "Q3");
    EXPECT_EQ(from.Offset(), 1);
    EXPECT_EQ(KeyText(from.Value()), "241001-1");

    DateExpression to(nullptr, 1);
    ASSERT_TRUE(to.ParseCString("Q1"));
    EXPECT_EQ(KeyText(to.Value()), "240331-2147483647");

    // A label that is gone turns the expression into "File".
    list.Delete(quarters);
    // Resolve repeats the lookup. Because Q1 is no longer found, the unit falls back to File.
    to.Resolve();
    EXPECT_EQ(to.Unit(), DateUnit::File);
}

}  // namespace
}  // namespace vek

namespace vek {
namespace {

// Keeps only change codes 50 to 53, in the order they arrive, and checks that each of them carries
// a time scale.
class Recorder : public ChangeReceiver {
public:
    void OnBaseChange(const ChangeRecord& record) override
    {
        if (record.code >= 50 && record.code <= 53) {
            codes.push_back(record.code);
            EXPECT_NE(record.GetTimeScale(), nullptr);
        }
    }
    std::vector<int32_t> codes;
};

class TimeScaleBaseTest : public ::testing::Test {
protected:
    // The recorder is registered at the Dependents stage and removed in the destructor. The
    // destructor body runs before the members are destroyed, so both base and recorder are still
    // alive then.
    TimeScaleBaseTest() { base.AddReceiver(ChangeStage::Dependents, &recorder); }
    ~TimeScaleBaseTest() override { base.RemoveReceiver(ChangeStage::Dependents, &recorder); }

    // CreateCard may change the key it is given; the second assert demands that the card got
    // exactly the wanted key.
    void AddCard(const CardKey& wanted)
    {
        CardKey key = wanted;
        ASSERT_NE(base.CreateCard(key), nullptr);
        ASSERT_TRUE(CardKeyEquals(key, wanted));
    }

    MessageCatcher catcher;
    Base base{FilePath(), 1};
    Recorder recorder;
};

TEST_F(TimeScaleBaseTest, ChangesReachTheBase)
{
    TimeScaleList list(&base);
    auto* scale = list.Create("Quarters");
    scale->Rename("Quarters");  // unchanged: nothing posted
    scale->Rename("Q");
    const std::string text = "##TimeScale\tQ\r240101\tQ1\r";
    TextReader reader(text.data(), int64_t(text.size()));
    DispatchSections(reader, "##TimeScale", [&list](TextReader& r) { list.ReadSection(r); });
    list.Delete(scale);
    // The unchanged Rename adds nothing, so the five calls above yield exactly these four codes in
    // this order, and the base is marked modified.
    EXPECT_EQ(recorder.codes, (std::vector<int32_t>{52, 50, 51, 53}));
    EXPECT_TRUE(base.IsModified());
}

// With a base, the end of a period follows the cards. It is the last card at or before the
// period's end; if the period has no card, it is the last card before that end. For the last
// period, it is the end of its start's year, unless a card lies after its start.
TEST_F(TimeScaleBaseTest, PeriodEndsFollowTheCards)
{
    TimeScaleList list(&base);
    auto* quarters = list.Create("Quarters");
    for (int32_t q = 0; q < 4; ++q)
        ASSERT_TRUE(quarters->AddPeriod(Key(2024, 1 + 3 * q, 1), ""));
    AddCard(Key(2024, 2, 15, 3));
    AddCard(Key(2024, 5, 20, 1));
    // Two cards share 240520; the end of Q2 takes the larger number, 240520-2.
    AddCard(Key(2024, 5, 20, 2));

    struct Case {
        int32_t index;
        const char* end;
    };
    const Case cases[] = {
        {0, "240215-3"},
        {1, "240520-2"},
        {2, "240520-2"},           // no card in the period: the last card before its end
        {3, "241231-2147483647"},  // the last card is not after the last start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CardKey key;
        quarters->ResolvePeriod(c.index, 1, key);
        EXPECT_EQ(KeyText(key), c.end);
    }
    // A card after the last start now ends Q4 at that card, while Q4's start is still 241001-1.
    AddCard(Key(2025, 1, 5, 1));
    CardKey key;
    quarters->ResolvePeriod(3, 1, key);
    EXPECT_EQ(KeyText(key), "250105-1");
    quarters->ResolvePeriod(3, -1, key);
    EXPECT_EQ(KeyText(key), "241001-1");
}

// The start-up registers the lookup over the bases' own time scales, so that a date expression of a
// base names the periods of that base and of no other. When the time scale goes, the base's
// reference date that named one of its periods falls back to "File".
TEST(BaseTimeScales, DateExpressionsResolveThroughTheirBase)
{
    // Relies on a TimeScaleLookup that the program registers at start-up, before this test runs.
    ASSERT_NE(Service<TimeScaleLookup>::Registered(), nullptr);
    MessageCatcher catcher;
    Base base{FilePath(), 1};
    Base other{FilePath(), 2};
    auto* quarters = base.TimeScales().Create("Quarters");
    const char* labels[] = {"Q1", "Q2", "Q3", "Q4"};
    for (int32_t q = 0; q < 4; ++q)
        ASSERT_TRUE(quarters->AddPeriod(Key(2024, 1 + 3 * q, 1), labels[q]));
    // Each base keeps its own list: Find trims and ignores case, while the other base does not see
    // "Quarters".
    EXPECT_EQ(base.TimeScales().Find(" quarters "), quarters);
    EXPECT_EQ(other.TimeScales().Find("Quarters"), nullptr);

    DateExpression from(&base, -1);
    ASSERT_TRUE(from.ParseCString("q3+1"));
    EXPECT_EQ(from.Unit(), DateUnit::Period);
    EXPECT_STREQ(from.Text(), "Q3");
    EXPECT_EQ(KeyText(from.Value()), "241001-1");

    // A scale's name alone parses as unit TimeScale, with the name as stored.
    DateExpression whole(&base, -1);
    ASSERT_TRUE(whole.ParseCString("quarters"));
    EXPECT_EQ(whole.Unit(), DateUnit::TimeScale);
    EXPECT_STREQ(whole.Text(), "Quarters");

    DateExpression elsewhere(&other, -1);
    (void)elsewhere.ParseCString("q3+1");
    EXPECT_NE(elsewhere.Unit(), DateUnit::Period);

    DateExpression reference(&base, 1);
    ASSERT_TRUE(reference.ParseCString("Q2"));
    base.SetReferenceDate(reference);
    EXPECT_EQ(base.ReferenceDate().Unit(), DateUnit::Period);
    // A reference date made with side 1 on Q2 resolves to Q2's end, 240630-2147483647. Deleting
    // the scale makes the base's stored reference fall back to File.
    EXPECT_EQ(KeyText(base.ReferenceDate().Value()), "240630-2147483647");
    base.TimeScales().Delete(quarters);
    EXPECT_EQ(base.ReferenceDate().Unit(), DateUnit::File);
}

}  // namespace
}  // namespace vek
