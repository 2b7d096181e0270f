// Aggregating cards by period: the keywords, the periods, the summaries of the fixture base worked out
// by hand (tests/fixtures/batch/README.md), and the faults: a run that cannot complete changes nothing.
#include "analysis/batch/CardAggregation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "analysis/batch/BatchChange.h"
#include "foundation/memory/CallbackSort.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/strings/HeapText.h"
#include "model/cards/Card.h"
#include "analysis/batch/BatchLineSource.h"
#include "synthetic/EveryLineSource.h"

namespace vek {
namespace {

using batchtest::BatchFixture;
using batchtest::BatchFixtureBase;
using batchtest::BuildRandomBase;
using batchtest::ExpectSavedAsOnOneThread;
using batchtest::kThreadCounts;
using batchtest::CardTexts;
using batchtest::FileBytes;
using batchtest::FixtureStamp;
using batchtest::SavedBytes;
using batchtest::WorkerThreadSetting;

class CardAggregationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.ok); }
    void TearDown() override { ClearError(); }

    // Runs with the fixture stamp after the words; false when a word was refused.
    bool Aggregate(std::initializer_list<const char*> words, CardAggregation* engine = nullptr)
    {
        CardAggregation own(fixture.base);
        CardAggregation& aggregation = engine ? *engine : own;
        if (!aggregation.TakeWords(std::vector<std::string>(words.begin(), words.end()), Ignore))
            return false;
        aggregation.SetChangeStamp(FixtureStamp());
        return aggregation.Run(*fixture.source, fixture.host);
    }

    static void Ignore(const std::string&) {}

    BatchFixtureBase fixture;
};

