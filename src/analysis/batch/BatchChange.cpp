// BatchChange: a batch operation on the cards of a base as one change that is kept whole or undone whole.
#include "analysis/batch/BatchChange.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <new>
#include <vector>

#include "analysis/CardScan.h"
#include "files/format/AmountText.h"
#include "foundation/memory/BitSet.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/Assert.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/services/SizeHook.h"
#include "foundation/strings/CString.h"
#include "model/base/Base.h"
#include "platform/WorkerThreads.h"

namespace vek {

namespace {

// A commit's groups are taken a block at a time (a block whose groups all go whole is shared out over
// the workers), a share of at least this many groups a task.
constexpr size_t kCommitBlockGroups = size_t(1) << 16;
constexpr size_t kCommitTaskGroups = 1024;
SizeHook commitBlockGroups(kCommitBlockGroups);
SizeHook commitTaskGroups(kCommitTaskGroups);

}  // namespace

BatchChange::BatchChange(Base& base) : base(base), wasModified(base.IsModified())
{
    base.TakeCheckpoint(checkpoint);
    recentStampSets.fill(kNoRecord);
}

BatchChange::~BatchChange()
{
    if (!finished)
        RollBack();
}

bool BatchChange::Mark(std::vector<uint8_t>& set, uint32_t index)
{
    if (index >= set.size())
        set.resize(size_t(index) + 1 + set.size() / 2, 0);
    bool was = set[index] != 0;
    set[index] = 1;
    return was;
}

bool BatchChange::IsMarked(const std::vector<uint8_t>& set, uint32_t index)
{
    return index < set.size() && set[index] != 0;
}

bool BatchChange::TakeAdd()
{
    if (addsLeft == 0) {
        SetOutOfMemoryError();
        return false;
    }
    if (addsLeft > 0)
        --addsLeft;
    return true;
}

Card* BatchChange::CreateCard(CardKey& key)
{
    if (!TakeAdd())
        return nullptr;
    Card* card = base.CreateCard(key);
    if (!card)
        return nullptr;
    Mark(newCards, card->index);
    return card;
}

bool BatchChange::IsNewCard(const Card* card) const
{
    return IsMarked(newCards, card->index);
}

namespace {

constexpr const char* kBatchCardLinkKeyword = "card=";

bool BatchTextHasCardLink(const char* text)
{
    return text != nullptr && CStrFindNoCase(text, kBatchCardLinkKeyword) >= 0;
}

// Whether a text of the card, its groups' lines included, may hold a card link.
bool BatchCardHasLinkText(const Base& base, const Card* card)
{
    if (BatchTextHasCardLink(card->title) || BatchTextHasCardLink(card->Notes()))
        return true;
    for (const CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
        for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
            if (BatchTextHasCardLink(base.LineText(line)))
                return true;
        }
    }
    return false;
}

// Puts back the stamps a card had when they were kept. A card that had any has its extras still, so
// this needs no memory.
void RestoreStamps(Card* card, const std::array<StampedText, kCardStampCount>& set)
{
    bool restored = true;
    for (int32_t i = 0; i < kCardStampCount; ++i)
        restored = card->SetStamp(i, set[size_t(i)]) && restored;
    VEK_ASSERT(restored);
}

}  // namespace

bool BatchChange::LinksPossible()
{
    if (linksKnown >= 0)
        return linksKnown != 0;
    // One walk over the texts of every open base instead of one per moved card; the cards are read
    // on the worker threads, and the answer is the same whichever finds a link.
    linksKnown = 0;
    std::vector<uint8_t> found(static_cast<size_t>(ScanRunSlots()), 0);
    for (Base* open = Base::FirstBase(); open != nullptr && linksKnown == 0; open = open->NextBase()) {
        ScanCardRuns(
            *open, open->FirstCard(), open->ChainEnd(), int32_t(found.size()),
            [&](int32_t slot, Card* first, size_t count) {
                uint8_t& any = found[size_t(slot)];
                any = 0;
                Card* card = first;
                for (size_t c = 0; c < count && any == 0; ++c, card = open->NextCard(card))
                    any = BatchCardHasLinkText(*open, card) ? 1 : 0;
            },
            [&](int32_t slot) {
                if (found[size_t(slot)] != 0)
                    linksKnown = 1;
                return linksKnown == 0;
            });
    }
    return linksKnown != 0;
}

