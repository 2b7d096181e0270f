// Threads: starting detached threads that run a function with its argument.
#include "platform/Threads.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "foundation/memory/BlockAllocator.h"

namespace vek {

namespace {

struct ThreadStartBlock {
    ThreadFunction function;
    void* argument;
};

void* ThreadTrampoline(void* raw)
{
    auto* block = static_cast<ThreadStartBlock*>(raw);
    ThreadFunction function = block->function;
    void* argument = block->argument;
    MemFree(block);
    function(argument);
    return nullptr;
}

}  // namespace

struct JoinedThread::Done {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

namespace {

// Threads that ran a JoinedThread's body and wait for the next one; they live as long as the
// process (the set is never destroyed, so ending the process waits for none of them).
class KeptThreads {
public:
    // Runs body on a waiting thread, or a new one; false when none could be started.
    bool Run(std::function<void()> body, std::shared_ptr<JoinedThread::Done> done)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (queued.size() < size_t(waiting)) {
            queued.push_back({std::move(body), std::move(done)});
            lock.unlock();
            arrived.notify_one();
            return true;
        }
        lock.unlock();
        try {
            std::thread(&KeptThreads::Loop, this, Job{std::move(body), std::move(done)}).detach();
        } catch (const std::system_error&) {
            return false;  // the system has no thread to give (EAGAIN)
        }
        return true;
    }

private:
    struct Job {
        std::function<void()> body;
        std::shared_ptr<JoinedThread::Done> done;
    };

    void Loop(Job job)
    {
        while (true) {
            job.body();
            job.body = nullptr;  // what the body held goes before its owner hears of the end
            {
                std::lock_guard<std::mutex> lock(job.done->mutex);
                job.done->done = true;
            }
            job.done->ended.notify_all();
            job.done.reset();
            std::unique_lock<std::mutex> lock(mutex);
            ++waiting;
            arrived.wait(lock, [this] { return !queued.empty(); });
            --waiting;
            job = std::move(queued.front());
            queued.pop_front();
        }
    }

    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Job> queued;
    int32_t waiting = 0;
};

KeptThreads& TheKeptThreads()
{
    static KeptThreads& threads = *new KeptThreads;
    return threads;
}

}  // namespace

pthread_t StartDetachedThread(ThreadFunction function, void* argument)
{
    auto* block = static_cast<ThreadStartBlock*>(MemAlloc(int32_t(sizeof(ThreadStartBlock))));
    if (!block)
        return pthread_t();
    block->function = function;
    block->argument = argument;
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, ThreadTrampoline, block) != 0) {
        MemFree(block);
        return pthread_t();
    }
    pthread_detach(thread);
    return thread;
}

JoinedThread::~JoinedThread()
{
    Join();
}

bool JoinedThread::Start(std::function<void()> body)
{
    Join();
    auto started = std::make_shared<Done>();
    // Without a thread to give, the caller goes on without one.
    if (!TheKeptThreads().Run(std::move(body), started))
        return false;
    done = std::move(started);
    return true;
}

void JoinedThread::Join()
{
    if (!done)
        return;
    {
        std::unique_lock<std::mutex> lock(done->mutex);
        done->ended.wait(lock, [this] { return done->done; });
    }
    done.reset();
}

}  // namespace vek
