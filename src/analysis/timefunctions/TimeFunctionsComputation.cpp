/*
 * Runs a time-functions table: selection and formula rows over an axis of card keys split into
 * periods. Results go to a paged table in which each row holds a card key followed by one double
 * per visible row. LoadTemplate and the add and remove calls keep the rows and a case-insensitive
 * name index. Compute calls CheckRun, then BuildColumns to pick the visible rows and prepare
 * accumulators, then one of three loops chosen by shift and worker count. OpenPeriod and FinishRow
 * turn aggregator results and formula values into table cells, and ComputeTotals sums the flagged
 * columns.
 */
#include "analysis/timefunctions/TimeFunctionsComputation.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <limits>
#include <utility>

#include "analysis/AnalysisCodes.h"
#include "analysis/CompiledSelection.h"
#include "analysis/timefunctions/TimeFunctionFormulaRow.h"
#include "analysis/timefunctions/TimeFunctionRunState.h"
#include "analysis/timefunctions/TimeFunctionSelectionRow.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "model/base/Base.h"
#include "model/dates/DateExpression.h"
#include "model/selections/SelectionTexts.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "model/dates/TimeScale.h"
#include "platform/WorkerThreads.h"

namespace vek {

namespace {

// A cell with no value holds NaN, which ComputeTotals skips as not finite.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The upper-cased characters of a row name: names equal without regard to case have equal keys.
std::u32string RowNameKey(std::string_view name)
{
    // "abc" and "ABC" give the same key. The multimap may hold several rows under one key, so
    // lookups still compare the full names.
    std::u32string key;
    const char* end = name.data() + name.size();
    for (const char* p = name.data(); p < end;)
        key.push_back(Utf8NextUpperCharIn(p, end));
    return key;
}

}  // namespace

// The table starts with rows holding only a key; Compute replaces it with one sized for its
// columns.
TimeFunctionsComputation::TimeFunctionsComputation(Base& owner) : base(owner), table(int32_t(sizeof(CardKey)), 0) {}

TimeFunctionsComputation::~TimeFunctionsComputation() = default;

// --- Rows -------------------------------------------------------------------------------------------

void TimeFunctionsComputation::LoadTemplate(const TimeFunctionsTemplate& definition)
{
    // Every row is replaced. failedRow is cleared because it pointed into the old rows.
    rows.clear();
    rowsByName.clear();
    rows.reserve(definition.Rows().size());
    failedRow = nullptr;
    for (const auto& source : definition.Rows()) {
        std::unique_ptr<TimeFunctionRow> row;
        if (source->IsSelection())
            row = std::make_unique<TimeFunctionSelectionRow>(*this);
        else
            row = std::make_unique<TimeFunctionFormulaRow>(*this);
        TimeFunctionRow& made = *row;
        // The row is stored before it is named, because NameFromText bounds its suffixes by the
        // owner's row count.
        rows.push_back(std::move(row));
        made.NameFromText(source->NameCStr());
        made.SetLabel(source->LabelCStr());
        made.CopyFromDefinition(*source);
    }
    // The expressions are resolved again here: the cards (which "File" counts from) may have changed
    // since the template last resolved them.
    DateExpression from(&base, -1);
    DateExpression to(&base, 1);
    from.Assign(definition.AxisFrom());
    to.Assign(definition.AxisTo());
    axisStart = from.Value();
    axisEnd = to.Value();
    // A date the expressions could not read is kept as text, and CheckRun refuses the run while
    // either is non-empty.
    unreadAxisDates[0] = from.UnreadDate() != nullptr ? from.UnreadDate() : "";
    unreadAxisDates[1] = to.UnreadDate() != nullptr ? to.UnreadDate() : "";
    periodKind = definition.PeriodKind();
    // Flag B shows the opening row, and a shown opening row counts in the totals.
    openingInTotals = definition.flagB;
    timeScale = nullptr;
    missingTimeScale.clear();
    // The missing name is kept for the error message; it stops a run only when the period kind is
    // TimeScale.
    if (definition.TimeScaleName() != nullptr) {
        timeScale = base.TimeScales().Find(definition.TimeScaleName());
        if (timeScale == nullptr)
            missingTimeScale = definition.TimeScaleName();
    }
    variables.Invalidate();
}

void TimeFunctionsComputation::SetAxis(const CardKey& start, const CardKey& end)
{
    axisStart = start;
    axisEnd = end;
    // Only an end with a nonzero date clears that end's unread date.
    if (start.date != 0)
        unreadAxisDates[0].clear();
    if (end.date != 0)
        unreadAxisDates[1].clear();
}

TimeFunctionSelectionRow& TimeFunctionsComputation::AddSelectionRow(std::string_view name)
{
    auto row = std::make_unique<TimeFunctionSelectionRow>(*this);
    TimeFunctionSelectionRow& made = *row;
    // A new row counts the same field as the first selection row and shows like it.
    if (const TimeFunctionRow* first = FirstSelectionRow()) {
        made.SetValueField(static_cast<const TimeFunctionSelectionRow&>(*first).ValueField());
        made.Display().columnCode = first->Display().columnCode;
        made.Display().rCode = first->Display().rCode;
    }
    rows.push_back(std::move(row));
    made.NameFromText(name);
    variables.Invalidate();
    return made;
}

TimeFunctionFormulaRow& TimeFunctionsComputation::AddFormulaRow(std::string_view name, std::string_view formula)
{
    auto row = std::make_unique<TimeFunctionFormulaRow>(*this);
    TimeFunctionFormulaRow& made = *row;
    // A formula row takes only the display codes, since it has no value field.
    if (const TimeFunctionRow* first = FirstSelectionRow()) {
        made.Display().columnCode = first->Display().columnCode;
        made.Display().rCode = first->Display().rCode;
    }
    rows.push_back(std::move(row));
    made.NameFromText(name);
    String text;
    text.AssignBytes(formula);
    made.ReplaceFormulaText(text);
    variables.Invalidate();
    return made;
}

void TimeFunctionsComputation::RemoveRow(TimeFunctionRow& row)
{
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (it->get() == &row) {
            // failedRow is cleared so it does not point at the row being destroyed.
            if (failedRow == &row)
                failedRow = nullptr;
            // The name leaves the index before erase destroys the row.
            NoteRowName(row, row.Name().View(), {});
            rows.erase(it);
            variables.Invalidate();
            return;
        }
    }
}

