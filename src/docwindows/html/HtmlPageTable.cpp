// HtmlPageTable: page starts that keep cards whole, and one web page of a table.
#include "docwindows/html/HtmlPageTable.h"

#include <string>

#include "docwindows/html/HtmlTableSource.h"
#include "docwindows/html/HtmlTableWriter.h"
#include "foundation/messages/ExportSeparators.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"

namespace vek {

namespace {

// How far back from the page's last possible row a kept page break is looked for.
constexpr int32_t kPageBreakSearch = 9;

// Cuts the rows first..last (of one page, or of all) to the whole pages within the bound: the answer
// is the page that follows the cut, 0 when nothing was cut. A single page above the bound (a table
// whose pages do not divide it) is cut at the bound itself.
int32_t CutToBound(const HtmlPageTable& pages, int32_t first, int32_t& last)
{
    if (last - first + 1 <= HtmlPageTable::kMostRowsPerWebPage)
        return 0;
    int32_t kept = -1;
    int32_t next = 0;
    for (int32_t p = 1; p <= pages.PageCount(); ++p) {
        int32_t pageFirst = 0;
        int32_t pageLast = -1;
        if (!pages.PageRows(p, pageFirst, pageLast) || pageFirst < first)
            continue;
        if (pageLast - first + 1 > HtmlPageTable::kMostRowsPerWebPage)
            break;
        kept = pageLast;
        next = p + 1;
    }
    if (kept < first) {
        last = first + HtmlPageTable::kMostRowsPerWebPage - 1;
        return 0;
    }
    last = kept;
    return next;
}

// Says that the page stops, with a link to the page that follows it.
void WriteNextPartRow(TextWriter& writer, int32_t nextPage, std::string_view pageAddress)
{
    String address;
    address.AssignBytes(pageAddress.data(), int32_t(pageAddress.size()));
    address.RemoveQueryParam("page");
    address.TidyQuery();
    address.AppendCStr("&page=");
    address.AppendCStr(std::to_string(nextPage).c_str());
    writer.WriteHtmlComment("page cut");
    writer.WriteLine("<tr><td class=\"notes\">");
    writer.PutText("<p class=\"notes\">");
    writer.PutEscapedText(LoadText(text::kWebPageCut));
    writer.PutText(" <a href=\"");
    writer.PutMarkupEscaped(address.CStr());
    writer.PutText("\">");
    writer.PutEscapedText(LoadText(text::kWebNextPart));
    writer.WriteLine("</a></p>");
    writer.WriteLine("</td></tr>");
}

}  // namespace

void HtmlPageTable::Build(const HtmlTableSource& source)
{
    rowCount = source.HtmlRowCount();
    starts.clear();
    if (rowCount <= 0) {
        pageCount = 0;
        return;
    }
    if (rowCount <= kSinglePageRows) {
        pageCount = 1;
        return;
    }
    const int32_t kind = source.HtmlWindowKind();
    if (kind != kHtmlCardsKind && kind != kHtmlCardKind) {
        pageCount = (rowCount + 35) / kPageRows;
        return;
    }
    const int32_t lastRow = rowCount - 1;
    for (int32_t start = 0;;) {
        starts.push_back(start);
        const int32_t end = start + kSinglePageRows - 1;
        if (end > lastRow)
            break;
        int32_t next = start + kPageRows;
        for (int32_t r = end; r >= end - kPageBreakSearch; --r) {
            if (source.IsHtmlPageBreakRow(r - 1) && !source.IsHtmlPageBreakRow(r)) {
                next = r;
                break;
            }
        }
        if (next > lastRow)
            break;
        start = next;
    }
    pageCount = int32_t(starts.size());
}

bool HtmlPageTable::PageRows(int32_t page, int32_t& first, int32_t& last) const
{
    if (rowCount <= 0)
        return false;
    first = 0;
    last = rowCount - 1;
    if (pageCount <= 1 || (page < 1 && page != kLastPage))
        return true;
    if (page == kLastPage || page > pageCount)
        page = pageCount;
    if (!starts.empty()) {
        first = starts[size_t(page - 1)];
        if (page < pageCount)
            last = starts[size_t(page)] - 1;
    } else {
        first = (page - 1) * kPageRows;
        if (page < pageCount)
            last = page * kPageRows - 1;
    }
    return true;
}

void WriteHtmlPage(TextWriter& writer, HtmlTableSource& source, const HtmlPageTable& pages, int32_t page,
                   std::string_view pageAddress)
{
    HtmlTableWriter table(writer, source);
    {
        // The cells are formatted with the table's own separators; the web user's come back after.
        const HtmlSeparatorCodes codes = source.HtmlSeparators();
        const ScopedExportSeparators separators(codes.decimal, codes.thousands, false);
        if (page <= 1)
            table.WriteNotesSection(true);
        int32_t first = 0;
        int32_t last = -1;
        int32_t nextPage = 0;
        if (pages.PageRows(page, first, last)) {
            nextPage = CutToBound(pages, first, last);
            source.WriteHtmlTable(writer, first, last, pageAddress);
        } else {
            source.WriteHtmlTable(writer, 0, -1, pageAddress);
        }
        if (nextPage > 0)
            WriteNextPartRow(writer, nextPage, pageAddress);
    }
    if (!IsErrorPending() || GetPendingError().message.code <= 0)
        return;
    const Message& message = GetPendingError().message;
    String text;
    message.Format(text);
    writer.WriteLine("<tr><td class=\"notes\">");
    writer.WriteLine("<p class=\"notes\">");
    writer.PutEscapedText(LoadText(text::kWebPageMessage));
    writer.WriteLine("<br>");
    writer.PutInt(message.code);
    writer.PutText(": ");
    writer.PutEscapedText(text);
    writer.EndRow();
    writer.WriteLine("</p>");
    writer.WriteLine("</td></tr>");
    writer.EndRow();
    ClearError();
}

}  // namespace vek
