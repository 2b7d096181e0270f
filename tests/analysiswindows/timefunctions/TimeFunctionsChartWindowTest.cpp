// TimeFunctionsChartWindowTest: the time functions window's drills and new analyses over a quarterly
// template (a summed row per period, an accumulating row and a formula on the first): the template
// each cell, title and item opens, and the chart view: its range, its golden picture, and a click on
// a bar that drills.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/LevelTreeTemplate.h"
#include "analysis/cards/CardsTemplate.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/lines/LinesAnalysisWindow.h"
#include "analysiswindows/timefunctions/TimeFunctionEditField.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/GridHeaderView.h"
#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/services/Clock.h"
#include "foundation/streams/TextWriter.h"
#include "gui/MenuRequest.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/events/InputEvent.h"
#include "platform/events/WindowSystem.h"
#include "support/GoldenPicture.h"

namespace vek {
namespace {

using test::ScratchFolder;

std::string Fixture(const std::string& folder, const std::string& name)
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/" + folder + "/" + name;
}

std::vector<DocumentWindow*> OtherWindows(const DocumentWindow* self)
{
    std::vector<DocumentWindow*> found;
    for (DocumentWindow* window = DocumentWindow::First(); window != nullptr; window = window->NextOpenWindow()) {
        if (window != self)
            found.push_back(window);
    }
    return found;
}

class TimeFunctionsChartWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        const std::string copy =
            folder.Write("base.vkx", ScratchFolder::ReadFileBytes(Fixture("timefunctionswindow", "base.vkx")));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        ASSERT_NE(base, nullptr);
        quarterly = dynamic_cast<TimeFunctionsTemplate*>(base->FindTemplate("Quarterly"));
        ASSERT_NE(quarterly, nullptr);
    }
    void TearDown() override
    {
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        for (Base* open : test::OpenBases())
            delete open;
        ClearError();
    }

    // A drill-tool press (the command key held) whose pop-up list then takes the keys queued.
    InputEvent DrillPress(std::initializer_list<uint32_t> keys)
    {
        for (uint32_t key : keys) {
            PlatformEvent event;
            event.kind = PlatformEventKind::KeyDown;
            event.character = key;
            system.Inject(event, nullptr);
        }
        InputEvent press;
        press.command = 1;
        press.leftButton = press.anyButton = 1;
        press.time = CurrentTimeMs();
        return press;
    }

    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    ScratchFolder folder;
    Base* base = nullptr;
    TimeFunctionsTemplate* quarterly = nullptr;
};

constexpr uint32_t kDown = 31;
constexpr uint32_t kReturn = 13;
constexpr uint32_t kEscape = 27;

