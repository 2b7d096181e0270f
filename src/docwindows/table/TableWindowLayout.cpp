// TableWindow: the panel above the grid, its collapse and open buttons, the header's height and the
// bottom margin, and dragging their borders.
#include "docwindows/table/TableWindow.h"

#include <algorithm>

#include "docwindows/HeaderBar.h"
#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/GridHeaderView.h"
#include "docwindows/table/PanelResizeHandle.h"
#include "drawing/DrawingState.h"
#include "gui/lists/ListSupport.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// A panel lower than this counts as collapsed; one at least this high is remembered before collapsing.
constexpr int32_t kCollapsedPanelLimit = 8;
// The panel opens fully from anything lower than GetPanelHeight less this.
constexpr int32_t kPanelOpenSlack = 5;
constexpr int32_t kPanelDragAllowance = 100;
constexpr int32_t kPanelButtonMinimumPanel = 13;
constexpr int32_t kPanelButtonWidth = 14;
constexpr int32_t kPanelButtonHeight = 12;
constexpr int32_t kBorderResizeCursor = 60;

bool HasBorder(uint32_t borders, GridBorder border) { return (borders & uint32_t(border)) != 0; }

// The band around a horizontal edge: from 3 pixels above it to 2 below.
bool InEdgeBand(int32_t y, int32_t edge) { return y >= edge - 3 && y <= edge + 2; }

}  // namespace

int32_t TableWindow::HeaderBarHeight() const { return Panel() != nullptr ? HeaderBar::kHeight : 0; }

void TableWindow::AdjustLayout(int32_t panelGrowth, int32_t growthBelow)
{
    if (panelGrowth == 0 && growthBelow == 0)
        return;
    // The grid never slides under the header bar: it stays where the tools are reached.
    const int32_t panelBefore = panelHeight;
    panelHeight = std::max(panelHeight + panelGrowth, HeaderBarHeight());
    panelGrowth = panelHeight - panelBefore;
    bottomMargin = std::max(bottomMargin + growthBelow, 0);
    if (headerView != nullptr)
        headerView->SetFrame(OriginSize{ClampCoordinate(panelHeight), 0, ClampCoordinate(headerHeight), 3000});
    LayoutViews();
    UpdateGrid(true);
    PlaceEditField();
    PanelResized(0, panelGrowth);
    Invalidate();
}

void TableWindow::TogglePanel()
{
    const int32_t full = GetPanelHeight();
    if (full <= 0)
        return;
    const int32_t widthBefore = bounds.Width();
    int32_t width = widthBefore;
    const int32_t bar = HeaderBarHeight();
    if (panelHeight - bar < kCollapsedPanelLimit && rememberedPanelHeight > 0) {
        SetTopAreaHeight(rememberedPanelHeight);
        width = std::max(rememberedWindowWidth, GetMinimumWidth());
        rememberedPanelHeight = 0;
    } else if (panelHeight < full - kPanelOpenSlack) {
        if (panelHeight - bar >= kCollapsedPanelLimit) {
            rememberedPanelHeight = panelHeight;
            rememberedWindowWidth = widthBefore;
        }
        SetTopAreaHeight(full);
        width = std::max(width, GetMinimumWidth());
    } else {
        SetTopAreaHeight(bar + 1);
        if (rememberedWindowWidth > 0)
            width = rememberedWindowWidth;
    }
    if (width > 0 && width != widthBefore)
        ResizeBy(width - widthBefore, 0);
}

void TableWindow::SetHeaderHeight(int32_t height)
{
    height = std::max(height, minimumHeaderHeight);
    if (height == headerHeight || headerView == nullptr)
        return;
    headerHeight = height;
    headerView->SetFrame(OriginSize{ClampCoordinate(panelHeight), 0, ClampCoordinate(headerHeight), 3000});
    LayoutViews();
    UpdateGrid(true);
    PlaceEditField();
    Invalidate();
    // The titles may move within the header (a window that shows lines above them): all of it draws
    // anew, not only the part the new height uncovers.
    headerView->InvalidateRect(headerView->Bounds(), 0);
}

void TableWindow::SetBottomMargin(int32_t margin)
{
    // The body view keeps at least nothing: the margin never reaches into the header.
    const int32_t limit = std::max(bounds.Height() - panelHeight - headerHeight - 1, 0);
    margin = std::clamp(margin, std::min(minimumBottomMargin, limit), limit);
    if (margin == bottomMargin)
        return;
    bottomMargin = margin;
    LayoutViews();
    UpdateGrid(true);
    PlaceEditField();
    Invalidate();
}

GridBorder TableWindow::BorderAt(Point point) const
{
    if (bodyView == nullptr || point.h < 0 || point.h >= bounds.Width())
        return GridBorder::None;
    if (HasBorder(resizableBorders, GridBorder::Panel) && InEdgeBand(point.v, panelHeight))
        return GridBorder::Panel;
    if (HasBorder(resizableBorders, GridBorder::Header) && headerHeight > 0 &&
        InEdgeBand(point.v, panelHeight + headerHeight))
        return GridBorder::Header;
    const int32_t bottomTop = bounds.Height() - bottomMargin;
    if (HasBorder(resizableBorders, GridBorder::Bottom) && bottomMargin >= minimumBottomMargin &&
        point.v >= bottomTop + 1 && point.v <= bottomTop + 18)
        return GridBorder::Bottom;
    return GridBorder::None;
}

