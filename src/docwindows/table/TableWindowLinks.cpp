// TableWindow: links in cells, highlighted under the pointer and followed when clicked.
#include "docwindows/table/TableWindow.h"

#include "docwindows/table/GridBodyView.h"
#include "gui/lists/ListSupport.h"
#include "platform/events/InputEvent.h"

namespace vek {

// Returns true only when the column exists, its linkFormat is 1 or 2, the row lies in 0 to
// rowCount - 1 and a link registry is present; any other case gives false without formatting
// anything.
bool TableWindow::CellShowsLinks(int32_t row, int32_t column)
{
    ColumnHeader* header = FindColumn(column);
    if (header == nullptr || (header->linkFormat != 1 && header->linkFormat != 2) || row < 0 || row >= rowCount ||
        GetLinkRegistry() == nullptr)
        return false;
    // The row is formatted first so that the column's cell holds the text the registry looks for
    // links in.
    FormatRowCells(row);
    return GetLinkRegistry()->HasLinks(header->cell.text.c_str());
}

// Redraws the previously highlighted cell, if it had a row and a non-empty rect, before both the
// cell and the highlight are reset.
void TableWindow::ForgetLinkHighlight()
{
    if (linkCell.row >= 0 && bodyView != nullptr) {
        const Rect old = GetCellRect(linkCell.row, linkCell.column);
        if (!old.IsEmpty())
            bodyView->InvalidateRect(old, 0);
    }
    linkCell = GridCell{};
    linkHighlight = LinkHighlight{};
}

int32_t TableWindow::GridAdjustCursor(InputEvent& event) { return UpdateLinkHover(event, kHoverMoved); }

// A pointer that leaves, or that rests outside a cell, on the edit cell or on a cell without
// links, drops any highlight and gives 0; otherwise it gives 1 only when FindLinkAt finds a link
// under the point.
int32_t TableWindow::UpdateLinkHover(const InputEvent& event, int32_t code)
{
    if (code == kHoverLeft || bodyView == nullptr) {
        if (linkCell.row >= 0)
            ForgetLinkHighlight();
        return 0;
    }
    const int32_t row = RowAtPoint(event.point);
    const int32_t column = row >= 0 ? ColumnAtPoint(event.point, row) : -1;
    if (column < 0 || IsEditCell(row, column) || !CellShowsLinks(row, column)) {
        if (linkCell.row >= 0)
            ForgetLinkHighlight();
        return 0;
    }
    // On moving to another cell, the old one is repainted before the new one is recorded, so that
    // two highlights never show at once.
    if (!(linkCell == GridCell{row, column})) {
        ForgetLinkHighlight();
        linkCell = GridCell{row, column};
    }
    // CellShowsLinks formatted the row: the column's cell holds its text.
    const std::string text = FindColumn(column)->cell.text;
    return FindLinkAt(*bodyView, GetCellRect(row, column), text.c_str(), event, linkHighlight) ? 1 : 0;
}

// The edit cell and cells without links give 0 and leave the click to other handling; otherwise
// the result is whatever TrackLinkClick returns.
int32_t TableWindow::ClickCellLink(InputEvent& event, int32_t row, int32_t column)
{
    if (IsEditCell(row, column) || !CellShowsLinks(row, column))
        return 0;
    // The text that is followed is the one the window gives for the cell.
    std::string text;
    GetCellText(text, row, column);
    if (linkCell.row >= 0 && !(linkCell == GridCell{row, column}))
        ForgetLinkHighlight();
    linkCell = GridCell{row, column};
    const Rect cell = GetCellRect(row, column);
    const int32_t taken = TrackLinkClick(*bodyView, cell, text.c_str(), event, linkHighlight, nullptr);
    // The cell is repainted after tracking whatever the result, so that what tracking drew there
    // is replaced.
    if (!cell.IsEmpty())
        bodyView->InvalidateRect(cell, 0);
    return taken;
}

}  // namespace vek
