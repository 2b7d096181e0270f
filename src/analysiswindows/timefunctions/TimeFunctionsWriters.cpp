// TimeFunctionsWindow's writers: the "<VEK-TimeFunctions" result, the definition tables of the text
// and HTML exports, and the drill links of the web pages' value cells.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <cmath>
#include <functional>

#include "analysis/TimeFunctionFormulaDefinition.h"
#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysis/timefunctions/TimeFunctionsDefinitionTable.h"
#include "analysis/timefunctions/TimeFunctionsXmlResult.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/LinkCode.h"
#include "docwindows/html/HtmlTableWriter.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/dimensions/Component.h"
#include "model/dates/DateExpression.h"

namespace vek {

namespace {

constexpr int32_t kDefinitionLabelWidth = 80;
constexpr int32_t kDefinitionNameWidth = 110;

using DefinitionLine = TimeFunctionsDefinitionLine;

void WriteTextBlock(TextWriter& writer, const char* heading, const std::vector<DefinitionLine>& lines)
{
    writer.PutText(heading);
    writer.EndRow();
    for (const DefinitionLine& line : lines) {
        writer.PutText(line.label.c_str());
        for (const std::string& cell : line.cells) {
            writer.PutSeparator();
            writer.PutText(cell.c_str());
        }
        writer.EndRow();
    }
    writer.EndRow();
}

void WriteHtmlBlock(TextWriter& writer, const char* heading, const std::vector<DefinitionLine>& lines)
{
    writer.PutText("<tr><td class=\"definition\">");
    writer.PutMarkupEscaped(heading);
    writer.EndRow();
    writer.WriteLine("<table border=\"0\" cellspacing=\"0\" cellpadding=\"1\" class=\"definition\">");
    for (const DefinitionLine& line : lines) {
        writer.PutText("<tr><td");
        writer.PutIntAttribute("width", kDefinitionLabelWidth);
        writer.PutText(">");
        writer.PutMarkupEscaped(line.label.c_str());
        writer.PutText("</td>");
        for (const std::string& cell : line.cells) {
            writer.PutText("<td");
            if (line.names)
                writer.PutIntAttribute("width", kDefinitionNameWidth);
            writer.PutText(">");
            writer.PutMarkupEscaped(cell.c_str());
            writer.PutText("</td>");
        }
        writer.WriteLine("</tr>");
    }
    writer.WriteLine("</table>");
    writer.WriteLine("</td></tr>");
    writer.EndRow();
}

}  // namespace

void TimeFunctionsWindow::WriteTextDefinition(TextWriter& writer)
{
    WriteTextBlock(writer, LoadText(text::kSelectionsItem), TimeFunctionsSelectionLines(*shownTemplate));
    if (shownTemplate->FormulaRowCount() > 0)
        WriteTextBlock(writer, LoadText(text::kFormulasItem), TimeFunctionsFormulaLines(*shownTemplate));
}

void TimeFunctionsWindow::WriteHtmlDefinition(TextWriter& writer)
{
    WriteHtmlBlock(writer, LoadText(text::kSelectionsItem), TimeFunctionsSelectionLines(*shownTemplate));
    if (shownTemplate->FormulaRowCount() > 0)
        WriteHtmlBlock(writer, LoadText(text::kFormulasItem), TimeFunctionsFormulaLines(*shownTemplate));
}

void TimeFunctionsWindow::WriteXml(TextWriter& writer)
{
    WriteTimeFunctionsXml(writer, TimeFunctionsXmlSource{ResultView(), GetExportOptions(), Title(), gridRows});
}

std::string TimeFunctionsWindow::DrillValue(int32_t index, int32_t column) const
{
    const TimeFunctionRowDefinition& row = *columnRows[size_t(column)];
    // The row's own range: a selection row's dates (an end without a date is open), a formula row's
    // the whole file.
    CardKey rowFrom;
    CardKey rowTo;
    bool accumulating = false;
    if (row.IsSelection()) {
        const auto& selection = static_cast<const TimeFunctionSelectionDefinition&>(row);
        rowFrom = selection.Selection().From().Value();
        rowTo = selection.Selection().To().Value();
        accumulating = selection.Basis() == PeriodBasis::Accumulated;
    } else {
        const Base& base = shownTemplate->GetBase();
        base.GetBoundaryCardKey(rowFrom, CardEdge::First);
        base.GetBoundaryCardKey(rowTo, CardEdge::Last);
    }
    const TimeFunctionsCellRange cell = CellRange(index);
    CardKey from = cell.from;
    CardKey to = cell.to;
    if (index == kOpeningRow) {
        // What lies before the analysis, from the row's own start.
        if (rowFrom.date != 0)
            from = rowFrom;
    } else if (index == kTotalsRow) {
        // The totals take the opening row in while it is shown.
        if (settings.openingRow && rowFrom.date != 0)
            from = rowFrom;
    } else if (accumulating && rowFrom.date != 0) {
        // A balance is made of every line since the row's start.
        from = rowFrom;
    }
    // The row's own dates narrow the cell's range.
    if (rowFrom.date != 0 && CardKeyGreater(rowFrom, from))
        from = rowFrom;
    if (rowTo.date != 0 && CardKeyLess(rowTo, to))
        to = rowTo;
    String code;
    code.AssignBytes(std::string_view(row.NameCStr()));
    MakeLinkCode(code);
    std::string value = std::string(code.View()) + ":";
    char range[kLinkRangeBufferSize] = {};
    EncodeLinkRange(range, int32_t(from.date), from.number, LinkRangeSide::Start);
    value += range;
    if (CardKeyGreater(to, from)) {
        EncodeLinkRange(range, int32_t(to.date), to.number, LinkRangeSide::End);
        value += "_";
        value += range;
    }
    return value;
}

std::string TimeFunctionsWindow::HtmlCellLink(int32_t row, int32_t column, std::string_view pageAddress) const
{
    const int32_t kind = KindOfColumn(column);
    const int32_t index = PeriodIndexOfRow(row);
    if (!Web().WritingDrillLinks() || kind < 1 || kind - 1 >= int32_t(columnRows.size()) || index < 0)
        return {};
    const double value = Value(index, kind - 1);
    if (value == 0.0 || std::isnan(value))
        return {};
    // The current formula of a window of card periods has no drill: its cards are its periods.
    const TimeFunctionRowDefinition& function = *columnRows[size_t(kind - 1)];
    if (IsCardPeriodKind(settings.periodType) && function.IsFormula() &&
        FindRowIndex(function.NameCStr()) == currentRow)
        return {};
    // Every field of the page's query is written again percent-encoded (WebLinkAddress): the query as
    // the visitor typed it never reaches the link.
    return WebLinkAddress(pageAddress, {"sort", "page", "drill"}, "drill", DrillValue(index, kind - 1));
}

}  // namespace vek
