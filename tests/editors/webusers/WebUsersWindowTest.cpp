// WebUsersWindowTest: the web users editor headless: its working copy and close question, renaming,
// deleting, the "## WebUsers" blocks on the clipboard and in files (never with a password), the
// password asked before it opens, and the rights table it shares with the web service.
#include "editors/webusers/WebUsersWindow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProgramMenus.h"
#include "docwindows/controls/SubsetSelectorRow.h"
#include "drawing/ClipboardText.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/GridView.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "model/base/BaseProtection.h"
#include "model/base/ModelServices.h"
#include "model/selections/SubsetList.h"
#include "platform/FilePath.h"
#include "support/AnsweringUser.h"
#include "support/HeadlessInput.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

std::string NameOf(const WebUserList& users, int32_t i)
{
    const WebUser* user = users.At(i);
    return user != nullptr && user->name != nullptr ? user->name : "";
}

std::vector<std::string> Names(const WebUserList& users)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < users.Count(); ++i)
        names.push_back(NameOf(users, i));
    return names;
}

std::string TempPath(const char* name)
{
    return ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WebUsersWindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ResetMouseState();
        application = std::make_unique<Application>(true);
    }
    void TearDown() override
    {
        while (DocumentWindow* w = DocumentWindow::First())
            delete w;
        application.reset();
        ClearError();
    }

    // The base with users "ann" (password "a1", cards) and "Bob".
    void AddTwoUsers()
    {
        WebUser* ann = base.WebUsers().AddUser("ann");
        WebUserList::SetUserText(ann->password, "a1");
        ann->cl = 1;
        base.WebUsers().AddUser("Bob");
    }

    WebUsersWindow& Open()
    {
        WebUsersWindow* window = WebUsersWindow::Open(base, WindowOpen::Shown);
        EXPECT_NE(window, nullptr);
        input.RunUntilQuiet();
        return *window;
    }

    void Type(std::string_view text)
    {
        for (char c : text)
            input.Key(uint8_t(c));
        input.RunUntilQuiet();
    }

    test::Watchdog watchdog{"web users window test", 120};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
};

// An empty base starts with one user; what is typed goes into the working copy, and the base gets
// it only when the close question is answered with save.
TEST_F(WebUsersWindowTest, TypedUserReachesTheBaseOnlyWhenSaved)
{
    WebUsersWindow& window = Open();
    ASSERT_EQ(window.Users().Count(), 1);
    EXPECT_EQ(window.SelectedUser(), 0);
    EXPECT_EQ(NameOf(window.Users(), 0), std::string(LoadText(text::kWebUserItem)) + " 1");

    window.NameField().TakeFocus();
    window.NameField().SetSelection(0, 1000);
    Type("carol\t");
    window.PasswordField().TakeFocus();
    Type("secret  ");
    window.RightBox(WebUserRight::Cards).Toggle();
    window.LanguagePopup().SelectItem(3, 1);  // Swedish
    EXPECT_FALSE(base.WebUsers().HasUsers()) << "nothing reaches the base before closing";

    {
        test::AnsweringUser cancel(1);
        EXPECT_FALSE(CommandTarget::CloseIfAllowed(&window, CloseMode::Normal));
        EXPECT_EQ(cancel.codes, std::vector<int32_t>{message::kSaveObjectChanges});
    }
    test::AnsweringUser save(0);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(&window, CloseMode::Normal));
    const WebUser* carol = base.WebUsers().Find("carol");
    ASSERT_NE(carol, nullptr);
    EXPECT_STREQ(carol->password, "secret") << "trimmed at the end";
    EXPECT_TRUE(HasWebUserRight(*carol, WebUserRight::Cards));
    EXPECT_FALSE(HasWebUserRight(*carol, WebUserRight::BaseInfo));
    EXPECT_EQ(carol->language, 12);
    EXPECT_TRUE(base.IsModified());
}

TEST_F(WebUsersWindowTest, ClosingWithoutSavingLeavesTheBaseAsItWas)
{
    AddTwoUsers();
    WebUsersWindow& window = Open();
    window.SelectUser(0);
    window.SetSelectedPassword("changed");
    window.SetSelectedRight(WebUserRight::Drill, true);
    test::AnsweringUser discard(2);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(&window, CloseMode::Normal));
    EXPECT_STREQ(base.WebUsers().Find("ann")->password, "a1");
    EXPECT_EQ(base.WebUsers().Find("ann")->bd, 0);

    // Unchanged, nothing is asked.
    WebUsersWindow& again = Open();
    test::AnsweringUser nobody(0);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(&again, CloseMode::Normal));
    EXPECT_TRUE(nobody.codes.empty());
}

