// AnalysisPeriod: the open ends of a period asked for, closed at the base's card dates.
#include "analysis/AnalysisComputation.h"

#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

std::pair<PackedDate, PackedDate> AnalysisPeriod::OverCardDates(const Base& base) const
{
    PackedDate first = MakePackedDate(1900, 1, 1);
    PackedDate last = kEndDate;
    // Without cards the ends close at the fixed start date above and kEndDate; with cards, at the
    // dates of the first and last cards of the chain. Ends the caller gave always win.
    if (base.FirstCard() != base.ChainEnd()) {
        first = base.CardDate(base.FirstCard());
        last = base.CardDate(base.LastCard());
    }
    return {from.value_or(first), to.value_or(last)};
}

AnalysisPeriod AnalysisPeriod::WithSelectionEnds(const SelectionTexts& selection) const
{
    AnalysisPeriod stated = *this;
    // A selection date of 0 counts as not stated, and an end the caller already gave is kept.
    if (!stated.from && selection.From().Value().date != 0)
        stated.from = selection.From().Value().date;
    if (!stated.to && selection.To().Value().date != 0)
        stated.to = selection.To().Value().date;
    return stated;
}

}  // namespace vek
