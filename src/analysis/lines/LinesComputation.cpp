/*
 * Walks the base's chain of cards in three stretches, split by the period's from and to dates.
 * Before the period, values are only summed. In the period, each accepted line is recorded as a
 * result row carrying its running balance, and per-field statistics are gathered along the way.
 * After the period, values are again only summed. Results live in a paged array: first a block of
 * statistics rows, closed by a row of id 0, then the line rows in card order. Recalculate resets
 * everything and runs the phases, then FinishFields derives averages, interest, medians and
 * variance. The plot, range and search methods only read the rows a run has left.
 */
#include "analysis/lines/LinesComputation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/AnalysisCodes.h"
#include "foundation/memory/CountedValueSet.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"

namespace vek {

namespace {

// NaN marks a statistic with no figure, such as an average over zero lines.
constexpr double kEmptyValue = std::numeric_limits<double>::quiet_NaN();

// A zero or non-finite rate counts as no rate at all: there is no interest row and no interest
// accrues.
bool RateInForce(double rate) { return std::isfinite(rate) && rate != 0.0; }

}  // namespace

// The walk of the period: the running balance of every field and the last accrual date.
struct LinesComputation::PeriodState {
    // One running balance per value field, starting from the field's sum before the period.
    std::vector<double> balance;
    // The buffer holds at least one element, so its data pointer is usable even when there are no
    // value fields.
    std::vector<double> values;
    bool dayWeighting = false;
    bool extremes = false;
    bool compound = false;
    // The growth factor is 1 + rate/100. A rate of 5 gives 1.05.
    double positiveGrowth = 1.0;
    double negativeGrowth = 1.0;
    // The date, and its day number, up to which balance-days and interest have been accrued.
    PackedDate lastDate = 0;
    int32_t lastDay = 0;
    // The number of line rows so far, used as n in the running mean.
    int64_t lineRows = 0;
};

LinesComputation::LinesComputation(Base& owner) : base(owner), rows(int32_t(sizeof(LinesResultRow)), 0)
{
    settings.SetDefaults(base, 0);
}

LinesComputation::~LinesComputation() = default;

void LinesComputation::SetPeriod(PackedDate from, PackedDate to)
{
    fromDate = from;
    toDate = to;
}

bool LinesComputation::PositiveRateInForce() const { return RateInForce(settings.positiveRate); }
bool LinesComputation::NegativeRateInForce() const { return RateInForce(settings.negativeRate); }

LinesResultRow LinesComputation::RowAt(int32_t i) const
{
    // An index with no stored element gives a row with no records and a zero balance.
    LinesResultRow row{kNoRecord, kNoRecord, 0, 0.0f, 0.0};
    if (const void* stored = rows.At(i))
        std::memcpy(&row, stored, sizeof row);
    return row;
}

bool LinesComputation::ReserveRows(int32_t more)
{
    if (more <= 0)
        return true;
    // This guards against int overflow and against the row limit, where a negative limit means no
    // limit. With a limit of 1000, 998 rows and 3 more wanted, the call fails.
    if (rowCount > INT32_MAX - more || (rowLimit >= 0 && rowCount + more > rowLimit))
        return false;
    // The rows grow one page after another, so every page below the array's count exists.
    if (rowCount + more <= rows.Count())
        return true;
    // Every page the rows will fall on, so that appending them cannot fail half-way through a card;
    // each is counted whole, so the next cards on it need no call here.
    int32_t last = rowCount + more - 1;
    // i | (kPageElements - 1) is the last index of the page holding i, and the +1 steps to the
    // next page. With pages of 256, i = 300 grows index 511 and then moves on to 512.
    for (int32_t i = rowCount; i <= last; i = (i | (PagedArray::kPageElements - 1)) + 1) {
        if (!rows.AtGrow(i | (PagedArray::kPageElements - 1)))
            return false;
    }
    return true;
}

bool LinesComputation::AppendRow(const LinesResultRow& row)
{
    if (!ReserveRows(1))
        return false;
    // ReserveRows has made sure the slot at rowCount exists.
    std::memcpy(rows.At(rowCount), &row, sizeof row);
    ++rowCount;
    return true;
}

LinesResultRow* LinesComputation::RowSlot(int32_t i)
{
    return static_cast<LinesResultRow*>(rows.At(i));
}

void LinesComputation::SyncRowArray()
{
    // Truncation drops any page that was grown by a reservation but never filled.
    rows.Truncate(rowCount);
}

void LinesComputation::AppendStatisticsRows()
{
    // statisticsRows grows only when an append succeeds, so Recalculate can compare it with the
    // number of rows it wanted.
    auto add = [this](int32_t id) {
        if (!AppendRow(LinesResultRow{kNoRecord, kNoRecord, uint32_t(id), 0.0f, 0.0}))
            return false;
        ++statisticsRows;
        return true;
    };
    bool ok = true;
    for (const LinesStatisticEntry& entry : FlaggedLinesStatistics()) {
        if (ok && Flag(entry.statistic))
            ok = add(entry.textNumber);
    }
    if (ok && PositiveRateInForce())
        ok = add(kPositiveInterestId);
    if (ok && NegativeRateInForce())
        ok = add(kNegativeInterestId);
    // The closing row of id 0 is added only to a block that is not empty. If it fails here,
    // Recalculate's count check reports it.
    if (ok && statisticsRows > 0)
        (void)add(0);
}

AnalysisRunEnd LinesComputation::SumPhase(AnalysisHost& host, Card* first, Card* stop, bool intoBefore)
{
    std::vector<double> values(size_t(std::max(valueCount, 1)));
    // The sums are kept apart from the fields so that they stay in registers, and added in the same order.
    std::vector<double> sums(static_cast<size_t>(valueCount));
    // The sums start from the stored totals, so a phase adds to what is already there.
    for (int32_t k = 0; k < valueCount; ++k)
        sums[size_t(k)] = intoBefore ? fields[size_t(k)].before : fields[size_t(k)].after;
    // When the selection matches every line, the check on each line is skipped.
    const bool everyLine = current->MatchesEveryLine();
    AnalysisRunEnd end = AnalysisRunEnd::Completed;
    // A null first card means no walk at all. The walk also stops at the stop card or at the end
    // of the chain.
    for (Card* card = first; card && card != stop && card != base.ChainEnd(); card = base.NextCard(card)) {
        if (host.CancelRequested()) {
            end = AnalysisRunEnd::Cancelled;
            break;
        }
        if (current->MatchesCard(card)) {
            for (const CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
                if (!current->AdmitsGroup(group))
                    continue;
                for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
                    if (!everyLine && !LineAccepted(line))
                        continue;
                    base.GetLineValues(line, values.data());
                    for (int32_t k = 0; k < valueCount; ++k)
                        sums[size_t(k)] += values[size_t(k)];
                }
            }
        }
        // Each card steps progress once, matched or not, so together the three phases step each
        // card once against the total given to StartProgress.
        host.StepProgress();
    }
    for (int32_t k = 0; k < valueCount; ++k)
        (intoBefore ? fields[size_t(k)].before : fields[size_t(k)].after) = sums[size_t(k)];
    return end;
}

