// DisplayCodePopup: items through the model's display-code mapping.
#include "docwindows/controls/DisplayCodePopup.h"

#include "foundation/messages/TextIds.h"
#include "gui/lists/PopupItemRecord.h"
#include "model/dimensions/Dimension.h"

namespace vek {

namespace {

int32_t DisplayCodeItem(int32_t code)
{
    // Any code that the mapping places outside the nine items falls back to item 0, the default.
    const int32_t item = DisplayCodeToItemIndex(code);
    return item >= 0 && item < DisplayCodePopup::kItemCount ? item : 0;
}

}  // namespace

DisplayCodePopup::DisplayCodePopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t code)
    : PopupButton(enclosure, frame, id, kItemCount, DisplayCodeItem(code), false)
{
    SetTitle(text::kColumnDisplayCaption);
    FinishConstruction();
}

DisplayCodePopup::~DisplayCodePopup() { PrepareDestruction(); }

int32_t DisplayCodePopup::Value() const
{
    // The current item is mapped back to its code through the model; item 0 reads as -1.
    return DisplayItemIndexToCode(CurrentItem());
}

void DisplayCodePopup::SetValue(int32_t code)
{
    SelectItem(DisplayCodeItem(code), 0);
}

CommandTarget* DisplayCodePopup::PopupNotify(PopupItemRecord& record)
{
    if (record.kind != PopupItemKind::Describe)
        return PopupButton::PopupNotify(record);
    // The item texts come from the model by item index, dividers included; only Describe is
    // answered here.
    record.text = DisplayCodeItemText(record.index);
    return this;
}

}  // namespace vek
