// The plain loop of the time-functions computation shared out over threads (CardScan). Workers test the
// cards of contiguous runs against the selection rows and read the amounts of the lines the rows take;
// the calling thread then feeds those lines to the rows card by card in key order, opening the periods as
// the plain loop does. Every aggregator therefore takes the same amounts in the same order, and the
// result is the plain loop's bit for bit; only the tests and the reading are done apart.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "analysis/CardScan.h"
#include "analysis/timefunctions/TimeFunctionRunState.h"
#include "analysis/timefunctions/TimeFunctionSelectionRow.h"
#include "foundation/memory/BitSet.h"
#include "foundation/memory/HandOver.h"
#include "analysis/timefunctions/TimeFunctionsComputation.h"
#include "model/base/Base.h"
#include "platform/WorkerThreads.h"

namespace vek {

namespace {

constexpr size_t kMaskBits = 64;

}  // namespace

// What every task of a run shares: which row tests the lines of which (rows with equal selections
// test once between them), and the value fields the rows read.
struct TimeFunctionsComputation::ScanPlan {
    size_t maskWords = 1;             // 64-bit words of a line's taker mask
    std::vector<size_t> tester;       // per row: the row whose line test it shares
    std::vector<int32_t> fields;      // the value fields read, each once
    std::vector<int32_t> fieldSlot;   // per row: its field's place in `fields`, -1 for no field (0.0)
    std::vector<uint64_t> masked;     // maskWords words: the rows the admission masks tell about
    // Per row, for the calling thread's feed: its aggregator. And whether every row only sums and no
    // group or line opens a period (the usual template), so that a line's amount goes to its rows
    // without a turn through the modes (FeedScannedSums).
    std::vector<TimeFunctionAggregator*> aggregators;
    bool sumsOnly = true;
};

// One task's findings: the cards up to the axis end with a line some row takes, and those lines, in
// key order. Each has cache lines of its own: a worker grows one part's lists while the calling
// thread reads the part before it.
struct alignas(kCacheLineBytes) TimeFunctionsComputation::ScanPart {
    struct ScannedCard {
        // The card's record index: the calling thread reads no card record, whose memory the worker
        // that scanned it holds.
        uint32_t card;
        CardKey key;
        uint32_t position;  // among the run's cards
        uint32_t lineEnd;   // its lines end here (the previous card's end is where they start)
    };
    std::vector<ScannedCard> cards;
    std::vector<uint8_t> groupStarts;  // per line: whether it is the first line taken of its group
    std::vector<uint64_t> takers;      // per line: maskWords words, bit r for the r-th row
    std::vector<double> amounts;       // per line: the amount in each field of the plan
    int32_t cardsRead = 0;             // cards up to the axis end
    bool pastAxis = false;             // the run met a card after the axis end

