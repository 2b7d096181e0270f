// TableWindow: drags over the grid and drops on it.
#include "docwindows/table/TableWindow.h"

#include "docwindows/table/GridBodyView.h"
#include "gui/TransferData.h"

namespace vek {

void TableWindow::GridDragFeedback(int32_t code, DragReference*)
{
    // A frame left behind by a drag that went elsewhere would mark a cell no drop reaches.
    if (code == kDragLeft || code == kDragDropped)
        DrawDropFrame(GridCell{});
}

void TableWindow::DrawDropFrame(GridCell target)
{
    if (target.row < 0 || target.column < 0)
        target = GridCell{};
    if (target == dropTargetCell)
        return;
    if (bodyView != nullptr) {
        // Invalidated where the cells are now: the frame is drawn with the grid, after any scroll.
        for (const GridCell& cell : {dropTargetCell, target}) {
            if (cell.row < 0)
                continue;
            const Rect rect = GetCellRect(cell.row, cell.column);
            if (!rect.IsEmpty())
                bodyView->InvalidateRect(rect, 0);
        }
    }
    dropTargetCell = target;
}

int32_t TableWindow::GridAcceptDrop(TransferData&) { return 0; }

}  // namespace vek
