// TimeFunctionsWindow's legend strip: in chart view the header shows the functions' colours and titles
// in place of the column titles; its entries are clicked, recoloured and dragged to new places.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include "analysis/TimeFunctionRowDefinition.h"
#include "analysiswindows/ColorPopup.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/GridHeaderView.h"
#include "drawing/Fonts.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "drawing/TextStyle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "gui/lists/ListSupport.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// The colour list opened on a swatch: a popup of the usual height, never drawn itself.
constexpr int32_t kLegendColourListHeight = 16;
constexpr int32_t kLegendColourListId = 74;
// The frame of the gap a dragged column title would be let go in: as wide as this, centred on it.
constexpr int32_t kGapFrameWidth = 3;

}  // namespace

void TimeFunctionsWindow::UpdateLegendStrip()
{
    if (ViewMode() == kTableView || HeaderView() == nullptr) {
        legend = TimeFunctionsLegendStrip();
        return;
    }
    std::vector<int32_t> widths;
    widths.reserve(columnRows.size());
    for (size_t i = 0; i < columnRows.size(); ++i)
        widths.push_back(MeasureCellText(LegendTitle(i)));
    legend = TimeFunctionsLegendStrip(widths, Bounds().Width());
    // The grid's top area follows the strip.
    SetHeaderHeight(legend.Height());
    HeaderView()->InvalidateRect(HeaderView()->Bounds(), 0);
}

void TimeFunctionsWindow::DrawLegendStrip(const Rect& frame) const
{
    const auto& entries = legend.Entries();
    for (size_t i = 0; i < entries.size() && i < columnRows.size(); ++i) {
        const TimeFunctionsLegendEntry& entry = entries[i];
        if (entry.frame.top >= frame.bottom)
            break;
        const TimeFunctionRowDefinition& row = *columnRows[i];
        FillAndFrameRect(entry.swatch, 0, row.Display().colour);
        const uint16_t previous = SetTextStyleBits(row.Display().flagB ? kFaceBold : 0, kFaceBold);
        DrawTextInRect(entry.title, LegendTitle(i));
        (void)SetTextStyleBits(previous, kFaceBold);
        // A dragged entry and the one it would be let go on are framed.
        if (int32_t(i) == legendDragged || int32_t(i) == legendTarget)
            FrameRectXor(entry.frame);
    }
}

std::string TimeFunctionsWindow::LegendTitle(size_t column) const
{
    if (column >= columnRows.size())
        return {};
    std::string title = columnRows[column]->DisplayName();
    if (column < chartData->tooSmall.size() && chartData->tooSmall[column])
        title += std::string(" (") + LoadText(text::kSeriesTooSmallToShow) + ")";
    return title;
}

bool TimeFunctionsWindow::MoveLegendEntry(int32_t entry, int32_t onto)
{
    // Onto a later entry the function goes after it, onto an earlier one before it.
    return onto >= 0 && MoveFunctionToGap(entry, onto > entry ? onto + 1 : onto);
}

int32_t TimeFunctionsWindow::HeaderClick(InputEvent& event)
{
    if (ViewMode() == kTableView || HeaderView() == nullptr)
        return GraphWindow::HeaderClick(event);
    GridHeaderView& header = *HeaderView();
    const Point at = event.point;
    const int32_t entry = legend.EntryAt(at);
    if (entry < 0 || entry >= int32_t(columnRows.size()))
        return 0;
    if (const int32_t row = FindRowIndex(columnRows[size_t(entry)]->NameCStr()); row >= 0)
        SetCurrentRow(row);
    if (GetClickTool(event) == kPlotTool) {
        if (const ColumnHeader* column = ColumnOfKind(1 + entry))
            (void)DrillFromCell(-1, column->Index(), DrillItem());
        return 1;
    }
    if (legend.IsOnSwatch(entry, at)) {
        ChooseLegendColour(event, entry);
        return 1;
    }
    legendDragged = entry;
    legendTarget = -1;
    header.InvalidateRect(header.Bounds(), 0);
    InputEvent tracked = event;
    auto follow = [&] {
        int32_t over = legend.EntryAt(TrackedPointToLocal(header, tracked.point));
        over = over == entry ? -1 : over;
        if (over != legendTarget) {
            legendTarget = over;
            header.InvalidateRect(header.Bounds(), 0);
            Update();
        }
    };
    while (tracked.WaitMouseStillDown())
        follow();
    // The release point counts too: the last move may come with it.
    follow();
    const int32_t target = legendTarget;
    legendDragged = -1;
    legendTarget = -1;
    header.InvalidateRect(header.Bounds(), 0);
    (void)MoveLegendEntry(entry, target);
    return 1;
}

