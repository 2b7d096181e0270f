// TimeFunctionsResultTable: the period table of a time-functions result as its window shows it and
// every export writes it: the periods' labels, the order of the grid's rows, the function columns and
// the text of a cell. Display-free, so that a result written without a window is the window's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vek {

class TimeFunctionRowDefinition;
class TimeFunctionsComputation;
class TimeFunctionsTemplate;
class TimeScale;
struct TimeFunctionRowDisplay;
struct TimeFunctionsSettings;

// What the table is read from: the template shown, the computation's last run over it, the settings
// words in force and the time scale of period type 16 (null for the other types).
struct TimeFunctionsResultView {
    const TimeFunctionsTemplate& shown;
    const TimeFunctionsComputation& engine;
    const TimeFunctionsSettings& settings;
    const TimeScale* timeScale = nullptr;
};

// The time scale of period type 16: the template's by name, else the base's first (whose name the
// template then keeps); without any, the settings and the template turn to type 12 (the card dates).
// Null for the other types.
const TimeScale* ResolvePeriodTimeScale(TimeFunctionsTemplate& shown, TimeFunctionsSettings& settings);

// The period column's text of a period index (0 the opening entry, 1 the totals, 2 on the periods),
// by the first rule that fits: the opening text and the analysis start; the totals text; a card
// period's card key (and, with the card-text switch, the card's title, cut to 510 bytes and ".."
// past 511); plain dates: the period's end; a time scale's label (before its first period: the
// analysis start and the day before that period); the year, half-year, tertial, quarter, two-month
// or month name; the day range of half-months to weeks; otherwise the period's end. Empty outside.
//
// The fixed form (the XML result's, read by programs) holds no word of the user's language: the
// totals are "total", half-years "2024 H1" and "2024 H2" (as quarters are "2024 Q1"), months and
// two-month periods the months in the date style in force ("2024-01", "2024-01..02" in the ISO
// style the XML result writes in).
enum class PeriodLabelForm : int32_t { Display, Fixed };
std::string TimeFunctionsPeriodLabel(const TimeFunctionsResultView& view, int32_t index,
                                     PeriodLabelForm form = PeriodLabelForm::Display);

// The rows shown as function columns, in row order: value index c is the c-th of them.
std::vector<const TimeFunctionRowDefinition*> TimeFunctionsColumnRows(const TimeFunctionsTemplate& shown);
// The row the template's sort-column name names (without regard to case); null: by the periods.
const TimeFunctionRowDefinition* TimeFunctionsSortRow(const TimeFunctionsTemplate& shown);
// The value index of the sort row among the column rows; -1 without one or when it is not shown.
int32_t TimeFunctionsSortColumn(const TimeFunctionsTemplate& shown);

// The period index of each grid row, top to bottom: the opening row while its switch is on, the
// periods in date order either way, by name (card and time-scale periods, order 2) or by the sort
// column's values (`sortColumn`, -1: none; ties keep date order), and the totals row while a function
// sums. The opening row stays first and the totals row last whatever the order. Empty before a run.
std::vector<int32_t> TimeFunctionsGridRows(const TimeFunctionsResultView& view, int32_t sortColumn);

// A value cell's text with the column's decimals; empty for a value that is not finite (the totals
// cell of a function that does not sum).
std::string TimeFunctionsCellText(double value, const TimeFunctionRowDisplay& display);

}  // namespace vek
