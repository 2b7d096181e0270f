// The chart view of the component-functions window over the component-functions fixture ("Two levels:
// accounts by cost centre" with its sum and line-count columns): the range after a computation, zooms
// by click, wheel and zoom-out click through the body view, the legend strip and its reordering, the
// row heights of the scale steps, printing, the copied picture, the web page's picture, and a golden
// picture of each bar style.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysiswindows/AnalysisWindows.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsChart.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsHeaderStrip.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/GridHeaderView.h"
#include "drawing/ClipboardText.h"
#include "drawing/DrawingPort.h"
#include "drawing/charts/LegendStrip.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextWriter.h"
#include "gui/Application.h"
#include "gui/PrintJob.h"
#include "docwindows/table/TablePrintLayout.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/events/InputEvent.h"
#include "support/GoldenPicture.h"
#include "support/HeadlessInput.h"
#include "support/PdfPages.h"
#include "support/PinnedFonts.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

using test::ScratchFolder;

constexpr const char* kTwoLevels = "Two levels: accounts by cost centre";

class ComponentFunctionsChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PinTestFonts();
        ClearError();
        application = std::make_unique<Application>(true);
    }
    void TearDown() override
    {
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        for (Base* base : test::OpenBases())
            delete base;
        application.reset();
        ClearError();
    }

    // The fixture's two-level template in its window, computed and shown as the chart; its line-count
    // column drawn in red beside the blue sums.
    ComponentFunctionsWindow* OpenChart()
    {
        std::string copy = folder.Write("base.vkx", ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) +
                                                                                 "/tests/fixtures/componentfunctions/componentfunctions.vkx"));
        Base* base = OpenBaseFile(FilePath(copy), nullptr, 0);
        if (base == nullptr)
            return nullptr;
        auto* shown = dynamic_cast<ComponentFunctionsTemplate*>(base->FindTemplate(kTwoLevels));
        if (shown == nullptr)
            return nullptr;
        shown->Columns()[1]->Display().colour = kRedColour;
        window = dynamic_cast<ComponentFunctionsWindow*>(OpenAnalysisWindow(*shown, WindowOpenBits(WindowOpen::Shown)));
        if (window != nullptr) {
            window->Recalculate(true);
            window->SetViewMode(int32_t(ComponentFunctionsView::Chart));
            input.RunUntilQuiet();
        }
        return window;
    }

    // A body-view point in the window's content coordinates.
    Point InWindow(int32_t h, int32_t v) const
    {
        const Point offset = window->BodyView()->WindowOffset();
        return Point{int16_t(v + offset.v), int16_t(h + offset.h)};
    }
    void ClickBody(int32_t h, int32_t v, uint32_t modifiers = 0) { input.Click(*window, InWindow(h, v), modifiers); }
    void ShiftWheel(int32_t h, int32_t v, int32_t delta)
    {
        PlatformEvent event = test::HeadlessInput::Mouse(PlatformEventKind::MouseWheel, *window, InWindow(h, v), kModifierShift);
        event.wheelDelta = delta;
        system.Inject(event, window);
        input.RunUntilQuiet();
    }

    static constexpr int32_t kRedColour = 13;
    static constexpr int32_t kGreenColour = 19;
    test::Watchdog watchdog{"component functions chart test", 120};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    ScratchFolder folder;
    ComponentFunctionsWindow* window = nullptr;
};

