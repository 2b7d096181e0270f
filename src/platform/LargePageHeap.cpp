// LargePageHeap: the C heap, grown ahead of use and advised as large pages.
#include "platform/LargePageHeap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "foundation/memory/Sanitizers.h"

namespace vek {

namespace {

constexpr std::size_t kLargeBlockBytes = 32768;  // chunks of small blocks, record pages, big blocks
constexpr std::uintptr_t kLargePageBytes = std::uintptr_t(2) << 20;
// The heap grows by at least this much more than asked, so that the spans ahead are still untouched.
constexpr int kHeapTopPad = 16 << 20;
// Blocks below this come from the heap (within the range the system heap would adapt to by itself).
constexpr int kHeapMapThreshold = 4 << 20;
// Freed memory at the heap's end stays with the process up to this much: the pages of an analysis's
// rows (a million-line result is a hundred megabytes of them) serve the next analysis present and
// cleared already, instead of being given back and faulted in again (every web page opens one).
constexpr int kHeapTrimThreshold = 256 << 20;
// Zeroed blocks are cut from regions of this size (a block larger than that gets a region of its own).
constexpr std::size_t kZeroedRegionBytes = std::size_t(64) << 20;
// Zeroed blocks from a system page on come from the regions: the C heap's calloc clears again what the
// kernel has cleared (all but a block that makes the heap grow), and record pages of small records
// (groups, lines, the line-text table) are 8 to 32 KB.
constexpr std::size_t kZeroedRegionBlockBytes = 4096;
// How far ahead of the writing the pages are made present: far enough that the prefaulting thread
// keeps ahead of a reader filling records, and little beside a big base's hundreds of megabytes.
constexpr std::uintptr_t kZeroedPrefaultBytes = std::uintptr_t(4) << 20;
constexpr std::uintptr_t kHeapPrefaultBytes = std::uintptr_t(2) << 20;
enum PrefaultLane : int32_t { kZeroedLane = 0, kHeapLane = 1, kTableRegionLane = 2 };

constexpr bool kSanitizedHeap = VEK_ASAN != 0;

std::uintptr_t HeapBreak() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

// A region of zeroed blocks: fresh anonymous memory, advised as large pages (advice only: a refusal
// leaves small pages); null when the system has none.
std::uint8_t* MapZeroedRegion(std::size_t bytes)
{
    void* region = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        return nullptr;
    (void)madvise(region, bytes, MADV_HUGEPAGE);
    return static_cast<std::uint8_t*>(region);
}

}  // namespace

LargePageHeap::~LargePageHeap() = default;

std::uintptr_t LargePageHeap::TuneHeapOnce()
{
    static const std::uintptr_t mark = [] {
        (void)mallopt(M_TOP_PAD, kHeapTopPad);
        (void)mallopt(M_MMAP_THRESHOLD, kHeapMapThreshold);
        (void)mallopt(M_TRIM_THRESHOLD, kHeapTrimThreshold);
        return HeapBreak();
    }();
    return mark;
}

void LargePageHeap::AdviseLargePages(const void* block, std::size_t bytes, std::uintptr_t heapFloor)
{
    auto start = reinterpret_cast<std::uintptr_t>(block);
    std::uintptr_t heapEnd = HeapBreak() & ~(kLargePageBytes - 1);
    std::uintptr_t first = (start + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    std::uintptr_t last;
    if (start >= heapFloor && start < heapEnd) {
        // A heap that shrank and grew again has spans past the old mark that were never advised.
        std::uintptr_t advised = heapAdvisedEnd.load(std::memory_order_relaxed);
        if (advised > heapEnd)
            advised = 0;
        first = std::max(first, advised);
        last = heapEnd;
        heapAdvisedEnd.store(last, std::memory_order_relaxed);
    } else {
        last = (start + bytes) & ~(kLargePageBytes - 1);
    }
    if (first < last)
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void* LargePageHeap::Allocate(std::size_t bytes)
{
    std::uintptr_t heapFloor = TuneHeapOnce();
    void* block = std::malloc(bytes);
    if (block != nullptr && bytes >= kLargeBlockBytes) {
        AdviseLargePages(block, bytes, heapFloor);
        // The heap's top lies just after its newest big blocks: the next chunks are cut from there.
        auto end = reinterpret_cast<std::uintptr_t>(block) + bytes;
        std::uintptr_t heapEnd = HeapBreak();
        if (end >= heapFloor && end < heapEnd && end + kHeapPrefaultBytes / 2 > heapPrefaultedTo.load(std::memory_order_relaxed)) {
            std::uintptr_t to = std::min(end + kHeapPrefaultBytes, heapEnd);
            if (prefaulter.Request(kHeapLane, end, to))
                heapPrefaultedTo.store(to, std::memory_order_relaxed);
        }
    }
    return block;
}

void LargePageHeap::PrefaultZeroedAhead()
{
    auto next = reinterpret_cast<std::uintptr_t>(regionNext);
    std::uintptr_t end = next + regionLeft;
    if (zeroedPrefaultedTo < next || zeroedPrefaultedTo > end)
        zeroedPrefaultedTo = next;  // a new region
    if (next + kZeroedPrefaultBytes / 2 <= zeroedPrefaultedTo)
        return;
    std::uintptr_t to = std::min(next + kZeroedPrefaultBytes, end);
    if (to > zeroedPrefaultedTo && prefaulter.Request(kZeroedLane, zeroedPrefaultedTo, to))
        zeroedPrefaultedTo = to;
    // Near the region's end the next one is mapped now, and its first pages are asked for instead.
    if (to == end && end - next < kZeroedPrefaultBytes && spareRegion == nullptr && zeroedPrefaultedTo == end) {
        spareRegion = MapZeroedRegion(kZeroedRegionBytes);
        if (spareRegion == nullptr)
            return;
        auto first = reinterpret_cast<std::uintptr_t>(spareRegion);
        (void)prefaulter.Request(kZeroedLane, first, first + kZeroedPrefaultBytes - (end - next));
    }
}

void* LargePageHeap::AllocateZeroed(std::size_t bytes)
{
    if (kSanitizedHeap || bytes < kZeroedRegionBlockBytes)
        return std::calloc(1, bytes);
    // Blocks are cut at 64-byte boundaries, so records never share a cache line across blocks.
    bytes = (bytes + 63) & ~std::size_t(63);
    std::lock_guard<std::mutex> lock(zeroedMutex);
    auto released = releasedBySize.find(bytes);
    if (released != releasedBySize.end() && !released->second.empty()) {
        void* block = released->second.back();
        released->second.pop_back();
        return block;
    }
    if (regionLeft < bytes) {
        if (spareRegion != nullptr && bytes <= kZeroedRegionBytes) {
            regionNext = std::exchange(spareRegion, nullptr);
            regionLeft = kZeroedRegionBytes;
        } else {
            std::size_t regionBytes = std::max(bytes, kZeroedRegionBytes);
            std::uint8_t* region = MapZeroedRegion(regionBytes);
            if (region == nullptr)
                return nullptr;
            // The rest of the older region stays unused address space; nothing of it was touched.
            regionNext = region;
            regionLeft = regionBytes;
        }
    }
    void* block = regionNext;
    regionNext += bytes;
    regionLeft -= bytes;
    PrefaultZeroedAhead();
    return block;
}

void* LargePageHeap::AllocateWorking(std::size_t bytes)
{
    if (kSanitizedHeap)
        return std::calloc(1, bytes);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void LargePageHeap::ReleaseWorking(void* block, std::size_t bytes)
{
    if (block == nullptr)
        return;
    if (kSanitizedHeap)
        std::free(block);
    else
        (void)munmap(block, bytes);
}

void LargePageHeap::ReleaseZeroed(void* block, std::size_t bytes)
{
    if (block == nullptr)
        return;
    if (kSanitizedHeap || bytes < kZeroedRegionBlockBytes) {
        std::free(block);
        return;
    }
    bytes = (bytes + 63) & ~std::size_t(63);
    // The system takes the whole pages back (they read as zero when touched again); the parts of pages
    // that the block shares with its neighbours are cleared here.
    auto start = reinterpret_cast<std::uintptr_t>(block);
    std::uintptr_t end = start + bytes;
    const auto systemPage = std::uintptr_t(sysconf(_SC_PAGESIZE));
    std::uintptr_t first = (start + systemPage - 1) & ~(systemPage - 1);
    std::uintptr_t last = end & ~(systemPage - 1);
    if (first >= last || madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) {
        std::memset(block, 0, bytes);
    } else {
        std::memset(block, 0, first - start);
        std::memset(reinterpret_cast<void*>(last), 0, end - last);
    }
    std::lock_guard<std::mutex> lock(zeroedMutex);
    releasedBySize[bytes].push_back(block);
}

void* LargePageHeap::AllocateTable(std::size_t bytes)
{
    if (!kSanitizedHeap && bytes >= kLeastKeptTableBytes) {
        std::lock_guard<std::mutex> lock(keptMutex);
        if (void* kept = keptTables.Take(bytes))
            return kept;
        if (void* ready = readyRegion.Cut(bytes))
            return ready;
    }
    return Allocate(bytes);
}

void LargePageHeap::ReleaseTable(void* block, std::size_t bytes)
{
    if (block == nullptr)
        return;
    // Sanitizer builds free every table, so that the checkers see a use after release.
    if (kSanitizedHeap) {
        std::free(block);
        return;
    }
    KeptTables::Released released{};
    std::size_t releasedCount = 0;
    {
        std::lock_guard<std::mutex> lock(keptMutex);
        releasedCount = keptTables.Keep(block, bytes, released);
        // A table cut from the ready region that is no longer kept stays with the region's memory
        // (it is no block of the C heap, and it is never cut again).
        for (std::size_t i = 0; i < releasedCount; ++i) {
            if (readyRegion.Holds(released[i]))
                released[i] = nullptr;
        }
    }
    for (std::size_t i = 0; i < releasedCount; ++i)
        std::free(released[i]);
}

void LargePageHeap::PrepareTables(std::size_t bytes)
{
    if (kSanitizedHeap || bytes == 0 || preparing.exchange(true))
        return;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageBytes = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageBytes > 0)
        bytes = std::min(bytes, std::size_t(pages) / 8 * std::size_t(pageBytes));
    bytes &= ~(kLargePageBytes - 1);
    if (bytes == 0)
        return;
    std::uint8_t* region = MapZeroedRegion(bytes);
    if (region == nullptr)
        return;
    // Populating changes no byte, so tables may be cut from the region while its pages are made
    // present front to back. Without the prefaulter (one worker thread, an older kernel) the region
    // would be memory as fresh as any: it goes back.
    const auto first = reinterpret_cast<std::uintptr_t>(region);
    if (!prefaulter.Request(kTableRegionLane, first, first + bytes)) {
        (void)munmap(region, bytes);
        return;
    }
    std::lock_guard<std::mutex> lock(keptMutex);
    readyRegion.Place(region, bytes);
}

void LargePageHeap::ReturnFree()
{
    // The heaps of the threads that freed the memory keep it otherwise: trimming goes by the top of
    // each heap, and a pad of 256 MB (M_TRIM_THRESHOLD) is never reached by a read's buffers.
    if (!kSanitizedHeap)
        (void)malloc_trim(size_t(kHeapTopPad));
}

}  // namespace vek
