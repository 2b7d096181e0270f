// DecimalsPopup: the tables of items, binding and the offer of code 7.
#include "docwindows/controls/DecimalsPopup.h"

#include <cstdio>
#include <iterator>

#include "docwindows/ChangeNotification.h"
#include "docwindows/DocumentWindow.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "gui/lists/PopupItemRecord.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"

namespace vek {

namespace {

constexpr int32_t kDecimalsDivider = -1;
// Item order of kind 1; -1 marks a divider. Both tables end in a divider and 7, so dropping the
// last two items removes exactly those.
constexpr int32_t kDecimalsTableKind1[] = {9, 8, kDecimalsDivider, 0, 1, 2, 3, 4, 5, 6, kDecimalsDivider, 7};
constexpr int32_t kDecimalsTableOther[] = {0, 1, 2, 3, 4, 5, 6, kDecimalsDivider, 7};
// The trailing divider and item 7, dropped while code 7 is not in use.
constexpr int32_t kDecimalsType7Items = 2;

}  // namespace

DecimalsPopup::DecimalsPopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t value, int32_t kindNumber)
    : PopupButton(enclosure, frame, id, kindNumber == 1 ? int32_t(std::size(kDecimalsTableKind1)) : int32_t(std::size(kDecimalsTableOther)), 0,
                  false),
      kind(kindNumber)
{
    // The item is mapped from the code through the table: for kind 1 a value of 0 selects item 3,
    // and in the other table item 0.
    SelectItem(ItemOfValue(value), 0);
    if (kind == 1)
        SetTitle(text::kDecimalsColumn);
    FinishConstruction();
}

DecimalsPopup::~DecimalsPopup() { PrepareDestruction(); }

std::span<const int32_t> DecimalsPopup::Table() const
{
    if (kind == 1)
        return kDecimalsTableKind1;
    return kDecimalsTableOther;
}

int32_t DecimalsPopup::ValueOfItem(int32_t item) const
{
    const std::span<const int32_t> table = Table();
    // Items past ItemCount are the dropped divider and 7, so they read as -1 like a divider.
    if (item < 0 || item >= int32_t(table.size()) || item >= ItemCount())
        return -1;
    return table[size_t(item)];
}

int32_t DecimalsPopup::ItemOfValue(int32_t code) const
{
    const std::span<const int32_t> table = Table();
    // The table is searched whole, ignoring the current count. A code not in the table, or a
    // negative one, maps to item 0. For instance, 8 in the non-kind-1 table gives item 0, which is
    // code 0.
    for (size_t item = 0; item < table.size(); ++item)
        if (code >= 0 && table[item] == code)
            return int32_t(item);
    return 0;
}

void DecimalsPopup::SetValue(int32_t code)
{
    const int32_t item = ItemOfValue(code);
    // The count is widened before SelectItem, so item 7 exists when it is selected; the item index
    // itself came from the full table.
    if (code == kFullPrecision && !involvesType7) {
        involvesType7 = true;
        UpdateItemCount();
    }
    SelectItem(item, 0);
}

bool DecimalsPopup::InvolvesType7() const
{
    // A current value of 7 keeps 7 offered whatever the base holds.
    if (Value() == kFullPrecision)
        return true;
    if (base == nullptr)
        return false;
    // A bound field outside the base's value count counts as not using 7.
    if (field >= 0)
        return field < base->ValueCount() && base->ValueFormat(field) == kFullPrecision;
    for (int32_t i = 0; i < base->ValueCount(); ++i)
        if (base->ValueFormat(i) == kFullPrecision)
            return true;
    return false;
}

void DecimalsPopup::SetColumn(Base* boundBase, int32_t boundField)
{
    base = boundBase;
    field = boundField < 0 ? -1 : boundField;
    // An unbound popup counts as using 7, so unbinding restores every item. The count is only
    // reset when the answer changes.
    const bool involved = base == nullptr || InvolvesType7();
    if (involved != involvesType7) {
        involvesType7 = involved;
        UpdateItemCount();
    }
}

void DecimalsPopup::UpdateItemCount()
{
    const int32_t full = int32_t(Table().size());
    // For example, kind 1 shows 12 items, or 10 without 7; the other kind shows 9, or 7.
    SetItemCount(involvesType7 ? full : full - kDecimalsType7Items);
}

void DecimalsPopup::BaseChanged(const ChangeNotification& notification)
{
    PopupButton::BaseChanged(notification);
    // Only value format changes of the bound base re-run the check, through SetColumn with the
    // same binding.
    if (base != nullptr && notification.record.base == base && notification.record.code == kChangeValueFormat)
        SetColumn(base, field);
}

const char* DecimalsPopup::ItemText(int32_t code, char* buffer, int32_t capacity)
{
    switch (code) {
    case kFullPrecision: return LoadText(text::kDecimalsFull);
    case kThousands: return LoadText(text::kDecimalsThousands);
    case kMillions: return LoadText(text::kDecimalsMillions);
    default: break;
    }
    // The check of 4 makes room for blank, digit, blank and the terminator; code 3 gives " 3 ".
    // Codes outside 0 to 9 give an empty text.
    if (code < 0 || code > 6 || capacity < 4)
        return "";
    std::snprintf(buffer, size_t(capacity), " %d ", int(code));
    return buffer;
}

CommandTarget* DecimalsPopup::PopupNotify(PopupItemRecord& record)
{
    if (record.kind != PopupItemKind::Describe)
        return PopupButton::PopupNotify(record);
    const int32_t code = ValueOfItem(record.index);
    // A divider, code -1, gets a null text rather than an empty one.
    record.text = code < 0 ? nullptr : ItemText(code, record.textBuffer, int32_t(sizeof record.textBuffer));
    return this;
}

}  // namespace vek
