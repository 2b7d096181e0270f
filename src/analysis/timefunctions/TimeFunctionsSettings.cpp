// TimeFunctionsSettings: the settings words read from and stored into a time-functions template.
#include "analysis/timefunctions/TimeFunctionsSettings.h"

#include "analysis/timefunctions/TimeFunctionsTemplate.h"

namespace vek {

namespace {

// The chart tool's range runs from this constant up to kHeadingModeHeaders; From replaces a
// heading mode outside it with this one.
constexpr int32_t kFirstChartTool = kHeadingModePlus;
// ByName is the highest PeriodOrder, so qualifiers 0 to 2 map straight onto the enum: 1 reads as
// DateDescending, 3 or -1 as DateAscending.
constexpr int32_t kLastPeriodOrder = int32_t(PeriodOrder::ByName);

}  // namespace

// Copies each template field to its settings word unchanged, except the period order and the chart
// tool, which are brought into range first.
TimeFunctionsSettings TimeFunctionsSettings::From(const TimeFunctionsTemplate& source)
{
    TimeFunctionsSettings settings;
    settings.tableTool = source.titleMode;
    settings.chartTool = source.headingMode;
    settings.periodType = source.PeriodKind();
    settings.chartKind = source.layoutCode;
    settings.axisMaximum = source.scaleM;
    settings.axisMinimum = source.scaleN;
    // A qualifier the window has no order for reads as date order; the template keeps its own.
    settings.periodOrder =
        source.sortQualifier >= 0 && source.sortQualifier <= kLastPeriodOrder ? PeriodOrder(source.sortQualifier)
                                                                               : PeriodOrder::DateAscending;
    settings.valueSort = source.sortCode;
    settings.openingRow = source.flagB;
    settings.cardText = source.flagT;
    settings.plainDates = source.flagN;
    if (settings.chartTool < kFirstChartTool || settings.chartTool > kHeadingModeHeaders)
        settings.chartTool = kFirstChartTool;
    return settings;
}

// Writes each word back as it stands, with no range check; the period order goes as its enum's
// integer value.
void TimeFunctionsSettings::StoreInto(TimeFunctionsTemplate& target) const
{
    target.titleMode = tableTool;
    target.headingMode = chartTool;
    target.SetPeriodKind(periodType);
    target.layoutCode = chartKind;
    target.scaleM = axisMaximum;
    target.scaleN = axisMinimum;
    target.sortQualifier = int32_t(periodOrder);
    target.sortCode = valueSort;
    target.flagB = openingRow;
    target.flagT = cardText;
    target.flagN = plainDates;
}

}  // namespace vek
