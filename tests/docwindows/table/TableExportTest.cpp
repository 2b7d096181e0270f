// TableExportTest: a fixture table exported as text, HTML and XML in every encoding, with the append
// and continue flags, against golden files; every HTML and XML file it writes checked by xmllint; the
// text fields read back into the cells they came from; the export file name; an XML file that is
// never given a second root; and one HTML export drawn by a headless browser.
#include "docwindows/table/TableWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "docwindows/table/ExportFileName.h"
#include "drawing/ClipboardText.h"
#include "files/BaseFileTestSupport.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/CodePages.h"
#include "foundation/streams/TextWriter.h"
#include "gui/Application.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

// Cells that break naive writers: a tab, quotes, a line break, markup characters, letters outside
// ASCII, a row with empty trailing cells, and a header row before the data.
const std::vector<std::vector<std::string>> kExportCells = {
    {"Account", "Text", "Amount"},
    {"1910", "Cash\tbox \"A\"", "100.50"},
    {"3010", "Line one\rline two; \xC3\x85r <&>", "-7"},
    {"2640", "", ""},
    {"1002", "it's \xE2\x82\xAC 5", "12"},
};

class ExportTableWindow final : public TableWindow {
public:
    explicit ExportTableWindow(Base& base)
        : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 400, 300}, nullptr, &base, WindowOpen::DropEmpty)
    {
        new ColumnHeader(*this, 0, 60);
        new ColumnHeader(*this, 0, 120);
        auto* amount = new ColumnHeader(*this, 0, 50);
        amount->SetAlignment(ColumnAlignment::Right);
        FindColumn(0)->SetTitle("Account");
        FindColumn(1)->SetTitle("Text \"of line\"");
        FindColumn(2)->SetTitle("Amount");
        SetTitle("Shop: Sales <2024>");
        SetNotes("See https://example.com/?a=1&b=2\rjavascript:alert(1)");
        SetRowCount(int32_t(kExportCells.size()));
        SetFirstDataRow(1);
        FinishConstruction();
    }
    ~ExportTableWindow() override { PrepareDestruction(); }

    void FormatRow(int32_t row, RowRecord&) override
    {
        const auto& cells = kExportCells[size_t(row)];
        for (ColumnHeader* column = FirstColumn(); column != nullptr; column = column->Next()) {
            column->cell.text = cells[size_t(column->Index())];
            if (column->Index() == 2 && !column->cell.text.empty() && column->cell.text[0] == '-')
                column->cell.colour = 13;
            if (row == 0)
                column->cell.flags = kCellBold;
        }
    }
};

// Records the messages shown, answering as an absent user would.
class ShownMessages final : public MessageHandler {
public:
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        return message.answer;
    }
    std::vector<int32_t> codes;
};

std::string ExportGolden(const std::string& name)
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/export/" + name;
}

// Compares with the golden file; VEK_UPDATE_GOLDEN=1 writes it instead (to review before committing).
void ExpectGolden(const std::string& bytes, const std::string& name)
{
    SCOPED_TRACE(name);
    const std::string path = ExportGolden(name);
    if (std::getenv("VEK_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << bytes;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing golden file " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(bytes, golden.str());
}

// What xmllint says of a file (empty: nothing to say).
std::string XmllintReport(const std::string& path, bool html)
{
    const std::string command = std::string("xmllint ") + (html ? "--html " : "") + "--noout '" + path + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "xmllint could not be run";
    std::string report;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        report.append(buffer, n);
    const int status = pclose(pipe);
    if (status != 0 && report.empty())
        report = "xmllint failed";
    return report;
}

class TableExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        application = std::make_unique<Application>(true);
        base = std::make_unique<Base>(FilePath(folder.Path("Shop.vkx")), 0);
        window = std::make_unique<ExportTableWindow>(*base);
    }
    void TearDown() override
    {
        window.reset();
        base.reset();
        application.reset();
        ClearError();
    }

    // Exports into a file of the scratch folder and answers its bytes.
    std::string ExportBytes(const std::string& name, int32_t flags = 0, bool expectWritten = true)
    {
        const FilePath path(folder.Path(name));
        EXPECT_EQ(window->ExportToFile(path, flags), expectWritten) << name;
        return ScratchFolder::ReadFileBytes(path.CStr());
    }

    ScratchFolder folder;
    std::unique_ptr<Application> application;
    std::unique_ptr<Base> base;
    std::unique_ptr<ExportTableWindow> window;
};

