// Transforming cards: the fields and words, the date move, find and replace, formulas, the fixture
// base transformed as its README works out, and the faults: a run that cannot complete changes
// nothing, moved cards never share a key.
#include "analysis/batch/CardTransformation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "BatchTestSupport.h"
#include "analysis/CardScan.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/strings/String.h"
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

// A host whose cancel flag comes on after a number of cards.
class CancellingHost final : public AnalysisHost {
public:
    explicit CancellingHost(int32_t cards) : cards(cards) {}
    void StepProgress() override { ++steps; }
    bool CancelRequested() const override { return steps >= cards; }
    int32_t cards;
    int32_t steps = 0;
};

bool Transform(BatchFixtureBase& fixture, std::initializer_list<const char*> words, AnalysisHost* host = nullptr,
               int32_t failAfterAdds = -1)
{
    CardTransformation transformation(fixture.base);
    for (const char* word : words) {
        if (!transformation.ParseOption(word)) {
            ADD_FAILURE() << "refused: " << word;
            return false;
        }
    }
    transformation.SetChangeStamp(FixtureStamp());
    transformation.FailAfterAdds(failAfterAdds);
    return transformation.Run(*fixture.source, host ? *host : fixture.host);
}

TEST(CardTransformationFindReplaceTest, FindAndReplaceForms)
{
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        const char* result;
    };
    const Case cases[] = {
        {"Invoice", "", "Bill", "Bill"},
        {"Invoice", ">", " 2024", "Invoice 2024"},
        {"Invoice", "<", "Old ", "Old Invoice"},
        {"Invoice", "\\", "Filled", "Invoice"},
        {"", "\\", "Filled", "Filled"},
        {"Invoice", "\xC2\xAC\\", "Whole", "Whole"},
        {"a-b-c", "-", "+", "a+b+c"},
        {"cash in", "cash ", "\\", "in"},  // "\" deletes what is found
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        std::string text = c.text;
        CardTransformation::FindReplace(text, c.find, c.replacement);
        EXPECT_EQ(text, c.result);
    }
}

