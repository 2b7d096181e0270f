// LinesChartTest: the charts of the lines window over the fixture base: their range, their pictures
// against golden ones (looked at: the balance steps from 0 down to -100, up to 0 and 500 and back to
// 0 over two days; the value chart's bars up and down from the zero line), zooming with its history,
// the print rectangle, and the histogram's zoom.
#include "analysiswindows/lines/LinesAnalysisWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/lines/LinesTemplate.h"
#include "analysiswindows/lines/LinesHistogramChart.h"
#include "docwindows/DocumentWindow.h"
#include "drawing/DrawingPort.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "model/dates/DateExpression.h"
#include "model/dates/TimeScale.h"
#include "platform/FilePath.h"
#include "support/GoldenPicture.h"
#include "support/PdfPages.h"
#include "support/PinnedFonts.h"

namespace vek {
namespace {

using test::ScratchFolder;

std::string LinesFixture(const std::string& name)
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/lineswindow/" + name;
}

class LinesChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PinTestFonts();
        ClearError();
        std::string copy = folder.Write("base.vkx", ScratchFolder::ReadFileBytes(LinesFixture("base.vkx")));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        ASSERT_NE(base, nullptr);
        shown = dynamic_cast<LinesTemplate*>(base->FindTemplate("Lines template"));
        ASSERT_NE(shown, nullptr);
        window = new LinesAnalysisWindow(*shown, WindowOpen::Hidden);
        window->Recalculate(true);
    }
    void TearDown() override
    {
        while (DocumentWindow* open = DocumentWindow::First())
            delete open;
        for (Base* open : test::OpenBases())
            delete open;
        ClearError();
    }

    ScratchFolder folder;
    Base* base = nullptr;
    LinesTemplate* shown = nullptr;
    LinesAnalysisWindow* window = nullptr;
};