void BatchChange::NoteText(const char* text)
{
    if (BatchTextHasCardLink(text))
        linksKnown = 1;
}

bool BatchChange::ChangeCardKey(Card* card, CardKey& key)
{
    CardKey old;
    base.GetCardKey(card, old);
    bool isNew = IsNewCard(card);
    if (!isNew)
        keys.push_back(KeptKey{card->index, old});
    CardLinkRenaming links = LinksPossible() ? CardLinkRenaming::Rename : CardLinkRenaming::Skip;
    if (base.ChangeCardKey(card, key, links))
        return true;
    if (!isNew)
        keys.pop_back();
    return false;
}

bool BatchChange::PlanCardMoves(std::span<const uint32_t> cards, LargeTable<PackedDate> dates)
{
    if (movesApplied || LinksPossible())
        return false;
    if (base.PlanCardMoves(cards, std::move(dates), movePlan))
        return true;
    movePlan = CardMovePlan();
    return false;
}

bool BatchChange::ApplyCardMoves()
{
    if (movesApplied || !base.ApplyCardMoves(movePlan)) {
        SetOutOfMemoryError();
        return false;
    }
    movesApplied = true;
    // The dates' card lists are done with; the cards and their keys stay for a rollback.
    movePlan.dates = std::vector<CardMovePlan::DatePlan>();
    return true;
}

bool BatchChange::ReplaceText(uint32_t record, TextSlot slot, HeapText& field, const char* text, bool keep)
{
    NoteText(text);
    HeapText fresh = NewHeapText(text);
    if (text && *text && !fresh) {
        SetOutOfMemoryError();
        return false;
    }
    if (keep) {
        texts.push_back(KeptText{record, slot, field});
    } else {
        MemFree(field);
    }
    field = fresh;
    return true;
}

bool BatchChange::SetTitle(Card* card, const char* text)
{
    return ReplaceText(card->index, TextSlot::Title, card->title, text, !IsNewCard(card));
}

bool BatchChange::SetNotes(Card* card, const char* text)
{
    // The extras come first, so that nothing changes when memory runs short for them.
    if (text != nullptr && *text != 0 && !card->MakeExtras()) {
        SetOutOfMemoryError();
        return false;
    }
    HeapText notes = card->TakeNotes();
    const bool replaced = ReplaceText(card->index, TextSlot::Notes, notes, text, !IsNewCard(card));
    const bool notesBack = card->SetNotes(notes);
    VEK_ASSERT(notesBack);
    return replaced;
}

void BatchChange::Reserve(size_t cards)
{
    stamps.reserve(stamps.size() + cards);
    keys.reserve(keys.size() + cards);
}

uint32_t BatchChange::FileStampSet(const Card* card, std::vector<StampSet>& sets, RecentStampSets& recentSets)
{
    StampSet set;
    uint32_t hash = 0;
    for (int32_t i = 0; i < kCardStampCount; ++i) {
        set[size_t(i)] = card->Stamp(i);
        uint32_t code = 0;
        std::memcpy(&code, set[size_t(i)].code, sizeof code);
        hash = (hash ^ set[size_t(i)].timestamp ^ (code * 0x9E3779B1u)) * 0x85EBCA6Bu;
    }
    uint32_t& recent = recentSets[(hash >> 16) % kRecentStampSets];
    if (recent == kNoRecord || std::memcmp(&sets[recent], &set, sizeof set) != 0) {
        sets.push_back(set);
        recent = uint32_t(sets.size() - 1);
    }
    return recent;
}

