// Line records laid out ahead of the base: a reader that has a line's values and component numbers
// on another thread writes them as the base's records hold them, and the base's own thread then
// makes the lines from those bytes, copied as they are.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/cards/RecordPool.h"
#include "platform/WorkerThreads.h"

namespace vek {

class Base;
struct CardGroup;

// The largest component number a line record holds in `width` bytes (2, 3 or 4).
constexpr uint32_t LineComponentWidthMaximum(int32_t width)
{
    return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
}

// Writes numbers[0, count) as a line record holds them: each big-endian in `width` bytes, from p on.
inline void WriteLineComponentNumbers(uint8_t* p, const uint32_t* numbers, int32_t count, int32_t width)
{
    if (width == 2) {
        // The usual width, a number at a time: every line read or made comes through here.
        for (int32_t slot = 0; slot < count; ++slot, p += 2) {
            uint8_t bytes[2] = {uint8_t(numbers[slot] >> 8), uint8_t(numbers[slot])};
            std::memcpy(p, bytes, 2);
        }
        return;
    }
    for (int32_t slot = 0; slot < count; ++slot, p += width) {
        uint32_t number = numbers[slot];
        for (int32_t i = width - 1; i >= 0; --i) {
            p[i] = uint8_t(number);
            number >>= 8;
        }
    }
}

// The shape of the line records at one moment: what a record holds past its head (Card.h). Whoever
// lays lines out ahead checks that the base's records still have that shape before the bytes are
// handed over: making components may widen the numbers or take a dimension more into the lines.
struct LineRecordShape {
    int32_t valueCount = 1;
    int32_t dimsInUse = 1;
    int32_t componentWidth = 2;

    // The bytes past the head: valueCount doubles, then dimsInUse numbers of componentWidth bytes.
    int32_t PayloadBytes() const { return 8 * valueCount + dimsInUse * componentWidth; }
    bool operator==(const LineRecordShape&) const = default;
};

// The shape the base's line records have now.
LineRecordShape LineShapeOf(const Base& base);

// `count` lines made at the end of the group, in order, from the bytes of their records past the head,
// laid out in LineShapeOf(base) one after another, each copied as it is. Each line takes the record
// that CreateLine would give it. Returns the lines made: fewer when memory runs short (those made
// stay, linked).
int32_t CreateLinesFromRecords(Base& base, CardGroup* group, const uint8_t* payloads, int32_t count);

// Line records reserved in the base and linked into their groups whose bytes, head and all, are
// written later, on whichever thread gets to them first: the reader of a big file makes the lines of a
// piece (ReserveLinesFromRecords) and a worker copies their laid-out records into place before it
// parses the next piece into the same buffers. Copying ten million records on the reader's thread,
// into memory fresh from the system, kept the workers waiting for it.
//
// Until Write has run, nothing may read or write those records: whoever made them writes every set
// before it touches a line record in another way, and before the base is used. The records are written
// exactly as CreateLinesFromRecords writes them. Sets lie side by side, one for each piece's buffers, and
// are added to and written on different threads at once: each has cache lines of its own.
class alignas(kCacheLineBytes) PendingLineRecords {
public:
    PendingLineRecords() = default;
    PendingLineRecords(const PendingLineRecords&) = delete;
    PendingLineRecords& operator=(const PendingLineRecords&) = delete;
    PendingLineRecords(PendingLineRecords&&) = delete;

    // Before the adds of one piece: the records added for the piece before have been written.
    void BeginAdding();
    // Room for `more` adds without allocating; false when memory ran short.
    [[nodiscard]] bool MakeRoom(size_t more);
    // `count` records of `recordBytes` from `to` on, with indexes first, first + 1 ... and each linked
    // to the one after it (the last to `lastNext`), are to be written from the payloads, laid out one
    // after another (`payloadBytes` each) and copied to `valueArea` in each record. The payloads must
    // stay until Write.
    void Add(uint8_t* to, uint32_t first, int32_t count, uint32_t lastNext, const uint8_t* payloads,
             uint32_t recordBytes, uint32_t valueArea, uint32_t payloadBytes);
    // After the adds: the records may be written on another thread from now on.
    void HandOver();
    // Writes the records added (on the adder's thread, which may add more afterwards) or handed over
    // (on any thread), unless another thread is writing them, whose end it then waits for; each record
    // once only.
    void Write();

private:
    struct Run {
        uint8_t* to;
        const uint8_t* payloads;
        uint32_t first;
        int32_t count;
        uint32_t lastNext;
        uint32_t recordBytes;
        uint32_t valueArea;
        uint32_t payloadBytes;
    };
    enum State : int32_t { kWritten = 0, kAdding = 1, kHandedOver = 2, kWriting = 3 };

    void WriteRuns();

    std::vector<Run> runs;
    std::atomic<int32_t> state{kWritten};
};

// As CreateLinesFromRecords, but the records are only reserved (Base::ReserveLines) and linked into
// the group; `pending` writes them later. The group's last line must be written already. 0 when the
// base cannot reserve records (its free list holds some: CreateLinesFromRecords then makes them);
// fewer than `count` when memory runs short (those made stay, linked, to be written).
int32_t ReserveLinesFromRecords(Base& base, CardGroup* group, const uint8_t* payloads, int32_t count,
                                PendingLineRecords& pending);

// The lines a reader that applies pieces in file order makes from records its workers laid out: each
// run is reserved into the set of the piece it came from (ReserveLinesFromRecords) when there is
// one, else made at once (CreateLinesFromRecords). It keeps which records are reserved and not yet
// known to be written, so that a run that goes on a group whose last line is one of them has them
// written first.
class LaidOutLines {
public:
    // The sets the pieces reserve into, every one of which WriteAll writes (null: none yet).
    void UseSets(std::vector<PendingLineRecords>* all) { sets = all; }
    // `count` lines at the end of the group from `payloads` (in LineShapeOf(base)), reserved into
    // `set` (null: made at once). Returns the lines made: fewer when memory runs short.
    int32_t Add(Base& base, CardGroup* group, const uint8_t* payloads, int32_t count, PendingLineRecords* set);
    // Writes every record reserved: before anything else reads or writes a line record, moves the
    // records (a component made may widen them) or the reader ends.
    void WriteAll();
    // Writes every record reserved when the group's last line is one of them: before a line is made
    // at its end in another way.
    void WriteBefore(const CardGroup* group);

private:
    std::vector<PendingLineRecords>* sets = nullptr;
    uint32_t unwrittenFrom = kNoRecord;  // the first line record reserved since the last WriteAll
};

}  // namespace vek
