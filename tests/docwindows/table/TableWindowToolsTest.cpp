// TableWindowToolsTest: the tool a click in a table's grid uses comes from the window's tool strip;
// the header bar hands its drawing and clicks to the window; headless.
#include "docwindows/table/TableWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docwindows/HeaderBar.h"
#include "gui/Application.h"
#include "gui/containers/IconButtonStrip.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/events/InputEvent.h"
#include "support/HeadlessInput.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

// Panel clicks whose horizontal coordinate is below this lie left of the strip, so the header-bar
// test clicks at 150 to reach the window's own ClickPanel rather than a control.
constexpr int32_t kStripLeft = 200;

// A grid of three columns in cell mode; with a strip its header bar carries the table tools, and
// the tools it is told of are recorded.
class ToolWindow final : public TableWindow {
public:
    // An empty icon list makes neither a panel nor a strip, so ToolStrip() stays null; selected is
    // the tool chosen when the strip is made.
    ToolWindow(Base& base, std::vector<int32_t> icons, int32_t selected)
        : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 300, 400}, nullptr, &base, WindowOpen::Shown)
    {
        if (!icons.empty()) {
            // The panel comes first because the strip is created inside it at kStripLeft.
            CreatePanel();
            (void)CreateToolStrip(kStripLeft, icons, selected);
        }
        for (int32_t c = 0; c < 3; ++c)
            new ColumnHeader(*this, 0, 60);
        // Cell mode alone does not give a click tool: the first case expects 0 without a strip.
        SetKeyMode(GridKeyMode::Cells);
        CreateGridViews(20, 16, 0);
        SetRowCount(20);
        FinishConstruction();
    }
    ~ToolWindow() override { PrepareDestruction(); }

    // Each cell reads "r<row>c<column>", e.g. row 2, column 1 gives "r2c1".
    void FormatRow(int32_t row, RowRecord&) override
    {
        for (ColumnHeader* column = FirstColumn(); column != nullptr; column = column->Next())
            column->cell.text = "r" + std::to_string(row) + "c" + std::to_string(column->Index());
    }
    // Every tool the window is told of is appended, so a test can check both which tools arrived
    // and that a repeated choice added none.
    void SetTool(int32_t tool) override { told.push_back(tool); }
    void DrawPanel() override { ++panelDrawn; }
    // Returns 1 so the click counts as handled; only the point is kept, and the test checks its h.
    int32_t ClickPanel(InputEvent& event) override
    {
        panelClicks.push_back(event.point);
        return 1;
    }

    std::vector<int32_t> told;
    int32_t panelDrawn = 0;
    std::vector<Point> panelClicks;
};

class TableWindowToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Mouse state is reset before the application is made, so each test's clicks start from
        // the same state.
        ResetMouseState();
        application = std::make_unique<Application>(true);
    }
    void TearDown() override { application.reset(); }

    // Only the modifiers are set; GetClickTool is given nothing else to read here.
    static InputEvent Event(uint32_t modifiers)
    {
        InputEvent event;
        event.SetModifiers(modifiers);
        return event;
    }

    // Bounds how long the test may run under the given label.
    test::Watchdog watchdog{"table window tools test", 120};
    HeadlessWindowSystem system;
    // Installs the headless window system as the WindowSystem service for the fixture's life;
    // input sends its clicks through that system.
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
};

TEST_F(TableWindowToolsTest, TheClickToolIsTheStripsSelectedTool)
{
    struct Case {
        const char* what;
        std::vector<int32_t> icons;
        int32_t selected;
        uint32_t modifiers;
        int32_t expected;
    };
    // Without a strip the tool is 0 whatever the modifiers; with one it is the strip's selected
    // tool, and Command or Option do not change it.
    const Case cases[] = {
        {"no strip, even in cell mode", {}, 0, 0, 0},
        {"no strip with a modifier", {}, 0, kModifierCommand, 0},
        {"the select tool", {kSelectCellsTool, kDrillTool}, kSelectCellsTool, 0, kSelectCellsTool},
        {"the drill tool", {kSelectCellsTool, kDrillTool}, kDrillTool, 0, kDrillTool},
        {"modifiers change nothing here", {kSelectCellsTool, kDrillTool}, kSelectCellsTool, kModifierCommand | kModifierOption,
         kSelectCellsTool},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolWindow window(base, c.icons, c.selected);
        EXPECT_EQ(window.ToolStrip() != nullptr, !c.icons.empty());
        EXPECT_EQ(window.GetClickTool(Event(c.modifiers)), c.expected);
    }
}

TEST_F(TableWindowToolsTest, ChoosingInTheStripSetsTheToolTheClicksUse)
{
    const int32_t icons[] = {kSelectCellsTool, kDrillTool};
    ToolWindow window(base, {icons[0], icons[1]}, kSelectCellsTool);
    // The window is drawn before clicking, as in the header-bar test, where this is what raises
    // panelDrawn.
    window.Update();
    IconButtonStrip& strip = *window.ToolStrip();
    // The drill tool's cell, the strip's second.
    input.Click(strip, Point{12, int16_t(IconButtonStrip::kPitch + 12)});
    // The second cell is the drill tool, so exactly one SetTool call arrives, with kDrillTool.
    EXPECT_EQ(window.told, std::vector<int32_t>{kDrillTool});
    EXPECT_EQ(window.GetClickTool(Event(0)), kDrillTool);
    // Clicking the selected tool again tells nothing.
    input.Click(strip, Point{12, int16_t(IconButtonStrip::kPitch + 12)});
    // The drill tool is already selected, so the repeat click adds no entry.
    EXPECT_EQ(window.told.size(), 1u);
    // Choosing a tool in code tells the window just as a click does, adding kSelectCellsTool after
    // kDrillTool.
    window.SelectTool(kSelectCellsTool);
    EXPECT_EQ(window.told, (std::vector<int32_t>{kDrillTool, kSelectCellsTool}));
    EXPECT_EQ(window.GetClickTool(Event(0)), kSelectCellsTool);
}

TEST_F(TableWindowToolsTest, TheHeaderBarHandsItsDrawingAndClicksToTheWindow)
{
    ToolWindow window(base, {kSelectCellsTool, kDrillTool}, kSelectCellsTool);
    window.Update();
    EXPECT_GT(window.panelDrawn, 0);
    // Left of the strip, where no control lies.
    input.Click(*window.Panel(), Point{12, 150});
    ASSERT_EQ(window.panelClicks.size(), 1u);
    EXPECT_EQ(window.panelClicks[0].h, 150);
    // A click on the strip is the strip's.
    input.Click(*window.ToolStrip(), Point{12, 12});
    EXPECT_EQ(window.panelClicks.size(), 1u);
}

}  // namespace
}  // namespace vek
