// ComponentFunctionsSettingsTest: the component-functions window's levels page, the display page's grid,
// indent, bar-style and reversed-scale controls, and the drill tool's breakdown list, over the
// component-functions fixture's two-level template (accounts by cost centre, 240110-240119). The list
// is also driven as a person does: a click with the drill tool, the arrow keys and Return.
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysiswindows/AnalysisWindows.h"
#include "analysiswindows/components/ComponentsAnalysisWindow.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/TablePanelControls.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "gui/Application.h"
#include "gui/MenuRequest.h"
#include "gui/PushButton.h"
#include "gui/controls/CheckBox.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/events/InputEvent.h"
#include "support/HeadlessInput.h"
#include "support/PinnedFonts.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

using test::ScratchFolder;

constexpr const char* kTwoLevels = "Two levels: accounts by cost centre";
// The level panel's controls: id = level × 1024 + kind.
constexpr int32_t kLevelStep = 1024;
constexpr int32_t kDimensionPopup = 900;
constexpr int32_t kRemoveLevel = 5047;
// The display page's controls.
constexpr int32_t kRowLinesPopup = 78;
constexpr int32_t kColumnLinesPopup = 79;
constexpr int32_t kIndentPopup = 80;
constexpr int32_t kBarStylePopup = 81;
constexpr int32_t kReversedScaleBox = 83;
// The fixture's dimensions: companies, accounts, cost centres, projects.
constexpr int32_t kCostCentres = 2;
constexpr int32_t kProjects = 3;

class ComponentFunctionsSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PinTestFonts();
        ClearError();
        application = std::make_unique<Application>(true);
        const std::string copy = folder.Write(
            "base.vkx",
            ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/componentfunctions/componentfunctions.vkx"));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        ASSERT_NE(base, nullptr);
        shown = dynamic_cast<ComponentFunctionsTemplate*>(base->FindTemplate(kTwoLevels));
        ASSERT_NE(shown, nullptr);
    }
    void TearDown() override
    {
        while (DocumentWindow* open = DocumentWindow::First())
            delete open;
        for (Base* open : test::OpenBases())
            delete open;
        application.reset();
        ClearError();
    }

    void Open(WindowOpen how)
    {
        window = dynamic_cast<ComponentFunctionsWindow*>(OpenAnalysisWindow(*shown, WindowOpenBits(how)));
        ASSERT_NE(window, nullptr);
        window->Recalculate(true);
        ASSERT_FALSE(window->IsOutOfDate());
    }
    template <class C>
    C* Control(int32_t id) const
    {
        return dynamic_cast<C*>(window->FindById(id));
    }
    // Chooses the item as the user does: the owner is told.
    void Choose(int32_t id, int32_t item) const
    {
        auto* popup = Control<PopupButton>(id);
        ASSERT_NE(popup, nullptr) << id;
        popup->SelectItem(item, 2);
    }
    // The grid column of the defined column of that name.
    int32_t GridColumnNamed(const char* name) const
    {
        for (int32_t column = 0; column < int32_t(window->ColumnKinds().size()); ++column) {
            const ComponentFunctionColumnDefinition* defined = window->ColumnOfGridKind(window->KindOfColumn(column));
            if (defined != nullptr && defined->NameView() == name)
                return column;
        }
        return -1;
    }
    // The first row whose label begins with the text.
    int32_t RowLabelled(const std::string& label) const
    {
        for (int32_t row = 0; row < window->RowCount(); ++row) {
            if (window->NodeLabel(window->NodeOfRow(row)).rfind(label, 0) == 0)
                return row;
        }
        return -1;
    }
    // The components windows open: what a drill by a breakdown opens from a sum.
    static int32_t ComponentsWindows()
    {
        int32_t count = 0;
        for (DocumentWindow* open = DocumentWindow::First(); open != nullptr; open = open->NextOpenWindow())
            count += dynamic_cast<ComponentsAnalysisWindow*>(open) != nullptr ? 1 : 0;
        return count;
    }

    test::Watchdog watchdog{"component functions settings test", 180};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    ScratchFolder folder;
    Base* base = nullptr;
    ComponentFunctionsTemplate* shown = nullptr;
    ComponentFunctionsWindow* window = nullptr;
};

