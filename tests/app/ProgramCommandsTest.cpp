// ProgramCommandsTest: the menu commands whose dialogs and windows exist reach them: the preferences,
// copy options and base options dialogs, a new subset with its window, the subset items, the macro
// and authorization commands, deleting the object of the front window, and saving the templates to a template file of their own.
#include "app/ProgramCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainApplication.h"
#include "app/PreferencesDialog.h"
#include "app/ProgramMenus.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/dialogs/BaseOptionsDialog.h"
#include "editors/authorizations/AuthorizationsWindow.h"
#include "editors/macro/MacroWindow.h"
#include "editors/subset/SubsetWindow.h"
#include "editors/timescale/TimeScaleWindow.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/messages/PendingError.h"
#include "gui/Application.h"
#include "gui/MenuBar.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/dialogs/OptionsDialog.h"
#include "model/base/Base.h"
#include "model/dates/TimeScale.h"
#include "model/named/Macro.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"
#include "model/templates/TemplateTree.h"
#include "platform/FileDialogs.h"
#include "platform/FilePath.h"
#include "platform/TestFolder.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/InputEvent.h"
#include "platform/events/WindowSystem.h"
#include "support/HeadlessInput.h"
#include "support/ModalRun.h"
#include "support/PinnedFonts.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

// A user who attends and answers every question with its first button.
class FirstButtonUser final : public MessageHandler {
public:
    // Returning 0 marks the user as present, so commands put their questions to this handler
    // instead of going on as if nobody were there to answer.
    int32_t IsUnattended() override { return 0; }
    // Keeps only the code of the last message and answers 0, the first button, which the delete
    // commands take as a yes: the subset and macro are gone after it answers.
    int32_t ShowMessage(const Message& message) override
    {
        lastCode = message.code;
        return 0;
    }
    // Starts at 0, so a test can tell that no message was shown at all.
    int32_t lastCode = 0;
};

// Each test gets a fresh MainApplication on top of a headless window system. The members are built
// in the order they are declared: the watchdog first, then the folder, the system, its service
// scope and the input. SetUp then makes the application, once the window system is already
// installed.
class ProgramCommandsTest : public ::testing::Test {
public:
    // Fonts, mouse state and any pending error are reset before the application exists, so each
    // test starts from the same state whatever ran before it.
    void SetUp() override
    {
        PinTestFonts();
        ResetMouseState();
        ClearError();
        application = std::make_unique<MainApplication>();
    }
    // Drops the current base, then deletes every document window still open before the application
    // goes. Finally it expects no cooperative thread left running, for example from a modal run.
    void TearDown() override
    {
        Base::SetCurrentBase(nullptr);
        // Deleting the first window each time works because a deleted window leaves the list, so
        // the loop ends when the list is empty.
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        application.reset();
        EXPECT_EQ(LiveThreadCount(), 0);
        ClearError();
    }

    // The command of the program item with the text number, as the menu bar dispatches it.
    int32_t Choose(int32_t textId)
    {
        // The item with text 207 is found by its command kCommandPreferences; the other items are
        // found through FindProgramMenuItem. The dialog test makes the same split.
        MenuItem* item = textId == 207 ? FindMenuItemByCommand(kCommandPreferences) : FindProgramMenuItem(textId);
        EXPECT_NE(item, nullptr) << textId;
        // A missing item yields 0 after the failure is recorded, so the caller's expectation of 1
        // fails too instead of crashing on null.
        return item ? application->DoCommand(*item) : 0;
    }

    // An editor of the time scale (null: a new one) made the front window, the menus following.
    TimeScaleWindow* OpenFrontTimeScaleEditor(Base& base, TimeScale* scale)
    {
        // An editor that fails to open is returned as null without touching the menus.
        TimeScaleWindow* editor = OpenTimeScaleEditor(base, scale, WindowOpen::Shown);
        if (editor != nullptr) {
            // Activating the editor and then updating the menus makes the enabled state of the
            // delete items follow this editor as the front window; the checks of the time scale
            // deletion item rely on this.
            editor->Activate();
            application->UpdateMenus();
        }
        return editor;
    }

