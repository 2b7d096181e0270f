// ComponentsComputation: the phases, roll-up, filter and sort of a components analysis.
#include "analysis/components/ComponentsComputation.h"

#include <cmath>
#include <limits>

#include "analysis/AnalysisCodes.h"
#include "analysis/CompiledSelection.h"
#include "analysis/LevelValueKinds.h"
#include "foundation/memory/BitSet.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/CardKey.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"

namespace vek {

namespace {

constexpr double kEmptyComponentsValue = std::numeric_limits<double>::quiet_NaN();
constexpr double kLargestCountedAmount = 1e308;
constexpr double kNegligible = 5.2e-7;
constexpr int32_t kBeforePhase = 0;
constexpr int32_t kPeriodPhase = 3;
constexpr int32_t kAfterPhase = 8;
// The distinct card counts' last counted card before any is counted.
constexpr uint32_t kNoComponentsCardCounted = 0xFFFFFFFFu;

bool IsCountedAmount(double amount) { return std::fabs(amount) <= kLargestCountedAmount; }

bool IsNonZeroComponentsValue(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kLargestCountedAmount && std::fabs(value) >= kNegligible;
}

}  // namespace

void ComponentsSettings::CopyFrom(const ComponentsTemplate& definition)
{
    levels = definition.Levels();
    valueField = definition.valueField;
    sortValueField = definition.sortValueField;
    sortItemDisplay = definition.sortItemDisplay;
    sortValueOrder = definition.sortValueOrder;
    viewValueField = definition.viewValueField;
    needsBefore = definition.NeedsBeforePhase();
    needsAfter = definition.NeedsAfterPhase();
    needsCardCount = definition.NeedsCardCount();
    columns = definition.Columns();
    name = definition.NameCStr() != nullptr ? definition.NameCStr() : "";
}

ComponentsComputation::ComponentsComputation(Base& owner) : base(owner), tree(owner) {}

ComponentsComputation::~ComponentsComputation() = default;

void ComponentsComputation::SetPeriod(PackedDate from, PackedDate to)
{
    fromDate = from;
    toDate = to;
}

double ComponentsComputation::RowValue(const ComponentValues& r, int32_t code) const
{
    switch (code) {
    case int32_t(ComponentsValue::Before): return r.before;
    case int32_t(ComponentsValue::Negative): return r.negative;
    case int32_t(ComponentsValue::Positive): return r.positive;
    case int32_t(ComponentsValue::Period): return r.positive + r.negative;
    case int32_t(ComponentsValue::Percentage):
        // Without a period on the root there is no whole to take a share of.
        return percentageBase != 0.0 ? (r.positive + r.negative) / percentageBase : kEmptyComponentsValue;
    case int32_t(ComponentsValue::CardCount): return r.cardCount;
    case int32_t(ComponentsValue::LineCount): return r.lineCount;
    case int32_t(ComponentsValue::AtEnd): return r.before + r.positive + r.negative;
    case int32_t(ComponentsValue::After): return r.after;
    default: return r.before + r.positive + r.negative + r.after;
    }
}

void ComponentsComputation::ClearPhaseSums()
{
    const size_t rows = size_t(tree.RowCount());
    periodSums.assign(rows, PeriodSums{0.0, 0.0, 0, 0, kNoComponentsCardCounted, kNoComponentsCardCounted});
    beforeSums.assign(settings.needsBefore ? rows : 0, 0.0);
    afterSums.assign(settings.needsAfter ? rows : 0, 0.0);
    rolledCardCounts.assign(settings.needsCardCount ? rows : 0, 0);
}

void ComponentsComputation::TransferPhaseSums(bool completed)
{
    // Every field of every row is written: the values of the last computation are not cleared first.
    // A completed run starts each row's roll-up from its own values here; a cancelled one rolls
    // nothing up (its rolled-up values hold the card counts alone).
    const size_t rows = size_t(tree.RowCount());
    const double noBefore = completed ? kEmptyComponentsValue : 0.0;
    values.resize(rows);
    for (size_t r = 0; r < rows; ++r) {
        const PeriodSums& sums = periodSums[r];
        ComponentRowValues& row = values[r];
        row.own.before = settings.needsBefore ? beforeSums[r] : noBefore;
        row.own.positive = sums.positive;
        row.own.negative = sums.negative;
        row.own.after = settings.needsAfter ? afterSums[r] : noBefore;
        row.own.cardCount = sums.cardCount;
        row.own.lineCount = sums.lineCount;
        if (completed) {
            row.rolledUp.before = row.own.before;
            row.rolledUp.positive = sums.positive;
            row.rolledUp.negative = sums.negative;
            row.rolledUp.after = row.own.after;
            row.rolledUp.lineCount = sums.lineCount;
        } else {
            row.rolledUp = ComponentValues();
        }
        row.rolledUp.cardCount = settings.needsCardCount ? rolledCardCounts[r] : 0;
    }
}

void ComponentsComputation::AddPhase(AnalysisHost& runHost, Card* first, Card* end, int32_t phase)
{
    if (first == nullptr || first == end || runHost.CancelRequested())
        return;
    const bool everyLine = current->MatchesEveryLine();
    phaseLines.clear();
    for (Card* card = first; card != end && card != base.ChainEnd(); card = base.NextCard(card)) {
        if (runHost.CancelRequested())
            break;
        if (current->MatchesCard(card)) {
            for (const CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
                if (!current->AdmitsGroup(group))
                    continue;
                for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
                    if (!everyLine && !current->MatchesLine(line))
                        continue;
                    // The phases walk the collector's lines in its order.
                    int32_t row = tree.KnownRowOfCollectedLine(lineCursor);
                    if (row < 0)
                        row = tree.RowOfCollectedLine(lineCursor, group, line);
                    ++lineCursor;
                    double amount = base.GetLineValue(line, valueField);
                    if (IsCountedAmount(amount))
                        phaseLines.push_back(PhaseLine{row, card->index, amount});
                }
            }
        }
        if (phaseLines.size() >= kPhaseLineBatch) {
            AddPhaseLines(phase);
            phaseLines.clear();
        }
        runHost.StepProgress();
    }
    AddPhaseLines(phase);
    phaseLines.clear();
}