// The levels page shows the rows of the levels in use; its edits are the template's at once and the
// next computation's: projects alone make the rows, and the top row's sum stays the whole sum.
TEST_F(ComponentFunctionsSettingsTest, TheLevelsPageEditsTheNextComputation)
{
    Open(WindowOpen::Hidden);
    const int32_t sum = window->KindOfColumn(GridColumnNamed("S"));
    const double total = window->NodeValue(0, sum);
    window->ShowPanelPage(ComponentFunctionsWindow::kLevelsPage);
    for (int32_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        auto* dimension = Control<PopupButton>(level * kLevelStep + kDimensionPopup);
        ASSERT_NE(dimension, nullptr);
        EXPECT_EQ(dimension->IsVisible(), level < 2);
    }
    EXPECT_EQ(Control<PopupButton>(kDimensionPopup)->CurrentItem(), 1) << "accounts";

    Choose(kDimensionPopup, kProjects);
    auto* remove = Control<PushButton>(kRemoveLevel);
    ASSERT_NE(remove, nullptr);
    window->ControlCommand(*remove);
    EXPECT_TRUE(window->IsOutOfDate());
    EXPECT_EQ(shown->Levels().levelCount, 1);
    EXPECT_EQ(shown->Levels().dimension[0], kProjects);

    window->Recalculate(true);
    EXPECT_EQ(window->ShownDefinition().dimension[0], kProjects);
    EXPECT_EQ(window->ColumnOfKind(ComponentFunctionsWindow::kTitleColumn)->ShownTitle(), "Project");
    ASSERT_GT(window->RowCount(), 1);
    EXPECT_EQ(window->NodeLabel(window->Node(0).firstChild).rfind("P", 0), 0u);
    EXPECT_DOUBLE_EQ(window->NodeValue(0, window->KindOfColumn(GridColumnNamed("S"))), total);
}

// Each control of the display page stores its word: the grid lines are the table window's settings
// (the divider stores nothing), the chart view keeps its own column lines, and the indent, the bar
// style and the reversed scale go into the template. The chart's own controls show in the chart only.
TEST_F(ComponentFunctionsSettingsTest, TheDisplayPageStoresItsWords)
{
    Open(WindowOpen::Hidden);
    window->ShowPanelPage(ComponentFunctionsWindow::kDisplayPage);
    auto* rows = Control<PopupButton>(kRowLinesPopup);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->ItemCount(), kRowLinesDataRows + 1);
    struct Step {
        int32_t item;
        int32_t setting;
    };
    for (const Step& step : {Step{3, 3}, Step{kRowLinesDivider, 3}, Step{kRowLinesDataRows, kRowLinesDataRows}, Step{0, 0}}) {
        SCOPED_TRACE(step.item);
        Choose(kRowLinesPopup, step.item);
        EXPECT_EQ(window->GridSetting(kRowLinesSetting), step.setting);
        EXPECT_EQ(rows->CurrentItem(), step.setting);
    }
    Choose(kColumnLinesPopup, 1);
    EXPECT_EQ(window->GridSetting(kColumnLinesSetting), 1);
    EXPECT_EQ(window->Display().chartGrid, 0);

    // Wide indents: a row one level down is indented 12 pixels.
    Choose(kIndentPopup, 2);
    EXPECT_EQ(window->Display().indentStyle, 2);
    EXPECT_EQ(shown->rOption, 2);
    const int32_t account = window->RowOfNode(window->Node(0).firstChild);
    ASSERT_GT(account, 0);
    RowTreeInfo tree;
    window->GetRowTreeInfo(tree, account);
    EXPECT_EQ(tree.indent, 12);
    Choose(kIndentPopup, 0);
    window->GetRowTreeInfo(tree, account);
    EXPECT_EQ(tree.indent, 0);

    auto* bars = Control<PopupButton>(kBarStylePopup);
    auto* reversed = Control<CheckBox>(kReversedScaleBox);
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(reversed, nullptr);
    EXPECT_FALSE(bars->IsVisible());
    EXPECT_FALSE(reversed->IsVisible());
    window->SetViewMode(int32_t(ComponentFunctionsView::Chart));
    EXPECT_TRUE(bars->IsVisible());
    EXPECT_TRUE(reversed->IsVisible());
    EXPECT_EQ(Control<PopupButton>(kColumnLinesPopup)->CurrentItem(), 0) << "the chart's own column lines";
    Choose(kColumnLinesPopup, 1);
    EXPECT_EQ(window->Display().chartGrid, 1);
    EXPECT_TRUE(shown->ziFlag);
    Choose(kBarStylePopup, 3);
    EXPECT_EQ(window->Display().barStyle, 3);
    EXPECT_EQ(shown->wOption, 3);
    reversed->SetValue(true);
    window->ControlChanged(*reversed);
    EXPECT_EQ(window->Display().reversedScale, 1);
    EXPECT_FALSE(shown->zvFlag);
    EXPECT_TRUE(base->IsModified());

    // A new window of the template shows the words it keeps.
    delete window;
    Open(WindowOpen::Hidden);
    EXPECT_EQ(window->Display().barStyle, 3);
    EXPECT_EQ(window->Display().chartGrid, 1);
    EXPECT_EQ(window->Display().reversedScale, 1);
    EXPECT_EQ(window->IndentStyle(), 0);
}

