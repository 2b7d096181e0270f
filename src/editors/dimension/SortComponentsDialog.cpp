// SortComponentsDialog: the key, direction and sublevels controls and the sort they start.
#include "editors/dimension/SortComponentsDialog.h"

#include <algorithm>

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "gui/controls/CheckBox.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "model/base/Base.h"

namespace vek {

namespace {

// Text ids for the key popup's three items, indexed by the ComponentSortKey value that the item
// stands for.
constexpr int32_t kSortKeyTexts[] = {text::kComponentCodeColumn, text::kComponentTextColumn, text::kComponentHostColumn};
// Item 0 is up and item 1 is down, the two values LastSortDirection and SortAtCurrent take after
// clamping.
constexpr int32_t kSortDirectionTexts[] = {text::kSortUp, text::kSortDown};

}  // namespace

// Returns false when there is no current node or it is closed. Otherwise it walks the node's
// children through nextSibling and returns true at the first child that has a first child of its
// own; a leaf-only or childless node gives false.
bool OffersSortSublevels(const DimensionEditorWindow& editor)
{
    const uint32_t node = editor.RowNode(editor.CurrentRow());
    if (node == kNoNode || !editor.Node(node).open)
        return false;
    for (uint32_t c = editor.Node(node).firstChild; c != kNoNode; c = editor.Node(c).nextSibling) {
        if (editor.Node(c).firstChild != kNoNode)
            return true;
    }
    return false;
}

SortComponentsDialog::SortComponentsDialog(DimensionEditorWindow& owner)
    : Dialog(205, OffersSortSublevels(owner) ? 111 : 90, DialogOwner{&owner.GetEditedBase(), nullptr}, &owner), editor(owner)
{
    SetTitleById(text::kSortComponents);
    AddDialogButtons(0);
    const ComponentSortKey key = owner.CurrentSortKey();
    // The key popup opens on the editor's current sort key, cast to its item index 0-2.
    keyPopup = new PopupButton(*this, OriginSize{12, 12, 15, 180}, kKeyPopup, 3, static_cast<int32_t>(key), true);
    keyPopup->SetTitle(text::kSortByLabel);
    keyPopup->SetLabelWidth(58);
    // The direction opens on the one last used for this key, clamped to up or down.
    directionPopup = new PopupButton(*this, OriginSize{32, 12, 15, 180}, kDirectionPopup, 2,
                                     std::clamp(owner.LastSortDirection(key), 0, 1), true);
    directionPopup->SetTitle(text::kSortOrderLabel);
    directionPopup->SetLabelWidth(58);
    // When the box is not offered, sublevels stays null and Confirm treats that as unchecked.
    if (OffersSortSublevels(owner)) {
        sublevels = new CheckBox(*this, OriginSize{54, 12, 14, 180}, kSublevelsBox, true);
        sublevels->SetLabel(text::kSortSublevels);
    }
    FinishConstruction();
}

SortComponentsDialog::~SortComponentsDialog()
{
    PrepareDestruction();
}

CommandTarget* SortComponentsDialog::PopupNotify(PopupItemRecord& record)
{
    // Describe fills the key names. A Chosen key reloads the direction popup with the direction
    // last used for the newly chosen key, so each key recalls its own direction.
    if (record.popup == keyPopup) {
        if (record.kind == PopupItemKind::Describe && record.index >= 0 && record.index < 3)
            record.text = LoadText(kSortKeyTexts[record.index]);
        else if (record.kind == PopupItemKind::Chosen && directionPopup != nullptr)
            directionPopup->SelectItem(
                std::clamp(editor.LastSortDirection(static_cast<ComponentSortKey>(std::clamp(keyPopup->CurrentItem(), 0, 2))), 0, 1), 0);
        // Every request about the key popup is answered here, including kinds that are not
        // handled, so none of them reaches Dialog.
        return this;
    }
    if (record.popup == directionPopup) {
        if (record.kind == PopupItemKind::Describe && record.index >= 0 && record.index < 2)
            record.text = LoadText(kSortDirectionTexts[record.index]);
        return this;
    }
    return Dialog::PopupNotify(record);
}

bool SortComponentsDialog::Confirm()
{
    // Clamps the key to 0-2 and the direction to 0-1 before sorting. Sublevels counts only when
    // the box exists and is checked. Returning true closes the dialog.
    const auto key = static_cast<ComponentSortKey>(std::clamp(keyPopup->CurrentItem(), 0, 2));
    editor.SortAtCurrent(key, std::clamp(directionPopup->CurrentItem(), 0, 1), sublevels != nullptr && sublevels->Value());
    return true;
}

bool SortComponentsDialog::Run()
{
    RunModal();
    return !WasCancelled();
}

}  // namespace vek
