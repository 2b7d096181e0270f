// The period loops of the time-functions computation: the plain loop that reads the cards once, and
// the shifted loop in which every selection row reads with a cursor of its own.
#include "analysis/timefunctions/TimeFunctionsComputation.h"

#include <algorithm>
#include <bit>

#include "analysis/timefunctions/TimeFunctionFormulaRow.h"
#include "foundation/memory/BitSet.h"
#include "analysis/timefunctions/TimeFunctionRunState.h"
#include "analysis/timefunctions/TimeFunctionSelectionRow.h"
#include "model/base/Base.h"

namespace vek {

// With OpenWhenFed, a period that nothing has been fed into since it opened is given the new key
// in place, so a run of items that feed nothing adds no empty rows. The opening row is never
// rekeyed this way. In every other case a new period opens. The result is false only when opening
// a period fails.
bool TimeFunctionsComputation::OpenItemPeriod(RunState& state, const CardKey& key, Boundaries boundaries)
{
    if (boundaries == Boundaries::OpenWhenFed && state.current != kOpeningRow && !state.fedSinceOpen) {
        RekeyCurrent(state, key);
        return true;
    }
    return OpenPeriod(state, key);
}

// Opens every period boundary a card's key crosses, before any of its lines is fed. For kinds with
// period ends it opens successive ends until the current key reaches the card: with ends E1 < E2 <
// E3, current E1 and a card between E2 and E3, it opens E2 and then E3.
bool TimeFunctionsComputation::OpenCardPeriods(RunState& state, const CardKey& key, Boundaries boundaries)
{
    if (HasPeriodEnds(periodKind)) {
        while (CardKeyGreater(key, state.currentKey)) {
            CardKey next = state.periods.NextEnd(state.currentKey);
            if (!CardKeyGreater(next, state.currentKey))
                break;  // the axis end: the card lies beyond it
            if (!OpenPeriod(state, next))
                return false;
        }
        return true;
    }
    if (periodKind == TimeFunctionPeriodKind::CardDates) {
        // One period per card date, keyed by the day's end so that it holds every card of the day.
        if (key.date > state.currentKey.date)
            return OpenPeriod(state, CardKey{key.date, kOpenEndNumber});
        return true;
    }
    // Each card opens a period of its own, through OpenItemPeriod, so that under OpenWhenFed an
    // empty one is reused.
    if (periodKind == TimeFunctionPeriodKind::Cards)
        return OpenItemPeriod(state, key, boundaries);
    return true;
}

// Each taker first judges the whole card, and the result is kept in cardPasses for the group loop.
// Then every group and line is offered to the rows that admit it. Boundaries open lazily at the
// first accepted line, so cards, groups and lines that feed nothing open no period. The result is
// false when a period cannot open or an aggregator is full.
bool TimeFunctionsComputation::FeedCard(RunState& state, const Card* card, const CardKey& key,
                                        const std::vector<TimeFunctionSelectionRow*>& takers, Boundaries boundaries)
{
    bool anyPasses = false;
    for (TimeFunctionSelectionRow* row : takers) {
        row->cardPasses = row->CardPasses(card, key);
        anyPasses = anyPasses || row->cardPasses;
    }
    // No row passes the card: nothing is opened and the card is skipped.
    if (!anyPasses)
        return true;
    // Boundaries::None opens no period at all; it is used for cards before the axis and for the
    // per-row readers of the shifted loop.
    bool cardOpened = boundaries == Boundaries::None;
    // Rows in row order whose selections the admission masks all tell: which of them take a line is
    // one look-up per component, and only those are visited.
    const bool inRowOrder = &takers == &accumulators;
    for (const CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
        groupTakers.clear();
        bool allMasked = inRowOrder;
        std::fill(groupAdmission.begin(), groupAdmission.end(), 0);
        for (TimeFunctionSelectionRow* row : takers) {
            if (row->cardPasses && row->RunSelection().AdmitsGroup(group)) {
                groupTakers.push_back(row);
                // A row without an admission bit must be asked line by line, so the whole group
                // leaves the fast path.
                if (row->admissionBit < 0)
                    allMasked = false;
                else
                    groupAdmission[size_t(row->admissionBit) / 64] |= uint64_t(1) << (row->admissionBit % 64);
            }
        }
        if (groupTakers.empty())
            continue;
        // A group opens its own period only for the LineGroups kind with boundaries; for other
        // kinds it counts as already opened.
        bool groupOpened = boundaries == Boundaries::None || periodKind != TimeFunctionPeriodKind::LineGroups;
        for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
            // Lines whose bit in lineFilter is clear are skipped for every row.
            if (lineFilter != nullptr && !lineFilter->GetBit(int32_t(line->index)))
                continue;
            bool lineOpened = boundaries == Boundaries::None || periodKind != TimeFunctionPeriodKind::Lines;
            bool valuesRead = false;
            // The row takes the line: period boundaries come before the first accepted line of the
            // card, group or line; the line's amounts are read once for every row that takes it.
            auto take = [&](TimeFunctionSelectionRow* row) {
                // Openings run from outer to inner (card, then group, then line), so the card's
                // key has crossed all period ends before an item period opens.
                if (!cardOpened) {
                    cardOpened = true;
                    if (!OpenCardPeriods(state, key, boundaries))
                        return false;
                }
                if (!groupOpened) {
                    groupOpened = true;
                    if (!OpenItemPeriod(state, key, boundaries))
                        return false;
                }
                if (!lineOpened) {
                    lineOpened = true;
                    if (!OpenItemPeriod(state, key, boundaries))
                        return false;
                }
                if (!valuesRead) {
                    base.GetLineValues(line, lineValues.data());
                    valuesRead = true;
                }
                // A value field at or past the base's value count reads as 0.
                double x = row->ValueField() < base.ValueCount() ? lineValues[size_t(row->ValueField())] : 0.0;
                if (!row->Aggregator().Add(x, card->index, key.date)) {
                    state.stopped = true;  // a value list is full: 3950 is pending
                    return false;
                }
                // Marks the current period as non-empty; OpenItemPeriod and the end of ShiftedLoop
                // test this flag.
                state.fedSinceOpen = true;
                return true;
            };
            // The line's admission bits are ANDed with the group's, and rows are visited from the
            // lowest set bit. For example, word 1 holding 0b1010 takes accumulators[65] and then
            // accumulators[67].
            if (allMasked) {
                admissionMasks.Admitting(line, lineAdmission.data());
                for (size_t w = 0; w < lineAdmission.size(); ++w) {
                    for (uint64_t bits = lineAdmission[w] & groupAdmission[w]; bits != 0; bits &= bits - 1) {
                        if (!take(accumulators[w * 64 + size_t(std::countr_zero(bits))]))
                            return false;
                    }
                }
                continue;
            }
            // The line's mask is read at most once, and only if some taker has a bit.
            bool admissionRead = false;
            for (TimeFunctionSelectionRow* row : groupTakers) {
                if (const int32_t bit = row->admissionBit; bit >= 0) {
                    if (!admissionRead) {
                        admissionMasks.Admitting(line, lineAdmission.data());
                        admissionRead = true;
                    }
                    if ((lineAdmission[size_t(bit) / 64] >> (bit % 64) & 1) == 0)
                        continue;
                } else if (!row->AcceptsLine(line)) {
                    continue;
                }
                if (!take(row))
                    return false;
            }
        }
    }
    return true;
}