TEST_F(TableExportTest, EachFormatMatchesItsGoldenFile)
{
    ExportOptions& options = window->GetExportOptions();
    options.windowTitle = options.notes = options.columnTitles = true;
    options.lineEnd = '\n';
    struct Case {
        const char* golden;
        int32_t format;
        int32_t quote;
        int32_t separator;
    };
    const Case cases[] = {
        {"plain.txt", kExportFormatText, 1, '\t'},
        {"quoted.txt", kExportFormatText, '"', ';'},
        {"table.html", kExportFormatHtml, 1, '\t'},
        {"table.xml", kExportFormatXml, 1, '\t'},
    };
    for (const Case& c : cases) {
        options.format = c.format;
        options.quote = c.quote;
        options.fieldSeparator = c.separator;
        ExpectGolden(ExportBytes(c.golden), c.golden);
    }
}

TEST_F(TableExportTest, EveryEncodingMatchesItsGoldenFileAndEveryMarkupFilePassesXmllint)
{
    ExportOptions& options = window->GetExportOptions();
    options.windowTitle = options.columnTitles = true;
    for (int32_t encoding = 0; encoding < kEncodingCount; ++encoding) {
        SCOPED_TRACE(encoding);
        options.encoding = encoding;
        options.format = kExportFormatText;
        const std::string suffix = std::string(EncodingShortName(encoding));
        test::MessageLog messages;
        ExpectGolden(ExportBytes("text-" + suffix + ".txt"), "text-" + suffix + ".txt");
        // Regression: a "€" or "Å" that a page has no form of became "." without a word (Latin 2
        // lacks "Å"; Latin 1, PC DOS OEM and Mac Roman CE lack "€").
        const bool lacksOne = encoding == kEncodingMacRomanCe || encoding == kEncodingLatin1 ||
                              encoding == kEncodingLatin2 || encoding == kEncodingPc8;
        EXPECT_EQ(messages.codes, lacksOne ? std::vector<int32_t>{message::kCharactersNotInEncoding} : std::vector<int32_t>{});
        options.format = kExportFormatHtml;
        const std::string html = "table-" + suffix + ".html";
        (void)ExportBytes(html);
        EXPECT_EQ(XmllintReport(folder.Path(html), true), "");
        options.format = kExportFormatXml;
        const std::string xml = "table-" + suffix + ".xml";
        (void)ExportBytes(xml);
        EXPECT_EQ(XmllintReport(folder.Path(xml), false), "");
    }
}

// Guards against exports that ended their lines with CR alone and began with a byte-order mark: on
// this platform a text file ends its lines with LF and carries no mark unless its options ask.
TEST_F(TableExportTest, DefaultOptionsEndLinesWithLfWithoutAMark)
{
    ExportOptions& options = window->GetExportOptions();
    options.windowTitle = options.columnTitles = true;
    struct Case {
        int32_t format;
        int32_t lineEnd;
        const char* wantedEnd;
    };
    const Case cases[] = {{kExportFormatText, 0, "\n"}, {kExportFormatHtml, 0, "\n"}, {kExportFormatXml, 0, "\n"},
                          {kExportFormatText, 2, "\r\n"}, {kExportFormatText, '\r', "\r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.lineEnd));
        options.format = c.format;
        options.lineEnd = c.lineEnd;
        const std::string text = ExportBytes("defaults.txt");
        EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u);
        const size_t firstEnd = text.find_first_of("\r\n");
        ASSERT_NE(firstEnd, std::string::npos);
        EXPECT_EQ(text.substr(firstEnd, std::strlen(c.wantedEnd)), c.wantedEnd);
        if (std::string(c.wantedEnd) == "\n") {
            EXPECT_EQ(text.find('\r'), std::string::npos);
        }
    }
}

// Fields as a reader of the export splits them: a record per line (CR or LF, as a line reader takes
// them), quoted fields with doubled quotes, else at each separator.
std::vector<std::vector<std::string>> SplitExport(const std::string& text, char separator, char quote)
{
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0 && c == quote) {
            if (quoted && i + 1 < text.size() && text[i + 1] == quote) {
                field += quote;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && c == separator) {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\n' || c == '\r') {
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
        } else {
            field += c;
        }
    }
    if (!field.empty() || !rows.back().empty())
        rows.back().push_back(field);
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

