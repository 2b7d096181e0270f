#include "analysis/CompiledSelection.h"

#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

CompiledSelection::CompiledSelection(Base& base, const SelectionTexts& texts, SelectionCheck runCheck,
                                     SubsetOperandList* furtherSubsets)
    : selection(base, furtherSubsets != nullptr ? furtherSubsets : base.GlobalSubsetOperands()), check(runCheck)
{
    selection.ApplyTexts(texts);
}

CompiledSelection::~CompiledSelection() = default;

}  // namespace vek
