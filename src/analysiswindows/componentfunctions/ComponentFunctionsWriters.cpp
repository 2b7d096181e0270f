// ComponentFunctionsWindow's writers: the definition tables of the text and HTML exports and the
// "<VEK-ComponentFunctions" result (ComponentFunctionsXmlResult).
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysis/componentfunctions/ComponentFunctionsXmlResult.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsDefinitionBands.h"
#include "docwindows/DefinitionBlocks.h"
#include "docwindows/table/TableTextWriter.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "drawing/Fonts.h"
#include "drawing/TextLayout.h"
#include "model/base/Base.h"
#include "model/dates/DateExpression.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

namespace {

constexpr int32_t kFunctionsLabelWidth = 80;
constexpr int32_t kFunctionsNameWidth = 110;

// One row of a definition table: its label, then a cell per column in chain order.
struct FunctionsDefinitionRow {
    std::string label;
    std::vector<std::string> cells;
    bool names = false;
};

// A table: its heading and its rows.
struct FunctionsDefinitionTable {
    std::string heading;
    std::vector<FunctionsDefinitionRow> rows;
};

std::string FunctionsTextOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

std::string FunctionsExpressionText(const DateExpression& expression)
{
    String text;
    expression.ToText(text);
    return std::string(text.View());
}

// Adds the row when `always`, or when some column has a value for it.
template <class Column>
void AddFunctionsRow(FunctionsDefinitionTable& table, const std::vector<Column*>& columns, std::string label,
            const std::function<std::string(const Column&)>& cell, bool always, bool names = false)
{
    FunctionsDefinitionRow row{std::move(label), {}, names};
    bool any = false;
    for (const Column* column : columns) {
        row.cells.push_back(cell(*column));
        any = any || !row.cells.back().empty();
    }
    if (always || any)
        table.rows.push_back(std::move(row));
}

// The selection columns' table: names, dates and to-dates always (also without columns), every other
// row only when some column has a value for it.
FunctionsDefinitionTable FunctionsSelectionTable(const ComponentFunctionsTemplate& shown)
{
    using Column = ComponentFunctionSelectionDefinition;
    const Base& base = shown.GetBase();
    const std::vector<Column*>& columns = shown.SelectionColumns();
    FunctionsDefinitionTable table{LoadText(text::kSelectionsItem), {}};
    AddFunctionsRow<Column>(table, columns, LoadText(text::kRowNameLabel), [](const Column& c) { return FunctionsTextOf(c.NameCStr()); }, true,
                   true);
    AddFunctionsRow<Column>(table, columns, LoadText(text::kRowLabelLabel), [](const Column& c) { return FunctionsTextOf(c.LabelCStr()); },
                   false);
    AddFunctionsRow<Column>(table, columns, LoadText(text::kFromDate),
                   [](const Column& c) { return FunctionsExpressionText(c.Selection().From()); }, true);
    AddFunctionsRow<Column>(table, columns, LoadText(text::kToDate), [](const Column& c) { return FunctionsExpressionText(c.Selection().To()); },
                   true);
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        String name;
        base.DimensionSingularName(d, name);
        AddFunctionsRow<Column>(table, columns, std::string(name.View()),
                       [d](const Column& c) { return FunctionsTextOf(c.Selection().DimensionText(d)); }, false);
    }
    String caption;
    base.CardTextCaption(caption);
    AddFunctionsRow<Column>(table, columns, std::string(caption.View()),
                   [](const Column& c) { return FunctionsTextOf(c.Selection().CardTitleText()); }, false);
    base.LineTextCaption(caption);
    AddFunctionsRow<Column>(table, columns, std::string(caption.View()), [](const Column& c) { return FunctionsTextOf(c.Selection().LineText()); },
                   false);
    AddFunctionsRow<Column>(table, columns, LoadText(text::kNotesCaption),
                   [](const Column& c) { return FunctionsTextOf(c.Selection().NotesText()); }, false);
    for (int32_t v = 0; v < kMaxValueCount; ++v) {
        String name;
        base.GetValueFieldName(v, name);
        AddFunctionsRow<Column>(table, columns, std::string(name.View()),
                       [v](const Column& c) { return FunctionsTextOf(c.Selection().ValueText(v)); }, false);
    }
    AddFunctionsRow<Column>(table, columns, LoadText(text::kSubsetCondition),
                   [](const Column& c) { return FunctionsTextOf(c.Selection().SubsetText()); }, false);
    return table;
}

