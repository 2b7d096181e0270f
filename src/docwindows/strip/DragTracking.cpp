// DragTracking: the dragged rectangle, its tracking loop with XOR feedback, and the zoom animation.
#include "docwindows/strip/DragTracking.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "drawing/DrawingPort.h"
#include "drawing/DrawingState.h"
#include "drawing/Region.h"
#include "drawing/Shapes.h"
#include "foundation/services/Clock.h"
#include "platform/SystemClock.h"
#include "gui/lists/ListSupport.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// A band's fixed extent: DragRectangle puts these on the axis the band does not follow, so a
// vertical band runs from -1 to 9999 whatever the mouse does, and the values pass through
// ClampCoordinate like the others.
constexpr int32_t kBandLow = -1;
constexpr int32_t kBandHigh = 9999;
// A press that never became a drag and is released more than this many milliseconds after the
// press is a LongPress rather than a Click.
constexpr int64_t kLongPressMs = 3000;
// The cursors set while tracking with a tool, switched each time the held modifiers change.
constexpr int32_t kThemeCursorPlain = 51;
constexpr int32_t kThemeCursorAlternate = 52;
// InterpolateRect divides by kZoomSteps; kZoomTrail is how many of the latest steps
// ZoomAnimationFrames keeps on screen at one tick.
constexpr int32_t kZoomSteps = 12;
constexpr int32_t kZoomTrail = 4;

// XOR feedback is drawn only where there is a port to draw in: a hidden or headless tracking loop
// computes the same rectangle without showing it.
void XorDragFrame(const Rect& rect)
{
    if (CurrentPort() != nullptr && !rect.IsEmpty())
        FrameRectXor(rect);
}

void InvertDragHotRegion(const Region* hot)
{
    if (hot != nullptr && CurrentPort() != nullptr)
        CurrentPort()->InvertRegion(*hot);
}

// Any one of the four modifiers counts; the same test mirrors the rectangle and switches the tool.
bool DragModifiersHeld(const InputEvent& event) { return event.shift || event.command || event.option || event.control; }

// Proportional map of one coordinate, with the product taken in 64 bits so that a large offset
// times a large length does not overflow. Example: value 15, fromStart 10, fromLength 10, toStart
// 100, toLength 40 gives 100 + 5 * 40 / 10 = 120; a zero fromLength gives toStart.
int32_t ScaleAlongFrame(int32_t value, int32_t fromStart, int32_t fromLength, int32_t toStart, int32_t toLength)
{
    if (fromLength == 0)
        return toStart;
    return toStart + int32_t(int64_t(value - fromStart) * toLength / fromLength);
}

}  // namespace

// Without mirroring the corners are sorted, so start (10,10) and mouse (4,20) give left 4, right
// 10, top 10, bottom 20; mirrored, the offsets 6 and 10 go both ways from the start, giving left
// 4, right 16, top 0, bottom 20.
Rect DragRectangle(Point start, Point mouse, DragShape shape, bool mirrored)
{
    int32_t left = std::min(start.h, mouse.h);
    int32_t right = std::max(start.h, mouse.h);
    int32_t top = std::min(start.v, mouse.v);
    int32_t bottom = std::max(start.v, mouse.v);
    if (mirrored) {
        const int32_t dh = std::abs(mouse.h - start.h);
        const int32_t dv = std::abs(mouse.v - start.v);
        left = start.h - dh;
        right = start.h + dh;
        top = start.v - dv;
        bottom = start.v + dv;
    }
    if (shape == DragShape::VerticalBand) {
        top = kBandLow;
        bottom = kBandHigh;
    } else if (shape == DragShape::HorizontalBand) {
        left = kBandLow;
        right = kBandHigh;
    }
    return Rect{ClampCoordinate(top), ClampCoordinate(left), ClampCoordinate(bottom), ClampCoordinate(right)};
}

