// BatchChange: a batch operation on the cards of a base as one change that is kept whole or undone whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/memory/LargeTable.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "foundation/strings/HeapText.h"
#include "model/base/BaseCheckpoint.h"
#include "model/cards/Card.h"
#include "model/cards/CardMoves.h"
#include "platform/WorkerThreads.h"

namespace vek {

class Base;

// Whether a batch operation may give a line `value`: true when a base holds it (BaseAmountOf); else
// false with message `code` pending, naming the card's date and the value. A result no base file
// holds (1/0, 0/0, a sum beyond 1E300) refuses the whole run: stored, it would save a base that cannot
// be opened again, and as 0 it would lose the amount.
[[nodiscard]] bool BatchAmountHeld(double value, PackedDate cardDate, int32_t code);

// The undo of one aggregation or transformation. Cards the operation makes are undone by a base
// checkpoint (taken when this is made); what it changes in cards that were there before is kept here
// before each change, so that a rollback puts back every key, text, stamp, component and value.
//
// Nothing that was there before is removed until the commit: lines to delete, groups to merge and the
// emptied groups and cards that follow wait for Commit, which allocates nothing and so cannot fail.
// A failure before the commit therefore leaves the base, after RollBack, exactly as it was (saved, it
// gives the same bytes). A BatchChange that is neither committed nor rolled back rolls back when it
// goes.
//
// Records are kept by pool index: a widened line layout moves line records.
class BatchChange {
public:
    // Takes the checkpoint; not valid (error 600 pending) when memory ran short.
    explicit BatchChange(Base& base);
    ~BatchChange();
    BatchChange(const BatchChange&) = delete;
    BatchChange& operator=(const BatchChange&) = delete;

    bool IsValid() const { return checkpoint.IsValid(); }
    Base& GetBase() const { return base; }

    // A card made by the operation: CreateCard's card is noted, so that no undo is kept for it.
    // Null when the card cannot be made.
    [[nodiscard]] Card* CreateCard(CardKey& key);
    bool IsNewCard(const Card* card) const;

    // Room for what is kept of `cards` cards that were there before, for a run that knows its size:
    // what is kept is then not copied each time it grows. Memory running short raises
    // std::bad_alloc, as growing would.
    void Reserve(size_t cards);

    // Changes of a card; what they replace is kept when the card was there before. Each false (error
    // 600 pending) when memory ran short, with the field unchanged.
    [[nodiscard]] bool ChangeCardKey(Card* card, CardKey& key);
    // Many cards (pool indices in chain order, none made by this change) to new dates at once, each
    // keyed as ChangeCardKey one card after the other keys it, the dates worked out on the worker
    // threads (Base::PlanCardMoves). PlanCardMoves changes nothing and answers false where the cards
    // must move one by one: a text may hold a card link to rename, or the model cannot plan them.
    // ApplyCardMoves makes the plan so, its old keys kept for a rollback; false (error 600 pending,
    // nothing changed) when memory ran short. Memory running short raises std::bad_alloc.
    [[nodiscard]] bool PlanCardMoves(std::span<const uint32_t> cards, LargeTable<PackedDate> dates);
    [[nodiscard]] bool ApplyCardMoves();
    const CardMovePlan& PlannedMoves() const { return movePlan; }
    // After ApplyCardMoves: each card whose date changed is stamped with `stamp` as Card::
    // SetChangeStamp stamps it, its stamps kept before (as KeepStamps keeps them), on the workers.
    // Memory running short raises std::bad_alloc.
    void StampMovedCards(const StampedText& stamp);
    [[nodiscard]] bool SetTitle(Card* card, const char* text);
    [[nodiscard]] bool SetNotes(Card* card, const char* text);
    // Before a change of the card's stamps.
    [[nodiscard]] bool KeepStamps(Card* card);
    // Before a change of the line's components or values.
    [[nodiscard]] bool KeepLine(const Card* card, const CardLine* line);
    [[nodiscard]] bool SetLineText(const Card* card, CardLine* line, const char* text);

    // Groups and lines added; null (error 600 pending) when memory ran short.
    [[nodiscard]] CardGroup* FindOrAddGroup(Card* card, int32_t key);
    [[nodiscard]] CardLine* CreateLine(Card* card, CardGroup* group);