const TimeFunctionRow* TimeFunctionsComputation::FirstSelectionRow() const
{
    for (const auto& row : rows) {
        if (row->Kind() == TimeFunctionRowKind::Selection)
            return row.get();
    }
    return nullptr;
}

TimeFunctionRow* TimeFunctionsComputation::FindRow(std::string_view name) const
{
    for (const auto& row : rows) {
        // The first row in display order whose name matches regardless of case is returned.
        if (CStrEqualNoCase(row->Name().View(), name))
            return row.get();
    }
    return nullptr;
}

bool TimeFunctionsComputation::NameTakenByOther(const TimeFunctionRow& self, std::string_view name) const
{
    // The index narrows the search to equal keys; the name comparison confirms the match and skips
    // the asking row.
    auto [from, to] = rowsByName.equal_range(RowNameKey(name));
    for (auto it = from; it != to; ++it) {
        if (it->second != &self && CStrEqualNoCase(it->second->Name().View(), name))
            return true;
    }
    return false;
}

void TimeFunctionsComputation::NoteRowName(TimeFunctionRow& row, std::string_view oldName, std::string_view newName)
{
    // An empty old name means the row was not yet indexed; an empty new name means the row is
    // removed.
    if (!oldName.empty()) {
        auto [from, to] = rowsByName.equal_range(RowNameKey(oldName));
        for (auto it = from; it != to; ++it) {
            if (it->second == &row) {
                // Only this row's entry is erased. The loop stops because erasing invalidates the
                // iterator.
                rowsByName.erase(it);
                break;
            }
        }
    }
    if (!newName.empty())
        rowsByName.emplace(RowNameKey(newName), &row);
}

int32_t TimeFunctionsComputation::SelectionRowCount() const
{
    int32_t n = 0;
    for (const auto& row : rows)
        n += row->Kind() == TimeFunctionRowKind::Selection ? 1 : 0;
    return n;
}

