/*
 * Maps each subset to the set of formulas that name it. Add and Remove keep the map current, and
 * InvalidateReferrers marks only the formulas filed under the given subset.
 */
#include "model/selections/SubsetReferrers.h"

#include "model/selections/SubsetFormula.h"

namespace vek {

void SubsetReferrers::Add(const Subset* subset, SubsetFormula* formula)
{
    referrers[subset].insert(formula);
}

void SubsetReferrers::Remove(const Subset* subset, SubsetFormula* formula)
{
    auto at = referrers.find(subset);
    if (at == referrers.end())
        return;
    at->second.erase(formula);
    // Empty sets are dropped, so the map holds only subsets that some formula still names.
    if (at->second.empty())
        referrers.erase(at);
}

void SubsetReferrers::InvalidateReferrers(const Subset* subset) const
{
    if (auto at = referrers.find(subset); at != referrers.end())
        for (SubsetFormula* formula : at->second)
            formula->Invalidate();
}

}  // namespace vek
