// PreviewRows: hex and decimal rows of bytes, their text cell, and the ruler.
#include "files/preview/PreviewRows.h"

#include <algorithm>
#include <bit>

#include "foundation/strings/CodePages.h"
#include "foundation/strings/Utf8.h"

namespace vek {

namespace {

constexpr char kPreviewHexDigits[] = "0123456789ABCDEF";

void AppendShown(std::string& out, uint32_t c)
{
    // Controls, the blank, DEL, U+FFFD and surrogate units each show as one ".".
    if (c <= ' ' || c == 0x7F || c == kReplacementChar || (c >= 0xD800 && c <= 0xDFFF)) {
        out += '.';
        return;
    }
    char bytes[4];
    out.append(bytes, size_t(Utf8EncodeChar(bytes, c)));
}

// The length of a well-formed UTF-8 character at p, or 0.
int32_t Utf8CharLength(const uint8_t* p, const uint8_t* end)
{
    uint8_t b = p[0];
    // The count comes from the lead byte alone. 0x80-0xC1 (continuations and overlong leads) and
    // bytes above 0xF4 give 0.
    int32_t n = b < 0x80 ? 1 : b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b <= 0xF4 ? 4 : 0;
    if (n == 0 || end - p < n)
        return 0;
    for (int32_t i = 1; i < n; ++i) {
        if (!Utf8IsContinuation(p[i]))
            return 0;
    }
    return n;
}

}  // namespace

int32_t BytesPerRow(PreviewMode mode)
{
    return mode == PreviewMode::hex ? kHexRowBytes : mode == PreviewMode::decimal ? kDecimalRowBytes : 0;
}

int64_t ByteRowCount(int64_t size, PreviewMode mode)
{
    int32_t perRow = BytesPerRow(mode);
    if (perRow == 0 || size <= 0)
        return 0;
    // Rows are a ceiling division; for example, 33 bytes in hex mode give 2 full rows plus 1
    // started row, so 3.
    return std::min(size / perRow + (size % perRow != 0 ? 1 : 0), kPreviewRowLimit);
}

int32_t HexOffsetDigits(int64_t size)
{
    if (size < 4096)
        return 4;
    // For example, 65536 bytes give log2 16 and so 16 / 4 + 1 = 5 digits, while 4096 bytes give 12
    // / 4 + 1 = 4.
    int32_t log2 = 63 - std::countl_zero(uint64_t(size));
    return std::min(log2 / 4 + 1, 8);
}

void FormatByteRow(ByteRowText& out, PreviewMode mode, int64_t offset, std::span<const uint8_t> bytes,
                   int32_t offsetDigits, int32_t encoding)
{
    out.offset.clear();
    out.bytes.clear();
    out.text.clear();
    // Bytes beyond one row are ignored.
    bytes = bytes.first(std::min(bytes.size(), size_t(BytesPerRow(mode))));
    if (mode == PreviewMode::hex) {
        // The offset's low digits; an offset wider than the column shows its last digits.
        for (int32_t digit = std::clamp(offsetDigits, 1, 16) - 1; digit >= 0; --digit)
            out.offset += kPreviewHexDigits[(uint64_t(offset) >> (4 * digit)) & 0xF];
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i > 0)
                out.bytes += i % 4 == 0 ? "  " : " ";
            out.bytes += kPreviewHexDigits[bytes[i] >> 4];
            out.bytes += kPreviewHexDigits[bytes[i] & 0xF];
        }
    } else if (mode == PreviewMode::decimal) {
        out.offset = std::to_string(offset);
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i > 0)
                out.bytes += ' ';
            std::string number = std::to_string(bytes[i]);
            // Each number is right-aligned to three places; for example, 7 becomes "  7".
            out.bytes.append(3 - number.size(), ' ');
            out.bytes += number;
        }
    } else {
        // Other modes leave all three cells empty, with no ":" either.
        return;
    }
    out.offset += ':';
    PreviewTextCell(out.text, bytes, encoding);
}

void PreviewTextCell(std::string& out, std::span<const uint8_t> bytes, int32_t encoding)
{
    out.clear();
    if (IsUtf16Encoding(encoding)) {
        bool little = encoding == kEncodingUtf16Le;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            AppendShown(out, little ? uint32_t(bytes[i] | (bytes[i + 1] << 8)) : uint32_t((bytes[i] << 8) | bytes[i + 1]));
        // A trailing odd byte still gets its place as a ".".
        if (bytes.size() % 2 != 0)
            out += '.';
        return;
    }
    if (IsCodePageEncoding(encoding)) {
        for (uint8_t byte : bytes)
            AppendShown(out, CodePageCharToUnicode(byte, encoding));
        return;
    }
    const uint8_t* p = bytes.data();
    const uint8_t* end = p + bytes.size();
    while (p < end) {
        int32_t n = Utf8CharLength(p, end);
        // A byte that starts no well-formed character shows as "." and scanning resumes at the
        // next byte.
        if (n == 0) {
            out += '.';
            ++p;
            continue;
        }
        const char* at = reinterpret_cast<const char*>(p);
        AppendShown(out, Utf8NextCharIn(at, reinterpret_cast<const char*>(end)));
        // One "." per continuation byte keeps one place per byte; for example, the two bytes of
        // "é" show as "é.".
        out.append(size_t(n - 1), '.');
        p += n;
    }
}

std::string RulerText(int32_t width)
{
    int32_t n = std::clamp(width, 0, kRulerLimit);
    std::string ruler(size_t(n), '.');
    // For example, width 12 gives "....x....1..": position 5 is "x" and position 10 shows (10 /
    // 10) % 10 = 1.
    for (int32_t position = 5; position <= n; position += 5)
        ruler[size_t(position - 1)] = position % 10 == 5 ? 'x' : char('0' + (position / 10) % 10);
    return ruler;
}

}  // namespace vek