// Grid rows: 0 the opening row, 1-4 the quarters, 5 the totals. Columns (value index): 0 Sales (summed
// per period), 1 Balance (accumulating), 2 Double (= Sales*2).
TEST_F(TimeFunctionsChartWindowTest, EachCellDrillsIntoTheAnalysisBehindIt)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.Recalculate(true);
    ASSERT_FALSE(IsErrorPending());
    // The rows' own dates run from the first card to the last (December 20 to November 10).
    const PackedDate firstCard = MakePackedDate(2023, 12, 20);
    const PackedDate lastCard = MakePackedDate(2024, 11, 10);
    const PackedDate q2From = MakePackedDate(2024, 4, 1);
    const PackedDate q2To = MakePackedDate(2024, 6, 30);
    struct Case {
        const char* what;
        int32_t index;  // period index, -1 the column title
        int32_t column;
        int32_t item;
        TemplateKind kind;
        PackedDate from;  // of the selection (lines, components) or the period (time functions)
        PackedDate to;
    };
    const Case cases[] = {
        {"a quarter of the summed row", 3, 0, 0, TemplateKind::Lines, q2From, q2To},
        {"the accumulating row keeps its start", 3, 1, 0, TemplateKind::Lines, firstCard, q2To},
        {"the column title: the analysis period within the row's", -1, 0, 0, TemplateKind::Lines, MakePackedDate(2024, 1, 1), lastCard},
        {"the opening row: what lies before", 0, 0, 0, TemplateKind::Lines, firstCard, MakePackedDate(2023, 12, 31)},
        {"the totals: the analysis period within the row's", 1, 0, 0, TemplateKind::Lines, MakePackedDate(2024, 1, 1), lastCard},
        {"a dimension: its components", 3, 0, 2, TemplateKind::Components, q2From, q2To},
        {"a formula: its time functions", 3, 2, 0, TemplateKind::TimeFunctions, q2From, q2To},
        {"a formula over a dimension", 3, 2, 2, TemplateKind::ComponentFunctions, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Template> made = window.MakeDrillTemplate(c.index, c.column, c.item);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Kind(), c.kind);
        CardKey from;
        CardKey to;
        if (auto* lines = dynamic_cast<LinesTemplate*>(made.get())) {
            from = lines->Selection().From().Value();
            to = lines->Selection().To().Value();
            EXPECT_EQ(lines->Settings().mainValueField, 0);
        } else if (auto* components = dynamic_cast<ComponentsTemplate*>(made.get())) {
            from = components->Selection().From().Value();
            to = components->Selection().To().Value();
            EXPECT_EQ(components->Levels().levelCount, 1);
            EXPECT_EQ(components->Levels().dimension[0], c.item - kDrillFirstDimensionItem);
        } else if (auto* functions = dynamic_cast<TimeFunctionsTemplate*>(made.get())) {
            from = functions->AxisFrom().Value();
            to = functions->AxisTo().Value();
            // The formula with the row it uses, in the window's order.
            ASSERT_EQ(functions->Rows().size(), 2u);
            EXPECT_STREQ(functions->Rows()[0]->NameCStr(), "Sales");
            EXPECT_STREQ(functions->Rows()[1]->NameCStr(), "Double");
            EXPECT_EQ(functions->PeriodKind(), TimeFunctionPeriodKind::Quarters);
        } else if (auto* columns = dynamic_cast<ComponentFunctionsTemplate*>(made.get())) {
            ASSERT_EQ(columns->Columns().size(), 2u);
            ASSERT_EQ(columns->SelectionColumns().size(), 1u);
            EXPECT_EQ(columns->FormulaColumns().size(), 1u);
            EXPECT_EQ(columns->SelectionColumns()[0]->Selection().To().Value().date, q2To);
            continue;
        }
        EXPECT_EQ(from.date, c.from);
        EXPECT_EQ(to.date, c.to);
    }
    // No function column, no drill.
    EXPECT_EQ(window.MakeDrillTemplate(3, 7, 0), nullptr);
}

TEST_F(TimeFunctionsChartWindowTest, CardPeriodsDrillIntoOneCardAndItsLines)
{
    quarterly->SetPeriodKind(TimeFunctionPeriodKind::Cards);
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.Recalculate(true);
    // Period index 3: the card of April 20.
    const TimeFunctionsCellRange range = window.CellRange(3);
    EXPECT_EQ(range.from.date, MakePackedDate(2024, 4, 20));
    EXPECT_TRUE(CardKeyEquals(range.from, range.to));
    // A value mode that is no sum of lines opens time functions of each line of the card.
    quarterly->SelectionRows()[0]->SetValueMode(5);
    std::unique_ptr<Template> made = window.MakeDrillTemplate(3, 0, 0);
    auto* functions = dynamic_cast<TimeFunctionsTemplate*>(made.get());
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(functions->PeriodKind(), TimeFunctionPeriodKind::Lines);
    ASSERT_EQ(functions->Rows().size(), 1u);
    EXPECT_TRUE(CardKeyEquals(functions->AxisFrom().Value(), range.from));
}