// Interest rates are quoted per year of 365 days, so the compounding exponent counts such years.
double LinesComputation::CompoundFactor(double growth, int32_t day, int32_t lastDay) const
{
    // This is the growth, up to the period end, of a balance held from lastDay to day. With growth
    // 1.05, 365 days to the end and 0 days left, it gives 1.05 − 1 = 0.05.
    return std::pow(growth, double(endDay - lastDay) / kRateDaysPerYear) -
           std::pow(growth, double(endDay - day) / kRateDaysPerYear);
}

void LinesComputation::AccrueToDate(PeriodState& state, PackedDate date)
{
    // Several cards on the same date accrue only once.
    if (date == state.lastDate)
        return;
    int32_t day = PackedDateToDayNumber(date);
    // The balance has been held unchanged for this many days since the last accrual.
    double days = double(day - state.lastDay);
    // The factors depend on the date only: worked out once for every field.
    double positiveFactor = 0.0;
    double negativeFactor = 0.0;
    if (state.compound) {
        if (PositiveRateInForce())
            positiveFactor = CompoundFactor(state.positiveGrowth, day, state.lastDay);
        if (NegativeRateInForce())
            negativeFactor = CompoundFactor(state.negativeGrowth, day, state.lastDay);
    }
    for (int32_t k = 0; k < valueCount; ++k) {
        double b = state.balance[size_t(k)];
        LinesFieldStatistics& field = fields[size_t(k)];
        // Positive and negative balances accrue separately. Negative balance-days are negative
        // numbers, and a zero balance adds nothing.
        if (b > 0.0) {
            field.positiveBalanceDays += b * days;
            field.positiveInterest += b * positiveFactor;
        } else if (b < 0.0) {
            field.negativeBalanceDays += b * days;
            field.negativeInterest += b * negativeFactor;
        }
    }
    state.lastDay = day;
    state.lastDate = date;
}