// First pass: cards before axisStart feed the current row with no boundaries. Second pass: cards
// from axisStart through axisEnd open periods. Cancellation is checked before each card is fed; a
// false from FeedCard ends the run as Incomplete.
AnalysisRunEnd TimeFunctionsComputation::PlainLoop(AnalysisHost& host, RunState& state)
{
    // What lies before the axis goes into the opening row, without period boundaries.
    if (!accumulators.empty()) {
        for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
            CardKey key;
            base.GetCardKey(card, key);
            // Stops at the first card whose key is not before axisStart; the second loop picks up
            // from there.
            if (!CardKeyLess(key, axisStart))
                break;
            if (host.CancelRequested())
                return AnalysisRunEnd::Cancelled;
            if (!FeedCard(state, card, key, accumulators, Boundaries::None))
                return AnalysisRunEnd::Incomplete;
            host.StepProgress();
        }
    }
    for (Card* card = base.FindCardAtOrAfter(axisStart); card != base.ChainEnd(); card = base.NextCard(card)) {
        CardKey key;
        base.GetCardKey(card, key);
        if (CardKeyGreater(key, axisEnd))
            break;
        if (host.CancelRequested())
            return AnalysisRunEnd::Cancelled;
        if (!FeedCard(state, card, key, accumulators, Boundaries::Open))
            return AnalysisRunEnd::Incomplete;
        host.StepProgress();
    }
    return EndPlainLoop(state);
}

