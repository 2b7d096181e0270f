// ComponentsAnalysisWindow: the columns of a components template, its rows formatted for the grid, its
// computation and the change notices that concern it.
#include "analysiswindows/components/ComponentsAnalysisWindow.h"

#include <algorithm>
#include <array>
#include <utility>

#include "analysis/components/ComponentsTemplate.h"
#include "analysis/components/ComponentsXmlResult.h"
#include "analysiswindows/components/ComponentsChart.h"
#include "drawing/TextLayout.h"
#include "foundation/messages/LocalizedText.h"
#include "analysiswindows/components/ComponentsPanelControls.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/containers/IconButtonStrip.h"
#include "gui/dialogs/ValueColour.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

namespace {

// The window's frame when the template stores none.
constexpr int16_t kComponentsWindowWidth = 628;
constexpr int16_t kComponentsWindowHeight = 340;
constexpr int32_t kComponentsHeaderHeight = 35;
constexpr int32_t kTitleColumnWidth = 220;
constexpr int32_t kValueColumnWidth = 84;
// Widths up to this are not widths a user set: the column takes its default.
constexpr int32_t kComponentsUnsetColumnWidth = 15;
// The part of a column title that sorts by the column (and shows its sort mark).
constexpr int32_t kSortAreaWidth = 12;

// The view switch's icons: the list and the chart of the page icons.
constexpr int32_t kTableViewIcon = 5819;
constexpr int32_t kChartViewIcon = 5822;
constexpr std::array<int32_t, 2> kViewSwitchIcons{kTableViewIcon, kChartViewIcon};

}  // namespace

ComponentsAnalysisWindow::ComponentsAnalysisWindow(ComponentsTemplate& shown, WindowOpen flags)
    : LevelTreeWindow(DocumentKind::ComponentsAnalysis, OriginSize{0, 0, kComponentsWindowHeight, kComponentsWindowWidth},
                      shown, analysis, flags),
      shownTemplate(&shown), analysis(shown)
{
    GetExportOptions() = shown.Export();
    SetWindowTitle(nullptr);
    chartView = MakeComponentsChartView(*this);
    BuildColumns();
    CreatePanel();
    CreateGridViews(GetPanelHeight(), kComponentsHeaderHeight, 0);
    BuildPanel();
    (void)CreateCalculateButton();
    (void)CreateBusyIndicator();
    const bool chart = chartView != nullptr && OpensInChartView(shown);
    viewSwitch = CreateSecondToolStrip(kViewSwitchIcons, chart ? kChartViewIcon : kTableViewIcon);
    if (chart)
        SetViewMode(int32_t(ComponentsView::Chart));
    MarkOutOfDate();
    FinishConstruction();
}

ComponentsAnalysisWindow::~ComponentsAnalysisWindow() { PrepareDestruction(); }


const SelectionTexts& ComponentsAnalysisWindow::ShownSelection() const { return shownTemplate->Selection(); }

AnalysisTemplate* ComponentsAnalysisWindow::ShowTemplate(Template& saved)
{
    auto* components = dynamic_cast<ComponentsTemplate*>(&saved);
    if (components == nullptr)
        return nullptr;
    shownTemplate = components;
    return components;
}

void ComponentsAnalysisWindow::BuildColumns()
{
    ClearColumns(kLevelValueKindCount + 1);
    const ComponentsTemplate& settings = *shownTemplate;
    // The title column: the levels' dimension names joined by " / ".
    std::string title;
    Base& base = settings.GetBase();
    const LevelDefinition& levels = EditedDefinition();
    for (int32_t level = 0; level < levels.levelCount && level < kMaxLevels; ++level) {
        String name;
        base.DimensionPluralName(levels.dimension[size_t(level)], name);
        if (!title.empty())
            title += " / ";
        title += name.View();
    }
    const int32_t titleWidth = settings.width > kComponentsUnsetColumnWidth ? settings.width : kTitleColumnWidth;
    ColumnHeader& titleColumn = AddKindColumn(kTitleColumn, titleWidth);
    titleColumn.SetTitle(title);
    titleColumn.sortAreaWidth = kSortAreaWidth;
    for (int32_t kind = 0; kind < kLevelValueKindCount; ++kind) {
        const ComponentsColumn& column = settings.Columns()[size_t(kind)];
        if (!column.shown)
            continue;
        ColumnHeader& header = AddKindColumn(kind, column.width > kComponentsUnsetColumnWidth ? column.width : kValueColumnWidth);
        header.SetTitleNumber(text::kValueKindBefore + kind);
        header.SetAlignment(ColumnAlignment::Right);
        header.SetBold(column.bold);
        header.sortAreaWidth = kSortAreaWidth;
        const bool sorted = settings.sortValueField == kind;
        // Orders from 3 on ("CBA") rise.
        header.sortState = sorted ? (settings.sortValueOrder >= 3 ? kHtmlSortedUp : kHtmlSortedDown) : -1;
    }
}