AnalysisRunEnd LinesComputation::PeriodPhase(AnalysisHost& host, Card* first, Card* stop)
{
    PeriodState state;
    state.balance.resize(size_t(valueCount));
    state.values.resize(size_t(std::max(valueCount, 1)));
    for (int32_t k = 0; k < valueCount; ++k) {
        LinesFieldStatistics& field = fields[size_t(k)];
        // The running balance and both balance extremes start from the sum before the period.
        state.balance[size_t(k)] = field.before;
        field.highestBalance = field.before;
        field.lowestBalance = field.before;
    }
    // Balance-days are walked only when interest or a day-weighted statistic needs them.
    state.dayWeighting = PositiveRateInForce() || NegativeRateInForce() || Flag(LinesStatistic::Average) ||
                         Flag(LinesStatistic::TurnoverTime) || Flag(LinesStatistic::TurnoverRate);
    state.extremes = Flag(LinesStatistic::Maximum) || Flag(LinesStatistic::Minimum);
    state.compound = settings.interestMethod == InterestMethod::Compound;
    state.positiveGrowth = settings.positiveRate / 100.0 + 1.0;
    state.negativeGrowth = settings.negativeRate / 100.0 + 1.0;
    // Accrual starts at the period's from date.
    state.lastDate = fromDate;
    state.lastDay = PackedDateToDayNumber(fromDate);
    const bool welford = Flag(LinesStatistic::Variance) || Flag(LinesStatistic::StandardDeviation);
    const bool median = Flag(LinesStatistic::Median);
    const bool everyLine = current->MatchesEveryLine();
    const int32_t main = settings.mainValueField;
    PackedDate lastWholeDate = 0;  // the date of the last card that went in whole
    double* balances = state.balance.data();
    double* values = state.values.data();
    LinesFieldStatistics* stats = fields.data();
    double* means = meanSums.data();
    double* squares = squareSums.data();

    AnalysisRunEnd end = AnalysisRunEnd::Completed;
    for (Card* card = first; card && card != stop && card != base.ChainEnd(); card = base.NextCard(card)) {
        if (host.CancelRequested()) {
            end = AnalysisRunEnd::Cancelled;
            break;
        }
        if (!current->MatchesCard(card)) {
            host.StepProgress();
            continue;
        }
        cardLines.clear();
        for (const CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
            if (!current->AdmitsGroup(group))
                continue;
            for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
                // A card's accepted lines are collected first, so all its rows can be reserved
                // before any of its values are summed.
                if (everyLine || LineAccepted(line))
                    cardLines.emplace_back(group, line);
            }
        }
        if (cardLines.empty()) {
            host.StepProgress();
            continue;
        }
        PackedDate date = base.CardDate(card);
        if (!ReserveRows(int32_t(cardLines.size()))) {
            // Nothing of this card has been summed: the period ends with the card before it.
            SetErrorCode(message::kLinesResultIncomplete);
            Message& message = GetPendingError().message;
            message.AddIntegerText(LineRowCount());
            CardKey key;
            base.GetCardKey(card, key);
            String keyText;
            FormatCardKey(keyText, key, base.CardNumberDigits());
            message.AddText(keyText.CStr());
            // The period is cut back to the date of the last card taken in whole, or to the from
            // date when there is none.
            PackedDate newTo = lastWholeDate != 0 ? lastWholeDate : fromDate;
            char dateText[kPackedDateTextCapacity];
            FormatPackedDate(dateText, newTo);
            message.AddText(dateText);
            int32_t oldEndDay = PackedDateToDayNumber(toDate) + 1;
            toDate = newTo;
            // endDay is one day past the to date, so the to date's own day counts.
            endDay = PackedDateToDayNumber(toDate) + 1;
            if (state.compound) {
                // Compound factors were taken to the old period end; the same factor for every
                // interval brings them to the new one.
                double shift = double(oldEndDay - endDay) / kRateDaysPerYear;
                for (LinesFieldStatistics& field : fields) {
                    field.positiveInterest *= std::pow(state.positiveGrowth, -shift);
                    field.negativeInterest *= std::pow(state.negativeGrowth, -shift);
                }
            }
            end = AnalysisRunEnd::Incomplete;
            break;
        }
        // The balance before this card was held until this card's date, so it must accrue before
        // the card's lines change it.
        if (state.dayWeighting)
            AccrueToDate(state, date);
        LinesResultRow* slot = nullptr;
        for (const auto& [group, line] : cardLines) {
            base.GetLineValues(line, values);
            ++state.lineRows;
            const double lineRows = double(state.lineRows);
            for (int32_t k = 0; k < valueCount; ++k) {
                const double v = values[k];
                LinesFieldStatistics& field = stats[k];
                const double balance = balances[k] + v;
                balances[k] = balance;
                if (state.extremes) {
                    field.minimum = std::min(field.minimum, v);
                    field.maximum = std::max(field.maximum, v);
                    field.lowestBalance = std::min(field.lowestBalance, balance);
                    field.highestBalance = std::max(field.highestBalance, balance);
                }
                // Non-finite values still change the balance but are left out of the positive and
                // negative sums.
                if (v > 0.0 && std::isfinite(v))
                    field.positive += v;
                else if (v < 0.0 && std::isfinite(v))
                    field.negative += v;
                // A set that fails to take a value marks its field's median as lost.
                if (median && !medianSets[size_t(k)]->Add(v))
                    medianLost[size_t(k)] = 1;
                if (welford) {
                    // Deviations from the running mean: the sum of squares over large amounts would
                    // cancel away the digits that the variance is made of.
                    double delta = v - means[k];
                    means[k] += delta / lineRows;
                    squares[k] += delta * (v - means[k]);
                }
            }
            // A new row that starts a page has rowCount & mask equal to 0. The slot is fetched
            // anew at each page boundary because pages need not lie next to each other.
            if (!slot || (rowCount & (PagedArray::kPageElements - 1)) == 0)
                slot = RowSlot(rowCount);
            *slot++ = LinesResultRow{card->index, group->index, line->index, 0.0f,
                                     main < valueCount ? balances[main] : 0.0};
            ++rowCount;
        }
        ++cardCount;
        lastWholeDate = date;
        host.StepProgress();
    }
    if (state.dayWeighting)
        AccrueToDate(state, NextPackedDate(toDate));
    for (LinesFieldStatistics& field : fields)
        field.period = field.positive + field.negative;
    return end;
}

