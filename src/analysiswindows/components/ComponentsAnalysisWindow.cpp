// ComponentsAnalysisWindow: the columns of a components template, its rows formatted for the grid, its
// computation and the change notices that concern it.
#include "analysiswindows/components/ComponentsAnalysisWindow.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <utility>

#include "analysis/components/ComponentsTemplate.h"
#include "analysis/components/ComponentsXmlResult.h"
#include "analysiswindows/components/ComponentsChart.h"
#include "docwindows/table/GridHeaderView.h"
#include "drawing/TextLayout.h"
#include "foundation/messages/LocalizedText.h"
#include "analysiswindows/components/ComponentsPanelControls.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/containers/IconButtonStrip.h"
#include "gui/dialogs/ValueColour.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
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
// The popups in the column titles: 15 pixels high, 3 below the header's top.
constexpr int16_t kTitlePopupTop = 3;
constexpr int16_t kTitlePopupHeight = 15;
// The view popup with several levels: item 0 names them all, a divider, then one item a dimension.
constexpr int32_t kFirstViewDimensionItem = 2;

// A popup in a column title that answers for its items itself; the window gives it new items and
// moves it to the new column whenever the columns are built again.
class ColumnTitlePopup final : public PopupButton {
public:
    using Describer = std::function<void(PopupItemRecord&)>;
    using Chooser = std::function<void(int32_t item)>;
    ColumnTitlePopup(Pane& header, int32_t id)
        : PopupButton(header, OriginSize{kTitlePopupTop, 0, kTitlePopupHeight, 40}, id, 0, 0, false)
    {
        FinishConstruction();
    }
    ~ColumnTitlePopup() override { PrepareDestruction(); }

    // New items: their count, how each reads, what a choice does, and the current one (set silently).
    void SetItems(int32_t count, int32_t current, Describer describer, Chooser chooser)
    {
        describe = std::move(describer);
        choose = std::move(chooser);
        SetItemCount(count);
        SelectItem(current, 0);
        Invalidate();
    }

    CommandTarget* PopupNotify(PopupItemRecord& record) override
    {
        if (record.kind == PopupItemKind::Describe) {
            if (record.index >= 0 && record.index < ItemCount())
                describe(record);
        } else if (record.kind == PopupItemKind::Chosen && record.index != record.current) {
            choose(record.index);
        }
        return this;
    }

private:
    Describer describe;
    Chooser choose;
};

}  // namespace

ComponentsAnalysisWindow::ComponentsAnalysisWindow(ComponentsTemplate& shown, WindowOpen flags)
    : LevelTreeWindow(DocumentKind::ComponentsAnalysis, OriginSize{0, 0, kComponentsWindowHeight, kComponentsWindowWidth},
                      shown, analysis, flags),
      shownTemplate(&shown), analysis(shown)
{
    GetExportOptions() = shown.Export();
    SetWindowTitle(nullptr);
    chartView = MakeComponentsChartView(*this);
    SetIndentStyle(shown.rOption);
    BuildColumns();
    CreatePanel();
    CreateGridViews(GetPanelHeight(), kComponentsHeaderHeight, 0);
    // The titles' popups live in the header view, which is there now.
    AddTitlePopups();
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
    // The titles' popups outlive the columns: the one that has the focus may be handling the very key
    // (Return, the Calculate button's) that computes and so builds the columns anew.
    for (int32_t kind : ColumnKinds()) {
        if (kind == kTitleColumn || kind == kChartColumn)
            (void)ColumnOfKind(kind)->TakeTitleControl();
    }
    ClearColumns(kChartColumn + 1);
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
    auto sortState = [&settings](int32_t kind) {
        // Orders from 3 on ("CBA") rise.
        return settings.sortValueField == kind ? (settings.sortValueOrder >= 3 ? kHtmlSortedUp : kHtmlSortedDown) : -1;
    };
    if (ViewMode() == int32_t(ComponentsView::Chart)) {
        // The chart view lists the charted kind alone.
        const int32_t kind = std::clamp(settings.viewValueField, 0, kLevelValueKindCount - 1);
        const int32_t width = settings.Columns()[size_t(kind)].width;
        ColumnHeader& header = AddKindColumn(kChartColumn, width > kComponentsUnsetColumnWidth ? width : kValueColumnWidth);
        header.SetTitleNumber(text::kValueKindBefore + kind);
        header.SetAlignment(ColumnAlignment::Right);
        header.sortAreaWidth = kSortAreaWidth;
        header.sortState = sortState(kind);
        AddTitlePopups();
        return;
    }
    for (int32_t kind = 0; kind < kLevelValueKindCount; ++kind) {
        const ComponentsColumn& column = settings.Columns()[size_t(kind)];
        if (!column.shown)
            continue;
        ColumnHeader& header = AddKindColumn(kind, column.width > kComponentsUnsetColumnWidth ? column.width : kValueColumnWidth);
        header.SetTitleNumber(text::kValueKindBefore + kind);
        header.SetAlignment(ColumnAlignment::Right);
        header.SetBold(column.bold);
        header.sortAreaWidth = kSortAreaWidth;
        header.sortState = sortState(kind);
    }
    AddTitlePopups();
}

