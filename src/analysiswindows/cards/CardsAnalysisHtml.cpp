// CardsAnalysisWindow's HTML tables: every card a title row of its own, and each run of its group and
// line rows an inner table with its column titles.
//
//   <tr><td class="cardtitle">id &nbsp; date &nbsp; title</td></tr>
//   <tr><td>
//   <table border="0" cellspacing="0" cellpadding="2" class="analysis">
//   <tr class="columntitles"><th align="left">..</th> ... </tr>
//   <tr><td>dimension 1</td><td>dimension 2</td> ... <td align="right">value</td></tr>
//   <tr class="gridline"> ... </tr>
//   </table>
//   <br/>
//   </td></tr>
//
// A group row writes nothing of its own: its dimension-1 text stands in the dimension-1 cell of the
// line rows after it. The first data row of an inner table is a plain row, the next a grid line.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include "analysis/cards/CardsTemplate.h"
#include "docwindows/DefinitionBlocks.h"
#include "docwindows/html/HtmlTableWriter.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/cards/Card.h"
#include "model/links/BaseLinkRegistry.h"

namespace vek {

namespace {

constexpr char kCardsInnerTableStart[] = "<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\" class=\"analysis\">";
constexpr int32_t kCardsSignatureLabels[4] = {3502, 3503, 3504, 3505};
constexpr int32_t kCardsSignatureSlots[4] = {kStampCreated, kStampModified, kStampSignatureE, kStampSignatureP};

bool IsCardsLineColumn(int32_t kind)
{
    return kind >= cards_column::kDimension1 && kind <= cards_column::kOrigin;
}

}  // namespace

// How a table of the window is being written: for an export, or for a web page.
struct CardsAnalysisWindow::HtmlRun {
    HtmlRun(TextWriter& writer, bool web) : writer(writer), web(web) {}

