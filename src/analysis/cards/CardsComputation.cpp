/*
 * Builds and orders the row listing of a cards analysis. For each card in the date range that the
 * selection accepts, it lists a card row, then optionally group and line rows, a notes row and a
 * signatures row, all filtered by the selection and an optional line bit set. Recalculate lists
 * the rows either on worker threads (count, offsets, page making, parallel write, then a replay of
 * cancel and progress) or on one thread through AppendRow. It then fixes the paged array's count
 * and sorts. Sorting never moves rows: it fills a permutation of computation-order positions that
 * RowAt reads through, chosen by a plan built from the sort keys.
 */
#include "analysis/cards/CardsComputation.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "analysis/CardScan.h"
#include "foundation/memory/BitSet.h"
#include "foundation/memory/CallbackSort.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/strings/String.h"
#include "text/TableOptions.h"
#include "model/base/Base.h"
#include "platform/WorkerThreads.h"

namespace vek {

// The state of one sort: the host for texts and display forms, the card whose groups and lines are
// being ordered, and the tree order of the dimensions that a key sorts by in normal or reversed
// order (rank by component number, set only for those dimensions).
struct CardsComputation::SortContext {
    AnalysisHost* host = nullptr;
    // Set by SortNested to the object of the card row whose block is being ordered, before that
    // block's groups and lines are compared.
    uint32_t card = kNoRecord;
    // Indexed by component number; entries left at INT32_MAX (components not ranked) tie with each
    // other and sort after every ranked component.
    std::vector<int32_t> treeRank;
};

namespace {

// Paired index by index with kSignatureLabels below; HasSignatures and SignaturesText both walk
// these four slots.
constexpr int32_t kSignatureStampSlots[4] = {kStampCreated, kStampModified, kStampSignatureE, kStampSignatureP};
constexpr int32_t kSignatureLabels[4] = {3502, 3503, 3504, 3505};
// Used only when the notes column is shown, after the four signature stamps.
constexpr int32_t kNotesStampLabel = 3506;
// The row pages a listing on the workers needs are made in this many shares a thread.
constexpr int32_t kPageTasksPerThread = 4;

// Display forms 2, 3 and 4 compare the values the host shows; every other form compares by
// position in the dimension tree, and form 1 reverses that order (see CompareComponents).
bool UsesTreeOrder(int32_t itemDisplay) { return itemDisplay < 2 || itemDisplay > 4; }

// Counts the rows a listing would add, adding none.
struct RowCounter {
    int64_t rows = 0;
    bool operator()(CardsRowKind, uint32_t)
    {
        ++rows;
        return true;
    }
};

}  // namespace

// The host hooks below do nothing by default; only the cancel check has behaviour of its own.
AnalysisHost::~AnalysisHost() = default;
void AnalysisHost::StartProgress(int32_t) {}
void AnalysisHost::StepProgress() {}
void AnalysisHost::StepProgressBy(int64_t) {}
void AnalysisHost::EndProgress() {}
// By default a run counts as cancelled as soon as an error is pending.
bool AnalysisHost::CancelRequested() const { return IsErrorPending(); }
void AnalysisHost::EndRun(AnalysisRunEnd) {}
void AnalysisHost::SortKeysChanged() {}
SubsetOperandList* AnalysisHost::SelectionSubsets() const { return nullptr; }

// A missing component sorts after a present one and two missing ones tie; otherwise display form 3
// compares `text`, 4 compares `host` and every other form compares `code`, always ascending.
int32_t AnalysisHost::CompareRowValues(const Base& base, uint32_t a, uint32_t b, int32_t itemDisplay) const
{
    const Component* first = base.ComponentAt(a);
    const Component* second = base.ComponentAt(b);
    if (!first || !second)
        return first == second ? 0 : (first ? -1 : 1);
    auto shown = [itemDisplay](const Component* c) -> const char* {
        return itemDisplay == 3 ? c->text : itemDisplay == 4 ? c->host : c->code;
    };
    return CompareTextsForSort(shown(first), shown(second), SortDirection::Ascending);
}

// An empty or null text comes after every non-empty one in either direction, and two empty texts
// tie, so the direction only orders non-empty texts.
int32_t AnalysisHost::CompareDisplayTexts(const char* a, const char* b, SortDirection direction) const
{
    bool emptyA = !a || !*a;
    bool emptyB = !b || !*b;
    if (!emptyA && !emptyB)
        return CompareTextsForSort(a, b, direction);
    if (emptyA == emptyB)
        return 0;
    return emptyA ? 1 : -1;
}

AnalysisSelection::~AnalysisSelection() = default;
AdmitAllSelection::~AdmitAllSelection() = default;

// The row array stores CardsResultRow elements; a column position of -1 means the column is not
// among the shown columns.
CardsComputation::CardsComputation(Base& owner) : base(owner), rows(int32_t(sizeof(CardsResultRow)), 0)
{
    settings.SetDefaults(base, 0);
    columnPositions.fill(-1);
}

CardsComputation::~CardsComputation() = default;

void CardsComputation::SetPeriod(PackedDate from, PackedDate to)
{
    fromDate = from;
    toDate = to;
}

// Positions inside the permutation go through it; with no permutation, or an index outside it, `i`
// is read as a position in computation order.
CardsResultRow CardsComputation::RowAt(int32_t i) const
{
    if (!permutation.empty() && i >= 0 && i < int32_t(permutation.size()))
        return RowInComputationOrder(permutation[size_t(i)]);
    return RowInComputationOrder(i);
}

// A column must be switched on (or held shown) and must also have data: its dimension needs
// components, its value field must exist, and the origin needs sources. Dimension-1 through origin
// columns need group content, and dimension-2 through origin also need line content.
bool CardsComputation::IsColumnShown(int32_t column) const
{
    if (column < 0 || column >= cards_column::kCount ||
        (!settings.columns[size_t(column)].shown && !IsColumnHeldShown(column)))
        return false;
    int32_t d = DimensionOfCardsColumn(column);
    if (d >= 0 && !base.DimensionHasComponents(d))
        return false;
    int32_t field = ValueFieldOfCardsColumn(column);
    if (field >= 0 && field >= base.ValueCount())
        return false;
    if (column == cards_column::kOrigin && base.CardRecords().sources.SourceCount() == 0)
        return false;
    if (column >= cards_column::kDimension1 && column <= cards_column::kOrigin &&
        settings.groupsContent == CardsContent::None)
        return false;
    if (column >= cards_column::kDimension2 && column <= cards_column::kOrigin &&
        settings.linesContent == CardsContent::None)
        return false;
    return true;
}

// Rebuilt at each recalculation: `shownColumns` lists shown columns in column order, and
// `columnPositions` maps each column to its index there. For example, with only columns 0 and 2
// shown, positions read 0, -1, 1, then -1 for the rest.
void CardsComputation::BuildShownColumns()
{
    shownColumns.clear();
    columnPositions.fill(-1);
    for (int32_t column = 0; column < cards_column::kCount; ++column) {
        if (!IsColumnShown(column))
            continue;
        columnPositions[size_t(column)] = int32_t(shownColumns.size());
        shownColumns.push_back(column);
    }
}

// The -1 entries separate sections: card columns, dimension columns with components, line text,
// value columns (separated only when more than one value exists), and the origin when there are
// sources.
void CardsComputation::BuildSortColumnList(std::vector<int32_t>& out) const
{
    out.clear();
    out.push_back(cards_column::kCardId);
    out.push_back(cards_column::kDate);
    out.push_back(cards_column::kTitle);
    out.push_back(-1);
    for (int32_t d = 0; d < base.DimsInUse() + 1 && d < int32_t(kDimensionCount); ++d) {
        if (base.DimensionHasComponents(d))
            out.push_back(CardsColumnOfDimension(d));
    }
    out.push_back(-1);
    out.push_back(cards_column::kLineText);
    int32_t values = base.ValueCount();
    if (values > 1)
        out.push_back(-1);
    for (int32_t i = 0; i < values; ++i)
        out.push_back(cards_column::kFirstValue + i);
    if (base.CardRecords().sources.SourceCount() > 0) {
        if (values > 1)
            out.push_back(-1);
        out.push_back(cards_column::kOrigin);
    }
}

// Clamps the key count to 1..kMaxCardsSortKeys, then drops trailing keys that are empty (column 0
// with date direction 0) or repeat the column of the key before. For example, keys Date, Title,
// Title become Date, Title. It returns whether the count changed, so Recalculate can tell the
// host.
bool CardsComputation::TrimSortKeys()
{
    int32_t old = settings.sortKeyCount;
    int32_t count = std::clamp(old, 1, kMaxCardsSortKeys);
    while (count > 1) {
        const CardsSortKey& key = settings.sortKeys[size_t(count - 1)];
        const CardsSortKey& before = settings.sortKeys[size_t(count - 2)];
        if ((key.column == 0 && key.dateDirection == 0) || key.column == before.column)
            --count;
        else
            break;
    }
    settings.sortKeyCount = count;
    return count != old;
}

bool CardsComputation::OnlyCardRowsShown() const
{
    return settings.groupsContent == CardsContent::None && !IsColumnShown(cards_column::kNotes) &&
           !IsColumnShown(cards_column::kSignatures);
}

// Sorts keys by the level they order: card id through title become card keys, dimension 1 becomes
// a group key only when groups are listed, and other sortable columns become line keys only when
// lines are listed too. Keys for levels not listed are dropped.
void CardsComputation::PlanSort()
{
    plan = CardsSortPlan();
    bool groupsShown = settings.groupsContent != CardsContent::None;
    bool linesShown = groupsShown && settings.linesContent != CardsContent::None;
    int32_t count = std::clamp(settings.sortKeyCount, 1, kMaxCardsSortKeys);
    for (int32_t k = 0; k < count; ++k) {
        const CardsSortKey& key = settings.sortKeys[size_t(k)];
        if (key.column >= cards_column::kCardId && key.column <= cards_column::kTitle)
            plan.cardKeys.push_back(key);
        else if (key.column == cards_column::kDimension1) {
            if (groupsShown)
                plan.groupKeys.push_back(key);
        } else if (linesShown && IsSortableCardsColumn(key.column))
            plan.lineKeys.push_back(key);
    }
    if (!plan.cardKeys.empty() && plan.cardKeys.front().column == cards_column::kCardId) {
        // The rows are already in card order: ascending needs nothing, descending is a reversal.
        int32_t direction = plan.cardKeys.front().dateDirection;
        // Direction 0 is the listing order already; other direction values leave the key as a
        // normal card key.
        if (direction == 0) {
            plan.cardKeys.clear();
        } else if (direction == 1) {
            // Only this key is kept, and SortNested reverses the cards instead of comparing them.
            plan.cardKeys.resize(1);
            plan.reverse = true;
        }
    }
    // A reversal reverses every row when only card rows exist. It reverses whole card blocks when
    // other rows exist but nothing inside a block is sorted. Otherwise it becomes a nested sort.
    bool onlyCards = OnlyCardRowsShown();
    bool anyKeys = !plan.cardKeys.empty() || !plan.groupKeys.empty() || !plan.lineKeys.empty();
    if (!anyKeys && !plan.reverse)
        plan.method = CardsSortMethod::None;
    else if (plan.reverse) {
        if (onlyCards)
            plan.method = CardsSortMethod::Reverse;
        else if (plan.groupKeys.empty() && plan.lineKeys.empty())
            plan.method = CardsSortMethod::ReverseBlocks;
        else
            plan.method = CardsSortMethod::Nested;
    } else {
        plan.method = onlyCards ? CardsSortMethod::SortCards : CardsSortMethod::Nested;
    }
}

// With no line filter every line is admitted; otherwise the filter's bit at the line's index
// decides.
bool CardsComputation::LineAdmitted(const CardLine* line) const
{
    return lineFilter == nullptr || lineFilter->GetBit(int32_t(line->index));
}

bool CardsComputation::GroupHasAdmittedLine(const CardGroup* group) const
{
    for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
        if (LineAdmitted(line))
            return true;
    }
    return false;
}

