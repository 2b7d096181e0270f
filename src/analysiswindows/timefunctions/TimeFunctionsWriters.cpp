// TimeFunctionsWindow's writers: the "<VEK-TimeFunctions" result, the definition tables of the text
// and HTML exports, and the drill links of the web pages' value cells.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <cmath>
#include <functional>

#include "analysis/TimeFunctionFormulaDefinition.h"
#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/timefunctions/TimeFunctionsDefinitionTable.h"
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

constexpr const char* kTimeFunctionsRoot = "VEK-TimeFunctions";
constexpr int32_t kDefinitionLabelWidth = 80;
constexpr int32_t kDefinitionNameWidth = 110;
// The value modes' texts follow this number.
constexpr int32_t kValueModeTexts = 5307;

using DefinitionLine = TimeFunctionsDefinitionLine;

bool AnyCell(const std::vector<std::string>& cells)
{
    for (const std::string& cell : cells) {
        if (!cell.empty())
            return true;
    }
    return false;
}

std::string HeapString(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

std::string ExpressionText(const DateExpression& expression)
{
    String text;
    expression.ToText(text);
    return std::string(text.View());
}

}  // namespace

std::vector<TimeFunctionsDefinitionLine> TimeFunctionsSelectionLines(const TimeFunctionsTemplate& shown)
{
    const Base& base = shown.GetBase();
    const auto& rows = shown.SelectionRows();
    std::vector<DefinitionLine> lines;
    auto add = [&](std::string label, const std::function<std::string(const TimeFunctionSelectionDefinition&)>& cell,
                   bool always, bool names = false) {
        DefinitionLine line{std::move(label), {}, names};
        for (const TimeFunctionSelectionDefinition* row : rows)
            line.cells.push_back(cell(*row));
        if (always || AnyCell(line.cells))
            lines.push_back(std::move(line));
    };
    add(LoadText(text::kRowNameLabel), [](const auto& row) { return HeapString(row.NameCStr()); }, true, true);
    add(LoadText(text::kRowLabelLabel), [](const auto& row) { return HeapString(row.LabelCStr()); }, false);
    add(LoadText(text::kRowValueLabel), [&base](const auto& row) {
        String field;
        base.GetValueFieldName(row.ValueField(), field);
        return std::string(field.View()) + " " + LoadText(kValueModeTexts + row.ValueMode());
    }, false);
    add(LoadText(text::kPeriodShiftTitle), [](const auto& row) {
        String shift;
        row.Shift().AppendDisplayName(shift);
        return std::string(shift.View());
    }, false);
    add(LoadText(text::kFromDate), [](const auto& row) { return ExpressionText(row.Selection().From()); }, true);
    add(LoadText(text::kToDate), [](const auto& row) { return ExpressionText(row.Selection().To()); }, true);
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        String name;
        base.DimensionSingularName(d, name);
        add(std::string(name.View()), [d](const auto& row) { return HeapString(row.Selection().DimensionText(d)); }, false);
    }
    add(LoadText(text::kCardTextCaption), [](const auto& row) { return HeapString(row.Selection().CardTitleText()); }, false);
    add(LoadText(text::kLineTextCaption), [](const auto& row) { return HeapString(row.Selection().LineText()); }, false);
    add(LoadText(text::kNotesCaption), [](const auto& row) { return HeapString(row.Selection().NotesText()); }, false);
    for (int32_t v = 0; v < kMaxValueCount; ++v) {
        String name;
        base.GetValueFieldName(v, name);
        add(std::string(name.View()), [v](const auto& row) { return HeapString(row.Selection().ValueText(v)); }, false);
    }
    add(LoadText(text::kSubsetCondition), [](const auto& row) { return HeapString(row.Selection().SubsetText()); }, false);
    return lines;
}

std::vector<TimeFunctionsDefinitionLine> TimeFunctionsFormulaLines(const TimeFunctionsTemplate& shown)
{
    std::vector<DefinitionLine> lines;
    auto add = [&](std::string label, const std::function<std::string(const TimeFunctionFormulaDefinition&)>& cell,
                   bool always, bool names = false) {
        DefinitionLine line{std::move(label), {}, names};
        for (const TimeFunctionFormulaDefinition* row : shown.FormulaRows())
            line.cells.push_back(cell(*row));
        if (always || AnyCell(line.cells))
            lines.push_back(std::move(line));
    };
    add(LoadText(text::kRowNameLabel), [](const auto& row) { return HeapString(row.NameCStr()); }, true, true);
    add(LoadText(text::kRowLabelLabel), [](const auto& row) { return HeapString(row.LabelCStr()); }, false);
    add(LoadText(text::kFormulaLabel), [](const auto& row) { return HeapString(row.FormulaCStr()); }, true);
    return lines;
}

namespace {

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
    const ExportOptions& options = GetExportOptions();
    writer.PutText("<");
    writer.PutText(kTimeFunctionsRoot);
    if (options.windowTitle)
        writer.PutAttribute("title", Title().c_str());
    writer.PutText(">");
    writer.EndRow();
    writer.EndRow();
    // No definition: the rows' selections have no element form here.
    WriteXmlNotes(writer);
    if (options.dataRows || options.headers) {
        for (int32_t row = 0; row < RowCount(); ++row) {
            const int32_t index = PeriodIndexOfRow(row);
            if (index < 0 || (index >= kTotalsRow && !options.dataRows) || (index == kOpeningRow && !options.headers))
                continue;
            FormatRowCells(row);
            const ColumnHeader* column = FirstColumn();
            if (column == nullptr)
                continue;
            const char* element = index == kOpeningRow ? "before" : "period";
            writer.PutText("<");
            writer.PutText(element);
            if (index == kOpeningRow) {
                char date[kPackedDateTextCapacity] = {};
                FormatPackedDate(date, Engine().AxisStart().date);
                writer.PutAttribute("date", date);
            } else {
                writer.PutAttribute("name", column->cell.text.c_str());
            }
            writer.PutText(">");
            writer.EndRow();
            for (column = column->Next(); column != nullptr; column = column->Next()) {
                writer.PutText("<column");
                writer.PutAttribute("name", column->Title().c_str());
                writer.PutText(">");
                // Escaped: a number formatted with "&" or "<" as its separator stays well-formed.
                writer.PutMarkupEscaped(column->cell.text.c_str());
                writer.PutText("</column>");
                writer.EndRow();
            }
            writer.PutText("</");
            writer.PutText(element);
            writer.PutText(">");
            writer.EndRow();
            writer.EndRow();
        }
    }
    writer.PutText("</");
    writer.PutText(kTimeFunctionsRoot);
    writer.PutText(">");
    writer.EndRow();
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
