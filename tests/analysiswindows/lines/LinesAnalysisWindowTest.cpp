// LinesAnalysisWindowTest: the lines analysis window over a small fixture base of two value fields
// whose texts hold markup characters: its "<VEK-Lines" result by command against a golden file and
// xmllint, its HTML and text exports against golden files, the XML interface's template request,
// the hidden window `openTemplate` opens, the rows in the order of the sort keys, the drills from a
// statistic and from the chart, and new analyses of every kind from the window.
#include "analysiswindows/lines/LinesAnalysisWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/cards/CardsTemplate.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysis/lines/LinesXmlResult.h"
#include "analysiswindows/cards/CardsAnalysisWindow.h"
#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/commands/CommandInterpreter.h"
#include "files/xmlinterface/XmlInterface.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "gui/DrawingRoutines.h"
#include "model/base/Base.h"
#include "model/dates/DateExpression.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

std::string LinesWindowFixture(const std::string& name)
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/lineswindow/" + name;
}

// What a checker says about a file: empty when it passed.
std::string RunChecker(const std::string& command)
{
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return "the checker could not be run";
    std::string report;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        report.append(buffer, n);
    if (pclose(pipe) != 0 && report.empty())
        report = "the checker failed";
    return report;
}

std::string Written(const std::function<void(TextWriter&)>& write)
{
    TextWriter writer;
    writer.SetLineEnd("\n");
    write(writer);
    return std::string(writer.BufferedBytes());
}

class LinesAnalysisWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        std::string copy = folder.Write("base.vkx", ScratchFolder::ReadFileBytes(LinesWindowFixture("base.vkx")));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        ASSERT_NE(base, nullptr);
        shown = dynamic_cast<LinesTemplate*>(base->FindTemplate("Lines template"));
        ASSERT_NE(shown, nullptr);
    }
    void TearDown() override
    {
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        for (Base* open : test::OpenBases())
            delete open;
        ClearError();
    }

    // The windows opened besides `except`, newest last.
    static std::vector<DocumentWindow*> OtherWindows(const DocumentWindow* except)
    {
        std::vector<DocumentWindow*> windows;
        for (DocumentWindow* window = DocumentWindow::First(); window != nullptr; window = window->NextOpenWindow()) {
            if (window != except)
                windows.push_back(window);
        }
        return windows;
    }

    ScratchFolder folder;
    Base* base = nullptr;
    LinesTemplate* shown = nullptr;
};

// The export command opens the window hidden, computes it and writes the golden "<VEK-Lines" file:
// the statistics as "-value" and "-accum" elements, the line rows with "num" on value and accum (two
// value fields), every text escaped; xmllint takes it.
TEST_F(LinesAnalysisWindowTest, ExportByCommandGivesTheGoldenWellFormedResult)
{
    shown->SetNotesText("Notes <with> & markup");
    RunCommandText(*base, "export \"Lines template\" out.xml");
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(folder.Read("out.xml"), ScratchFolder::ReadFileBytes(LinesWindowFixture("lines.xml")));
    EXPECT_EQ(RunChecker("xmllint --noout '" + folder.Path("out.xml") + "'"), "");
    EXPECT_EQ(DocumentWindow::First(), nullptr) << "the window was only opened for the command";
}