Rect TableWindow::PanelButtonRect()
{
    if (!HasBorder(resizableBorders, GridBorder::Panel) || GetPanelHeight() <= 0)
        return Rect{};
    const int32_t right = bounds.Width();
    // The open button of a collapsed panel sits where the panel would begin: the window's top, or
    // below the header bar.
    const int32_t bar = HeaderBarHeight();
    const int32_t top = panelHeight - bar >= kPanelButtonMinimumPanel ? panelHeight - kPanelButtonMinimumPanel : bar;
    return Rect{ClampCoordinate(top), ClampCoordinate(right - kPanelButtonWidth), ClampCoordinate(top + kPanelButtonHeight),
                ClampCoordinate(right)};
}

PanelButton TableWindow::PanelButtonAt(Point point)
{
    const Rect button = PanelButtonRect();
    if (button.IsEmpty() || !IsPointInRect(point, button))
        return PanelButton::None;
    return panelHeight - HeaderBarHeight() >= kPanelButtonMinimumPanel ? PanelButton::Collapse : PanelButton::Open;
}

void TableWindow::PressPanelButton(PanelButton button)
{
    switch (button) {
    case PanelButton::Collapse:
        if (rememberedPanelHeight == 0 || panelHeight - HeaderBarHeight() >= kCollapsedPanelLimit) {
            rememberedPanelHeight = panelHeight;
            rememberedWindowWidth = bounds.Width();
        }
        SetTopAreaHeight(HeaderBarHeight() + 1);
        break;
    case PanelButton::Open: SetTopAreaHeight(std::max(GetPanelHeight(), HeaderBarHeight() + 1)); break;
    case PanelButton::None: break;
    }
}

PanelResizeHandle* TableWindow::PanelHandle(PanelButton button) const
{
    for (PanelResizeHandle* handle : panelHandles) {
        if (handle != nullptr && handle->Which() == button)
            return handle;
    }
    return nullptr;
}

void TableWindow::PlacePanelButtons()
{
    const bool wanted = bodyView != nullptr && HasBorder(resizableBorders, GridBorder::Panel) && GetPanelHeight() > 0;
    const PanelButton kinds[] = {PanelButton::Collapse, PanelButton::Open};
    for (size_t i = 0; i < panelHandles.size(); ++i) {
        if (!wanted) {
            delete panelHandles[i];
            panelHandles[i] = nullptr;
        } else if (panelHandles[i] == nullptr) {
            panelHandles[i] = new PanelResizeHandle(*this, kinds[i]);
            // In front of the header view, which the open button of a collapsed panel lies over.
            panelHandles[i]->BringToFront();
        }
    }
    if (!wanted)
        return;
    const Rect place = PanelButtonRect();
    const PanelButton shown =
        panelHeight - HeaderBarHeight() >= kPanelButtonMinimumPanel ? PanelButton::Collapse : PanelButton::Open;
    for (PanelResizeHandle* handle : panelHandles) {
        handle->SetFrame(OriginSize{place.top, place.left, ClampCoordinate(place.Height()), ClampCoordinate(place.Width())});
        handle->SetVisible(handle->Which() == shown);
    }
}

void TableWindow::TrackBorder(InputEvent& event, GridBorder border)
{
    const int32_t startV = event.point.v;
    const int32_t startPanel = panelHeight;
    const int32_t startHeader = headerHeight;
    const int32_t startBottom = bottomMargin;
    InputEvent tracked = event;
    while (tracked.WaitMouseStillDown()) {
        const int32_t dv = TrackedPointToLocal(*this, tracked.point).v - startV;
        switch (border) {
        case GridBorder::Panel:
            SetTopAreaHeight(std::clamp(startPanel + dv, HeaderBarHeight() + 1,
                                        std::max(GetPanelHeight(), HeaderBarHeight()) + kPanelDragAllowance));
            break;
        case GridBorder::Header: SetHeaderHeight(startHeader + dv); break;
        case GridBorder::Bottom: SetBottomMargin(startBottom - dv); break;
        case GridBorder::None: return;
        }
    }
}

int32_t TableWindow::AdjustCursor(InputEvent& event, Pane* pane)
{
    if (BorderAt(event.point) != GridBorder::None) {
        SetCursorById(kBorderResizeCursor);
        return 1;
    }
    return DocumentWindow::AdjustCursor(event, pane);
}

int32_t TableWindow::FirstClick(InputEvent& event, Pane* pane)
{
    // The panel buttons are controls of their own: a press on one is theirs, not the border's.
    if (PanelButtonAt(event.point) != PanelButton::None)
        return DocumentWindow::FirstClick(event, pane);
    const GridBorder border = BorderAt(event.point);
    if (border != GridBorder::None) {
        if (event.doubleClick && border == GridBorder::Panel)
            TogglePanel();
        else if (!event.doubleClick)
            TrackBorder(event, border);
        return 1;
    }
    return DocumentWindow::FirstClick(event, pane);
}

}  // namespace vek