TEST_F(TimeFunctionsChartWindowTest, DoubleClickAndNewAnalysesOpenWindows)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.Recalculate(true);
    // A value cell of the second quarter (grid row 2, grid column 1: Sales) opens its lines.
    window.DoubleClickCell(2, 1);
    std::vector<DocumentWindow*> opened = OtherWindows(&window);
    ASSERT_EQ(opened.size(), 1u);
    auto* lines = dynamic_cast<LinesAnalysisWindow*>(opened.back());
    ASSERT_NE(lines, nullptr);
    lines->Recalculate(true);
    EXPECT_EQ(lines->Engine().LineRowCount(), 1) << "the one sale of April";
    // The title of the balance column, clicked with the command key (the drill tool), the periods
    // chosen: the lines of the whole period up to the last card, from the row's start; the balance
    // becomes the current row.
    InputEvent event = DrillPress({kDown, kReturn});
    ColumnHeader* balance = window.FirstColumn()->Next()->Next();
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(window.ClickColumnTitle(event, *balance), 1);
    EXPECT_EQ(window.CurrentRow(), 1);
    // The column stood framed while the list was open, and is no more; it was never selected whole.
    EXPECT_TRUE(window.DrillColumnFrame().IsEmpty());
    opened = OtherWindows(&window);
    ASSERT_EQ(opened.size(), 2u);
    lines = dynamic_cast<LinesAnalysisWindow*>(opened.back());
    ASSERT_NE(lines, nullptr);
    lines->Recalculate(true);
    EXPECT_EQ(lines->Engine().LineRowCount(), 5) << "every line up to the last card";

    // From the rows: a formula row has no cards, lines or components, but time functions with the row
    // it uses; the page of all rows copies the whole window.
    struct Case {
        int32_t row;
        TemplateKind kind;
        size_t rows;  // of a time-functions or component-functions result; 0 for other kinds; -1 none
    };
    const Case cases[] = {
        {0, TemplateKind::Cards, 0},          {0, TemplateKind::Lines, 0},
        {0, TemplateKind::Components, 0},     {0, TemplateKind::TimeFunctions, 1},
        {2, TemplateKind::Cards, size_t(-1)}, {2, TemplateKind::TimeFunctions, 2},
        {2, TemplateKind::ComponentFunctions, 2}, {-1, TemplateKind::TimeFunctions, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " kind " + std::to_string(int32_t(c.kind)));
        std::unique_ptr<Template> made = window.MakeTemplateFromRow(c.row, c.kind);
        if (c.rows == size_t(-1)) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Kind(), c.kind);
        if (auto* functions = dynamic_cast<TimeFunctionsTemplate*>(made.get())) {
            EXPECT_EQ(functions->Rows().size(), c.rows);
            EXPECT_EQ(functions->PeriodKind(), TimeFunctionPeriodKind::Quarters);
            EXPECT_EQ(functions->AxisFrom().Value().date, MakePackedDate(2024, 1, 1));
        } else if (auto* columns = dynamic_cast<ComponentFunctionsTemplate*>(made.get())) {
            EXPECT_EQ(columns->Columns().size(), c.rows);
        }
    }
}

// The drill tool on a value cell asks what to open: the periods, or the one dimension of the base
// (Department); the choice drills and is remembered, Escape opens nothing.
TEST_F(TimeFunctionsChartWindowTest, TheDrillChooserOpensWhatIsChosen)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.Recalculate(true);
    MenuRequest items;
    items.messageKind = 24;
    window.HandleMessage(items);
    ASSERT_EQ(window.DrillChooserItemCount(), 3);
    EXPECT_NE(items.commands[0], 0);
    EXPECT_EQ(items.commands[1], kMenuSeparator);
    EXPECT_NE(items.commands[2], 0);
    EXPECT_EQ(items.commands[3], 0);
    items.phase = 1;
    items.index = 2;
    items.enabled = 0;
    window.HandleMessage(items);
    EXPECT_EQ(items.enabled, 1) << "Department has components";
    EXPECT_EQ(items.ownerDrawn, 1);

    struct Case {
        const char* what;
        std::initializer_list<uint32_t> keys;
        bool opens;
        DocumentKind kind;
        int32_t remembered;
    };
    const Case cases[] = {
        {"Escape", {kEscape}, false, DocumentKind::LinesAnalysis, 0},
        {"the dimension", {kDown, kDown, kReturn}, true, DocumentKind::ComponentsAnalysis, 2},
        {"Escape keeps the dimension", {kEscape}, false, DocumentKind::LinesAnalysis, 2},
        {"the periods", {kDown, kReturn}, true, DocumentKind::LinesAnalysis, 0},
    };
    size_t opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second quarter's Sales cell (grid row 2, column 1).
        InputEvent press = DrillPress(c.keys);
        window.ClickCell(press, 2, 1, kDrillTool);
        EXPECT_EQ(system.QueuedEvents(), 0);
        EXPECT_EQ(window.DrillItem(), c.remembered);
        const std::vector<DocumentWindow*> windows = OtherWindows(&window);
        ASSERT_EQ(windows.size(), opened + (c.opens ? 1 : 0));
        if (!c.opens)
            continue;
        ++opened;
        EXPECT_EQ(windows.back()->WindowKind(), c.kind);
    }
}

TEST_F(TimeFunctionsChartWindowTest, TheChartSpansItsFunctionsAndAClickOnABarDrills)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.SetViewMode(TimeFunctionsWindow::kChartView);
    window.Recalculate(true);
    // Sales per quarter as bars (10, 20, 1500, -30), the balance and the double of the sales as lines
    // (100 to 1600; 200, then 20, 40, 3000, -60): from -60 up to 3000.
    EXPECT_DOUBLE_EQ(window.ChartRange().low, -60.0);
    EXPECT_DOUBLE_EQ(window.ChartRange().high, 3000.0);
    EXPECT_EQ(window.ChartRange().firstDate, MakePackedDate(2024, 1, 1));
    EXPECT_EQ(window.ChartRange().lastDate, MakePackedDate(2024, 12, 31));
    // Axis values of the settings replace the ends; back to automatic, the functions' range again.
    TimeFunctionsSettings changed = window.Settings();
    changed.axisMaximum = 5000.0;
    changed.axisMinimum = -100.0;
    window.ChangeSettings(changed);
    EXPECT_DOUBLE_EQ(window.ChartRange().low, -100.0);
    EXPECT_DOUBLE_EQ(window.ChartRange().high, 5000.0);
    changed.axisMaximum = changed.axisMinimum = std::nan("");
    window.ChangeSettings(changed);
    EXPECT_DOUBLE_EQ(window.ChartRange().high, 3000.0);
    const std::string png = RenderChartPng(window.Chart(), 420, 240);
    test::ExpectMatchesGoldenPicture(png, Fixture("periodchart", "window-quarters.png"), "period-window-quarters");
    // The formula drawn no more: the range is the sales' and the balance's (1630 after the third
    // quarter); a line width is the row's.
    ASSERT_TRUE(window.SetRowOption(2, TimeFunctionsWindow::RowOption::ChartStyle, 0));
    EXPECT_DOUBLE_EQ(window.ChartRange().low, -30.0);
    EXPECT_DOUBLE_EQ(window.ChartRange().high, 1630.0);
    ASSERT_TRUE(window.SetRowOption(1, TimeFunctionsWindow::RowOption::LineWidth, 4));
    EXPECT_EQ(window.ChartState().series[1].lineWidth, 4);
    ASSERT_TRUE(window.SetRowOption(2, TimeFunctionsWindow::RowOption::ChartStyle, 1));
    ASSERT_TRUE(window.SetRowOption(2, TimeFunctionsWindow::RowOption::LineWidth, 6));
    const std::string wide = RenderChartPng(window.Chart(), 420, 240);
    test::ExpectMatchesGoldenPicture(wide, Fixture("periodchart", "window-wide-lines.png"), "period-window-wide-lines");

    // The third quarter's tallest bar, clicked in its middle, opens the lines behind it.
    const PeriodChartLayout& layout = window.ChartState().layout;
    const PeriodChartBar* tallest = nullptr;
    for (const PeriodChartBar& bar : layout.bars) {
        if (tallest == nullptr || bar.rect.Height() > tallest->rect.Height())
            tallest = &bar;
    }
    ASSERT_NE(tallest, nullptr);
    EXPECT_EQ(tallest->period, 4);
    const Point middle{ClampCoordinate((tallest->rect.top + tallest->rect.bottom) / 2),
                       ClampCoordinate((tallest->rect.left + tallest->rect.right) / 2)};
    const ChartHit hit = window.HitTestChart(middle);
    EXPECT_EQ(hit.series, tallest->series);
    EXPECT_EQ(hit.item, 4);
    window.ClickChartPlot(middle);
    ASSERT_EQ(OtherWindows(&window).size(), 1u);
    EXPECT_NE(dynamic_cast<LinesAnalysisWindow*>(OtherWindows(&window).back()), nullptr)
        << "the summed row's bar opens its lines";
    // The view is stored with the template.
    window.StoreInTemplate(*quarterly);
    EXPECT_NE(quarterly->chartCode, 0);
}