// The window opens with the first user's name selected, and Ctrl+A in the name field selects its
// text: a typed name replaces the default whole. Before, the window's Select All (the list's users)
// took Ctrl+A, and "anna" went in front of the default ("annaWeb User 1").
TEST_F(WebUsersWindowTest, ATypedNameReplacesTheDefaultWhole)
{
    BuildProgramMenus();
    for (const bool selectAll : {false, true}) {
        SCOPED_TRACE(selectAll ? "Ctrl+A first" : "as opened");
        WebUsersWindow& window = Open();
        if (selectAll) {
            window.NameField().SetSelection(0, 0);
            input.Key('a', kModifierCommand);
        }
        Type("anna\t");
        EXPECT_EQ(Names(window.Users()), std::vector<std::string>{"anna"});
        test::AnsweringUser discard(2);
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(&window, CloseMode::Normal));
    }
    ForgetProgramMenus();
}

// An untouched window closes without a question, though it shows a first user ("Web User 1"), as the
// authorizations window with its empty entry does. A user without a password is never stored
// unasked: saving tells it (8740) and the window stays, at that user's password; with a password
// typed the users are stored. Before, Return on the question stored a user with no password.
TEST_F(WebUsersWindowTest, NothingIsAskedForNothingAndNoUserIsStoredWithoutAPassword)
{
    {
        WebUsersWindow& window = Open();
        test::AnsweringUser nobody(0);
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(&window, CloseMode::Normal));
        EXPECT_TRUE(nobody.codes.empty());
        EXPECT_FALSE(base.WebUsers().HasUsers());
        EXPECT_FALSE(base.IsModified());
    }
    WebUsersWindow& window = Open();
    window.SetSelectedRight(WebUserRight::Cards, true);
    {
        test::AnsweringUser save(0);
        EXPECT_FALSE(CommandTarget::CloseIfAllowed(&window, CloseMode::Normal));
        EXPECT_EQ(save.codes, (std::vector<int32_t>{message::kSaveObjectChanges, message::kWebUserWithoutPassword}));
        EXPECT_FALSE(base.WebUsers().HasUsers());
        EXPECT_TRUE(window.PasswordField().IsFocused());
    }
    Type("s3cret\t");
    test::AnsweringUser save(0);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(&window, CloseMode::Normal));
    const WebUser* user = base.WebUsers().Find((std::string(LoadText(text::kWebUserItem)) + " 1").c_str());
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(user->password, "s3cret");
    EXPECT_TRUE(HasWebUserRight(*user, WebUserRight::Cards));
}

TEST_F(WebUsersWindowTest, RenamingToATakenNameRestoresTheOldName)
{
    AddTwoUsers();
    WebUsersWindow& window = Open();
    window.SelectUser(1);  // Bob
    EXPECT_FALSE(window.RenameSelectedUser("ANN"));
    EXPECT_EQ(window.NameField().Text(), "Bob");
    EXPECT_FALSE(window.RenameSelectedUser(""));
    EXPECT_EQ(window.NameField().Text(), "Bob");

    // A new name sorts the list again; the user stays selected.
    ASSERT_TRUE(window.RenameSelectedUser("Aaron  "));
    EXPECT_EQ(Names(window.Users()), (std::vector<std::string>{"Aaron", "ann"}));
    EXPECT_EQ(window.SelectedUser(), 0);
    EXPECT_EQ(window.NameField().Text(), "Aaron");
}