// Opens the empty periods that remain up to axisEnd, so every period on the axis gets a row even
// with no card in it, then finishes the last row.
AnalysisRunEnd TimeFunctionsComputation::EndPlainLoop(RunState& state)
{
    if (HasPeriodEnds(periodKind)) {
        // Empty periods up to the axis end.
        while (CardKeyLess(state.currentKey, axisEnd)) {
            CardKey next = state.periods.NextEnd(state.currentKey);
            if (!CardKeyGreater(next, state.currentKey))
                break;
            if (!OpenPeriod(state, next))
                return AnalysisRunEnd::Incomplete;
        }
    }
    FinishRow(state);
    return AnalysisRunEnd::Completed;
}

// Feeds the cards with keys up to `end` to this row alone. The cursor lives in the row, so
// repeated calls with rising ends resume where the last one stopped and each card is read once per
// row.
AnalysisRunEnd TimeFunctionsComputation::ReadRowUpTo(RunState& state, TimeFunctionSelectionRow& row,
                                                     const CardKey& end, AnalysisHost& host)
{
    // singleTaker is a member list that is refilled on each call. Because it is not accumulators,
    // FeedCard takes the per-row path.
    singleTaker.assign(1, &row);
    while (row.cursor != base.ChainEnd()) {
        CardKey key;
        base.GetCardKey(row.cursor, key);
        if (CardKeyGreater(key, end))
            break;
        if (host.CancelRequested())
            return AnalysisRunEnd::Cancelled;
        if (!FeedCard(state, row.cursor, key, singleTaker, Boundaries::None))
            return AnalysisRunEnd::Incomplete;
        row.cursor = base.NextCard(row.cursor);
        host.StepProgress();
    }
    return AnalysisRunEnd::Completed;
}

AnalysisRunEnd TimeFunctionsComputation::ReadRowsUpTo(RunState& state, const std::vector<TimeFunctionSelectionRow*>& readers,
                                                      const CardKey& periodEnd, AnalysisHost& host)
{
    for (TimeFunctionSelectionRow* row : readers) {
        // Each row reads up to its own end: the period end moved by the row's shift, taken as the
        // end of a range. Rows thus lag or lead the period by their shift.
        CardKey end = row->Shift().Apply(periodEnd, periodKind, ShiftedKeyEdge::RangeEnd);
        if (AnalysisRunEnd result = ReadRowUpTo(state, *row, end, host); result != AnalysisRunEnd::Completed)
            return result;
    }
    return AnalysisRunEnd::Completed;
}

AnalysisRunEnd TimeFunctionsComputation::StepDay(RunState& state, PackedDate day,
                                                 const std::vector<TimeFunctionSelectionRow*>& readers,
                                                 AnalysisHost& host)
{
    // kOpenEndNumber makes the key cover every card of the day.
    CardKey key{day, kOpenEndNumber};
    if (!OpenItemPeriod(state, key, Boundaries::OpenWhenFed))
        return AnalysisRunEnd::Incomplete;
    return ReadRowsUpTo(state, readers, key, host);
}

