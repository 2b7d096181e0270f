// LanguagePicturesTest: the program's windows and dialogs laid out in every interface language, each page
// of their outlines and tabs. Each is walked control by control: a text its control cannot show whole in
// the control's font, a control with a text that runs into a sibling or past the edge of the group
// around it, or an analysis window's page title cut at its outline's edge or repeated, fails. The
// Swedish and German pictures (the longest texts) are compared loosely with golden pictures, so that a
// change of layout is seen and looked at. A window found wanting leaves its picture beside the test as
// CODE-NAME-cut.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysiswindows/AnalysisWindow.h"
#include "analysis/lines/LinesStatistics.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysiswindows/AnalysisWindows.h"
#include "app/AboutBox.h"
#include "app/StartWindow.h"
#include "app/PreferencesDialog.h"
#include "app/UserInitialsDialog.h"
#include "analysiswindows/timefunctions/PeriodShiftDialog.h"
#include "basewindows/status/BaseStatusWindow.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/dialogs/BaseOptionsDialog.h"
#include "docwindows/dialogs/PasswordDialog.h"
#include "docwindows/dialogs/TemplateConfirmDialog.h"
#include "docwindows/dialogs/TemplatePropertiesDialog.h"
#include "docwindows/dialogs/UnknownComponentDialog.h"
#include "docwindows/table/TableWindow.h"
#include "editors/EditorOpeners.h"
#include "editors/dimension/DimensionEditorWindow.h"
#include "editors/dimension/DimensionPropertiesDialog.h"
#include "editors/dimension/SortComponentsDialog.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "gui/AlertWindow.h"
#include "gui/Application.h"
#include "gui/dialogs/NumberDialog.h"
#include "gui/dialogs/OptionsDialog.h"
#include "gui/dialogs/SeparatorDialog.h"
#include "gui/containers/TabControl.h"
#include "gui/lists/OutlineView.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/dates/PeriodShift.h"
#include "model/templates/KindTable.h"
#include "model/templates/Template.h"
#include "platform/FilePath.h"
#include "platform/events/WindowSystem.h"
#include "support/ControlTextFit.h"
#include "support/HeadlessInput.h"
#include "support/PinnedFonts.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

using test::ScratchFolder;

// The languages whose pictures are kept: the longest texts of the catalogs.
constexpr const char* kPictureLanguages[] = {"sv", "de"};
// The windows and dialogs whose pictures are kept (as they open, without their other pages).
constexpr std::string_view kPictured[] = {
    "Sales by card", "Bank account", "Accounts by cost centre", "Sales by month",
    "Turnover by cost centre", "card window", "import setup window", "PreferencesDialog", "OptionsDialog", "BaseOptionsDialog",
    "TemplatePropertiesDialog", "TemplateConfirmDialog", "SaveChangesAlert", "LongMessageAlert", "FourButtonAlert",
};

// The example base's analyses, one of each kind.
constexpr const char* kExampleAnalyses[] = {"Sales by card", "Bank account", "Accounts by cost centre", "Sales by month",
                                            "Turnover by cost centre"};

constexpr int32_t kAccounts = 1;

class LanguagePicturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PinTestFonts();
        ClearError();
        application = std::make_unique<Application>(true);
    }
    void TearDown() override
    {
        CloseAll();
        application.reset();
        SetUiLanguage(0);
        ClearError();
    }

    void CloseAll()
    {
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        for (Base* open : test::OpenBases())
            delete open;
        base = nullptr;
        ClearError();
    }

    // The example base, read in the language in force, so that its status window speaks it.
    Base* OpenExample()
    {
        const std::string bytes =
            ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tools/examples/example.vkx");
        base = OpenBaseFile(FilePath(folder.Write("example.vkx", bytes)), nullptr, 0);
        EXPECT_NE(base, nullptr);
        return base;
    }

    // The newest open document window of the kind (the list keeps the order of opening).
    static DocumentWindow* Newest(DocumentKind kind)
    {
        DocumentWindow* found = nullptr;
        for (DocumentWindow* window = DocumentWindow::First(); window != nullptr; window = window->NextOpenWindow()) {
            if (window->WindowKind() == kind)
                found = window;
        }
        return found;
    }

    // "card window", "import setup window" ...; the kind's number where the kind table names none.
    static std::string EditorName(DocumentKind kind)
    {
        const KindRow* row = FindWindowKindRow(kind);
        return (row != nullptr && row->logName != nullptr ? std::string(row->logName) : std::to_string(int32_t(kind))) +
               " window";
    }

    // Every window of the base, each with each page of its outline shown, handed to `look` under a
    // name; the base is read in the language in force.
    void ForEachWindow(const std::function<void(const std::string& name, Window& window)>& look)
    {
        if (OpenExample() == nullptr)
            return;
        Base& example = *base;
        const auto lookAtPages = [&](const std::string& name, DocumentWindow& window) {
            input.RunUntilQuiet();
            look(name, window);
            // A window of tabs (the save setup window) shows each of its pages.
            for (Pane* child = window.FirstChild(); child != nullptr; child = child->Next()) {
                auto* tabs = dynamic_cast<TabControl*>(child);
                for (int32_t tab = 0; tabs != nullptr && tab < tabs->TabCount(); ++tab) {
                    tabs->SelectTab(tab);
                    input.RunUntilQuiet();
                    look(name + "-tab" + std::to_string(tab), window);
                }
            }
            OutlineView* outline = window.Outline();
            if (outline == nullptr)
                return;
            // A page shown may build the outline again: its nodes are found by id each time.
            std::vector<int32_t> pages;
            for (OutlineNode* node = outline->Root().Next(); node != nullptr && node != &outline->Root();
                 node = node->Next())
                pages.push_back(node->id);
            for (int32_t page : pages) {
                if (OutlineNode* node = outline->FindNodeById(page)) {
                    outline->RevealAndSelect(node);
                    input.RunUntilQuiet();
                    look(name + "-page" + std::to_string(page), window);
                }
            }
        };
        if (BaseStatusWindow* status = BaseStatusWindow::Find(example))
            lookAtPages("BaseStatusWindow", *status);
        else
            ADD_FAILURE() << "the base has no status window";
        for (const char* path : kExampleAnalyses) {
            Template* node = example.FindTemplate(path);
            EXPECT_NE(node, nullptr) << path;
            if (node == nullptr)
                continue;
            std::unique_ptr<TemplateWindowLink> link(OpenAnalysisWindow(*node, WindowOpenBits(WindowOpen::NewWindow)));
            auto* window = dynamic_cast<AnalysisWindow*>(link.get());
            EXPECT_NE(window, nullptr) << path;
            if (window == nullptr)
                continue;
            window->Recalculate(true);
            lookAtPages(path, *window);
        }
        for (const EditorOpener& opener : EditorOpeners()) {
            const int32_t argument = opener.kind == BaseWindowKind::DimensionEditor ? kAccounts : 0;
            Card* card = opener.kind == BaseWindowKind::Card ? example.FirstCard() : nullptr;
            EXPECT_TRUE(opener.open(example, card, argument)) << int32_t(opener.kind);
            if (DocumentWindow* window = Newest(opener.kind))
                lookAtPages(EditorName(opener.kind), *window);
        }
        CloseAll();
    }

    // Every dialog and alert, handed to `look` under a name.
    void ForEachDialog(const std::function<void(const std::string& name, Window& window)>& look)
    {
        const auto show = [&](const std::string& name, Window& window) {
            input.RunUntilQuiet();
            look(name, window);
        };
        {
            PreferencesDialog dialog;
            show("PreferencesDialog", dialog);
        }
        {
            UserInitialsDialog dialog(nullptr);
            show("UserInitialsDialog", dialog);
        }
        {
            AboutBox box;
            show("AboutBox", box);
        }
        {
            StartWindow window;
            show("StartWindow", window);
        }
        {
            OptionsDialog dialog;
            show("OptionsDialog", dialog);
        }
        {
            NumberDialog dialog(nullptr, 99, 1);
            show("NumberDialog", dialog);
        }
        {
            SeparatorDialog dialog(nullptr, uint16_t(';'), text::kSeparatorOther);
            show("SeparatorDialog", dialog);
        }
        {
            PeriodShift shift;
            PeriodShiftDialog dialog(nullptr, shift);
            show("PeriodShiftDialog", dialog);
        }
        const struct {
            const char* name;
            int32_t code;
            std::vector<const char*> texts;
            std::vector<int32_t> buttons;
        } alerts[] = {
            {"SaveChangesAlert", message::kSaveChanges, {"Budget 2024.vkx"}, {text::kSave, text::kCancel, text::kDontSave}},
            {"LongMessageAlert", message::kWriteOverInput, {"Sales by cost centre and month.txt"}, {}},
            {"FourButtonAlert", message::kSieDimension, {"accounts.se", "12", "Cost centre"},
             {text::kContinue, text::kCancel, text::kStopAll, text::kErrorsToFile}},
        };
        for (const auto& alert : alerts) {
            Message message;
            message.code = alert.code;
            for (const char* argument : alert.texts)
                message.AddText(argument);
            for (int32_t button : alert.buttons)
                message.AddNumber(button);
            AlertWindow window(message);
            show(alert.name, window);
        }

        if (OpenExample() == nullptr)
            return;
        Base& example = *base;
        {
            BaseOptionsDialog dialog(example);
            show("BaseOptionsDialog", dialog);
        }
        {
            PasswordDialog dialog(&example, text::kPasswordPromptBaseFile, nullptr);
            show("PasswordDialog", dialog);
        }
        {
            UnknownComponentDialog dialog(example, kAccounts, nullptr);
            show("UnknownComponentDialog", dialog);
        }
        if (Template* node = example.FindTemplate(kExampleAnalyses[0])) {
            std::unique_ptr<TemplateWindowLink> link(OpenAnalysisWindow(*node, WindowOpenBits(WindowOpen::NewWindow)));
            if (auto* window = dynamic_cast<DocumentWindow*>(link.get())) {
                {
                    TemplatePropertiesDialog dialog(*window);
                    show("TemplatePropertiesDialog", dialog);
                }
                {
                    TemplateConfirmDialog dialog(*window);
                    show("TemplateConfirmDialog", dialog);
                }
            }
        }
        EXPECT_TRUE(Service<ModelServices>::Get().OpenBaseWindow(example, BaseWindowKind::DimensionEditor, kAccounts));
        if (DimensionEditorWindow* editor = FindDimensionEditor(example, kAccounts)) {
            {
                SortComponentsDialog dialog(*editor);
                show("SortComponentsDialog", dialog);
            }
            {
                DimensionPropertiesDialog dialog(*editor);
                show("DimensionPropertiesDialog", dialog);
            }
        }
        CloseAll();
    }

    // Looks at every window and dialog in each of the thirteen languages.
    void InEachLanguage(const std::function<void(int32_t language)>& run)
    {
        for (int32_t language = 0; language < kLanguageCount; ++language) {
            SCOPED_TRACE(LanguageName(language));
            SetUiLanguage(language);
            run(language);
        }
        SetUiLanguage(0);
    }

    static void ExpectTextsWhole(const std::string& name, Window& window)
    {
        SCOPED_TRACE(name);
        std::vector<std::string> problems = test::ControlTextProblems(window);
        for (const std::string& problem : test::FramedCaptionProblems(window))
            problems.push_back(problem);
        // A window's outline names its pages, each whole and each by a name of its own.
        if (auto* document = dynamic_cast<DocumentWindow*>(&window); document != nullptr && document->Outline() != nullptr) {
            for (const std::string& problem : test::OutlineTextProblems(*document->Outline()))
                problems.push_back(problem);
        }
        std::string report;
        for (const std::string& problem : problems)
            report += "\n  " + problem;
        EXPECT_TRUE(problems.empty()) << name << ":" << report;
        // The picture is left beside the test, to be looked at.
        if (!problems.empty())
            std::ofstream(std::string(LanguageCode(UiLanguage())) + "-" + name + "-cut.png", std::ios::binary)
                << window.RenderPng();
    }

    test::Watchdog watchdog{"language pictures test", 540};
    ScratchFolder folder;
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    Base* base = nullptr;
};