    template <typename WindowType>
    WindowType* OpenWindowOfKind(DocumentKind kind)
    {
        // Walks the open document windows in order and casts the first of the wanted kind. The
        // result is null when no window has that kind, or when the cast to WindowType fails.
        for (DocumentWindow* window = DocumentWindow::First(); window; window = window->NextOpenWindow())
            if (window->WindowKind() == kind)
                return dynamic_cast<WindowType*>(window);
        return nullptr;
    }

    // Declared first, so it is built before every other member and destroyed after all of them,
    // covering the whole test.
    test::Watchdog watchdog{"program commands test", 120};
    TestFolder folder;
    HeadlessWindowSystem system;
    // Installs the headless system as the window system while the fixture lives. It is declared
    // after the system, so it is destroyed before the system is.
    ScopedService<WindowSystem> systemScope{&system};
    // Sends keys into the headless system; the dialog test uses it to press Escape.
    test::HeadlessInput input{system};
    std::unique_ptr<MainApplication> application;
};

TEST_F(ProgramCommandsTest, TheDialogCommandsOpenTheirDialogs)
{
    // With an attended user the dialogs stay open as modal windows, instead of pressing their
    // default button at once as in the unattended test.
    test::AttendedUser attended;
    Base base(FilePath(), 1);
    Base::SetCurrentBase(&base);
    const struct {
        int32_t textId;
        std::function<bool(Window*)> isTheDialog;
    } cases[] = {
        {207, [](Window* w) { return dynamic_cast<PreferencesDialog*>(w) != nullptr; }},
        {2519, [](Window* w) { return dynamic_cast<OptionsDialog*>(w) != nullptr; }},
        {2543, [](Window* w) { return dynamic_cast<BaseOptionsDialog*>(w) != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textId);
        // Updating first makes the item's enabled state reflect the current base that was just
        // set.
        application->UpdateMenus();
        MenuItem* item = c.textId == 207 ? FindMenuItemByCommand(kCommandPreferences) : FindProgramMenuItem(c.textId);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->IsEnabled());
        int32_t answer = 0;
        test::ModalRun run;
        // The modal run starts the command and comes back while the dialog is open, so the front
        // modal window can be checked before the dialog is answered.
        run.Start([&] { answer = application->DoCommand(*item); });
        EXPECT_TRUE(c.isTheDialog(Window::FirstModalWindow()));
        input.Key(27);  // Escape: Cancel
        // Waits for DoCommand to return after Escape. An answer of 1 means the command was handled
        // even though its dialog was cancelled.
        run.Finish();
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(Window::FirstModalWindow(), nullptr);
    }
    EXPECT_EQ(folder.Read("config/VEK/VEK Preferences"), "") << "cancelled dialogs write no preferences";
}

TEST_F(ProgramCommandsTest, UnattendedTheCopyOptionsLandInThePreferencesFile)
{
    // Nobody attending, the dialog's default button is pressed at once: the settings as they are.
    EXPECT_EQ(Choose(2519), 1);
    const std::string stored = folder.Read("config/VEK/VEK Preferences");
    // The stored preferences hold a CopyTable entry that starts its own line after a carriage
    // return.
    EXPECT_NE(stored.find("\rCopyTable\t"), std::string::npos) << stored;
}

TEST_F(ProgramCommandsTest, ANewSubsetOpensItsWindowAndItsMenuItemOpensItAgain)
{
    Base base(FilePath(), 2);
    Base::SetCurrentBase(&base);
    application->UpdateMenus();
    // The new-subset command both adds the subset to the base and opens a window of kind Subset
    // that shows it.
    EXPECT_EQ(Choose(2534), 1);
    ASSERT_EQ(base.Subsets().Count(), 1);
    Subset* subset = base.Subsets().GetAt(0);
    auto* window = OpenWindowOfKind<SubsetWindow>(DocumentKind::Subset);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(&window->ShownSubset(), subset);

    // Once its window is closed, the subset is reopened through its menu entry, which the check
    // expects to be the last child of the subsets menu after the update.
    delete window;
    application->UpdateMenus();
    MenuItem* subsets = FindProgramMenuItem(2533);
    ASSERT_NE(subsets, nullptr);
    MenuItem* entry = subsets->FirstChild();
    while (entry && entry->Next())
        entry = entry->Next();
    ASSERT_NE(entry, nullptr);
    entry->Choose();
    window = OpenWindowOfKind<SubsetWindow>(DocumentKind::Subset);
    ASSERT_NE(window, nullptr) << "the subset's item opens its window";
    EXPECT_EQ(&window->ShownSubset(), subset);
}

