// TimeFunctionsWindowTest: the time functions window over a small base with a quarterly template of a
// summed selection row (its label holding markup), an accumulating one and a formula row: its
// periods, labels and values, the golden text, HTML and "<VEK-TimeFunctions" exports (xmllint),
// every road that opens it (export command, openTemplate, the XML interface's request, the web page),
// the order of the periods, and the rows edited in the window as the template writes them.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "analysis/TimeFunctionFormulaDefinition.h"
#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysiswindows/timefunctions/PeriodShiftDialog.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysis/timefunctions/TimeFunctionsXmlResult.h"
#include "analysiswindows/AnalysisWindows.h"
#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/commands/CommandInterpreter.h"
#include "files/xmlinterface/XmlInterface.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

std::string TimeFunctionsFixture(const std::string& name)
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/timefunctionswindow/" + name;
}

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

// The messages shown while it lives.
class ShownMessages final : public MessageHandler {
public:
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        return message.answer;
    }
    std::vector<int32_t> codes;
};

class TimeFunctionsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        const std::string copy = folder.Write("base.vkx", ScratchFolder::ReadFileBytes(TimeFunctionsFixture("base.vkx")));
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

    // The grid as text: each row's cells joined by "|".
    static std::vector<std::string> GridRows(TimeFunctionsWindow& window)
    {
        std::vector<std::string> rows;
        for (int32_t row = 0; row < window.RowCount(); ++row) {
            window.FormatRowCells(row);
            std::string line;
            for (ColumnHeader* column = window.FirstColumn(); column != nullptr; column = column->Next())
                line += (line.empty() ? "" : "|") + column->cell.text;
            rows.push_back(line);
        }
        return rows;
    }

    // The template's key lines, without the window's place and size that a window stores besides.
    static std::string Definition(const TimeFunctionsTemplate& shown)
    {
        const std::string text = Written([&](TextWriter& w) { shown.WriteDefinition(w); });
        std::string kept;
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
            if (line.rfind("xP\t", 0) != 0 && line.rfind("xS\t", 0) != 0)
                kept += line;
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return kept;
    }

    ScratchFolder folder;
    Base* base = nullptr;
    TimeFunctionsTemplate* quarterly = nullptr;
};

// The periods of the quarterly template: the opening row, four quarters and the totals of the summed
// row, which take the opening row in; the accumulating row runs on from the opening balance.
TEST_F(TimeFunctionsWindowTest, OpensThroughItsKindAndComputesThePeriodTable)
{
    std::unique_ptr<TemplateWindowLink> link(OpenAnalysisWindow(*quarterly, 0x01 | 0x08));
    auto* window = dynamic_cast<TimeFunctionsWindow*>(link.get());
    ASSERT_NE(window, nullptr);
    window->Recalculate(true);
    EXPECT_FALSE(IsErrorPending());
    // The opening row names the first period in the words of the rows below it: "Before 2024 Q1", not
    // the key's form "Before 240101" beside the quarters' names.
    const std::vector<std::string> expected = {
        "Before 2024 Q1|100|100|200", "2024 Q1|10|110|20",   "2024 Q2|20|130|40",
        "2024 Q3|1 500|1 630|3 000", "2024 Q4|-30|1 600|-60", "Total|1 600||",
    };
    EXPECT_EQ(GridRows(*window), expected);
    EXPECT_EQ(window->PeriodIndexOfRow(0), 0);
    EXPECT_EQ(window->PeriodIndexOfRow(5), 1);
    EXPECT_FALSE(window->IsEmptyResult());
}

// The text, HTML and "<VEK-TimeFunctions" exports by command, against their golden files; the XML and
// HTML are well-formed.
TEST_F(TimeFunctionsWindowTest, ExportsGiveTheGoldenFiles)
{
    struct Case {
        int32_t format;
        const char* file;
        const char* lint;
    };
    const Case cases[] = {{kExportFormatText, "quarterly.txt", nullptr},
                          {kExportFormatHtml, "quarterly.html", "xmllint --html --noout '"},
                          {kExportFormatXml, "quarterly.xml", "xmllint --noout '"}};
    quarterly->Export().windowTitle = true;
    quarterly->Export().definition = true;
    quarterly->Export().columnTitles = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        quarterly->Export().format = c.format;
        RunCommandText(*base, std::string("export \"Quarterly\" -file ") + c.file);
        EXPECT_FALSE(IsErrorPending());
        EXPECT_EQ(folder.Read(c.file), ScratchFolder::ReadFileBytes(TimeFunctionsFixture(c.file)));
        if (c.lint != nullptr) {
            EXPECT_EQ(RunChecker(c.lint + folder.Path(c.file) + "'"), "");
        }
    }
    EXPECT_EQ(DocumentWindow::First(), nullptr);
}