TEST_F(LanguagePicturesTest, EveryDialogShowsItsTextsWholeInEveryLanguage)
{
    InEachLanguage([&](int32_t) { ForEachDialog(ExpectTextsWhole); });
}

TEST_F(LanguagePicturesTest, EveryWindowAndPageShowsItsTextsWholeInEveryLanguage)
{
    InEachLanguage([&](int32_t) { ForEachWindow(ExpectTextsWhole); });
}

// The tables' words in each language: the card window's column titles, the component functions'
// column titles and a lines analysis's column titles and statistic titles show whole. Regressions: "Transaktionst"
// (sv), "Viennin tekst" (fi), "Regelomschri" (nl), "Texto del apu" (es), "Posteringstek" (da);
// "Service incom"; "Standard devia".
TEST_F(LanguagePicturesTest, TableTitlesAndStatisticTitlesShowWholeInEveryLanguage)
{
    InEachLanguage([&](int32_t language) {
        if (OpenExample() == nullptr)
            return;
        Base& example = *base;
        const auto expectWhole = [&](const std::string& name, DocumentWindow* window) {
            SCOPED_TRACE(name);
            auto* table = dynamic_cast<TableWindow*>(window);
            ASSERT_NE(table, nullptr);
            input.RunUntilQuiet();
            std::string report;
            for (const std::string& problem : test::TableTextProblems(*table))
                report += "\n  " + problem;
            EXPECT_TRUE(report.empty()) << name << ":" << report;
            if (!report.empty())
                std::ofstream(std::string(LanguageCode(language)) + "-" + name + "-cut.png", std::ios::binary)
                    << table->RenderPng();
        };
        const EditorOpener* card = FindEditorOpener(BaseWindowKind::Card);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->open(example, example.FirstCard(), 0));
        expectWhole("card window", Newest(BaseWindowKind::Card));
        for (const char* path : {"Bank account", "Turnover by cost centre"}) {
            Template* node = example.FindTemplate(path);
            ASSERT_NE(node, nullptr) << path;
            // Every statistic the lines analysis offers, whose titles stand in its first column.
            if (auto* lines = dynamic_cast<LinesTemplate*>(node)) {
                for (int32_t i = 0; i < kLinesStatisticCount; ++i)
                    lines->Settings().statistics[LinesStatistic(i)] = 1;
            }
            std::unique_ptr<TemplateWindowLink> link(OpenAnalysisWindow(*node, WindowOpenBits(WindowOpen::NewWindow)));
            auto* window = dynamic_cast<AnalysisWindow*>(link.get());
            ASSERT_NE(window, nullptr) << path;
            window->Recalculate(true);
            expectWhole(path, window);
        }
        CloseAll();
    });
}

TEST_F(LanguagePicturesTest, SwedishAndGermanPicturesMatchTheGoldenOnes)
{
    for (const char* code : kPictureLanguages) {
        SCOPED_TRACE(code);
        SetUiLanguage(LanguageOfLocalization(code));
        const auto compare = [&](const std::string& name, Window& window) {
            if (std::find(std::begin(kPictured), std::end(kPictured), name) == std::end(kPictured))
                return;
            std::string picture = std::string(code) + "-" + name;
            std::replace(picture.begin(), picture.end(), ' ', '-');
            test::ExpectMatchesGoldenPicture(window.RenderPng(),
                                             VEK_SOURCE_DIR "/tests/fixtures/languages/" + picture + ".png", picture);
        };
        ForEachDialog(compare);
        ForEachWindow(compare);
    }
}

}  // namespace
}  // namespace vek