// What the window shows after its pending updates are drawn is what it draws afresh: a change drawn
// only in part (a lost invalidation, a pane drawn over another) leaves pixels that differ. Compared in
// the header view's rectangle, where the legend stands.
static int32_t HeaderPixelsDrawnStale(ComponentFunctionsWindow& window)
{
    window.Update();
    DrawingPort* port = window.Platform().Port();
    if (port == nullptr || window.HeaderView() == nullptr)
        return -1;
    auto shown = DrawingPort::CreateImage(port->Width(), port->Height());
    for (int32_t y = 0; y < port->Height(); ++y)
        for (int32_t x = 0; x < port->Width(); ++x)
            shown->SetPixel(x, y, port->PixelAt(x, y));
    (void)window.RenderPng();
    const Point origin = window.HeaderView()->WindowOffset();
    const Rect header = window.HeaderView()->Bounds();
    int32_t stale = 0;
    for (int32_t y = origin.v; y < origin.v + header.Height() && y < port->Height(); ++y)
        for (int32_t x = origin.h; x < origin.h + header.Width() && x < port->Width(); ++x)
            if ((shown->PixelAt(x, y) & 0xFFFFFF) != (port->PixelAt(x, y) & 0xFFFFFF))
                ++stale;
    return stale;
}

// Dark pixels (text, lines) inside the header view, between its top and bottom lines, outside the
// legend strip: the header's own titles, which the legend replaces.
static int32_t HeaderInkBesideStrip(ComponentFunctionsWindow& window)
{
    (void)window.RenderPng();
    DrawingPort* port = window.Platform().Port();
    const ComponentFunctionsHeaderStrip* strip = window.HeaderStrip();
    if (port == nullptr || window.HeaderView() == nullptr || strip == nullptr)
        return -1;
    const Point origin = window.HeaderView()->WindowOffset();
    const Rect header = window.HeaderView()->Bounds();
    Rect legend = strip->Bounds();
    ShiftRect(legend, strip->WindowOffset().h, strip->WindowOffset().v);
    int32_t ink = 0;
    for (int32_t y = origin.v + 1; y < origin.v + header.Height() - 1 && y < port->Height(); ++y) {
        for (int32_t x = origin.h; x < origin.h + header.Width() && x < port->Width(); ++x) {
            const uint32_t pixel = port->PixelAt(x, y);
            const bool dark = ((pixel >> 16) & 0xFF) < 128 && ((pixel >> 8) & 0xFF) < 128 && (pixel & 0xFF) < 128;
            if (dark && !IsPointInRect(Point{int16_t(y), int16_t(x)}, legend))
                ++ink;
        }
    }
    return ink;
}

TEST_F(ComponentFunctionsChartTest, TheRangeFitsTheRowsAndZoomsThroughTheBodyView)
{
    ASSERT_NE(OpenChart(), nullptr);
    ASSERT_GT(window->RowCount(), 0);
    ComponentFunctionsChart& chart = window->Chart();
    const RowChartRange fitted = chart.Zoom().Range();
    EXPECT_LE(fitted.low, 0.0);
    EXPECT_GE(fitted.high, 0.0);
    EXPECT_GT(fitted.high, fitted.low);
    EXPECT_EQ(chart.Zoom().SavedCount(), 0);
    chart.LayOutForView();
    ASSERT_TRUE(chart.Geometry().drawable);
    const Rect plot = chart.Geometry().plot;

    // A click with the zoom-in tool halves the range around the clicked value and saves it.
    ClickBody((plot.left + plot.right) / 2, plot.top + 3);
    EXPECT_NEAR(chart.Zoom().Range().high - chart.Zoom().Range().low, (fitted.high - fitted.low) / 2,
                (fitted.high - fitted.low) / 50);
    EXPECT_EQ(chart.Zoom().SavedCount(), 1);

    // The click animates the zoom: frames grow over the plot, one step a tick of the chart's timer,
    // until the last tick clears them. (The loop has served at most a tick or two.)
    ASSERT_TRUE(chart.Animating());
    const std::vector<Rect> frames = chart.AnimationFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_GT(frames.front().left, plot.left);
    EXPECT_LT(frames.front().right, plot.right);
    int32_t ticks = 0;
    while (chart.AdvanceAnimation())
        ++ticks;
    EXPECT_LE(ticks, 15);
    EXPECT_FALSE(chart.Animating());
    EXPECT_TRUE(chart.AnimationFrames().empty());

    // A run of shift-wheel steps saves one range more and narrows the range.
    const double halved = chart.Zoom().Range().high - chart.Zoom().Range().low;
    for (int32_t step = 0; step < 4; ++step)
        ShiftWheel(plot.left + 40, plot.top + 3, -1);
    EXPECT_EQ(chart.Zoom().SavedCount(), 2);
    EXPECT_LT(chart.Zoom().Range().high - chart.Zoom().Range().low, halved * 0.5);
    EXPECT_FALSE(chart.Animating()) << "the wheel does not animate";

    // A dragged band zooms in to it.
    input.Drag(*window, InWindow(plot.left + 20, plot.top + 3), InWindow(plot.left + 120, plot.top + 3));
    EXPECT_EQ(chart.Zoom().SavedCount(), 3);

    // Clicks with the option key zoom out: each restores a saved range, the last the fitted one; one
    // more beeps and changes nothing.
    for (int32_t back = 0; back < 4; ++back)
        ClickBody(plot.left + 40, plot.top + 3, kModifierOption);
    EXPECT_EQ(chart.Zoom().Range(), fitted);
    EXPECT_EQ(chart.Zoom().SavedCount(), 0);

    // The zoom button fits the range to the visible rows (here the range it has: nothing changes).
    ClickBody(10, window->BodyView()->Bounds().Height() - 5);
    EXPECT_EQ(chart.Zoom().Range(), fitted);
    EXPECT_EQ(chart.Zoom().SavedCount(), 0);
    EXPECT_FALSE(IsErrorPending());
}

