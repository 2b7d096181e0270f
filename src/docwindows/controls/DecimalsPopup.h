// DecimalsPopup: the popup of a decimals code ("0123456FTM": 0-6 decimals, 7 full, 8 thousands,
// 9 millions), optionally bound to a value field of a base.
#pragma once

#include <cstdint>
#include <span>

#include "gui/lists/PopupButton.h"

namespace vek {

class Base;

// Kind 1 offers millions and thousands first (9, 8, a divider, 0-6, a divider, 7); any other kind
// 0-6, a divider, 7. Code 7 (full) is offered only where it is in use: once bound (SetColumn), the
// trailing divider and item 7 are dropped unless the current value, the bound field or, for all
// fields, some field of the base has code 7. A popup never bound keeps every item.
class DecimalsPopup final : public PopupButton {
public:
    static constexpr int32_t kFullPrecision = 7;
    static constexpr int32_t kThousands = 8;
    static constexpr int32_t kMillions = 9;

    DecimalsPopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t value, int32_t kind);
    ~DecimalsPopup() override;

    // Change 30 naming the bound base re-checks code 7.
    void BaseChanged(const ChangeNotification& notification) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;

    // Binds the popup to a value field of the base (negative: all value fields), or unbinds it.
    void SetColumn(Base* base, int32_t field);
    bool InvolvesType7() const;
    // The code of the current item; SetValue selects a code's item (item 0 when it is not offered)
    // without telling the owner.
    int32_t Value() const { return ValueOfItem(CurrentItem()); }
    void SetValue(int32_t code);

    // The code of an item, -1 for a divider or outside the list.
    int32_t ValueOfItem(int32_t item) const;
    int32_t ItemOfValue(int32_t code) const;
    // " 0 " to " 6 ", or the text of 7, 8 or 9; empty for anything else.
    static const char* ItemText(int32_t code, char* buffer, int32_t capacity);

private:
    std::span<const int32_t> Table() const;
    void UpdateItemCount();

    int32_t kind = 0;
    Base* base = nullptr;
    int32_t field = -1;
    bool involvesType7 = true;
};

}  // namespace vek
