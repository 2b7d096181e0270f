// Cards, groups and lines of a base: creating, finding and deleting them. The chain and bucket
// algorithms are in DateBucket.cpp, the line layout in BaseLines.cpp.
#include "model/base/Base.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/messages/Assert.h"
#include "foundation/memory/BitSet.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/PendingError.h"
#include "platform/WorkerThreads.h"

namespace vek {

// --- Pools -------------------------------------------------------------------------------------------

Card* Base::AllocCard()
{
    // The pool hands back null when it cannot grow. A new card starts outside the chain (no
    // bucket, no predecessor) and has no groups. Its other fields are left as the pool gives them.
    auto* card = static_cast<Card*>(cards.cardPool.Alloc());
    if (card) {
        card->prev = kNoRecord;
        card->bucket = kNoRecord;
        card->firstGroup = kNoRecord;
    }
    return card;
}

void Base::FreeCard(Card* card)
{
    // A freed record holds no texts, so that releasing the pool never meets a stale one, and its
    // source goes with it, so that a card that reuses the index starts without one.
    cards.FreeCardTexts(card);
    // Clearing the source bit before Free keeps the card's index valid while it is still in use.
    cards.sources.Clear(card->index);
    cards.cardPool.Free(card->index);
}

CardGroup* Base::AllocGroup()
{
    // Only the line ends are reset. A group with kNoRecord at both ends is empty, which is what
    // DropEmptyGroups tests for.
    auto* group = static_cast<CardGroup*>(cards.groupPool.Alloc());
    if (group) {
        group->firstLine = kNoRecord;
        group->lastLine = kNoRecord;
    }
    return group;
}

void Base::FreeGroup(CardGroup* group)
{
    cards.groupPool.Free(group->index);
}

CardLine* Base::AllocLine()
{
    // The record comes back without any field set. The caller links it and fills it in.
    return static_cast<CardLine*>(cards.linePool.Alloc());
}

CardLine* Base::AllocLines(int32_t wanted, int32_t& got)
{
    // `got` receives the number of line records actually handed out, which the caller must use in
    // place of `wanted`.
    return static_cast<CardLine*>(cards.linePool.AllocRun(wanted, got));
}

void* Base::ReserveLines(int32_t wanted, int32_t& got)
{
    return cards.linePool.ReserveRun(wanted, got);
}

void Base::FreeLine(CardLine* line)
{
    // The text is released before the index returns to the pool, so a line that reuses the index
    // starts without one.
    FreeLineText(line);
    // When a line index map exists, each freed line's bit is set in it. If the index lies past the
    // map's end, the map first grows to the pool's element count, with the new bits false.
    if (BitSet* map = LineIndexMap()) {
        int32_t index = int32_t(line->index);
        if (index >= map->Count())
            (void)map->ResizeFill(cards.linePool.ElementCount(), false);
        map->SetBit(index, true);
    }
    cards.linePool.Free(line->index);
}

// --- Cards -------------------------------------------------------------------------------------------

Card* Base::CreateCard(CardKey& key)
{
    // Date 0 and the end node's date would put the card where no lookup finds it.
    if (key.date == 0 || key.date >= kEndDate)
        return nullptr;
    // The card is taken from the pool before its bucket exists, so a failed allocation leaves the
    // date index untouched.
    Card* card = AllocCard();
    if (!card)
        return nullptr;
    DateBucket* bucket = cards.FindOrCreateBucket(key.date);
    if (!bucket || !cards.InsertCard(bucket, card, key.number)) {
        // A bucket that holds no cards here was made by this call. It is removed again so that no
        // empty bucket stays behind, and the card record goes back to the pool.
        if (bucket && bucket->count == 0)
            cards.DeleteBucket(bucket);
        FreeCard(card);
        return nullptr;
    }
    // The caller's key gets the number the card was filed under, read back from the card after
    // InsertCard.
    key.number = card->number;
    cards.cardsChanged = true;
    return card;
}

void Base::DeleteCard(Card* card)
{
    // Nothing happens for null, for the chain's end node, or for a record that is not filed in any
    // bucket.
    if (!card || card->index == cards.chainEnd || card->bucket == kNoRecord)
        return;
    // The batch position is dropped with its card, so that FinishBatchCard never reaches a freed
    // record.
    if (cards.batchCard == card->index) {
        cards.batchCard = kNoRecord;
        cards.batchGroup = kNoRecord;
        cards.batchPredecessor = kNoRecord;
    }
    cards.FreeCardTexts(card);
    // Each next group and next line is read before its record is freed, because a freed record
    // belongs to the pool again.
    for (CardGroup* group = FirstGroup(card); group;) {
        CardGroup* nextGroup = NextGroup(group);
        for (CardLine* line = FirstLine(group); line;) {
            CardLine* nextLine = NextLine(line);
            FreeLine(line);
            line = nextLine;
        }
        FreeGroup(group);
        group = nextGroup;
    }
    // The card is emptied of groups and taken out of the chain and its bucket before it goes back
    // to the pool.
    card->firstGroup = kNoRecord;
    cards.RemoveCard(card);
    FreeCard(card);
    cards.cardsChanged = true;
}

bool Base::ChangeCardKey(Card* card, CardKey& key, CardLinkRenaming links)
{
    // Keys that CreateCard would refuse are refused here too, before the card is touched.
    if (!card || card->index == cards.chainEnd || key.date == 0 || key.date >= kEndDate)
        return false;
    CardKey old;
    // The old key is read while the card still points at its bucket. RemoveCard can delete that
    // bucket when the card was alone in it.
    GetCardKey(card, old);
    cards.RemoveCard(card);
    DateBucket* bucket = cards.FindOrCreateBucket(key.date);
    if (!bucket || !cards.InsertCard(bucket, card, key.number)) {
        if (bucket && bucket->count == 0)
            cards.DeleteBucket(bucket);
        // The old place: its bucket record was just freed if the card was alone there, so it can be
        // made again without new memory, and the card's number is free in it.
        DateBucket* oldBucket = cards.FindOrCreateBucket(old.date);
        bool filedBack = oldBucket != nullptr && cards.InsertCard(oldBucket, card, old.number);
        // Filing back under the old key is expected to succeed. When it does not, the card stays
        // out of the chain and the call still returns false.
        VEK_ASSERT(filedBack);
        return false;
    }
    key.number = card->number;
    // Links are renamed only after a successful move, and only when the caller asks for it.
    if (links == CardLinkRenaming::Rename)
        RenameCardLinks(old, key);
    return true;
}

void Base::GetCardKey(const Card* card, CardKey& key) const
{
    const DateBucket* bucket = BucketAt(card->bucket);
    // A card with no bucket reads as date 0, a date that CreateCard never files.
    key.date = bucket ? bucket->date : 0;
    key.number = card->number;
}

Card* Base::FindCardAtOrAfter(const CardKey& key) const
{
    return cards.FindCardAtOrAfter(key);
}

Card* Base::FindCardAtOrBefore(const CardKey& key) const
{
    // The at-or-after search returns the chain end when no card follows. An exact match is
    // returned as found. Otherwise the card before is returned: with cards (5,1) and (5,3), key
    // (5,2) finds (5,3), which is not exact, so (5,1) is returned.
    Card* card = cards.FindCardAtOrAfter(key);
    if (card->index != cards.chainEnd && card->number == key.number && CardDate(card) == key.date)
        return card;
    return PreviousCard(card);
}

int32_t Base::FindCardsInDateRange(const CardKey& from, const CardKey& to, Card*& first, Card*& end) const
{
    return cards.FindCardsInDateRange(from, to, first, end);
}

DateBucket* Base::FindBucketAtOrBefore(PackedDate date) const
{
    return cards.FindBucketAtOrBefore(date);
}

void Base::DeleteAllCards()
{
    // The next card is taken before the delete, and the walk stops at the end node, which
    // DeleteCard would refuse anyway.
    for (Card* card = FirstCard(); card->index != cards.chainEnd;) {
        Card* next = NextCard(card);
        DeleteCard(card);
        card = next;
    }
}

void Base::DeleteMarkedCards(const BitSet& set)
{
    for (Card* card = FirstCard(); card->index != cards.chainEnd;) {
        Card* next = NextCard(card);
        // The set holds one bit per card record index.
        if (set.GetBit(int32_t(card->index)))
            DeleteCard(card);
        card = next;
    }
}

void Base::MarkLiveCards(BitSet& set) const
{
    // On a failed resize or a pending error, the set is left as it was.
    if (!set.Resize(cards.cardPool.ElementCount()) || IsErrorPending())
        return;
    // Every record starts as live. The walk then clears the records on the pool's free list, which
    // are chained through their `next` field.
    set.SetAll(1);
    for (uint32_t free = cards.cardPool.FreeHead(); free != kNoRecord; free = CardAt(free)->next)
        set.SetBit(int32_t(free), false);
}

void Base::ListCardsInChainOrder(std::vector<uint32_t>& order) const
{
    order.clear();
    const RecordPool& pool = cards.cardPool;
    const int32_t cardCount = CardCount();
    order.reserve(size_t(std::max(cardCount, 0)));
    // The fast path needs a pool without free records. Records that are neither the end node nor
    // filed are still skipped below.
    if (pool.FreeCount() == 0 && cardCount > 0) {
        // The chain is ascending by (date, number), a date's cards consecutive and counted by their
        // bucket: each bucket gets its stretch of the order, its cards go there in pool order and are
        // then put in number order. Whether a bucket's cards came in number order is seen as they
        // are placed: checked afterwards, every card was a cache miss once more.
        const size_t buckets = size_t(cards.bucketPool.ElementCount());
        // The next slot in `order` for each bucket, indexed by bucket record. Walking the buckets
        // in chain order gives each one the place where its stretch starts.
        std::vector<uint32_t> next(buckets, kNoRecord);
        std::vector<int32_t> lastNumber(buckets, INT32_MIN);  // INT32_MAX: placed out of number order
        uint32_t placed = 0;
        const DateBucket* end = cards.EndNode();
        for (const DateBucket* bucket = BucketAt(end->next); bucket != end; bucket = BucketAt(bucket->next)) {
            next[bucket->index] = placed;
            placed += uint32_t(bucket->count);
        }
        // When the bucket counts do not add up to the card count, the fast path is dropped and the
        // chain is walked.
        if (placed == uint32_t(cardCount)) {
            order.resize(placed);
            bool filed = true;
            for (int32_t i = 0; i < pool.ElementCount() && filed; ++i) {
                const Card* card = pool.Get<Card>(uint32_t(i));
                if (card->index == cards.chainEnd || card->bucket == kNoRecord)
                    continue;
                uint32_t& at = next[card->bucket];
                // A bucket holding more cards than its count says would overrun its stretch. This
                // ends the pass and falls back to the chain walk.
                filed = at < placed;
                if (filed)
                    order[at++] = card->index;
                int32_t& last = lastNumber[card->bucket];
                // The last number rises while the cards come in number order. Once a card is lower
                // than the one before, the bucket is marked and stays marked: numbers 1, 4, 2 give
                // 1, 4, then INT32_MAX.
                last = card->number >= last && last != INT32_MAX ? card->number : INT32_MAX;
            }
            if (filed) {
                uint32_t from = 0;
                for (const DateBucket* bucket = BucketAt(end->next); bucket != end; bucket = BucketAt(bucket->next)) {
                    auto first = order.begin() + from;
                    auto last = first + bucket->count;
                    auto byNumber = [this](uint32_t a, uint32_t b) { return CardAt(a)->number < CardAt(b)->number; };
                    // Only the buckets marked out of order are sorted. The others are already in
                    // chain order.
                    if (lastNumber[bucket->index] == INT32_MAX)
                        std::sort(first, last, byNumber);
                    from += uint32_t(bucket->count);
                }
                return;
            }
            // A partial order is thrown away before the chain walk fills it again.
            order.clear();
        }
    }
    // The chain walk, used whenever the fast path cannot be used.
    for (Card* card = FirstCard(); card->index != cards.chainEnd; card = NextCard(card))
        order.push_back(card->index);
}

namespace {

// A stretch of the chain: from its first card on, `count` cards (or up to `stop`), at `place`.
struct ChainSpan {
    // The span's first card in the chain.
    Card* first;
    // The span's position in the walk from `first`, counting `first` as position 0.
    size_t place;
    // The number of cards in the span's date.
    size_t count;
};

}  // namespace

size_t Base::MarkEveryNthCard(Card* first, Card* stop, size_t every, std::vector<Card*>& marks) const
{
    // The result counts the cards walked from `first` up to `stop`. `marks` gets the cards at
    // positions 0, every, 2·every and so on: with every = 3 and 7 cards, that is positions 0, 3
    // and 6, and the result is 7. An `every` of 0 counts as 1.
    marks.clear();
    every = std::max<size_t>(every, 1);
    const Card* const end = ChainEnd();
    if (first == nullptr)
        return 0;
    if (stop == nullptr)
        stop = ChainEnd();
    // From `first` on, in turn, up to `stop`, the chain end or `until`: the cards walked, the marks
    // into `into`, and the card it stopped at.
    auto walk = [&](const Card* until, std::vector<Card*>& into, Card*& reached) {
        size_t place = 0;
        Card* card = first;
        for (; card != stop && card != end && card != until; card = NextCard(card), ++place) {
            if (place % every == 0)
                into.push_back(card);
        }
        reached = card;
        return place;
    };
    auto inTurn = [&] {
        marks.clear();
        Card* reached = nullptr;
        return walk(end, marks, reached);
    };
    // With one worker, or with nothing to walk, the cards are walked in turn.
    if (WorkerThreadCount() <= 1 || first == stop || first == end)
        return inTurn();

    // The rest of the first card's date in turn (all of it, when `stop` lies in it), then every
    // following date as a span, the date of `stop` last (its walk ends at `stop`).
    std::vector<ChainSpan> spans;
    const DateBucket* const endNode = cards.EndNode();
    const DateBucket* bucket = BucketAt(first->bucket);
    // The first card of the next date that has cards (an empty bucket's first card is no card).
    const DateBucket* following = BucketAt(bucket->next);
    while (following != endNode && following->count <= 0)
        following = BucketAt(following->next);
    // With no later date that has cards, the head walk runs to the chain end.
    const Card* nextDate = following == endNode ? end : CardAt(following->first);
    std::vector<Card*> headMarks;
    Card* card = nullptr;
    // The head walk covers what is left of the first card's date. Its marks already sit at their
    // final positions, because positions start at `first`.
    const size_t head = walk(nextDate, headMarks, card);
    if (card == stop || card == end) {
        marks = std::move(headMarks);
        return head;
    }
    size_t place = head;
    bool reachesStop = false;
    // Each later date that has cards becomes one span. The loop ends after the span of `stop`'s
    // date, because `reachesStop` is checked before the next round.
    for (bucket = BucketAt(bucket->next); bucket != endNode && !reachesStop; bucket = BucketAt(bucket->next)) {
        if (bucket->count <= 0)
            continue;
        reachesStop = stop != end && stop->bucket == bucket->index;
        spans.push_back(ChainSpan{CardAt(bucket->first), place, size_t(bucket->count)});
        place += size_t(bucket->count);
    }
    if (stop != end && !reachesStop)
        return inTurn();  // `stop` lies in no date after the first card's

    // Slots are made for every position up to the end of the last span. The count is trimmed once
    // the real total is known, and slots left null show a walk that did not fill them.
    marks.assign((place + every - 1) / every, nullptr);
    std::copy(headMarks.begin(), headMarks.end(), marks.begin());
    std::atomic<bool> broken{false};
    // The total stays at the end of the last span unless the span of `stop` reports where `stop`
    // was met.
    std::atomic<size_t> total{place};
    // There are at most four tasks per worker and never more tasks than spans.
    const size_t tasks = std::min(spans.size(), size_t(WorkerThreadCount()) * 4);
    RunTasks(int32_t(tasks), [&](int32_t task) {
        // The spans that begin in the task's share of the places.
        auto begins = [&](size_t t) {
            // The spans are in rising order of position, so lower_bound splits them by share of
            // positions. With 100 positions and 4 tasks, task 1 takes the spans that begin at
            // positions 25 to 49, and each span falls to exactly one task.
            return std::lower_bound(spans.begin(), spans.end(), place * t / tasks,
                                    [](const ChainSpan& span, size_t at) { return span.place < at; });
        };
        const auto last = begins(size_t(task) + 1);
        for (auto span = begins(size_t(task)); span != last; ++span) {
            const bool toStop = reachesStop && span + 1 == spans.end();
            size_t at = span->place;
            Card* walked = span->first;
            size_t n = 0;
            // The walk stops early only at the chain end or at `stop`.
            for (; n < span->count && walked != end && walked != stop; ++n, ++at, walked = NextCard(walked)) {
                if (at % every == 0)
                    marks[at / every] = walked;
            }
            // The walk must end where the next date begins, at `stop` in its date, or at the chain
            // end after the last date.
            const Card* expected = span + 1 != spans.end() ? (span + 1)->first : (toStop ? stop : end);
            // When a date's cards do not end where the next span begins, or the walk stops short
            // outside `stop`'s span, the bucket counts disagree with the chain. The whole parallel
            // result is then given up.
            if (walked != expected || (n < span->count && !toStop)) {
                broken.store(true, std::memory_order_relaxed);
                return;
            }
            if (toStop)
                total.store(at, std::memory_order_relaxed);
        }
    });
    const size_t count = total.load(std::memory_order_relaxed);
    marks.resize((count + every - 1) / every);
    // A broken span or an unfilled slot makes the whole count run again in turn.
    if (broken.load(std::memory_order_relaxed) || std::find(marks.begin(), marks.end(), nullptr) != marks.end())
        return inTurn();
    return count;
}

int32_t Base::CountCardsWithMarkedLines(const BitSet& set) const
{
    int32_t count = 0;
    for (Card* card = FirstCard(); card->index != cards.chainEnd; card = NextCard(card)) {
        // A card is counted once, and its lines are read only up to the first marked one.
        bool marked = false;
        for (CardGroup* group = FirstGroup(card); group && !marked; group = NextGroup(group)) {
            for (CardLine* line = FirstLine(group); line && !marked; line = NextLine(line))
                marked = set.GetBit(int32_t(line->index));
        }
        if (marked)
            ++count;
    }
    return count;
}

// --- Groups ------------------------------------------------------------------------------------------

CardGroup* Base::FindOrAddGroup(Card* card, int32_t key)
{
    CardGroup* last = nullptr;
    for (CardGroup* group = FirstGroup(card); group; group = NextGroup(group)) {
        // A group with the key already present is returned as it is, so keys stay unique within a
        // card.
        if (group->key == key)
            return group;
        last = group;
    }
    CardGroup* group = AllocGroup();
    if (!group)
        return nullptr;
    group->key = key;
    // The new group goes at the end of the card's list. When allocation fails, the card is left
    // unchanged.
    if (last)
        last->next = group->index;
    else
        card->firstGroup = group->index;
    return group;
}

void Base::DeleteGroup(Card* card, CardGroup* group)
{
    CardGroup* previous = nullptr;
    CardGroup* walk = FirstGroup(card);
    while (walk && walk != group) {
        previous = walk;
        walk = NextGroup(walk);
    }
    // A group that is not one of the card's groups is left alone.
    if (!walk)
        return;
    // A card is never kept without groups, so removing its only group deletes the whole card.
    if (!previous && group->next == kNoRecord) {
        DeleteCard(card);
        return;
    }
    if (previous)
        previous->next = group->next;
    else
        card->firstGroup = group->next;
    // The group's lines are freed here because they are not moved anywhere else.
    for (CardLine* line = FirstLine(group); line;) {
        CardLine* next = NextLine(line);
        FreeLine(line);
        line = next;
    }
    // The batch position in this group becomes stale once the group is freed.
    if (cards.batchGroup == group->index) {
        cards.batchGroup = kNoRecord;
        cards.batchPredecessor = kNoRecord;
    }
    FreeGroup(group);
}

void Base::MergeFollowingGroups(CardGroup* group)
{
    // The lines of each following group are joined after this group's last line, in order. For
    // example, a group with a1, an empty group, and a group with c1, c2 become one group with a1,
    // c1, c2, and the emptied group records are freed.
    for (CardGroup* other = NextGroup(group); other;) {
        CardGroup* next = NextGroup(other);
        if (other->firstLine != kNoRecord) {
            if (group->lastLine != kNoRecord)
                LineAt(group->lastLine)->next = other->firstLine;
            else
                group->firstLine = other->firstLine;
            group->lastLine = other->lastLine;
        }
        if (cards.batchGroup == other->index) {
            cards.batchGroup = kNoRecord;
            cards.batchPredecessor = kNoRecord;
        }
        FreeGroup(other);
        other = next;
    }
    // After the merge, no group follows this one on the card.
    group->next = kNoRecord;
}

Card* Base::DropEmptyGroups(Card* card)
{
    CardGroup* previous = nullptr;
    for (CardGroup* group = FirstGroup(card); group;) {
        CardGroup* next = NextGroup(group);
        if (group->firstLine == kNoRecord) {
            if (previous)
                previous->next = group->next;
            else
                card->firstGroup = group->next;
            if (cards.batchGroup == group->index) {
                cards.batchGroup = kNoRecord;
                cards.batchPredecessor = kNoRecord;
            }
            FreeGroup(group);
        } else {
            previous = group;
        }
        group = next;
    }
    if (card->firstGroup == kNoRecord) {
        DeleteCard(card);
        return nullptr;
    }
    return card;
}

// --- Lines -------------------------------------------------------------------------------------------

CardLine* Base::CreateLine(CardGroup* group)
{
    // A line created this way starts from the base's default values and components.
    return CreateLine(group, cards.defaultValues.data(), cards.defaultComponents.data());
}

namespace {

// The line before `line` in its group, searched from `start` (a line of the group or null); false
// when `line` is not found after `start`.
bool FindLinePredecessor(const Base& base, const CardGroup* group, const CardLine* start, const CardLine* line,
                         CardLine*& predecessor)
{
    // With no start given, a line at the group's head has no predecessor. Otherwise the search
    // starts at the head.
    if (!start) {
        if (group->firstLine == line->index) {
            predecessor = nullptr;
            return true;
        }
        start = base.FirstLine(group);
    }
    // With a start given, only lines after it are searched, so a line at or before the start is
    // not found and the caller must search again from the head.
    for (const CardLine* walk = start; walk; walk = base.NextLine(walk)) {
        if (walk->next == line->index) {
            predecessor = const_cast<CardLine*>(walk);
            return true;
        }
    }
    return false;
}

void UnlinkLine(CardGroup* group, CardLine* predecessor, CardLine* line)
{
    if (predecessor)
        predecessor->next = line->next;
    else
        group->firstLine = line->next;
    // The group's last-line field follows the unlink. When the only line goes, both ends become
    // kNoRecord.
    if (group->lastLine == line->index)
        group->lastLine = predecessor ? predecessor->index : kNoRecord;
    line->next = kNoRecord;
}

}  // namespace

void Base::DeleteLine(Card* card, CardGroup* group, CardLine* line)
{
    CardLine* predecessor = nullptr;
    // A line that is not in the group is left alone.
    if (!FindLinePredecessor(*this, group, nullptr, line, predecessor))
        return;
    if (cards.batchGroup == group->index)
        cards.batchPredecessor = kNoRecord;
    UnlinkLine(group, predecessor, line);
    // The group is emptied before the line is freed. DeleteGroup no longer reaches the unlinked
    // line, and it deletes the card when this was its only group.
    if (group->firstLine == kNoRecord)
        DeleteGroup(card, group);
    FreeLine(line);
}

int32_t Base::DeleteMarkedLines(Card* card, const BitSet& set)
{
    int32_t deleted = 0;
    for (CardGroup* group = FirstGroup(card); group; group = NextGroup(group)) {
        CardLine* predecessor = nullptr;
        for (CardLine* line = FirstLine(group); line;) {
            CardLine* next = NextLine(line);
            if (set.GetBit(int32_t(line->index))) {
                // `predecessor` moves on only past lines that stay, so each unlink joins two lines
                // that are both kept.
                UnlinkLine(group, predecessor, line);
                FreeLine(line);
                ++deleted;
            } else {
                predecessor = line;
            }
            line = next;
        }
        if (cards.batchGroup == group->index)
            cards.batchPredecessor = kNoRecord;
    }
    if (deleted > 0)
        DropEmptyGroups(card);
    return deleted;
}

void Base::BeginLineDeletion(const StampedText& stamp)
{
    // The stamp is kept for FinishBatchCard, and the gathered texts stay open until
    // EndLineDeletion.
    cards.batchStamp = stamp;
    cards.batchTextsOpen = true;
    cards.batchCard = kNoRecord;
    cards.batchGroup = kNoRecord;
    cards.batchPredecessor = kNoRecord;
}

void Base::DeleteLineInBatch(Card* card, CardGroup* group, CardLine* line)
{
    CardLine* predecessor = nullptr;
    bool found;
    // Within the same card and group, the search starts at the line before the last one deleted.
    // Lines deleted in list order are then found in a few steps, and the search falls back to the
    // head when needed.
    if (group->index == cards.batchGroup && card->index == cards.batchCard) {
        found = false;
        if (CardLine* remembered = LineAt(cards.batchPredecessor))
            found = FindLinePredecessor(*this, group, remembered, line, predecessor);
        if (!found)
            found = FindLinePredecessor(*this, group, nullptr, line, predecessor);
    } else {
        if (card->index != cards.batchCard) {
            // When the card changes, the previous card is finished first: its empty groups are
            // dropped and it takes the stamp.
            FinishBatchCard();
            cards.batchCard = card->index;
        }
        cards.batchGroup = group->index;
        cards.batchPredecessor = kNoRecord;
        found = FindLinePredecessor(*this, group, nullptr, line, predecessor);
    }
    if (!found)
        return;
    UnlinkLine(group, predecessor, line);
    // When l1 to l4 lose l2 and then l4, l1 is remembered. The next search checks l1 and then l3
    // to find l4.
    cards.batchPredecessor = predecessor ? predecessor->index : kNoRecord;
    // The group may be left empty. FinishBatchCard drops it later, together with the card when no
    // group is left.
    FreeLine(line);
}

void Base::DeleteGroupLinesInBatch(Card* card, CardGroup* group)
{
    for (CardLine* line = FirstLine(group); line;) {
        CardLine* next = NextLine(line);
        FreeLine(line);
        line = next;
    }
    EmptyGroupInBatch(card, group);
}

uint32_t Base::FreeGroupLinesAside(const CardGroup* group, uint32_t previous, int32_t& count)
{
    // Each line joins a free chain kept outside the pool's own count, linked after `previous`.
    // `count` grows by one per line, and TakeLinesFreedAside later hands the chain to the pool.
    for (const CardLine* line = FirstLine(group); line;) {
        const CardLine* next = NextLine(line);
        const uint32_t index = line->index;
        // The text goes now, not with the batch's gathered ones, which one thread keeps.
        cards.ReleaseLineText(index);
        // `previous` carries across calls, so the lines of many groups form one chain whose last
        // index is returned.
        cards.linePool.LinkFreed(index, previous);
        previous = index;
        ++count;
        line = next;
    }
    return previous;
}

uint32_t Base::LinkMarkedGroupLines(const CardGroup* group, std::span<const uint64_t> marks, uint32_t& previous,
                                    int32_t& count)
{
    // Kept in registers: the line records are written through pointers that may alias them.
    uint32_t linked = previous;
    int32_t linkedCount = 0;
    uint32_t stays = kNoRecord;
    // Only the group's leading run of marked lines is linked. The first unmarked line's index is
    // returned, or kNoRecord when every line was marked.
    for (CardLine* line = FirstLine(group); line;) {
        const uint32_t index = line->index;
        if (!MarkedInWords(marks, index)) {
            stays = index;
            break;
        }
        const uint32_t next = line->next;
        // Each linked line now points back to the line freed before it. Its next in the group is
        // read before this write and is used to step on.
        line->next = linked;
        linked = index;
        ++linkedCount;
        line = cards.linePool.Following(line, index, next);
    }
    previous = linked;
    count += linkedCount;
    return stays;
}

void Base::UnlinkGroupLines(const CardGroup* group, uint32_t lastLinked, uint32_t following)
{
    // The linked lines point back to the line freed before each: walked back from the last, each
    // points on to the one after it again.
    for (CardLine* line = LineAt(lastLinked); line;) {
        CardLine* before = LineAt(line->next);
        line->next = following;
        if (line->index == group->firstLine)
            return;
        following = line->index;
        line = before;
    }
}

void Base::EmptyGroupInBatch(Card* card, CardGroup* group)
{
    if (card->index != cards.batchCard) {
        FinishBatchCard();
        cards.batchCard = card->index;
    }
    // The group's lines must already be freed. Only the ends are cleared, and FinishBatchCard
    // drops the group later.
    group->firstLine = kNoRecord;
    group->lastLine = kNoRecord;
    cards.batchGroup = group->index;
    cards.batchPredecessor = kNoRecord;
}

void Base::TakeLinesFreedAside(uint32_t last, int32_t count)
{
    // Nothing is handed over when no line was freed aside.
    if (count > 0)
        cards.linePool.TookFreed(last, count);
}

bool Base::CardGroupsAre(const Card* card, int32_t groups, uint32_t& last) const
{
    // Counting stops once there are more groups than `groups`. `last` holds the last group seen,
    // and it is left unchanged for a card that has no groups.
    int32_t found = 0;
    for (const CardGroup* group = FirstGroup(card); group; group = NextGroup(group)) {
        if (++found > groups)
            return false;
        last = group->index;
    }
    return found == groups;
}

void Base::FinishBatchCard()
{
    // The batch's card is still there when its groups did not all go: it takes the change stamp.
    if (cards.batchCard == kNoRecord)
        return;
    Card* card = CardAt(cards.batchCard);
    // The batch fields are cleared before DropEmptyGroups, which can delete the card.
    cards.batchCard = kNoRecord;
    cards.batchGroup = kNoRecord;
    cards.batchPredecessor = kNoRecord;
    // A card that survives takes the batch stamp. A negative result from setting it raises the
    // out-of-memory error.
    if (card && DropEmptyGroups(card) && card->SetChangeStamp(cards.batchStamp) < 0)
        SetOutOfMemoryError();
}

void Base::RemoveCardsFromChain(Card* first, Card* last, int32_t count)
{
    // Cards removed as a run are marked as a change in the same way as single deletions.
    cards.RemoveCardRun(first, last, count);
    cards.cardsChanged = true;
}

uint32_t Base::FreeCardAside(Card* card, uint32_t previousGroup, uint32_t previousCard, MemFreeRun& texts)
{
    // As DropEmptyGroups and DeleteCard leave them: emptied groups freed in their order, the card
    // out of the chain with no texts.
    for (CardGroup* group = FirstGroup(card); group;) {
        CardGroup* next = NextGroup(group);
        group->firstLine = kNoRecord;
        group->lastLine = kNoRecord;
        cards.groupPool.LinkFreed(group->index, previousGroup);
        previousGroup = group->index;
        group = next;
    }
    // The card's texts go to the caller's run instead of being freed one by one.
    CardModel::ReleaseCardTexts(card, [&texts](void* text) { texts.Free(text); });
    card->firstGroup = kNoRecord;
    card->prev = kNoRecord;
    card->bucket = kNoRecord;
    cards.cardPool.LinkFreed(card->index, previousCard);
    // The last group index continues the chain for the next card. The card's own index goes on
    // from `card->index`.
    return previousGroup;
}

void Base::TakeCardsFreedAside(uint32_t lastGroup, int32_t groups, uint32_t lastCard, int32_t count)
{
    // Each chain is handed to its pool only when it holds records.
    if (groups > 0)
        cards.groupPool.TookFreed(lastGroup, groups);
    if (count > 0)
        cards.cardPool.TookFreed(lastCard, count);
}

void Base::EndLineDeletion()
{
    // The last card of the batch is finished before the gathered texts are flushed and the batch
    // is closed.
    FinishBatchCard();
    cards.batchTexts.Flush();
    cards.batchTextsOpen = false;
}

}  // namespace vek
