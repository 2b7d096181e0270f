// AuthorizationsWindowTest: the authorizations window headless: the fields' normalisation, the close
// question and what reaches the base, the clipboard commands, import and export, the password asked
// before the window, and a base saved and read again.
#include "editors/authorizations/AuthorizationsWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/ClipboardText.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/setups/SaveSettings.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/PushButton.h"
#include "gui/editing/TextField.h"
#include "gui/lists/GridView.h"
#include "model/base/Base.h"
#include "model/base/BaseProtection.h"
#include "model/base/ChangeRecord.h"
#include "model/base/ModelServices.h"
#include "platform/FilePath.h"
#include "platform/events/WindowSystem.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

using authorization_item::kCodeField;
using authorization_item::kComputerField;
using authorization_item::kUserField;

// Answers every question with a fixed button index and records each message code in the order
// asked; a case makes one just before the step that may ask and then compares codes with the
// questions it expects.
class Answers final : public MessageHandler {
public:
    explicit Answers(int32_t answer) : answer(answer) {}
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        return answer;
    }
    int32_t IsUnattended() override { return 1; }

    int32_t answer;
    std::vector<int32_t> codes;
};

// Stands in for the model services while it lives, through the ScopedService member. AskPassword
// counts its calls, hands back `typed` as the password the user entered and returns `answer`,
// which is 1 unless a test changes it.
class PasswordAnswers final : public HeadlessModelServices {
public:
    int32_t AskPassword(Base*, String& out, int32_t) override
    {
        ++asked;
        out.AssignCStr(typed.c_str());
        return answer;
    }
    std::string typed;
    int32_t answer = 1;
    int32_t asked = 0;

private:
    // Registers this object as the ModelServices service when it is constructed, and keeps it
    // registered for the object's lifetime.
    ScopedService<ModelServices> registered{this};
};

// Reads the base's current password into a std::string so that cases can compare it with literals
// such as "old" and "new".
std::string Password(const Base& base)
{
    String text;
    base.Protection().PasswordText(text);
    return std::string(text.View());
}

class AuthorizationsWindowTest : public ::testing::Test {
public:
    // Deletes whichever window comes first until none is left. A window that a failed assertion
    // left open then cannot carry into the next test; any pending error is cleared for the same
    // reason.
    void TearDown() override
    {
        while (DocumentWindow* w = DocumentWindow::First())
            delete w;
        ClearError();
    }

    // EXPECT_NE records a failure but does not stop the test, so callers still ASSERT on the
    // result before they use the window.
    AuthorizationsWindow* Open(Base& on)
    {
        AuthorizationsWindow* window = OpenAuthorizationsWindow(on, WindowOpen::Shown);
        EXPECT_NE(window, nullptr);
        return window;
    }

    // Types a text into a field of the selected entry and commits it.
    static std::string Commit(AuthorizationsWindow& window, int32_t field, const char* text)
    {
        // Reading the text back after the commit returns what the field kept. That is the
        // normalised form, not what was typed.
        window.Field(field).SetTextAfterLink(text);
        return std::string(window.Field(field).Text());
    }

    test::Watchdog watchdog{"authorizations window test", 120};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    // Members are built in declaration order, so the headless window system is registered before
    // the Application is created.
    std::unique_ptr<Application> application = std::make_unique<Application>(true);
    Base base{FilePath(), 1};
    Base other{FilePath(), 2};
};

TEST_F(AuthorizationsWindowTest, AnEmptyBaseShowsOneEmptyEntryAndTheFieldsNormaliseWhatIsTyped)
{
    AuthorizationsWindow* window = Open(base);
    ASSERT_NE(window, nullptr);
    // A base with no authorizations opens with one empty entry, already selected, so the fields
    // edit it at once.
    ASSERT_EQ(window->Entries().Count(), 1);
    EXPECT_EQ(window->SelectedEntry(), 0);
    EXPECT_TRUE(window->ThisComputerButton().IsEnabled()) << "the entry is empty";

    // The code field trims the typed text, upper-cases it and brings it to the full form shown.
    // Text that cannot be read as a code leaves the field empty.
    EXPECT_EQ(Commit(*window, kCodeField, " ab12x3 "), "AB12N300");
    // The entry now has a code, so the button that fills in this user and computer is disabled; it
    // serves only empty entries.
    EXPECT_FALSE(window->ThisComputerButton().IsEnabled());
    EXPECT_EQ(Commit(*window, kCodeField, "not a code"), "");
    EXPECT_EQ(Commit(*window, kUserField, "  Anna  "), "Anna");
    // Each part of the computer name is trimmed, and the run of returns between the parts becomes
    // a single separator.
    EXPECT_EQ(Commit(*window, kComputerField, " pc \r\r Linux "), "pc\rLinux");
    // "=" stands for this user and this computer.
    EXPECT_FALSE(Commit(*window, kUserField, "=").empty());
    EXPECT_NE(Commit(*window, kComputerField, "=").find('\r'), std::string::npos);
    // The code is empty here because the earlier "not a code" commit cleared it.
    EXPECT_EQ(window->Entries().At(0)->code, "");
    EXPECT_EQ(window->Entries().At(0)->userName, std::string(window->Field(kUserField).Text()));

    // The button fills only an empty entry.
    const int32_t fresh = window->NewEntry();
    // NewEntry returns the index of the entry it adds and selects that entry, so the fields and
    // the button now apply to it.
    EXPECT_EQ(window->SelectedEntry(), fresh);
    ASSERT_TRUE(window->ThisComputerButton().IsEnabled());
    window->FillThisUserAndComputer();
    EXPECT_EQ(window->Entries().At(fresh)->userName, window->Entries().At(0)->userName);
    EXPECT_EQ(window->Entries().At(fresh)->computer, window->Entries().At(0)->computer);
}

