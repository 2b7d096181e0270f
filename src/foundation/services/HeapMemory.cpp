// HeapMemory: plain std::malloc until the platform registers its heap.
#include "foundation/services/HeapMemory.h"

#include <cstdlib>

namespace vek {

namespace {

// Only Allocate is overridden, so every other request uses the base class's calloc and free
// defaults.
class PlainHeapMemory final : public HeapMemory {
public:
    void* Allocate(std::size_t bytes) override { return std::malloc(bytes); }
};

}  // namespace

HeapMemory::~HeapMemory() = default;

// calloc hands back zeroed bytes, which keeps the all-zero promise; the size passed at release is
// not used here.
void* HeapMemory::AllocateZeroed(std::size_t bytes) { return std::calloc(1, bytes); }

void HeapMemory::ReleaseZeroed(void* block, std::size_t) { std::free(block); }

void* HeapMemory::AllocateWorking(std::size_t bytes) { return std::calloc(1, bytes); }

void HeapMemory::ReleaseWorking(void* block, std::size_t) { std::free(block); }

// Going through the virtual Allocate lets a platform that overrides only Allocate also supply
// tables, and std::free still releases them.
void* HeapMemory::AllocateTable(std::size_t bytes) { return Allocate(bytes); }

void HeapMemory::ReleaseTable(void* block, std::size_t) { std::free(block); }

void HeapMemory::PrepareTables(std::size_t) {}

void HeapMemory::ReturnFree() {}

template <>
HeapMemory& Service<HeapMemory>::Headless()
{
    // A function-local static: built on first use, and the same object is returned on every call.
    static PlainHeapMemory plain;
    return plain;
}

}  // namespace vek
