// ControlCallbacks: the lookup of a control's callback.
#include "gui/ControlCallbacks.h"

#include <algorithm>

#include "gui/lists/PopupItemRecord.h"
#include "gui/lists/RowRequest.h"

namespace vek {

// Bindings are appended, never replaced: when a popup is bound twice, Popup answers with the
// earlier binding.
PopupButton* ControlCallbacks::OnDescribe(PopupButton* popup, ItemText text)
{
    describers.emplace_back(popup, std::move(text));
    return popup;
}

GridView* ControlCallbacks::OnRows(GridView* list, RowHandler handler)
{
    lists.emplace_back(list, std::move(handler));
    return list;
}

// Runs only the first binding whose control pointer matches, so later duplicates never run; false
// when none matches.
bool ControlCallbacks::Run(const std::vector<Binding>& bindings, const void* control)
{
    const auto it = std::find_if(bindings.begin(), bindings.end(), [control](const Binding& b) { return b.control == control; });
    if (it == bindings.end())
        return false;
    it->action();
    return true;
}

bool ControlCallbacks::Changed(const Control& control) const { return Run(changes, &control); }

bool ControlCallbacks::Command(const Control& control) const { return Run(commands, &control); }

bool ControlCallbacks::Popup(PopupItemRecord& record) const
{
    // Any kind other than Chosen is answered as a describe request by the first describer bound to
    // the popup.
    if (record.kind == PopupItemKind::Chosen)
        return Run(choices, record.popup);
    for (const auto& [popup, text] : describers) {
        if (popup == record.popup) {
            // A null text leaves record.text as it was, yet the request still counts as taken.
            if (const char* itemText = text(record.index))
                record.text = itemText;
            return true;
        }
    }
    return false;
}

bool ControlCallbacks::Rows(RowRequest& record) const
{
    // The first handler bound to the view gets every request about its rows.
    for (const auto& [list, handler] : lists) {
        if (list == record.view) {
            handler(record);
            return true;
        }
    }
    return false;
}

}  // namespace vek
