// The components chart view of a one-level analysis of 1,000 components (about half of them positive,
// half negative: 1,000 sectors over the two discs) laid out and drawn into a 1200 × 900 image, with
// labels, swatches and totals bars (goal: under 30 ms), and the layout alone.
// Measured on 8 shared cores under a load of about 35 (Release): 1,001 charted rows laid out and
// drawn in 2.2 ms (1.8 ms CPU), the layout alone 0.017 ms. At this size most of the wedges are thinner
// than 5 / (R + 1) radians and are neither drawn nor hit; the list draws the 75 rows the area holds.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "analysis/CompiledSelection.h"
#include "analysis/components/ComponentsComputation.h"
#include "analysiswindows/components/ComponentsChart.h"
#include "drawing/DrawingPort.h"
#include "drawing/DrawingState.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"
#include "platform/FilePath.h"
#include "synthetic/SyntheticBase.h"

namespace {

using namespace vek;

struct ChartBench {
    Base base{FilePath(), 1};
    std::unique_ptr<ComponentsComputation> computation;
    std::unique_ptr<ComponentsChart> chart;
    bool ready = false;

    ChartBench()
    {
        ClearError();
        SyntheticBaseOptions options;
        options.cards = 20000;
        options.componentsPerDimension = 1000;
        options.dimensionsUsed = 2;
        options.seed = 11;
        if (!BuildSyntheticBase(base, options))
            return;
        computation = std::make_unique<ComponentsComputation>(base);
        ComponentsSettings& settings = computation->Settings();
        settings.levels.levelCount = 1;
        settings.levels.dimension = {1, 2, 3, 4};
        settings.columns[size_t(ComponentsValue::Period)].shown = true;
        computation->SetPeriod(MakePackedDate(2015, 1, 1), MakePackedDate(2024, 12, 31));
        SelectionTexts texts(base);
        CompiledSelection selection(base, texts);
        AnalysisHost host;
        computation->Recalculate(host, selection);
        chart = std::make_unique<ComponentsChart>(base, *computation);
        std::vector<int32_t> rows;
        computation->Tree().CollectVisibleRows(rows);
        chart->SetRows(rows);
        chart->Settings().chartStyle = 1;
        chart->Settings().chartOption = true;
        chart->Settings().colourMode = SignColouring::NegativeRedPositiveGreen;
        chart->AssignChartColours();
        ready = rows.size() > 1000;
    }
};

ChartBench& Bench()
{
    static ChartBench bench;
    return bench;
}

void BM_ComponentsChartLayOutAndDraw(benchmark::State& state)
{
    ChartBench& bench = Bench();
    if (!bench.ready) {
        state.SkipWithError("the analysis has no 1,000 rows");
        return;
    }
    std::unique_ptr<DrawingPort> port = DrawingPort::CreateImage(1200, 900);
    SavedPortState focus;
    FocusWindowObject(focus, WindowTarget{nullptr, port.get(), port->Depth()});
    for (auto _ : state) {
        bench.chart->LayOut(port->PortBounds());
        bench.chart->Draw();
    }
    RestorePortState(focus);
    state.counters["sectors"] = double(bench.chart->ChartedCount());
}
BENCHMARK(BM_ComponentsChartLayOutAndDraw)->Unit(benchmark::kMillisecond);

void BM_ComponentsChartLayOut(benchmark::State& state)
{
    ChartBench& bench = Bench();
    if (!bench.ready) {
        state.SkipWithError("the analysis has no 1,000 rows");
        return;
    }
    for (auto _ : state)
        bench.chart->LayOut(MakeRect(0, 0, 1200, 900));
}
BENCHMARK(BM_ComponentsChartLayOut)->Unit(benchmark::kMillisecond);

}  // namespace