int32_t TimeFunctionsComputation::FormulaRowCount() const { return int32_t(rows.size()) - SelectionRowCount(); }

int32_t TimeFunctionsComputation::PositionInKind(const TimeFunctionRow& row) const
{
    int32_t n = 0;
    for (const auto& other : rows) {
        if (other.get() == &row)
            return n;
        n += other->Kind() == row.Kind() ? 1 : 0;
    }
    // Returns -1 when the row is not in the list.
    return -1;
}

void TimeFunctionsComputation::RebuildVariables()
{
    std::vector<TimeFunctionRow*> order;
    order.reserve(rows.size());
    for (const auto& row : rows)
        order.push_back(row.get());
    // Variables are built over all rows in display order. Formula rows are marked uncompiled
    // because the variables they refer to may have changed.
    variables.Build(order);
    for (const auto& row : rows) {
        if (row->Kind() == TimeFunctionRowKind::Formula)
            static_cast<TimeFunctionFormulaRow&>(*row).MarkUncompiled();
    }
}

// --- Checks -----------------------------------------------------------------------------------------

int32_t TimeFunctionsComputation::FindSelfDependence(TimeFunctionRow*& found)
{
    found = nullptr;
    if (!variables.IsValid())
        RebuildVariables();
    std::vector<TimeFunctionFormulaRow*> formulaRows;
    std::vector<int32_t> slotOfVariable(size_t(variables.Count()), -1);
    for (const auto& row : rows) {
        if (row->Kind() == TimeFunctionRowKind::Formula) {
            auto* formulaRow = static_cast<TimeFunctionFormulaRow*>(row.get());
            // Compiling gives each formula row its used rows.
            formulaRow->CompileIfNeeded();
            slotOfVariable[size_t(formulaRow->Variable())] = int32_t(formulaRows.size());
            formulaRows.push_back(formulaRow);
        }
    }
    // The formula rows each formula row uses; a row that uses itself is marked apart.
    const size_t n = formulaRows.size();
    std::vector<std::vector<int32_t>> uses(n);
    std::vector<uint8_t> usesItself(n, 0);
    std::vector<TimeFunctionRow*> used;
    for (size_t i = 0; i < n; ++i) {
        formulaRows[i]->UsedRows(used);
        for (TimeFunctionRow* row : used) {
            if (row->Kind() != TimeFunctionRowKind::Formula)
                continue;
            int32_t j = slotOfVariable[size_t(row->Variable())];
            // A row that uses itself is recorded apart, since RowsOnCycles flags only components
            // holding more than one row.
            if (size_t(j) == i)
                usesItself[i] = 1;
            else
                uses[i].push_back(j);
        }
    }
    std::vector<uint8_t> onCycle = RowsOnCycles(uses);
    // The first row in display order that depends on itself, as the rows are checked one by one.
    for (size_t i = 0; i < n; ++i) {
        if (usesItself[i] != 0 || onCycle[i] != 0) {
            found = formulaRows[i];
            // A self-reference is reported in preference to a longer cycle through the same row.
            return usesItself[i] != 0 ? message::kFormulaRefersToItself : message::kFormulaDependsOnItself;
        }
    }
    return 0;
}

