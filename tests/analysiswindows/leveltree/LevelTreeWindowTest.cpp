// LevelTreeWindowTest: the level tree window's rows over the three-level template of the components
// fixture (accounts, cost centres, projects over 240110-240119): how toggles open and close nodes,
// the disclosure click, the web form of the expansion and its links (each one's list applied gives
// exactly the toggled tree), path names, drill paths and their marks, the expand commands' state and
// the text export's level columns.
#include "analysiswindows/leveltree/LevelTreeWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/LevelTree.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysiswindows/components/ComponentsAnalysisWindow.h"
#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"
#include "platform/FilePath.h"
#include "platform/events/InputEvent.h"

namespace vek {
namespace {

using test::ScratchFolder;

constexpr const char* kThreeLevels = "Three levels: Accounts, cost centres, projects";

class LevelTreeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        std::string copy = folder.Write(
            "base.vkx", ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/components/components.vkx"));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        ASSERT_NE(base, nullptr);
        shown = dynamic_cast<ComponentsTemplate*>(base->FindTemplate(kThreeLevels));
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->Selection().SetOption("cardfrom", "240110"));
        ASSERT_TRUE(shown->Selection().SetOption("cardto", "240119"));
        window = std::make_unique<ComponentsAnalysisWindow>(*shown, WindowOpen::Hidden);
        window->Recalculate(true);
        ASSERT_GT(window->NodeCount(), 2);
    }
    void TearDown() override
    {
        window.reset();
        while (DocumentWindow* open = DocumentWindow::First())
            delete open;
        for (Base* open : test::OpenBases())
            delete open;
        ClearError();
    }

    // Which nodes are expanded, as a text of 0 and 1.
    std::string Expansion() const
    {
        std::string flags;
        for (int32_t n = 0; n < window->NodeCount(); ++n)
            flags += window->Node(n).expanded != 0 ? '1' : '0';
        return flags;
    }
    int32_t NodeLabelled(const std::string& label, int32_t after = 0) const
    {
        for (int32_t n = after; n < window->NodeCount(); ++n) {
            if (window->NodeLabel(n) == label)
                return n;
        }
        return -1;
    }

    ScratchFolder folder;
    Base* base = nullptr;
    ComponentsTemplate* shown = nullptr;
    std::unique_ptr<ComponentsAnalysisWindow> window;
};

// A plain toggle closes an open node with all its descendants, so that opening it again shows its
// children only; a double click opens the whole subtree; a leaf does nothing. The grid's rows follow.
TEST_F(LevelTreeWindowTest, TogglesOpenAndCloseNodes)
{
    const int32_t cash = NodeLabelled("1910 Cash");
    ASSERT_GT(cash, 0);
    const int32_t north = window->Node(cash).firstChild;
    ASSERT_EQ(window->Node(north).expanded, 1);
    const int32_t rows = window->RowCount();
    window->ToggleNode(cash, NodeToggle::Plain);
    EXPECT_EQ(window->Node(cash).expanded, 0);
    EXPECT_EQ(window->Node(north).expanded, 0);
    EXPECT_LT(window->RowCount(), rows);
    EXPECT_EQ(window->RowOfNode(north), -1);
    window->ToggleNode(cash, NodeToggle::Plain);
    EXPECT_EQ(window->Node(cash).expanded, 1);
    EXPECT_EQ(window->Node(north).expanded, 0) << "only the node itself opens";
    EXPECT_EQ(window->RowOfNode(north), window->RowOfNode(cash) + 1);
    window->ToggleNode(cash, NodeToggle::WholeSubtree);
    EXPECT_EQ(window->Node(north).expanded, 1);
    EXPECT_EQ(window->RowCount(), rows);

    const std::string before = Expansion();
    int32_t leaf = 0;
    while (window->Node(leaf).firstChild >= 0)
        leaf = window->Node(leaf).firstChild;
    window->ToggleNode(leaf, NodeToggle::Plain);
    window->ToggleNode(-1, NodeToggle::Plain);
    window->ToggleNode(window->NodeCount(), NodeToggle::Plain);
    EXPECT_EQ(Expansion(), before);

    // To a depth, and to a level column.
    window->ExpandToDepth(1);
    int32_t accounts = 0;
    for (int32_t c = window->Node(0).firstChild; c >= 0; c = window->Node(c).nextSibling)
        ++accounts;
    EXPECT_EQ(window->RowCount(), 1 + accounts) << "the root and its accounts";
    window->ExpandToLevelColumn(1);
    for (int32_t n = 0; n < window->NodeCount(); ++n) {
        const int32_t child = window->Node(n).firstChild;
        EXPECT_EQ(window->Node(n).expanded != 0, child >= 0 && window->Node(child).level < 1) << n;
    }
    window->ExpandAll();
    EXPECT_EQ(window->GetLevelCount(), window->GreatestDepth());
    window->ToggleNode(0, NodeToggle::Plain);
    EXPECT_EQ(window->RowCount(), 1);
    EXPECT_EQ(window->GetLevelCount(), 0) << "the top node alone";
}