// Guards against the fault of text exports that wrote fields as they were: an embedded separator,
// line end or quote shifted the columns and rows after it; and against quoted fields that kept their
// line breaks, which split the record for every reader that takes a file line by line.
TEST_F(TableExportTest, TextFieldsReadBackIntoTheCellsTheyCameFrom)
{
    ExportOptions& options = window->GetExportOptions();
    options.lineEnd = '\n';
    struct Case {
        const char* name;
        char quote;
        char separator;
    };
    const Case cases[] = {{"quoted tab", '"', '\t'}, {"quoted semicolon", '"', ';'}, {"bare tab", 0, '\t'},
                          {"bare semicolon", 0, ';'}, {"single quotes", '\'', ','}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.quote = c.quote == 0 ? 1 : c.quote;
        options.fieldSeparator = c.separator;
        std::string text = ExportBytes("fields.txt");
        ASSERT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u) << "a UTF-8 export carries no byte-order mark";
        const auto rows = SplitExport(text, c.separator, c.quote);
        ASSERT_EQ(rows.size(), kExportCells.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            SCOPED_TRACE(r);
            std::vector<std::string> expected = kExportCells[r];
            while (!expected.empty() && expected.back().empty())
                expected.pop_back();
            // Line breaks inside a field become blanks, as the text import makes them; so does the
            // separator unless the field is quoted with the one quote the text import reads.
            for (std::string& cell : expected) {
                for (char& ch : cell) {
                    if ((ch == c.separator && c.quote != '"') || ch == '\r' || ch == '\n')
                        ch = ' ';
                }
            }
            EXPECT_EQ(rows[r], expected);
        }
    }
}

TEST_F(TableExportTest, AppendAndContinueFlags)
{
    ExportOptions& options = window->GetExportOptions();
    options.lineEnd = '\n';
    options.headers = false;
    struct Case {
        const char* golden;
        int32_t format;
        const char* before;  // null: no file
        int32_t flags;
    };
    const Case cases[] = {
        // A file of fewer than 7 bytes gets a whole export with its head.
        {"append-short.txt", kExportFormatText, "abc", kExportAppend},
        {"append-missing.html", kExportFormatHtml, nullptr, kExportAppend},
        // From 7 bytes on the export continues the file: an empty line, no mark, no head.
        {"append-long.txt", kExportFormatText, "first export\n", kExportAppend},
        {"append-long.html", kExportFormatHtml, "<p>before</p>\n", kExportAppend},
        // Continue without append writes a new file without mark and head.
        {"continue.html", kExportFormatHtml, "old text of the file", kExportContinue},
    };
    for (const Case& c : cases) {
        options.format = c.format;
        if (c.before != nullptr)
            folder.Write(c.golden, c.before);
        ExpectGolden(ExportBytes(c.golden, c.flags), c.golden);
    }
}

// Guards against the fault of appending an XML export to an existing result, which gave the file a
// second root element that no XML reader takes.
TEST_F(TableExportTest, AnXmlResultIsNeverAppendedTo)
{
    ShownMessages shown;
    ExportOptions& options = window->GetExportOptions();
    options.format = kExportFormatXml;
    const std::string first = ExportBytes("result.xml");
    EXPECT_EQ(ExportBytes("result.xml", kExportAppend, false), first);
    EXPECT_EQ(shown.codes, std::vector<int32_t>{message::kXmlExportNotAppended});
    EXPECT_EQ(XmllintReport(folder.Path("result.xml"), false), "");
    // A missing or nearly empty file is simply written.
    folder.Write("short.xml", "x");
    (void)ExportBytes("short.xml", kExportAppend);
    EXPECT_EQ(XmllintReport(folder.Path("short.xml"), false), "");
    EXPECT_EQ(shown.codes.size(), 1u);
}

// A chart view exports the picture it shows, whatever the format, and a picture is never added to
// another file. Before, an export in a chart view wrote nothing and said so.
TEST_F(TableExportTest, AChartViewExportsItsPicture)
{
    window->SetViewMode(1);
    EXPECT_EQ(window->GetExportExtension(), "png");
    for (int32_t format : {kExportFormatText, kExportFormatHtml, kExportFormatXml}) {
        SCOPED_TRACE(format);
        window->GetExportOptions().format = format;
        const std::string bytes = ExportBytes("chart");
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    }
    folder.Write("before.png", "an earlier picture");
    EXPECT_EQ(ExportBytes("before.png", kExportAppend, false), "an earlier picture");
    window->SetViewMode(0);
    window->GetExportOptions().format = kExportFormatText;
    EXPECT_NE(ExportBytes("table.txt").substr(0, 4), "\x89PNG") << "the table view writes its text again";
}

TEST_F(TableExportTest, TheCopyCommandPutsTheWholeTableOnTheClipboard)
{
    ASSERT_TRUE(window->CopyTable());
    const std::string text = GetClipboardText().value_or("");
    // The process's copy settings: tab-separated, no quotes, every row from the first, fields kept
    // whole by blanks in place of their tabs and line ends.
    EXPECT_EQ(text.find("Account\tText\tAmount"), 0u) << text;
    EXPECT_NE(text.find("1910\tCash box \"A\"\t100.50"), std::string::npos) << text;
    EXPECT_NE(text.find("3010\tLine one line two; "), std::string::npos) << text;
}

