// LinkDialog: the fields, the kind popup, drops, the file button and the rebuilt markup.
#include "gui/links/LinkDialog.h"

#include <cstring>

#include "drawing/ColorTable.h"
#include "drawing/DrawingPort.h"
#include "drawing/DrawingState.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Service.h"
#include "gui/DrawingRoutines.h"
#include "gui/PushButton.h"
#include "gui/TransferData.h"
#include "gui/links/LinkedText.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "gui/lists/PopupItemText.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

// A modal dialog edits one link. It copies the caller's scanner into a working link, shows the
// link text and target in two fields that accept drops, and shows the kind in a popup whose
// choices are URL, file, and then each registry kind with a non-empty attribute. Typed targets go
// through ApplyTarget, which asks the registry to classify them and keeps type, kind, target, the
// popup and the file button in step. Drops on either field or on the dialog, and a file picked
// with the button, all go through AcceptDropOn. Confirm copies the result back into the scanner
// and rewrites the link in the source text.
constexpr OriginSize kLinkTextFrame{16, 70, 12, 355};
constexpr OriginSize kLinkTargetFrame{40, 70, 36, 355};
constexpr OriginSize kLinkKindFrame{88, 10, 15, 150};
constexpr OriginSize kLinkFileButtonFrame{86, 335, 20, 90};
constexpr Rect kLinkTextLabelRect{16, 10, 44, 80};
constexpr Rect kLinkTargetLabelRect{40, 10, 68, 70};
constexpr int32_t kLinkKindLabelWidth = 58;
constexpr int32_t kLinkDropFrameColour = 6;
// Every kind of file may be linked.
constexpr uint32_t kLinkAnyFileKind = 0xFFFFFFFF;

// The dialog's parent is the window of the pane whose link is being edited.
Window* LinkDialogParent(Pane& pane)
{
    return pane.GetWindow();
}

// RegisterLinkDialog registers this runner as the LinkDialogRunner service, so code that knows
// only that interface can open the dialog.
class DialogLinkRunner final : public LinkDialogRunner {
public:
    bool Run(LinkScanner& scanner, String& source, Pane& pane) override { return RunLinkDialog(scanner, source, pane); }
};

}  // namespace

// --- DropTextField ------------------------------------------------------------------------------------

DropTextField::DropTextField(LinkDialog& dialog, const OriginSize& frame, int32_t id, int32_t fills)
    : TextField(dialog, frame, id, true, false), dialog(dialog), fills(fills)
{
    // The base TextField is built with finish false, so construction is finished here, once the
    // derived object is complete.
    FinishConstruction();
}

DropTextField::~DropTextField()
{
    PrepareDestruction();
}

void DropTextField::DragFeedback(int32_t code, DragReference* drag)
{
    TextField::DragFeedback(code, drag);
}

int32_t DropTextField::AcceptDrop(TransferData& package)
{
    // The dialog sees the drop first and fills the link text or target, as fills selects. Only a
    // drop it declines falls back to ordinary insertion into the field.
    if (dialog.AcceptDropOn(package, fills))
        return 1;
    return TextField::AcceptDrop(package);
}

// --- LinkDialog ---------------------------------------------------------------------------------------

LinkDialog::LinkDialog(LinkScanner& scanner, String& source, Pane& pane)
    : Dialog(kWidth, kHeight, DialogOwner{nullptr, pane.GetLinkRegistry()}, LinkDialogParent(pane)), scanner(scanner),
      source(source), registry(pane.GetLinkRegistry())
{
    SetTitleById(text::kLinkDialogTitle);
    // link is the working copy; the caller's scanner is written only in Confirm.
    link.CopyFrom(scanner);
    textField = new DropTextField(*this, kLinkTextFrame, kTextField, kLinkDropText);
    textField->SetText(link.text.CStr());
    targetField = new DropTextField(*this, kLinkTargetFrame, kTargetField, kLinkDropTarget);
    targetField->SetTextFlags(kTextWrap, kTextWrap);
    targetField->SetText(link.target.CStr());
    // The popup starts with the current number of choices and with the choice that matches the
    // link's type and kind selected.
    kindPopup = new PopupButton(*this, kLinkKindFrame, kKindPopup, KindChoiceCount(), KindChoiceIndex(), true);
    kindPopup->SetTitle(text::kLinkKindLabel);
    kindPopup->SetLabelWidth(kLinkKindLabelWidth);
    fileButton = new PushButton(*this, kLinkFileButtonFrame, kFileButton);
    fileButton->SetLabel(text::kChooseFile);
    AddDialogButtons(0);
    // Runs after the button exists and hides it unless the link is a file link.
    RefreshFileButton();
    FinishConstruction();
}

LinkDialog::~LinkDialog()
{
    PrepareDestruction();
}

// Only registry kinds with a non-empty attribute are counted, in registry order, so index 0 is the
// first such kind. The result is null when there is no registry, when the index is past the last
// kind, or when the index is negative, since it never counts down to zero.
const LinkKind* LinkDialog::AttributedKind(int32_t index) const
{
    if (registry == nullptr)
        return nullptr;
    for (const auto& kind : registry->Kinds()) {
        if (kind->Attribute().empty())
            continue;
        if (index-- == 0)
            return kind.get();
    }
    return nullptr;
}