bool LinesComputation::FinishFields(bool dayWeighting)
{
    bool whole = true;
    double lineRows = double(LineRowCount());
    // For a period from day 100 to day 109, endDay is 110, which gives 10 days.
    double days = double(endDay - PackedDateToDayNumber(fromDate));
    for (int32_t k = 0; k < valueCount; ++k) {
        LinesFieldStatistics& field = fields[size_t(k)];
        field.endBalance = field.before + field.period;
        field.total = field.endBalance + field.after;
        field.average = lineRows > 0 ? field.period / lineRows : kEmptyValue;
        if (dayWeighting) {
            double balanceDays = field.positiveBalanceDays + field.negativeBalanceDays;
            field.averageBalance = days > 0 ? balanceDays / days : kEmptyValue;
            // Turnover is half the gross movement. Positive 300 and negative −100 give 200.
            double turnover = (field.positive - field.negative) * 0.5;
            // Turnover time is the absolute balance-days divided by the turnover.
            field.turnoverTime = turnover != 0.0 ? std::fabs(balanceDays) / turnover : kEmptyValue;
            // A rate per year of 365 days, like interest, and like the time functions' mode R.
            field.turnoverRate = field.turnoverTime != 0.0 && std::isfinite(field.turnoverTime)
                                     ? kRateDaysPerYear / field.turnoverTime
                                     : kEmptyValue;
        }
        if (settings.interestMethod != InterestMethod::Compound) {
            // Simple interest: the rate is per year of 365 days.
            field.positiveInterest =
                PositiveRateInForce() ? field.positiveBalanceDays * settings.positiveRate / (100.0 * kRateDaysPerYear) : 0.0;
            field.negativeInterest =
                NegativeRateInForce() ? field.negativeBalanceDays * settings.negativeRate / (100.0 * kRateDaysPerYear) : 0.0;
        }
        if (Flag(LinesStatistic::Median)) {
            // A set that lost a value has no median: never a figure over part of the values.
            CountedValueSet& set = *medianSets[size_t(k)];
            if (medianLost[size_t(k)] != 0) {
                field.median = kEmptyValue;
                // The error code is set only for the first field whose median was lost.
                if (whole)
                    SetErrorCode(message::kAnalysisIncomplete);
                whole = false;
            } else {
                field.median = set.Median();
            }
            // The distinct count is kept so the next run can reserve that many values up front.
            medianSizes[size_t(k)] = set.DistinctCount();
            set.Free();
        }
        if (Flag(LinesStatistic::Variance) || Flag(LinesStatistic::StandardDeviation)) {
            // This is the population variance: the sum of squared deviations divided by n.
            field.variance = lineRows > 0 ? squareSums[size_t(k)] / lineRows : kEmptyValue;
            field.standardDeviation = std::sqrt(field.variance);
        }
    }
    return whole;
}