TEST_F(TableExportTest, AWindowWithoutColumnsWritesNothing)
{
    TextWriter writer;
    while (window->FirstColumn() != nullptr)
        delete window->FirstColumn();
    window->WriteExport(writer, 0);
    EXPECT_TRUE(writer.BufferedBytes().empty());
}

TEST_F(TableExportTest, SeparatorsAreTheExportsForItsOwnTimeOnly)
{
    const SeparatorPair before = GetSeparators();
    ExportOptions& options = window->GetExportOptions();
    options.decimalSeparator = ',';
    options.thousandsSeparator = '.';
    TextWriter writer;
    window->WriteExport(writer, 0);
    EXPECT_EQ(GetSeparators().decimalSeparator, before.decimalSeparator);
    EXPECT_EQ(GetSeparators().thousandsSeparator, before.thousandsSeparator);
}

TEST(ExportFileNameTest, NamesFromTitles)
{
    const std::string long200(200, 'x');
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        const char* label;
        std::string title;
        const char* extension;
        std::string name;
        const char* madeExtension;
    };
    const Case cases[] = {
        {"group names", "Shop: Sales: By month", "html", "Shop\\Sales\\By month", "html"},
        {"own extension", "report.csv", "html", "report.csv", ""},
        {"a dot before a slash is no extension", "v1.0/2", "txt", "v1.0-2", "txt"},
        // Guards against a "/" in a title naming a folder, and a NUL ending the name.
        {"slash and NUL", std::string("a/b\0c", 5), "txt", "a-b-c", "txt"},
        {"long title", long200, "html", std::string(20, 'x') + ellipsis + std::string(200 - 20 - (200 - 115 + 3), 'x'),
         "html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ExportFileName made = MakeExportFileName(c.title, c.extension);
        EXPECT_EQ(made.name, c.name);
        EXPECT_EQ(made.extension, c.madeExtension);
    }
    // The long title is cut to the limit less the extension and its dot.
    EXPECT_EQ(MakeExportFileName(long200, "html").name.size(), 115u);
    // Leading group names go first while the name is longer than the trim limit.
    const std::string group(50, 'g');
    EXPECT_EQ(MakeExportFileName(group + ": " + group + ": end", "txt").name, group + "\\end");
}

// Guards against the fault of cutting a long name inside a UTF-8 character.
TEST(ExportFileNameTest, CutsFallOnCharacterBoundaries)
{
    std::string title;
    for (int i = 0; i < 100; ++i)
        title += "\xC3\x85";  // "Å", two bytes
    for (const char* extension : {"", "txt", "html"}) {
        SCOPED_TRACE(extension);
        const std::string name = MakeExportFileName(title, extension).name;
        const size_t limit = 120 - (std::string_view(extension).empty() ? 0 : std::string_view(extension).size() + 1);
        EXPECT_LE(name.size(), limit);
        // Every byte sequence is whole: lead bytes are followed by their continuation bytes.
        for (size_t i = 0; i < name.size();) {
            const auto lead = uint8_t(name[i]);
            const size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
            ASSERT_NE(lead & 0xC0, 0x80) << "cut inside a character at " << i;
            ASSERT_LE(i + length, name.size());
            i += length;
        }
    }
}

// One HTML export drawn by a headless browser, kept as a picture in the build tree for a look.
TEST_F(TableExportTest, AnHtmlExportRendersInAHeadlessBrowser)
{
    const char* browsers[] = {"chromium", "chromium-browser", "google-chrome"};
    std::string browser;
    for (const char* name : browsers) {
        if (std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0) {
            browser = name;
            break;
        }
    }
    if (browser.empty())
        GTEST_SKIP() << "no chromium found: the HTML export is not rendered (install chromium to see it)";
    ExportOptions& options = window->GetExportOptions();
    options.windowTitle = options.notes = options.columnTitles = true;
    options.format = kExportFormatHtml;
    (void)ExportBytes("render.html");
    const std::string picture = std::string(VEK_BINARY_DIR) + "/artifacts/table-export.png";
    std::filesystem::create_directories(std::string(VEK_BINARY_DIR) + "/artifacts");
    std::filesystem::remove(picture);
    const std::string command = browser + " --headless --no-sandbox --disable-gpu --user-data-dir='" + folder.Path("profile") +
                                "' --window-size=800,600 --screenshot='" + picture + "' 'file://" +
                                folder.Path("render.html") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_TRUE(std::filesystem::exists(picture));
    EXPECT_GT(std::filesystem::file_size(picture), 1000u);
}

}  // namespace
}  // namespace vek