TEST_F(WebUsersWindowTest, DeletingSelectsTheUserAtThatPlaceOrTheNewLast)
{
    base.WebUsers().AddUser("a");
    base.WebUsers().AddUser("b");
    base.WebUsers().AddUser("c");
    WebUsersWindow& window = Open();
    window.SelectUser(1);
    window.ClearSelectedUsers();
    EXPECT_EQ(Names(window.Users()), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(window.SelectedUser(), 1);
    window.ClearSelectedUsers();  // the last one
    EXPECT_EQ(Names(window.Users()), (std::vector<std::string>{"a"}));
    EXPECT_EQ(window.SelectedUser(), 0);
    window.ClearSelectedUsers();
    EXPECT_EQ(window.SelectedUser(), -1);
    EXPECT_FALSE(window.NameField().IsEnabled()) << "no selection disables the fields";
}

// Copies carry no password; a pasted user whose name exists comes in under a new unique name.
TEST_F(WebUsersWindowTest, CopiedUsersPasteUnderUniqueNamesWithoutPasswords)
{
    AddTwoUsers();
    WebUsersWindow& window = Open();
    window.SelectAllUsers();
    window.CopySelectedUsers();
    const std::string clipboard = GetClipboardText().value_or("");
    EXPECT_EQ(clipboard.rfind("## WebUsers\r", 0), 0u) << clipboard;
    EXPECT_EQ(clipboard.find("a1"), std::string::npos) << "a password reached the clipboard";
    EXPECT_NE(clipboard.find("CL"), std::string::npos);

    EXPECT_EQ(window.PasteUsers(), 2);
    ASSERT_EQ(window.Users().Count(), 4);
    const std::vector<std::string> names = Names(window.Users());
    for (size_t i = 0; i + 1 < names.size(); ++i)
        EXPECT_STRCASENE(names[i].c_str(), names[i + 1].c_str());
    // The copy of ann has her right but no password; ann herself keeps hers.
    int32_t copies = 0;
    for (int32_t i = 0; i < window.Users().Count(); ++i) {
        const WebUser* user = window.Users().At(i);
        if (NameOf(window.Users(), i) == "ann") {
            EXPECT_STREQ(user->password, "a1");
        } else if (user->cl != 0) {
            EXPECT_EQ(user->password, nullptr);
            ++copies;
        }
    }
    EXPECT_EQ(copies, 1);

    // Duplicate stays in memory: the copy keeps the password.
    window.SelectUser(0);
    window.DuplicateSelectedUsers();
    EXPECT_EQ(window.Users().Count(), 5);

    // Two blocks one after the other: the second block's header line ends the first block.
    PutClipboardText("## WebUsers\rU\txavier\rCL\r## WebUsers\rU\tyvonne\rBD\r");
    EXPECT_EQ(window.PasteUsers(), 2);
    ASSERT_NE(window.Users().Find("xavier"), nullptr);
    ASSERT_NE(window.Users().Find("yvonne"), nullptr);
    EXPECT_EQ(window.Users().Find("xavier")->cl, 1);
    EXPECT_EQ(window.Users().Find("yvonne")->bd, 1);
}

TEST_F(WebUsersWindowTest, ExportWritesNoPasswordAndImportRefusesBaseFiles)
{
    AddTwoUsers();
    WebUsersWindow& window = Open();
    const std::string exported = TempPath("web-users.txt");
    ASSERT_TRUE(window.ExportUsers(FilePath(exported)));
    const std::string text = FileText(exported);
    EXPECT_NE(text.find("## WebUsers"), std::string::npos);
    EXPECT_NE(text.find("ann"), std::string::npos);
    EXPECT_EQ(text.find("a1"), std::string::npos) << "a password reached the export";
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(&window, CloseMode::WindowsOnly));

    Base other{FilePath(), 2};
    WebUsersWindow* importing = WebUsersWindow::Open(other, WindowOpen::Shown);
    ASSERT_NE(importing, nullptr);
    const FilePath exportedPath(exported);
    EXPECT_EQ(importing->ImportUsers(&exportedPath), 2);
    EXPECT_EQ(Names(importing->Users()), (std::vector<std::string>{"ann", "Bob", std::string(LoadText(text::kWebUserItem)) + " 1"}));
    std::remove(exported.c_str());

    const std::string baseFile = TempPath("web-users-base.vkx");
    ASSERT_TRUE(SaveBaseToPath(base, FilePath(baseFile), nullptr));
    const FilePath basePath(baseFile);
    EXPECT_EQ(importing->ImportUsers(&basePath), -1);
    EXPECT_EQ(GetPendingError().message.code, message::kImportFileUnreadable);
    EXPECT_EQ(importing->Users().Count(), 3);
    ClearError();
    std::remove(baseFile.c_str());
}

// An apply that runs short of memory at any allocation leaves the base's users as they were, and
// the window stays open with the edit.
TEST_F(WebUsersWindowTest, AFailedApplyLeavesTheBaseAsItWas)
{
    AddTwoUsers();
    WebUsersWindow& window = Open();
    window.SelectUser(0);
    ASSERT_TRUE(window.RenameSelectedUser("anna"));
    window.SetSelectedPassword("longer password");
    WebUserList before(&base);
    ASSERT_TRUE(before.CopyFrom(base.WebUsers()));
    bool applied = false;
    for (int32_t allowed = 0; allowed < 64 && !applied; ++allowed) {
        SCOPED_TRACE(allowed);
        MemFailAllocationsAfter(allowed);
        applied = window.ApplyToBase();
        MemFailAllocationsAfter(-1);
        if (!applied) {
            EXPECT_EQ(GetPendingError().message.code, message::kOutOfMemory);
            EXPECT_TRUE(base.WebUsers().Equals(before));
            ClearError();
        }
    }
    ASSERT_TRUE(applied);
    EXPECT_TRUE(base.WebUsers().CheckLogin("anna", "longer password"));
}