// Regression: the cells of "<column>" were written as they stood, so a separator such as "&" made the
// result unreadable. Plain numbers are unchanged by the escaping.
TEST_F(TimeFunctionsWindowTest, ColumnContentIsEscapedForAnySeparator)
{
    quarterly->Export().format = kExportFormatXml;
    quarterly->Export().thousandsSeparator = '&';
    RunCommandText(*base, "export \"Quarterly\" -file amp.xml");
    const std::string xml = folder.Read("amp.xml");
    EXPECT_NE(xml.find("<column name=\"Sales &amp; &lt;more&gt;\">1&amp;500</column>"), std::string::npos) << xml;
    EXPECT_NE(xml.find(">-30</column>"), std::string::npos) << xml;
    EXPECT_EQ(RunChecker("xmllint --noout '" + folder.Path("amp.xml") + "'"), "");
}

// Both data rows and headers off: the root element alone.
TEST_F(TimeFunctionsWindowTest, ResultWithoutRowsHoldsOnlyTheRoot)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.Recalculate(true);
    window.GetExportOptions().dataRows = false;
    window.GetExportOptions().headers = false;
    window.GetExportOptions().windowTitle = false;
    EXPECT_EQ(Written([&](TextWriter& w) { window.WriteXml(w); }), "<VEK-TimeFunctions>\n\n</VEK-TimeFunctions>\n");
}

