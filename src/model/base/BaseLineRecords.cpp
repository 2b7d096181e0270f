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
    // Pool records never move while the records keep their size, so the last line stays at hand.
    CardLine* previous = group->lastLine != kNoRecord ? base.LineAt(group->lastLine) : nullptr;
    int32_t made = 0;
    for (; made < count; ++made, payloads += payloadBytes) {
        CardLine* line = base.AllocLine();
        if (line == nullptr)
            break;
        std::memcpy(reinterpret_cast<uint8_t*>(line) + valueArea, payloads, payloadBytes);
        if (previous != nullptr)
            previous->next = line->index;
        else
            group->firstLine = line->index;
        group->lastLine = line->index;
        previous = line;
    }
    return made;
}

}  // namespace vek
