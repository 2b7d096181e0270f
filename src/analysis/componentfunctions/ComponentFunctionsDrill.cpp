// The drill-down of a component-functions template: the template a web drill link of one of its cells
// opens.
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"

#include <algorithm>

#include "analysis/AnalysisCodes.h"
#include "analysis/LevelTreeDrill.h"
#include "analysis/TimeFunctionFormulaDefinition.h"
#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "foundation/streams/LinkCode.h"
#include "foundation/strings/String.h"

namespace vek {

namespace {

// Appends to `target` a column of the same kind and name as `column`. A selection column takes
// over its whole selection definition; a formula column takes its text and tree function.
// MakeDerivedTemplate relies on the new column being the last of the target's columns once this
// returns.
void CopyColumnInto(ComponentFunctionsTemplate& target, const ComponentFunctionColumnDefinition& column)
{
    ComponentFunctionColumnDefinition* copy = nullptr;
    if (column.IsSelection()) {
        const auto& from = static_cast<const ComponentFunctionSelectionDefinition&>(column);
        ComponentFunctionSelectionDefinition& to = target.AppendSelectionColumn(from.NameCStr());
        to.CopySelectionColumnFrom(from);
        copy = &to;
    } else {
        const auto& from = static_cast<const ComponentFunctionFormulaDefinition&>(column);
        ComponentFunctionFormulaDefinition& to = target.AppendFormulaColumn(from.NameCStr());
        to.SetFormulaText(from.FormulaCStr());
        to.SetFunction(from.Function());
        copy = &to;
    }
    // Label and display are set through the common base, so both kinds get them the same way.
    copy->SetLabel(column.LabelCStr());
    copy->Display() = column.Display();
}

// The title of a formula drill: the formula's label (its name when it has none), " = " and its text.
void FormulaDrillTitle(const ComponentFunctionFormulaDefinition& formula, String& title)
{
    title.AssignCStr(formula.Title());
    title.AppendCStr(" = ");
    title.AppendCStr(formula.FormulaCStr());
}

}  // namespace

// A column is found by its name, ignoring case. Failing that, the text is compared with each
// column's name turned into link code, so a link may carry either form. Empty text finds nothing.
const ComponentFunctionColumnDefinition* ComponentFunctionsTemplate::FindDrillColumn(std::string_view text) const
{
    if (text.empty())
        return nullptr;
    // A plain name match wins over a link-code match, even when another column's coded name equals
    // the text.
    if (const ComponentFunctionColumnDefinition* column = FindColumnNoCase(text))
        return column;
    for (const std::unique_ptr<ComponentFunctionColumnDefinition>& column : columns) {
        String code;
        code.AssignCStr(column->NameCStr());
        MakeLinkCode(code);
        if (code.View() == text)
            return column.get();
    }
    return nullptr;
}

std::unique_ptr<Template> ComponentFunctionsTemplate::MakeDerivedTemplate(std::string_view drillText) const
{
    // The drill text is the column, a colon and the row's path. Only the first colon splits it, so
    // the path may itself hold colons. Text without a colon, or naming no column, gives no
    // template.
    const size_t colon = drillText.find(':');
    if (colon == std::string_view::npos)
        return nullptr;
    const ComponentFunctionColumnDefinition* drilled = FindDrillColumn(drillText.substr(0, colon));
    if (drilled == nullptr)
        return nullptr;
    const std::string_view path = drillText.substr(colon + 1);
    String rowTitle;

    // A selection cell opens its lines: the column's selection with its value field and mode,
    // narrowed by ApplyDrillPath to the drilled row's components.
    if (drilled->IsSelection()) {
        const auto& column = static_cast<const ComponentFunctionSelectionDefinition&>(*drilled);
        auto lines = std::make_unique<LinesTemplate>(GetBase());
        lines->ApplyKindDefaults();
        lines->SetName(column.Title());
        lines->Selection().Assign(column.Selection());
        lines->SelectMainValueField(column.ValueField());
        lines->ShowSingleStatistic(column.ValueMode());
        ApplyDrillPath(lines->Selection(), rowTitle, Levels(), path);
        return lines;
    }

    const auto& formula = static_cast<const ComponentFunctionFormulaDefinition&>(*drilled);
    String title;
    FormulaDrillTitle(formula, title);

    // The columns the formula needs, directly or through other formulas; `direct` those it names itself.
    std::vector<const ComponentFunctionColumnDefinition*> needed = {&formula};
    std::vector<const ComponentFunctionColumnDefinition*> direct;
    for (size_t next = 0; next < needed.size(); ++next) {
        if (!needed[next]->IsFormula())
            continue;
        const auto* walked = static_cast<const ComponentFunctionFormulaDefinition*>(needed[next]);
        for (const std::unique_ptr<ComponentFunctionColumnDefinition>& column : columns) {
            // A formula is not counted as referring to itself. A formula with no text is searched
            // as if empty.
            if (column.get() == walked || !FormulaRefersToName(walked->FormulaText() ? walked->FormulaCStr() : "",
                                                                column->NameView()))
                continue;
            if (walked == &formula)
                direct.push_back(column.get());
            if (std::find(needed.begin(), needed.end(), column.get()) == needed.end())
                needed.push_back(column.get());
        }
    }
    auto isNeeded = [&needed](const ComponentFunctionColumnDefinition* c) {
        return std::find(needed.begin(), needed.end(), c) != needed.end();
    };
    auto isShown = [&](const ComponentFunctionColumnDefinition* c) {
        return c == &formula || std::find(direct.begin(), direct.end(), c) != direct.end();
    };

    // A drill on the formula a copy was made for goes on over time.
    if (drillFormula.View() == formula.NameView() && drillFormula.Length() > 0) {
        auto trend = std::make_unique<TimeFunctionsTemplate>(GetBase());
        trend->ApplyKindDefaults();
        trend->SetName(NameCStr());
        // The needed columns become rows in template order and keep their own visibility flag,
        // whether or not the formula names them directly.
        for (const std::unique_ptr<ComponentFunctionColumnDefinition>& column : columns) {
            if (!isNeeded(column.get()))
                continue;
            TimeFunctionRowDefinition* row = nullptr;
            if (column->IsSelection()) {
                const auto& from = static_cast<const ComponentFunctionSelectionDefinition&>(*column);
                TimeFunctionSelectionDefinition& to = trend->AppendSelectionRow(from.NameCStr());
                to.Selection().Assign(from.Selection());
                to.SetValueField(from.ValueField());
                to.SetValueMode(from.ValueMode());
                row = &to;
            } else {
                const auto& from = static_cast<const ComponentFunctionFormulaDefinition&>(*column);
                TimeFunctionFormulaDefinition& to = trend->AppendFormulaRow(from.NameCStr());
                to.SetFormulaText(from.FormulaCStr());
                row = &to;
            }
            row->SetLabel(column->LabelCStr());
            row->Display().visible = column->Display().visible;
        }
        return trend;
    }

    // Otherwise the drill is a component-functions copy with the same levels, holding only the
    // needed columns.
    auto copy = std::make_unique<ComponentFunctionsTemplate>(GetBase());
    copy->ApplyKindDefaults();
    copy->SetName(title.CStr());
    copy->Levels() = Levels();
    copy->drillFormula.Set(formula.NameCStr());
    for (const std::unique_ptr<ComponentFunctionColumnDefinition>& column : columns) {
        if (!isNeeded(column.get()))
            continue;
        CopyColumnInto(*copy, *column);
        ComponentFunctionColumnDefinition& made = *copy->Columns().back();
        // Only the drilled formula and the columns it names itself stay visible. Hidden helper
        // columns lose their labels.
        made.Display().visible = isShown(column.get());
        if (!made.Display().visible)
            made.SetLabel(nullptr);
    }
    // The path narrows every selection column of the copy, so each of the formula's inputs, direct
    // or not, sees only the drilled row's lines.
    for (ComponentFunctionSelectionDefinition* column : copy->SelectionColumns())
        ApplyDrillPath(column->Selection(), rowTitle, Levels(), path);
    return copy;
}

}  // namespace vek