// When the selection matches every line, the per-line test is skipped and only the line filter
// applies.
bool CardsComputation::GroupHasAcceptedLine(const CardGroup* group, const AnalysisSelection& selection) const
{
    for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
        if ((everyLineMatches || selection.MatchesLine(line)) && LineAdmitted(line))
            return true;
    }
    return false;
}

bool CardsComputation::CardHasAcceptedGroup(const Card* card, const AnalysisSelection& selection) const
{
    for (const CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
        if (selection.AdmitsGroup(group) && GroupHasAcceptedLine(group, selection))
            return true;
    }
    return false;
}

// With one group, that group is returned without checking that it holds `line`; with several,
// nullptr means no group of the card holds the line.
CardGroup* CardsComputation::GroupHoldingLine(const Card* card, uint32_t line) const
{
    // A card's only group holds all its lines (the usual case where no group rows are listed): no
    // walk over the card's lines for each of them.
    CardGroup* first = base.FirstGroup(card);
    if (first != nullptr && base.NextGroup(first) == nullptr)
        return first;
    for (CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
        for (const CardLine* held = base.FirstLine(group); held; held = base.NextLine(held)) {
            if (held->index == line)
                return group;
        }
    }
    return nullptr;
}

// `appendCursor` and `appendRoom` track the free slots left in the current page. Running out of
// pages or reaching INT32_MAX rows returns false, which the one-thread walk turns into an
// Incomplete run.
bool CardsComputation::AppendRow(CardsRowKind kind, uint32_t object)
{
    // Rows go into the current page directly; a new page is asked of the array only at a page end.
    if (appendRoom == 0) {
        if (rowCount == INT32_MAX)
            return false;
        appendCursor = static_cast<CardsResultRow*>(rows.AtGrow(rowCount));
        if (!appendCursor)
            return false;
        // The mask assumes a power-of-two page size. For example, with 1024-element pages and
        // rowCount 1500, the room is 1024 - 476 = 548 slots.
        appendRoom = PagedArray::kPageElements - (rowCount & (PagedArray::kPageElements - 1));
    }
    appendCursor->kind = kind;
    appendCursor->object = object;
    ++appendCursor;
    --appendRoom;
    ++rowCount;
    return true;
}