TEST_F(CardAggregationTest, KeywordsSetTheOptionsAndRefuseWhatTheyDoNotKnow)
{
    struct Case {
        std::vector<const char*> words;
        bool accepted;
        AggregatePeriod period;
    };
    const Case cases[] = {
        {{"-months"}, true, AggregatePeriod::Months},
        {{"-MONTHS"}, true, AggregatePeriod::Months},
        {{"-2months"}, true, AggregatePeriod::TwoMonths},
        {{"-halfmonths"}, true, AggregatePeriod::HalfMonths},
        {{"-halfyears"}, true, AggregatePeriod::HalfYears},
        {{"-4weeks"}, true, AggregatePeriod::FourWeeks},
        {{"-weeks"}, true, AggregatePeriod::Weeks},
        {{"-days"}, true, AggregatePeriod::Days},
        {{"-cards"}, true, AggregatePeriod::EachCard},
        {{"-onecard", "240301"}, true, AggregatePeriod::OneCard},
        {{"months"}, false, AggregatePeriod::EachCard},    // no hyphen
        {{"-fortnights"}, false, AggregatePeriod::EachCard},
        {{"-timescale", "No such scale"}, false, AggregatePeriod::EachCard},
        {{"-dim", "Planets"}, false, AggregatePeriod::EachCard},
        {{"-dim", "Accounts", "65"}, false, AggregatePeriod::EachCard},
        {{"-dim", "Accounts", "0"}, false, AggregatePeriod::EachCard},
        {{"-dim", "Accounts", "x"}, false, AggregatePeriod::EachCard},
        // Regression: a keyword was taken by its first letters, and an option without its value as
        // if it had one ("-onecard" alone ran out of memory).
        {{"-monthsx"}, false, AggregatePeriod::EachCard},
        {{"-yearsabc"}, false, AggregatePeriod::EachCard},
        {{"-duplicatex"}, false, AggregatePeriod::EachCard},
        {{"-dimension", "Accounts", "1"}, false, AggregatePeriod::EachCard},
        {{"-dim", "Accounts"}, false, AggregatePeriod::EachCard},
        {{"-dim"}, false, AggregatePeriod::EachCard},
        {{"-months", "-title"}, false, AggregatePeriod::Months},
        {{"-timescale"}, false, AggregatePeriod::EachCard},
        {{"-onecard"}, false, AggregatePeriod::EachCard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        CardAggregation aggregation(fixture.base);
        std::vector<std::string> refused;
        const bool accepted = aggregation.TakeWords(std::vector<std::string>(c.words.begin(), c.words.end()),
                                                    [&](const std::string& word) { refused.push_back(word); });
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(refused.empty(), c.accepted);
        EXPECT_EQ(aggregation.Period(), c.period);
    }

    CardAggregation aggregation(fixture.base);
    EXPECT_TRUE(aggregation.TakeWords({"-dim", "Accounts", "none", "-dim", "Departments", "2", "-duplicate",
                                       "-keeplinetexts", "-keepzerolines", "-noperiodnames"},
                                      Ignore));
    EXPECT_EQ(aggregation.Level(1), kAggregateLevelNone);
    EXPECT_EQ(aggregation.Level(0), 2 + 3);
    EXPECT_TRUE(aggregation.Duplicate());
    EXPECT_FALSE(aggregation.SkipLineTexts());
    EXPECT_FALSE(aggregation.SkipZeroLines());
    EXPECT_FALSE(aggregation.PeriodNames());
}

TEST(CardAggregationPeriodTest, PeriodsOfADate)
{
    struct Case {
        AggregatePeriod kind;
        PackedDate date;
        PackedDate start;
        PackedDate end;
    };
    const Case cases[] = {
        {AggregatePeriod::Years, MakePackedDate(2024, 7, 9), MakePackedDate(2024, 1, 1), MakePackedDate(2024, 12, 31)},
        {AggregatePeriod::HalfYears, MakePackedDate(2024, 7, 9), MakePackedDate(2024, 7, 1), MakePackedDate(2024, 12, 31)},
        {AggregatePeriod::Tertials, MakePackedDate(2024, 4, 30), MakePackedDate(2024, 1, 1), MakePackedDate(2024, 4, 30)},
        {AggregatePeriod::Quarters, MakePackedDate(2024, 2, 29), MakePackedDate(2024, 1, 1), MakePackedDate(2024, 3, 31)},
        {AggregatePeriod::TwoMonths, MakePackedDate(2024, 2, 1), MakePackedDate(2024, 1, 1), MakePackedDate(2024, 2, 29)},
        {AggregatePeriod::Months, MakePackedDate(2023, 2, 14), MakePackedDate(2023, 2, 1), MakePackedDate(2023, 2, 28)},
        {AggregatePeriod::HalfMonths, MakePackedDate(2024, 1, 15), MakePackedDate(2024, 1, 1), MakePackedDate(2024, 1, 15)},
        {AggregatePeriod::HalfMonths, MakePackedDate(2024, 1, 16), MakePackedDate(2024, 1, 16), MakePackedDate(2024, 1, 31)},
        // Weeks run Monday to Sunday: 10 January 2024 is a Wednesday.
        {AggregatePeriod::Weeks, MakePackedDate(2024, 1, 10), MakePackedDate(2024, 1, 8), MakePackedDate(2024, 1, 14)},
        {AggregatePeriod::Weeks, MakePackedDate(2024, 1, 14), MakePackedDate(2024, 1, 8), MakePackedDate(2024, 1, 14)},
        {AggregatePeriod::Days, MakePackedDate(2024, 1, 14), MakePackedDate(2024, 1, 14), MakePackedDate(2024, 1, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int32_t(c.kind));
        PackedDate start = 0;
        PackedDate end = 0;
        CardAggregation::PeriodOfDate(c.kind, c.date, start, end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

// Whether the sums may be taken in the order the lines came rests on each value lying on its field's
// decimals exactly as the rounding says. The quick answer must be the rounding's for whole numbers of
// units around 2^46 units (where the quick answer gives way) and 2^48 (where the rounding's
// tolerance reaches a half), their neighbours a last bit away, halves, zeros of both signs, values
// too small or too large to hold units, the formats that keep every decimal and those out of range.
TEST(CardAggregationPeriodTest, ValuesLieOnDecimalsAsTheRoundingSays)
{
    const double units[] = {0.0, 1.0, 7.0, 49.0, 12345.0, 4237518.0, 1099511627777.0, 35184372088831.0,
                            70368744177663.0, 70368744177664.0, 70368744177665.0, 140737488355328.0,
                            281474976710655.0, 281474976710656.0, 422212465065984.0, 4503599627370495.0,
                            9007199254740992.0};
    const double powers[] = {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6, 1e7};
    std::vector<double> values = {1e-300, 5e-324, std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), 1e300, 0.07, 1.005, 0.125};
    for (double unit : units) {
        for (double power : powers) {
            for (double offset : {0.0, 0.5}) {
                const double value = (unit + offset) / power;
                values.push_back(value);
                values.push_back(std::nextafter(value, 0.0));
                values.push_back(std::nextafter(value, 1e308));
            }
        }
    }
    int32_t checked = 0;
    for (int32_t format = -1; format <= 8; ++format) {
        for (double magnitude : values) {
            for (double value : {magnitude, -magnitude}) {
                const bool rounding = format != 7 && RoundHalfAwayToDecimals(value, format) == value;
                ASSERT_EQ(CardAggregation::LiesOnDecimals(value, format), rounding)
                    << std::hexfloat << value << " format " << format;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 8000);
}

// The months of the fixture (README): one summary card per month, lines summed per group and
// account, the zero sums of 1920 and 3020 in February left out, every source line gone.
TEST_F(CardAggregationTest, MonthsOfTheFixtureAsWorkedOutByHand)
{
    ASSERT_TRUE(Aggregate({"-months"}));
    EXPECT_FALSE(IsErrorPending());
    const std::vector<std::string> expected = {
        "240101-1 Summary 2401 | S: 1910 150 3; 1920 25.5 0; 3010 -150 0; 3020 -25.5 0;",
        "240201-1 Summary 2402 | S: 1910 80 1; 3010 -80 0; P: 1910 -12.25 0; 3010 12.25 3;",
    };
    EXPECT_EQ(CardTexts(fixture.base), expected);
    EXPECT_EQ(fixture.base.LineCount(), 8);
    EXPECT_TRUE(fixture.base.IsModified());
    EXPECT_EQ(SavedBytes(fixture.base), FileBytes(BatchFixture("after-months.vkx")));
}

TEST_F(CardAggregationTest, LevelsMapComponentsBeforeLinesAreCompared)
{
    struct Case {
        const char* level;
        std::vector<std::string> january;
    };
    const Case cases[] = {
        // Lifted to level 1: 1910 and 1920 sum into 19, 3010 and 3020 into 30.
        {"1", {"240101-1 Summary 2401 | S: 19 175.5 3; 30 -175.5 0;"}},
        // No account at all: every line of the group is one, whose amounts cancel but units do not.
        {"none", {"240101-1 Summary 2401 | S:  0 3;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        BatchFixtureBase local;
        ASSERT_TRUE(local.ok);
        CardAggregation aggregation(local.base);
        ASSERT_TRUE(aggregation.TakeWords({"-months", "-dim", "Accounts", c.level}, Ignore));
        aggregation.SetChangeStamp(FixtureStamp());
        ASSERT_TRUE(aggregation.Run(*local.source, local.host));
        std::vector<std::string> cards = CardTexts(local.base);
        ASSERT_FALSE(cards.empty());
        EXPECT_EQ(cards.front(), c.january.front());
    }
}

// Kind "cards" merges the equal lines of each card in that card: Feb D's two 1910 lines become one,
// and no card is added or lost.
TEST_F(CardAggregationTest, EachCardMergesItsOwnEqualLines)
{
    int32_t cards = fixture.base.CardCount();
    ASSERT_TRUE(Aggregate({"-cards"}));
    EXPECT_EQ(fixture.base.CardCount(), cards);
    std::vector<std::string> texts = CardTexts(fixture.base);
    EXPECT_EQ(texts.back(), "240216-3 Feb D | S: 1910 10 0; 3010 -10 0;");
    EXPECT_EQ(texts[1], "240120-1 Jan B | S: 1910 50 2; 1920 25.5 0; 3010 -50 0; 3020 -25.5 0;");
}

TEST_F(CardAggregationTest, DuplicateKeepsTheSourcesAndAddsTheSummaries)
{
    std::vector<std::string> before = CardTexts(fixture.base);
    ASSERT_TRUE(Aggregate({"-months", "-duplicate"}));
    std::vector<std::string> after = CardTexts(fixture.base);
    ASSERT_EQ(after.size(), before.size() + 2);
    EXPECT_EQ(after[0], "240101-1 Summary 2401 | S: 1910 150 3; 1920 25.5 0; 3010 -150 0; 3020 -25.5 0;");
    for (const std::string& card : before)
        EXPECT_NE(std::find(after.begin(), after.end(), card), after.end()) << card;
}

TEST_F(CardAggregationTest, HalfMonthTitlesNameTheirDays)
{
    ASSERT_TRUE(Aggregate({"-halfmonths", "-title", "  Half  "}));
    std::vector<std::string> texts = CardTexts(fixture.base);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].substr(0, 33), "240101-1 Half 240101-240115 | S: ");
    EXPECT_EQ(texts[1].substr(0, 33), "240116-1 Half 240116-240131 | S: ");
    EXPECT_EQ(texts[3].substr(0, 33), "240216-1 Half 240216-240229 | S: ");
}

// Regression: aggregating each card by itself with its sources kept put the merged lines beside
// them in the same card, doubling its amounts. It is refused, and nothing changes.
TEST_F(CardAggregationTest, EachCardWithDuplicateIsRefused)
{
    std::string before = SavedBytes(fixture.base);
    EXPECT_FALSE(Aggregate({"-cards", "-duplicate"}));
    EXPECT_EQ(GetPendingError().message.code, message::kAggregateEachCardKeepingSources);
    EXPECT_EQ(SavedBytes(fixture.base), before);
}

TEST_F(CardAggregationTest, WithoutInitialsNothingIsChanged)
{
    std::string before = SavedBytes(fixture.base);
    CardAggregation aggregation(fixture.base);
    ASSERT_TRUE(aggregation.TakeWords({"-months"}, Ignore));
    EXPECT_FALSE(aggregation.Run(*fixture.source, fixture.host));
    EXPECT_EQ(GetPendingError().message.code, message::kBatchNoChangeStamp);
    EXPECT_EQ(SavedBytes(fixture.base), before);
}

// Regression: the collection could not grow and a summary of part of the lines was reported as
// done. Regression: a failure while finishing a summary deleted the source lines anyway. Both now
// stop with 600 and leave the base exactly as it was, at every point a failure is injected.
TEST_F(CardAggregationTest, AFailureAnywhereLeavesTheBaseAsItWas)
{
    std::string before = SavedBytes(fixture.base);
    ASSERT_FALSE(before.empty());
    struct Case {
        const char* name;
        int32_t collectionLimit;
        int32_t failAfterAdds;
        std::vector<const char*> words;
    };
    const Case cases[] = {
        {"growth while feeding", 0, -1, {"-onecard", "240301"}},
        {"first summary card", -1, 0, {"-months"}},
        {"a line of the first summary", -1, 2, {"-months"}},
        {"the second summary", -1, 6, {"-months"}},
        {"the last line", -1, 11, {"-months"}},
        {"a line added to a card by itself", -1, 3, {"-cards"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchFixtureBase local;
        ASSERT_TRUE(local.ok);
        bool wasModified = local.base.IsModified();
        CardAggregation aggregation(local.base);
        ASSERT_TRUE(aggregation.TakeWords(std::vector<std::string>(c.words.begin(), c.words.end()), Ignore));
        aggregation.SetChangeStamp(FixtureStamp());
        aggregation.SetCollectionLimit(c.collectionLimit);
        aggregation.FailAfterAdds(c.failAfterAdds);
        EXPECT_FALSE(aggregation.Run(*local.source, local.host));
        EXPECT_EQ(GetPendingError().message.code, message::kOutOfMemory);
        ClearError();
        EXPECT_EQ(local.base.IsModified(), wasModified);
        EXPECT_EQ(SavedBytes(local.base), before);
    }
}

// The amounts of the first field: with more decimals than its format keeps (which it keeps all of),
// with two decimals as its format has, or with two decimals at a size where sums lose cents.
enum class Amounts { ManyDecimals, Cents, LargeCents };

struct RandomRun {
    AggregatePeriod period;
    bool noneForSecondDimension;
    bool skipLineTexts;
    bool skipZeroLines;
    Amounts amounts;
};

// One summary line as text: group, components, text and the sums' exact bits.
std::string SummaryLineText(uint32_t group, const std::vector<uint32_t>& components, const char* text,
                            const std::vector<double>& sums)
{
    std::string out = "g" + std::to_string(group);
    for (uint32_t c : components)
        out += " " + std::to_string(c);
    out += std::string(" '") + (text ? text : "") + "'";
    for (double sum : sums) {
        char bits[40];
        std::snprintf(bits, sizeof bits, " %a", sum);
        out += bits;
    }
    return out;
}

// Every line of the base in card, group and line order.
std::vector<std::string> AllLineTexts(const Base& base)
{
    std::vector<std::string> out;
    std::vector<uint32_t> components(size_t(base.DimsInUse()));
    std::vector<double> values(size_t(base.ValueCount()));
    for (const Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
        for (const CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
            for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
                base.GetLineComponents(line, components.data());
                base.GetLineValues(line, values.data());
                ConstHeapText text = base.LineText(line);
                out.push_back(SummaryLineText(uint32_t(group->key), components, text && *text ? text : nullptr, values));
            }
        }
    }
    return out;
}

// The summaries worked out the plain way, as aggregation has always made them: each period's lines
// sorted whole by the list sort (group, components, text), and each run of equal lines summed in the
// order the sort left it.
std::vector<std::string> PlainSummaries(Base& base, const RandomRun& run)
{
    struct Fed {
        std::vector<uint32_t> key;
        const char* text;
        const CardLine* line;
    };
    std::vector<std::string> out;
    std::vector<Fed> fed;
    auto finish = [&]() {
        std::vector<int32_t> order(fed.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int32_t(i);
        auto compare = [&](int32_t a, int32_t b) {
            const Fed& x = fed[size_t(order[size_t(a)])];
            const Fed& y = fed[size_t(order[size_t(b)])];
            if (x.key != y.key)
                return x.key < y.key ? -1 : 1;
            return run.skipLineTexts ? 0 : CompareTextsNullFirst(x.text, y.text);
        };
        SortIndexRange(compare, [&](int32_t a, int32_t b) { std::swap(order[size_t(a)], order[size_t(b)]); }, 0,
                       int32_t(order.size()) - 1);
        std::vector<double> values(size_t(base.ValueCount()));
        for (size_t first = 0; first < order.size();) {
            size_t end = first + 1;
            while (end < order.size() && compare(int32_t(first), int32_t(end)) == 0)
                ++end;
            std::vector<double> sums(values.size(), 0.0);
            for (size_t r = first; r < end; ++r) {
                base.GetLineValues(fed[size_t(order[r])].line, values.data());
                for (size_t k = 0; k < sums.size(); ++k)
                    sums[k] += values[k];
            }
            bool allZero = true;
            for (size_t k = 0; k < sums.size(); ++k) {
                sums[k] = RoundHalfAwayToDecimals(sums[k], base.ValueFormat(int32_t(k)));
                allZero = allZero && sums[k] == 0.0;
            }
            const Fed& head = fed[size_t(order[first])];
            if (!(run.skipZeroLines && allZero)) {
                out.push_back(SummaryLineText(head.key[0], std::vector<uint32_t>(head.key.begin() + 1, head.key.end()),
                                              run.skipLineTexts ? nullptr : head.text, sums));
            }
            first = end;
        }
        fed.clear();
    };
    PackedDate periodEnd = 0;
    std::vector<uint32_t> components(size_t(base.DimsInUse()));
    for (const Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
        if (run.period == AggregatePeriod::EachCard || (run.period != AggregatePeriod::OneCard && base.CardDate(card) > periodEnd)) {
            finish();
            PackedDate start = 0;
            CardAggregation::PeriodOfDate(run.period, base.CardDate(card), start, periodEnd);
        }
        for (const CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
            for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
                base.GetLineComponents(line, components.data());
                Fed one{{uint32_t(group->key)}, nullptr, line};
                for (size_t s = 0; s < components.size(); ++s)
                    one.key.push_back(run.noneForSecondDimension && s == 1 ? 2u : components[s]);
                ConstHeapText text = base.LineText(line);
                one.text = text && *text ? text : nullptr;
                fed.push_back(one);
            }
        }
    }
    finish();
    return out;
}

// The records of a pool a run freed, from the free list's head: the order the next records made take
// them.
std::vector<uint32_t> FreeRecords(const RecordPool& pool)
{
    std::vector<uint32_t> free;
    for (uint32_t at = pool.FreeHead(); at != kNoRecord && free.size() <= size_t(pool.ElementCount());
         at = pool.Get<PoolRecordHeader>(at)->next)
        free.push_back(at);
    return free;
}

// What the records of a base hold beyond what its text shows: the free lists of lines, groups and
// cards, and every date's bucket with its first card and the end of its run of numbers from 1.
std::vector<std::vector<uint32_t>> RecordState(const Base& base)
{
    const CardModel& cards = base.CardRecords();
    std::vector<std::vector<uint32_t>> state = {FreeRecords(cards.linePool), FreeRecords(cards.groupPool),
                                                FreeRecords(cards.cardPool), FreeRecords(cards.bucketPool), {}};
    const DateBucket* end = cards.EndNode();
    for (const DateBucket* bucket = cards.BucketAt(end->next); bucket != end; bucket = cards.BucketAt(bucket->next))
        state.back().insert(state.back().end(), {bucket->index, bucket->date, uint32_t(bucket->count), bucket->first, bucket->runEnd});
    return state;
}

// Random bases whose amounts carry more decimals than a sum's rounding removes, or are so large that
// cents get lost, so that a sum added in another order shows in its last bits, and bases of plain
// cents, which may be added in any order: aggregated on 1, 2 and 8 threads they save as text byte
// for byte alike, and their summaries are the plain sort-and-merge ones bit for bit. Guards against a faster
// grouping that reorders lines of one key, and against threads that change what is saved. The keys
// are made in blocks of 97 lines shared out 13 lines a task, so that the threads' shares meet
// within periods and within keys' runs.
TEST(CardAggregationRandomTest, SummariesAreThePlainOnesOnEveryThreadCount)
{
    CardAggregation::SetKeyBlockLines(97, 13);
    // The lines of 23 cards given whole are collected at a time, 3 cards a task at least.
    CardAggregation::SetPendingCards(23, 3);
    // The commit's blocks of 37 groups, 5 a task at least: the workers free the lines of several
    // blocks and the cards inside them, runs of cards broken by the summaries leave the chain, and
    // blocks with a group that keeps a line (each card's own summary) are taken in turn.
    BatchChange::SetCommitBlockGroups(37, 5);
    const RandomRun runs[] = {
        {AggregatePeriod::Months, true, true, true, Amounts::ManyDecimals},
        {AggregatePeriod::Days, false, false, true, Amounts::ManyDecimals},
        {AggregatePeriod::EachCard, false, true, false, Amounts::ManyDecimals},
        {AggregatePeriod::OneCard, true, false, false, Amounts::ManyDecimals},
        {AggregatePeriod::Weeks, false, true, true, Amounts::ManyDecimals},
        {AggregatePeriod::Months, true, true, true, Amounts::Cents},
        {AggregatePeriod::OneCard, true, false, false, Amounts::Cents},
        {AggregatePeriod::Months, true, true, false, Amounts::LargeCents},
        {AggregatePeriod::OneCard, true, true, true, Amounts::LargeCents},
    };
    for (uint64_t seed = 1; seed <= 2; ++seed) {
        for (const RandomRun& run : runs) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", period " << int32_t(run.period));
            std::vector<std::string> expected;
            std::vector<std::vector<uint32_t>> expectedRecords;
            batchtest::SavedForms firstSaved;
            for (int32_t threads : kThreadCounts) {
                SCOPED_TRACE(threads);
                Base base(FilePath(), 1);
                // Seed 2's lines have no texts: the commit links them for the free list as it checks them.
                ASSERT_TRUE(BuildRandomBase(base, {.cards = 400, .linesPerCard = 6, .componentsPerDimension = 3,
                                                   .dimensionsUsed = 3, .seed = seed, .days = 70}, seed == 1));
                base.SetValueFormat(0, run.amounts == Amounts::ManyDecimals ? 7 : 2);
                base.SetValueFormat(1, 2);
                SyntheticRandom random(seed * 104729);
                for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
                    for (CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
                        for (CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
                            bool zero = random.Below(8) == 0;
                            double amount = random.Below(2000001) - 1000000;
                            if (run.amounts == Amounts::ManyDecimals)
                                amount /= 7.0;
                            else if (run.amounts == Amounts::Cents)
                                amount /= 100.0;
                            else
                                amount = (amount * 1e8 + random.Below(100)) / 100.0;
                            base.SetLineValue(line, 0, zero ? 0.0 : amount);
                            if (zero)
                                base.SetLineValue(line, 1, 0.0);
                        }
                    }
                }
                if (threads == kThreadCounts[0])
                    expected = PlainSummaries(base, run);
                WorkerThreadSetting setting(threads);
                CardAggregation aggregation(base);
                aggregation.SetPeriod(run.period);
                aggregation.SetOneCardDate(MakePackedDate(2024, 1, 1));
                if (run.noneForSecondDimension)
                    aggregation.SetLevel(2, kAggregateLevelNone);
                aggregation.SetSkipLineTexts(run.skipLineTexts);
                aggregation.SetSkipZeroLines(run.skipZeroLines);
                aggregation.SetChangeStamp(FixtureStamp());
                // Line by line, and whole cards (their lines collected on the workers).
                EveryLineSource everyLine(base);
                BaseLineSource wholeCards(base, "cards");
                BatchLineSource& source = seed == 1 ? static_cast<BatchLineSource&>(everyLine) : wholeCards;
                AnalysisHost host;
                ASSERT_TRUE(aggregation.Run(source, host));
                EXPECT_EQ(AllLineTexts(base), expected);
                ExpectSavedAsOnOneThread(base, threads, firstSaved);
                // The records go back in the order one thread gives them back, and the dates keep
                // what one thread leaves them.
                if (threads == kThreadCounts[0])
                    expectedRecords = RecordState(base);
                else
                    EXPECT_EQ(RecordState(base), expectedRecords);
            }
        }
    }
    CardAggregation::SetKeyBlockLines(0, 0);
    CardAggregation::SetPendingCards(0, 0);
    BatchChange::SetCommitBlockGroups(0, 0);
}

}  // namespace
}  // namespace vek
