// KeptTables: choosing the kept block for a table and the ones to give back.
#include "platform/KeptTables.h"

#include <algorithm>

namespace vek {

void* KeptTables::Take(std::size_t bytes)
{
    if (bytes < least)
        return nullptr;
    // A block fits when it is at least `bytes` and at most twice that, and the smallest fit wins:
    // for 3 MB, kept 4 MB and 5 MB blocks fit and 4 MB is taken, while 7 MB fails (3.5 > 3).
    std::size_t best = count;
    for (std::size_t i = 0; i < count; ++i) {
        const Block& kept = blocks[i];
        if (kept.bytes >= bytes && kept.bytes / 2 <= bytes && (best == count || kept.bytes < blocks[best].bytes))
            best = i;
    }
    if (best == count)
        return nullptr;
    void* block = blocks[best].block;
    keptBytes -= blocks[best].bytes;
    // Shifting the later entries down keeps the array oldest first.
    std::copy(blocks.begin() + std::ptrdiff_t(best) + 1, blocks.begin() + std::ptrdiff_t(count),
              blocks.begin() + std::ptrdiff_t(best));
    --count;
    return block;
}

std::size_t KeptTables::Keep(void* block, std::size_t bytes, Released& released)
{
    if (bytes < least || bytes > limit) {
        released[0] = block;
        return 1;
    }
    std::size_t oldest = 0;
    // The oldest go first, until a slot is free and the new block fits within `limit`.
    while (oldest < count && (count - oldest == kSlots || keptBytes + bytes > limit)) {
        released[oldest] = blocks[oldest].block;
        keptBytes -= blocks[oldest].bytes;
        ++oldest;
    }
    std::copy(blocks.begin() + std::ptrdiff_t(oldest), blocks.begin() + std::ptrdiff_t(count), blocks.begin());
    count -= oldest;
    // The new block becomes the newest entry.
    blocks[count++] = Block{block, bytes};
    keptBytes += bytes;
    return oldest;
}

}  // namespace vek