// The result written without a window is the window's, byte for byte, whatever the settings say of
// the periods, their labels and their order.
TEST_F(TimeFunctionsWindowTest, ResultWithoutAWindowIsTheWindows)
{
    struct Case {
        const char* name;
        std::function<void(TimeFunctionsTemplate&)> change;
    };
    const Case cases[] = {
        {"as stored", [](TimeFunctionsTemplate&) {}},
        {"notes, newest first, no opening row",
         [](TimeFunctionsTemplate& t) {
             t.SetNotesText("a <note> & more");
             t.Export().notes = true;
             t.sortQualifier = int32_t(PeriodOrder::DateDescending);
             t.flagB = false;
         }},
        {"sorted by a function upwards",
         [](TimeFunctionsTemplate& t) {
             t.SetSortRowName("sales");
             t.sortCode = 5;
         }},
        {"months", [](TimeFunctionsTemplate& t) { t.SetPeriodKind(TimeFunctionPeriodKind::Months); }},
        {"two-month periods", [](TimeFunctionsTemplate& t) { t.SetPeriodKind(TimeFunctionPeriodKind::TwoMonths); }},
        {"weeks in plain dates",
         [](TimeFunctionsTemplate& t) {
             t.SetPeriodKind(TimeFunctionPeriodKind::Weeks);
             t.flagN = true;
         }},
        {"cards with their texts by name",
         [](TimeFunctionsTemplate& t) {
             t.SetPeriodKind(TimeFunctionPeriodKind::Cards);
             t.flagT = true;
             t.sortQualifier = int32_t(PeriodOrder::ByName);
         }},
        {"a time scale the base lacks", [](TimeFunctionsTemplate& t) { t.SetPeriodKind(TimeFunctionPeriodKind::TimeScale); }},
        {"headers only",
         [](TimeFunctionsTemplate& t) {
             t.Export().dataRows = false;
             t.Export().windowTitle = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        quarterly->Export().windowTitle = true;
        c.change(*quarterly);
        const std::string headless = Written([&](TextWriter& w) { EXPECT_TRUE(WriteTimeFunctionsTemplateXmlResult(*quarterly, w)); });
        TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
        window.Recalculate(true);
        EXPECT_EQ(headless, Written([&](TextWriter& w) { window.WriteXml(w); }));
        EXPECT_NE(headless.find("</VEK-TimeFunctions>"), std::string::npos);
    }
}

// `openTemplate` opens the window hidden and computed; the XML interface's "template" request of kind
// 4 answers with the result and closes the window it opened.
TEST_F(TimeFunctionsWindowTest, CommandsAndTheXmlInterfaceReachTheWindow)
{
    RunCommandText(*base, "openTemplate \"Quarterly\"");
    EXPECT_FALSE(IsErrorPending());
    auto* window = dynamic_cast<TimeFunctionsWindow*>(FindWindowOfObject(quarterly));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(window->RowCount(), 6);
    EXPECT_EQ(window->DrawCount(), 0);
    delete window;

    const std::string request = "<VEK-xml-input>\r<template name=\"Quarterly\"/>\r</VEK-xml-input>\r";
    TextReader requests(request.data(), int64_t(request.size()));
    const std::string answer = Written([&](TextWriter& w) { WriteXmlInterfaceOutput(base, w, requests, "request.xml"); });
    EXPECT_NE(answer.find("<VEK-TimeFunctions"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<period name=\"2024 Q3\">"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("<error"), std::string::npos) << answer;
    EXPECT_EQ(DocumentWindow::First(), nullptr);
}

// The web page shows the period table with sort links and drill links on the values that are not zero.
// Regression: the page's raw query was copied into the drill links; every field is escaped now, and
// "sort" and "page" are left out.
TEST_F(TimeFunctionsWindowTest, WebPageShowsThePeriodsWithEscapedDrillLinks)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.Recalculate(true);
    ASSERT_EQ(window.WebPageCount(), 1);
    const std::string page = Written([&](TextWriter& w) {
        window.WriteWebPage(w, 0, "vek-cgi?tfunc=Quarterly&x=\"><script>&y=a%b&page=2&sort=Q:D");
    });
    EXPECT_NE(page.find("2024 Q3"), std::string::npos) << page;
    EXPECT_NE(page.find("sort="), std::string::npos);
    EXPECT_NE(page.find("<a class=\"data\" href=\"vek-cgi?tfunc=Quarterly&amp;x=%22%3E%3Cscript%3E&amp;y=a%25b&amp;drill="),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("script&gt;"), std::string::npos) << "the raw query in a link";
    EXPECT_EQ(page.find("page=2"), std::string::npos);
    EXPECT_NE(page.find("drill="), std::string::npos);
    // Outside a web request no cell links anywhere.
    EXPECT_EQ(window.HtmlCellLink(1, 1, "vek-cgi?tfunc=Quarterly"), "");
}

// A web user tied to a subset the base does not have sees no line in any period.
TEST_F(TimeFunctionsWindowTest, TheWebUsersFilterNarrowsEveryRow)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.Recalculate(true);
    EXPECT_FALSE(window.IsEmptyResult());
    window.SetWebUserFilter("no such subset");
    EXPECT_TRUE(window.IsOutOfDate());
    window.Recalculate(true);
    EXPECT_TRUE(window.IsEmptyResult());
}

// The settings words read from the template, shown by the window and stored back unchanged.
TEST_F(TimeFunctionsWindowTest, SettingsWordsRoundTripThroughTheWindow)
{
    struct Case {
        const char* lines;
        PeriodOrder order;
    };
    const Case cases[] = {
        {"xtnh\n", PeriodOrder::DateAscending},
        {"xtg-\n", PeriodOrder::DateAscending},
        {"xtgh\n", PeriodOrder::DateAscending},
        {"PL\tM\n", PeriodOrder::DateAscending},
        {"L\tB\n", PeriodOrder::DateAscending},
        {"SM\t250\n", PeriodOrder::DateAscending},
        {"SN\t-12.5\n", PeriodOrder::DateAscending},
        {"SV\tDR\tSales\n", PeriodOrder::DateDescending},
        {"SV\tAP\n", PeriodOrder::ByName},
        {"ZB\n", PeriodOrder::DateAscending},
        {"ZT\n", PeriodOrder::DateAscending},
        {"ZN\n", PeriodOrder::DateAscending},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        TimeFunctionsTemplate read(*base);
        const std::string text = std::string("VN\tSales\t\n") + c.lines;
        TextReader reader(text.data(), int64_t(text.size()));
        const TemplateReadContext context;
        while (reader.ReadLine())
            read.ReadKeyLine(reader, context);
        const std::string before = Definition(read);
        TimeFunctionsWindow window(read, WindowOpen::Hidden);
        EXPECT_EQ(window.Settings().periodOrder, c.order);
        TimeFunctionsTemplate stored(*base);
        window.StoreInTemplate(stored);
        window.StoreInTemplate(read);
        EXPECT_EQ(Definition(read), before);
        // Another template takes the same rows and settings.
        std::string copied = Definition(stored);
        EXPECT_NE(copied.find(c.lines), std::string::npos) << copied;
    }
}

// The periods newest first, then by the values of a function, with the opening row first and the
// totals last; the period column's sort link turns the order over.
TEST_F(TimeFunctionsWindowTest, PeriodsSortByDateOrByAFunction)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.Recalculate(true);
    window.SetPeriodOrder(PeriodOrder::DateDescending);
    window.Recalculate(false);
    std::vector<std::string> rows = GridRows(window);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].substr(0, 7), "2024 Q4");
    EXPECT_EQ(rows[4].substr(0, 6), "Before");
    EXPECT_EQ(rows[5].substr(0, 5), "Total");
    window.SetPeriodOrder(PeriodOrder::DateAscending);
    EXPECT_EQ(window.HtmlColumnSortLink(0), "-:R");
    // Sales descending: Q3 1500, Q2 20, Q1 10, Q4 -30.
    window.SetSortRow(window.ShownTemplate().Rows()[0].get());
    rows = GridRows(window);
    EXPECT_EQ(rows[0].substr(0, 6), "Before");
    EXPECT_EQ(rows[1].substr(0, 7), "2024 Q3");
    EXPECT_EQ(rows[4].substr(0, 7), "2024 Q4");
    EXPECT_EQ(rows[5].substr(0, 5), "Total");
    EXPECT_EQ(window.ShownTemplate().SortRowName(), std::string("Sales"));
}