int32_t LinkDialog::KindChoiceCount() const
{
    // Choices 0 and 1 are URL and file, so counting starts at 2 and adds one per attributed kind.
    // With three attributed kinds, AttributedKind(0) to (2) succeed and (3) fails, giving 5.
    int32_t count = 2;
    while (AttributedKind(count - 2) != nullptr)
        ++count;
    return count;
}

std::string LinkDialog::KindChoiceLabel(int32_t choice) const
{
    if (choice == 0)
        return "URL";
    const char* text = nullptr;
    if (choice == 1)
        text = LoadText(text::kFileLinkLabel);
    else if (const LinkKind* kind = AttributedKind(choice - 2))
        text = LoadText(kind->LabelTextId());
    // A missing text or a choice past the last kind gives an empty label.
    return text != nullptr ? text : "";
}

int32_t LinkDialog::KindChoiceIndex() const
{
    switch (link.type) {
    case LinkType::File: return 1;
    case LinkType::Registered:
        for (int32_t i = 0; const LinkKind* kind = AttributedKind(i); ++i)
            if (kind == link.kind)
                return i + 2;
        // A registered link whose kind is not among the attributed kinds shows as URL.
        return 0;
    default: return 0;
    }
}

void LinkDialog::SetKindChoice(int32_t choice)
{
    // Any choice of zero or less means URL. A choice past the last attributed kind changes
    // nothing, and the popup below is then set back to the link's actual index.
    if (choice <= 0) {
        link.type = LinkType::Url;
        link.kind = nullptr;
    } else if (choice == 1) {
        link.type = LinkType::File;
        link.kind = nullptr;
    } else if (const LinkKind* kind = AttributedKind(choice - 2)) {
        link.type = LinkType::Registered;
        link.kind = const_cast<LinkKind*>(kind);
    }
    if (kindPopup->CurrentItem() != KindChoiceIndex())
        kindPopup->SelectItem(KindChoiceIndex(), 0);
    RefreshFileButton();
    Invalidate();
}

void LinkDialog::RefreshFileButton()
{
    fileButton->SetVisible(link.type == LinkType::File);
}

// The target is trimmed and classified on a copy of the link. When the registry recognises it,
// type, kind and target are taken from the copy and the popup is synced. When it does not, type
// and kind stay as they were and the target is emptied, which also clears the field.
void LinkDialog::ApplyTarget(const char* text)
{
    String trimmed;
    trimmed.AssignCStr(text);
    trimmed.Trim();
    LinkScanner found;
    found.CopyFrom(link);
    if (registry != nullptr && registry->ClassifyTarget(found, trimmed.CStr()) != LinkType::None) {
        link.type = found.type;
        link.kind = found.kind;
        link.target.Assign(found.target);
        // A registered kind may name the object better than the typed link text did.
        if (found.type == LinkType::Registered && !found.text.IsEmpty() && found.text.View() != link.text.View()) {
            link.text.Assign(found.text);
            textField->SetText(link.text.CStr());
        }
        if (kindPopup->CurrentItem() != KindChoiceIndex())
            kindPopup->SelectItem(KindChoiceIndex(), 0);
        Invalidate();
    } else {
        link.target.Truncate(0);
    }
    // The field is rewritten only when its text differs, so an unchanged target does not reset the
    // field.
    if (targetField->Text() != link.target.View())
        targetField->SetText(link.target.CStr());
    RefreshFileButton();
}

int32_t LinkDialog::AcceptDropOn(TransferData& package, int32_t fills)
{
    // A file or folder item takes precedence over any text in the package. The result is 1 even
    // when fills selects neither part.
    if (TransferItem* item = package.FindItem(kTransferFile | kTransferFolder); item != nullptr && item->file) {
        if (fills & kLinkDropTarget) {
            link.type = LinkType::File;
            link.kind = nullptr;
            link.target.AssignCStr(item->file->CStr());
            targetField->SetText(link.target.CStr());
            // SetKindChoice(1) repeats the type and kind assignment, and it also syncs the popup,
            // shows the file button and redraws.
            SetKindChoice(1);
        }
        if (fills & kLinkDropText) {
            String name;
            // The link text gets only the file's name, while the target keeps the full path.
            item->file->GetFileName(name);
            link.text.Assign(name);
            textField->SetText(name.CStr());
        }
        return 1;
    }
    // The link-text flavour is preferred and plain text is the fallback.
    TransferItem* item = package.FindItem(kTransferLinkText);
    if (item == nullptr)
        item = package.FindItem(kTransferText);
    if (item == nullptr || registry == nullptr)
        return 0;
    String text;
    text.AssignBytes(item->bytes);
    LinkScanner found;
    String plain;
    int32_t position = 0;
    // Only the first link found from position 0 is used. If there is none, the whole text is tried
    // as a target, and a drop that fails both is declined.
    registry->NextLink(text.CStr(), position, found, plain);
    if (found.type == LinkType::None && registry->ClassifyTarget(found, text.CStr()) == LinkType::None)
        return 0;
    if (found.type == LinkType::Registered && found.kind != nullptr) {
        (void)found.kind->Resolve(found.target, found.text);
        found.kind->Normalize(found.target, found.text);
    }
    if (fills & kLinkDropTarget) {
        link.type = found.type;
        link.kind = found.kind;
        // ApplyTarget classifies the target again and may still empty it.
        ApplyTarget(found.target.CStr());
    }
    // An empty text from the drop keeps the existing link text.
    if ((fills & kLinkDropText) && !found.text.IsEmpty()) {
        link.text.Assign(found.text);
        textField->SetText(found.text.CStr());
    }
    return 1;
}

