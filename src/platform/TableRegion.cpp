// TableRegion: cutting tables from the region made present ahead of use.
#include "platform/TableRegion.h"

namespace vek {

void TableRegion::Place(void* block, std::size_t bytes)
{
    start = reinterpret_cast<std::uintptr_t>(block);
    next = start;
    end = start + bytes;
}

void* TableRegion::Cut(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    // Example: 100 bytes rounds to 128. For a size near the top of size_t the sum wraps below
    // bytes, which the next test catches.
    const std::size_t rounded = (bytes + kCutAlignment - 1) & ~(kCutAlignment - 1);
    // When nothing has been placed, end - next is 0, so every cut fails.
    if (rounded < bytes || rounded > end - next)
        return nullptr;
    void* block = reinterpret_cast<void*>(next);
    next += rounded;
    return block;
}

bool TableRegion::Holds(const void* block) const
{
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    // An unplaced region has start = end = 0, so it holds nothing.
    return at >= start && at < end;
}

}  // namespace vek
