// IconButtonStrip: cells, click tracking and drawing.
#include "gui/containers/IconButtonStrip.h"

#include <algorithm>

#include "gui/DrawingRoutines.h"
#include "gui/lists/ListSupport.h"
#include "drawing/Icons.h"
#include "drawing/Shapes.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// Corner radius of every cell's rounded frame or fill.
constexpr int32_t kCorner = 8;
// The 16-pixel picture sits this far in from the cell's left edge and from the strip's top.
constexpr int32_t kPictureInset = 4;

}  // namespace

IconButtonStrip::IconButtonStrip(Pane& enclosure, const OriginSize& frame, int32_t id, std::span<const int32_t> list,
                                 int32_t selected, bool finish)
    : Control(kKindIconStrip, enclosure, frame, id), selectedIcon(selected)
{
    // The icons are set before FinishConstruction, so the strip already has its final width when
    // construction finishes.
    SetIcons(list);
    if (finish)
        FinishConstruction();
}

IconButtonStrip::~IconButtonStrip() { PrepareDestruction(); }

// Copies icon ids up to the first 0 or until kMaximumIcons are kept, then resizes the strip to fit
// them. Cells lie kPitch apart and the last one is kCell wide plus a pixel, so three icons give 2
// * kPitch + kCell + 1. An empty list gives width 0.
void IconButtonStrip::SetIcons(std::span<const int32_t> list)
{
    icons.clear();
    for (int32_t icon : list) {
        if (icon == 0 || int32_t(icons.size()) == kMaximumIcons)
            break;
        icons.push_back(icon);
    }
    const int32_t width = icons.empty() ? 0 : (int32_t(icons.size()) - 1) * kPitch + kCell + 1;
    ResizeBy(width - bounds.Width(), 0);
}

// The selection is not checked against the new list; an id that is not in it leaves no cell drawn
// as selected.
void IconButtonStrip::SetIconsAndSelection(std::span<const int32_t> list, int32_t selected)
{
    SetIcons(list);
    selectedIcon = selected;
    Invalidate();
}

// Column from h / kPitch; a point in the gap after a cell's kCell pixels, below or above the row,
// or past the last icon gives 0.
int32_t IconButtonStrip::IconAt(Point point, bool inside) const
{
    if (!inside || point.h < 0 || point.v < 0 || point.v >= kCell)
        return 0;
    const int32_t column = point.h / kPitch;
    if (point.h - column * kPitch > kCell - 1 || column >= int32_t(icons.size()))
        return 0;
    return icons[size_t(column)];
}

// The first cell holding the id; 0 or an id not in the strip gives an empty Rect.
Rect IconButtonStrip::CellRect(int32_t iconId) const
{
    for (size_t i = 0; i < icons.size(); ++i)
        if (icons[i] == iconId)
            return MakeRect(int32_t(i) * kPitch, 0, int32_t(i) * kPitch + kCell, kCell);
    return Rect{};
}

// The base control answers first; disabled strips, context clicks and clicks meant for another
// pane are left to others.
int32_t IconButtonStrip::Click(InputEvent& event, Pane* pane)
{
    if (int32_t taken = Control::Click(event, pane))
        return taken;
    if (!IsEnabled() || IsContextClick(event) || pane != this)
        return 0;
    InputEvent tracked = event;
    Point local = event.point;
    // While the button is held, the pressed look follows the pointer, and the old and new cells
    // are invalidated on each change.
    for (;;) {
        const int32_t now = IconAt(local, IsPointInRect(local, bounds));
        if (now != pressedIcon) {
            InvalidateRect(CellRect(pressedIcon), 0);
            pressedIcon = now;
            InvalidateRect(CellRect(pressedIcon), 0);
        }
        if (!tracked.WaitMouseStillDown())
            break;
        local = TrackedPointToLocal(*this, tracked.point);
    }
    // The point where the button came up decides the pressed icon, even if the last tracked point
    // differed.
    const int32_t released = IconAt(local, IsPointInRect(local, bounds));
    if (released != pressedIcon) {
        InvalidateRect(CellRect(pressedIcon), 0);
        pressedIcon = released;
    }
    // Released over no cell: nothing changes, but the click still counts as taken.
    if (pressedIcon == 0)
        return 1;
    // Pressing the icon that is already selected only clears the pressed look and sends no action.
    if (pressedIcon == selectedIcon) {
        InvalidateRect(CellRect(pressedIcon), 0);
        pressedIcon = 0;
        return 1;
    }
    // Both cells are redrawn and the selection changes before ControlAction, so the owner reads
    // the new selection.
    InvalidateRect(CellRect(selectedIcon), 0);
    InvalidateRect(CellRect(pressedIcon), 0);
    selectedIcon = pressedIcon;
    pressedIcon = 0;
    ControlAction(*this);
    return 1;
}

void IconButtonStrip::DrawCell(int32_t index)
{
    const int32_t id = icons[size_t(index)];
    // The cell starts one pixel below the top and ends one above kCell, inside the strip's row.
    Rect cell = MakeRect(index * kPitch, 1, index * kPitch + kCell, kCell - 1);
    ClearRect(cell);
    Rect inner = cell;
    OutsetRect(inner, -1);
    const Rect picture = MakeRect(cell.left + kPictureInset, kPictureInset, cell.left + kPictureInset + 16, kPictureInset + 16);
    // Pressed, selected and plain cells each use their own fill, bevel and colour indices for the
    // picture.
    if (id == pressedIcon) {
        FillRoundRectColor(cell, kCorner, 6);
        DrawDoubleBevel(inner, 1, 6, 8, 7, 5);
        UseColourIndices(0, 6);
    } else if (id == selectedIcon) {
        FillRoundRectColor(cell, kCorner, 23);
        DrawDoubleBevel(inner, 1, 6, 2, 0, 4);
        UseColourIndices(24, 23);
    } else {
        UseColourIndices(6, backColour);
        FrameRoundRectWidth(cell, kCorner, 1);
        DrawDoubleBevel(inner, 1, 6, 2, 0, 4);
        // The picture stands out from the cell's grey frame.
        UseColourIndices(foreColour, backColour);
    }
    DrawPicture(picture, id);
    // Restores the control's own colours for the next cell or later drawing.
    UseColourIndices(foreColour, backColour);
}

void IconButtonStrip::Draw()
{
    for (int32_t i = 0; i < int32_t(icons.size()); ++i)
        DrawCell(i);
}

CommandTarget* IconButtonStrip::Notify(int32_t code)
{
    CommandTarget* answer = Control::Notify(code);
    // The enabled state changed, so every cell is drawn again.
    if (code == kNotifyEnabled)
        Invalidate();
    return answer;
}

void IconButtonStrip::ParentChanged(int32_t code)
{
    Control::ParentChanged(code);
    // The enclosing pane's background changed: the strip takes on its colour and redraws.
    if (code == kNotifyBackground) {
        if (Pane* outer = EnclosingPane())
            SetDrawingStyle(outer->BackColour());
        Invalidate();
    }
}

}  // namespace vek
