// CardsTemplateDialogsTest: a cards analysis window stored into templates through the template dialogs
// (save template, template properties) and the template commands 2552-2554: what the defaults and the
// named templates hold afterwards, also after the base is saved and read back; names that are taken;
// Cancel; the window's template deleted with its window.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/cards/CardsTemplate.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/dialogs/TemplateConfirmDialog.h"
#include "docwindows/dialogs/TemplatePropertiesDialog.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Service.h"
#include "gui/Application.h"
#include "gui/MenuItem.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/templates/TemplateTree.h"
#include "model/templates/TemplateWindows.h"
#include "platform/FilePath.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/WindowSystem.h"
#include "support/DefinitionKeyLines.h"
#include "support/HeadlessInput.h"
#include "support/ModalRun.h"
#include "support/PinnedFonts.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

using test::ScratchFolder;

// Answers every question with a fixed button and keeps the codes asked; a user attends.
class TemplateDialogAnswers final : public MessageHandler {
public:
    explicit TemplateDialogAnswers(int32_t answer) : answer(answer) {}
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        return answer;
    }
    int32_t IsUnattended() override { return 0; }
    int32_t answer;
    std::vector<int32_t> codes;
};

// The windows of a template close before it goes, as the application has them do.
class ClosingTemplateWindows final : public TemplateWindows {
public:
    void TemplateGoing(Template& node) override
    {
        for (DocumentWindow* window = DocumentWindow::First(); window != nullptr;) {
            DocumentWindow* next = window->NextOpenWindow();
            if (window->ShownObject() == &node)
                delete window;
            window = next;
        }
    }
};

// A template's stored definition without its header line (which names its path).
std::string DefinitionKeys(const Template& node)
{
    return test::DefinitionKeyLines(node);
}

class CardsTemplateDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PinTestFonts();
        ClearError();
        application = std::make_unique<Application>(true);
    }
    void TearDown() override
    {
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        for (Base* base : test::OpenBases())
            delete base;
        application.reset();
        ClearError();
        EXPECT_EQ(LiveThreadCount(), 0);
    }

    Base* OpenFixture()
    {
        const std::string bytes =
            ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/cardswindow/base.vkx");
        Base* base = OpenBaseFile(FilePath(folder.Write("base.vkx", bytes)), nullptr, 0);
        EXPECT_NE(base, nullptr);
        return base;
    }
    // The base saved and read again.
    std::unique_ptr<Base> SavedAndRead(Base& base)
    {
        const std::string path = folder.Path("saved.vkx");
        EXPECT_TRUE(SaveBaseFile(base, FilePath(path), nullptr));
        std::unique_ptr<Base> again(OpenBaseFile(FilePath(path), nullptr, 0));
        EXPECT_NE(again, nullptr);
        return again;
    }
    static CardsTemplate* CardsAt(Base& base, const char* path)
    {
        return dynamic_cast<CardsTemplate*>(base.FindTemplate(path));
    }
    // A window over "Sales only" whose settings differ from its template's: the export writes notes
    // and the first column is wider.
    static std::unique_ptr<CardsAnalysisWindow> ChangedWindow(Base& base, WindowOpen flags = WindowOpen::Hidden)
    {
        CardsTemplate* shown = CardsAt(base, "Sales only");
        EXPECT_NE(shown, nullptr);
        auto window = std::make_unique<CardsAnalysisWindow>(*shown, flags);
        window->Options().notes = true;
        window->SetColumnWidth(*window->FirstColumn(), 133);
        return window;
    }

    test::Watchdog watchdog{"template dialogs test", 120};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    ClosingTemplateWindows templateWindows;
    ScopedService<TemplateWindows> templateWindowsScope{&templateWindows};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    ScratchFolder folder;
};

// Save stores the window's settings, selection and export options into the defaults template of its
// kind, without a place; the base is modified and saves the defaults.
TEST_F(CardsTemplateDialogsTest, SaveTemplateStoresTheWindowAsTheDefaults)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    auto window = ChangedWindow(*base, WindowOpen::Shown);  // shown, so that the dialog draws
    base->SetModified(false);
    std::string expected;
    {
        TemplateConfirmDialog dialog(*window);
        EXPECT_NE(dialog.Question().Text().find("Cards analysis"), std::string::npos) << dialog.Question().Text();
        EXPECT_EQ(dialog.OptionBox(), nullptr) << "the option box is the card window's";
        EXPECT_EQ(dialog.PageSetupBox(), nullptr) << "the window has no page setup";
        test::ExpectGoldenPicture(dialog, "TemplateConfirmDialog");
        dialog.FindDefaultButton()->Fire();
        EXPECT_EQ(dialog.Outcome(), TemplateConfirmOutcome::Stored);
    }
    EXPECT_TRUE(base->IsModified()) << "change 64 marks the base modified";
    auto* defaults = dynamic_cast<CardsTemplate*>(base->Templates().GetDefault(TemplateKind::Cards));
    ASSERT_NE(defaults, nullptr);
    EXPECT_TRUE(defaults->Export().notes);
    EXPECT_EQ(defaults->Settings().columns[size_t(window->ColumnKinds()[0])].width, 133);
    EXPECT_EQ(defaults->top, 0);
    EXPECT_EQ(defaults->left, 0);
    EXPECT_EQ(defaults->right, window->Size().h) << "the defaults keep the size";
    EXPECT_NE(DefinitionKeys(*defaults).find("BD2\t3010"), std::string::npos) << "the selection goes with it";
    expected = DefinitionKeys(*defaults);

    std::unique_ptr<Base> again = SavedAndRead(*base);
    ASSERT_NE(again, nullptr);
    const Template* read = again->Templates().GetDefault(TemplateKind::Cards);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(DefinitionKeys(*read), expected);
}