// Lines are listed when line content is All or the selection matches them, and only if the line
// filter admits them; any line left out clears `whole`. False only means `add` refused a row.
template <typename Add>
bool CardsComputation::ListLineRows(const CardGroup* group, const AnalysisSelection& selection, Add& add,
                                    bool& whole) const
{
    bool all = settings.linesContent == CardsContent::All;
    for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
        if (!(all || everyLineMatches || selection.MatchesLine(line)) || !LineAdmitted(line)) {
            whole = false;
            continue;
        }
        if (!add(CardsRowKind::Line, line->index))
            return false;
    }
    return true;
}

// Without All content, a group needs the selection's admission and an accepted line. With All
// content, it only needs an admitted line when a line filter is set. Group rows are added only
// when `groupRows` is set, but their lines are still listed.
template <typename Add>
bool CardsComputation::ListGroupRows(const Card* card, const AnalysisSelection& selection,
                                     const CardListing& listing, Add& add, bool& whole) const
{
    bool all = settings.groupsContent == CardsContent::All;
    bool lines = settings.linesContent != CardsContent::None;
    for (const CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
        if ((!all && !(selection.AdmitsGroup(group) && GroupHasAcceptedLine(group, selection))) ||
            (all && lineFilter != nullptr && !GroupHasAdmittedLine(group))) {
            whole = false;
            continue;
        }
        if (listing.groupRows && !add(CardsRowKind::Group, group->index))
            return false;
        if (lines && !ListLineRows(group, selection, add, whole))
            return false;
    }
    return true;
}

