// TemplateConfirmDialog: the question, its boxes, and storing the window in the defaults template.
#include "docwindows/dialogs/TemplateConfirmDialog.h"

#include <algorithm>
#include <optional>
#include <string>

#include "docwindows/DocumentWindow.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "drawing/TextStyle.h"
#include "foundation/strings/String.h"
#include "gui/FormLayout.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/controls/CheckBox.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/templates/AnalysisTemplate.h"
#include "model/templates/KindTable.h"
#include "model/templates/TemplateTree.h"

namespace vek {

namespace {

constexpr int16_t kConfirmDialogWidth = 370;
constexpr int16_t kConfirmDialogHeight = 119;

PushButton* AddConfirmButton(Pane& dialog, const OriginSize& frame, int32_t id, int32_t textId)
{
    auto* button = new PushButton(dialog, frame, id);
    button->SetLabel(textId);
    return button;
}

}  // namespace

// A missing template, or one with none of its three page layouts set, keeps no page setup.
bool KeepsPageSetup(const AnalysisTemplate* target)
{
    if (target == nullptr)
        return false;
    const PageOptions& page = target->Page();
    return page.layoutC != nullptr || page.layoutM != nullptr || page.layoutW != nullptr;
}

void DropPageSetup(AnalysisTemplate& target)
{
    // All three layouts are dropped together, so KeepsPageSetup is false afterwards.
    target.Page().layoutC.reset();
    target.Page().layoutM.reset();
    target.Page().layoutW.reset();
}

void SetPageSetupBoxLabel(CheckBox& box)
{
    std::string label = LoadText(text::kMenuPageSetup);
    label += "\xE2\x80\xA6";  // …
    box.SetLabelText(label.c_str());
}

TemplateConfirmDialog::TemplateConfirmDialog(DocumentWindow& window)
    : Dialog(kConfirmDialogWidth, kConfirmDialogHeight, DialogOwner{window.GetBase(), nullptr}, &window),
      window(window), base(*window.GetBase())
{
    SetTitleById(text::kMenuSaveTemplate);
    const DocumentKind kind = window.WindowKind();
    const std::optional<TemplateKind> shownKind = TemplateKindOfWindow(kind);
    // A window kind with no template kind has no defaults, and Confirm then stores nothing.
    defaults = shownKind.has_value() ? base.Templates().GetDefault(*shownKind) : nullptr;
    // analysis is null when the defaults are not an AnalysisTemplate, and the boxes then start
    // unchecked.
    const auto* analysis = dynamic_cast<const AnalysisTemplate*>(defaults);

    question = new StaticText(*this, OriginSize{7, 10, 32, 352}, true);
    question->SetTextFlags(kTextWrap, kTextWrap);
    // A card window gets the zoom box. Any other kind gets its name in the question and, with a
    // page setup, the page setup box, so at most one box exists.
    if (kind == DocumentKind::Card) {
        question->SetTextById(text::kStoreCardLayout);
        optionBox = new CheckBox(*this, OriginSize{52, 10, 14, 230}, kOptionBoxId, true);
        optionBox->SetLabel(text::kTemplateZoomOnOpen);
        optionBox->SetValue(analysis != nullptr && analysis->flagZ);
    } else {
        String text;
        text.AssignCStr(LoadText(text::kStoreKindDefaults));
        String name;
        // A kind without a title substitutes an empty name.
        if (const char* title = GetAnalysisKindTitle(kind))
            name.AssignCStr(title);
        text.SubstituteArg(0, name);
        question->SetTextString(text.CStr());
        if (window.HasPageSetup()) {
            pageSetupBox = new CheckBox(*this, OriginSize{57, 10, 14, 140}, kPageSetupBoxId, true);
            SetPageSetupBoxLabel(*pageSetupBox);
            pageSetupBox->SetValue(KeepsPageSetup(analysis));
        }
    }
    // The buttons keep their right edge; a caption the bevel cannot hold uncondensed widens them to the left.
    const int16_t buttonWidth =
        int16_t(std::max(100, LabelWidthOfTexts(GetTextStyle(), {text::kSaveObject, text::kResetDefaults}) + 8));
    // The right edge stays at 354. With width 100 the buttons begin at 254, and Cancel, 90 wide,
    // starts 104 further left at 150.
    const int16_t buttonLeft = int16_t(354 - buttonWidth);
    auto* save = AddConfirmButton(*this, OriginSize{87, buttonLeft, 20, buttonWidth}, kSaveButtonId, text::kSaveObject);
    save->SetDefault(true);
    resetButton =
        AddConfirmButton(*this, OriginSize{55, buttonLeft, 20, buttonWidth}, kResetButtonId, text::kResetDefaults);
    (void)AddConfirmButton(*this, OriginSize{87, int16_t(buttonLeft - 104), 20, 90}, kCancelButtonId, text::kCancel);
    FinishConstruction();
}

TemplateConfirmDialog::~TemplateConfirmDialog()
{
    PrepareDestruction();
}

bool TemplateConfirmDialog::Confirm()
{
    // With no defaults template the dialog closes with outcome still Cancelled.
    if (defaults == nullptr)
        return true;
    window.StoreInTemplate(*defaults);
    if (auto* analysis = dynamic_cast<AnalysisTemplate*>(defaults)) {
        // Every new window would open on top of this one: the defaults keep a size, not a place.
        analysis->top = 0;
        analysis->left = 0;
        if (optionBox != nullptr)
            analysis->flagZ = optionBox->Value();
        // Only an existing, unchecked box drops the page setup. Where there is no box, the stored
        // layouts stay.
        if (pageSetupBox != nullptr && !pageSetupBox->Value())
            DropPageSetup(*analysis);
    }
    // The change notice is posted only after the template is fully updated.
    base.Notify(kChangeDefaultTemplate);
    outcome = TemplateConfirmOutcome::Stored;
    return true;
}

void TemplateConfirmDialog::Command(int32_t command, Control& control)
{
    if (command != kResetButtonId) {
        Dialog::Command(command, control);
        return;
    }
    // Reset does not go through Confirm: the kind's defaults are reset, defaults is cleared so
    // nothing is stored later, and EndModal closes the dialog.
    if (const std::optional<TemplateKind> shownKind = TemplateKindOfWindow(window.WindowKind()))
        base.Templates().ResetDefault(*shownKind);
    defaults = nullptr;
    outcome = TemplateConfirmOutcome::Reset;
    EndModal();
}

TemplateConfirmOutcome RunTemplateConfirmDialog(DocumentWindow& window)
{
    // Checked before construction, since the constructor dereferences the window's base.
    if (window.GetBase() == nullptr || QueryUnattended())
        return TemplateConfirmOutcome::Cancelled;
    TemplateConfirmDialog dialog(window);
    dialog.RunModal();
    return dialog.Outcome();
}

}  // namespace vek