double ComponentsAnalysisWindow::NodeValue(int32_t node, int32_t kind) const
{
    return ComponentsShownValue(*shownTemplate, Engine(), node, kind);
}

void ComponentsAnalysisWindow::FormatRow(int32_t row, RowRecord&)
{
    const int32_t node = NodeOfRow(row);
    if (node < 0 || node >= Engine().RowCount())
        return;
    for (int32_t kind : ColumnKinds()) {
        ColumnHeader* column = ColumnOfKind(kind);
        if (column == nullptr)
            continue;
        if (kind == kTitleColumn) {
            column->cell.text = NodeLabel(node);
            column->cell.colour = NodeColour(node);
            continue;
        }
        const double value = NodeValue(node, kind);
        column->cell.text = FormatComponentsValue(*shownTemplate, value, kind);
        column->cell.colour = ValueColour(value, SignColouring(shownTemplate->Columns()[size_t(kind)].mode));
    }
}

void ComponentsAnalysisWindow::Compute()
{
    ComponentsSettings& settings = analysis.Engine().Settings();
    settings.CopyFrom(*shownTemplate);
    settings.levels = EditedDefinition();
    analysis.SetLineFilter(Web().LineFilter(shownTemplate->GetBase()));
    // The selection's period (ComponentsAnalysis::SetPeriod).
    analysis.SetPeriod(AnalysisPeriod{});
    AnalysisComputation& computation = analysis;
    computation.Compute(*this);
    if (chartFocus >= Engine().RowCount())
        chartFocus = 0;
    // The chart's colours and value widths walk every row of the tree, however few the grid shows:
    // worked out when the chart view shows, not after each computation of a table.
    chartOutOfDate = chartView != nullptr;
    if (ViewMode() == int32_t(ComponentsView::Chart))
        RefreshChart();
    BuildColumns();
    Web().Forget();
    TreeComputed();
    LogCalculated();
    PostChange(kChangeWindowCalculated);
}

void ComponentsAnalysisWindow::CommitSettings()
{
    // The template is the settings' home: a save keeps them, and the next computation reads them.
    shownTemplate->GetBase().SetModified(true);
    BuildColumns();
    MarkOutOfDate();
    (void)RecalculateIfNeeded(true);
}

void ComponentsAnalysisWindow::StoreInTemplate(Template& target)
{
    LevelTreeWindow::StoreInTemplate(target);
    auto* stored = dynamic_cast<ComponentsTemplate*>(&target);
    if (stored == nullptr)
        return;
    // The widths as the user left them in the grid.
    for (int32_t kind : ColumnKinds()) {
        const ColumnHeader* column = ColumnOfKind(kind);
        if (column == nullptr)
            continue;
        if (kind == kTitleColumn)
            shownTemplate->width = column->Width();
        else
            shownTemplate->Columns()[size_t(kind)].width = column->Width();
    }
    if (stored == shownTemplate)
        return;
    stored->Selection().Assign(shownTemplate->Selection());
    stored->Columns() = shownTemplate->Columns();
    stored->width = shownTemplate->width;
    stored->valueField = shownTemplate->valueField;
    stored->sortValueField = shownTemplate->sortValueField;
    stored->sortItemDisplay = shownTemplate->sortItemDisplay;
    stored->sortValueOrder = shownTemplate->sortValueOrder;
    stored->viewValueField = shownTemplate->viewValueField;
}

void ComponentsAnalysisWindow::ColumnsChanged(const ChangeRecord& record)
{
    switch (record.code) {
    case kChangeComponents:
    case kChangeComponentDisplay:
    case kChangeDimensionsInUse:
        BuildColumns();
        InvalidateGrid();
        break;
    case kChangeValueCount:
    case kChangeLineIndexMap:
        MarkOutOfDate();
        break;
    default:
        break;
    }
}

void ComponentsAnalysisWindow::ViewModeChanged(int32_t oldMode)
{
    if (ViewMode() == int32_t(ComponentsView::Chart))
        RefreshChart();
    LevelTreeWindow::ViewModeChanged(oldMode);
    InvalidateGrid();
}

