// TimeFunctionsWindow: drilling from a cell or a column title into the analysis behind it, and new
// analyses of every kind made from a row, a formula with its rows, or the whole window.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <algorithm>
#include <vector>

#include "analysis/LevelTreeTemplate.h"
#include "analysis/TimeFunctionFormulaDefinition.h"
#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/componentfunctions/ComponentFunctionColumnDefinition.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/TemplateFromWindow.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/controls/SelectorRowOpeners.h"
#include "gui/MenuRequest.h"
#include "model/base/Base.h"

namespace vek {

namespace {

const TimeFunctionSelectionDefinition* AsSelection(const TimeFunctionRowDefinition* row)
{
    // The static downcast is made only after the kind check. A null row, or a row of the other
    // kind, gives null.
    return row != nullptr && row->IsSelection() ? static_cast<const TimeFunctionSelectionDefinition*>(row) : nullptr;
}

const TimeFunctionFormulaDefinition* AsFormula(const TimeFunctionRowDefinition* row)
{
    return row != nullptr && row->IsFormula() ? static_cast<const TimeFunctionFormulaDefinition*>(row) : nullptr;
}

// The rows a formula uses, directly or through other formulas, and the formula itself, in the
// window's row order.
std::vector<const TimeFunctionRowDefinition*> RowsOfFormula(const TimeFunctionsTemplate& shown,
                                                            const TimeFunctionFormulaDefinition& formula)
{
    // The walk is breadth-first over a vector that grows as it is read, so it uses an index rather
    // than iterators, which push_back could invalidate. Each row is added once at most, so
    // formulas that refer to each other in a cycle still end. For example, if F refers to A and G,
    // and G refers to B, then needed becomes F, A, G, B.
    std::vector<const TimeFunctionRowDefinition*> needed{&formula};
    for (size_t next = 0; next < needed.size(); ++next) {
        // Selection rows are collected but not walked further, since only formulas refer to other
        // rows.
        const TimeFunctionFormulaDefinition* walked = AsFormula(needed[next]);
        if (walked == nullptr)
            continue;
        for (const auto& row : shown.Rows()) {
            if (row.get() != walked && walked->RefersTo(row->NameCStr()) &&
                std::find(needed.begin(), needed.end(), row.get()) == needed.end())
                needed.push_back(row.get());
        }
    }
    // The collected rows are put back into the template's order, whatever order the walk found
    // them in.
    std::vector<const TimeFunctionRowDefinition*> ordered;
    for (const auto& row : shown.Rows()) {
        if (std::find(needed.begin(), needed.end(), row.get()) != needed.end())
            ordered.push_back(row.get());
    }
    return ordered;
}

void SetDates(SelectionTexts& selection, const TimeFunctionsCellRange& dates)
{
    selection.From().SetValue(dates.from);
    selection.To().SetValue(dates.to);
}

// A one-level tree over the dimension (none: the template's own levels stay).
void SetLevelDimension(Template& made, int32_t dimension)
{
    // Only level tree templates are changed. A negative dimension keeps the template's own levels.
    auto* tree = dynamic_cast<LevelTreeTemplate*>(&made);
    if (tree == nullptr || dimension < 0)
        return;
    tree->Levels().levelCount = 1;
    tree->Levels().dimension[0] = dimension;
}

// The rows given become the template's only rows, copied; the formula row (when given) is current.
void ReplaceTimeFunctionRows(TimeFunctionsTemplate& made, const std::vector<const TimeFunctionRowDefinition*>& rows)
{
    // Rows are removed from the back until none are left, so each removal takes the current last
    // row.
    while (!made.Rows().empty())
        made.RemoveRow(*made.Rows().back());
    for (const TimeFunctionRowDefinition* row : rows)
        (void)made.AdoptRow(row->CopyFor(made));
}

// The rows given become the template's columns: selection rows as selection columns, formula rows as
// formula columns with their formula.
void ReplaceComponentFunctionColumns(ComponentFunctionsTemplate& made,
                                     const std::vector<const TimeFunctionRowDefinition*>& rows)
{
    while (!made.Columns().empty())
        made.RemoveColumn(*made.Columns().back());
    for (const TimeFunctionRowDefinition* row : rows) {
        if (const TimeFunctionSelectionDefinition* selection = AsSelection(row)) {
            ComponentFunctionSelectionDefinition& column = made.AppendSelectionColumn(row->NameCStr());
            column.CopySelectionColumnFrom(*selection);
        } else if (const TimeFunctionFormulaDefinition* formula = AsFormula(row)) {
            made.AppendFormulaColumn(row->NameCStr()).SetFormulaText(formula->FormulaCStr());
        }
    }
}

}  // namespace

TimeFunctionsCellRange TimeFunctionsWindow::CellRange(int32_t index) const
{
    const TimeFunctionsComputation& engine = Engine();
    // std::max keeps a negative row count from becoming a huge size.
    std::vector<CardKey> keys(size_t(std::max(0, engine.RowCount())));
    for (int32_t i = 0; i < engine.RowCount(); ++i)
        keys[size_t(i)] = engine.RowKey(i);
    TimeFunctionsCellInput input;
    input.periodIndex = index;
    input.periodType = settings.periodType;
    input.analysisFrom = engine.AxisStart();
    input.analysisTo = engine.AxisEnd();
    // The first card key of the base is filled in as the period index's lower boundary input.
    shownTemplate->GetBase().GetBoundaryCardKey(input.baseFirst, CardEdge::First);
    input.keys = keys;
    return TimeFunctionsCellRangeOf(input);
}

int32_t TimeFunctionsWindow::DrillItem() const
{
    // Any item below the first dimension item drills to the period. For example, drillItem equal
    // to kDrillFirstDimensionItem + 2 targets dimension 2, as long as that dimension still has
    // components.
    if (drillItem < kDrillFirstDimensionItem)
        return kDrillPeriodItem;
    // A dimension that lost its components is no target any more.
    return shownTemplate->GetBase().DimensionHasComponents(drillItem - kDrillFirstDimensionItem) ? drillItem
                                                                                                  : kDrillPeriodItem;
}

std::unique_ptr<Template> TimeFunctionsWindow::MakeDrillTemplate(int32_t index, int32_t column, int32_t item) const
{
    // A column outside the function columns, or a row that is neither a selection nor a formula,
    // gives no template.
    if (column < 0 || column >= int32_t(columnRows.size()))
        return nullptr;
    const TimeFunctionRowDefinition* row = columnRows[size_t(column)];
    const TimeFunctionSelectionDefinition* selection = AsSelection(row);
    const TimeFunctionFormulaDefinition* formula = AsFormula(row);
    if (selection == nullptr && formula == nullptr)
        return nullptr;
    // A formula passes a value mode of 0. The target's kind and dimension then shape the template
    // made below.
    const TimeFunctionsDrillTarget target =
        ChooseTimeFunctionsDrillTarget(formula != nullptr, selection != nullptr ? selection->ValueMode() : 0, item);
    const TimeFunctionsCellRange cell = CellRange(index);
    // A formula has no selection of its own, so it drills through the window's shown selection.
    const SelectionTexts& shownSelection = selection != nullptr ? selection->Selection() : ShownSelection();
    std::unique_ptr<Template> made =
        MakeTemplateFromWindowSelection(WindowSubsets(), *shownTemplate, shownSelection, target.kind);
    if (made == nullptr)
        return nullptr;
    SetLevelDimension(*made, target.dimension);
    const TimeFunctionPeriodKind periodType = settings.periodType;

    if (formula != nullptr) {
        // For a formula, the new template is given the formula together with every row it depends
        // on. A time functions template then covers just the cell's dates, with the window's
        // period type.
        const std::vector<const TimeFunctionRowDefinition*> rows = RowsOfFormula(*shownTemplate, *formula);
        if (auto* functions = dynamic_cast<TimeFunctionsTemplate*>(made.get())) {
            ReplaceTimeFunctionRows(*functions, rows);
            functions->AxisFrom().SetValue(cell.from);
            functions->AxisTo().SetValue(cell.to);
            functions->SetPeriodKind(periodType);
            // The time scale's name is carried only when the periods come from a time scale.
            if (periodType == TimeFunctionPeriodKind::TimeScale)
                functions->SetTimeScaleName(shownTemplate->TimeScaleName());
            // Rows that count per period start with the cell, as the formula's periods do.
            for (TimeFunctionSelectionDefinition* copied : functions->SelectionRows()) {
                // Per-period rows take their start from the cell start moved by their own shift.
                // Other copied rows keep the start they came with.
                if (copied->Basis() == PeriodBasis::PerPeriod)
                    copied->Selection().From().SetValue(copied->Shift().Apply(cell.from, periodType, ShiftedKeyEdge::RangeStart));
            }
        } else if (auto* columns = dynamic_cast<ComponentFunctionsTemplate*>(made.get())) {
            ReplaceComponentFunctionColumns(*columns, rows);
            // Columns are matched to the shown selection rows by name. Each one gets the cell
            // range moved by its row's shift, using the start edge for "from" and the end edge for
            // "to", merged with the row's own dates by CarriedDrillDates.
            for (ComponentFunctionSelectionDefinition* copied : columns->SelectionColumns()) {
                const TimeFunctionSelectionDefinition* source = shownTemplate->FindSelectionRow(copied->NameCStr());
                if (source == nullptr)
                    continue;
                const TimeFunctionsCellRange shifted{
                    source->Shift().Apply(cell.from, periodType, ShiftedKeyEdge::RangeStart),
                    source->Shift().Apply(cell.to, periodType, ShiftedKeyEdge::RangeEnd)};
                SetDates(copied->Selection(),
                         CarriedDrillDates({source->Selection().From().Value(), source->Selection().To().Value()}, shifted,
                                           source->Basis() == PeriodBasis::Accumulated));
            }
        }
        // Templates of other kinds come back with only the selection and the level set.
        return made;
    }

    // From here on the row is a selection, since formulas have returned above and rows of neither
    // kind returned earlier.
    const bool accumulating = selection->Basis() == PeriodBasis::Accumulated;
    const TimeFunctionsCellRange shifted{selection->Shift().Apply(cell.from, periodType, ShiftedKeyEdge::RangeStart),
                                         selection->Shift().Apply(cell.to, periodType, ShiftedKeyEdge::RangeEnd)};
    const TimeFunctionsCellRange carried = CarriedDrillDates(
        {selection->Selection().From().Value(), selection->Selection().To().Value()}, shifted, accumulating);
    // A lines template shows the row's value field, with the single statistic that the row's value
    // mode names.
    if (auto* lines = dynamic_cast<LinesTemplate*>(made.get())) {
        SetDates(lines->Selection(), carried);
        lines->SelectMainValueField(selection->ValueField());
        lines->ShowSingleStatistic(selection->ValueMode());
    } else if (auto* components = dynamic_cast<ComponentsTemplate*>(made.get())) {
        SetDates(components->Selection(), carried);
        components->valueField = selection->ValueField();
    } else if (auto* columns = dynamic_cast<ComponentFunctionsTemplate*>(made.get())) {
        // The drilled row becomes the only column, and it gets the carried dates.
        ReplaceComponentFunctionColumns(*columns, {selection});
        if (!columns->SelectionColumns().empty())
            SetDates(columns->SelectionColumns().front()->Selection(), carried);
    } else if (auto* functions = dynamic_cast<TimeFunctionsTemplate*>(made.get())) {
        ReplaceTimeFunctionRows(*functions, {selection});
        functions->AxisFrom().SetValue(cell.from);
        functions->AxisTo().SetValue(cell.to);
        // The lines of a card period are each a period of their own; any other cell's cards are.
        functions->SetPeriodKind(IsCardPeriodKind(periodType) ? TimeFunctionPeriodKind::Lines : TimeFunctionPeriodKind::Cards);
        // A non-accumulating row starts at the shifted cell start. An accumulating row keeps its
        // own start, so its running total still begins there.
        if (!accumulating && !functions->SelectionRows().empty())
            functions->SelectionRows().front()->Selection().From().SetValue(shifted.from);
    }
    return made;
}

bool TimeFunctionsWindow::DrillFromCell(int32_t row, int32_t column, int32_t item)
{
    const int32_t kind = KindOfColumn(column);
    if (kind < 1)
        return false;
    // A negative row (a column title) drills with index -1. A row that is not a period row ends
    // the drill.
    const int32_t index = row < 0 ? -1 : PeriodIndexOfRow(row);
    if (row >= 0 && index < 0)
        return false;
    // The separator item counts as the period item. The choice is stored, so that later drills
    // through DrillItem reuse it.
    drillItem = item == kDrillSeparatorItem ? kDrillPeriodItem : item;
    return OpenAnalysisFromWindow(*this, MakeDrillTemplate(index, kind - 1, drillItem));
}

std::unique_ptr<Template> TimeFunctionsWindow::MakeTemplateFromRow(int32_t index, TemplateKind kind)
{
    const auto& rows = shownTemplate->Rows();
    // An index out of range leaves row null, and a null row stands for the whole window.
    const TimeFunctionRowDefinition* row =
        index >= 0 && index < int32_t(rows.size()) ? rows[size_t(index)].get() : nullptr;
    const TimeFunctionSelectionDefinition* selection = AsSelection(row);
    const TimeFunctionFormulaDefinition* formula = AsFormula(row);
    // Cards, lines and components come from a selection row alone.
    if (row != nullptr && selection == nullptr && kind != TemplateKind::TimeFunctions &&
        kind != TemplateKind::ComponentFunctions)
        return nullptr;
    const SelectionTexts& shownSelection = selection != nullptr ? selection->Selection() : ShownSelection();
    std::unique_ptr<Template> made = MakeTemplateFromWindowSelection(WindowSubsets(), *shownTemplate, shownSelection, kind);
    if (made == nullptr)
        return nullptr;
    // The rows taken are the formula with the rows it uses, or the selection alone, or every row
    // when no row is given.
    std::vector<const TimeFunctionRowDefinition*> taken;
    if (formula != nullptr) {
        taken = RowsOfFormula(*shownTemplate, *formula);
    } else if (selection != nullptr) {
        taken = {selection};
    } else {
        for (const auto& each : rows)
            taken.push_back(each.get());
    }
    if (auto* lines = dynamic_cast<LinesTemplate*>(made.get())) {
        lines->SelectMainValueField(selection->ValueField());
        lines->ShowSingleStatistic(selection->ValueMode());
    } else if (auto* components = dynamic_cast<ComponentsTemplate*>(made.get())) {
        components->valueField = selection->ValueField();
    } else if (auto* functions = dynamic_cast<TimeFunctionsTemplate*>(made.get())) {
        // The window's period, settings and period type, with the rows taken.
        StoreInTemplate(*functions);
        // The replacement comes after StoreInTemplate, so that only the taken rows remain,
        // whatever the store put in.
        ReplaceTimeFunctionRows(*functions, taken);
        if (formula != nullptr)
            functions->flagB = false;
    } else if (auto* columns = dynamic_cast<ComponentFunctionsTemplate*>(made.get())) {
        ReplaceComponentFunctionColumns(*columns, taken);
    }
    return made;
}

void TimeFunctionsWindow::AddContextCommands(MenuRequest& record, GridCell at)
{
    AnalysisWindow::AddContextCommands(record, at);
    // The time-scale command is offered only for time-scale periods with a scale in place, and
    // only off the function columns (a column kind of 0 or less).
    if (settings.periodType == TimeFunctionPeriodKind::TimeScale && timeScale != nullptr && KindOfColumn(at.column) <= 0)
        AddMenuCommand(record, kCommandOpenTimeScaleFromWindow, true);
}

bool TimeFunctionsWindow::ContextCommand(int32_t command, GridCell at)
{
    if (command == kCommandOpenTimeScaleFromWindow) {
        if (timeScale == nullptr)
            return false;
        return Service<SelectorRowOpeners>::Get().OpenTimeScale(shownTemplate->GetBase(), const_cast<TimeScale&>(*timeScale));
    }
    // For the new-analysis commands, contextRow holds the clicked function column's row only while
    // the base handler runs. It is reset to -1 afterwards, so that later commands fall back to the
    // current row.
    if (command >= kCommandNewCardsFromWindow && command <= kCommandNewComponentFunctionsFromWindow) {
        const int32_t kind = KindOfColumn(at.column);
        if (kind > 0 && kind - 1 < int32_t(columnRows.size()))
            contextRow = FindRowIndex(columnRows[size_t(kind - 1)]->NameCStr());
    }
    const bool taken = AnalysisWindow::ContextCommand(command, at);
    contextRow = -1;
    return taken;
}

bool TimeFunctionsWindow::OpenAnalysisOfKind(TemplateKind kind)
{
    // A clicked column's row; else the current row, or the whole window on the page of all rows.
    int32_t index = contextRow;
    // On the page of all rows, the index stays -1, so MakeTemplateFromRow takes every row.
    if (index < 0 && PanelPage() != kRowsPage)
        index = currentRow;
    return OpenAnalysisFromWindow(*this, MakeTemplateFromRow(index, kind));
}

}  // namespace vek