// Rows edited in the window are the template's rows, written as the template writes them.
TEST_F(TimeFunctionsWindowTest, RowsEditedInTheWindowAreStoredAsTheTemplateWritesThem)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    TimeFunctionRowDefinition& added = window.NewSelectionRow();
    EXPECT_EQ(std::string(added.NameCStr()), "A");
    TimeFunctionRowDefinition& formula = window.NewFormulaRow();
    EXPECT_EQ(std::string(formula.NameCStr()), "F1");
    ASSERT_TRUE(window.SetFormula(window.FindRowIndex("F1"), "Sales+A"));
    EXPECT_TRUE(window.IsOutOfDate());
    ASSERT_TRUE(window.RenameRow(window.FindRowIndex("A"), "Costs"));
    EXPECT_FALSE(window.RenameRow(window.FindRowIndex("Costs"), "sales")) << "a name another row has";
    ASSERT_TRUE(window.MoveRow(window.FindRowIndex("F1"), 0));

    // A row a formula uses is kept.
    ShownMessages shown;
    EXPECT_FALSE(window.DeleteRow(window.FindRowIndex("Costs")));
    ASSERT_EQ(shown.codes.size(), 1u);
    EXPECT_EQ(shown.codes[0], message::kRowInUse);

    const std::string definition = Definition(*quarterly);
    // The moved formula row comes first, its formula following the rename.
    EXPECT_LT(definition.find("FN\tF1\nFF\tSales+Costs\n"), definition.find("VN\tSales\t")) << definition;
    EXPECT_NE(definition.find("VN\tCosts\n"), std::string::npos) << definition;
    // Read back from what it wrote, the template writes the same again.
    TimeFunctionsTemplate again(*base);
    TextReader reader(definition.data(), int64_t(definition.size()));
    const TemplateReadContext context;
    while (reader.ReadLine())
        again.ReadKeyLine(reader, context);
    // (The header line names the template, which a template outside the tree does not have.)
    const std::string reread = Definition(again);
    EXPECT_EQ(reread.substr(reread.find('\n')), definition.substr(definition.find('\n')));

    window.Recalculate(true);
    EXPECT_FALSE(IsErrorPending());
    ASSERT_EQ(window.ColumnRows().size(), 5u);
    EXPECT_EQ(std::string(window.ColumnRows()[0]->NameCStr()), "F1");
}