void ComponentsAnalysisWindow::RefreshChart()
{
    if (chartView == nullptr || !chartOutOfDate)
        return;
    chartOutOfDate = false;
    chartView->ResultChanged(*this);
}

void ComponentsAnalysisWindow::DrawGrid(const Rect& area)
{
    if (ViewMode() == int32_t(ComponentsView::Chart)) {
        if (chartView != nullptr)
            chartView->Draw(*this, area);
        return;
    }
    LevelTreeWindow::DrawGrid(area);
}

bool ComponentsAnalysisWindow::PrintsOwnView()
{
    return ViewMode() == int32_t(ComponentsView::Chart) && chartView != nullptr;
}

bool ComponentsAnalysisWindow::DrawPrintedView(const Rect& area, int32_t page)
{
    if (!PrintsOwnView())
        return false;
    // The page's rows as the print layout cut them; every page shows the discs beside its rows, as the
    // window does at any scroll position.
    int32_t firstRow = 0;
    int32_t endRow = RowCount();
    const TablePrintLayout* layout = CurrentPrintLayout();
    if (layout != nullptr && page >= 1 && page <= int32_t(layout->pages.size())) {
        const PrintedPage& printed = layout->pages[size_t(page - 1)];
        endRow = firstRow = RowCount();
        if (printed.endIndex > printed.firstIndex) {
            firstRow = GetPageRow(layout->pageRows[size_t(printed.firstIndex)]);
            endRow = GetPageRow(layout->pageRows[size_t(printed.endIndex - 1)]) + 1;
        }
    }
    chartView->DrawPrinted(*this, area, firstRow, endRow);
    return true;
}

void ComponentsAnalysisWindow::MeasureColumn(ColumnMeasureRequest& request)
{
    if (request.kind != ColumnMeasure::DrawTitles || !PrintsOwnView()) {
        LevelTreeWindow::MeasureColumn(request);
        return;
    }
    // The title column's title over the row list, the charted value kind's name beside it.
    const ColumnHeader* title = FirstColumn();
    const int32_t titleWidth = title != nullptr ? title->Width() : kTitleColumnWidth;
    Rect titleRect = request.frame;
    titleRect.right = ClampCoordinate(std::min<int32_t>(request.frame.left + titleWidth, request.frame.right));
    if (title != nullptr)
        DrawTextInRect(titleRect, title->ShownTitle());
    Rect kindRect = request.frame;
    kindRect.left = ClampCoordinate(std::min<int32_t>(request.frame.left + titleWidth + 4, request.frame.right));
    DrawTextInRect(kindRect, LoadText(text::kValueKindBefore + ChartSettingsOf(*shownTemplate).chartKind));
    request.result = 1;
}

int32_t ComponentsAnalysisWindow::GridClick(InputEvent& event)
{
    if (ViewMode() == int32_t(ComponentsView::Chart))
        return chartView != nullptr ? chartView->Click(*this, event) : 1;
    return LevelTreeWindow::GridClick(event);
}

CommandTarget* ComponentsAnalysisWindow::ControlAction(Control& control)
{
    if (viewSwitch != nullptr && &control == viewSwitch) {
        const bool chart = viewSwitch->SelectedIcon() == kChartViewIcon;
        SetViewMode(int32_t(chart ? ComponentsView::Chart : ComponentsView::Table));
        return this;
    }
    return LevelTreeWindow::ControlAction(control);
}

void ComponentsAnalysisWindow::NodeExpandedWithShift(int32_t node)
{
    if (ViewMode() != int32_t(ComponentsView::Chart))
        return;
    chartFocus = chartFocus == node ? 0 : node;
    InvalidateGrid();
}

void ComponentsAnalysisWindow::RowsChanged()
{
    // The chart's focus never stays inside a collapsed node.
    for (int32_t node = chartFocus; node > 0; node = Node(node).parent) {
        const int32_t parent = Node(node).parent;
        if (parent >= 0 && Node(parent).expanded == 0)
            chartFocus = parent;
    }
    if (ViewMode() == int32_t(ComponentsView::Chart))
        InvalidateGrid();
}

ComponentsAnalysisWindow* OpenComponentsAnalysisWindow(ComponentsTemplate& shown, WindowOpen flags)
{
    const bool hidden = Has(flags, WindowOpen::Hidden);
    auto* window = new ComponentsAnalysisWindow(shown, hidden ? WindowOpen::Hidden : WindowOpen::Shown);
    window->Activate(WindowOpenBits(flags));
    return window;
}

}  // namespace vek