TEST_F(ComponentFunctionsChartTest, ScaleStepsSetTheRowHeight)
{
    ASSERT_NE(OpenChart(), nullptr);
    for (int32_t step : {0, 4, 8}) {
        SCOPED_TRACE(step);
        ComponentFunctionsDisplay display = window->Display();
        display.scaleStep = step;
        window->SetChartDisplay(display);
        EXPECT_EQ(window->GetRowHeight(0), RowChartHeight(step));
        EXPECT_EQ(window->ShownTemplate().nOption, step);
    }
}

TEST_F(ComponentFunctionsChartTest, TheLegendShowsTheColumnsAndReordersThem)
{
    ASSERT_NE(OpenChart(), nullptr);
    ComponentFunctionsHeaderStrip* strip = window->HeaderStrip();
    ASSERT_NE(strip, nullptr);
    strip->Layout();
    ASSERT_EQ(strip->Entries().size(), 2u);
    EXPECT_EQ(strip->Entries()[0].title, "Sum");
    EXPECT_EQ(strip->Entries()[1].title, "Lines");
    EXPECT_FALSE(strip->Places().wrapped);

    // The second column dropped before the first (after none) becomes the first.
    ComponentFunctionsTemplate& shown = window->ShownTemplate();
    window->MoveColumnAfter(*shown.Columns()[1], nullptr);
    EXPECT_EQ(shown.Columns()[0]->NameView(), "C");
    EXPECT_EQ(shown.SelectionColumns()[0]->NameView(), "C");
    strip->Layout();
    EXPECT_EQ(strip->Entries()[0].title, "Lines");
    // And back after the other.
    window->MoveColumnAfter(*shown.Columns()[0], shown.Columns()[1].get());
    EXPECT_EQ(shown.Columns()[0]->NameView(), "S");

    // With the drill tool a click on an entry drags nothing: it opens the analysis of its whole column.
    window->SelectTool(kDrillTool);
    strip->Layout();
    const Rect first = strip->Places().entries[0];
    const int32_t before = DocumentWindow::OpenCount();
    input.Click(*strip, Point{int16_t((first.top + first.bottom) / 2), int16_t(first.left + 30)});
    EXPECT_EQ(DocumentWindow::OpenCount(), before + 1);
    EXPECT_EQ(shown.Columns()[0]->NameView(), "S");

    // The table view has no legend, and its header is as high as before.
    const int32_t header = window->HeaderHeight();
    window->SetViewMode(int32_t(ComponentFunctionsView::Table));
    EXPECT_EQ(window->HeaderStrip(), nullptr);
    EXPECT_LE(window->HeaderHeight(), header);
}

