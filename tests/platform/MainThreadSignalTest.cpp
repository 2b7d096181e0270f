// MainThreadSignalTest: raises from another thread run the callback on the main thread, merged while
// it waits, and never lost.
#include "platform/events/MainThreadSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/events/EventLoop.h"
#include "support/Patience.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

struct Seen {
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int32_t> raisedUpTo{0};
    int32_t seenUpTo = 0;
    int32_t runs = 0;
    bool offMainThread = false;
};

void Look(void* raw)
{
    auto& seen = *static_cast<Seen*>(raw);
    seen.offMainThread |= std::this_thread::get_id() != seen.mainThread;
    seen.seenUpTo = seen.raisedUpTo.load();
    ++seen.runs;
}

// Regression guard: a raise that came while the callback ran must bring another run, or the last
// job handed over waits for ever.
TEST(MainThreadSignal, TheLastRaiseIsAlwaysAnswered)
{
    test::Watchdog watchdog("main thread signal", 60);
    constexpr int32_t kRaises = 20000;
    Seen seen;
    MainThreadSignal signal(Look, &seen);
    ASSERT_TRUE(signal.IsValid());
    std::thread raiser([&] {
        for (int32_t i = 1; i <= kRaises; ++i) {
            seen.raisedUpTo.store(i);
            signal.Raise();
        }
    });
    const bool all = RunEventLoopUntil([&] { return seen.seenUpTo == kRaises; }, test::kPatienceMs);
    raiser.join();
    EXPECT_TRUE(all);
    EXPECT_FALSE(seen.offMainThread);
    EXPECT_LE(seen.runs, kRaises);
    // Once what was raised has run, the loop runs the callback no more.
    (void)RunEventLoopPending();
    const int32_t runs = seen.runs;
    (void)RunEventLoopPending();
    EXPECT_EQ(seen.runs, runs);
}

}  // namespace
}  // namespace vek
