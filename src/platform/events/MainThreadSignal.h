// MainThreadSignal: a wake-up line from any thread to a callback on the main thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace vek {

// A callback that the main loop runs when another thread raises the signal. Raising takes no lock of
// the loop's and costs at most one write until the callback ran, however often it is raised: raises
// that come before the callback runs are answered by one run, and a raise during the run makes
// another. Unlike work posted to the main thread, nothing is allocated for a raise, so that a thread
// handing the main thread a stream of jobs (the web listener's requests) does not contend with the
// loop for its lock at every job.
//
// The callback runs wherever the loop turns, also inside a nested loop or a window-system poll: it
// checks itself whether it may act now (BetweenActions) and raises the signal again, or sets a
// timer, when not. Made and destroyed on the main thread; when no wake-up line can be had, IsValid
// answers false and raising does nothing.
class MainThreadSignal {
public:
    using Callback = void (*)(void*);

    MainThreadSignal(Callback callback, void* argument);
    ~MainThreadSignal();
    MainThreadSignal(const MainThreadSignal&) = delete;
    MainThreadSignal& operator=(const MainThreadSignal&) = delete;

    [[nodiscard]] bool IsValid() const { return line >= 0; }
    // From any thread.
    void Raise();

private:
    friend struct MainThreadSignalLoop;  // the loop's side, in the source file

    Callback callback;
    void* argument;
    int32_t line = -1;  // an eventfd the loop watches
    uint32_t source = 0;
    std::atomic<bool> raised{false};
};

}  // namespace vek
