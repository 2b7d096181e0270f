// BatchLineSource: the window or computation whose shown card lines a batch operation takes.
#include "analysis/batch/BatchLineSource.h"

#include "model/base/Base.h"
#include "model/cards/Card.h"

namespace vek {

BatchLineSource::~BatchLineSource() = default;
ComputationLineSource::~ComputationLineSource() = default;
BaseLineSource::~BaseLineSource() = default;

// Counts by feeding every line to a counting reader; the result of ReadLines is dropped, since
// that reader is not shown to stop early.
int64_t BatchLineSource::CountLines()
{
    ShownLineCounter counter;
    (void)ReadLines(counter);
    return counter.count;
}

bool BaseLineSource::ReadLines(ShownLineReader& reader)
{
    WholeCardBatches batches(base, reader);
    for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
        // A card is handed over only when one of its groups has a first line; the inner loop stops
        // at the first such group.
        bool hasLine = false;
        for (CardGroup* group = base.FirstGroup(card); group != nullptr && !hasLine; group = base.NextGroup(group))
            hasLine = group->firstLine != kNoRecord;
        // A false from Add ends the walk, and the false is passed on.
        if (hasLine && !batches.Add(card->index))
            return false;
    }
    // Give hands over whatever cards Add still holds.
    return batches.Give();
}

}  // namespace vek
