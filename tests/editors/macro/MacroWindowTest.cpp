// MacroWindowTest: the macro editor headless: its close question and what reaches the base, unique
// names, the password before a protected macro, a macro deleted elsewhere, and running the text.
#include "editors/macro/MacroWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/base/BaseProtection.h"
#include "model/base/ModelServices.h"
#include "model/named/CommandSource.h"
#include "model/named/Macro.h"
#include "platform/FilePath.h"
#include "platform/events/WindowSystem.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

// Answers every question with one button and records the message codes.
class Answers final : public MessageHandler {
public:
    // The answer is the button index returned for every question; in the close cases below, 0
    // saves, 1 cancels, 2 closes without saving and 3 saves as a new macro.
    explicit Answers(int32_t answer) : answer(answer) {}
    // The code is recorded before answering, so a test can compare the whole sequence of
    // questions; an empty list means nothing was asked.
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        return answer;
    }
    int32_t IsUnattended() override { return 1; }

    int32_t answer;
    std::vector<int32_t> codes;
};

// The password dialog, answered by the test.
class PasswordAnswers final : public HeadlessModelServices {
public:
    // Counts each call, keeps the prompt id for checking, and copies the typed text into out; an
    // answer of 0 stands for a cancelled dialog in the cases below.
    int32_t AskPassword(Base*, String& out, int32_t prompt) override
    {
        ++asked;
        lastPrompt = prompt;
        out.AssignCStr(typed.c_str());
        return answer;
    }
    std::string typed;
    int32_t answer = 1;
    int32_t asked = 0;
    int32_t lastPrompt = 0;

private:
    // Declared last, so the registration as the ModelServices happens only after typed and the
    // counters are initialized.
    ScopedService<ModelServices> registered{this};
};

// Records what the interpreter was asked to run.
class RecordingRunner final : public CommandTextRunner {
public:
    // RunningCommandSource can be null; it is mapped to an empty string because a std::string
    // cannot be built from a null pointer.
    bool Run(Base&, std::string_view text) override
    {
        texts.emplace_back(text);
        sources.emplace_back(RunningCommandSource() != nullptr ? RunningCommandSource() : "");
        return true;
    }
    std::vector<std::string> texts;
    std::vector<std::string> sources;
};

// Maps a null command text to an empty string so that results compare with plain string literals.
std::string Commands(const Macro& macro) { return macro.Commands() != nullptr ? macro.Commands() : ""; }

class MacroWindowTest : public ::testing::Test {
public:
    // First() is read again on each pass because deleting a window removes it from the list;
    // ClearError keeps a pending error from reaching the next test.
    void TearDown() override
    {
        while (DocumentWindow* w = DocumentWindow::First())
            delete w;
        ClearError();
    }

    // EXPECT rather than ASSERT because ASSERT cannot return from a function with a value; callers
    // check the result with ASSERT_NE themselves.
    MacroWindow* Open(Macro* macro)
    {
        MacroWindow* window = OpenMacroEditor(base, macro, WindowOpen::Shown);
        EXPECT_NE(window, nullptr);
        return window;
    }

    // Setting the box's value is followed by ControlChanged so the window takes in the flag as it
    // would a user's click.
    void SetFlag(MacroWindow& window, int32_t id, bool on)
    {
        window.FlagBox(id).SetValue(on);
        window.ControlChanged(window.FlagBox(id));
    }

    // Members are built in declaration order: the headless window system is registered before the
    // Application and the Base are made, and they are destroyed in reverse order.
    test::Watchdog watchdog{"macro window test", 120};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    std::unique_ptr<Application> application = std::make_unique<Application>(true);
    Base base{FilePath(), 1};
};

// A macro already holds the default name, so the new one must be stored as that name followed by "
// 1"; the second-menu flag shows up as FlagA, protection as FlagP, and FlagS stays unset.
TEST_F(MacroWindowTest, ANewMacroIsSavedWithTextAndFlagsUnderAUniqueName)
{
    base.Macros().Create(LoadText(text::kMacroName));
    MacroWindow* window = Open(nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Title(), LoadText(text::kMacroName));
    window->CommandsField().SetText("export \"a.txt\"\rsave");
    SetFlag(*window, macro_item::kFlagSecondMenu, true);
    SetFlag(*window, macro_item::kFlagProtected, true);

    Answers answers(0);  // save
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
    EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kSaveNewObject});
    ASSERT_EQ(base.Macros().Count(), 2);
    const Macro* saved = base.Macros().Find((std::string(LoadText(text::kMacroName)) + " 1").c_str());
    ASSERT_NE(saved, nullptr) << "the name was taken, so the new macro is numbered";
    EXPECT_EQ(Commands(*saved), "export \"a.txt\"\rsave");
    EXPECT_TRUE(saved->FlagA());
    EXPECT_FALSE(saved->FlagS());
    EXPECT_TRUE(saved->FlagP());
}

