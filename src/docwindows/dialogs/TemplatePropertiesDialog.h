// TemplatePropertiesDialog: saves a window's settings as a named template of the base.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gui/dialogs/Dialog.h"

namespace vek {

class AnalysisTemplate;
class Base;
class CheckBox;
class DocumentWindow;
class PushButton;
class Template;
class TextField;

// What the properties dialog did: nothing, stored the window in its own template, or made a new one.
enum class TemplateSaveOutcome : int32_t { Cancelled = 0, StoredInPlace = 1, Made = 2 };

// The name (path) and the options of the window's template. Save (3120, the default button) stores
// the window under the name: in its own template when the name is its own, else in a new template,
// which replaces another template of that name after the question 4410 (Replace, Cancel: unattended
// nothing is replaced and the dialog stays). Duplicate (714) always makes a new template, under the
// name made unique when it is taken. The boxes set the template's options: open with the base (off
// without a template), calculate when opened and show on the web (on without one), fit to contents
// (off for lines windows), keep the window's position (else the template keeps none) and "Page
// Setup…" (unchecked, the template keeps no page setup). The window shows a new template when it can
// (DocumentWindow::AdoptTemplate). Nothing changes before a button saves; Cancel changes nothing.
class TemplatePropertiesDialog final : public Dialog {
public:
    // Control ids: the name field and the boxes in their order.
    static constexpr int32_t kNameFieldId = 1;
    static constexpr int32_t kOpenWithBaseId = 10;
    static constexpr int32_t kCalculateId = 11;
    static constexpr int32_t kZoomId = 12;
    static constexpr int32_t kKeepPositionId = 13;
    static constexpr int32_t kPageSetupId = 14;
    static constexpr int32_t kWebVisibleId = 15;
    static constexpr int32_t kDuplicateButtonId = 714;

    explicit TemplatePropertiesDialog(DocumentWindow& window);
    ~TemplatePropertiesDialog() override;

    CommandTarget* TargetChanged(CommandTarget* target, int32_t code) override;

    // 3120 is enabled for a name that is not empty; 714 also needs a template of the window to copy.
    void UpdateButtons();

    TextField& NameField() const { return *nameField; }
    CheckBox& Box(int32_t id) const { return *boxes[size_t(id - kOpenWithBaseId)]; }
    PushButton& SaveButton() const { return *saveButton; }
    PushButton& DuplicateButton() const { return *duplicateButton; }
    TemplateSaveOutcome Outcome() const { return outcome; }
    // The template saved (null before or without a save).
    Template* Saved() const { return saved; }

protected:
    bool Confirm() override;
    void Command(int32_t command, Control& control) override;

private:
    enum class SaveMode { Replace, Duplicate };
    bool Save(SaveMode mode);
    void ApplyOptions(AnalysisTemplate& target) const;
    std::string TypedName();

    DocumentWindow& window;
    Base& base;
    Template* own = nullptr;
    TextField* nameField = nullptr;
    std::array<CheckBox*, 6> boxes{};
    PushButton* saveButton = nullptr;
    PushButton* duplicateButton = nullptr;
    Template* saved = nullptr;
    TemplateSaveOutcome outcome = TemplateSaveOutcome::Cancelled;
};

// Runs the dialog for an analysis window with a base; nobody attending, nothing is shown and nothing
// changes.
TemplateSaveOutcome RunTemplatePropertiesDialog(DocumentWindow& window);

}  // namespace vek