TEST(CardTransformationDateTest, LinearMoveAndItsEdges)
{
    Base base(FilePath(), 1);
    struct Case {
        const char* name;
        std::vector<const char*> words;
        PackedDate date;
        PackedDate moved;
    };
    const Case cases[] = {
        {"31 January onto 29 February", {"CB=240101", "CE=240131", "CF=240201", "CT=240229"},
         MakePackedDate(2024, 1, 31), MakePackedDate(2024, 2, 29)},
        {"16 January onto 15 February", {"CB=240101", "CE=240131", "CF=240201", "CT=240229"},
         MakePackedDate(2024, 1, 16), MakePackedDate(2024, 2, 15)},
        {"only a new start: a shift", {"CB=240101", "CE=240131", "CF=240111"}, MakePackedDate(2024, 3, 5),
         MakePackedDate(2024, 3, 15)},
        {"only a new end: a shift", {"CB=240101", "CE=240131", "CT=240130"}, MakePackedDate(2024, 1, 1),
         MakePackedDate(2023, 12, 31)},
        // Regression: equal old ends divided by zero. The range moves as a whole.
        {"equal old ends", {"CB=240110", "CE=240110", "CF=240201", "CT=240215"}, MakePackedDate(2024, 1, 10),
         MakePackedDate(2024, 2, 1)},
        {"the same range: no move", {"CB=240101", "CE=240131", "CF=240101", "CT=240131"},
         MakePackedDate(2024, 1, 20), MakePackedDate(2024, 1, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardTransformation transformation(base);
        for (const char* word : c.words)
            ASSERT_TRUE(transformation.ParseOption(word)) << word;
        transformation.ComputeDateMove();
        EXPECT_TRUE(std::isfinite(transformation.Scale()));
        EXPECT_TRUE(std::isfinite(transformation.Offset()));
        EXPECT_EQ(transformation.MoveDate(c.date), c.moved);
    }
}

TEST(CardTransformationWordsTest, WordsAndFieldsRefuseWhatTheyCannotTake)
{
    BatchFixtureBase fixture;
    ASSERT_TRUE(fixture.ok);
    struct Case {
        const char* word;
        bool accepted;
    };
    const Case cases[] = {
        {"A", true},         {"CB=240101", true},  {"CB=2401", true},   {"CF=24.02.01", true},
        {"CB=xyz", false},   {"D1=P", true},        {"D2=\\", true},     {"D2=1910", true},
        {"D2=9999", false},  {"D40=1910", false},   {"D0=S", false},     {"TF=a", true},
        {"LT=", true},       {"VA=A*2", true},      {"V=B+1", true},     {"VC=1", false},
        {"Q=1", false},      {"B", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        CardTransformation transformation(fixture.base);
        EXPECT_EQ(transformation.ParseOption(c.word), c.accepted);
        ClearError();
    }
    // Regression: "CF=999999" moved every card to the year 2000 and "CF=240230" shifted them as if it
    // were 240229; "CF=abc" was passed over and the run went on. A date that is no calendar date as
    // written, and a formula that cannot be read, refuse the run with their numbers.
    const std::pair<const char*, int32_t> refusals[] = {
        {"CF=999999", message::kTransformDateRefused}, {"CF=240230", message::kTransformDateRefused},
        {"CF=abc", message::kTransformDateRefused},    {"CT=241232", message::kTransformDateRefused},
        {"CB=24 01 05", message::kTransformDateRefused}, {"VA=A*", message::kFormulaNotRead},
        {"VA=1 2", message::kFormulaNotRead},          {"VA=A*2x", message::kFormulaNotRead},
    };
    for (const auto& [word, code] : refusals) {
        SCOPED_TRACE(word);
        CardTransformation transformation(fixture.base);
        EXPECT_FALSE(transformation.ParseOption(word));
        EXPECT_EQ(GetPendingError().message.code, code);
        ClearError();
    }
    // A formula field shows the compiled text; the field's own name means no formula.
    CardTransformation transformation(fixture.base);
    String text;
    text.AssignCStr(" amount ");
    ASSERT_TRUE(transformation.SetField(text, transform_field::kFirstFormula));
    EXPECT_STREQ(text.CStr(), "Amount");
}

// The fixture transformed in place as its README works out: every card 56 days later (only a new
// start: the first card, 5 January, lands on 1 March), titles prefixed, Units plus one, "cash" in
// line texts become "money"; the three cards of 16 February keep distinct numbers on 12 April.
TEST(CardTransformationFixtureTest, InPlaceAsWorkedOutByHand)
{
    BatchFixtureBase fixture;
    ASSERT_TRUE(fixture.ok);
    ASSERT_TRUE(Transform(fixture, {"CF=240301", "TF=<", "TT=Moved ", "VB=B+1", "LF=cash", "LT=money"}));
    EXPECT_FALSE(IsErrorPending());
    const std::vector<std::string> expected = {
        "240301-1 Moved Jan A | S: 1910 100 2 money in; 3010 -100 1 sale;",
        "240316-1 Moved Jan B | S: 1910 50 3 money in; 3010 -50 1 sale; 1920 25.5 1 bank in; 3020 -25.5 1 service;",
        "240330-1 Moved Feb A | S: 1910 70 2 money in; 3010 -70 1 sale; P: 1910 -12.25 1 money out; 3010 12.25 4 goods;",
        "240412-1 Moved Feb B | S: 1920 -30 1 bank out; 3020 30 1 refund;",
        "240412-2 Moved Feb C | S: 1920 30 1 bank in; 3020 -30 1 service;",
        "240412-3 Moved Feb D | S: 1910 5 1 money in; 1910 5 1 money in; 3010 -10 1 sale;",
    };
    EXPECT_EQ(CardTexts(fixture.base), expected);
    EXPECT_EQ(SavedBytes(fixture.base), FileBytes(BatchFixture("after-transform.vkx")));
}

TEST(CardTransformationFixtureTest, FormulasReadTheOldValues)
{
    BatchFixtureBase fixture;
    ASSERT_TRUE(fixture.ok);
    // B takes the old A, A the old B; with equal old ends T is 0.
    ASSERT_TRUE(Transform(fixture, {"VA=B", "VB=A+T*0", "CB=240105", "CE=240105"}));
    std::vector<std::string> cards = CardTexts(fixture.base);
    EXPECT_EQ(cards[0], "240105-1 Jan A | S: 1910 1 100 cash in; 3010 0 -100 sale;");
}

// Regression: a result that is no number (0/0) was stored as 0 in silence; the run is refused whole
// with its number and the base keeps its bytes.
TEST(CardTransformationFixtureTest, AResultThatIsNoNumberRefusesTheRun)
{
    BatchFixtureBase fixture;
    ASSERT_TRUE(fixture.ok);
    const std::string before = SavedBytes(fixture.base);
    EXPECT_FALSE(Transform(fixture, {"VA=B+0/0", "VB=A"}));
    EXPECT_EQ(GetPendingError().message.code, message::kTransformAmountNotHeld);
    ClearError();
    EXPECT_EQ(SavedBytes(fixture.base), before);
}

// Regression: a scaled move that took cards beyond the dates a base holds clamped them all onto
// 1900-01-01 or 9999-12-31. The run is refused with the card's date, and the base keeps its bytes.
TEST(CardTransformationFixtureTest, AMoveBeyondTheDatesABaseHoldsRefusesTheRun)
{
    const auto run = [](BatchFixtureBase& fixture, const std::vector<std::string>& words) {
        CardTransformation transformation(fixture.base);
        if (!transformation.TakeWords(words, [](const std::string& word) { ADD_FAILURE() << "refused: " << word; }))
            return false;
        transformation.SetChangeStamp(FixtureStamp());
        return transformation.Run(*fixture.source, fixture.host);
    };
    const std::vector<std::string> moves[] = {
        {"CB=240101", "CE=240102", "CF=240101", "CT=280101"},
        {"CB=240101", "CE=240102", "CF=240101", "CT=99991231"},
        {"CT=19000101"},
        {"CF=99991231"},
    };
    for (const std::vector<std::string>& words : moves) {
        SCOPED_TRACE(words.back());
        BatchFixtureBase fixture;
        ASSERT_TRUE(fixture.ok);
        const std::string before = SavedBytes(fixture.base);
        EXPECT_FALSE(run(fixture, words));
        EXPECT_EQ(GetPendingError().message.code, message::kTransformDateOutOfRange);
        ClearError();
        EXPECT_EQ(SavedBytes(fixture.base), before);
    }
    // Up to the last day is within.
    BatchFixtureBase fixture;
    ASSERT_TRUE(fixture.ok);
    EXPECT_TRUE(run(fixture, {"CB=240105", "CE=240301", "CF=99991201", "CT=99991231"}));
}

// The words go through the commands' word reader: a word it does not take is handed back, and one
// refused with a number of its own ends the reading with its message pending.
TEST(CardTransformationWordsTest, WordsAreReadAsTheCommandsAre)
{
    BatchFixtureBase fixture;
    ASSERT_TRUE(fixture.ok);
    CardTransformation transformation(fixture.base);
    std::vector<std::string> refused;
    const auto keep = [&](const std::string& word) { refused.push_back(word); };
    EXPECT_FALSE(transformation.TakeWords({"TF=a", "-loud", "TT=b", "Q=1"}, keep));
    EXPECT_EQ(refused, (std::vector<std::string>{"-loud", "Q=1"}));
    EXPECT_FALSE(IsErrorPending());
    refused.clear();
    EXPECT_FALSE(transformation.TakeWords({"VA=A*", "-loud"}, keep));
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(GetPendingError().message.code, message::kFormulaNotRead);
    ClearError();
    EXPECT_TRUE(transformation.TakeWords({"A", "CF=240201"}, keep));
}

// Regression: every moved card was filed as number 1, so two cards could share a key. A card that
// lands on a date with cards takes the lowest free number there.
TEST(CardTransformationFixtureTest, MovedCardsTakeFreeNumbers)
{
    BatchFixtureBase fixture("Cash lines");
    ASSERT_TRUE(fixture.ok);
    // Only the 1910 lines are shown: Jan A's cash line moves 42 days onto 16 February, where three
    // cards are; a new card takes it, numbered 4.
    ASSERT_TRUE(Transform(fixture, {"CF=240216"}));
    std::vector<std::string> cards = CardTexts(fixture.base);
    std::vector<std::string> keys;
    for (const std::string& card : cards)
        keys.push_back(card.substr(0, card.find(' ')));
    std::vector<std::string> unique = keys;
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_NE(std::find(cards.begin(), cards.end(), "240216-4 Jan A | S: 1910 100 1 cash in;"), cards.end());
    EXPECT_NE(std::find(cards.begin(), cards.end(), "240105-1 Jan A | S: 3010 -100 0 sale;"), cards.end());

    BatchFixtureBase copies;
    ASSERT_TRUE(copies.ok);
    ASSERT_TRUE(Transform(copies, {"A"}));
    std::vector<std::string> copied = CardTexts(copies.base);
    EXPECT_EQ(copied.size(), 12u);
    EXPECT_EQ(copied[1].substr(0, 15), "240105-2 Jan A ");
    EXPECT_EQ(copied.back().substr(0, 15), "240216-6 Feb D ");
}

// Regression: an add failure during a move left lines out of every card and the run reported
// success. Now the run stops at once, says 600, and the base is exactly as it was: every line is in
// its card, every key, text, stamp and value as before, however far the run got.
TEST(CardTransformationFixtureTest, AFailureOrACancelMidwayLeavesTheBaseAsItWas)
{
    std::string before;
    {
        BatchFixtureBase fixture;
        ASSERT_TRUE(fixture.ok);
        before = SavedBytes(fixture.base);
    }
    for (int32_t adds = 0; adds < 6; ++adds) {
        SCOPED_TRACE(adds);
        BatchFixtureBase fixture("Cash lines");
        ASSERT_TRUE(fixture.ok);
        EXPECT_FALSE(Transform(fixture, {"D1=P", "CF=240301", "VA=A*2", "LF=cash", "LT=money"}, nullptr, adds));
        EXPECT_EQ(GetPendingError().message.code, message::kOutOfMemory);
        ClearError();
        EXPECT_EQ(SavedBytes(fixture.base), before);
    }
    for (int32_t cards = 1; cards < 6; ++cards) {
        SCOPED_TRACE(cards);
        BatchFixtureBase fixture;
        ASSERT_TRUE(fixture.ok);
        CancellingHost host(cards);
        EXPECT_FALSE(Transform(fixture,
                               {"CF=240216", "TT=Renamed", "NF=>", "NT= (moved)", "VA=A*2", "LF=cash", "LT=money",
                                "D2=1920", "D1=P"},
                               &host));
        ClearError();
        EXPECT_EQ(SavedBytes(fixture.base), before);
    }
}

// Random bases transformed on 1, 2 and 8 threads save as the same text: work shared out over
// threads while saving must not change what the moved and recomputed cards become. The base's
// texts are searched for card links by the worker threads in runs of 3 cards; with a link in a line
// of the last card or of the first card of the last run, to the first card, that link follows the first card's move on
// every thread count (guards against a search that misses a run's cards and so leaves links behind).
TEST(CardTransformationRandomTest, SavedTextIsTheSameOnEveryThreadCount)
{
    struct Run {
        std::vector<const char*> words;
        bool link;
    };
    const std::vector<Run> runs = {
        {{"CF=231221", "VA=A*3+B"}, false},
        {{"A", "CF=240105", "TT=Copy "}, false},
        {{"CF=231221"}, true},
    };
    SetScanCardsPerRun(3);
    for (uint64_t seed = 1; seed <= 2; ++seed) {
        for (const Run& run : runs) {
            const std::vector<const char*>& words = run.words;
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << words.front() << (run.link ? ", a link" : ""));
            batchtest::SavedForms firstSaved;
            for (int32_t threads : kThreadCounts) {
                SCOPED_TRACE(threads);
                Base base(FilePath(), 1);
                ASSERT_TRUE(BuildRandomBase(base, {.cards = 300, .linesPerCard = 4, .componentsPerDimension = 5,
                                                   .dimensionsUsed = 2, .seed = seed, .days = 40}));
                std::string oldLink;
                if (run.link) {
                    CardKey first;
                    base.GetCardKey(base.FirstCard(), first);
                    String key;
                    FormatCardKeyPlain(key, first);
                    oldLink = std::string("<a card=\"") + key.CStr() + "\">";
                    // The last card of the base, or the first of its last run of 3.
                    Card* far = base.LastCard();
                    for (uint64_t back = seed == 1 ? 0 : 2; back > 0; --back)
                        far = base.PreviousCard(far);
                    base.SetLineText(base.FirstLine(base.FirstGroup(far)), (oldLink + "the first</a>").c_str());
                }
                WorkerThreadSetting setting(threads);
                CardTransformation transformation(base);
                for (const char* word : words)
                    ASSERT_TRUE(transformation.ParseOption(word)) << word;
                transformation.SetChangeStamp(FixtureStamp());
                EveryLineSource source(base);
                AnalysisHost host;
                ASSERT_TRUE(transformation.Run(source, host));
                ExpectSavedAsOnOneThread(base, threads, firstSaved);
                if (run.link) {
                    EXPECT_EQ(firstSaved.text.find(oldLink), std::string::npos) << "the link was left behind";
                    EXPECT_NE(firstSaved.text.find("<a card=\""), std::string::npos);
                }
            }
        }
    }
    SetScanCardsPerRun(0);
}

// Shows every other card of the base whole, so that the cards between stay where they are.
class EveryOtherCardSource final : public BatchLineSource {
public:
    explicit EveryOtherCardSource(Base& base) : base(base) {}
    bool ReadLines(ShownLineReader& reader) override
    {
        bool shown = true;
        for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card), shown = !shown) {
            if (shown && !reader.WholeCard(base, card))
                return false;
        }
        return true;
    }
    const char* Name() const override { return "every other card"; }

private:
    Base& base;
};