    // Structural changes of cards that were there before, done by Commit. A line deleted at the
    // commit gives its card the commit's stamp; an emptied group goes, and an emptied card.
    [[nodiscard]] bool DeleteLineAtCommit(const Card* card, const CardGroup* group, const CardLine* line)
    {
        return DeleteLineAtCommit(card->index, group->index, line->index);
    }
    // The same by pool indices, for a run that holds them: its records are not read again.
    [[nodiscard]] bool DeleteLineAtCommit(uint32_t card, uint32_t group, uint32_t line);
    // A line to delete at the commit by pool indices, with its card and group.
    struct CommitLine {
        uint32_t card;
        uint32_t group;
        uint32_t line;
        // Made without clearing: tables of millions of them are written once each on the workers.
        CommitLine() {}  // NOLINT(modernize-use-equals-default): = default would clear
        CommitLine(uint32_t card, uint32_t group, uint32_t line) : card(card), group(group), line(line) {}
    };
    // Many lines at once, as DeleteLineAtCommit of each in turn: a run that collects millions marks
    // them without a look at the tables' room for each.
    void DeleteLinesAtCommit(std::span<const CommitLine> lines);
    // The card's groups become its first group, keyed `key` (a group-level transformation).
    [[nodiscard]] bool MergeGroupsAtCommit(const Card* card, int32_t key);

    // Makes the change final: frees the replaced texts, merges groups and deletes lines (their cards
    // stamped with `stamp`). Cannot fail.
    void Commit(const StampedText& stamp);
    // Undoes everything; the base's modified mark is put back too.
    void RollBack();

    // Test hook: the n-th record added from now on (card, group or line) fails as if memory ran short;
    // negative: none.
    void FailAfterAdds(int32_t n) { addsLeft = n; }
    // Test hook: the groups a commit takes at a time and the fewest a task of a block takes (0 or
    // less: the defaults), so that a small base is committed as a large one is.
    static void SetCommitBlockGroups(int32_t blockGroups, int32_t taskGroups);

private:
    struct KeptKey {
        uint32_t card;
        CardKey key;
    };
    enum class TextSlot : int32_t { Title, Notes, Line };
    struct KeptText {
        uint32_t record;
        TextSlot slot;
        HeapText text;  // owned: the old text, given back or freed
    };
    using StampSet = std::array<StampedText, kCardStampCount>;
    // A card's stamps as they were: the set in stampSets. Cards of one import or one earlier run
    // share their stamps, so equal sets are kept once (those seen lately are found again).
    struct KeptStamps {
        uint32_t card;
        uint32_t set;
    };
    static constexpr size_t kRecentStampSets = 256;
    using RecentStampSets = std::array<uint32_t, kRecentStampSets>;  // by a hash of the set: an index
    // The index in `sets` of the card's stamp set: one of those found lately, or a new one.
    static uint32_t FileStampSet(const Card* card, std::vector<StampSet>& sets, RecentStampSets& recent);
    struct KeptLine {
        uint32_t line;
        uint32_t offset;  // into lineBytes: the values, then the component numbers
    };
    struct AddedRecord {
        uint32_t card;
        uint32_t group;
        uint32_t line;  // kNoRecord for a group
    };
    // A group with lines deleted at the commit: each group once, in the order its first such line
    // came; its lines are marked in deletedLines.
    struct CommitGroup {
        uint32_t card;
        uint32_t group;
    };
    struct CommitMerge {
        uint32_t card;
        int32_t key;
    };

