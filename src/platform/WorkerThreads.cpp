// WorkerThreads: a pool of threads that wait for the tasks of one RunTasks call at a time.
#include "platform/WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "platform/PreferenceStore.h"
#include "platform/SystemFacts.h"

namespace vek {

namespace {

constexpr int32_t kMostWorkerThreads = 1024;

std::atomic<int32_t> configuredThreads{0};
// Set while this thread runs tasks: a nested call then runs its own tasks in order.
thread_local bool runningTasks = false;

using WorkerTask = std::function<void(int32_t)>;

// Workers are started when a call first needs them and then wait for the next call; they live as
// long as the process (the pool is never destroyed, so ending the process waits for none of them).
class WorkerPool {
public:
    void Run(int32_t count, const WorkerTask& task, int32_t threads)
    {
        if (!TryRun(count, task, threads))
            RunInOrder(count, task);
    }

    // Runs the tasks as Run does; false, and nothing run, when another call has the workers.
    bool TryRun(int32_t count, const WorkerTask& task, int32_t threads)
    {
        std::unique_lock<std::mutex> only(runMutex, std::try_to_lock);
        if (!only.owns_lock())
            return false;
        if (!Begin(count, task, std::min(threads, count) - 1)) {
            RunInOrder(count, task);
            return true;
        }
        Drain(task, count);
        End();
        return true;
    }

    // A pipeline's part: `helpers` workers each run one of the tasks (the caller runs none); false,
    // and nothing started, when another call has the workers or none can be had. End follows a start.
    bool Start(int32_t helpers, const WorkerTask& task)
    {
        std::unique_lock<std::mutex> only(runMutex, std::try_to_lock);
        if (!only.owns_lock() || !Begin(helpers, task, helpers))
            return false;
        held = std::move(only);
        return true;
    }

    void Finish()
    {
        std::unique_lock<std::mutex> only = std::move(held);
        End();
    }

    static void RunInOrder(int32_t count, const WorkerTask& task)
    {
        for (int32_t i = 0; i < count; ++i)
            task(i);
    }

private:
    // With runMutex held: hands the tasks to up to `helpers` workers; false when none can be had.
    bool Begin(int32_t count, const WorkerTask& task, int32_t helpers)
    {
        helpers = StartWorkers(helpers);
        if (helpers == 0)
            return false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            job = &task;
            jobCount = count;
            next.store(0, std::memory_order_relaxed);
            failed.store(false, std::memory_order_relaxed);
            failure = nullptr;
            joined = 0;
            wanted = helpers;
            ++generation;
        }
        wake.notify_all();
        return true;
    }

    // Waits for the workers of the call and throws again what a task threw.
    void End()
    {
        std::exception_ptr thrown;
        {
            std::unique_lock<std::mutex> lock(mutex);
            job = nullptr;  // no worker joins any more
            finished.wait(lock, [this] { return busy == 0; });
            thrown = std::exchange(failure, nullptr);
        }
        if (thrown)
            std::rethrow_exception(thrown);
    }

    // Starts workers until there are `needed` of them; the number there is when that fails.
    int32_t StartWorkers(int32_t needed)
    {
        while (started < needed) {
            try {
                // The call being begun is the next generation: a worker that read the generation
                // only once running would take the call's own for one already seen, and miss it.
                std::thread(&WorkerPool::WorkerLoop, this, generation).detach();
            } catch (const std::system_error&) {
                break;  // fewer threads do the same work
            }
            ++started;
        }
        return std::min(started, std::max(needed, 0));
    }