// Regression: a control-click on a legend swatch did nothing off the display page; it makes the
// swatch's column the current one, whose page shows.
TEST_F(ComponentFunctionsChartTest, AContextClickOnASwatchMakesItsColumnCurrent)
{
    ASSERT_NE(OpenChart(), nullptr);
    ComponentFunctionsHeaderStrip* strip = window->HeaderStrip();
    ASSERT_NE(strip, nullptr);
    strip->Layout();
    ASSERT_EQ(strip->Entries().size(), 2u);
    window->ShowPanelPage(ComponentFunctionsWindow::kResultPage);
    const Rect swatch = LegendStripSwatch(strip->Places().entries[1]);
    input.Click(*strip, Point{int16_t((swatch.top + swatch.bottom) / 2), int16_t((swatch.left + swatch.right) / 2)},
                kModifierControl);
    EXPECT_EQ(window->PaneColumn(), strip->Entries()[1].column);
}

// A link in a column's label shows as its text in the legend, underlined while the pointer is over it;
// a context click beside a swatch opens the column titles' menu of the entry's column.
TEST_F(ComponentFunctionsChartTest, TheLegendFollowsLinksAndOpensTheColumnMenu)
{
    ASSERT_NE(OpenChart(), nullptr);
    ComponentFunctionsTemplate& shown = window->ShownTemplate();
    window->SetColumnLabel(*shown.Columns()[0], "Sum http://example.com");
    input.RunUntilQuiet();
    ComponentFunctionsHeaderStrip* strip = window->HeaderStrip();
    ASSERT_NE(strip, nullptr);
    strip->Layout();
    ASSERT_EQ(strip->Entries().size(), 2u);
    const ComponentFunctionsHeaderStrip::Entry& linked = strip->Entries()[0];
    EXPECT_EQ(linked.title, "Sum example.com");
    const Rect title = LegendStripTitle(strip->Places().entries[0]);
    const int16_t middle = int16_t((title.top + title.bottom) / 2);
    struct Step {
        const char* where;
        int32_t h;
        int32_t phase;
        int32_t entry;
        LinkHighlight link;
    };
    const Step steps[] = {
        {"on the link", title.left + linked.titleWidth - 4, 0, 0, {0, LinkLook::Hovered}},
        {"on the plain word", title.left + 2, 1, 0, {}},
        {"on the link again", title.left + linked.titleWidth - 4, 1, 0, {0, LinkLook::Hovered}},
        {"on the other entry", strip->Places().entries[1].left + 25, 1, 1, {}},
        {"gone", title.left + 2, 2, -1, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.where);
        InputEvent moved;
        moved.point = Point{middle, int16_t(step.h)};
        strip->FocusChanged(moved, step.phase);
        EXPECT_EQ(strip->HoverEntry(), step.entry);
        EXPECT_EQ(strip->HoverLink(), step.link);
    }

    // Control-click beside the second entry's swatch, then Down and Return: the menu's first command
    // hides the entry's column.
    const Rect second = strip->Places().entries[1];
    const Point beside{int16_t((second.top + second.bottom) / 2), int16_t(second.left + 25)};
    const Point at{int16_t(strip->WindowOffset().v + beside.v), int16_t(strip->WindowOffset().h + beside.h)};
    // The legend with both entries on the screen, as the user saw it before the hide.
    (void)window->RenderPng();
    system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseDown, *window, at, kModifierControl), window);
    system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseUp, *window, at, kModifierControl), window);
    for (const uint32_t key : {31u, 13u}) {
        PlatformEvent press;
        press.kind = PlatformEventKind::KeyDown;
        press.character = key;
        system.Inject(press, window);
    }
    input.RunUntilQuiet();
    EXPECT_TRUE(shown.Columns()[0]->Display().visible);
    EXPECT_FALSE(shown.Columns()[1]->Display().visible);
    // Regression: the hidden column's entry stayed half drawn over the new legend, and the header's
    // own column titles showed around the strip.
    EXPECT_EQ(HeaderPixelsDrawnStale(*window), 0);
    EXPECT_EQ(HeaderInkBesideStrip(*window), 0);
}

