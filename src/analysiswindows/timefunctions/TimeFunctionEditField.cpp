// TimeFunctionEditField: the formula menu of operators, built-in variables and row names.
#include "analysiswindows/timefunctions/TimeFunctionEditField.h"

#include <array>

#include "analysis/TimeFunctionRowDefinition.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/batch/TransformCardsField.h"
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"
#include "foundation/messages/TextIds.h"
#include "gui/lists/ListSupport.h"

namespace vek {

namespace {

// The period values a formula reads by name, in the order of the formulas' variable table.
constexpr std::array<SelectorMenuEntry, 7> kBuiltinEntries{{
    {"year", text::kBuiltinYear},
    {"month", text::kBuiltinMonth},
    {"day", text::kBuiltinDay},
    {"weekday", text::kBuiltinWeekday},
    {"quarterday", text::kBuiltinQuarterday},
    {"yearday", text::kBuiltinYearday},
    {"perioddays", text::kBuiltinPerioddays},
}};

}  // namespace

TimeFunctionEditField::TimeFunctionEditField(TimeFunctionsWindow& owner, const OriginSize& frame, int32_t id)
    : SelectorRow(owner, frame, id, false), window(owner)
{
    // Insert mode makes a chosen entry go in at the caret. The mode is set before
    // FinishConstruction, so it is in place when construction ends.
    SetMenuMode(SelectorMenuMode::Insert);
    FinishConstruction();
}

TimeFunctionEditField::~TimeFunctionEditField() { PrepareDestruction(); }

std::vector<SelectorMenuEntry> TimeFunctionEditField::MenuEntries()
{
    // The formulas' operators and functions are those of every formula of the program.
    const std::span<const SelectorMenuEntry> operators = TransformCardsField::FormulaOperatorEntries();
    std::vector<SelectorMenuEntry> entries(operators.begin(), operators.end());
    // A default-built entry separates the operators from the built-in variables; another one comes
    // before the row names, but only when there are any.
    entries.emplace_back();
    entries.insert(entries.end(), kBuiltinEntries.begin(), kBuiltinEntries.end());
    // The names are rebuilt on every call. This is why pointers from an earlier call's entries go
    // stale at this point.
    rowNames.clear();
    const auto& rows = window.ShownTemplate().Rows();
    // The row being edited is left out, so a formula cannot offer its own name. Rows that are
    // neither selections nor formulas appear in neither pass.
    const int32_t own = window.CurrentRow();
    // There are two passes rather than one, so that every selection row comes before every formula
    // row, whatever their order in the template.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (int32_t(i) != own && rows[i]->IsSelection())
            rowNames.emplace_back(rows[i]->NameCStr());
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (int32_t(i) != own && rows[i]->IsFormula())
            rowNames.emplace_back(rows[i]->NameCStr());
    }
    if (!rowNames.empty())
        entries.emplace_back();
    // The names are all in place before the entries point into them.
    for (const std::string& name : rowNames)
        entries.push_back(SelectorMenuEntry{name.c_str(), 0});
    return entries;
}

bool TimeFunctionEditField::InsertRowName(std::string_view name)
{
    // The return value reports whether anything was inserted. Nothing is committed when it is
    // false.
    if (name.empty() || !IsVisible())
        return false;
    // Whatever is selected gets replaced. With an empty selection, this is a plain insert at the
    // caret.
    ReplaceSelectionBytes(name.data(), int32_t(name.size()));
    CommitEdit();
    return true;
}

bool TimeFunctionEditField::Contains(Point tracked) const
{
    if (!IsVisible())
        return false;
    const Point local = TrackedPointToLocal(*this, tracked);
    // The bounds are half-open. For a field of size 100×20, the local point (99,19) is on it, but
    // (100,0) and (0,20) are not.
    return local.h >= 0 && local.v >= 0 && local.h < Size().h && local.v < Size().v;
}

int32_t TimeFunctionEditField::OpenSelectorMenu(InputEvent& event, int32_t, int32_t)
{
    // The entries stay in this local for the whole run of the menu. Their row names live in
    // rowNames, and nothing rebuilds rowNames until MenuEntries runs again.
    const std::vector<SelectorMenuEntry> entries = MenuEntries();
    const int32_t chosen = RunEntryMenu(event, entries, SelectorMenuLook::Operators);
    // A negative result means no entry was chosen, so the text is left uncommitted.
    if (chosen >= 0)
        CommitEdit();
    return chosen;
}

}  // namespace vek
