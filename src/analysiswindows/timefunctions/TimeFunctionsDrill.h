// TimeFunctionsDrill: what a drill from a time-functions cell covers and which kind of analysis it
// opens, as pure rules over the period table's keys.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/numbers/CardKey.h"
#include "model/dates/TimeFunctionPeriodKind.h"
#include "model/templates/KindTable.h"

namespace vek {

// The drill chooser's items: 0 the periods behind the cell, 1 a separator, 2 + d dimension d.
inline constexpr int32_t kDrillPeriodItem = 0;
inline constexpr int32_t kDrillSeparatorItem = 1;
inline constexpr int32_t kDrillFirstDimensionItem = 2;

// The analysis a drill opens: its kind and, for components and component functions, the dimension
// (-1 for the other kinds).
struct TimeFunctionsDrillTarget {
    TemplateKind kind = TemplateKind::Lines;
    int32_t dimension = -1;
    bool operator==(const TimeFunctionsDrillTarget&) const = default;
};

// By the function's kind, its value mode and the chooser's item. A selection row whose value mode
// counts or sums the lines themselves (0, 1, 3, 4, 6, 8-12) opens the lines behind the cell, or over
// a dimension the components; its other modes (balances over time) open time functions, or component
// functions over a dimension. A formula row opens time functions or component functions. The
// separator counts as the periods.
TimeFunctionsDrillTarget ChooseTimeFunctionsDrillTarget(bool formulaRow, int32_t valueMode, int32_t item);

// A cell's range of cards.
struct TimeFunctionsCellRange {
    CardKey from;
    CardKey to;
    bool operator==(const TimeFunctionsCellRange& other) const
    {
        return CardKeyEquals(from, other.from) && CardKeyEquals(to, other.to);
    }
};

// What the range of a cell is made from: the period index (0 the opening entry, 1 the totals, 2 on the
// periods; -1 a column title, the whole analysis period), the period type, the analysis period, the
// base's first card key and the period table's keys (index i the key of entry i).
struct TimeFunctionsCellInput {
    int32_t periodIndex = -1;
    TimeFunctionPeriodKind periodType = TimeFunctionPeriodKind::Months;
    CardKey analysisFrom;
    CardKey analysisTo;
    CardKey baseFirst;
    std::span<const CardKey> keys;
};

// The totals and a column title cover the analysis period; the opening entry the cards before it
// (from the base's first key; an analysis that starts on the first day gives a range that ends before
// it begins). A period of days with data is that day, a card period its one card, any other period
// runs from the key after the previous entry's (the analysis start for the first) to its own key,
// never beginning after it ends. An index past the keys is taken as the totals.
TimeFunctionsCellRange TimeFunctionsCellRangeOf(const TimeFunctionsCellInput& input);

// The dates a drilled template takes from a row's own `rowFrom`-`rowTo` and the cell's range (moved by
// the row's period shift already): the cell's to lowers the end when earlier; the cell's from raises the
// start when later, unless the row accumulates from its own start. A row end without a date is open.
TimeFunctionsCellRange CarriedDrillDates(const TimeFunctionsCellRange& row, const TimeFunctionsCellRange& cell,
                                         bool accumulating);

}  // namespace vek
