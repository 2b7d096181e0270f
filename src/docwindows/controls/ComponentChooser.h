// ComponentChooser: a popup button that holds one component of a dimension, picked from the cascade.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gui/lists/PopupButton.h"

namespace vek {

class Base;

// Shows the code of the component chosen (nothing when none) and opens the cascading component
// popup of its dimension in place of a list: on a click, on Return, space or Enter while it has the
// focus, and on the arrow keys down and right. The cascade opens down to the component chosen. A
// component picked there becomes the choice, and Delete or Backspace chooses none; either change is
// told to the owner (ControlChanged). The code is never typed, so the choice always names a component
// that existed when it was made.
class ComponentChooser final : public PopupButton {
public:
    ComponentChooser(Pane& enclosure, const OriginSize& frame, int32_t id, Base& base, int32_t dimension,
                     std::string_view code);
    ~ComponentChooser() override;

    int32_t Click(InputEvent& event, Pane* pane) override;
    int32_t KeyDown(InputEvent& event, Pane* pane) override;
    // The one item's text: the code.
    CommandTarget* PopupNotify(PopupItemRecord& record) override;

    // Runs the cascade for the event (its point in the chooser's coordinates); true when another
    // component was picked.
    bool Choose(const InputEvent& event);
    // Chooses none; true when there was one.
    bool Clear();
    const std::string& Code() const { return code; }
    int32_t Dimension() const { return dimension; }

private:
    void Take(std::string newCode);

    Base& base;
    int32_t dimension;
    std::string code;
};

}  // namespace vek
