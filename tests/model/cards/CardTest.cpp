/*
 * Tests how a base files its cards: numbers given on a date, date buckets and their run ends,
 * walks of the chain across dates and worker threads, date-range lookups checked against a
 * brute-force model, deletion of groups and lines spreading to cards and buckets, batch deletion
 * and freeing aside, change stamps, and memory accounting. The CardTest fixture makes cards from a
 * date and a wanted number, and calls ExpectChainConsistent after the changes. Walks stop at
 * ChainEnd, a sentinel card rather than null, which also serves as the exclusive end of a range.
 * Some tests build two or more bases of their own, either to compare them or to start from an
 * empty one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "foundation/memory/BitSet.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "synthetic/SyntheticBase.h"
#include "platform/FilePath.h"
#include "platform/WorkerThreads.h"
#include "model/CardTestSupport.h"

namespace vek {
namespace {

using vek::testing::ChainKeys;
using vek::testing::ExpectChainConsistent;

constexpr PackedDate kDay1 = MakePackedDate(2024, 3, 1);
constexpr PackedDate kDay2 = MakePackedDate(2024, 3, 2);
// Two days after kDay2, so 3 and 4 March have no cards.
constexpr PackedDate kDay3 = MakePackedDate(2024, 3, 5);

class CardTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }

    // Wanted 0 asks for the lowest free number; a taken number moves up to the next free one.
    Card* Create(PackedDate date, int32_t wanted)
    {
        CardKey key{date, wanted};
        Card* card = base.CreateCard(key);
        EXPECT_NE(card, nullptr);
        return card;
    }
    int32_t NumberOf(PackedDate date, int32_t wanted)
    {
        Card* card = Create(date, wanted);
        // -1 stands for a card that could not be made, since real numbers start at 1.
        return card ? card->number : -1;
    }
    // A card with one group and `lines` lines.
    Card* CardWithLines(PackedDate date, int32_t lines)
    {
        Card* card = Create(date, 0);
        CardGroup* group = base.FindOrAddGroup(card, 0);
        for (int32_t i = 0; i < lines; ++i)
            EXPECT_NE(base.CreateLine(group), nullptr);
        return card;
    }
    // A card refers to its date's bucket by index.
    const DateBucket* BucketOf(const Card* card) const { return base.BucketAt(card->bucket); }

    Base base{FilePath(), 1};
};

TEST_F(CardTest, NumbersOnOneDateTakeTheLowestFreeNumber)
{
    EXPECT_EQ(NumberOf(kDay1, 0), 1);
    EXPECT_EQ(NumberOf(kDay1, 0), 2);
    EXPECT_EQ(NumberOf(kDay1, 0), 3);
    EXPECT_EQ(NumberOf(kDay1, 2), 4);  // taken: the next free one above it
    // Card 2 goes, leaving 1, 3 and 4, so wanted 1 then lands on the freed 2.
    base.DeleteCard(base.FindCardAtOrAfter(CardKey{kDay1, 2}));
    EXPECT_EQ(NumberOf(kDay1, 1), 2);
    // With 1 to 4 all taken again, wanted 3 moves up to 5.
    CardKey key{kDay1, 3};
    ASSERT_NE(base.CreateCard(key), nullptr);
    EXPECT_EQ(key.number, 5) << "the key given back holds the number really given";
    ExpectChainConsistent(base);
}

TEST_F(CardTest, FillingAGapMovesTheRunEndThroughFollowingCards)
{
    EXPECT_EQ(NumberOf(kDay1, 5), 5);
    EXPECT_EQ(NumberOf(kDay1, 2), 2);
    EXPECT_EQ(NumberOf(kDay1, 3), 3);
    EXPECT_EQ(NumberOf(kDay1, 0), 1);
    const Card* first = base.FirstCard();
    // Numbers 1 to 3 are contiguous from 1, so the bucket's run ends at card 3, while card 5
    // stands apart.
    EXPECT_EQ(base.CardAt(BucketOf(first)->runEnd)->number, 3);
    EXPECT_EQ(NumberOf(kDay1, 4), 4);
    // Number 4 closes the gap, and the run end moves on past it to 5.
    EXPECT_EQ(base.CardAt(BucketOf(first)->runEnd)->number, 5);
    EXPECT_EQ(NumberOf(kDay1, 1), 6);  // the run shortcut lands after the run
    ExpectChainConsistent(base);
}

TEST_F(CardTest, TheChainOrderIsListedFromThePoolWhenNoRecordIsFree)
{
    // Pool order differs from chain order across dates and within one (5 made before 2 and 1), with
    // no free record (the pool path) and then with one (the chain walk); both are checked against
    // the chain by ExpectChainConsistent, and the dated-bucket table after a bucket is deleted.
    Create(kDay2, 5);
    Create(kDay3, 0);
    Create(kDay1, 0);
    Create(kDay2, 2);
    Create(kDay2, 1);
    Create(kDay1, 7);
    ExpectChainConsistent(base);
    // This is kDay3's only card, so its bucket goes too and the bucket table shrinks.
    base.DeleteCard(base.FindCardAtOrAfter(CardKey{kDay3, 1}));
    ExpectChainConsistent(base);
    // Makes a date anew once a free record exists, so the chain walk is checked as well.
    Create(kDay3, 4);
    ExpectChainConsistent(base);
    EXPECT_EQ(ChainKeys(base), (std::vector<std::pair<PackedDate, int32_t>>{
                                   {kDay1, 1}, {kDay1, 7}, {kDay2, 1}, {kDay2, 2}, {kDay2, 5}, {kDay3, 4}}));
}

// Every n-th card from a card up to another, as walking the chain finds them: on several threads
// the dates are walked side by side from where their buckets say they begin. Dates of one card and of
// hundreds, cards made out of order and some deleted, spans that begin and end inside a date.
TEST_F(CardTest, EveryNthCardIsMarkedAsTheChainWalkFindsIt)
{
    for (int32_t day = 0; day < 60; ++day) {
        // Covers 1 January to 4 March in reverse date order; every seventh step makes a date of
        // 300 cards, and the others hold 1 to 3.
        const PackedDate date = MakePackedDate(2024, 1 + (59 - day) / 28, 1 + (59 - day) % 28);
        const int32_t count = day % 7 == 0 ? 300 : day % 3 + 1;
        for (int32_t i = 0; i < count; ++i)
            Create(date, (i * 37) % count + 1);
    }
    // 5 January got two cards (day 55), so card 1 goes and the lookup for 3 lands on the next
    // date, ending the loop.
    for (int32_t n = 0; Card* card = base.FindCardAtOrAfter(CardKey{MakePackedDate(2024, 1, 5), 1 + 2 * n}); ++n) {
        if (n == 40 || base.CardDate(card) != MakePackedDate(2024, 1, 5))
            break;
        base.DeleteCard(card);
    }
    ExpectChainConsistent(base);
    std::vector<Card*> chain;
    for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card))
        chain.push_back(card);
    // The sentinel is included so a span can end at the very end of the chain.
    chain.push_back(base.ChainEnd());
    const size_t last = chain.size() - 1;
    // Indices around 300 fall inside and at the edge of the first, 300-card date.
    const size_t places[] = {0, 1, 150, 299, 300, 301, last / 2, last - 1, last};
    for (int32_t threads : {1, 8}) {
        SetWorkerThreadCount(threads);
        for (size_t from : places) {
            for (size_t to : places) {
                if (to < from)
                    continue;
                for (size_t every : {size_t(1), size_t(3), size_t(64), size_t(5000)}) {
                    SCOPED_TRACE(::testing::Message() << threads << " threads, " << from << " to " << to << " every " << every);
                    std::vector<Card*> expected;
                    for (size_t at = from; at < to; at += every)
                        expected.push_back(chain[at]);
                    std::vector<Card*> marks;
                    // Returns how many cards lie from `from` up to but not including `to`, and
                    // marks chain[from], chain[from + every] and so on.
                    EXPECT_EQ(base.MarkEveryNthCard(chain[from], chain[to], every, marks), to - from);
                    EXPECT_EQ(marks, expected);
                }
            }
        }
    }
    // Resets the thread setting so that later tests do not inherit it.
    SetWorkerThreadCount(0);
}

TEST_F(CardTest, CardNumbersStopBelowTheOpenEnd)
{
    // Guards against a number overflowing past 0x7fffffff, which would sort the card before the rest.
    EXPECT_EQ(NumberOf(kDay1, kOpenEndNumber), kMaxCardNumber);
    CardKey key{kDay1, kMaxCardNumber};
    // The only number above kMaxCardNumber is the open end, so asking for kMaxCardNumber on that
    // date gives nothing.
    EXPECT_EQ(base.CreateCard(key), nullptr);
    EXPECT_EQ(base.CardCount(), 1);
    // Lower numbers on the same date are still free.
    EXPECT_EQ(NumberOf(kDay1, 7), 7);
    ExpectChainConsistent(base);
}

TEST_F(CardTest, ACardWhoseDateCannotBeFiledIsNotMade)
{
    // 1023 dates fill the first page of the bucket pool (the end node takes one record); a spare
    // card record waits on the free list.
    for (int32_t day = 0; day < 1023; ++day)
        Create(DayNumberToPackedDate(PackedDateToDayNumber(kDay1) + day), 0);
    // The card record freed here lets the next card be made without allocating, leaving the new
    // date's bucket as the only allocation.
    base.DeleteCard(Create(kDay1, 0));
    // Fails that bucket allocation.
    MemFailAllocationsAfter(0);
    CardKey key{MakePackedDate(2030, 1, 1), 0};
    Card* card = base.CreateCard(key);
    MemFailAllocationsAfter(-1);
    EXPECT_EQ(card, nullptr) << "the card must not be filed under another date";
    EXPECT_EQ(base.CardCount(), 1023);
    EXPECT_EQ(base.BucketCount(), 1023);
    ExpectChainConsistent(base);
    // With allocation back on, the same key is filed.
    EXPECT_NE(base.CreateCard(key), nullptr);
}

TEST_F(CardTest, CardsWithoutUsableDatesAreRefused)
{
    // Date 0, the end date and all ones are each refused.
    for (PackedDate date : {PackedDate(0), kEndDate, PackedDate(0xFFFFFFFFu)}) {
        SCOPED_TRACE(date);
        CardKey key{date, 1};
        EXPECT_EQ(base.CreateCard(key), nullptr);
    }
    EXPECT_EQ(base.CardCount(), 0);
    // No bucket is left behind by a refused card.
    EXPECT_EQ(base.BucketCount(), 0);
}

// Random keys inserted in random order, with deletions and key changes between, against a model of
// sets of numbers per date; then every lookup against a walk over the model.
TEST_F(CardTest, RandomBaseAgreesWithBruteForce)
{
    // Fixed seed, so a failure repeats the same steps.
    SyntheticRandom random(20240301);
    std::map<PackedDate, std::set<int32_t>> model;
    auto dateOf = [&](int32_t day) { return DayNumberToPackedDate(PackedDateToDayNumber(kDay1) + day); };
    for (int32_t step = 0; step < 4000; ++step) {
        int32_t action = random.Below(10);
        // About 70% of the steps insert; otherwise 20% delete and 10% change a key, and an empty
        // model always inserts.
        if (action < 7 || model.empty()) {
            PackedDate date = dateOf(random.Below(90));
            int32_t wanted = random.Below(3) == 0 ? 0 : 1 + random.Below(40);
            std::set<int32_t>& numbers = model[date];
            // The model's rule: wanted 0 starts at 1, then moves past taken numbers; with {1, 2,
            // 4}, wanted 2 gives 3.
            int32_t expected = wanted < 1 ? 1 : wanted;
            while (numbers.count(expected))
                ++expected;
            numbers.insert(expected);
            ASSERT_EQ(NumberOf(date, wanted), expected);
        } else {
            auto it = model.begin();
            std::advance(it, random.Below(int32_t(model.size())));
            // Picks an existing number on the chosen date, which the base must find exactly.
            int32_t number = *std::next(it->second.begin(), random.Below(int32_t(it->second.size())));
            Card* card = base.FindCardAtOrAfter(CardKey{it->first, number});
            ASSERT_EQ(card->number, number);
            PackedDate date = it->first;
            it->second.erase(number);
            // Empty dates are erased, so every date in the model has a number to pick.
            if (it->second.empty())
                model.erase(it);
            if (action < 9) {
                base.DeleteCard(card);
            } else {
                PackedDate newDate = dateOf(random.Below(90));
                int32_t wanted = 1 + random.Below(40);
                std::set<int32_t>& numbers = model[newDate];
                int32_t expected = wanted;
                while (numbers.count(expected))
                    ++expected;
                numbers.insert(expected);
                CardKey key{newDate, wanted};
                // The old number is already out of the model, so moving a card to its own date can
                // give it back the same number.
                ASSERT_TRUE(base.ChangeCardKey(card, key)) << date;
                ASSERT_EQ(key.number, expected);
            }
        }
    }
    ExpectChainConsistent(base);

    // The map and sets are ordered, so `all` is in chain order.
    std::vector<CardKey> all;
    for (const auto& [date, numbers] : model)
        for (int32_t number : numbers)
            all.push_back(CardKey{date, number});
    ASSERT_EQ(int32_t(all.size()), base.CardCount());
    // Linear search for the first key not less than `key`.
    auto atOrAfter = [&](const CardKey& key) {
        size_t i = 0;
        while (i < all.size() && CardKeyLess(all[i], key))
            ++i;
        return i;
    };
    auto keyOf = [&](const Card* card) {
        CardKey key;
        base.GetCardKey(card, key);
        return key;
    };
    for (int32_t query = 0; query < 600; ++query) {
        // Dates reach five days before the model's range and some after it; numbers include 0.
        CardKey from{dateOf(random.Below(100) - 5), random.Below(45)};
        CardKey to{dateOf(random.Below(100) - 5), random.Below(4) == 0 ? kOpenEndNumber : random.Below(45)};
        // Every 50th query runs to the open end of the whole base.
        if (query % 50 == 0)
            to = CardKey{kEndDate, kOpenEndNumber};
        SCOPED_TRACE(::testing::Message() << "query " << query);

        size_t firstIndex = atOrAfter(from);
        size_t endIndex = firstIndex;
        // `to` is inclusive, so the end index is the first key above it.
        while (endIndex < all.size() && CardKeyLessOrEqual(all[endIndex], to))
            ++endIndex;
        Card* first = nullptr;
        Card* end = nullptr;
        // Returns the count, the first card in range, and `end`, the first card past it, or
        // ChainEnd.
        int32_t count = base.FindCardsInDateRange(from, to, first, end);
        ASSERT_EQ(count, int32_t(endIndex - firstIndex));
        if (firstIndex < all.size())
            ASSERT_TRUE(CardKeyEquals(keyOf(first), all[firstIndex]));
        else
            ASSERT_EQ(first, base.ChainEnd());
        if (endIndex < all.size())
            ASSERT_TRUE(CardKeyEquals(keyOf(end), all[endIndex]));
        else
            ASSERT_EQ(end, base.ChainEnd());

        // An exact key gives that card; otherwise the card before `from`, or ChainEnd when none is
        // before it.
        Card* before = base.FindCardAtOrBefore(from);
        if (firstIndex < all.size() && CardKeyEquals(all[firstIndex], from))
            ASSERT_EQ(before, first);
        else if (firstIndex == 0)
            ASSERT_EQ(before, base.ChainEnd());
        else
            ASSERT_TRUE(CardKeyEquals(keyOf(before), all[firstIndex - 1]));
    }
}

TEST_F(CardTest, DateRangeEdges)
{
    for (int32_t i = 0; i < 3; ++i) {
        // Each day ends up with cards 1, 2 and 3.
        Create(kDay1, 0);
        Create(kDay2, 0);
        Create(kDay3, 0);
    }
    Card* first = nullptr;
    Card* end = nullptr;
    // Open at the upper end: everything from `from` on.
    EXPECT_EQ(base.FindCardsInDateRange(CardKey{kDay2, 2}, CardKey{kEndDate, kOpenEndNumber}, first, end), 5);
    EXPECT_EQ(end, base.ChainEnd());
    // `from` after `to`.
    EXPECT_EQ(base.FindCardsInDateRange(CardKey{kDay3, 1}, CardKey{kDay2, kOpenEndNumber}, first, end), 0);
    EXPECT_EQ(first, end);
    EXPECT_EQ(base.FindCardsInDateRange(CardKey{kDay2, 3}, CardKey{kDay2, 2}, first, end), 0);
    EXPECT_EQ(first, end);
    // A whole day, and a day without cards.
    EXPECT_EQ(base.FindCardsInDateRange(CardKey{kDay2, 0}, CardKey{kDay2, kOpenEndNumber}, first, end), 3);
    // 3 and 4 March have no cards: the count is 0, and first and end both point at the next card.
    EXPECT_EQ(base.FindCardsInDateRange(CardKey{MakePackedDate(2024, 3, 3), 0},
                                        CardKey{MakePackedDate(2024, 3, 4), kOpenEndNumber}, first, end),
              0);
    EXPECT_EQ(first, end);
    EXPECT_EQ(base.CardDate(first), kDay3);
    // An empty base.
    Base empty{FilePath(), 2};
    EXPECT_EQ(empty.FindCardsInDateRange(CardKey{0, 0}, CardKey{kEndDate, kOpenEndNumber}, first, end), 0);
    EXPECT_EQ(first, empty.ChainEnd());
    EXPECT_EQ(end, empty.ChainEnd());
}

TEST_F(CardTest, ManyCardsOnOneDateAndAcrossBuckets)
{
    // More buckets than the cache holds, walked in both directions.
    for (int32_t day = 0; day < 200; ++day)
        Create(DayNumberToPackedDate(PackedDateToDayNumber(kDay1) + day * 3), 0);
    for (int32_t i = 0; i < 3000; ++i)
        Create(kDay2, 0);
    EXPECT_EQ(base.BucketCount(), 201);
    ExpectChainConsistent(base);
    Card* first = nullptr;
    Card* end = nullptr;
    EXPECT_EQ(base.FindCardsInDateRange(CardKey{kDay2, 0}, CardKey{kDay2, kOpenEndNumber}, first, end), 3000);
    // Numbers 1000 to 1999 inclusive are 1000 cards, and the end is card 2000.
    EXPECT_EQ(base.FindCardsInDateRange(CardKey{kDay2, 1000}, CardKey{kDay2, 1999}, first, end), 1000);
    EXPECT_EQ(first->number, 1000);
    EXPECT_EQ(end->number, 2000);
    for (int32_t day = 199; day >= 0; day -= 7) {
        PackedDate date = DayNumberToPackedDate(PackedDateToDayNumber(kDay1) + day * 3);
        // The date and the day after it find the same bucket, since no date is filed one day after
        // another here.
        EXPECT_EQ(base.FindBucketAtOrBefore(date)->date, date);
        EXPECT_EQ(base.FindBucketAtOrBefore(NextPackedDate(date))->date, date);
    }
    // Nothing comes before kDay1, so the answer is the end node's bucket, which ChainEnd refers
    // to.
    EXPECT_EQ(base.FindBucketAtOrBefore(PreviousPackedDate(kDay1)), base.BucketAt(base.ChainEnd()->bucket));
}

TEST_F(CardTest, DeletingTheOnlyLineDeletesCardAndBucket)
{
    Card* kept = CardWithLines(kDay1, 1);
    Card* card = CardWithLines(kDay2, 1);
    CardGroup* group = base.FirstGroup(card);
    // The card's only line in its only group: the group, the card and kDay2's bucket all go.
    base.DeleteLine(card, group, base.FirstLine(group));
    EXPECT_EQ(base.CardCount(), 1);
    EXPECT_EQ(base.BucketCount(), 1);
    EXPECT_EQ(base.GroupCount(), 1);
    EXPECT_EQ(base.LineCount(), 1);
    EXPECT_EQ(base.FirstCard(), kept);
    ExpectChainConsistent(base);
}

TEST_F(CardTest, GroupsAreFoundByKeyMergedAndDropped)
{
    Card* card = Create(kDay1, 0);
    // Groups follow in the order they were added, not by key: 7, 3, 9.
    CardGroup* a = base.FindOrAddGroup(card, 7);
    CardGroup* b = base.FindOrAddGroup(card, 3);
    CardGroup* c = base.FindOrAddGroup(card, 9);
    // An existing key is found again rather than added a second time.
    EXPECT_EQ(base.FindOrAddGroup(card, 3), b);
    EXPECT_EQ(base.FirstGroup(card), a);
    EXPECT_EQ(base.NextGroup(a), b);
    EXPECT_EQ(base.NextGroup(b), c);
    CardLine* a1 = base.CreateLine(a);
    CardLine* c1 = base.CreateLine(c);
    CardLine* c2 = base.CreateLine(c);

    // Only b was empty; the card still has groups, so it is returned.
    EXPECT_EQ(base.DropEmptyGroups(card), card);
    EXPECT_EQ(base.GroupCount(), 2);
    // c's lines are appended after a's, and c is gone.
    base.MergeFollowingGroups(a);
    EXPECT_EQ(base.GroupCount(), 1);
    EXPECT_EQ(base.NextGroup(a), nullptr);
    EXPECT_EQ(base.FirstLine(a), a1);
    EXPECT_EQ(base.NextLine(a1), c1);
    EXPECT_EQ(base.NextLine(c1), c2);
    EXPECT_EQ(base.LineAt(a->lastLine), c2);

    // The only group: the card goes with it.
    base.DeleteGroup(card, a);
    EXPECT_EQ(base.CardCount(), 0);
    EXPECT_EQ(base.GroupCount(), 0);
    EXPECT_EQ(base.LineCount(), 0);
    EXPECT_EQ(base.BucketCount(), 0);
}

TEST_F(CardTest, MarkedCardsAndLines)
{
    std::vector<Card*> cards;
    for (int32_t i = 0; i < 6; ++i)
        cards.push_back(CardWithLines(i % 2 ? kDay1 : kDay2, 3));
    // One bit per line record, indexed by the line's pool index.
    BitSet lines(base.CardRecords().linePool.ElementCount());
    lines.SetAll(0);
    // Two lines of card 0 and every line of card 1.
    CardGroup* group0 = base.FirstGroup(cards[0]);
    lines.SetBit(int32_t(group0->firstLine), true);
    lines.SetBit(int32_t(group0->lastLine), true);
    for (CardLine* line = base.FirstLine(base.FirstGroup(cards[1])); line; line = base.NextLine(line))
        lines.SetBit(int32_t(line->index), true);
    // Counts cards, not lines: card 0 and card 1.
    EXPECT_EQ(base.CountCardsWithMarkedLines(lines), 2);
    // Card 0 keeps its middle line, so its first and last lines are now the same line.
    EXPECT_EQ(base.DeleteMarkedLines(cards[0], lines), 2);
    EXPECT_EQ(base.LineAt(group0->firstLine), base.LineAt(group0->lastLine));
    // All of card 1's lines went, so the card went too.
    EXPECT_EQ(base.DeleteMarkedLines(cards[1], lines), 3);
    EXPECT_EQ(base.CardCount(), 5);

    BitSet live;
    // The set is sized to the card pool, with one bit per live record, the chain end included.
    base.MarkLiveCards(live);
    EXPECT_EQ(live.Count(), base.CardRecords().cardPool.ElementCount());
    EXPECT_EQ(live.BitCount(), 6);  // five cards and the chain end
    EXPECT_FALSE(live.GetBit(int32_t(cards[1]->index)));

    BitSet doomed(live.Count());
    doomed.SetAll(0);
    doomed.SetBit(int32_t(cards[2]->index), true);
    doomed.SetBit(int32_t(cards[5]->index), true);
    base.DeleteMarkedCards(doomed);
    EXPECT_EQ(base.CardCount(), 3);
    ExpectChainConsistent(base);
    // Freed records are reused before the pool grows.
    int32_t elements = base.CardRecords().cardPool.ElementCount();
    Create(kDay3, 0);
    EXPECT_EQ(base.CardRecords().cardPool.ElementCount(), elements);
    base.DeleteAllCards();
    EXPECT_EQ(base.CardCount(), 0);
    EXPECT_EQ(base.LineCount(), 0);
    EXPECT_EQ(base.BucketCount(), 0);
}

// (none)
TEST_F(CardTest, BatchDeletionDropsEmptiedGroupsAndStampsEachCard)
{
    Card* first = CardWithLines(kDay1, 3);
    Card* second = CardWithLines(kDay2, 2);
    CardGroup* secondExtra = base.FindOrAddGroup(second, 5);
    ASSERT_NE(base.CreateLine(secondExtra), nullptr);
    Card* third = CardWithLines(kDay3, 2);
    StampedText stamp;
    stamp.timestamp = MakePackedTimestamp(2024, 4, 1, 12, 0);
    // Copies the two letters with their terminator.
    std::memcpy(stamp.code, "AB", 3);

    base.BeginLineDeletion(stamp);
    // In card order: the last two lines of the first card, the whole first group of the second card,
    // every line of the third.
    CardGroup* group = base.FirstGroup(first);
    CardLine* second1 = base.NextLine(base.FirstLine(group));
    base.DeleteLineInBatch(first, group, second1);
    base.DeleteLineInBatch(first, group, base.LineAt(group->lastLine));
    group = base.FirstGroup(second);
    base.DeleteLineInBatch(second, group, base.FirstLine(group));
    base.DeleteLineInBatch(second, group, base.FirstLine(group));
    group = base.FirstGroup(third);
    base.DeleteLineInBatch(third, group, base.FirstLine(group));
    base.DeleteLineInBatch(third, group, base.FirstLine(group));
    // The second card's emptied first group and the emptied third card are removed by this point.
    base.EndLineDeletion();

    EXPECT_EQ(base.CardCount(), 2);
    EXPECT_EQ(base.LineCount(), 2);
    EXPECT_EQ(base.FirstLine(base.FirstGroup(first)), base.LineAt(base.FirstGroup(first)->lastLine));
    EXPECT_EQ(base.FirstGroup(second), secondExtra);
    // Each card that kept lines carries the batch's stamp.
    EXPECT_TRUE(first->Stamp(kStampCreated).Equals(stamp));
    EXPECT_TRUE(second->Stamp(kStampCreated).Equals(stamp));
    ExpectChainConsistent(base);
}

// Cards taken out of the chain a run at a time and freed aside leave the records as deleting each in
// turn does: the chain, every date's first card, count and run end from number 1, and the free lists
// of cards and groups. Runs start on numbers 1, 2 and later, end dates and empty them.
TEST(CardRunTest, CardsFreedAsideAreThoseDeletedInTurn)
{
    // Both bases are built from the same seed, so they get identical cards and record indices;
    // about a quarter of the cards ask for numbers 3 to 22, and the cards have 0 to 2 groups.
    auto build = [](Base& base) {
        SyntheticRandom random(77);
        for (int32_t day = 0; day < 12; ++day) {
            const PackedDate date = DayNumberToPackedDate(PackedDateToDayNumber(kDay1) + day);
            for (int32_t k = 0; k < 9; ++k) {
                CardKey key{date, random.Below(4) == 0 ? 3 + random.Below(20) : 0};
                Card* card = base.CreateCard(key);
                ASSERT_NE(card, nullptr);
                SetHeapTextFromBytes(card->title, "title", k % 3 == 0 ? 5 : 0);
                for (int32_t g = 0; g < k % 3; ++g)
                    ASSERT_NE(base.FindOrAddGroup(card, g), nullptr);
            }
        }
    };
    Base aside{FilePath(), 1};
    Base inTurn{FilePath(), 1};
    build(aside);
    build(inTurn);
    // Runs of cards that follow one another on one date, in chain order, some dates whole.
    std::vector<std::vector<uint32_t>> runs;
    SyntheticRandom random(5);
    // Each run is up to 0 to 3 cards of one date, or up to 100 for a third of runs, which takes
    // the rest of the date; runs of length 0 are skipped, and random cards are passed over between
    // runs.
    for (Card* card = aside.FirstCard(); card != aside.ChainEnd();) {
        std::vector<uint32_t> run;
        const uint32_t bucket = card->bucket;
        const int32_t length = random.Below(3) == 0 ? 100 : random.Below(4);
        for (; card != aside.ChainEnd() && card->bucket == bucket && int32_t(run.size()) < length;
             card = aside.NextCard(card))
            run.push_back(card->index);
        if (!run.empty())
            runs.push_back(run);
        while (card != aside.ChainEnd() && random.Below(2) == 0)
            card = aside.NextCard(card);
    }
    ASSERT_GT(runs.size(), size_t(10));
    // The current free heads start the lists that the freed records are chained onto.
    uint32_t lastGroup = aside.CardRecords().groupPool.FreeHead();
    uint32_t lastCard = aside.CardRecords().cardPool.FreeHead();
    int32_t groups = 0;
    int32_t cards = 0;
    for (const std::vector<uint32_t>& run : runs)
        aside.RemoveCardsFromChain(aside.CardAt(run.front()), aside.CardAt(run.back()), int32_t(run.size()));
    MemFreeRun texts;
    for (const std::vector<uint32_t>& run : runs) {
        for (uint32_t index : run) {
            for (const CardGroup* group = aside.FirstGroup(aside.CardAt(index)); group; group = aside.NextGroup(group))
                ++groups;
            // Returns the new last group and links the card after lastCard, so the freed records
            // form lists ready to join the free lists.
            lastGroup = aside.FreeCardAside(aside.CardAt(index), lastGroup, lastCard, texts);
            lastCard = index;
            ++cards;
            // The same index names the same card in both bases.
            inTurn.DeleteCard(inTurn.CardAt(index));
        }
    }
    // The texts gathered while freeing are released here.
    texts.Flush();
    aside.TakeCardsFreedAside(lastGroup, groups, lastCard, cards);
    ExpectChainConsistent(aside);
    EXPECT_EQ(ChainKeys(aside), ChainKeys(inTurn));
    auto records = [](const Base& base) {
        const CardModel& model = base.CardRecords();
        std::vector<uint32_t> state;
        for (const RecordPool* pool : {&model.cardPool, &model.groupPool, &model.bucketPool}) {
            state.insert(state.end(), {uint32_t(pool->LiveCount()), uint32_t(pool->FreeCount())});
            // Free lists are compared in order; the 10000 cap keeps a list that loops from hanging
            // the test.
            for (uint32_t at = pool->FreeHead(); at != kNoRecord && state.size() < 10000;
                 at = pool->Get<PoolRecordHeader>(at)->next)
                state.push_back(at);
        }
        const DateBucket* end = model.EndNode();
        // Each bucket's index, count, first card and run end must match.
        for (const DateBucket* b = model.BucketAt(end->next); b != end; b = model.BucketAt(b->next))
            state.insert(state.end(), {b->index, uint32_t(b->count), b->first, b->runEnd});
        return state;
    };
    EXPECT_EQ(records(aside), records(inTurn));
}

TEST_F(CardTest, ChangeStamps)
{
    auto stampOf = [](int32_t minute, const char* code) {
        StampedText stamp;
        stamp.timestamp = MakePackedTimestamp(2024, 4, 1, 10, minute);
        std::strncpy(stamp.code, code, 3);
        return stamp;
    };
    Card* card = Create(kDay1, 0);
    StampedText created = stampOf(1, "AB");
    StampedText later = stampOf(2, "CD");
    // The notes stamp is set first so the test can show later stamps leave it alone.
    ASSERT_TRUE(card->SetStamp(kStampNotes, stampOf(3, "N")));
    ASSERT_TRUE(card->SetSignatureStamp(stampOf(4, "E"), kCommandSignE));
    ASSERT_TRUE(card->SetSignatureStamp(stampOf(5, "P"), kCommandSignP));
    // Stamping a signature with a command other than E or P still succeeds.
    ASSERT_TRUE(card->SetSignatureStamp(stampOf(6, "X"), 2533));
    EXPECT_TRUE(card->Stamp(kStampSignatureE).Equals(stampOf(4, "E")));
    EXPECT_TRUE(card->Stamp(kStampSignatureP).Equals(stampOf(5, "P")));

    EXPECT_EQ(card->SetChangeStamp(created), 1);  // empty slot 0 takes it
    // A change stamp clears both signature stamps.
    EXPECT_TRUE(card->Stamp(kStampSignatureE).IsEmpty());
    EXPECT_TRUE(card->Stamp(kStampSignatureP).IsEmpty());
    // Slot 0 is taken by a different stamp, so this one goes to the modified slot, with result 0.
    EXPECT_EQ(card->SetChangeStamp(later), 0);
    EXPECT_TRUE(card->Stamp(kStampModified).Equals(later));
    EXPECT_EQ(card->SetChangeStamp(created), 1);  // equal to slot 0: the change stamp goes
    EXPECT_TRUE(card->Stamp(kStampModified).IsEmpty());
    EXPECT_TRUE(card->Stamp(kStampNotes).Equals(stampOf(3, "N")));
}

TEST_F(CardTest, CardTextMemoryCountsTitlesNotesAndLineTexts)
{
    Card* card = CardWithLines(kDay1, 2);
    EXPECT_EQ(base.CardTextMemory(), 0);
    SetHeapText(card->title, "Invoice 1");
    EXPECT_TRUE(card->SetNotes(NewHeapText("Paid")));
    base.SetLineText(base.FirstLine(base.FirstGroup(card)), "Rent");
    // The expected total is the allocator footprint of each of the three text blocks.
    int64_t expected = MemBlockFootprint(card->title) + MemBlockFootprint(card->Notes()) +
                       MemBlockFootprint(base.LineText(base.FirstLine(base.FirstGroup(card))));
    EXPECT_EQ(base.CardTextMemory(), expected);
    base.DeleteCard(card);
    // The change queued by the deletion is applied here.
    base.FlushCardChanges();
    EXPECT_EQ(base.CardTextMemory(), 0) << "change 28 resets the cached total";
}

TEST_F(CardTest, MemoryReportsUseTheDocumentedRecordSizes)
{
    SyntheticBaseOptions options;
    options.cards = 100;
    options.linesPerCard = 3;
    options.componentsPerDimension = 10;
    options.dimensionsUsed = 4;
    options.valuesPerLine = 2;
    ASSERT_TRUE(BuildSyntheticBase(base, options));
    const CardModel& model = base.CardRecords();
    // Line: 12 + 8 x 2 values + 4 slots x 2 bytes = 36.
    EXPECT_EQ(model.linePool.DocumentedSize(), 36);
    // Buckets are counted from the bucket count, while the other records are counted from their
    // pools' element counts, at 72, 20 and 36 bytes.
    int64_t expected = int64_t(base.BucketCount()) * 24 + int64_t(model.cardPool.ElementCount()) * 72 +
                       int64_t(model.groupPool.ElementCount()) * 20 + int64_t(model.linePool.ElementCount()) * 36;
    EXPECT_EQ(model.RecordBytes(), expected);
    // A freshly built base has no free records.
    EXPECT_EQ(model.FreeRecordBytes(), 0);
    base.DeleteCard(base.FirstCard());
    // The first card had one group and three lines: 72 + 20 + 108 = 200 bytes.
    EXPECT_EQ(model.FreeRecordBytes(), 72 + 20 + 3 * 36);
}

}  // namespace
}  // namespace vek
