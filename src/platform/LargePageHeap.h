// LargePageHeap: the C heap, grown ahead of use and advised as large pages.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "foundation/services/HeapMemory.h"
#include "platform/KeptTables.h"
#include "platform/MemoryPrefaulter.h"
#include "platform/TableRegion.h"

namespace vek {

// Opening a big base fills tens of megabytes of fresh heap with records. Taken from the kernel 4 KB at
// a time, one fault each, that memory costs more than reading the file. So the heap is grown well
// ahead of use, and the untouched 2 MB spans between a big block and the heap's end are advised as
// large-page candidates before anything is written there (a span already touched keeps small pages).
// Blocks of their own mapping have the spans inside them advised. All of it is advice: a refusal
// changes nothing but the speed, and no allocation depends on it. The heap settings are the
// process's: up to the top pad stays with the process after it is freed. Registered at start-up.
//
// Zeroed blocks (record pages) of 4 KB and more are cut from regions of their own anonymous mapping,
// advised as large pages: that memory is zero when first touched, so nobody clears it again. A
// released block is given back to the system (its memory is zero again when next touched) and its
// address range is kept for the next zeroed block of its size. Sanitizer builds take std::calloc, so
// that the checkers watch record pages as any other heap block.
//
// With more than one worker thread, the pages just ahead of the newest region's cut and of the heap's
// newest big block are made present by a thread of their own (MemoryPrefaulter), a few megabytes
// ahead, and the next region is mapped before the current one runs out, so that its first pages are
// ready too. At most that many megabytes more are resident than were written.
class LargePageHeap final : public HeapMemory {
public:
    ~LargePageHeap() override;
    void* Allocate(std::size_t bytes) override;
    void* AllocateZeroed(std::size_t bytes) override;
    void ReleaseZeroed(void* block, std::size_t bytes) override;
    // Pages of their own mapping, unmapped when released.
    void* AllocateWorking(std::size_t bytes) override;
    void ReleaseWorking(void* block, std::size_t bytes) override;
    // Tables of a megabyte and more that are released are kept, their pages present, for the next
    // table of about their size (at least its size, at most twice): a window computing over a million
    // rows (every web page's hidden one) would otherwise have hundreds of megabytes of fresh pages
    // cleared by the system for it. At most a gigabyte in 64 blocks is kept (KeptTables); the oldest
    // go back first.
    void* AllocateTable(std::size_t bytes) override;
    void ReleaseTable(void* block, std::size_t bytes) override;
    // The first computation after the start (a web page's hidden window over a million rows takes a
    // couple of hundred megabytes of tables) finds none kept: a region of `bytes` (at most an eighth
    // of the machine's memory) is mapped, advised as large pages, and made present by the
    // prefaulter's thread; a table that no kept block fits is cut from it while it has room. Once
    // only, with more than one worker thread, and not in sanitizer builds.
    void PrepareTables(std::size_t bytes) override;
    void ReturnFree() override;

private:
    // Tunes the heap on the first call; gives the heap's end at that time. The heap is one range up to
    // its current end, so a block from that mark to the current end lies in the heap and nowhere else.
    std::uintptr_t TuneHeapOnce();
    void AdviseLargePages(const void* block, std::size_t bytes, std::uintptr_t heapFloor);
    // The zeroed regions' part of prefaulting; called with zeroedMutex held.
    void PrefaultZeroedAhead();

    std::atomic<std::uintptr_t> heapAdvisedEnd{0};

    std::mutex zeroedMutex;
    std::uint8_t* regionNext = nullptr;  // the untouched rest of the newest region
    std::size_t regionLeft = 0;
    std::unordered_map<std::size_t, std::vector<void*>> releasedBySize;  // given back, zero again
    std::uint8_t* spareRegion = nullptr;  // mapped ahead of need, of kZeroedRegionBytes
    std::uintptr_t zeroedPrefaultedTo = 0;  // the end of the last span asked for
    std::atomic<std::uintptr_t> heapPrefaultedTo{0};

    std::mutex keptMutex;
    // Tables from a megabyte on, up to a gigabyte in all: about what the tables of two analyses of a
    // million rows take at once.
    static constexpr std::size_t kLeastKeptTableBytes = std::size_t(1) << 20;
    KeptTables keptTables{kLeastKeptTableBytes, std::size_t(1) << 30};
    TableRegion readyRegion;  // placed once, its pages made present by the prefaulter
    std::atomic<bool> preparing{false};

    MemoryPrefaulter prefaulter;
};

}  // namespace vek
