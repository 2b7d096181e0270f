// ComponentsAnalysisPanelTest: the components window's panel over the components fixture base (its
// two-level template "Accounts by cost centre" over 240110-240119, two value fields): the level panel's
// rows and buttons and what each popup changes (a colour at once, everything else at the next
// computation, both kept in the template), the title column's commands on the levels, the value
// field popup, the columns page, and the selection as a "## Selection" block through the clipboard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/LevelTree.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysiswindows/AnalysisWindows.h"
#include "analysiswindows/components/ComponentsAnalysisWindow.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/table/ColumnHeader.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "gui/PushButton.h"
#include "gui/controls/CheckBox.h"
#include "gui/lists/GridView.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

constexpr const char* kTwoLevels = "Two levels: Accounts by cost centre";
// The level panel's controls: level × 1024 + 900 (dimension) .. 905 (display); "+" and "-".
constexpr int32_t kLevelStep = 1024;
constexpr int32_t kDimensionPopup = 900;
constexpr int32_t kDepthPopup = 901;
constexpr int32_t kStructurePopup = 902;
constexpr int32_t kColourPopup = 904;
constexpr int32_t kAddLevel = 5046;
constexpr int32_t kRemoveLevel = 5047;
constexpr int32_t kValueFieldPopup = 62;
constexpr int32_t kBoldBox = 68;
constexpr int32_t kColumnList = 63;
constexpr int32_t kTotalsPopup = 65;

class ComponentsAnalysisPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        std::string copy = folder.Write(
            "base.vkx", ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/components/components.vkx"));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        ASSERT_NE(base, nullptr);
        shown = dynamic_cast<ComponentsTemplate*>(base->FindTemplate(kTwoLevels));
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->Selection().SetOption("cardfrom", "240110"));
        ASSERT_TRUE(shown->Selection().SetOption("cardto", "240119"));
        window = dynamic_cast<ComponentsAnalysisWindow*>(OpenAnalysisWindow(*shown, WindowOpenBits(WindowOpen::Hidden)));
        ASSERT_NE(window, nullptr);
        window->Recalculate(true);
        ASSERT_FALSE(window->IsOutOfDate());
    }
    void TearDown() override
    {
        while (DocumentWindow* open = DocumentWindow::First())
            delete open;
        for (Base* open : test::OpenBases())
            delete open;
        ClearError();
    }

    template <class C>
    C* Control(int32_t id) const
    {
        return dynamic_cast<C*>(window->FindById(id));
    }
    PopupButton* LevelPopup(int32_t level, int32_t kind) const { return Control<PopupButton>(level * kLevelStep + kind); }
    // Chooses the item as the user does: the owner is told.
    static void Choose(PopupButton* popup, int32_t item)
    {
        ASSERT_NE(popup, nullptr);
        popup->SelectItem(item, 2);
    }
    void Press(int32_t id)
    {
        auto* button = Control<PushButton>(id);
        ASSERT_NE(button, nullptr);
        window->ControlCommand(*button);
    }
    // The first row of level 0 below the top node.
    int32_t FirstAccountNode() const { return window->Node(0).firstChild; }

    ScratchFolder folder;
    Base* base = nullptr;
    ComponentsTemplate* shown = nullptr;
    ComponentsAnalysisWindow* window = nullptr;
};