// Cancel changes nothing; Reset Defaults makes the defaults new (and the base modified).
TEST_F(CardsTemplateDialogsTest, CancelAndResetDefaults)
{
    struct Case {
        const char* name;
        bool reset;
        TemplateConfirmOutcome outcome;
        bool changedDefaults;
        bool modified;
    };
    const Case cases[] = {
        {"cancel", false, TemplateConfirmOutcome::Cancelled, true, false},
        {"reset", true, TemplateConfirmOutcome::Reset, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Base* base = OpenFixture();
        ASSERT_NE(base, nullptr);
        auto window = ChangedWindow(*base);
        auto* defaults = dynamic_cast<AnalysisTemplate*>(base->Templates().GetDefault(TemplateKind::Cards));
        ASSERT_NE(defaults, nullptr);
        defaults->Export().windowTitle = true;
        base->SetModified(false);
        {
            TemplateConfirmDialog dialog(*window);
            if (c.reset)
                dialog.ResetButton().Fire();
            else
                dialog.FindCancelButton()->Fire();
            EXPECT_EQ(dialog.Outcome(), c.outcome);
        }
        EXPECT_EQ(base->Templates().HasChangedDefaults(), c.changedDefaults);
        EXPECT_EQ(base->IsModified(), c.modified);
        window.reset();
        delete base;
    }
}

// Saving under a name: its own name stores the window where its template stands; a free name makes a
// new template; the name of another template asks 4410 first and replaces it only on Replace;
// Duplicate never replaces: a taken name gets the next number.
TEST_F(CardsTemplateDialogsTest, SavingUnderANameTakenOrFree)
{
    struct Case {
        const char* name;
        const char* typed;
        bool duplicate;
        int32_t answer;
        const char* savedAs;  // null: nothing saved
        TemplateSaveOutcome outcome;
        int32_t templateCount;
        bool asked;
    };
    const Case cases[] = {
        {"own name", "Sales only", false, 0, "Sales only", TemplateSaveOutcome::StoredInPlace, 2, false},
        {"free name", "Reports: Sales copy", false, 0, "Reports: Sales copy", TemplateSaveOutcome::Made, 3, false},
        {"another's name, replaced", "Cards template", false, 0, "Cards template", TemplateSaveOutcome::Made, 2, true},
        {"another's name, kept", "cards TEMPLATE", false, 1, nullptr, TemplateSaveOutcome::Cancelled, 2, true},
        {"duplicate under its own name", "Sales only", true, 0, "Sales only 1", TemplateSaveOutcome::Made, 3, false},
        {"duplicate under another's name", "Cards template", true, 0, "Cards template 1", TemplateSaveOutcome::Made, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Base* base = OpenFixture();
        ASSERT_NE(base, nullptr);
        const std::string otherBefore = DefinitionKeys(*CardsAt(*base, "Cards template"));
        auto window = ChangedWindow(*base);
        Template* own = window->NamedTemplate();
        ASSERT_NE(own, nullptr);
        TemplateDialogAnswers answers(c.answer);
        {
            TemplatePropertiesDialog dialog(*window);
            EXPECT_EQ(dialog.NameField().Text(), "Sales only");
            dialog.NameField().SetTextAfterLink(c.typed);
            if (c.duplicate)
                dialog.DuplicateButton().Fire();
            else
                dialog.SaveButton().Fire();
            EXPECT_EQ(dialog.Outcome(), c.outcome);
        }
        EXPECT_EQ(!answers.codes.empty(), c.asked);
        if (c.asked) {
            EXPECT_EQ(answers.codes[0], message::kTemplateNameTaken);
        }
        EXPECT_EQ(base->Templates().Count(), c.templateCount);
        if (c.savedAs == nullptr || c.outcome != TemplateSaveOutcome::Made) {
            EXPECT_EQ(window->NamedTemplate(), own);
        } else {
            // A new template becomes the window's, and the window's title its name.
            EXPECT_EQ(window->NamedTemplate(), CardsAt(*base, c.savedAs));
            EXPECT_EQ(&window->ShownTemplate(), CardsAt(*base, c.savedAs));
            EXPECT_NE(window->Title().find(c.savedAs), std::string::npos) << window->Title();
        }
        if (c.savedAs == nullptr) {
            EXPECT_EQ(DefinitionKeys(*CardsAt(*base, "Cards template")), otherBefore) << "nothing replaced";
        } else {
            CardsTemplate* saved = CardsAt(*base, c.savedAs);
            ASSERT_NE(saved, nullptr);
            EXPECT_EQ(saved == own, c.outcome == TemplateSaveOutcome::StoredInPlace);
            EXPECT_TRUE(saved->Export().notes);
            EXPECT_NE(DefinitionKeys(*saved).find("BD2\t3010"), std::string::npos);
            EXPECT_TRUE(base->IsModified());
        }
        window.reset();
        delete base;
    }
}

// The boxes set the template's options, and all of it is in the base that is saved and read back.
TEST_F(CardsTemplateDialogsTest, TheOptionsAreSavedWithTheNewTemplate)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    auto window = ChangedWindow(*base, WindowOpen::Shown);  // shown, so that the dialog draws
    std::string expected;
    {
        TemplatePropertiesDialog dialog(*window);
        EXPECT_FALSE(dialog.Box(TemplatePropertiesDialog::kOpenWithBaseId).Value());
        EXPECT_FALSE(dialog.Box(TemplatePropertiesDialog::kPageSetupId).IsEnabled()) << "no page setup to keep";
        test::ExpectGoldenPicture(dialog, "TemplatePropertiesDialog");
        dialog.Box(TemplatePropertiesDialog::kOpenWithBaseId).SetValue(true);
        dialog.Box(TemplatePropertiesDialog::kCalculateId).SetValue(false);
        dialog.Box(TemplatePropertiesDialog::kZoomId).SetValue(true);
        dialog.Box(TemplatePropertiesDialog::kWebVisibleId).SetValue(false);
        dialog.Box(TemplatePropertiesDialog::kKeepPositionId).SetValue(false);
        dialog.NameField().SetTextAfterLink("Kept");
        dialog.SaveButton().Fire();
        ASSERT_NE(dialog.Saved(), nullptr);
        expected = DefinitionKeys(*dialog.Saved());
    }
    CardsTemplate* made = CardsAt(*base, "Kept");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->autoOpen);
    EXPECT_FALSE(made->flagC);
    EXPECT_TRUE(made->flagZ);
    EXPECT_FALSE(made->flagW);
    EXPECT_EQ(made->top, 0);
    EXPECT_EQ(made->left, 0);
    std::unique_ptr<Base> again = SavedAndRead(*base);
    ASSERT_NE(again, nullptr);
    CardsTemplate* read = CardsAt(*again, "Kept");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(DefinitionKeys(*read), expected);
    EXPECT_TRUE(read->autoOpen);
    const size_t first = size_t(cards_column::kCardId);
    EXPECT_EQ(read->Settings().columns[first].width, made->Settings().columns[first].width);
}

