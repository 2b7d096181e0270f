// TimeFunctionsWindow's chart: the functions over the time axis by period type (calendar periods,
// days with data, card periods), their value range and margins, what lies under a point, and the drill
// from the plot.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <algorithm>

#include "analysis/TimeFunctionFormulaDefinition.h"
#include "analysis/timefunctions/TimeFunctionRow.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/TemplateFromWindow.h"
#include "docwindows/table/GridBodyView.h"
#include "gui/lists/ListSupport.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// The presses beside the plot: near the top the dates page; near the bottom the display page only
// between the plot's left edge and the frame's right end, less these.
constexpr int32_t kDatesPageBand = 32;
constexpr int32_t kBottomBand = 24;
constexpr int32_t kBottomBandLeftInset = 16;
constexpr int32_t kBottomBandRightInset = 60;
constexpr int32_t kMostChartKind = 4;
// A tracked line or bar is inverted this far around its region, so that a thin line shows it.
constexpr int32_t kTrackedElementMargin = 2;

PeriodChartShape ShapeOfPeriodType(TimeFunctionPeriodKind type)
{
    if (type == TimeFunctionPeriodKind::CardDates)
        return PeriodChartShape::Days;
    if (IsCardPeriodKind(type))
        return PeriodChartShape::Cards;
    return PeriodChartShape::Calendar;
}

// A formula row is drawn as its definition says now (its popup changes it without a new result); a
// selection row as the result computed it.
PeriodSeriesStyle StyleOfRow(const TimeFunctionRowDefinition& definition, const TimeFunctionRow& row)
{
    const int32_t style = definition.IsFormula()
                              ? int32_t(static_cast<const TimeFunctionFormulaDefinition&>(definition).ChartStyle())
                              : row.ChartStyle();
    switch (style) {
    case 1: return PeriodSeriesStyle::Line;
    case 2: return PeriodSeriesStyle::Bars;
    default: return PeriodSeriesStyle::None;
    }
}

}  // namespace

// The series as the engine's last result gives them; called before each range and layout.
static void LoadChartData(TimeFunctionsWindow::ChartData& data, const TimeFunctionsComputation& engine,
                          const std::vector<TimeFunctionRowDefinition*>& columnRows, const TimeFunctionsSettings& settings)
{
    const int32_t entries = engine.RowCount();
    data.ends.resize(size_t(std::max(entries, 0)));
    for (int32_t i = 0; i < entries; ++i)
        data.ends[size_t(i)] = engine.RowKey(i).date;
    const PeriodChartShape shape = ShapeOfPeriodType(settings.periodType);
    data.fractions = shape == PeriodChartShape::Cards ? CardPeriodFractions(data.ends) : std::vector<double>{};
    const int32_t columns = std::min<int32_t>(engine.ColumnCount(), int32_t(columnRows.size()));
    data.values.resize(size_t(columns));
    data.series.resize(size_t(columns));
    for (int32_t c = 0; c < columns; ++c) {
        std::vector<double>& values = data.values[size_t(c)];
        values.resize(size_t(std::max(entries, 0)));
        for (int32_t i = 0; i < entries; ++i)
            values[size_t(i)] = engine.Cell(i, c);
        PeriodSeries& series = data.series[size_t(c)];
        series.style = StyleOfRow(*columnRows[size_t(c)], *engine.Columns()[size_t(c)]);
        series.colour = columnRows[size_t(c)]->Display().colour;
        // The display line's digit item holds a row's line width.
        series.lineWidth = columnRows[size_t(c)]->Display().decimals;
        series.values = values;
    }
    data.input.shape = shape;
    data.input.arrangement = BarArrangement(std::clamp(settings.chartKind, 0, kMostChartKind));
    data.input.start = engine.AxisStart().date;
    data.input.ends = data.ends;
    data.input.fractions = data.fractions;
    data.input.series = data.series;
}

bool TimeFunctionsWindow::IsChartableCell(int32_t row, int32_t column)
{
    const int32_t kind = KindOfColumn(column);
    return PeriodIndexOfRow(row) >= 0 && kind >= 1 && kind - 1 < int32_t(columnRows.size());
}

void TimeFunctionsWindow::ComputeChartRange()
{
    const TimeFunctionsComputation& engine = Engine();
    LoadChartData(*chartData, engine, columnRows, settings);
    GraphRange range;
    range.firstDate = engine.AxisStart().date;
    range.lastDate = engine.AxisEnd().date;
    // An open analysis period ends with its last period.
    if (chartData->ends.size() > size_t(kFirstPeriodRow) &&
        (range.lastDate == 0 || range.lastDate > chartData->ends.back()))
        range.lastDate = std::max(chartData->ends.back(), range.firstDate);
    if (range.firstDate == 0 && chartData->ends.size() > size_t(kFirstPeriodRow))
        range.firstDate = chartData->ends[size_t(kFirstPeriodRow)];
    if (range.lastDate < range.firstDate)
        range.lastDate = range.firstDate;
    const PeriodValueRange values =
        ComputePeriodValueRange(chartData->input, range.firstDate, range.lastDate, ChartOptions().zeroLine,
                                settings.axisMinimum, settings.axisMaximum, ChartOptions().reversed);
    range.low = values.low;
    range.high = values.high;
    SetChartRange(range);
    SetChartMargins();
}