std::vector<uint8_t> TimeFunctionsComputation::RowsOnCycles(const std::vector<std::vector<int32_t>>& uses)
{
    // Strongly connected components (Tarjan), with stacks of our own so that a chain of any length
    // neither runs out of stack nor costs more than one visit per row and per use: a row lies on a
    // cycle when its component holds another row.
    const size_t n = uses.size();
    // order holds each row's visit number and low the smallest visit number reachable through open
    // rows. open marks rows still on component, and walk replaces recursion.
    std::vector<uint8_t> onCycle(n, 0);
    std::vector<int32_t> order(n, -1);
    std::vector<int32_t> low(n, 0);
    std::vector<uint8_t> open(n, 0);
    std::vector<int32_t> component;
    std::vector<std::pair<int32_t, size_t>> walk;  // a row and its next use to follow
    int32_t counter = 0;
    auto enter = [&](int32_t v) {
        order[size_t(v)] = low[size_t(v)] = counter++;
        component.push_back(v);
        open[size_t(v)] = 1;
        walk.emplace_back(v, 0);
    };
    for (size_t root = 0; root < n; ++root) {
        if (order[root] >= 0)
            continue;
        enter(int32_t(root));
        while (!walk.empty()) {
            int32_t v = walk.back().first;
            size_t next = walk.back().second;
            if (next < uses[size_t(v)].size()) {
                walk.back().second = next + 1;
                int32_t w = uses[size_t(v)][next];
                if (order[size_t(w)] < 0)
                    enter(w);
                else if (open[size_t(w)] != 0)
                    low[size_t(v)] = std::min(low[size_t(v)], order[size_t(w)]);
                continue;
            }
            // Once every use is followed, the row leaves walk and passes its low to the row that
            // reached it.
            walk.pop_back();
            if (!walk.empty()) {
                int32_t parent = walk.back().first;
                low[size_t(parent)] = std::min(low[size_t(parent)], low[size_t(v)]);
            }
            // A row whose low equals its own visit number is the root of a component.
            if (low[size_t(v)] != order[size_t(v)])
                continue;
            // The component is everything pushed since the root. For example, with 0 using 1 and 1
            // using 0, both get low 0, so root 0 closes a component of two and both rows lie on a
            // cycle.
            size_t first = component.size();
            do
                --first;
            while (component[first] != v);
            bool cycle = component.size() - first > 1;
            for (size_t k = first; k < component.size(); ++k) {
                open[size_t(component[k])] = 0;
                onCycle[size_t(component[k])] = cycle ? 1 : 0;
            }
            component.resize(first);
        }
    }
    return onCycle;
}

bool TimeFunctionsComputation::CheckRun(AnalysisHost& host)
{
    // The variables are rebuilt first, so the checks below see current rows.
    if (!variables.IsValid())
        RebuildVariables();
    if (host.CancelRequested())
        return false;
    // What the template names and the base lacks stops the run: computing without it would give
    // figures of something else (one period for the whole axis, another value field).
    if (periodKind == TimeFunctionPeriodKind::TimeScale && timeScale == nullptr) {
        SetErrorCode(message::kUnknownTimeScale);
        GetPendingError().message.AddText(missingTimeScale.c_str());
        return false;
    }
    for (const std::string& unread : unreadAxisDates) {
        if (!unread.empty()) {
            SetErrorCode(message::kAxisDateNotInCalendar);
            GetPendingError().message.AddText(unread.c_str());
            return false;
        }
    }
    // A first day is recognised by PreviousPackedDate returning the same date.
    if (axisStart.date != 0 && PreviousPackedDate(axisStart.date) == axisStart.date) {
        // The opening row is keyed just before the axis start, and nothing lies before the first day.
        char text[kPackedDateTextCapacity] = {};
        FormatPackedDate(text, axisStart.date);
        SetErrorCode(message::kAxisStartTooEarly);
        GetPendingError().message.AddText(text);
        return false;
    }
    for (const auto& row : rows) {
        if (row->Kind() != TimeFunctionRowKind::Selection)
            continue;
        auto& selectionRow = static_cast<TimeFunctionSelectionRow&>(*row);
        // The value field is checked only when the base has value fields; one outside them fails
        // the run and marks the row.
        if (base.ValueCount() > 0 && (selectionRow.ValueField() < 0 || selectionRow.ValueField() >= base.ValueCount())) {
            failedRow = row.get();
            ReportUnknownValueField(row->Name().View(), selectionRow.ValueField());
            return false;
        }
        // The run's further subsets are compiled in before the selection is prepared.
        selectionRow.UseFurtherSubsets(host.SelectionSubsets());
        if (!selectionRow.RunSelection().Prepare(SelectionCheck::None)) {
            failedRow = row.get();
            return false;
        }
        TellUncomputableSelection(selectionRow.RunSelection(), row->Name().View());
    }
    TimeFunctionRow* cyclic = nullptr;
    if (int32_t code = FindSelfDependence(cyclic); code != 0) {
        failedRow = cyclic;
        SetErrorCode(code);
        GetPendingError().message.AddText(cyclic->Name().CStr());
        return false;
    }
    // This is checked after the cycle search, which compiles every formula row.
    if (IsErrorPending())
        return false;  // a formula the compiler refused
    // The axis order is checked last, after every row check has passed.
    if (CardKeyGreater(axisStart, axisEnd)) {
        SetErrorCode(message::kEmptyDateRange);
        return false;
    }
    return true;
}

