// LargeTable: the memory of the analyses' per-row tables, which reach tens of megabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "foundation/services/HeapMemory.h"

namespace vek {

// A computation over a million rows fills tens of megabytes of fresh memory, anew in every window
// that computes (a web page's hidden window among them). Taken from the system 4 KB at a time, one
// fault each, that memory costs more than the computation itself. These blocks come from the heap
// service as tables (HeapMemory::AllocateTable): the system supplies them as large pages where it
// can, and the platform keeps released ones for the next computation.
//
// A type aligned beyond what the heap gives (16 bytes) is placed at its alignment inside a larger
// block, the heap's own address kept in the 8 bytes before it.
namespace detail {

constexpr std::size_t kHeapAlignment = 16;

inline void* AllocateLargeTableBytes(std::size_t bytes, std::size_t alignment)
{
    if (alignment <= kHeapAlignment)
        return Service<HeapMemory>::Get().AllocateTable(bytes);
    if (bytes > SIZE_MAX - alignment)
        return nullptr;
    void* block = Service<HeapMemory>::Get().AllocateTable(bytes + alignment);
    if (block == nullptr)
        return nullptr;
    // At least 16 bytes lie between the heap's address and the aligned one: room for the address.
    const auto aligned = (reinterpret_cast<std::uintptr_t>(block) + alignment) & ~std::uintptr_t(alignment - 1);
    reinterpret_cast<void**>(aligned)[-1] = block;
    return reinterpret_cast<void*>(aligned);
}

// `bytes` as asked of AllocateLargeTableBytes.
inline void FreeLargeTableBytes(void* block, std::size_t bytes, std::size_t alignment)
{
    if (block == nullptr)
        return;
    if (alignment <= kHeapAlignment)
        Service<HeapMemory>::Get().ReleaseTable(block, bytes);
    else
        Service<HeapMemory>::Get().ReleaseTable(static_cast<void**>(block)[-1], bytes + alignment);
}

}  // namespace detail

// The allocator of std::vector tables: on failure std::bad_alloc, as the standard allocator.
template <typename T>
struct LargeTableAllocator {
    using value_type = T;

    LargeTableAllocator() = default;
    template <typename U>
    LargeTableAllocator(const LargeTableAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        void* block = detail::AllocateLargeTableBytes(n * sizeof(T), alignof(T));
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t n) noexcept { detail::FreeLargeTableBytes(block, n * sizeof(T), alignof(T)); }

    template <typename U>
    bool operator==(const LargeTableAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <typename T>
using LargeTable = std::vector<T, LargeTableAllocator<T>>;

// A fixed array of trivial elements, not initialised, for tables that report running short rather
// than throw: null from AllocateLargeArray when the memory cannot be had.
struct LargeArrayDeleter {
    std::size_t bytes = 0;
    std::size_t alignment = detail::kHeapAlignment;
    void operator()(void* block) const noexcept { detail::FreeLargeTableBytes(block, bytes, alignment); }
};

template <typename T>
using LargeArray = std::unique_ptr<T[], LargeArrayDeleter>;

template <typename T>
LargeArray<T> AllocateLargeArray(std::size_t n)
{
    static_assert(std::is_trivially_copyable_v<T>, "the elements are not initialised");
    if (n > SIZE_MAX / sizeof(T))
        return LargeArray<T>(nullptr, LargeArrayDeleter{0, alignof(T)});
    const std::size_t bytes = n * sizeof(T);
    return LargeArray<T>(static_cast<T*>(detail::AllocateLargeTableBytes(bytes, alignof(T))),
                         LargeArrayDeleter{bytes, alignof(T)});
}

}  // namespace vek
