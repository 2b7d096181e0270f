// HtmlTableWriterTest: the HTML of a fixture table: the export document against its golden file (and an
// HTML checker), the style block's levels, the stripes, empty and coloured cells, escaping of texts,
// attribute values and links, sort links, page tables and the pending-message row of web pages.
#include "docwindows/html/HtmlTableWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "docwindows/html/HtmlPageTable.h"
#include "files/BaseFileTestSupport.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "platform/FilePath.h"
#include "text/LinkRegistry.h"

namespace vek {
namespace {

using test::ScratchFolder;

// A small table: one header row, then rows with a tree, colours, bold, an empty cell and a text
// full of markup characters.
class FixtureTable final : public HtmlTableSource {
public:
    // The link registry is named "fixture".
    FixtureTable() : links("fixture") {}

    HtmlExportFlags HtmlFlags() const override { return flags; }
    // The title, file name and path contain quotes, angle brackets and an ampersand, so the golden
    // file shows how each is escaped.
    std::string HtmlTitle() const override { return "Sales: \"Q1\" <draft>"; }
    std::string HtmlBaseFileName() const override { return "shop & co.vek"; }
    std::string HtmlBasePath() const override { return "/data/shop & co.vek"; }
    std::string HtmlNotes() const override { return notes; }
    const LinkRegistry& HtmlLinks() const override { return links; }
    int32_t HtmlWindowKind() const override { return kind; }
    int32_t HtmlColumnCount() const override { return 3; }
    HtmlColumn HtmlColumnAt(int32_t column) const override
    {
        // The widths 120, 200 and 80 are the ones the stripes test looks for. "Text" is sorted
        // down and "Amount" up, which gives the &Delta; mark in the sort-link test.
        const HtmlColumn columns[] = {{"Account", false, true, 120, -1},
                                      {"Text", false, false, 200, kHtmlSortedDown},
                                      {"Amount", true, false, 80, kHtmlSortedUp}};
        return columns[column];
    }
    int32_t HtmlRowCount() const override { return rowCount; }
    int32_t HtmlFirstDataRow() const override { return 1; }
    int32_t FormatHtmlRow(int32_t row, std::vector<HtmlCell>& cells) override
    {
        // The separators in force at each call are recorded, so the separator test can see what
        // the page set while cells were formatted.
        separatorsSeen = GetSeparators();
        cells.assign(3, HtmlCell{});
        // Row 0 is the header with one text cell, row 3 is written as empty, and the other rows
        // carry an account, a text and a coloured amount.
        if (row == 0) {
            cells[0].text = "Header";
            return 0;
        }
        if (row == 3)
            return -1;  // an empty row
        // For example, row 1 gives a bold "191" with an empty text cell and "-100" as its amount.
        cells[0].text = "19" + std::to_string(row);
        cells[0].bold = row == 1;
        cells[1].text = row == 2 ? "Tom's \"best\" <deal> & more" : "";
        cells[2].text = std::to_string(row * -100);
        cells[2].colour = 13;
        return row == 2 ? 2 : 2;
    }
    int32_t HtmlRowTreeLevel(int32_t row) const override { return row == 2 ? 2 : 0; }
    int32_t HtmlLevelCount() const override { return 3; }
    // With no breaks list every row is a break row. Otherwise the list is indexed by row, so it
    // needs one entry per row.
    bool IsHtmlPageBreakRow(int32_t row) const override { return breaks.empty() || breaks[size_t(row)]; }
    // Only the amount column offers a sort link, "V1", which the expected hrefs end with.
    std::string HtmlColumnSortLink(int32_t column) const override { return column == 2 ? "V1" : ""; }
    HtmlSeparatorCodes HtmlSeparators() const override { return separators; }

