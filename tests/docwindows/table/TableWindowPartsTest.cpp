// TableWindowPartsTest: the table window's panel, header and bottom borders, the panel's collapse and
// open buttons, and the pacing of the scroll while a selection is dragged past the grid's edge.
#include "docwindows/table/TableWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/GridHeaderView.h"
#include "docwindows/table/PanelResizeHandle.h"
#include "docwindows/table/SelectionAutoScroll.h"
#include "drawing/Region.h"
#include "gui/Application.h"
#include "gui/DragSource.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/ProcessLauncher.h"
#include "platform/events/EventLoop.h"
#include "platform/events/InputEvent.h"
#include "text/LinkRegistry.h"
#include "support/HeadlessInput.h"
#include "support/Watchdog.h"
#include "support/Patience.h"

namespace vek {
namespace {

// The panel height that GetPanelHeight reports; the border bands, the button rectangle and the
// toggle steps below are all measured from it.
constexpr int32_t kFullPanel = 60;

class PanelWindow final : public TableWindow {
public:
    PanelWindow(Base& base, int32_t rows)
        : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 300, 400}, nullptr, &base, WindowOpen::Shown)
    {
        for (int32_t c = 0; c < 3; ++c)
            new ColumnHeader(*this, 0, 60);
        SetKeyMode(GridKeyMode::Cells);
        // Enables all three draggable borders; BorderAt finds none once they are set to 0.
        SetResizableBorders(uint32_t(GridBorder::Panel) | uint32_t(GridBorder::Header) | uint32_t(GridBorder::Bottom));
        // The floor for the bottom margin: a drag that would push it below 4 leaves it at 4.
        SetMinimumBottomMargin(4);
        // The band test reads header 16 and bottom margin 20 from here, with the panel's 60 from
        // GetPanelHeight.
        CreateGridViews(0, 16, 20);
        SetRowCount(rows);
        FinishConstruction();
    }
    ~PanelWindow() override { PrepareDestruction(); }
    // No tool strip: every click uses the tool that selects cells.
    int32_t GetClickTool(const InputEvent&) override { return kSelectCellsTool; }
    int32_t GetPanelHeight() override { return kFullPanel; }
    void FormatRow(int32_t row, RowRecord&) override
    {
        for (ColumnHeader* column = FirstColumn(); column != nullptr; column = column->Next())
            column->cell.text = "r" + std::to_string(row) + "c" + std::to_string(column->Index());
    }
};

class TableWindowParts : public ::testing::Test {
public:
    void SetUp() override
    {
        ResetMouseState();
        application = std::make_unique<Application>(true);
        window = std::make_unique<PanelWindow>(base, 200);
        window->Update();
    }
    void TearDown() override
    {
        window.reset();
        application.reset();
    }
    // The body view's top and height, which every border moves.
    std::pair<int32_t, int32_t> Body() const
    {
        // Returns the body view's top and height; the drag test checks that the top follows panel
        // plus header and that the bottom meets the bottom margin.
        const OriginSize frame = window->BodyView()->Frame();
        return {frame.top, frame.height};
    }

    test::Watchdog watchdog{"table window parts", 120};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
    std::unique_ptr<PanelWindow> window;
};