// --- The table --------------------------------------------------------------------------------------

double* TimeFunctionsComputation::RowCells(int32_t row)
{
    // Each table row is a CardKey followed by the cells; with 3 columns a row is sizeof(CardKey)
    // plus 24 bytes.
    auto* bytes = static_cast<unsigned char*>(table.At(row));
    return bytes != nullptr ? reinterpret_cast<double*>(bytes + sizeof(CardKey)) : nullptr;
}

CardKey TimeFunctionsComputation::RowKey(int32_t row) const
{
    CardKey key;
    // A row outside the table gives a default key.
    if (row >= 0 && row < rowCount) {
        if (const void* stored = table.At(row))
            std::memcpy(&key, stored, sizeof key);
    }
    return key;
}

double TimeFunctionsComputation::Cell(int32_t row, int32_t column) const
{
    if (row < 0 || row >= rowCount || column < 0 || column >= ColumnCount())
        return kNoValue;
    const auto* bytes = static_cast<const unsigned char*>(table.At(row));
    if (bytes == nullptr)
        return kNoValue;
    double value;
    // The cell is copied out, so no alignment of the stored bytes is assumed.
    std::memcpy(&value, bytes + sizeof(CardKey) + sizeof(double) * size_t(column), sizeof value);
    return value;
}

bool TimeFunctionsComputation::AppendTableRow(const CardKey& key)
{
    // A negative rowLimit imposes no limit.
    if (rowLimit >= 0 && rowCount >= rowLimit)
        return false;
    void* stored = table.AtGrow(rowCount);
    if (stored == nullptr)
        return false;
    std::memcpy(stored, &key, sizeof key);
    double* cells = RowCells(rowCount);
    // A new row's cells stay NaN until FinishRow fills them.
    for (int32_t c = 0; c < ColumnCount(); ++c)
        cells[c] = kNoValue;
    ++rowCount;
    return true;
}

void TimeFunctionsComputation::SetRowKey(int32_t row, const CardKey& key)
{
    if (void* stored = table.At(row))
        std::memcpy(stored, &key, sizeof key);
}

void TimeFunctionsComputation::BuildColumns()
{
    columns.clear();
    accumulators.clear();
    formulas.clear();
    for (const auto& row : rows) {
        // Every row is reset first, so hidden rows keep column -1 and all rows prepare afresh.
        row->SetColumn(-1);
        row->ClearPrepared();
    }
    for (const auto& row : rows) {
        if (!row->Visible())
            continue;
        row->SetColumn(int32_t(columns.size()));
        columns.push_back(row.get());
    }
    // Visible rows are prepared in display order; a formula prepares the hidden rows it uses first.
    for (TimeFunctionRow* row : columns)
        row->Prepare();
    // Rows with the same selection test each line once between them.
    std::vector<std::unique_ptr<SelectionTexts>> texts;
    // Each accumulator's tester is the earliest earlier accumulator with equal captured texts, or
    // itself. For texts X, Y, X the testers are 0, 1, 0.
    for (size_t i = 0; i < accumulators.size(); ++i) {
        texts.push_back(std::make_unique<SelectionTexts>(base));
        texts.back()->Capture(accumulators[i]->RunSelection());
        size_t tester = i;
        for (size_t j = 0; j < i && tester == i; ++j) {
            if (texts[j]->Equals(*texts[i]))
                tester = j;
        }
        accumulators[i]->SetLineTester(*accumulators[tester]);
    }
    // Rows that select lines by their components alone learn them from one look-up per component.
    std::vector<const Selection*> selections;
    for (TimeFunctionSelectionRow* row : accumulators)
        selections.push_back(&row->RunSelection());
    // The masks are made from the run selections in accumulator order. Row i gets bit i only when
    // the masks cover its selection.
    admissionMasks.Make(base, selections);
    lineAdmission.assign(admissionMasks.Words(), 0);
    groupAdmission.assign(admissionMasks.Words(), 0);
    for (size_t i = 0; i < accumulators.size(); ++i)
        accumulators[i]->admissionBit = admissionMasks.Covers(i) ? int32_t(i) : -1;
    // Totals are wanted when any visible row has its sum flag set.
    totalsWanted = false;
    for (TimeFunctionRow* row : columns)
        totalsWanted = totalsWanted || row->SumFlag();
}