FunctionsDefinitionTable FunctionsFormulaTable(const ComponentFunctionsTemplate& shown)
{
    using Column = ComponentFunctionFormulaDefinition;
    const std::vector<Column*>& columns = shown.FormulaColumns();
    FunctionsDefinitionTable table{LoadText(text::kFormulasItem), {}};
    AddFunctionsRow<Column>(table, columns, LoadText(text::kRowNameLabel), [](const Column& c) { return FunctionsTextOf(c.NameCStr()); }, true,
                   true);
    AddFunctionsRow<Column>(table, columns, LoadText(text::kRowLabelLabel), [](const Column& c) { return FunctionsTextOf(c.LabelCStr()); },
                   false);
    AddFunctionsRow<Column>(table, columns, LoadText(text::kFormulaLabel), [](const Column& c) { return FunctionsTextOf(c.FormulaCStr()); },
                   true);
    return table;
}

// The heading as a field of its own; then each row with an empty first field, its label and its cells.
void WriteTextDefinitionTable(TableTextWriter& writer, const FunctionsDefinitionTable& table)
{
    TextWriter& stream = writer.Stream();
    writer.PutField(table.heading);
    stream.EndRow();
    for (const FunctionsDefinitionRow& row : table.rows) {
        stream.PutSeparator();
        writer.PutField(row.label);
        for (const std::string& cell : row.cells) {
            stream.PutSeparator();
            writer.PutField(cell);
        }
        stream.EndRow();
    }
}

// A table in a row of its own: every block closes the row it opens, so that the formula block never
// opens a row inside the selection block's.
void WriteHtmlDefinitionTable(TextWriter& writer, const FunctionsDefinitionTable& table)
{
    writer.WriteLine("<tr><td class=\"definition\">");
    writer.PutEscapedText(table.heading.c_str());
    writer.EndRow();
    writer.WriteLine("<table border=\"0\" cellspacing=\"0\" cellpadding=\"1\" class=\"definition\">");
    for (const FunctionsDefinitionRow& row : table.rows) {
        writer.WriteLine("<tr>");
        WriteHtmlTextCell(writer, row.label.c_str(), row.names ? kFunctionsLabelWidth : 0);
        for (const std::string& cell : row.cells)
            WriteHtmlTextCell(writer, cell.c_str(), row.names ? kFunctionsNameWidth : 0);
        writer.WriteLine("</tr>");
    }
    writer.WriteLine("</table>");
    writer.EndRow();
    writer.WriteLine("</td></tr>");
    writer.EndRow();
}

}  // namespace

void ComponentFunctionsWindow::WriteTextDefinition(TextWriter& writer)
{
    const ExportOptions& options = GetExportOptions();
    TableTextWriter fields(writer, uint32_t(options.quote), options.flagK, options.flagU);
    WriteTextDefinitionTable(fields, FunctionsSelectionTable(*shownTemplate));
    if (!shownTemplate->FormulaColumns().empty())
        WriteTextDefinitionTable(fields, FunctionsFormulaTable(*shownTemplate));
    // An empty line closes the definition.
    writer.EndRow();
}

void ComponentFunctionsWindow::WriteHtmlDefinition(TextWriter& writer)
{
    WriteHtmlDefinitionTable(writer, FunctionsSelectionTable(*shownTemplate));
    if (!shownTemplate->FormulaColumns().empty())
        WriteHtmlDefinitionTable(writer, FunctionsFormulaTable(*shownTemplate));
}

void ComponentFunctionsWindow::WriteXml(TextWriter& writer)
{
    // The rows as the grid shows them.
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < RowCount(); ++row)
        rows.push_back(NodeOfRow(row));
    WriteComponentFunctionsXml(writer, ComponentFunctionsXmlSource{*shownTemplate, Engine(), GetExportOptions(), Title(), rows});
}

// --- The definitions in the grid's header and on printed pages ---------------------------------------

