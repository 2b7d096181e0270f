// ZeroedPages: a buffer of zeroed system pages that go back to the system when it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "foundation/memory/BlockAllocator.h"

namespace vek {

// The single owner of SystemHeapAllocWorking memory: zero when made, released with its size. For the
// working buffers of a large read, whose pages, taken from the heap, stayed with the process after
// the read for as long as what it made. Throws std::bad_alloc when there is no memory.
class ZeroedPages {
public:
    explicit ZeroedPages(std::size_t size) : bytes(static_cast<uint8_t*>(SystemHeapAllocWorking(size))), size(size)
    {
        if (bytes == nullptr)
            throw std::bad_alloc();
    }
    ~ZeroedPages() { SystemHeapFreeWorking(bytes, size); }
    ZeroedPages(const ZeroedPages&) = delete;
    ZeroedPages& operator=(const ZeroedPages&) = delete;

    uint8_t* Get() const { return bytes; }
    std::size_t Size() const { return size; }

private:
    uint8_t* bytes;
    std::size_t size;
};

}  // namespace vek