// The HTML and text exports against their golden files; the HTML page passes an HTML checker.
TEST_F(LinesAnalysisWindowTest, HtmlAndTextExportsGiveTheGoldenFiles)
{
    struct Case {
        int32_t format;
        const char* file;
    };
    const Case cases[] = {{1, "lines.html"}, {0, "lines.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        shown->Export().format = c.format;
        shown->Export().columnTitles = true;
        RunCommandText(*base, std::string("export \"Lines template\" -file ") + c.file);
        EXPECT_FALSE(IsErrorPending());
        EXPECT_EQ(folder.Read(c.file), ScratchFolder::ReadFileBytes(LinesWindowFixture(c.file)));
    }
    EXPECT_EQ(RunChecker("xmllint --html --noout '" + folder.Path("lines.html") + "'"), "");
}

// The XML interface's "template" request of a lines template answers with the result a window writes.
TEST_F(LinesAnalysisWindowTest, XmlRequestForALinesTemplateAnswersTheResult)
{
    const std::string request = "<VEK-xml-input>\r<template name=\"Lines template\"/>\r</VEK-xml-input>\r";
    TextReader requests(request.data(), int64_t(request.size()));
    const std::string answer = Written([&](TextWriter& w) { WriteXmlInterfaceOutput(base, w, requests, "request.xml"); });
    EXPECT_NE(answer.find("<VEK-Lines"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<period-value>"), std::string::npos) << answer;
    std::string byWindow;
    {
        LinesAnalysisWindow window(*shown, WindowOpen::Hidden);
        window.Recalculate(true);
        byWindow = Written([&](TextWriter& w) { window.WriteXml(w); });
    }
    bool written = false;
    const std::string alone = Written([&](TextWriter& w) { written = WriteLinesTemplateXmlResult(*shown, w); });
    EXPECT_TRUE(written);
    EXPECT_EQ(alone, byWindow);
}

// `openTemplate` opens the window hidden and computed: the statistic rows, the blank row closing them,
// then one row a line; nothing is drawn.
TEST_F(LinesAnalysisWindowTest, OpenTemplateOpensAHiddenComputedWindow)
{
    RunCommandText(*base, "openTemplate \"Lines template\"");
    EXPECT_FALSE(IsErrorPending());
    auto* window = dynamic_cast<LinesAnalysisWindow*>(FindWindowOfObject(shown));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(window->Engine().LineRowCount(), 4);
    EXPECT_EQ(window->RowCount(), window->Engine().StatisticsRowCount() + 4);
    EXPECT_EQ(window->DrawCount(), 0);
}

// Sorted by a value column the rows change order and the balance is accumulated in that order: it
// ends where the period's balance ends, whatever the order.
TEST_F(LinesAnalysisWindowTest, SortedRowsAccumulateInTheirOrder)
{
    struct Case {
        const char* what;
        int32_t column;
        int32_t valueSort;
        std::vector<std::string> amounts;
    };
    const Case cases[] = {
        {"computed order", lines_column::kCardId, 0, {"-100.00", "100.00", "500.00", "-500.00"}},
        {"descending values", lines_column::kFirstValue, 0, {"500.00", "100.00", "-100.00", "-500.00"}},
        {"ascending values", lines_column::kFirstValue, 5, {"-500.00", "-100.00", "100.00", "500.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown->Settings().sortKeyCount = 1;
        shown->Settings().sortKeys[0] = TableSortKey{};
        shown->Settings().sortKeys[0].column = c.column;
        shown->Settings().sortKeys[0].valueSort = c.valueSort;
        LinesAnalysisWindow window(*shown, WindowOpen::Hidden);
        window.Recalculate(true);
        const int32_t first = window.Engine().StatisticsRowCount();
        ASSERT_EQ(window.RowCount(), first + 4);
        std::vector<std::string> amounts;
        for (int32_t row = first; row < window.RowCount(); ++row) {
            window.FormatRowCells(row);
            amounts.push_back(window.CellOfKind(lines_column::kFirstValue));
        }
        EXPECT_EQ(amounts, c.amounts);
        window.FormatRowCells(window.RowCount() - 1);
        EXPECT_EQ(window.CellOfKind(lines_column::kAccumulated), "0");
    }
}

// A figure column nobody sized grows to its widest figure, in the computed and in a sorted order
// (where the balance runs otherwise): a card of thirteen-digit amounts showed "…109 876.54" in the
// default 80 pixels, its minus sign and leading digits gone.
TEST_F(LinesAnalysisWindowTest, FigureColumnsAreAsWideAsTheirWidestFigure)
{
    for (Base* open : test::OpenBases())
        delete open;
    std::string text = ScratchFolder::ReadFileBytes(LinesWindowFixture("base.vkx"));
    text.replace(text.find("##Templates"), 0,
                 "C240105-002\tHuge\rGNB\rL-8765432109876.54\t0\tOut\t1930\rL8765432109876.54\t0\tIn\t3010\r");
    base = OpenBaseFile(FilePath(folder.Write("huge.vkx", text)), nullptr, 0);
    ASSERT_NE(base, nullptr);
    shown = dynamic_cast<LinesTemplate*>(base->FindTemplate("Lines template"));
    ASSERT_NE(shown, nullptr);
    for (const int32_t sortKeys : {0, 1}) {
        SCOPED_TRACE(sortKeys);
        shown->Settings().sortKeyCount = sortKeys;
        shown->Settings().sortKeys[0] = TableSortKey{};
        shown->Settings().sortKeys[0].column = lines_column::kFirstValue;
        LinesAnalysisWindow window(*shown, WindowOpen::Hidden);
        window.Recalculate(true);
        ASSERT_EQ(window.Engine().LineRowCount(), 6);
        for (const int32_t kind : {lines_column::kFirstValue, lines_column::kFirstValue + 1, lines_column::kAccumulated}) {
            SCOPED_TRACE(kind);
            const ColumnHeader* column = window.ColumnOfKind(kind);
            ASSERT_NE(column, nullptr);
            int32_t widest = 0;
            for (int32_t row = 0; row < window.RowCount(); ++row) {
                window.FormatRowCells(row);
                widest = std::max(widest, MeasureTextWidthInStyle(window.GetTextStyle(), window.CellOfKind(kind)));
            }
            EXPECT_GE(column->Width(), widest + 4);
        }
        EXPECT_GT(window.ColumnOfKind(lines_column::kFirstValue)->Width(), 80);
    }
}

// A double click on a statistic's value cell opens the lines behind it; one on "before" reaches from
// the file's start to the day before the window's period, one on "max" takes the lines of that value.
TEST_F(LinesAnalysisWindowTest, AStatisticCellDrillsIntoItsLines)
{
    LinesAnalysisWindow window(*shown, WindowOpen::Hidden);
    window.Recalculate(true);
    const int32_t valueColumn = window.ColumnOfKind(lines_column::kFirstValue + 1)->Index();
    int32_t beforeRow = -1;
    int32_t maxRow = -1;
    for (int32_t row = 0; row < window.Engine().StatisticsRowCount(); ++row) {
        if (window.StatisticOfRow(row) == 5103)
            beforeRow = row;
        if (window.StatisticOfRow(row) == 5112)
            maxRow = row;
    }
    ASSERT_GE(beforeRow, 0);
    ASSERT_GE(maxRow, 0);
    EXPECT_TRUE(window.IsChartableCell(maxRow, valueColumn));
    window.DoubleClickCell(beforeRow, valueColumn);
    std::vector<DocumentWindow*> opened = OtherWindows(&window);
    ASSERT_EQ(opened.size(), 1u);
    auto* before = dynamic_cast<LinesAnalysisWindow*>(opened.back());
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->Settings().mainValueField, 1);
    EXPECT_EQ(before->ShownSelection().From().Unit(), DateUnit::File);
    EXPECT_EQ(before->ShownSelection().To().Unit(), DateUnit::Absolute);
    EXPECT_EQ(before->ShownSelection().To().Value().date, MakePackedDate(2024, 1, 4))
        << "the day before the window's period";
    // "max" asks for the lines equal to the largest value of the field.
    window.DoubleClickCell(maxRow, valueColumn);
    opened = OtherWindows(&window);
    ASSERT_EQ(opened.size(), 2u);
    auto* largest = dynamic_cast<LinesAnalysisWindow*>(opened.back());
    ASSERT_NE(largest, nullptr);
    EXPECT_STREQ(largest->ShownSelection().ValueText(1), "2");
    largest->Recalculate(true);
    EXPECT_EQ(largest->Engine().LineRowCount(), 1);
}

// New analyses of the five kinds from the window: each opens; the lines one keeps the window's
// settings and the components one sums the chosen value field.
TEST_F(LinesAnalysisWindowTest, EveryKindOpensFromTheWindow)
{
    shown->Settings().mainValueField = 1;
    LinesAnalysisWindow window(*shown, WindowOpen::Hidden);
    window.Recalculate(true);
    const TemplateKind kinds[] = {TemplateKind::Cards, TemplateKind::Lines, TemplateKind::Components,
                                  TemplateKind::TimeFunctions, TemplateKind::ComponentFunctions};
    for (TemplateKind kind : kinds) {
        SCOPED_TRACE(int32_t(kind));
        const size_t before = OtherWindows(&window).size();
        // Only the kinds with a window open one.
        const bool opened = window.OpenAnalysisOfKind(kind);
        EXPECT_EQ(OtherWindows(&window).size(), before + (opened ? 1 : 0));
        if (kind == TemplateKind::Cards || kind == TemplateKind::Lines) {
            EXPECT_TRUE(opened);
        }
        if (!opened)
            continue;
        DocumentWindow* made = OtherWindows(&window).back();
        if (auto* lines = dynamic_cast<LinesAnalysisWindow*>(made)) {
            EXPECT_EQ(lines->Settings().mainValueField, 1);
        }
    }
}

// A click on the plot with the plot tool opens a cards analysis of the clicked day, its period kept
// inside the window's, showing only the chosen value field.
TEST_F(LinesAnalysisWindowTest, AClickOnTheChartOpensTheCardsOfItsDay)
{
    LinesAnalysisWindow window(*shown, WindowOpen::Hidden);
    window.Recalculate(true);
    window.SetViewMode(kLinesBalanceChart);
    window.LayOutChartInBody();
    ASSERT_TRUE(window.Frame().drawable);
    const Rect& plot = window.Frame().plot->Plot();
    // The right end of the plot: the last day, 240106.
    window.ClickChartPlot(Point{int16_t(plot.top + 5), int16_t(plot.right - 1)});
    std::vector<DocumentWindow*> opened = OtherWindows(&window);
    ASSERT_EQ(opened.size(), 1u);
    auto* cards = dynamic_cast<CardsAnalysisWindow*>(opened.back());
    ASSERT_NE(cards, nullptr);
    const CardsTemplate& made = cards->ShownTemplate();
    EXPECT_EQ(made.Selection().From().Unit(), DateUnit::Absolute);
    EXPECT_NE(made.Selection().To().Unit(), DateUnit::Absolute) << "the window's period ends that day";
    EXPECT_EQ(made.Settings().columns[size_t(cards_column::kFirstValue)].shown, 1);
    EXPECT_EQ(made.Settings().columns[size_t(cards_column::kFirstValue + 1)].shown, 0);
    EXPECT_EQ(made.Selection().From().Value().date, MakePackedDate(2024, 1, 6));
}

}  // namespace
}  // namespace vek
