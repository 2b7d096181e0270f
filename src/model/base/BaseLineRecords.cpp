#include "model/base/BaseLineRecords.h"

#include <algorithm>
#include <new>

#include "model/base/Base.h"
#include "foundation/memory/HandOver.h"
#include "model/cards/RecordPool.h"

namespace vek {

LineRecordShape LineShapeOf(const Base& base)
{
    return {base.ValueCount(), base.DimsInUse(), base.ComponentWidth()};
}

int32_t CreateLinesFromRecords(Base& base, CardGroup* group, const uint8_t* payloads, int32_t count)
{
    const size_t payloadBytes = size_t(LineShapeOf(base).PayloadBytes());
    const size_t valueArea = size_t(base.CardRecords().valueAreaOffset);
    const size_t recordBytes = size_t(base.CardRecords().linePool.ElementSize());
    // Pool records never move while the records keep their size, so the last line stays at hand.
    CardLine* previous = group->lastLine != kNoRecord ? base.LineAt(group->lastLine) : nullptr;
    int32_t made = 0;
    while (made < count) {
        // The lines come a run of new records at a time: those of a pool page follow one another.
        int32_t got = 0;
        auto* run = reinterpret_cast<uint8_t*>(base.AllocLines(count - made, got));
        if (run == nullptr)
            break;
        for (int32_t k = 0; k < got; ++k, ++made, payloads += payloadBytes) {
            auto* line = reinterpret_cast<CardLine*>(run + recordBytes * size_t(k));
            std::memcpy(reinterpret_cast<uint8_t*>(line) + valueArea, payloads, payloadBytes);
            if (previous != nullptr)
                previous->next = line->index;
            else
                group->firstLine = line->index;
            previous = line;
        }
        group->lastLine = previous->index;
    }
    return made;
}

void PendingLineRecords::BeginAdding()
{
    // The runs were last read by the thread that wrote them: sweeping them first takes each cache line
    // whole, where writing a run at a time waited for that thread's copy of every line.
    EmptyForRefill(runs);
    state.store(kAdding, std::memory_order_relaxed);
}

bool PendingLineRecords::MakeRoom(size_t more)
{
    if (runs.capacity() - runs.size() >= more)
        return true;
    try {
        runs.reserve(std::max(runs.size() + more, 2 * runs.capacity()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void PendingLineRecords::Add(uint8_t* to, uint32_t first, int32_t count, uint32_t lastNext, const uint8_t* payloads,
                             uint32_t recordBytes, uint32_t valueArea, uint32_t payloadBytes)
{
    runs.push_back(Run{to, payloads, first, count, lastNext, recordBytes, valueArea, payloadBytes});
}

void PendingLineRecords::HandOver()
{
    state.store(runs.empty() ? kWritten : kHandedOver, std::memory_order_release);
}

void PendingLineRecords::Write()
{
    int32_t seen = state.load(std::memory_order_acquire);
    if (seen == kAdding) {
        // The adder's own set, not handed over yet (no other thread looks at it before): written here,
        // and emptied for the adds that follow.
        WriteRuns();
        runs.clear();
        return;
    }
    if (seen == kHandedOver && state.compare_exchange_strong(seen, kWriting, std::memory_order_acquire)) {
        WriteRuns();
        state.store(kWritten, std::memory_order_release);
        state.notify_all();
        return;
    }
    while (seen == kWriting) {
        state.wait(kWriting, std::memory_order_acquire);
        seen = state.load(std::memory_order_acquire);
    }
}

void PendingLineRecords::WriteRuns()
{
    for (const Run& run : runs) {
        uint8_t* record = run.to;
        const uint8_t* payload = run.payloads;
        for (int32_t k = 0; k < run.count; ++k, record += run.recordBytes, payload += run.payloadBytes) {
            const uint32_t index = run.first + uint32_t(k);
            const PoolRecordHeader head{index, k + 1 < run.count ? index + 1 : run.lastNext};
            std::memcpy(record, &head, sizeof head);
            std::memcpy(record + run.valueArea, payload, run.payloadBytes);
        }
    }
}

int32_t ReserveLinesFromRecords(Base& base, CardGroup* group, const uint8_t* payloads, int32_t count,
                                PendingLineRecords& pending)
{
    const auto payloadBytes = uint32_t(LineShapeOf(base).PayloadBytes());
    const auto valueArea = uint32_t(base.CardRecords().valueAreaOffset);
    const auto recordBytes = uint32_t(base.CardRecords().linePool.ElementSize());
    // The records come a pool page at a time, each page's share noted once: room for every note is made
    // first, so that nothing is reserved that could not be noted.
    if (count <= 0 || !pending.MakeRoom(size_t(count) / size_t(PagedArray::kPageElements) + 2))
        return 0;
    // A run that a pool page ends is linked to the next run when that is reserved.
    uint8_t* held = nullptr;
    uint32_t heldFirst = kNoRecord;
    int32_t heldCount = 0;
    const uint8_t* heldPayloads = nullptr;
    int32_t made = 0;
    while (made < count) {
        const uint32_t first = base.CardRecords().linePool.NextNewIndex();
        int32_t got = 0;
        auto* run = static_cast<uint8_t*>(base.ReserveLines(count - made, got));
        if (run == nullptr)
            break;
        if (held != nullptr)
            pending.Add(held, heldFirst, heldCount, first, heldPayloads, recordBytes, valueArea, payloadBytes);
        else if (group->lastLine != kNoRecord)
            base.LineAt(group->lastLine)->next = first;
        else
            group->firstLine = first;
        held = run;
        heldFirst = first;
        heldCount = got;
        heldPayloads = payloads;
        group->lastLine = first + uint32_t(got) - 1;
        made += got;
        payloads += size_t(payloadBytes) * size_t(got);
    }
    if (held != nullptr)
        pending.Add(held, heldFirst, heldCount, kNoRecord, heldPayloads, recordBytes, valueArea, payloadBytes);
    return made;
}

int32_t LaidOutLines::Add(Base& base, CardGroup* group, const uint8_t* payloads, int32_t count,
                          PendingLineRecords* set)
{
    // The group's last line is linked to the first of these.
    WriteBefore(group);
    if (set != nullptr) {
        const uint32_t first = base.CardRecords().linePool.NextNewIndex();
        const int32_t made = ReserveLinesFromRecords(base, group, payloads, count, *set);
        if (made > 0) {
            unwrittenFrom = std::min(unwrittenFrom, first);
            return made;
        }
        // None reserved (the base has free lines): made here.
    }
    return CreateLinesFromRecords(base, group, payloads, count);
}

void LaidOutLines::WriteBefore(const CardGroup* group)
{
    if (group->lastLine != kNoRecord && group->lastLine >= unwrittenFrom)
        WriteAll();
}

void LaidOutLines::WriteAll()
{
    if (sets != nullptr && unwrittenFrom != kNoRecord) {
        for (PendingLineRecords& set : *sets)
            set.Write();
    }
    unwrittenFrom = kNoRecord;
}

}  // namespace vek
