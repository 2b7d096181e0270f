// Eight bytes of a text taken as one word, for the scans that look at every byte of large inputs.
#pragma once

#include <cstdint>

namespace vek {

// The high bit of exactly the bytes of the word that equal `byte`: no carry runs from one byte into the
// next, so every bit set may be taken, not only the lowest.
constexpr uint64_t ByteWordEquals(uint64_t word, uint8_t byte)
{
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const uint64_t x = word ^ (0x0101010101010101ULL * byte);
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

static_assert(ByteWordEquals(0x0909000109FF0A09ULL, 9) == 0x8080000080000080ULL);

// Not zero exactly when a byte of the word is below `bound` (at most 128): a borrow may set the bits of
// bytes above the lowest such one, so only the lowest bit set names its byte.
constexpr uint64_t ByteWordBelow(uint64_t word, uint8_t bound)
{
    return (word - 0x0101010101010101ULL * bound) & ~word & 0x8080808080808080ULL;
}

static_assert(ByteWordBelow(0x4142434405464748ULL, 5) == 0);
static_assert(ByteWordBelow(0x4142430446474849ULL, 5) != 0);
static_assert(ByteWordBelow(0xFFC3A4FFFEC3B6E2ULL, 5) == 0);

}  // namespace vek