// Each row's cursor starts at the first card. The opening read, up to the current key, fills the
// opening row with each row's own shifted share. Each period is opened before the rows read up to
// its end, so those reads land in it.
AnalysisRunEnd TimeFunctionsComputation::ShiftedLoop(AnalysisHost& host, RunState& state)
{
    for (TimeFunctionSelectionRow* row : accumulators)
        row->cursor = base.FirstCard();
    if (AnalysisRunEnd end = ReadRowsUpTo(state, accumulators, state.currentKey, host); end != AnalysisRunEnd::Completed)
        return end;
    if (HasPeriodEnds(periodKind)) {
        while (CardKeyLess(state.currentKey, axisEnd)) {
            CardKey next = state.periods.NextEnd(state.currentKey);
            if (!CardKeyGreater(next, state.currentKey))
                break;
            if (!OpenPeriod(state, next))
                return AnalysisRunEnd::Incomplete;
            if (AnalysisRunEnd end = ReadRowsUpTo(state, accumulators, next, host); end != AnalysisRunEnd::Completed)
                return end;
        }
        FinishRow(state);
        return AnalysisRunEnd::Completed;
    }

    // Kinds A, C, G and L: days are stepped one by one; a day opens a period only when a line was fed
    // since the last one opened, else the empty current period takes the day's key. For C, G and L
    // the rows without a shift take the cards in between, as the plain loop does.
    std::vector<TimeFunctionSelectionRow*> dayReaders;
    std::vector<TimeFunctionSelectionRow*> cardReaders;
    for (TimeFunctionSelectionRow* row : accumulators) {
        // Shifted rows and all rows of the card-date kind step by day; unshifted rows of the other
        // kinds take cards one by one.
        bool byDay = row->HasShift() || periodKind == TimeFunctionPeriodKind::CardDates;
        (byDay ? dayReaders : cardReaders).push_back(row);
    }
    PackedDate day = axisStart.date;
    // Stays false when axisStart lies after axisEnd. It also turns false when NextPackedDate
    // returns the same day, which ends the stepping.
    bool daysLeft = day <= axisEnd.date;
    // Steps each day from where the last call stopped through `last` inclusive, so across the card
    // loop and the final call every day of the axis is stepped once.
    auto stepDaysThrough = [&](PackedDate last) {
        while (daysLeft && day <= last) {
            if (AnalysisRunEnd end = StepDay(state, day, dayReaders, host); end != AnalysisRunEnd::Completed)
                return end;
            PackedDate next = NextPackedDate(day);
            daysLeft = next != day && next <= axisEnd.date;
            day = next;
        }
        return AnalysisRunEnd::Completed;
    };
    if (!cardReaders.empty()) {
        for (Card* card = base.FindCardAtOrAfter(axisStart); card != base.ChainEnd(); card = base.NextCard(card)) {
            CardKey key;
            base.GetCardKey(card, key);
            if (CardKeyGreater(key, axisEnd))
                break;
            // The days through the card's date are stepped first, so the day readers' lines for
            // that date come before the card readers open their period.
            if (AnalysisRunEnd end = stepDaysThrough(key.date); end != AnalysisRunEnd::Completed)
                return end;
            if (host.CancelRequested())
                return AnalysisRunEnd::Cancelled;
            if (!FeedCard(state, card, key, cardReaders, Boundaries::OpenWhenFed))
                return AnalysisRunEnd::Incomplete;
            host.StepProgress();
        }
    }
    if (AnalysisRunEnd end = stepDaysThrough(axisEnd.date); end != AnalysisRunEnd::Completed)
        return end;
    // An empty first period row is still finished; only a later empty one is dropped.
    if (!state.fedSinceOpen && state.current > kFirstPeriodRow) {
        // An empty last period is dropped; the one before it was finished when this one opened.
        --rowCount;
    } else {
        FinishRow(state);
    }
    return AnalysisRunEnd::Completed;
}

}  // namespace vek
