// CodedChoicePopup: items, dividers and values.
#include "gui/dialogs/CodedChoicePopup.h"

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "gui/lists/PopupItemRecord.h"

namespace vek {

namespace {

// Marks the two divider slots; ValueOfItem and PopupNotify test for it before treating a slot as a
// style.
constexpr int32_t kCodedChoiceDivider = -1;
// The text number less 1300 of each item.
constexpr int32_t kCodedChoiceItems[CodedChoicePopup::kItemCount] = {0, 1, 2, kCodedChoiceDivider, 3, 4, 5,
                                                                      kCodedChoiceDivider, 6, 7};

}  // namespace

// The starting item comes from ItemOfValue before the base is built, so a stored style 3 opens on
// item 4, just past the first divider.
CodedChoicePopup::CodedChoicePopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t value)
    : PopupButton(enclosure, frame, id, kItemCount, ItemOfValue(value), false)
{
    SetTitle(text::kDateColumn);
    FinishConstruction();
}

CodedChoicePopup::~CodedChoicePopup() { PrepareDestruction(); }

// Item 4 gives style 3; item 3 or item 7, both dividers, give 0, the same as item 0.
int32_t CodedChoicePopup::ValueOfItem(int32_t item)
{
    if (item < 0 || item >= kItemCount || kCodedChoiceItems[item] == kCodedChoiceDivider)
        return 0;
    return kCodedChoiceItems[item];
}

// Linear scan of the ten slots; style 6 is found at item 8.
int32_t CodedChoicePopup::ItemOfValue(int32_t value)
{
    for (int32_t item = 0; item < kItemCount; ++item)
        if (kCodedChoiceItems[item] == value)
            return item;
    return 0;
}

CommandTarget* CodedChoicePopup::PopupNotify(PopupItemRecord& record)
{
    if (record.kind != PopupItemKind::Describe)
        return PopupButton::PopupNotify(record);
    // A divider or an index out of range gets no text; any other item loads the text numbered
    // kDateStyleS plus its style.
    const bool divider = record.index < 0 || record.index >= kItemCount || kCodedChoiceItems[record.index] == kCodedChoiceDivider;
    record.text = divider ? nullptr : LoadText(text::kDateStyleS + kCodedChoiceItems[record.index]);
    return this;
}

}  // namespace vek
