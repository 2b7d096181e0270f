// NamedObjectEditor: what every editor of one named object of a base (a time scale, a macro, a save
// setup...) does alike, whatever window it is drawn in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/strings/Identifiers.h"
#include "foundation/strings/String.h"
#include "platform/events/CloseMode.h"

namespace vek {

class DocumentWindow;
enum class DocumentKind : int32_t;

// Blanks off both ends, then cut at a character boundary to at most `limit` bytes (a cut never leaves
// half a character behind, nor a blank at the end).
std::string TrimAndCut(std::string_view text, int32_t limit);

// What the close question came to.
enum class EditorClosing : int32_t {
    Close,     // saved, discarded, or nothing to save: the window may close
    KeepOpen,  // the user cancelled: the window stays with its edit
};

// An editor edits a working copy of its object: the base changes only when the edit is stored, which
// the close question offers. The editor window derives from its window class and from this one, and
// gives the hooks below; this class owns the name the object is saved under, the question and its
// answers (save, cancel, close without saving, save a stored object as a new one) and the question
// before the stored object is deleted.
class NamedObjectEditor {
public:
    // The kind's numbered default name (a new object's title and the name an empty one becomes) and
    // the bytes a name keeps (it must fit its marker line and the menus).
    struct Naming {
        int32_t defaultNameText;
        int32_t maxNameBytes;
    };

    NamedObjectEditor(DocumentWindow& window, Naming naming);
    virtual ~NamedObjectEditor();

    // The name the object is saved under: the typed name trimmed and cut at a character boundary (for
    // a new object with nothing typed, the window title), made unique among the base's objects of the
    // kind (UniqueName).
    std::string SaveName() const;
    // Whether saving would change the base: for a stored object its name or its content differs; for a
    // new one its content holds anything.
    bool HasChanges() const;

    // The close question. CloseMode::WindowsOnly asks nothing and saves nothing. Otherwise the edit is
    // settled and, when it changed anything, stored without asking under PressDefault, else asked:
    // 3203 for a stored object (save, cancel, close without saving, save as new) or 3205 for a new
    // one (save, cancel, discard). Save as new stores a new object and leaves the stored one as it
    // was. A store that ran short of memory leaves the out-of-memory error pending and still closes.
    EditorClosing AskBeforeClosing(CloseMode mode);

    // Deleting the stored object: asks 3208 with the window's title and closes the window without
    // saving. True when the window has gone (this editor with it: the caller destroys the object it
    // took before); false when the user kept the object or the window stayed open.
    [[nodiscard]] bool ConfirmDeleteAndClose();

protected:
    // The stored object's name ("" when it has none); null for a new object.
    virtual const char* StoredName() const = 0;
    // The name as typed in the editor.
    virtual std::string TypedName() const = 0;
    // Whether the content (all but the name) differs from the stored object's; for a new object,
    // whether it holds anything.
    virtual bool ContentDiffers() const = 0;
    // The name made unique among the base's objects of the kind, the edited one excepted; an empty
    // name becomes the default name.
    virtual std::string UniqueName(std::string name) const = 0;
    // Stores the edit under the name, creating the object for a new one; false when memory ran short.
    [[nodiscard]] virtual bool Store(const std::string& name) = 0;
    // Save as new: the editor forgets its stored object and shows a new one.
    virtual void ForgetStoredObject() = 0;
    // Makes the edit ready to be compared and stored (rows tidied); nothing by default.
    virtual void SettleEdit();

    const Naming& GetNaming() const { return naming; }

    // UniqueName for a kind whose base list finds its objects by name (`Count`, `Find(text, length)`):
    // the name made unique in the list, the edited object excepted. An empty name becomes the default
    // name; with numberDefault the default name is numbered at once ("Import Setup 1").
    template <typename List, typename Object>
    std::string UniqueNameIn(const List& list, const Object* edited, std::string name, bool numberDefault) const
    {
        String candidate;
        DefaultedName(std::move(name), numberDefault, candidate);
        (void)MakeNameUnique(candidate, NameVariantStep::TrailingNumber, list.Count() + 1, [&](const String& text) {
            const Object* same = list.Find(text.CStr(), text.Length());
            return same != nullptr && same != edited;
        });
        return std::string(candidate.View());
    }
    // Store's first step: the stored object renamed to the name, or for a new one the object that
    // make() creates, which the window then shows. Null when make() ran short of memory.
    template <typename Object, typename Make>
    Object* StoreUnderName(Object*& stored, const std::string& name, Make&& make)
    {
        if (stored == nullptr) {
            stored = make();
            if (stored != nullptr)
                ShowObject(stored);
        } else if (stored->GetName() == nullptr || name != stored->GetName()) {
            stored->Rename(name.c_str());
        }
        return stored;
    }

private:
    void DefaultedName(std::string name, bool numberDefault, String& out) const;
    void ShowObject(void* object);

    DocumentWindow& window;
    Naming naming;
};

// The open editor of the kind that shows the object, brought to the front; null when there is none
// (always for a null object: every new object gets a window of its own).
DocumentWindow* BringEditorForward(DocumentKind kind, const void* object);
// Whether a new editor may open: false when 16384 bytes of memory cannot be had.
[[nodiscard]] bool CanOpenEditor();

}  // namespace vek