// The breakdown list: "No breakdown", a divider, then each dimension up to the last in use under its
// singular name; an item is the drill setting it chooses, and choosing one drills with it.
TEST_F(ComponentFunctionsSettingsTest, TheBreakdownListChoosesTheDrill)
{
    Open(WindowOpen::Hidden);
    MenuRequest request;
    request.messageKind = ComponentFunctionsWindow::kBreakdownMenu;
    request.phase = 0;
    window->HandleMessage(request);
    std::vector<int32_t> commands;
    for (const uint16_t* code = request.commands; *code != 0; ++code)
        commands.push_back(*code == kMenuSeparator ? -1 : *code);
    EXPECT_EQ(commands, (std::vector<int32_t>{text::kNoBreakdown, -1, text::kDimensionName0, text::kDimensionName0 + 1,
                                              text::kDimensionName0 + 2, text::kDimensionName0 + 3}));
    request.phase = 1;
    request.index = 2 + kCostCentres;
    window->HandleMessage(request);
    EXPECT_EQ(request.ownerDrawn, 1);
    EXPECT_EQ(request.enabled, 1);
    EXPECT_GT(request.width, 18 + 8);

    const int32_t bank = RowLabelled("1920");
    const int32_t sum = GridColumnNamed("S");
    ASSERT_GT(bank, 0);
    ASSERT_GT(sum, 0);
    EXPECT_TRUE(window->DrillWithBreakdown(bank, sum, 2 + kCostCentres));
    EXPECT_EQ(window->GetDrillSetting(), 2 + kCostCentres);
    EXPECT_EQ(ComponentsWindows(), 1) << "the sum broken down by cost centre";
}

// As a person uses it: a click with the drill tool (the command key) on a cell opens the list once the
// click is over; the arrow keys walk past the divider and Return drills by cost centre. Escape drills
// into nothing and keeps the setting.
TEST_F(ComponentFunctionsSettingsTest, TheDrillToolAsksTheBreakdown)
{
    Open(WindowOpen::Shown);
    input.RunUntilQuiet();
    const int32_t bank = RowLabelled("1920");
    const int32_t sum = GridColumnNamed("S");
    ASSERT_GT(bank, 0);
    ASSERT_GT(sum, 0);
    const Rect cell = window->GetCellRect(bank, sum);
    const Point offset = window->BodyView()->WindowOffset();
    const Point at{int16_t((cell.top + cell.bottom) / 2 + offset.v), int16_t((cell.left + cell.right) / 2 + offset.h)};
    struct Case {
        const char* what;
        std::vector<uint32_t> keys;
        int32_t setting;
        int32_t windows;
    };
    // Down: "No breakdown", then companies, accounts, cost centres.
    const Case cases[] = {
        {"Escape", {31, 27}, 0, 0},
        {"cost centres and Return", {31, 31, 31, 31, 13}, 2 + kCostCentres, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseDown, *window, at, kModifierCommand), window);
        system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseUp, *window, at, kModifierCommand), window);
        for (uint32_t key : c.keys) {
            PlatformEvent event;
            event.kind = PlatformEventKind::KeyDown;
            event.character = key;
            system.Inject(event, window);
        }
        input.RunUntilQuiet();
        EXPECT_EQ(window->GetDrillSetting(), c.setting);
        EXPECT_EQ(ComponentsWindows(), c.windows);
    }
    EXPECT_FALSE(IsErrorPending());
}

}  // namespace
}  // namespace vek
