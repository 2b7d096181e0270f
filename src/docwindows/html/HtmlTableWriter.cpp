// HtmlTableWriter: the export document and the web tables, line by line as other programs read them.
#include "docwindows/html/HtmlTableWriter.h"

#include <string>

#include "foundation/streams/QueryString.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/links/BaseLinkRegistry.h"
#include "model/templates/AnalysisTemplate.h"
#include "text/HtmlColours.h"
#include "text/LinkRegistry.h"

namespace vek {

namespace {

// The style block, line by line; the level classes follow before its end.
constexpr const char* kHtmlStyleLines[] = {
    "<style type=\"text/css\">",
    "body {background-color: #FFFFFF; margin: 8}",
    "td.analysistitle {font-family: Arial; padding-bottom: 10px}",
    "span.basetitle {color: #E35C2F; font-size: 10pt; font-weight: bold}",
    "span.analysistitle {color: #505050; font-size: 14pt}",
    "td.notes {padding-bottom: 16px}",
    "p.notes {background-color: #F4F3BF; font-family: Times; font-size: 10pt; border: 0 ridge; padding: 5px 10px}",
    "td.definition {font-family: Arial; font-size: 10pt; padding-bottom: 12px}",
    "table.definition {font-family: Arial; font-size: 8pt; padding-left: 10px}",
    "table.analysis {background-color: #FFFFFF; font-family: Arial; font-size: 8pt; border: 1 solid #F0F0F0}",
    "tr.columntitles {background-color: #D5E3F1}",
    "tr.gridline {background-color: #EEF2FA}",
    "td.cardtitle {font-family: Arial; font-size: 10pt; padding-bottom: 8px}",
};

// The export and the web tables open their data table with this same tag.
constexpr char kHtmlDataTableStart[] = "<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\" class=\"analysis\">";

// A code with no colour name also counts as black, so no font element is written for it.
bool IsBlackHtmlColour(int32_t colourCode)
{
    const char* name = HtmlColourName(colourCode);
    return name == nullptr || std::string_view(name) == "black";
}

// Every CR-separated piece of a text, empty pieces included.
template <typename Each>
void ForEachHtmlNotesLine(const std::string& text, Each&& each)
{
    // The loop runs while start is at most the size, so a trailing CR yields a last empty piece,
    // and empty text yields one piece. "a\rb" gives "a", then "b" as the last; "a\r" gives "a",
    // then "" as the last.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\r', start);
        if (end == std::string::npos)
            end = text.size();
        each(text.substr(start, end - start), end == text.size());
        start = end + 1;
    }
}

}  // namespace

// These defaults serve sources that need no more: no tree levels and no definition. Every row is
// written (height 2) and may end a page. There are no sort or cell links, and separator codes 0
// keep the program's own.
HtmlTableSource::~HtmlTableSource() = default;
int32_t HtmlTableSource::HtmlRowTreeLevel(int32_t) const { return 0; }
int32_t HtmlTableSource::HtmlLevelCount() const { return 0; }
void HtmlTableSource::WriteHtmlDefinition(TextWriter&) {}
int32_t HtmlTableSource::HtmlRowHeight(int32_t) const { return 2; }
bool HtmlTableSource::IsHtmlPageBreakRow(int32_t) const { return true; }
std::string HtmlTableSource::HtmlColumnSortLink(int32_t) const { return {}; }
std::string HtmlTableSource::HtmlCellLink(int32_t, int32_t, std::string_view) const { return {}; }
HtmlSeparatorCodes HtmlTableSource::HtmlSeparators() const { return {}; }

// Each default table builds a fresh writer, which reads the flags and the columns from the source
// again.
void HtmlTableSource::WriteHtmlDataTable(TextWriter& writer)
{
    HtmlTableWriter(writer, *this).WriteDataTable();
}

void HtmlTableSource::WriteHtmlTable(TextWriter& writer, int32_t first, int32_t last, std::string_view pageAddress)
{
    HtmlTableWriter(writer, *this).WriteWebTable(first, last, pageAddress);
}

void HtmlTableSource::WriteHtmlWebCell(HtmlTableWriter& html, TextWriter& writer, int32_t row, int32_t column,
                                       const HtmlCell& cell, std::string_view pageAddress)
{
    // With an empty link the cell is written alone; otherwise it goes inside an anchor of class
    // "data".
    const std::string link = HtmlCellLink(row, column, pageAddress);
    if (!link.empty()) {
        writer.PutText("<a class=\"data\"");
        writer.PutAttributeAllowEmpty("href", link.c_str());
        writer.PutText(">");
    }
    html.WriteCell(cell);
    if (!link.empty())
        writer.PutText("</a>");
}

