// The component-functions window at the size of a large base, headless with the program's services:
// its recomputation of two levels (accounts, then cost centres) with six selection columns of mixed
// value modes and four formula columns over the one-million-card, five-line synthetic base, beside the
// engine alone on the same template (goal: the window within 1.2 x the engine).
//
// Figures (Release, 8 shared cores under a load of 18-21, five runs): first measured, the engine alone
// 669 ms and the window 1777 ms (2.66 x): the window copies its template into the engine before every
// computation, and each copy had dropped the columns' per-row arrays, so that every computation
// faulted in and cleared a million rows of each afresh. The new columns now take over the old ones'
// arrays: the engine 816-828 ms, the window 771-799 ms (0.93-0.98 x).
#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/AnalysisComputation.h"
#include "analysis/componentfunctions/ComponentFunctionsAnalysis.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"
#include "BenchBases.h"
#include "ComponentFunctionsBenchTemplate.h"
#include "foundation/messages/PendingError.h"
#include "gui/Application.h"
#include "model/base/Base.h"
#include "platform/events/WindowSystem.h"

namespace {

using namespace vek;

struct FunctionsWindowBench {
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> scope{&system};
    std::unique_ptr<Application> application = std::make_unique<Application>(true);
};

void BM_ComponentFunctionsEngineAlone(benchmark::State& state)
{
    Base* base = bench::MillionCardBase();
    if (base == nullptr) {
        state.SkipWithError("the base could not be built");
        return;
    }
    ClearError();
    std::unique_ptr<ComponentFunctionsTemplate> shown = bench::TwoLevelFunctionsTemplate(*base);
    ComponentFunctionsAnalysis analysis(*shown);
    AnalysisComputation& computation = analysis;
    AnalysisHost host;
    computation.SetPeriod(AnalysisPeriod{});
    computation.Compute(host);  // the first fill grows the table
    for (auto _ : state) {
        computation.Compute(host);
        benchmark::DoNotOptimize(analysis.Engine().RowCount());
    }
    state.counters["rows"] = double(analysis.Engine().RowCount());
}
BENCHMARK(BM_ComponentFunctionsEngineAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ComponentFunctionsWindowRecompute(benchmark::State& state)
{
    Base* base = bench::MillionCardBase();
    if (base == nullptr) {
        state.SkipWithError("the base could not be built");
        return;
    }
    ClearError();
    FunctionsWindowBench bench;
    std::unique_ptr<ComponentFunctionsTemplate> shown = bench::TwoLevelFunctionsTemplate(*base);
    auto window = std::make_unique<ComponentFunctionsWindow>(*shown, WindowOpen::Shown);
    window->Recalculate(true);  // the first fill grows the table
    for (auto _ : state) {
        window->Recalculate(true);
        window->Update();
        benchmark::DoNotOptimize(window->RowCount());
    }
    state.counters["rows"] = double(window->RowCount());
    window.reset();
}
BENCHMARK(BM_ComponentFunctionsWindowRecompute)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
