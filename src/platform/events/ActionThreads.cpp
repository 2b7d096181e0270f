// ActionThreads: starting action threads, the idle action and timer, delays and modal loops.
#include "platform/events/ActionThreads.h"

#include "foundation/services/Clock.h"
#include "platform/events/EventLoop.h"
#include "platform/events/UiLock.h"

namespace vek {

namespace {

// Without an application no action has anything to act on.
class NoApplicationHost final : public ActionHost {
public:
    bool ApplicationExists() override { return false; }
    bool ApplicationActive() override { return false; }
    bool HasPendingWork() override { return false; }
    bool HasActiveWindow() override { return false; }
    bool IsWindowActive(Window&) override { return false; }
    void ChooseMenuItem(MenuItem&) override {}
    void DispatchKey(InputEvent&) override {}
    int32_t DispatchMouseDown(Window&, InputEvent&) override { return 0; }
    void RunIdleTasks() override {}
    void TrackPointer(InputEvent&) override {}
    void RefreshMenus() override {}
    void ResetMenuUpdateInterval() override {}
    void PostTask(std::unique_ptr<Task> task) override { task->Run(); }
    Point ContentOrigin(Window&) override { return Point{}; }
    bool AnyModalWindow() override { return false; }
    void DispatchWheel(Window&, InputEvent&, int32_t) override {}
    void SetApplicationActive(bool) override {}
    void SetWindowActive(Window&, bool) override {}
    void OpenDocument(int32_t, const FilePath&) override {}
    int32_t RequestQuit() override { return 1; }
};

// The record a new action thread copies before it first yields: Command uses item, Key uses event,
// Click uses window and event, and Idle uses only the kind.
struct ActionRequest {
    ActionKind kind = ActionKind::Idle;
    Window* window = nullptr;
    MenuItem* item = nullptr;
    InputEvent event;
};

// timer is 0 while none is installed; interval, in seconds, is the one it was installed with,
// compared again on each firing; idleBusy keeps RunIdleTask from running inside itself; started
// counts idle starts, including those whose thread could not be made.
struct IdleTimerState {
    EventTimerId timer = 0;
    double interval = 0;
    bool idleBusy = false;
    bool menuTracking = false;
    int64_t started = 0;
};

IdleTimerState idleState;
// Written by a click's action thread and read by StartClickThread once the switch to that thread
// returns; reset to 0 before each click, so a click whose thread is never made returns 0.
int32_t clickResult = 0;
bool modalWindowFlag = false;

ActionHost& CurrentActionHost() { return Service<ActionHost>::Get(); }

void ActionThreadEntry(void* raw)
{
    // The starter's record lives on its stack only until this thread first yields.
    ActionRequest request = *static_cast<ActionRequest*>(raw);
    ActionHost& host = CurrentActionHost();
    switch (request.kind) {
    case ActionKind::Command:
        // A command also runs an idle pass and resets the menu update interval before refreshing,
        // which keys and clicks do not.
        host.ChooseMenuItem(*request.item);
        RunIdleTask();
        host.ResetMenuUpdateInterval();
        RefreshAfterAction();
        break;
    case ActionKind::Key:
        host.DispatchKey(request.event);
        RefreshAfterAction();
        break;
    case ActionKind::Click:
        clickResult = host.DispatchMouseDown(*request.window, request.event);
        RefreshAfterAction();
        break;
    case ActionKind::Idle:
        RunIdleTask();
        break;
    }
}

void StartAction(ActionRequest& request)
{
    // An id of 0 means no thread was made: the request is dropped and nothing runs. Otherwise the
    // switch runs the new thread until it yields, which is why the stack-held request lives long
    // enough to be copied.
    CooperativeThreadId id = NewCooperativeThread(ActionThreadEntry, &request);
    if (id != 0)
        SwitchToThread(id);
}

void IdleTimerFired(void*) { IdleTimerCallback(); }

}  // namespace

Task::~Task() = default;
void Task::Run() {}

ActionHost::~ActionHost() = default;

template <>
ActionHost& Service<ActionHost>::Headless()
{
    static NoApplicationHost host;
    return host;
}

void StartCommandThread(MenuItem& item)
{
    ActionRequest request;
    request.kind = ActionKind::Command;
    request.item = &item;
    StartAction(request);
}

void StartKeyThread(const PlatformEvent& event)
{
    ActionRequest request;
    request.kind = ActionKind::Key;
    request.event.FromPlatformEvent(event);
    StartAction(request);
}

int32_t StartClickThread(Window& window, const PlatformEvent& event)
{
    ActionRequest request;
    request.kind = ActionKind::Click;
    request.window = &window;
    request.event.FromPlatformEvent(event);
    // A click with no button down starts no thread and returns 0.
    if (!request.event.anyButton)
        return 0;
    // The point is made relative to the window's content: a point at v 120 with the content origin
    // at v 40 becomes v 80; the result is cut to 16 bits.
    Point origin = CurrentActionHost().ContentOrigin(window);
    request.event.point.v = int16_t(request.event.point.v - origin.v);
    request.event.point.h = int16_t(request.event.point.h - origin.h);
    clickResult = 0;
    StartAction(request);
    return clickResult;
}

void StartIdleThread()
{
    ActionRequest request;
    request.kind = ActionKind::Idle;
    ++idleState.started;
    StartAction(request);
}

void RunIdleTask()
{
    ActionHost& host = CurrentActionHost();
    if (!host.ApplicationExists() || idleState.idleBusy)
        return;
    // Set for the whole pass, so an idle pass started from inside the host's idle tasks returns at
    // once.
    idleState.idleBusy = true;
    host.RunIdleTasks();
    if (host.ApplicationActive()) {
        InputEvent event;
        event.WaitNext(kWaitRefreshModifiers);
        host.TrackPointer(event);
    }
    idleState.idleBusy = false;
}

void RefreshAfterAction()
{
    ActionHost& host = CurrentActionHost();
    if (host.ApplicationExists() && host.ApplicationActive())
        host.RefreshMenus();
}

bool ModalWindowFlag() { return modalWindowFlag; }

void UpdateModalFlag() { modalWindowFlag = CurrentActionHost().AnyModalWindow(); }

bool BetweenActions()
{
    // True only with nothing in progress: the main system thread and main cooperative thread, no
    // live threads, at most one event loop level, no idle pass, no modal window and no handler
    // holding the UI lock.
    return OnMainPosixThread() && CurrentCooperativeThread() == kMainThreadId && LiveThreadCount() == 0 &&
           EventLoopDepth() <= 1 && !idleState.idleBusy && !modalWindowFlag && ReadUiLockCounts().handlers == 0;
}

void DelayYielding(int64_t ms)
{
    DelayYieldingUntil(ms, [] { return false; });
}

void DelayYieldingUntil(int64_t ms, const std::function<bool()>& done)
{
    const int64_t start = CurrentTimeMs();
    // done is checked before the time, so a done condition ends the wait at once, and a wait of 0
    // ms or less does not yield at all. The main thread also serves pending events on each pass,
    // so the threads it waits for can go on.
    while (!done() && CurrentTimeMs() - start < ms) {
        if (CurrentCooperativeThread() == kMainThreadId)
            RunEventLoopPending();
        YieldToAnyThread();
    }
}

void SetMenuTracking(bool tracking) { idleState.menuTracking = tracking; }

double ComputeIdleInterval()
{
    ActionHost& host = CurrentActionHost();
    // Examples: 150 ms after the last activity gives 0.08 s; after that, pending work also gives
    // 0.08 s, an active application 0.25 s, and anything else 1 s.
    if (CurrentTimeMs() - LastActivityTime() <= 199)
        return 0.08;
    if (host.ApplicationExists() && host.HasPendingWork())
        return 0.08;
    if (host.ApplicationExists() && host.ApplicationActive())
        return 0.25;
    return 1.0;
}

void SetIdleTimer(int32_t flags)
{
    // With both flags the timer is replaced by one with a freshly computed interval; Install alone
    // leaves an existing timer as it is.
    if ((flags & kIdleTimerRemove) && idleState.timer != 0) {
        RemoveEventTimer(idleState.timer);
        idleState.timer = 0;
        idleState.interval = 0;
    }
    if ((flags & kIdleTimerInstall) && idleState.timer == 0) {
        idleState.interval = ComputeIdleInterval();
        // The interval becomes milliseconds, rounded: 0.25 s gives 250.
        idleState.timer = AddEventTimer(80, int64_t(idleState.interval * 1000 + 0.5), IdleTimerFired, nullptr);
    }
}

void IdleTimerCallback()
{
    // No idle pass during menu tracking or while a handler holds the UI lock; the lock taken here
    // is held while the idle thread runs up to its first yield.
    if (!idleState.menuTracking && ReadUiLockCounts().handlers == 0) {
        // The idle pass is a handler like any other: it touches windows and bases.
        HandlerUiLock lock;
        StartIdleThread();
    }
    // The timer is reinstalled only when the wanted interval has changed, so a steady one keeps
    // its timer.
    if (idleState.timer != 0 && ComputeIdleInterval() != idleState.interval)
        SetIdleTimer(kIdleTimerInstall | kIdleTimerRemove);
}

double CurrentIdleInterval() { return idleState.interval; }

int64_t IdleActionsStarted() { return idleState.started; }

void ModalLoop::Run(bool hasWindow)
{
    if (!hasWindow)
        return;
    UpdateModalFlag();
    CurrentActionHost().ResetMenuUpdateInterval();
    RefreshAfterAction();
    thread = CurrentCooperativeThread();
    // On the main thread a nested event loop runs until Stop changes the state; any other thread
    // suspends itself and rechecks the state each time it is resumed.
    if (thread == kMainThreadId) {
        state = State::RunningOnMain;
        RunEventLoopUntil([this] { return state != State::RunningOnMain; }, INT32_MAX);
    } else {
        state = State::Running;
        while (state == State::Running)
            SuspendCurrentThread();
    }
    UpdateModalFlag();
}

void ModalLoop::Stop()
{
    if (state == State::RunningOnMain) {
        state = State::StopRequested;
        // Called from the modal loop's own thread, the state change alone ends the event loop's
        // condition, so there is no thread to wake.
        if (CurrentCooperativeThread() == thread)
            return;
    } else {
        state = State::StopRequested;
    }
    // The waiting thread is resumed by the event loop's next pass over the ready threads, never by a
    // task of the application's queue: that queue is served by the idle pass, and a question the idle
    // pass raised (a file changed by another program) waits inside it, so its loop would never wake.
    if (thread != 0 && thread != kMainThreadId)
        MakeThreadReady(thread);
}

}  // namespace vek