bool BatchChange::KeepStamps(Card* card)
{
    if (IsNewCard(card) || Mark(stampedCards, card->index))
        return true;
    stamps.push_back(KeptStamps{card->index, FileStampSet(card, stampSets, recentStampSets)});
    return true;
}

void BatchChange::StampMovedCards(const StampedText& stamp)
{
    const size_t n = movePlan.count;
    const size_t poolCards = size_t(std::max(base.CardRecords().cardPool.ElementCount(), 0));
    if (stampedCards.size() < poolCards)
        stampedCards.resize(poolCards, 0);
    LargeArray<uint32_t> setOf = AllocateLargeArray<uint32_t>(n);
    if (n > 0 && !setOf)
        throw std::bad_alloc();
    // Each run of cards keeps its own sets first, while nothing is stamped yet (keeping may run short
    // of memory); the runs' sets are joined, and only then are the cards stamped, each card's set index
    // moved on by the sets of the runs before.
    constexpr size_t kCardsPerTask = 16384;
    const size_t tasks = (n + kCardsPerTask - 1) / kCardsPerTask;
    std::vector<std::vector<StampSet>> taskSets(tasks);
    RunTasks(int32_t(tasks), [&](int32_t task) {
        RecentStampSets recent;
        recent.fill(kNoRecord);
        const size_t end = std::min(n, size_t(task + 1) * kCardsPerTask);
        for (size_t i = size_t(task) * kCardsPerTask; i < end; ++i) {
            setOf[i] = kNoRecord;
            const Card* card = base.CardAt(movePlan.cards[i]);
            if (movePlan.Moves(i) && !IsNewCard(card) && stampedCards[card->index] == 0)
                setOf[i] = FileStampSet(card, taskSets[size_t(task)], recent);
        }
    });
    std::vector<uint32_t> firstSet(tasks, 0);
    for (size_t task = 0; task < tasks; ++task) {
        firstSet[task] = uint32_t(movedStampSets.size());
        movedStampSets.insert(movedStampSets.end(), taskSets[task].begin(), taskSets[task].end());
    }
    movedStampSet = std::move(setOf);
    RunTasks(int32_t(tasks), [&](int32_t task) {
        const size_t end = std::min(n, size_t(task + 1) * kCardsPerTask);
        for (size_t i = size_t(task) * kCardsPerTask; i < end; ++i) {
            if (!movePlan.Moves(i))
                continue;
            Card* card = base.CardAt(movePlan.cards[i]);
            if (movedStampSet[i] != kNoRecord) {
                movedStampSet[i] += firstSet[size_t(task)];
                stampedCards[card->index] = 1;
            }
            if (card->SetChangeStamp(stamp) < 0)
                throw std::bad_alloc();
        }
    });
    // The new dates are done with; a rollback compares each card's key with its old one.
    movePlan.newDates = LargeTable<PackedDate>();
}

bool BatchChange::KeepLine(const Card* card, const CardLine* line)
{
    if (IsNewCard(card) || Mark(keptLines, line->index))
        return true;
    size_t at = lines.size();
    lines.push_back(KeptLine{line->index, uint32_t(at)});
    lineValues.resize((at + 1) * size_t(kMaxValueCount));
    lineComponents.resize((at + 1) * size_t(kLineSlotCount));
    base.GetLineValues(line, lineValues.data() + at * size_t(kMaxValueCount));
    base.GetLineComponents(line, lineComponents.data() + at * size_t(kLineSlotCount));
    return true;
}

bool BatchChange::SetLineText(const Card* card, CardLine* line, const char* text)
{
    HeapText field = base.LineText(line);
    if (!ReplaceText(line->index, TextSlot::Line, field, text, !IsNewCard(card)))
        return false;
    base.SetLineTextField(line, field);
    return true;
}

CardGroup* BatchChange::FindOrAddGroup(Card* card, int32_t key)
{
    for (CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
        if (group->key == key)
            return group;
    }
    if (!TakeAdd())
        return nullptr;
    CardGroup* group = base.FindOrAddGroup(card, key);
    if (!group) {
        SetOutOfMemoryError();
        return nullptr;
    }
    if (!IsNewCard(card))
        added.push_back(AddedRecord{card->index, group->index, kNoRecord});
    return group;
}