TEST_F(MacroWindowTest, ClosingAsksOnlyWhenSomethingChangedAndKeepsTheBaseUntilSaved)
{
    // stored chooses between editing the stored macro and a new one; answer is the button pressed
    // on the close question; asked, closed, macrosAfter and storedTextAfter are the expected
    // outcome.
    struct Case {
        const char* what;
        bool stored;
        const char* name;
        const char* text;
        bool startup;
        int32_t answer;
        std::vector<int32_t> asked;
        bool closed;
        int32_t macrosAfter;
        const char* storedTextAfter;
    };
    const Case cases[] = {
        {"a new macro with only a name asks nothing", false, "Named", "", false, 0, {}, true, 1, "old"},
        {"an untouched macro asks nothing", true, "Report", "old", false, 0, {}, true, 1, "old"},
        {"cancel keeps the window and the base", true, "Report", "new", false, 1, {message::kSaveObjectChanges}, false, 1,
         "old"},
        {"close without saving", true, "Report", "new", false, 2, {message::kSaveObjectChanges}, true, 1, "old"},
        {"a flag alone is a change", true, "Report", "old", true, 0, {message::kSaveObjectChanges}, true, 1, "old"},
        {"save", true, "Report", "new", false, 0, {message::kSaveObjectChanges}, true, 1, "new"},
        {"save as new leaves the stored macro", true, "Report", "new", false, 3, {message::kSaveObjectChanges}, true, 2,
         "old"},
        {"a renamed macro", true, "Renamed", "old", false, 0, {message::kSaveObjectChanges}, true, 1, "old"},
    };
    // Each case starts again from a single stored macro, "Report" with the text "old", so
    // macrosAfter is 2 only when save-as-new adds a copy.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        base.Macros().DeleteAll();
        Macro* stored = base.Macros().Create("Report");
        stored->SetCommands("old");
        MacroWindow* window = Open(c.stored ? stored : nullptr);
        ASSERT_NE(window, nullptr);
        window->NameField().SetText(c.name);
        window->CommandsField().SetText(c.text);
        // The startup flag is set in every case, so only the case that turns it on differs by its
        // flag alone.
        SetFlag(*window, macro_item::kFlagStartup, c.startup);
        Answers answers(c.answer);
        EXPECT_EQ(CommandTarget::CloseIfAllowed(window, CloseMode::Normal) != 0, c.closed);
        EXPECT_EQ(answers.codes, c.asked);
        EXPECT_EQ(base.Macros().Count(), c.macrosAfter);
        EXPECT_EQ(Commands(*stored), c.storedTextAfter);
        // The stored macro takes the typed name only when the window edited it and the answer was
        // save; in the other cases it keeps "Report".
        EXPECT_EQ(std::string(stored->GetName()), c.answer == 0 && c.stored ? c.name : "Report");
        // A cancelled close leaves the window open with its edit; it is then closed with
        // WindowsOnly so that the next case starts with no window.
        if (!c.closed) {
            EXPECT_EQ(window->CommandsField().Text(), c.text) << "the edit stays in the window";
            CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly);
        }
    }
}

