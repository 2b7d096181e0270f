// DimImportSetupWindowTest: the dimension import setup window headless: one window per dimension, the
// hierarchy kind's outline node, and the close question that keeps or stores the working copy.
#include "editors/dimensionimportsetup/DimImportSetupWindow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editors/dimensionimportsetup/DimImportSetupPages.h"
#include "editors/importpreview/FieldPartRow.h"
#include "editors/importpreview/ImportFileDropBox.h"
#include "files/setups/DimImportSetup.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "docwindows/table/ColumnHeader.h"
#include "gui/Application.h"
#include "gui/editing/TextField.h"
#include "gui/lists/OutlineView.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "model/dimensions/Dimension.h"
#include "platform/FilePath.h"
#include "support/FirstImportPage.h"
#include "support/HeadlessInput.h"

namespace vek {
namespace {

using namespace dim_import_node;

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

class DimImportSetupWindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ClearError();
        ResetMouseState();
        application = std::make_unique<Application>(true);
        base.GetDimension(2).SetPluralName("Projects");
    }
    void TearDown() override
    {
        while (DocumentWindow* w = DocumentWindow::First())
            delete w;
        application.reset();
        ClearError();
    }

    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
};

// The window opens on its first page, chosen in the outline, with the page's controls built; the
// keyboard focus is not taken by them. Guards against an outline with nothing chosen and an empty
// page area until a node was clicked.
TEST_F(DimImportSetupWindowTest, OpensOnItsFirstPage)
{
    DimImportSetupWindow* window = OpenDimImportSetupWindow(base, 2, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    test::ExpectFirstImportPageShown(*window, kFile);
    EXPECT_NE(dynamic_cast<ImportFileDropBox*>(window->PageControl(1)), nullptr) << "the file page's drop box";
    Answers answers(2);
    EXPECT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
    EXPECT_TRUE(answers.codes.empty()) << "showing the first page changed nothing";
}

TEST_F(DimImportSetupWindowTest, TheHierarchyPopupSwapsTheLevelAndParentNodes)
{
    DimImportSetupWindow* window = OpenDimImportSetupWindow(base, 2, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(OpenDimImportSetupWindow(base, 2, WindowOpen::Shown), window) << "one window per dimension";
    EXPECT_NE(window->Title().find("Projects"), std::string::npos);
    window->ShowNode(kRecords);
    auto* hierarchy = dynamic_cast<PopupButton*>(window->PageControl(16));
    ASSERT_NE(hierarchy, nullptr);
    hierarchy->SelectItem(kHierarchyByLevel, 1);
    EXPECT_NE(window->Outline()->FindNodeById(kLevel), nullptr);
    EXPECT_EQ(window->Outline()->FindNodeById(kParent), nullptr);
    hierarchy->SelectItem(kHierarchyByParent, 1);
    EXPECT_EQ(window->Outline()->FindNodeById(kLevel), nullptr);
    EXPECT_NE(window->Outline()->FindNodeById(kParent), nullptr);
    EXPECT_EQ(window->WorkingCopy().structureMode, kHierarchyByParent);
    Answers answers(2);  // close without saving
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
    EXPECT_EQ(DimImportSetup::Find(base, 2), nullptr) << "nothing was stored";
}

// A part row's fields are numbered 1-5 as the page's own controls are (5 is the translation field
// here): what is typed into a part reaches the part only, never the control the number names.
TEST_F(DimImportSetupWindowTest, PartFieldsDoNotReachThePageControlsOfTheirNumber)
{
    DimImportSetupWindow* window = OpenDimImportSetupWindow(base, 2, WindowOpen::Shown);
    window->ShowNode(kCode);
    ASSERT_FALSE(window->PartRows().empty());
    TextField* suffix = window->PartRows().front()->Field(FieldPartRow::kTextS);
    ASSERT_NE(suffix, nullptr);
    suffix->SetText("-");
    suffix->SetTextAfterLink("-");
    EXPECT_EQ(window->WorkingCopy().translateFrom, "");
    Answers answers(2);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
}

// The skipped records take only a whole number 0-999, as the import setup window's do; anything else
// shows the last one again.
TEST_F(DimImportSetupWindowTest, TheSkippedRecordsKeepTheirLimits)
{
    DimImportSetupWindow* window = OpenDimImportSetupWindow(base, 2, WindowOpen::Shown);
    window->ShowNode(kRecords);
    Control* skip = window->PageControl(15);
    ASSERT_NE(skip, nullptr);
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{"12", "12"}, {"-1", "12"}, {"1000", "12"}, {"7x", "12"}, {"0", "0"}, {"999", "999"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        String text;
        text.AssignCStr(c.typed);
        window->FormatControlText(text, *skip);
        EXPECT_EQ(std::string(text.View()), c.shown);
    }
    EXPECT_EQ(window->WorkingCopy().skipRecords, 999);
}

TEST_F(DimImportSetupWindowTest, ClosingAsksOnlyAfterAChangeAndStoresTheWorkingCopy)
{
    DimImportSetupWindow* window = OpenDimImportSetupWindow(base, 2, WindowOpen::Shown);
    // Visiting a definition page adds no change.
    window->ShowNode(kCode);
    window->ShowNode(kHost);
    {
        Answers answers(0);
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
        EXPECT_TRUE(answers.codes.empty());
    }
    window = OpenDimImportSetupWindow(base, 2, WindowOpen::Shown);
    window->WorkingCopy().zeroPad = 4;
    {
        Answers answers(1);  // cancel
        EXPECT_FALSE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
        EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kSaveObjectChanges});
    }
    {
        Answers answers(0);  // save
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
    }
    const DimImportSetup* stored = DimImportSetup::Find(base, 2);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Settings().zeroPad, 4);
    // The next window starts from what was stored.
    window = OpenDimImportSetupWindow(base, 2, WindowOpen::Shown);
    EXPECT_EQ(window->WorkingCopy().zeroPad, 4);
    EXPECT_FALSE(window->HasChanges());
}

