// ComponentsChartSettingsTest: the settings of the components window's chart view and title column over
// the components fixture: each set from its panel control or column-title popup, kept by the template in
// its written form and read back, and what the chart and the labels then draw; the swatch colours a user
// chose through a computation; the level's display code in the labels; a dimension left without
// components.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/LevelTree.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysiswindows/AnalysisWindows.h"
#include "analysiswindows/components/ComponentsAnalysisWindow.h"
#include "analysiswindows/components/ComponentsChart.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/GridBodyView.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextReader.h"
#include "gui/controls/CheckBox.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/selections/SelectionTexts.h"
#include "platform/FilePath.h"
#include "support/DefinitionKeyLines.h"

namespace vek {
namespace {

using test::ScratchFolder;

constexpr const char* kAccounts = "One level: Accounts";
constexpr const char* kTwoLevels = "Two levels: Accounts by cost centre";
// The panel's controls: the columns page's three popups (the chart's value cells in the chart view),
// the options page's indent style, sector labels and totals bars.
constexpr int32_t kTotalsPopup = 65;
constexpr int32_t kDecimalsPopup = 66;
constexpr int32_t kColoursPopup = 67;
constexpr int32_t kIndentPopup = 73;
constexpr int32_t kLabelsPopup = 74;
constexpr int32_t kTotalsBarsBox = 75;

class ComponentsChartSettingsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        while (DocumentWindow* open = DocumentWindow::First())
            delete open;
        for (Base* open : test::OpenBases())
            delete open;
        ClearError();
    }

