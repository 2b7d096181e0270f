// AnalysisSelectionPageTest: the selection page of the cards, lines and components windows over the
// example base (its rows edit the template's selection, which the next computation and a save
// follow), the "## Selection" block, the table window's pages, and deleting the lines a lines window
// lists.
#include "analysiswindows/AnalysisSelectionPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/lines/LinesTemplate.h"
#include "app/UserCode.h"
#include "analysiswindows/AnalysisWindow.h"
#include "analysiswindows/AnalysisWindows.h"
#include "analysiswindows/lines/LinesAnalysisWindow.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/controls/DateExpressionField.h"
#include "docwindows/strip/DimensionStripRows.h"
#include "docwindows/table/ExportOptionsPanel.h"
#include "docwindows/table/TablePanelControls.h"
#include "drawing/ClipboardText.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "gui/Application.h"
#include "gui/containers/GroupBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/selections/SelectionTexts.h"
#include "platform/FilePath.h"
#include "support/AnsweringUser.h"

namespace vek {
namespace {

using test::ScratchFolder;

// The example base's template of each kind whose window edits its selection on the page.
constexpr const char* kEditedTemplates[] = {"Sales by card", "Bank account", "Accounts by cost centre"};

class AnalysisSelectionPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        application = std::make_unique<Application>(true);
        ASSERT_TRUE(Service<ModelServices>::Get().SetUserCode("ABC"));
        path = folder.Write("example.vkx",
                            ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tools/examples/example.vkx"));
        base = OpenBaseFile(FilePath(path), nullptr, 0);
        ASSERT_NE(base, nullptr);
    }
    void TearDown() override
    {
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        for (Base* open : test::OpenBases())
            delete open;
        application.reset();
        ClearError();
    }

    AnalysisWindow& Open(const char* name)
    {
        Template* node = base->FindTemplate(name);
        EXPECT_NE(node, nullptr) << name;
        auto* window = dynamic_cast<AnalysisWindow*>(OpenAnalysisWindow(*node, WindowOpenBits(WindowOpen::Hidden)));
        EXPECT_NE(window, nullptr) << name;
        window->Recalculate(true);
        return *window;
    }

    Base* Reopen()
    {
        EXPECT_TRUE(SaveBaseFile(*base, FilePath(path), nullptr));
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        delete base;
        base = OpenBaseFile(FilePath(path), nullptr, 0);
        EXPECT_NE(base, nullptr);
        return base;
    }

    static void Type(TextField& field, const char* text)
    {
        field.SelectAll();
        field.ReplaceSelection(text);
        field.CommitEdit();
    }

