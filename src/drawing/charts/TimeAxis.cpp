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
    PackedDate middle = 0;  // the extra tick of a wide period
};

CalendarPeriod PeriodAt(PackedDate date, TimeAxisStep step)
{
    const int32_t year = PackedDateYear(date);
    const int32_t month = PackedDateMonth(date);
    switch (step) {
    case TimeAxisStep::Decades: {
        int32_t first = year - ((year % 10) + 10) % 10;
        return {PackDateClamped(first, 1, 1), PackDateClamped(first + 9, 12, 31), PackDateClamped(first + 4, 12, 31)};
    }
    case TimeAxisStep::Years:
        return {PackDateClamped(year, 1, 1), PackDateClamped(year, 12, 31), PackDateClamped(year, 6, 30)};
    case TimeAxisStep::Months: {
        PackedDate first = PackDateClamped(year, month, 1);
        return {first, PackDateClamped(year, month, DaysInMonthOfPackedDate(first)), PackDateClamped(year, month, 15)};
    }
    case TimeAxisStep::Days:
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
        return text + (lastDigits < 10 ? "0" : "") + std::to_string(lastDigits);
    }
    case TimeAxisStep::Years:
        return std::to_string(PackedDateYear(period.first));
    case TimeAxisStep::Months:
        FormatMonth(buffer, period.first);
        break;
    case TimeAxisStep::Days:
        FormatPackedDate(buffer, period.first);
        break;
    }
    return buffer;
}

int32_t LabelSpacing(TimeAxisStep step, const TextMeasure& measure)
{
    switch (step) {
    case TimeAxisStep::Decades: return kDecadeLabelSpacing;
    case TimeAxisStep::Years: return kYearLabelSpacing;
    case TimeAxisStep::Months:
    case TimeAxisStep::Days: break;
    }
    // A long label of the kind: December 2000, or its 24th.
    const CalendarPeriod sample = PeriodAt(MakePackedDate(2000, 12, 24), step);
    return measure(PeriodLabel(sample, step)) + kSampleLabelGap;
}

bool WantsMiddleTick(TimeAxisStep step, int32_t timeUnit)
{
    switch (step) {
    case TimeAxisStep::Decades: return true;
    case TimeAxisStep::Years: return timeUnit > 0;
    case TimeAxisStep::Months: return timeUnit > 5;
    case TimeAxisStep::Days: break;
    }
    return false;
}

Rect LabelRect(int32_t centre, int32_t width, const Rect& plot)
{
    const int32_t left = centre - width / 2;
    return MakeRect(left, plot.bottom + kTimeLabelTop, left + width + 1, plot.bottom + kTimeLabelBottom);
}

}  // namespace

TimeAxisStep ChooseTimeAxisStep(const TimePlot& plot, int32_t timeUnit)
{
    const int32_t width = plot.Plot().Width();
    double density = double(width) * 365.0 / plot.DayCount();
    if (width > 10)
        density = density * 20.0 / std::trunc(std::sqrt(double(width)));
    if (density < kDecadeDensity)
        return TimeAxisStep::Decades;
    if (density < kYearDensity || timeUnit <= 0)
        return TimeAxisStep::Years;
    if (density > kDayDensity)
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
    int32_t lastCentre = INT32_MIN / 2;
    for (int32_t count = 0; count < kMostPeriods && date <= lastDate; ++count) {
        const CalendarPeriod period = PeriodAt(date, step);
        const int32_t left = plot.DateX(period.first, TimePlot::DayEdge::Start);
        const int32_t right = plot.DateX(period.last, TimePlot::DayEdge::End);
        layout.ticks.push_back(right);
        if (right - left > kWidePeriod && period.middle != 0 && WantsMiddleTick(step, timeUnit))
            layout.ticks.push_back(plot.DateX(period.middle, TimePlot::DayEdge::End));
        const int32_t centre = (std::max(left, int32_t(area.left)) + std::min(right, int32_t(area.right))) / 2;
        if (centre - lastCentre >= spacing) {
            std::string text = PeriodLabel(period, step);
            Rect rect = LabelRect(centre, measure(text), area);
            if (rect.left >= area.left && rect.right <= area.right) {
                layout.labels.push_back({std::move(text), rect});
                lastCentre = centre;
            }
        }
        const PackedDate next = NextPackedDate(period.last);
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
        if (span.right - span.left <= width || rect.left < plot.left + kSpanNameIndent ||
            rect.left < lastRight + kSpanNameGap)
            continue;
        layout.labels.push_back({span.name, rect});
        lastRight = rect.right;
    }
    return layout;
}

}  // namespace vek