// The padding per level narrows as the levels grow: 11 pixels for up to 5 levels, 10 for up to 8,
// 9 for more. Level 8 of 8 is therefore padded 80 pixels.
int32_t HtmlLevelPaddingStep(int32_t levelCount)
{
    if (levelCount <= 5)
        return 11;
    return levelCount <= 8 ? 10 : 9;
}

void WriteHtmlStyleBlock(TextWriter& writer, int32_t levelCount)
{
    for (const char* line : kHtmlStyleLines)
        writer.WriteLine(line);
    // The level classes follow the fixed lines; a count of 0 writes none.
    const int32_t step = HtmlLevelPaddingStep(levelCount);
    for (int32_t level = 1; level <= levelCount; ++level) {
        writer.PutText("p.level");
        writer.PutInt(level);
        writer.PutText(" {padding-left: ");
        writer.PutInt(level * step);
        writer.WriteLine("px}");
    }
    writer.WriteLine("</style>");
}

// The answer says whether a font element was opened, so the caller knows whether to close it.
bool WriteHtmlFontStart(TextWriter& writer, int32_t colourCode)
{
    if (IsBlackHtmlColour(colourCode))
        return false;
    writer.PutText("<font");
    writer.PutAttribute("color", HtmlColourName(colourCode));
    writer.PutText(">");
    return true;
}

void WriteHtmlCardLink(TextWriter& writer, std::string_view basePath, std::string_view baseName,
                       std::string_view cardKey)
{
    // The copies give the writer terminated texts. The card attribute holds "[path]key", and the
    // link text is "name: key".
    const std::string path(basePath);
    const std::string name(baseName);
    const std::string key(cardKey);
    writer.PutText("<a card=\"[");
    writer.PutEscapedText(path.c_str());
    writer.PutText("]");
    writer.PutEscapedText(key.c_str());
    writer.PutText("\">");
    writer.PutEscapedText(name.c_str());
    writer.PutText(": ");
    writer.PutEscapedText(key.c_str());
    writer.PutText("</a>");
}

void WriteWebCardLink(TextWriter& writer, const Base& base, std::string_view cardKey)
{
    const std::string key(cardKey);
    NoteLinkServices& links = Service<NoteLinkServices>::Get();
    // Outside a web request, or when web links are to be plain, the key is written as escaped text
    // only.
    if (!Service<ModelServices>::Get().IsWebRequestActive() || links.WebLinksPlain()) {
        writer.PutEscapedText(key.c_str());
        return;
    }
    // The card field joins the base's link code and the key with a colon; the "\">" after it ends
    // what BeginWebLink opens.
    String code;
    base.GetLinkCode(code);
    links.BeginWebLink(writer, nullptr);
    writer.PutText("card=");
    writer.PutEscapedText(code);
    writer.PutText(":");
    writer.PutEscapedText(key.c_str());
    writer.PutText("\">");
    writer.PutEscapedText(key.c_str());
    writer.PutText("</a>");
}

HtmlTableWriter::HtmlTableWriter(TextWriter& writer, HtmlTableSource& source)
    : writer(writer), source(source), flags(source.HtmlFlags())
{
    // The flags and columns are read once here, and every write uses these copies.
    const int32_t count = source.HtmlColumnCount();
    for (int32_t column = 0; column < count; ++column)
        columns.push_back(source.HtmlColumnAt(column));
}

void HtmlTableWriter::WriteExport()
{
    // The entity mode is set before anything is written, so all the escaped text that follows uses
    // it.
    writer.SetUseHtmlEntities(flags.namedEntities);
    writer.WriteLine("<html>");
    writer.WriteLine("<head>");
    writer.WriteHtmlContentTypeMeta();
    WriteHtmlStyleBlock(writer, source.HtmlLevelCount());
    if (flags.windowTitle) {
        writer.PutText("<title>");
        writer.PutEscapedText(source.HtmlTitle().c_str());
        writer.WriteLine("</title>");
        writer.EndRow();
    }
    writer.WriteLine("</head>");
    writer.EndRow();
    writer.WriteLine("<body>");
    writer.WriteLine("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\">");
    writer.EndRow();
    // The sections follow a fixed order, each under its own flag; the data table comes last and is
    // always written.
    if (flags.windowTitle)
        WriteTitleRow();
    if (flags.notes)
        WriteNotesSection(false);
    if (flags.definition) {
        writer.WriteHtmlComment("analysis definition");
        source.WriteHtmlDefinition(writer);
    }
    source.WriteHtmlDataTable(writer);
    writer.WriteLine("</table>");
    writer.WriteLine("</body>");
    writer.WriteLine("</html>");
}