// The rows of the levels in use show, the buttons follow the count (1-4), and each edit is the
// template's at once.
TEST_F(ComponentsAnalysisPanelTest, LevelRowsAndButtonsFollowTheCount)
{
    window->ShowPanelPage(ComponentsAnalysisWindow::kLevelsPage);
    auto rowsShown = [&] {
        int32_t rows = 0;
        for (int32_t level = 0; level < kMaxLevels; ++level) {
            PopupButton* dimension = LevelPopup(level, kDimensionPopup);
            EXPECT_NE(dimension, nullptr);
            rows += dimension != nullptr && dimension->IsVisible() ? 1 : 0;
        }
        return rows;
    };
    EXPECT_EQ(rowsShown(), 2);
    EXPECT_EQ(LevelPopup(0, kDimensionPopup)->CurrentItem(), 1) << "accounts";
    EXPECT_EQ(LevelPopup(1, kDimensionPopup)->CurrentItem(), 2) << "cost centres";
    struct Step {
        int32_t button;
        int32_t count;
        bool addEnabled;
        bool removeEnabled;
    };
    const Step steps[] = {
        {kAddLevel, 3, true, true},     {kAddLevel, 4, false, true},   {kAddLevel, 4, false, true},
        {kRemoveLevel, 3, true, true},  {kRemoveLevel, 2, true, true}, {kRemoveLevel, 1, true, false},
        {kRemoveLevel, 1, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.count);
        Press(step.button);
        EXPECT_EQ(window->EditedDefinition().levelCount, step.count);
        EXPECT_EQ(shown->Levels().levelCount, step.count);
        EXPECT_EQ(rowsShown(), step.count);
        EXPECT_EQ(Control<PushButton>(kAddLevel)->IsEnabled(), step.addEnabled);
        EXPECT_EQ(Control<PushButton>(kRemoveLevel)->IsEnabled(), step.removeEnabled);
    }
    EXPECT_TRUE(window->IsOutOfDate());
    // A new level takes the first dimension no level has; the card groups come last.
    for (int32_t i = 0; i < 3; ++i)
        Press(kAddLevel);
    EXPECT_EQ(window->EditedDefinition().dimension, (std::array<int32_t, kMaxLevels>{1, 2, 3, 0}));
    // Another page hides every row.
    window->ShowPanelPage(ComponentsAnalysisWindow::kColumnsPage);
    EXPECT_EQ(rowsShown(), 0);
}

// A level's colour takes effect on the rows shown while the result is up to date; its structure,
// depth and dimension wait for the next computation, which builds the tree anew.
TEST_F(ComponentsAnalysisPanelTest, ColoursAtOnceEverythingElseAtTheNextComputation)
{
    window->ShowPanelPage(ComponentsAnalysisWindow::kLevelsPage);
    const int32_t account = FirstAccountNode();
    ASSERT_GT(account, 0);
    Choose(LevelPopup(0, kColourPopup), 7);  // colour 13, red
    EXPECT_FALSE(window->IsOutOfDate());
    EXPECT_EQ(window->NodeColour(account), 13);
    EXPECT_EQ(shown->Levels().levelCode[0], 13);

    Choose(LevelPopup(0, kDepthPopup), 1);  // the divider stands for "all"
    EXPECT_EQ(window->EditedDefinition().depthLimit[0], 0);
    Choose(LevelPopup(0, kDepthPopup), 3);
    EXPECT_EQ(window->EditedDefinition().depthLimit[0], 2);
    EXPECT_TRUE(window->IsOutOfDate());
    Choose(LevelPopup(1, kStructurePopup), 1);
    EXPECT_EQ(shown->Levels().flat[1], 1);
    // Accounts below cost centres.
    Choose(LevelPopup(0, kDimensionPopup), 2);
    Choose(LevelPopup(1, kDimensionPopup), 1);
    window->Recalculate(true);
    EXPECT_EQ(window->ShownDefinition().dimension[0], 2);
    EXPECT_EQ(window->NodeLabel(FirstAccountNode()), "N North");
    EXPECT_EQ(window->NodeColour(FirstAccountNode()), 13);

    // The template keeps the levels: a new window of it shows them.
    delete window;
    window = dynamic_cast<ComponentsAnalysisWindow*>(OpenAnalysisWindow(*shown, WindowOpenBits(WindowOpen::Hidden)));
    ASSERT_NE(window, nullptr);
    window->Recalculate(true);
    EXPECT_EQ(window->ShownDefinition().dimension[0], 2);
    EXPECT_EQ(window->ShownDefinition().depthLimit[0], 2);
}

