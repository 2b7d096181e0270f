// KeptTables: the released tables a heap keeps, their pages present, for the next table of about
// their size.
#pragma once

#include <array>
#include <cstddef>

namespace vek {

// Which blocks are kept and which go back. A block is kept when its size lies within least..limit
// bytes; the oldest kept go back first when the slots or the bytes would run over. A block is taken
// for a table of at least a block's least size when it is at least as large and at most twice as
// large, the smallest such, so that a big one stays for a big table. Not locked: the heap locks.
class KeptTables {
public:
    // A component-functions computation of ten columns over a million rows takes 35 tables: each of
    // them is found kept by the next one.
    static constexpr std::size_t kSlots = 64;
    // Blocks a Keep gives back for the caller to free: the new one alone, or kept ones.
    using Released = std::array<void*, kSlots>;

    KeptTables(std::size_t leastBytes, std::size_t limitBytes) : least(leastBytes), limit(limitBytes) {}

    // A kept block for `bytes`, taken out of the kept ones; null when none fits.
    void* Take(std::size_t bytes);
    // Keeps the block (not null) of `bytes`; answers how many blocks `released` holds for the caller
    // to free.
    std::size_t Keep(void* block, std::size_t bytes, Released& released);

    std::size_t KeptCount() const { return count; }
    std::size_t KeptBytes() const { return keptBytes; }

private:
    struct Block {
        void* block;
        std::size_t bytes;
    };

    std::size_t least;
    std::size_t limit;
    std::array<Block, kSlots> blocks{};  // oldest first
    std::size_t count = 0;
    std::size_t keptBytes = 0;
};

}  // namespace vek