TEST_F(MacroWindowTest, AProtectedMacroOpensOnlyWithTheBasePassword)
{
    PasswordAnswers passwords;
    ASSERT_TRUE(base.Protection().SetPassword("Sesam"));
    Macro* secret = base.Macros().Create("Secret");
    secret->SetCommands("export \"hidden.txt\"");
    secret->SetFlagP(true);
    Macro* open = base.Macros().Create("Open");

    struct Case {
        const char* what;
        Macro* macro;
        const char* typed;
        int32_t answer;
        bool opens;
        int32_t error;
        int32_t asked;
    };
    // An error of 0 means no pending error is expected; asked is the expected number of password
    // dialogs.
    const Case cases[] = {
        {"a wrong password", secret, "guess", 1, false, message::kWrongPassword, 1},
        {"a cancelled dialog", secret, "Sesam", 0, false, 0, 1},
        {"the password in other letter case", secret, "sESAM", 1, true, 0, 1},
        {"an unprotected macro asks nothing", open, "", 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearError();
        passwords.asked = 0;
        passwords.typed = c.typed;
        passwords.answer = c.answer;
        // Called directly, not through Open, because a refused open is expected here and Open
        // would flag a null window.
        MacroWindow* window = OpenMacroEditor(base, c.macro, WindowOpen::Shown);
        EXPECT_EQ(window != nullptr, c.opens);
        EXPECT_EQ(GetPendingError().message.code, c.error);
        EXPECT_EQ(passwords.asked, c.asked);
        if (c.asked > 0) {
            // The prompt id passed to the dialog is checked only when the dialog was shown.
            EXPECT_EQ(passwords.lastPrompt, text::kPasswordPromptWebUsers);
        }
        if (window != nullptr) {
            // An opened window shows the macro's stored text, including the protected one once the
            // password matched.
            EXPECT_EQ(window->CommandsField().Text(), Commands(*c.macro));
            delete window;
        }
    }
    // Without a password on the base nothing is asked.
    ClearError();
    ASSERT_TRUE(base.Protection().SetPassword(""));
    passwords.asked = 0;
    MacroWindow* window = OpenMacroEditor(base, secret, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(passwords.asked, 0);
}

TEST_F(MacroWindowTest, AMacroDeletedElsewhereLeavesItsWindowAsANewMacro)
{
    Macro* stored = base.Macros().Create("Report");
    stored->SetCommands("save");
    MacroWindow* window = Open(stored);
    ASSERT_NE(window, nullptr);
    // Opening a macro that already has a window returns that same window instead of a second one.
    EXPECT_EQ(OpenMacroEditor(base, stored, WindowOpen::Shown), window) << "its open window comes forward";
    EXPECT_TRUE(window->CanDeleteShownObject());

    // Deleting through the base, not the window, must detach the window: it shows no macro and
    // offers no delete.
    base.Macros().Delete(stored);
    EXPECT_EQ(window->ShownMacro(), nullptr);
    EXPECT_FALSE(window->CanDeleteShownObject());
    Answers answers(0);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
    // The detached window is closed as a new macro; answering save stores its text again, so the
    // base ends with one macro holding "save".
    EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kSaveNewObject});
    ASSERT_EQ(base.Macros().Count(), 1);
    EXPECT_EQ(Commands(*base.Macros().First()), "save");
}

TEST_F(MacroWindowTest, DeletingFromTheWindowAsksAndRemovesTheMacro)
{
    Macro* stored = base.Macros().Create("Report");
    MacroWindow* window = Open(stored);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->DeleteObjectCommand(), text::kMenuDeleteMacro);
    {
        Answers keep(1);
        // Answer 1 declines the confirmation, so the call returns false and the macro stays.
        EXPECT_FALSE(window->DeleteShownObject());
        EXPECT_EQ(keep.codes, std::vector<int32_t>{message::kConfirmDelete});
        EXPECT_EQ(base.Macros().Count(), 1);
    }
    Answers remove(0);
    EXPECT_TRUE(window->DeleteShownObject());
    EXPECT_EQ(base.Macros().Count(), 0);
    // Walks every open document window to show that none of the macro kind is left.
    for (DocumentWindow* w = DocumentWindow::First(); w != nullptr; w = w->NextOpenWindow())
        EXPECT_NE(w->WindowKind(), DocumentKind::Macro) << "the window closed with its macro";
}

TEST_F(MacroWindowTest, TheRunButtonRunsTheTextAsItStandsNamedAfterTheWindow)
{
    RecordingRunner runner;
    // The runner is registered only within this test's scope, so RunCommands reaches the
    // RecordingRunner.
    ScopedService<CommandTextRunner> registered{&runner};
    Macro* stored = base.Macros().Create("Report");
    stored->SetCommands("save");
    MacroWindow* window = Open(stored);
    ASSERT_NE(window, nullptr);
    window->CommandsField().SetText("export \"x.txt\"");
    // The text in the field is run, not the stored "save", and the source name is the macro's name
    // "Report".
    window->RunCommands();
    window->CommandsField().SetText("");
    window->RunCommands();  // an empty text runs nothing
    ASSERT_EQ(runner.texts.size(), 1u);
    EXPECT_EQ(runner.texts[0], "export \"x.txt\"");
    EXPECT_EQ(runner.sources[0], "Report");
    EXPECT_EQ(Commands(*stored), "save") << "running does not store the text";
}

TEST(MacroWindowLayout, TheNameFieldFollowsItsTargetWidth)
{
    struct Case {
        int32_t width;
        int32_t target;
    };
    // The cases pin the result: never below 260, width plus 40 up to 340, the width itself from
    // 340 on, and never above 450; for example 219 gives 260, 299 gives 339, 379 gives 379 and 900
    // gives 450.
    const Case cases[] = {{100, 260}, {219, 260}, {220, 260}, {299, 339}, {300, 340},
                          {379, 379}, {380, 380}, {450, 450}, {451, 450}, {900, 450}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(MacroNameTargetWidth(c.width), c.target);
    }
}

}  // namespace
}  // namespace vek
