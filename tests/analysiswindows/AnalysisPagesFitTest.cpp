// AnalysisPagesFitTest: the panel pages of the analysis windows at the size the windows open with (the
// example's templates store none), in every language of the catalogs: every control a page shows lies
// within the window, so that a person reaches each one without widening the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysiswindows/AnalysisWindow.h"
#include "analysiswindows/AnalysisWindows.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"
#include "analysiswindows/components/ComponentsAnalysisWindow.h"
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"
#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "support/ControlTextFit.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "docwindows/table/ExportOptionsPanel.h"
#include "gui/Control.h"
#include "gui/PushButton.h"
#include "gui/containers/GroupBox.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

// The visible controls of the panel (inside visible enclosures, starting above the panel's foot) whose
// frame passes the window's right edge or the panel's foot, in window coordinates.
void CollectOutside(const CommandTarget& enclosure, int32_t width, int32_t height, std::vector<std::string>& outside)
{
    for (Pane* child = enclosure.FirstChild(); child != nullptr; child = child->Next()) {
        auto* control = dynamic_cast<Control*>(child);
        if (control == nullptr || !control->IsVisible() || control->IsFloating())
            continue;
        const Point at = control->WindowOffset();
        const Point size = control->Size();
        if (at.v >= height)
            continue;
        if (size.h > 0 && size.v > 0 && (at.h + size.h > width || at.v + size.v > height)) {
            outside.push_back("control " + std::to_string(control->ControlId()) + " (kind " + std::to_string(control->Kind()) +
                              ") at " + std::to_string(at.h) + "," + std::to_string(at.v) + " size " +
                              std::to_string(size.h) + "x" + std::to_string(size.v));
        }
        CollectOutside(*control, width, height, outside);
    }
}

class AnalysisPagesFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        saved = UiLanguage();
        const std::string copy = folder.Write(
            "example.vkx", ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tools/examples/example.vkx"));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        ASSERT_NE(base, nullptr);
    }
    void TearDown() override
    {
        CloseWindows();
        SetUiLanguage(saved);
        for (Base* open : test::OpenBases())
            delete open;
        ClearError();
    }
    static void CloseWindows()
    {
        while (DocumentWindow* open = DocumentWindow::First())
            delete open;
    }
    AnalysisWindow* Open(const char* name)
    {
        Template* node = base->FindTemplate(name);
        EXPECT_NE(node, nullptr) << name;
        return node != nullptr ? dynamic_cast<AnalysisWindow*>(OpenAnalysisWindow(*node, WindowOpenBits(WindowOpen::Hidden)))
                               : nullptr;
    }
    // What of the page lies outside the window, each line naming the control.
    static std::vector<std::string> Outside(AnalysisWindow& window)
    {
        std::vector<std::string> outside;
        CollectOutside(window, window.Bounds().Width(), window.GetPanelHeight(), outside);
        return outside;
    }

    ScratchFolder folder;
    Base* base = nullptr;
    int32_t saved = 0;
};

// Each page in each language: opened at the size the window opens with, nothing of it lies beyond the
// window's edges.
TEST_F(AnalysisPagesFitTest, EveryControlOfThePageLiesWithinTheWindowInEveryLanguage)
{
    struct Case {
        const char* name;
        const char* templateName;
        int32_t page;
        // A selection row of the time functions is made current first.
        bool selectionRow;
        // The export is set to HTML first, whose group of its own the page shows too.
        bool html = false;
    };
    const Case cases[] = {
        {"time functions: export", "Sales by month", AnalysisWindow::kExportPage, false},
        {"components: levels", "Accounts by cost centre", ComponentsAnalysisWindow::kLevelsPage, false},
        {"component functions: levels", "Turnover by cost centre", ComponentFunctionsWindow::kLevelsPage, false},
        {"components: export", "Accounts by cost centre", AnalysisWindow::kExportPage, false},
        {"components: export as HTML", "Accounts by cost centre", AnalysisWindow::kExportPage, false, true},
        {"cards: export", "Sales by card", AnalysisWindow::kExportPage, false},
        {"lines: export", "Bank account", AnalysisWindow::kExportPage, false},
        {"lines: export as HTML", "Bank account", AnalysisWindow::kExportPage, false, true},
    };
    for (const Case& c : cases) {
        for (int32_t language = 0; language < kLanguageCount; ++language) {
            SCOPED_TRACE(std::string(c.name) + ", language " + std::to_string(language));
            SetUiLanguage(language);
            AnalysisWindow* window = Open(c.templateName);
            ASSERT_NE(window, nullptr);
            if (c.selectionRow)
                static_cast<TimeFunctionsWindow*>(window)->SetCurrentRow(0);
            if (c.html)
                window->GetExportOptions().format = kExportFormatHtml;
            window->ShowPanelPage(c.page);
            ASSERT_EQ(window->PanelPage(), c.page);
            if (c.page == AnalysisWindow::kExportPage) {
                ASSERT_NE(window->ExportPanel(), nullptr);
                EXPECT_EQ(window->ExportPanel()->FormatGroup() != nullptr, c.html || c.templateName[0] == 'A');
                // A group too low for the panel would be hidden: every group the page has shows.
                for (GroupBox* group : window->ExportPanel()->Groups())
                    EXPECT_TRUE(group == nullptr || group->IsVisible())
                        << group->Title() << " at " << group->Frame().top << " height " << group->Frame().height
                        << " in a panel " << window->GetPanelHeight() << " high";
                EXPECT_TRUE(window->ExportPanel()->ExportButton().IsVisible());
            }
            // Captions show whole and nothing runs into its neighbour; a popup's chosen item may give way
            // (its list shows every item whole).
            std::vector<std::string> problems;
            for (const std::string& problem : test::ControlTextProblems(*window)) {
                if (!problem.starts_with("popup item cut"))
                    problems.push_back(problem);
            }
            EXPECT_TRUE(problems.empty()) << problems.front() << " (" << problems.size() << " in all)";
            const std::vector<std::string> outside = Outside(*window);
            EXPECT_TRUE(outside.empty()) << "window " << window->Bounds().Width() << "x" << window->Bounds().Height()
                                         << "; first beyond it: " << (outside.empty() ? "" : outside.front())
                                         << " (" << outside.size() << " in all)";
            CloseWindows();
        }
    }
}

}  // namespace
}  // namespace vek