    // The fixture's template in its window over 240110-240119, computed, in the view.
    ComponentsAnalysisWindow* Open(const char* name, ComponentsView view)
    {
        ClearError();
        std::string copy = folder.Write(
            "base.vkx", ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/components/components.vkx"));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        if (base == nullptr)
            return nullptr;
        shown = dynamic_cast<ComponentsTemplate*>(base->FindTemplate(name));
        if (shown == nullptr)
            return nullptr;
        EXPECT_TRUE(shown->Selection().SetOption("cardfrom", "240110"));
        EXPECT_TRUE(shown->Selection().SetOption("cardto", "240119"));
        auto* window = dynamic_cast<ComponentsAnalysisWindow*>(OpenAnalysisWindow(*shown, WindowOpenBits(WindowOpen::Hidden)));
        if (window != nullptr) {
            window->SetViewMode(int32_t(view));
            window->Recalculate(true);
        }
        return window;
    }

    template <class C>
    static C* Control(ComponentsAnalysisWindow& window, int32_t id)
    {
        return dynamic_cast<C*>(window.FindById(id));
    }
    static void Choose(PopupButton* popup, int32_t item)
    {
        ASSERT_NE(popup, nullptr);
        popup->SelectItem(item, 2);
    }

    // The template's key lines written, read into a fresh template of the base.
    std::unique_ptr<ComponentsTemplate> ReadBack() const
    {
        TextWriter writer;
        shown->WriteDefinition(writer);
        writer.PutText("#P\tnext");
        writer.EndRow();
        TextReader reader(writer);
        auto read = std::make_unique<ComponentsTemplate>(*base);
        (void)reader.ReadLine();  // the header line
        read->ReadDefinition(reader, TemplateReadContext());
        return read;
    }

    // The chart as the window lays it out.
    static std::unique_ptr<ComponentsChart> ChartOf(ComponentsAnalysisWindow& window)
    {
        auto chart = std::make_unique<ComponentsChart>(window.ShownTemplate().GetBase(), window.Engine());
        std::vector<int32_t> rows;
        for (int32_t row = 0; row < window.RowCount(); ++row)
            rows.push_back(window.NodeOfRow(row));
        chart->SetRows(rows);
        chart->SetFocus(window.ChartFocus());
        chart->SetTitleWidth(window.FirstColumn()->Width());
        chart->Settings() = ChartSettingsOf(window.ShownTemplate());
        chart->AssignChartColours();
        const Rect body = window.BodyView()->Bounds();
        chart->LayOut(MakeRect(0, 0, body.Width(), body.Height()));
        return chart;
    }

    ScratchFolder folder;
    Base* base = nullptr;
    ComponentsTemplate* shown = nullptr;
};

// Each chart setting from its panel control: the template keeps it at once, writes it as its key line
// and reads it back.
TEST_F(ComponentsChartSettingsTest, EachSettingRoundTripsThroughTheTemplatesText)
{
    ComponentsAnalysisWindow* window = Open(kAccounts, ComponentsView::Chart);
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* name;
        int32_t page;
        int32_t control;
        int32_t item;  // the item chosen; for the check box 1 on, 0 off
        const char* line;  // the key line the template then writes
        bool (*read)(const ComponentsChartSettings&);
    };
    const Case cases[] = {
        {"totals only", ComponentsAnalysisWindow::kColumnsPage, kTotalsPopup, 1, "ZS",
         [](const ComponentsChartSettings& s) { return s.totalsOnly; }},
        {"own when expanded", ComponentsAnalysisWindow::kColumnsPage, kTotalsPopup, 0, "ZD",
         [](const ComponentsChartSettings& s) { return !s.totalsOnly; }},
        {"one decimal", ComponentsAnalysisWindow::kColumnsPage, kDecimalsPopup, 1, "D\t1",
         [](const ComponentsChartSettings& s) { return s.chartDecimals == 1; }},
        {"red and green", ComponentsAnalysisWindow::kColumnsPage, kColoursPopup, 2, "ZN",
         [](const ComponentsChartSettings& s) { return s.colourMode == SignColouring::NegativeRedPositiveGreen; }},
        {"no labels", ComponentsAnalysisWindow::kOptionsPage, kLabelsPopup, 0, "%-",
         [](const ComponentsChartSettings& s) { return s.chartStyle == 0; }},
        {"labels with a decimal", ComponentsAnalysisWindow::kOptionsPage, kLabelsPopup, 2, "%D",
         [](const ComponentsChartSettings& s) { return s.chartStyle == 2; }},
        {"totals bars off", ComponentsAnalysisWindow::kOptionsPage, kTotalsBarsBox, 0, "ZC",
         [](const ComponentsChartSettings& s) { return !s.chartOption; }},
        {"wide indents", ComponentsAnalysisWindow::kOptionsPage, kIndentPopup, 2, "R\tD",
         [](const ComponentsChartSettings& s) { return s.indentStyle == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->ShowPanelPage(c.page);
        if (c.control == kTotalsBarsBox) {
            auto* box = Control<CheckBox>(*window, c.control);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->IsVisible()) << "the chart view shows it";
            box->SetValue(c.item != 0);
            window->ControlChanged(*box);
        } else {
            PopupButton* popup = Control<PopupButton>(*window, c.control);
            ASSERT_NE(popup, nullptr);
            EXPECT_TRUE(popup->IsVisible());
            Choose(popup, c.item);
        }
        EXPECT_FALSE(window->IsOutOfDate()) << "the chart is drawn again, nothing computed";
        EXPECT_TRUE(c.read(ChartSettingsOf(*shown)));
        const std::string lines = "\n" + test::DefinitionKeyLines(*shown) + "\n";
        EXPECT_NE(lines.find("\n" + std::string(c.line) + "\n"), std::string::npos) << lines;
        EXPECT_TRUE(c.read(ChartSettingsOf(*ReadBack())));
    }
    // The columns page shows no column list in the chart view; the table view hides the chart's two.
    window->ShowPanelPage(ComponentsAnalysisWindow::kOptionsPage);
    window->SetViewMode(int32_t(ComponentsView::Table));
    EXPECT_FALSE(Control<PopupButton>(*window, kLabelsPopup)->IsVisible());
    EXPECT_FALSE(Control<CheckBox>(*window, kTotalsBarsBox)->IsVisible());
    EXPECT_TRUE(Control<PopupButton>(*window, kIndentPopup)->IsVisible());
    EXPECT_FALSE(IsErrorPending());
}

// What the chart draws follows the settings: the sector labels, the totals bars, the value cells'
// decimals and sets, the rows' indent.
TEST_F(ComponentsChartSettingsTest, TheChartDrawsAsTheSettingsSay)
{
    ComponentsAnalysisWindow* window = Open(kAccounts, ComponentsView::Chart);
    ASSERT_NE(window, nullptr);
    window->SetChartStyle(1);
    window->SetChartOption(true);
    std::unique_ptr<ComponentsChart> chart = ChartOf(*window);
    EXPECT_FALSE(chart->SectorLabels(chart->Placement().positive).empty());
    EXPECT_TRUE(chart->TotalsBars().drawn);
    window->SetChartStyle(0);
    window->SetChartOption(false);
    chart = ChartOf(*window);
    EXPECT_TRUE(chart->SectorLabels(chart->Placement().positive).empty());
    EXPECT_FALSE(chart->TotalsBars().drawn);

    // The chart column's cells: an expanded row's own set, or with totals only its total set, in the
    // chart's decimals.
    const int32_t assets = window->NodeOfRow(1);
    ASSERT_NE(window->Node(assets).expanded, 0);
    const int32_t chartColumn = ComponentsAnalysisWindow::kChartColumn;
    ASSERT_NE(window->ColumnOfKind(chartColumn), nullptr);
    const double own = window->NodeValue(assets, chartColumn);
    window->SetChartTotalsOnly(true);
    const double totals = window->NodeValue(assets, chartColumn);
    EXPECT_NE(own, totals);
    EXPECT_EQ(totals, window->Engine().RowValue(window->Engine().Values(assets).rolledUp, int32_t(ComponentsValue::Period)));
    window->SetChartDecimals(2);
    RowRecord record;
    window->FormatRow(1, record);
    const std::string text = window->ColumnOfKind(chartColumn)->cell.text;
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text[text.size() - 3], '.') << text;

