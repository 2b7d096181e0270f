// EventLoop: the GLib main context, the scheduling of ready cooperative threads, timers and posts.
#include "platform/events/EventLoop.h"

#include <glib.h>

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/services/Clock.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/UiLock.h"

namespace vek {

namespace {

struct MainLoopRelease {
    void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
using MainLoopHandle = std::unique_ptr<GMainLoop, MainLoopRelease>;

// The program's own work (work posted to the main thread, which delivers the queued input one event a
// turn, the timers and the ready cooperative threads) comes after the window system's layout and
// painting (GDK's resize and redraw priorities, G_PRIORITY_HIGH_IDLE + 10 and + 20), all of it at one
// priority so that it keeps its order. A window that an action showed is painted before the next
// queued click starts its action: at the default priority a burst of double-clicks kept every card
// window it opened an empty frame until the last click was served.
constexpr gint kProgramWorkPriority = G_PRIORITY_HIGH_IDLE + 30;

std::atomic<bool> quitRequested{false};
GMainLoop* runningLoop = nullptr;  // the innermost loop running, owned by its RunEventLoop
bool readyPassScheduled = false;

struct TimerRecord {
    void (*callback)(void*) = nullptr;
    void* argument = nullptr;
    int64_t periodMs = 0;
    guint source = 0;
};
std::unordered_map<EventTimerId, std::unique_ptr<TimerRecord>> timers;
EventTimerId nextTimerId = 1;

int32_t loopDepth = 0;

// Counts a loop running on the main thread for its lifetime.
class LoopDepthScope {
public:
    LoopDepthScope() { ++loopDepth; }
    ~LoopDepthScope() { --loopDepth; }
    LoopDepthScope(const LoopDepthScope&) = delete;
    LoopDepthScope& operator=(const LoopDepthScope&) = delete;
};

// What came due during a window-system poll, or while a nested loop ran on a cooperative thread's
// stack, and waits for the poll's end or for control to be back on the main stack.
struct HeldWork {
    int32_t pollDepth = 0;
    bool readyPass = false;
    std::vector<EventTimerId> timers;
    std::vector<std::function<void()>*> posted;
};
HeldWork held;

// The program's own work (posted work, timers, ready threads) runs only on the main stack and outside
// a poll. A nested loop on a cooperative thread's stack (the clipboard's wait for its owner, a file
// dialog) dispatches GTK's events only: a thread resumed from there would switch away from a stack
// that is in the middle of GLib's dispatch, and one that ended would hand control to the main stack's
// saved place, so that the next ready pass switched "from the main thread" while running on the
// nested one and its stack was freed under it.
bool HoldingProgramWork() { return held.pollDepth > 0 || CurrentCooperativeThread() != kMainThreadId; }

gboolean RunReadyPass(gpointer)
{
    if (HoldingProgramWork()) {
        held.readyPass = true;
        readyPassScheduled = false;
        return G_SOURCE_REMOVE;
    }
    RunReadyThreads(LockUiFromHandler, UnlockUiFromHandler);
    if (ReadyThreadCount() > 0)
        return G_SOURCE_CONTINUE;
    readyPassScheduled = false;
    return G_SOURCE_REMOVE;
}

void ScheduleReadyPass()
{
    if (readyPassScheduled)
        return;
    readyPassScheduled = true;
    g_idle_add_full(kProgramWorkPriority, RunReadyPass, nullptr, nullptr);
}

gboolean FireTimer(gpointer raw)
{
    auto id = EventTimerId(reinterpret_cast<uintptr_t>(raw));
    auto it = timers.find(id);
    if (it == timers.end())
        return G_SOURCE_REMOVE;
    TimerRecord& record = *it->second;
    if (HoldingProgramWork()) {
        record.source = 0;
        held.timers.push_back(id);
        return G_SOURCE_REMOVE;
    }
    void (*callback)(void*) = record.callback;
    void* argument = record.argument;
    const bool periodic = record.periodMs > 0;
    if (periodic) {
        // The first firing may differ from the period: continue at the period from now on.
        record.source = g_timeout_add_full(kProgramWorkPriority, guint(record.periodMs), FireTimer, raw, nullptr);
    } else {
        timers.erase(it);
    }
    callback(argument);
    return G_SOURCE_REMOVE;
}

gboolean RunPosted(gpointer raw)
{
    if (HoldingProgramWork()) {
        held.posted.push_back(static_cast<std::function<void()>*>(raw));
        return G_SOURCE_REMOVE;
    }
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(raw));
    (*work)();
    return G_SOURCE_REMOVE;
}

gboolean WakeUp(gpointer raw)
{
    *static_cast<bool*>(raw) = true;
    return G_SOURCE_REMOVE;
}

// Schedules again, in the order they came due, what waited for a poll to end.
void ReleaseHeldWork()
{
    for (std::function<void()>* work : held.posted)
        g_idle_add_full(kProgramWorkPriority, RunPosted, work, nullptr);
    held.posted.clear();
    for (EventTimerId id : held.timers) {
        auto it = timers.find(id);
        if (it != timers.end() && it->second->source == 0)
            it->second->source = g_timeout_add_full(kProgramWorkPriority, 0, FireTimer,
                                                    reinterpret_cast<gpointer>(uintptr_t(id)), nullptr);
    }
    held.timers.clear();
    if (held.readyPass) {
        held.readyPass = false;
        ScheduleReadyPass();
    }
}

// Control is back on the main stack: what a nested loop on a thread's stack held is due again.
void MainStackResumed()
{
    if (held.pollDepth == 0)
        ReleaseHeldWork();
}

}  // namespace

void InstallEventLoop()
{
    RecordMainPosixThread();
    SetReadyThreadNotifier(ScheduleReadyPass);
    SetMainResumedNotifier(MainStackResumed);
}

void RunEventLoop()
{
    if (quitRequested.exchange(false))
        return;
    MainLoopHandle loop(g_main_loop_new(nullptr, FALSE));
    LoopDepthScope depth;
    GMainLoop* outer = runningLoop;
    runningLoop = loop.get();
    g_main_loop_run(loop.get());
    runningLoop = outer;
}

void QuitEventLoop()
{
    if (runningLoop)
        g_main_loop_quit(runningLoop);
    else
        quitRequested.store(true);
}

void ResetEventLoopQuit() { quitRequested.store(false); }

bool EventLoopQuitRequested() { return quitRequested.load(); }

int32_t RunEventLoopPending()
{
    LoopDepthScope depth;
    int32_t n = 0;
    while (g_main_context_iteration(nullptr, FALSE))
        ++n;
    return n;
}

bool RunEventLoopUntil(const std::function<bool()>& done, int64_t timeoutMs)
{
    LoopDepthScope depth;
    bool timedOut = false;
    guint source = g_timeout_add_full(G_PRIORITY_HIGH, guint(timeoutMs), WakeUp, &timedOut, nullptr);
    bool result = done();
    while (!result && !timedOut) {
        g_main_context_iteration(nullptr, TRUE);
        result = done();
    }
    if (!timedOut)
        g_source_remove(source);
    return result;
}

void RunEventLoopFor(int64_t ms)
{
    RunEventLoopUntil([] { return false; }, ms);
}

int32_t PollWindowSystem(int64_t budgetMs)
{
    if (!OnMainPosixThread())
        return 0;
    LoopDepthScope depth;
    const int64_t start = CurrentTimeMs();
    int32_t n = 0;
    ++held.pollDepth;
    // Held work is taken off GLib's lists as it comes due, so the iterations end once nothing else is.
    while (g_main_context_iteration(nullptr, FALSE)) {
        ++n;
        if (CurrentTimeMs() - start >= budgetMs)
            break;
    }
    if (--held.pollDepth == 0)
        ReleaseHeldWork();
    return n;
}

bool InsideWindowSystemPoll() { return held.pollDepth > 0; }

int32_t EventLoopDepth() { return loopDepth; }

EventTimerId AddEventTimer(int64_t firstMs, int64_t periodMs, void (*callback)(void*), void* argument)
{
    EventTimerId id = nextTimerId++;
    auto record = std::make_unique<TimerRecord>();
    record->callback = callback;
    record->argument = argument;
    record->periodMs = periodMs;
    record->source = g_timeout_add_full(kProgramWorkPriority, guint(firstMs < 0 ? 0 : firstMs), FireTimer,
                                        reinterpret_cast<gpointer>(uintptr_t(id)), nullptr);
    timers.emplace(id, std::move(record));
    return id;
}

void RemoveEventTimer(EventTimerId id)
{
    auto it = timers.find(id);
    if (it == timers.end())
        return;
    // A timer that came due during a poll has no source until the poll ends.
    if (it->second->source != 0)
        g_source_remove(it->second->source);
    timers.erase(it);
}

void PostToMainThread(std::function<void()> work)
{
    auto* boxed = new std::function<void()>(std::move(work));
    g_idle_add_full(kProgramWorkPriority, RunPosted, boxed, nullptr);
}

}  // namespace vek
