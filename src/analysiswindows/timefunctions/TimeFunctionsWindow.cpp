// TimeFunctionsWindow: construction, the computation, the grid's columns and rows, and the change
// notices that concern the periods.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <algorithm>
#include <cmath>

#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysis/timefunctions/TimeFunctionsResultTable.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/TemplateFromWindow.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/dialogs/ValueColour.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/selections/Selection.h"
#include "model/base/ModelServices.h"
#include "model/cards/Card.h"
#include "model/dates/TimeScale.h"
#include "model/links/BaseLinkRegistry.h"

namespace vek {

namespace {

// The window's frame when the template stores none.
constexpr int16_t kTimeFunctionsWindowWidth = 685;
constexpr int16_t kTimeFunctionsWindowHeight = 400;
constexpr int32_t kTimeFunctionsHeaderHeight = 21;
// A stored period-column width up to this is no width a user set.
constexpr int32_t kUnsetPeriodWidth = 23;
constexpr int32_t kDefaultPeriodWidth = 85;
// Column kinds: the period column, then one per shown function.
constexpr int32_t kPeriodColumnKind = 0;
// The window's own figure besides its period table.
constexpr int64_t kWindowBytes = 53828;
// Bytes of a period entry: its key and one more word, then a value per function column.
constexpr int64_t kPeriodEntryBytes = 12;
constexpr int64_t kPeriodValueBytes = 8;
// The view popup: the table and the chart (the chart options' own word).
constexpr int32_t kTimeFunctionsViewTexts[] = {text::kTableView, text::kChartOptionsGroup};

}  // namespace

TimeFunctionsWindow::TimeFunctionsWindow(TimeFunctionsTemplate& shown, WindowOpen flags)
    : GraphWindow(DocumentKind::TimeFunctions, OriginSize{0, 0, kTimeFunctionsWindowHeight, kTimeFunctionsWindowWidth},
                     shown, analysis, flags),
      shownTemplate(&shown), analysis(shown), settings(TimeFunctionsSettings::From(shown)),
      chartData(std::make_unique<ChartData>())
{
    GetExportOptions() = shown.Export();
    periodWidthSet = shown.PeriodWidth() > kUnsetPeriodWidth;
    periodColumnWidth = periodWidthSet ? shown.PeriodWidth() : kDefaultPeriodWidth;
    // A window always has a selection row: a template without one gets an empty row "A".
    if (shown.SelectionRows().empty())
        (void)shown.AppendSelectionRow("A");
    ResolveTimeScale();
    SetWindowTitle(nullptr);
    BuildColumns();
    CreatePanel();
    CreateGridViews(GetPanelHeight(), kTimeFunctionsHeaderHeight, 0);
    BuildPanel();
    (void)CreateCalculateButton();
    SetKeyMode(GridKeyMode::Cells);
    // Dragged down, the header shows the definition above the titles.
    SetResizableBorders(uint32_t(GridBorder::Header));
    CreateViewControls(kTimeFunctionsViewTexts);
    SetChartOptions(GraphOptionsOfFlags(shown.ChartFlags()));
    LoadChartOptions();
    if (shown.chartCode != 0)
        SetViewMode(kChartView);
    MarkOutOfDate();
    FinishConstruction();
}

TimeFunctionsWindow::~TimeFunctionsWindow()
{
    // The strip's rows point into the working selection, which goes first.
    LoadDimensionStrip(nullptr);
    ClearDimensionStrip();
    DestroyValueConditionRows();
    PrepareDestruction();
}

void TimeFunctionsWindow::ResolveTimeScale()
{
    timeScale = ResolvePeriodTimeScale(*shownTemplate, settings);
}

void TimeFunctionsWindow::BuildColumns()
{
    columnRows.clear();
    // The engine's columns are the rows shown, in row order: the same rows here, so that value index
    // c is the c-th of them.
    for (const auto& row : shownTemplate->Rows()) {
        if (row->Display().visible)
            columnRows.push_back(row.get());
    }
    ClearColumns(1 + int32_t(columnRows.size()));
    ColumnHeader& period = AddKindColumn(kPeriodColumnKind, periodColumnWidth);
    period.SetTitleId(text::kPeriodYears + int32_t(settings.periodType));
    for (size_t c = 0; c < columnRows.size(); ++c) {
        const TimeFunctionRowDefinition& row = *columnRows[c];
        ColumnHeader& column = AddKindColumn(1 + int32_t(c), row.Display().width < 16 ? 64 : row.Display().width);
        column.SetTitle(row.DisplayName());
        column.SetAlignment(ColumnAlignment::Right);
        column.SetBold(row.Display().flagB);
    }
    ShowSortMarks();
    UpdateLegendStrip();
}

int32_t TimeFunctionsWindow::PeriodIndexOfRow(int32_t row) const
{
    if (row < 0 || row >= RowCount() || row >= int32_t(gridRows.size()))
        return -1;
    return gridRows[size_t(row)];
}

double TimeFunctionsWindow::Value(int32_t index, int32_t column) const
{
    const TimeFunctionsComputation& engine = Engine();
    if (index < 0 || index >= engine.RowCount() || column < 0 || column >= engine.ColumnCount())
        return std::nan("");
    return engine.Cell(index, column);
}

void TimeFunctionsWindow::FormatRow(int32_t row, RowRecord&)
{
    const int32_t index = PeriodIndexOfRow(row);
    if (index < 0)
        return;
    ColumnHeader* column = FirstColumn();
    if (column == nullptr)
        return;
    column->cell.text = TimeFunctionsPeriodLabel(ResultView(), index);
    column = column->Next();
    for (size_t c = 0; c < columnRows.size() && column != nullptr; ++c, column = column->Next()) {
        const double value = Value(index, int32_t(c));
        // A function that does not sum has no totals cell.
        if (!std::isfinite(value))
            continue;
        const TimeFunctionRowDisplay& display = columnRows[c]->Display();
        column->cell.text = TimeFunctionsCellText(value, display);
        column->cell.colour = ValueColour(value, SignColouring(display.rCode));
        if (display.flagB)
            column->cell.flags |= kCellBold;
    }
}

void TimeFunctionsWindow::ComputeResult()
{
    (void)StoreStripSelection();
    ResolveTimeScale();
    analysis.LoadTemplate(*shownTemplate);
    AnalysisComputation& computation = analysis;
    computation.Compute(*this);
    BuildColumns();
    SortPeriods();
    Web().Forget();
    SetRowCount(int32_t(gridRows.size()));
    FitUnsizedColumns();
    if (ViewMode() != kTableView)
        ComputeChartRange();
    LogCalculated();
    PostChange(kChangeWindowCalculated);
}

bool TimeFunctionsWindow::IsEmptyResult() const
{
    const TimeFunctionsComputation& engine = Engine();
    for (int32_t p = kTotalsRow; p < engine.RowCount(); ++p) {
        for (int32_t c = 0; c < engine.ColumnCount(); ++c) {
            const double value = engine.Cell(p, c);
            if (value != 0.0 && !std::isnan(value))
                return false;
        }
    }
    return true;
}

int64_t TimeFunctionsWindow::GetMemoryUse() const
{
    const TimeFunctionsComputation& engine = Engine();
    return int64_t(engine.RowCount()) * (kPeriodEntryBytes + kPeriodValueBytes * engine.ColumnCount()) + kWindowBytes;
}

void TimeFunctionsWindow::ColumnsChanged(const ChangeRecord& record)
{
    switch (record.code) {
    case kChangeDateStyle:
    case kChangeCardNumberDigits:
        // The labels are written anew as they draw, and the period column takes their width.
        Web().Forget();
        FitUnsizedColumns();
        InvalidateGrid();
        break;
    case kChangeComponents:
    case kChangeValueCount:
        MarkOutOfDate();
        break;
    case kChangeTimeScaleRead:
        if (settings.periodType == TimeFunctionPeriodKind::TimeScale)
            MarkOutOfDate();
        break;
    case kChangeTimeScaleRenamed:
    case kChangeTimeScaleAdded:
    case kChangeTimeScaleDeleted:
        if (settings.periodType == TimeFunctionPeriodKind::TimeScale) {
            // The time scale may be gone: resolved again (the base's first, or the card dates).
            const TimeScale* before = timeScale;
            if (record.code == kChangeTimeScaleDeleted)
                shownTemplate->SetTimeScaleName(nullptr);
            ResolveTimeScale();
            if (timeScale != before)
                MarkOutOfDate();
        }
        LoadPanel();
        break;
    default:
        break;
    }
}

void TimeFunctionsWindow::FitUnsizedColumns()
{
    // A column without a width of its own is as wide as its title and its texts need: no month name
    // or function title is cut short in any language.
    FitColumnsByWindow(
        [this](const ColumnHeader& column) {
            const int32_t kind = KindOfColumn(column.Index());
            if (kind == kPeriodColumnKind)
                return !periodWidthSet;
            return kind > 0 && kind - 1 < int32_t(columnRows.size()) && columnRows[size_t(kind - 1)]->Display().width < 16;
        },
        ColumnFit::Content);
}

void TimeFunctionsWindow::ColumnResized(ColumnHeader& column, int32_t width)
{
    AnalysisWindow::ColumnResized(column, width);
    const int32_t kind = KindOfColumn(column.Index());
    if (kind == kPeriodColumnKind) {
        periodColumnWidth = width;
        periodWidthSet = true;
    }
    else if (kind > 0 && kind - 1 < int32_t(columnRows.size()))
        columnRows[size_t(kind - 1)]->Display().width = std::min(width, kMaxRowWidth);
    shownTemplate->GetBase().SetModified(true);
}

void TimeFunctionsWindow::ClickCell(InputEvent& event, int32_t row, int32_t column, int32_t tool)
{
    // A value cell's function becomes current; the period column shows the dates page.
    const int32_t kind = KindOfColumn(column);
    if (kind > 0 && kind - 1 < int32_t(columnRows.size())) {
        const int32_t index = FindRowIndex(columnRows[size_t(kind - 1)]->NameCStr());
        if (index >= 0)
            SetCurrentRow(index);
        // The drill tool asks at the cell what to open behind it.
        if (tool == kDrillTool && row >= 0) {
            (void)ChooseDrill(event, row, column);
            return;
        }
    } else if (kind == kPeriodColumnKind && row >= 0) {
        ShowPanelPage(kDatesPage);
    }
    AnalysisWindow::ClickCell(event, row, column, tool);
}

void TimeFunctionsWindow::DoubleClickCell(int32_t row, int32_t column)
{
    // A value cell drills with the remembered target; the period cell of a period opens the card at or
    // after the period's key.
    const int32_t index = PeriodIndexOfRow(row);
    if (index >= 0 && KindOfColumn(column) > kPeriodColumnKind) {
        (void)DrillFromCell(row, column, DrillItem());
        return;
    }
    if (index < kFirstPeriodRow || KindOfColumn(column) != kPeriodColumnKind)
        return;
    Base& base = shownTemplate->GetBase();
    if (Card* card = base.FindCardAtOrAfter(Engine().RowKey(index)))
        Service<NoteLinkServices>::Get().OpenCardWindow(base, *card, 0);
}

const SelectionTexts& TimeFunctionsWindow::ShownSelection() const
{
    const auto& rows = shownTemplate->Rows();
    if (currentRow >= 0 && currentRow < int32_t(rows.size()) && rows[size_t(currentRow)]->IsSelection())
        return static_cast<const TimeFunctionSelectionDefinition&>(*rows[size_t(currentRow)]).Selection();
    if (!shownTemplate->SelectionRows().empty())
        return shownTemplate->SelectionRows().front()->Selection();
    // Every window keeps one selection row; a template emptied meanwhile gets one again.
    return shownTemplate->AppendSelectionRow("A").Selection();
}

AnalysisTemplate* TimeFunctionsWindow::ShowTemplate(Template& saved)
{
    auto* timeFunctions = dynamic_cast<TimeFunctionsTemplate*>(&saved);
    if (timeFunctions == nullptr)
        return nullptr;
    shownTemplate = timeFunctions;
    if (timeFunctions->SelectionRows().empty())
        (void)timeFunctions->AppendSelectionRow("A");
    settings = TimeFunctionsSettings::From(*timeFunctions);
    currentRow = 0;
    RowsChanged();
    LoadPanel();
    return timeFunctions;
}

void TimeFunctionsWindow::StoreInTemplate(Template& target)
{
    (void)StoreStripSelection();
    AnalysisWindow::StoreInTemplate(target);
    auto* stored = dynamic_cast<TimeFunctionsTemplate*>(&target);
    if (stored == nullptr)
        return;
    // A width nobody set stays unset, so the template keeps what it wrote.
    if (periodWidthSet)
        stored->SetPeriodWidth(periodColumnWidth);
    // The chart view keeps the template's chart letter (the line chart for one that had none).
    if (ViewMode() == kTableView)
        stored->chartCode = 0;
    else if (stored->chartCode == 0)
        stored->chartCode = shownTemplate->chartCode != 0 ? shownTemplate->chartCode : 1;
    stored->ChartFlags() = ChartFlagsOfGraphOptions(ChartOptions());
    if (stored == shownTemplate) {
        settings.StoreInto(*stored);
        return;
    }
    // Another template takes copies of the rows, the dates and the settings.
    while (!stored->Rows().empty())
        stored->RemoveRow(*stored->Rows().back());
    for (const auto& row : shownTemplate->Rows())
        (void)stored->AdoptRow(row->CopyFor(*stored));
    stored->AxisFrom().Assign(shownTemplate->AxisFrom());
    stored->AxisTo().Assign(shownTemplate->AxisTo());
    stored->SetTimeScaleName(shownTemplate->TimeScaleName());
    stored->SetSortRowName(shownTemplate->SortRowName());
    stored->SetZcText(shownTemplate->ZcText());
    stored->Chart() = shownTemplate->Chart();
    settings.StoreInto(*stored);
}

TimeFunctionsResultView TimeFunctionsWindow::ResultView() const
{
    return TimeFunctionsResultView{*shownTemplate, Engine(), settings, timeScale};
}

TimeFunctionsWindow* OpenTimeFunctionsWindow(TimeFunctionsTemplate& shown, WindowOpen flags)
{
    const bool hidden = Has(flags, WindowOpen::Hidden);
    auto* window = new TimeFunctionsWindow(shown, hidden ? WindowOpen::Hidden : WindowOpen::Shown);
    window->Activate(WindowOpenBits(flags));
    return window;
}

}  // namespace vek
