// GridBodyView: hands the rows' drawing and input to the table window.
#include "docwindows/table/GridBodyView.h"

#include "docwindows/table/TableWindow.h"

namespace vek {

// The view keeps a reference to its window, which must outlive it: every handler below calls into
// it. FinishConstruction runs only once `table` is bound, and the destructor's PrepareDestruction
// pairs with it.
GridBodyView::GridBodyView(TableWindow& window, const OriginSize& frame)
    : Control(kKindCustomView, window, frame, kBodyViewItem), table(window)
{
    SetDrawingStyle(0);
    FinishConstruction();
}

GridBodyView::~GridBodyView() { PrepareDestruction(); }

int32_t GridBodyView::FirstClick(InputEvent& event, Pane* pane)
{
    // The window's borders lie over the view's edges and come first.
    if (Control::FirstClick(event, pane))
        return 1;
    // When no border takes the click, the window's grid decides, and its answer is returned as the
    // view's.
    return table.GridFirstClick(event);
}

int32_t GridBodyView::Click(InputEvent& event, Pane* pane)
{
    // A click focuses the view before the grid handles it, but only while the window takes keys
    // and the view is not yet focused, so keys that follow the click reach GridKeyDown.
    if (IsEnabled() && table.KeyMode() != GridKeyMode::None && CanTakeFocus() && !IsFocused())
        TakeFocus();
    // The grid gets each click first; the base Control sees it only when GridClick declines it.
    if (table.GridClick(event))
        return 1;
    return Control::Click(event, pane);
}

int32_t GridBodyView::AdjustCursor(InputEvent& event, Pane* pane)
{
    if (table.GridAdjustCursor(event))
        return 1;
    return Control::AdjustCursor(event, pane);
}

void GridBodyView::FocusChanged(InputEvent& event, int32_t code)
{
    (void)table.UpdateLinkHover(event, code);
    // UpdateLinkHover's answer is ignored, so the base Control still gets every focus change.
    Control::FocusChanged(event, code);
}

void GridBodyView::DragFeedback(int32_t code, DragReference* drag)
{
    // Unlike clicks, drag feedback goes to both the grid and the base Control, in that order.
    table.GridDragFeedback(code, drag);
    Control::DragFeedback(code, drag);
}

int32_t GridBodyView::AcceptDrop(TransferData& package)
{
    if (table.GridAcceptDrop(package))
        return 1;
    return Control::AcceptDrop(package);
}

int32_t GridBodyView::KeyDown(InputEvent& event, Pane* pane)
{
    if (table.GridKeyDown(event))
        return 1;
    return Control::KeyDown(event, pane);
}

int32_t GridBodyView::Wheel(InputEvent& event, int32_t lines)
{
    if (table.GridWheel(event, lines))
        return 1;
    return Control::Wheel(event, lines);
}

void GridBodyView::MoveFocus(int32_t direction)
{
    // In cell mode, focus moves as for any control. If it lands here while no cell is anchored
    // (anchor row below 0), the cursor goes to the first cell, so the focused grid always shows
    // one.
    if (table.KeyMode() == GridKeyMode::Cells) {
        Control::MoveFocus(direction);
        if (IsFocused() && table.Anchor().row < 0)
            table.PlaceCursorAtFirstCell();
        return;
    }
    // In other key modes the window first moves between edit cells; only when it cannot do so does
    // the focus leave the view.
    if (!table.MoveEditCell(direction))
        Control::MoveFocus(direction);
}

void GridBodyView::Draw()
{
    // The overlay is drawn after the grid so that it lies over the cells.
    table.DrawGrid(bounds);
    table.DrawGridOverlay(bounds);
}

// Left empty so that no frame is drawn around the rows.
void GridBodyView::DrawFrame() {}

// The conditional binds last: 1 only when the window has a key mode and view mode 0 both hold.
int32_t GridBodyView::CanTakeFocus() { return table.KeyMode() != GridKeyMode::None && table.ViewMode() == 0 ? 1 : 0; }

}  // namespace vek
