// The chart view of the components window over the components fixture ("One level: Accounts" over
// 240110-240119): the chart view draws, prints and copies, and clicks on the discs and the row list toggle rows, move the chart's focus and drill into
// the lines behind a wedge, as clicks on the rows do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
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
#include "drawing/ClipboardText.h"
#include "drawing/DrawingPort.h"
#include "drawing/DrawingState.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextWriter.h"
#include "gui/PrintJob.h"
#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"
#include "platform/FilePath.h"
#include "platform/events/InputEvent.h"
#include "support/GoldenPicture.h"
#include "support/PdfPages.h"
#include "support/PinnedFonts.h"

namespace vek {
namespace {

using test::ScratchFolder;

// The bytes of a base64 text (the picture inside a page); stops at the first character not of it.
std::string DecodeBase64(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    uint32_t bits = 0;
    int32_t count = 0;
    for (char c : text) {
        const size_t value = alphabet.find(c);
        if (value == std::string::npos)
            break;
        bits = bits << 6 | uint32_t(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += char((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

constexpr const char* kAccounts = "One level: Accounts";

class ComponentsChartWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PinTestFonts();
        ClearError();
    }
    void TearDown() override
    {
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        for (Base* base : test::OpenBases())
            delete base;
        ClearError();
    }

    // The fixture's accounts template in its window, computed, with `wOption` as the template's W option.
    ComponentsAnalysisWindow* OpenAccounts(int32_t wOption)
    {
        std::string copy = folder.Write(
            "base.vkx", ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/components/components.vkx"));
        Base* base = OpenBaseFile(FilePath(copy), nullptr, 0);
        if (base == nullptr)
            return nullptr;
        auto* shown = dynamic_cast<ComponentsTemplate*>(base->FindTemplate(kAccounts));
        if (shown == nullptr)
            return nullptr;
        EXPECT_TRUE(shown->Selection().SetOption("cardfrom", "240110"));
        EXPECT_TRUE(shown->Selection().SetOption("cardto", "240119"));
        shown->wOption = wOption;
        auto* window = dynamic_cast<ComponentsAnalysisWindow*>(OpenAnalysisWindow(*shown, WindowOpenBits(WindowOpen::Hidden)));
        if (window != nullptr) {
            window->Recalculate(true);
            if (OpensInChartView(*shown))
                window->SetViewMode(int32_t(ComponentsView::Chart));
        }
        return window;
    }

    // The chart as the window lays it out: the same result, rows, focus and body view.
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

    static InputEvent ClickAt(Point point)
    {
        InputEvent event;
        event.point = point;
        event.leftButton = 1;
        event.anyButton = 1;
        return event;
    }

    // A point in the middle of a row's own wedge.
    static Point InWedge(const ComponentsChart& chart, int32_t row)
    {
        const int32_t k = chart.SectorOfRow(row);
        const bool positive = chart.Rings().positive[size_t(k)].drawn;
        const RingSector& sector = positive ? chart.Rings().positive[size_t(k)] : chart.Rings().negative[size_t(k)];
        const RingPlacement& ring = positive ? chart.Placement().positive : chart.Placement().negative;
        const double middle = (sector.start + sector.ownEnd) / 2;
        return Point{int16_t(ring.centre.v - std::lround(std::cos(middle) * ring.radius / 2)),
                     int16_t(ring.centre.h + std::lround(std::sin(middle) * ring.radius / 2))};
    }

    ScratchFolder folder;
};

TEST_F(ComponentsChartWindowTest, TheChartViewDrawsPrintsAndCopies)
{
    ComponentsAnalysisWindow* table = OpenAccounts(0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->ViewMode(), int32_t(ComponentsView::Table));
    ComponentsAnalysisWindow* chart = OpenAccounts(3);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->ViewMode(), int32_t(ComponentsView::Chart));
    ASSERT_NE(chart->ChartView(), nullptr);
    // Both views draw.
    chart->Update();
    table->Update();
    EXPECT_FALSE(IsErrorPending());

    // The chart view prints its page and copies as the picture it shows.
    const std::string pdf = folder.Path("chart.pdf");
    EXPECT_GE(chart->PrintToPdf(FilePath(pdf)), 1);
    EXPECT_GE(test::CountPdfPages(pdf), 1);
    EXPECT_TRUE(chart->CopyAsPicture());
    const std::optional<std::string> picture = GetClipboardPicture();
    ASSERT_TRUE(picture.has_value());
    std::unique_ptr<DrawingPort> copied = DrawingPort::DecodePng(*picture);
    ASSERT_NE(copied, nullptr);
    // The view switch takes the window back to its table.
    chart->SetViewMode(int32_t(ComponentsView::Table));
    EXPECT_TRUE(chart->CopyAsPicture());
}

TEST_F(ComponentsChartWindowTest, ClicksToggleFocusAndDrillAsTheRowsDo)
{
    ComponentsAnalysisWindow* window = OpenAccounts(3);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->RowCount(), 10);
    std::unique_ptr<ComponentsChart> chart = ChartOf(*window);
    ASSERT_GT(chart->Placement().positive.radius, 10);

    // A click on Revenue's row in the list closes it: its two rows below go.
    const Rect& title = chart->Placement().titleColumn;
    InputEvent revenue = ClickAt(Point{int16_t(5 * 12 + 5), int16_t(title.left + 60)});
    EXPECT_EQ(window->GridClick(revenue), 1);
    EXPECT_EQ(window->RowCount(), 7);
    EXPECT_EQ(window->Tree().Row(window->NodeOfRow(5)).expanded, 0);

    // A shift-click on Assets' row makes it the chart's focus; again gives the focus back to the top.
    InputEvent assets = ClickAt(Point{int16_t(1 * 12 + 5), int16_t(title.left + 60)});
    assets.shift = 1;
    EXPECT_EQ(window->GridClick(assets), 1);
    EXPECT_EQ(window->ChartFocus(), window->NodeOfRow(1));
    EXPECT_EQ(window->GridClick(assets), 1);
    EXPECT_EQ(window->ChartFocus(), 0);

    // With the drill key held, a click on Bank's wedge drills (into the lines behind its period
    // value) and toggles nothing.
    chart = ChartOf(*window);
    InputEvent bank = ClickAt(InWedge(*chart, 4));
    ASSERT_EQ(chart->HitTest(bank.point).item, 4);
    bank.option = 1;
    EXPECT_EQ(window->GridClick(bank), 1);
    EXPECT_EQ(window->RowCount(), 7) << "a drill toggles nothing";

    // Outside the list and the discs a click is taken and does nothing.
    InputEvent nowhere = ClickAt(Point{int16_t(2), int16_t(chart->Placement().positive.disc.right + 5)});
    EXPECT_EQ(window->GridClick(nowhere), 1);
    EXPECT_EQ(window->RowCount(), 7);
    EXPECT_FALSE(IsErrorPending());
}

// The chart view prints down the rows only: one column page however many value columns the table
// has, each page the discs beside its own rows under the chart's titles.
TEST_F(ComponentsChartWindowTest, TheChartPrintsItsRowsDownThePages)
{
    ComponentsAnalysisWindow* window = OpenAccounts(3);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->RowCount(), 10);
    PrintOptions& options = window->GetPrintOptions();
    options.dateAndTime = false;
    options.definition = false;
    // Room for the page header (13) and the titles (14), then the rows' 12 pixels each.
    // The table's value columns need several column pages on so narrow a page; the chart needs one.
    struct Case {
        ComponentsView view;
        int32_t rowsOnAPage;
        int32_t rowPages;
    } cases[] = {
        {ComponentsView::Chart, 5, 2},
        {ComponentsView::Chart, 3, 4},
        {ComponentsView::Chart, 10, 1},
        {ComponentsView::Table, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowsOnAPage);
        window->SetViewMode(int32_t(c.view));
        const TablePrintLayout layout = TablePrintLayout::Make(*window, options, 250, 27 + c.rowsOnAPage * 12, 0);
        const int32_t columnPages = int32_t(layout.columnPages.size());
        if (c.view == ComponentsView::Chart)
            EXPECT_EQ(columnPages, 1);
        else
            EXPECT_GT(columnPages, 1);
        EXPECT_EQ(int32_t(layout.pages.size()), c.rowPages * columnPages);
    }

    // Page 2 of two: the rows from Revenue on beside the discs (looked at by eye when it was made).
    // Without labels and totals bars the discs have room on so low a page.
    window->ShownTemplate().zcFlag = false;
    window->ShownTemplate().percentageOption = 0;
    window->Recalculate(true);
    window->SetViewMode(int32_t(ComponentsView::Chart));
    std::unique_ptr<DrawingPort> port = DrawingPort::CreateImage(500, 27 + 5 * 12);
    ASSERT_NE(port, nullptr);
    SavedPortState focus;
    FocusWindowObject(focus, WindowTarget{nullptr, port.get(), port->Depth()});
    PrintJob job;
    job.pageRect = port->PortBounds();
    job.phase = PrintPhase::LaidOut;
    window->PrintPhase(job);
    EXPECT_EQ(job.pageCount, 2);
    job.phase = PrintPhase::DrawingPage;
    job.currentPage = 2;
    window->PrintPhase(job);
    job.phase = PrintPhase::Finished;
    window->PrintPhase(job);
    RestorePortState(focus);
    test::ExpectMatchesGoldenPicture(port->EncodePng(),
                                     std::string(VEK_SOURCE_DIR) + "/tests/fixtures/components/printed-page.png",
                                     "components-printed-page");
    EXPECT_FALSE(IsErrorPending());
}

// The web page of a chart view carries the chart's picture, of the size its tag says, above the rows;
// the table view's page has none.
TEST_F(ComponentsChartWindowTest, AChartViewsWebPageCarriesItsPicture)
{
    const auto pageOf = [](ComponentsAnalysisWindow& window) {
        TextWriter writer;
        writer.SetLineEnd("\n");
        window.WriteWebPage(writer, 1, "vek-cgi?comps=A");
        return std::string(writer.BufferedBytes());
    };
    ComponentsAnalysisWindow* table = OpenAccounts(0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(pageOf(*table).find("<img alt"), std::string::npos);

    ComponentsAnalysisWindow* chart = OpenAccounts(3);
    ASSERT_NE(chart, nullptr);
    const std::string page = pageOf(*chart);
    const std::string start = "src=\"data:image/png;base64,";
    const size_t at = page.find(start);
    ASSERT_NE(at, std::string::npos) << page.substr(0, 400);
    EXPECT_LT(at, page.find("<table")) << "the picture comes before the rows";
    const size_t end = page.find('"', at + start.size());
    const std::string png = DecodeBase64(page.substr(at + start.size(), end - at - start.size()));
    std::unique_ptr<DrawingPort> picture = DrawingPort::DecodePng(png);
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(page.find("width=\"" + std::to_string(picture->Width()) + "\""), std::string::npos);
    EXPECT_NE(page.find("height=\"" + std::to_string(picture->Height()) + "\""), std::string::npos);
    EXPECT_GE(picture->Height(), chart->RowCount() * 12) << "every row of the list";
    // The rows follow as before.
    EXPECT_NE(page.find("Revenue"), std::string::npos);
}

}  // namespace
}  // namespace vek