// The only selection row is never deleted: it becomes "A" again without its label. A duplicated row
// reads back under a name of its own.
TEST_F(TimeFunctionsWindowTest, TheLastSelectionRowStaysAndDuplicatesTakeNewNames)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.SetCurrentRow(window.FindRowIndex("Double"));
    EXPECT_TRUE(window.DeleteRow(window.FindRowIndex("Double")));
    EXPECT_TRUE(window.DeleteRow(window.FindRowIndex("Balance")));
    EXPECT_FALSE(window.DeleteRow(window.FindRowIndex("Sales")));
    ASSERT_EQ(quarterly->Rows().size(), 1u);
    EXPECT_EQ(std::string(quarterly->Rows()[0]->NameCStr()), "A");
    EXPECT_EQ(std::string(quarterly->Rows()[0]->LabelCStr()), "");

    const std::string block = window.RowBlocks(0);
    EXPECT_EQ(block.rfind("## Selection\tA", 0), 0u) << block;
    EXPECT_EQ(window.ReadRowBlocks(block), 1);
    ASSERT_EQ(quarterly->Rows().size(), 2u);
    EXPECT_EQ(std::string(quarterly->Rows()[1]->NameCStr()), "B");
    EXPECT_EQ(quarterly->Rows()[1]->Display(), quarterly->Rows()[0]->Display());
}

}  // namespace
}  // namespace vek

namespace vek {
namespace {

// Copy and paste of rows through the clipboard: on the page of all rows every row goes out, and a
// paste there replaces the window's rows by those read.
TEST_F(TimeFunctionsWindowTest, RowsCopiedAndPastedThroughTheClipboard)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.ShowPanelPage(TimeFunctionsWindow::kRowsPage);
    ASSERT_TRUE(window.RowCommand(215));
    const std::string before = Definition(*quarterly);
    ASSERT_TRUE(window.RowCommand(216));
    // The first selection row named "A" stays; the three pasted rows keep their names but "A"'s.
    ASSERT_EQ(quarterly->Rows().size(), 4u);
    EXPECT_EQ(std::string(quarterly->Rows()[1]->NameCStr()), "Sales");
    EXPECT_EQ(std::string(quarterly->Rows()[3]->NameCStr()), "Double");
    window.SetCurrentRow(3);
    EXPECT_TRUE(window.RowCommand(218));
    EXPECT_EQ(quarterly->Rows().size(), 5u);
    EXPECT_NE(Definition(*quarterly), before);
}

}  // namespace
}  // namespace vek

namespace vek {
namespace {

// The count field reads a signed number rounded to an integer; what is no number, or a count too
// large for any date, is 0.
TEST(PeriodShiftCountTest, ReadsRoundedSignedCounts)
{
    const struct {
        const char* text;
        int32_t count;
    } cases[] = {{"2", 2}, {"-3", -3}, {"+2.5", 3}, {"1,4", 1}, {"x7y", 7}, {"", 0}, {"abc", 0}, {"99999999", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadShiftCount(c.text), c.count);
    }
}

// The popup's fixed shifts and the dialog: OK with a count makes a counted shift of the unit chosen;
// a count of 0 confirmed is no shift at all.
TEST_F(TimeFunctionsWindowTest, PeriodShiftsFromThePopupAndTheDialog)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.SetCurrentRow(window.FindRowIndex("Sales"));
    auto& sales = static_cast<TimeFunctionSelectionDefinition&>(*quarterly->Rows()[0]);
    window.ChooseShiftItem(3);
    EXPECT_EQ(sales.Shift().kind, PeriodShiftKind::QuarterBack);
    window.ChooseShiftItem(8);
    EXPECT_EQ(sales.Shift().kind, PeriodShiftKind::MonthForward);
    window.ChooseShiftItem(0);
    EXPECT_FALSE(sales.Shift().IsSet());

    PeriodShift given;
    given.kind = PeriodShiftKind::Count;
    given.unit = PeriodShiftUnit::Weeks;
    given.count = 4;
    {
        PeriodShiftDialog dialog(&window, given);
        dialog.CountField()->SetText("-2");
        dialog.UnitPopup()->SelectItem(1, 0);
        dialog.RunModal();
        ASSERT_FALSE(dialog.WasCancelled());
        EXPECT_EQ(dialog.Shift().kind, PeriodShiftKind::Count);
        EXPECT_EQ(dialog.Shift().unit, PeriodShiftUnit::Months);
        EXPECT_EQ(dialog.Shift().count, -2);
    }
    {
        PeriodShiftDialog dialog(&window, given);
        dialog.CountField()->SetText("0");
        dialog.RunModal();
        EXPECT_FALSE(dialog.Shift().IsSet());
    }
    // Through the window, unattended: the dialog confirms the count it opened with.
    window.SetRowShift(0, given);
    EXPECT_TRUE(window.EditCustomShift());
    EXPECT_EQ(sales.Shift(), given);
    EXPECT_TRUE(window.IsOutOfDate());
}

}  // namespace
}  // namespace vek
