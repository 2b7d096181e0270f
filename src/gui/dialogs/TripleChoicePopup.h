// TripleChoicePopup: the colour-mode popup of the analysis windows' panels.
#pragma once

#include <cstdint>

#include "gui/lists/PopupButton.h"

namespace vek {

// Three items, the colour modes of ValueColour: 0 every number black, 1 negatives red, 2 also
// positives green. The value is the item.
class TripleChoicePopup final : public PopupButton {
public:
    static constexpr int32_t kChoiceCount = 3;

    // A value outside 0-2 starts on item 0.
    TripleChoicePopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t value);
    ~TripleChoicePopup() override;

    CommandTarget* PopupNotify(PopupItemRecord& record) override;

    int32_t Value() const { return CurrentItem(); }
    // The text number of an item; 0 outside the list.
    static int32_t ItemTextId(int32_t item);
};

}  // namespace vek