namespace {

constexpr int32_t kDefinitionLineHeight = 12;
constexpr int32_t kDefinitionHeadingInset = 3;

bool AnyFunctionsCell(const FunctionsDefinitionRow& row)
{
    for (const std::string& cell : row.cells) {
        if (!cell.empty())
            return true;
    }
    return false;
}

// The height of each line of a part: the names' line and every formula line only when some column has
// something on it; the selections' other lines are in the table only when they are needed (the dates
// always). A line of height 0 is not drawn.
std::vector<int32_t> DefinitionLineHeights(const FunctionsDefinitionTable& table, bool selections)
{
    std::vector<int32_t> heights;
    for (const FunctionsDefinitionRow& row : table.rows)
        heights.push_back(!selections || row.names ? (AnyFunctionsCell(row) ? kDefinitionLineHeight : 0) : kDefinitionLineHeight);
    return heights;
}

// One band of a part from `top`: in the first band the heading and, 12 pixels in and down, the
// lines' labels before the columns; in every band its columns' cells, line by line.
void DrawDefinitionPart(const FunctionsDefinitionTable& table, bool selections, const Rect& frame, int32_t top, int32_t band)
{
    const int32_t columnCount = table.rows.empty() ? 0 : int32_t(table.rows.front().cells.size());
    const std::vector<FunctionsDefinitionBand> bands = LayOutDefinitionBands(frame.Width(), columnCount);
    if (band < 0 || band >= int32_t(bands.size()))
        return;
    const FunctionsDefinitionBand& placed = bands[size_t(band)];
    const auto line = [&](int32_t left, int32_t lineTop, int32_t width, const std::string& text, bool bold) {
        if (lineTop + kDefinitionLineHeight > frame.bottom || left >= frame.right || text.empty())
            return;
        const Rect cell = MakeRect(left, lineTop, std::min<int32_t>(left + width, frame.right), lineTop + kDefinitionLineHeight);
        const uint16_t previous = SetTextStyleBits(bold ? kFaceBold : 0, kFaceBold);
        DrawTextInRect(cell, text);
        (void)SetTextStyleBits(previous, kFaceBold);
    };
    if (band == 0)
        line(frame.left + kDefinitionHeadingInset, top, frame.Width(), table.heading, true);
    const std::vector<int32_t> heights = DefinitionLineHeights(table, selections);
    int32_t lineTop = top + kDefinitionLineHeight;
    for (size_t i = 0; i < table.rows.size(); ++i) {
        if (heights[i] == 0)
            continue;
        const FunctionsDefinitionRow& row = table.rows[i];
        if (band == 0)
            line(frame.left + kDefinitionBandIndent, lineTop, kDefinitionBandLabelWidth, row.label, row.names);
        for (int32_t c = placed.firstColumn; c < placed.endColumn && c < int32_t(row.cells.size()); ++c)
            line(frame.left + placed.columnsLeft + (c - placed.firstColumn) * kDefinitionBandColumnPitch, lineTop,
                 kDefinitionBandColumnWidth, row.cells[size_t(c)], row.names);
        lineTop += heights[i];
    }
}

}  // namespace

FunctionsDefinitionHeights ComponentFunctionsWindow::CollectDefinitionRowHeights() const
{
    FunctionsDefinitionHeights heights;
    const FunctionsDefinitionTable selections = FunctionsSelectionTable(*shownTemplate);
    const std::vector<int32_t> selectionLines = DefinitionLineHeights(selections, true);
    for (size_t i = 0; i < selections.rows.size(); ++i) {
        // The names' line first, then the labels' when any column has one, then the selections' lines.
        if (i == 0)
            heights.selectionName = selectionLines[i];
        else if (i == 1 && selections.rows[i].label == LoadText(text::kRowLabelLabel))
            heights.selectionLabel = selectionLines[i];
        else
            heights.selectionItems += selectionLines[i];
    }
    if (shownTemplate->FormulaColumns().empty())
        return heights;
    const FunctionsDefinitionTable formulas = FunctionsFormulaTable(*shownTemplate);
    const std::vector<int32_t> formulaLines = DefinitionLineHeights(formulas, false);
    for (size_t i = 0; i < formulas.rows.size(); ++i) {
        if (i == 0)
            heights.formulaName = formulaLines[i];
        else if (i + 1 == formulas.rows.size())
            heights.formula = formulaLines[i];
        else
            heights.formulaLabel = formulaLines[i];
    }
    return heights;
}

int32_t ComponentFunctionsWindow::DefinitionBandCount(int32_t width) const
{
    const int32_t selections = int32_t(LayOutDefinitionBands(width, int32_t(shownTemplate->SelectionColumns().size())).size());
    const int32_t formulas = int32_t(LayOutDefinitionBands(width, int32_t(shownTemplate->FormulaColumns().size())).size());
    return std::max(selections, formulas);
}

void ComponentFunctionsWindow::DrawDefinitionLines(const Rect& frame, int32_t band) const
{
    const FunctionsDefinitionHeights heights = CollectDefinitionRowHeights();
    DrawDefinitionPart(FunctionsSelectionTable(*shownTemplate), true, frame, frame.top, band);
    if (heights.FormulaPart() != 0)
        DrawDefinitionPart(FunctionsFormulaTable(*shownTemplate), false, frame, frame.top + heights.SelectionPart(), band);
}

}  // namespace vek
