// TableWindow: the grid's context menu (the clipboard commands that apply to the clicked place and the
// window's own) and selecting every cell.
#include "docwindows/table/TableWindow.h"

#include "docwindows/DefinitionBlocks.h"
#include "docwindows/table/GridBodyView.h"
#include "gui/MenuRequest.h"
#include "gui/controls/PopupMenu.h"

namespace vek {

bool TableWindow::OpenGridContextMenu(InputEvent& event, GridCell at)
{
    if (bodyView == nullptr)
        return false;
    contextCell = at;
    // A place without commands shows no menu, and the click goes on as a plain one would.
    MenuRequest probe;
    probe.pane = bodyView;
    probe.messageKind = kGridMenuKind;
    CollectGridContextCommands(probe, at);
    if (probe.commands[0] == 0) {
        contextCell = GridCell{};
        return false;
    }
    // The cells the commands act on are shown selected under the menu.
    Update();
    (void)TrackPaneDrag(*bodyView, kGridMenuKind, event, -1);
    contextCell = GridCell{};
    return true;
}

void TableWindow::HandleMessage(MenuRequest& record)
{
    if (record.messageKind != kGridMenuKind) {
        DocumentWindow::HandleMessage(record);
        return;
    }
    switch (record.phase) {
    case 0: CollectGridContextCommands(record, contextCell); break;
    case 3: (void)ContextCommand(record.index, contextCell); break;
    // Every listed command is enabled (the clipboard commands are listed only when they are), and the
    // menu draws them by their texts.
    default: break;
    }
}

void TableWindow::CollectGridContextCommands(MenuRequest& record, GridCell at)
{
    AddPasteMenuCommands(record, nullptr, *this);
    AddContextCommands(record, at);
}

void TableWindow::AddContextCommands(MenuRequest&, GridCell) {}

bool TableWindow::ContextCommand(int32_t command, GridCell) { return HandleListContextCommand(command); }

bool TableWindow::HandleListContextCommand(int32_t command) { return DoClipboardCommand(command, *this); }

bool TableWindow::SelectAllCells()
{
    if (keyMode != GridKeyMode::Cells)
        return false;
    // The first and the last rows that hold a selectable cell; commonly the first and the last row.
    GridCell first;
    for (int32_t row = 0; row < rowCount && first.row < 0; ++row) {
        const int32_t column = FirstSelectableColumn(row);
        if (column >= 0)
            first = GridCell{row, column};
    }
    if (first.row < 0)
        return false;
    GridCell last;
    for (int32_t row = rowCount - 1; row >= first.row && last.row < 0; --row) {
        for (int32_t column = columnCount - 1; column >= 0; --column) {
            if (IsCellSelectable(row, column)) {
                last = GridCell{row, column};
                break;
            }
        }
    }
    SelectCell(first.row, first.column, SelectionExtend::No);
    SelectCell(last.row, last.column, SelectionExtend::Yes);
    return true;
}

}  // namespace vek
