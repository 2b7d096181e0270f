// ControlCallbacks: what a window's controls mean, bound where each control is made.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vek {

class Control;
class GridView;
class PopupButton;
struct PopupItemRecord;
struct RowRequest;

// A window keeps one and asks it first from its ControlChanged, ControlCommand, PopupNotify and
// RowCount: each callback converts what its control holds into what it sets, so that the window does
// not compare pointers or ids. Each Bind returns the control, so that a control is bound as it is made:
//   controls.shown = callbacks.OnChange(new CheckBox(...), [this] { ... });
// The controls are the window's children and outlive nothing they are bound to.
class ControlCallbacks {
public:
    using Action = std::function<void()>;
    // The text of a popup's item (Describe), or null for none.
    using ItemText = std::function<const char*(int32_t index)>;
    using RowHandler = std::function<void(RowRequest&)>;

    // A check box or field changed (ControlChanged).
    template <class C>
    C* OnChange(C* control, Action action)
    {
        changes.push_back({control, std::move(action)});
        return control;
    }
    // A button was pressed (ControlCommand).
    template <class C>
    C* OnCommand(C* control, Action action)
    {
        commands.push_back({control, std::move(action)});
        return control;
    }
    // An item of the popup was chosen (PopupNotify, kind Chosen); the action reads the popup's value.
    template <class C>
    C* OnChoose(C* popup, Action action)
    {
        choices.push_back({popup, std::move(action)});
        return popup;
    }
    // The popup's item texts come from its owner (PopupNotify, kind Describe).
    PopupButton* OnDescribe(PopupButton* popup, ItemText text);
    // Every request of the list about its rows (RowCount).
    GridView* OnRows(GridView* list, RowHandler handler);

    // Each answers whether a callback took the event.
    bool Changed(const Control& control) const;
    bool Command(const Control& control) const;
    bool Popup(PopupItemRecord& record) const;
    bool Rows(RowRequest& record) const;

private:
    struct Binding {
        const void* control;
        Action action;
    };
    static bool Run(const std::vector<Binding>& bindings, const void* control);

    std::vector<Binding> changes;
    std::vector<Binding> commands;
    std::vector<Binding> choices;
    std::vector<std::pair<const PopupButton*, ItemText>> describers;
    std::vector<std::pair<const GridView*, RowHandler>> lists;
};

}  // namespace vek