CardLine* BatchChange::CreateLine(Card* card, CardGroup* group)
{
    if (!TakeAdd())
        return nullptr;
    CardLine* line = base.CreateLine(group);
    if (!line) {
        SetOutOfMemoryError();
        return nullptr;
    }
    if (!IsNewCard(card))
        added.push_back(AddedRecord{card->index, group->index, line->index});
    return line;
}

void BatchChange::ReserveMarks(std::vector<uint64_t>& marks, size_t count)
{
    const size_t words = (count + 63) / 64;
    if (words > marks.size())
        marks.resize(words, 0);
}

void BatchChange::ListGroup(uint32_t card, uint32_t group)
{
    uint64_t& word = listedGroups[group >> 6];
    const uint64_t bit = uint64_t(1) << (group & 63);
    if ((word & bit) != 0)
        return;
    word |= bit;
    // Room for every group at once: a run over a large base lists millions, and each growth would
    // copy them into fresh memory.
    if (deletionGroups.empty())
        deletionGroups.reserve(listedGroups.size() * 64);
    deletionGroups.push_back(CommitGroup{card, group});
}

bool BatchChange::DeleteLineAtCommit(uint32_t card, uint32_t group, uint32_t line)
{
    // A mark per line and an entry per group, where a list of every line would take a few times the
    // memory of the lines it names.
    ReserveMarks(deletedLines, std::max(size_t(line) + 1, size_t(base.CardRecords().linePool.ElementCount())));
    deletedLines[line >> 6] |= uint64_t(1) << (line & 63);
    ReserveMarks(listedGroups, std::max(size_t(group) + 1, size_t(base.CardRecords().groupPool.ElementCount())));
    ListGroup(card, group);
    return true;
}

void BatchChange::DeleteLinesAtCommit(std::span<const CommitLine> lines)
{
    ReserveMarks(deletedLines, size_t(base.CardRecords().linePool.ElementCount()));
    ReserveMarks(listedGroups, size_t(base.CardRecords().groupPool.ElementCount()));
    const size_t lineLimit = deletedLines.size() * 64;
    const size_t groupLimit = listedGroups.size() * 64;
    // A run's lines mostly lie one after another in their records: the marks of one word are gathered
    // and the word written once, where a write for each line made every line wait for the one before.
    size_t word = 0;
    uint64_t bits = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const CommitLine& entry = lines[i];
        if (entry.line >= lineLimit || entry.group >= groupLimit) {
            if (bits != 0)
                deletedLines[word] |= std::exchange(bits, 0);
            (void)DeleteLineAtCommit(entry.card, entry.group, entry.line);
            continue;
        }
        if (entry.line >> 6 != word) {
            if (bits != 0)
                deletedLines[word] |= bits;
            word = entry.line >> 6;
            bits = 0;
        }
        bits |= uint64_t(1) << (entry.line & 63);
        // A line of the group before it finds its group listed.
        if (i == 0 || lines[i - 1].group != entry.group)
            ListGroup(entry.card, entry.group);
    }
    if (bits != 0)
        deletedLines[word] |= bits;
}

bool BatchChange::MergeGroupsAtCommit(const Card* card, int32_t key)
{
    merges.push_back(CommitMerge{card->index, key});
    return true;
}

