/*
 * Hands out fixed-size records from a PagedArray, taking a freed index from the free list before
 * it grows the array at the end; liveCount and freeCount follow both sides. AllocRun and
 * ReserveRun give a run of consecutive new records within one page. LinkFreed and TookFreed let
 * many records be freed as a batch.
 */
#include "model/cards/RecordPool.h"

#include <algorithm>
#include <cstring>

namespace vek {

RecordPool::RecordPool(int32_t elementSize, int32_t documentedSize)
    : elements(elementSize, 0, PageFill::Zero), documentedSize(documentedSize)
{
}

void* RecordPool::Alloc()
{
    uint32_t index;
    void* record;
    if (freeHead != kNoRecord) {
        index = freeHead;
        record = elements.At(int32_t(index));
        if (record == nullptr)
            return nullptr;
        freeHead = static_cast<PoolRecordHeader*>(record)->next;
        --freeCount;
        // A reused record still holds its old contents and free link, so it is cleared to match a
        // fresh one before the header is written.
        std::memset(record, 0, size_t(elements.ElementSize()));
    } else {
        // Indices must stay representable as int32_t for the PagedArray.
        if (elements.Count() == INT32_MAX)
            return nullptr;
        index = uint32_t(elements.Count());
        // Records past the end of a pool's pages are zero already (PageFill::Zero): memory fresh
        // from the system is, and clearing it again costs as much as filling it.
        record = elements.AtGrow(int32_t(index));
        if (record == nullptr)
            return nullptr;
    }
    auto* header = static_cast<PoolRecordHeader*>(record);
    header->index = index;
    header->next = kNoRecord;
    ++liveCount;
    return record;
}

void* RecordPool::AllocRun(int32_t wanted, int32_t& got)
{
    got = 0;
    // Runs come only from new elements, and a free record must be used first, so both cases fall
    // back to one Alloc.
    if (freeHead != kNoRecord || wanted <= 1) {
        void* record = Alloc();
        got = record != nullptr ? 1 : 0;
        return record;
    }
    auto* bytes = static_cast<uint8_t*>(ReserveRun(wanted, got));
    const size_t size = size_t(elements.ElementSize());
    // ReserveRun has already grown the count, so the run's first index is the count minus got.
    const int32_t first = elements.Count() - got;
    for (int32_t k = 0; k < got; ++k) {
        auto* header = reinterpret_cast<PoolRecordHeader*>(bytes + size * size_t(k));
        header->index = uint32_t(first + k);
        header->next = kNoRecord;
    }
    return bytes;
}

void* RecordPool::ReserveRun(int32_t wanted, int32_t& got)
{
    got = 0;
    const int32_t first = elements.Count();
    // The mask gives first's place within its page, and from that follows how many elements fit
    // before the page ends.
    const int32_t room = PagedArray::kPageElements - (first & (PagedArray::kPageElements - 1));
    const int32_t n = std::min({wanted, room, INT32_MAX - first});
    if (freeHead != kNoRecord || n <= 0)
        return nullptr;
    // One page holds them all: making the last one present makes the others, zero as Alloc finds them.
    if (elements.AtGrow(first + n - 1) == nullptr)
        return nullptr;
    liveCount += n;
    got = n;
    return elements.At(first);
}

void RecordPool::Free(uint32_t index)
{
    void* record = At(index);
    if (record == nullptr)
        return;
    auto* header = static_cast<PoolRecordHeader*>(record);
    // Only the link word is written, set to the old head; the rest of the record is left as it
    // was.
    header->next = freeHead;
    freeHead = index;
    ++freeCount;
    --liveCount;
}

void RecordPool::LinkFreed(uint32_t index, uint32_t previous)
{
    if (auto* header = static_cast<PoolRecordHeader*>(At(index)))
        header->next = previous;
}

void RecordPool::TookFreed(uint32_t head, int32_t count)
{
    // `head` must be the last record passed to LinkFreed, whose chain ends at the previous head.
    freeHead = head;
    freeCount += count;
    liveCount -= count;
}

void RecordPool::Clear()
{
    elements.Free();
    freeHead = kNoRecord;
    liveCount = 0;
    freeCount = 0;
}

}  // namespace vek
