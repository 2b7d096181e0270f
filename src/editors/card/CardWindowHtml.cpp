// CardWindow: the card as HTML (the "card data" table, its notes and signatures) and its web pages.
#include "editors/card/CardWindow.h"

#include <algorithm>

#include "docwindows/html/HtmlPageTable.h"
#include "foundation/memory/BitSet.h"
#include "docwindows/html/HtmlTableSource.h"
#include "docwindows/html/HtmlTableWriter.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextWriter.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/links/BaseLinkRegistry.h"
#include "model/selections/SubsetList.h"

namespace vek {

namespace {

// The card's rows as the page table sees them: a page may end after a line row only. Nothing else
// of a table source is asked by the page table.
class CardPageRows final : public HtmlTableSource {
public:
    // Holds references, so the source must not outlive `rows` or `base`. HtmlPageCount and
    // WriteHtmlPage keep it only for the length of the call.
    CardPageRows(const std::vector<CardRow>& rows, const Base& base) : rows(rows), base(base) {}

    HtmlExportFlags HtmlFlags() const override { return {}; }
    std::string HtmlTitle() const override { return {}; }
    std::string HtmlBaseFileName() const override { return {}; }
    std::string HtmlBasePath() const override { return {}; }
    std::string HtmlNotes() const override { return {}; }
    const LinkRegistry& HtmlLinks() const override { return base.GetLinkRegistry(); }
    int32_t HtmlWindowKind() const override { return kHtmlCardKind; }
    int32_t HtmlColumnCount() const override { return 0; }
    HtmlColumn HtmlColumnAt(int32_t) const override { return {}; }
    // Page rows are indices into `rows` itself, so the ranges the page table hands back can go
    // straight to WriteHtmlTable.
    int32_t HtmlRowCount() const override { return int32_t(rows.size()); }
    int32_t HtmlFirstDataRow() const override { return 0; }
    int32_t FormatHtmlRow(int32_t, std::vector<HtmlCell>&) override { return -1; }
    bool IsHtmlPageBreakRow(int32_t row) const override
    {
        // Rows outside the vector are never page breaks. Example: with 5 rows, row 5 or -1 answers
        // false even if the last row is a line.
        return row >= 0 && row < int32_t(rows.size()) && rows[size_t(row)].kind == CardRowKind::Line;
    }

private:
    const std::vector<CardRow>& rows;
    const Base& base;
};

// The further dimensions (2-31) stand apart from the line's own fields.
bool FollowsGap(const CardColumn& column, const CardColumn* previous)
{
    // True only where a further dimension (dataIndex from kCardDataFirstFurtherDimension to 32)
    // follows a column outside that range, so the gap comes once before the run of further
    // dimensions. The first column never gets one, because it has no previous column. Example:
    // dataIndex 1, then the first further dimension, then the next one gives a gap only before the
    // second column.
    return previous != nullptr && column.dataIndex >= kCardDataFirstFurtherDimension && column.dataIndex <= 32 &&
           !(previous->dataIndex >= kCardDataFirstFurtherDimension && previous->dataIndex <= 32);
}

void PutStampRow(TextWriter& writer, int32_t label, const StampedText& stamp)
{
    // Format writes the stamp's text into this fixed buffer of kStampedTextCapacity chars, which
    // is then escaped into the cell.
    char text[kStampedTextCapacity];
    stamp.Format(text);
    writer.PutText("<tr><td>");
    writer.PutEscapedText(LoadText(label));
    writer.PutText("</td><td>");
    writer.PutEscapedText(text);
    writer.PutText("</td></tr>");
    // Each stamp is one table row of its own: label cell, then text cell.
    writer.EndRow();
}

}  // namespace

// Each call writes the column titles again, so every page repeats them above its own slice of
// rows.
void CardWindow::WriteHtmlTable(TextWriter& writer, int32_t first, int32_t last, bool withSignatures)
{
    writer.WriteHtmlComment("card data");
    writer.WriteLine("<tr><td>");
    writer.WriteLine("<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\" class=\"analysis\">");
    writer.PutText("<tr class=\"columntitles\">");
    const CardColumn* previous = nullptr;
    for (const CardColumn& column : columns) {
        // The narrow empty header cell matches the empty body cell written at the same place
        // further down, so the columns stay aligned.
        if (FollowsGap(column, previous))
            writer.PutText("<th width=\"2\"/>");
        writer.PutText(column.header->IsRightAligned() ? "<th align=\"right\">" : "<th align=\"left\">");
        writer.PutEscapedText(column.header->ShownTitle().c_str());
        writer.PutText("</th>");
        previous = &column;
    }
    writer.WriteLine("</tr>");
    RowRecord record;
    // Clamps the asked range. Example: first -3 and last 100 with 10 rows give 0..9. With no rows,
    // last becomes -1 and no row is written.
    first = std::max(first, 0);
    last = std::min(last, int32_t(rows.size()) - 1);
    for (int32_t row = first; row <= last; ++row) {
        // Fills each column header's `cell` for this row; the loop below reads
        // `column.header->cell`, so this must come first.
        FormatRowCells(row);
        // Striping counts from `first`, so every page starts with a plain row.
        writer.PutText((row - first) % 2 == 0 ? "<tr>" : "<tr class=\"gridline\">");
        previous = nullptr;
        for (const CardColumn& column : columns) {
            if (FollowsGap(column, previous))
                writer.PutText("<td/>");
            previous = &column;
            const CellRecord& cell = column.header->cell;
            // An empty cell gets a bare td, with neither alignment nor font.
            if (cell.text.empty()) {
                writer.PutText("<td/>");
                continue;
            }
            writer.PutText(column.header->IsRightAligned() ? "<td align=\"right\">" : "<td>");
            // Only value columns (dataIndex from kCardDataFirstValue) of line rows get the cell's
            // colour; group and other rows print plain.
            const bool value = rows[size_t(row)].kind == CardRowKind::Line && column.dataIndex >= kCardDataFirstValue;
            // WriteHtmlFontStart reports whether it opened a font tag; the closing tag is written
            // only in that case.
            const bool font = value && WriteHtmlFontStart(writer, cell.colour);
            writer.PutEscapedText(cell.text.c_str());
            if (font)
                writer.PutText("</font>");
            writer.PutText("</td>");
        }
        writer.WriteLine("</tr>");
    }
    writer.WriteLine("</table>");
    writer.WriteLine("<br/>");
    writer.WriteLine("</td></tr>");
    // Notes and signatures follow only when asked for and the range ends at the card's last row,
    // so paged output shows them once, after the final page. With no rows, last is -1 and they are
    // still written.
    if (!withSignatures || last != int32_t(rows.size()) - 1)
        return;
    // Hidden or empty notes leave out the whole notes block; the signatures come regardless.
    const std::string notes = webNotesHidden ? std::string() : NotesText();
    if (!notes.empty()) {
        writer.WriteHtmlComment("card notes");
        writer.PutText("<tr><td class=\"notes\"><p class=\"notes\">");
        writer.PutEscapedText(notes.c_str());
        writer.WriteLine("</p></td></tr>");
    }
    writer.WriteHtmlComment("card signatures");
    writer.WriteLine("<tr><td>");
    writer.WriteLine("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" class=\"analysis\">");
    // Four rows in a fixed order: created, changed, then the two signatures, each label paired
    // with its stamp slot.
    PutStampRow(writer, text::kStampCreated, stamps[kStampCreated]);
    PutStampRow(writer, text::kStampChanged, stamps[kStampModified]);
    PutStampRow(writer, text::kStampSignedE, stamps[kStampSignatureE]);
    PutStampRow(writer, text::kStampSignedP, stamps[kStampSignatureP]);
    writer.WriteLine("</table>");
    writer.WriteLine("<br/>");
    writer.WriteLine("</td></tr>");
}

void CardWindow::SetWebUserFilter(std::string_view subsetName)
{
    // An empty name leaves the rows and `filtered` as they are.
    if (subsetName.empty())
        return;
    // Ends any cell edit before the rows are replaced below, so no edit remains on a row index
    // that may vanish.
    BeginCellEdit(-1, -1);
    // Once set, Save returns Unchanged, so the reduced rows are never written back.
    filtered = true;
    // Made anew: a set left with bits (another user's, in the block an earlier page used) would show
    // lines outside the subset. One that cannot be made admits no line.
    BitSet admitted;
    (void)base.Subsets().MarkLinesOf(subsetName, admitted);
    std::vector<CardRow> kept;
    bool anyLine = false;
    for (const CardRow& row : rows) {
        // Lines without a source record, or whose record is not in the subset, are dropped. Group
        // and empty rows pass on to the checks below.
        if (row.kind == CardRowKind::Line && (row.source == kNoRecord || !admitted.GetBit(int32_t(row.source))))
            continue;
        anyLine = anyLine || row.kind == CardRowKind::Line;
        // A group that directly follows another kept group replaces it, so a group whose lines
        // were all dropped disappears. Example: G1, L(out), G2, L(in) gives G2, L.
        if (row.kind == CardRowKind::Group && !kept.empty() && kept.back().kind == CardRowKind::Group)
            kept.pop_back();
        kept.push_back(row);
    }
    // A trailing group has no kept line after it.
    if (!kept.empty() && kept.back().kind == CardRowKind::Group)
        kept.pop_back();
    // When no line passed, every row goes, empty rows included.
    if (!anyLine)
        kept.clear();
    rows = std::move(kept);
    // The grid's row count must follow the new vector.
    SetRowCount(int32_t(rows.size()));
}

int32_t CardWindow::HtmlPageCount()
{
    // The page table is built afresh from the current rows on each call, so the count follows any
    // filter applied since.
    CardPageRows source(rows, base);
    HtmlPageTable pages;
    pages.Build(source);
    return pages.PageCount();
}

void CardWindow::WriteHtmlPage(TextWriter& writer, int32_t page)
{
    CardPageRows source(rows, base);
    HtmlPageTable pages;
    pages.Build(source);
    int32_t first = 0;
    int32_t last = -1;
    // A page the table does not have writes nothing.
    if (!pages.PageRows(page, first, last))
        return;
    // Signatures are always asked for; WriteHtmlTable adds them only on the page whose range
    // reaches the last row.
    WriteHtmlTable(writer, first, last, true);
}

}  // namespace vek
