// MemoryPrefaulter: a thread that has the system supply fresh pages just ahead of where they are written.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vek {

// Opening a big base writes hundreds of megabytes of memory that the process has never touched, and
// on a virtual machine the first touch of a page (the guest clearing it, the host providing it) can
// cost as much as all the parsing. A writer that knows where it will write next names that span here,
// and a thread of its own asks the system to make those pages present, so that the faults are taken
// while the writer is busy with the pages before them. Only the page tables change: what the memory
// holds is the same whether or not a span is populated, so the results cannot differ; a span that
// cannot be populated (an older kernel, memory short, the range unmapped meanwhile) is left to fault
// as it is written.
//
// Each writer has a lane: a newer request of a lane replaces its older one, since a writer moves on.
// Requests are taken only while more than one worker thread is configured; with one thread the
// writer takes every fault itself, as the plain path does.
class MemoryPrefaulter {
public:
    static constexpr int32_t kLaneCount = 3;

    MemoryPrefaulter() = default;
    MemoryPrefaulter(const MemoryPrefaulter&) = delete;
    MemoryPrefaulter& operator=(const MemoryPrefaulter&) = delete;
    // Never destroyed while the process runs (the heap that owns one lives to the end); a destroyed
    // one stops its thread first.
    ~MemoryPrefaulter();

    // Asks for the pages of [start, end) of lane `lane` (0 .. kLaneCount - 1) to be made present and
    // writable. The range must be private memory of the caller that stays mapped; partial pages at its
    // ends are left alone. False when nothing was asked: one worker thread, no support, or no range.
    bool Request(int32_t lane, std::uintptr_t start, std::uintptr_t end);

    // Waits until every request taken so far has been served (for tests).
    void WaitUntilIdle();

    // Whether the system can populate pages at all (known after the first request).
    [[nodiscard]] bool Supported() const { return supported; }

private:
    struct Span {
        std::uintptr_t next = 0;
        std::uintptr_t end = 0;
    };

    void Serve();

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::thread thread;
    Span lanes[kLaneCount];
    bool serving = false;
    bool stopping = false;
    bool supported = true;
};

}  // namespace vek
