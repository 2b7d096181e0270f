// PanelResizeHandle: drawing the arrow and tracking the press.
#include "docwindows/table/PanelResizeHandle.h"

#include "docwindows/table/TableWindow.h"
#include "drawing/DrawingState.h"
#include "drawing/Shapes.h"
#include "gui/DrawingRoutines.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

constexpr int32_t kHandleCursor = 50;
constexpr int32_t kHandlePressedColour = 23;
constexpr int32_t kHandleArrowSize = 4;

}  // namespace

// The frame {0, 0, 12, 14} makes a button 12 high and 14 wide at the window's origin; the window
// moves it into place afterwards. Item id 0 keeps it out of the panel's item ids.
PanelResizeHandle::PanelResizeHandle(TableWindow& window, PanelButton button)
    : Control(kKindCustomView, window, OriginSize{0, 0, 12, 14}, 0), table(window), which(button)
{
    FinishConstruction();
}

PanelResizeHandle::~PanelResizeHandle() { PrepareDestruction(); }

// Only the Collapse button shows the up arrow; any other value shows the down arrow.
int32_t PanelResizeHandle::ArrowState() const { return which == PanelButton::Collapse ? kHandleArrowUp : kHandleArrowDown; }

int32_t PanelResizeHandle::AdjustCursor(InputEvent&, Pane*)
{
    SetCursorById(kHandleCursor);
    return 1;
}

int32_t PanelResizeHandle::Click(InputEvent& event, Pane* pane)
{
    // The base Control gets the press first; any nonzero answer ends the handling here.
    if (int32_t taken = Control::Click(event, pane))
        return taken;
    // A right-button or control-key press is taken without tracking or action.
    if (event.rightButton || event.control)
        return 1;
    // While the button is held, the lambda gets whether the pointer is inside, and the highlight
    // follows it. The result tells whether the release came inside.
    const bool released = TrackPressInBounds(event, [this](bool inside) { SetPressed(inside); });
    // Cleared after tracking, so the highlight never outlasts the press, whatever the release.
    SetPressed(false);
    // The window acts only on a release inside; releasing outside cancels the press.
    if (released)
        table.PressPanelButton(which);
    return 1;
}

void PanelResizeHandle::SetPressed(bool flag)
{
    // Redraws only on a real change, so the tracking's repeated calls do not invalidate on every
    // move.
    if (pressed == flag)
        return;
    pressed = flag;
    Invalidate();
}

void PanelResizeHandle::Draw()
{
    // The pressed highlight fills the bounds before the arrow is drawn over it.
    if (pressed)
        FillRectColor(bounds, kHandlePressedColour);
    const int32_t middle = bounds.Width() / 2;
    // The triangle's base is twice its size: centred in the 14 × 12 button either way up.
    if (ArrowState() == kHandleArrowUp)
        DrawArrowEnabled(middle, bounds.Height() / 2 - 2, kHandleArrowSize, kArrowUp, IsEnabled());
    else
        DrawArrowEnabled(middle, bounds.Height() / 2 + 2, kHandleArrowSize, kArrowDown, IsEnabled());
}

}  // namespace vek