void TimeFunctionsWindow::SetChartMargins()
{
    const double bottom = ChartOptions().reversed ? ChartRange().high : ChartRange().low;
    const PeriodChartMargins margins = ComputePeriodChartMargins(chartData->series, bottom);
    SetMargins(margins.top, margins.bottom);
}

void TimeFunctionsWindow::SyncGridToChart()
{
    const int32_t index = FirstPeriodOnOrAfter(chartData->ends, ChartRange().firstDate);
    const auto found = std::find(gridRows.begin(), gridRows.end(), index);
    if (found != gridRows.end())
        SetVerticalScroll(int32_t(found - gridRows.begin()));
}

void TimeFunctionsWindow::LayOutChartData(const GraphFrameLayout& frame)
{
    LoadChartData(*chartData, Engine(), columnRows, settings);
    chartData->layout = frame.plot ? LayOutPeriodChart(chartData->input, *frame.plot, frame.range.low, frame.range.high)
                                   : PeriodChartLayout{};
    std::vector<bool> tooSmall = frame.plot ? SeriesTooSmallToSee(chartData->input, chartData->layout, frame.plot->ValueY(0.0))
                                            : std::vector<bool>{};
    // The legend notes a function drawn too small to be seen, and drops the note once it shows.
    if (tooSmall != chartData->tooSmall) {
        chartData->tooSmall = std::move(tooSmall);
        UpdateLegendStrip();
    }
}

void TimeFunctionsWindow::DrawChartData(const GraphFrameLayout&) const
{
    DrawPeriodChart(chartData->layout, chartData->series);
}

ChartHit TimeFunctionsWindow::HitTestChart(Point point)
{
    return HitTestPeriodChart(chartData->layout, chartData->series, point);
}

bool TimeFunctionsWindow::ChartMouseDown(InputEvent& event)
{
    if (!Frame().drawable || !Frame().plot || BodyView() == nullptr)
        return false;
    const Rect& plot = Frame().plot->Plot();
    const Point at = event.point;
    if (at.h >= plot.left && at.v <= plot.bottom)
        return false;
    const Rect& frame = BodyView()->Bounds();
    int32_t page = at.v < frame.top + kDatesPageBand ? kDatesPage : kDisplayPage;
    if (at.v >= frame.bottom - kBottomBand &&
        (at.h < plot.left + kBottomBandLeftInset || at.h > frame.right - kBottomBandRightInset))
        page = kDatesPage;
    ShowPanelPage(page);
    return true;
}

int32_t TimeFunctionsWindow::GridClick(InputEvent& event)
{
    if (ViewMode() == kTableView || GetClickTool(event) != kPlotTool || BodyView() == nullptr)
        return GraphWindow::GridClick(event);
    if (ChartMouseDown(event))
        return 1;
    const Point start = event.point;
    const ChartHit hit = HitTestChart(start);
    if (!hit.IsHit() || hit.series < 0 || hit.series >= int32_t(columnRows.size()))
        return 1;
    // The element stands inverted while the pointer stays on it; the release decides. Its row becomes
    // current only then: another row's page may move the chart under the pointer.
    auto show = [this](const Rect& element) {
        if (element == trackedChartElement)
            return;
        trackedChartElement = element;
        InvalidateGrid();
        Update();
    };
    // On the element means the hit test finds it there again: a line's region may be thinner than
    // the tolerance that found it.
    auto onElement = [&](Point tracked) {
        const ChartHit again = HitTestChart(TrackedPointToLocal(*BodyView(), tracked));
        return again.series == hit.series && again.item == hit.item;
    };
    Rect shown = hit.bounds;
    OutsetRect(shown, kTrackedElementMargin);
    show(shown);
    InputEvent tracked = event;
    while (tracked.WaitMouseStillDown())
        show(onElement(tracked.point) ? shown : Rect{});
    const bool released = onElement(tracked.point);
    show(Rect{});
    DrillChartHit(hit, released ? ChartDrill::Open : ChartDrill::CurrentRowOnly);
    return 1;
}

void TimeFunctionsWindow::DrillChartHit(const ChartHit& hit, ChartDrill drill)
{
    if (!hit.IsHit() || hit.series < 0 || hit.series >= int32_t(columnRows.size()))
        return;
    const int32_t row = FindRowIndex(columnRows[size_t(hit.series)]->NameCStr());
    if (row >= 0)
        SetCurrentRow(row);
    if (drill == ChartDrill::Open)
        (void)OpenAnalysisFromWindow(*this, MakeDrillTemplate(hit.item, hit.series, DrillItem()));
}

void TimeFunctionsWindow::ClickChartPlot(Point point)
{
    DrillChartHit(HitTestChart(point), ChartDrill::Open);
}

}  // namespace vek
