// GridView: rows laid out from the first visible one, the selection and its set, drawing, the bar.
#include "gui/lists/GridView.h"

#include <algorithm>

#include "foundation/memory/BitSet.h"
#include "foundation/messages/LocalizedText.h"
#include "gui/DrawingRoutines.h"
#include "gui/MenuRefresh.h"
#include "gui/lists/ListSupport.h"
#include "gui/lists/ScrollBar.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "drawing/Theme.h"

namespace vek {

namespace {

// A scrolling row list with a vertical scroll bar, which holds the row count and the first visible
// row. Everything else about rows (count, heights, drawing, whether a row may be selected, whether
// the view takes focus) is asked of the owner through RowRequest records sent with Ask. Rows are
// laid out downward from the first visible row by summing the owner's heights, so placing,
// hit-testing and drawing each walk from there. The selection is a single row in firstSelected
// until a second row is added, when a BitSet sized to the row count takes over. firstSelected is
// kept as the lowest selected row, and each change is reported with a SelectionChanged request.
constexpr int32_t kDefaultRowHeight = 12;

}  // namespace

GridView::GridView(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t scrollBarWidth, bool finish)
    : Control(kKindGridView, enclosure, frame, id)
{
    SetDrawingStyle(0);
    scrollBar = new ScrollBar(*this, StandardScrollBarRect(*this, bounds, scrollBarWidth), Orientation::Vertical, 0, 0);
    if (finish)
        FinishConstruction();
}

GridView::~GridView() { PrepareDestruction(); }

CommandTarget* GridView::Notify(int32_t code)
{
    CommandTarget* answer = Control::Notify(code);
    switch (code) {
    // Opening counts the rows once. Closing deselects every row, so the owner hears of each one.
    case kNotifyOpened: CountRowsOnce(); break;
    case kNotifyClosing: DeselectAll(); break;
    case kNotifyEnabled: Invalidate(); break;
    case kNotifyKeyboardFocus: RedrawFrame(); break;
    case kNotifyGlobalSetting:
        // A title set by id is reloaded as localised text; a literal title is only redrawn.
        if (titleId != 0)
            SetTitle(titleId);
        else if (!title.empty())
            InvalidateRect(TitleRect(), 0);
        break;
    default: break;
    }
    return answer;
}

void GridView::ParentChanged(int32_t code)
{
    Control::ParentChanged(code);
    // A view whose parent opens later gets its rows counted then.
    if (code == kNotifyOpened)
        CountRowsOnce();
}

void GridView::CountRowsOnce()
{
    // Counting needs a window and happens only the first time; later recounts call UpdateRowCount
    // directly.
    if (rowsCounted || !window)
        return;
    rowsCounted = true;
    UpdateRowCount();
}

int32_t GridView::RowCountValue() const { return scrollBar->RowCount(); }
int32_t GridView::FirstVisibleRow() const { return scrollBar->FirstRow(); }
int32_t GridView::LastVisibleRow() const { return scrollBar->LastRow(); }

Rect GridView::RowsArea() const
{
    Rect area = bounds;
    // The rows end short of the bar's width less one. For example, a bar 16 wide and a right edge
    // of 200 give 185.
    area.right = ClampCoordinate(area.right - (scrollBar->Bounds().Width() - 1));
    return area;
}

void GridView::InitRowRequest(RowRequest& request, RowRequestKind kind)
{
    // Starting from an empty request leaves no answer from an earlier ask. The row height defaults
    // to 12 for an owner that does not set it.
    request = RowRequest{};
    request.kind = kind;
    request.view = this;
    request.rowCount = scrollBar->RowCount();
    request.row = scrollBar->FirstRow();
    request.rowRect = RowsArea();
    request.rowHeight = kDefaultRowHeight;
}

int32_t GridView::RowHeight(int32_t row)
{
    RowRequest request;
    InitRowRequest(request, RowRequestKind::Height);
    request.row = row;
    Ask(request);
    // A height of zero or less would stall every walk over the rows and divide the thumb by zero.
    return std::max(request.rowHeight, 1);
}

CommandTarget* GridView::ScrollChanged(ScrollNotice& record)
{
    if (record.bar != scrollBar)
        return Control::ScrollChanged(record);
    switch (record.kind) {
    // The bar asks for row heights and the visible extent; the answers are the owner's heights and
    // the full height of the bounds.
    case ScrollNoticeKind::RowSize: record.answer = RowHeight(record.row); break;
    case ScrollNoticeKind::Extent: record.answer = bounds.Height(); break;
    case ScrollNoticeKind::FirstRowChanged: InvalidateRect(RowsArea(), 0); break;
    default: break;
    }
    return this;
}

void GridView::UpdateRowCount()
{
    InvalidateRect(RowsArea(), 0);
    RowRequest request;
    InitRowRequest(request, RowRequestKind::Count);
    Ask(request);
    // A negative count from the owner is taken as zero.
    const int32_t count = std::max(request.rowCount, 0);
    // This runs while the bar still has the old count, because SetRowSelected ignores rows at or
    // past the bar's count. For example, going from 10 rows to 4 with rows 2 and 7 selected,
    // NextSelectedRow(3) finds 7 and deselects it, while 2 stays.
    for (int32_t row = NextSelectedRow(count - 1); row >= 0; row = NextSelectedRow(row))
        SetRowSelected(row, false);
    if (count != scrollBar->RowCount()) {
        if (selectionSet && !selectionSet->Resize(count)) {
            // The set cannot follow the count: keep the first selected row only.
            const int32_t keep = firstSelected;
            selectionSet.reset();
            firstSelected = keep < count ? keep : -1;
        }
        // The current and anchor rows are dropped when they fall past the new end.
        if (currentRow >= count)
            currentRow = -1;
        if (anchorRow >= count)
            anchorRow = -1;
        scrollBar->SetRowCount(count, 0);
    } else {
        scrollBar->Reapply();
    }
}

bool GridView::IsRowSelected(int32_t row) const
{
    if (row < 0)
        return false;
    if (selectionSet)
        return selectionSet->GetBit(row);
    return row == firstSelected;
}

int32_t GridView::NextSelectedRow(int32_t after) const
{
    if (selectionSet)
        return selectionSet->NextSet(after);
    // Without a set there is at most one row, returned only if it lies after the given one; -1
    // ends a walk.
    return firstSelected > after ? firstSelected : -1;
}

int32_t GridView::SelectionCount() const
{
    if (selectionSet)
        return selectionSet->BitCount();
    return firstSelected >= 0 ? 1 : 0;
}

bool GridView::MaySelectRow(int32_t row)
{
    RowRequest request;
    // The owner is asked MaySelect when nothing is selected and MayAddToSelection otherwise; only
    // an answer of 1 allows the row.
    InitRowRequest(request, firstSelected < 0 ? RowRequestKind::MaySelect : RowRequestKind::MayAddToSelection);
    request.row = row;
    Ask(request);
    return request.answer == 1;
}

void GridView::SetRowSelected(int32_t row, bool on)
{
    if (row < 0 || row >= scrollBar->RowCount())
        return;
    if (on) {
        // A refused row still becomes the current row, with no selection change and no notice.
        if (!MaySelectRow(row)) {
            currentRow = row;
            return;
        }
        if (row == firstSelected)
            return;
        if (selectionSet) {
            if (selectionSet->GetBit(row))
                return;
            selectionSet->SetBit(row, true);
        } else if (firstSelected >= 0) {
            auto set = std::make_unique<BitSet>(scrollBar->RowCount());
            // A set whose Count differs from the row count is taken as a failed allocation.
            if (set->Count() == scrollBar->RowCount()) {
                set->SetAll(0);
                set->SetBit(firstSelected, true);
                set->SetBit(row, true);
                selectionSet = std::move(set);
            } else {
                // No room for a set: the selection stays single.
                InvalidateRow(firstSelected, true);
            }
        }
        // Without a set (a first selection, or no room for one), the new row replaces any single
        // selection and becomes the anchor; with a set, the anchor stays.
        if (!selectionSet)
            anchorRow = row;
        currentRow = row;
        // A newly selected lower row becomes firstSelected. For example, with rows 5 and 9
        // selected, adding 3 moves it to 3.
        if (firstSelected < 0 || firstSelected > row || !selectionSet)
            firstSelected = row;
    } else {
        if (selectionSet) {
            if (!selectionSet->GetBit(row))
                return;
            selectionSet->SetBit(row, false);
            if (row == firstSelected)
                firstSelected = selectionSet->NextSet(row);
            if (firstSelected < 0) {
                selectionSet.reset();
                anchorRow = -1;
            }
        } else {
            if (row != firstSelected)
                return;
            firstSelected = -1;
            anchorRow = -1;
        }
    }
    // Reached only on an actual change. The owner gets SelectionChanged with answer 1 for on and 0
    // for off, and the menus refresh sooner.
    InvalidateRow(row, true);
    RowRequest notice;
    InitRowRequest(notice, RowRequestKind::SelectionChanged);
    notice.row = row;
    notice.answer = on ? 1 : 0;
    Ask(notice);
    ResetMenuUpdateInterval();
}

void GridView::SelectOnlyRow(int32_t row)
{
    // Other rows are deselected first, so the owner sees the removals before the addition. Current
    // and anchor become the row even when the owner refuses it.
    for (int32_t r = NextSelectedRow(-1); r >= 0; r = NextSelectedRow(r))
        if (r != row)
            SetRowSelected(r, false);
    SetRowSelected(row, true);
    currentRow = row;
    anchorRow = row;
}

void GridView::DeselectAll()
{
    while (firstSelected >= 0) {
        const int32_t before = firstSelected;
        SetRowSelected(firstSelected, false);
        // Stops if deselecting made no progress, which avoids looping forever.
        if (firstSelected == before)
            break;
    }
}

void GridView::SelectAll()
{
    const int32_t count = scrollBar->RowCount();
    if (count <= 0)
        return;
    // The first row goes the ordinary way (it may create the set); the rest is SetRowSelected with
    // the requests prepared once, since a million rows make every nanosecond count.
    SetRowSelected(count - 1, true);
    // If the set was not created, selecting a second row forces it. If there is still no set, the
    // selection stays single.
    if (!selectionSet && firstSelected >= 0 && count > 1) {
        SetRowSelected(count - 2, true);
        if (!selectionSet)
            return;  // no room for a set: the selection stays single
    }
    RowRequest ask;
    InitRowRequest(ask, RowRequestKind::MayAddToSelection);
    RowRequest notice = ask;
    notice.kind = RowRequestKind::SelectionChanged;
    notice.answer = 1;
    const int32_t firstShown = scrollBar->FirstRow();
    const int32_t lastShown = scrollBar->LastRow() + 1;
    // The walk goes downward from the last row, so currentRow ends on the lowest row asked and
    // firstSelected on the lowest row selected.
    for (int32_t row = count - 1; row >= 0; --row) {
        if (!selectionSet) {
            SetRowSelected(row, true);
            continue;
        }
        // Straight on the set's words (bit i is bit i mod 32 of word i / 32): checked calls per
        // bit cost a third of the whole.
        uint32_t& word = selectionSet->Words()[row >> 5];
        const uint32_t bit = uint32_t(1) << (row & 31);
        // Rows already selected are neither asked about nor reported again.
        if (word & bit)
            continue;
        ask.row = row;
        ask.answer = 0;
        Ask(ask);
        currentRow = row;
        if (ask.answer != 1)
            continue;
        if (!selectionSet || selectionSet->Count() != count)
            break;  // the owner changed the rows while answering
        selectionSet->Words()[row >> 5] |= bit;
        if (firstSelected > row)
            firstSelected = row;
        // Only rows in the shown range are redrawn, including the one partly shown below LastRow.
        if (row >= firstShown && row <= lastShown)
            InvalidateRow(row, true);
        notice.row = row;
        notice.answer = 1;
        // Each newly selected row is reported, just as SetRowSelected reports it.
        Ask(notice);
    }
    ResetMenuUpdateInterval();
}

void GridView::RenotifySelection()
{
    // Sends SelectionChanged with answer 1 again for every selected row, without changing the
    // selection.
    for (int32_t row = NextSelectedRow(-1); row >= 0; row = NextSelectedRow(row)) {
        RowRequest notice;
        InitRowRequest(notice, RowRequestKind::SelectionChanged);
        notice.row = row;
        notice.answer = 1;
        Ask(notice);
    }
}

void GridView::MoveCurrentRow(int32_t step)
{
    const int32_t count = scrollBar->RowCount();
    if (count <= 0)
        return;
    int32_t target;
    // With no current row, a negative step starts at the last row and any other step at the first.
    // Otherwise the sum is clamped in 64 bits, so a large step cannot overflow. For example, row 3
    // with a step of -10 among 20 rows gives 0.
    if (currentRow < 0)
        target = step < 0 ? count - 1 : 0;
    else
        target = int32_t(std::clamp<int64_t>(int64_t(currentRow) + step, 0, count - 1));
    SelectOnlyRow(target);
}

void GridView::ScrollCurrentRowIntoView()
{
    if (currentRow < 0)
        return;
    // Scrolls only when needed: a row above the view goes to the top, and a row below goes to the
    // bottom.
    if (currentRow < scrollBar->FirstRow())
        scrollBar->SetFirstRow(currentRow);
    else if (currentRow > scrollBar->LastRow())
        scrollBar->ShowRowAtBottom(currentRow);
}

Rect GridView::RowRect(int32_t row)
{
    const int32_t first = scrollBar->FirstRow();
    const int32_t count = scrollBar->RowCount();
    // Rows above the first shown, or at or past the count, have an empty rectangle.
    if (row < first || row >= count)
        return Rect{};
    const Rect area = RowsArea();
    int32_t top = 0;
    // Tops are summed from 0 at the first visible row. With rows 12 high and first row 5, row 7
    // spans 24 to 36.
    for (int32_t r = first; r < row; ++r) {
        top += RowHeight(r);
        if (top >= area.bottom)
            return Rect{};  // below what is shown: no rectangle of its own
    }
    return MakeRect(area.left, top, area.right, top + RowHeight(row));
}

void GridView::InvalidateRow(int32_t row, bool)
{
    // Rows off screen have nothing to redraw; the test is cheap so that selecting a million rows is.
    if (row < scrollBar->FirstRow() || row > scrollBar->LastRow() + 1)
        return;
    const Rect rect = RowRect(row);
    if (!rect.IsEmpty())
        InvalidateRect(IntersectRects(rect, RowsArea()), 0);
}

int32_t GridView::RowAtPoint(Point point)
{
    const Rect area = RowsArea();
    // Points beside the rows area, such as over the bar, hit no row.
    if (point.h < area.left || point.h >= area.right)
        return -1;
    const int32_t count = scrollBar->RowCount();
    int32_t top = 0;
    // The walk stops at the count or at the bottom of the area, so points below the last row give
    // -1.
    for (int32_t row = scrollBar->FirstRow(); row < count && top < area.bottom; ++row) {
        const int32_t bottom = top + RowHeight(row);
        if (point.v >= top && point.v < bottom)
            return row;
        top = bottom;
    }
    return -1;
}

void GridView::Draw()
{
    const Rect area = RowsArea();
    const int32_t count = scrollBar->RowCount();
    const int32_t back = backColour;
    int32_t top = 0;
    for (int32_t row = scrollBar->FirstRow(); row < count && top < area.bottom; ++row) {
        RowRequest request;
        InitRowRequest(request, RowRequestKind::Draw);
        request.row = row;
        const int32_t height = RowHeight(row);
        request.rowRect = MakeRect(area.left, top, area.right, top + height);
        top += height;
        // A disabled view shows no selection. The row is cleared in its colours, and the owner
        // then draws into it, told by answer whether it is selected.
        const bool selected = IsEnabled() && IsRowSelected(row);
        if (selected)
            UseColourIndices(24, 23);
        else
            UseColourIndices(IsEnabled() ? 10 : 6, back);
        ClearRect(request.rowRect);
        request.answer = selected ? 1 : 0;
        Ask(request);
    }
    // The view's own colours are restored after the rows.
    UseColourIndices(foreColour, back);
}

Rect GridView::TitleRect() const
{
    if (title.empty())
        return Rect{};
    const int32_t width = MeasureTextWidthInStyle(textStyle, title);
    // The title is its font size plus 2 high, or 12 with no size, and lies above the view. For
    // size 10, width 50 and a right edge of 100, that gives top -14, bottom 3 and right 52.
    const int32_t height = textStyle.size > 0 ? textStyle.size + 2 : 12;
    Rect rect = MakeRect(-2, -height - 2, std::min(width + 2, bounds.right + 2), 3);
    return rect;
}

void GridView::DrawFrame()
{
    Rect frame = bounds;
    OutsetRect(frame, 1);
    UseColourIndices(IsEnabled() ? 6 : 4, backColour);
    // When the view shows focus, the focus ring replaces the one-pixel frame.
    if (ShowsFocusRing())
        DrawFocusRing(bounds);
    else
        FrameRectWidth(frame, 1);
    if (!title.empty()) {
        // The title sits wholly above the frame: lower, the interior drawn after it cuts off its
        // descenders.
        Rect text = TitleRect();
        // The title is shifted right and up by one pixel and trimmed by 2 on the right.
        ShiftRect(text, 1, -1);
        text.right = ClampCoordinate(text.right - 2);
        UseColourIndices(IsEnabled() ? 10 : 6, backColour);
        DrawTextInRect(text, title);
    }
}

void GridView::BuildShape()
{
    Rect shape = bounds;
    // The shape is outset by 3 pixels when focused, to cover the ring, and by 1 otherwise; the
    // title's area is added.
    OutsetRect(shape, IsFocused() ? 3 : 1);
    controlRegion.SetRect(shape);
    if (!title.empty())
        AddRectToRegion(controlRegion, TitleRect());
}

void GridView::RedrawFrame()
{
    RebuildShape(0);
    // Only the band up to 3 pixels outside the bounds, the widest the ring reaches, plus the title
    // is redrawn; the interior is left alone.
    Rect frame = bounds;
    OutsetRect(frame, 3);
    Region ring(frame);
    SubtractRectFromRegion(ring, bounds);
    if (!title.empty())
        AddRectToRegion(ring, TitleRect());
    InvalidateRegion(ring, 0);
}

void GridView::SetTitle(std::string_view text)
{
    // The old title's area is invalidated before the text changes, since TitleRect is measured
    // from the text.
    if (!title.empty())
        InvalidateRect(TitleRect(), 0);
    title = std::string(text);
    // A literal title forgets any id, so a global setting change does not reload it.
    titleId = 0;
    RefreshTitle();
}

void GridView::SetTitle(int32_t textId)
{
    const char* text = LoadText(textId);
    SetTitle(std::string_view(text ? text : ""));
    // The id is set after the call, because SetTitle with text clears it.
    titleId = textId;
}

void GridView::RefreshTitle()
{
    RebuildShape(0);
    if (!title.empty())
        InvalidateRect(TitleRect(), 0);
    Notify(kNotifyTitle);
}

int32_t GridView::CanTakeFocus()
{
    RowRequest request;
    InitRowRequest(request, RowRequestKind::TakesFocus);
    Ask(request);
    // The owner decides whether the view takes focus; only an answer of 1 counts.
    return request.answer == 1 ? 1 : 0;
}

void GridView::Resized(int32_t dw, int32_t dh)
{
    Control::Resized(dw, dh);
    // The bar is shifted by the width change and lengthened by the height change, and it is
    // reapplied when its height changed.
    scrollBar->MoveAndResizeBy(dw, 0, 0, dh);
    if (dh != 0)
        scrollBar->Reapply();
    // Only growth invalidates the whole view.
    if (dw > 0 || dh > 0)
        Invalidate();
}

}  // namespace vek
