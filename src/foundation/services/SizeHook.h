// SizeHook: a size that work is shared out or cut by (cards a run, lines a block), which a test may set
// smaller, so that a small base is shared out as a large one is.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vek {

class SizeHook {
public:
    explicit constexpr SizeHook(size_t fallback) : fallback(fallback) {}

    // The size set, else the default.
    size_t Now() const
    {
        const int32_t set = value.load(std::memory_order_relaxed);
        return set > 0 ? size_t(set) : fallback;
    }
    // 0 or less: the default again.
    void Set(int32_t size) { value.store(std::max(size, 0), std::memory_order_relaxed); }

private:
    const size_t fallback;
    std::atomic<int32_t> value{0};
};

}  // namespace vek
