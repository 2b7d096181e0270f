// SubsetReferrers: the compiled formulas of a base that name each subset.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace vek {

class Subset;
class SubsetFormula;

// Kept by every formula of the base as its code is set and freed: each formula is filed under the
// subsets its code names. A change of a subset's lines (change 59) then reaches the formulas made
// from them without a walk of every selection and subset of the base. Subsets are only keys here,
// never followed: one that is gone while a change naming it waits is harmless.
class SubsetReferrers {
public:
    void Add(const Subset* subset, SubsetFormula* formula);
    void Remove(const Subset* subset, SubsetFormula* formula);
    // Every formula whose code names the subset is marked not evaluated.
    void InvalidateReferrers(const Subset* subset) const;

private:
    std::unordered_map<const Subset*, std::unordered_set<SubsetFormula*>> referrers;
};

}  // namespace vek
