// CardScan: a walk over the card chain whose tests run on worker threads and whose additions do not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vek {

class Base;
struct Card;

// The analyses share their walk over the cards out among threads only where the result cannot differ:
// workers test cards and lines against selections, find periods and rows and read amounts, each for a
// run of contiguous cards, and write what they find for that run alone; the calling thread takes the
// runs in chain order and does the additions exactly as the walk on one thread does them.
//
// ScanCardRuns cuts the cards from `first` up to (not including) `stop` into runs of ScanCardsPerRun()
// cards. `scan(slot, runFirst, count)` runs for every run on the worker threads, `take(slot)` for
// each run in chain order on the calling thread as soon as that run is scanned, while the workers go
// on with the runs after it. A run is written into one of the caller's `slots` (ScanRunSlots() when
// it made them; at least 1) and stays there until it is taken. A `take` that returns false ends the
// walk: no further run is taken, and the runs being scanned are finished and dropped. Only the
// calling thread takes, so `take` may report progress and read the cancel flag. On one thread every
// run is scanned and taken in turn on the calling thread. An exception of a scan (memory ran short)
// is thrown again here once the workers have stopped.
void ScanCardRuns(const Base& base, Card* first, Card* stop, int32_t slots,
                  const std::function<void(int32_t slot, Card* runFirst, size_t count)>& scan,
                  const std::function<bool(int32_t slot)>& take);
// The slots: a few runs per thread, so that a thread that finishes early takes another run while the
// calling thread takes the finished ones.
int32_t ScanRunSlots();
int32_t ScanCardsPerRun();

// The runs of ScanCardsPerRun() cards from `first` up to (not including) `stop`: the first card of
// each, in chain order, and the count of the last (every other run is whole).
struct CardRuns {
    std::vector<Card*> starts;
    size_t lastCount = 0;

    size_t CountOf(size_t run, size_t perRun) const { return run + 1 < starts.size() ? perRun : lastCount; }
};
CardRuns CutCardRuns(const Base& base, Card* first, Card* stop, size_t perRun);

// Test hook: the cards of one run (0 or less: the default), so that a small base is shared out over
// threads as a large one is.
void SetScanCardsPerRun(int32_t cards);

}  // namespace vek
