// ValueModePopup: the popup of a row's or column's value mode (texts 5307 + mode).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gui/lists/PopupButton.h"

namespace vek {

// The items are the text numbers the window lists (a kind offers only some modes, in its own order);
// a list given with a trailing -1 ends there. A mode the list does not hold selects the first item.
class ValueModePopup final : public PopupButton {
public:
    ValueModePopup(Pane& enclosure, const OriginSize& frame, int32_t id, std::span<const int32_t> textIds, int32_t mode);
    ~ValueModePopup() override;

    CommandTarget* PopupNotify(PopupItemRecord& record) override;

    // The mode of the current item; -1 for an empty list.
    int32_t CurrentMode() const;
    // Selects the mode's item (the first item when absent) without telling the owner.
    void SetMode(int32_t mode);
    int32_t ItemOfMode(int32_t mode) const;

private:
    std::vector<int32_t> textIds;
};

}  // namespace vek
