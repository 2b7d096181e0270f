// SortComponentsDialog: sorting children in the dimension editor's tree.
#pragma once

#include <cstdint>

#include "editors/dimension/DimensionEditorWindow.h"
#include "gui/dialogs/Dialog.h"

namespace vek {

class CheckBox;
class PopupButton;

// The sort dialog of the dimension editor (dialog 205, title 3620): the key (code, text or host code,
// starting at the editor's current column), the direction (starting at the one last used for that
// key in this editor) and, when the current node is open and one of its children has children, the
// sublevels box. OK sorts in the editor (DimensionEditorWindow::SortAtCurrent); Cancel does nothing.
class SortComponentsDialog final : public Dialog {
public:
    static constexpr int32_t kKeyPopup = 1;
    static constexpr int32_t kDirectionPopup = 2;
    static constexpr int32_t kSublevelsBox = 3;

    explicit SortComponentsDialog(DimensionEditorWindow& editor);
    ~SortComponentsDialog() override;

    CommandTarget* PopupNotify(PopupItemRecord& record) override;

    // Runs the dialog modally; true when OK sorted.
    bool Run();

    PopupButton& KeyPopup() const { return *keyPopup; }
    PopupButton& DirectionPopup() const { return *directionPopup; }
    // Null when the box is not offered.
    CheckBox* SublevelsBox() const { return sublevels; }

protected:
    bool Confirm() override;

private:
    DimensionEditorWindow& editor;
    PopupButton* keyPopup = nullptr;
    PopupButton* directionPopup = nullptr;
    CheckBox* sublevels = nullptr;
};

// Whether the sort dialog offers the sublevels box for the editor's current node: it is open and one
// of its children has children.
bool OffersSortSublevels(const DimensionEditorWindow& editor);

}  // namespace vek