// The applied users are in the base's file when it is saved, and read back as they were.
TEST_F(WebUsersWindowTest, AppliedUsersSurviveSavingAndReopeningTheBase)
{
    WebUsersWindow& window = Open();
    ASSERT_TRUE(window.RenameSelectedUser("dora"));
    window.SetSelectedPassword("pw");
    window.SetSelectedTemplateFilter("Sales*");
    window.SetSelectedNumberFormat(5);
    window.SetSelectedRight(WebUserRight::SingleSignOn, true);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(&window, CloseMode::PressDefault));

    const std::string path = TempPath("web-users-saved.vkx");
    ASSERT_TRUE(SaveBaseToPath(base, FilePath(path), nullptr));
    std::unique_ptr<Base> read(OpenBaseFile(FilePath(path), nullptr, kOpenSecondCopy));
    std::remove(path.c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->WebUsers().Equals(base.WebUsers()));
    EXPECT_TRUE(read->WebUsers().CheckLogin("dora", "pw"));
}

// Every right of the table has its check box, labelled by the table's text, and the box sets exactly
// the field that the web service reads.
TEST_F(WebUsersWindowTest, EachRightOfTheTableHasItsBox)
{
    WebUsersWindow& window = Open();
    for (const WebUserRightRow& row : WebUserRightRows()) {
        SCOPED_TRACE(row.key);
        CheckBox& box = window.RightBox(row.right);
        EXPECT_EQ(box.Label(), LoadText(row.checkBoxText));
        box.Toggle();
        const WebUser& user = *window.Users().At(window.SelectedUser());
        EXPECT_EQ(user.*(row.field), 1);
        for (const WebUserRightRow& other : WebUserRightRows()) {
            if (other.right != row.right) {
                EXPECT_FALSE(HasWebUserRight(user, other.right)) << other.key;
            }
        }
        box.Toggle();
        EXPECT_FALSE(HasWebUserRight(user, row.right));
    }
}

// Regression: a template condition the text matcher refused was stored without a word, and the web
// service then showed the user every template. A right that cannot be read is told when it is written
// (and grants nothing on the web); what was typed is kept, so that it can be mended.
TEST_F(WebUsersWindowTest, ARightThatCannotBeReadIsToldWhenWritten)
{
    ASSERT_NE(base.Subsets().CreateSubset("North"), nullptr);
    std::string names;
    for (int32_t i = 1; i <= 100; ++i)
        names += "Report " + std::to_string(100 + i).substr(1) + "|";
    WebUsersWindow& window = Open();
    struct Case {
        bool subset;
        std::string typed;
        int32_t told;  // 0: nothing
    };
    const Case cases[] = {
        {false, "Q1|Q2", 0},
        {false, std::string(101, '(') + "Q1" + std::string(101, ')'), message::kWebUserTemplatesRefused},
        {false, names + "Q1", 0},
        {true, "North", 0},
        {true, "South", message::kWebUserSubsetUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 20));
        TextField& field = c.subset ? static_cast<TextField&>(window.SubsetRow()) : window.TemplateFilterField();
        field.TakeFocus();
        field.SetSelection(0, 100000);
        test::AnsweringUser user(0);
        Type(c.typed + "\t");
        EXPECT_EQ(user.codes, c.told != 0 ? std::vector<int32_t>{c.told} : std::vector<int32_t>{});
        const WebUser& edited = *window.Users().At(window.SelectedUser());
        EXPECT_STREQ(c.subset ? edited.subsetName : edited.templateFilter, c.typed.c_str());
    }
}

// A password dialog that answers with a typed text.
class TypedPassword final : public HeadlessModelServices {
public:
    explicit TypedPassword(const char* text) : typed(text) {}
    int32_t AskPassword(Base*, String& out, int32_t promptText) override
    {
        prompts.push_back(promptText);
        out.AssignCStr(typed.c_str());
        return 1;
    }
    std::string typed;
    std::vector<int32_t> prompts;

private:
    ScopedService<ModelServices> registered{this};
};

TEST_F(WebUsersWindowTest, AProtectedBaseAsksItsPasswordFirst)
{
    ASSERT_TRUE(base.Protection().SetPassword("door"));
    {
        TypedPassword wrong("window");
        EXPECT_EQ(WebUsersWindow::Open(base, WindowOpen::Shown), nullptr);
        EXPECT_EQ(GetPendingError().message.code, message::kWrongPassword);
        EXPECT_EQ(wrong.prompts, std::vector<int32_t>{text::kPasswordPromptWebUsers});
        ClearError();
    }
    TypedPassword right("DOOR");
    EXPECT_NE(WebUsersWindow::Open(base, WindowOpen::Shown), nullptr);
}

}  // namespace
}  // namespace vek
