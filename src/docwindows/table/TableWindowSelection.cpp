// TableWindow: hit testing, cell rectangles, the cell cursor and its selection, keys and clicks.
#include "docwindows/table/TableWindow.h"

#include <algorithm>

#include "docwindows/table/CellEditField.h"
#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/SelectionAutoScroll.h"
#include "gui/lists/ListSupport.h"
#include "gui/lists/ScrollBar.h"

namespace vek {

namespace {

// Key codes of the arrow keys and of Return and Enter.
constexpr int32_t kGridKeyLeft = 28;
constexpr int32_t kGridKeyRight = 29;
constexpr int32_t kGridKeyUp = 30;
constexpr int32_t kGridKeyDown = 31;

// The arguments come in left, top, right, bottom order, while Rect's braces take top, left,
// bottom, right.
Rect TableRectFrom(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Cells far right of a wide table or far below lie beyond 16 bits: clamped, they stay off screen
    // instead of wrapping around onto it.
    return Rect{ClampCoordinate(top), ClampCoordinate(left), ClampCoordinate(bottom), ClampCoordinate(right)};
}

}  // namespace

// --- geometry -----------------------------------------------------------------------------------------

int32_t TableWindow::RowAtPoint(Point point)
{
    if (bodyView == nullptr || !IsPointInRect(point, bodyView->Bounds()))
        return -1;
    // Heights are summed from the first visible row starting at 0, each row counting at least 1,
    // so point.v is measured from the body's top. Example: with scroll at 10 and rows 16 high, v =
    // 40 falls in row 12. A point below the last row gives −1.
    int32_t bottom = 0;
    for (int32_t row = GetVerticalScroll(); row < rowCount; ++row) {
        bottom += std::max(GetRowHeight(row), 1);
        if (point.v < bottom)
            return row;
    }
    return -1;
}

int32_t TableWindow::ColumnAtPoint(Point point, int32_t)
{
    // The point's h plus the horizontal scroll gives a table x, and the column whose [left, right)
    // span holds it is returned. A point exactly on a right edge belongs to the next column, and a
    // point past the last column gives −1.
    const int32_t x = int32_t(point.h) + GetHorizontalScroll();
    for (const ColumnHeader* column = firstColumn; column != nullptr; column = column->next) {
        if (column->left <= x && x < column->right)
            return column->index;
    }
    return -1;
}

// The first row whose bottom reaches the body height counts as visible, even if only part of it
// shows. If the rows run out first, the last row is returned, which is −1 when there are no rows.
int32_t TableWindow::LastVisibleRow()
{
    const int32_t height = BodyHeight();
    int32_t top = 0;
    int32_t row = GetVerticalScroll();
    for (; row < rowCount; ++row) {
        top += std::max(GetRowHeight(row), 1);
        if (top >= height)
            return row;
    }
    return rowCount - 1;
}

// An empty Rect means the cell is not on screen: it is above the scroll position, past the last
// row, below the body, or in an unknown column. Column −1 asks for the whole row, as wide as the
// body or the rest of the content, whichever is wider.
Rect TableWindow::GetCellRect(int32_t row, int32_t column)
{
    const int32_t first = GetVerticalScroll();
    if (row < first || row >= rowCount)
        return Rect{};
    // Rows have no stored positions: the top is summed from the first visible row, and a row past the
    // bottom of the body stops the sum (what is below is not on screen).
    const int32_t height = BodyHeight();
    int32_t top = 0;
    for (int32_t r = first; r < row; ++r) {
        top += std::max(GetRowHeight(r), 1);
        if (top > height)
            return Rect{};
    }
    const int32_t bottom = top + std::max(GetRowHeight(row), 1);
    if (column < 0)
        return TableRectFrom(0, top, std::max(BodyWidth(), ContentWidth() - GetHorizontalScroll()), bottom);
    const ColumnHeader* header = FindColumn(column);
    if (header == nullptr)
        return Rect{};
    const int32_t scroll = GetHorizontalScroll();
    // Column edges are in table coordinates; subtracting the scroll puts them in the body's
    // coordinates.
    return TableRectFrom(header->left - scroll, top, header->right - scroll, bottom);
}

// The range's rect is the union of its first and last cells' rects. If one of them is off screen
// the other is used alone, and if both are off screen the result is empty.
Rect TableWindow::GetRangeRect(const SelectionRange& selection)
{
    Rect rect = GetCellRect(selection.firstRow, selection.firstColumn);
    const Rect last = GetCellRect(selection.lastRow, selection.lastColumn);
    if (rect.IsEmpty())
        return last;
    if (!last.IsEmpty())
        UnionRectInto(rect, last);
    return rect;
}

void TableWindow::ScrollCellIntoView(int32_t row, int32_t column)
{
    if (verticalBar != nullptr && row >= 0 && row < rowCount) {
        const int32_t first = GetVerticalScroll();
        // A row above the scroll position becomes the first shown row.
        if (row < first) {
            verticalBar->SetFirstRow(row);
        } else {
            // Wholly visible: the row's bottom inside the body.
            const int32_t height = BodyHeight();
            int32_t bottom = 0;
            // The sum stops once it passes the body height, so a row far below costs only about a
            // screenful of rows.
            for (int32_t r = first; r <= row && bottom <= height; ++r)
                bottom += std::max(GetRowHeight(r), 1);
            if (bottom > height)
                verticalBar->ShowRowAtBottom(row);
        }
    }
    const ColumnHeader* header = FindColumn(column);
    if (horizontalBar != nullptr && header != nullptr) {
        const int32_t scroll = GetHorizontalScroll();
        const int32_t width = BodyWidth();
        // A column left of the scroll is scrolled to its left edge. One past the right edge is
        // scrolled so its right side meets the body's edge, unless it is wider than the body, in
        // which case its left edge is shown. Example: with width 300, a column at 250–400 gives
        // min(250, 100) = 100; a column at 0–500 gives 0.
        if (header->left < scroll)
            horizontalBar->SetFirstRow(header->left);
        else if (header->right > scroll + width)
            horizontalBar->SetFirstRow(std::min(header->left, header->right - width));
    }
}

void TableWindow::InvalidateRowRange(int32_t first, int32_t last)
{
    if (bodyView == nullptr)
        return;
    // The range is cut to the visible rows, and nothing is invalidated when none remain. The
    // full-width rects of the first and last rows are joined.
    first = std::max(first, GetVerticalScroll());
    last = std::min(last, LastVisibleRow());
    if (first > last)
        return;
    Rect rect = GetCellRect(first, -1);
    const Rect end = GetCellRect(last, -1);
    if (!end.IsEmpty())
        UnionRectInto(rect, end);
    bodyView->InvalidateRect(rect, 0);
}

// --- the cell cursor ----------------------------------------------------------------------------------

bool TableWindow::IsInSelectionRange(int32_t row, int32_t column) const
{
    // There is no selection without an anchor row and a cursor row.
    if (anchor.row < 0 || cursor.row < 0)
        return false;
    if (row < std::min(anchor.row, cursor.row) || row > std::max(anchor.row, cursor.row))
        return false;
    // A negative column at either end means whole rows are selected, so any column inside the row
    // span counts.
    if (cursor.column < 0 || anchor.column < 0)
        return true;
    return column >= std::min(anchor.column, cursor.column) && column <= std::max(anchor.column, cursor.column);
}

Rect TableWindow::SelectionBounds(GridCell from, GridCell to)
{
    if (from.row < 0 || to.row < 0)
        return Rect{};
    // Only the visible rows of the range are ever looked at, however many it spans.
    const int32_t firstRow = std::max(std::min(from.row, to.row), GetVerticalScroll());
    const int32_t lastRow = std::min(std::max(from.row, to.row), LastVisibleRow());
    if (firstRow > lastRow)
        return Rect{};
    // A negative column at either end covers whole rows.
    const bool allColumns = from.column < 0 || to.column < 0;
    Rect rect = GetCellRect(firstRow, allColumns ? -1 : std::min(from.column, to.column));
    const Rect last = GetCellRect(lastRow, allColumns ? -1 : std::max(from.column, to.column));
    if (rect.IsEmpty())
        return last;
    if (!last.IsEmpty())
        UnionRectInto(rect, last);
    return rect;
}

void TableWindow::InvalidateSelectionDifference(GridCell oldAnchor, GridCell oldCursor)
{
    if (bodyView == nullptr)
        return;
    // The old and new selection bounds are invalidated as one rect, so cells leaving the selection
    // and cells joining it are redrawn together. The union may cover more than the cells that
    // changed.
    Rect rect = SelectionBounds(oldAnchor, oldCursor);
    const Rect now = SelectionBounds(anchor, cursor);
    if (rect.IsEmpty())
        rect = now;
    else if (!now.IsEmpty())
        UnionRectInto(rect, now);
    if (!rect.IsEmpty())
        bodyView->InvalidateRect(rect, 0);
}

// Extending keeps the anchor, so the selection runs from the anchor to the cursor.
void TableWindow::SelectCell(int32_t row, int32_t column, SelectionExtend extend)
{
    const GridCell target{row, column};
    // If the cursor is already on this cell and the outcome would be the same, nothing is done and
    // nothing is redrawn.
    if (target == cursor && (extend == SelectionExtend::Yes || anchor == cursor))
        return;
    const GridCell oldAnchor = anchor;
    const GridCell oldCursor = cursor;
    // A cell that cannot be selected clears the selection when not extending, and is ignored when
    // extending.
    if (row >= 0 && column >= 0 && !IsCellSelectable(row, column)) {
        if (extend == SelectionExtend::No) {
            cursor = anchor = GridCell{};
            InvalidateSelectionDifference(oldAnchor, oldCursor);
        }
        return;
    }
    // A negative row clears the selection.
    if (row < 0) {
        cursor = anchor = GridCell{};
    } else {
        cursor = target;
        // Extending when there is no anchor yet starts a new selection at the cell.
        if (extend == SelectionExtend::No || anchor.row < 0)
            anchor = cursor;
    }
    InvalidateSelectionDifference(oldAnchor, oldCursor);
}

// Returns −1 when no column in the row can be selected.
int32_t TableWindow::FirstSelectableColumn(int32_t row)
{
    for (int32_t column = 0; column < columnCount; ++column) {
        if (IsCellSelectable(row, column))
            return column;
    }
    return -1;
}

bool TableWindow::PlaceCursorAtFirstCell()
{
    // From the first visible row on: a grid whose visible rows hold nothing selectable searches on, but
    // a page at a time would do as well; the rows below are asked one by one.
    for (int32_t row = GetVerticalScroll(); row < rowCount; ++row) {
        const int32_t column = FirstSelectableColumn(row);
        if (column >= 0) {
            SelectCell(row, column, SelectionExtend::No);
            ScrollCellIntoView(row, column);
            return true;
        }
    }
    return false;
}

// Returns 1 when the key was handled and 0 otherwise. Without a cursor, any key places the cursor
// at the first selectable cell and counts as handled.
int32_t TableWindow::MoveCursorByKey(int32_t key, SelectionExtend extend)
{
    if (cursor.row < 0 || cursor.column < 0) {
        PlaceCursorAtFirstCell();
        return 1;
    }
    GridCell target = cursor;
    switch (key) {
    // Moves are clamped to the grid's edges, so at an edge the target stays the cursor.
    case kGridKeyLeft: target.column = std::max(cursor.column - 1, 0); break;
    case kGridKeyRight: target.column = std::min(cursor.column + 1, columnCount - 1); break;
    case kGridKeyUp: target.row = std::max(cursor.row - 1, 0); break;
    case kGridKeyDown: target.row = std::min(cursor.row + 1, rowCount - 1); break;
    default: return 0;
    }
    if (target == cursor) {
        // A move that would leave the grid only brings the cursor back into view.
        ScrollCellIntoView(cursor.row, cursor.column);
        return 1;
    }
    // An unselectable target is replaced by its row's first selectable column. A row with no
    // selectable column leaves the cursor where it is.
    if (!IsCellSelectable(target.row, target.column))
        target.column = FirstSelectableColumn(target.row);
    if (target.column < 0) {
        ScrollCellIntoView(cursor.row, cursor.column);
        return 1;
    }
    SelectCell(target.row, target.column, extend);
    ScrollCellIntoView(target.row, target.column);
    return 1;
}

int32_t TableWindow::GridKeyDown(InputEvent& event)
{
    const int32_t key = event.key;
    // In Cells mode the arrows move the cell cursor, and Shift extends the selection. In Rows mode
    // Up and Down move the edit to a neighbouring row and keep the edited column. Any other key
    // returns 0, meaning not handled.
    if (keyMode == GridKeyMode::Cells) {
        if (key >= kGridKeyLeft && key <= kGridKeyDown)
            return MoveCursorByKey(key, event.shift ? SelectionExtend::Yes : SelectionExtend::No);
        return 0;
    }
    if (keyMode == GridKeyMode::Rows) {
        if ((key == kGridKeyUp || key == kGridKeyDown) && rowCount > 0) {
            // With no edit yet (row −1), the current row counts as 0, so Down edits row 1 and Up
            // edits row 0.
            const int32_t current = std::max(editPosition.row, 0);
            const int32_t row = key == kGridKeyUp ? std::max(current - 1, 0) : std::min(current + 1, rowCount - 1);
            const int32_t column = std::max(editPosition.column, 0);
            BeginCellEdit(row, column);
            ScrollCellIntoView(row, column);
            return 1;
        }
    }
    return 0;
}

// --- clicks -------------------------------------------------------------------------------------------

int32_t TableWindow::GridClick(InputEvent& event)
{
    const int32_t row = RowAtPoint(event.point);
    const int32_t column = row >= 0 ? ColumnAtPoint(event.point, row) : -1;
    // In Rows mode a click on a cell follows its link or starts editing it. Every click is
    // consumed, even one outside the cells.
    if (keyMode == GridKeyMode::Rows) {
        if (row >= 0 && column >= 0 && ClickCellLink(event, row, column))
            return 1;
        if (row >= 0 && column >= 0 && IsCellSelectable(row, column))
            BeginCellEdit(row, column);
        return 1;
    }
    // Outside the cells the grid's menu offers what applies to the whole table.
    if (row < 0 || column < 0) {
        // A Shift click outside the cells keeps the selection.
        if (keyMode == GridKeyMode::Cells && !event.shift)
            ClearCellSelection();
        if (IsContextClick(event))
            (void)OpenGridContextMenu(event, GridCell{});
        return 1;
    }
    if (ClickCellLink(event, row, column))
        return 1;
    // A context click (Ctrl, the secondary button or the control key) acts on the selection it lands
    // in; outside it, it first makes the clicked cell the selection. The secondary button and the
    // control key then open the grid's menu.
    if (keyMode == GridKeyMode::Cells && (event.command || IsContextClick(event)) && !event.shift) {
        if (!IsInSelectionRange(row, column))
            SelectCell(row, column, SelectionExtend::No);
        if (IsContextClick(event))
            (void)OpenGridContextMenu(event, GridCell{row, column});
        return 1;
    }
    // Outside Cells mode, a context click opens the menu when one is offered. Otherwise the click
    // goes to the tool in use.
    if (IsContextClick(event) && OpenGridContextMenu(event, GridCell{row, column}))
        return 1;
    ClickCell(event, row, column, GetClickTool(event));
    return 1;
}

void TableWindow::TrackCellSelection(InputEvent& event)
{
    SelectionAutoScroll autoScroll;
    while (event.WaitMouseStillDown()) {
        Point local = TrackedPointToLocal(*bodyView, event.point);
        // A nonzero step is added to the vertical scroll as a number of rows, kept within
        // 0…rowCount − 1.
        const int32_t rows = autoScroll.Step(local.v, BodyHeight(), event.time);
        if (rows != 0 && rowCount > 0) {
            SetVerticalScroll(std::clamp(GetVerticalScroll() + rows, 0, rowCount - 1));
            Update();
            // The row under the pointer is the one nearest the edge it went past.
            local.v = ClampCoordinate(std::clamp<int32_t>(local.v, 0, std::max(BodyHeight() - 1, 0)));
        }
        const int32_t row = RowAtPoint(local);
        const int32_t column = row >= 0 ? ColumnAtPoint(local, row) : -1;
        // Each step extends the selection from the anchor to the cell under the pointer. A point
        // outside the cells changes nothing.
        if (row >= 0 && column >= 0)
            SelectCell(row, column, SelectionExtend::Yes);
    }
}

void TableWindow::ClickCell(InputEvent& event, int32_t row, int32_t column, int32_t tool)
{
    // The select-cells tool, without a double click, selects the cell and then tracks the pointer
    // until the button is released.
    if (tool == kSelectCellsTool && !event.doubleClick) {
        SelectCell(row, column, event.shift ? SelectionExtend::Yes : SelectionExtend::No);
        TrackCellSelection(event);
        return;
    }
    ClearCellSelection();
    // Other tools build a selection range from the clicked cell. If MakeSelectionRange leaves the
    // state as kNothingSelectable, the click does nothing. The range is reset on every way out, so
    // it holds something only while the click lasts.
    range = SelectionRange{};
    range.anchor = GridCell{row, column};
    range.state = kNothingSelectable;
    MakeSelectionRange(range);
    if (range.state == kNothingSelectable) {
        range = SelectionRange{};
        return;
    }
    // A double click goes straight to DoubleClickCell without tracking.
    if (event.doubleClick) {
        range = SelectionRange{};
        DoubleClickCell(row, column);
        return;
    }
    range.active = true;
    GridCell last{row, column};
    bool inside = true;
    while (event.WaitMouseStillDown()) {
        const Point local = TrackedPointToLocal(*bodyView, event.point);
        // While the pointer is outside the range's rect the range is not extended. Releasing it
        // there leaves inside false, so nothing is done.
        inside = IsPointInRect(local, GetRangeRect(range));
        if (!inside)
            continue;
        const int32_t r = RowAtPoint(local);
        const int32_t c = r >= 0 ? ColumnAtPoint(local, r) : -1;
        if (r >= 0 && c >= 0 && !(GridCell{r, c} == last)) {
            last = GridCell{r, c};
            ExtendSelectionRange(range, r, c);
        }
    }
    range = SelectionRange{};
    // Releasing the button inside the range acts as a double click on the last cell the pointer
    // was over.
    if (inside)
        DoubleClickCell(last.row, last.column);
}

}  // namespace vek
