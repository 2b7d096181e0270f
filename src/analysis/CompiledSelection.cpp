#include "analysis/CompiledSelection.h"

#include "foundation/memory/BitSet.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

CompiledSelection::CompiledSelection(Base& base, const SelectionTexts& texts, SelectionCheck runCheck,
                                     SubsetOperandList* furtherSubsets)
    : selection(base, furtherSubsets != nullptr ? furtherSubsets : base.GlobalSubsetOperands()), check(runCheck)
{
    selection.ApplyTexts(texts);
}

CompiledSelection::~CompiledSelection() = default;

bool CompiledSelection::MatchesLine(const CardLine* line) const
{
    return selection.MatchesLine(line) && (lineFilter == nullptr || lineFilter->GetBit(int32_t(line->index)));
}

}  // namespace vek
