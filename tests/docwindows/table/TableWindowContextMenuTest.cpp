// TableWindowContextMenuTest: the grid's context menu: the clipboard commands it lists for the window
// as the edit menu has them enabled, the window's own commands after them, what each command does (by
// the text it puts on the clipboard and the cells it selects), and the menu opened by a secondary click
// on a cell or beside the cells.
#include "docwindows/table/TableWindow.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "docwindows/DefinitionBlocks.h"
#include "docwindows/table/GridBodyView.h"
#include "drawing/ClipboardText.h"
#include "foundation/messages/PendingError.h"
#include "gui/Application.h"
#include "gui/MenuRequest.h"
#include "platform/events/InputEvent.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "support/HeadlessInput.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

constexpr int32_t kMenuRows = 6;
constexpr int32_t kMenuColumns = 3;
// The window's own command (any text number will do).
constexpr int32_t kOwnCommand = 3619;

class MenuWindow final : public TableWindow {
public:
    MenuWindow(Base& base, GridKeyMode mode, int32_t columns, bool ownCommand)
        : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 300, 400}, nullptr, &base, WindowOpen::Shown), ownCommand(ownCommand)
    {
        for (int32_t c = 0; c < columns; ++c)
            new ColumnHeader(*this, 0, 60);
        SetKeyMode(mode);
        CreateGridViews(0, 16, 0);
        SetRowCount(kMenuRows);
        FinishConstruction();
    }
    ~MenuWindow() override { PrepareDestruction(); }
    void FormatRow(int32_t row, RowRecord&) override
    {
        for (ColumnHeader* column = FirstColumn(); column != nullptr; column = column->Next())
            column->cell.text = "r" + std::to_string(row) + "c" + std::to_string(column->Index());
    }
    void AddContextCommands(MenuRequest& record, GridCell) override
    {
        if (ownCommand)
            AddMenuCommand(record, kOwnCommand, true);
    }
    bool ContextCommand(int32_t command, GridCell at) override
    {
        if (command != kOwnCommand)
            return TableWindow::ContextCommand(command, at);
        chosenAt.push_back(at);
        return true;
    }

    bool ownCommand;
    std::vector<GridCell> chosenAt;
};

std::vector<uint16_t> Commands(const MenuRequest& request)
{
    std::vector<uint16_t> commands;
    for (const uint16_t* code = request.commands; *code != 0; ++code)
        commands.push_back(*code);
    return commands;
}

class TableWindowContextMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        ResetMouseState();
        application = std::make_unique<Application>(true);
        PutClipboardText("before");
    }
    void TearDown() override
    {
        window.reset();
        application.reset();
        ClearError();
    }
    MenuWindow& Open(GridKeyMode mode, int32_t columns = kMenuColumns, bool own = true)
    {
        window = std::make_unique<MenuWindow>(base, mode, columns, own);
        input.RunUntilQuiet();
        return *window;
    }
    // A press with the secondary button at a point of the body view, the keys while the menu is open,
    // then the release.
    void ContextClick(Point body, std::initializer_list<uint32_t> keys)
    {
        const Point offset = window->BodyView()->WindowOffset();
        PlatformEvent event = test::HeadlessInput::Mouse(PlatformEventKind::MouseDown, *window,
                                                         Point{int16_t(offset.v + body.v), int16_t(offset.h + body.h)});
        event.button = 2;
        system.Inject(event, window.get());
        for (uint32_t key : keys) {
            PlatformEvent k;
            k.kind = PlatformEventKind::KeyDown;
            k.character = key;
            system.Inject(k, window.get());
        }
        event.kind = PlatformEventKind::MouseUp;
        system.Inject(event, window.get());
        input.RunUntilQuiet();
    }
    Point CellPoint(int32_t row, int32_t column) const
    {
        const Rect cell = window->GetCellRect(row, column);
        return Point{int16_t(cell.top + 3), int16_t(cell.left + 10)};
    }
    static std::string Clipboard() { return GetClipboardText().value_or(""); }

    test::Watchdog watchdog{"table window context menu", 120};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
    std::unique_ptr<MenuWindow> window;
};