    ScratchFolder folder;
    std::string path;
    std::unique_ptr<Application> application;
    Base* base = nullptr;
};

// Regression: the selection page of these windows was empty, so a user could not change an analysis's
// period. Its rows show the selection; a date typed there goes into the template, the result follows
// it at the next computation, leaving the page keeps it, and a save and a reopen keep it.
TEST_F(AnalysisSelectionPageTest, ThePageEditsTheTemplatesSelection)
{
    for (const char* name : kEditedTemplates) {
        SCOPED_TRACE(name);
        AnalysisWindow& window = Open(name);
        // The components window lists no cards: its period shows in its stored selection alone.
        const bool listsCards = std::string_view(name) != "Accounts by cost centre";
        EXPECT_EQ(window.ListedCards().empty(), !listsCards);
        window.ShowPanelPage(AnalysisWindow::kExportPage);
        EXPECT_EQ(window.SelectionPage(), nullptr) << "no rows while another page is shown";
        window.ShowPanelPage(AnalysisWindow::kSelectionPage);
        AnalysisSelectionPage* page = window.SelectionPage();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(window.StripRows(), nullptr);
        ASSERT_NE(window.StripRows()->DateRow(0), nullptr);
        ASSERT_NE(window.StripRows()->DateRow(1), nullptr);
        EXPECT_NE(window.StripRows()->TextRow(StripTextRow::Notes), nullptr);
        EXPECT_NE(window.StripRows()->SubsetRow(), nullptr);
        EXPECT_NE(window.StripRows()->FullRow(1), nullptr) << "the accounts have components";
        EXPECT_NE(page->ValueConditionRow(1), nullptr);
        EXPECT_EQ(page->ValueConditionRow(2), nullptr) << "two value fields";

        // Before every card of the base: nothing is listed.
        Type(*window.StripRows()->DateRow(0), "231201");
        Type(*window.StripRows()->DateRow(1), "231231");
        EXPECT_TRUE(window.IsOutOfDate());
        EXPECT_TRUE(base->IsModified());
        window.Recalculate(true);
        EXPECT_TRUE(window.ListedCards().empty());
        Type(*page->ValueConditionRow(0), ">0");
        window.ShowPanelPage(AnalysisWindow::kExportPage);
        EXPECT_EQ(window.SelectionPage(), nullptr);
        EXPECT_EQ(window.StripRows()->DateRow(0), nullptr) << "the rows go with the page";

        ASSERT_NE(Reopen(), nullptr);
        AnalysisWindow& again = Open(name);
        EXPECT_TRUE(again.ListedCards().empty());
        const std::string lines = again.EditedSelection()->KeyLines('V');
        EXPECT_NE(lines.find("231231"), std::string::npos) << lines;
        EXPECT_NE(lines.find(">0"), std::string::npos) << lines;
        TearDown();
        SetUp();
    }
}

// Fault guarded against: what the selection page typed stayed in the template when the window
// closed, unasked. A shown window whose template changed asks (3203) before it closes: Don't Save puts
// the template back as it was opened, Cancel keeps the window open, Save keeps the change. A window
// that changed nothing, and a hidden one (commands, web pages), close unasked.
TEST_F(AnalysisSelectionPageTest, ClosingAsksBeforeThePagesChangesStayInTheTemplate)
{
    struct Case {
        const char* what;
        WindowOpen open;
        bool edit;
        int32_t answer;
        bool asked;
        bool closes;
        bool kept;
    } cases[] = {
        {"Don't Save", WindowOpen::Shown, true, 2, true, true, false},
        {"Cancel", WindowOpen::Shown, true, 1, true, false, true},
        {"Save", WindowOpen::Shown, true, 0, true, true, true},
        {"nothing changed", WindowOpen::Shown, false, 1, false, true, false},
        {"a hidden window", WindowOpen::Hidden, true, 1, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Template* node = base->FindTemplate("Bank account");
        ASSERT_NE(node, nullptr);
        auto* window = dynamic_cast<AnalysisWindow*>(OpenAnalysisWindow(*node, WindowOpenBits(c.open)));
        ASSERT_NE(window, nullptr);
        const std::string opened = window->EditedSelection()->KeyLines('V');
        if (c.edit) {
            window->ShowPanelPage(AnalysisWindow::kSelectionPage);
            ASSERT_NE(window->StripRows(), nullptr);
            Type(*window->StripRows()->DateRow(1), "231231");
            ASSERT_NE(window->EditedSelection()->KeyLines('V'), opened);
        }
        const std::string edited = window->EditedSelection()->KeyLines('V');
        test::AnsweringUser user(c.answer, true);
        const bool closed = CommandTarget::CloseIfAllowed(window, CloseMode::Normal) != 0;
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(user.codes, c.asked ? std::vector<int32_t>{message::kSaveObjectChanges} : std::vector<int32_t>{});
        auto* lines = dynamic_cast<LinesTemplate*>(base->FindTemplate("Bank account"));
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines->Selection().KeyLines('V'), c.kept ? edited : opened);
        if (!closed) {
            ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly)) << "nobody asked";
            EXPECT_EQ(user.codes.size(), 1u);
        }
        TearDown();
        SetUp();
    }
}

// Copy on the selection page takes the selection as a "## Selection" block (the cards window's ends
// with "VZ", "D" and the decimals of value field 1); a pasted block replaces the selection and the
// page's rows show it.
TEST_F(AnalysisSelectionPageTest, TheSelectionTravelsAsABlock)
{
    AnalysisWindow& cards = Open("Sales by card");
    const std::string block = cards.SelectionBlock();
    EXPECT_EQ(block.rfind("## Selection", 0), 0u) << block;
    EXPECT_NE(block.find("VD2\t3010"), std::string::npos) << block;
    EXPECT_NE(block.find("VZ\tD"), std::string::npos) << block;

    AnalysisWindow& lines = Open("Bank account");
    lines.ShowPanelPage(AnalysisWindow::kSelectionPage);
    ASSERT_NE(lines.SelectionPage(), nullptr);
    EXPECT_FALSE(lines.PasteSelectionBlock("nothing here\r"));
    ASSERT_TRUE(lines.PasteSelectionBlock("## Selection\rVD2\t1930\rVC\t240101\t240131\rVZ\r"));
    EXPECT_TRUE(lines.IsOutOfDate());
    const std::string pasted = lines.EditedSelection()->KeyLines('V');
    EXPECT_NE(pasted.find("240101"), std::string::npos) << pasted;
    EXPECT_FALSE(lines.StripRows()->DateRow(0)->Text().empty()) << "the rows show the pasted dates";
    EXPECT_EQ(lines.PasteSelectionBlock(cards.SelectionBlock()), true);
    EXPECT_NE(lines.EditedSelection()->KeyLines('V').find("3010"), std::string::npos);
    EXPECT_EQ(lines.SelectionBlock().find("VZ\tD"), std::string::npos) << "only the cards window writes decimals";
}