    static constexpr int32_t kMostCommitTasks = 64;
    // A run of cards that follow one another in the chain on one date, all going whole: the entries of
    // deletionGroups of its first and last card. A share whose first card goes on from the card before
    // it continues the run of the share before.
    struct CommitCardRun {
        size_t first;
        size_t last;
        int32_t cards;
        bool continued;
    };
    // What a task finds out about its share of a commit block's groups, and of the cards whose first
    // group lies in it. Each share has cache lines of its own: a task writes its share at every line it
    // links, and shares side by side made each core wait for its neighbours' writes (the commit of
    // 10M lines took twice the time).
    struct alignas(kCacheLineBytes) CommitShare {
        uint32_t last = kNoRecord;  // the last line of its groups
        int32_t lines = 0;
        bool whole = true;
        // Lines linked as they are checked (a base without line texts): the first one linked, whose
        // link to the share before is made afterwards; the end of the groups linked whole; in the
        // group that keeps a line, the last line linked before it and the line that stays.
        uint32_t first = kNoRecord;
        size_t linkedEnd = 0;
        uint32_t partialLast = kNoRecord;
        uint32_t stays = kNoRecord;
        bool cardsWhole = true;
        int32_t cards = 0;
        int32_t groups = 0;
        uint32_t lastCard = kNoRecord;
        uint32_t lastGroup = kNoRecord;
        std::vector<CommitCardRun> runs;
    };
    using CommitShares = std::array<CommitShare, kMostCommitTasks>;
    // A block of deletionGroups shared out over `tasks` tasks: its entries from .. from + count - 1, the
    // entries of the cards between its first and last card (innerFrom .. innerTo - 1), whether those
    // may go whole, and whether the lines are linked for the free list as they are checked.
    struct CommitBlock {
        size_t from = 0;
        size_t count = 0;
        int32_t tasks = 0;
        size_t innerFrom = 0;
        size_t innerTo = 0;
        bool cardsWhole = false;
        bool linkWhileChecking = false;
        // The first entry task `task` takes (task = tasks: the block's end).
        size_t ShareStart(int32_t task) const { return from + count * size_t(task) / size_t(tasks); }
    };
    // The lines of a group whose every line goes (and `last`, the last of them); -1 for a group with a
    // line that stays, or none.
    int32_t WholeGroupLines(const CardGroup* group, uint32_t& last) const;
    // Deletes the marked lines of deletionGroups from .. to - 1, group by group.
    void DeleteGroupsInTurn(size_t from, size_t to);
    // The same when every one of those groups goes whole, the line records freed on the workers;
    // false (nothing changed) when one does not, or the block is too small to share out.
    [[nodiscard]] bool DeleteWholeGroupsAside(size_t from, size_t to);
    // Whether entry i is the first of a card between the block's first and last card.
    bool StartsInnerCard(size_t i, const CommitBlock& block) const
    {
        return i >= block.innerFrom && i < block.innerTo &&
               (i == block.innerFrom || deletionGroups[i].card != deletionGroups[i - 1].card);
    }
    // Checks whether the groups of task `task`'s share go whole (linking their lines as it goes when
    // the block says so) and what their inner cards are; changes nothing else.
    void CheckCommitShare(const CommitBlock& block, int32_t task, std::span<const uint64_t> marks,
                          CommitShare& share) const;
    // Gives the lines of the groups the shares linked as they checked them their group links back.
    void UnlinkCheckedLines(const CommitBlock& block, const CommitShares& shares);
    // What a check task learns of the card whose first group is entry i (StartsInnerCard).
    void FindInnerCard(size_t i, const CommitBlock& block, CommitShare& share) const;
    // The block's inner cards, all going whole, once the card the batch was on went: out of the chain
    // a run at a time, then their groups and records freed on the workers.
    void DeleteInnerCardsAside(const CommitBlock& block, CommitShares& shares);
    bool TakeAdd();
    // Whether a text may hold a card link, so that a moved card's links must be renamed.
    bool LinksPossible();
    void NoteText(const char* text);
    [[nodiscard]] bool ReplaceText(uint32_t record, TextSlot slot, HeapText& field, const char* text, bool keep);
    static bool Mark(std::vector<uint8_t>& set, uint32_t index);
    static bool IsMarked(const std::vector<uint8_t>& set, uint32_t index);

    Base& base;
    BaseCheckpoint checkpoint;
    bool wasModified = false;
    bool finished = false;
    int32_t addsLeft = -1;
    int32_t linksKnown = -1;  // -1 not looked at yet, 0 no text holds "card=", 1 some may
    std::vector<uint8_t> newCards;      // by card pool index
    std::vector<uint8_t> stampedCards;  // stamps kept
    std::vector<uint8_t> keptLines;     // values and components kept
    // The rollback record, an entry per changed card: tables, whose memory the system supplies in
    // large pages (a few tens of megabytes when every card of a large base moves).
    LargeTable<KeptKey> keys;
    CardMovePlan movePlan;  // the old keys of the cards moved at once
    bool movesApplied = false;
    std::vector<KeptText> texts;
    LargeTable<KeptStamps> stamps;
    std::vector<StampSet> stampSets;
    RecentStampSets recentStampSets;  // of stampSets
    // The stamps of the cards moved at once: by place in movePlan, an index of movedStampSets or
    // kNoRecord (not kept).
    LargeArray<uint32_t> movedStampSet;
    std::vector<StampSet> movedStampSets;
    std::vector<KeptLine> lines;
    std::vector<double> lineValues;
    std::vector<uint32_t> lineComponents;
    std::vector<AddedRecord> added;
    LargeTable<CommitGroup> deletionGroups;
    // Marks of 64 records a word (MarkedInWords).
    std::vector<uint64_t> deletedLines;  // by line pool index
    std::vector<uint64_t> listedGroups;  // by group pool index: in deletionGroups
    // Room for marks up to `count` records.
    static void ReserveMarks(std::vector<uint64_t>& marks, size_t count);
    // Lists the group at the commit when it is not listed yet.
    void ListGroup(uint32_t card, uint32_t group);
    std::vector<CommitMerge> merges;
};

}  // namespace vek