// The definitions above the table's titles: the selection part always with its heading, the formula
// part only with formula columns; a label in any column of a part adds its line.
TEST_F(ComponentFunctionsChartTest, TheHeaderDefinitionHeightFollowsTheColumns)
{
    ASSERT_NE(OpenChart(), nullptr);
    window->SetViewMode(int32_t(ComponentFunctionsView::Table));
    ComponentFunctionsTemplate& shown = window->ShownTemplate();
    const FunctionsDefinitionHeights plain = window->CollectDefinitionRowHeights();
    EXPECT_EQ(plain.selectionName, 12);
    EXPECT_EQ(plain.selectionLabel, 12) << "the columns are labelled Sum and Lines";
    EXPECT_GE(plain.selectionItems, 24) << "the dates' lines";
    EXPECT_EQ(plain.FormulaPart(), 0);
    EXPECT_EQ(plain.Total(), plain.selectionName + plain.selectionLabel + plain.selectionItems + 12);

    struct Step {
        const char* what;
        std::function<void()> change;
        int32_t selectionPart;  // added to the plain one
        int32_t formulaPart;
    };
    ComponentFunctionFormulaDefinition* formula = nullptr;
    const Step steps[] = {
        {"a formula column", [&] { formula = &shown.AppendFormulaColumn("F"); formula->SetFormulaText("S*2"); }, 0, 36},
        {"its label", [&] { formula->SetLabel("Twice"); }, 0, 48},
        {"the selection columns' labels removed",
         [&] {
             for (ComponentFunctionSelectionDefinition* column : shown.SelectionColumns())
                 column->SetLabel("");
         },
         -12, 48},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const FunctionsDefinitionHeights heights = window->CollectDefinitionRowHeights();
        EXPECT_EQ(heights.SelectionPart(), plain.SelectionPart() + step.selectionPart);
        EXPECT_EQ(heights.FormulaPart(), step.formulaPart);
        ColumnMeasureRequest request{ColumnMeasure::DefinitionLines, Rect{}, 0, 0};
        window->MeasureColumn(request);
        EXPECT_EQ(request.result, heights.Total());
    }
    // The titles keep the header's foot; a taller header shows the definitions above them.
    ColumnMeasureRequest titles{ColumnMeasure::TitlesHeight, Rect{}, 0, 0};
    window->SetHeaderHeight(120);
    window->MeasureColumn(titles);
    EXPECT_EQ(titles.result, 21);
    EXPECT_FALSE(window->RenderPng().empty());
}

TEST_F(ComponentFunctionsChartTest, TheChartPrintsCopiesAndShowsOnTheWeb)
{
    ASSERT_NE(OpenChart(), nullptr);
    // The window's own picture draws the chart in its body view.
    EXPECT_FALSE(window->RenderPng().empty());
    EXPECT_GT(window->DrawCount(), 0);
    const std::string pdf = folder.Path("chart.pdf");
    EXPECT_GE(window->PrintToPdf(FilePath(pdf)), 1);
    EXPECT_GE(test::CountPdfPages(pdf), 1);
    EXPECT_TRUE(window->CopyAsPicture());
    const std::optional<std::string> picture = GetClipboardPicture();
    ASSERT_TRUE(picture.has_value());
    EXPECT_NE(DrawingPort::DecodePng(*picture), nullptr);

    TextWriter writer;
    writer.SetLineEnd("\n");
    window->WriteWebPage(writer, 1, "vek-cgi?cfunc=A");
    const std::string page(writer.BufferedBytes());
    const size_t at = page.find("src=\"data:image/png;base64,");
    ASSERT_NE(at, std::string::npos);
    EXPECT_LT(at, page.find("<table"));
    EXPECT_FALSE(IsErrorPending());
}

