// The components window at the size of a large base, headless with the program's services:
// - its recomputation of two levels (accounts, then cost centres) with all ten values over the
//   one-million-card, five-line synthetic base, beside the engine alone on the same template (goal:
//   the window within 1.2 × the engine);
// - a node of 10,000 children expanded and the window redrawn (goal: under 20 ms), on a base whose
//   one dimension has 10,000 components used by 100,000 cards.
//
// Figures (Release, 8 shared cores, CPU per run, five runs): the engine alone 266 ms, the window's
// recomputation with its redraw 267 ms (1.00 ×); 10,000 children opened and redrawn 0.24 ms. The
// window had cost 1.43 × and more: after every computation the chart view coloured and measured the
// values of every row of the tree (865,000 here) even while the table showed; it now does so when
// the chart view shows.
#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/AnalysisComputation.h"
#include "analysis/LevelTree.h"
#include "analysis/components/ComponentsAnalysis.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysiswindows/components/ComponentsAnalysisWindow.h"
#include "BenchBases.h"
#include "foundation/messages/PendingError.h"
#include "gui/Application.h"
#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"
#include "platform/FilePath.h"
#include "platform/events/WindowSystem.h"
#include "synthetic/SyntheticBase.h"

namespace {

using namespace vek;

// Two levels with all ten values: three years before the period, four in it, three after.
std::unique_ptr<ComponentsTemplate> TwoLevelTemplate(Base& base)
{
    auto made = std::make_unique<ComponentsTemplate>(base);
    made->Levels().levelCount = 2;
    made->Levels().dimension = {1, 2, 3, 4};
    for (ComponentsColumn& column : made->Columns())
        column.shown = true;
    (void)made->Selection().SetOption("cardfrom", "180101");
    (void)made->Selection().SetOption("cardto", "211231");
    return made;
}

struct WindowBench {
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> scope{&system};
    std::unique_ptr<Application> application = std::make_unique<Application>(true);
};

void BM_ComponentsEngineAlone(benchmark::State& state)
{
    Base* base = bench::MillionCardBase();
    if (base == nullptr) {
        state.SkipWithError("the base could not be built");
        return;
    }
    ClearError();
    std::unique_ptr<ComponentsTemplate> shown = TwoLevelTemplate(*base);
    ComponentsAnalysis analysis(*shown);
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
BENCHMARK(BM_ComponentsEngineAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ComponentsWindowRecompute(benchmark::State& state)
{
    Base* base = bench::MillionCardBase();
    if (base == nullptr) {
        state.SkipWithError("the base could not be built");
        return;
    }
    ClearError();
    WindowBench bench;
    std::unique_ptr<ComponentsTemplate> shown = TwoLevelTemplate(*base);
    auto window = std::make_unique<ComponentsAnalysisWindow>(*shown, WindowOpen::Shown);
    window->Recalculate(true);  // the first fill grows the table
    for (auto _ : state) {
        window->Recalculate(true);
        window->Update();
        benchmark::DoNotOptimize(window->RowCount());
    }
    state.counters["rows"] = double(window->RowCount());
    window.reset();
}
BENCHMARK(BM_ComponentsWindowRecompute)->Unit(benchmark::kMillisecond)->Iterations(5);

// One dimension of 10,000 components under its root, each on ten cards.
Base* WideDimensionBase()
{
    static std::unique_ptr<Base> base = [] {
        ClearError();
        auto made = std::make_unique<Base>(FilePath(), 2);
        made->SetUnattended(true);
        SyntheticBaseOptions options;
        options.cards = 100000;
        options.linesPerCard = 1;
        options.componentsPerDimension = 10000;
        options.dimensionsUsed = 1;
        options.seed = 11;
        if (!BuildSyntheticBase(*made, options))
            made.reset();
        else
            made->SetupDimensionOrder();
        return made;
    }();
    return base.get();
}

void BM_ComponentsExpandTenThousandChildren(benchmark::State& state)
{
    Base* base = WideDimensionBase();
    if (base == nullptr) {
        state.SkipWithError("the base could not be built");
        return;
    }
    ClearError();
    WindowBench bench;
    auto shown = std::make_unique<ComponentsTemplate>(*base);
    shown->Levels().levelCount = 1;
    shown->Levels().dimension = {1, 2, 3, 4};
    auto window = std::make_unique<ComponentsAnalysisWindow>(*shown, WindowOpen::Shown);
    window->Recalculate(true);
    int32_t children = 0;
    for (int32_t c = window->Node(0).firstChild; c >= 0; c = window->Node(c).nextSibling)
        ++children;
    for (auto _ : state) {
        state.PauseTiming();
        window->ToggleNode(0, NodeToggle::Plain);  // closed
        window->Update();
        state.ResumeTiming();
        window->ToggleNode(0, NodeToggle::Plain);  // open: every child a row
        window->Update();
    }
    state.counters["children"] = double(children);
    state.counters["rows"] = double(window->RowCount());
    window.reset();
}
BENCHMARK(BM_ComponentsExpandTenThousandChildren)->Unit(benchmark::kMillisecond);

}  // namespace
