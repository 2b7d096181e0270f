// TemplatePropertiesDialog: the name and options of a window's template, and saving the window as one.
#include "docwindows/dialogs/TemplatePropertiesDialog.h"

#include <memory>
#include <optional>
#include <utility>

#include "docwindows/DocumentWindow.h"
#include "docwindows/dialogs/TemplateConfirmDialog.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/Identifiers.h"
#include "foundation/strings/String.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/templates/AnalysisTemplate.h"
#include "model/templates/KindTable.h"
#include "model/templates/TemplateTree.h"

namespace vek {

namespace {

constexpr int16_t kPropertiesDialogWidth = 400;
constexpr int16_t kPropertiesDialogHeight = 180;
// Box i stands at 61 + 17i, so the sixth box is at 146.
constexpr int16_t kFirstBoxTop = 61;
constexpr int16_t kBoxSpacing = 17;
// The operation code passed to LogOperation after a save.
constexpr int32_t kLogTemplateInstalled = 10;  // "Installed"
// More copies of one name than this are not looked for: the count only keeps the search finite.
constexpr int32_t kMaxNameVariants = 10000;

struct PropertiesBox {
    int32_t id;
    int32_t textId;  // 0: the "Page Setup…" label
    int16_t width;
};
constexpr PropertiesBox kPropertiesBoxes[] = {
    {TemplatePropertiesDialog::kOpenWithBaseId, text::kTemplateOpenWithBase, 320},
    {TemplatePropertiesDialog::kCalculateId, text::kTemplateCalculateOnOpen, 320},
    {TemplatePropertiesDialog::kZoomId, text::kTemplateZoomOnOpen, 320},
    {TemplatePropertiesDialog::kKeepPositionId, text::kKeepWindowPlacement, 250},
    {TemplatePropertiesDialog::kPageSetupId, 0, 150},
    // The last box is in the row of the Cancel and Save buttons: at full width it would lie over
    // them and take their clicks.
    {TemplatePropertiesDialog::kWebVisibleId, text::kTemplateWebVisible, 150},
};

PushButton* AddPropertiesButton(Pane& dialog, const OriginSize& frame, int32_t id, int32_t textId)
{
    auto* button = new PushButton(dialog, frame, id);
    button->SetLabel(textId);
    return button;
}

}  // namespace

TemplatePropertiesDialog::TemplatePropertiesDialog(DocumentWindow& window)
    : Dialog(kPropertiesDialogWidth, kPropertiesDialogHeight, DialogOwner{window.GetBase(), nullptr}, &window),
      window(window), base(*window.GetBase()), own(window.NamedTemplate())
{
    SetTitleById(text::kMenuTemplateProperties);
    auto* label = new StaticText(*this, OriginSize{9, 12, 16, 140}, true);
    label->SetTextById(text::kTemplatePathLabel);
    nameField = new TextField(*this, OriginSize{30, 15, 16, 370}, kNameFieldId, true, true);
    if (own != nullptr) {
        String path;
        own->GetPathName(path);
        nameField->SetTextBytes(path.CStr(), path.Length());
    }
    // One check box is made per table row, stored in table order, with the Page Setup row labelled
    // by SetPageSetupBoxLabel.
    for (size_t i = 0; i < boxes.size(); ++i) {
        const PropertiesBox& row = kPropertiesBoxes[i];
        auto* box = new CheckBox(*this, OriginSize{int16_t(kFirstBoxTop + kBoxSpacing * int32_t(i)), 12, 14, row.width}, row.id, true);
        if (row.textId != 0)
            box->SetLabel(row.textId);
        else
            SetPageSetupBoxLabel(*box);
        boxes[i] = box;
    }
    // Without an analysis template the boxes take defaults: calculate and web visible are checked,
    // the rest unchecked.
    const auto* shown = dynamic_cast<const AnalysisTemplate*>(own);
    Box(kOpenWithBaseId).SetValue(shown != nullptr && shown->autoOpen);
    Box(kCalculateId).SetValue(shown == nullptr || shown->flagC);
    Box(kZoomId).SetValue(shown != nullptr && shown->flagZ);
    // Lines-analysis windows cannot change the zoom option; ApplyOptions then leaves flagZ as it
    // was.
    Box(kZoomId).SetEnabled(window.WindowKind() != DocumentKind::LinesAnalysis);
    // Checked when the template already keeps a position, that is a nonzero top or left.
    Box(kKeepPositionId).SetValue(shown != nullptr && (shown->top != 0 || shown->left != 0));
    // Checked only for a window with a page setup, and then unless an existing template keeps
    // none.
    Box(kPageSetupId).SetValue(window.HasPageSetup() && (shown == nullptr || KeepsPageSetup(shown)));
    Box(kPageSetupId).SetEnabled(window.HasPageSetup());
    Box(kWebVisibleId).SetValue(shown == nullptr || shown->flagW);

    duplicateButton = AddPropertiesButton(*this, OriginSize{116, 294, 20, 90}, kDuplicateButtonId, text::kDuplicateButton);
    saveButton = AddPropertiesButton(*this, OriginSize{148, 294, 20, 90}, 0, text::kSaveTemplateButton);
    saveButton->SetDefault(true);
    (void)AddPropertiesButton(*this, OriginSize{148, 194, 20, 80}, 0, text::kCancel);
    FinishConstruction();
    // Sets the buttons' enabled state from the name just loaded.
    UpdateButtons();
}

TemplatePropertiesDialog::~TemplatePropertiesDialog()
{
    PrepareDestruction();
}

std::string TemplatePropertiesDialog::TypedName()
{
    String name;
    const std::string_view typed = nameField->Text();
    name.AssignBytes(typed.data(), int32_t(typed.size()));
    // Trimmed, so a name of blanks counts as empty.
    name.Trim();
    return std::string(name.View());
}

void TemplatePropertiesDialog::UpdateButtons()
{
    // Saving needs a name, and Duplicate also needs a template of the window's to copy from.
    const bool named = !TypedName().empty();
    saveButton->SetEnabled(named);
    duplicateButton->SetEnabled(named && own != nullptr);
}

CommandTarget* TemplatePropertiesDialog::TargetChanged(CommandTarget* target, int32_t code)
{
    CommandTarget* answer = Dialog::TargetChanged(target, code);
    // Both plain edits and reformatting can change the trimmed name, so either one rechecks the
    // buttons.
    if (target == nameField && (code == kTextChanged || code == kTextReformatted))
        UpdateButtons();
    return answer;
}

void TemplatePropertiesDialog::ApplyOptions(AnalysisTemplate& target) const
{
    target.autoOpen = Box(kOpenWithBaseId).Value();
    target.flagC = Box(kCalculateId).Value();
    // A disabled zoom box leaves flagZ untouched.
    if (Box(kZoomId).IsEnabled())
        target.flagZ = Box(kZoomId).Value();
    target.flagW = Box(kWebVisibleId).Value();
    // The window's position is stored only when kept; otherwise top and left are zero, meaning no
    // place.
    if (Box(kKeepPositionId).Value()) {
        target.top = window.Position().v;
        target.left = window.Position().h;
    } else {
        target.top = 0;
        target.left = 0;
    }
    if (!Box(kPageSetupId).Value())
        DropPageSetup(target);
}

bool TemplatePropertiesDialog::Save(SaveMode mode)
{
    // Commits text still being typed, so TypedName sees it.
    if (Control* focused = FocusedControl())
        focused->CommitEdit();
    UpdateButtons();
    String path;
    path.AssignCStr(TypedName().c_str());
    // An empty name fails and keeps the dialog open.
    if (path.IsEmpty())
        return false;
    Template* existing = base.FindTemplate(path.CStr());
    if (existing != nullptr && existing->IsGroup())
        existing = nullptr;  // a group of that name keeps its members: the template goes beside it
    if (mode == SaveMode::Duplicate) {
        // A copy never replaces anything: a taken name gets the next free number.
        (void)MakeNameUnique(path, NameVariantStep::TrailingNumber, kMaxNameVariants,
                             [this](const String& name) { return base.FindTemplate(name.CStr()) != nullptr; });
        existing = nullptr;
    } else if (existing != nullptr && existing != own) {
        Message question;
        question.code = message::kTemplateNameTaken;
        question.AddText(path.CStr());
        question.AddNumber(text::kReplace);
        question.AddNumber(text::kCancel);
        question.owner = this;
        question.answer = 1;  // unattended: the other template stays
        // Any answer but Replace (0) keeps the dialog open with nothing saved.
        if (ReportMessage(question) != 0)
            return false;
    }

    // Only a template saved under its own name is updated in place. Any other name makes a new
    // template under that path, which the window adopts, even when the window already has one.
    if (mode == SaveMode::Replace && existing != nullptr && existing == own) {
        // Saved under its own name: the window's template takes the settings where it stands.
        window.StoreInTemplate(*own);
        if (auto* analysis = dynamic_cast<AnalysisTemplate*>(own))
            ApplyOptions(*analysis);
        // The window shows it as saved: closing asks only about changes made after this.
        (void)window.AdoptTemplate(*own);
        base.Notify(kChangeNamedObject);
        saved = own;
        outcome = TemplateSaveOutcome::StoredInPlace;
    } else {
        const std::optional<TemplateKind> shownKind = TemplateKindOfWindow(window.WindowKind());
        std::unique_ptr<Template> made = shownKind.has_value() ? base.NewTemplate(*shownKind) : nullptr;
        // A null template, from a kind with no template kind or a failed creation, is reported as
        // out of memory.
        if (made == nullptr) {
            SetOutOfMemoryError();
            return false;
        }
        window.StoreInTemplate(*made);
        if (auto* analysis = dynamic_cast<AnalysisTemplate*>(made.get()))
            ApplyOptions(*analysis);
        // The replaced template's windows close with it; the window saving is not one of them.
        if (existing != nullptr)
            base.Templates().Remove(existing);
        // Removing first frees the path for the new template.
        saved = base.Templates().Insert(std::move(made), path.CStr());
        // A failed insert returns false with the outcome unchanged.
        if (saved == nullptr)
            return false;
        (void)window.AdoptTemplate(*saved);
        outcome = TemplateSaveOutcome::Made;
    }
    // Logged only where the base has a log handler, under the saved template's path.
    if (base.LogHandler() != nullptr) {
        String name;
        saved->GetPathName(name);
        base.LogOperation("template", name.CStr(), kLogTemplateInstalled);
    }
    return true;
}

bool TemplatePropertiesDialog::Confirm()
{
    // The default button saves under the typed name, asking before it replaces another template.
    return Save(SaveMode::Replace);
}

void TemplatePropertiesDialog::Command(int32_t command, Control& control)
{
    if (command != kDuplicateButtonId) {
        Dialog::Command(command, control);
        return;
    }
    // Duplicate closes the dialog only after a successful save; a failed save leaves it open.
    if (Save(SaveMode::Duplicate))
        EndModal();
}

TemplateSaveOutcome RunTemplatePropertiesDialog(DocumentWindow& window)
{
    // Checked before construction, since the constructor dereferences the window's base.
    if (window.GetBase() == nullptr || QueryUnattended())
        return TemplateSaveOutcome::Cancelled;
    TemplatePropertiesDialog dialog(window);
    dialog.RunModal();
    return dialog.Outcome();
}

}  // namespace vek