void BatchChange::Commit(const StampedText& stamp)
{
    finished = true;
    for (KeptText& kept : texts)
        MemFree(kept.text);
    texts.clear();
    for (const CommitMerge& merge : merges) {
        Card* card = base.CardAt(merge.card);
        if (CardGroup* first = base.FirstGroup(card)) {
            base.MergeFollowingGroups(first);
            first->key = merge.key;
        }
    }
    // The model's batch deletion finds each line's predecessor from the last one deleted, so the
    // marked lines of a group, taken in its line order, cost a step each; an emptied group goes, and
    // an emptied card. Each group is visited once, so none is visited after it went. A block of
    // groups that all go whole has its line records freed on the workers (their reading there made
    // every write of this thread to them wait), the groups and cards here.
    base.BeginLineDeletion(stamp);
    const size_t blockGroups = commitBlockGroups.Now();
    const bool aside = WorkerThreadCount() > 1 && base.CanFreeLinesAside();
    for (size_t from = 0; from < deletionGroups.size(); from += blockGroups) {
        const size_t to = std::min(deletionGroups.size(), from + blockGroups);
        if (!aside || !DeleteWholeGroupsAside(from, to))
            DeleteGroupsInTurn(from, to);
    }
    base.EndLineDeletion();
    deletionGroups = LargeTable<CommitGroup>();
    deletedLines = std::vector<uint64_t>();
    listedGroups = std::vector<uint64_t>();
}

int32_t BatchChange::WholeGroupLines(const CardGroup* group, uint32_t& last) const
{
    int32_t count = 0;
    for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
        if (!MarkedInWords(deletedLines, line->index))
            return -1;  // a line the run keeps, or one it added
        last = line->index;
        ++count;
    }
    return count > 0 ? count : -1;
}

void BatchChange::DeleteGroupsInTurn(size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        const CommitGroup& gone = deletionGroups[i];
        Card* card = base.CardAt(gone.card);
        if (!card || card->bucket == kNoRecord)
            continue;  // an emptied card went with its last line
        CardGroup* group = base.GroupAt(gone.group);
        // A run that takes every line of the cards it reads (an aggregation) empties whole groups:
        // they go without a search for each line's predecessor.
        if (uint32_t last = kNoRecord; WholeGroupLines(group, last) > 0) {
            base.DeleteGroupLinesInBatch(card, group);
            continue;
        }
        for (CardLine* line = base.FirstLine(group); line;) {
            CardLine* next = base.NextLine(line);
            // Lines the run added to the group lie beyond the marks.
            if (MarkedInWords(deletedLines, line->index))
                base.DeleteLineInBatch(card, group, line);
            line = next;
        }
    }
}