void HtmlTableWriter::WriteTitleRow()
{
    writer.WriteHtmlComment("analysis title");
    writer.WriteLine("<tr><td class=\"analysistitle\">");
    writer.PutText("<span class=\"basetitle\">");
    writer.PutEscapedText(source.HtmlBaseFileName().c_str());
    writer.WriteLine("</span><br/>");
    writer.PutText("<span class=\"analysistitle\">");
    writer.PutEscapedText(source.HtmlTitle().c_str());
    writer.WriteLine("</span><br/>");
    writer.WriteLine("</td></tr>");
    writer.EndRow();
}

void HtmlTableWriter::WriteNotesSection(bool web)
{
    // Empty notes write nothing, not even the section's row.
    const std::string notes = source.HtmlNotes();
    if (notes.empty())
        return;
    writer.WriteHtmlComment("analysis notes");
    writer.WriteLine("<tr><td class=\"notes\">");
    writer.WriteLine("<p class=\"notes\">");
    const LinkRegistry& links = source.HtmlLinks();
    ForEachHtmlNotesLine(notes, [&](const std::string& line, bool last) {
        if (!line.empty()) {
            // The export makes anchors of web addresses only; the web page also turns links to
            // bases into web links. Either way only the registry's allowed schemes become anchors.
            if (web)
                links.WriteText(writer, line.c_str());
            else
                links.WriteUrlAnchors(writer, line.c_str());
        }
        // A break goes only between pieces, so an empty piece in the middle still yields a blank
        // line.
        if (!last)
            writer.WriteLine("<br/>");
    });
    writer.EndRow();
    writer.WriteLine("</p>");
    writer.WriteLine("</td></tr>");
    writer.EndRow();
}

void HtmlTableWriter::WriteExportColumnTitles()
{
    writer.WriteLine("<tr class=\"columntitles\">");
    for (const HtmlColumn& column : columns) {
        // Each column gets one th. Widths appear only with the widths flag; the alignment is
        // always written.
        writer.PutText("<th");
        if (flags.columnWidths)
            writer.PutIntAttribute("width", column.width);
        writer.PutAttribute("align", column.rightAligned ? "right" : "left");
        writer.PutText(">");
        if (column.bold)
            writer.PutText("<b>");
        writer.PutEscapedText(column.title.c_str());
        if (column.bold)
            writer.PutText("</b>");
        writer.PutText("</th>");
        writer.EndRow();
    }
    writer.PutText("</tr>");
    writer.EndRow();
}

void HtmlTableWriter::WriteDataTable()
{
    writer.WriteHtmlComment("analysis data");
    writer.WriteLine("<tr><td>");
    writer.WriteLine(kHtmlDataTableStart);
    // The counter sets the stripes. After a title row the first data row gets 2 and is plain;
    // without a title row it gets 1 and is striped.
    int32_t counter = 0;
    if (flags.columnTitles) {
        WriteExportColumnTitles();
        counter = 1;
    }
    const int32_t firstDataRow = source.HtmlFirstDataRow();
    // Header rows are the rows before the first data row. With the first data row at 2 of 10 rows,
    // headers off and data on write rows 2 to 9; with both off, nothing is written.
    const int32_t from = flags.headers ? 0 : firstDataRow;
    const int32_t to = flags.dataRows ? source.HtmlRowCount() : firstDataRow;
    for (int32_t row = from; row < to; ++row) {
        ++counter;
        // Without a title row the widths go on the first row's cells.
        WriteExportRow(row, counter, !flags.columnTitles && row == from && flags.columnWidths);
    }
    writer.WriteLine("</table>");
    writer.WriteLine("</td></tr>");
    writer.EndRow();
}