TEST_F(TableWindowParts, BordersAreFoundInTheirBandsOnly)
{
    // Panel 60, header 16 (bottom edge at 76), bottom area from 280 (a 300-high window, margin 20).
    struct Case {
        int32_t y;
        GridBorder border;
    };
    // Each band runs 3 pixels above to 2 below its edge: the panel edge at 60 gives 57 to 62, and
    // the header edge at 76 gives 73 to 78. The bottom band starts just below 280 and reaches 298,
    // inside the 300-high window.
    const Case cases[] = {
        {56, GridBorder::None},   {57, GridBorder::Panel},  {62, GridBorder::Panel}, {63, GridBorder::None},
        {73, GridBorder::Header}, {78, GridBorder::Header}, {79, GridBorder::None},  {280, GridBorder::None},
        {281, GridBorder::Bottom}, {298, GridBorder::Bottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(window->BorderAt(Point{int16_t(c.y), 100}), c.border);
    }
    window->SetResizableBorders(0);
    EXPECT_EQ(window->BorderAt(Point{60, 100}), GridBorder::None) << "a subclass that enables none has none";
}

TEST_F(TableWindowParts, DraggingTheBordersMovesTheGridWithinTheirLimits)
{
    struct Case {
        const char* what;
        int32_t fromY;
        int32_t toY;
        int32_t panel;
        int32_t header;
        int32_t bottom;
    };
    // Worked limits: panel 60 dragged to 299 stops at 60 + 100 = 160, and dragged to 0 stops at 1.
    // The header goes from 16 by 24 to 40, and 76 to 60 would leave 0, so it stops at 8. Dragging
    // the bottom up from 285 to 255 adds 30 to the 20 margin, giving 50; dragging it down stops at
    // the minimum of 4.
    const Case cases[] = {
        {"the panel grows by the movement", 60, 90, 90, 16, 20},
        {"the panel stops at its full height + 100", 60, 299, 160, 16, 20},
        {"the panel never closes below 1", 60, 0, 1, 16, 20},
        {"the header grows", 76, 100, 60, 40, 20},
        {"the header keeps its minimum", 76, 60, 60, 8, 20},
        {"the bottom margin grows upwards", 285, 255, 60, 16, 50},
        {"the bottom margin keeps its minimum", 285, 330, 60, 16, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case, so every drag starts from panel 60, header 16 and margin
        // 20.
        window = std::make_unique<PanelWindow>(base, 200);
        input.Drag(*window, Point{int16_t(c.fromY), 100}, Point{int16_t(c.toY), 100});
        EXPECT_EQ(window->PanelHeight(), c.panel);
        EXPECT_EQ(window->HeaderHeight(), c.header);
        EXPECT_EQ(window->BottomMargin(), c.bottom);
        const auto [top, height] = Body();
        // With the defaults the body's top is 60 + 16 + 1 = 77, and 77 + height + 20 = 300 gives a
        // body 203 high.
        EXPECT_EQ(top, c.panel + c.header + 1) << "the body view follows the header";
        EXPECT_EQ(top + height + c.bottom, 300) << "and ends at the bottom margin";
        EXPECT_EQ(window->HeaderView()->Frame().top, c.panel);
    }
}

TEST_F(TableWindowParts, TogglingThePanelRemembersItsHeight)
{
    struct Case {
        const char* what;
        int32_t before;
        int32_t after;
    };
    // Each step starts where the one before ended.
    const Case steps[] = {
        {"a fully open panel collapses", kFullPanel, 1},
        {"a collapsed one with nothing remembered opens fully", 1, kFullPanel},
        {"a lower panel opens fully and is remembered", 30, kFullPanel},
        {"the open panel collapses again", kFullPanel, 1},
        {"and comes back to the remembered height", 1, 30},
    };
    for (const Case& step : steps) {
        SCOPED_TRACE(step.what);
        // Only the third step's 30 differs from where the previous step ended, so it is the one
        // explicit set. That 30 is then remembered through the collapse in step four and comes
        // back in step five.
        if (window->PanelHeight() != step.before)
            window->SetTopAreaHeight(step.before);
        window->TogglePanel();
        EXPECT_EQ(window->PanelHeight(), step.after);
    }
    // A double click on the panel's border toggles it too.
    window->SetTopAreaHeight(kFullPanel);
    // Two separate single clicks on the panel's border neither toggle nor move it; only the
    // clickCount of 2 below marks a double click, which collapses the panel.
    input.Click(*window, Point{kFullPanel, 100});
    input.Click(*window, Point{kFullPanel, 100});
    EXPECT_EQ(window->PanelHeight(), kFullPanel) << "single clicks drag nothing";
    PlatformEvent down = test::HeadlessInput::Mouse(PlatformEventKind::MouseDown, *window, Point{kFullPanel, 100});
    down.clickCount = 2;
    system.Inject(down, window.get());
    system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseUp, *window, Point{kFullPanel, 100}), window.get());
    input.RunUntilQuiet();
    EXPECT_EQ(window->PanelHeight(), 1);
}