// Every value cell of the web page links to the analysis behind it, and each link leads to one: the
// opening row's from the row's own start, a zero cell to none.
TEST_F(TimeFunctionsChartWindowTest, WebDrillLinksLeadToTheirAnalyses)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.Recalculate(true);
    TextWriter writer;
    writer.SetLineEnd("\n");
    window.WriteWebPage(writer, 0, "vek-cgi?tfunc=Quarterly");
    const std::string page(writer.BufferedBytes());
    std::vector<std::string> drills;
    for (size_t at = page.find("drill="); at != std::string::npos; at = page.find("drill=", at + 1)) {
        std::string value;
        for (size_t i = at + 6; i < page.size() && page[i] != '"' && page[i] != '&'; ++i) {
            if (page[i] == '%' && i + 2 < page.size()) {
                value += char(std::stoi(page.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                value += page[i];
            }
        }
        drills.push_back(value);
    }
    // Three functions over the opening row and four quarters, and the totals of the summed row.
    ASSERT_EQ(drills.size(), 16u) << page;
    for (const std::string& drill : drills)
        EXPECT_NE(quarterly->MakeDerivedTemplate(drill), nullptr) << drill;
    std::unique_ptr<Template> opening = quarterly->MakeDerivedTemplate(drills.front());
    auto* lines = dynamic_cast<LinesTemplate*>(opening.get());
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->Selection().From().Value().date, MakePackedDate(2023, 12, 20));
    EXPECT_EQ(lines->Selection().To().Value().date, MakePackedDate(2023, 12, 31));
}