void HtmlTableWriter::WriteExportRow(int32_t row, int32_t counter, bool widths)
{
    cells.clear();
    // Cells are written up to the last column with text, bounded also by the columns and the cells
    // given. An empty row (-1) writes an empty tr.
    const int32_t lastColumn = source.FormatHtmlRow(row, cells);
    const int32_t level = source.HtmlRowTreeLevel(row);
    writer.PutText(counter % 2 == 1 ? "<tr class=\"gridline\">" : "<tr>");
    for (int32_t c = 0; c <= lastColumn && c < int32_t(columns.size()) && c < int32_t(cells.size()); ++c) {
        const HtmlColumn& column = columns[size_t(c)];
        const HtmlCell& cell = cells[size_t(c)];
        writer.PutText("<td");
        if (widths)
            writer.PutIntAttribute("width", column.width);
        // An empty cell closes itself at once and keeps only its width.
        if (cell.text.empty()) {
            writer.WriteLine("/>");
            continue;
        }
        if (column.rightAligned)
            writer.PutAttribute("align", "right");
        writer.PutText(">");
        // The level paragraph wraps only the first column and is padded by the level's style
        // class.
        const bool levelled = c == 0 && level > 0;
        if (levelled) {
            writer.PutText("<p class=\"level");
            writer.PutInt(level);
            writer.PutText("\">");
        }
        const bool font = WriteHtmlFontStart(writer, cell.colour);
        if (cell.bold)
            writer.PutText("<b>");
        PutCellText(cell.text);
        if (cell.bold)
            writer.PutText("</b>");
        if (font)
            writer.PutText("</font>");
        if (levelled)
            writer.PutText("</p>");
        writer.WriteLine("</td>");
    }
    writer.PutText("</tr>");
    writer.EndRow();
}

void HtmlTableWriter::PutCellText(const std::string& text)
{
    // Quote stripping drops every " and ' before escaping; without it the text is escaped as it
    // is.
    if (!flags.stripQuotes) {
        writer.PutEscapedText(text.c_str());
        return;
    }
    std::string stripped;
    for (char c : text) {
        if (c != '"' && c != '\'')
            stripped += c;
    }
    writer.PutEscapedText(stripped.c_str());
}

void HtmlTableWriter::WriteCell(const HtmlCell& cell)
{
    const bool font = WriteHtmlFontStart(writer, cell.colour);
    if (cell.bold)
        writer.PutText("<b>");
    const LinkRegistry& links = source.HtmlLinks();
    // A cell with links goes through the registry, which writes them as markup, so quote stripping
    // does not apply to it.
    if (links.HasLinks(cell.text.c_str()))
        links.WriteHtmlText(writer, cell.text.c_str());
    else
        PutCellText(cell.text);
    if (cell.bold)
        writer.PutText("</b>");
    if (font)
        writer.PutText("</font>");
}

namespace {

// A byte of a link's query that may stand as it is.
bool IsPlainQueryByte(uint8_t byte)
{
    // Letters, digits and the listed punctuation stand as they are; every other byte is escaped.
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           std::string_view("-_.~*:,!@$()").find(char(byte)) != std::string_view::npos;
}

void AppendQueryPart(std::string& out, std::string_view text)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    // Each byte is handled alone: a space becomes +, and any other escaped byte becomes %XX in
    // upper-case hex. So '&' becomes %26, and a two-byte character becomes two escapes.
    for (char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (IsPlainQueryByte(byte)) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
}

}  // namespace

std::string WebLinkAddress(std::string_view pageAddress, std::initializer_list<std::string_view> dropped,
                           std::string_view name, std::string_view value)
{
    // Everything before '?' is the path; without a '?', the whole address is the path.
    const size_t query = pageAddress.find('?');
    std::string address;
    // The path is the page's own; the characters that could end the attribute or start markup are
    // escaped there as well.
    for (char c : pageAddress.substr(0, query)) {
        // Only quotes, angle brackets, percent signs, spaces and control bytes of the path are
        // escaped, so its slashes stay readable.
        if (c == '"' || c == '<' || c == '>' || c == '%' || c == ' ' || static_cast<uint8_t>(c) < 32)
            AppendQueryPart(address, std::string_view(&c, 1));
        else
            address += c;
    }
    // The first pair put starts the query with '?', and each later pair starts with '&'.
    char separator = '?';
    auto put = [&](std::string_view field, std::string_view text) {
        address += separator;
        separator = '&';
        AppendQueryPart(address, field);
        address += '=';
        AppendQueryPart(address, text);
    };
    if (query != std::string_view::npos) {
        std::string_view cursor = pageAddress.substr(query + 1);
        String field;
        String text;
        // The page's pairs are re-encoded in order. A dropped field is left out, except page=all,
        // which is kept.
        while (NextQueryPair(cursor, field, text)) {
            const std::string_view fieldName = field.View();
            bool drop = false;
            for (std::string_view name : dropped)
                drop = drop || fieldName == name;
            if (drop && !(fieldName == "page" && text.View() == "all"))
                continue;
            put(fieldName, text.View());
        }
    }
    // The new pair always comes last. With page and sort dropped and sort=2, "/t?page=3&x=1" gives
    // "/t?x=1&sort=2", and "/t?page=all" gives "/t?page=all&sort=2".
    put(name, value);
    return address;
}

