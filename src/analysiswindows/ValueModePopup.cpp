// ValueModePopup: the list of mode texts and the mode of an item.
#include "analysiswindows/ValueModePopup.h"

#include "analysis/AnalysisCodeLetters.h"
#include "foundation/messages/LocalizedText.h"
#include "gui/lists/PopupItemRecord.h"

namespace vek {

namespace {

// Copies the ids up to the first -1 and leaves out the -1 itself; a span with no -1 is copied
// whole. For example, {12, 14, -1, 13} gives {12, 14}.
std::vector<int32_t> ValueModeTextList(std::span<const int32_t> textIds)
{
    std::vector<int32_t> list;
    for (int32_t id : textIds) {
        if (id == -1)
            break;
        list.push_back(id);
    }
    return list;
}

}  // namespace

ValueModePopup::ValueModePopup(Pane& enclosure, const OriginSize& frame, int32_t id, std::span<const int32_t> ids, int32_t mode)
    : PopupButton(enclosure, frame, id, 0, 0, false), textIds(ValueModeTextList(ids))
{
    // The item count comes from the trimmed list, so the -1 end marker never becomes an item.
    SetItemCount(int32_t(textIds.size()));
    SelectItem(ItemOfMode(mode), 0);
    FinishConstruction();
}

ValueModePopup::~ValueModePopup() { PrepareDestruction(); }

// Searches the list for the text id kValueModeFirstText + mode and returns 0 when no id matches. A
// caller therefore cannot tell an absent mode from a mode at the first item.
int32_t ValueModePopup::ItemOfMode(int32_t mode) const
{
    for (size_t item = 0; item < textIds.size(); ++item)
        if (textIds[item] == kValueModeFirstText + mode)
            return int32_t(item);
    return 0;
}

int32_t ValueModePopup::CurrentMode() const
{
    const int32_t item = CurrentItem();
    // This covers both no current item and an empty list.
    if (item < 0 || item >= int32_t(textIds.size()))
        return -1;
    // This reverses ItemOfMode: the item's text id minus kValueModeFirstText is the mode.
    return textIds[size_t(item)] - kValueModeFirstText;
}

void ValueModePopup::SetMode(int32_t mode)
{
    SelectItem(ItemOfMode(mode), 0);
}

CommandTarget* ValueModePopup::PopupNotify(PopupItemRecord& record)
{
    // Only Describe requests are answered here. An index outside the list gets a null text.
    if (record.kind != PopupItemKind::Describe)
        return PopupButton::PopupNotify(record);
    record.text = record.index >= 0 && record.index < int32_t(textIds.size()) ? LoadText(textIds[size_t(record.index)]) : nullptr;
    return this;
}

}  // namespace vek