void ComponentsComputation::AddPhaseLines(int32_t phase)
{
    const bool countCards = settings.needsCardCount;
    // The rows of successive lines are far apart in a large tree: each line's row is fetched a few
    // lines ahead of its addition, so that the misses overlap.
    constexpr size_t kRowsAhead = 8;
    const size_t count = phaseLines.size();
    if (phase == kBeforePhase || phase == kAfterPhase) {
        LargeTable<double>& sums = phase == kBeforePhase ? beforeSums : afterSums;
        for (size_t i = 0; i < count; ++i) {
            if (i + kRowsAhead < count)
                __builtin_prefetch(&sums[size_t(phaseLines[i + kRowsAhead].row)], 1);
            sums[size_t(phaseLines[i].row)] += phaseLines[i].amount;
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        if (i + kRowsAhead < count) {
            size_t ahead = size_t(phaseLines[i + kRowsAhead].row);
            __builtin_prefetch(&periodSums[ahead], 1);
            if (countCards) {
                // The card count goes on up the tree from the row's parent.
                __builtin_prefetch(&rolledCardCounts[ahead], 1);
                __builtin_prefetch(&tree.Row(int32_t(ahead)));
            }
        }
        const PhaseLine& line = phaseLines[i];
        PeriodSums& own = periodSums[size_t(line.row)];
        if (line.amount > 0.0)
            own.positive += line.amount;
        else if (line.amount < 0.0)
            own.negative += line.amount;
        ++own.lineCount;
        if (countCards) {
            // A card counts once per row, and once in each ancestor's rolled-up count. A row that
            // has counted this card already did so for its ancestors too: a card's lines come
            // together, so nothing counted another card in between.
            if (own.lastCard != line.card) {
                ++own.cardCount;
                own.lastCard = line.card;
            }
            for (int32_t r = line.row; r >= 0 && periodSums[size_t(r)].rolledLastCard != line.card;
                 r = tree.Row(r).parent) {
                periodSums[size_t(r)].rolledLastCard = line.card;
                ++rolledCardCounts[size_t(r)];
            }
        }
    }
}

void ComponentsComputation::RollUpValues()
{
    // TransferPhaseSums started every row's rolled-up values from its own.
    // Every row's index is above its parent's: one backward pass sums whole subtrees.
    for (int32_t row = tree.RowCount() - 1; row >= 1; --row) {
        const ComponentValues& child = values[size_t(row)].rolledUp;
        ComponentValues& parent = values[size_t(tree.Row(row).parent)].rolledUp;
        parent.positive += child.positive;
        parent.negative += child.negative;
        parent.lineCount += child.lineCount;
        if (settings.needsBefore)
            parent.before += child.before;
        if (settings.needsAfter)
            parent.after += child.after;
    }
}

void ComponentsComputation::Recalculate(AnalysisHost& runHost, CompiledSelection& selection)
{
    tree.SaveExpansion();
    // The values keep their memory for TransferPhaseSums, which writes every field of every row.
    bool transferred = false;
    percentageBase = 0.0;
    host = &runHost;
    current = &selection;
    // A field the base does not have would read past the line's values, and counting another one
    // instead would show figures nobody asked for.
    valueField = settings.valueField >= 0 && settings.valueField < base.ValueCount() ? settings.valueField : 0;
    const bool unknownField = valueField != settings.valueField && base.ValueCount() > 0;
    if (unknownField)
        ReportUnknownValueField(settings.name, settings.valueField);
    if (unknownField || !selection.Prepare()) {
        values.clear();
        tree.FinishLevelTree();
        runHost.EndRun(AnalysisRunEnd::Failed);
        current = nullptr;
        return;
    }
    if (toDate < fromDate)
        toDate = fromDate;  // an empty or reversed period runs as its from date alone

    Card* periodFirst = nullptr;
    Card* periodStop = nullptr;
    int32_t periodCards =
        base.FindCardsInDateRange(CardKey{fromDate, 0}, CardKey{toDate, kOpenEndNumber}, periodFirst, periodStop);
    if (periodCards == 0)
        periodStop = periodFirst;
    if (periodFirst == nullptr)
        periodFirst = periodStop = base.ChainEnd();
    int32_t beforeCards = 0;
    int32_t afterCards = 0;
    for (Card* card = base.FirstCard(); settings.needsBefore && card != periodFirst; card = base.NextCard(card))
        ++beforeCards;
    if (settings.needsAfter)
        afterCards = base.CardCount() - beforeCards - periodCards;
    if (!settings.needsBefore)
        beforeCards = 0;
    spanFirst = settings.needsBefore ? base.FirstCard() : periodFirst;
    spanEnd = settings.needsAfter ? base.ChainEnd() : periodStop;
    runHost.StartProgress(beforeCards + periodCards + afterCards);

    AnalysisRunEnd end = AnalysisRunEnd::Completed;
    BitSet selected;
    const BitSet& admitted = selection.Compiled().Components().Admitted();
    int32_t poolCount = base.ComponentPool().ElementCount();
    if (!selected.InitCopy(admitted, admitted.Flags()) ||
        (selected.Count() < poolCount && !selected.ResizeFill(poolCount, false))) {
        SetOutOfMemoryError();
        end = AnalysisRunEnd::Failed;
    }
    if (end == AnalysisRunEnd::Completed) {
        switch (tree.BuildLevelTree(settings.levels, selected, *this)) {
        case LevelTreeBuild::Built: break;
        case LevelTreeBuild::Cancelled: end = AnalysisRunEnd::Cancelled; break;
        case LevelTreeBuild::Incomplete: end = AnalysisRunEnd::Incomplete; break;
        }
        if (end == AnalysisRunEnd::Completed && tree.RowCount() == 0) {
            SetCancelledError();
            end = AnalysisRunEnd::Cancelled;
        }
    }
    if (end == AnalysisRunEnd::Completed) {
        ClearPhaseSums();
        lineCursor = 0;
        if (settings.needsBefore)
            AddPhase(runHost, base.FirstCard(), periodFirst, kBeforePhase);
        AddPhase(runHost, periodFirst, periodStop, kPeriodPhase);
        if (settings.needsAfter)
            AddPhase(runHost, periodStop, base.ChainEnd(), kAfterPhase);
        if (runHost.CancelRequested())
            end = AnalysisRunEnd::Cancelled;
        TransferPhaseSums(end == AnalysisRunEnd::Completed);
        transferred = true;
    }
    if (end == AnalysisRunEnd::Completed) {
        RollUpValues();
        tree.FilterRows(*this);
        const ComponentValues& root = values[0].rolledUp;
        const double rootPeriod = RowValue(root, int32_t(ComponentsValue::Period));
        // A period that rounding left of amounts that cancel out is no whole to take shares of.
        const bool whole = IsNonZeroComponentsValue(rootPeriod) &&
                           !IsNegligibleWhole(rootPeriod, std::fabs(root.positive) + std::fabs(root.negative));
        percentageBase = whole ? rootPeriod / 100.0 : 0.0;
        if (settings.sortValueField >= 0 || settings.sortItemDisplay != 0) {
            LevelTreeSort sort{settings.sortValueField, settings.sortItemDisplay, settings.sortValueOrder};
            tree.SortSiblings(*this, sort);
        }
    }
    if (!transferred)
        values.clear();
    if (values.size() != size_t(tree.RowCount()))
        values.resize(size_t(tree.RowCount()));
    runHost.EndProgress();
    tree.FinishLevelTree();
    runHost.EndRun(end);
    current = nullptr;
    host = nullptr;
}

bool ComponentsComputation::CollectCombinations(LevelTree& levelTree)
{
    const bool everyLine = current->MatchesEveryLine();
    for (Card* card = spanFirst; card != spanEnd && card != base.ChainEnd(); card = base.NextCard(card)) {
        if (host->CancelRequested())
            return false;
        if (current->MatchesCard(card)) {
            for (const CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
                if (!current->AdmitsGroup(group))
                    continue;
                for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
                    if (!everyLine && !current->MatchesLine(line))
                        continue;
                    if (!levelTree.InsertLineCombination(group, line))
                        return true;  // past the fill limit: the tree grows its table and asks again
                }
            }
        }
        host->StepProgress();
    }
    return true;
}