// A card the selection rejects, or one without an accepted group, adds no rows and still returns
// true. Otherwise the card row comes first, then groups, then a notes row when the notes text is
// non-empty, then a signatures row when any stamp is set. The `&&` chain stops at the first
// refused row.
template <typename Add>
bool CardsComputation::ListCardRows(const Card* card, const AnalysisSelection& selection,
                                    const CardListing& listing, Add& add, bool& whole) const
{
    if (!selection.MatchesCard(card) || !CardHasAcceptedGroup(card, selection))
        return true;
    return add(CardsRowKind::Card, card->index) &&
           (!listing.groups || ListGroupRows(card, selection, listing, add, whole)) &&
           (!listing.notes || !card->Notes() || !*card->Notes() || add(CardsRowKind::Notes, card->index)) &&
           (!listing.signatures || !HasSignatures(card) || add(CardsRowKind::Signatures, card->index));
}

// Returns false, leaving the one-thread walk to the caller, when there is at most one worker, no
// cards, fewer than two runs' worth of cards, rows already listed, no runs, or more than INT32_MAX
// rows. Otherwise it fills the rows and sets `end` only when the run stopped early.
bool CardsComputation::ListOnWorkers(AnalysisHost& host, const AnalysisSelection& selection,
                                     const CardListing& listing, Card* first, Card* stop, int32_t cards,
                                     AnalysisRunEnd& end)
{
    const size_t perRun = size_t(ScanCardsPerRun());
    if (WorkerThreadCount() <= 1 || first == nullptr || cards <= 0 || size_t(cards) < 2 * perRun || rowCount != 0)
        return false;
    const CardRuns runs = CutCardRuns(base, first, stop, perRun);
    const size_t runCount = runs.starts.size();
    if (runCount == 0)
        return false;
    // Every run holds `perRun` cards except the last, which holds `lastCount`.
    const size_t walkCards = (runCount - 1) * perRun + runs.lastCount;
    // Lists the rows of `count` cards from `card` on through `add`; false when one was left out.
    auto listCards = [&](Card* card, size_t count, auto& add) {
        bool whole = true;
        for (; count > 0; --count, card = base.NextCard(card))
            (void)ListCardRows(card, selection, listing, add, whole);
        return whole;
    };
    // Each run's rows, then each run's first row.
    std::vector<int64_t> rowsOfRun(runCount, 0);
    std::vector<uint8_t> wholeRun(runCount, 1);
    RunTasks(int32_t(runCount), [&](int32_t task) {
        RowCounter count;
        const bool whole = listCards(runs.starts[size_t(task)], runs.CountOf(size_t(task), perRun), count);
        wholeRun[size_t(task)] = whole ? 1 : 0;
        rowsOfRun[size_t(task)] = count.rows;
    });
    // Turns each run's count into the index of its first row. For example, counts 3, 0, 5 become
    // 0, 3, 3 with a total of 8.
    int64_t total = 0;
    for (int64_t& n : rowsOfRun) {
        const int64_t own = n;
        n = total;
        total += own;
    }
    if (total > INT32_MAX)
        return false;
    // The pages after the first are made on the workers: a million rows are megabytes of fresh memory,
    // which the system clears as it is first touched, and the heap touches each block it hands out.
    // Where a page cannot be had, the rows stop at its start, as the walk on one thread's do; the first
    // is made here, so that a listing that memory runs short for at once stops as that walk stops.
    const int32_t pageCount = int32_t((total + PagedArray::kPageElements - 1) >> PagedArray::kPageShift);
    if (pageCount > 0 && rows.ReserveTable(int32_t(total)) && rows.MakePage(0) && pageCount > 1) {
        const int32_t pageTasks = std::min(pageCount - 1, WorkerThreadCount() * kPageTasksPerThread);
        RunTasks(pageTasks, [&](int32_t task) {
            // Splits pages 1..pageCount-1 evenly. With 10 pages and 4 tasks, the tasks make pages
            // 1–2, 3–4, 5–6 and 7–9.
            const int32_t to = 1 + int32_t(int64_t(pageCount - 1) * (task + 1) / pageTasks);
            for (int32_t page = 1 + int32_t(int64_t(pageCount - 1) * task / pageTasks); page < to; ++page) {
                // Only this task's later pages are skipped; other tasks may still make pages
                // beyond the gap, which the truncation below gives back.
                if (!rows.MakePage(page))
                    break;
            }
        });
    }
    // `room` is the row count covered by the unbroken run of pages from page 0, capped at the
    // total.
    int64_t room = 0;
    while (room < total && rows.HasPage(int32_t(room >> PagedArray::kPageShift)))
        room = std::min<int64_t>(room + PagedArray::kPageElements, total);
    if (room < total)
        rows.Truncate(int32_t(room));  // the pages made beyond the first missing one go back
    (void)rows.Reserve(int32_t(room));  // every page below it is there: only the count changes
    RunTasks(int32_t(runCount), [&](int32_t task) {
        // Each run writes from its own offset, so the runs fill disjoint ranges without locking.
        int32_t next = int32_t(rowsOfRun[size_t(task)]);
        CardsResultRow* cursor = nullptr;
        int32_t left = 0;
        // Every page below `room` is there, so the writes only fill them.
        auto write = [&](CardsRowKind kind, uint32_t object) {
            if (next >= room)
                return false;
            if (left == 0) {
                cursor = static_cast<CardsResultRow*>(rows.At(next));
                left = PagedArray::kPageElements - (next & (PagedArray::kPageElements - 1));
            }
            cursor->kind = kind;
            cursor->object = object;
            ++cursor;
            --left;
            ++next;
            return true;
        };
        (void)listCards(runs.starts[size_t(task)], runs.CountOf(size_t(task), perRun), write);
    });
    // The host sees the cards as the walk on one thread shows them: the cancel flag before each card,
    // the progress after it. A cancelled run keeps the rows of the cards before; where the rows did not
    // all find room, the card whose rows reach past it ends the run.
    size_t walked = 0;
    bool roomEnded = false;
    if (room == total) {
        // All rows fit: only the cancel check and progress step are replayed per card, in card
        // order.
        while (walked < walkCards && !host.CancelRequested()) {
            host.StepProgress();
            ++walked;
        }
    } else {
        // Some rows found no room: each card's rows are recounted in order to find the first card
        // whose rows cross `room`.
        int64_t before = 0;
        for (Card* card = runs.starts.front(); walked < walkCards && !host.CancelRequested();
             ++walked, card = base.NextCard(card)) {
            RowCounter count;
            bool ignored = true;
            (void)ListCardRows(card, selection, listing, count, ignored);
            if (before + count.rows > room) {
                roomEnded = true;
                break;
            }
            before += count.rows;
            host.StepProgress();
        }
    }
    rowCount = int32_t(total);
    size_t wholeRuns = runCount;
    bool wholeTail = true;
    if (walked < walkCards) {
        // Runs fully before the stopping card keep their rows. The tail recounts the cards of the
        // partly walked run plus the crossing card. For example, with 100 cards a run and 250
        // walked, 2 runs are whole and 50 tail cards are recounted.
        wholeRuns = walked / perRun;
        const int64_t tailFirst = rowsOfRun[wholeRuns];
        int64_t n = 0;
        // The cards of the last run before the end, and the card whose rows found no room up to there.
        auto count = [&](CardsRowKind, uint32_t) {
            // The tail count stops at `room`, so the crossing card keeps only the rows that were
            // written.
            if (tailFirst + n >= room)
                return false;
            ++n;
            return true;
        };
        const size_t tailCards = walked % perRun + (roomEnded ? 1 : 0);
        wholeTail = listCards(runs.starts[wholeRuns], tailCards, count);
        rowCount = int32_t(tailFirst + n);
        end = roomEnded ? AnalysisRunEnd::Incomplete : AnalysisRunEnd::Cancelled;
    }
    // Cards listed whole only if every kept run and the tail left nothing out; the flag was set by
    // Recalculate before the call.
    for (size_t run = 0; run < wholeRuns; ++run)
        wholeCardsListed = wholeCardsListed && wholeRun[run] != 0;
    wholeCardsListed = wholeCardsListed && wholeTail;
    return true;
}

