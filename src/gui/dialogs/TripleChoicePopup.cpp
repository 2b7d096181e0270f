// TripleChoicePopup: items and texts.
#include "gui/dialogs/TripleChoicePopup.h"

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "gui/lists/PopupItemRecord.h"

namespace vek {

// The value is checked before it reaches PopupButton, so a stored mode of 5 or -1 opens on item 0.
// The title is set before FinishConstruction, and the destructor pairs that call with
// PrepareDestruction.
TripleChoicePopup::TripleChoicePopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t value)
    : PopupButton(enclosure, frame, id, kChoiceCount, value >= 0 && value < kChoiceCount ? value : 0, false)
{
    SetTitle(text::kColourModeCaption);
    FinishConstruction();
}

TripleChoicePopup::~TripleChoicePopup() { PrepareDestruction(); }

int32_t TripleChoicePopup::ItemTextId(int32_t item)
{
    constexpr int32_t kTexts[kChoiceCount] = {text::kColourBlack, text::kColourNegativesRed, text::kColourSignsRedGreen};
    return item >= 0 && item < kChoiceCount ? kTexts[item] : 0;
}

// Only Describe requests are answered here, with the text loaded from the item's text number. An
// index outside 0-2 gets a null text, and every other request kind goes to PopupButton.
CommandTarget* TripleChoicePopup::PopupNotify(PopupItemRecord& record)
{
    if (record.kind != PopupItemKind::Describe)
        return PopupButton::PopupNotify(record);
    const int32_t textId = ItemTextId(record.index);
    record.text = textId != 0 ? LoadText(textId) : nullptr;
    return this;
}

}  // namespace vek
