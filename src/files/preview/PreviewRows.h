// PreviewRows: the texts of the import preview's byte rows and of its ruler, without drawing.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vek {

// The preview's modes: none, the bytes in hex or in decimal, the records cut into fields, and the
// fields as the import takes them.
enum class PreviewMode : int32_t { none = -1, hex = 0, decimal = 1, records = 2, fields = 3 };

inline bool IsBytePreviewMode(PreviewMode mode)
{
    return mode == PreviewMode::hex || mode == PreviewMode::decimal;
}
inline bool IsRecordPreviewMode(PreviewMode mode)
{
    return mode == PreviewMode::records || mode == PreviewMode::fields;
}

// The most rows the preview's grid shows; counting stops there.
inline constexpr int64_t kPreviewRowLimit = 1'000'000'000;
// Bytes per row in the hex and decimal modes.
inline constexpr int32_t kHexRowBytes = 16;
inline constexpr int32_t kDecimalRowBytes = 10;
// The longest ruler of a fixed-position record.
inline constexpr int32_t kRulerLimit = 1999;

int32_t BytesPerRow(PreviewMode mode);
// Rows of a file of `size` bytes in the hex or decimal mode: one per started row of bytes, at most
// kPreviewRowLimit; 0 in the other modes and for an empty file.
int64_t ByteRowCount(int64_t size, PreviewMode mode);
// Hex digits of the offset column: 4, or for 4096 bytes and more floor(log2 size) / 4 + 1, at most 8.
int32_t HexOffsetDigits(int64_t size);

// The three cells of a byte row.
struct ByteRowText {
    std::string offset;  // hex: upper case, exactly `digits` digits; decimal: plain; then ":"
    std::string bytes;   // hex: "4F 6E 65 20  ..." (a second blank before bytes 4, 8, 12); decimal: "%3d "
    std::string text;    // the bytes as characters of the encoding (PreviewTextCell)
};
// The row of `bytes` (at most a row's worth) read at `offset`.
void FormatByteRow(ByteRowText& out, PreviewMode mode, int64_t offset, std::span<const uint8_t> bytes,
                   int32_t offsetDigits, int32_t encoding);
// The bytes as characters of an encoding (CodePages.h ids), as UTF-8: control characters, blanks and
// bytes that are no character as "."; UTF-16 one character per unit; UTF-8 one place per byte, each
// continuation byte of a character adding a ".".
void PreviewTextCell(std::string& out, std::span<const uint8_t> bytes, int32_t encoding);

// The ruler over fixed-position records, min(width, kRulerLimit) characters: "." everywhere, "x" at
// the 5th, 15th, 25th..., and at the 10th, 20th... the last digit of the position / 10.
std::string RulerText(int32_t width);

}  // namespace vek