bool CardsComputation::HasSignatures(const Card* card) const
{
    for (int32_t slot : kSignatureStampSlots) {
        if (!card->Stamp(slot).IsEmpty())
            return true;
    }
    return false;
}

// The shown columns are built first because the listing flags below depend on them. A failed
// selection preparation skips listing, sorting and progress, but EndRun is still called.
void CardsComputation::Recalculate(AnalysisHost& host, AnalysisSelection& selection)
{
    BuildShownColumns();
    rowCount = 0;
    appendCursor = nullptr;
    appendRoom = 0;
    permutation.clear();
    permutation.shrink_to_fit();
    AnalysisRunEnd end = AnalysisRunEnd::Completed;
    everyLineMatches = false;
    wholeCardsListed = false;
    groupRowsListed = false;
    if (!selection.Prepare()) {
        end = AnalysisRunEnd::Failed;
    } else {
        everyLineMatches = selection.MatchesEveryLine();
        CardKey from{fromDate, 0};
        CardKey to{toDate, kOpenEndNumber};
        Card* first = nullptr;
        Card* stop = nullptr;
        int32_t total = base.FindCardsInDateRange(from, to, first, stop);
        host.StartProgress(total);
        CardListing listing;
        // With `cardRowsOnly`, only card rows are listed: no groups, notes or signatures.
        listing.groups = !cardRowsOnly && settings.groupsContent != CardsContent::None;
        // Without dimension-1 components a group row would carry no key: it would be an empty row.
        listing.groupRows = listing.groups && base.DimensionHasComponents(0);
        groupRowsListed = listing.groupRows;
        listing.notes = !cardRowsOnly && !notesHidden && IsColumnShown(cards_column::kNotes);
        listing.signatures = !cardRowsOnly && IsColumnShown(cards_column::kSignatures);
        // Starts true only when groups and lines are both listed; the listing clears it when it
        // leaves out a group or line.
        wholeCardsListed = listing.groups && settings.linesContent != CardsContent::None;
        auto append = [this](CardsRowKind kind, uint32_t object) { return AppendRow(kind, object); };
        if (!ListOnWorkers(host, selection, listing, first, stop, total, end)) {
            // The walk stops at `stop`, at a null card or at the chain's end, whichever comes
            // first.
            for (Card* card = first; card && card != stop && card != base.ChainEnd(); card = base.NextCard(card)) {
                if (host.CancelRequested()) {
                    end = AnalysisRunEnd::Cancelled;
                    break;
                }
                if (!ListCardRows(card, selection, listing, append, wholeCardsListed)) {
                    end = AnalysisRunEnd::Incomplete;
                    break;
                }
                host.StepProgress();
            }
        }
        if (end == AnalysisRunEnd::Incomplete) {
            // A result that looks whole must be whole: say how far it got.
            SetErrorCode(message::kCardsResultIncomplete);
            GetPendingError().message.AddIntegerText(rowCount);
        }
        // The array's count must match `rowCount` before sorting, because the sort reads rows
        // through the array. Trimming comes first so that the plan sees the trimmed keys.
        SyncRowArray();
        if (TrimSortKeys())
            host.SortKeysChanged();
        SortRows(host);
        host.EndProgress();
    }
    host.EndRun(end);
    SyncRowArray();
}