// The title column's menu: every level nested or flat, and the levels reversed.
TEST_F(ComponentsAnalysisPanelTest, TitleColumnCommandsOnTheLevels)
{
    const int32_t title = ComponentsAnalysisWindow::kTitleColumn;
    EXPECT_TRUE(window->PerformColumnCommand(text::kLevelsFlat, title));
    EXPECT_EQ(window->EditedDefinition().flat, (std::array<int32_t, kMaxLevels>{1, 1, 1, 1}));
    EXPECT_TRUE(window->PerformColumnCommand(text::kLevelsNested, title));
    EXPECT_EQ(window->EditedDefinition().flat, (std::array<int32_t, kMaxLevels>{0, 0, 0, 0}));
    EXPECT_TRUE(window->PerformColumnCommand(text::kReverseLevels, title));
    EXPECT_EQ(window->PanelPage(), ComponentsAnalysisWindow::kLevelsPage);
    window->Recalculate(true);
    EXPECT_EQ(window->ShownDefinition().dimension[0], 2);
    EXPECT_EQ(window->ShownDefinition().dimension[1], 1);
    EXPECT_EQ(window->NodeLabel(FirstAccountNode()), "N North");
    // Column settings: the columns page with the column current.
    const int32_t period = int32_t(ComponentsValue::Period);
    EXPECT_TRUE(window->PerformColumnCommand(text::kColumnSettings, period));
    EXPECT_EQ(window->PanelPage(), ComponentsAnalysisWindow::kColumnsPage);
    EXPECT_EQ(window->CurrentColumn(), period);
    // The chart's column sorts by the charted kind in the first order however often it is chosen,
    // and shows the options page with the sort.
    for (int32_t time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        EXPECT_TRUE(window->PerformColumnCommand(text::kSortComponents, ComponentsAnalysisWindow::kChartColumn));
        EXPECT_EQ(shown->sortValueField, window->ValueKindOfColumnKind(ComponentsAnalysisWindow::kChartColumn));
        EXPECT_EQ(shown->sortValueOrder, 0);
        EXPECT_EQ(window->PanelPage(), ComponentsAnalysisWindow::kOptionsPage);
    }
}

// The value field popup sums another field; the columns page's controls set the current column.
TEST_F(ComponentsAnalysisPanelTest, ValueFieldAndColumnSettings)
{
    PopupButton* field = Control<PopupButton>(kValueFieldPopup);
    ASSERT_NE(field, nullptr) << "the base has two value fields";
    Choose(field, 1);
    EXPECT_EQ(shown->valueField, 1);
    EXPECT_TRUE(window->IsOutOfDate());
    window->Recalculate(true);

    const int32_t period = int32_t(ComponentsValue::Period);
    shown->Column(ComponentsValue::Period).shown = true;
    window->SetCurrentColumn(period);
    window->ShowPanelPage(ComponentsAnalysisWindow::kColumnsPage);
    // The page lists every value kind to choose from.
    auto* kinds = Control<GridView>(kColumnList);
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->RowCountValue(), kLevelValueKindCount);
    auto* bold = Control<CheckBox>(kBoldBox);
    ASSERT_NE(bold, nullptr);
    bold->SetValue(true);
    window->ControlChanged(*bold);
    EXPECT_TRUE(shown->Column(ComponentsValue::Period).bold);
    // Totals always: an expanded row shows its descendants' values too.
    const int32_t account = FirstAccountNode();
    ASSERT_NE(window->Node(account).expanded, 0);
    Choose(Control<PopupButton>(kTotalsPopup), 1);
    EXPECT_TRUE(shown->Column(ComponentsValue::Period).sublevels);
    const double totals = window->NodeValue(account, period);
    Choose(Control<PopupButton>(kTotalsPopup), 0);
    EXPECT_FALSE(shown->Column(ComponentsValue::Period).sublevels);
    EXPECT_NE(window->NodeValue(account, period), totals) << "its own lines alone";
}

// The selection travels as a "## Selection" block with its value field's letter; a letter beyond the
// fields of the base, or beyond 23, leaves the field as it was.
TEST_F(ComponentsAnalysisPanelTest, SelectionBlockRoundTrip)
{
    shown->valueField = 1;
    const std::string block = window->SelectionBlock();
    EXPECT_EQ(block.rfind("## Selection\r", 0), 0u) << block;
    EXPECT_NE(block.find("\rVF\tB\r"), std::string::npos) << block;
    EXPECT_NE(block.find("\rVZ\r"), std::string::npos) << block;

    SelectionTexts copied(*base);
    copied.Assign(shown->Selection());
    shown->Selection().Clear();
    shown->valueField = 0;
    ASSERT_TRUE(window->PasteSelectionBlock(block));
    EXPECT_TRUE(shown->Selection().Equals(copied));
    EXPECT_EQ(shown->valueField, 1);
    EXPECT_TRUE(window->IsOutOfDate());

    struct Case {
        const char* letter;
        int32_t field;
    };
    const Case cases[] = {{"A", 0}, {"2", 1}, {"C", 1}, {"Z", 1}, {"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        shown->valueField = 1;
        ASSERT_TRUE(window->PasteSelectionBlock(std::string("## Selection\rVF\t") + c.letter + "\rVZ\r"));
        EXPECT_EQ(shown->valueField, c.field);
    }
    EXPECT_FALSE(window->PasteSelectionBlock("## Formula\rVF\tA\r"));
    EXPECT_FALSE(window->PasteSelectionBlock(""));
}

}  // namespace
}  // namespace vek