// The balance chart spans the balances from the one before the period (0) to the lowest and highest
// reached; the value chart the values from zero. Pictures against golden ones, compared loosely.
TEST_F(LinesChartTest, BothChartsSpanTheirValuesAndDrawTheGoldenPictures)
{
    struct Case {
        int32_t view;
        double low;
        double high;
        const char* golden;
    };
    const Case cases[] = {{kLinesBalanceChart, -100.0, 500.0, "balance-chart.png"},
                          {kLinesValueChart, -500.0, 500.0, "value-chart.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        window->SetViewMode(c.view);
        EXPECT_EQ(window->ChartRange().low, c.low);
        EXPECT_EQ(window->ChartRange().high, c.high);
        EXPECT_EQ(window->ChartRange().firstDate, MakePackedDate(2024, 1, 5));
        EXPECT_EQ(window->ChartRange().lastDate, MakePackedDate(2024, 1, 6));
        const std::string png = RenderChartPng(window->Chart(), 420, 240);
        test::ExpectMatchesGoldenPicture(png, LinesFixture(c.golden), std::string("lines-") + c.golden);
        EXPECT_FALSE(window->ChartPoints().empty());
    }
}

// Fault guarded against: gathering a column's lines must not move it. The columns laid out equal those
// of placing every line alone (its own x, its own y, a balance step per line), whether a date's bar
// is wider than a pixel, narrower so that several dates share an x, or the values lie beyond the clip
// lines.
TEST_F(LinesChartTest, GatheredColumnsEqualEveryLinePlacedAlone)
{
    struct Case {
        int32_t view;
        PackedDate firstDate;
        PackedDate lastDate;
        double low;
        double high;
    };
    const Case cases[] = {
        {kLinesBalanceChart, MakePackedDate(2024, 1, 5), MakePackedDate(2024, 1, 6), -100.0, 500.0},
        {kLinesBalanceChart, MakePackedDate(2000, 1, 1), MakePackedDate(2030, 12, 31), -100.0, 500.0},
        {kLinesValueChart, MakePackedDate(2024, 1, 5), MakePackedDate(2024, 1, 6), -500.0, 500.0},
        {kLinesValueChart, MakePackedDate(2000, 1, 1), MakePackedDate(2030, 12, 31), -500.0, 500.0},
        {kLinesValueChart, MakePackedDate(2000, 1, 1), MakePackedDate(2030, 12, 31), 0.0, 1.0},
        {kLinesBalanceChart, MakePackedDate(2024, 1, 1), MakePackedDate(2024, 1, 31), 0.0, 1.0},
    };
    const LinesComputation& engine = window->Engine();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << " " << c.firstDate << " " << c.high);
        window->SetViewMode(c.view);
        GraphRange range = window->ChartRange();
        range.firstDate = c.firstDate;
        range.lastDate = c.lastDate;
        range.low = c.low;
        range.high = c.high;
        window->SetChartRange(range);
        ASSERT_FALSE(RenderChartPng(window->Chart(), 420, 240).empty());
        ASSERT_TRUE(window->Frame().drawable);
        const TimePlot& plot = *window->Frame().plot;
        const bool balance = c.view == kLinesBalanceChart;
        std::vector<LinesAnalysisWindow::ChartPoint> alone;
        int32_t lastY = plot.ValueY(engine.Statistics()[size_t(window->Settings().mainValueField)].before);
        for (int32_t i = engine.StatisticsRowCount(); i < engine.RowCount(); ++i) {
            const LinesResultRow row = engine.RowAt(i);
            const PackedDate date = base->CardDate(base->CardAt(row.card));
            const int32_t x = plot.DateXInBar(date, row.plotPosition);
            if (date < c.firstDate || date > c.lastDate || x > plot.Plot().right)
                continue;
            if (alone.empty() || alone.back().x != x)
                alone.push_back({i, x, balance ? lastY : plot.ValueY(0.0), balance ? lastY : plot.ValueY(0.0)});
            LinesAnalysisWindow::ChartPoint& column = alone.back();
            if (balance) {
                lastY = column.toY = plot.ValueY(row.balance);
            } else {
                const int32_t y = plot.ValueY(base->GetLineValue(base->LineAt(row.line), window->Settings().mainValueField));
                column.fromY = std::max(column.fromY, y);
                column.toY = std::min(column.toY, y);
            }
        }
        ASSERT_EQ(window->ChartPoints().size(), alone.size());
        for (size_t i = 0; i < alone.size(); ++i) {
            SCOPED_TRACE(i);
            const LinesAnalysisWindow::ChartPoint& gathered = window->ChartPoints()[i];
            EXPECT_EQ(gathered.row, alone[i].row);
            EXPECT_EQ(gathered.x, alone[i].x);
            EXPECT_EQ(gathered.fromY, alone[i].fromY);
            EXPECT_EQ(gathered.toY, alone[i].toY);
        }
    }
}

// A base of one account with a card a day from January 1, one line each, of the amounts given, and a
// lines template over all of them.
std::string BaseOfAmounts(const std::vector<int32_t>& amounts)
{
    std::string text = "\xEF\xBB\xBF##VEK-Text\t121122\r##BaseOptions\rCN\t3\rLV\tAmount\tQuantity\rLN\t2\r"
                       "##Dimension\t1\r-N\tCompany\tCompanies\r-EC\t10\rNB\tNordic\r"
                       "##Dimension\t2\r-N\tAccount\tAccounts\r-EC\t10\r1930\tBank\r##Cards\r-LN\t2\r";
    for (size_t i = 0; i < amounts.size(); ++i) {
        char card[80];
        std::snprintf(card, sizeof card, "C2401%02d-001\tCard\rGNB\rL%d\t0\tLine\t1930\r", int(i + 1), int(amounts[i]));
        text += card;
    }
    return text + "##Templates\r#L\tLines template\rP\tI,P,T,D1,D2,L,VA,VB,S\rH\tBPF#CAMm\r##End\r";
}

