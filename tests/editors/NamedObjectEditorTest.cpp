// NamedObjectEditorTest: the close question every named-object editor asks, over a minimal editor of
// notes.
#include "editors/NamedObjectEditor.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "docwindows/DocumentWindow.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "gui/Application.h"
#include "platform/events/WindowSystem.h"
#include "support/AnsweringUser.h"

namespace vek {
namespace {

// A stored object for the test editor: a name and a text, kept in a std::list.
struct Note {
    std::string name;
    std::string text;
};

// The smallest editor: a note's name and text, stored into a list of notes.
class NoteEditor final : public DocumentWindow, public NamedObjectEditor {
public:
    // Built hidden with the Macro document kind and the naming rules text::kTimeScaleName and 63.
    // An existing note's name and text are copied into the typed fields, and the title is the
    // stored name or "Untitled note".
    NoteEditor(std::list<Note>& notes, Note* stored)
        : DocumentWindow(DocumentKind::Macro, OriginSize{0, 0, 100, 100}, nullptr, WindowOpen::Hidden),
          NamedObjectEditor(*this, Naming{text::kTimeScaleName, 63}), notes(notes), stored(stored)
    {
        if (stored != nullptr) {
            typedName = stored->name;
            text = stored->text;
        }
        SetTitle(stored != nullptr ? stored->name.c_str() : "Untitled note");
        // FinishConstruction comes last, after the title is set; the destructor pairs it with
        // PrepareDestruction.
        FinishConstruction();
    }
    ~NoteEditor() override { PrepareDestruction(); }

    // Returns 0 when the editor's close question ends in KeepOpen; any other outcome defers to
    // DocumentWindow's own answer.
    int32_t CanClose(CloseMode mode) override
    {
        return AskBeforeClosing(mode) == EditorClosing::KeepOpen ? 0 : DocumentWindow::CanClose(mode);
    }

    std::string typedName;
    std::string text;
    bool storeFails = false;

protected:
    // A note never stored has no stored name. The cases show the window title then serves as the
    // name when the typed name is blank, giving "Untitled note=hello".
    const char* StoredName() const override { return stored != nullptr ? stored->name.c_str() : nullptr; }
    std::string TypedName() const override { return typedName; }
    // For a new note, any text counts as content. For a stored note, only the text is compared
    // here, and the case "a rename alone is a change" shows names are compared separately.
    bool ContentDiffers() const override { return stored != nullptr ? text != stored->text : !text.empty(); }
    // Names come back unaltered, so any change seen in the cases, such as "  Memo  " becoming
    // "Memo", comes from the editor base.
    std::string UniqueName(std::string name) const override { return name; }
    // Returns false without touching the list when storeFails is set. Otherwise it appends a note
    // on the first store and then overwrites that note. A std::list keeps the pointer valid as
    // more notes are added.
    bool Store(const std::string& name) override
    {
        if (storeFails)
            return false;
        if (stored == nullptr)
            stored = &notes.emplace_back();
        *stored = Note{name, text};
        return true;
    }
    // Dropping the pointer makes the next Store append a new note, which is how "save as new"
    // leaves "Old=old" and adds "Copy=new".
    void ForgetStoredObject() override { stored = nullptr; }

private:
    std::list<Note>& notes;
    Note* stored;
};

// The members are built in order: the headless system, its service registration, then the
// application.
class NamedObjectEditorTest : public ::testing::Test {
public:
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    Application application{true};
};

TEST_F(NamedObjectEditorTest, TheCloseQuestionAndWhatEachAnswerStores)
{
    // The answer is the button that AnsweringUser returns: the cases use 0 save, 1 cancel, 2
    // discard and 3 save as new. The asked field lists the message codes expected, and notesAfter
    // lists the notes as "name=text".
    struct Case {
        const char* what;
        bool stored;
        const char* typedName;
        const char* text;
        CloseMode mode;
        int32_t answer;
        std::vector<int32_t> asked;
        bool closed;
        std::vector<std::string> notesAfter;  // "name=text"
    };
    const std::vector<int32_t> askNew{message::kSaveNewObject};
    const std::vector<int32_t> askStored{message::kSaveObjectChanges};
    const Case cases[] = {
        {"a new empty note asks nothing, even named", false, "Named", "", CloseMode::Normal, 0, {}, true, {}},
        {"a new note saved under the title", false, "", "hello", CloseMode::Normal, 0, askNew, true,
         {"Untitled note=hello"}},
        {"a new note under its typed name, trimmed", false, "  Memo  ", "hello", CloseMode::Normal, 0, askNew, true,
         {"Memo=hello"}},
        {"cancel keeps the window", false, "", "hello", CloseMode::Normal, 1, askNew, false, {}},
        {"discard", false, "", "hello", CloseMode::Normal, 2, askNew, true, {}},
        {"a stored note unchanged asks nothing", true, "Old", "old", CloseMode::Normal, 0, {}, true, {"Old=old"}},
        {"a stored note saved in place", true, "Old", "new", CloseMode::Normal, 0, askStored, true, {"Old=new"}},
        {"a rename alone is a change", true, "Renamed", "old", CloseMode::Normal, 0, askStored, true,
         {"Renamed=old"}},
        {"save as new leaves the stored one", true, "Copy", "new", CloseMode::Normal, 3, askStored, true,
         {"Old=old", "Copy=new"}},
        {"close without saving", true, "Old", "new", CloseMode::Normal, 2, askStored, true, {"Old=old"}},
        {"the default button saves without asking", true, "Old", "new", CloseMode::PressDefault, 1, {}, true,
         {"Old=new"}},
        {"closing windows only asks and saves nothing", true, "Old", "new", CloseMode::WindowsOnly, 0, {}, true,
         {"Old=old"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::list<Note> notes;
        if (c.stored)
            notes.push_back(Note{"Old", "old"});
        auto* editor = new NoteEditor(notes, c.stored ? &notes.front() : nullptr);
        editor->typedName = c.typedName;
        editor->text = c.text;
        // Answers every question with c.answer and records the codes it was asked.
        test::AnsweringUser answers(c.answer);
        const bool closed = CommandTarget::CloseIfAllowed(editor, c.mode) != 0;
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(answers.codes, c.asked);
        std::vector<std::string> after;
        for (const Note& note : notes)
            after.push_back(note.name + "=" + note.text);
        EXPECT_EQ(after, c.notesAfter);
        // A window that refused to close is closed with WindowsOnly, so it does not carry over
        // into the next case.
        if (!closed)
            CommandTarget::CloseIfAllowed(editor, CloseMode::WindowsOnly);
    }
}

// A store that runs short of memory must not keep the user in a window that cannot close, nor pass
// silently: the window closes with the error pending.
TEST_F(NamedObjectEditorTest, AStoreShortOfMemoryClosesWithTheErrorPending)
{
    std::list<Note> notes;
    auto* editor = new NoteEditor(notes, nullptr);
    editor->text = "hello";
    // Store will fail, and answer 0 chooses to save, so the close goes through a failing store.
    editor->storeFails = true;
    test::AnsweringUser answers(0);
    // The error is cleared before the close, so IsErrorPending reflects only this close.
    ClearError();
    EXPECT_TRUE(CommandTarget::CloseIfAllowed(editor, CloseMode::Normal));
    EXPECT_TRUE(IsErrorPending());
    ClearError();
    // The failing Store returns before it appends, so no note exists afterwards.
    EXPECT_TRUE(notes.empty());
}

}  // namespace
}  // namespace vek