// A click on a row's disclosure triangle toggles it; a click beside it does not.
TEST_F(LevelTreeWindowTest, DisclosureClickTogglesTheRow)
{
    const int32_t row = window->RowOfNode(NodeLabelled("1 Assets"));
    ASSERT_GT(row, 0);
    const Rect cell = window->GetCellRect(row, 0);
    ASSERT_GT(cell.bottom, cell.top) << "the row lies on the hidden window's screen";
    InputEvent click;
    click.point = Point{int16_t((cell.top + cell.bottom) / 2), int16_t(cell.left + 6 + 4)};
    EXPECT_TRUE(window->InDisclosureArea(row, click.point));
    const int32_t node = window->NodeOfRow(row);
    EXPECT_EQ(window->GridClick(click), 1);
    EXPECT_EQ(window->Node(node).expanded, 0);
    InputEvent beside = click;
    beside.point.h = int16_t(cell.left + 120);
    EXPECT_FALSE(window->InDisclosureArea(row, beside.point));
}

// Invariant of the web links: for every node with children, the list of its link applied to the
// tree gives exactly the tree its toggle gives, and every name of a list is a 7-character path code
// (or "root"/"none" alone).
TEST_F(LevelTreeWindowTest, EveryExpansionLinkGivesTheToggledTree)
{
    // A mixed state to start from: one account closed, one cost centre closed.
    window->ToggleNode(NodeLabelled("3 Revenue"), NodeToggle::Plain);
    window->ToggleNode(NodeLabelled("S South"), NodeToggle::Plain);
    const std::string start = Expansion();
    int32_t checked = 0;
    for (int32_t row = 0; row < window->RowCount(); ++row) {
        const int32_t node = window->NodeOfRow(row);
        if (window->Node(node).firstChild < 0)
            continue;
        SCOPED_TRACE(window->NodeLabel(node));
        const std::string list = window->ExpansionListAfterToggle(node);
        window->ToggleNode(node, NodeToggle::Plain);
        const std::string toggled = Expansion();
        window->ApplyExpansionState("w" + list);
        EXPECT_EQ(Expansion(), toggled) << list;
        // Back to the start.
        for (int32_t n = 0; n < window->NodeCount(); ++n)
            window->Tree().SetExpanded(n, start[size_t(n)] == '1');
        window->RebuildVisibleRows();
        EXPECT_EQ(Expansion(), start);
        ++checked;
        if (list != "none" && list != "root") {
            for (size_t at = 0; at < list.size(); at += 8) {
                EXPECT_TRUE(at + 7 == list.size() || list[at + 7] == ':') << list;
            }
        }
    }
    EXPECT_GT(checked, 5);
    window->ApplyExpansionState("w" + window->ExpansionList());
    EXPECT_EQ(Expansion(), start) << "the list of the tree shown gives that tree";
    EXPECT_EQ(window->ExpansionListAfterToggle(0), "none");
    window->ToggleNode(0, NodeToggle::Plain);
    EXPECT_EQ(window->ExpansionListAfterToggle(0), "root");
    EXPECT_EQ(window->ExpansionList(), "none");
    // Not the web form: nothing changes.
    const std::string closed = Expansion();
    window->ApplyExpansionState("|1910|");
    EXPECT_EQ(Expansion(), closed);
}

