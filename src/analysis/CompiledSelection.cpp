/*
 * Compiles a template's selection texts into a Selection over either the caller's subset list or
 * the base's global subsets, then prepares it with the run's check. Only after a successful
 * prepare is an uncomputable selection reported, named by its owner. Card and group tests go
 * straight to the Selection, while line tests also consult an optional bitset indexed by the
 * line's pool index.
 */
#include "analysis/CompiledSelection.h"

#include "foundation/memory/BitSet.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Service.h"
#include "model/base/ModelServices.h"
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

bool CompiledSelection::Prepare()
{
    if (!selection.Prepare(check))
        return false;
    TellUncomputableSelection(selection, ownerName);
    return true;
}

void TellUncomputableSelection(const Selection& selection, std::string_view owner)
{
    std::string part;
    // CannotBeComputed fills `part` with the part at fault. The alert is raised only with a
    // non-empty owner, an uncomputable selection and no active web request.
    if (owner.empty() || !selection.CannotBeComputed(part) || Service<ModelServices>::Get().IsWebRequestActive())
        return;
    Message message;
    message.code = message::kSelectionUncomputable;
    message.AddTextBytes(owner.data(), int32_t(owner.size()));
    message.AddTextBytes(part.data(), int32_t(part.size()));
    selection.GetBase().ShowErrorAlert(message);
}

bool CompiledSelection::MatchesLine(const CardLine* line) const
{
    // The filter bit is read only for lines the selection already admits; with no filter set,
    // every admitted line matches.
    return selection.MatchesLine(line) && (lineFilter == nullptr || lineFilter->GetBit(int32_t(line->index)));
}

}  // namespace vek
