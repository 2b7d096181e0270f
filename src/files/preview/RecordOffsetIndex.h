// RecordOffsetIndex: the file position where each record of an import preview begins.
#pragma once

#include <cstdint>

#include "foundation/memory/PagedArray.h"

namespace vek {

// The start offset of every record counted, kept compactly for files of millions of records. Groups
// of 16 records in a PagedArray; a group is
//
//   offset  size  field
//   0       8     start of the group's first record, 64-bit native
//   8       64    sixteen 32-bit deltas: each record's start minus the first record's start
//
// so a group may span up to 4 GiB. (Records of the import are at most TextImportReader::kBufferBytes
// long, so 16 of them never come near that; a 16-bit delta would not do, as 16 records of 10 KB span
// more than 65,536 bytes.) Records are appended in order; nothing is reported, every failure is a
// result. Not thread-safe: its owner guards it.
class RecordOffsetIndex {
public:
    static constexpr int32_t kGroupRecords = 16;

    RecordOffsetIndex();

    int64_t Count() const { return count; }
    // Appends the start of the next record. False, with nothing stored, when memory runs short, when
    // the offset lies before the previous record's, or 4 GiB or more after its group's first record.
    [[nodiscard]] bool Append(int64_t offset);
    // The start of record i; -1 outside 0..Count()-1.
    int64_t Start(int64_t i) const;
    // Keeps the first n records (n at least 0).
    void Truncate(int64_t n);
    void Clear() { Truncate(0); }

private:
    struct Group {
        int64_t first;
        uint32_t deltas[kGroupRecords];
    };
    static_assert(sizeof(Group) == 72);

    PagedArray groups;
    int64_t count = 0;
    // The counter appends millions of starts: the last one and its group are kept at hand so that an
    // append looks nothing up (a group's address stays put in the PagedArray).
    int64_t last = -1;
    Group* current = nullptr;
};

}  // namespace vek