// The save button needs a name; Cancel stores nothing.
TEST_F(CardsTemplateDialogsTest, AnEmptyNameCannotBeSavedAndCancelChangesNothing)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    auto window = ChangedWindow(*base);
    const std::string before = DefinitionKeys(*window->NamedTemplate());
    base->SetModified(false);
    TemplatePropertiesDialog dialog(*window);
    EXPECT_TRUE(dialog.SaveButton().IsEnabled());
    dialog.NameField().SetTextAfterLink("   ");
    EXPECT_FALSE(dialog.SaveButton().IsEnabled());
    EXPECT_FALSE(dialog.DuplicateButton().IsEnabled());
    dialog.NameField().SetTextAfterLink("New one");
    EXPECT_TRUE(dialog.SaveButton().IsEnabled());
    dialog.FindCancelButton()->Fire();
    EXPECT_EQ(dialog.Outcome(), TemplateSaveOutcome::Cancelled);
    EXPECT_EQ(base->FindTemplate("New one"), nullptr);
    EXPECT_EQ(DefinitionKeys(*window->NamedTemplate()), before);
    EXPECT_FALSE(base->IsModified());
}

// The menu commands run the dialogs modally: the properties dialog takes a typed name and Return;
// delete asks 4409 and, on Delete, the template leaves the tree at the next idle pass with its window.
TEST_F(CardsTemplateDialogsTest, TheTemplateCommandsRunTheDialogsAndDelete)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsAnalysisWindow* window = ChangedWindow(*base, WindowOpen::Shown).release();
    {
        test::AttendedUser attended;
        test::ModalRun run;
        run.Start([&] {
            MenuItem item(nullptr, 0, kCommandTemplateProperties);
            EXPECT_EQ(window->DoCommand(item), 1);
        });
        auto* dialog = dynamic_cast<TemplatePropertiesDialog*>(Window::FirstModalWindow());
        ASSERT_NE(dialog, nullptr);
        dialog->NameField().SetTextAfterLink("From the menu");
        input.Key(13);
        run.Finish();
    }
    ASSERT_NE(CardsAt(*base, "From the menu"), nullptr);
    EXPECT_TRUE(CardsAt(*base, "From the menu")->Export().notes);
    // The new template is the window's now: delete takes it, not the one the window was opened with.
    EXPECT_EQ(window->NamedTemplate(), CardsAt(*base, "From the menu"));

    {
        TemplateDialogAnswers keep(1);
        MenuItem item(nullptr, 0, kCommandDeleteTemplate);
        EXPECT_EQ(window->DoCommand(item), 1);
        application->RunIdleTasks();
        ASSERT_EQ(keep.codes.size(), 1U);
        EXPECT_EQ(keep.codes[0], message::kDeleteWindowTemplate);
        EXPECT_NE(CardsAt(*base, "From the menu"), nullptr) << "Cancel keeps the template";
    }
    TemplateDialogAnswers remove(0);
    MenuItem item(nullptr, 0, kCommandDeleteTemplate);
    EXPECT_EQ(window->DoCommand(item), 1);
    EXPECT_NE(CardsAt(*base, "From the menu"), nullptr) << "not inside the window's own command";
    application->RunIdleTasks();
    EXPECT_EQ(CardsAt(*base, "From the menu"), nullptr);
    EXPECT_NE(CardsAt(*base, "Sales only"), nullptr);
    for (DocumentWindow* open = DocumentWindow::First(); open != nullptr; open = open->NextOpenWindow())
        EXPECT_NE(open->WindowKind(), DocumentKind::CardsAnalysis) << "the window closed with its template";
}

