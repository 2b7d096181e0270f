// TabControl: tab layout, selection, keys, click tracking, drawing and the scrolling page.
#include "gui/containers/TabControl.h"

#include <algorithm>
#include <numeric>

#include "gui/DrawingRoutines.h"
#include "gui/Window.h"
#include "gui/lists/ListSupport.h"
#include "gui/lists/ScrollBar.h"
#include "drawing/Shapes.h"
#include "drawing/Theme.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// Least width of a tab, and the floor that shrinking stops at.
constexpr int32_t kMinimumTabWidth = 12;
// Extra room left before a tab that shows an icon.
constexpr int32_t kIconAllowance = 8;
constexpr int32_t kTabGap = 11;
constexpr int32_t kFirstTabLeft = 10;
// Negative spacing limit: neighbouring tabs overlap by at most 23 pixels.
constexpr int32_t kMostOverlap = -23;

// Key codes that KeyDown turns into steps or into giving up focus.
enum TabKey : int32_t { kTabHome = 1, kTabEnd = 4, kTabPageUp = 11, kTabPageDown = 12, kTabEscape = 27, kTabLeft = 28, kTabRight = 29 };

}  // namespace

// A negative count is taken as zero; tabRects keeps one rectangle per tab.
TabControl::TabControl(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t count, int32_t initial, bool finish)
    : Control(kKindTabControl, enclosure, frame, id), tabCount(std::max(count, 0)), initialTab(initial), scroller(*this, 0)
{
    tabRects.resize(size_t(tabCount));
    if (finish)
        FinishConstruction();
}

TabControl::~TabControl() { PrepareDestruction(); }

// Clears the notice so that fields the owner leaves alone keep their defaults. A tab with a null
// or empty title is disabled whatever the owner said.
void TabControl::DescribeTab(TabNotice& notice, int32_t index)
{
    notice = TabNotice{};
    notice.kind = TabNoticeKind::Describe;
    notice.control = this;
    notice.index = index;
    TabNotify(notice);
    if (!notice.text || !*notice.text)
        notice.enabled = 0;
}

// Asks the owner anew on each call; nothing is cached.
bool TabControl::IsTabEnabled(int32_t index)
{
    TabNotice notice;
    DescribeTab(notice, index);
    return notice.enabled != 0;
}

// Every rectangle is reset. A current tab beyond the new count becomes -1 without a Selected
// notice.
void TabControl::SetTabCount(int32_t count)
{
    tabCount = std::max(count, 0);
    tabRects.assign(size_t(tabCount), Rect{});
    if (currentTab >= tabCount)
        currentTab = -1;
    LayoutTabs(true);
    InvalidateRect(StripRect(), 0);
}

namespace {

// A tab's width for its title: the measured text and a pixel, never below the least width.
int32_t TabTitleWidth(const TextStyle& style, const char* title)
{
    const int32_t text = title != nullptr && *title != '\0' ? MeasureTextWidthInStyle(style, title) + 1 : 0;
    return std::max(text, kMinimumTabWidth);
}

// What the strip needs beyond its tabs' widths: the gap after each tab and the margins.
int32_t StripMargins(int32_t tabs) { return kTabGap * tabs + 9; }

}  // namespace

// Example: two titles measuring 30 and 5 give margins 11 * 2 + 9 = 31, widths 31 and 12 (the
// least), 74 in all.
int32_t TabControl::WidthShowingTitles(const TextStyle& style, std::span<const std::string> titles)
{
    int32_t width = StripMargins(int32_t(titles.size()));
    for (const std::string& title : titles)
        width += TabTitleWidth(style, title.c_str());
    return width;
}

