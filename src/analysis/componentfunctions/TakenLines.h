// ForEachTakenLine: the lines of a card that a component-functions selection takes, in the card's order.
#pragma once

#include "analysis/AnalysisHost.h"
#include "model/base/Base.h"

namespace vek {

// Calls `visit(group, line)` for every line of an admitted group of `card` that the selection takes
// (`everyLine`: its MatchesEveryLine, asked once per walk); the card's own test is the caller's. A
// visit that answers false ends the walk, which then answers false. Every walk of the computation,
// on one thread or on the workers, goes through here, so they all meet the same lines in the same order.
template <class Visit>
bool ForEachTakenLine(const Base& base, const AnalysisSelection& selection, bool everyLine, const Card* card,
                      Visit&& visit)
{
    for (const CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
        if (!selection.AdmitsGroup(group))
            continue;
        for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
            if (!everyLine && !selection.MatchesLine(line))
                continue;
            if (!visit(group, line))
                return false;
        }
    }
    return true;
}

}  // namespace vek