// Fault guarded against: the lowest point of a chart was drawn on the time axis's row, or below it
// where the range started at 0 (the example's bank account showed -12 500 under the plot), as the
// origin was truncated and the range spanned one row more than the plot has. For series of every
// shape, in both charts and at heights that round either way, every point lies between the rows of
// the range's highest and lowest values inside the plot, and a lowest value other than 0 stands clear
// of the axis by the chart's bottom margin.
TEST_F(LinesChartTest, ThePlotHoldsEveryPointOfEverySeries)
{
    struct Case {
        const char* what;
        std::vector<int32_t> amounts;
    } cases[] = {
        {"down to -12 500 first, as the example's bank account", {-12500, 16000, -3000, 30000, -20000, 45000}},
        {"all negative", {-100, -50, -25}},
        {"a single point", {250}},
        {"a single negative point", {-7}},
        {"equal values", {-40, -40, -40}},
        {"a balance that stays at zero", {0, 0}},
    };
    int32_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.Write("amounts" + std::to_string(++count) + ".vkx", BaseOfAmounts(c.amounts));
        Base* own = OpenBaseFile(FilePath(path), nullptr, 0);
        ASSERT_NE(own, nullptr);
        auto* lines = dynamic_cast<LinesTemplate*>(own->FindTemplate("Lines template"));
        ASSERT_NE(lines, nullptr);
        auto* chart = new LinesAnalysisWindow(*lines, WindowOpen::Hidden);
        chart->Recalculate(true);
        for (int32_t view : {kLinesBalanceChart, kLinesValueChart}) {
            chart->SetViewMode(view);
            for (int32_t height = 150; height < 160; ++height) {
                SCOPED_TRACE(testing::Message() << "view " << view << ", height " << height);
                ASSERT_FALSE(RenderChartPng(chart->Chart(), 420, height).empty());
                ASSERT_TRUE(chart->Frame().drawable);
                const TimePlot& plot = *chart->Frame().plot;
                const GraphRange& range = chart->Frame().range;
                const int32_t axis = plot.Plot().bottom - 1;
                const int32_t highY = plot.ValueY(range.high);
                const int32_t lowY = plot.ValueY(range.low);
                EXPECT_GE(highY, plot.Plot().top);
                EXPECT_LE(lowY, range.low == 0.0 ? axis : axis - 2);
                ASSERT_FALSE(chart->ChartPoints().empty());
                for (const LinesAnalysisWindow::ChartPoint& point : chart->ChartPoints()) {
                    EXPECT_GE(std::min(point.fromY, point.toY), highY) << "row " << point.row;
                    EXPECT_LE(std::max(point.fromY, point.toY), lowY) << "row " << point.row;
                }
            }
        }
    }
}

// The time axis names the periods of the chosen time scale that the range reaches, clipped to it; a
// deleted scale gives the calendar back. The reference date is marked only with its option on.
TEST_F(LinesChartTest, TheAxisTakesATimeScaleAndTheReferenceDateIsMarked)
{
    TimeScale* scale = base->TimeScales().Create("Days");
    ASSERT_NE(scale, nullptr);
    ASSERT_TRUE(scale->AddPeriod(CardKey{MakePackedDate(2024, 1, 1), 0}, "Early"));
    ASSERT_TRUE(scale->AddPeriod(CardKey{MakePackedDate(2024, 1, 6), 0}, "Sixth"));
    ASSERT_TRUE(scale->AddPeriod(CardKey{MakePackedDate(2024, 2, 1), 0}, "Later"));
    window->SetViewMode(kLinesBalanceChart);
    const auto labels = [this] {
        window->LayOutChartInBody();
        std::vector<std::string> texts;
        for (const TimeAxisLabel& label : window->Frame().timeAxis.labels)
            texts.push_back(label.text);
        return texts;
    };
    const std::vector<std::string> calendar = labels();
    window->SetAxisTimeScale(scale);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Early", "Sixth"}));
    const TimePlot& plot = *window->Frame().plot;
    const std::vector<NamedSpan> spans = window->AxisPeriods(plot);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].left, plot.Plot().left) << "the first period clipped to the range";
    EXPECT_EQ(spans[0].right, spans[1].left);
    EXPECT_EQ(spans[1].right, plot.DateX(MakePackedDate(2024, 1, 6), TimePlot::DayEdge::End));
    base->TimeScales().Delete(scale);
    EXPECT_EQ(window->AxisTimeScale(), nullptr);
    EXPECT_EQ(labels(), calendar);

    DateExpression reference(base, 0);
    reference.SetValue(CardKey{MakePackedDate(2024, 1, 6), 0});
    base->SetReferenceDate(reference);
    GraphOptions options = window->ChartOptions();
    options.markReference = false;
    window->SetChartOptions(options);
    window->LayOutChartInBody();
    EXPECT_EQ(window->Frame().referenceDate, 0u);
    options.markReference = true;
    window->SetChartOptions(options);
    window->LayOutChartInBody();
    EXPECT_EQ(window->Frame().referenceDate, MakePackedDate(2024, 1, 6));
}

