// EveryLineSource: a window that shows every line of a base, for the batch operations' tests and
// benchmarks (header only: its users link the analysis engine, the synthetic base does not).
#pragma once

#include "analysis/AnalysisComputation.h"
#include "analysis/batch/BatchLineSource.h"
#include "model/base/Base.h"

namespace vek {

// Feeds every line in card, group and line order.
class EveryLineSource final : public BatchLineSource {
public:
    explicit EveryLineSource(Base& base) : base(base) {}
    bool ReadLines(ShownLineReader& reader) override
    {
        for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
            for (CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
                for (CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
                    if (!reader.Line(card, group, line))
                        return false;
                }
            }
        }
        return true;
    }
    const char* Name() const override { return "every line"; }

private:
    Base& base;
};

}  // namespace vek