int32_t LinkDialog::AcceptDrop(TransferData& package)
{
    // The drop ends the drag highlight, so the dialog is redrawn without the frame.
    dropHighlight = false;
    Invalidate();
    return AcceptDropOn(package, kLinkDropBoth);
}

CommandTarget* LinkDialog::TargetChanged(CommandTarget* target, int32_t code)
{
    CommandTarget* answer = Dialog::TargetChanged(target, code);
    // The file button's visibility depends on link.type, so it is checked again after every text
    // change.
    if (code == kTextChanged)
        RefreshFileButton();
    return answer;
}

// The link text is trimmed into link.text. The target is classified, and the field's text is
// replaced by the resulting target, which is empty when unrecognised.
CommandTarget* LinkDialog::FormatControlText(String& text, Control& control)
{
    if (&control == textField) {
        text.Trim();
        link.text.Assign(text);
        return this;
    }
    if (&control == targetField) {
        ApplyTarget(text.CStr());
        text.Assign(link.target);
        return this;
    }
    return Dialog::FormatControlText(text, control);
}

CommandTarget* LinkDialog::PopupNotify(PopupItemRecord& record)
{
    if (record.popup != kindPopup)
        return Dialog::PopupNotify(record);
    if (record.kind == PopupItemKind::Describe) {
        const std::string label = KindChoiceLabel(record.index);
        SetPopupItemText(record, label);
    } else {
        SetKindChoice(record.index);
    }
    return this;
}

void LinkDialog::Draw()
{
    Dialog::Draw();
    DrawTextById(kLinkTextLabelRect, text::kLinkTextLabel);
    // The target's label names the current kind choice.
    const std::string kindLabel = KindChoiceLabel(KindChoiceIndex());
    DrawTextInBox(kLinkTargetLabelRect, kindLabel.c_str());
    if (dropHighlight) {
        if (DrawingPort* port = CurrentPort()) {
            const RgbColor fore = port->ForeColor();
            // The frame is drawn in a table colour, and the port's previous fore colour is
            // restored afterwards.
            port->SetForeColor(TableColor(kLinkDropFrameColour));
            port->FrameRect(bounds);
            port->SetForeColor(fore);
        }
    }
}

void LinkDialog::ChooseFile()
{
    // Does nothing while an error is still pending.
    if (IsErrorPending())
        return;
    FilePath path;
    // The file dialog starts from the current target when it is a file link.
    if (link.type == LinkType::File && !link.target.IsEmpty())
        path = FilePath(std::string(link.target.View()));
    if (!path.AskOpenFile(kLinkAnyFileKind)) {
        // Cancelling the file dialog leaves the link dialog as it was, and usable.
        if (GetPendingError().message.code == kMessageCancelled)
            ClearError();
        return;
    }
    TransferData package;
    package.AddFile(kTransferFile, path);
    (void)AcceptDropOn(package, kLinkDropBoth);
}

void LinkDialog::Command(int32_t command, Control& control)
{
    if (&control == fileButton) {
        ChooseFile();
        return;
    }
    Dialog::Command(command, control);
}

bool LinkDialog::Confirm()
{
    // Both fields are committed first, so an edit still in progress reaches the link before it is
    // read.
    textField->CommitEdit();
    targetField->CommitEdit();
    // The link text is read back from the field and trimmed; the target is whatever ApplyTarget
    // last left in link.
    link.text.AssignBytes(textField->Text());
    link.text.Trim();
    scanner.type = link.type;
    scanner.kind = link.kind;
    scanner.text.Assign(link.text);
    scanner.target.Assign(link.target);
    LinkRegistry::ReplaceInSource(scanner, source);
    // Confirmation is never refused.
    return true;
}

bool LinkDialog::Run()
{
    RunModal();
    // True unless the dialog was cancelled.
    return !WasCancelled();
}

bool RunLinkDialog(LinkScanner& scanner, String& source, Pane& pane)
{
    LinkDialog dialog(scanner, source, pane);
    return dialog.Run();
}

void RegisterLinkDialog()
{
    // The static runner outlives every call, so the service can keep its address.
    static DialogLinkRunner runner;
    Service<LinkDialogRunner>::Register(&runner);
}

}  // namespace vek
