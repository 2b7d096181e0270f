// ColumnPopup: the popup of a base's value fields, by their captions.
#pragma once

#include <cstdint>

#include "gui/lists/PopupButton.h"

namespace vek {

class Base;

// One item per value field of the base; the value is the field's index. Changes 32 (the count) and
// 37 (a field's name, of this base) rebuild the list.
class ColumnPopup final : public PopupButton {
public:
    ColumnPopup(Pane& enclosure, const OriginSize& frame, int32_t id, Base& base, int32_t field);
    ~ColumnPopup() override;

    void BaseChanged(const ChangeNotification& notification) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;

    int32_t Field() const { return CurrentItem(); }

private:
    Base& base;
};

}  // namespace vek