bool BatchChange::DeleteWholeGroupsAside(size_t from, size_t to)
{
    CommitBlock block;
    block.from = from;
    block.count = to - from;
    block.tasks = int32_t(std::min({size_t(kMostCommitTasks), size_t(WorkerThreadCount()) * 4,
                                    block.count / commitTaskGroups.Now()}));
    if (block.tasks < 2)
        return false;
    // The cards between the block's first and last go whole when each has its groups one after
    // another in the block and no other: then they leave the chain a run at a time, and their groups
    // and records are freed on the workers. The first and the last card go as in turn, since groups
    // of theirs may lie in the blocks beside.
    block.innerFrom = from;
    while (block.innerFrom < to && deletionGroups[block.innerFrom].card == deletionGroups[from].card)
        ++block.innerFrom;
    block.innerTo = to;
    while (block.innerTo > block.innerFrom && deletionGroups[block.innerTo - 1].card == deletionGroups[to - 1].card)
        --block.innerTo;
    block.cardsWhole = block.innerFrom < block.innerTo;
    // Lines without texts to free are linked for the free list as they are checked: their records are
    // read once, where a pass to check them and one to link them read 280 MB twice at 10M lines. A
    // block with a group that keeps a line gets its links back.
    block.linkWhileChecking = !base.HoldsLineTexts();
    const int32_t tasks = block.tasks;
    CommitShares shares{};
    for (int32_t task = 0; task < tasks; ++task)
        shares[size_t(task)].linkedEnd = block.ShareStart(task);
    try {
        // Nothing else changes until every group of the block is known to go whole, its card there.
        const std::span<const uint64_t> marks(deletedLines);
        RunTasks(tasks, [&](int32_t task) { CheckCommitShare(block, task, marks, shares[size_t(task)]); });
        bool whole = true;
        for (int32_t task = 0; task < tasks; ++task) {
            whole = whole && shares[size_t(task)].whole;
            block.cardsWhole = block.cardsWhole && shares[size_t(task)].cardsWhole;
        }
        if (!whole) {
            if (block.linkWhileChecking)
                UnlinkCheckedLines(block, shares);
            return false;
        }
        // The lines go on the free list in the order of the groups: a share's first follows the last
        // line of the share before it.
        const uint32_t head = base.CardRecords().linePool.FreeHead();
        if (block.linkWhileChecking) {
            for (int32_t task = 0; task < tasks; ++task)
                base.LinkFreedLine(shares[size_t(task)].first, task == 0 ? head : shares[size_t(task - 1)].last);
        } else {
            RunTasks(tasks, [&](int32_t task) {
                uint32_t previous = task == 0 ? head : shares[size_t(task - 1)].last;
                int32_t freed = 0;
                for (size_t i = block.ShareStart(task); i < block.ShareStart(task + 1); ++i)
                    previous = base.FreeGroupLinesAside(base.GroupAt(deletionGroups[i].group), previous, freed);
            });
        }
    } catch (...) {
        // Only links of lines that go and their texts were written. Lines linked as they were checked
        // get their group links back; links written by the pass that frees lines with texts are
        // written again when they are deleted in turn.
        if (block.linkWhileChecking)
            UnlinkCheckedLines(block, shares);
        return false;
    }
    int32_t lines = 0;
    for (int32_t task = 0; task < tasks; ++task)
        lines += shares[size_t(task)].lines;
    auto emptyInTurn = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            base.EmptyGroupInBatch(base.CardAt(deletionGroups[i].card), base.GroupAt(deletionGroups[i].group));
    };
    if (!block.cardsWhole) {
        emptyInTurn(from, to);
    } else {
        emptyInTurn(from, block.innerFrom);
        base.FinishBatchCard();
        DeleteInnerCardsAside(block, shares);
        emptyInTurn(block.innerTo, to);
    }
    base.TakeLinesFreedAside(shares[size_t(tasks - 1)].last, lines);
    return true;
}

void BatchChange::CheckCommitShare(const CommitBlock& block, int32_t task, std::span<const uint64_t> marks,
                                   CommitShare& share) const
{
    uint32_t previous = kNoRecord;  // the share's first line is linked to the share before later
    for (size_t i = block.ShareStart(task); i < block.ShareStart(task + 1); ++i) {
        const Card* card = base.CardAt(deletionGroups[i].card);
        if (card == nullptr || card->bucket == kNoRecord) {
            share.whole = false;
            return;
        }
        const CardGroup* group = base.GroupAt(deletionGroups[i].group);
        if (block.linkWhileChecking) {
            const int32_t before = share.lines;
            const uint32_t stays = base.LinkMarkedGroupLines(group, marks, previous, share.lines);
            if (share.first == kNoRecord && share.lines > before)
                share.first = group->firstLine;
            if (stays != kNoRecord || share.lines == before) {
                share.whole = false;
                if (share.lines > before) {
                    share.partialLast = previous;
                    share.stays = stays;
                }
                return;
            }
            share.last = previous;
            share.linkedEnd = i + 1;
        } else {
            const int32_t lines = WholeGroupLines(group, share.last);
            if (lines < 0) {
                share.whole = false;
                return;
            }
            share.lines += lines;
        }
        if (block.cardsWhole && share.cardsWhole && StartsInnerCard(i, block))
            FindInnerCard(i, block, share);
    }
}

void BatchChange::UnlinkCheckedLines(const CommitBlock& block, const CommitShares& shares)
{
    for (int32_t task = 0; task < block.tasks; ++task) {
        const CommitShare& share = shares[size_t(task)];
        for (size_t i = block.ShareStart(task); i < share.linkedEnd; ++i) {
            const CardGroup* group = base.GroupAt(deletionGroups[i].group);
            base.UnlinkGroupLines(group, group->lastLine, kNoRecord);
        }
        if (share.partialLast != kNoRecord)
            base.UnlinkGroupLines(base.GroupAt(deletionGroups[share.linkedEnd].group), share.partialLast, share.stays);
    }
}

