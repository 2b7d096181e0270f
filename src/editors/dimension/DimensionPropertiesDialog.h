// DimensionPropertiesDialog: a dimension's names, display option, required flag and case modes.
#pragma once

#include <cstdint>
#include <string>

#include "gui/dialogs/Dialog.h"

namespace vek {

class CaseCodePopup;
class CheckBox;
class Dimension;
class DimensionEditorWindow;
class PopupButton;
class TextField;

// The properties of the editor's dimension (dialog 406, 406 × 156, wider where a display choice needs
// it), edited directly in the base: on OK each value goes through the dimension's setter, which acts
// only when it changed. Cancel changes nothing.
class DimensionPropertiesDialog final : public Dialog {
public:
    // Control ids.
    static constexpr int32_t kDisplayPopup = 3;
    static constexpr int32_t kRequiredBox = 4;
    static constexpr int32_t kCodeCasePopup = 5;
    static constexpr int32_t kTextCasePopup = 6;
    static constexpr int32_t kHostCasePopup = 7;

    explicit DimensionPropertiesDialog(DimensionEditorWindow& editor);
    ~DimensionPropertiesDialog() override;

    CommandTarget* PopupNotify(PopupItemRecord& record) override;

    // Runs the dialog modally; true when OK stored the values.
    bool Run();

    TextField& SingularField() const { return *singular; }
    TextField& PluralField() const { return *plural; }
    PopupButton& DisplayPopup() const { return *display; }
    CheckBox& RequiredBox() const { return *required; }
    CaseCodePopup& CodeCase() const { return *codeCase; }
    CaseCodePopup& TextCase() const { return *textCase; }
    CaseCodePopup& HostCase() const { return *hostCase; }

protected:
    bool Confirm() override;

private:
    DimensionEditorWindow& editor;
    Dimension& dimension;
    TextField* singular = nullptr;
    TextField* plural = nullptr;
    PopupButton* display = nullptr;
    CheckBox* required = nullptr;
    CaseCodePopup* codeCase = nullptr;
    CaseCodePopup* textCase = nullptr;
    CaseCodePopup* hostCase = nullptr;
};

}  // namespace vek
