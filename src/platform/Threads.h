// Threads: starting the program's background threads.
#pragma once

#include <pthread.h>

#include <functional>
#include <memory>

namespace vek {

using ThreadFunction = void (*)(void* argument);
// Runs function(argument) on a new detached thread and returns its id; 0 when no thread could be
// started (the function is then not called).
pthread_t StartDetachedThread(ThreadFunction function, void* argument);

// A background thread that its owner waits for: Join (and the destructor) return once the body has
// ended, so the body may use what the owner holds until then. The owner tells the body to stop by
// its own means (an atomic flag the body tests). The thread is one that an earlier body ended on,
// kept waiting for the next, when there is one: a thread started for each body (a preview's record
// count, a batch parsed ahead) cost more in its start, its fresh stack and its end than the body's
// work on a small file.
class JoinedThread {
public:
    JoinedThread() = default;
    // Joins.
    ~JoinedThread();
    JoinedThread(const JoinedThread&) = delete;
    JoinedThread& operator=(const JoinedThread&) = delete;

    // Runs body on a new thread; a thread started before is joined first. False when no thread could
    // be started (the body is then not run).
    [[nodiscard]] bool Start(std::function<void()> body);
    // Waits for the body to end; nothing when no thread runs.
    void Join();
    bool IsStarted() const { return done != nullptr; }

    struct Done;

private:
    std::shared_ptr<Done> done;  // of the body running, till it is joined
};

}  // namespace vek