void BatchChange::FindInnerCard(size_t i, const CommitBlock& block, CommitShare& share) const
{
    const Card* card = base.CardAt(deletionGroups[i].card);
    size_t end = i + 1;
    while (end < block.innerTo && deletionGroups[end].card == card->index)
        ++end;
    // A card with a group that stays, or with groups elsewhere in the block, goes as in turn (and the
    // block's other cards with it).
    if (card == base.ChainEnd() || !base.CardGroupsAre(card, int32_t(end - i), share.lastGroup)) {
        share.cardsWhole = false;
        return;
    }
    ++share.cards;
    share.groups += int32_t(end - i);
    share.lastCard = card->index;
    const Card* before = i > block.innerFrom ? base.CardAt(deletionGroups[i - 1].card) : nullptr;
    if (before == nullptr || card->prev != before->index || card->bucket != before->bucket) {
        share.runs.push_back(CommitCardRun{i, i, 1, false});
    } else if (share.runs.empty()) {
        share.runs.push_back(CommitCardRun{i, i, 1, true});
    } else {
        ++share.runs.back().cards;
        share.runs.back().last = i;
    }
}

void BatchChange::DeleteInnerCardsAside(const CommitBlock& block, CommitShares& shares)
{
    const int32_t tasks = block.tasks;
    // Out of the chain in the order the cards go, as one by one: the runs keep that order, and each
    // takes its cards out together.
    CommitCardRun run{};
    auto removeRun = [&] {
        if (run.cards > 0)
            base.RemoveCardsFromChain(base.CardAt(deletionGroups[run.first].card),
                                      base.CardAt(deletionGroups[run.last].card), run.cards);
    };
    for (int32_t task = 0; task < tasks; ++task) {
        for (const CommitCardRun& next : shares[size_t(task)].runs) {
            if (next.continued && run.cards > 0) {
                run.last = next.last;
                run.cards += next.cards;
                continue;
            }
            removeRun();
            run = next;
        }
    }
    removeRun();
    // Each share's groups and cards go on the free lists after those of the shares before it.
    std::array<uint32_t, kMostCommitTasks> groupAfter{};
    std::array<uint32_t, kMostCommitTasks> cardAfter{};
    uint32_t lastGroup = base.CardRecords().groupPool.FreeHead();
    uint32_t lastCard = base.CardRecords().cardPool.FreeHead();
    int32_t groups = 0;
    int32_t cards = 0;
    for (int32_t task = 0; task < tasks; ++task) {
        const CommitShare& share = shares[size_t(task)];
        groupAfter[size_t(task)] = lastGroup;
        cardAfter[size_t(task)] = lastCard;
        if (share.cards > 0) {
            lastGroup = share.lastGroup;
            lastCard = share.lastCard;
            groups += share.groups;
            cards += share.cards;
        }
    }
    auto freeShare = [&](int32_t task) {
        MemFreeRun texts;
        uint32_t previousGroup = groupAfter[size_t(task)];
        uint32_t previousCard = cardAfter[size_t(task)];
        for (size_t i = block.ShareStart(task); i < block.ShareStart(task + 1); ++i) {
            if (!StartsInnerCard(i, block))
                continue;
            Card* card = base.CardAt(deletionGroups[i].card);
            previousGroup = base.FreeCardAside(card, previousGroup, previousCard, texts);
            previousCard = card->index;
        }
    };
    try {
        RunTasks(tasks, freeShare);
    } catch (...) {
        // The tasks cannot fail, so nothing ran when this throws (memory short for the call itself):
        // every share is freed here, in order.
        for (int32_t task = 0; task < tasks; ++task)
            freeShare(task);
    }
    base.TakeCardsFreedAside(lastGroup, groups, lastCard, cards);
    if (!base.CardSources().Empty()) {
        for (size_t i = block.innerFrom; i < block.innerTo; ++i) {
            if (StartsInnerCard(i, block))
                base.CardSources().Clear(deletionGroups[i].card);
        }
    }
}