TEST_F(ProgramCommandsTest, TheDeleteCommandsDeleteTheObjectOfTheFrontWindow)
{
    Base base(FilePath(), 3);
    Base::SetCurrentBase(&base);
    Subset* subset = base.Subsets().CreateSubset("Large");
    ASSERT_NE(subset, nullptr);
    application->UpdateMenus();
    // The item is disabled without a subset window in front, but Choose dispatches to the
    // application directly. The command still answers 1 and deletes nothing.
    EXPECT_FALSE(FindProgramMenuItem(2535)->IsEnabled()) << "no subset window in front";
    EXPECT_EQ(Choose(2535), 1) << "handled even without one";
    EXPECT_EQ(base.Subsets().Count(), 1);

    SubsetWindow* window = SubsetWindow::Open(*subset, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    window->Activate();
    ASSERT_EQ(FrontDocumentWindow(base), window);
    application->UpdateMenus();
    EXPECT_TRUE(FindProgramMenuItem(2535)->IsEnabled());
    EXPECT_FALSE(FindProgramMenuItem(2538)->IsEnabled()) << "the front window shows no time scale";
    // Nobody to answer the question: nothing is deleted.
    EXPECT_EQ(Choose(2535), 1);
    EXPECT_EQ(base.Subsets().Count(), 1);
    {
        // A handler counts only while it lives. The braces end this one before the count is
        // checked, so later commands run without it.
        FirstButtonUser user;
        EXPECT_EQ(Choose(2535), 1);
        EXPECT_EQ(user.lastCode, 3208);
    }
    EXPECT_EQ(base.Subsets().Count(), 0);
    // The deleted subset leaves no window of kind Subset open.
    EXPECT_EQ(OpenWindowOfKind<SubsetWindow>(DocumentKind::Subset), nullptr) << "its window closed first";

    // A stored time scale in a front editor goes the same way.
    TimeScale* scale = base.TimeScales().Create("Quarters");
    ASSERT_NE(scale, nullptr);
    // A named, stored time scale opened in the front editor enables the time scale deletion item.
    // With the first-button user the scale is then deleted.
    TimeScaleWindow* editor = OpenFrontTimeScaleEditor(base, scale);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(FindProgramMenuItem(2538)->IsEnabled());
    {
        FirstButtonUser user;
        EXPECT_EQ(Choose(2538), 1);
    }
    EXPECT_EQ(base.TimeScales().Count(), 0);
}

// New Macro and Authorizations open their windows; a macro's item runs the macro, or with the option
// key opens it in its editor, whose macro Delete Macro then deletes.
TEST_F(ProgramCommandsTest, TheMacroAndAuthorizationCommandsReachTheirWindows)
{
    Base base(FilePath(), 4);
    Macro* macro = base.Macros().Create("Report");
    ASSERT_NE(macro, nullptr);
    Base::SetCurrentBase(&base);
    application->UpdateMenus();
    // The command text numbers 2540 and 2507 are expected to open a macro window and an
    // authorizations window.
    EXPECT_EQ(Choose(2540), 1);
    EXPECT_NE(OpenWindowOfKind<MacroWindow>(DocumentKind::Macro), nullptr);
    EXPECT_EQ(Choose(2507), 1);
    EXPECT_NE(OpenWindowOfKind<AuthorizationsWindow>(DocumentKind::Authorizations), nullptr);
    // The search starts again after every deletion, so each macro window is closed. The menu
    // checks below then start with none open.
    while (DocumentWindow* window = OpenWindowOfKind<DocumentWindow>(DocumentKind::Macro))
        delete window;

    application->UpdateMenus();
    MenuItem* entry = FindProgramMenuItem(2539)->FirstChild();
    // Stops at the entry named Report, or at the last entry when none matches; the entry is not
    // checked to be Report.
    while (entry && entry->Next() && entry->Text() != "Report")
        entry = entry->Next();
    ASSERT_NE(entry, nullptr);
    entry->Choose();
    EXPECT_EQ(OpenWindowOfKind<MacroWindow>(DocumentKind::Macro), nullptr) << "without the option key it runs";
    // The option modifier is set only around this Choose, so later input runs without it.
    system.SetModifiers(kModifierOption);
    entry->Choose();
    system.SetModifiers(0);
    auto* editor = OpenWindowOfKind<MacroWindow>(DocumentKind::Macro);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ShownMacro(), macro);
    // The editor is made the front window before the update, so its delete item is enabled and
    // then deletes the macro it shows.
    editor->Activate();
    application->UpdateMenus();
    EXPECT_TRUE(FindProgramMenuItem(2541)->IsEnabled());
    {
        FirstButtonUser user;
        EXPECT_EQ(Choose(2541), 1);
        EXPECT_EQ(user.lastCode, 3208);
    }
    EXPECT_EQ(base.Macros().Count(), 0);
}