    // The indent: none, six or twelve pixels a depth, in the grid and the chart's list alike.
    const int32_t depth = window->Node(window->NodeOfRow(2)).depth;
    ASSERT_GT(depth, 0);
    const int32_t perDepth[] = {0, 6, 12};
    for (int32_t style = 0; style < 3; ++style) {
        SCOPED_TRACE(style);
        window->ChooseIndentStyle(style);
        RowTreeInfo info;
        window->GetRowTreeInfo(info, 2);
        EXPECT_EQ(info.indent, depth * perDepth[style]);
        EXPECT_EQ(ChartOf(*window)->TreeIndent(depth), style == 0 ? 7 : style == 1 ? depth * 6 + 8 : depth * 12 + 13);
    }
    EXPECT_FALSE(IsErrorPending());
}

// The chart column's title chooses the charted kind: a kind the last computation produced draws at
// once, "before" needs another computation.
TEST_F(ComponentsChartSettingsTest, TheChartColumnsTitleChoosesTheKind)
{
    ComponentsAnalysisWindow* window = Open(kAccounts, ComponentsView::Chart);
    ASSERT_NE(window, nullptr);
    auto* kinds = Control<PopupButton>(*window, ComponentsAnalysisWindow::kChartKindPopupId);
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->CurrentItem(), int32_t(ComponentsValue::Period));
    Choose(kinds, int32_t(ComponentsValue::Positive));
    EXPECT_EQ(shown->viewValueField, int32_t(ComponentsValue::Positive));
    EXPECT_FALSE(window->IsOutOfDate());
    EXPECT_EQ(window->ValueKindOfColumnKind(ComponentsAnalysisWindow::kChartColumn), int32_t(ComponentsValue::Positive));
    EXPECT_NE(test::DefinitionKeyLines(*shown, {"VP"}).find("VP\tP"), std::string::npos);

    for (ComponentsColumn& column : shown->Columns())
        column.shown = false;
    window->MarkOutOfDate();
    window->Recalculate(true);
    ASSERT_FALSE(window->Engine().Settings().needsBefore);
    Choose(Control<PopupButton>(*window, ComponentsAnalysisWindow::kChartKindPopupId), int32_t(ComponentsValue::Before));
    EXPECT_TRUE(window->IsOutOfDate());
    window->Recalculate(true);
    EXPECT_TRUE(window->Engine().Settings().needsBefore);
    // The table view has no chart column and no kind popup.
    window->SetViewMode(int32_t(ComponentsView::Table));
    EXPECT_EQ(window->ColumnOfKind(ComponentsAnalysisWindow::kChartColumn), nullptr);
    const auto* hidden = window->FindById(ComponentsAnalysisWindow::kChartKindPopupId);
    EXPECT_TRUE(hidden == nullptr || !hidden->IsVisible());
    EXPECT_FALSE(IsErrorPending());
}

// A colour the user gave a node stays the node's at the next computation; the others keep the
// palette's.
TEST_F(ComponentsChartSettingsTest, AChosenSwatchColourOutlastsAComputation)
{
    ComponentsAnalysisWindow* window = Open(kAccounts, ComponentsView::Chart);
    ASSERT_NE(window, nullptr);
    window->Update();
    ComponentsChartView* view = window->ChartView();
    ASSERT_NE(view, nullptr);
    const int32_t bank = window->NodeOfRow(4);
    const int32_t cash = window->NodeOfRow(3);
    const int32_t cashColour = view->NodeColour(cash);
    const int32_t chosen = view->NodeColour(bank) == 13 ? 16 : 13;
    view->SetNodeColour(*window, bank, chosen);
    window->MarkOutOfDate();
    window->Recalculate(true);
    window->Update();
    EXPECT_EQ(view->NodeColour(bank), chosen);
    EXPECT_EQ(view->NodeColour(cash), cashColour);
    // A chart setting keeps it too.
    window->SetChartDecimals(2);
    EXPECT_EQ(view->NodeColour(bank), chosen);
    EXPECT_FALSE(IsErrorPending());
}