TEST_F(AuthorizationsWindowTest, TheBaseChangesOnlyWhenTheWindowClosesWithSaving)
{
    ASSERT_TRUE(base.Protection().SetPassword("old"));
    base.Protection().Authorizations().Add(Authorization{"Bo", "", "CD34S000"});
    PasswordAnswers passwords;
    passwords.typed = "old";
    struct Case {
        const char* what;
        const char* password;
        const char* user;
        int32_t answer;
        std::vector<int32_t> asked;
        bool closed;
        std::string passwordAfter;
        int32_t entriesAfter;
    };
    const Case cases[] = {
        {"nothing changed asks nothing", "old", nullptr, 0, {}, true, "old", 1},
        {"cancel keeps the window", "new", nullptr, 1, {message::kSaveObjectChanges}, false, "old", 1},
        {"close without saving", "new", "Anna", 2, {message::kSaveObjectChanges}, true, "old", 1},
        {"save the password", "new", nullptr, 0, {message::kSaveObjectChanges}, true, "new", 1},
        {"save a new entry", "new", "Anna", 0, {message::kSaveObjectChanges}, true, "new", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same base: password "old", the single entry "Bo", and not
        // modified. No case depends on what an earlier case stored.
        ASSERT_TRUE(base.Protection().SetPassword("old"));
        base.Protection().Authorizations().Clear();
        base.Protection().Authorizations().Add(Authorization{"Bo", "", "CD34S000"});
        base.SetModified(false);
        AuthorizationsWindow* window = Open(base);
        ASSERT_NE(window, nullptr);
        window->PasswordField().SetText(c.password);
        window->NewEntry();  // an empty entry is never stored
        if (c.user != nullptr)
            Commit(*window, kUserField, c.user);
        // The answer is the index of the button chosen in the save question. The case names map 0
        // to save, 1 to cancel and 2 to close without saving.
        Answers answers(c.answer);
        EXPECT_EQ(CommandTarget::CloseIfAllowed(window, CloseMode::Normal) != 0, c.closed);
        EXPECT_EQ(answers.codes, c.asked);
        EXPECT_EQ(Password(base), c.passwordAfter);
        EXPECT_EQ(base.Protection().Authorizations().Count(), c.entriesAfter);
        // Every case that saves also changes the password, so the base is modified exactly when
        // the password after the close differs from "old".
        EXPECT_EQ(base.IsModified(), c.passwordAfter != "old");
        // A cancelled close leaves the window open. Closing it with WindowsOnly asks nothing, so
        // the next case's Open gets a new window rather than this one brought forward.
        if (!c.closed)
            CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly);
    }
}

TEST_F(AuthorizationsWindowTest, APasswordTheBaseCannotTakeLeavesItAsItWas)
{
    ASSERT_TRUE(base.Protection().SetPassword("old"));
    PasswordAnswers passwords;
    passwords.typed = "old";
    AuthorizationsWindow* window = Open(base);
    ASSERT_NE(window, nullptr);
    // The password is one character longer than the protection accepts.
    window->PasswordField().SetText(std::string(BaseProtection::kMaxPasswordLength + 1, 'p').c_str());
    Answers answers(0);
    // The close fails and leaves the error pending. Neither the password nor the window is
    // applied, so the base keeps "old".
    EXPECT_FALSE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal)) << "the edit stays in its window";
    EXPECT_EQ(GetPendingError().message.code, message::kPasswordTooLong);
    EXPECT_EQ(Password(base), "old");
}

TEST_F(AuthorizationsWindowTest, TheWindowOpensOnlyWithTheBasePassword)
{
    PasswordAnswers passwords;
    // Once the base has a password, opening the window first asks for it through AskPassword.
    ASSERT_TRUE(base.Protection().SetPassword("Sesam"));
    passwords.typed = "wrong";
    EXPECT_EQ(OpenAuthorizationsWindow(base, WindowOpen::Shown), nullptr);
    EXPECT_EQ(GetPendingError().message.code, message::kWrongPassword);
    ClearError();
    passwords.typed = "Sesam";
    AuthorizationsWindow* window = OpenAuthorizationsWindow(base, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->PasswordField().Text(), "Sesam");
    // The third open finds the window already open and brings it forward without asking again.
    // That is why asked is 2: the wrong try and the right one.
    EXPECT_EQ(OpenAuthorizationsWindow(base, WindowOpen::Shown), window) << "the open window comes forward";
    EXPECT_EQ(passwords.asked, 2);
}