// The Export, Printing, Grid and Notes pages each build their own controls.
TEST_F(AnalysisSelectionPageTest, TheTablePagesShowTheirOwnControls)
{
    AnalysisWindow& window = Open("Sales by card");
    struct Case {
        int32_t page;
        bool exportOptions;
        bool print;
        bool grid;
        bool notes;
    };
    const Case cases[] = {
        {AnalysisWindow::kExportPage, true, false, false, false},
        {AnalysisWindow::kPrintingPage, false, true, false, false},
        {AnalysisWindow::kGridPage, false, false, true, false},
        {AnalysisWindow::kNotesPage, false, false, false, true},
        {AnalysisWindow::kSelectionPage, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        window.ShowPanelPage(c.page);
        EXPECT_EQ(window.ExportPanel() != nullptr, c.exportOptions);
        TablePanelControls* controls = window.PanelControls();
        EXPECT_EQ(controls != nullptr && controls->HasNotesField(), c.notes);
        EXPECT_EQ(controls != nullptr && controls->HasSubsetPopup(), c.notes) << "the subsets beside the notes";
        if (c.print) {
            ASSERT_NE(controls, nullptr);
            EXPECT_TRUE(controls->PrintGroup().IsVisible());
        }
        if (c.grid) {
            ASSERT_NE(controls, nullptr);
            EXPECT_TRUE(controls->GridGroup().IsVisible());
        }
    }
    // The notes typed on their page are the window's.
    window.ShowPanelPage(AnalysisWindow::kNotesPage);
    Type(window.PanelControls()->NotesField(), "Checked in March");
    EXPECT_EQ(window.Notes(), "Checked in March");
}

// Regression: Delete Cards and deleteData on a lines window deleted nothing and said nothing. The
// listed lines go (after the question; a line needs the user's stamp), and a save and a reopen
// keep them gone; the window needs 622 pixels.
TEST_F(AnalysisSelectionPageTest, ALinesWindowDeletesTheLinesItLists)
{
    auto& window = dynamic_cast<LinesAnalysisWindow&>(Open("Bank account"));
    EXPECT_EQ(window.GetMinimumWidth(), 622);
    const int64_t before = base->LineCount();
    const size_t listedCards = window.ListedCards().size();
    ASSERT_GT(listedCards, 0u);
    {
        test::AnsweringUser cancel(1);
        window.DeleteCards(true);
        EXPECT_EQ(cancel.codes.size(), 1u);
    }
    EXPECT_EQ(base->LineCount(), before);
    ClearUserCode();
    {
        test::AnsweringUser yes(0);
        window.DeleteCards(true);
        EXPECT_EQ(GetPendingError().message.code, message::kBatchNoChangeStamp);
        ClearError();
    }
    EXPECT_EQ(base->LineCount(), before);
    ASSERT_TRUE(Service<ModelServices>::Get().SetUserCode("ABC"));
    // The command deletes without a question.
    EXPECT_TRUE(window.RunCardOperation(CardOperation::Delete, {}, [](const std::string&) {}));
    EXPECT_LT(base->LineCount(), before);
    window.Recalculate(true);
    EXPECT_TRUE(window.ListedCards().empty());
    const int64_t after = base->LineCount();
    Base* reopened = Reopen();
    EXPECT_EQ(reopened->LineCount(), after);
    AnalysisWindow& again = Open("Bank account");
    EXPECT_TRUE(again.ListedCards().empty());
}

}  // namespace
}  // namespace vek