// overflow is what the margins, titles and icon allowances need beyond the bounds' width; a
// positive value is removed by shrinking, then by overlap, then by shrinking the current tab.
void TabControl::LayoutTabs(bool invalidate)
{
    const int32_t n = tabCount;
    tabRects.resize(size_t(n));
    if (n == 0)
        return;
    const int32_t w = bounds.Width();
    std::vector<int32_t> widths(static_cast<size_t>(n));
    std::vector<int32_t> allowances(static_cast<size_t>(n));
    // Kept in 64 bits so many wide titles cannot overflow the sum.
    int64_t overflow = int64_t(StripMargins(n)) - w;
    for (int32_t i = 0; i < n; ++i) {
        TabNotice notice;
        DescribeTab(notice, i);
        widths[size_t(i)] = TabTitleWidth(textStyle, notice.text);
        allowances[size_t(i)] = notice.icon != 0 ? kIconAllowance : 0;
        overflow += widths[size_t(i)] + allowances[size_t(i)];
    }
    // Shrink the widest tabs other than the current one, one pixel at a time.
    if (n > 1) {
        while (overflow > 0) {
            int32_t widest = -1;
            for (int32_t i = 0; i < n; ++i)
                if (i != currentTab && widths[size_t(i)] > kMinimumTabWidth &&
                    (widest < 0 || widths[size_t(i)] > widths[size_t(widest)]))
                    widest = i;
            // Every other tab is down to the least width, so shrinking can do no more.
            if (widest < 0)
                break;
            // Down to the next widest in one step: the same result as pixel by pixel, where ties
            // take turns.
            int32_t next = kMinimumTabWidth;
            for (int32_t i = 0; i < n; ++i)
                if (i != currentTab && i != widest)
                    next = std::max(next, std::min(widths[size_t(i)], widths[size_t(widest)]));
            const int64_t take = std::min<int64_t>(overflow, std::max(widths[size_t(widest)] - next, 1));
            widths[size_t(widest)] -= int32_t(take);
            overflow -= take;
        }
    }
    int32_t spacing = 0;
    if (overflow > 0 && n > 1) {
        // The rounded-up share of the overflow per gap, capped at 23. Example: overflow 10 with 3
        // tabs gives (10 + 1) / 2 = 5, so spacing -5 and the overflow drops to 0.
        spacing = int32_t(-std::min<int64_t>((overflow + n - 2) / (n - 1), -kMostOverlap));
        overflow += int64_t(spacing) * (n - 1);
    }
    // Still too wide: only now does the current tab shrink, never below the least width.
    if (overflow > 0 && currentTab >= 0)
        widths[size_t(currentTab)] = int32_t(std::max<int64_t>(widths[size_t(currentTab)] - overflow, kMinimumTabWidth));
    // Each tab's left edge moves past its icon allowance, and the rectangles lie above the
    // control, from -14 to -2.
    int32_t left = kFirstTabLeft;
    for (int32_t i = 0; i < n; ++i) {
        left += allowances[size_t(i)];
        const Rect rect = MakeRect(left, -14, left + widths[size_t(i)], -2);
        Rect& slot = tabRects[size_t(i)];
        // Only a tab whose rectangle moved has its old and new places, each grown by 6 and 3,
        // marked for redraw.
        if (invalidate && !RectsEqual(slot, rect)) {
            Rect before = slot;
            OutsetRectHV(before, 6, 3);
            InvalidateRect(before, kInvalidateShape);
            Rect after = rect;
            OutsetRectHV(after, 6, 3);
            InvalidateRect(after, kInvalidateShape);
        }
        slot = rect;
        left = rect.right + kTabGap + spacing;
    }
}

// The band above the control that holds the tabs, a little wider than the bounds.
Rect TabControl::StripRect() const { return MakeRect(-2, -18, bounds.right + 4, 0); }

// Any negative index clears the selection. An index that is not below the count, or the current
// tab, does nothing.
void TabControl::SelectTab(int32_t index)
{
    if (index == currentTab || index >= tabCount)
        return;
    const int32_t previous = currentTab;
    currentTab = index < 0 ? -1 : index;
    // The focused control commits its edit before the owner hears of the change.
    if (window)
        if (Control* focused = window->FocusedControl())
            focused->CommitEdit();
    TabNotice notice;
    notice.kind = TabNoticeKind::Selected;
    notice.control = this;
    notice.index = currentTab;
    notice.previous = previous;
    TabNotify(notice);
    // The layout depends on which tab is current, because that tab shrinks last.
    LayoutTabs(true);
    if (previous >= 0 && currentTab >= 0) {
        Rect both = tabRects[size_t(previous)];
        UnionRectInto(both, tabRects[size_t(currentTab)]);
        OutsetRectHV(both, 6, 3);
        InvalidateRect(both, kInvalidateShape);
    }
    InvalidateRect(StripRect(), kInvalidateShape);
    Invalidate();
}

