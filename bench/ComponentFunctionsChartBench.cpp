// The component-functions chart view of 10,000 rows (one level of 10,000 components) by 10 shown
// columns, laid out and drawn for one window-size view (1200 × 900) in every bar style (goal: under
// 30 ms), and one zoom step (a shift-wheel step: the range and the layout it gives, goal: under 10 ms)
// alone and with the view drawn again.
// Measured on 8 shared cores under a load of about 15 (Release): the 73 rows of a view laid out and
// drawn in 0.7-0.9 ms whatever the bar style; a wheel step with its layout well under 0.01 ms, and
// 0.6 ms with the view drawn again; fitting the range to the visible rows 0.002 ms. Only the rows on
// screen are visited, so the row count does not show.
#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsChart.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"
#include "drawing/DrawingPort.h"
#include "drawing/DrawingState.h"
#include "foundation/messages/PendingError.h"
#include "gui/Application.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/events/WindowSystem.h"
#include "synthetic/SyntheticBase.h"

namespace {

using namespace vek;

constexpr int32_t kViewWidth = 1200;
constexpr int32_t kViewHeight = 900;

struct FunctionsChartBench {
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> scope{&system};
    std::unique_ptr<Application> application = std::make_unique<Application>(true);
    Base base{FilePath(), 1};
    std::unique_ptr<ComponentFunctionsTemplate> shown;
    ComponentFunctionsWindow* window = nullptr;
    bool ready = false;

    FunctionsChartBench()
    {
        ClearError();
        SyntheticBaseOptions options;
        options.cards = 40000;
        options.componentsPerDimension = 10000;
        options.dimensionsUsed = 2;
        options.seed = 7;
        if (!BuildSyntheticBase(base, options))
            return;
        shown = std::make_unique<ComponentFunctionsTemplate>(base);
        shown->Levels().levelCount = 1;
        shown->Levels().dimension = {1, 2, 3, 4};
        // Ten columns of sums, counts, averages, largest and smallest values, some negated.
        const struct {
            const char* name;
            int32_t mode;
        } columns[] = {{"S", 3}, {"C", 0}, {"A", 6}, {"M", 11}, {"N", 12},
                       {"s", 4}, {"T", 3}, {"K", 1}, {"B", 6}, {"D", 4}};
        int32_t colour = 11;
        for (const auto& column : columns) {
            ComponentFunctionSelectionDefinition& added = shown->AppendSelectionColumn(column.name);
            added.SetValueMode(column.mode);
            added.Display().colour = colour++;
        }
        window = new ComponentFunctionsWindow(*shown, WindowOpen::Hidden);
        window->Recalculate(true);
        window->SetViewMode(int32_t(ComponentFunctionsView::Chart));
        ready = window->RowCount() >= 10000 && window->Engine().ShownColumnCount() == 10;
    }
    ~FunctionsChartBench() { delete window; }
};

FunctionsChartBench& Bench()
{
    static FunctionsChartBench bench;
    return bench;
}

void BM_FunctionsChartLayOutAndDraw(benchmark::State& state)
{
    FunctionsChartBench& bench = Bench();
    if (!bench.ready) {
        state.SkipWithError("the analysis has no 10,000 rows of 10 columns");
        return;
    }
    ComponentFunctionsDisplay display = bench.window->Display();
    display.barStyle = int32_t(state.range(0));
    bench.window->SetChartDisplay(display);
    ComponentFunctionsChart& chart = bench.window->Chart();
    chart.SetOnScreen(true);
    chart.SetRows(5000, bench.window->RowCount());
    std::unique_ptr<DrawingPort> port = DrawingPort::CreateImage(kViewWidth, kViewHeight);
    SavedPortState focus;
    FocusWindowObject(focus, WindowTarget{nullptr, port.get(), port->Depth()});
    for (auto _ : state) {
        chart.LayOut(port->PortBounds());
        chart.Draw();
    }
    RestorePortState(focus);
    chart.FollowWindowRows();
    state.counters["rows"] = double(bench.window->RowCount());
}
BENCHMARK(BM_FunctionsChartLayOutAndDraw)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_FunctionsChartWheelStep(benchmark::State& state)
{
    FunctionsChartBench& bench = Bench();
    if (!bench.ready) {
        state.SkipWithError("the analysis has no 10,000 rows of 10 columns");
        return;
    }
    ComponentFunctionsChart& chart = bench.window->Chart();
    const Rect view = MakeRect(0, 0, kViewWidth, kViewHeight);
    const bool redraw = state.range(0) != 0;
    std::unique_ptr<DrawingPort> port = DrawingPort::CreateImage(kViewWidth, kViewHeight);
    SavedPortState focus;
    FocusWindowObject(focus, WindowTarget{nullptr, port.get(), port->Depth()});
    int32_t step = 0;
    for (auto _ : state) {
        chart.LayOut(view);
        // In and out in turn, so that the range stays where it was.
        (void)chart.Zoom().Wheel(chart.Geometry(), 700, step++ % 2 == 0 ? 1 : -1);
        chart.LayOut(view);
        if (redraw)
            chart.Draw();
    }
    RestorePortState(focus);
}
BENCHMARK(BM_FunctionsChartWheelStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FunctionsChartFitToVisibleRows(benchmark::State& state)
{
    FunctionsChartBench& bench = Bench();
    if (!bench.ready) {
        state.SkipWithError("the analysis has no 10,000 rows of 10 columns");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.window->Chart().FitToVisibleRows(false));
}
BENCHMARK(BM_FunctionsChartFitToVisibleRows)->Unit(benchmark::kMillisecond);

}  // namespace