    void Clear()
    {
        // The calling thread has read what the part held.
        EmptyForRefill(cards);
        EmptyForRefill(groupStarts);
        EmptyForRefill(takers);
        EmptyForRefill(amounts);
        cardsRead = 0;
        pastAxis = false;
    }
};

void TimeFunctionsComputation::ScanCards(const ScanPlan& plan, Card* first, size_t count, ScanPart& part) const
{
    part.Clear();
    const size_t rows = accumulators.size();
    const size_t words = plan.maskWords;
    std::vector<uint8_t> passes(rows, 0);
    std::vector<uint64_t> groupTakers(words, 0);
    std::vector<uint64_t> lineTakers(words, 0);
    // The answer of each tester for the line being tested, valid when its stamp is the line's.
    std::vector<uint32_t> stamp(rows, 0);
    std::vector<uint8_t> answer(rows, 0);
    const std::vector<uint64_t>& masked = plan.masked;
    std::vector<uint64_t> admission(admissionMasks.Words(), 0);  // the masks' answer for the line tested
    uint32_t lineStamp = 0;
    const Card* card = first;
    for (size_t c = 0; c < count; ++c, card = base.NextCard(card)) {
        CardKey key;
        base.GetCardKey(card, key);
        if (CardKeyGreater(key, axisEnd)) {
            part.pastAxis = true;
            return;
        }
        ++part.cardsRead;
        bool anyPasses = false;
        for (size_t r = 0; r < rows; ++r) {
            passes[r] = accumulators[r]->CardPasses(card, key) ? 1 : 0;
            anyPasses = anyPasses || passes[r] != 0;
        }
        if (!anyPasses)
            continue;
        const size_t linesBefore = part.groupStarts.size();
        for (const CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
            bool anyTakes = false;
            for (size_t r = 0; r < rows; ++r) {
                bool takes = passes[r] != 0 && accumulators[r]->RunSelection().AdmitsGroup(group);
                if (r % kMaskBits == 0)
                    groupTakers[r / kMaskBits] = 0;
                if (takes)
                    groupTakers[r / kMaskBits] |= uint64_t(1) << (r % kMaskBits);
                anyTakes = anyTakes || takes;
            }
            if (!anyTakes)
                continue;
            bool firstInGroup = true;
            for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
                if (lineFilter != nullptr && !lineFilter->GetBit(int32_t(line->index)))
                    continue;
                if (++lineStamp == 0) {
                    std::fill(stamp.begin(), stamp.end(), 0);
                    lineStamp = 1;
                }
                bool anyTaken = false;
                bool admissionRead = false;
                for (size_t w = 0; w < words; ++w) {
                    uint64_t taken = 0;
                    if (uint64_t told = groupTakers[w] & masked[w]; told != 0) {
                        if (!admissionRead) {
                            admissionMasks.Admitting(line, admission.data());
                            admissionRead = true;
                        }
                        taken = told & admission[w];
                    }
                    for (uint64_t bits = groupTakers[w] & ~masked[w]; bits != 0; bits &= bits - 1) {
                        size_t r = w * kMaskBits + size_t(std::countr_zero(bits));
                        size_t t = plan.tester[r];
                        if (stamp[t] != lineStamp) {
                            stamp[t] = lineStamp;
                            answer[t] = accumulators[t]->RunSelection().MatchesLine(line) ? 1 : 0;
                        }
                        if (answer[t] != 0)
                            taken |= uint64_t(1) << (r % kMaskBits);
                    }
                    lineTakers[w] = taken;
                    anyTaken = anyTaken || taken != 0;
                }
                if (!anyTaken)
                    continue;
                part.groupStarts.push_back(firstInGroup ? 1 : 0);
                firstInGroup = false;
                if (words == 1)
                    part.takers.push_back(lineTakers[0]);  // as nearly always: not a copy of a range
                else
                    part.takers.insert(part.takers.end(), lineTakers.begin(), lineTakers.end());
                for (int32_t field : plan.fields)
                    part.amounts.push_back(base.GetLineValue(line, field));
            }
        }
        if (part.groupStarts.size() > linesBefore)
            part.cards.push_back({card->index, key, uint32_t(c), uint32_t(part.groupStarts.size())});
    }
}

// FeedScannedCard where every row only sums and the lines open no periods of their own (the usual
// template): the card's periods are opened once, then each line's amount goes to its rows in the
// order Add would take them. Small enough to be made part of the calling thread's loop.
inline bool TimeFunctionsComputation::FeedScannedSums(RunState& state, const ScanPlan& plan, const ScanPart& part,
                                                      size_t index, uint32_t& line, Boundaries boundaries)
{
    const ScanPart::ScannedCard& scanned = part.cards[index];
    if (line >= scanned.lineEnd)
        return true;
    if (boundaries != Boundaries::None && !OpenCardPeriods(state, scanned.key, boundaries))
        return false;
    const size_t words = plan.maskWords;
    const size_t fieldCount = plan.fields.size();
    TimeFunctionAggregator* const* aggregators = plan.aggregators.data();
    const int32_t* fieldSlot = plan.fieldSlot.data();
    for (; line < scanned.lineEnd; ++line) {
        const uint64_t* takers = part.takers.data() + size_t(line) * words;
        const double* amounts = part.amounts.data() + size_t(line) * fieldCount;
        for (size_t w = 0; w < words; ++w) {
            for (uint64_t bits = takers[w]; bits != 0; bits &= bits - 1) {
                const size_t r = w * kMaskBits + size_t(std::countr_zero(bits));
                const int32_t slot = fieldSlot[r];
                aggregators[r]->AddToSum(slot >= 0 ? amounts[slot] : 0.0);
            }
        }
    }
    state.fedSinceOpen = true;  // every line the scan keeps goes to some row
    return true;
}