// A macro flagged for the second macro menu is also in a menu of the bar of its own, before the analyses
// menu; Base > Macros lists each macro once. Regression: the second menu was a "Macros" submenu inside
// Base > Macros, repeating the macro beside it.
TEST_F(ProgramCommandsTest, TheSecondMacroMenuIsAMenuOfTheBarOfItsOwn)
{
    Base base(FilePath(), 4);
    // Only "Monthly report" gets flag A; "Cleanup" stays in Base > Macros alone.
    base.Macros().Create("Monthly report")->SetFlagA(true);
    base.Macros().Create("Cleanup");
    Base::SetCurrentBase(&base);
    application->UpdateMenus();
    std::vector<std::string> inBaseMacros;
    // Every entry in Base > Macros must be a plain item with no children, so a nested second macro
    // menu fails here.
    for (MenuItem* entry = FindProgramMenuItem(2539)->FirstChild(); entry != nullptr; entry = entry->Next()) {
        EXPECT_EQ(entry->FirstChild(), nullptr) << "a submenu \"" << entry->Text() << "\" inside Base > Macros";
        inBaseMacros.push_back(entry->Text());
    }
    EXPECT_EQ(std::count(inBaseMacros.begin(), inBaseMacros.end(), "Monthly report"), 1);
    std::vector<std::string> bar;
    MenuItem* second = nullptr;
    // Finds the bar's menu by its localized title and records all bar titles while walking.
    for (MenuItem* menu = RootMenuItem()->FirstChild(); menu != nullptr; menu = menu->Next()) {
        bar.push_back(menu->Text());
        if (menu->Text() == LoadText(text::kSecondMacroMenu))
            second = menu;
    }
    ASSERT_NE(second, nullptr) << "no menu of the flagged macros on the bar";
    ASSERT_NE(second->Next(), nullptr);
    // The flagged macros' menu must come directly before the menu with text 2546.
    EXPECT_EQ(second->Next(), FindProgramMenuItem(2546)) << "it stands before the analyses menu";
    ASSERT_NE(second->FirstChild(), nullptr);
    EXPECT_EQ(second->FirstChild()->Text(), "Monthly report");
    EXPECT_EQ(second->FirstChild()->Next(), nullptr) << "only the flagged macro";
    EXPECT_TRUE(second->IsEnabled());

    // Without a flagged macro the bar has no such menu.
    base.Macros().Find("Monthly report")->SetFlagA(false);
    // Going through no current base before setting the base again makes the last update start from
    // a change of base, not only from the cleared flag.
    Base::SetCurrentBase(nullptr);
    application->UpdateMenus();
    Base::SetCurrentBase(&base);
    application->UpdateMenus();
    for (MenuItem* menu = RootMenuItem()->FirstChild(); menu != nullptr; menu = menu->Next())
        EXPECT_NE(menu->Text(), LoadText(text::kSecondMacroMenu));
}

