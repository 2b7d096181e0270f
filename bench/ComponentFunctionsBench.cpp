// The component-functions analysis at the size of a large base: two levels (accounts, then cost
// centres under each account), six selection columns of mixed value modes and four formula columns,
// over the one-million-card, five-line synthetic base, after the base is built. The first computation
// sizes its combination table by growing it; the measured ones are recomputations.
//
// Recorded on the shared 8-core machine under load (Release), CPU per recomputation of 994,286 rows:
// 32 s before the columns that share a selection and a range were walked once together; 4.8 s then
// (3.6 s measured again beside the change below); 1.33 s (medians of three runs alternated, load
// about 12-19) since a group's columns keep their values side by side per row and count their lines
// once (a line's row was one cache miss per column and array), the rows a few lines ahead are fetched
// early, and a recomputation reuses the combination table and every per-row work array. Then,
// measured alternately with the build before under a load of 30-36 (five runs each): 1224-1346 ms
// before, 622-825 ms after the directly placed combination table of the level tree (see
// ComponentsBench.cpp), skipping the line test where the selection admits every line, adding the
// modes that only sum or compare in the walk itself with each value field read once a line, moving
// the group's values back to their columns in one pass over the rows, and evaluating the rows with
// the variables' addresses looked up once and the cells written over instead of cleared first. Then,
// alternated with the build before (five runs each): a row's values and line count sit in one cache
// line; where the rows' values are far larger than the cache, the walk first gathers its lines by
// bucket of rows (each bucket in walking order, so every row adds its lines in the same order) and
// adds them bucket by bucket; the rolled-up arrays are started in the pass that makes the own ones;
// a shown selection column's cells are its own arrays instead of a copy; only the variables the
// formulas read are set per row, and the tree functions keep only what they accumulate. See
// bench/duckdb/README.md for the figures. Then (alternated, load 12-13): 358-469 ms before, 321-399
// ms after a row whose rolled-up inputs are its own ones bit for bit (a leaf's) takes its own formula
// results as its rolled-up ones instead of evaluating the formulas again. What is left is the
// combination inserts and the per-column passes over the rows. The walks, the partitioned walk's
// bucket additions and the columns' finishing are shared out over the worker threads while the machine
// has processors idle (BM_ComponentFunctionsTwoLevelsOnThreads; figures in bench/duckdb/README.md).
// Then (alternated, load 4): 427-437 ms before, 389-430 ms after the walk's row values went to the
// columns' own arrays instead of six arrays of their own (48 MB less memory to touch, which a web
// page's first computation takes fresh) and the tree functions' range test was written out.
#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/componentfunctions/ComponentFunctionsAnalysis.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "BenchBases.h"
#include "ComponentFunctionsBenchTemplate.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "platform/WorkerThreads.h"

namespace {

void BM_ComponentFunctionsTwoLevels(benchmark::State& state)
{
    vek::Base* base = vek::bench::MillionCardBase();
    if (!base) {
        state.SkipWithError("the base could not be built");
        return;
    }
    vek::ClearError();
    std::unique_ptr<vek::ComponentFunctionsTemplate> definition = vek::bench::TwoLevelFunctionsTemplate(*base);
    vek::ComponentFunctionsAnalysis analysis(*definition);
    vek::AnalysisHost host;
    analysis.Compute(host);  // the first fill grows the table
    for (auto _ : state) {
        analysis.Compute(host);
        benchmark::DoNotOptimize(analysis.Engine().RowCount());
    }
    state.counters["rows"] = double(analysis.Engine().RowCount());
    state.counters["lines_per_s"] =
        benchmark::Counter(double(base->LineCount()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComponentFunctionsTwoLevels)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same on a given number of worker threads (wall time: the workers' processor time is not the
// calling thread's), so that what the threads gain shows beside the plain walk on one.
void BM_ComponentFunctionsTwoLevelsOnThreads(benchmark::State& state)
{
    vek::Base* base = vek::bench::MillionCardBase();
    if (!base) {
        state.SkipWithError("the base could not be built");
        return;
    }
    vek::ClearError();
    vek::SetWorkerThreadCount(int32_t(state.range(0)));
    std::unique_ptr<vek::ComponentFunctionsTemplate> definition = vek::bench::TwoLevelFunctionsTemplate(*base);
    vek::ComponentFunctionsAnalysis analysis(*definition);
    vek::AnalysisHost host;
    analysis.Compute(host);
    for (auto _ : state) {
        analysis.Compute(host);
        benchmark::DoNotOptimize(analysis.Engine().RowCount());
    }
    vek::SetWorkerThreadCount(0);
    state.counters["rows"] = double(analysis.Engine().RowCount());
}
BENCHMARK(BM_ComponentFunctionsTwoLevelsOnThreads)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace
