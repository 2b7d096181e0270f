// TemplateConfirmDialog: stores a window's settings as the defaults template of its kind.
#pragma once

#include <cstdint>

#include "gui/dialogs/Dialog.h"

namespace vek {

class AnalysisTemplate;
class Base;
class CheckBox;
class DocumentWindow;
class PushButton;
class StaticText;
class Template;

// What the confirm dialog did: nothing (Cancel), the defaults template of the kind made new, or the
// window stored in it.
enum class TemplateConfirmOutcome : int32_t { Cancelled = 0, Reset = 1, Stored = 2 };

// Asks whether the window's settings become the defaults of every new window of its kind (text 4414
// with the kind's name; for the card window text 4413). Save stores them (DocumentWindow::
// StoreInTemplate) into the base's defaults template, whose window position is cleared, and posts
// change 64, which marks the base modified; Reset Defaults makes the defaults template new (change
// 64); Cancel changes nothing. A card window's box sets the layout's "fit to contents" option; another
// window with a page setup has a "Page Setup…" box, and unchecked the defaults keep no page setup.
class TemplateConfirmDialog final : public Dialog {
public:
    // Control ids.
    static constexpr int32_t kCancelButtonId = 1;
    static constexpr int32_t kResetButtonId = 2;
    static constexpr int32_t kSaveButtonId = 3;
    static constexpr int32_t kOptionBoxId = 4;
    static constexpr int32_t kPageSetupBoxId = 5;

    explicit TemplateConfirmDialog(DocumentWindow& window);
    ~TemplateConfirmDialog() override;

    TemplateConfirmOutcome Outcome() const { return outcome; }
    const StaticText& Question() const { return *question; }
    // Null where the dialog has no such box.
    CheckBox* OptionBox() const { return optionBox; }
    CheckBox* PageSetupBox() const { return pageSetupBox; }
    PushButton& ResetButton() const { return *resetButton; }

protected:
    bool Confirm() override;
    void Command(int32_t command, Control& control) override;

private:
    DocumentWindow& window;
    Base& base;
    Template* defaults = nullptr;
    StaticText* question = nullptr;
    CheckBox* optionBox = nullptr;
    CheckBox* pageSetupBox = nullptr;
    PushButton* resetButton = nullptr;
    TemplateConfirmOutcome outcome = TemplateConfirmOutcome::Cancelled;
};

// Runs the dialog for a window with a base; nobody attending, nothing is shown and nothing changes.
TemplateConfirmOutcome RunTemplateConfirmDialog(DocumentWindow& window);

// The template's page setup (its page layout blocks): whether it keeps one, and dropping it.
bool KeepsPageSetup(const AnalysisTemplate* target);
void DropPageSetup(AnalysisTemplate& target);
// The label of the "Page Setup…" boxes of the template dialogs: text 208 and an ellipsis.
void SetPageSetupBoxLabel(CheckBox& box);

}  // namespace vek
