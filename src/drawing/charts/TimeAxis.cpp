// TimeAxis: periods of the calendar along a time plot, their ticks and labels.
#include "drawing/charts/TimeAxis.h"

#include <algorithm>
#include <cmath>

#include "foundation/numbers/PackedDate.h"

namespace vek {

namespace {

constexpr int32_t kDecadeDensity = 24;
constexpr int32_t kYearDensity = 240;
constexpr int32_t kDayDensity = 3399;
// Periods wider than this get a tick in their middle too.
constexpr int32_t kWidePeriod = 160;
constexpr int32_t kDecadeLabelSpacing = 60;
constexpr int32_t kYearLabelSpacing = 38;
constexpr int32_t kSampleLabelGap = 8;
constexpr int32_t kTimeLabelTop = 2;
constexpr int32_t kTimeLabelBottom = 14;
constexpr int32_t kSpanNameIndent = 16;
constexpr int32_t kSpanNameGap = 10;
// More periods than this are not walked: no plot is that wide.
constexpr int32_t kMostPeriods = 40000;

struct CalendarPeriod {
    PackedDate first = 0;
    PackedDate last = 0;
    // A middle of 0 marks a period without an extra tick.
    PackedDate middle = 0;  // the extra tick of a wide period
};

// The months of the steps that take several, and the days of a week step by the time unit.
int32_t MonthsOfStep(TimeAxisStep step)
{
    switch (step) {
    case TimeAxisStep::HalfYears: return 6;
    case TimeAxisStep::Tertials: return 4;
    case TimeAxisStep::Quarters: return 3;
    case TimeAxisStep::TwoMonths: return 2;
    // A 0 sends every other step past the month branch in PeriodAt.
    default: return 0;
    }
}

// A time unit of 10 or more gives 7 days, 9 gives 14, 8 gives 21, and 7 or below gives 28.
int32_t DaysOfWeekStep(int32_t timeUnit) { return 7 * std::clamp(11 - timeUnit, 1, 4); }

// The first day of every week step: day 1 (1900-01-01) is a Monday.
constexpr int32_t kWeekReferenceDay = 1;

CalendarPeriod PeriodAt(PackedDate date, TimeAxisStep step, int32_t timeUnit, bool eachDay)
{
    const int32_t year = PackedDateYear(date);
    const int32_t month = PackedDateMonth(date);
    if (const int32_t months = MonthsOfStep(step); months > 0) {
        // With quarters and month 8, (7 / 3) * 3 + 1 = 7, so the period runs from July through
        // September.
        const int32_t firstMonth = (month - 1) / months * months + 1;
        const PackedDate first = PackDateClamped(year, firstMonth, 1);
        const PackedDate lastMonth = PackDateClamped(year, firstMonth + months - 1, 1);
        return {first, PackDateClamped(year, firstMonth + months - 1, DaysInMonthOfPackedDate(lastMonth)), 0};
    }
    if (step == TimeAxisStep::Weeks) {
        const int32_t length = DaysOfWeekStep(timeUnit);
        const int32_t day = PackedDateToDayNumber(date);
        // The double modulo keeps the offset non-negative for days before the reference. Day 10
        // with length 7 gives offset 2, so the week starts on day 8.
        const int32_t offset = ((day - kWeekReferenceDay) % length + length) % length;
        return {DayNumberToPackedDate(day - offset), DayNumberToPackedDate(day - offset + length - 1), 0};
    }
    switch (step) {
    case TimeAxisStep::Decades: {
        // The same trick rounds negative years down: 1995 becomes 1990 and -3 becomes -10.
        int32_t first = year - ((year % 10) + 10) % 10;
        return {PackDateClamped(first, 1, 1), PackDateClamped(first + 9, 12, 31), PackDateClamped(first + 4, 12, 31)};
    }
    case TimeAxisStep::Years:
        return {PackDateClamped(year, 1, 1), PackDateClamped(year, 12, 31), PackDateClamped(year, 6, 30)};
    case TimeAxisStep::Months: {
        PackedDate first = PackDateClamped(year, month, 1);
        return {first, PackDateClamped(year, month, DaysInMonthOfPackedDate(first)), PackDateClamped(year, month, 15)};
    }
    case TimeAxisStep::Days: {
        // Days wide enough for their own label are ticked one by one; narrower ones by the 1st, 8th,
        // 16th and 24th of the month.
        if (eachDay)
            break;
        const int32_t day = PackedDateDay(date);
        const int32_t first = day >= 24 ? 24 : day >= 16 ? 16 : day >= 8 ? 8 : 1;
        // Day 20, for example, falls in 16 to 23. The last group runs to the month's end.
        const int32_t last = first == 24 ? DaysInMonthOfPackedDate(date) : first == 16 ? 23 : first == 8 ? 15 : 7;
        return {PackDateClamped(year, month, first), PackDateClamped(year, month, last), 0};
    }
    default:
        break;
    }
    return {date, date, 0};
}

std::string PeriodLabel(const CalendarPeriod& period, TimeAxisStep step)
{
    char buffer[64] = {};
    switch (step) {
    case TimeAxisStep::Decades: {
        const int32_t first = PackedDateYear(period.first);
        std::string text = std::to_string(first) + "-";
        const int32_t lastDigits = PackedDateYear(period.last) % 100;
        // The decade starting 2000 ends in 2009, giving 9 and the label 2000-09.
        return text + (lastDigits < 10 ? "0" : "") + std::to_string(lastDigits);
    }
    case TimeAxisStep::Years:
        return std::to_string(PackedDateYear(period.first));
    case TimeAxisStep::Months:
        FormatMonth(buffer, period.first);
        break;
    case TimeAxisStep::Days:
    case TimeAxisStep::Weeks:
        FormatPackedDate(buffer, period.first);
        break;
    case TimeAxisStep::HalfYears:
    case TimeAxisStep::Tertials:
    case TimeAxisStep::Quarters:
    case TimeAxisStep::TwoMonths:
        FormatMonthRange(buffer, period.first, period.last);
        break;
    }
    return buffer;
}

int32_t LabelSpacing(TimeAxisStep step, const TextMeasure& measure)
{
    switch (step) {
    case TimeAxisStep::Decades: return kDecadeLabelSpacing;
    case TimeAxisStep::Years: return kYearLabelSpacing;
    default: break;
    }
    // A long label of the kind: October to December 2000, December 2000, or its 24th.
    CalendarPeriod sample{MakePackedDate(2000, 12, 24), MakePackedDate(2000, 12, 24), 0};
    if (MonthsOfStep(step) > 0)
        sample = {MakePackedDate(2000, 10, 1), MakePackedDate(2000, 12, 31), 0};
    else if (step == TimeAxisStep::Months)
        sample = {MakePackedDate(2000, 12, 1), MakePackedDate(2000, 12, 31), 0};
    // The sample label's width plus the gap is the least distance between the centres of two
    // labels.
    return measure(PeriodLabel(sample, step)) + kSampleLabelGap;
}

bool WantsMiddleTick(TimeAxisStep step, int32_t timeUnit)
{
    switch (step) {
    case TimeAxisStep::Decades: return true;
    case TimeAxisStep::Years: return timeUnit > 0;
    case TimeAxisStep::Months: return timeUnit > 5;
    default: break;
    }
    return false;
}

Rect LabelRect(int32_t centre, int32_t width, const Rect& plot)
{
    const int32_t left = centre - width / 2;
    // The rectangle is one pixel wider than the text.
    return MakeRect(left, plot.bottom + kTimeLabelTop, left + width + 1, plot.bottom + kTimeLabelBottom);
}

}  // namespace

TimeAxisStep ChooseTimeAxisStep(const TimePlot& plot, int32_t timeUnit)
{
    const int32_t width = plot.Plot().Width();
    // Plot pixels per year, scaled for wide plots. A width of 400 over 3650 days gives 40, then 40
    // * 20 / 20 = 40, which picks Years.
    double density = double(width) * 365.0 / plot.DayCount();
    if (width > 10)
        density = density * 20.0 / std::trunc(std::sqrt(double(width)));
    if (density < kDecadeDensity)
        return TimeAxisStep::Decades;
    // With no positive time unit, the step is never finer than years.
    if (density < kYearDensity || timeUnit <= 0)
        return TimeAxisStep::Years;
    switch (timeUnit) {
    case 1: return TimeAxisStep::HalfYears;
    case 2: return TimeAxisStep::Tertials;
    case 3: return TimeAxisStep::Quarters;
    case 4: return TimeAxisStep::TwoMonths;
    case 7:
    case 8:
    case 9:
    case 10: return TimeAxisStep::Weeks;
    default: break;
    }
    // Units 5 and 6, and units above 10 at lower density, fall through to months.
    if (timeUnit > 10 && density > kDayDensity)
        return TimeAxisStep::Days;
    return TimeAxisStep::Months;
}

TimeAxisLayout LayOutTimeAxis(const TimePlot& plot, TimeAxisStep step, int32_t timeUnit, const TextMeasure& measure)
{
    TimeAxisLayout layout;
    const Rect& area = plot.Plot();
    const int32_t spacing = LabelSpacing(step, measure);
    const PackedDate lastDate = DayNumberToPackedDate(plot.FirstDay() + plot.DayCount() - 1);
    PackedDate date = DayNumberToPackedDate(plot.FirstDay());
    // Half of INT32_MIN lets the first subtraction pass the spacing test without overflowing.
    int32_t lastCentre = INT32_MIN / 2;
    // Each day is labelled alone only when the plot gives it at least the label spacing. The
    // product is taken in 64 bits so it cannot overflow.
    const bool eachDay = plot.DayCount() > 0 && area.Width() >= int64_t(spacing) * plot.DayCount();
    for (int32_t count = 0; count < kMostPeriods && date <= lastDate; ++count) {
        const CalendarPeriod period = PeriodAt(date, step, timeUnit, eachDay);
        const int32_t left = plot.DateX(period.first, TimePlot::DayEdge::Start);
        const int32_t right = plot.DateX(period.last, TimePlot::DayEdge::End);
        // Every period gets a tick at its right edge, labelled or not.
        layout.ticks.push_back(right);
        if (right - left > kWidePeriod && period.middle != 0 && WantsMiddleTick(step, timeUnit))
            layout.ticks.push_back(plot.DateX(period.middle, TimePlot::DayEdge::End));
        // The label centres on the part of the period inside the plot, so periods cut by an edge
        // still centre within the plot.
        const int32_t centre = (std::max(left, int32_t(area.left)) + std::min(right, int32_t(area.right))) / 2;
        if (centre - lastCentre >= spacing) {
            std::string text = PeriodLabel(period, step);
            Rect rect = LabelRect(centre, measure(text), area);
            // A label that would cross a plot edge is dropped, and lastCentre stays put, so the
            // next period is measured against the last label actually placed.
            if (rect.left >= area.left && rect.right <= area.right) {
                layout.labels.push_back({std::move(text), rect});
                lastCentre = centre;
            }
        }
        const PackedDate next = NextPackedDate(period.last);
        // This stops the walk once the next date no longer advances.
        if (next <= period.last)
            break;
        date = next;
    }
    return layout;
}

TimeAxisLayout LayOutSpanAxis(std::span<const NamedSpan> spans, const Rect& plot, const TextMeasure& measure)
{
    TimeAxisLayout layout;
    int32_t lastRight = INT32_MIN / 2;
    for (const NamedSpan& span : spans) {
        layout.ticks.push_back(span.left);
        const int32_t width = measure(span.name);
        const int32_t centre = (span.left + span.right) / 2;
        Rect rect = LabelRect(centre, width, plot);
        // A name is skipped when its span is no wider than the text, when it starts within 16
        // pixels of the plot's left, or when it comes within 10 pixels of the previous name. The
        // span's tick above is kept either way.
        if (span.right - span.left <= width || rect.left < plot.left + kSpanNameIndent ||
            rect.left < lastRight + kSpanNameGap)
            continue;
        layout.labels.push_back({span.name, rect});
        lastRight = rect.right;
    }
    return layout;
}

}  // namespace vek
