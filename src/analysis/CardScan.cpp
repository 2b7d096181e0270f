#include "analysis/CardScan.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/memory/PagedArray.h"
#include "foundation/services/SizeHook.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/cards/RecordPool.h"
#include "platform/WorkerThreads.h"

namespace vek {

namespace {

// Enough lines that a run outweighs handing it out, few enough that the runs share out evenly and
// what the slots hold stays small.
constexpr int32_t kCardsPerRun = 2048;
constexpr int32_t kRunsPerThread = 4;

SizeHook cardsPerRun(kCardsPerRun);

// The hand-over between the workers that scan runs and the calling thread that takes them: a run may
// be scanned once the run `slots` before it was taken, so that it finds its slot free.
class RunHandOver {
public:
    explicit RunHandOver(size_t slotCount) : slots(slotCount), scannedRun(slotCount, kNoRun) {}

    // False when the walk has ended: the run is not to be scanned.
    bool WaitForSlot(size_t run)
    {
        std::unique_lock<std::mutex> lock(mutex);
        freed.wait(lock, [&] { return stopped || run < taken + slots; });
        return !stopped;
    }
    void MarkScanned(size_t run)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            scannedRun[run % slots] = run;
        }
        scanned.notify_all();
    }
    // False when the run will not come: a scan failed, or the workers stopped without it.
    bool WaitForRun(size_t run)
    {
        std::unique_lock<std::mutex> lock(mutex);
        auto ready = [&] { return scannedRun[run % slots] == run || failure || workersDone; };
        if (!ready()) {
            // The workers may be waiting for slots taken since the last wake-up.
            WakeForSlots(lock);
            scanned.wait(lock, ready);
        }
        return scannedRun[run % slots] == run && !failure;
    }
    // A scan failed: the walk ends, the workers waiting for a slot give up, and the failure is thrown
    // again on the calling thread.
    void Fail(std::exception_ptr thrown)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!failure)
                failure = thrown;
            stopped = true;
        }
        freed.notify_all();
        scanned.notify_all();
    }
    void MarkTaken(size_t run, bool goOn)
    {
        std::unique_lock<std::mutex> lock(mutex);
        taken = run + 1;
        stopped = stopped || !goOn;
        // Waking the workers costs this thread a system call per worker: they are woken for a batch
        // of freed slots at a time, or when this thread is about to wait for them.
        if (stopped || taken >= wokenAt + std::max<size_t>(slots / 4, 1))
            WakeForSlots(lock);
    }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopped = true;
        }
        freed.notify_all();
    }
    void MarkWorkersDone()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            workersDone = true;
        }
        scanned.notify_all();
    }
    std::exception_ptr Failure()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return failure;
    }

private:
    static constexpr size_t kNoRun = ~size_t(0);

    void WakeForSlots(std::unique_lock<std::mutex>& lock)
    {
        if (wokenAt == taken && !stopped)
            return;
        wokenAt = taken;
        lock.unlock();
        freed.notify_all();
        lock.lock();
    }

    const size_t slots;
    std::mutex mutex;
    std::condition_variable freed;
    std::condition_variable scanned;
    std::vector<size_t> scannedRun;  // per slot: the run it holds
    size_t taken = 0;                // runs taken so far
    size_t wokenAt = 0;              // `taken` when the workers waiting for slots were last woken
    bool stopped = false;
    bool workersDone = false;
    std::exception_ptr failure;
};

}  // namespace

int32_t ScanRunSlots() { return std::max(WorkerThreadCount(), 1) * kRunsPerThread; }

int32_t ScanCardsPerRun() { return int32_t(cardsPerRun.Now()); }

void SetScanCardsPerRun(int32_t cards) { cardsPerRun.Set(cards); }

CardRuns CutCardRuns(const Base& base, Card* first, Card* stop, size_t perRun)
{
    CardRuns runs;
    const size_t count = base.MarkEveryNthCard(first, stop, perRun, runs.starts);
    runs.lastCount = runs.starts.empty() ? 0 : count - (runs.starts.size() - 1) * perRun;
    return runs;
}

void ScanCardRuns(const Base& base, Card* first, Card* stop, int32_t slotCount,
                  const std::function<void(int32_t slot, Card* first, size_t count)>& scan,
                  const std::function<bool(int32_t slot)>& take)
{
    const size_t perRun = size_t(ScanCardsPerRun());
    // The caller's count: the thread count may have changed since it made its slots.
    const size_t slots = size_t(std::max(slotCount, 1));
    // The first card of every run and the count of the last: one walk along the chain.
    const CardRuns cut = CutCardRuns(base, first, stop, perRun);
    const std::vector<Card*>& starts = cut.starts;
    const size_t runs = starts.size();
    auto countOf = [&](size_t run) { return cut.CountOf(run, perRun); };
    auto inTurn = [&] {
        for (size_t run = 0; run < runs; ++run) {
            scan(int32_t(run % slots), starts[run], countOf(run));
            if (!take(int32_t(run % slots)))
                return;
        }
    };
    if (WorkerThreadCount() <= 1 || runs <= 1) {
        inTurn();
        return;
    }

    // The workers scan on a thread of their own, so that this thread takes each run as it is done.
    RunHandOver handOver(slots);
    std::thread workers;
    try {
        workers = std::thread([&] {
            // A task never throws: a failure stops the others, which may be waiting for a slot.
            RunTasksBesideTaker(int32_t(runs), [&](int32_t task) {
                size_t run = size_t(task);
                if (!handOver.WaitForSlot(run))
                    return;
                try {
                    scan(int32_t(run % slots), starts[run], countOf(run));
                } catch (...) {
                    handOver.Fail(std::current_exception());
                    return;
                }
                handOver.MarkScanned(run);
            });
            handOver.MarkWorkersDone();
        });
    } catch (const std::system_error&) {
        inTurn();  // no thread to be had: the same walk on this one
        return;
    }
    bool taking = true;
    for (size_t run = 0; run < runs && taking; ++run) {
        if (!handOver.WaitForRun(run))
            break;
        bool goOn = false;
        try {
            goOn = take(int32_t(run % slots));
        } catch (...) {
            handOver.Stop();
            workers.join();
            throw;
        }
        handOver.MarkTaken(run, goOn);
        taking = goOn;
    }
    handOver.Stop();
    workers.join();
    if (std::exception_ptr thrown = handOver.Failure())
        std::rethrow_exception(thrown);
}

}  // namespace vek