// The clipboard commands are those the window enables in the edit menu: Copy wherever the grid has
// columns and no edit field takes it, Select All in cell navigation; paste, clear and duplicate never.
TEST_F(TableWindowContextMenu, TheMenuListsTheClipboardCommandsThatApply)
{
    struct Case {
        const char* what;
        GridKeyMode mode;
        int32_t columns;
        bool own;
        std::vector<uint16_t> commands;
    };
    const Case cases[] = {
        {"cell navigation", GridKeyMode::Cells, kMenuColumns, true,
         {kClipboardCopy, kClipboardSelectAll, kMenuSeparator, kOwnCommand}},
        {"no key mode: the table's copy", GridKeyMode::None, kMenuColumns, true, {kClipboardCopy, kMenuSeparator, kOwnCommand}},
        {"rows mode leaves the clipboard to its edit field", GridKeyMode::Rows, kMenuColumns, true, {kOwnCommand}},
        {"a grid without columns copies nothing", GridKeyMode::Cells, 0, true, {kOwnCommand}},
        {"without commands of its own", GridKeyMode::Cells, kMenuColumns, false, {kClipboardCopy, kClipboardSelectAll}},
        {"nothing at all", GridKeyMode::None, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuWindow& shown = Open(c.mode, c.columns, c.own);
        MenuRequest request;
        request.messageKind = TableWindow::kGridMenuKind;
        shown.CollectGridContextCommands(request, GridCell{1, 0});
        EXPECT_EQ(Commands(request), c.commands);
        if (c.commands.empty()) {
            InputEvent event;
            EXPECT_FALSE(shown.OpenGridContextMenu(event, GridCell{1, 0})) << "no menu without commands";
        }
    }
}

// Each command does what its edit-menu item does for the window: the same copy code, the same
// selection. The expected texts come from the grid's cells, rows ended by CR.
TEST_F(TableWindowContextMenu, EachCommandActsAsItsMenuItem)
{
    std::string table;
    {
        MenuWindow& plain = Open(GridKeyMode::None);
        ASSERT_TRUE(plain.CopyTable());
        table = Clipboard();
        ASSERT_NE(table.find("r5c2"), std::string::npos);
    }
    struct Case {
        const char* what;
        GridKeyMode mode;
        GridCell anchor;  // {-1, -1}: nothing selected
        GridCell cursor;
        int32_t command;
        bool taken;
        std::string clipboard;  // afterwards
        GridCell anchorAfter;
        GridCell cursorAfter;
    };
    const Case cases[] = {
        {"copy one cell", GridKeyMode::Cells, {3, 1}, {3, 1}, kClipboardCopy, true, "r3c1", {3, 1}, {3, 1}},
        {"copy a range", GridKeyMode::Cells, {1, 0}, {2, 1}, kClipboardCopy, true, "r1c0\tr1c1\rr2c0\tr2c1\r", {1, 0}, {2, 1}},
        {"copy without a selection copies the table", GridKeyMode::Cells, {}, {}, kClipboardCopy, true, table, {}, {}},
        {"copy in a grid without key mode", GridKeyMode::None, {}, {}, kClipboardCopy, true, table, {}, {}},
        {"select all", GridKeyMode::Cells, {3, 1}, {3, 1}, kClipboardSelectAll, true, "before", {0, 0}, {kMenuRows - 1, kMenuColumns - 1}},
        {"select all is not offered without cell navigation", GridKeyMode::None, {}, {}, kClipboardSelectAll, false, "before", {}, {}},
        {"a clipboard command the window does not enable", GridKeyMode::Cells, {3, 1}, {3, 1}, kClipboardDuplicate, false, "before", {3, 1}, {3, 1}},
        {"no clipboard command", GridKeyMode::Cells, {3, 1}, {3, 1}, 9999, false, "before", {3, 1}, {3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuWindow& shown = Open(c.mode);
        PutClipboardText("before");
        shown.ClearCellSelection();
        if (c.anchor.row >= 0) {
            shown.SelectCell(c.anchor.row, c.anchor.column, SelectionExtend::No);
            shown.SelectCell(c.cursor.row, c.cursor.column, SelectionExtend::Yes);
        }
        EXPECT_EQ(shown.ContextCommand(c.command, c.anchor), c.taken);
        EXPECT_EQ(Clipboard(), c.clipboard);
        EXPECT_EQ(shown.Anchor(), c.anchorAfter);
        EXPECT_EQ(shown.CellCursor(), c.cursorAfter);
    }
    // Select All and then Copy: every cell.
    MenuWindow& shown = Open(GridKeyMode::Cells);
    ASSERT_TRUE(shown.ContextCommand(kClipboardSelectAll, GridCell{}));
    ASSERT_TRUE(shown.ContextCommand(kClipboardCopy, GridCell{}));
    const std::string all = Clipboard();
    EXPECT_EQ(all.find("r0c0\tr0c1\tr0c2\r"), 0u);
    EXPECT_NE(all.find("r5c0\tr5c1\tr5c2\r"), std::string::npos);
}

// A secondary click on a cell outside the selection selects it first, and the chosen command acts on
// it; Escape chooses nothing. The arrow keys go down the enabled items: Copy, Select All, then (past the
// separator) the window's own command.
TEST_F(TableWindowContextMenu, ASecondaryClickOpensTheMenuAtTheCell)
{
    struct Case {
        const char* what;
        std::initializer_list<uint32_t> keys;
        std::string clipboard;
        std::vector<GridCell> own;
    };
    const Case cases[] = {
        {"copy", {31, 13}, "r3c1", {}},
        {"the window's own command, at the cell", {31, 31, 31, 13}, "before", {{3, 1}}},
        {"nothing chosen", {27}, "before", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuWindow& shown = Open(GridKeyMode::Cells);
        shown.SelectCell(0, 0, SelectionExtend::No);
        PutClipboardText("before");
        ContextClick(CellPoint(3, 1), c.keys);
        EXPECT_EQ(shown.Anchor(), (GridCell{3, 1}));
        EXPECT_EQ(shown.CellCursor(), (GridCell{3, 1}));
        EXPECT_EQ(Clipboard(), c.clipboard);
        EXPECT_EQ(shown.chosenAt, c.own);
        EXPECT_EQ(shown.ContextCell(), GridCell{}) << "forgotten when the menu closed";
    }
    // Below the last row the menu offers what applies to the whole table.
    (void)Open(GridKeyMode::None);
    PutClipboardText("before");
    ContextClick(Point{int16_t(kMenuRows * 30), 20}, {31, 13});
    EXPECT_NE(Clipboard().find("r5c2"), std::string::npos);
}

}  // namespace
}  // namespace vek
