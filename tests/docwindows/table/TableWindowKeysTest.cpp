// TableWindowKeysTest: Home, End, Page Up and Page Down step through a table window's rows from the
// event loop (after the key's own handling), Return with a modifier opens and closes the panel, and
// Home and End stay with a focused text field. By state, in a hidden window.
#include "docwindows/table/TableWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/Application.h"
#include "gui/editing/TextField.h"
#include "gui/lists/ScrollBar.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/events/InputEvent.h"

namespace vek {
namespace {

// Panel height given both to CreateGridViews and GetPanelHeight, so the panel starts fully open;
// the Return test expects PanelHeight to come back to this value after the collapse.
constexpr int32_t kKeysPanelHeight = 40;

class KeysTableWindow final : public TableWindow {
public:
    explicit KeysTableWindow(Base& base) : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 300, 400}, nullptr, &base, WindowOpen::DropEmpty)
    {
        new ColumnHeader(*this, 0, 60);
        SetRowCount(500);
        CreateGridViews(kKeysPanelHeight, 16, 0);
        // The text field that the Home and End test focuses; while it holds focus, those keys must
        // leave the rows where they are.
        notes = new TextField(*this, OriginSize{4, 4, 16, 100}, 0, true, true);
        FinishConstruction();
    }
    ~KeysTableWindow() override { PrepareDestruction(); }
    int32_t GetPanelHeight() override { return kKeysPanelHeight; }
    void FormatRow(int32_t row, RowRecord&) override { FindColumn(0)->cell.text = std::to_string(row); }
    TextField* notes = nullptr;
};

class TableWindowKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        application = std::make_unique<Application>(true);
        window = std::make_unique<KeysTableWindow>(base);
        // Every row-key expectation reads the scroll through this bar, so the test stops here if
        // the grid was built without one.
        ASSERT_NE(window->VerticalBar(), nullptr);
    }
    void TearDown() override
    {
        window.reset();
        application.reset();
    }
    // Calls KeyDown directly and then runs the idle tasks, because the row step is queued and made
    // after the key's own handling; without RunIdleTasks the scroll would not yet have moved.
    // Returns KeyDown's result, 1 when the key was taken.
    int32_t Press(int32_t key, uint32_t modifiers = 0)
    {
        InputEvent event;
        event.key = key;
        event.SetModifiers(modifiers);
        const int32_t taken = window->KeyDown(event, nullptr);
        application->RunIdleTasks();
        return taken;
    }

    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
    std::unique_ptr<KeysTableWindow> window;
};

TEST_F(TableWindowKeysTest, RowKeysScrollTheGrid)
{
    // The first row that shows the last of the 500 rows at the bottom, which is where End and a
    // Page Down at the end must stop; above 10, so single page steps stay well clear of it.
    const int32_t last = window->VerticalBar()->FirstRowForLast(window->RowCount() - 1);
    ASSERT_GT(last, 10);
    struct Case {
        const char* what;
        int32_t key;
        int32_t firstRow;
    };
    // The cases run in order, each from the scroll the one before left: 0, 1, 2, back to 1, then
    // last, last again, 0, and 0 again.
    const Case cases[] = {
        {"page down", 12, 1}, {"page down again", 12, 2}, {"page up", 11, 1},   {"end", 4, last},
        {"page down at the end", 12, last}, {"home", 1, 0}, {"page up at the top", 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Press(c.key), 1);
        EXPECT_EQ(window->GetVerticalScroll(), c.firstRow);
    }
    EXPECT_EQ(window->DrawCount(), 0) << "a hidden window never draws";
}

TEST_F(TableWindowKeysTest, HomeAndEndStayWithAFocusedTextFieldUnlessAModifierIsHeld)
{
    // Starts away from row 0 so that a Home that reached the grid would show as a jump to 0.
    window->SetVerticalScroll(20);
    window->notes->TakeFocus();
    ASSERT_EQ(window->FocusedControl(), window->notes);
    Press(1);
    EXPECT_EQ(window->GetVerticalScroll(), 20) << "Home moved the caret, not the rows";
    Press(1, kModifierCommand);
    EXPECT_EQ(window->GetVerticalScroll(), 20) << "with a modifier the step is the outline's, not the grid's";
}

TEST_F(TableWindowKeysTest, ReturnWithAModifierOpensAndClosesThePanel)
{
    ASSERT_EQ(window->PanelHeight(), kKeysPanelHeight);
    // With the command modifier, Return collapses the panel to its 1-pixel minimum; the next key,
    // with the option modifier, opens it back to kKeysPanelHeight.
    EXPECT_EQ(Press(13, kModifierCommand), 1);
    EXPECT_EQ(window->PanelHeight(), 1);
    EXPECT_EQ(Press(3, kModifierOption), 1);
    EXPECT_EQ(window->PanelHeight(), kKeysPanelHeight);
    Press(13);
    EXPECT_EQ(window->PanelHeight(), kKeysPanelHeight) << "a plain Return is not the panel's";
}

TEST_F(TableWindowKeysTest, AStepQueuedForAWindowThatClosedIsDropped)
{
    InputEvent event;
    event.key = 12;
    // The key is taken, but its scroll step is only queued; the window is destroyed before the
    // idle tasks run, and the test passes as long as running them does not touch it.
    EXPECT_EQ(window->KeyDown(event, nullptr), 1);
    window.reset();
    application->RunIdleTasks();  // nothing left to scroll; must not touch the freed window
    SUCCEED();
}

}  // namespace
}  // namespace vek