// The columns keep the widths the user drags them to whenever they are made again, the level and
// parent columns sharing one; a load makes them 100, 140, 70 and 70 wide again.
TEST_F(DimImportSetupWindowTest, FieldColumnsKeepDraggedWidthsUntilAFileIsLoaded)
{
    const std::string path = ::testing::TempDir() + "vek-dim-widths-" + std::to_string(::getpid()) + ".txt";
    std::ofstream(path, std::ios::binary) << "10;Sales;1;2\r";
    DimImportSetupWindow* window = OpenDimImportSetupWindow(base, 2, WindowOpen::Shown);
    DimImportSettings& setup = window->WorkingCopy();
    setup.separator = ';';
    setup.terminator = 13;
    setup.structureMode = kHierarchyByLevel;
    setup.structureField.parts.push_back(FieldSpec{4, 0, 0, "", ""});
    auto settle = [&] {
        for (int32_t turn = 0; turn < 2000 && (window->IsCounting() || turn < 2); ++turn) {
            window->RunIdle(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        window->RunIdle(false);
    };
    auto widths = [&] {
        std::vector<int32_t> out;
        for (ColumnHeader* column = window->FirstColumn(); column != nullptr; column = column->Next())
            out.push_back(column->Width());
        return out;
    };
    auto load = [&] {
        Answers keep(1);
        window->LoadFile(path.c_str());
        window->SetPreviewMode(PreviewMode::fields);
        settle();
    };
    load();
    ASSERT_EQ(widths(), (std::vector<int32_t>{100, 140, 70, 70}));
    window->FirstColumn()->Next()->SetWidth(220);
    window->FirstColumn()->Next()->Next()->Next()->SetWidth(30);
    // The parent column takes the level column's width.
    setup.structureMode = kHierarchyByParent;
    window->MarkFieldsChanged();
    settle();
    EXPECT_EQ(widths(), (std::vector<int32_t>{100, 220, 70, 30}));
    load();
    EXPECT_EQ(widths(), (std::vector<int32_t>{100, 140, 70, 70}));
    window->StopCounting();
    Answers discard(2);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
    std::remove(path.c_str());
}

}  // namespace
}  // namespace vek