void ComponentsAnalysisWindow::AddTitlePopups()
{
    if (HeaderView() == nullptr)
        return;
    Base& base = shownTemplate->GetBase();
    // The levels as the columns were built: the popup's items must not change under it.
    const LevelDefinition levels = EditedDefinition();
    const int32_t dimensions = base.DimsInUse() + 1;
    const bool several = levels.levelCount > 1;
    if (ColumnHeader* title = ColumnOfKind(kTitleColumn)) {
        const std::string joined = title->Title();
        const int32_t first = several ? kFirstViewDimensionItem : 0;
        auto describe = [&base, joined, first, several](PopupItemRecord& record) {
            if (several && record.index < first) {
                // Item 0 names every level, item 1 divides.
                if (record.index == 0) {
                    std::snprintf(record.textBuffer, sizeof record.textBuffer, "%s", joined.c_str());
                    record.text = record.textBuffer;
                }
                return;
            }
            String name;
            base.DimensionPluralName(record.index - first, name);
            std::snprintf(record.textBuffer, sizeof record.textBuffer, "%s", name.CStr());
            record.text = record.textBuffer;
            record.enabled = base.DimensionHasComponents(record.index - first) ? 1 : 0;
        };
        auto choose = [this, first](int32_t item) {
            if (item >= first)
                ChooseViewDimension(item - first);
        };
        const int32_t current = several ? 0 : std::clamp(levels.dimension[0], 0, dimensions - 1);
        if (viewPopup == nullptr)
            viewPopup = new ColumnTitlePopup(*HeaderView(), kViewPopupId);
        static_cast<ColumnTitlePopup*>(viewPopup)->SetItems(first + dimensions, current, std::move(describe), std::move(choose));
        title->SetTitleControl(viewPopup);
        viewPopup->SetVisible(true);
    }
    if (ColumnHeader* chart = ColumnOfKind(kChartColumn)) {
        auto describe = [](PopupItemRecord& record) { record.text = LoadText(text::kValueKindBefore + record.index); };
        if (chartKindPopup == nullptr)
            chartKindPopup = new ColumnTitlePopup(*HeaderView(), kChartKindPopupId);
        static_cast<ColumnTitlePopup*>(chartKindPopup)->SetItems(
            kLevelValueKindCount, std::clamp(shownTemplate->viewValueField, 0, kLevelValueKindCount - 1), std::move(describe),
            [this](int32_t item) { SetChartKind(item); });
        chart->SetTitleControl(chartKindPopup);
        chartKindPopup->SetVisible(true);
    }
}

double ComponentsAnalysisWindow::NodeValue(int32_t node, int32_t kind) const
{
    if (kind == kChartColumn)
        return ComponentsChartRowValue(Engine(), ChartSettingsOf(*shownTemplate), node);
    return ComponentsShownValue(*shownTemplate, Engine(), node, kind);
}

int32_t ComponentsAnalysisWindow::ValueKindOfColumnKind(int32_t kind) const
{
    if (kind == kChartColumn)
        return ChartSettingsOf(*shownTemplate).chartKind;
    return kind >= 0 && kind < kLevelValueKindCount ? kind : -1;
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
        if (kind == kChartColumn) {
            const ComponentsChartSettings chart = ChartSettingsOf(*shownTemplate);
            column->cell.text = FormatComponentsChartValue(value, chart.chartDecimals);
            column->cell.colour = ValueColour(value, chart.colourMode);
            continue;
        }
        column->cell.text = FormatComponentsValue(*shownTemplate, value, kind);
        column->cell.colour = ValueColour(value, SignColouring(shownTemplate->Columns()[size_t(kind)].mode));
    }
}

void ComponentsAnalysisWindow::ComputeResult()
{
    ComponentsSettings& settings = analysis.Engine().Settings();
    settings.CopyFrom(*shownTemplate);
    settings.levels = EditedDefinition();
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
    FitUnsizedColumns();
    LogCalculated();
    PostChange(kChangeWindowCalculated);
}