// AtGrow on the last index sets the array's count to `rowCount`; with no rows, only the truncation
// runs.
void CardsComputation::SyncRowArray()
{
    // Rows were written straight into their pages: the array learns its count here, and pages left
    // from a longer earlier result go.
    if (rowCount > 0)
        (void)rows.AtGrow(rowCount - 1);
    rows.Truncate(rowCount);
}

// Produces "label stamp" pairs joined by ", " and skips empty stamps. The notes stamp is added
// last, and only when the notes column is shown.
void CardsComputation::SignaturesText(const Card* card, String& out) const
{
    out.AssignCStr(nullptr);
    auto appendStamp = [&out](int32_t label, const StampedText& stamp) {
        if (stamp.IsEmpty())
            return;
        if (!out.IsEmpty())
            out.AppendCStr(", ");
        out.AppendCStr(LoadText(label));
        out.AppendChar(' ');
        char buffer[kStampedTextCapacity];
        stamp.Format(buffer);
        out.AppendCStr(buffer);
    };
    for (int32_t i = 0; i < 4; ++i)
        appendStamp(kSignatureLabels[i], card->Stamp(kSignatureStampSlots[i]));
    if (IsColumnShown(cards_column::kNotes))
        appendStamp(kNotesStampLabel, card->Stamp(kStampNotes));
}

// --- Sorting ------------------------------------------------------------------------------------------

int32_t CardsComputation::CompareComponents(uint32_t a, uint32_t b, int32_t itemDisplay,
                                            const SortContext& context) const
{
    // Equal component numbers always tie. Tree order compares the ranks from PrepareTreeOrder, and
    // display form 1 flips that result; forms 2–4 ask the host.
    if (a == b)
        return 0;
    if (UsesTreeOrder(itemDisplay)) {
        int32_t rankA = a < context.treeRank.size() ? context.treeRank[a] : INT32_MAX;
        int32_t rankB = b < context.treeRank.size() ? context.treeRank[b] : INT32_MAX;
        int32_t result = rankA < rankB ? -1 : (rankA > rankB ? 1 : 0);
        return itemDisplay == 1 ? -result : result;
    }
    return context.host->CompareRowValues(base, a, b, itemDisplay);
}