    void WorkerLoop(uint64_t seen)
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            wake.wait(lock, [&] { return generation != seen && job != nullptr && joined < wanted; });
            seen = generation;
            const WorkerTask& task = *job;
            int32_t count = jobCount;
            ++joined;
            ++busy;
            lock.unlock();
            Drain(task, count);
            lock.lock();
            if (--busy == 0)
                finished.notify_all();
        }
    }

    void Drain(const WorkerTask& task, int32_t count)
    {
        runningTasks = true;
        while (!failed.load(std::memory_order_relaxed)) {
            int32_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count)
                break;
            try {
                task(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
            }
        }
        runningTasks = false;
    }

    std::mutex runMutex;  // one call at a time uses the workers
    std::unique_lock<std::mutex> held;  // runMutex, while a pipeline has the workers
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    const WorkerTask* job = nullptr;
    int32_t jobCount = 0;
    std::atomic<int32_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    uint64_t generation = 0;
    int32_t joined = 0;
    int32_t wanted = 0;
    int32_t busy = 0;
    int32_t started = 0;  // only the thread holding runMutex changes it
};

WorkerPool& TheWorkerPool()
{
    static WorkerPool& pool = *new WorkerPool;
    return pool;
}

// The workers of background tasks while a pipeline holds the pool: work that must not shrink to one
// thread then, as the pipeline's caller is often the one waiting for it (a save waits for the blocks
// its pieces of text are compressed into). They wait for the next call as the pool's do: a save of
// ten million lines compresses some five hundred batches of blocks, and threads started for each
// batch cost more in their creation and their fresh stacks' pages than the compression gained.
WorkerPool& TheBackgroundPool()
{
    static WorkerPool& pool = *new WorkerPool;
    return pool;
}

// Runs the tasks on threads started for this call alone (the calling thread among them), for
// background work while both pools are taken.
void RunOnOwnThreads(int32_t count, const WorkerTask& task, int32_t threads)
{
    std::atomic<int32_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    auto drain = [&] {
        runningTasks = true;
        while (!failed.load(std::memory_order_relaxed)) {
            int32_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count)
                break;
            try {
                task(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
            }
        }
        runningTasks = false;
    };
    std::vector<std::thread> helpers;
    for (int32_t h = 1; h < std::min(threads, count); ++h) {
        try {
            helpers.emplace_back(drain);
        } catch (const std::system_error&) {
            break;  // fewer threads do the same work
        }
    }
    drain();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

// Background tasks run on the pool when it is free (unless they must leave it to a pipeline), else on
// the background pool, else on threads of their own.
void RunBackgroundTasks(int32_t count, const WorkerTask& task, BackgroundTasks::Threads where)
{
    const int32_t threads = WorkerThreadCount();
    if (count <= 1 || threads <= 1) {
        WorkerPool::RunInOrder(count, task);
        return;
    }
    if ((where == BackgroundTasks::Threads::besidePool || !TheWorkerPool().TryRun(count, task, threads)) &&
        !TheBackgroundPool().TryRun(count, task, threads))
        RunOnOwnThreads(count, task, threads);
}

}  // namespace

int32_t WorkerThreadCount()
{
    int32_t count = configuredThreads.load(std::memory_order_relaxed);
    return count > 0 ? count : std::min(GetProcessorCount(), kMostWorkerThreads);
}

void SetWorkerThreadCount(int32_t count)
{
    configuredThreads.store(std::clamp(count, 0, kMostWorkerThreads), std::memory_order_relaxed);
}

int32_t ParseWorkerThreadCount(const char* text)
{
    if (text == nullptr || *text == '\0')
        return 0;
    int32_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return 0;
        value = value * 10 + (*c - '0');
        if (value > kMostWorkerThreads)
            return 0;
    }
    return value;
}

