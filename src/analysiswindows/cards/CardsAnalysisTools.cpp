// CardsAnalysisWindow: the click tool and the cursor over the rows.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include "drawing/DrawingState.h"
#include "platform/events/InputEvent.h"

namespace vek {

int32_t CardsAnalysisWindow::GetClickTool(const InputEvent& event)
{
    // A window without a strip has no tool chosen: it clicks with the select tool, since any other
    // opened the card on a single click's release.
    const int32_t tool = ToolStrip() != nullptr ? TableWindow::GetClickTool(event) : kSelectCellsTool;
    // Shift extends a selection and the control key asks for the context menu; the other modifiers
    // open the clicked card without leaving the select tool.
    if (tool == kSelectCellsTool && (event.command != 0 || event.option != 0))
        return kDrillTool;
    return tool;
}

int32_t CardsAnalysisWindow::GridAdjustCursor(InputEvent& event)
{
    if (GetClickTool(event) == kDrillTool && RowAtPoint(event.point) >= 0) {
        SetCursorById(kDrillCursor);
        return 1;
    }
    return TableWindow::GridAdjustCursor(event);
}

}  // namespace vek