void LinesComputation::Recalculate(AnalysisHost& host, AnalysisSelection& selection)
{
    rowCount = 0;
    statisticsRows = 0;
    cardCount = 0;
    valueCount = base.ValueCount();
    // With 3 fields, a main field of 5 becomes 2. With no fields it becomes 0.
    settings.mainValueField = std::clamp(settings.mainValueField, 0, std::max(valueCount - 1, 0));
    fields.assign(size_t(valueCount), LinesFieldStatistics());
    current = &selection;
    // If the selection cannot be prepared, the row array is emptied and the run ends as failed.
    if (!selection.Prepare()) {
        SyncRowArray();
        host.EndRun(AnalysisRunEnd::Failed);
        return;
    }
    if (toDate < fromDate)
        toDate = fromDate;  // an empty or reversed period runs as its from date alone
    endDay = PackedDateToDayNumber(toDate) + 1;
    for (LinesFieldStatistics& field : fields) {
        // The extremes start at the infinities, so the first value replaces them. With no lines
        // they stay infinite.
        field.maximum = -std::numeric_limits<double>::infinity();
        field.minimum = std::numeric_limits<double>::infinity();
    }
    if (Flag(LinesStatistic::Median)) {
        medianSets.resize(size_t(valueCount));
        medianSizes.resize(size_t(valueCount), 0);
        medianLost.assign(size_t(valueCount), 0);
        for (int32_t k = 0; k < valueCount; ++k) {
            // Sets are reused from run to run and only cleared.
            if (!medianSets[size_t(k)])
                medianSets[size_t(k)] = std::make_unique<CountedValueSet>();
            medianSets[size_t(k)]->Clear();
            // A set that cannot be had at that size grows as values come, and says when it cannot.
            (void)medianSets[size_t(k)]->Reserve(medianSizes[size_t(k)]);
        }
    } else {
        medianSets.clear();
        medianSizes.clear();
        medianLost.clear();
    }
    meanSums.assign(size_t(valueCount), 0.0);
    squareSums.assign(size_t(valueCount), 0.0);

    // The three ranges split the chain of cards: before < (from, 0) <= period <= (to, open) < after.
    Card* periodFirst = nullptr;
    Card* periodStop = nullptr;
    // The period holds every card whose key lies from (from, 0) through (to, open end).
    int32_t periodCards =
        base.FindCardsInDateRange(CardKey{fromDate, 0}, CardKey{toDate, kOpenEndNumber}, periodFirst, periodStop);
    // With no cards in the period, stop equals first. The period walk is then empty, and the after
    // phase starts at that same card.
    if (periodCards == 0)
        periodStop = periodFirst;
    host.StartProgress(base.CardCount());

    AnalysisRunEnd end = AnalysisRunEnd::Completed;
    AppendStatisticsRows();
    bool statisticsWhole = true;
    {
        int32_t wanted = 0;
        for (const LinesStatisticEntry& entry : FlaggedLinesStatistics())
            wanted += Flag(entry.statistic) ? 1 : 0;
        wanted += (PositiveRateInForce() ? 1 : 0) + (NegativeRateInForce() ? 1 : 0);
        // With 3 flagged statistics and a positive rate in force, 4 rows are wanted, and 5 are
        // expected with the closing row.
        statisticsWhole = statisticsRows == (wanted > 0 ? wanted + 1 : 0);
    }
    if (!statisticsWhole) {
        SetErrorCode(message::kAnalysisIncomplete);
        end = AnalysisRunEnd::Incomplete;
    }
    // The balance before the period is summed whether or not its row is shown: every running
    // balance, balance-day and interest figure starts from it.
    if (end == AnalysisRunEnd::Completed)
        end = SumPhase(host, base.FirstCard(), periodFirst, true);
    if (end == AnalysisRunEnd::Completed)
        end = PeriodPhase(host, periodFirst, periodStop);
    if (end == AnalysisRunEnd::Completed)
        end = SumPhase(host, periodStop, base.ChainEnd(), false);
    // This is the same condition that PeriodPhase uses for its own day weighting.
    bool dayWeighting = PositiveRateInForce() || NegativeRateInForce() || Flag(LinesStatistic::Average) ||
                        Flag(LinesStatistic::TurnoverTime) || Flag(LinesStatistic::TurnoverRate);
    // FinishFields runs whatever the phases ended with, so the figures derived from partial sums
    // are still filled in.
    if (!FinishFields(dayWeighting) && end == AnalysisRunEnd::Completed)
        end = AnalysisRunEnd::Incomplete;
    SyncRowArray();
    host.EndProgress();
    host.EndRun(end);
    // The selection pointer is valid only during a run.
    current = nullptr;
}

