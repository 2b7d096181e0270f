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
#include "docwindows/controls/ComponentSelectorRow.h"
#include "docwindows/strip/DimensionStripRows.h"
#include "gui/Control.h"
#include "gui/lists/PopupButton.h"
#include "gui/PushButton.h"
#include "gui/containers/GroupBox.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

// The visible controls of the panel (inside visible enclosures, starting above the panel's foot) whose
// frame passes the window's right edge or the panel's foot (but in a group that scrolls them), in
// window coordinates.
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
        // A group that scrolls its controls reaches those below its foot with its bar.
        const auto* group = dynamic_cast<const GroupBox*>(&enclosure);
        const bool scrolled = group != nullptr && const_cast<GroupBox*>(group)->Scroller().Bar() != nullptr;
        if (size.h > 0 && size.v > 0 && (at.h + size.h > width || (!scrolled && at.v + size.v > height))) {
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
        // The row of the time functions made current first (-1: none, the window is of another kind).
        int32_t currentRow;
        // The export is set to HTML first, whose group of its own the page shows too.
        bool html = false;
    };
    const Case cases[] = {
        {"time functions: a selection row", "Sales by month", TimeFunctionsWindow::kSelectionRowPage, 0},
        {"time functions: a formula row", "Sales by month", TimeFunctionsWindow::kFormulaRowPage, 2},
        {"time functions: export", "Sales by month", AnalysisWindow::kExportPage, -1},
        {"components: levels", "Accounts by cost centre", ComponentsAnalysisWindow::kLevelsPage, -1},
        {"component functions: levels", "Turnover by cost centre", ComponentFunctionsWindow::kLevelsPage, -1},
        {"components: export", "Accounts by cost centre", AnalysisWindow::kExportPage, -1},
        {"components: export as HTML", "Accounts by cost centre", AnalysisWindow::kExportPage, -1, true},
        {"cards: export", "Sales by card", AnalysisWindow::kExportPage, -1},
        {"lines: export", "Bank account", AnalysisWindow::kExportPage, -1},
        {"lines: export as HTML", "Bank account", AnalysisWindow::kExportPage, -1, true},
        // The print group's check boxes, two columns as wide as the longest caption, within the group.
        {"time functions: printing", "Sales by month", AnalysisWindow::kPrintingPage, -1},
        {"components: printing", "Accounts by cost centre", AnalysisWindow::kPrintingPage, -1},
        {"component functions: printing", "Turnover by cost centre", AnalysisWindow::kPrintingPage, -1},
        {"cards: printing", "Sales by card", AnalysisWindow::kPrintingPage, -1},
        {"lines: printing", "Bank account", AnalysisWindow::kPrintingPage, -1},
    };
    for (const Case& c : cases) {
        for (int32_t language = 0; language < kLanguageCount; ++language) {
            SCOPED_TRACE(std::string(c.name) + ", language " + std::to_string(language));
            SetUiLanguage(language);
            AnalysisWindow* window = Open(c.templateName);
            ASSERT_NE(window, nullptr);
            if (c.currentRow >= 0)
                static_cast<TimeFunctionsWindow*>(window)->SetCurrentRow(c.currentRow);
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
                // The format group's title, drawn above the group, clears the output group's edge over
                // it, or the group stands as low as the panel lets it.
                GroupBox* output = window->ExportPanel()->Groups()[2];
                if (GroupBox* format = window->ExportPanel()->FormatGroup(); format != nullptr && output != nullptr) {
                    Rect frame;
                    Rect title;
                    format->FrameAndTitleRects(frame, title);
                    const OriginSize at = format->Frame();
                    const int32_t outputEdge = output->Frame().top + output->Frame().height + 2;
                    EXPECT_TRUE(at.top + title.top >= outputEdge || at.top + at.height + 2 == window->GetPanelHeight())
                        << format->Title() << "'s title from " << at.top + title.top << ", the output group's edge at "
                        << outputEdge;
                }
            }
            // Captions show whole and nothing runs into its neighbour; a popup's chosen item may give way
            // (its list shows every item whole).
            std::vector<std::string> problems;
            for (const std::string& problem : test::ControlTextProblems(*window)) {
                if (!problem.starts_with("popup item cut"))
                    problems.push_back(problem);
            }
            // The outline shows every page's title whole and no two alike.
            ASSERT_NE(window->Outline(), nullptr);
            for (const std::string& problem : test::OutlineTextProblems(*window->Outline()))
                problems.push_back(problem);
            EXPECT_TRUE(problems.empty()) << problems.front() << " (" << problems.size() << " in all)";
            const std::vector<std::string> outside = Outside(*window);
            EXPECT_TRUE(outside.empty()) << "window " << window->Bounds().Width() << "x" << window->Bounds().Height()
                                         << "; first beyond it: " << (outside.empty() ? "" : outside.front())
                                         << " (" << outside.size() << " in all)";
            CloseWindows();
        }
    }
}

// The selection page of each kind that has one, in each language: every caption stands clear of the
// frame its row draws outside the row (test::FramedCaptionProblems). The widest caption ended a pixel
// before its row's frame: the Finnish "Viennin teksti" ran into the line text's row.
TEST_F(AnalysisPagesFitTest, SelectionCaptionsStandClearOfTheirRowsInEveryLanguage)
{
    for (const char* templateName : {"Sales by card", "Bank account", "Accounts by cost centre"}) {
        for (int32_t language = 0; language < kLanguageCount; ++language) {
            SCOPED_TRACE(std::string(templateName) + ", language " + std::to_string(language));
            SetUiLanguage(language);
            AnalysisWindow* window = Open(templateName);
            ASSERT_NE(window, nullptr);
            window->ShowPanelPage(AnalysisWindow::kSelectionPage);
            ASSERT_EQ(window->PanelPage(), AnalysisWindow::kSelectionPage);
            const std::vector<std::string> problems = test::FramedCaptionProblems(*window);
            EXPECT_TRUE(problems.empty()) << problems.front() << " (" << problems.size() << " in all)";
            CloseWindows();
        }
    }
}

// The popup over a selection row's last dimension row, which changes that row's dimension or adds a
// row, opens its list beside the row: the list does not hide the row it acts on.
TEST_F(AnalysisPagesFitTest, TheStripsAddPopupOpensItsListBesideTheRowItActsOn)
{
    auto* window = dynamic_cast<TimeFunctionsWindow*>(Open("Sales by month"));
    ASSERT_NE(window, nullptr);
    window->SetCurrentRow(0);
    window->ShowPanelPage(TimeFunctionsWindow::kSelectionRowPage);
    ASSERT_NE(window->StripRows(), nullptr);
    const DimensionStripRows& rows = *window->StripRows();
    PopupButton* popup = rows.AddPopup();
    ASSERT_NE(popup, nullptr);
    ComponentSelectorRow* last = rows.CompactRow(rows.Layout().Shown().back());
    ASSERT_NE(last, nullptr);
    const Point at = window->Position();
    const Point offset = last->WindowOffset();
    const Point size = last->Size();
    const Rect row = MakeRect(at.h + offset.h, at.v + offset.v, at.h + offset.h + size.h, at.v + offset.v + size.v);
    const Rect list = popup->ListRectOnScreen(MakeRect(0, 0, 1280, 1024));
    EXPECT_FALSE(list.IsEmpty());
    EXPECT_TRUE(IntersectRects(list, row).IsEmpty()) << "the list covers the row";
    EXPECT_GE(list.left, row.right) << "the list opens right of the row";
}

}  // namespace
}  // namespace vek
