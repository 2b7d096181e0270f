// BatchLineSource: the window or computation whose shown card lines a batch operation takes.
#include "analysis/batch/BatchLineSource.h"

#include "model/base/Base.h"
#include "model/cards/Card.h"

namespace vek {

BatchLineSource::~BatchLineSource() = default;
ComputationLineSource::~ComputationLineSource() = default;
BaseLineSource::~BaseLineSource() = default;

bool BaseLineSource::ReadLines(ShownLineReader& reader)
{
    for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
        for (CardGroup* group = base.FirstGroup(card); group != nullptr; group = base.NextGroup(group)) {
            for (CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line)) {
                if (!reader.Line(card, group, line))
                    return false;
            }
        }
    }
    return true;
}

}  // namespace vek