// While a formula row is edited, a function's title dragged onto the formula field puts the function's
// name in at the caret and the formula row stays current; a title only clicked makes its row current,
// and the formula's own title adds nothing.
TEST_F(TimeFunctionsChartWindowTest, ATitleDraggedOntoTheFormulaInsertsItsName)
{
    struct Case {
        const char* what;
        int32_t title;  // function column
        bool onFormula;
        const char* formula;
        const char* current;
    };
    const Case cases[] = {
        {"Balance dragged onto the formula", 1, true, "Sales*2+Balance", "Double"},
        {"Balance clicked", 1, false, "Sales*2", "Balance"},
        {"the formula's own title dragged onto it", 2, true, "Sales*2", "Double"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
        window.Recalculate(true);
        window.SetCurrentRow(window.FindRowIndex("Double"));
        TimeFunctionEditField& formula = *window.Panel().formula;
        // Typed, not yet committed: the caret stands after "+".
        formula.SelectAll();
        formula.ReplaceSelection("Sales*2+");
        ColumnHeader* title = window.FirstColumn();
        for (int32_t k = 0; k <= c.title && title != nullptr; ++k)
            title = title->Next();
        ASSERT_NE(title, nullptr);
        const auto global = [&](const Pane& pane, int32_t v, int32_t h) {
            return Point{int16_t(window.Position().v + pane.WindowOffset().v + v),
                         int16_t(window.Position().h + pane.WindowOffset().h + h)};
        };
        const Point press = global(*window.HeaderView(), window.HeaderView()->Size().v - 4, title->Left() + 6);
        const Point release = c.onFormula ? global(formula, 6, 20) : press;
        for (PlatformEventKind kind : {PlatformEventKind::MouseDragged, PlatformEventKind::MouseUp}) {
            PlatformEvent event;
            event.kind = kind;
            event.location = release;
            event.button = 1;
            system.Inject(event, &window);
        }
        InputEvent event;
        event.point = press;
        event.leftButton = event.anyButton = 1;
        event.time = CurrentTimeMs();
        const int32_t taken = window.ClickColumnTitle(event, *title);
        if (c.onFormula) {
            EXPECT_EQ(taken, 1);
        }
        const auto& rows = quarterly->Rows();
        EXPECT_STREQ(rows[size_t(window.CurrentRow())]->NameCStr(), c.current);
        if (c.onFormula) {
            EXPECT_EQ(std::string(formula.Text()), c.formula);
        }
        EXPECT_NE(window.RowBlocks(window.FindRowIndex("Double")).find(std::string("FF\t") + (c.onFormula ? c.formula : "Sales*2") + "\r"), std::string::npos)
            << window.RowBlocks(window.FindRowIndex("Double"));
    }
}

// With the plot tool a press on a bar makes its function current and tracks the bar until the
// release: let go on it, it drills; moved off and let go elsewhere, nothing opens.
TEST_F(TimeFunctionsChartWindowTest, APressOnABarTracksItUntilTheRelease)
{
    struct Case {
        const char* what;
        bool releasedOnBar;
        size_t opened;
    };
    const Case cases[] = {{"let go on the bar", true, 1}, {"let go beside it", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
        window.SetViewMode(TimeFunctionsWindow::kChartView);
        window.Recalculate(true);
        (void)RenderChartPng(window.Chart(), 420, 240);
        window.SetTool(kPlotTool);
        window.SetCurrentRow(window.FindRowIndex("Double"));
        const PeriodChartBar* tallest = nullptr;
        for (const PeriodChartBar& bar : window.ChartState().layout.bars) {
            if (tallest == nullptr || bar.rect.Height() > tallest->rect.Height())
                tallest = &bar;
        }
        ASSERT_NE(tallest, nullptr);
        const Point middle{ClampCoordinate((tallest->rect.top + tallest->rect.bottom) / 2),
                           ClampCoordinate((tallest->rect.left + tallest->rect.right) / 2)};
        const Point release = c.releasedOnBar ? middle : Point{ClampCoordinate(middle.v), ClampCoordinate(middle.h + 60)};
        const Point offset = window.BodyView()->WindowOffset();
        for (PlatformEventKind kind : {PlatformEventKind::MouseDragged, PlatformEventKind::MouseUp}) {
            PlatformEvent event;
            event.kind = kind;
            event.location = Point{int16_t(window.Position().v + offset.v + release.v),
                                   int16_t(window.Position().h + offset.h + release.h)};
            event.button = 1;
            system.Inject(event, &window);
        }
        InputEvent press;
        press.point = middle;
        press.leftButton = press.anyButton = 1;
        press.time = CurrentTimeMs();
        EXPECT_EQ(window.GridClick(press), 1);
        EXPECT_TRUE(window.TrackedChartElement().IsEmpty());
        EXPECT_STREQ(quarterly->Rows()[size_t(window.CurrentRow())]->NameCStr(), "Sales");
        EXPECT_EQ(OtherWindows(&window).size(), c.opened);
    }
}

}  // namespace
}  // namespace vek
