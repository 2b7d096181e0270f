// PopupButton: the pop-up list: its geometry on the screen, drawing, scrolling, tracking and choice.
#include "gui/lists/PopupButton.h"

#include <algorithm>

#include "foundation/services/Clock.h"
#include "gui/DrawingRoutines.h"
#include "gui/Window.h"
#include "gui/lists/ListSupport.h"
#include "drawing/DrawingPort.h"
#include "drawing/DrawingState.h"
#include "drawing/Shapes.h"
#include "platform/events/ActionThreads.h"
#include "platform/events/InputEvent.h"
#include "platform/events/WindowSystem.h"

namespace vek {

namespace {

// The cursor id set while the list is open.
constexpr int32_t kListCursor = 50;
// Item content starts this far in from the row's left edge, leaving room for the check mark drawn
// at kCheckIndent.
constexpr int32_t kListTextIndent = 10;
constexpr int32_t kCheckIndent = 4;
// Scrolling by holding the pointer above or below: at once, then 300 ms, then every 80 ms.
constexpr int64_t kFirstScrollDelayMs = 300;
constexpr int64_t kNextScrollDelayMs = 80;
// The chosen row blinks off, comes back after 60 ms, and the list closes 140 ms after the release.
constexpr int64_t kBlinkMs = 60;
constexpr int64_t kCloseMs = 140;

// Key codes compared with the tracked event's key: Return and Enter both end tracking with the
// highlighted row, Escape cancels, and Up and Down move the highlight.
enum ListKey : int32_t { kListKeyEnter = 3, kListKeyReturn = 13, kListKeyEscape = 27, kListKeyUp = 30, kListKeyDown = 31 };

}  // namespace

// Rows are the popup's height less 2, at least 1 pixel. The row of the current item is placed over
// the popup's content, or centred on the anchor. Example: a popup 20 tall gives rows of 18, and
// with current item 3 and popup top 100 on the screen the list's top is 101 - 54 = 47.
void PopupButton::ComputeListGeometry(PopupItemRecord& list, const Rect& screen, const Point* anchor)
{
    list.rowHeight = std::max(popupRect.Height() - 2, 1);
    int32_t width = popupRect.Width();
    for (int32_t index = 0; index < itemCount; ++index) {
        PopupItemRecord item;
        InitItemRecord(item);
        GetItemInfo(item, index);
        // Every item is described, so the list is as wide as the widest item's content plus a
        // fixed margin and the text indent, and never narrower than the popup.
        width = std::max(width, MeasureContent(item) + 15 + kListTextIndent);
    }
    // The popup rectangle on the screen.
    Point origin = windowOffset;
    if (window) {
        origin.v = ClampCoordinate(origin.v + window->Position().v);
        origin.h = ClampCoordinate(origin.h + window->Position().h);
    }
    const int32_t left = anchor ? origin.h + anchor->h : origin.h + popupRect.left + 1;
    const int32_t top = anchor ? origin.v + anchor->v - list.rowHeight / 2 - currentItem * list.rowHeight
                               : origin.v + popupRect.top + 1 - currentItem * list.rowHeight;
    // The height is computed in 64 bits because itemCount times rowHeight can overflow; top and
    // bottom are then held to the 16-bit coordinate range.
    const int64_t height = int64_t(itemCount) * list.rowHeight;
    Rect rect = MakeRect(left, int32_t(std::max<int64_t>(top, -32768)), left + width,
                         int32_t(std::min<int64_t>(top + height, 32767)));
    Rect area = screen;
    OutsetRect(area, -1);
    const int32_t wantedTop = top;
    FitRectInRectStepped(rect, area, 1, list.rowHeight, KeepVertical::No);
    list.listRect = rect;
    // Only whole rows are shown, at least one. Example: a fitted height of 100 with rows of 18
    // gives 5 rows, and the bottom is trimmed to top + 90.
    list.visibleRows = std::max(rect.Height() / list.rowHeight, 1);
    list.listRect.bottom = ClampCoordinate(rect.top + list.visibleRows * list.rowHeight);
    // The rows moved with the rectangle: the top row is whichever now lies at its top.
    list.topRow = std::clamp((rect.top - wantedTop) / list.rowHeight, 0, std::max(itemCount - list.visibleRows, 0));
}

// Computes the geometry in a throwaway record, with the click's anchor, without opening or drawing
// anything.
Rect PopupButton::ListRectOnScreen(const Rect& screen)
{
    PopupItemRecord list;
    InitItemRecord(list);
    ComputeListGeometry(list, screen, listAnchor ? &*listAnchor : nullptr);
    return list.listRect;
}

void PopupButton::DrawListRow(PopupItemRecord& list, int32_t index)
{
    // This does nothing while no list image exists or the row is scrolled out of view.
    if (!listImage || index < list.topRow || index >= list.topRow + list.visibleRows)
        return;
    const int32_t top = list.listRect.top + (index - list.topRow) * list.rowHeight;
    const Rect row = MakeRect(list.listRect.left, top, list.listRect.right, top + list.rowHeight);
    PopupItemRecord item;
    InitItemRecord(item);
    GetItemInfo(item, index);
    // A disabled row never shows the highlight, even when it is the highlighted index.
    const bool highlighted = index == list.highlighted && item.enabled;
    UseColourIndices(highlighted ? 24 : item.enabled ? 25 : 6, highlighted ? 23 : listBackColour);
    ClearRect(row);
    // An item with neither text nor icon is drawn as a separator line.
    if (!item.text && item.icon == 0) {
        DrawEtchedLineInRect(row);
        return;
    }
    if (index == currentItem)
        DrawCheckMark(row.left + kCheckIndent, (row.top + row.bottom) / 2 - 3);
    Rect content = row;
    content.left = ClampCoordinate(row.left + kListTextIndent);
    // The content gets the control's enabled state; the item's own state only chose the colours
    // above.
    DrawItemContent(item, content, IsEnabled());
}

void PopupButton::DrawList(PopupItemRecord& list)
{
    if (!listImage)
        return;
    SavedPortState focus;
    PlatformWindowRecord record{list.listRect, DepthRecord{}, listImage.get()};
    // Drawing is focused on the list image. Its origin is set to the list's screen corner, so rows
    // are drawn in screen coordinates.
    FocusPlatformWindow(focus, record, nullptr);
    listImage->SetOrigin(list.listRect.left, list.listRect.top);
    listImage->SetClipRect(list.listRect);
    TextStyle style = textStyle;
    // A centred popup still lists its items from the left.
    if (style.flags & 0x1000)
        style.flags = uint16_t(style.flags & ~0x1000);
    GetDrawingState().view->style = style;
    // Only the visible rows are drawn, and none past the last item.
    for (int32_t index = list.topRow; index < std::min(itemCount, list.topRow + list.visibleRows); ++index)
        DrawListRow(list, index);
    RestorePortState(focus);
    // The window system is refreshed so the shown floating copy picks up the redrawn image.
    Service<WindowSystem>::Get().RefreshFloatingImage();
}

void PopupButton::ScrollList(PopupItemRecord& list, int32_t rows, int64_t now)
{
    // Scrolling is rate-limited. The first step comes at once, then 300 ms later, then every 80
    // ms: at t, t+300, t+380, t+460.
    if (now - list.lastScrollTime < list.scrollDelay)
        return;
    const int32_t top = std::clamp(list.topRow + rows, 0, std::max(itemCount - list.visibleRows, 0));
    // A scroll that is already at either end changes neither the delay nor the time.
    if (top == list.topRow)
        return;
    list.topRow = top;
    list.scrollDelay = list.scrollDelay == 0 ? kFirstScrollDelayMs : kNextScrollDelayMs;
    list.lastScrollTime = now;
    DrawList(list);
}

void PopupButton::HighlightRow(PopupItemRecord& list, int32_t index)
{
    // An index out of range, such as -1, clears the highlight without scrolling. Otherwise the
    // list scrolls just enough to bring that row into view.
    if (index >= 0 && index < itemCount) {
        if (index < list.topRow)
            list.topRow = index;
        else if (index >= list.topRow + list.visibleRows)
            list.topRow = index - list.visibleRows + 1;
    }
    list.highlighted = index;
    DrawList(list);
}

void PopupButton::MoveListHighlight(PopupItemRecord& list, int32_t direction)
{
    // With nothing highlighted, down starts from row 0 and up starts from the last row. Disabled
    // rows are skipped, and running off either end leaves the highlight unchanged.
    int32_t index = list.highlighted < 0 ? (direction > 0 ? -1 : itemCount) : list.highlighted;
    for (index += direction; index >= 0 && index < itemCount; index += direction) {
        PopupItemRecord item;
        InitItemRecord(item);
        GetItemInfo(item, index);
        if (item.enabled) {
            HighlightRow(list, index);
            return;
        }
    }
}

void PopupButton::TrackList(InputEvent& event, bool byMouse, const Point* anchor)
{
    // With no items the list never opens.
    if (itemCount <= 0)
        return;
    PopupItemRecord list;
    InitItemRecord(list);
    listOpen = true;
    Point origin = windowOffset;
    if (window) {
        origin.v = ClampCoordinate(origin.v + window->Position().v);
        origin.h = ClampCoordinate(origin.h + window->Position().h);
    }
    const Point globalPress{ClampCoordinate(origin.v + event.point.v), ClampCoordinate(origin.h + event.point.h)};
    // The screen area used is the one containing the press, in screen coordinates.
    ComputeListGeometry(list, Service<WindowSystem>::Get().AvailableScreenArea(globalPress), anchor);
    listImage = DrawingPort::CreateImage(std::max(list.listRect.Width(), 1), std::max(list.listRect.Height(), 1));
    SetCursorById(kListCursor);
    // A mouse press outside the list's placed rectangle, as with an anchor, starts with nothing
    // highlighted; otherwise the current item is highlighted.
    list.highlighted = byMouse && !IsPointInRect(globalPress, list.listRect) ? -1 : currentItem;
    DrawList(list);
    WindowSystem& screen = Service<WindowSystem>::Get();
    // The list counts as shown only when there is a window and the window system accepted the
    // floating image.
    const bool shown = window && listImage && screen.ShowFloatingImage(*window, list.listRect, *listImage);

    bool cancelled = false;
    bool releasedInside = true;
    InputEvent tracked = event;
    // In a list opened by keys a pointer resting beside it leaves the highlight alone: only a pointer
    // that moves, or a button, takes over from the keys.
    Point restingPointer;
    bool pointerSeen = false;
    // On a screen, a click that lets go where it pressed, before the highlight ever moved, leaves the
    // list open: the next click chooses, or, outside the list, closes it. A list nobody sees waits
    // for no second click.
    const bool canStayOpen = shown;
    const int32_t startRow = list.highlighted;
    bool highlightMoved = false;
    // open marks a list that was left open by a first click; pressedAgain marks that its second
    // press has come.
    bool open = false;
    bool pressedAgain = false;
    for (;;) {
        tracked.WaitNext(kWaitMouse | kWaitKey);
        if (tracked.key != 0) {
            if (tracked.key == kListKeyEscape) {
                cancelled = true;
                break;
            }
            if (tracked.key == kListKeyReturn || tracked.key == kListKeyEnter)
                break;
            if (tracked.key == kListKeyUp || tracked.key == kListKeyDown)
                MoveListHighlight(list, tracked.key == kListKeyUp ? -1 : 1);
            else
                TypeSelect(tracked, &list);
            continue;
        }
        const Point pointer = tracked.point;
        const Rect& rect = list.listRect;
        // The first pointer event never counts as a move, since there is no earlier resting point
        // yet.
        const bool pointerMoved = pointerSeen && !(pointer == restingPointer);
        restingPointer = pointer;
        pointerSeen = true;
        // A list left open by a click follows the keys too, until the pointer moves or presses.
        const bool pointerLeads = (byMouse && !open) || tracked.anyButton || pointerMoved;
        // Within the list's columns, a pointer above clears the highlight and scrolls up, and one
        // below scrolls down. Inside, the pointer picks its row.
        if (pointerLeads && pointer.h >= rect.left && pointer.h < rect.right) {
            if (pointer.v < rect.top) {
                if (list.highlighted != -1)
                    HighlightRow(list, -1);
                ScrollList(list, -1, tracked.time);
            } else if (pointer.v >= rect.bottom) {
                ScrollList(list, 1, tracked.time);
            } else {
                // Example: list top 100, rows of 18, pointer at 140 and topRow 2 give row 2 +
                // 40/18 = 4. A disabled row highlights nothing.
                const int32_t index = list.topRow + (pointer.v - rect.top) / list.rowHeight;
                PopupItemRecord item;
                InitItemRecord(item);
                GetItemInfo(item, index);
                const int32_t target = item.enabled ? index : -1;
                if (target != list.highlighted)
                    HighlightRow(list, target);
            }
        } else if (pointerLeads && list.highlighted != -1) {
            HighlightRow(list, -1);
        }
        // Once the highlight has differed from its starting row, highlightMoved stays set.
        if (list.highlighted != startRow)
            highlightMoved = true;
        // The first press after the list stayed open cancels if it is outside the list; inside,
        // tracking goes on to its release.
        if (open && tracked.anyButton && !pressedAgain) {
            pressedAgain = true;
            if (!IsPointInRect(pointer, list.listRect)) {
                cancelled = true;
                break;
            }
        }
        if (!tracked.anyButton && (byMouse || tracked.time > event.time)) {
            // A first release inside a shown list, with the highlight never moved, keeps the list
            // open instead of choosing.
            if (byMouse && canStayOpen && !open && !highlightMoved && IsPointInRect(pointer, rect)) {
                open = true;
                continue;
            }
            // A release ends tracking when the list was never left open, or after its second
            // press. releasedInside decides whether the highlight counts.
            if (byMouse && (!open || pressedAgain)) {
                releasedInside = IsPointInRect(pointer, rect);
                break;
            }
        }
        if (!byMouse && tracked.anyButton) {
            byMouse = true;  // a click in a list opened by keys ends it at the release
        }
    }
    const int32_t chosen = list.highlighted;
    // A key-ended list keeps releasedInside true. Choosing the current item, or nothing, closes
    // the list without notifying.
    const bool choice = !cancelled && releasedInside && chosen >= 0 && chosen != currentItem;
    if (choice) {
        const int64_t release = CurrentTimeMs();
        list.highlighted = -1;
        DrawList(list);
        // Delays are measured from the release, so the drawing time counts. If redrawing took 15
        // ms, the wait is 45 ms, and the list still closes 140 ms after the release.
        DelayYielding(kBlinkMs - (CurrentTimeMs() - release));
        list.highlighted = chosen;
        DrawList(list);
        DelayYielding(kCloseMs - (CurrentTimeMs() - release));
    }
    screen.HideFloatingImage();
    listImage.reset();
    listOpen = false;
    // The popup is invalidated so it redraws once the floating list is gone.
    Invalidate();
    if (!choice)
        return;
    PopupItemRecord item;
    InitItemRecord(item);
    GetItemInfo(item, chosen);
    // A selectable item becomes current through SelectItem with mode 1, which tells the owner. Any
    // other item leaves the current item as it is and only reports Chosen with the current index.
    if (item.selectable) {
        SelectItem(chosen, 1);
    } else {
        PopupItemRecord record;
        InitItemRecord(record);
        record.kind = PopupItemKind::Chosen;
        record.index = chosen;
        record.current = currentItem;
        PopupNotify(record);
    }
}

}  // namespace vek
