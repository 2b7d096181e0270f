// TableWindow: the selected cells dragged out of the window after a click held still.
#include "docwindows/table/TableWindow.h"

#include <cstdlib>

#include "docwindows/table/GridBodyView.h"
#include "drawing/Region.h"
#include "foundation/streams/TextWriter.h"
#include "gui/DragSource.h"
#include "gui/TransferData.h"
#include "gui/lists/ListSupport.h"
#include "platform/events/InputEvent.h"

namespace vek {

// Returns 1 when a drag of the selected cells took place and 0 otherwise, so the caller handles
// the click as usual; only a plain left click on a cell in cell mode with the select tool, outside
// links, can start one.
int32_t TableWindow::GridFirstClick(InputEvent& event)
{
    if (keyMode != GridKeyMode::Cells || bodyView == nullptr || event.doubleClick || event.shift || event.control ||
        event.rightButton || event.command)
        return 0;
    const int32_t row = RowAtPoint(event.point);
    const int32_t column = row >= 0 ? ColumnAtPoint(event.point, row) : -1;
    // A link in the cell takes the click as a link (GridClick).
    if (column < 0 || GetClickTool(event) != kSelectCellsTool || CellShowsLinks(row, column))
        return 0;
    return StartCellDrag(event, row, column) ? 1 : 0;
}

bool TableWindow::StartCellDrag(InputEvent& event, int32_t row, int32_t column)
{
    if (!IsInSelectionRange(row, column))
        SelectCell(row, column, SelectionExtend::No);
    const int64_t start = event.time;
    // A press soon after the last drag's start waits only the shorter hold; a negative
    // lastCellDragMs means no drag yet, so the full hold applies.
    const int64_t hold =
        lastCellDragMs >= 0 && start - lastCellDragMs < kQuickCellDragWindowMs ? kQuickCellDragHoldMs : kCellDragHoldMs;
    const Point origin = event.point;
    InputEvent tracked = event;
    while (tracked.WaitMouseStillDown()) {
        const Point at = TrackedPointToLocal(*bodyView, tracked.point);
        // Moving kCellDragSlop pixels or more in summed horizontal and vertical distance before
        // the drag starts gives the press back to the caller.
        if (std::abs(at.h - origin.h) + std::abs(at.v - origin.v) >= kCellDragSlop)
            return false;
        if (tracked.time - start < hold)
            continue;
        if (!IsInSelectionRange(row, column))
            SelectCell(row, column, SelectionExtend::No);
        // The package carries the cells twice: the formatted texts as plain text, and the cell
        // writer's form as link text.
        TransferData package;
        TextWriter formatted;
        WriteCellRange(formatted, CellTextSource::Formatted);
        package.AddBytes(kTransferText, formatted.BufferedBytes().data(), int32_t(formatted.BufferedBytes().size()));
        TextWriter written;
        WriteCellRange(written, CellTextSource::CellWriter);
        package.AddBytes(kTransferLinkText, written.BufferedBytes().data(), int32_t(written.BufferedBytes().size()));
        const Rect outline = SelectionBounds(anchor, cursor);
        // The outline in window coordinates, where the drag starts from.
        Rect inWindow = outline;
        const Point offset = bodyView->WindowOffset();
        ShiftRect(inWindow, offset.h, offset.v);
        // The outline is invalidated before and after the drag so that it is redrawn at both
        // points.
        bodyView->InvalidateRect(outline, 0);
        Update();
        StartDrag(*this, Region(inWindow), package);
        bodyView->InvalidateRect(outline, 0);
        // The press time, not the drag's end, starts the window for the next quick drag.
        lastCellDragMs = start;
        return true;
    }
    // Releasing the button before the hold ends starts no drag.
    return false;
}

}  // namespace vek
