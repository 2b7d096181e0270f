// Tests of WorkerThreads: every task runs once on any thread count, one thread runs them in order,
// failures come back to the caller, and the thread count setting.
#include "platform/WorkerThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace vek {
namespace {

class WorkerThreadsTest : public ::testing::Test {
protected:
    void TearDown() override { SetWorkerThreadCount(0); }
};

TEST_F(WorkerThreadsTest, EveryTaskRunsOnceOnAnyThreadCount)
{
    for (int32_t threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        SetWorkerThreadCount(threads);
        EXPECT_EQ(WorkerThreadCount(), threads);
        for (int32_t count : {0, 1, 2, 7, 1000}) {
            std::vector<std::atomic<int32_t>> runs(static_cast<size_t>(count));
            RunTasks(count, [&](int32_t task) { runs[size_t(task)].fetch_add(1); });
            for (int32_t task = 0; task < count; ++task)
                ASSERT_EQ(runs[size_t(task)].load(), 1) << "task " << task << " of " << count;
        }
    }
}

TEST_F(WorkerThreadsTest, OneThreadAndNestedCallsRunInTaskOrder)
{
    SetWorkerThreadCount(1);
    std::vector<int32_t> order;
    RunTasks(5, [&](int32_t task) { order.push_back(task); });
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 4}));

    SetWorkerThreadCount(4);
    std::vector<std::vector<int32_t>> inner(4);
    RunTasks(4, [&](int32_t task) {
        RunTasks(3, [&](int32_t step) { inner[size_t(task)].push_back(step); });
    });
    for (const auto& steps : inner)
        EXPECT_EQ(steps, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(WorkerThreadsTest, AFailingTaskIsThrownAgainToTheCaller)
{
    for (int32_t threads : {1, 4}) {
        SCOPED_TRACE(threads);
        SetWorkerThreadCount(threads);
        std::atomic<int32_t> ran{0};
        EXPECT_THROW(RunTasks(200,
                              [&](int32_t task) {
                                  ran.fetch_add(1);
                                  if (task == 3)
                                      throw std::bad_alloc();
                              }),
                     std::bad_alloc);
        EXPECT_GE(ran.load(), 4);
        // The pool is usable again afterwards.
        std::atomic<int32_t> after{0};
        RunTasks(50, [&](int32_t) { after.fetch_add(1); });
        EXPECT_EQ(after.load(), 50);
    }
}

// A pipeline runs each task once, hands the results over in task order, never starts a task more
// than its window ahead of the one waited for, and gives a task's failure to the wait for that task.
TEST_F(WorkerThreadsTest, APipelineRunsTasksAheadWithinItsWindow)
{
    struct Case {
        int32_t threads;
        int32_t count;
        int32_t window;
    };
    static constexpr Case kCases[] = {{1, 20, 3}, {2, 1, 1}, {4, 200, 1}, {4, 200, 5}, {8, 1000, 16}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.count << " tasks, window " << c.window);
        SetWorkerThreadCount(c.threads);
        std::vector<std::atomic<int32_t>> runs(size_t(c.count));
        std::vector<int32_t> slots(size_t(c.window), -1);  // the task whose result a slot holds
        std::atomic<int32_t> waitedFor{-1};
        std::atomic<bool> tooEarly{false};
        {
            TaskPipeline pipeline(c.count, c.window, [&](int32_t task) {
                if (task >= waitedFor.load() + c.window + 1)
                    tooEarly.store(true);
                runs[size_t(task)].fetch_add(1);
                slots[size_t(task % c.window)] = task;
            });
            for (int32_t task = 0; task < c.count; ++task) {
                waitedFor.store(task);
                pipeline.WaitFor(task);
                ASSERT_EQ(slots[size_t(task % c.window)], task);
            }
        }
        EXPECT_FALSE(tooEarly.load());
        for (int32_t task = 0; task < c.count; ++task)
            ASSERT_EQ(runs[size_t(task)].load(), 1) << "task " << task;
    }
}

