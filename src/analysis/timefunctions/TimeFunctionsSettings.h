// TimeFunctionsSettings: the period and display settings a time-functions window copies whole to and
// from its template.
#pragma once

#include <cmath>
#include <cstdint>

#include "model/dates/TimeFunctionPeriodKind.h"

namespace vek {

class TimeFunctionsTemplate;

// How the periods are ordered while no function column sorts them (the template's "SV" qualifier).
enum class PeriodOrder : int32_t { DateAscending = 0, DateDescending = 1, ByName = 2 };

// The thirteen settings words, in their order, with the template key that stores each:
//   1  tool of the table view: 4102 or 4103          "xtnh" (4102), "xtna" (4103)
//   2  tool of the chart view: 4100, 4101 or 4102    "xtg+", "xtg-", "xtgh"
//   3  period type 0-16                              "PL" letter, "PX" name for 16, nothing for 12
//   4  chart kind 0-4                                "L" letter of "UTBOS", omitted for kind 1
//   5-6  axis maximum (not finite: automatic)        "SM"
//   7-8  axis minimum (not finite: automatic)        "SN"
//   9  period order                                  "SV" second letter ("NRP")
//   10 value-sort direction of the sort column       "SV" first letter ("DEFCBA")
//   11 show the opening row                          "ZB" when off
//   12 show card text after card periods            "ZT"
//   13 show plain dates instead of period names      "ZN"
// Read and stored back, every word keeps its value: a template written, read into the window and
// stored again writes the same key lines.
struct TimeFunctionsSettings {
    int32_t tableTool = 4103;
    int32_t chartTool = 4100;
    TimeFunctionPeriodKind periodType = TimeFunctionPeriodKind::CardDates;
    int32_t chartKind = 1;
    double axisMaximum = std::nan("");
    double axisMinimum = std::nan("");
    PeriodOrder periodOrder = PeriodOrder::DateAscending;
    int32_t valueSort = 0;
    bool openingRow = true;
    bool cardText = false;
    bool plainDates = false;

    static TimeFunctionsSettings From(const TimeFunctionsTemplate& source);
    void StoreInto(TimeFunctionsTemplate& target) const;
};

// Periods of one card each (types 13-15): each period is one card and its entry keeps that card's key.
constexpr bool IsCardPeriodKind(TimeFunctionPeriodKind kind)
{
    return kind == TimeFunctionPeriodKind::Cards || kind == TimeFunctionPeriodKind::LineGroups ||
           kind == TimeFunctionPeriodKind::Lines;
}

}  // namespace vek
