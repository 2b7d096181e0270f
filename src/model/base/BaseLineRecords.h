// Line records laid out ahead of the base: a reader that has a line's values and component numbers
// on another thread writes them as the base's records hold them, and the base's own thread then
// makes the lines from those bytes, copied as they are.
#pragma once

#include <cstdint>
#include <cstring>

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

}  // namespace vek
