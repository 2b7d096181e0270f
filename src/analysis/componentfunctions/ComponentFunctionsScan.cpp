// ComponentFunctionsScan: the walks of a component-functions computation shared out over threads
// (CardScan). Workers test the cards of contiguous runs against a group's selection and find what each
// admitted line gives: its combination's key and slot while the level tree collects, its values while
// the group is aggregated. The calling thread takes the runs in chain order and inserts the
// combinations and adds the values in the order the walk on one thread does, so the rows and every
// sum are that walk's bit for bit. One thread keeps the plain walks.
#include "analysis/componentfunctions/ComponentFunctionsComputation.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "analysis/componentfunctions/TakenLines.h"
#include "analysis/CardScan.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "platform/SystemFacts.h"
#include "platform/WorkerThreads.h"

namespace vek {

namespace {

// The cards from `first` up to `stop` in runs of ScanCardsPerRun(): `scan(slot, run, runFirst, count)`
// on the worker threads into one of `window` slots, `take(slot, run)` for each run in chain order on
// this thread, until it answers false. A run that no worker has started when its turn comes is scanned
// here, so that a machine whose processors are busy with other work is walked at least as fast as on
// one thread. The runs are the same for the same cards, in every walk.
void WalkCardRuns(const Base& base, Card* first, Card* stop, int32_t window,
                  const std::function<void(int32_t slot, int32_t run, Card* runFirst, size_t count)>& scan,
                  const std::function<bool(int32_t slot, int32_t run)>& take)
{
    const size_t perRun = size_t(ScanCardsPerRun());
    const CardRuns cut = CutCardRuns(base, first, stop, perRun);
    const int32_t runs = int32_t(cut.starts.size());
    // Run i is scanned into the slot of run i - window, which the pipeline starts only once that was taken.
    TaskPipeline pipeline(runs, window, [&](int32_t run) {
        scan(run % window, run, cut.starts[size_t(run)], cut.CountOf(size_t(run), perRun));
    });
    for (int32_t run = 0; run < runs; ++run) {
        pipeline.WaitFor(run);
        if (!take(run % window, run))
            return;
    }
}

// Each admitted line of the `count` cards from `first`, in walking order, given to take(group, line)
// until it answers false.
template <typename Take>
void ForEachRunLine(const Base& base, const AnalysisSelection& selection, Card* first, size_t count, const Take& take)
{
    const bool everyLine = selection.MatchesEveryLine();
    Card* card = first;
    for (size_t c = 0; c < count; ++c, card = base.NextCard(card)) {
        if (selection.MatchesCard(card) && !ForEachTakenLine(base, selection, everyLine, card, take))
            return;
    }
}

}  // namespace

bool ComponentFunctionsComputation::SharesOut(ThreadSharing mode)
{
    // On a machine busy with other work the workers wait for processors, and the calling thread for
    // them: shared out, the work would take longer than on one thread.
    constexpr int32_t kIdleProcessorsToShare = 2;
    return WorkerThreadCount() > 1 && mode != ThreadSharing::Never &&
           (mode == ThreadSharing::Always || GetIdleProcessorCount() >= kIdleProcessorsToShare);
}


void ComponentFunctionsComputation::ScanRun(size_t g, ScanWork work, std::span<const int32_t> fields, Card* first,
                                            size_t count, ScannedRun& run) const
{
    run.keys.clear();
    run.slots.clear();
    run.groups.clear();
    run.lines.clear();
    run.values.clear();
    run.cards = count;
    const AnalysisSelection& selection = *selections[size_t(groups[g].front())].selection;
    const size_t width = size_t(tree.Definition().levelCount);
    uint32_t key[kMaxLevels] = {};
    ForEachRunLine(base, selection, first, count, [&](const CardGroup* cardGroup, const CardLine* line) {
        if (work == ScanWork::Combinations) {
            run.slots.push_back(tree.CombinationOfLine(cardGroup, line, key));
            for (size_t level = 0; level < width; ++level)
                run.keys.push_back(key[level]);
            return true;
        }
        run.groups.push_back(cardGroup);
        run.lines.push_back(line);
        for (int32_t field : fields)
            run.values.push_back(base.GetLineValue(line, field));
        return true;
    });
}

ComponentFunctionsComputation::ScanEnd ComponentFunctionsComputation::CollectOnWorkers(LevelTree& levelTree, size_t g)
{
    const ComponentFunctionSelectionRun& column = selections[size_t(groups[g].front())];
    const int32_t slots = ScanRunSlots();
    if (scannedRuns.size() < size_t(slots))
        scannedRuns.resize(size_t(slots));
    ScanEnd end = ScanEnd::Walked;
    std::vector<size_t>& counted = runLineCounts[g];
    counted.clear();
    WalkCardRuns(
        base, column.spanFirst, column.spanStop, slots,
        [&](int32_t slot, int32_t, Card* runFirst, size_t count) {
            ScanRun(g, ScanWork::Combinations, {}, runFirst, count, scannedRuns[size_t(slot)]);
        },
        [&](int32_t slot, int32_t) {
            if (host->CancelRequested()) {
                end = ScanEnd::Cancelled;
                return false;
            }
            const ScannedRun& run = scannedRuns[size_t(slot)];
            if (!levelTree.InsertCombinationRun(run.keys, run.slots)) {
                end = ScanEnd::Stopped;  // past the fill limit: the tree grows its table and asks again
                return false;
            }
            groupLineCounts[g] += run.slots.size();
            counted.push_back(run.slots.size());
            return true;
        });
    return end;
}

bool ComponentFunctionsComputation::WalkOnWorkers(AnalysisHost& runHost, size_t g, std::span<const int32_t> fields,
                                                  const std::function<void(const ScannedRun& run)>& take)
{
    const ComponentFunctionSelectionRun& first = selections[size_t(groups[g].front())];
    const int32_t slots = ScanRunSlots();
    if (scannedRuns.size() < size_t(slots))
        scannedRuns.resize(size_t(slots));
    bool cancelled = false;
    WalkCardRuns(
        base, first.spanFirst, first.spanStop, slots,
        [&](int32_t slot, int32_t, Card* runFirst, size_t count) {
            ScanRun(g, ScanWork::Values, fields, runFirst, count, scannedRuns[size_t(slot)]);
        },
        [&](int32_t slot, int32_t) {
            if (runHost.CancelRequested()) {
                cancelled = true;
                return false;
            }
            const ScannedRun& run = scannedRuns[size_t(slot)];
            take(run);
            for (size_t c = 0; c < run.cards; ++c)
                runHost.StepProgress();
            return true;
        });
    return !cancelled;
}

ComponentFunctionsComputation::ValuesWalk ComponentFunctionsComputation::WalkValuesInPlace(
    AnalysisHost& runHost, size_t g, std::span<const int32_t> fields, double* values)
{
    const ComponentFunctionSelectionRun& first = selections[size_t(groups[g].front())];
    const AnalysisSelection& selection = *first.selection;
    const std::vector<size_t>& counted = runLineCounts[g];
    // Where each run's values begin: the collector's runs are this walk's.
    std::vector<size_t> starts(counted.size() + 1, 0);
    for (size_t r = 0; r < counted.size(); ++r)
        starts[r + 1] = starts[r] + counted[r];
    const size_t fieldCount = fields.size();
    const int32_t slots = ScanRunSlots();
    std::vector<size_t> slotCards(size_t(slots), 0);
    std::atomic<bool> miscounted{false};
    bool cancelled = false;
    WalkCardRuns(
        base, first.spanFirst, first.spanStop, slots,
        [&](int32_t slot, int32_t run, Card* runFirst, size_t count) {
            slotCards[size_t(slot)] = count;
            if (size_t(run) >= counted.size()) {
                miscounted.store(true, std::memory_order_relaxed);
                return;
            }
            double* out = values + starts[size_t(run)] * fieldCount;
            size_t left = counted[size_t(run)];
            bool over = false;
            ForEachRunLine(base, selection, runFirst, count, [&](const CardGroup*, const CardLine* line) {
                if (left == 0) {
                    over = true;  // nothing is written past the run's share
                    return false;
                }
                --left;
                for (int32_t field : fields)
                    *out++ = base.GetLineValue(line, field);
                return true;
            });
            if (over || left != 0)
                miscounted.store(true, std::memory_order_relaxed);
        },
        [&](int32_t slot, int32_t) {
            if (runHost.CancelRequested()) {
                cancelled = true;
                return false;
            }
            for (size_t c = 0; c < slotCards[size_t(slot)]; ++c)
                runHost.StepProgress();
            return true;
        });
    if (cancelled)
        return ValuesWalk::Cancelled;
    return miscounted.load() ? ValuesWalk::Miscounted : ValuesWalk::Written;
}

}  // namespace vek
