// LinesRowCells: a lines result row's texts by column kind.
#include "analysis/lines/LinesRowCells.h"

#include <cmath>

#include "analysis/RowCellTexts.h"
#include "analysis/lines/LinesComputation.h"
#include "analysis/lines/LinesStatistics.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"

namespace vek {

namespace {

// The decimals code of counts: whole numbers.
constexpr int32_t kCountDecimals = 0;

}  // namespace

// Reads one field's statistics by statistic row id. The line and card counts come from the engine
// and are the same for every field, but they are still reached only through a valid field. So when
// the run left no statistics, even the counts give NaN. An id that names no statistic, or a field
// outside 0..Statistics().size()-1, also gives NaN, which PutNumber stores but shows as no text.
double LinesStatisticValue(const LinesComputation& engine, int32_t field, int32_t statisticId)
{
    LinesStatistic statistic;
    if (!LinesStatisticFromRowId(statisticId, statistic) || field < 0 || field >= int32_t(engine.Statistics().size()))
        return LinesRowCells::kNoNumber;
    const LinesFieldStatistics& s = engine.Statistics()[size_t(field)];
    switch (statistic) {
    case LinesStatistic::Before: return s.before;
    case LinesStatistic::Positive: return s.positive;
    case LinesStatistic::Negative: return s.negative;
    case LinesStatistic::Period: return s.period;
    case LinesStatistic::After: return s.after;
    case LinesStatistic::LineCount: return engine.LineRowCount();
    case LinesStatistic::CardCount: return engine.CardCount();
    case LinesStatistic::Average: return s.average;
    case LinesStatistic::Median: return s.median;
    case LinesStatistic::Maximum: return s.maximum;
    case LinesStatistic::Minimum: return s.minimum;
    case LinesStatistic::TurnoverTime: return s.turnoverTime;
    case LinesStatistic::TurnoverRate: return s.turnoverRate;
    case LinesStatistic::Variance: return s.variance;
    case LinesStatistic::StandardDeviation: return s.standardDeviation;
    case LinesStatistic::PositiveInterest: return s.positiveInterest;
    case LinesStatistic::NegativeInterest: return s.negativeInterest;
    }
    // Reached only when the converted statistic is none of the cases above.
    return LinesRowCells::kNoNumber;
}

std::string LinesRowCells::ComponentText(uint32_t number, int32_t dimension, int32_t kind) const
{
    return ComponentCellText(base, base.ComponentAt(number), dimension,
                             engine.Settings().columns[size_t(kind)].itemDisplay);
}

// Stores the number before the finiteness test, so the sign colouring still sees NaN or an
// infinity while the cell keeps the empty text Format left it.
void LinesRowCells::PutNumber(int32_t kind, double value, int32_t decimals)
{
    numbers[size_t(kind)] = value;
    if (!std::isfinite(value))
        return;
    String text;
    FormatScaledNumber(text, value, decimals);
    texts[size_t(kind)].assign(text.View());
}

void LinesRowCells::ClearCardCells()
{
    for (int32_t kind : {lines_column::kCardId, lines_column::kDate, lines_column::kTitle})
        texts[size_t(kind)].clear();
}

void LinesRowCells::FormatLine(const Kinds& kinds, bool cardLinks, double balance)
{
    // A dateStyle of -1 (the default) means the template's style; SetDateStyle overrides it.
    const int32_t style = dateStyle >= 0 ? dateStyle : engine.Settings().dateStyle;
    FormatCardHeadCells(base, card, style, cardLinks, texts[size_t(lines_column::kCardId)], texts[size_t(lines_column::kDate)],
                        texts[size_t(lines_column::kTitle)]);
    const LinesSettings& settings = engine.Settings();
    // d starts at 1 because Format fills dimension 1 itself from the group key. Column kDimension1
    // + d takes the line's component d - 1, so d = 1 fills column kDimension1 + 1 from component
    // 0.
    for (int32_t d = 1; d <= base.DimsInUse() && d < int32_t(kDimensionCount); ++d) {
        const int32_t kind = lines_column::kDimension1 + d;
        if (kinds.test(size_t(kind)))
            texts[size_t(kind)] = ComponentText(base.GetLineComponent(line, d - 1), d, kind);
    }
    const char* lineText = base.LineText(line);
    // A line with no text gets an empty cell, not an error.
    texts[size_t(lines_column::kLineText)] = lineText != nullptr ? std::string(lineText) : std::string();
    // Bounded by both the base's value count and kMaxValueCount, so a base with more fields than
    // the columns cannot index past the arrays.
    for (int32_t field = 0; field < base.ValueCount() && field < kMaxValueCount; ++field) {
        const int32_t kind = lines_column::kFirstValue + field;
        if (kinds.test(size_t(kind)))
            PutNumber(kind, base.GetLineValue(line, field), settings.ValueDecimals(base, field));
    }
    // The accum cell is filled only while the main value field exists in the base; Format has
    // already chosen between the caller's balance and the row's own.
    if (kinds.test(size_t(lines_column::kAccumulated)) && settings.mainValueField < base.ValueCount())
        PutNumber(lines_column::kAccumulated, balance, settings.ValueDecimals(base, settings.mainValueField));
    if (kinds.test(size_t(lines_column::kOrigin))) {
        String origin;
        base.CardSources().Format(origin, card->index);
        texts[size_t(lines_column::kOrigin)].assign(origin.View());
    }
}

void LinesRowCells::FormatStatistic(const Kinds& kinds)
{
    const LinesSettings& settings = engine.Settings();
    LinesStatistic statistic;
    if (!LinesStatisticFromRowId(statisticId, statistic))
        return;
    // The line and card counts are one number for all fields, so they go into a single cell rather
    // than into every value column.
    const bool counts = statistic == LinesStatistic::LineCount || statistic == LinesStatistic::CardCount;
    int32_t firstValue = -1;
    for (int32_t field = 0; field < base.ValueCount() && field < kMaxValueCount; ++field) {
        const int32_t kind = lines_column::kFirstValue + field;
        if (!kinds.test(size_t(kind)))
            continue;
        if (firstValue < 0)
            firstValue = kind;
        if (!counts)
            PutNumber(kind, LinesStatisticValue(engine, field, statisticId), settings.ValueDecimals(base, field));
    }
    const int32_t main = settings.mainValueField;
    if (counts) {
        // When no value column is shown, a count falls back to the accum column, which then shows
        // it only if that column is shown too.
        const int32_t kind = firstValue >= 0 ? firstValue : lines_column::kAccumulated;
        if (kinds.test(size_t(kind)))
            PutNumber(kind, LinesStatisticValue(engine, 0, statisticId), kCountDecimals);
        return;
    }
    if (!kinds.test(size_t(lines_column::kAccumulated)) || main >= int32_t(engine.Statistics().size()))
        return;
    // The accumulated balance's own statistic: where it ends, its average, its extremes.
    const LinesFieldStatistics& s = engine.Statistics()[size_t(main)];
    double accumulated = kNoNumber;
    // Only five statistics have a balance counterpart. Any other, Before included, leaves the
    // accum cell empty.
    switch (statistic) {
    case LinesStatistic::Period: accumulated = s.endBalance; break;
    case LinesStatistic::After: accumulated = s.total; break;
    case LinesStatistic::Average: accumulated = s.averageBalance; break;
    case LinesStatistic::Maximum: accumulated = s.highestBalance; break;
    case LinesStatistic::Minimum: accumulated = s.lowestBalance; break;
    default: return;
    }
    PutNumber(lines_column::kAccumulated, accumulated, settings.ValueDecimals(base, main));
}

// Clears every text and number first, so a reused LinesRowCells never shows a cell left over from
// the previous row.
void LinesRowCells::Format(int32_t row, const Kinds& kinds, bool cardLinks, double accumulated)
{
    for (std::string& text : texts)
        text.clear();
    numbers.fill(kNoNumber);
    statisticId = 0;
    card = nullptr;
    line = nullptr;
    if (row < 0 || row >= engine.RowCount())
        return;
    const LinesResultRow result = engine.RowAt(row);
    // The statistics rows come first in the engine's row order, so any row below
    // StatisticsRowCount is a statistic and carries its id in `line`.
    if (row < engine.StatisticsRowCount()) {
        statisticId = int32_t(result.line);
        FormatStatistic(kinds);
        return;
    }
    card = base.CardAt(result.card);
    line = base.LineAt(result.line);
    // A card or line the base no longer resolves leaves the row empty, with RowCard and RowLine
    // null.
    if (card == nullptr || line == nullptr)
        return;
    FormatLine(kinds, cardLinks, std::isfinite(accumulated) ? accumulated : result.balance);
    // Dimension 1 shows the key of the line's group as a component of dimension 0; a group the
    // base cannot find leaves that cell empty.
    if (kinds.test(size_t(lines_column::kDimension1))) {
        if (const CardGroup* group = base.GroupAt(result.group))
            texts[size_t(lines_column::kDimension1)] = ComponentText(uint32_t(group->key), 0, lines_column::kDimension1);
    }
}

}  // namespace vek
