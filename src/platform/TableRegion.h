// TableRegion: memory made present ahead of the first computation, cut into its large tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vek {

// The tables of the first computation after the start would otherwise all be memory fresh from the
// system, each page faulted in and cleared as it is first written (on a virtual machine that costs
// more than the computation). A region made present at start-up is cut into tables, front to back,
// while it has room; a cut is never put back, since a released table is kept as any other. Not
// locked: the heap locks.
class TableRegion {
public:
    // Cuts are aligned to this, so that no two tables share a cache line.
    static constexpr std::size_t kCutAlignment = 64;

    // The region of `bytes` at `start` (aligned to kCutAlignment) is ready to be cut.
    void Place(void* start, std::size_t bytes);
    // A block of `bytes` (rounded up to the alignment) from the rest of the region; null when that is
    // too short or nothing is placed.
    void* Cut(std::size_t bytes);
    // Whether the block lies in the region (so that it is not a block of the C heap).
    bool Holds(const void* block) const;
    std::size_t RemainingBytes() const { return end - next; }

private:
    std::uintptr_t start = 0;
    std::uintptr_t next = 0;
    std::uintptr_t end = 0;
};

}  // namespace vek
