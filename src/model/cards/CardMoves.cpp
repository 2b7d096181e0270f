// CardMoves: many cards given new dates at once, numbered as one move after the other would number them.
#include "model/cards/CardMoves.h"

#include <algorithm>
#include <map>
#include <new>
#include <utility>

#include "foundation/memory/BitSet.h"
#include "model/cards/Card.h"
#include "platform/WorkerThreads.h"

namespace vek {

namespace {

// Cards a task reads or writes: enough that a task outweighs handing it out.
constexpr size_t kMoveCardsPerTask = 16384;

// A date's numbers are marked in a bit table from 1 to its highest number plus the cards reaching it.
// A date whose numbers lie much further apart than it has cards is left to the moves one by one.
constexpr uint64_t kMoveNumberSpread = 8;
constexpr uint64_t kMoveNumberSlack = uint64_t(1) << 16;

// Works out one date: the numbers its arriving cards take, and its cards afterwards in number order.
// False when the date must be left to the moves one by one.
bool PlanDateMoves(const CardModel& model, const CardMovePlan& plan, CardMovePlan::DatePlan& date)
{
    std::vector<std::pair<int32_t, uint32_t>> present;  // number, card: by number, as the chain has them
    if (const DateBucket* bucket = model.BucketAt(date.bucket)) {
        present.reserve(size_t(std::max(bucket->count, 0)));
        const Card* card = model.CardAt(bucket->first);
        for (int32_t k = 0; k < bucket->count && card; ++k, card = model.CardAt(card->next))
            present.emplace_back(card->number, card->index);
    }
    uint64_t arriving = 0;
    for (const CardMovePlan::Stretch& stretch : date.stretches) {
        if (stretch.arriving)
            arriving += stretch.end - stretch.first;
    }
    const uint64_t highest = (present.empty() ? 0 : uint64_t(present.back().first)) + arriving;
    if (highest > uint64_t(kMaxCardNumber) ||
        highest > kMoveNumberSpread * (present.size() + arriving) + kMoveNumberSlack)
        return false;
    BitSet numbers(int32_t(highest + 1));
    if (numbers.Count() != int32_t(highest + 1))
        return false;  // no memory for the table: the date is left to the moves one by one
    numbers.SetAll(0);
    for (const auto& [number, card] : present)
        numbers.SetBit(number, true);
    // The lowest number that may be free: a leaving card frees its own, an arriving one takes the
    // lowest free, so the search only ever restarts below where it stood.
    uint64_t lowest = 1;
    std::vector<int32_t> left;  // numbers that cards left, rising (the list is in chain order)
    std::vector<std::pair<int32_t, uint32_t>> arrived;
    arrived.reserve(size_t(arriving));
    for (const CardMovePlan::Stretch& stretch : date.stretches) {
        for (size_t i = stretch.first; i < stretch.end; ++i) {
            if (!stretch.arriving) {
                const int32_t number = plan.oldKeys[i].number;
                numbers.SetBit(number, false);
                lowest = std::min(lowest, uint64_t(number));
                left.push_back(number);
                continue;
            }
            while (numbers.GetBit(int32_t(lowest)))
                ++lowest;
            numbers.SetBit(int32_t(lowest), true);
            arrived.emplace_back(int32_t(lowest), plan.cards[i]);
        }
    }
    std::sort(arrived.begin(), arrived.end());
    // The cards that stay, merged with those that arrived, by number.
    date.cards.reserve(present.size() - left.size() + arrived.size());
    date.numbers.reserve(date.cards.capacity());
    size_t gone = 0;
    size_t next = 0;
    auto takeArrivedBelow = [&](int64_t bound) {
        for (; next < arrived.size() && arrived[next].first < bound; ++next) {
            date.numbers.push_back(arrived[next].first);
            date.cards.push_back(arrived[next].second);
        }
    };
    for (const auto& [number, card] : present) {
        if (gone < left.size() && left[gone] == number) {
            ++gone;
            continue;
        }
        takeArrivedBelow(number);
        date.numbers.push_back(number);
        date.cards.push_back(card);
    }
    takeArrivedBelow(INT64_MAX);
    return gone == left.size();
}

}  // namespace

bool CardModel::PlanCardMoves(std::span<const uint32_t> cards, LargeTable<PackedDate> dates, CardMovePlan& plan) const
{
    plan = CardMovePlan();
    const size_t n = cards.size();
    if (n != dates.size())
        return false;
    plan.cards = AllocateLargeArray<uint32_t>(n);
    plan.oldKeys = AllocateLargeArray<CardKey>(n);
    if (n > 0 && (!plan.cards || !plan.oldKeys))
        throw std::bad_alloc();
    plan.count = n;
    plan.newDates = std::move(dates);
    const int32_t tasks = int32_t((n + kMoveCardsPerTask - 1) / kMoveCardsPerTask);
    std::vector<uint8_t> filed(size_t(tasks), 1);
    // The list must be in chain order, each card once: keys strictly rising.
    RunTasks(tasks, [&](int32_t task) {
        const size_t first = size_t(task) * kMoveCardsPerTask;
        const size_t end = std::min(n, first + kMoveCardsPerTask);
        for (size_t i = first; i < end; ++i) {
            plan.cards[i] = cards[i];
            const Card* card = CardAt(cards[i]);
            const DateBucket* bucket = card && card->index != chainEnd ? BucketAt(card->bucket) : nullptr;
            if (!bucket || bucket->index == bucketEnd) {
                filed[size_t(task)] = 0;
                return;
            }
            plan.oldKeys[i] = CardKey{bucket->date, card->number};
            if (i > first && !CardKeyLess(plan.oldKeys[i - 1], plan.oldKeys[i])) {
                filed[size_t(task)] = 0;
                return;
            }
        }
    });
    if (std::find(filed.begin(), filed.end(), 0) != filed.end())
        return false;
    for (size_t first = kMoveCardsPerTask; first < n; first += kMoveCardsPerTask) {
        if (!CardKeyLess(plan.oldKeys[first - 1], plan.oldKeys[first]))
            return false;
    }

    // The stretches of cards that leave one date for another, filed under both dates.
    std::map<PackedDate, size_t> dateAt;
    auto datePlan = [&](PackedDate date) -> CardMovePlan::DatePlan& {
        auto [at, made] = dateAt.try_emplace(date, plan.dates.size());
        if (made) {
            plan.dates.emplace_back();
            plan.dates.back().date = date;
        }
        return plan.dates[at->second];
    };
    for (size_t i = 0; i < n;) {
        const CardKey from = plan.oldKeys[i];
        const PackedDate to = plan.newDates[i];
        size_t end = i + 1;
        while (end < n && plan.oldKeys[end].date == from.date && plan.newDates[end] == to)
            ++end;
        if (to != from.date) {
            if (to == 0 || to >= kEndDate)
                return false;
            datePlan(from.date).stretches.push_back(CardMovePlan::Stretch{i, end, false});
            datePlan(to).stretches.push_back(CardMovePlan::Stretch{i, end, true});
            plan.moved += end - i;
        }
        i = end;
    }
    std::sort(plan.dates.begin(), plan.dates.end(),
              [](const CardMovePlan::DatePlan& a, const CardMovePlan::DatePlan& b) { return a.date < b.date; });
    for (CardMovePlan::DatePlan& date : plan.dates) {
        const DateBucket* bucket = FindBucketAtOrBefore(date.date);
        date.bucket = bucket->index != bucketEnd && bucket->date == date.date ? bucket->index : kNoRecord;
    }
    std::vector<uint8_t> planned(plan.dates.size(), 1);
    RunTasks(int32_t(plan.dates.size()), [&](int32_t d) {
        planned[size_t(d)] = PlanDateMoves(*this, plan, plan.dates[size_t(d)]) ? 1 : 0;
    });
    return std::find(planned.begin(), planned.end(), 0) == planned.end();
}

bool CardModel::ApplyCardMoves(CardMovePlan& plan)
{
    // The last card of every bucket the moves leave alone, from the chain as it is.
    std::vector<uint32_t> lastCard(size_t(bucketPool.ElementCount()), kNoRecord);
    for (const DateBucket* bucket = BucketAt(EndNode()->next); bucket != EndNode(); bucket = BucketAt(bucket->next))
        lastCard[bucket->index] = CardAt(BucketAt(bucket->next)->first)->prev;
    // The buckets of the dates the moves reach first; a failure takes back those made so far.
    std::vector<uint32_t> made;
    for (CardMovePlan::DatePlan& date : plan.dates) {
        if (date.bucket != kNoRecord || date.cards.empty())
            continue;
        DateBucket* bucket = FindOrCreateBucket(date.date);
        if (!bucket) {
            for (uint32_t index : made)
                DeleteBucket(BucketAt(index));
            return false;
        }
        made.push_back(bucket->index);
        date.bucket = bucket->index;
    }
    if (lastCard.size() < size_t(bucketPool.ElementCount()))
        lastCard.resize(size_t(bucketPool.ElementCount()), kNoRecord);
    // Each date's cards linked among themselves and filed in its bucket; the dates hold different
    // cards and buckets, so they are linked side by side.
    RunTasks(int32_t(plan.dates.size()), [&](int32_t d) {
        const CardMovePlan::DatePlan& date = plan.dates[size_t(d)];
        DateBucket* bucket = BucketAt(date.bucket);
        if (!bucket)
            return;
        const size_t count = date.cards.size();
        bucket->count = int32_t(count);
        bucket->first = count > 0 ? date.cards.front() : kNoRecord;
        bucket->runEnd = kNoRecord;
        for (size_t k = 0; k < count; ++k) {
            Card* card = CardAt(date.cards[k]);
            card->bucket = bucket->index;
            card->number = date.numbers[k];
            card->prev = k > 0 ? date.cards[k - 1] : kNoRecord;
            card->next = k + 1 < count ? date.cards[k + 1] : kNoRecord;
            if (date.numbers[k] == int32_t(k) + 1)
                bucket->runEnd = card->index;
        }
    });
    for (const CardMovePlan::DatePlan& date : plan.dates) {
        if (!date.cards.empty())
            lastCard[date.bucket] = date.cards.back();
    }
    // The dates joined in order into the chain; a date left without cards goes.
    Card* previous = CardAt(chainEnd);
    for (DateBucket* bucket = BucketAt(EndNode()->next); bucket != EndNode();) {
        DateBucket* following = BucketAt(bucket->next);
        if (bucket->count == 0) {
            DeleteBucket(bucket);
        } else {
            Card* first = CardAt(bucket->first);
            previous->next = first->index;
            first->prev = previous->index;
            previous = CardAt(lastCard[bucket->index]);
        }
        bucket = following;
    }
    previous->next = chainEnd;
    CardAt(chainEnd)->prev = previous->index;
    return true;
}

}  // namespace vek