void WriteSortLinkStart(TextWriter& writer, std::string_view pageAddress, std::string_view sortValue)
{
    // Dropping page and sort makes a sort link leave the current page number, though page=all
    // stays, and replace the old sort.
    const std::string address = WebLinkAddress(pageAddress, {"page", "sort"}, "sort", sortValue);
    writer.PutText("<a class=\"columntitle\"");
    writer.PutAttributeAllowEmpty("href", address.c_str());
    writer.PutText(">");
}

void HtmlTableWriter::WriteColumnTitleWithSortLink(int32_t c, std::string_view pageAddress)
{
    const HtmlColumn& column = columns[size_t(c)];
    writer.PutText("<th");
    // Web column titles always carry their width.
    writer.PutIntAttribute("width", column.width);
    writer.PutAttribute("align", column.rightAligned ? "right" : "left");
    writer.PutText(">");
    const std::string sortValue = source.HtmlColumnSortLink(c);
    if (!sortValue.empty())
        WriteSortLinkStart(writer, pageAddress, sortValue);
    // The title goes through the link registry, and the sort mark follows it inside the link.
    source.HtmlLinks().WriteText(writer, column.title.c_str());
    if (column.sortState == kHtmlSortedDown)
        writer.PutText("&nbsp;&nabla;");
    else if (column.sortState == kHtmlSortedUp)
        writer.PutText("&nbsp;&Delta;");
    if (!sortValue.empty())
        writer.PutText("</a>");
    writer.WriteLine("</th>");
}

void HtmlTableWriter::WriteWebTable(int32_t first, int32_t last, std::string_view pageAddress)
{
    // Card window pages are marked as card data; all other kinds are marked as analysis data.
    writer.WriteHtmlComment(source.HtmlWindowKind() == kHtmlCardKind ? "card data" : "analysis data");
    writer.WriteLine("<tr><td>");
    writer.WriteLine(kHtmlDataTableStart);
    writer.WriteLine("<tr class=\"columntitles\">");
    for (int32_t c = 0; c < int32_t(columns.size()); ++c)
        WriteColumnTitleWithSortLink(c, pageAddress);
    writer.WriteLine("</tr>");
    writer.EndRow();
    // Stripes count from stripeBase. A spacer row is not written and restarts them at the next
    // row. A row that may not end a page, or an empty row, restarts them at itself.
    int32_t stripeBase = first;
    for (int32_t row = first; row <= last; ++row) {
        if (source.HtmlRowHeight(row) < 2) {
            stripeBase = row + 1;
            continue;
        }
        // Rows 0 to 3 that may all end a page stripe as plain, gridline, plain, gridline. If row 1
        // may not end a page, rows 1 to 3 become plain, gridline, plain.
        if (!source.IsHtmlPageBreakRow(row))
            stripeBase = row;
        cells.clear();
        const int32_t lastColumn = source.FormatHtmlRow(row, cells);
        // A row with no text is written as one blank line.
        if (lastColumn < 0) {
            writer.WriteLine("<tr><td><br/></td></tr>");
            stripeBase = row;
            continue;
        }
        writer.PutText((row - stripeBase) % 2 == 1 ? "<tr class=\"gridline\">" : "<tr>");
        // Unlike the export, a web row writes a cell for every column; empty or missing cells are
        // written as "<td/>".
        for (int32_t c = 0; c < int32_t(columns.size()); ++c) {
            const HtmlCell* cell = c < int32_t(cells.size()) ? &cells[size_t(c)] : nullptr;
            if (cell == nullptr || cell->text.empty()) {
                writer.WriteLine("<td/>");
                continue;
            }
            writer.PutText("<td");
            if (columns[size_t(c)].rightAligned)
                writer.PutAttribute("align", "right");
            writer.PutText(">");
            // The source writes the cell's contents, so windows can wrap them in their own links.
            source.WriteHtmlWebCell(*this, writer, row, c, *cell, pageAddress);
            writer.WriteLine("</td>");
        }
        writer.PutText("</tr>");
        writer.EndRow();
    }
    writer.WriteLine("</table>");
    writer.WriteLine("</td></tr>");
    writer.EndRow();
}

void HtmlTableWriter::WriteXmlNotes()
{
    // Notes go into the XML only when the notes flag is set.
    if (flags.notes)
        WriteXmlNotesElement(writer, source.HtmlNotes().c_str());
}

}  // namespace vek