ThreadsOptionFault SetWorkerThreadsAtStartup(int& argc, char** argv)
{
    const char* value = nullptr;
    ThreadsOptionFault fault;
    for (int i = 1; i < argc;) {
        std::string_view word = argv[i];
        int taken = 0;
        const char* given = nullptr;
        if (word == "--threads" && i + 1 < argc) {
            given = argv[i + 1];
            taken = 2;
        } else if (word.starts_with("--threads=")) {
            given = argv[i] + 10;
            taken = 1;
        }
        if (taken == 0) {
            ++i;
            continue;
        }
        if (fault.message == 0 && value != nullptr)
            fault = {message::kUsageOptionTwice, "--threads"};
        else if (fault.message == 0 && ParseWorkerThreadCount(given) == 0)
            fault = {message::kUsageThreadCount, given};
        value = given;
        for (int j = i; j + taken <= argc; ++j)
            argv[j] = argv[j + taken];
        argc -= taken;
    }
    if (fault.message != 0)
        return fault;
    if (value != nullptr) {
        SetWorkerThreadCount(ParseWorkerThreadCount(value));
        return fault;
    }
    PreferenceStore preferences;
    preferences.Open("VEK/ZO", 0);
    String preferred;
    preferences.GetString("Threads", preferred);
    SetWorkerThreadCount(ParseWorkerThreadCount(preferred.CStr()));
    return fault;
}

namespace {

void RunTasksOnThreads(int32_t count, const WorkerTask& task, int32_t threads)
{
    if (count <= 0)
        return;
    if (threads <= 1 || count == 1 || runningTasks) {
        WorkerPool::RunInOrder(count, task);
        return;
    }
    TheWorkerPool().Run(count, task, threads);
}

}  // namespace

void RunTasks(int32_t count, const std::function<void(int32_t task)>& task)
{
    RunTasksOnThreads(count, task, WorkerThreadCount());
}

void RunTasksBesideTaker(int32_t count, const std::function<void(int32_t task)>& task)
{
    RunTasksOnThreads(count, task, WorkerThreadCount() - 1);
}

// What the caller and the workers of a pipeline share; every field under `mutex`. A wake-up costs a
// system call, so each side is woken only when it waits: a worker for the window to move, the
// caller for the task it waits for.
struct TaskPipeline::Shared {
    enum class State : uint8_t { waiting, running, done };

    std::function<void(int32_t)> task;
    int32_t count = 0;
    int32_t window = 1;
    std::mutex mutex;
    std::condition_variable windowMoved;
    std::condition_variable taskDone;
    // By task modulo the window: the tasks that may have started lie within one window from the one
    // waited for, so a pipeline of millions of tasks keeps a window's worth of them.
    std::vector<State> states;
    std::vector<std::exception_ptr> failures;  // for WaitFor to throw again
    int32_t nextTicket = 0;  // the next task a worker looks at
    int32_t awaitedFrom = 0;  // the tasks before it have been waited for: their slots are others' now
    int32_t limit = 0;       // tasks below it may start
    int32_t windowWaiters = 0;  // workers waiting for the window to move
    int32_t awaited = -1;       // the task the caller waits for
    bool stopping = false;

    // Runs task i, whose state the caller set to running (with the lock held, released meanwhile).
    void Run(std::unique_lock<std::mutex>& lock, int32_t i)
    {
        lock.unlock();
        std::exception_ptr thrown;
        try {
            task(i);
        } catch (...) {
            thrown = std::current_exception();
        }
        lock.lock();
        failures[Slot(i)] = thrown;
        states[Slot(i)] = State::done;
        if (awaited == i)
            taskDone.notify_one();
    }

    size_t Slot(int32_t task) const { return size_t(task % window); }

    void WorkerLoop()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            while (!stopping && nextTicket < count && nextTicket >= limit) {
                ++windowWaiters;
                windowMoved.wait(lock);
                --windowWaiters;
            }
            if (stopping || nextTicket >= count)
                return;
            int32_t i = nextTicket++;
            if (i < awaitedFrom || states[Slot(i)] != State::waiting)
                continue;  // the caller took it
            states[Slot(i)] = State::running;
            Run(lock, i);
        }
    }
};

