// Base64: the encoder.
#include "foundation/strings/Base64.h"

#include <cstdint>

namespace vek {

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string EncodeBase64(std::string_view bytes)
{
    std::string text;
    // Four characters per started group of three bytes: 5 bytes give 8, so appending never
    // reallocates.
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                               uint32_t(uint8_t(bytes[i + 2]));
        // The 24 bits of a group are cut into four 6-bit indexes, highest first: "Man" is
        // 0x4D616E, giving 19, 22, 5 and 46, that is "TWFu".
        for (int shift = 18; shift >= 0; shift -= 6)
            text += kBase64Alphabet[(group >> shift) & 0x3F];
    }
    const size_t left = bytes.size() - i;
    if (left == 0)
        return text;
    // Missing bytes count as zero bits, so one byte left gives two characters and "==", and two
    // give three and "=".
    uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
    if (left == 2)
        group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    text += kBase64Alphabet[(group >> 18) & 0x3F];
    text += kBase64Alphabet[(group >> 12) & 0x3F];
    text += left == 2 ? kBase64Alphabet[(group >> 6) & 0x3F] : '=';
    text += '=';
    return text;
}

}  // namespace vek
