// The lines window on the 1M-card × 5-line base: its recomputation against the engine alone (goal:
// within 1.2 times), the balance chart of the 5M lines drawn into a window-size picture (goal: under
// 50 ms; the picture's PNG encoding included), and the first web page of the result written, in the
// table view and in the balance chart's (with its picture).
//
// Figures (Release, 8 shared cores under a load of 13-16): the balance chart picture took 257 ms
// (160 ms at the first measure of this round) while every line was placed on its own x and y; with a
// date's lines placed once where its bar is narrower than a pixel (the date runs found by galloping)
// and one ValueY per column, 22.6 ms. The chart view's first web page, picture included: 9.4 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchBases.h"
#include "analysis/lines/LinesAnalysis.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysiswindows/lines/LinesAnalysisWindow.h"
#include "drawing/charts/ChartContent.h"
#include "foundation/streams/TextWriter.h"
#include "gui/Application.h"
#include "model/base/Base.h"
#include "platform/events/WindowSystem.h"

namespace {

using namespace vek;

constexpr int32_t kPictureWidth = 1000;
constexpr int32_t kPictureHeight = 600;

struct LinesBench {
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> scope{&system};
    std::unique_ptr<Application> application = std::make_unique<Application>(true);
    Base* base = bench::MillionCardBase();
    std::unique_ptr<LinesTemplate> shown;

    LinesBench()
    {
        if (base == nullptr)
            return;
        shown = std::make_unique<LinesTemplate>(*base);
        shown->Settings().statistics[LinesStatistic::Period] = 1;
        shown->Settings().statistics[LinesStatistic::LineCount] = 1;
        shown->Settings().statistics[LinesStatistic::Maximum] = 1;
    }
};

void BM_LinesEngineAlone(benchmark::State& state)
{
    LinesBench bench;
    if (bench.base == nullptr) {
        state.SkipWithError("the base could not be built");
        return;
    }
    LinesAnalysis analysis(*bench.shown);
    AnalysisHost host;
    for (auto _ : state) {
        analysis.SetPeriod(AnalysisPeriod{});
        static_cast<AnalysisComputation&>(analysis).Compute(host);
        benchmark::DoNotOptimize(analysis.Engine().RowCount());
    }
    state.counters["line_rows"] = double(analysis.Engine().LineRowCount());
}
BENCHMARK(BM_LinesEngineAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LinesWindowRecompute(benchmark::State& state)
{
    LinesBench bench;
    if (bench.base == nullptr) {
        state.SkipWithError("the base could not be built");
        return;
    }
    auto* window = new LinesAnalysisWindow(*bench.shown, WindowOpen::Hidden);
    for (auto _ : state) {
        window->Recalculate(true);
        benchmark::DoNotOptimize(window->RowCount());
    }
    state.counters["rows"] = double(window->RowCount());
    delete window;
}
BENCHMARK(BM_LinesWindowRecompute)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LinesBalanceChartPicture(benchmark::State& state)
{
    LinesBench bench;
    if (bench.base == nullptr) {
        state.SkipWithError("the base could not be built");
        return;
    }
    auto* window = new LinesAnalysisWindow(*bench.shown, WindowOpen::Hidden);
    window->Recalculate(true);
    window->SetViewMode(kLinesBalanceChart);
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string png = RenderChartPng(window->Chart(), kPictureWidth, kPictureHeight);
        bytes = png.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["png_bytes"] = double(bytes);
    state.counters["lines"] = double(window->Engine().LineRowCount());
    delete window;
}
BENCHMARK(BM_LinesBalanceChartPicture)->Unit(benchmark::kMillisecond);

void BM_LinesFirstWebPage(benchmark::State& state)
{
    LinesBench bench;
    if (bench.base == nullptr) {
        state.SkipWithError("the base could not be built");
        return;
    }
    auto* window = new LinesAnalysisWindow(*bench.shown, WindowOpen::Hidden);
    window->Recalculate(true);
    // The table view's page, then the balance chart's, which carries the chart's picture.
    if (state.range(0) != 0)
        window->SetViewMode(kLinesBalanceChart);
    for (auto _ : state) {
        TextWriter writer;
        // Pages count from 1; page 0 would be every row at once.
        window->WriteWebPage(writer, 1, "lines=bench");
        benchmark::DoNotOptimize(writer.BufferedBytes().size());
    }
    delete window;
}
BENCHMARK(BM_LinesFirstWebPage)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

}  // namespace
