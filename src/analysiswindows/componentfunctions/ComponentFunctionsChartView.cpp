// ComponentFunctionsWindow's chart view: the body view's drawing, clicks, wheel and cursor handed to
// the chart, its tools and legend, its printed pages and its web picture, and the display settings and
// column order the chart and the legend change.
#include <algorithm>
#include <array>
#include <climits>
#include <string>

#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysiswindows/AnalysisWebPages.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsChart.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsHeaderStrip.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/GridHeaderView.h"
#include "gui/containers/IconButtonStrip.h"
#include "model/base/Base.h"

namespace vek {

namespace {

// The tool strip in the header bar: the table's tools (select cells, drill) or the chart's (zoom in,
// zoom out, drill).
constexpr int32_t kFunctionsToolStripLeft = 240;
constexpr std::array<int32_t, 2> kFunctionsTableTools{kSelectCellsTool, kDrillTool};
constexpr std::array<int32_t, 3> kFunctionsChartTools{kFunctionsZoomInTool, kFunctionsZoomOutTool, kDrillTool};
// The column titles' height at the table view's header foot.
constexpr int32_t kFunctionsTitlesHeight = 21;
// The web picture of the chart is at least this wide, and never taller than this.
constexpr int32_t kWebChartLeastWidth = 400;
constexpr int32_t kWebChartMostHeight = 4000;

bool IsChartView(int32_t mode) { return mode == int32_t(ComponentFunctionsView::Chart); }

// A stored tool that is not one of the view's tools means the view's first.
int32_t ToolOfView(int32_t stored, std::span<const int32_t> tools)
{
    return std::find(tools.begin(), tools.end(), stored) != tools.end() ? stored : tools.front();
}

}  // namespace

void ComponentFunctionsWindow::ChartViewChanged(int32_t oldMode)
{
    const bool chartShown = IsChartView(ViewMode());
    if (chartShown == IsChartView(oldMode))
        return;
    const std::span<const int32_t> tools = chartShown ? std::span<const int32_t>(kFunctionsChartTools)
                                                      : std::span<const int32_t>(kFunctionsTableTools);
    const int32_t tool = ToolOfView(chartShown ? display.chartTool : display.tableTool, tools);
    if (ToolStrip() == nullptr)
        (void)CreateToolStrip(kFunctionsToolStripLeft, tools, tool);
    else
        ToolStrip()->SetIconsAndSelection(tools, tool);
    SetTool(tool);
    if (chartShown && headerStrip == nullptr && HeaderView() != nullptr) {
        const ColumnHeader* title = FirstColumn();
        const int32_t left = (title != nullptr ? title->Width() : 0) + ComponentFunctionsHeaderStrip::kTitleGap;
        const int32_t width = std::max<int32_t>(HeaderView()->Bounds().Width() - left, 0);
        headerStrip = new ComponentFunctionsHeaderStrip(
            *this, *HeaderView(),
            OriginSize{0, ClampCoordinate(left), int16_t(ComponentFunctionsHeaderStrip::kHeight), ClampCoordinate(width)});
        headerStrip->restoredHeaderHeight = HeaderHeight();
        headerStrip->BringToFront();
        headerStrip->Layout();
    } else if (!chartShown && headerStrip != nullptr) {
        const int32_t height = headerStrip->restoredHeaderHeight;
        delete headerStrip;
        headerStrip = nullptr;
        SetHeaderHeight(height);
    }
}

void ComponentFunctionsWindow::SetChartDisplay(const ComponentFunctionsDisplay& changed)
{
    const ComponentFunctionsDisplay before = display;
    display = changed;
    display.StoreIn(*shownTemplate);
    shownTemplate->GetBase().SetModified(true);
    chart->BarStyleChanged(before.barStyle, display.barStyle);
    if (before.scaleStep != display.scaleStep)
        UpdateGrid(true);
    InvalidateGrid();
}

void ComponentFunctionsWindow::MoveColumnAfter(ComponentFunctionColumnDefinition& column,
                                               const ComponentFunctionColumnDefinition* after)
{
    if (&column == after)
        return;
    // The one column move takes the column it goes before.
    const auto& columns = shownTemplate->Columns();
    const ComponentFunctionColumnDefinition* before = columns.empty() ? nullptr : columns.front().get();
    if (after != nullptr) {
        const int32_t target = ColumnPosition(*after);
        if (target < 0)
            return;
        before = size_t(target) + 1 < columns.size() ? columns[size_t(target) + 1].get() : nullptr;
    }
    if (MoveColumn(column, before))
        Commit();
}

// --- The body view -----------------------------------------------------------------------------------------

void ComponentFunctionsWindow::DrawGrid(const Rect& area)
{
    if (!IsChartView(ViewMode()) || BodyView() == nullptr) {
        LevelTreeWindow::DrawGrid(area);
        return;
    }
    ++drawCount;
    // The legend follows the title column, the window's width and the columns shown.
    if (headerStrip != nullptr)
        headerStrip->Layout();
    chart->FollowWindowRows();
    chart->SetOnScreen(true);
    const Rect& bounds = BodyView()->Bounds();
    chart->LayOutClipped(MakeRect(0, 0, bounds.Width(), bounds.Height()), area);
    chart->Draw();
}

int32_t ComponentFunctionsWindow::GridClick(InputEvent& event)
{
    if (IsChartView(ViewMode())) {
        if (const int32_t taken = chart->Click(event))
            return taken;
    }
    return LevelTreeWindow::GridClick(event);
}

int32_t ComponentFunctionsWindow::GridWheel(InputEvent& event, int32_t lines)
{
    if (IsChartView(ViewMode())) {
        if (const int32_t taken = chart->Wheel(event, lines))
            return taken;
    }
    return LevelTreeWindow::GridWheel(event, lines);
}

int32_t ComponentFunctionsWindow::GridAdjustCursor(InputEvent& event)
{
    if (IsChartView(ViewMode()))
        return chart->AdjustCursor(event);
    return LevelTreeWindow::GridAdjustCursor(event);
}

int32_t ComponentFunctionsWindow::GetClickTool(const InputEvent& event)
{
    if (IsChartView(ViewMode()))
        return chart->ClickTool(event, ToolOfView(display.chartTool, kFunctionsChartTools));
    return LevelTreeWindow::GetClickTool(event);
}

void ComponentFunctionsWindow::SetTool(int32_t tool)
{
    if (IsChartView(ViewMode()))
        display.chartTool = tool;
    else
        display.tableTool = tool;
    LevelTreeWindow::SetTool(tool);
}

// --- Printing and pictures -----------------------------------------------------------------------------

bool ComponentFunctionsWindow::PrintsOwnView() { return IsChartView(ViewMode()); }

bool ComponentFunctionsWindow::PrintsOwnDefinition() { return true; }

bool ComponentFunctionsWindow::DrawPrintedView(const Rect& area, int32_t page)
{
    if (!PrintsOwnView())
        return false;
    // The page's rows as the print layout cut them.
    int32_t firstRow = 0;
    int32_t endRow = 0;
    GetPrintedPageRows(page, firstRow, endRow);
    chart->SetOnScreen(false);
    chart->SetRows(firstRow, endRow);
    // The rows and the axis below the last of them.
    Rect frame = area;
    frame.bottom = ClampCoordinate(std::min<int32_t>(
        area.bottom, area.top + (endRow - firstRow) * GetRowHeight(0) + kRowChartAxisHeight));
    chart->LayOut(frame);
    chart->Draw();
    chart->FollowWindowRows();
    chart->SetOnScreen(true);
    // The window's own layout comes back at its next drawing.
    InvalidateGrid();
    return true;
}

void ComponentFunctionsWindow::MeasureColumn(ColumnMeasureRequest& request)
{
    const bool legend = PrintsOwnView() && headerStrip != nullptr;
    if (legend && request.kind == ColumnMeasure::TitlesHeight) {
        // The legend stands in the header in place of the column titles: the header draws none.
        request.result = 0;
        return;
    }
    if (legend && request.kind == ColumnMeasure::DrawTitles) {
        (void)headerStrip->LayoutForPrint(request.frame.Width());
        headerStrip->DrawForPrint(request.frame.left, request.frame.top);
        request.result = 1;
        return;
    }
    // The column definitions in bands across the frame: the table view's header shows the first above
    // its titles, which keep the header's foot; a printed page shows the band of its column page. The
    // chart view's header holds the legend, so its definitions show in print only.
    switch (request.kind) {
    case ColumnMeasure::TitlesHeight:
        if (!IsChartView(ViewMode()) && HeaderView() != nullptr) {
            request.result = std::min(HeaderHeight(), kFunctionsTitlesHeight);
            return;
        }
        break;
    case ColumnMeasure::DefinitionLines:
        request.result = std::max(request.result, CollectDefinitionRowHeights().Total());
        if (request.frame.Width() > 0)
            request.bands = std::max(request.bands, DefinitionBandCount(request.frame.Width()));
        return;
    case ColumnMeasure::DrawDefinition:
        if (!IsChartView(ViewMode()) || CurrentPrintLayout() != nullptr)
            DrawDefinitionLines(request.frame, request.bands);
        return;
    default: break;
    }
    LevelTreeWindow::MeasureColumn(request);
}

int32_t ComponentFunctionsWindow::ChartPictureHeight()
{
    return PrintsOwnView() ? RowCount() * GetRowHeight(0) + kRowChartAxisHeight + 4 : 0;
}

std::string ComponentFunctionsWindow::ChartPicture(bool pdf, int32_t width, int32_t height)
{
    if (!PrintsOwnView())
        return {};
    chart->SetOnScreen(false);
    chart->SetRows(0, INT_MAX);
    std::string png = pdf ? RenderChartPdf(*chart, width, height) : RenderChartPng(*chart, width, height);
    chart->FollowWindowRows();
    chart->SetOnScreen(true);
    return png;
}

void ComponentFunctionsWindow::WriteWebPage(TextWriter& writer, int32_t page, std::string_view pageAddress)
{
    if (PrintsOwnView()) {
        // The picture the window shows, as wide as its body view and tall enough for every row.
        const Rect body = BodyView() != nullptr ? BodyView()->Bounds() : Rect{};
        const int32_t width = std::max<int32_t>(body.Width(), kWebChartLeastWidth);
        const int32_t height = std::clamp<int32_t>(std::max<int32_t>(body.Height(), ChartPictureHeight()), 1, kWebChartMostHeight);
        WriteWebChartPicture(writer, Title(), ChartPicture(false, width, height), width, height);
    }
    LevelTreeWindow::WriteWebPage(writer, page, pageAddress);
}

}  // namespace vek