// Keys apply in order and the first non-zero result wins. Card id compares the base's card keys;
// every other column besides date compares the titles' display texts with the key's text
// direction.
int32_t CardsComputation::CompareCards(uint32_t a, uint32_t b, const SortContext& context) const
{
    const Card* first = base.CardAt(a);
    const Card* second = base.CardAt(b);
    for (const CardsSortKey& key : plan.cardKeys) {
        int32_t result = 0;
        switch (key.column) {
        case cards_column::kCardId:
            result = base.CompareCardsByKey(first, second, SortDirectionOfIndex(key.dateDirection));
            break;
        case cards_column::kDate: {
            PackedDate dateA = base.CardDate(first);
            PackedDate dateB = base.CardDate(second);
            if (dateA != dateB) {
                // An empty date comes after every other date in either direction.
                if (dateA == 0)
                    result = 1;
                else if (dateB == 0)
                    result = -1;
                else
                    result = (dateA < dateB ? -1 : 1) * (SortDirectionOfIndex(key.dateDirection) == SortDirection::Descending ? -1 : 1);
            }
            break;
        }
        default:
            result = context.host->CompareDisplayTexts(first->title, second->title, SortDirectionOfIndex(key.textDirection));
            break;
        }
        if (result != 0)
            return result;
    }
    return 0;
}

int32_t CardsComputation::CompareGroups(uint32_t a, uint32_t b, const SortContext& context) const
{
    const CardGroup* first = base.GroupAt(a);
    const CardGroup* second = base.GroupAt(b);
    for (const CardsSortKey& key : plan.groupKeys) {
        int32_t result = CompareComponents(uint32_t(first->key), uint32_t(second->key), key.itemDisplay, context);
        if (result != 0)
            return result;
    }
    return 0;
}

// An origin key always ties. A dimension column `d` of 1 or more reads the line's component at
// slot `d - 1`, and value columns compare the line's value in that field using the key's value
// sort.
int32_t CardsComputation::CompareLines(uint32_t a, uint32_t b, const SortContext& context) const
{
    const CardLine* first = base.LineAt(a);
    const CardLine* second = base.LineAt(b);
    for (const CardsSortKey& key : plan.lineKeys) {
        int32_t result = 0;
        int32_t d = DimensionOfCardsColumn(key.column);
        int32_t field = ValueFieldOfCardsColumn(key.column);
        if (key.column == cards_column::kLineText) {
            result = context.host->CompareDisplayTexts(base.LineText(first), base.LineText(second), SortDirectionOfIndex(key.textDirection));
        } else if (d >= 1) {
            result = CompareComponents(base.GetLineComponent(first, d - 1), base.GetLineComponent(second, d - 1),
                                       key.itemDisplay, context);
        } else if (field >= 0) {
            result = CompareValuesForSort(base.GetLineValue(first, field), base.GetLineValue(second, field),
                                          key.valueSort);
        } else if (key.column == cards_column::kOrigin) {
            // Both lines belong to the card being ordered: their origins are the card's.
            result = 0;
        }
        if (result != 0)
            return result;
    }
    return 0;
}

// For each key on a dimension column that uses tree order, components get ranks 0, 1, 2… in
// subtree walk order below that dimension's root; the root itself is not ranked. One table, sized
// to the component pool and indexed by component number, serves all keys.
void CardsComputation::PrepareTreeOrder(const std::vector<CardsSortKey>& keys, SortContext& context) const
{
    for (const CardsSortKey& key : keys) {
        int32_t d = DimensionOfCardsColumn(key.column);
        if (d < 0 || !UsesTreeOrder(key.itemDisplay))
            continue;
        const RecordPool& pool = base.ComponentPool();
        if (context.treeRank.empty())
            context.treeRank.assign(size_t(pool.ElementCount()), INT32_MAX);
        const Component* root = base.Root(d);
        int32_t rank = 0;
        for (const Component* c = root->NextInSubtree(pool, root); c && c != root; c = c->NextInSubtree(pool, root)) {
            if (c->number < context.treeRank.size())
                context.treeRank[c->number] = rank++;
        }
    }
}

// Sorts `count` positions starting at `first`, comparing the objects of the rows they point to.
// Ties fall back to the position, so equal rows keep their computation order; SortIndexRange takes
// inclusive bounds, hence `count - 1`.
void CardsComputation::SortPositions(std::vector<int32_t>& positions, int32_t first, int32_t count,
                                     int32_t (CardsComputation::*compare)(uint32_t, uint32_t, const SortContext&) const,
                                     const SortContext& context)
{
    if (count < 2)
        return;
    int32_t* p = positions.data() + first;
    // Rows that tie on every key keep their computation order.
    auto compareAt = [&](int32_t i, int32_t j) {
        int32_t result = (this->*compare)(RowInComputationOrder(p[i]).object, RowInComputationOrder(p[j]).object,
                                          context);
        if (result != 0)
            return result;
        return p[i] < p[j] ? -1 : (p[i] > p[j] ? 1 : 0);
    };
    auto swapAt = [&](int32_t i, int32_t j) { std::swap(p[i], p[j]); };
    SortIndexRange(compareAt, swapAt, 0, count - 1);
}

