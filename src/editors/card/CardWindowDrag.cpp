// CardWindow: rows dragged to another place in the card, a group row with its lines.
#include "editors/card/CardWindow.h"

#include <algorithm>
#include <iterator>

#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/SelectionAutoScroll.h"
#include "drawing/DrawingState.h"
#include "drawing/Shapes.h"
#include "gui/DrawingRoutines.h"
#include "gui/lists/ListSupport.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// The left part of a row's first column where a press takes the row rather than the cell.
constexpr int32_t kRowDragHandleWidth = 10;
// Cursors over a place the rows can go and over one they cannot.
constexpr int32_t kRowDropCursor = 1000;
constexpr int32_t kRowNoDropCursor = 50;
// Black, from the colour table.
constexpr int32_t kRowDropLineColour = 10;

}  // namespace

bool CardWindow::IsRowDragHandle(int32_t row, Point point)
{
    if (row < 0 || row >= int32_t(rows.size()) || rows[size_t(row)].kind == CardRowKind::Empty || columns.empty())
        return false;
    const Rect cell = GetCellRect(row, 0);
    return point.v >= cell.top && point.v < cell.bottom && point.h >= cell.left && point.h < cell.left + kRowDragHandleWidth;
}

int32_t CardWindow::DragBlockEnd(int32_t row) const
{
    if (row < 0 || row >= int32_t(rows.size()))
        return row;
    if (rows[size_t(row)].kind != CardRowKind::Group)
        return row;
    int32_t last = row;
    while (last + 1 < int32_t(rows.size()) && rows[size_t(last + 1)].kind != CardRowKind::Group)
        ++last;
    return last;
}

int32_t CardWindow::DropRowAt(int32_t first, int32_t last, Point point)
{
    const int32_t count = int32_t(rows.size());
    if (first < 0 || last < first || last >= count)
        return -1;
    int32_t before = count;
    const int32_t row = RowAtPoint(point);
    if (row >= 0) {
        // The nearer edge of the row under the pointer.
        const Rect cell = GetCellRect(row, -1);
        before = point.v >= (cell.top + cell.bottom) / 2 ? row + 1 : row;
    } else if (point.v < 0) {
        before = FirstVisibleRow();
    }
    // A group goes between groups: a place inside one moves on to that group's end.
    if (rows[size_t(first)].kind == CardRowKind::Group) {
        while (before > 0 && before < count && rows[size_t(before)].kind != CardRowKind::Group)
            ++before;
    }
    if (before >= first && before <= last + 1)
        return -1;
    return std::clamp(before, 0, count);
}

bool CardWindow::MoveRows(int32_t first, int32_t last, int32_t before)
{
    const int32_t count = int32_t(rows.size());
    if (first < 0 || last < first || last >= count || before < 0 || before > count || (before >= first && before <= last + 1))
        return false;
    const int32_t column = std::max(EditPosition().column, 0);
    BeginCellEdit(-1, -1);
    const auto from = rows.begin() + first;
    const auto to = rows.begin() + last + 1;
    if (before < first)
        std::rotate(rows.begin() + before, from, to);
    else
        std::rotate(from, to, rows.begin() + before);
    const int32_t landed = before < first ? before : before - (last - first + 1);
    InvalidateGrid();
    const int32_t editColumn = IsCellSelectable(landed, column) ? column : (rows[size_t(landed)].kind == CardRowKind::Group ? 0 : 1);
    BeginCellEdit(landed, editColumn);
    ScrollCellIntoView(landed, editColumn);
    return true;
}

void CardWindow::SetDropRow(int32_t row)
{
    if (row == dropRow)
        return;
    dropRow = row;
    InvalidateGrid();
}

void CardWindow::TrackRowDrag(InputEvent& event, int32_t row)
{
    GridBodyView* body = BodyView();
    if (body == nullptr)
        return;
    const int32_t last = DragBlockEnd(row);
    BeginCellEdit(-1, -1);
    SelectionAutoScroll autoScroll;
    InputEvent tracked = event;
    int32_t target = -1;
    while (tracked.WaitMouseStillDown()) {
        const Point at = TrackedPointToLocal(*body, tracked.point);
        if (const int32_t step = autoScroll.Step(at.v, body->Size().v, tracked.time))
            SetVerticalScroll(GetVerticalScroll() + step);
        target = DropRowAt(row, last, at);
        SetDropRow(target);
        SetCursorById(target >= 0 ? kRowDropCursor : kRowNoDropCursor);
    }
    // Where the button came up counts.
    target = DropRowAt(row, last, TrackedPointToLocal(*body, tracked.point));
    SetDropRow(-1);
    if (target < 0 || !MoveRows(row, last, target))
        BeginCellEdit(row, rows[size_t(row)].kind == CardRowKind::Group ? 0 : 1);
}

void CardWindow::DrawGrid(const Rect& area)
{
    TableWindow::DrawGrid(area);
    if (dropRow < 0 || rows.empty())
        return;
    // The place a dragged row would go: a line along the edge of the row it would come before.
    const bool atEnd = dropRow >= int32_t(rows.size());
    const Rect cell = GetCellRect(atEnd ? int32_t(rows.size()) - 1 : dropRow, -1);
    if (cell.bottom <= cell.top)
        return;
    const int32_t v = atEnd ? cell.bottom - 1 : cell.top;
    FillRectColor(Rect{int16_t(v), cell.left, int16_t(v + 2), cell.right}, kRowDropLineColour);
}

}  // namespace vek
