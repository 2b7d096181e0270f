// A subset formula over three selections of the one-million-card, five-line synthetic base, made
// again after its text changed: the selections keep the lines they admitted, so the formula only
// combines three kept line sets. The goal is under 20 ms. And the building of a chain of subsets,
// each through its selection naming the one before, at growing lengths: its complexity fit shows
// how the time grows with the chain.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchBases.h"
#include "foundation/memory/BitSet.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "foundation/streams/TextReader.h"
#include "model/selections/SubsetList.h"
#include "platform/FilePath.h"

namespace {

using vek::Base;

Base* SubsetBenchBase()
{
    return vek::bench::MillionCardBase();
}

// Three selections by card-key pattern over the base's ten years, overlapping, and the formula
// "(A|B)¬C"; evaluated once so that the selections keep their lines.
vek::Subset* MakeSubset(Base& base)
{
    vek::Subset* subset = base.Subsets().CreateSubset("Bench");
    const char* patterns[] = {"150101\xE2\x80\xA6" "191231", "170101\xE2\x80\xA6" "221231", "180101\xE2\x80\xA6" "181231"};
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        vek::SubsetSelection* selection = subset->CreateSelection(names[i]);
        if (selection == nullptr || selection->SetKeyPatternText(patterns[i]) != 0)
            return nullptr;
        selection->Apply();
    }
    subset->SetFormulaText("(A|B)\xC2\xAC" "C");
    if (!subset->Formula().HasCode() || !subset->Evaluate())
        return nullptr;
    return subset;
}

void BM_SubsetFormulaOverKeptSelections(benchmark::State& state)
{
    Base* base = SubsetBenchBase();
    if (base == nullptr) {
        state.SkipWithError("the base could not be built");
        return;
    }
    vek::Subset* subset = MakeSubset(*base);
    if (subset == nullptr) {
        state.SkipWithError("the subset could not be made");
        return;
    }
    for (auto _ : state) {
        subset->Formula().Invalidate();
        bool done = subset->Evaluate();
        benchmark::DoNotOptimize(done);
    }
    const vek::BitSet* result = subset->Result();
    state.counters["lines"] = result != nullptr ? double(result->BitCount()) : 0.0;
    state.SetItemsProcessed(state.iterations() * int64_t(base->LineCount()));
    base->Subsets().Delete(subset);
}
BENCHMARK(BM_SubsetFormulaOverKeptSelections)->Unit(benchmark::kMillisecond);

// The first evaluation: every selection walks the cards.
void BM_SubsetFormulaFirstEvaluation(benchmark::State& state)
{
    Base* base = SubsetBenchBase();
    if (base == nullptr) {
        state.SkipWithError("the base could not be built");
        return;
    }
    vek::Subset* subset = MakeSubset(*base);
    if (subset == nullptr) {
        state.SkipWithError("the subset could not be made");
        return;
    }
    for (auto _ : state) {
        subset->ReleaseResults();
        subset->Formula().Invalidate();
        bool done = subset->Evaluate();
        benchmark::DoNotOptimize(done);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(base->LineCount()));
    base->Subsets().Delete(subset);
}
BENCHMARK(BM_SubsetFormulaFirstEvaluation)->Unit(benchmark::kMillisecond);

// A chain of `length` subsets in a base without cards, as a base file gives them: each read from its
// section (one selection "A", naming the subset before it; the formula "A"), then every selection
// compiled from the top of the chain down. The chain is taken down again outside the timing.
void BM_SubsetChainBuilt(benchmark::State& state)
{
    const auto length = int32_t(state.range(0));
    auto name = [](int32_t i) { return "C" + std::to_string(100000 + i); };
    std::vector<std::string> sections;
    sections.reserve(size_t(length));
    for (int32_t i = 0; i < length; ++i) {
        std::string condition = i == 0 ? "" : "VS\t" + name(i - 1) + "\n";
        sections.push_back("##Subset\t" + name(i) + "\nVN\tA\n" + condition + "F\tA\n");
    }
    Base base(vek::FilePath(), 1);
    base.SetUnattended(true);
    vek::SubsetList& global = base.Subsets();
    int64_t compiled = 0;
    for (auto _ : state) {
        std::vector<vek::Subset*> chain;
        chain.reserve(size_t(length));
        for (int32_t i = 0; i < length; ++i) {
            vek::Subset* subset = global.CreateSubset(name(i).c_str());
            vek::TextReader reader(sections[size_t(i)].data(), int64_t(sections[size_t(i)].size()));
            vek::SubsetLineError error = vek::SubsetLineError::None;
            if (reader.ReadLine())
                subset->ReadSection(reader, error);
            if (subset->SelectionCount() != 1 || error != vek::SubsetLineError::None) {
                state.SkipWithError("a section could not be read");
                return;
            }
            chain.push_back(subset);
        }
        for (int32_t i = length - 1; i >= 0; --i)
            chain[size_t(i)]->ApplySelections();
        compiled = chain.back()->SelectionAt(0)->GetSelection().Formula().HasCode() ? 1 : 0;
        state.PauseTiming();
        global.DeleteAll();
        vek::ClearError();
        state.ResumeTiming();
    }
    state.counters["compiled"] = double(compiled);
    state.SetComplexityN(length);
}
BENCHMARK(BM_SubsetChainBuilt)->Arg(1000)->Arg(5000)->Arg(20000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