// A click on the left end of Save, beside the last box, reaches the button: the box is kept clear of
// the row of buttons (laid over them it took their clicks).
TEST_F(CardsTemplateDialogsTest, AClickBesideTheLastBoxReachesSave)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    auto window = ChangedWindow(*base, WindowOpen::Shown);
    const bool webVisible = window->NamedTemplate() != nullptr && CardsAt(*base, "Sales only")->flagW;
    test::AttendedUser attended;
    test::ModalRun run;
    run.Start([&] {
        MenuItem item(nullptr, 0, kCommandTemplateProperties);
        (void)window->DoCommand(item);
    });
    auto* dialog = dynamic_cast<TemplatePropertiesDialog*>(Window::FirstModalWindow());
    ASSERT_NE(dialog, nullptr);
    dialog->NameField().SetTextAfterLink("Clicked");
    input.Click(dialog->SaveButton(), Point{10, 8});
    run.Finish();
    CardsTemplate* saved = CardsAt(*base, "Clicked");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->flagW, webVisible) << "the box kept its value";
}

// The Analyses menu's template items: a window whose template is in the tree offers all three; once
// its template is gone from the tree it offers no Delete Template.
TEST_F(CardsTemplateDialogsTest, TheMenuOffersTheTemplateCommands)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    // A menu of the three items under the application's menu bar.
    ASSERT_NE(RootMenuItem(), nullptr);
    std::unique_ptr<MenuItem> menu = std::make_unique<MenuItem>(RootMenuItem(), 0, 0);
    MenuItem* items[3] = {};
    const int32_t commands[3] = {kCommandSaveTemplate, kCommandTemplateProperties, kCommandDeleteTemplate};
    for (int32_t i = 0; i < 3; ++i) {
        items[i] = new MenuItem(menu.get(), kMenuDisabled, 0);
        items[i]->SetText(commands[i]);
    }
    auto window = ChangedWindow(*base);
    window->UpdateMenus();
    for (MenuItem* item : items)
        EXPECT_TRUE(item->IsEnabled()) << item->TextId();

    for (MenuItem* item : items)
        item->SetEnabled(false);
    std::unique_ptr<Template> outside = base->NewTemplate(TemplateKind::Cards);
    ASSERT_NE(outside, nullptr);
    CardsAnalysisWindow unnamed(static_cast<CardsTemplate&>(*outside), WindowOpen::Hidden);
    unnamed.UpdateMenus();
    EXPECT_TRUE(items[0]->IsEnabled());
    EXPECT_TRUE(items[1]->IsEnabled());
    EXPECT_FALSE(items[2]->IsEnabled()) << "no template in the tree to delete";
}

}  // namespace
}  // namespace vek
