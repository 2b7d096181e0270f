// RecordOffsetIndex: groups of sixteen record starts, a 64-bit offset and 32-bit deltas each.
#include "files/preview/RecordOffsetIndex.h"

#include <limits>

namespace vek {

// The PagedArray is sized in whole 72-byte groups.
RecordOffsetIndex::RecordOffsetIndex() : groups(int32_t(sizeof(Group))) {}

bool RecordOffsetIndex::Append(int64_t offset)
{
    int64_t group = count / kGroupRecords;
    int32_t slot = int32_t(count % kGroupRecords);
    // The PagedArray takes int32 indexes, so a group number beyond that range fails instead of
    // wrapping.
    if (group > std::numeric_limits<int32_t>::max() || offset < 0)
        return false;
    if (count > 0 && offset < last)
        return false;
    // The first record of a group stores its full offset and a delta of 0. Later slots store only
    // their distance from it.
    if (slot == 0) {
        auto* record = static_cast<Group*>(groups.AtGrow(int32_t(group)));
        if (record == nullptr)
            return false;
        record->first = offset;
        record->deltas[0] = 0;
        current = record;
    } else {
        if (current == nullptr)
            return false;
        int64_t delta = offset - current->first;
        if (delta > int64_t(std::numeric_limits<uint32_t>::max()))
            return false;
        current->deltas[slot] = uint32_t(delta);
    }
    last = offset;
    ++count;
    return true;
}

int64_t RecordOffsetIndex::Start(int64_t i) const
{
    if (i < 0 || i >= count)
        return -1;
    const auto* record = static_cast<const Group*>(groups.At(int32_t(i / kGroupRecords)));
    if (record == nullptr)
        return -1;
    return record->first + int64_t(record->deltas[i % kGroupRecords]);
}

void RecordOffsetIndex::Truncate(int64_t n)
{
    if (n < 0)
        n = 0;
    if (n >= count)
        return;
    // The group count is rounded up; for example, n = 17 keeps 2 groups.
    groups.Truncate(int32_t((n + kGroupRecords - 1) / kGroupRecords));
    count = n;
    current = n > 0 ? static_cast<Group*>(groups.At(int32_t((n - 1) / kGroupRecords))) : nullptr;
    // Restoring last and current lets Append's order check and its no-lookup path carry on after
    // the cut.
    last = n > 0 ? Start(n - 1) : -1;
}

}  // namespace vek
