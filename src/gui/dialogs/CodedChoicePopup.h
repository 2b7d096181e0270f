// CodedChoicePopup: the date-style popup, its styles grouped by the order of year, month and day.
#pragma once

#include <cstdint>

#include "gui/lists/PopupButton.h"

namespace vek {

// Ten items: the styles 0-2 (year first), a divider, 3-5 (day first), a divider, 6-7 (month first).
// An item's value is its text number less 1300, which is the date style of PackedDate.
class CodedChoicePopup final : public PopupButton {
public:
    static constexpr int32_t kItemCount = 10;

    // A value outside 0-7 starts on item 0.
    CodedChoicePopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t value);
    ~CodedChoicePopup() override;

    CommandTarget* PopupNotify(PopupItemRecord& record) override;

    int32_t Value() const { return ValueOfItem(CurrentItem()); }
    // 0 for a divider and outside the list.
    static int32_t ValueOfItem(int32_t item);
    // Item 0 for a value outside 0-7.
    static int32_t ItemOfValue(int32_t value);
};

}  // namespace vek