void BatchChange::SetCommitBlockGroups(int32_t blockGroups, int32_t taskGroups)
{
    commitBlockGroups.Set(blockGroups);
    commitTaskGroups.Set(taskGroups);
}

void BatchChange::RollBack()
{
    if (finished)
        return;
    finished = true;
    // The reason the run stopped waits while the base is put back (readers stop for a pending error).
    PreservedErrorState failure;
    ClearError();
    // The cards the operation made go first, so that every old key is free again.
    base.RollBack(checkpoint);
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
        Card* card = base.CardAt(it->card);
        CardGroup* group = base.GroupAt(it->group);
        if (it->line != kNoRecord)
            base.DeleteLine(card, group, base.LineAt(it->line));
        else if (group->firstLine == kNoRecord)
            base.DeleteGroup(card, group);
    }
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        CardLine* line = base.LineAt(it->line);
        base.SetLineValues(line, lineValues.data() + size_t(it->offset) * size_t(kMaxValueCount));
        base.SetLineComponents(line, lineComponents.data() + size_t(it->offset) * size_t(kLineSlotCount));
    }
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        HeapText old = it->text;
        switch (it->slot) {
        case TextSlot::Title: {
            Card* card = base.CardAt(it->record);
            MemFree(card->title);
            card->title = old;
            break;
        }
        case TextSlot::Notes: {
            Card* card = base.CardAt(it->record);
            // The card had these notes when they were kept, so it has its extras: no memory is needed.
            const bool restored = card->SetNotes(old);
            VEK_ASSERT(restored);
            break;
        }
        case TextSlot::Line: {
            CardLine* line = base.LineAt(it->record);
            base.FreeLineText(line);
            base.SetLineTextField(line, old);
            break;
        }
        }
    }
    texts.clear();
    for (const KeptStamps& kept : stamps) {
        RestoreStamps(base.CardAt(kept.card), stampSets[kept.set]);
    }
    for (size_t i = 0; movedStampSet && i < movePlan.count; ++i) {
        if (movedStampSet[i] == kNoRecord)
            continue;
        RestoreStamps(base.CardAt(movePlan.cards[i]), movedStampSets[movedStampSet[i]]);
    }
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        CardKey key = it->key;
        // The key was this card's and every card moved after it has gone back, so it is free.
        (void)base.ChangeCardKey(base.CardAt(it->card), key,
                                 linksKnown == 0 ? CardLinkRenaming::Skip : CardLinkRenaming::Rename);
    }
    if (movesApplied) {
        // The cards moved at once go back as those moved one by one: the last first. Where a card kept
        // its date its key never changed.
        for (size_t i = movePlan.count; i-- > 0;) {
            Card* card = base.CardAt(movePlan.cards[i]);
            CardKey key = movePlan.oldKeys[i];
            CardKey now;
            base.GetCardKey(card, now);
            if (now.date != key.date || now.number != key.number)
                (void)base.ChangeCardKey(card, key, CardLinkRenaming::Skip);
        }
        movesApplied = false;
    }
    base.FlushCardChanges();
    base.SetModified(wasModified);
}

bool BatchAmountHeld(double value, PackedDate cardDate, int32_t code)
{
    if (BaseAmountOf(value) == FileAmount::held)
        return true;
    SetErrorCode(code);
    Message& message = GetPendingError().message;
    char date[kPackedDateTextCapacity];
    FormatPackedDateDigits(date, cardDate);
    message.AddText(date);
    // The shortest text that reads back as the value ("-inf", "nan", "1.5e+301").
    char amount[32];
    *std::to_chars(amount, amount + sizeof amount - 1, value).ptr = 0;
    message.AddText(amount);
    return false;
}

}  // namespace vek
