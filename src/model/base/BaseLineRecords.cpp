#include "model/base/BaseLineRecords.h"

#include "model/base/Base.h"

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

}  // namespace vek
