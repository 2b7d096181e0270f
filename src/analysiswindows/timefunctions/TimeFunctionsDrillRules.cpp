// The pure rules of a time-functions drill: the target by value mode and item, the cell's range, and
// the dates a drilled template carries.
#include "analysiswindows/timefunctions/TimeFunctionsDrill.h"

namespace vek {

namespace {

// Value modes whose values the lines behind them make up directly: counts, sums, averages, medians,
// turnover, extremes.
bool IsLineMode(int32_t mode)
{
    switch (mode) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 6:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return true;
    default: return false;
    }
}

// The value modes a components analysis shows per component.
bool IsComponentMode(int32_t mode)
{
    return mode == 0 || mode == 1 || mode == 3 || mode == 4;
}

}  // namespace

TimeFunctionsDrillTarget ChooseTimeFunctionsDrillTarget(bool formulaRow, int32_t valueMode, int32_t item)
{
    if (item < kDrillFirstDimensionItem) {
        if (!formulaRow && IsLineMode(valueMode))
            return {TemplateKind::Lines, -1};
        return {TemplateKind::TimeFunctions, -1};
    }
    const int32_t dimension = item - kDrillFirstDimensionItem;
    if (!formulaRow && IsComponentMode(valueMode))
        return {TemplateKind::Components, dimension};
    return {TemplateKind::ComponentFunctions, dimension};
}

TimeFunctionsCellRange TimeFunctionsCellRangeOf(const TimeFunctionsCellInput& input)
{
    const int32_t p = input.periodIndex;
    const int32_t count = int32_t(input.keys.size());
    if (p < 0 || p == 1 || p >= count)
        return {input.analysisFrom, input.analysisTo};
    if (p == 0)
        return {input.baseFirst, input.keys[0]};
    const CardKey& end = input.keys[size_t(p)];
    if (input.periodType == TimeFunctionPeriodKind::CardDates)
        return {CardKey{end.date, 1}, CardKey{end.date, kOpenEndNumber}};
    if (input.periodType == TimeFunctionPeriodKind::Cards || input.periodType == TimeFunctionPeriodKind::LineGroups ||
        input.periodType == TimeFunctionPeriodKind::Lines)
        return {end, end};
    CardKey from{input.analysisFrom.date, 1};
    if (p > 2) {
        from = input.keys[size_t(p - 1)];
        NextCardKey(from);
    }
    if (CardKeyGreater(from, end))
        from = end;
    return {from, end};
}

TimeFunctionsCellRange CarriedDrillDates(const TimeFunctionsCellRange& row, const TimeFunctionsCellRange& cell,
                                         bool accumulating)
{
    TimeFunctionsCellRange carried = row;
    // A row end without a date is open: the cell's end closes it.
    if (!accumulating && (carried.from.date == 0 || CardKeyGreater(cell.from, carried.from)))
        carried.from = cell.from;
    if (carried.to.date == 0 || CardKeyLess(cell.to, carried.to))
        carried.to = cell.to;
    return carried;
}

}  // namespace vek