// Guards against a delete command reaching a front window that offers another one, and against
// Delete Time Scale being enabled over a time scale not yet stored.
TEST_F(ProgramCommandsTest, ADeleteCommandReachesOnlyTheWindowThatOffersIt)
{
    Base base(FilePath(), 3);
    Base::SetCurrentBase(&base);
    ASSERT_NE(base.Subsets().CreateSubset("Large"), nullptr);
    TimeScale* scale = base.TimeScales().Create("Quarters");
    ASSERT_NE(scale, nullptr);
    // A time scale editor is in front while a subset exists, so the subset deletion item must stay
    // disabled there.
    TimeScaleWindow* editor = OpenFrontTimeScaleEditor(base, scale);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(FindProgramMenuItem(2535)->IsEnabled()) << "a time scale editor offers no subset deletion";
    {
        FirstButtonUser user;
        // Choose bypasses the disabled state. A lastCode of 0 shows that no question was asked,
        // and neither count changes.
        EXPECT_EQ(Choose(2535), 1);
        EXPECT_EQ(user.lastCode, 0) << "nothing was asked";
    }
    EXPECT_EQ(base.Subsets().Count(), 1);
    EXPECT_EQ(base.TimeScales().Count(), 1);

    // A null scale opens an editor for a new time scale, which is not yet among the base's time
    // scales.
    TimeScaleWindow* fresh = OpenFrontTimeScaleEditor(base, nullptr);
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(FrontDocumentWindow(base), fresh);
    EXPECT_FALSE(FindProgramMenuItem(2538)->IsEnabled()) << "a new time scale is not stored yet";
    // The windows go before the base they show.
    delete fresh;
    delete editor;
}

TEST_F(ProgramCommandsTest, SavingTheTemplatesWritesATemplateFileAndLeavesTheBaseAsItWas)
{
    Base* base = OpenBaseFile(FilePath(VEK_SOURCE_DIR "/tools/examples/example.vkx"), nullptr, 0);
    ASSERT_NE(base, nullptr);
    Base::SetCurrentBase(base);
    const int32_t templates = base->Templates().Count();
    ASSERT_GT(templates, 0);
    base->SetModified(true);
    // Path and modified flag are recorded so the test can show that saving the templates changes
    // neither.
    const std::string ownPath(base->Path().Text());

    HeadlessFileDialogs dialogs;
    ScopedService<FileDialogService> dialogScope{&dialogs};
    // The first save is cancelled in its file dialog. The command still answers 1, and any error
    // it left is cleared before the second try.
    dialogs.QueueCancel();
    EXPECT_EQ(Choose(2503), 1);
    ClearError();
    const std::string path = folder.Path("Templates.vek");
    // The second dialog answers with a path in the test folder, where the template file must be
    // written with no error pending.
    dialogs.QueueAnswer(path);
    EXPECT_EQ(Choose(2503), 1);
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(std::string(base->Path().Text()), ownPath) << "the base keeps its own file";
    EXPECT_TRUE(base->IsModified()) << "its changes are still to be saved";

    // Reread as a second copy, the template file must hold every template of the base and no
    // cards.
    Base* reread = OpenBaseFile(FilePath(path.c_str()), nullptr, kOpenSecondCopy);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->Templates().Count(), templates);
    EXPECT_EQ(reread->CardCount(), 0) << "a template file holds no cards";
    // The current base is dropped before closing. The original's modified flag is cleared so it
    // closes as unchanged.
    Base::SetCurrentBase(nullptr);
    EXPECT_TRUE(CloseBase(reread, CloseMode::WindowsOnly));
    base->SetModified(false);
    EXPECT_TRUE(CloseBase(base, CloseMode::WindowsOnly));
}

TEST_F(ProgramCommandsTest, ImportReadsTheChosenFileIntoTheCurrentBase)
{
    Base base(FilePath(), 4);
    Base::SetCurrentBase(&base);
    application->UpdateMenus();
    // With a current base the import item is enabled; the command is still dispatched through
    // Choose.
    ASSERT_TRUE(FindProgramMenuItem(2513)->IsEnabled());
    HeadlessFileDialogs dialogs;
    ScopedService<FileDialogService> dialogScope{&dialogs};
    // The cancelled import must leave the empty base with no cards.
    dialogs.QueueCancel();
    EXPECT_EQ(Choose(2513), 1);
    EXPECT_EQ(base.CardCount(), 0) << "a cancelled dialog reads nothing";
    ClearError();
    // Importing the example file brings in its 33 cards, so the current base goes from 0 to 33
    // cards.
    dialogs.QueueAnswer(VEK_SOURCE_DIR "/tools/examples/example.vkx");
    EXPECT_EQ(Choose(2513), 1);
    EXPECT_EQ(base.CardCount(), 33) << "the example base's cards";
}

}  // namespace
}  // namespace vek
