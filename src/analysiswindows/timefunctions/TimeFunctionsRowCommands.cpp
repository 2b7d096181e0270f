// TimeFunctionsWindow's row commands from the Edit menu and the keyboard: cut, copy, paste, clear and
// duplicate act on the rows while neither a text field nor the grid takes them.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "drawing/ClipboardText.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "gui/Application.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/editing/TextField.h"
#include "docwindows/table/GridBodyView.h"
#include "gui/lists/OutlineView.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// The row commands (RowCommand) of the Edit menu's items.
struct EditRowCommand {
    int32_t menuCommand;
    int32_t rowCommand;
};
constexpr EditRowCommand kEditRowCommands[] = {
    {kCommandCut, 214}, {kCommandCopy, 215}, {kCommandPaste, 216}, {kCommandClear, 217}, {kCommandDuplicate, 218},
};

constexpr int32_t kRowKeyBackspace = 8;

int32_t RowCommandOfMenu(int32_t menuCommand)
{
    for (const EditRowCommand& entry : kEditRowCommands) {
        if (entry.menuCommand == menuCommand)
            return entry.rowCommand;
    }
    return 0;
}

}  // namespace

bool TimeFunctionsWindow::RowCommandEnabled(int32_t command) const
{
    // A text field being edited and the grid keep the Edit menu for their own text and cells.
    const Control* focused = FocusedControl();
    if (focused != nullptr && (dynamic_cast<const TextField*>(focused) != nullptr ||
                               focused == static_cast<const Control*>(BodyView())))
        return false;
    const int32_t page = PanelPage();
    const bool onRow = page == kSelectionRowPage || page == kFormulaRowPage;
    switch (command) {
    case 215: return onRow || page == kRowsPage;
    case 216: return (onRow || page == kRowsPage) && ClipboardHasText();
    case 214:
    case 217:
    case 218: return onRow;
    default: return false;
    }
}

void TimeFunctionsWindow::UpdateMenus()
{
    AnalysisWindow::UpdateMenus();
    bool any = false;
    for (const EditRowCommand& entry : kEditRowCommands) {
        if (!RowCommandEnabled(entry.rowCommand))
            continue;
        any = true;
        EnableMenuItem(FindMenuItemByCommand(entry.menuCommand));
    }
    if (!any)
        return;
    // Copy names what it takes: the row of the page's kind, or all rows.
    const int32_t page = PanelPage();
    const int32_t noun = page == kSelectionRowPage ? text::kSelectionItem
                         : page == kFormulaRowPage ? text::kFormulaLabel
                                                   : text::kAllRowsItem;
    SetMenuItemNoun(FindMenuItemByCommand(kCommandCopy), noun);
}

int32_t TimeFunctionsWindow::DoCommand(MenuItem& item)
{
    const int32_t command = RowCommandOfMenu(item.Command());
    if (command != 0 && RowCommandEnabled(command))
        return RowCommand(command) ? 1 : 0;
    return AnalysisWindow::DoCommand(item);
}

int32_t TimeFunctionsWindow::KeyDown(InputEvent& event, Pane* pane)
{
    const int32_t page = PanelPage();
    const bool onRow = page == kSelectionRowPage || page == kFormulaRowPage;
    const bool inOutline = pane == nullptr || pane == Outline();
    const bool modified = event.command != 0 || event.option != 0 || event.control != 0;
    if (onRow && inOutline && (event.key == kKeyClear || (event.key == kRowKeyBackspace && modified))) {
        (void)DeleteRow(currentRow);
        return 1;
    }
    return AnalysisWindow::KeyDown(event, pane);
}

}  // namespace vek