TEST_F(TableWindowParts, ThePanelButtonsCollapseAndOpen)
{
    const Rect collapse = window->PanelButtonRect();
    // A 12-by-14 button in the panel's bottom-right corner: top 60 - 13 = 47, bottom 59, left 400
    // - 14 = 386, right at the 400-wide window's edge.
    EXPECT_EQ(collapse, (Rect{kFullPanel - 13, 400 - 14, kFullPanel - 1, 400}));
    EXPECT_EQ(window->PanelButtonAt(Point{int16_t(kFullPanel - 8), 393}), PanelButton::Collapse);
    input.Click(*window, Point{int16_t(kFullPanel - 8), 393});
    EXPECT_EQ(window->PanelHeight(), 1);
    // Once the panel is collapsed, a point near the top right holds the open button instead.
    EXPECT_EQ(window->PanelButtonAt(Point{5, 393}), PanelButton::Open);
    input.Click(*window, Point{5, 393});
    EXPECT_EQ(window->PanelHeight(), kFullPanel);
}

TEST(SelectionAutoScroll, StepsByDistanceAfterTheFirstDelay)
{
    struct Case {
        const char* what;
        int32_t y;
        int64_t at;
        int32_t rows;
    };
    // One pointer's way through a 100-pixel body, in time order.
    const Case steps[] = {
        {"inside: nothing", 50, 0, 0},
        {"2 pixels above the bottom edge: one row at once", 98, 10, 1},
        {"before 450 ms: nothing more", 140, 400, 0},
        {"at 450 ms: 40 beyond gives 40 / 16 + 1", 140, 460, 3},
        {"then only every 100 ms", 140, 500, 0},
        {"far below", 420, 560, 21},
        {"back inside: the timing starts afresh", 50, 600, 0},
        {"above the top: one row up at once", -5, 610, -1},
        {"and after 450 ms by the distance above", -40, 1060, -3},
    };
    // Step takes the pointer's y, the body height and a time in ms, and returns signed rows.
    // Worked: 140 in a 100 body is 40 beyond, so 40 / 16 + 1 = 3; 420 is 320 beyond, so 320 / 16 +
    // 1 = 21. Going up, 40 above gives -3. The first repeat comes 450 ms after the first step (10
    // then 460), and later repeats come at least 100 ms apart (460 then 560).
    SelectionAutoScroll scroll;
    for (const Case& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(scroll.Step(step.y, 100, step.at), step.rows);
    }
}

TEST_F(TableWindowParts, DraggingASelectionBelowTheGridScrollsIt)
{
    const Point body = window->BodyView()->Position();
    const Rect first = window->GetCellRect(0, 0);
    const Point start{int16_t(body.v + first.top + 2), int16_t(body.h + 10)};
    // The press is 2 pixels into row 0, and the drags rest 30 pixels below the body's bottom edge.
    const Point below{int16_t(body.v + window->BodyView()->Bounds().Height() + 30), int16_t(body.h + 10)};
    system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseDown, *window, start), window.get());
    // The pointer rests below the grid for a while: the grid scrolls on its own.
    for (int32_t i = 0; i < 40; ++i)
        system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseDragged, *window, below), window.get());
    PlatformEvent up = test::HeadlessInput::Mouse(PlatformEventKind::MouseUp, *window, below);
    up.timeMs = 0;
    // Keeps the button down while the event loop runs, until the automatic scroll has brought row
    // 2 to the top; it fails if that takes longer than the patience limit.
    ASSERT_TRUE(RunEventLoopUntil([&] { return window->FirstVisibleRow() >= 2; }, test::kPatienceMs));
    system.Inject(up, window.get());
    input.RunUntilQuiet();
    EXPECT_GE(window->FirstVisibleRow(), 2);
    // The anchor stays at the pressed cell while the cursor end follows the scroll.
    EXPECT_EQ(window->Anchor(), (GridCell{0, 0}));
    EXPECT_GT(window->CellCursor().row, 0) << "the selection follows the rows that came into view";
}

// Counts the drags that would have left the program.
class RecordingDrags final : public DragSource {
public:
    void StartDrag(Window&, const Region& outline, const DragOffer& offer) override
    {
        // Counts each drag and keeps the outline's bounds, so the test can check where the drag
        // image started.
        ++count;
        last = offer;
        outlineBounds = outline.Bounds();
    }
    int32_t count = 0;
    Rect outlineBounds;
};

