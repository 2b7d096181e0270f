// HeapMemory: where the block allocator takes the memory of its chunks and large blocks.
#pragma once

#include <cstddef>

#include "foundation/services/Service.h"

namespace vek {

// Opening a big base fills tens of megabytes of fresh heap with records; how that memory is asked of
// the system is the platform's business (it may advise large pages). Every block comes from the C
// heap, so that std::free releases it whatever implementation handed it out. Until the platform
// registers its own, plain std::malloc answers.
class HeapMemory {
public:
    virtual ~HeapMemory();
    // A block of `bytes` from the C heap; null when there is none.
    virtual void* Allocate(std::size_t bytes) = 0;
    // A block of `bytes` whose bytes are all zero, released only with ReleaseZeroed and the same size
    // (it need not come from the C heap). Record pages take these: memory fresh from the system is
    // zero already, and clearing it again costs as much as filling it. Plain std::calloc by default.
    virtual void* AllocateZeroed(std::size_t bytes);
    virtual void ReleaseZeroed(void* block, std::size_t bytes);
    // A working buffer of a read, zero when handed out, released only with ReleaseWorking and the same
    // size, which gives its pages back to the system. Unlike record pages it takes nothing of the
    // memory made ready for the records: a read's buffers cut from there left their address range
    // unused and moved what was made ready past the records' need. Plain std::calloc by default.
    virtual void* AllocateWorking(std::size_t bytes);
    virtual void ReleaseWorking(void* block, std::size_t bytes);
    // A block for a large table (a computation's per-row arrays), released only with ReleaseTable and
    // the size asked for; its bytes are undefined. The platform may hand out one released before,
    // whose pages are present already. Allocate and std::free by default.
    virtual void* AllocateTable(std::size_t bytes);
    virtual void ReleaseTable(void* block, std::size_t bytes);
    // Asks for about `bytes` of memory to be made ready, in the background, for the large tables of
    // the computations to come, so that the first of them does not wait for memory fresh from the
    // system. Nothing by default.
    virtual void PrepareTables(std::size_t bytes);
    // After a large read whose worker threads made and dropped their working buffers: what the heaps
    // hold free goes back to the system (the heap's top pad stays), since another thread's
    // allocations never take what a worker thread's heap freed. Nothing by default.
    virtual void ReturnFree();
};

template <>
HeapMemory& Service<HeapMemory>::Headless();

}  // namespace vek