// --- Finishing rows ---------------------------------------------------------------------------------

void TimeFunctionsComputation::FinishRow(RunState& state)
{
    // The opening row keeps the initial date builtins that Compute sets.
    if (state.current != kOpeningRow) {
        if (state.usesDateBuiltins)
            SetDateBuiltins(state.periods.DateValues(state.previousKey, state.currentKey));
        if (state.usesT)
            variables.SetBuiltin(TimeFunctionBuiltin::T, state.periods.ElapsedYears(state.currentKey.date));
    }
    for (TimeFunctionSelectionRow* row : accumulators) {
        // The time-weighted modes integrate up to the period's end as the row sees it: moved back by
        // its shift, and no later than its selection ends.
        CardKey end = row->Shift().Apply(state.currentKey, periodKind, ShiftedKeyEdge::RangeStart);
        if (CardKeyGreater(end, row->RangeEnd()))
            end = row->RangeEnd();
        // A row's variable holds its result and the next variable its line count.
        variables.ValueAt(row->Variable()) = row->Aggregator().Result(end.date);
        variables.ValueAt(row->Variable() + 1) = double(row->Aggregator().Count());
    }
    // Formulas run after every accumulator value is set, in the order they were prepared, which
    // puts used rows first.
    for (TimeFunctionFormulaRow* row : formulas)
        row->EvaluateAtPeriodEnd();
    if (double* cells = RowCells(state.current)) {
        for (int32_t c = 0; c < ColumnCount(); ++c)
            cells[c] = variables.ValueAt(columns[size_t(c)]->Variable());
    }
}

bool TimeFunctionsComputation::OpenPeriod(RunState& state, const CardKey& key)
{
    // The new row's index is taken before AppendTableRow increments rowCount.
    int32_t next = rowCount;
    bool grown = AppendTableRow(key);
    // The row being closed is finished even when the append failed, so its values are still
    // written.
    FinishRow(state);
    if (!grown) {
        ReportIncomplete(state);
        state.stopped = true;
        return false;
    }
    state.previousKey = state.currentKey;
    state.current = next;
    state.currentKey = key;
    // Each selection row's aggregator then opens the new period.
    state.fedSinceOpen = false;
    for (TimeFunctionSelectionRow* row : accumulators)
        row->Aggregator().OpenPeriod();
    return true;
}

void TimeFunctionsComputation::SetDateBuiltins(const TimeFunctionDateValues& values)
{
    variables.SetBuiltin(TimeFunctionBuiltin::Year, values.year);
    variables.SetBuiltin(TimeFunctionBuiltin::Month, values.month);
    variables.SetBuiltin(TimeFunctionBuiltin::Day, values.day);
    variables.SetBuiltin(TimeFunctionBuiltin::Weekday, values.weekday);
    variables.SetBuiltin(TimeFunctionBuiltin::Quarterday, values.quarterday);
    variables.SetBuiltin(TimeFunctionBuiltin::Yearday, values.yearday);
    variables.SetBuiltin(TimeFunctionBuiltin::Perioddays, values.perioddays);
}

void TimeFunctionsComputation::RekeyCurrent(RunState& state, const CardKey& key)
{
    // The opening row's key stays fixed.
    if (state.current == kOpeningRow)
        return;
    state.currentKey = key;
    SetRowKey(state.current, key);
}

void TimeFunctionsComputation::ReportIncomplete(const RunState& state)
{
    SetErrorCode(message::kTimeFunctionsResultIncomplete);
    Message& message = GetPendingError().message;
    // Periods are counted from 1; the count is clamped at 0 while the opening row is current.
    message.AddIntegerText(std::max(state.current - kFirstPeriodRow + 1, 0));
    char dateText[kPackedDateTextCapacity];
    FormatPackedDate(dateText, state.currentKey.date);
    message.AddText(dateText);
}

