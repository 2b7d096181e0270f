// The batch operations at the size of a large base: one million cards of five lines (5 million lines,
// five dimensions in use, one value a line). Measured, each on a base built afresh outside the timing:
// aggregating every line by month and by the components of dimension 2 (the other dimensions lifted
// to none) into summary cards, the source lines deleted; and transforming every card by a date move of
// one day (every card re-filed under its moved key).
//
// Recorded on the shared 8-core machine under a load of about 13 (Release, medians of five runs, CPU):
// aggregating 2.04 s before and 1.81 s since the sort compares only the key words that differ within
// a period and calls its comparisons inline; transforming 1.61 s before and 0.73 s since the shown
// lines and the kept stamps and keys are reserved at their known size instead of being copied as
// they grow.
#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/AnalysisHost.h"
#include "analysis/batch/BatchLineSource.h"
#include "analysis/batch/CardAggregation.h"
#include "analysis/batch/CardTransformation.h"
#include "BenchBases.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "synthetic/EveryLineSource.h"
#include "synthetic/SyntheticBase.h"

namespace {

using vek::Base;

std::unique_ptr<Base> FreshBase()
{
    vek::ClearError();
    auto made = std::make_unique<Base>(vek::FilePath(), 1);
    made->SetUnattended(true);
    vek::SyntheticBaseOptions options = vek::bench::MillionCardOptions();
    options.firstDate = vek::MakePackedDate(2015, 1, 1);
    options.days = 3653;
    if (!vek::BuildSyntheticBase(*made, options))
        made.reset();
    return made;
}

vek::StampedText BenchStamp()
{
    vek::StampedText stamp;
    stamp.code[0] = 'B';
    return stamp;
}

void BM_AggregateByMonthAndAccount(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Base> base = FreshBase();
        if (!base) {
            state.SkipWithError("the base could not be built");
            return;
        }
        int64_t lines = base->LineCount();
        vek::CardAggregation aggregation(*base);
        aggregation.SetPeriod(vek::AggregatePeriod::Months);
        for (int32_t d = 2; d < base->DimsInUse() + 1; ++d)
            aggregation.SetLevel(d, vek::kAggregateLevelNone);
        aggregation.SetChangeStamp(BenchStamp());
        vek::EveryLineSource source(*base);
        vek::AnalysisHost host;
        state.ResumeTiming();
        bool done = aggregation.Run(source, host);
        state.PauseTiming();
        if (!done)
            state.SkipWithError("the aggregation failed");
        state.counters["source_lines"] = double(lines);
        state.counters["summary_lines"] = double(base->LineCount());
        base.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AggregateByMonthAndAccount)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TransformDateRangeOfEveryCard(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Base> base = FreshBase();
        if (!base) {
            state.SkipWithError("the base could not be built");
            return;
        }
        vek::CardTransformation transformation(*base);
        // Only a new start one day after the first card's date: every card moves by one day.
        vek::String word;
        word.AssignCStr("CF=150102");
        if (!transformation.ParseOption(word.CStr()))
            state.SkipWithError("the word was refused");
        transformation.SetChangeStamp(BenchStamp());
        vek::EveryLineSource source(*base);
        vek::AnalysisHost host;
        state.ResumeTiming();
        bool done = transformation.Run(source, host);
        state.PauseTiming();
        if (!done)
            state.SkipWithError("the transformation failed");
        state.counters["cards"] = double(base->CardCount());
        base.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TransformDateRangeOfEveryCard)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