// The title column's popup: with two levels its first item names both; a dimension chosen makes the
// tree one level of it, out of date.
TEST_F(ComponentsChartSettingsTest, TheTitleColumnsPopupChoosesOneLevelsDimension)
{
    ComponentsAnalysisWindow* window = Open(kTwoLevels, ComponentsView::Table);
    ASSERT_NE(window, nullptr);
    auto* view = Control<PopupButton>(*window, ComponentsAnalysisWindow::kViewPopupId);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->CurrentItem(), 0);
    ColumnHeader* title = window->ColumnOfKind(ComponentsAnalysisWindow::kTitleColumn);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->ShownTitle(), "Accounts / Cost centres");
    // It leaves the title's sort area free for its clicks.
    EXPECT_LE(view->Frame().left + view->Frame().width, title->Right() - title->sortAreaWidth);
    // The popup outlives a computation, which builds the columns anew: it may be the control whose
    // key (Return, the Calculate button's) started it.
    window->MarkOutOfDate();
    window->Recalculate(true);
    EXPECT_EQ(Control<PopupButton>(*window, ComponentsAnalysisWindow::kViewPopupId), view);
    EXPECT_TRUE(view->IsVisible());
    // Item 2 is dimension 0; the cost centres are dimension 2.
    Choose(view, 2 + 2);
    EXPECT_EQ(window->EditedDefinition().levelCount, 1);
    EXPECT_EQ(window->EditedDefinition().dimension[0], 2);
    EXPECT_EQ(shown->Levels().levelCount, 1);
    EXPECT_TRUE(window->IsOutOfDate());
    window->Recalculate(true);
    view = Control<PopupButton>(*window, ComponentsAnalysisWindow::kViewPopupId);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->CurrentItem(), 2) << "one level: one item a dimension";
    EXPECT_EQ(window->ColumnOfKind(ComponentsAnalysisWindow::kTitleColumn)->ShownTitle(), "Cost centres");
    EXPECT_EQ(window->NodeLabel(window->Node(0).firstChild), "N North");
    EXPECT_FALSE(IsErrorPending());
}

// The level's display code says what a row's label shows; without one, code and text.
TEST_F(ComponentsChartSettingsTest, LabelsFollowTheLevelsDisplayCode)
{
    ComponentsAnalysisWindow* window = Open(kTwoLevels, ComponentsView::Table);
    ASSERT_NE(window, nullptr);
    // The first cost centre row under an account.
    int32_t north = -1;
    for (int32_t node = 0; node < window->NodeCount() && north < 0; ++node) {
        if (window->Node(node).level == 1 && window->NodeLabel(node) == "N North")
            north = node;
    }
    ASSERT_GT(north, 0);
    struct Case {
        int32_t code;
        const char* label;
    };
    const Case cases[] = {{-1, "N North"}, {0, "N"}, {2, "North"}, {3, "N North"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        LevelDefinition levels = window->EditedDefinition();
        levels.displayCode[1] = c.code;
        window->ChangeLevels(levels);
        EXPECT_FALSE(window->IsOutOfDate()) << "the labels change at once";
        EXPECT_EQ(window->NodeLabel(north), c.label);
        EXPECT_EQ(window->NodeLabel(0), "Accounts") << "a dimension root keeps its name";
    }
}

// A dimension that loses its last component: the levels of it fall back to the first dimension.
TEST_F(ComponentsChartSettingsTest, ALevelOfADimensionWithoutComponentsFallsBack)
{
    ComponentsAnalysisWindow* window = Open(kTwoLevels, ComponentsView::Table);
    ASSERT_NE(window, nullptr);
    ChangeRecord kept(kChangeDimensionHasComponents, base, FlagPayload{true});
    kept.dimension = 2;
    base->HandleChange(kept);
    EXPECT_EQ(window->EditedDefinition().dimension[1], 2);
    ChangeRecord lost(kChangeDimensionHasComponents, base, FlagPayload{false});
    lost.dimension = 2;
    base->HandleChange(lost);
    EXPECT_EQ(window->EditedDefinition().dimension[1], 1);
    EXPECT_TRUE(window->IsOutOfDate());
}

}  // namespace
}  // namespace vek