void TimeFunctionsComputation::ComputeTotals()
{
    double* totals = RowCells(kTotalsRow);
    if (totals == nullptr)
        return;
    for (int32_t c = 0; c < ColumnCount(); ++c)
        totals[c] = columns[size_t(c)]->SumFlag() ? 0.0 : kNoValue;
    // The opening row counts only when openingInTotals is set, and the totals row itself is
    // skipped.
    for (int32_t r = openingInTotals ? kOpeningRow : kFirstPeriodRow; r < rowCount; ++r) {
        if (r == kTotalsRow)
            continue;
        const double* cells = RowCells(r);
        for (int32_t c = 0; c < ColumnCount(); ++c) {
            if (columns[size_t(c)]->SumFlag() && std::isfinite(cells[c]))
                totals[c] += cells[c];
        }
    }
}

// --- The run ----------------------------------------------------------------------------------------

void TimeFunctionsComputation::Compute(AnalysisHost& host)
{
    // Run state is reset before the checks, so a failed run leaves no columns.
    failedRow = nullptr;
    rowCount = 0;
    columns.clear();
    accumulators.clear();
    formulas.clear();
    if (!CheckRun(host)) {
        // The table is emptied so that no earlier result can be read after a failure.
        table.Truncate(0);
        host.EndRun(AnalysisRunEnd::Failed);
        return;
    }
    BuildColumns();
    // At least one slot is kept even when the base has no value fields.
    lineValues.assign(size_t(std::max(base.ValueCount(), 1)), 0.0);
    // The table is recreated with one double per column after the key.
    table = PagedArray(int32_t(sizeof(CardKey) + sizeof(double) * columns.size()), 0);

    TimeFunctionPeriods periods(periodKind, axisStart, axisEnd, timeScale);
    RunState state(periods);
    CardKey opening = periods.OpeningKey();
    state.currentKey = opening;
    state.previousKey = opening;
    for (TimeFunctionFormulaRow* row : formulas) {
        // Variable indices 0 through Perioddays are checked as the date builtins; FinishRow
        // computes them only when some formula uses them.
        for (int32_t v = 0; v <= int32_t(TimeFunctionBuiltin::Perioddays); ++v)
            state.usesDateBuiltins = state.usesDateBuiltins || row->UsesVariable(v);
        state.usesT = state.usesT || row->UsesVariable(int32_t(TimeFunctionBuiltin::T));
    }
    SetDateBuiltins(periods.InitialDateValues());
    variables.SetBuiltin(TimeFunctionBuiltin::T, 0.0);

    AnalysisRunEnd end = AnalysisRunEnd::Completed;
    // With no visible rows the run completes with an empty table.
    if (!columns.empty()) {
        // The opening row comes first, then a row keyed with the axis end; if either cannot be
        // stored the run ends incomplete.
        if (!AppendTableRow(opening) || !AppendTableRow(axisEnd)) {
            SetErrorCode(message::kAnalysisIncomplete);
            end = AnalysisRunEnd::Incomplete;
        } else {
            bool shifted = false;
            for (TimeFunctionSelectionRow* row : accumulators)
                shifted = shifted || row->HasShift();
            // With a shift every accumulator reads all cards on its own. For example, 1000 cards
            // and 4 accumulators give 4000 reads, capped at INT32_MAX.
            int64_t reads = int64_t(base.CardCount()) * (shifted ? int64_t(accumulators.size()) : 1);
            host.StartProgress(int32_t(std::min<int64_t>(reads, INT32_MAX)));
            if (shifted)
                end = ShiftedLoop(host, state);
            else if (WorkerThreadCount() > 1 && !accumulators.empty())
                end = ScannedLoop(host, state);
            else
                end = PlainLoop(host, state);
            if (totalsWanted)
                ComputeTotals();
            host.EndProgress();
        }
    }
    // The table is cut to the rows actually filled.
    table.Truncate(rowCount);
    host.EndRun(end);
}

}  // namespace vek
