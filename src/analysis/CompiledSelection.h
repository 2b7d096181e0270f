// CompiledSelection: a template's selection texts compiled for a computation.
#pragma once

#include <string>
#include <string_view>

#include "analysis/AnalysisHost.h"
#include "model/selections/Selection.h"

namespace vek {

class BitSet;
class SelectionTexts;

// The selection of a computation, compiled from a template's selection texts with the base's subsets
// and, when given, a further list (a window's own subsets, AnalysisHost::SelectionSubsets), whose
// names the formula may use too. Prepare evaluates the subset formula and makes the checks the run
// asks for (none without a window).
class CompiledSelection final : public AnalysisSelection {
public:
    CompiledSelection(Base& base, const SelectionTexts& texts, SelectionCheck check = SelectionCheck::None,
                      SubsetOperandList* furtherSubsets = nullptr);
    ~CompiledSelection() override;

    // Tells (TellUncomputableSelection) when the selection cannot be computed and it has an owner.
    bool Prepare() override;
    bool MatchesCard(const Card* card) const override { return selection.MatchesCard(card); }
    bool AdmitsGroup(const CardGroup* group) const override { return selection.AdmitsGroup(group); }
    bool MatchesLine(const CardLine* line) const override;
    bool MatchesEveryLine() const override { return lineFilter == nullptr && selection.MatchesEveryLine(); }
    // Only the lines (pool indices) of the set besides what the texts admit (a web user's filter);
    // null for no further limit. The set outlives the runs.
    void SetLineFilter(const BitSet* admitted) { lineFilter = admitted; }
    // What the selection belongs to (a template's name, a row's or a column's), for telling that it
    // cannot be computed; nothing is told without one.
    void SetOwnerName(std::string_view name) { ownerName.assign(name); }

    Selection& Compiled() { return selection; }

private:
    Selection selection;
    SelectionCheck check;
    const BitSet* lineFilter = nullptr;
    std::string ownerName;
};

// After a selection was prepared: when it cannot be computed (it admits no line), tells so with what
// it belongs to and the part at fault, so that a run that shows nothing says which template, row or
// column asked for what. Nothing while a web request is answered (its user's log tells the user's own
// subset) or without an owner.
void TellUncomputableSelection(const Selection& selection, std::string_view owner);

}  // namespace vek