// A delta below -1 finds the first enabled tab, above 1 the last. Otherwise the search starts next
// to the current tab, or at an end when there is none. Disabled tabs are skipped, and nothing
// happens when no enabled tab is found.
void TabControl::Step(int32_t delta)
{
    if (tabCount <= 0)
        return;
    int32_t index;
    int32_t direction;
    if (delta < -1) {
        index = 0;
        direction = 1;
    } else if (delta > 1) {
        index = tabCount - 1;
        direction = -1;
    } else {
        direction = delta < 0 ? -1 : 1;
        index = (currentTab < 0 ? (direction > 0 ? -1 : tabCount) : currentTab) + direction;
    }
    for (; index >= 0 && index < tabCount; index += direction)
        if (IsTabEnabled(index)) {
            SelectTab(index);
            return;
        }
}

// Turning scrolling on updates the scroller, and turning it off removes it.
void TabControl::SetScrollable(bool flag)
{
    if (flag == scrollable)
        return;
    scrollable = flag;
    if (scrollable)
        scroller.Update();
    else
        scroller.Remove();
}

// Each tab is hit within its rectangle grown by 3, and only if enabled. Tabs after the current one
// are searched first, then those before it.
int32_t TabControl::TabAtPoint(Point point)
{
    auto hits = [&](int32_t index) {
        Rect rect = tabRects[size_t(index)];
        OutsetRect(rect, 3);
        return IsPointInRect(point, rect) && IsTabEnabled(index);
    };
    for (int32_t i = currentTab + 1; i < tabCount; ++i)
        if (hits(i))
            return i;
    for (int32_t i = 0; i < std::min(currentTab, tabCount); ++i)
        if (hits(i))
            return i;
    return -1;
}

// Tracks the press within the hit tab's area; the tab is selected only if the press ends there.
int32_t TabControl::Click(InputEvent& event, Pane* pane)
{
    if (int32_t taken = Control::Click(event, pane))
        return taken;
    if (!IsEnabled() || pane != this)
        return 0;
    const int32_t tab = TabAtPoint(event.point);
    if (tab < 0)
        return 0;
    Rect area = tabRects[size_t(tab)];
    OutsetRect(area, 3);
    InputEvent tracked = event;
    Point local = event.point;
    do {
        const int32_t now = IsPointInRect(local, area) ? tab : -1;
        if (now != pressedTab) {
            pressedTab = now;
            Rect redraw = area;
            OutsetRectHV(redraw, 3, 0);
            // Redrawn at once so the pressed look shows while the button is still down.
            InvalidateRect(redraw, kInvalidateShape | kInvalidateNow);
        }
        if (!tracked.WaitMouseStillDown())
            break;
        local = TrackedPointToLocal(*this, tracked.point);
    } while (true);
    // Chosen if the release point lies in the area, or if the last tracked point did.
    const bool chosen = IsPointInRect(TrackedPointToLocal(*this, tracked.point), area) || pressedTab == tab;
    pressedTab = -1;
    if (chosen)
        SelectTab(tab);
    return 1;
}

// Keys count only while the control has focus. Home and End jump to the first and last enabled
// tab, Page Up and Left step back, Page Down and Right step forward, and Escape clears the
// window's focus.
int32_t TabControl::KeyDown(InputEvent& event, Pane* pane)
{
    if (int32_t taken = Control::KeyDown(event, pane))
        return taken;
    if (!IsFocused())
        return 0;
    switch (event.key) {
    case kTabHome: Step(-2); return 1;
    case kTabEnd: Step(2); return 1;
    case kTabPageUp:
    case kTabLeft: Step(-1); return 1;
    case kTabPageDown:
    case kTabRight: Step(1); return 1;
    case kTabEscape:
        if (window)
            window->ClearFocusedControl();
        return 1;
    default: return 0;
    }
}

int32_t TabControl::Wheel(InputEvent& event, int32_t lines)
{
    if (int32_t taken = Control::Wheel(event, lines))
        return taken;
    // Whatever the base control leaves goes to the page scroller.
    return scroller.Wheel(event, lines);
}

CommandTarget* TabControl::ScrollChanged(ScrollNotice& record)
{
    if (scroller.Handle(record))
        return this;
    return Control::ScrollChanged(record);
}

