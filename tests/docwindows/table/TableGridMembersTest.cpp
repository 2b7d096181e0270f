// TableGridMembersTest: the grid's size requests, its preferred size, invalidating columns, which
// controls are the panel's content, opening on the notes, the link under the pointer and the drop
// frame; checked by state, in windows that are shown and in hidden ones.
#include "docwindows/table/TableWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "docwindows/HeaderBar.h"
#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/GridHeaderView.h"
#include "docwindows/table/PanelResizeHandle.h"
#include "drawing/DrawingState.h"
#include "drawing/Region.h"
#include "foundation/messages/PendingError.h"
#include "gui/Application.h"
#include "gui/PushButton.h"
#include "gui/containers/GroupBox.h"
#include "gui/TransferData.h"
#include "gui/lists/OutlineView.h"
#include "gui/lists/ScrollBar.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/events/InputEvent.h"
#include "text/LinkRegistry.h"
#include "support/HeadlessInput.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

// Three columns of 60 (content width 182), 20 rows of text; column 0 draws its links, and even rows
// hold one.
class MembersWindow final : public TableWindow {
public:
    // Builds the grid with three columns of columnWidth and, when withPanel is set, a panel made
    // before the grid views. Every window is a local of its test, so it is destroyed before
    // TearDown releases the application.
    MembersWindow(Base& base, LinkRegistry* registry, int32_t columnWidth = 60, bool withPanel = false)
        : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 300, 400}, nullptr, &base, WindowOpen::Shown)
    {
        // Most windows get a null registry. Only the link-hover test passes the fixture's
        // registry, and it is the only test that looks at link state.
        linkRegistry = registry;
        // The headers are made with new, each handed the window. Nothing in this file deletes
        // them.
        for (int32_t c = 0; c < 3; ++c)
            new ColumnHeader(*this, 0, columnWidth);
        // Only column 0 draws its links. The hover case "a column that shows links plainly" relies
        // on column 1 keeping its default format even though its text is a link too.
        FirstColumn()->linkFormat = 1;
        if (withPanel)
            CreatePanel();
        SetKeyMode(GridKeyMode::Cells);
        SetResizableBorders(uint32_t(GridBorder::Panel));
        // The 16 is the titles height: the TitlesHeight request reads it back before
        // SetHeaderHeight(30). The preferred-size arithmetic also subtracts it from the 300-high
        // window, together with the panel's 40.
        CreateGridViews(0, 16, 20);
        SetRowCount(20);
        FinishConstruction();
    }
    // PrepareDestruction runs in the derived destructor, where virtual calls still reach this
    // class's overrides such as FormatRow. Every window class here does the same.
    ~MembersWindow() override { PrepareDestruction(); }
    // This 40 is the panel share in 300 - 40 - 16 - 1 - 20 = 223 in the preferred-size test.
    int32_t GetPanelHeight() override { return 40; }
    // The record is ignored. Every column's cell text is set from the row's parity: an even row
    // such as 4 gets a link ending in "4", and an odd row gets "plain". So rows 2 and 4 hover as
    // links and row 3 does not.
    void FormatRow(int32_t row, RowRecord&) override
    {
        for (ColumnHeader* column = FirstColumn(); column != nullptr; column = column->Next())
            column->cell.text = row % 2 == 0 ? "http://example.org/" + std::to_string(row) : "plain";
    }
};

class TableGridMembers : public ::testing::Test {
public:
    void SetUp() override
    {
        // Mouse state left over from an earlier test is cleared before the application exists.
        ResetMouseState();
        application = std::make_unique<Application>(true);
    }
    // TearDown runs before the fixture's members are destroyed, so the application goes while the
    // headless window system and its service scope still exist.
    void TearDown() override { application.reset(); }

    test::Watchdog watchdog{"table grid members", 120};
    HeadlessWindowSystem system;
    // Declared after system, so the scope is built after it and destroyed before it. The
    // registered pointer never outlives the object.
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
    LinkRegistry registry{"grid"};
};

