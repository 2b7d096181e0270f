// MemoryPrefaulter: a thread that has the system supply fresh pages just ahead of where they are written.
#include "platform/MemoryPrefaulter.h"

#include <algorithm>
#include <cerrno>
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

}  // namespace

MemoryPrefaulter::~MemoryPrefaulter()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

bool MemoryPrefaulter::Request(int32_t lane, std::uintptr_t start, std::uintptr_t end)
{
    if (lane < 0 || lane >= kLaneCount || WorkerThreadCount() <= 1)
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
        if (!thread.joinable()) {
            try {
                thread = std::thread([this] { Serve(); });
            } catch (const std::system_error&) {
                supported = false;  // no thread to spare: every fault stays with the writer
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
        if (serving)
            return false;
        for (const Span& span : lanes) {
            if (span.next < span.end && supported)
                return false;
        }
        return true;
    });
}

void MemoryPrefaulter::Serve()
{
    std::unique_lock<std::mutex> lock(mutex);
    int32_t turn = 0;
    for (;;) {
        // The lanes take turns a step at a time, so that no writer waits behind another's long span.
        Span* span = nullptr;
        for (int32_t i = 0; i < kLaneCount && span == nullptr; ++i) {
            Span& candidate = lanes[(turn + i) % kLaneCount];
            if (candidate.next < candidate.end)
                span = &candidate;
        }
        if (stopping)
            return;
        if (span == nullptr || !supported) {
            idle.notify_all();
            wake.wait(lock);
            continue;
        }
        turn = int32_t(span - lanes + 1) % kLaneCount;
        std::uintptr_t from = span->next;
        std::uintptr_t to = std::min(span->end, (from + kPrefaultStepBytes) & ~(kPrefaultStepBytes - 1));
        span->next = to;
        serving = true;
        lock.unlock();
        int failed = madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0 ? errno : 0;
        lock.lock();
        serving = false;
        // EINVAL: the kernel has no such advice, so no request will ever be served. Anything else
        // (memory short, the span unmapped meanwhile) only ends this request.
        if (failed == EINVAL)
            supported = false;
        else if (failed != 0 && span->next == to)
            span->next = span->end;
    }
}

}  // namespace vek
