// WorkerThreads: the program's pool of worker threads and the thread count setting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "platform/Threads.h"

namespace vek {

// Work is shared out over threads only where the result cannot differ from a run on one thread: the
// tasks of one RunTasks call write disjoint results, and whatever joins them does so in task order on
// the calling thread. Workers never touch a window.
//
// The thread count: the "Threads" preference or the command-line option --threads N; 0 or less (and
// the default) means one per processor. With one thread, every task runs on the calling thread in
// task order, which is the plain sequential path that the tests compare against.
int32_t WorkerThreadCount();
void SetWorkerThreadCount(int32_t count);
// The count that a preference or option text asks for: a decimal number 1-1024, else 0 (the number
// of processors).
[[nodiscard]] int32_t ParseWorkerThreadCount(const char* text);

// What the start-up found wrong with the option: nothing (message 0), or the message (8600 a value
// that is no count from 1 to 1024, 8602 the option given twice) and the word it names.
struct ThreadsOptionFault {
    int32_t message = 0;
    const char* word = nullptr;
};

// The start-up's part, before any work: the option "--threads N" (or "--threads=N") when the arguments
// hold one (it is taken out of them, so the program reads the rest as before), else the "Threads"
// entry of the user's preferences ("VEK Preferences"), else the default. An option whose value is no
// count, or a second one, sets nothing and is the fault returned: the program tells it as bad usage.
[[nodiscard]] ThreadsOptionFault SetWorkerThreadsAtStartup(int& argc, char** argv);

// The span of memory in which one thread's writes take the bytes from the other threads' caches: data
// written on one thread while others read what lies beside it is aligned to it.
inline constexpr std::size_t kCacheLineBytes = 64;

// Runs task(0) ... task(count - 1), each exactly once, on up to WorkerThreadCount() threads (the
// calling thread among them), and returns when all have run. The order in which tasks run is not
// defined, except on one thread. A call from inside a task, or while another thread's call is
// running, runs its tasks on its own thread in order. An exception thrown by a task (memory ran
// short) is thrown again here once every started task has ended; the tasks not yet started then
// do not run.
void RunTasks(int32_t count, const std::function<void(int32_t task)>& task);
// RunTasks on one thread fewer, for tasks started from a thread of their own while the thread that
// started it takes what they make: that thread keeps a processor of its own rather than sharing one
// with the tasks, which held up every task waiting for it.
void RunTasksBesideTaker(int32_t count, const std::function<void(int32_t task)>& task);

// Tasks run as RunTasks runs them, but started from a thread of their own, so that the caller goes on
// with other work meanwhile (the next batch of a file while this one is parsed). Wait returns once
// every task has run and throws again what a task threw (memory ran short). With one worker thread
// nothing starts before Wait, which then runs the tasks in order on the calling thread: the plain
// sequential path. While another call (a pipeline) has the pool, the tasks get threads of their own
// rather than one, since that call's caller may be the one waiting for them. The caller must not touch
// what the tasks write until Wait has returned.
class BackgroundTasks {
public:
    BackgroundTasks() = default;
    // Waits for tasks still running; what they threw is dropped.
    ~BackgroundTasks();
    BackgroundTasks(const BackgroundTasks&) = delete;
    BackgroundTasks& operator=(const BackgroundTasks&) = delete;

    // Which threads the tasks may have: the worker pool's when it is free, or only threads beside
    // it, for tasks that run as long as a pipeline of the caller's (whose workers are the pool's).
    enum class Threads : uint8_t { poolFirst, besidePool };

    // Starts task(0) ... task(count - 1); the tasks of an earlier Start must have been waited for.
    // When no thread can be started, the tasks wait for Wait, as on one thread.
    void Start(int32_t count, std::function<void(int32_t task)> task, Threads threads = Threads::poolFirst);
    // The same when the tasks are known only after a first step (reading the bytes they parse):
    // `first` runs on the tasks' own thread too (or in Wait, on one thread) and gives their count.
    void Start(std::function<int32_t()> first, std::function<void(int32_t task)> task,
               Threads threads = Threads::poolFirst);
    // Whether tasks were started and not yet waited for.
    [[nodiscard]] bool Pending() const { return pending; }
    void Wait();

private:
    void Launch(std::function<int32_t()> first, int32_t count, std::function<void(int32_t task)> task,
                Threads threads);

    JoinedThread runner;
    std::function<int32_t()> firstStep;
    std::function<void(int32_t)> work;
    int32_t workCount = 0;
    Threads workThreads = Threads::poolFirst;
    std::exception_ptr failure;
    bool pending = false;
};

// A pipeline: task(0) ... task(count - 1) run at most once each on the worker threads while the
// calling thread takes their results in task order. The workers start the tasks in order, at most
// `window` tasks beyond the last one waited for, so that task i may reuse what task i - window left
// once the caller has taken it. WaitFor(i), called for i = 0, 1, 2 ... in order, returns once task i
// has run; a task that no worker has started yet runs on the calling thread then, so with one thread
// (or while another thread's call has the workers, or from inside a task) every task runs there, in
// order, when waited for. An exception thrown by a task (memory ran short) is thrown again by
// WaitFor of that task. The caller may stop waiting at any task: the destructor starts no further
// task and returns once the started ones have ended (what they threw is dropped).
class TaskPipeline {
public:
    TaskPipeline(int32_t count, int32_t window, std::function<void(int32_t task)> task);
    ~TaskPipeline();
    TaskPipeline(const TaskPipeline&) = delete;
    TaskPipeline& operator=(const TaskPipeline&) = delete;

    void WaitFor(int32_t task);

private:
    struct Shared;
    std::unique_ptr<Shared> shared;
    std::function<void(int32_t)> helperTask;  // what each worker runs: the loop over the tasks
    bool helped = false;       // workers take part
    bool wasRunningTasks = false;
};

}  // namespace vek
