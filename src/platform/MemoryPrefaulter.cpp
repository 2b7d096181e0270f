// MemoryPrefaulter: threads that have the system supply fresh pages just ahead of where they are written.
#include "platform/MemoryPrefaulter.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/WorkerThreads.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14 and later
#endif

namespace vek {

namespace {

// A span is populated in steps of one large page, so that a newer request is taken up soon.
constexpr std::uintptr_t kPrefaultStepBytes = std::uintptr_t(2) << 20;

std::uintptr_t SystemPageBytes()
{
    static const auto bytes = std::uintptr_t(sysconf(_SC_PAGESIZE));
    return bytes;
}

// The threads that populate steps side by side for a program of `workers` worker threads.
int32_t PrefaultThreadsFor(int32_t workers)
{
    return std::clamp(workers / 4, 1, 3);
}

}  // namespace

MemoryPrefaulter::~MemoryPrefaulter()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

bool MemoryPrefaulter::Request(int32_t lane, std::uintptr_t start, std::uintptr_t end)
{
    const int32_t workers = WorkerThreadCount();
    if (lane < 0 || lane >= kLaneCount || workers <= 1)
        return false;
    const std::uintptr_t page = SystemPageBytes();
    start = (start + page - 1) & ~(page - 1);
    end &= ~(page - 1);
    if (start >= end)
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!supported || stopping)
            return false;
        if (threads.empty()) {
            const int32_t wanted = PrefaultThreadsFor(workers);
            try {
                threads.reserve(size_t(wanted));
                while (int32_t(threads.size()) < wanted)
                    threads.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
                // Fewer threads serve the same requests; with none every fault stays with the writer.
            } catch (const std::bad_alloc&) {
            }
            if (threads.empty()) {
                supported = false;
                return false;
            }
        }
        lanes[lane] = Span{start, end};
    }
    wake.notify_one();
    return true;
}

void MemoryPrefaulter::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [this] {
        if (serving > 0)
            return false;
        for (const Span& span : lanes) {
            if (span.next < span.end && supported)
                return false;
        }
        return true;
    });
}

MemoryPrefaulter::Span* MemoryPrefaulter::NextLane()
{
    // The lanes take turns a step at a time, so that no writer waits behind another's long span.
    for (int32_t i = 0; i < kLaneCount; ++i) {
        Span& candidate = lanes[(turn + i) % kLaneCount];
        if (candidate.next < candidate.end) {
            turn = int32_t(&candidate - lanes + 1) % kLaneCount;
            return &candidate;
        }
    }
    return nullptr;
}

void MemoryPrefaulter::Serve()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        if (stopping)
            return;
        Span* span = supported ? NextLane() : nullptr;
        if (span == nullptr) {
            if (serving == 0)
                idle.notify_all();
            ++sleeping;
            wake.wait(lock);
            --sleeping;
            continue;
        }
        const std::uintptr_t from = span->next;
        const std::uintptr_t to = std::min(span->end, (from + kPrefaultStepBytes) & ~(kPrefaultStepBytes - 1));
        span->next = to;
        ++serving;
        // The steps after this one are taken by the threads still waiting, side by side with it.
        if (sleeping > 0) {
            for (const Span& other : lanes) {
                if (other.next < other.end) {
                    wake.notify_one();
                    break;
                }
            }
        }
        lock.unlock();
        int failed = madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0 ? errno : 0;
        lock.lock();
        --serving;
        // EINVAL: the kernel has no such advice, so no request will ever be served. Anything else
        // (memory short, the span unmapped meanwhile) only ends this request.
        if (failed == EINVAL)
            supported = false;
        else if (failed != 0 && span->next == to)
            span->next = span->end;
    }
}

}  // namespace vek