bool TimeFunctionsComputation::FeedScannedCard(RunState& state, const ScanPlan& plan, const ScanPart& part,
                                               size_t index, uint32_t& line, Boundaries boundaries)
{
    // As FeedCard: the boundaries come before the first taken line of the card, of each group (kind
    // G) and of each line (kind L), and each line goes to its rows in row order.
    const ScanPart::ScannedCard& scanned = part.cards[index];
    const size_t words = plan.maskWords;
    const size_t fieldCount = plan.fields.size();
    bool cardOpened = boundaries == Boundaries::None;
    for (; line < scanned.lineEnd; ++line) {
        if (!cardOpened) {
            cardOpened = true;
            if (!OpenCardPeriods(state, scanned.key, boundaries))
                return false;
        }
        if (boundaries != Boundaries::None && periodKind == TimeFunctionPeriodKind::LineGroups &&
            part.groupStarts[line] != 0) {
            if (!OpenItemPeriod(state, scanned.key, boundaries))
                return false;
        }
        if (boundaries != Boundaries::None && periodKind == TimeFunctionPeriodKind::Lines) {
            if (!OpenItemPeriod(state, scanned.key, boundaries))
                return false;
        }
        const uint64_t* takers = part.takers.data() + size_t(line) * words;
        const double* amounts = part.amounts.data() + size_t(line) * fieldCount;
        for (size_t w = 0; w < words; ++w) {
            for (uint64_t bits = takers[w]; bits != 0; bits &= bits - 1) {
                size_t r = w * kMaskBits + size_t(std::countr_zero(bits));
                int32_t slot = plan.fieldSlot[r];
                double x = slot >= 0 ? amounts[slot] : 0.0;
                if (!accumulators[r]->Aggregator().Add(x, scanned.card, scanned.key.date)) {
                    state.stopped = true;  // a value list is full: 3950 is pending
                    return false;
                }
                state.fedSinceOpen = true;
            }
        }
    }
    return true;
}

AnalysisRunEnd TimeFunctionsComputation::ScannedLoop(AnalysisHost& host, RunState& state)
{
    const size_t rows = accumulators.size();
    ScanPlan plan;
    plan.maskWords = (rows + kMaskBits - 1) / kMaskBits;
    plan.tester.resize(rows);
    plan.fieldSlot.assign(rows, -1);
    plan.masked.assign(plan.maskWords, 0);
    plan.aggregators.resize(rows);
    plan.sumsOnly = periodKind != TimeFunctionPeriodKind::LineGroups && periodKind != TimeFunctionPeriodKind::Lines;
    for (size_t r = 0; r < rows; ++r) {
        plan.aggregators[r] = &accumulators[r]->Aggregator();
        plan.sumsOnly = plan.sumsOnly && plan.aggregators[r]->SumsOnly();
        if (admissionMasks.Covers(r))
            plan.masked[r / kMaskBits] |= uint64_t(1) << (r % kMaskBits);
        const TimeFunctionSelectionRow* tester = &accumulators[r]->LineTester();
        plan.tester[r] = size_t(std::find(accumulators.begin(), accumulators.end(), tester) - accumulators.begin());
        int32_t field = accumulators[r]->ValueField();
        if (field < 0 || field >= base.ValueCount())
            continue;
        auto known = std::find(plan.fields.begin(), plan.fields.end(), field);
        plan.fieldSlot[r] = int32_t(known - plan.fields.begin());
        if (known == plan.fields.end())
            plan.fields.push_back(field);
    }

    // The cards up to the axis end: what lies before the axis goes into the opening row.
    Card* first = nullptr;
    Card* stop = nullptr;
    if (base.FindCardsInDateRange(CardKey{}, axisEnd, first, stop) == 0 || first == nullptr)
        first = stop = base.ChainEnd();
    std::vector<ScanPart> parts(static_cast<size_t>(ScanRunSlots()));
    AnalysisRunEnd end = AnalysisRunEnd::Completed;
    ScanCardRuns(
        base, first, stop, int32_t(parts.size()),
        [&](int32_t slot, Card* runFirst, size_t count) { ScanCards(plan, runFirst, count, parts[size_t(slot)]); },
        [&](int32_t slot) {
            // Card by card as the plain loop: the cancel flag before each, the progress after it.
            const ScanPart& part = parts[size_t(slot)];
            uint32_t line = 0;
            size_t fed = 0;
            for (int32_t c = 0; c < part.cardsRead; ++c) {
                if (host.CancelRequested()) {
                    end = AnalysisRunEnd::Cancelled;
                    return false;
                }
                if (fed < part.cards.size() && part.cards[fed].position == uint32_t(c)) {
                    // The opening row takes its cards without period boundaries.
                    const Boundaries boundaries = CardKeyLess(part.cards[fed].key, axisStart) ? Boundaries::None : Boundaries::Open;
                    if (!(plan.sumsOnly ? FeedScannedSums(state, plan, part, fed, line, boundaries)
                                   : FeedScannedCard(state, plan, part, fed, line, boundaries))) {
                        end = AnalysisRunEnd::Incomplete;
                        return false;
                    }
                    ++fed;
                }
                host.StepProgress();
            }
            return !part.pastAxis;
        });
    return end == AnalysisRunEnd::Completed ? EndPlainLoop(state) : end;
}

}  // namespace vek