void LinesComputation::MainValueRange(double& low, double& high) const
{
    low = std::numeric_limits<double>::infinity();
    high = -std::numeric_limits<double>::infinity();
    int32_t main = settings.mainValueField;
    for (int32_t i = statisticsRows; i < rowCount; ++i) {
        const CardLine* line = base.LineAt(RowAt(i).line);
        if (!line || main >= base.ValueCount())
            continue;
        double v = base.GetLineValue(line, main);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // A single value of 50 widens to 50..56, and 0 widens to 0..1. With no line rows, low stays
    // infinite and high negative-infinite.
    if (low == high)
        high = high + std::fabs(high) * 0.1 + 1.0;
}

void LinesComputation::ComputePlotPositions()
{
    // The walk goes backwards over runs of rows on the same date. A run of 3 rows gets positions
    // 0.25, 0.5 and 0.75.
    int32_t i = rowCount - 1;
    while (i >= statisticsRows) {
        PackedDate date = base.CardDate(base.CardAt(RowAt(i).card));
        int32_t runStart = i;
        while (runStart - 1 >= statisticsRows && base.CardDate(base.CardAt(RowAt(runStart - 1).card)) == date)
            --runStart;
        int32_t m = i - runStart + 1;
        for (int32_t j = 0; j < m; ++j) {
            auto* row = static_cast<LinesResultRow*>(rows.At(runStart + j));
            row->plotPosition = float(double(j + 1) / double(m + 1));
        }
        i = runStart - 1;
    }
}

int32_t LinesComputation::FirstRowOnOrAfter(PackedDate date) const
{
    int32_t lo = 0;
    // The binary search runs over line-row offsets from the first line row. The result is the
    // number of line rows dated before the given date, compared as unsigned values.
    int32_t hi = LineRowCount();
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        CardKey key;
        base.GetCardKey(base.CardAt(RowAt(statisticsRows + mid).card), key);
        if (uint32_t(key.date) < uint32_t(date) || (key.date == date && key.number < 1))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int32_t LinesComputation::EndOfDateRun(int32_t row) const
{
    // A row outside the line rows gives rowCount.
    if (row < statisticsRows || row >= rowCount)
        return rowCount;
    const auto dateOf = [this](int32_t i) { return base.CardDate(base.CardAt(RowAt(i).card)); };
    const PackedDate date = dateOf(row);
    // The rows lie in card key order, dates ascending: step out doubling until past the run, then
    // halve back to its end. `inside` is always in the run, `outside` past it or at the end.
    int32_t inside = row;
    int32_t step = 1;
    int32_t outside = rowCount;
    // The step doubles while the date stays the same, then the search halves back between inside
    // and outside.
    while (rowCount - inside > step) {
        if (dateOf(inside + step) != date) {
            outside = inside + step;
            break;
        }
        inside += step;
        step *= 2;
    }
    while (outside - inside > 1) {
        const int32_t mid = inside + (outside - inside) / 2;
        if (dateOf(mid) == date)
            inside = mid;
        else
            outside = mid;
    }
    return outside;
}

}  // namespace vek
