// TimeAxis: the ticks and labels under a chart over time, by decades, years, periods of several
// months, months, weeks or days as the plot's density and the time unit ask, or by the named periods
// of a time scale; pure arithmetic over a TimePlot.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "drawing/Geometry.h"
#include "drawing/charts/TimePlot.h"
#include "drawing/charts/ValueAxis.h"

namespace vek {

// The steps of the calendar axis. Days ticks the 1st, 8th, 16th and 24th of each month; Weeks steps
// by one to four weeks (the time unit 10 to 7) counted from 1900-01-01, a Monday.
enum class TimeAxisStep : int32_t {
    Decades = 0,
    Years = 1,
    Months = 2,
    Days = 3,
    HalfYears = 4,
    Tertials = 5,
    Quarters = 6,
    TwoMonths = 7,
    Weeks = 8,
};

// The time unit is a period type of the time functions (0 years ... 11 days, 12 and above the card
// periods; 15 where no period type applies). By the density D = plot width × 365 / day count pixels
// a year (times 20 / trunc(√width) for plots wider than 10 pixels): decades below 24; years below 240
// or for a time unit of 0 or less; then by the unit: 1-4 half-years, tertials, quarters and two-month
// periods, 7-10 weeks; above 10 days when D is above 3399; months otherwise.
TimeAxisStep ChooseTimeAxisStep(const TimePlot& plot, int32_t timeUnit);

struct TimeAxisLabel {
    std::string text;
    Rect rect;
};

// Ticks at the end of each period (and, in periods wider than 160 pixels, the middle one of a decade,
// 30 June of a year or the 15th of a month), and labels centred under their periods in the band from
// 2 to 14 pixels below the plot: decades as "1990-99" at least 60 pixels apart, years at least 38,
// periods of several months as their months' range, months, weeks and days by the width of a sample
// label (October to December 2000, 24 December 2000). Labels stay inside the plot's width.
struct TimeAxisLayout {
    std::vector<int32_t> ticks;
    std::vector<TimeAxisLabel> labels;
};
TimeAxisLayout LayOutTimeAxis(const TimePlot& plot, TimeAxisStep step, int32_t timeUnit, const TextMeasure& measure);

// A period of a time scale: its pixels and its name.
struct NamedSpan {
    int32_t left = 0;
    int32_t right = 0;
    std::string name;
};
// A tick at the start of each span, its name centred in it when the span is wider than the name and
// the name keeps 16 pixels from the plot's left; a name that would come within 10 pixels of the one
// before is left out.
TimeAxisLayout LayOutSpanAxis(std::span<const NamedSpan> spans, const Rect& plot, const TextMeasure& measure);

}  // namespace vek
