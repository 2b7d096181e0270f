/*
 * Gives a time-functions row its identifier name, unique among the owner's rows regardless of
 * case, and the text it shows. NameFromText turns any text into an identifier and adds a suffix
 * until no other row holds it. Rename refuses an empty or taken name, and rewrites every formula
 * row's text so that references follow the new name. Both report the change to the owner before
 * storing it, then invalidate the owner's variables.
 */
#include "analysis/timefunctions/TimeFunctionRow.h"

#include "analysis/timefunctions/TimeFunctionFormulaRow.h"
#include "analysis/timefunctions/TimeFunctionsComputation.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/Identifiers.h"
#include "model/base/Base.h"
#include "model/links/BaseLinkRegistry.h"

namespace vek {

namespace {

// Identifiers of row names: no digit first, blanks inside become ".", operator words stepped over.
constexpr int32_t kRowNameFlags = kIdentifierStart | kIdentifierBlanks | kIdentifierOperators;

}  // namespace

TimeFunctionRow::TimeFunctionRow(TimeFunctionsComputation& computation, TimeFunctionRowKind rowKind)
    : owner(computation), kind(rowKind)
{
}

TimeFunctionRow::~TimeFunctionRow() = default;

void TimeFunctionRow::DisplayName(String& out) const
{
    // With no label the identifier itself is shown; otherwise the label goes through the link
    // registry's text formatting.
    if (label.IsEmpty()) {
        out.Assign(name);
        return;
    }
    owner.GetBase().GetLinkRegistry().FormatText(out, label.CStr());
}

void TimeFunctionRow::NameFromText(std::string_view text)
{
    String source;
    source.AssignBytes(text);
    String candidate;
    // The text is formatted as a label would be before it becomes an identifier.
    owner.GetBase().GetLinkRegistry().FormatText(candidate, source.CStr());
    // The second argument is "A" for a selection row and "F1" for a formula row. Only
    // kIdentifierStart is passed here, not the blank and operator flags of kRowNameFlags.
    MakeIdentifier(candidate, kind == TimeFunctionRowKind::Selection ? "A" : "F1", kIdentifierStart);
    (void)MakeNameUnique(candidate, NameVariantStep::Suffix, int64_t(owner.Rows().size()) + 2,
                         [this](const String& text) { return owner.NameTakenByOther(*this, text.View()); });
    // The uniqueness test excludes this row, so re-naming a row to its own name keeps it.
    // NoteRowName must run before name is overwritten, because it finds the index entry by the old
    // name's key.
    owner.NoteRowName(*this, name.View(), candidate.View());
    name.Assign(candidate);
    owner.MarkVariablesInvalid();
}

bool TimeFunctionRow::Rename(std::string_view text)
{
    String candidate;
    candidate.AssignBytes(text);
    // No default is given, so text that yields no identifier leaves candidate empty and the rename
    // fails.
    MakeIdentifier(candidate, nullptr, kIdentifierStart);
    if (candidate.IsEmpty() || owner.NameTakenByOther(*this, candidate.View()))
        return false;
    // The comparison is exact, so a change of case alone still rewrites the formulas.
    if (candidate.View() == name.View())
        return true;
    String oldCount;
    String newCount;
    // A selection row's count is referred to as "#" plus its name, so renaming A to Sales also
    // turns #A into #Sales.
    oldCount.AssignChar('#');
    oldCount.Append(name);
    newCount.AssignChar('#');
    newCount.Append(candidate);
    // Each formula row is rewritten, this row included when it is a formula row.
    for (const auto& row : owner.Rows()) {
        if (row->Kind() != TimeFunctionRowKind::Formula)
            continue;
        auto& formulaRow = static_cast<TimeFunctionFormulaRow&>(*row);
        String text;
        text.Assign(formulaRow.FormulaText());
        ReplaceIdentifier(text, name.CStr(), candidate.CStr(), kRowNameFlags);
        // A selection row's count variable follows its name, or the formulas would lose it.
        if (kind == TimeFunctionRowKind::Selection)
            ReplaceIdentifier(text, oldCount.CStr(), newCount.CStr(), kRowNameFlags);
        formulaRow.ReplaceFormulaText(text);
    }
    // The index entry moves before name changes, for the same reason as in NameFromText.
    owner.NoteRowName(*this, name.View(), candidate.View());
    name.Assign(candidate);
    owner.MarkVariablesInvalid();
    return true;
}

}  // namespace vek