    HtmlExportFlags flags;
    std::string notes;
    int32_t kind = 1;
    int32_t rowCount = 5;
    std::vector<bool> breaks;
    LinkRegistry links;
    HtmlSeparatorCodes separators;
    SeparatorPair separatorsSeen;
};

// Carriage returns become newlines, so the searches for "\n" hold whatever line end a writer used,
// including the style-block writer, which sets none.
std::string Written(const TextWriter& writer)
{
    std::string text(writer.BufferedBytes());
    for (char& c : text) {
        if (c == '\r')
            c = '\n';
    }
    return text;
}

// What the HTML checker (xmllint --html) says of a document: empty when it found nothing.
std::string HtmlCheckerReport(const ScratchFolder& folder, const std::string& html)
{
    std::string path = folder.Write("checked.html", html);
    // The path is single-quoted for the shell, and stderr is merged into the pipe because that is
    // where xmllint reports.
    std::string command = "xmllint --html --noout '" + path + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "xmllint could not be run";
    std::string report;
    char buffer[512];
    // Reading continues until fread returns 0.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        report.append(buffer, n);
    int status = pclose(pipe);
    // A failing run with no output still gives a non-empty report, so it cannot pass the
    // empty-report expectation.
    if (status != 0 && report.empty())
        report = "xmllint failed";
    return report;
}

std::string ExportDocument(FixtureTable& table)
{
    TextWriter writer;
    // The doctype and its line end come before the export, matching the golden file's first line.
    writer.SetLineEndChar('\n');
    writer.WriteHtmlDoctype();
    writer.EndRow();
    HtmlTableWriter(writer, table).WriteExport();
    return Written(writer);
}

TEST(HtmlTableWriter, ExportMatchesItsGoldenFileAndPassesTheHtmlChecker)
{
    FixtureTable table;
    table.flags = {true, true, true, true, true, true, false, false, true};
    // Carriage returns stand for line breaks here, including one blank line. The notes also mix an
    // http link, a javascript scheme and ampersands, whose writing the golden file fixes.
    table.notes = "First line & more\rSee http://example.org/a?b=1&c=2 or javascript:alert(1)\r\rLast";
    std::string html = ExportDocument(table);
    std::string golden = ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/html/table-export.html");
    EXPECT_EQ(html, golden);
    ScratchFolder folder;
    EXPECT_EQ(HtmlCheckerReport(folder, html), "");
}

TEST(HtmlTableWriter, StyleBlockLevelSteps)
{
    struct Case {
        int32_t levels;
        const char* first;
        const char* last;
    };
    // The padding step is 11px up to 5 levels, 10px for 6 and 7, and 9px for 9. The last level is
    // levels times the step, for example 9 × 9 = 81.
    const Case cases[] = {
        {3, "p.level1 {padding-left: 11px}", "p.level3 {padding-left: 33px}"},
        {5, "p.level1 {padding-left: 11px}", "p.level5 {padding-left: 55px}"},
        {6, "p.level1 {padding-left: 10px}", "p.level6 {padding-left: 60px}"},
        {7, "p.level1 {padding-left: 10px}", "p.level7 {padding-left: 70px}"},
        {9, "p.level1 {padding-left: 9px}", "p.level9 {padding-left: 81px}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        TextWriter writer;
        WriteHtmlStyleBlock(writer, c.levels);
        std::string text = Written(writer);
        EXPECT_NE(text.find(std::string(c.first) + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string(c.last) + "\n</style>"), std::string::npos) << text;
    }
}

TEST(HtmlTableWriter, StripesStartAfterTheColumnTitles)
{
    FixtureTable table;
    table.flags.columnTitles = true;
    table.flags.headers = false;
    TextWriter writer;
    writer.SetLineEndChar('\n');
    HtmlTableWriter(writer, table).WriteDataTable();
    std::string text = Written(writer);
    // With titles the title row comes first, the first data row is plain and the next is striped.
    EXPECT_NE(text.find("</tr>\n<tr><td"), std::string::npos) << "the first data row is plain\n" << text;
    EXPECT_NE(text.find("</tr>\n<tr class=\"gridline\"><td"), std::string::npos) << text;

    table.flags.columnTitles = false;
    table.flags.columnWidths = true;
    TextWriter without;
    without.SetLineEndChar('\n');
    HtmlTableWriter(without, table).WriteDataTable();
    text = Written(without);
    // Without titles the first row is striped and carries the column widths.
    EXPECT_NE(text.find("class=\"analysis\">\n<tr class=\"gridline\"><td width=\"120\">"), std::string::npos)
        << "without column titles the first row is striped and carries the widths\n" << text;
    // Row 1's empty text cell is written self-closing but keeps its width.
    EXPECT_NE(text.find("<td width=\"200\"/>\n"), std::string::npos) << "an empty cell with its width\n" << text;
}

TEST(HtmlTableWriter, CardLinksEscapeTheirAttribute)
{
    TextWriter writer;
    // Inside the card attribute the path goes in brackets followed by the key, and the link text
    // is the name, a colon and the key. Both escape markup characters.
    WriteHtmlCardLink(writer, "/data/\"x\" <y>.vek", "<y>.vek", "240105-1");
    EXPECT_EQ(Written(writer),
              "<a card=\"[/data/&quot;x&quot; &lt;y&gt;.vek]240105-1\">&lt;y&gt;.vek: 240105-1</a>");
}

// A web request in progress, as the web service answers one.
class AnsweringWebRequest final : public HeadlessModelServices {
public:
    bool IsWebRequestActive() override { return true; }
};

TEST(HtmlTableWriter, WebCardLinksGoToTheGatewayOnlyWhileARequestIsAnswered)
{
    Base base(FilePath("/data/shop.vek"), 0);
    String code;
    // The base's link code is read only to build the expected href.
    base.GetLinkCode(code);
    {
        TextWriter writer;
        WriteWebCardLink(writer, base, "240105-1 <x>");
        // With no request active, only the escaped key is written.
        EXPECT_EQ(Written(writer), "240105-1 &lt;x&gt;");
    }
    AnsweringWebRequest request;
    ScopedService<ModelServices> answering(&request);
    TextWriter writer;
    WriteWebCardLink(writer, base, "240105-1 <x>");
    EXPECT_EQ(Written(writer), "<a href=\"?card=" + std::string(code.CStr()) + ":240105-1 &lt;x&gt;\">240105-1 &lt;x&gt;</a>");
}

TEST(HtmlTableWriter, SortLinksKeepAPageOfAllAndEscapeTheAddress)
{
    struct Case {
        const char* address;
        const char* href;
    };
    const Case cases[] = {
        {"/vek?base=b&page=2&sort=A", "href=\"/vek?base=b&amp;sort=V1\""},
        {"/vek?base=b&page=all", "href=\"/vek?base=b&amp;page=all&amp;sort=V1\""},
        // The query's fields are percent-encoded again: what was typed never reaches the link raw.
        {"/vek?q=\"><script>", "href=\"/vek?q=%22%3E%3Cscript%3E&amp;sort=V1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        FixtureTable table;
        TextWriter writer;
        writer.SetLineEndChar('\n');
        HtmlTableWriter(writer, table).WriteColumnTitleWithSortLink(2, c.address);
        std::string text = Written(writer);
        EXPECT_NE(text.find(c.href), std::string::npos) << text;
        EXPECT_NE(text.find("Amount&nbsp;&Delta;</a></th>"), std::string::npos) << text;
    }
}

TEST(HtmlTableWriter, WebPagesOfATable)
{
    struct Case {
        int32_t kind;
        int32_t rows;
        int32_t pages;
    };
    // Boundaries traced: no rows gives no pages, 1 to 44 rows give one page, 45 give two and 85
    // give three. Kinds 1 and 2 split at the same place.
    const Case cases[] = {{2, 0, 0}, {2, 1, 1}, {2, 44, 1}, {2, 45, 2}, {2, 85, 3}, {1, 44, 1}, {1, 45, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.rows));
        FixtureTable table;
        table.kind = c.kind;
        table.rowCount = c.rows;
        HtmlPageTable pages;
        pages.Build(table);
        EXPECT_EQ(pages.PageCount(), c.pages);
    }
    // A card of rows 38-45 (no break inside it): the first page ends before it.
    FixtureTable cards;
    cards.rowCount = 60;
    cards.breaks.assign(60, true);
    for (int32_t row = 38; row < 45; ++row)
        cards.breaks[size_t(row)] = false;
    HtmlPageTable pages;
    pages.Build(cards);
    ASSERT_EQ(pages.PageCount(), 2);
    // PageStarts is zero-based, so index 1 is the second page's first row. PageRows numbers pages
    // from 1.
    EXPECT_EQ(pages.PageStarts()[1], 38);
    int32_t first = 0;
    int32_t last = 0;
    ASSERT_TRUE(pages.PageRows(1, first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 37);
    // kLastPage resolves to the final page, here rows 38 to 59.
    ASSERT_TRUE(pages.PageRows(HtmlPageTable::kLastPage, first, last));
    EXPECT_EQ(first, 38);
    EXPECT_EQ(last, 59);
}

TEST(HtmlTableWriter, APendingMessageEndsTheWebPage)
{
    FixtureTable table;
    table.notes = "Notes";
    HtmlPageTable pages;
    pages.Build(table);
    // A pending error with markup in its text is written after a <br> as its code, a colon and the
    // escaped message, and writing it clears the error.
    SetErrorCode(605);
    GetPendingError().message.AddText("a <file>");
    TextWriter writer;
    writer.SetLineEndChar('\n');
    WriteHtmlPage(writer, table, pages, 1, "/vek?base=b");
    std::string text = Written(writer);
    EXPECT_NE(text.find("<br>\n605: "), std::string::npos) << text;
    EXPECT_NE(text.find("a &lt;file&gt;"), std::string::npos) << text;
    EXPECT_FALSE(IsErrorPending());
    EXPECT_NE(text.find("<!-- analysis notes -->"), std::string::npos);
    ScratchFolder folder;
    // WriteHtmlPage writes only rows, so the fragment is wrapped in a minimal document before the
    // checker sees it.
    EXPECT_EQ(HtmlCheckerReport(folder, "<html><body><table>\n" + text + "</table></body></html>\n"), "");
}

// A web page formats its cells with the separators of the table's export options (0 keeps the
// program's, 1 is none) and gives the program its own back afterwards. Before, the pages used
// whatever the request had set.
TEST(HtmlTableWriter, AWebPageUsesTheTablesSeparatorsForItsOwnTime)
{
    // The program's pair is read before any page runs, so the check after each page compares
    // against it.
    const SeparatorPair program = GetSeparators();
    struct Case {
        const char* name;
        HtmlSeparatorCodes codes;
        char16_t decimal;
        char16_t thousands;
    };
    // In the third case the decimal code keeps the program's decimal separator, while code 1
    // removes the thousands separator, seen as 0.
    const Case cases[] = {
        {"the program's", {0, 0}, program.decimalSeparator, program.thousandsSeparator},
        {"the table's own", {',', '\''}, u',', u'\''},
        {"no thousands separator", {0xFEFF, 1}, program.decimalSeparator, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureTable table;
        table.separators = c.codes;
        HtmlPageTable pages;
        pages.Build(table);
        TextWriter writer;
        WriteHtmlPage(writer, table, pages, 1, "/vek?base=b");
        // separatorsSeen holds what the last row formatting saw. The two checks after it show the
        // program's pair is restored once the page is written.
        EXPECT_EQ(table.separatorsSeen.decimalSeparator, c.decimal);
        EXPECT_EQ(table.separatorsSeen.thousandsSeparator, c.thousands);
        EXPECT_EQ(GetSeparators().decimalSeparator, program.decimalSeparator);
        EXPECT_EQ(GetSeparators().thousandsSeparator, program.thousandsSeparator);
    }
}

}  // namespace
}  // namespace vek