// "In use" means lines of the row's own in the period: lines before or after it, or values that are
// not zero, keep no row (that is the non-zero filter's test).
void ComponentsComputation::MarkRows(std::span<uint8_t> marks) const
{
    for (int32_t row = 1; row < tree.RowCount(); ++row)
        marks[size_t(row)] = RowPassesFilter(row) ? 1 : 0;
}

bool ComponentsComputation::RowPassesFilter(int32_t row) const
{
    return values[size_t(row)].own.lineCount > 0;
}

bool ComponentsComputation::RowHasData(int32_t row, RowValues which) const
{
    const ComponentValues& record = which == RowValues::Own ? values[size_t(row)].own : values[size_t(row)].rolledUp;
    for (int32_t code = 0; code < kComponentsValueCount; ++code) {
        if (settings.columns[size_t(code)].shown && IsNonZeroComponentsValue(RowValue(record, code)))
            return true;
    }
    return false;
}

double ComponentsComputation::GetSortValue(int32_t row) const
{
    return RowValue(values[size_t(row)].rolledUp, settings.sortValueField);
}

int32_t ComponentsComputation::CompareComponents(uint32_t a, uint32_t b, int32_t itemDisplay) const
{
    return host ? host->CompareRowValues(base, a, b, itemDisplay) : 0;
}

void ComponentsComputation::MoveRowData(int32_t from, int32_t to)
{
    values[size_t(to)] = values[size_t(from)];
}

}  // namespace vek