// Printed, the column definitions stand in their bands below the titles of the first page, in the
// table view and in the chart view alike (before, the chart printed the text export's lines).
TEST_F(ComponentFunctionsChartTest, TheColumnDefinitionsPrintInBands)
{
    ASSERT_NE(OpenChart(), nullptr);
    const int32_t total = window->CollectDefinitionRowHeights().Total();
    ASSERT_GT(total, 0);
    for (const ComponentFunctionsView view : {ComponentFunctionsView::Chart, ComponentFunctionsView::Table}) {
        SCOPED_TRACE(int32_t(view));
        window->SetViewMode(int32_t(view));
        PrintJob job;
        job.pageRect = Rect{0, 0, 700, 500};
        job.phase = PrintPhase::LaidOut;
        window->PrintPhase(job);
        const TablePrintLayout* layout = window->CurrentPrintLayout();
        ASSERT_NE(layout, nullptr);
        EXPECT_TRUE(layout->definitionLines.empty());
        EXPECT_EQ(layout->definitionBands, 1) << "two columns beside the labels fit 500 pixels";
        EXPECT_EQ(layout->definitionHeight, total + 2);
        job.phase = PrintPhase::Finished;
        window->PrintPhase(job);
        // Narrower than the labels and a column, each column takes a band; one column page stacks them.
        ColumnMeasureRequest narrow{ColumnMeasure::DefinitionLines, Rect{0, 0, 0, 150}, 0, 0};
        window->MeasureColumn(narrow);
        EXPECT_EQ(narrow.bands, 3);
        const std::string pdf = folder.Path("definitions-" + std::to_string(int32_t(view)) + ".pdf");
        EXPECT_GE(window->PrintToPdf(FilePath(pdf)), 1);
    }
    EXPECT_FALSE(IsErrorPending());
}

// Each bar style over the same rows (looked at by eye when made): slots, staggered, nested, overlaid
// and stacked bars beside the titles, over the value axis.
TEST_F(ComponentFunctionsChartTest, EachBarStyleDrawsItsBars)
{
    ASSERT_NE(OpenChart(), nullptr);
    // Beside the sums, half the sums in red and the negated sums in green; the line counts hidden.
    ComponentFunctionsTemplate& shown = window->ShownTemplate();
    shown.Columns()[1]->Display().visible = false;
    const struct {
        const char* name;
        const char* formula;
        int32_t colour;
    } added[] = {{"H", "S/2", kRedColour}, {"M", "-S", kGreenColour}};
    for (const auto& column : added) {
        ComponentFunctionFormulaDefinition& formula = shown.AppendFormulaColumn(column.name);
        formula.SetFormulaText(column.formula);
        formula.Display().colour = column.colour;
    }
    window->Recalculate(true);
    for (int32_t style = 0; style <= 4; ++style) {
        SCOPED_TRACE(style);
        ComponentFunctionsDisplay display = window->Display();
        display.barStyle = style;
        display.scaleStep = 3;
        window->SetChartDisplay(display);
        const std::string png = window->ChartPicture(false, 420, 200);
        test::ExpectMatchesGoldenPicture(png,
                                         std::string(VEK_SOURCE_DIR) + "/tests/fixtures/componentfunctionschart/style-" +
                                             std::to_string(style) + ".png",
                                         "functions-chart-style-" + std::to_string(style));
    }
}

}  // namespace
}  // namespace vek
