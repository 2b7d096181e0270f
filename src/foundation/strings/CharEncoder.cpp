// CharEncoder: writing characters, UTF-16 text and numbers as UTF-8, UTF-16 or code-page bytes.
#include "foundation/strings/CharEncoder.h"

#include <cstring>

#include "foundation/memory/BlockAllocator.h"
#include "foundation/strings/CodePages.h"
#include "foundation/numbers/CursorWriters.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/Utf8.h"
#include "foundation/strings/Utf8Sequence.h"

namespace vek {

namespace {

// Stack room for one number's text, which the UTF-16 and code-page encoders write there first and
// then re-encode.
constexpr int32_t kNumberScratchBytes = kMaxDigitCount + kMaxNumberTextBytes;
constexpr uint8_t kUnmappedByte = '.';
constexpr int32_t kCodePageTableSize = 65536;

// The character of the unit at i, advancing i past a surrogate pair: a pair (a character beyond
// U+FFFF) and a lone surrogate are one U+FFFD each, as in String::AssignWide.
uint32_t NextUnitAsChar(const char16_t* units, int32_t n, int32_t& i)
{
    // Example: units D83D DE00 give one U+FFFD and leave i on DE00, so the caller's ++i moves past
    // the pair; a lone DC00 gives U+FFFD for itself alone.
    uint32_t unit = units[i];
    if (utf8::IsHighSurrogate(unit) && i + 1 < n && utf8::IsLowSurrogate(units[i + 1]))
        ++i;
    return utf8::IsHighSurrogate(unit) || utf8::IsLowSurrogate(unit) ? kReplacementChar : unit;
}

}  // namespace

// ---- CharEncoder: UTF-8

CharEncoder::~CharEncoder() = default;

bool CharEncoder::Holds(uint32_t) const { return true; }
int64_t CharEncoder::UnmappedCount() const { return 0; }
uint32_t CharEncoder::FirstUnmapped() const { return 0; }

// The reference is the writer's own cursor, so every advance made through it moves the writer's
// position.
char*& CharEncoder::Cursor() { return owner.cursor; }
const char* CharEncoder::BufferStart() const { return owner.start; }
uint32_t CharEncoder::Separator() const { return owner.separator; }
std::string_view CharEncoder::SeparatorUtf8() const { return owner.SeparatorUtf8(); }

void CharEncoder::PutRawChar(uint8_t byte) { *Cursor()++ = static_cast<char>(byte); }

void CharEncoder::PutRawCharRepeated(uint8_t byte, int32_t n)
{
    // Without this check a negative n would become a huge size for memset.
    if (n < 1)
        return;
    std::memset(Cursor(), byte, static_cast<std::size_t>(n));
    Cursor() += n;
}

void CharEncoder::PutChar(uint32_t codePoint)
{
    if (codePoint < 0x80)
        *Cursor()++ = static_cast<char>(codePoint);
    else
        CursorPutUtf8Char(Cursor(), codePoint);
}

// UTF-8 output needs no conversion, so text and raw text both go to CursorPutCStr unchanged; the
// UTF-16 encoder treats them differently.
void CharEncoder::PutText(const char* text) { CursorPutCStr(Cursor(), text); }

void CharEncoder::PutRawText(const char* text) { CursorPutCStr(Cursor(), text); }

void CharEncoder::PutTextBytes(const char* bytes, int32_t n) { CursorPutBytes(Cursor(), bytes, n); }

void CharEncoder::PutUtf16Text(const char16_t* units, int32_t n)
{
    // i is passed by reference so a surrogate pair moves the loop past both units.
    for (int32_t i = 0; i < n; ++i)
        CursorPutUtf8Char(Cursor(), NextUnitAsChar(units, n, i));
}

void CharEncoder::PutInt(int32_t value) { CursorPutInt(Cursor(), value); }

void CharEncoder::PutIntDigits(int32_t value, int32_t digits)
{
    CursorPutIntDigits(Cursor(), value, ClampDigitCount(digits));
}

void CharEncoder::PutInt64(int64_t value) { CursorPutInt64(Cursor(), value); }

void CharEncoder::PutInt64Digits(int64_t value, int32_t digits)
{
    CursorPutInt64Digits(Cursor(), value, ClampDigitCount(digits));
}

void CharEncoder::PutDouble(double value, const NumberFormat& format) { CursorPutDouble(Cursor(), value, format); }

void CharEncoder::TrimTrailingSeparators()
{
    std::string_view separator = SeparatorUtf8();
    char*& cursor = Cursor();
    // An empty separator would match at every step and move the cursor by zero forever.
    if (separator.empty())
        return;
    if (separator.size() == 1) {
        while (cursor > BufferStart() && cursor[-1] == separator[0])
            --cursor;
        return;
    }
    // A longer separator is removed only whole: with "§" (C2 A7) a trailing lone A7 stays; the
    // size test keeps memcmp from reading before the buffer start.
    while (cursor - BufferStart() >= static_cast<std::ptrdiff_t>(separator.size()) &&
           std::memcmp(cursor - separator.size(), separator.data(), separator.size()) == 0)
        cursor -= separator.size();
}

// ---- UTF-16

Utf16Encoder::~Utf16Encoder() = default;
Utf16LeEncoder::~Utf16LeEncoder() = default;
Utf16BeEncoder::~Utf16BeEncoder() = default;

void Utf16Encoder::PutUnit(uint32_t unit)
{
    // Characters beyond U+FFFF become U+FFFD rather than a surrogate pair, so each call writes
    // exactly two bytes.
    if (unit > 0xFFFF)
        unit = kReplacementChar;
    char*& cursor = Cursor();
    uint8_t low = static_cast<uint8_t>(unit);
    uint8_t high = static_cast<uint8_t>(unit >> 8);
    // Example: U+00E9 is E9 00 little-endian and 00 E9 big-endian.
    cursor[0] = static_cast<char>(order == ByteOrder::littleEndian ? low : high);
    cursor[1] = static_cast<char>(order == ByteOrder::littleEndian ? high : low);
    cursor += 2;
}

void Utf16Encoder::PutAsciiBytes(const char* bytes, const char* end)
{
    // Each byte becomes one unit without decoding: right for ASCII number text and raw bytes,
    // while a byte 0xC3 becomes U+00C3.
    for (const char* p = bytes; p < end; ++p)
        PutUnit(static_cast<uint8_t>(*p));
}

void Utf16Encoder::PutRawChar(uint8_t byte) { PutUnit(byte); }

void Utf16Encoder::PutRawCharRepeated(uint8_t byte, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        PutUnit(byte);
}

void Utf16Encoder::PutChar(uint32_t codePoint) { PutUnit(codePoint); }

void Utf16Encoder::PutText(const char* text)
{
    if (text == nullptr)
        return;
    const char* p = text;
    while (uint32_t c = Utf8NextChar(p))
        PutUnit(c);
}

void Utf16Encoder::PutRawText(const char* text)
{
    if (text != nullptr)
        PutAsciiBytes(text, text + std::strlen(text));
}

void Utf16Encoder::PutTextBytes(const char* bytes, int32_t n)
{
    const char* end = bytes + (n > 0 ? n : 0);
    // Bounded by end rather than by a NUL, so a NUL inside the n bytes is written as unit 0.
    for (const char* p = bytes; p < end;)
        PutUnit(Utf8NextCharIn(p, end));
}

void Utf16Encoder::PutUtf16Text(const char16_t* units, int32_t n)
{
    // Units are written as they stand, so surrogates in the input reach the output unchanged,
    // unlike the UTF-8 and code-page paths, which turn them into U+FFFD.
    for (int32_t i = 0; i < n; ++i)
        PutUnit(units[i]);
}

void Utf16Encoder::PutInt(int32_t value)
{
    char text[kNumberScratchBytes];
    char* end = text;
    // Integers are ASCII, so writing them into scratch and widening each byte gives the right
    // units.
    CursorPutInt(end, value);
    PutAsciiBytes(text, end);
}

void Utf16Encoder::PutIntDigits(int32_t value, int32_t digits)
{
    char text[kNumberScratchBytes];
    char* end = text;
    CursorPutIntDigits(end, value, ClampDigitCount(digits));
    PutAsciiBytes(text, end);
}

void Utf16Encoder::PutInt64(int64_t value)
{
    char text[kNumberScratchBytes];
    char* end = text;
    CursorPutInt64(end, value);
    PutAsciiBytes(text, end);
}

void Utf16Encoder::PutInt64Digits(int64_t value, int32_t digits)
{
    char text[kNumberScratchBytes];
    char* end = text;
    CursorPutInt64Digits(end, value, ClampDigitCount(digits));
    PutAsciiBytes(text, end);
}

void Utf16Encoder::PutDouble(double value, const NumberFormat& format)
{
    // The separators of a format may be any character, so the text is decoded, not widened bytewise.
    char text[kNumberScratchBytes];
    char* end = text;
    CursorPutDouble(end, value, format);
    PutTextBytes(text, static_cast<int32_t>(end - text));
}

void Utf16Encoder::TrimTrailingSeparators()
{
    // The separator is encoded as one unit, as PutUnit would write it, and trimmed two bytes at a
    // time; the size test keeps reads inside the buffer.
    uint32_t unit = Separator() > 0xFFFF ? kReplacementChar : Separator();
    char pair[2];
    uint8_t low = static_cast<uint8_t>(unit);
    uint8_t high = static_cast<uint8_t>(unit >> 8);
    pair[0] = static_cast<char>(order == ByteOrder::littleEndian ? low : high);
    pair[1] = static_cast<char>(order == ByteOrder::littleEndian ? high : low);
    char*& cursor = Cursor();
    while (cursor - BufferStart() >= 2 && cursor[-2] == pair[0] && cursor[-1] == pair[1])
        cursor -= 2;
}

// ---- 8-bit code pages

CodePageEncoder::CodePageEncoder(TextWriter& owner, int32_t encoding) : CharEncoder(owner)
{
    const CodePage* page = CodePageTable(encoding);
    // For an id without a page the table stays null, so HasTable is false and the text operations
    // write nothing.
    if (page == nullptr)
        return;
    table = static_cast<uint8_t*>(MemAlloc(kCodePageTableSize));
    if (table == nullptr)
        return;
    // Three passes, each overwriting the last: all '.', ASCII to itself, then the page, so a
    // character held twice ends on the later byte; in Latin 1, entry 0x69 is U+00E9, so é becomes
    // 0xE9.
    std::memset(table, kUnmappedByte, kCodePageTableSize);
    for (int32_t c = 0; c < 0x80; ++c)
        table[c] = static_cast<uint8_t>(c);
    for (std::size_t i = 0; i < page->size(); ++i)
        table[(*page)[i]] = static_cast<uint8_t>(0x80 + i);
}

CodePageEncoder::~CodePageEncoder() { MemFree(table); }

bool CodePageEncoder::Holds(uint32_t codePoint) const
{
    return table != nullptr && (ByteOf(codePoint) != kUnmappedByte || codePoint == kUnmappedByte);
}

void CodePageEncoder::NoteUnmapped(uint32_t codePoint)
{
    if (unmapped++ == 0)
        firstUnmapped = codePoint;
}

void CodePageEncoder::PutChar(uint32_t codePoint)
{
    if (table != nullptr)
        *Cursor()++ = static_cast<char>(Encode(codePoint));
}

void CodePageEncoder::PutText(const char* text)
{
    if (table == nullptr || text == nullptr)
        return;
    char*& cursor = Cursor();
    const char* p = text;
    while (uint32_t c = Utf8NextChar(p))
        *cursor++ = static_cast<char>(Encode(c));
}

void CodePageEncoder::PutTextBytes(const char* bytes, int32_t n)
{
    if (table == nullptr || n < 1)
        return;
    char*& cursor = Cursor();
    const char* end = bytes + n;
    for (const char* p = bytes; p < end;) {
        // ASCII bytes are copied without decoding; other bytes are decoded within end, so a
        // sequence cut at end cannot read past it.
        if (static_cast<uint8_t>(*p) < 0x80)
            *cursor++ = *p++;
        else
            *cursor++ = static_cast<char>(Encode(Utf8NextCharIn(p, end)));
    }
}

void CodePageEncoder::PutUtf16Text(const char16_t* units, int32_t n)
{
    if (table == nullptr)
        return;
    char*& cursor = Cursor();
    for (int32_t i = 0; i < n; ++i)
        *cursor++ = static_cast<char>(Encode(NextUnitAsChar(units, n, i)));
}

void CodePageEncoder::PutDouble(double value, const NumberFormat& format)
{
    char text[kNumberScratchBytes];
    char* end = text;
    // Integers come from the base class, whose ASCII bytes are the same in every page; a double is
    // decoded so its separators map to page bytes.
    CursorPutDouble(end, value, format);
    PutTextBytes(text, static_cast<int32_t>(end - text));
}

void CodePageEncoder::TrimTrailingSeparators()
{
    if (table == nullptr)
        return;
    // A separator the page cannot hold is written as "."; trimming it would also eat the full stops
    // that end the last field, so such a separator is left standing.
    uint8_t byte = ByteOf(Separator());
    if (byte == kUnmappedByte && Separator() != kUnmappedByte)
        return;
    // In a page the separator is one byte, so trimming goes byte by byte and stops at the buffer
    // start.
    char*& cursor = Cursor();
    while (cursor > BufferStart() && static_cast<uint8_t>(cursor[-1]) == byte)
        --cursor;
}

}  // namespace vek