// Fault guarded against: a plot of a few pixels divided its value range by a height of zero. Such a
// chart draws nothing, and nothing can be zoomed in it.
TEST_F(LinesChartTest, AChartOfAFewPixelsDrawsNothing)
{
    window->SetViewMode(kLinesBalanceChart);
    const std::string png = RenderChartPng(window->Chart(), 24, 20);
    ASSERT_FALSE(png.empty());
    EXPECT_FALSE(window->Frame().drawable);
    EXPECT_TRUE(window->ChartPoints().empty());
    auto picture = DrawingPort::DecodePng(png);
    ASSERT_NE(picture, nullptr);
    for (int32_t y = 0; y < picture->Height(); ++y) {
        for (int32_t x = 0; x < picture->Width(); ++x)
            ASSERT_EQ(picture->PixelAt(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
    }
}

// Zooming saves the range it leaves; going back restores it. Fault guarded against: a zoom at the end
// of the 32-entry history must neither grow it nor stop zooming, and going back through it ends.
TEST_F(LinesChartTest, ZoomingKeepsAHistoryOfThirtyTwoRanges)
{
    window->SetViewMode(kLinesBalanceChart);
    window->LayOutChartInBody();
    ASSERT_TRUE(window->Frame().drawable);
    const GraphRange first = window->ChartRange();
    const Rect plot = window->Frame().plot->Plot();
    const Rect half = MakeRect(plot.left, plot.top, plot.right, (plot.top + plot.bottom) / 2);
    ASSERT_TRUE(window->ZoomToRect(half, true));
    EXPECT_EQ(window->ZoomHistorySize(), 1);
    EXPECT_GT(window->ChartRange().low, first.low);
    ASSERT_TRUE(window->ZoomBack());
    EXPECT_EQ(window->ChartRange(), first);
    EXPECT_FALSE(window->ZoomBack()) << "nothing more to go back to";
    // In and out alternately, far past the history's depth.
    for (int32_t i = 0; i < 3 * kZoomHistoryDepth; ++i) {
        window->LayOutChartInBody();
        const Rect& now = window->Frame().plot->Plot();
        const Rect inner = MakeRect(now.left + 10, now.top + 10, now.right - 10, now.bottom - 10);
        EXPECT_TRUE(window->ZoomToRect(inner, i % 2 == 0)) << i;
    }
    EXPECT_EQ(window->ZoomHistorySize(), kZoomHistoryDepth);
    int32_t steps = 0;
    while (window->ZoomBack() && steps <= kZoomHistoryDepth)
        ++steps;
    EXPECT_EQ(steps, kZoomHistoryDepth);
    EXPECT_EQ(window->ChartRange(), first) << "the oldest range saved is the first one";
}

// A zoom rectangle without height or width changes nothing; the wheel saves the range before its
// first step only.
TEST_F(LinesChartTest, EmptyZoomsAreRefusedAndTheWheelSavesOnce)
{
    window->SetViewMode(kLinesBalanceChart);
    window->LayOutChartInBody();
    const GraphRange first = window->ChartRange();
    const Rect plot = window->Frame().plot->Plot();
    EXPECT_FALSE(window->ZoomToRect(MakeRect(plot.left, plot.top, plot.left, plot.bottom), true));
    EXPECT_FALSE(window->ZoomToRect(MakeRect(plot.left, plot.top, plot.right, plot.top), false));
    EXPECT_EQ(window->ChartRange(), first);
    const Point middle{int16_t((plot.top + plot.bottom) / 2), int16_t((plot.left + plot.right) / 2)};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(window->WheelZoom(middle, true));
    EXPECT_EQ(window->ZoomHistorySize(), 1);
    EXPECT_TRUE(window->ZoomBack());
    EXPECT_EQ(window->ChartRange(), first);
}

// The printed chart keeps the shown chart's aspect ratio inside the page.
TEST_F(LinesChartTest, ThePrintedChartKeepsTheAspectOfTheShownOne)
{
    const Rect page = MakeRect(0, 0, 600, 800);
    const Rect fitted = window->AdjustPrintRect(page);
    EXPECT_EQ(fitted.left, page.left);
    EXPECT_EQ(fitted.top, page.top);
    EXPECT_LE(fitted.Width(), page.Width());
    EXPECT_LE(fitted.Height(), page.Height());
    EXPECT_TRUE(fitted.Width() == page.Width() || fitted.Height() == page.Height());
}

// A template saved in a chart view opens in it, and its range comes with the first computation.
TEST_F(LinesChartTest, ATemplateOpensInItsView)
{
    shown->Settings().view = kLinesValueChart;
    LinesAnalysisWindow opened(*shown, WindowOpen::Hidden);
    EXPECT_EQ(opened.ViewMode(), kLinesValueChart);
    opened.Recalculate(true);
    EXPECT_EQ(opened.ChartRange().low, -500.0);
    EXPECT_EQ(opened.ChartRange().high, 500.0);
}

// A chart view prints its chart on one page; the table view prints its rows.
TEST_F(LinesChartTest, AChartViewPrintsOnePage)
{
    window->SetViewMode(kLinesValueChart);
    const std::string chart = folder.Path("chart.pdf");
    EXPECT_EQ(window->PrintToPdf(FilePath(chart)), 1);
    EXPECT_EQ(test::CountPdfPages(chart), 1);
    window->SetViewMode(kLinesTableView);
    EXPECT_GE(window->PrintToPdf(FilePath(folder.Path("table.pdf"))), 1);
}

// The histogram zooms into a value range and back; a range too narrow to tell bins apart is refused,
// and at most 16 earlier ranges are remembered.
TEST_F(LinesChartTest, TheHistogramZoomsWithinItsLimits)
{
    LinesHistogramChart chart(window->Engine());
    EXPECT_EQ(chart.Low(), -500.0);
    EXPECT_EQ(chart.High(), 500.0);
    EXPECT_GT(chart.Histogram().binCount, 0);
    const std::string png = RenderChartPng(chart, 300, 167);
    EXPECT_FALSE(png.empty());
    EXPECT_FALSE(chart.Bars().empty());
    struct Case {
        double low;
        double high;
        bool accepted;
    };
    const Case cases[] = {
        {-200.0, 200.0, true},
        {0.0, 0.0005, false},       // range × 1000 not above 1
        {1000.0, 1000.5, false},     // not above |low| + |high|
        {0.0, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        EXPECT_EQ(chart.ZoomTo(c.low, c.high), c.accepted);
    }
    EXPECT_EQ(chart.HistorySize(), 2);
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_TRUE(chart.ZoomTo(0.0, 10.0 + i));
    EXPECT_EQ(chart.HistorySize(), 16);
    int32_t back = 0;
    while (chart.ZoomBack())
        ++back;
    EXPECT_EQ(back, 16);
    EXPECT_EQ(chart.Low(), -500.0);
}

}  // namespace
}  // namespace vek