TEST_F(AuthorizationsWindowTest, EntriesTravelThroughTheClipboardAndFiles)
{
    base.Protection().Authorizations().Add(Authorization{"Anna", "pc\rLinux", "AB12S345"});
    base.Protection().Authorizations().Add(Authorization{"Bo", "", "CD34N000"});
    base.Protection().Authorizations().Add(Authorization{"Cy", "", ""});
    AuthorizationsWindow* window = Open(base);
    ASSERT_NE(window, nullptr);
    // Entries 0 and 2 are selected; with more than one entry selected no entry's fields are shown.
    window->List().SelectOnlyRow(0);
    window->List().SetRowSelected(2, true);
    EXPECT_EQ(window->SelectedEntry(), -1) << "two entries selected: no fields";
    window->CopySelected();
    // The block starts with a header line, followed by one "A" line for each selected entry.
    // Fields are separated by tabs and lines end in returns. The return inside the computer name
    // is written as \x03, and the trailing empty fields of the entry without computer or code are
    // left off.
    EXPECT_EQ(GetClipboardText().value_or(""), "## Authorizations\rA\tAnna\tpc\x03Linux\tAB12S345\rA\tCy\r");

    // Clear takes the selected entries and selects the entry at the first deleted position.
    window->ClearSelected();
    ASSERT_EQ(window->Entries().Count(), 1);
    EXPECT_EQ(window->Entries().At(0)->userName, "Bo");
    EXPECT_EQ(window->SelectedEntry(), 0);

    // Pasting into another base's window takes the place of its one empty entry.
    AuthorizationsWindow* second = Open(other);
    ASSERT_NE(second, nullptr);
    // PasteFromClipboard returns the number of entries it took; here both copied entries are
    // taken.
    EXPECT_EQ(second->PasteFromClipboard(), 2);
    ASSERT_EQ(second->Entries().Count(), 2);
    EXPECT_EQ(*second->Entries().At(0), (Authorization{"Anna", "pc\rLinux", "AB12S345"}));
    EXPECT_EQ(second->SelectedEntry(), 1);
    second->DuplicateSelected();
    EXPECT_EQ(second->Entries().Count(), 3);

    // Export writes the block of all entries; a text file reads back as a paste; a base file is refused.
    test::ScratchFolder folder;
    const FilePath exported(folder.Path("authorizations.txt"));
    // The second window exports all three of its entries: two pasted and one duplicated.
    ASSERT_TRUE(second->Export(&exported, 0));
    // The first window's only remaining entry is cleared, so after the import the count holds only
    // the imported entries.
    window->SelectEntry(0);
    window->ClearSelected();
    EXPECT_EQ(window->ImportFile(exported), 3);
    EXPECT_EQ(window->Entries().Count(), 3);
    // The file begins with a base-file header, so the import refuses it with -1 and reads nothing
    // from it.
    const FilePath baseFile(folder.Write("base.vkx", "##VEK-Text\r##Protection\t\rA\tEve\t\t\r"));
    EXPECT_EQ(window->ImportFile(baseFile), -1);
    EXPECT_EQ(GetPendingError().message.code, message::kImportFileUnreadable);
    EXPECT_EQ(window->Entries().Count(), 3) << "nothing of a refused file is read";
    ClearError();
}

TEST_F(AuthorizationsWindowTest, AppliedEntriesAreSavedWithTheBaseAndReadBack)
{
    test::ScratchFolder folder;
    AuthorizationsWindow* window = Open(base);
    ASSERT_NE(window, nullptr);
    Commit(*window, kUserField, "Anna");
    Commit(*window, kComputerField, "pc\rLinux");
    Commit(*window, kCodeField, "AB12P345");
    // PressDefault applies the entry to the base without asking a question.
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::PressDefault));
    ASSERT_EQ(base.Protection().Authorizations().Count(), 1);
    EXPECT_FALSE(base.Protection().HasProtection()) << "entries need no password to be kept";

    const FilePath path(folder.Path("kept.vkx"));
    SaveSettings settings;
    // The save settings are taken from the base and then switched to the text format before the
    // base is written and opened again.
    settings.FromBase(base);
    settings.SetFormat(kSaveFormatText);
    ASSERT_TRUE(SaveBaseToPath(base, path, &settings));
    Base* loaded = OpenBaseFile(path, nullptr, 0);
    ASSERT_NE(loaded, nullptr);
    // The reopened base must hold authorizations equal to those the window applied; this checks
    // that the entry survives the round trip through the file.
    EXPECT_TRUE(loaded->Protection().Authorizations() == base.Protection().Authorizations());
    delete loaded;
}

}  // namespace
}  // namespace vek
