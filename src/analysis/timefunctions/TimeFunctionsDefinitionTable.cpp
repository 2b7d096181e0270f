// TimeFunctionsDefinitionTable: the definition tables of a time-functions template, built from its rows.
#include "analysis/timefunctions/TimeFunctionsDefinitionTable.h"

#include <functional>

#include "analysis/TimeFunctionFormulaDefinition.h"
#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/dates/DateExpression.h"

namespace vek {

namespace {

// The value modes' texts follow this number.
constexpr int32_t kValueModeTexts = 5307;

using DefinitionLine = TimeFunctionsDefinitionLine;

// Whether a definition line has any non-empty cell. An empty list gives false, so an optional line
// over a template with no rows is left out.
bool AnyCell(const std::vector<std::string>& cells)
{
    for (const std::string& cell : cells) {
        if (!cell.empty())
            return true;
    }
    return false;
}

// A C string that may be null becomes a std::string, with null giving the empty string, so a
// missing text shows as an empty cell.
std::string HeapString(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// The expression writes its text into a String, and the view is copied out so that the result
// outlives that String.
std::string ExpressionText(const DateExpression& expression)
{
    String text;
    expression.ToText(text);
    return std::string(text.View());
}

}  // namespace

// Builds one definition line per field, with one cell per selection row in the template's order.
// The name, from-date and to-date lines always appear. Every other line appears only when at least
// one row has text for it. The lines come in this order: name, label, value, period shift, the two
// dates, one line per dimension, card text, line text, notes, one line per value field, and the
// subset condition.
std::vector<TimeFunctionsDefinitionLine> TimeFunctionsSelectionLines(const TimeFunctionsTemplate& shown)
{
    const Base& base = shown.GetBase();
    const auto& rows = shown.SelectionRows();
    std::vector<DefinitionLine> lines;
    // Builds a line from `cell` applied to each row, and `names` marks the name line. For example,
    // with two rows whose labels are both empty, the label line is dropped.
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
        // The mode's text id is kValueModeTexts plus the mode, so mode 2 reads text 5309. The
        // field name and the mode's text are joined by one space.
        return std::string(field.View()) + " " + LoadText(kValueModeTexts + row.ValueMode());
    }, false);
    add(LoadText(text::kPeriodShiftTitle), [](const auto& row) {
        String shift;
        row.Shift().AppendDisplayName(shift);
        return std::string(shift.View());
    }, false);
    add(LoadText(text::kFromDate), [](const auto& row) { return ExpressionText(row.Selection().From()); }, true);
    add(LoadText(text::kToDate), [](const auto& row) { return ExpressionText(row.Selection().To()); }, true);
    // The lambda captures d by value, so each dimension's line reads its own dimension even after
    // the loop moves on.
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        String name;
        base.DimensionSingularName(d, name);
        add(std::string(name.View()), [d](const auto& row) { return HeapString(row.Selection().DimensionText(d)); }, false);
    }
    add(LoadText(text::kCardTextCaption), [](const auto& row) { return HeapString(row.Selection().CardTitleText()); }, false);
    add(LoadText(text::kLineTextCaption), [](const auto& row) { return HeapString(row.Selection().LineText()); }, false);
    add(LoadText(text::kNotesCaption), [](const auto& row) { return HeapString(row.Selection().NotesText()); }, false);
    // The same scheme runs for each value field up to kMaxValueCount, each line labelled with the
    // base's name for that field.
    for (int32_t v = 0; v < kMaxValueCount; ++v) {
        String name;
        base.GetValueFieldName(v, name);
        add(std::string(name.View()), [v](const auto& row) { return HeapString(row.Selection().ValueText(v)); }, false);
    }
    add(LoadText(text::kSubsetCondition), [](const auto& row) { return HeapString(row.Selection().SubsetText()); }, false);
    return lines;
}

// Formula rows follow the same scheme. The name and formula lines always appear, and the label
// line only when some row has a label.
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

}  // namespace vek
