#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "foundation/memory/PagedArray.h"

namespace vek {

// The "none" value of every 32-bit record link (pool index) of the base.
constexpr uint32_t kNoRecord = 0xFFFFFFFFu;

// A pool of fixed-size records of one kind (components, cards, groups, lines) in a PagedArray, so
// that a record never moves while the pool keeps its element size and is named by its pool index.
// Every record starts with two 32-bit words: its own pool index and a link to the next record, which
// on the free list is the next free record. Freed records are reused before the pool grows.
//
// `documentedSize` is the record size that memory reports count (the stored element differs on a
// 64-bit machine: text fields are 64-bit pointers, and line texts are kept beside the line records).
class RecordPool {
public:
    RecordPool(int32_t elementSize, int32_t documentedSize);
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // Elements ever made (live and free); the next new record gets this index.
    int32_t ElementCount() const { return elements.Count(); }
    int32_t LiveCount() const { return liveCount; }
    int32_t FreeCount() const { return freeCount; }
    uint32_t FreeHead() const { return freeHead; }
    int32_t ElementSize() const { return elements.ElementSize(); }
    int32_t DocumentedSize() const { return documentedSize; }
    void SetDocumentedSize(int32_t size) { documentedSize = size; }

    // The record at a pool index; null for kNoRecord or an index outside the pool.
    void* At(uint32_t index) const
    {
        return index == kNoRecord ? nullptr : const_cast<PagedArray&>(elements).At(int32_t(index));
    }
    template <typename T>
    T* Get(uint32_t index) const { return static_cast<T*>(At(index)); }
    // Get(next) for a walk from `record`, the record at `index`: a record that lies right after it on
    // its page is reached by the record size. A walk over records laid out in order (an opened base's
    // cards, groups and lines) then fetches each next record without waiting for the link read from
    // the one before, where following every link made it wait for one cache miss after another.
    template <typename T>
    T* Following(const T* record, uint32_t index, uint32_t next) const
    {
        if (__builtin_expect(next == index + 1 && (next & (PagedArray::kPageElements - 1)) != 0 &&
                                 next < uint32_t(elements.Count()),
                             1))
            return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(record) + uintptr_t(elements.ElementSize()));
        return Get<T>(next);
    }
    // The pages the records lie in (PagedArray::kPageElements records each, the last perhaps fewer).
    int32_t PageCount() const { return (elements.Count() + PagedArray::kPageElements - 1) >> PagedArray::kPageShift; }
    // Calls function(T*) for every element (free ones too) of pages firstPage to endPage - 1, page by
    // page where the records lie; pages of different ranges may be walked on different threads at once.
    template <typename T, typename Function>
    void ForEachRecordOfPages(int32_t firstPage, int32_t endPage, Function&& function) const
    {
        const int32_t count = elements.Count();
        const size_t size = size_t(elements.ElementSize());
        for (int32_t page = firstPage; page < endPage; ++page) {
            const int32_t first = page << PagedArray::kPageShift;
            auto* bytes = static_cast<uint8_t*>(const_cast<PagedArray&>(elements).At(first));
            if (bytes == nullptr)
                continue;
            const int32_t n = std::min(count - first, PagedArray::kPageElements);
            for (int32_t j = 0; j < n; ++j, bytes += size)
                function(reinterpret_cast<T*>(bytes));
        }
    }

    // The head of the free list, else a new element at the end; the record is zeroed except for its
    // index word, and its link word is kNoRecord. Null (nothing changed) when the pool cannot grow.
    [[nodiscard]] void* Alloc();
    // Up to `wanted` records at once, as that many Allocs would give them: when the free list is
    // empty, the new elements from the end up to the end of their page (`got` of them, each
    // ElementSize() bytes after the one before); else the free list's head alone. Null (got 0,
    // nothing changed) when the pool cannot grow.
    [[nodiscard]] void* AllocRun(int32_t wanted, int32_t& got);
    // As AllocRun when the free list is empty, but the records are left as the pool's memory holds
    // them (zero, header too): the caller writes each whole, index and next included, before anything
    // reads it. Null (got 0, nothing changed) when the free list holds records or the pool cannot grow.
    [[nodiscard]] void* ReserveRun(int32_t wanted, int32_t& got);
    // The element that the next Alloc would make when the free list is empty (its index).
    uint32_t NextNewIndex() const { return uint32_t(elements.Count()); }
    // Puts the record on the free list; an index outside the pool or kNoRecord is ignored.
    void Free(uint32_t index);
    // Many records freed at once, leaving the pool as Free of each in turn would: LinkFreed writes a
    // record's free-list link (`previous`, the record freed just before it, the free list's head for
    // the first), and records may be linked on several threads at once; TookFreed then makes the last
    // of them the head and counts them.
    void LinkFreed(uint32_t index, uint32_t previous);
    void TookFreed(uint32_t head, int32_t count);

    // Bytes that memory reports count for the elements ever made.
    int64_t DocumentedBytes() const { return int64_t(ElementCount()) * documentedSize; }
    // The storage itself, for the operations that change the shape of every record (lines).
    PagedArray& Elements() { return elements; }
    const PagedArray& Elements() const { return elements; }
    // Releases every element; the pool is then empty.
    void Clear();

private:
    PagedArray elements;
    uint32_t freeHead = kNoRecord;
    int32_t liveCount = 0;
    int32_t freeCount = 0;
    int32_t documentedSize;
};

// The first two words of every pooled record.
struct PoolRecordHeader {
    uint32_t index;
    uint32_t next;
};

}  // namespace vek
