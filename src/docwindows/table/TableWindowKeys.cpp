// TableWindow: the keys that move the grid's rows and open or close the panel.
#include "docwindows/table/TableWindow.h"

#include "platform/events/InputEvent.h"

namespace vek {

namespace {

enum TableWindowKey : int32_t { kTableKeyEnter = 3, kTableKeyReturn = 13 };

}  // namespace

int32_t TableWindow::KeyDown(InputEvent& event, Pane* pane)
{
    // Return with a modifier is the panel's, before a default button takes a plain one.
    if ((event.key == kTableKeyReturn || event.key == kTableKeyEnter) && RowKeyModifiers(event) != 0) {
        TogglePanel();
        return 1;
    }
    return DocumentWindow::KeyDown(event, pane);
}

void TableWindow::MoveToAdjacentRow(int32_t step, uint32_t modifiers)
{
    if (verticalBar == nullptr || modifiers != 0) {
        DocumentWindow::MoveToAdjacentRow(step, modifiers);
        return;
    }
    const int32_t first = GetVerticalScroll();
    switch (step) {
    case -9: SetVerticalScroll(0); break;
    case -1: SetVerticalScroll(first - 1); break;
    case 1: SetVerticalScroll(first + 1); break;
    case 9: SetVerticalScroll(rowCount); break;
    default: DocumentWindow::MoveToAdjacentRow(step, modifiers); break;
    }
}

}  // namespace vek