void CardsComputation::SortNested(SortContext& context)
{
    // Kinds are read page by page: the walk over the blocks touches every row several times.
    const CardsResultRow* page = nullptr;
    int32_t pageIndex = -1;
    auto KindAt = [&](int32_t i) {
        if ((i >> PagedArray::kPageShift) != pageIndex) {
            pageIndex = i >> PagedArray::kPageShift;
            page = static_cast<const CardsResultRow*>(rows.At(pageIndex << PagedArray::kPageShift));
        }
        return page[i & (PagedArray::kPageElements - 1)].kind;
    };
    // Card row positions mark the blocks; each block runs until the next card row or the end of
    // the rows.
    std::vector<int32_t> cards;
    for (int32_t i = 0; i < rowCount; ++i) {
        if (KindAt(i) == CardsRowKind::Card)
            cards.push_back(i);
    }
    if (plan.reverse)
        std::reverse(cards.begin(), cards.end());
    else if (!plan.cardKeys.empty())
        SortPositions(cards, 0, int32_t(cards.size()), &CardsComputation::CompareCards, context);
    permutation.reserve(size_t(rowCount));
    std::vector<int32_t> groups;
    for (int32_t cardPosition : cards) {
        permutation.push_back(cardPosition);
        int32_t end = cardPosition + 1;
        while (end < rowCount && KindAt(end) != CardsRowKind::Card)
            ++end;
        context.card = RowInComputationOrder(cardPosition).object;
        groups.clear();
        for (int32_t i = cardPosition + 1; i < end; ++i) {
            if (KindAt(i) == CardsRowKind::Group)
                groups.push_back(i);
        }
        if (!plan.groupKeys.empty())
            SortPositions(groups, 0, int32_t(groups.size()), &CardsComputation::CompareGroups, context);
        // Lines right after their card (no group rows listed) sort as one group's lines.
        auto putLines = [&](int32_t after) {
            const int32_t firstLine = int32_t(permutation.size());
            for (int32_t i = after + 1; i < end && KindAt(i) == CardsRowKind::Line; ++i)
                permutation.push_back(i);
            if (!plan.lineKeys.empty())
                SortPositions(permutation, firstLine, int32_t(permutation.size()) - firstLine,
                              &CardsComputation::CompareLines, context);
        };
        putLines(cardPosition);
        for (int32_t groupPosition : groups) {
            permutation.push_back(groupPosition);
            putLines(groupPosition);
        }
        // Notes and signatures rows follow the block's groups and lines, keeping their listed
        // order.
        for (int32_t i = cardPosition + 1; i < end; ++i) {
            CardsRowKind kind = KindAt(i);
            if (kind == CardsRowKind::Notes || kind == CardsRowKind::Signatures)
                permutation.push_back(i);
        }
    }
}

// The permutation is cleared and the plan rebuilt on every call, so an earlier order never
// survives a recalculation.
void CardsComputation::SortRows(AnalysisHost& host)
{
    permutation.clear();
    PlanSort();
    SortContext context;
    context.host = &host;
    switch (plan.method) {
    case CardsSortMethod::None:
        break;
    case CardsSortMethod::Reverse:
        permutation.resize(size_t(rowCount));
        for (int32_t i = 0; i < rowCount; ++i)
            permutation[size_t(i)] = rowCount - 1 - i;
        break;
    // Walks backwards and, at each card row (or at row 0), emits that block in its own order. For
    // example, rows C1 G L C2 L become C2 L C1 G L.
    case CardsSortMethod::ReverseBlocks: {
        permutation.reserve(size_t(rowCount));
        int32_t end = rowCount;
        for (int32_t i = rowCount - 1; i >= 0; --i) {
            if (RowInComputationOrder(i).kind != CardsRowKind::Card && i > 0)
                continue;
            for (int32_t j = i; j < end; ++j)
                permutation.push_back(j);
            end = i;
        }
        break;
    }
    case CardsSortMethod::SortCards:
        permutation.resize(size_t(rowCount));
        for (int32_t i = 0; i < rowCount; ++i)
            permutation[size_t(i)] = i;
        SortPositions(permutation, 0, rowCount, &CardsComputation::CompareCards, context);
        break;
    case CardsSortMethod::Nested:
        // Ranks are prepared for group and line keys before the block walk, which only reads them.
        PrepareTreeOrder(plan.groupKeys, context);
        PrepareTreeOrder(plan.lineKeys, context);
        SortNested(context);
        break;
    }
}

}  // namespace vek