// Runs once: initialTab is cleared before selecting, so later open notices do not select it again.
void TabControl::ApplyInitialTab()
{
    if (initialTab < 0)
        return;
    const int32_t tab = initialTab;
    initialTab = -1;
    SelectTab(tab);
}

CommandTarget* TabControl::Notify(int32_t code)
{
    CommandTarget* answer = Control::Notify(code);
    switch (code) {
    case kNotifyOpened:
        // On opening, the tabs are laid out without invalidating, then the initial tab is selected
        // and the scroller updated.
        LayoutTabs(false);
        ApplyInitialTab();
        if (scrollable)
            scroller.Update();
        break;
    // Closing drops the selection without telling the owner.
    case kNotifyClosing: currentTab = -1; break;
    case kNotifyEnabled: InvalidateRegion(controlRegion, 0); break;
    // Redraws the one-pixel ring just outside the bounds and the tab strip, where focus shows.
    case kNotifyKeyboardFocus: {
        Rect ring = bounds;
        OutsetRect(ring, 1);
        Region area(ring);
        SubtractRectFromRegion(area, bounds);
        InvalidateRegion(area, 0);
        InvalidateRect(StripRect(), kInvalidateShape);
        break;
    }
    case kNotifyGlobalSetting:
        LayoutTabs(true);
        InvalidateRect(StripRect(), kInvalidateShape);
        break;
    default: break;
    }
    return answer;
}

void TabControl::ParentChanged(int32_t code)
{
    Control::ParentChanged(code);
    if (code == kNotifyOpened)
        ApplyInitialTab();
}

void TabControl::ChildChanged(int32_t code, Pane* child)
{
    Control::ChildChanged(code, child);
    // Only a change in a child other than the scroll bar makes the scroller measure again.
    if (code == kNotifyVisibility && scrollable && child && child->Kind() != kKindScrollBar)
        scroller.Update();
}

void TabControl::Resized(int32_t dw, int32_t dh)
{
    Control::Resized(dw, dh);
    // Only a width change alters the shape and the tab layout.
    if (dw != 0) {
        RebuildShape(0);
        LayoutTabs(true);
    }
    scroller.Resized(dw, dh);
}

// The page itself is drawn by the owner, on the DrawPage notice.
void TabControl::Draw()
{
    TabNotice notice;
    notice.kind = TabNoticeKind::DrawPage;
    notice.control = this;
    notice.index = currentTab;
    TabNotify(notice);
}

void TabControl::DrawOneTab(int32_t index)
{
    TabNotice notice;
    DescribeTab(notice, index);
    // States: 0 disabled, 1 normal, 2 current, 3 current with focus shown, 4 pressed.
    int32_t state = IsEnabled() && notice.enabled ? 1 : 0;
    if (state && index == currentTab)
        state = ShowsFocus() ? 3 : 2;
    if (state && index == pressedTab)
        state = 4;
    DrawTabWithTitle(tabRects[size_t(index)], notice.text ? notice.text : "", state);
}

void TabControl::DrawFrame()
{
    Rect page = bounds;
    OutsetRect(page, 2);
    UseColourIndices(6, backColour);
    FrameRectWidth(page, 1);
    Rect inner = page;
    OutsetRect(inner, -1);
    UseColourIndices(4, backColour);
    DrawTopLeftEdges(inner);
    UseColourIndices(0, backColour);
    DrawBottomRightEdges(inner);
    UseColourIndices(10, backColour);
    // Tabs before the current one are drawn left to right, later ones right to left, and the
    // current tab last, on top.
    for (int32_t i = 0; i < std::min(currentTab, tabCount); ++i)
        DrawOneTab(i);
    for (int32_t i = tabCount - 1; i > currentTab && i >= 0; --i)
        DrawOneTab(i);
    if (currentTab >= 0 && currentTab < tabCount)
        DrawOneTab(currentTab);
}

// The shape is the bounds grown by 2, with 16 more pixels above to take in the tab strip.
void TabControl::BuildShape()
{
    Rect shape = bounds;
    OutsetRect(shape, 2);
    shape.top = ClampCoordinate(shape.top - 16);
    controlRegion.SetRect(shape);
}

}  // namespace vek
