// The components analysis at the size of a large base: two levels (accounts, then cost centres under
// each account) with all ten values over the one-million-card, five-line synthetic base, after the base
// is built. The first computation sizes its combination table by growing it; the measured ones are
// recomputations, which size the table from the last count, refill the table the last one left and
// fill it once.
//
// Recorded on the shared 8-core machine under a load of about 15 (Release), CPU per recomputation of
// 994,286 combinations and rows: 2.7 s when every insert, row sum and card count waited on its own
// cache miss; 1.35 s since keys are hashed a few lines ahead of their insert, collisions probe the
// neighbouring entry and the phases add their lines to the rows in batches; 0.79 s (1.23 s for the
// build before, medians of three runs alternated with it under a load of about 12-19) since a
// recomputation reuses the combination table and the build's lists instead of faulting in fresh ones,
// and the phases fetch each line's row a few lines ahead. Then, measured alternately with the build
// before under a load of 30-36 (CPU per recomputation, five runs each): 743-832 ms before, 325-358 ms
// after three changes: the combination table is placed directly (an entry's index made of its
// components' positions in their dimensions, no hash and no probe, 4 MB of flag words instead of
// 21 MB of keys) wherever the levels' dimensions are small beside the base's lines; the walks skip
// the line test when the selection admits every line; and the phases add into compact per-row sums
// (a period line reaches one cache line of its row) that go into the rows' values once, with the
// roll-up's start. Under a lighter load it is under the 300 ms goal (266-270 ms at a
// load of about 15). Then, alternated with the build before (five runs each): the period's distinct
// card counts, which go on up the tree from each line's row, fetch that row's record a few lines
// ahead with its sums (it was a cache miss of its own on every period line, and half the phases'
// time), and a row's values no longer carry the last counted card (80 bytes instead of 96). See
// bench/duckdb/README.md for the figures. What is left is the combination inserts, the phases'
// additions (a random row per line) and the two walks over the lines.
#include <benchmark/benchmark.h>

#include "analysis/CompiledSelection.h"
#include "analysis/components/ComponentsComputation.h"
#include "BenchBases.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"

namespace {

void BM_ComponentsTwoLevelsAllValues(benchmark::State& state)
{
    vek::Base* base = vek::bench::MillionCardBase();
    if (!base) {
        state.SkipWithError("the base could not be built");
        return;
    }
    vek::ClearError();
    vek::ComponentsComputation computation(*base);
    vek::ComponentsSettings& settings = computation.Settings();
    settings.levels.levelCount = 2;
    settings.levels.dimension = {1, 2, 3, 4};
    for (vek::ComponentsColumn& column : settings.columns)
        column.shown = true;
    settings.needsBefore = true;
    settings.needsAfter = true;
    settings.needsCardCount = true;
    // Three years before, four in the period, three after: every phase has cards.
    computation.SetPeriod(vek::MakePackedDate(2018, 1, 1), vek::MakePackedDate(2021, 12, 31));
    vek::SelectionTexts texts(*base);
    vek::CompiledSelection selection(*base, texts);
    vek::AnalysisHost host;
    computation.Recalculate(host, selection);  // the first fill grows the table
    for (auto _ : state) {
        computation.Recalculate(host, selection);
        benchmark::DoNotOptimize(computation.RowCount());
    }
    state.counters["rows"] = double(computation.RowCount());
    state.counters["combinations"] = double(computation.Tree().CombinationSizeHint());
    state.counters["lines_per_s"] =
        benchmark::Counter(double(base->LineCount()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComponentsTwoLevelsAllValues)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
