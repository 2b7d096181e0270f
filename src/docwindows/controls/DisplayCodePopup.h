// DisplayCodePopup: the popup of a column's display code (what of a component a column shows).
#pragma once

#include <cstdint>

#include "gui/lists/PopupButton.h"

namespace vek {

// Nine items: the window's default (code -1), a divider, the codes 0-6 of "CHTNMPR"
// (DisplayCodeToItemIndex, DisplayCodeItemText).
class DisplayCodePopup final : public PopupButton {
public:
    static constexpr int32_t kItemCount = 9;

    DisplayCodePopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t code);
    ~DisplayCodePopup() override;

    CommandTarget* PopupNotify(PopupItemRecord& record) override;

    // -1 for the default.
    int32_t Value() const;
    // Selects the code's item without telling the owner; a code outside -1..6 selects the default.
    void SetValue(int32_t code);
};

}  // namespace vek