    TextWriter& writer;
    bool web = false;
    // The web page's address and query, from which the column titles' sort links are made.
    std::string_view pageAddress;
    bool innerOpen = false;
    bool titlesArmed = false;
    int32_t stripe = 0;
    std::string groupText;
};

void CardsAnalysisWindow::WriteHtmlDataTable(TextWriter& writer)
{
    if (!GetExportOptions().dataRows)
        return;
    writer.WriteHtmlComment("analysis data");
    HtmlRun run(writer, false);
    for (int32_t row = 0; row < RowCount(); ++row)
        WriteHtmlRow(run, row);
    CloseHtmlInnerTable(run);
}

void CardsAnalysisWindow::WriteHtmlTable(TextWriter& writer, int32_t first, int32_t last, std::string_view pageAddress)
{
    writer.WriteHtmlComment("analysis data");
    HtmlRun run(writer, true);
    run.pageAddress = pageAddress;
    // A page that starts inside a card takes the dimension-1 text of the group its lines belong to.
    for (int32_t row = first - 1; row >= 0 && row < RowCount(); --row) {
        const CardsRowKind kind = RowKind(row);
        if (kind == CardsRowKind::Group) {
            FormatRowCells(row);
            run.groupText = cellTexts[size_t(cards_column::kDimension1)];
            break;
        }
        if (kind == CardsRowKind::Card)
            break;
    }
    for (int32_t row = first; row <= last && row < RowCount(); ++row)
        WriteHtmlRow(run, row);
    CloseHtmlInnerTable(run);
}

void CardsAnalysisWindow::CloseHtmlInnerTable(HtmlRun& run)
{
    if (!run.innerOpen)
        return;
    run.writer.WriteLine("</table>");
    run.writer.WriteLine("<br/>");
    run.writer.WriteLine("</td></tr>");
    run.writer.EndRow();
    run.innerOpen = false;
}

void CardsAnalysisWindow::WriteHtmlRow(HtmlRun& run, int32_t row)
{
    TextWriter& writer = run.writer;
    Web().SetWritingCells(run.web);
    FormatRowCells(row);
    Web().SetWritingCells(false);
    const CardsRowKind kind = RowKind(row);
    const bool inner = kind == CardsRowKind::Group || kind == CardsRowKind::Line;
    if (inner && !run.innerOpen) {
        writer.WriteLine("<tr><td>");
        writer.WriteLine(kCardsInnerTableStart);
        run.innerOpen = true;
        run.titlesArmed = true;
        run.stripe = 0;
    } else if (!inner) {
        CloseHtmlInnerTable(run);
    }
    switch (kind) {
    case CardsRowKind::Card:
        WriteHtmlCardTitle(run);
        break;
    case CardsRowKind::Group:
        run.groupText = cellTexts[size_t(cards_column::kDimension1)];
        break;
    case CardsRowKind::Line:
        WriteHtmlLine(run);
        break;
    case CardsRowKind::Notes:
        // On a web page too: the template that shows the notes column asks for them, and the rows
        // are those the web user may see (SetWebUserFilter).
        if (ColumnOfKind(cards_column::kNotes) != nullptr)
            WriteHtmlNotesRow(run);
        break;
    case CardsRowKind::Signatures:
        if (ColumnOfKind(cards_column::kSignatures) != nullptr && formattedCard != nullptr)
            WriteHtmlSignaturesRow(run);
        break;
    }
}

void CardsAnalysisWindow::WriteHtmlSignaturesRow(HtmlRun& run)
{
    TextWriter& writer = run.writer;
    writer.WriteLine("<tr><td>");
    writer.WriteLine(run.web ? "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" class=\"analysis\">"
                             : "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" class=\"definition\">");
    for (int32_t i = 0; i < 4; ++i)
        WriteHtmlLabelRow(writer, formattedCard->Stamp(kCardsSignatureSlots[i]), kCardsSignatureLabels[i]);
    writer.WriteLine("</table>");
    writer.WriteLine("<br/>");
    writer.WriteLine("</td></tr>");
    writer.EndRow();
}

void CardsAnalysisWindow::WriteHtmlCardTitle(HtmlRun& run)
{
    TextWriter& writer = run.writer;
    const LinkRegistry& links = HtmlLinks();
    writer.PutText("<tr><td class=\"cardtitle\">");
    bool first = true;
    for (int32_t kind : {cards_column::kCardId, cards_column::kDate, cards_column::kTitle}) {
        if (ColumnOfKind(kind) == nullptr)
            continue;
        if (!first)
            writer.PutText(" &nbsp; ");
        first = false;
        const std::string& text = cellTexts[size_t(kind)];
        // A web user who may not see cards gets no link that would only fail.
        if (run.web && kind != cards_column::kDate && !Web().CardContentsHidden())
            links.WriteText(writer, text.c_str());
        else if (run.web)
            writer.PutMarkupEscaped(text.c_str());
        else if (kind == cards_column::kTitle)
            links.WriteUrlAnchors(writer, text.c_str());
        else
            writer.PutMarkupEscaped(text.c_str());
    }
    writer.WriteLine("</td></tr>");
    writer.EndRow();
}

void CardsAnalysisWindow::WriteHtmlLine(HtmlRun& run)
{
    TextWriter& writer = run.writer;
    const bool widths = GetExportOptions().flagL && !run.web;
    auto spacerAfter = [&](size_t i) {
        // On the web a narrow spacer keeps a number off the text that follows it.
        if (!run.web || i + 1 >= ColumnKinds().size())
            return false;
        const ColumnHeader* column = ColumnOfKind(ColumnKinds()[i]);
        const ColumnHeader* next = ColumnOfKind(ColumnKinds()[i + 1]);
        return IsCardsLineColumn(ColumnKinds()[i + 1]) && column->IsRightAligned() &&
               !next->IsRightAligned();
    };
    if (run.titlesArmed && (run.web || GetExportOptions().columnTitles)) {
        writer.WriteLine("<tr class=\"columntitles\">");
        for (size_t i = 0; i < ColumnKinds().size(); ++i) {
            if (!IsCardsLineColumn(ColumnKinds()[i]))
                continue;
            const ColumnHeader* column = ColumnOfKind(ColumnKinds()[i]);
            writer.PutText("<th");
            if (widths)
                writer.PutIntAttribute("width", column->Width());
            writer.PutAttribute("align", column->IsRightAligned() ? "right" : "left");
            writer.PutText(">");
            // On the web a title is a link that sorts the rows by its column.
            const std::string sortValue = run.web ? SortLinkOfKind(ColumnKinds()[i]) : std::string();
            if (!sortValue.empty())
                WriteSortLinkStart(writer, run.pageAddress, sortValue);
            writer.PutMarkupEscaped(column->ShownTitle().c_str());
            if (run.web && column->sortState == kHtmlSortedDown)
                writer.PutText("&nbsp;&nabla;");
            else if (run.web && column->sortState == kHtmlSortedUp)
                writer.PutText("&nbsp;&Delta;");
            if (!sortValue.empty())
                writer.PutText("</a>");
            writer.PutText("</th>");
            writer.EndRow();
            if (spacerAfter(i))
                writer.WriteLine("<th width=\"2\"/>");
        }
        writer.WriteLine("</tr>");
        writer.EndRow();
    }
    run.titlesArmed = false;
    writer.PutText(run.stripe++ % 2 == 1 ? "<tr class=\"gridline\">" : "<tr>");
    for (size_t i = 0; i < ColumnKinds().size(); ++i) {
        const int32_t kind = ColumnKinds()[i];
        if (!IsCardsLineColumn(kind))
            continue;
        const ColumnHeader* column = ColumnOfKind(kind);
        const std::string& text = kind == cards_column::kDimension1 ? run.groupText : cellTexts[size_t(kind)];
        writer.PutText("<td");
        if (widths)
            writer.PutIntAttribute("width", column->Width());
        if (text.empty()) {
            writer.PutText("/>");
        } else {
            if (column->IsRightAligned())
                writer.PutAttribute("align", "right");
            writer.PutText(">");
            const bool font = WriteHtmlFontStart(writer, column->cell.colour);
            writer.PutMarkupEscaped(text.c_str());
            if (font)
                writer.PutText("</font>");
            writer.PutText("</td>");
        }
        if (spacerAfter(i))
            writer.PutText("<td/>");
    }
    writer.WriteLine("</tr>");
    writer.EndRow();
}

void CardsAnalysisWindow::WriteHtmlNotesRow(HtmlRun& run)
{
    TextWriter& writer = run.writer;
    writer.WriteLine("<tr><td class=\"notes\">");
    writer.PutText("<p class=\"notes\">");
    const std::string& notes = cellTexts[size_t(cards_column::kNotes)];
    size_t start = 0;
    while (start <= notes.size()) {
        size_t end = notes.find('\r', start);
        if (end == std::string::npos)
            end = notes.size();
        writer.PutMarkupEscaped(notes.substr(start, end - start).c_str());
        if (end == notes.size())
            break;
        writer.PutText("<br/>");
        start = end + 1;
    }
    writer.WriteLine("</p>");
    writer.WriteLine("</td></tr>");
    writer.EndRow();
}

}  // namespace vek