TaskPipeline::TaskPipeline(int32_t count, int32_t window, std::function<void(int32_t task)> task)
    : shared(std::make_unique<Shared>())
{
    shared->task = std::move(task);
    shared->count = std::max(count, 0);
    shared->window = std::max(window, 1);
    shared->limit = shared->window;
    shared->states.assign(size_t(std::min(shared->count, shared->window)), Shared::State::waiting);
    shared->failures.resize(shared->states.size());
    // While the pipeline runs, a call from this thread runs its tasks in order (the workers are ours).
    wasRunningTasks = std::exchange(runningTasks, true);
    int32_t threads = WorkerThreadCount();
    if (threads <= 1 || shared->count <= 1 || wasRunningTasks)
        return;
    Shared* state = shared.get();
    helperTask = [state](int32_t) { state->WorkerLoop(); };
    helped = TheWorkerPool().Start(std::min(threads - 1, shared->count), helperTask);
}

TaskPipeline::~TaskPipeline()
{
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->stopping = true;
    }
    shared->windowMoved.notify_all();
    if (helped) {
        try {
            TheWorkerPool().Finish();
        } catch (...) {
            // The worker loops catch what their tasks throw; nothing else is expected here.
        }
    }
    runningTasks = wasRunningTasks;
}

void TaskPipeline::WaitFor(int32_t task)
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (task < 0 || task >= shared->count)
        return;
    shared->awaitedFrom = std::max(shared->awaitedFrom, task);
    if (shared->limit < task + shared->window) {
        // The tasks now let start take the slots of those up to the one before this, all taken.
        for (int32_t freed = shared->limit; freed < std::min(task + shared->window, shared->count); ++freed)
            shared->states[shared->Slot(freed)] = Shared::State::waiting;
        shared->limit = task + shared->window;
        // While half the window from this task on has been started, the workers waiting for it are
        // left waiting: each wake-up costs the caller, on whose thread the work waits, a system call
        // and often its processor. Once fewer are, they are all woken, with half a window to take.
        if (shared->windowWaiters > 0 && shared->nextTicket - task <= shared->window / 2) {
            // Woken with the lock held, a worker would only wait for it again, and the caller would be
            // held up waking it twice.
            lock.unlock();
            shared->windowMoved.notify_all();
            lock.lock();
        }
    }
    auto& state = shared->states[shared->Slot(task)];
    if (state == Shared::State::waiting) {
        state = Shared::State::running;
        shared->Run(lock, task);
    } else {
        shared->awaited = task;
        shared->taskDone.wait(lock, [&] { return state == Shared::State::done; });
        shared->awaited = -1;
    }
    if (std::exception_ptr thrown = std::exchange(shared->failures[shared->Slot(task)], nullptr))
        std::rethrow_exception(thrown);
}

BackgroundTasks::~BackgroundTasks()
{
    runner.Join();
}

void BackgroundTasks::Start(int32_t count, std::function<void(int32_t task)> task, Threads threads)
{
    Launch(std::function<int32_t()>(), count, std::move(task), threads);
}

void BackgroundTasks::Start(std::function<int32_t()> first, std::function<void(int32_t task)> task, Threads threads)
{
    Launch(std::move(first), 0, std::move(task), threads);
}

void BackgroundTasks::Launch(std::function<int32_t()> first, int32_t count, std::function<void(int32_t task)> task,
                             Threads threads)
{
    runner.Join();
    firstStep = std::move(first);
    work = std::move(task);
    workCount = count;
    workThreads = threads;
    failure = nullptr;
    pending = true;
    if (WorkerThreadCount() <= 1)
        return;
    // No thread to spare: the tasks run when they are waited for.
    (void)runner.Start([this] {
        try {
            if (firstStep)
                workCount = firstStep();
            RunBackgroundTasks(workCount, work, workThreads);
        } catch (...) {
            failure = std::current_exception();
        }
        workCount = 0;
    });
}

void BackgroundTasks::Wait()
{
    if (!pending)
        return;
    pending = false;
    if (runner.IsStarted()) {
        runner.Join();
    } else {
        if (firstStep)
            workCount = firstStep();
        RunTasks(std::exchange(workCount, 0), work);
    }
    if (failure)
        std::rethrow_exception(std::exchange(failure, nullptr));
}

}  // namespace vek