void ComponentsAnalysisWindow::FitUnsizedColumns()
{
    // A value column without a width of its own grows to its widest figure, so that no figure is cut.
    const ComponentsTemplate& settings = *shownTemplate;
    FitColumnsByWindow(
        [this, &settings](const ColumnHeader& column) {
            const int32_t valueKind = ValueKindOfColumnKind(KindOfColumn(column.Index()));
            return valueKind >= 0 && valueKind < kLevelValueKindCount &&
                   settings.Columns()[size_t(valueKind)].width <= kComponentsUnsetColumnWidth;
        },
        ColumnFit::Widen);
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
        else if (kind >= 0 && kind < kLevelValueKindCount)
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
    // The chart view's settings and the indent style.
    stored->decimals = shownTemplate->decimals;
    stored->sublevels = shownTemplate->sublevels;
    stored->zmOption = shownTemplate->zmOption;
    stored->percentageOption = shownTemplate->percentageOption;
    stored->zcFlag = shownTemplate->zcFlag;
    stored->rOption = shownTemplate->rOption;
}

void ComponentsAnalysisWindow::ColumnsChanged(const ChangeRecord& record)
{
    LevelTreeWindow::ColumnsChanged(record);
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
    // The chart view has its own column and panel controls.
    BuildColumns();
    LevelTreeWindow::ViewModeChanged(oldMode);
    LoadPanel();
    InvalidateGrid();
}

// --- The chart view's settings ------------------------------------------------------------------------------

void ComponentsAnalysisWindow::ChartSettingsChanged()
{
    shownTemplate->GetBase().SetModified(true);
    if (chartView != nullptr && !chartOutOfDate)
        chartView->SettingsChanged(*this);
    InvalidateGrid();
    LoadPanel();
}

void ComponentsAnalysisWindow::SetChartKind(int32_t kind)
{
    if (kind < 0 || kind >= kLevelValueKindCount || kind == shownTemplate->viewValueField)
        return;
    shownTemplate->viewValueField = kind;
    if (ColumnHeader* chart = ColumnOfKind(kChartColumn)) {
        // The column keeps its title popup: only what it says changes.
        chart->sortState = shownTemplate->sortValueField != kind ? -1
                           : shownTemplate->sortValueOrder >= 3 ? kHtmlSortedUp
                                                                : kHtmlSortedDown;
        if (chart->TitleControl() != nullptr && chart->TitleControl()->CurrentItem() != kind)
            chart->TitleControl()->SelectItem(kind, 0);
        chart->Invalidate();
    }
    // A kind the last computation left out (before, after, counts) needs another.
    const ComponentsSettings& computed = Engine().Settings();
    if ((shownTemplate->NeedsBeforePhase() && !computed.needsBefore) || (shownTemplate->NeedsAfterPhase() && !computed.needsAfter) ||
        (shownTemplate->NeedsCardCount() && !computed.needsCardCount)) {
        shownTemplate->GetBase().SetModified(true);
        MarkOutOfDate();
        LoadPanel();
        return;
    }
    ChartSettingsChanged();
}

void ComponentsAnalysisWindow::SetChartTotalsOnly(bool totalsOnly)
{
    if (shownTemplate->sublevels == totalsOnly)
        return;
    shownTemplate->sublevels = totalsOnly;
    ChartSettingsChanged();
}

void ComponentsAnalysisWindow::SetChartDecimals(int32_t decimals)
{
    if (shownTemplate->decimals == decimals)
        return;
    shownTemplate->decimals = decimals;
    ChartSettingsChanged();
}

void ComponentsAnalysisWindow::SetChartColourMode(int32_t mode)
{
    mode = std::clamp(mode, 0, 2);
    if (shownTemplate->zmOption == mode)
        return;
    shownTemplate->zmOption = mode;
    ChartSettingsChanged();
}

void ComponentsAnalysisWindow::SetChartStyle(int32_t style)
{
    style = std::clamp(style, 0, 2);
    if (shownTemplate->percentageOption == style)
        return;
    shownTemplate->percentageOption = style;
    ChartSettingsChanged();
}

void ComponentsAnalysisWindow::SetChartOption(bool shown)
{
    if (shownTemplate->zcFlag == shown)
        return;
    shownTemplate->zcFlag = shown;
    ChartSettingsChanged();
}

void ComponentsAnalysisWindow::ChooseIndentStyle(int32_t style)
{
    style = std::clamp(style, 0, 2);
    if (shownTemplate->rOption == style)
        return;
    shownTemplate->rOption = style;
    SetIndentStyle(style);
    ChartSettingsChanged();
}

void ComponentsAnalysisWindow::ChooseViewDimension(int32_t dimension)
{
    Base& base = shownTemplate->GetBase();
    if (dimension < 0 || dimension > base.DimsInUse() || !base.DimensionHasComponents(dimension))
        return;
    LevelDefinition levels = EditedDefinition();
    if (levels.levelCount == 1 && levels.dimension[0] == dimension)
        return;
    levels.levelCount = 1;
    levels.dimension[0] = dimension;
    ChangeLevels(levels);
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
    int32_t endRow = 0;
    GetPrintedPageRows(page, firstRow, endRow);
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