// Path names tell apart one component under different ancestors of earlier level columns, and
// ignore ancestors of the node's own level column.
TEST_F(LevelTreeWindowTest, PathNamesNameTheRowNotJustItsComponent)
{
    EXPECT_EQ(window->NodePathName(0), "root");
    const int32_t northUnderCash = NodeLabelled("N North");
    const int32_t northUnderGoods = NodeLabelled("N North", NodeLabelled("3010 Goods"));
    ASSERT_GT(northUnderCash, 0);
    ASSERT_GT(northUnderGoods, northUnderCash);
    const std::string name = window->NodePathName(northUnderCash);
    EXPECT_EQ(name.size(), 7u);
    EXPECT_NE(name, window->NodePathName(northUnderGoods));
    // An account's name is its code's alone: its ancestors lie in its own level column.
    const int32_t cash = NodeLabelled("1910 Cash");
    const int32_t assets = NodeLabelled("1 Assets");
    EXPECT_NE(window->NodePathName(cash), window->NodePathName(assets));
}

// The marks of a drill path: ":" takes a component with its sub-components (a collapsed row shows
// them), "!" alone (an expanded row shows its own lines); "x" after an open row of a level column
// before the last. A plain path has neither.
TEST_F(LevelTreeWindowTest, DrillPathMarks)
{
    const int32_t assets = NodeLabelled("1 Assets");
    const int32_t cash = NodeLabelled("1910 Cash");
    const int32_t north = window->Node(cash).firstChild;
    auto marks = [&](int32_t node, bool plain) {
        std::string path = window->DrillPath(node, plain);
        std::string only;
        for (size_t at = 7; at < path.size(); at += 8)
            only += path[at];
        if (path.size() % 8 == 1)
            only += path.back();
        return only;
    };
    EXPECT_EQ(marks(assets, false), "!x") << "open, with sub-components; its own lines have no cost centre";
    EXPECT_EQ(marks(assets, true), ":");
    EXPECT_EQ(marks(cash, false), ":x") << "a leaf account, open into the cost centres";
    EXPECT_EQ(marks(north, false), "::x");
    EXPECT_EQ(marks(north, true), "::");
    window->ToggleNode(assets, NodeToggle::Plain);
    EXPECT_EQ(marks(assets, false), ":");
    EXPECT_EQ(window->DrillPath(-1, false), "");
}

// A row's selection of its subtree's lines names its component; a component the analysis admits only
// in part gives the range from its first to its last admitted one.
TEST_F(LevelTreeWindowTest, DrillSelectionOfRowsAdmittedInPart)
{
    constexpr int32_t kAccounts = 1;
    shown->Selection().SetDimensionText(kAccounts, "1910\xE2\x80\xA6" "3010");
    window->Recalculate(true);
    ASSERT_FALSE(IsErrorPending());
    const struct {
        const char* row;
        const char* text;
    } cases[] = {
        {"1910 Cash", "1910"},
        {"3 Revenue", "3\xE2\x80\xA6" "3010"},
        {"30 Sales", "30\xE2\x80\xA6" "3010"},
        {"3010 Goods", "3010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const int32_t node = NodeLabelled(c.row);
        ASSERT_GT(node, 0);
        SelectionTexts texts(*base);
        window->RowSelection(node, RowValues::RolledUp, texts);
        ConstHeapText text = texts.DimensionText(kAccounts);
        std::string got = text != nullptr ? text : "";
        // The row's own mark follows a whole component; a range has none.
        if (!got.empty() && got.back() == '!')
            got.pop_back();
        EXPECT_EQ(got, c.text);
    }
}

// The text export's level columns: the header names each level's dimension, a row the labels of its
// ancestors at each level; without the flag the title column alone.
TEST_F(LevelTreeWindowTest, TextExportWritesLevelColumns)
{
    window->GetExportOptions().flagL = true;
    window->GetExportOptions().columnTitles = true;
    const std::string path = folder.Path("levels.txt");
    ASSERT_TRUE(window->ExportToFile(FilePath(path), 0));
    const std::string text = folder.Read("levels.txt");
    EXPECT_NE(text.find("Account\tCost centre\tProject\t"), std::string::npos) << text;
    EXPECT_NE(text.find("1910 Cash\tN North\tP1 Alpha\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\n1 Assets\t\t\t"), std::string::npos) << text;
    window->GetExportOptions().flagL = false;
    ASSERT_TRUE(window->ExportToFile(FilePath(path), 0));
    EXPECT_EQ(folder.Read("levels.txt").find("Account\tCost centre"), std::string::npos);
}

}  // namespace
}  // namespace vek