// The comparisons are strict: a free 3 by 3 rectangle passes a minimum of 5 (6 > 5), and one 2
// pixels wide never passes.
bool IsLargerThanMinimum(const Rect& rect, DragShape shape, int32_t minimum)
{
    switch (shape) {
    case DragShape::VerticalBand: return rect.Width() > minimum;
    case DragShape::HorizontalBand: return rect.Height() > minimum;
    case DragShape::Free: return rect.Width() > 2 && rect.Height() > 2 && rect.Width() + rect.Height() > minimum;
    }
    // Reached only for a value outside the three shapes.
    return false;
}

DragResult TrackDragRect(const Pane& pane, InputEvent& event, Rect& rect, DragShape shape, int32_t minimum, int32_t* tool,
                         const Region* hotRegion, const Region* hitRegion)
{
    // The press point is used as it stands, while every later point goes through
    // TrackedPointToLocal.
    const Point start = event.point;
    // An event without a time stamps the press from the clock, so the click or long-press test
    // still has a start.
    const int64_t pressed = event.time != 0 ? event.time : CurrentTimeMs();
    const bool startModifiers = DragModifiersHeld(event);
    bool modifiers = startModifiers;
    // Without a hot region the drag starts at once; with one it waits until the mouse leaves the
    // hit region.
    bool dragStarted = hotRegion == nullptr;
    bool hotShown = false;
    // hotShown records whether the hot region is inverted now, so each inversion is undone exactly
    // once.
    if (hotRegion != nullptr && hitRegion != nullptr && hitRegion->Contains(start)) {
        InvertDragHotRegion(hotRegion);
        hotShown = true;
    }
    // The frame now on screen, or empty for none. XOR drawing twice erases, so the old frame is
    // drawn again to remove it before the new one is drawn.
    Rect shown{};
    bool passedMinimum = false;
    // A release without any movement still leaves a defined rectangle; for a band it already has
    // the band's full extent.
    rect = DragRectangle(start, start, shape, false);
    Point mouse = start;
    while (event.WaitMouseStillDown()) {
        mouse = TrackedPointToLocal(pane, event.point);
        if (tool != nullptr && DragModifiersHeld(event) != modifiers) {
            modifiers = DragModifiersHeld(event);
            SetCursorById(modifiers ? kThemeCursorAlternate : kThemeCursorPlain);
        }
        // While the mouse is inside the hit region nothing is drawn. Leaving it once starts the
        // drag for good, because dragStarted never goes back to false.
        if (!dragStarted) {
            const bool inside = hitRegion != nullptr && hitRegion->Contains(mouse);
            if (inside != hotShown) {
                InvertDragHotRegion(hotRegion);
                hotShown = inside;
            }
            if (inside)
                continue;
            dragStarted = true;
        }
        rect = DragRectangle(start, mouse, shape, DragModifiersHeld(event));
        const bool large = IsLargerThanMinimum(rect, shape, minimum);
        // Records that the rectangle was large at some point, so one shrunk back before the
        // release ends as Dropped, not as Click.
        passedMinimum = passedMinimum || large;
        // Too small a rectangle is shown as no frame at all.
        const Rect wanted = large ? rect : Rect{};
        // An unchanged rectangle is not drawn again, because drawing it twice would erase it.
        if (!(wanted == shown)) {
            XorDragFrame(shown);
            XorDragFrame(wanted);
            shown = wanted;
        }
    }
    // The last frame is erased before the hot region is restored.
    XorDragFrame(shown);
    mouse = TrackedPointToLocal(pane, event.point);
    if (hotShown)
        InvertDragHotRegion(hotRegion);
    // Compared with the modifiers held at the press, not the last ones tracked, so pressing and
    // releasing a modifier during the drag leaves the tool as it was.
    if (tool != nullptr && DragModifiersHeld(event) != startModifiers)
        *tool = *tool == kDragToolPlain ? kDragToolAlternate : kDragToolPlain;
    // A drag that never left the hit region keeps the rectangle at the start point.
    if (dragStarted || hotRegion == nullptr)
        rect = DragRectangle(start, mouse, shape, DragModifiersHeld(event));
    if (IsLargerThanMinimum(rect, shape, minimum))
        return DragResult::Dragged;
    const bool releasedOutside = hitRegion != nullptr && !hitRegion->Contains(mouse);
    // Dropped when the rectangle was ever large, when a hot-region drag started, or when the mouse
    // was released outside the hit region.
    if (passedMinimum || (hotRegion != nullptr && dragStarted) || releasedOutside)
        return DragResult::Dropped;
    // Example: pressed at 1000 ms and released at 4500 ms is 3500 ms, more than 3000, so
    // LongPress.
    return CurrentTimeMs() - pressed <= kLongPressMs ? DragResult::Click : DragResult::LongPress;
}

