// DecimalWord: the plain decimal form of amounts ("-" then digits with at most one ".") read eight
// bytes at a time, for the readers that take every amount of a large file.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "foundation/strings/ByteWords.h"

namespace vek {

// The powers of ten a plain decimal of up to 15 digits is divided by, exactly.
inline constexpr double kExactDecimalPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A value of zero or more, negated (to -0 for 0) when `negative`, by its sign bit: amounts are as
// often negative as not, and a branch would be mispredicted half the time.
inline double DecimalWithSign(double value, bool negative)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits |= uint64_t(negative) << 63;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The last `rest` (1 to 8) bytes of the word (its highest; the first byte of a text is a
// little-endian word's lowest) as digits with at most one "." among them: their number (the point
// left out), the digits after the point and whether there is one. False for any other byte, or two
// points.
inline bool ReadDigitWord(uint64_t word, int32_t rest, uint64_t& mantissa, int32_t& fractionDigits, bool& point)
{
    constexpr uint64_t kZeros = 0x3030303030303030ULL;
    constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ULL;
    // The bytes before the rest become "0"s, which add nothing to the number.
    const uint64_t kept = ~uint64_t(0) << (8 * (8 - rest));
    word = (word & kept) | (kZeros & ~kept);
    fractionDigits = 0;
    const uint64_t points = ByteWordEquals(word, '.');
    point = points != 0;
    if (point) {
        if ((points & (points - 1)) != 0)
            return false;
        // The digits before the point move up into its byte, a "0" comes in below them.
        const int32_t at = std::countr_zero(points) >> 3;
        const uint64_t below = (uint64_t(1) << (8 * at)) - 1;
        const uint64_t above = (~uint64_t(0) << (8 * at)) << 8;
        word = (word & above) | ((word & below) << 8) | 0x30;
        fractionDigits = 7 - at;
    }
    // Every byte a digit: its high nibble 3, its low one at most 9 (adding 6 does not carry out of it).
    const uint64_t low = word & ~kHighNibbles;
    if ((word & kHighNibbles) != kZeros || ((low + 0x0606060606060606ULL) & kHighNibbles) != 0)
        return false;
    // Neighbouring digits joined into numbers of 2, 4, then 8 digits.
    uint64_t digits = low;
    digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFULL;
    digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFULL;
    digits = (digits * 10000 + (digits >> 32)) & 0x00000000FFFFFFFFULL;
    mantissa = digits;
    return true;
}

// The commonest amounts of a file, an optional "-" and then at most 8 digits and points, read from
// the 8 bytes after the sign, which must all lie before `readable` (the bytes after the text that
// are read do not count): true with the value ReadDecimalNumber gives the text; false for a text of
// another form, or whose word would reach `readable`, which ReadDecimalNumber then reads. Inline, as
// the reader of a base's cards takes every amount through it.
inline bool ReadShortDecimalAhead(const char* text, int32_t n, const char* readable, double& value)
{
    if constexpr (std::endian::native != std::endian::little) {
        return false;
    } else {
        const bool negative = n > 0 && text[0] == '-';
        const char* const digits = text + int32_t(negative);
        const int32_t rest = n - int32_t(negative);
        if (rest < 1 || rest > 8 || readable - digits < 8)
            return false;
        uint64_t word;
        std::memcpy(&word, digits, sizeof word);
        uint64_t mantissa = 0;
        int32_t fractionDigits = 0;
        bool point = false;
        // The rest moved up to the word's last bytes.
        if (!ReadDigitWord(word << (8 * (8 - rest)), rest, mantissa, fractionDigits, point) || (point && rest == 1))
            return false;  // not the form, or a point without a digit
        value = DecimalWithSign(double(mantissa) / kExactDecimalPowers[fractionDigits], negative);
        return true;
    }
}

}  // namespace vek
