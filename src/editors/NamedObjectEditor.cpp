// NamedObjectEditor: the save name, the close question and its answers, and the question before deleting.
#include "editors/NamedObjectEditor.h"

#include "docwindows/DocumentWindow.h"
#include "foundation/memory/MemoryHandle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/Utf8.h"
#include "gui/CommandTarget.h"

namespace vek {

namespace {

// The bytes CanOpenEditor's trial allocation asks for before an editor may open.
constexpr int32_t kEditorMemoryTest = 16384;

}  // namespace

// For example "  Ab c  " with limit 3 trims to "Ab c", is cut to "Ab " (3 bytes) and loses its
// last blank, giving "Ab".
std::string TrimAndCut(std::string_view text, int32_t limit)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::string kept(text.substr(0, static_cast<size_t>(Utf8SafeCut(text, limit))));
    // The cut can land just after a blank inside the text, so blanks are trimmed once more after
    // cutting.
    while (!kept.empty() && kept.back() == ' ')
        kept.pop_back();
    return kept;
}

NamedObjectEditor::NamedObjectEditor(DocumentWindow& editorWindow, Naming kindNaming)
    : window(editorWindow), naming(kindNaming)
{
}

NamedObjectEditor::~NamedObjectEditor() = default;

void NamedObjectEditor::SettleEdit() {}

// A name typed equal to the default is numbered as well as an empty one, so both come out the
// same.
void NamedObjectEditor::DefaultedName(std::string name, bool numberDefault, String& out) const
{
    const std::string fallback = LoadText(naming.defaultNameText);
    out.AssignCStr(name.empty() ? fallback.c_str() : name.c_str());
    if (numberDefault && (name.empty() || name == fallback))
        IncrementTrailingNumber(out);
}

void NamedObjectEditor::ShowObject(void* object) { window.SetShownObject(object, nullptr); }

std::string NamedObjectEditor::SaveName() const
{
    std::string name = TrimAndCut(TypedName(), naming.maxNameBytes);
    // Only a new object falls back to the window title. A stored object with nothing typed reaches
    // UniqueName empty and so takes the default name.
    if (name.empty() && StoredName() == nullptr)
        name = TrimAndCut(window.Title(), naming.maxNameBytes);
    return UniqueName(name);
}

bool NamedObjectEditor::HasChanges() const
{
    const char* stored = StoredName();
    // A new object counts as changed by its content alone. A stored one is changed by its content,
    // else by a save name (trimmed, cut and made unique) that differs from its stored name.
    if (stored == nullptr || ContentDiffers())
        return ContentDiffers();
    return SaveName() != stored;
}

EditorClosing NamedObjectEditor::AskBeforeClosing(CloseMode mode)
{
    if (mode == CloseMode::WindowsOnly)
        return EditorClosing::Close;
    SettleEdit();
    if (!HasChanges())
        return EditorClosing::Close;
    // Taken before the question because the message shows it, and kept as the store's name unless
    // save as new recomputes it.
    std::string name = SaveName();
    if (mode != CloseMode::PressDefault) {
        const bool stored = StoredName() != nullptr;
        const int32_t answer =
            AskSaveChanges(&window, stored ? message::kSaveObjectChanges : message::kSaveNewObject, name.c_str(),
                           stored ? SaveChangesButtons::Stored : SaveChangesButtons::New);
        // Answer 1 cancels, 2 closes without saving, and 3 on a stored object saves as new. Any
        // other answer, and every PressDefault close, goes on to store under the name.
        if (answer == 1)
            return EditorClosing::KeepOpen;
        if (answer == 2)
            return EditorClosing::Close;
        if (answer == 3 && stored) {
            // Save as new: the stored object stays as it was.
            ForgetStoredObject();
            // Once the stored object is forgotten it no longer counts as the edited one in
            // UniqueName, so the new object's name is made unique against it.
            name = SaveName();
        }
    }
    // The window closes even when the store failed; only the pending error tells.
    if (!Store(name))
        SetOutOfMemoryError();
    return EditorClosing::Close;
}

bool NamedObjectEditor::ConfirmDeleteAndClose()
{
    // A new object has nothing stored, so nothing is asked and the window stays.
    if (StoredName() == nullptr)
        return false;
    Message message;
    message.code = message::kConfirmDelete;
    message.AddText(window.Title().c_str());
    message.AddNumber(text::kDelete);
    message.AddNumber(text::kCancel);
    message.owner = &window;
    message.answer = 1;  // unattended: nothing is deleted
    // Delete is the first button and Cancel the second, and answer 1 keeps the object.
    if (ReportMessage(message) == 1)
        return false;
    // WindowsOnly makes AskBeforeClosing ask nothing and save nothing, so the deleted edit is not
    // stored back; the result tells whether the window really went.
    return CommandTarget::CloseIfAllowed(&window, CloseMode::WindowsOnly) != 0;
}

DocumentWindow* BringEditorForward(DocumentKind kind, const void* object)
{
    if (object == nullptr)
        return nullptr;
    // Every open document window is walked, and a match needs the same kind and the very same
    // object pointer, not an equal name.
    for (DocumentWindow* w = DocumentWindow::First(); w != nullptr; w = w->NextOpenWindow()) {
        if (w->WindowKind() == kind && w->ShownObject() == object) {
            w->BringToFront();
            return w;
        }
    }
    return nullptr;
}

// A failed trial allocation refuses the new editor before any window is made.
bool CanOpenEditor() { return TestHandleAlloc(kEditorMemoryTest); }

}  // namespace vek