Rect InterpolateRect(const Rect& from, const Rect& to, int32_t step)
{
    // Integer division truncates: from.top 0 to to.top 120 at step 3 gives 30, and step 12 gives
    // exactly to.top.
    auto along = [step](int32_t a, int32_t b) { return ClampCoordinate(a + (b - a) * step / kZoomSteps); };
    return Rect{along(from.top, to.top), along(from.left, to.left), along(from.bottom, to.bottom), along(from.right, to.right)};
}

Rect ScaleRectBetween(const Rect& rect, const Rect& fromFrame, const Rect& toFrame)
{
    const int32_t fromWidth = fromFrame.Width();
    const int32_t fromHeight = fromFrame.Height();
    const int32_t toWidth = toFrame.Width();
    const int32_t toHeight = toFrame.Height();
    return Rect{ClampCoordinate(ScaleAlongFrame(rect.top, fromFrame.top, fromHeight, toFrame.top, toHeight)),
                ClampCoordinate(ScaleAlongFrame(rect.left, fromFrame.left, fromWidth, toFrame.left, toWidth)),
                ClampCoordinate(ScaleAlongFrame(rect.bottom, fromFrame.top, fromHeight, toFrame.top, toHeight)),
                ClampCoordinate(ScaleAlongFrame(rect.right, fromFrame.left, fromWidth, toFrame.left, toWidth))};
}

// Keeps up to four steps ending at the tick, capped at step 12. Tick 1 gives step 1, tick 4 gives
// steps 1 to 4, tick 14 gives steps 11 and 12, and tick 16 gives an empty range from 13 to 12.
std::vector<Rect> ZoomAnimationFrames(const Rect& from, const Rect& to, int32_t tick)
{
    std::vector<Rect> frames;
    if (tick < 1 || tick > kZoomAnimationTicks)
        return frames;
    for (int32_t step = std::max(1, tick - kZoomTrail + 1); step <= std::min(tick, kZoomSteps); ++step)
        frames.push_back(InterpolateRect(from, to, step));
    return frames;
}

// Only the widths are compared. Example: view left 0, right 100 and target left -100, right 300
// give to.left = 0 + 100 * 100 / 400 = 25 and to.right = 200 * 100 / 400 = 50.
void ZoomAnimationEnds(const Rect& view, const Rect& target, Rect& from, Rect& to)
{
    if (target.Width() > view.Width()) {
        from = view;
        to = ScaleRectBetween(view, target, view);
    } else {
        from = target;
        to = view;
    }
}

void AnimateZoomRects(const Rect& from, const Rect& to)
{
    // Without a port nothing is drawn and there is no waiting.
    if (CurrentPort() == nullptr)
        return;
    // Each tick's frames over the last tick's: a frame in both is drawn twice and stays.
    std::vector<Rect> shown;
    for (int32_t tick = 1; tick <= kZoomAnimationTicks; ++tick) {
        const std::vector<Rect> frames = ZoomAnimationFrames(from, to, tick);
        for (const Rect& frame : shown)
            XorDragFrame(frame);
        for (const Rect& frame : frames)
            XorDragFrame(frame);
        shown = frames;
        // The last tick only erases tick 15's frames, without waiting, so the screen is left as it
        // was before.
        if (!frames.empty())
            Delay(kZoomAnimationTickMs);
    }
}

}  // namespace vek