TEST_F(TableGridMembers, SizeRequestsLimitTheTableWidthAndGiveTheTitlesHeight)
{
    struct Case {
        const char* what;
        int32_t columnWidth;
        int32_t room;
        int32_t viewMode;
        bool ownWidth;
        bool printedNotes;
        int32_t width;
    };
    // Content width is three columns plus 2: 3 × 60 + 2 = 182, which falls below the minimum, and
    // 3 × 200 + 2 = 602. With room 500, the 602 is capped to 500. An own-width column, printed
    // notes or view mode 1 each take the whole room instead.
    const Case cases[] = {
        {"a narrow table keeps the minimum", 60, 600, 0, false, false, kMinimumMeasuredTableWidth},
        {"a wide table takes its content width", 200, 900, 0, false, false, 602},
        {"never more than the room there is", 200, 500, 0, false, false, 500},
        {"a column of its own width spans the room", 60, 600, 0, true, false, 600},
        {"printed notes span the room", 60, 600, 0, false, true, 600},
        {"a chart view spans the room", 60, 600, 1, false, false, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window per case, destroyed at the end of each iteration, so no setting carries
        // into the next case.
        MembersWindow window(base, nullptr, c.columnWidth);
        window.FindColumn(2)->ownWidth = c.ownWidth;
        window.GetPrintOptions().notes = c.printedNotes;
        // Notes are set in every case, so whether they widen the table depends only on the
        // printedNotes flag.
        window.SetNotes("Notes");
        window.SetViewMode(c.viewMode);
        // The room goes in through the result field itself, the third one, which is also the one
        // read back. The DefinitionLines request below shows this by finding its 7 untouched.
        ColumnMeasureRequest request{ColumnMeasure::TableWidth, Rect{}, c.room, 0};
        window.MeasureColumn(request);
        EXPECT_EQ(request.result, c.width);
        EXPECT_EQ(window.DrawCount(), 0) << "a hidden window never draws";
    }
    MembersWindow window(base, nullptr);
    // The result starts at -1, so reading 16 shows the request wrote it. After SetHeaderHeight(30)
    // the same request reads 30.
    ColumnMeasureRequest titles{ColumnMeasure::TitlesHeight, Rect{}, -1, 0};
    window.MeasureColumn(titles);
    EXPECT_EQ(titles.result, 16);
    window.SetHeaderHeight(30);
    window.MeasureColumn(titles);
    EXPECT_EQ(titles.result, 30);
    ColumnMeasureRequest other{ColumnMeasure::DefinitionLines, Rect{}, 7, 2};
    window.MeasureColumn(other);
    EXPECT_EQ(other.result, 7) << "the base leaves the definition requests to the windows that print one";
    EXPECT_EQ(other.bands, 2);
}

TEST_F(TableGridMembers, ThePageHeaderPrintsAcrossTheTableNotThePage)
{
    struct Case {
        const char* what;
        int32_t columnWidth;
        int32_t pageWidth;
        int32_t tableWidth;
    };
    // The print layout keeps the same rule with the page width as the room: 602 fits a 700 page,
    // is cut to 540 on a 540 page, and a page of no width gives 0 even below the minimum.
    const Case cases[] = {
        {"a narrow table: its minimum", 60, 540, kMinimumMeasuredTableWidth},
        {"a table of 602", 200, 700, 602},
        {"a table wider than the page: the page", 200, 540, 540},
        {"a page of no width", 60, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MembersWindow window(base, nullptr, c.columnWidth);
        const TablePrintLayout layout = TablePrintLayout::Make(window, window.GetPrintOptions(), c.pageWidth, 700, 0);
        EXPECT_EQ(layout.tableWidth, c.tableWidth);
    }
}

TEST_F(TableGridMembers, ThePreferredSizeFitsTheGridAndStaysWithinCoordinates)
{
    struct Case {
        const char* what;
        int32_t columnWidth;
        int32_t rows;
        // Only the width half is compared with the case. The height is worked out from
        // PreferredGridHeight, floored at 52, plus the 77 around the body view. A preferred height
        // of 100 would give 77 + 100 - 1 = 176.
        Point extent;  // {height - 1, width - 1}
    };
    // 300 high, body view 300 - 40 - 16 - 1 - 20 = 223 (without a horizontal bar), so 77 around it.
    const Case cases[] = {
        {"three columns of 60, 20 rows", 60, 20, Point{int16_t(77 + 20 * 0 + 52 - 1), int16_t(182 + 16 - 1)}},
        {"columns wider than the body: the bar's room is left out", 200, 20, Point{int16_t(77 + 52 - 1), int16_t(602 + 16 - 1)}},
        {"columns as wide as coordinates go", 100000, 20, Point{int16_t(77 + 52 - 1), INT16_MAX}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MembersWindow window(base, nullptr, c.columnWidth);
        window.SetRowCount(c.rows);
        const int32_t rowsHeight = std::max(window.PreferredGridHeight(), 52);
        Point extent;
        window.GetChildrenBounds(extent);
        EXPECT_EQ(extent.h, c.extent.h);
        EXPECT_EQ(extent.v, int16_t(77 + rowsHeight - 1));
        // With widths this large the column edges must not wrap, and each column's width stays
        // within kMaximumColumnWidth.
        EXPECT_GE(window.FindColumn(2)->Right(), window.FindColumn(2)->Left()) << "no edge wrapped around";
        EXPECT_LE(window.FindColumn(0)->Width(), ColumnHeader::kMaximumColumnWidth);
    }
    MembersWindow chart(base, nullptr);
    chart.SetViewMode(1);
    Point asPane;
    chart.GetChildrenBounds(asPane);
    Point asDocument;
    // The qualified call skips TableWindow's override. In view mode 1 the override must give the
    // same bounds as the plain document window.
    chart.DocumentWindow::GetChildrenBounds(asDocument);
    EXPECT_EQ(asPane, asDocument) << "other views measure as every window";
}

TEST_F(TableGridMembers, InvalidatingColumnsCoversThemOnScreenOnly)
{
    MembersWindow window(base, nullptr, 200);
    // Shown and updated first, so the update region starts empty and any bounds read afterwards
    // come only from InvalidateColumnRange.
    window.SetVisible(true);
    window.Update();
    ASSERT_TRUE(window.UpdateRegion().IsEmpty());
    // The header view starts at the window's left edge, the body view one pixel in; both are cut to
    // the window (400 wide).
    const Point header = window.HeaderView()->Position();
    struct Case {
        const char* what;
        int32_t first;
        int32_t last;
        int32_t scroll;
        int32_t left;   // window coordinates of the region's bounds; -1: empty
        int32_t right;
    };
    const Case cases[] = {
        {"column 1", 1, 1, 0, 200, 400},
        {"either order, clamped to the columns", 5, -3, 0, 0, 400},
        {"column 0 scrolled half away", 0, 0, 100, 0, 101},
        {"column 0 scrolled wholly away", 0, 0, 250, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.SetHorizontalScroll(c.scroll);
        // Each case first flushes the previous case's invalidation, so the bounds are that case's
        // alone.
        window.Update();
        window.InvalidateColumnRange(c.first, c.last);
        const Region& update = window.UpdateRegion();
        if (c.left < 0) {
            EXPECT_TRUE(update.IsEmpty());
            continue;
        }
        const Rect bounds = update.Bounds();
        EXPECT_EQ(bounds.left, c.left);
        EXPECT_EQ(bounds.right, c.right);
        // The region spans from the header view's top to the body view's bottom, titles and cells
        // together.
        EXPECT_EQ(bounds.top, header.v) << "the titles with the cells";
        EXPECT_EQ(bounds.bottom, window.BodyView()->Position().v + window.BodyView()->Bounds().bottom);
    }
    window.Update();
    window.SetVisible(false);
    // The platform region is emptied directly, so the draw count taken next starts from a window
    // with nothing pending.
    window.Platform().updateRegion.SetEmpty();
    const int64_t drawn = window.DrawCount();
    window.InvalidateColumnRange(0, 2);
    window.Update();
    EXPECT_EQ(window.DrawCount(), drawn) << "a hidden window never draws";
}

TEST_F(TableGridMembers, ThePanelsOwnControlsAreContentTheGridsFrameIsNot)
{
    MembersWindow window(base, nullptr, 60, true);
    ASSERT_NE(window.Panel(), nullptr);
    ASSERT_NE(window.PanelHandle(PanelButton::Collapse), nullptr);
    // Controls added to the window with new, apart from the grid's own views, bars and panel
    // handles. Nothing here deletes them.
    auto* button = new PushButton(window, OriginSize{2, 2, 20, 60}, 401);
    auto* group = new GroupBox(window, OriginSize{2, 70, 30, 60}, 402, true);
    struct Case {
        const char* what;
        const Control* control;
        bool content;
    };
    const Case cases[] = {
        {"a push button of the panel", button, true},
        {"a group box of the panel", group, true},
        {"the body view", window.BodyView(), false},
        {"the header view", window.HeaderView(), false},
        {"the header bar", window.Panel(), false},
        {"the vertical scroll bar", window.VerticalBar(), false},
        {"the collapse button", window.PanelHandle(PanelButton::Collapse), false},
        {"the open button", window.PanelHandle(PanelButton::Open), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.control, nullptr);
        EXPECT_EQ(window.IsContentControl(*c.control), c.content);
    }
}

// A window with a header bar keeps it shown: the panel collapses to 1 pixel below it, the open button
// sits just under it, and no drag or layout takes the grid above it.
TEST_F(TableGridMembers, ACollapsedPanelLeavesTheHeaderBarShown)
{
    MembersWindow window(base, nullptr, 60, true);
    ASSERT_NE(window.Panel(), nullptr);
    // An 80-high top area is what a collapsed panel returns to when reopened.
    window.SetTopAreaHeight(80);
    window.PressPanelButton(PanelButton::Collapse);
    // Collapsing leaves the header bar's height plus one pixel, and the header view moves up to
    // just that offset.
    EXPECT_EQ(window.PanelHeight(), HeaderBar::kHeight + 1);
    EXPECT_EQ(window.HeaderView()->WindowOffset().v, HeaderBar::kHeight + 1);
    EXPECT_FALSE(window.PanelHandle(PanelButton::Collapse)->IsVisible());
    ASSERT_TRUE(window.PanelHandle(PanelButton::Open)->IsVisible());
    EXPECT_EQ(window.PanelButtonRect().top, HeaderBar::kHeight);
    window.TogglePanel();
    EXPECT_EQ(window.PanelHeight(), 80) << "back to the height it had";
    EXPECT_TRUE(window.PanelHandle(PanelButton::Collapse)->IsVisible());
    window.TogglePanel();
    EXPECT_EQ(window.PanelHeight(), HeaderBar::kHeight + 1);
    // Setting the top area to 0 while collapsed gives exactly the header bar's height, one less
    // than the collapsed height. The body then sits below the bar, the titles and one pixel.
    window.SetTopAreaHeight(0);
    EXPECT_EQ(window.PanelHeight(), HeaderBar::kHeight);
    EXPECT_EQ(window.BodyView()->WindowOffset().v, HeaderBar::kHeight + window.HeaderHeight() + 1);
}

// A window whose panel is an outline of pages, the notes' among them.
class OutlinedWindow final : public TableWindow {
public:
    OutlinedWindow(Base& base, bool notesNode)
        : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 300, 400}, nullptr, &base, WindowOpen::Shown)
    {
        new ColumnHeader(*this, 0, 60);
        CreateOutlineView(100, 100);
        // Three pages at most: ids 0 and 901, plus the notes page only when notesNode asks for it.
        AddOutlineNode(nullptr, 0);
        AddOutlineNode(nullptr, 901);
        if (notesNode)
            AddOutlineNode(nullptr, kNotesNodeId);
        CreateGridViews(110, 16, 0);
        FinishConstruction();
    }
    ~OutlinedWindow() override { PrepareDestruction(); }
    void FormatRow(int32_t, RowRecord&) override {}
    // Every page has a name, so that its node may be selected.
    CommandTarget* OutlineNotify(OutlineRequest& record) override
    {
        if (record.kind != OutlineRequestKind::Text)
            return TableWindow::OutlineNotify(record);
        record.text = "page";
        return this;
    }
};

TEST_F(TableGridMembers, AWindowWithNotesOpensOnItsNotesPage)
{
    struct Case {
        const char* what;
        bool notesNode;
        const char* notes;
        int32_t selected;  // -1: none
    };
    // The notes page is selected on opening only when the notes are non-empty and such a page
    // exists. In each other case no node is selected.
    const Case cases[] = {
        {"notes and a notes page", true, "Read me", TableWindow::kNotesNodeId},
        {"no notes", true, "", -1},
        {"no notes page", false, "Read me", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutlinedWindow window(base, c.notesNode);
        window.SetNotes(c.notes);
        // Opening is sent by hand. The window is never updated, so its draw count stays 0.
        window.Notify(kNotifyOpened);
        const OutlineNode* selected = window.Outline()->SelectedNode();
        EXPECT_EQ(selected != nullptr ? selected->id : -1, c.selected);
        EXPECT_EQ(window.DrawCount(), 0);
    }
}

TEST_F(TableGridMembers, TheLinkUnderThePointerIsHighlightedUntilItLeaves)
{
    MembersWindow window(base, &registry, 150);
    window.Update();
    // Points in the body view's coordinates, as the pointer tracking hands them to the view it is over.
    const auto atCell = [&](int32_t row, int32_t column, int32_t x) {
        const Rect cell = window.GetCellRect(row, column);
        return Point{int16_t((cell.top + cell.bottom) / 2), int16_t(cell.left + x)};
    };
    struct Case {
        const char* what;
        Pane* over;  // the pane the pointer is over
        Point at;
        GridCell linkCell;
        bool hovered;
    };
    // The cases run in order on one window, so each starts from the hover state the one before
    // left. The later "back over" case shows that a link can be hovered again after the view was
    // left.
    const Case cases[] = {
        {"over the link of row 2", window.BodyView(), atCell(2, 0, 12), GridCell{2, 0}, true},
        {"over a text without links", window.BodyView(), atCell(3, 0, 12), GridCell{}, false},
        {"over a column that shows links plainly", window.BodyView(), atCell(2, 1, 12), GridCell{}, false},
        {"over the link of row 4", window.BodyView(), atCell(4, 0, 12), GridCell{4, 0}, true},
        {"off the grid: the view is left", &window, Point{5, 5}, GridCell{}, false},
        {"back over the link of row 2", window.BodyView(), atCell(2, 0, 12), GridCell{2, 0}, true},
        {"off the window", nullptr, Point{5, 5}, GridCell{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cursor is reset before every step, so a link cursor seen afterwards can only have
        // come from that step.
        SetCursorById(0);
        InputEvent event;
        event.point = c.at;
        // The pane is where the pointer is; a null pane means it has left the window altogether.
        CommandTarget::SetHoverTarget(event, c.over);
        EXPECT_EQ(window.LinkCell(), c.linkCell);
        EXPECT_EQ(window.CellLinkHighlight().look == LinkLook::Hovered, c.hovered);
        EXPECT_EQ(GetCursorId() == kLinkCursor, c.hovered);
    }

    // A hidden window keeps the same state without drawing.
    MembersWindow hidden(base, &registry, 150);
    hidden.SetVisible(false);
    const int64_t drawn = hidden.DrawCount();
    InputEvent over;
    // atCell still measures in the first window. The hidden one is built with the same arguments,
    // so its cells lie at the same places.
    over.point = atCell(2, 0, 12);
    // Entering over a link answers 1 and leaving answers 0, while the link cell follows just as in
    // a shown window.
    EXPECT_EQ(hidden.UpdateLinkHover(over, kHoverEntered), 1);
    EXPECT_EQ(hidden.LinkCell(), (GridCell{2, 0}));
    EXPECT_EQ(hidden.UpdateLinkHover(over, kHoverLeft), 0);
    EXPECT_EQ(hidden.LinkCell(), GridCell{});
    EXPECT_EQ(hidden.DrawCount(), drawn);
}

// A window that takes text dropped on its grid, on the cell of its drop frame.
class DropWindow final : public TableWindow {
public:
    explicit DropWindow(Base& base) : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 300, 400}, nullptr, &base, WindowOpen::Shown)
    {
        new ColumnHeader(*this, 0, 60);
        CreateGridViews(20, 16, 0);
        SetRowCount(5);
        FinishConstruction();
    }
    ~DropWindow() override { PrepareDestruction(); }
    void FormatRow(int32_t, RowRecord&) override {}
    // On entering, the frame goes on row 1, column 0 before the code reaches TableWindow. The test
    // expects the base's handling of leaving and dropping to remove it again.
    void GridDragFeedback(int32_t code, DragReference* drag) override
    {
        if (code == kDragEntered)
            DrawDropFrame(GridCell{1, 0});
        TableWindow::GridDragFeedback(code, drag);
    }
    int32_t GridAcceptDrop(TransferData& package) override
    {
        // Only text is taken, answering 1. Without a text item the answer is 0, and the body view
        // passes the package on to the window.
        const TransferItem* item = package.FindItem(kTransferText);
        if (item == nullptr)
            return 0;
        dropped = item->bytes;
        return 1;
    }
    std::string dropped;
};

TEST_F(TableGridMembers, DragsOverTheGridFrameTheirTargetAndDropsGoToTheGridFirst)
{
    DropWindow window(base);
    // Setting the body view as drag target counts as entering; a null target counts as leaving.
    CommandTarget::SetDragTarget(window.BodyView(), nullptr);
    EXPECT_EQ(window.DropTargetCell(), (GridCell{1, 0})) << "entering shows the window's drop frame";
    CommandTarget::SetDragTarget(nullptr, nullptr);
    EXPECT_EQ(window.DropTargetCell(), GridCell{}) << "leaving removes it";
    CommandTarget::SetDragTarget(window.BodyView(), nullptr);
    CommandTarget::DropOnDragTarget();
    EXPECT_EQ(window.DropTargetCell(), GridCell{}) << "dropping removes it";
    // The drag target is cleared so that no drag state remains for the direct AcceptDrop calls
    // that follow.
    CommandTarget::SetDragTarget(nullptr, nullptr);

    TransferData text;
    text.AddText(kTransferText, "dropped text");
    EXPECT_EQ(window.BodyView()->AcceptDrop(text), 1);
    EXPECT_EQ(window.dropped, "dropped text");
    TransferData file;
    // A path that does not exist: the window still answers 1, reports the failed read as a pending
    // error, and adds no cards to the shared base.
    file.AddFile(kTransferFile, FilePath("/nonexistent/file.vkx"));
    const int32_t cards = base.CardCount();
    EXPECT_EQ(window.BodyView()->AcceptDrop(file), 1) << "what the grid declines goes on to the window, which reads a file into its base";
    EXPECT_TRUE(IsErrorPending()) << "a file that cannot be read is reported after the drop";
    EXPECT_EQ(base.CardCount(), cards);
    // The error is cleared so it does not remain pending after this test.
    ClearError();

    MembersWindow plain(base, nullptr);
    EXPECT_EQ(plain.BodyView()->AcceptDrop(text), 0) << "a grid takes no drops by default";
    // A row of -1 makes no cell, so no target is set. The plain window also never draws.
    plain.DrawDropFrame(GridCell{-1, 3});
    EXPECT_EQ(plain.DropTargetCell(), GridCell{}) << "half a cell is no target";
    EXPECT_EQ(plain.DrawCount(), 0);
}

}  // namespace
}  // namespace vek