void TimeFunctionsWindow::ChooseLegendColour(InputEvent& event, int32_t entry)
{
    GridHeaderView& header = *HeaderView();
    // The list opens once the click is over, so that its own release does not close it again.
    InputEvent released = event;
    while (released.WaitMouseStillDown()) {
    }
    const int32_t row = FindRowIndex(columnRows[size_t(entry)]->NameCStr());
    const int32_t before = RowOptionValue(row, RowOption::ChartColour);
    Rect swatch = legend.Entries()[size_t(entry)].swatch;
    const Point offset = header.WindowOffset();
    ShiftRect(swatch, offset.h, offset.v);
    const int32_t middle = (swatch.top + swatch.bottom) / 2 - offset.v;
    auto popup = std::make_unique<ColorPopup>(header,
                                              OriginSize{ClampCoordinate(middle - kLegendColourListHeight / 2),
                                                         ClampCoordinate(swatch.left - offset.h), kLegendColourListHeight,
                                                         ClampCoordinate(swatch.Width())},
                                              kLegendColourListId, before);
    popup->SetVisible(false);
    popup->PopUpAt(swatch);
    const int32_t chosen = popup->CurrentColor();
    popup.reset();
    if (chosen != before && SetRowOption(row, RowOption::ChartColour, chosen))
        header.InvalidateRect(header.Bounds(), 0);
}

void TimeFunctionsWindow::ViewModeChanged(int32_t oldMode)
{
    if (oldMode == kTableView)
        tableHeaderHeight = HeaderHeight();
    GraphWindow::ViewModeChanged(oldMode);
    if (ViewMode() != kTableView) {
        UpdateLegendStrip();
        return;
    }
    legend = TimeFunctionsLegendStrip();
    if (tableHeaderHeight > 0)
        SetHeaderHeight(tableHeaderHeight);
}

void TimeFunctionsWindow::Resized(int32_t dw, int32_t dh)
{
    GraphWindow::Resized(dw, dh);
    if (dw != 0)
        UpdateLegendStrip();
}

// --- The frame of a column title dragged to another place ----------------------------------------------

void TimeFunctionsWindow::ShowColumnDragGap(int32_t gap)
{
    if (gap == columnDragGap)
        return;
    columnDragGap = gap;
    InvalidateGrid();
    Update();
}

Rect TimeFunctionsWindow::ColumnDragGapFrame() const
{
    const int32_t count = int32_t(columnRows.size());
    if (columnDragGap < 0 || columnDragGap > count || BodyView() == nullptr)
        return Rect{};
    const ColumnHeader* column = ColumnOfKind(columnDragGap < count ? 1 + columnDragGap : count);
    if (column == nullptr)
        return Rect{};
    const int32_t x = (columnDragGap < count ? column->Left() : column->Right()) - GetHorizontalScroll();
    return MakeRect(x - kGapFrameWidth / 2, 0, x - kGapFrameWidth / 2 + kGapFrameWidth, BodyView()->Bounds().Height());
}

void TimeFunctionsWindow::DrawGridOverlay(const Rect& area)
{
    GraphWindow::DrawGridOverlay(area);
    if (!trackedChartElement.IsEmpty())
        HiliteRect(trackedChartElement);
    if (const Rect drilled = DrillColumnFrame(); !drilled.IsEmpty())
        FrameRectXor(drilled);
    const Rect gap = ColumnDragGapFrame();
    if (!gap.IsEmpty())
        FrameRectXor(gap);
}

}  // namespace vek