// Workers that wait for the window of a caller slower than they are are woken once half the window
// lies open, not at every task: they still take the tasks, and the caller runs few of them itself.
TEST_F(WorkerThreadsTest, AWindowOpeningByHalvesKeepsTheWorkersOnTheTasks)
{
    SetWorkerThreadCount(8);
    constexpr int32_t kCount = 1000;
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int32_t> onCaller(static_cast<size_t>(kCount), 0);
    std::vector<std::atomic<int32_t>> runs(static_cast<size_t>(kCount));
    {
        TaskPipeline pipeline(kCount, 16, [&](int32_t task) {
            runs[size_t(task)].fetch_add(1);
            onCaller[size_t(task)] = std::this_thread::get_id() == caller ? 1 : 0;
        });
        for (int32_t task = 0; task < kCount; ++task) {
            pipeline.WaitFor(task);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    for (int32_t task = 0; task < kCount; ++task)
        ASSERT_EQ(runs[size_t(task)].load(), 1) << "task " << task;
    EXPECT_LT(std::count(onCaller.begin(), onCaller.end(), 1), kCount / 2) << "the workers were left waiting";
}

TEST_F(WorkerThreadsTest, APipelineStoppedEarlyOrFailingStartsNoFurtherTask)
{
    for (int32_t threads : {1, 4}) {
        SCOPED_TRACE(threads);
        SetWorkerThreadCount(threads);
        std::atomic<int32_t> ran{0};
        {
            TaskPipeline pipeline(1000, 4, [&](int32_t task) {
                ran.fetch_add(1);
                if (task == 2)
                    throw std::bad_alloc();
            });
            pipeline.WaitFor(0);
            pipeline.WaitFor(1);
            EXPECT_THROW(pipeline.WaitFor(2), std::bad_alloc);
        }
        // Tasks up to the window beyond the last one waited for may have run, no more.
        EXPECT_GE(ran.load(), 3);
        EXPECT_LE(ran.load(), 2 + 4 + 1);
        // The workers are free again for the next call.
        std::atomic<int32_t> later{0};
        RunTasks(50, [&](int32_t) { later.fetch_add(1); });
        EXPECT_EQ(later.load(), 50);
    }
}

TEST_F(WorkerThreadsTest, ThreadCountTexts)
{
    struct Case {
        const char* text;
        int32_t count;
    };
    const Case cases[] = {
        {"1", 1}, {"8", 8}, {"1024", 1024}, {"1025", 0}, {"0", 0}, {"", 0}, {"-2", 0}, {"4x", 0}, {" 4", 0},
        {"99999999999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseWorkerThreadCount(c.text), c.count);
    }
    EXPECT_EQ(ParseWorkerThreadCount(nullptr), 0);
    SetWorkerThreadCount(0);
    EXPECT_GE(WorkerThreadCount(), 1);  // one per processor
}

// Background tasks: every task runs once by Wait, while the caller goes on; one thread runs them in
// order at Wait; a failure comes back from Wait; a set left without Wait is waited for at the end.
TEST_F(WorkerThreadsTest, BackgroundTasksRunOnceByWaitAndOnOneThreadInOrderThere)
{
    for (int32_t threads : {1, 4}) {
        SCOPED_TRACE(threads);
        SetWorkerThreadCount(threads);
        BackgroundTasks background;
        std::vector<int32_t> order;
        std::vector<std::atomic<int32_t>> runs(50);
        std::mutex orderMutex;
        background.Start(50, [&](int32_t task) {
            runs[size_t(task)].fetch_add(1);
            std::lock_guard<std::mutex> lock(orderMutex);
            order.push_back(task);
        });
        EXPECT_TRUE(background.Pending());
        if (threads == 1) {
            EXPECT_TRUE(order.empty()) << "one thread runs nothing before Wait";
        }
        background.Wait();
        EXPECT_FALSE(background.Pending());
        for (int32_t task = 0; task < 50; ++task)
            ASSERT_EQ(runs[size_t(task)].load(), 1) << "task " << task;
        if (threads == 1) {
            for (int32_t task = 0; task < 50; ++task)
                ASSERT_EQ(order[size_t(task)], task);
        }
        background.Start(3, [](int32_t task) {
            if (task == 1)
                throw std::bad_alloc();
        });
        EXPECT_THROW(background.Wait(), std::bad_alloc);
        background.Wait();  // nothing pending any more
        std::atomic<int32_t> late{0};
        {
            BackgroundTasks left;
            left.Start(8, [&](int32_t) { late.fetch_add(1); });
        }
        EXPECT_EQ(late.load(), threads == 1 ? 0 : 8) << "left without Wait: run to their end, or never started";
    }
}

// A first step gives the count and what the tasks read (a batch of a file): it runs before every
// task, once, and what it throws comes back from Wait with no task run.
TEST_F(WorkerThreadsTest, BackgroundTasksAfterAFirstStepSeeWhatItMade)
{
    for (int32_t threads : {1, 4}) {
        SCOPED_TRACE(threads);
        SetWorkerThreadCount(threads);
        BackgroundTasks background;
        std::vector<int32_t> made;
        std::vector<std::atomic<int32_t>> seen(20);
        std::atomic<int32_t> firstRuns{0};
        background.Start(
            [&] {
                firstRuns.fetch_add(1);
                for (int32_t i = 0; i < 20; ++i)
                    made.push_back(i * 3);
                return int32_t(made.size());
            },
            [&](int32_t task) { seen[size_t(task)].store(made[size_t(task)] + 1); });
        background.Wait();
        EXPECT_EQ(firstRuns.load(), 1);
        for (int32_t task = 0; task < 20; ++task)
            ASSERT_EQ(seen[size_t(task)].load(), task * 3 + 1) << "task " << task;
        std::atomic<int32_t> runs{0};
        background.Start([]() -> int32_t { throw std::bad_alloc(); }, [&](int32_t) { runs.fetch_add(1); });
        EXPECT_THROW(background.Wait(), std::bad_alloc);
        EXPECT_EQ(runs.load(), 0);
    }
}

// Guards against background tasks shrinking to one thread while a pipeline holds the pool: a save
// then compressed every block on one core while its pieces of text waited for it. Each task waits
// for all four to have started, which only threads running side by side can do.
TEST_F(WorkerThreadsTest, BackgroundTasksRunSideBySideWhileAPipelineHoldsThePool)
{
    SetWorkerThreadCount(4);
    TaskPipeline pipeline(2, 1, [](int32_t) {});
    std::mutex mutex;
    std::condition_variable allThere;
    int32_t arrived = 0;
    std::atomic<int32_t> alone{0};
    BackgroundTasks background;
    background.Start(4, [&](int32_t) {
        std::unique_lock<std::mutex> lock(mutex);
        ++arrived;
        allThere.notify_all();
        // The bound only ends a run that failed; running side by side, the tasks meet at once.
        if (!allThere.wait_for(lock, std::chrono::seconds(60), [&] { return arrived == 4; }))
            alone.fetch_add(1);
    });
    background.Wait();
    EXPECT_EQ(alone.load(), 0);
    pipeline.WaitFor(0);
    pipeline.WaitFor(1);
}

// Guards against background tasks starting threads of their own on every call while a pipeline holds
// the pool: a save of ten million lines compressed five hundred batches so, and on 8 threads took
// twice the time of one. Each round's four tasks meet as above, so four threads run them side by
// side; across the rounds only the thread each round starts to run them is new (the kernel gives
// every thread a number of its own, not reused within the test).
TEST_F(WorkerThreadsTest, BackgroundTasksKeepTheirThreadsFromCallToCall)
{
    constexpr int32_t kRounds = 12;
    constexpr int32_t kTasks = 4;
    SetWorkerThreadCount(kTasks);
    TaskPipeline pipeline(2, 1, [](int32_t) {});
    std::mutex mutex;
    std::condition_variable allThere;
    std::set<pid_t> threads;
    int32_t alone = 0;
    for (int32_t round = 0; round < kRounds; ++round) {
        int32_t arrived = 0;
        BackgroundTasks background;
        background.Start(kTasks, [&](int32_t) {
            std::unique_lock<std::mutex> lock(mutex);
            threads.insert(pid_t(syscall(SYS_gettid)));
            ++arrived;
            allThere.notify_all();
            if (!allThere.wait_for(lock, std::chrono::seconds(60), [&] { return arrived == kTasks; }))
                ++alone;
        });
        background.Wait();
    }
    EXPECT_EQ(alone, 0);
    EXPECT_LE(threads.size(), size_t(kRounds + kTasks - 1));
    pipeline.WaitFor(0);
    pipeline.WaitFor(1);
}

// Guards against tasks that run as long as the caller's pipeline taking the pool's workers from it:
// a save's compressing helpers, started before the text of its cards, would leave that text to the
// saving thread alone. The background tasks have all started before the pipeline does, and the
// pipeline's two tasks each wait for the other to have started, which only a worker beside the
// calling thread lets happen.
TEST_F(WorkerThreadsTest, BackgroundTasksBesideThePoolLeaveItToAPipeline)
{
    constexpr int32_t kBackground = 3;
    SetWorkerThreadCount(4);
    std::mutex mutex;
    std::condition_variable changed;
    int32_t backgroundRunning = 0;
    bool released = false;
    BackgroundTasks background;
    background.Start(
        kBackground,
        [&](int32_t) {
            std::unique_lock<std::mutex> lock(mutex);
            ++backgroundRunning;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(60), [&] { return released; });
        },
        BackgroundTasks::Threads::besidePool);
    int32_t pipelineRunning = 0;
    int32_t met = 0;
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return backgroundRunning == kBackground; }));
    }
    {
        TaskPipeline pipeline(2, 2, [&](int32_t) {
            std::unique_lock<std::mutex> lock(mutex);
            ++pipelineRunning;
            changed.notify_all();
            // The bound only ends a run that failed.
            if (changed.wait_for(lock, std::chrono::seconds(60), [&] { return pipelineRunning == 2; }))
                ++met;
        });
        pipeline.WaitFor(0);
        pipeline.WaitFor(1);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    changed.notify_all();
    background.Wait();
    EXPECT_EQ(met, 2);
}

TEST_F(WorkerThreadsTest, TheOptionIsTakenOutOfTheArguments)
{
    std::string program = "vek-tool", command = "summary", option = "--threads", value = "3", file = "a.vkx";
    char* argv[] = {program.data(), command.data(), option.data(), value.data(), file.data(), nullptr};
    int argc = 5;
    EXPECT_EQ(SetWorkerThreadsAtStartup(argc, argv).message, 0);
    EXPECT_EQ(WorkerThreadCount(), 3);
    ASSERT_EQ(argc, 3);
    EXPECT_EQ(std::string(argv[1]), "summary");
    EXPECT_EQ(std::string(argv[2]), "a.vkx");
    EXPECT_EQ(argv[3], nullptr);
}

}  // namespace
}  // namespace vek