// The chain and its buckets as every lookup expects them: keys rising, each date's cards counted by
// its bucket, which starts at its first card and ends its run 1, 2, ..., k at card k.
void ExpectChainSound(const Base& base)
{
    CardKey before;
    int32_t place = 0;  // in its date, from 1
    uint32_t runEnd = kNoRecord;
    for (const Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
        CardKey key;
        base.GetCardKey(card, key);
        ASSERT_TRUE(CardKeyLess(before, key)) << key.date << "-" << key.number;
        ASSERT_EQ(base.FindCardAtOrAfter(key), card);
        ASSERT_EQ(base.NextCard(card)->prev, card->index);
        const DateBucket* bucket = base.BucketAt(card->bucket);
        if (key.date != before.date) {
            place = 0;
            runEnd = kNoRecord;
            EXPECT_EQ(bucket->first, card->index) << key.date;
        }
        ++place;
        if (key.number == place)
            runEnd = card->index;
        if (base.NextCard(card)->bucket != card->bucket) {
            EXPECT_EQ(bucket->count, place) << key.date;
            EXPECT_EQ(bucket->runEnd, runEnd) << key.date;
        }
        before = key;
    }
}

// Moves of whole cards only are keyed date by date on the worker threads and then linked in one pass;
// on 2 and 8 threads they must give the keys the moves one by one give on one thread: cards reaching
// a date before and after its own cards leave it, dates emptied and made, dates of many cards, cards
// between that stay, numbers with gaps, and numbers far apart (moved one by one on every count). A
// card then added to each date of the base must take the same number too (guards the buckets' runs
// and first cards), and a cancelled run must leave the base as it was.
TEST(CardTransformationRandomTest, CardsMovedAtOnceTakeTheKeysOfTheMovesOneByOne)
{
    struct Case {
        const char* name;
        std::vector<const char*> words;
        bool everyOther;
        int32_t gapEvery;       // every n-th card deleted first; 0: none
        bool farNumber;         // a card numbered a million on a date cards reach
        int32_t cancelAfter;    // cards; negative: never
    };
    const std::vector<Case> cases = {
        {"a day later", {"CF=231221"}, false, 0, false, -1},
        {"a day earlier", {"CF=231219"}, false, 0, false, -1},
        {"onto half the dates", {"CF=231220", "CT=240108"}, false, 0, false, -1},
        {"over twice the dates", {"CF=231220", "CT=240216"}, false, 3, false, -1},
        {"every other card, with gaps", {"CF=231223"}, true, 4, false, -1},
        {"numbers far apart", {"CF=231221"}, false, 0, true, -1},
        {"cancelled", {"CF=231221"}, false, 0, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        batchtest::SavedForms firstSaved;
        for (int32_t threads : kThreadCounts) {
            SCOPED_TRACE(threads);
            Base base(FilePath(), 1);
            ASSERT_TRUE(BuildRandomBase(base, {.cards = 400, .linesPerCard = 2, .componentsPerDimension = 5,
                                               .dimensionsUsed = 2, .seed = 3, .days = 40}));
            int32_t at = 0;
            for (Card* card = base.FirstCard(); card != base.ChainEnd() && c.gapEvery > 0; ++at) {
                Card* next = base.NextCard(card);
                if (at % c.gapEvery == 1)
                    base.DeleteCard(card);
                card = next;
            }
            if (c.farNumber) {
                // Without lines it is not shown: it stays where the cards of the day before arrive.
                CardKey far{MakePackedDate(2023, 12, 30), 1000000};
                ASSERT_NE(base.CreateCard(far), nullptr);
                ASSERT_EQ(far.number, 1000000);
            }
            const std::string unchanged = SavedBytes(base, true);
            WorkerThreadSetting setting(threads);
            CardTransformation transformation(base);
            for (const char* word : c.words)
                ASSERT_TRUE(transformation.ParseOption(word)) << word;
            transformation.SetChangeStamp(FixtureStamp());
            EveryLineSource everyLine(base);
            EveryOtherCardSource everyOther(base);
            CancellingHost host(c.cancelAfter < 0 ? INT32_MAX : c.cancelAfter);
            BatchLineSource& source = c.everyOther ? static_cast<BatchLineSource&>(everyOther) : everyLine;
            const bool done = transformation.Run(source, host);
            EXPECT_EQ(done, c.cancelAfter < 0);
            ClearError();
            ExpectChainSound(base);
            if (!done) {
                EXPECT_EQ(SavedBytes(base, true), unchanged);
                continue;
            }
            const int32_t lastDay = PackedDateToDayNumber(MakePackedDate(2024, 2, 20));
            for (int32_t day = PackedDateToDayNumber(MakePackedDate(2023, 12, 15)); day <= lastDay; ++day) {
                CardKey key{DayNumberToPackedDate(day), 1};
                if (base.FindBucketAtOrBefore(key.date)->date == key.date) {
                    ASSERT_NE(base.CreateCard(key), nullptr);
                }
            }
            ExpectChainSound(base);
            ExpectSavedAsOnOneThread(base, threads, firstSaved);
        }
    }
}

}  // namespace
}  // namespace vek
