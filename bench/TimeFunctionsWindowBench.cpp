// The time functions window over the million-card, five-line base: ten selection rows and five formula
// rows by month over two years (TimeFunctionsBenchTemplate.h). The window's recomputation (the
// engine's run, the columns, the period order) against the engine alone: the goal is within 1.2
// times. Beside them, the first web page of the computed window (44 rows) written as the web service
// writes it.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchBases.h"
#include "TimeFunctionsBenchTemplate.h"
#include "analysis/AnalysisHost.h"
#include "analysis/timefunctions/TimeFunctionsAnalysis.h"
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"
#include "foundation/streams/TextWriter.h"
#include "gui/Application.h"
#include "platform/events/WindowSystem.h"
#include "platform/WorkerThreads.h"

namespace {

using namespace vek;

struct WindowBench {
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> scope{&system};
    std::unique_ptr<Application> application = std::make_unique<Application>(true);
    Base* base = bench::MillionCardBase();
    std::unique_ptr<TimeFunctionsTemplate> shown = base != nullptr ? bench::MonthlyTimeFunctionsTemplate(*base) : nullptr;
};

WindowBench& Bench()
{
    static WindowBench bench;
    return bench;
}

void BM_TimeFunctionsEngineAlone(benchmark::State& state)
{
    WindowBench& bench = Bench();
    if (bench.shown == nullptr) {
        state.SkipWithError("the base could not be built");
        return;
    }
    SetWorkerThreadCount(int32_t(state.range(0)));
    AnalysisHost host;
    for (auto _ : state) {
        TimeFunctionsAnalysis analysis(*bench.shown);
        AnalysisComputation& computation = analysis;
        computation.Compute(host);
        benchmark::DoNotOptimize(analysis.Engine().RowCount());
    }
    SetWorkerThreadCount(0);
}
BENCHMARK(BM_TimeFunctionsEngineAlone)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TimeFunctionsWindowRecalculate(benchmark::State& state)
{
    WindowBench& bench = Bench();
    if (bench.shown == nullptr) {
        state.SkipWithError("the base could not be built");
        return;
    }
    SetWorkerThreadCount(int32_t(state.range(0)));
    TimeFunctionsWindow window(*bench.shown, WindowOpen::Hidden);
    for (auto _ : state) {
        window.Recalculate(true);
        benchmark::DoNotOptimize(window.RowCount());
    }
    SetWorkerThreadCount(0);
}
BENCHMARK(BM_TimeFunctionsWindowRecalculate)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_TimeFunctionsFirstWebPage(benchmark::State& state)
{
    WindowBench& bench = Bench();
    if (bench.shown == nullptr) {
        state.SkipWithError("the base could not be built");
        return;
    }
    TimeFunctionsWindow window(*bench.shown, WindowOpen::Hidden);
    window.Recalculate(true);
    for (auto _ : state) {
        TextWriter writer;
        window.WriteWebPage(writer, 0, "vek-cgi?tfunc=Monthly");
        benchmark::DoNotOptimize(writer.BufferedBytes().size());
    }
}
BENCHMARK(BM_TimeFunctionsFirstWebPage)->Unit(benchmark::kMillisecond);

}  // namespace