TEST_F(TableWindowParts, ACellHeldStillIsDraggedOutAsText)
{
    RecordingDrags drags;
    ScopedService<DragSource> dragScope{&drags};
    const Point body = window->BodyView()->Position();
    // The centre of a cell in window coordinates: the body view's position plus the middle of the
    // cell's rectangle.
    auto cellPoint = [&](int32_t row, int32_t column) {
        const Rect cell = window->GetCellRect(row, column);
        return Point{int16_t(body.v + (cell.top + cell.bottom) / 2), int16_t(body.h + (cell.left + cell.right) / 2)};
    };
    // Presses at the cell, waits with the button down (moving `moveBy` pixels first), releases.
    auto hold = [&](Point at, int32_t ms, int32_t moveBy = 0) {
        // Press, 30 ms of event loop, an optional sideways drag of moveBy pixels, ms more of
        // waiting, then the release at the point last reached.
        system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseDown, *window, at), window.get());
        RunEventLoopFor(30);
        const Point to{at.v, int16_t(at.h + moveBy)};
        if (moveBy != 0)
            system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseDragged, *window, to), window.get());
        RunEventLoopFor(ms);
        system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseUp, *window, to), window.get());
        input.RunUntilQuiet();
    };
    struct Case {
        const char* what;
        int32_t row;
        int32_t ms;
        int32_t moveBy;
        int32_t drags;  // counted so far
    };
    // In order: the quick hold only counts after a drag.
    const Case steps[] = {
        {"a short click drags nothing", 2, 0, 0, 0},
        {"half a second is not yet a hold", 2, 500, 0, 0},
        {"moving away drags nothing", 3, 1000, 5, 0},
        {"held still a second the cell goes out", 4, 1000, 0, 1},
        {"within the minute half a second is enough", 5, 600, 0, 2},
    };
    for (const Case& step : steps) {
        SCOPED_TRACE(step.what);
        hold(cellPoint(step.row, 1), step.ms, step.moveBy);
        EXPECT_EQ(drags.count, step.drags);
    }
    // Both the text and the link of the offer are the held cell's own text.
    EXPECT_EQ(drags.LastOffer().text, "r5c1");
    EXPECT_EQ(drags.LastOffer().link, "r5c1") << "the cell writer's text goes as the link type";
    EXPECT_EQ(window->CellCursor(), (GridCell{5, 1}));
    const Rect cell = window->GetCellRect(5, 1);
    // The outline is in window coordinates: the body's top plus the cell's top.
    EXPECT_EQ(drags.outlineBounds.top, body.v + cell.top) << "the outline is the selection in the window";

    // A selection of several cells goes out whole when one of them is held.
    window->SelectCell(6, 0, SelectionExtend::No);
    window->SelectCell(7, 1, SelectionExtend::Yes);
    hold(cellPoint(6, 1), 1000);
    EXPECT_EQ(drags.count, 3);
    // A range goes out in the copy format, with cells separated by tabs and each row ended by CR.
    EXPECT_EQ(drags.LastOffer().text, "r6c0\tr6c1\rr7c0\tr7c1\r");
}

// Records what would have been handed to the desktop's opener.
class OpenedLinks final : public DesktopOpener {
public:
    // Records each target and returns 0 without opening anything.
    int32_t Launch(const char* target) override
    {
        opened.emplace_back(target);
        return 0;
    }
    std::vector<std::string> opened;
};

// Column 0 draws its links, column 1 shows the same texts plainly; even rows hold a link.
class LinkGridWindow final : public TableWindow {
public:
    LinkGridWindow(Base& base, LinkRegistry& registry)
        : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 300, 400}, nullptr, &base, WindowOpen::Shown)
    {
        linkRegistry = &registry;
        new ColumnHeader(*this, 0, 150);
        new ColumnHeader(*this, 0, 150);
        // Only the first column draws links; CellShowsLinks checks that for rows 2 and 0 against 2
        // and 1 below.
        FirstColumn()->linkFormat = 1;
        SetKeyMode(GridKeyMode::Cells);
        CreateGridViews(20, 16, 0);
        SetRowCount(10);
        FinishConstruction();
    }
    ~LinkGridWindow() override { PrepareDestruction(); }
    // No tool strip: every click uses the tool that selects cells.
    int32_t GetClickTool(const InputEvent&) override { return kSelectCellsTool; }
    void FormatRow(int32_t row, RowRecord&) override
    {
        for (ColumnHeader* column = FirstColumn(); column != nullptr; column = column->Next())
            column->cell.text = row % 2 == 0 ? "http://example.org/" + std::to_string(row) : "plain";
    }
};

TEST_F(TableWindowParts, AClickOnALinkInACellFollowsItAndSelectsNothing)
{
    OpenedLinks opener;
    ScopedService<DesktopOpener> openerScope{&opener};
    LinkRegistry registry{"grid"};
    window.reset();
    LinkGridWindow grid(base, registry);
    grid.Update();
    struct Case {
        int32_t row;
        int32_t column;
        std::vector<std::string> opened;
        bool selects;
    };
    const Case cases[] = {
        {2, 0, {"http://example.org/2"}, false},
        {3, 0, {}, true},   // no link in the text
        {2, 1, {}, true},   // the column shows its links as plain text
    };
    EXPECT_TRUE(grid.CellShowsLinks(2, 0));
    EXPECT_FALSE(grid.CellShowsLinks(2, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        opener.opened.clear();
        grid.ClearCellSelection();
        const Rect cell = grid.GetCellRect(c.row, c.column);
        const Point body = grid.BodyView()->Position();
        // Clicks 12 pixels in from the cell's left edge, halfway down, in window coordinates.
        input.Click(grid, Point{int16_t(body.v + (cell.top + cell.bottom) / 2), int16_t(body.h + cell.left + 12)});
        EXPECT_EQ(opener.opened, c.opened);
        // The selection was cleared first, so a cursor row of 0 or more means the click selected a
        // cell, and a followed link leaves it unset.
        EXPECT_EQ(grid.CellCursor().row >= 0, c.selects);
    }
}


TEST_F(TableWindowParts, ThePanelButtonsAreControlsThatFollowThePanel)
{
    // Both handles exist while the panel border is resizable; after the border list drops Panel,
    // the collapse handle is gone.
    PanelResizeHandle* collapse = window->PanelHandle(PanelButton::Collapse);
    PanelResizeHandle* open = window->PanelHandle(PanelButton::Open);
    ASSERT_NE(collapse, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(collapse->ArrowState(), kHandleArrowUp);
    EXPECT_EQ(open->ArrowState(), kHandleArrowDown);
    auto frameOf = [](const PanelResizeHandle* handle) {
        const OriginSize frame = handle->Frame();
        return Rect{frame.top, frame.left, int16_t(frame.top + frame.height), int16_t(frame.left + frame.width)};
    };
    struct Case {
        const char* what;
        int32_t panel;
        bool collapseShown;
    };
    // The switch between the two buttons happens between 13 and 12 pixels, matching the button's
    // height, which reaches 13 above the panel's edge.
    const Case cases[] = {
        {"fully open", kFullPanel, true}, {"13 high: still the collapse button", 13, true},
        {"12 high: the open button", 12, false}, {"collapsed", 1, false}, {"open again", kFullPanel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->SetTopAreaHeight(c.panel);
        EXPECT_EQ(collapse->IsVisible(), c.collapseShown);
        EXPECT_EQ(open->IsVisible(), !c.collapseShown);
        // Whichever handle is visible sits exactly on PanelButtonRect.
        EXPECT_EQ(frameOf(c.collapseShown ? collapse : open), window->PanelButtonRect());
    }
    // Widening the window by 40 moves the collapse button's right edge from 400 to 440.
    window->ResizeBy(40, 0);
    EXPECT_EQ(frameOf(collapse).right, 440) << "the buttons keep to the window's right edge";
    window->SetResizableBorders(uint32_t(GridBorder::Header));
    EXPECT_EQ(window->PanelHandle(PanelButton::Collapse), nullptr) << "a panel that cannot be resized has none";
}

TEST_F(TableWindowParts, APanelButtonActsOnlyWhenReleasedOverIt)
{
    // This point lies inside the collapse button (47 to 59 down, 386 to 400 across); the first
    // drag releases far away and the second releases at a point still inside it.
    const Point onCollapse{int16_t(kFullPanel - 8), 393};
    input.Drag(*window, onCollapse, Point{150, 200});
    EXPECT_EQ(window->PanelHeight(), kFullPanel) << "released elsewhere: nothing";
    EXPECT_FALSE(window->PanelHandle(PanelButton::Collapse)->IsPressed());
    input.Drag(*window, onCollapse, Point{int16_t(kFullPanel - 6), 395});
    EXPECT_EQ(window->PanelHeight(), 1);
}

}  // namespace
}  // namespace vek
