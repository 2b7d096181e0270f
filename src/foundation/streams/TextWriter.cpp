// TextWriter: room in the buffer, the output encoding, separators, line ends and plain writes.
#include "foundation/streams/TextWriter.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/CharEncoder.h"
#include "foundation/strings/CodePages.h"
#include "foundation/numbers/CursorWriters.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "foundation/strings/WideString.h"

namespace vek {

namespace {

// Added to twice the capacity when the base Flush grows the buffer, so a writer without a buffer
// starts with 4096 bytes.
constexpr int64_t kFirstGrowth = 4096;

// A null text counts as empty.
int64_t TextLength(const char* text) { return text == nullptr ? 0 : static_cast<int64_t>(std::strlen(text)); }

// Gives the worst-case bytes for a number written with the clamped digit count.
int32_t DigitsBytes(int32_t digits) { return MaxDigitsTextBytes(ClampDigitCount(digits)); }

}  // namespace

// Starts with the same UTF-8 encoder that SetEncoding picks for kEncodingUtf8.
TextWriter::TextWriter() : encoder(std::make_unique<CharEncoder>(*this)) {}

int64_t TextWriter::UnmappedCharacters() const { return encoder->UnmappedCount(); }

uint32_t TextWriter::FirstUnmappedCharacter() const { return encoder->FirstUnmapped(); }

void ReportUnmappedCharacters(const TextWriter& writer, const char* fileName)
{
    // Nothing is reported when every character could be mapped.
    const int64_t count = writer.UnmappedCharacters();
    if (count == 0)
        return;
    // The message carries, in this order: the file name, the count, the encoding's display name,
    // and the first unmapped character as text.
    Message message;
    message.code = message::kCharactersNotInEncoding;
    message.AddFileName(fileName);
    String text;
    message.AddIntegerText(count);
    message.AddText(EncodingDisplayName(writer.Encoding()));
    text.AssignCodePoint(writer.FirstUnmappedCharacter());
    message.AddText(text.CStr());
    (void)ReportMessage(message);
}

// Frees only a block the base Flush allocated. A buffer given through SetBuffer stays with the
// derived writer that owns it.
TextWriter::~TextWriter() { MemFree(ownedBlock); }

// ---- Room and buffer

bool TextWriter::MakeRoom(int64_t needed)
{
    // Checks at compile time that the encoder ids for UTF-16 equal the encoding ids.
    static_assert(kUtf16LeId == kEncodingUtf16Le && kUtf16BeId == kEncodingUtf16Be);
    // Flush is virtual, so each writer makes room in its own way. The request succeeds only if the
    // room is actually there afterwards, which is how a dropped write is detected.
    Flush(needed);
    return end - cursor >= needed;
}

bool TextWriter::EnsureRoomForChars(int64_t n)
{
    if (n < 0)
        n = 0;
    // A negative count counts as zero. Room is the worst case per character: kMaxUtf8CharBytes in
    // UTF-8, 2 in UTF-16, 1 in a code page. So 10 characters in UTF-16 reserve 20 bytes.
    int64_t perChar = encoding == kEncodingUtf8 ? kMaxUtf8CharBytes : (IsUtf16Encoding(encoding) ? 2 : 1);
    return end - cursor >= n * perChar || MakeRoom(n * perChar);
}

void TextWriter::Flush(int64_t room)
{
    int64_t used = cursor - start;
    // The new capacity is twice the old plus 4096, or used + room if that is more. Example: a
    // 4096-byte buffer with 4000 used and 100 asked grows to 12288.
    int64_t size = 2 * (end - start) + kFirstGrowth;
    if (size < used + room)
        size = used + room;
    // The size is capped at INT32_MAX for MemAlloc. When used + room exceeds even that, the buffer
    // stays and the asking write gets no room.
    if (size > INT32_MAX) {
        if (used + room > INT32_MAX)
            return;
        size = INT32_MAX;
    }
    char* block = static_cast<char*>(MemAlloc(static_cast<int32_t>(size)));
    // On a failed allocation the old buffer and cursor stay as they were.
    if (block == nullptr)
        return;
    if (used > 0)
        std::memcpy(block, start, static_cast<std::size_t>(used));
    MemFree(ownedBlock);
    ownedBlock = block;
    start = block;
    end = block + size;
    cursor = block + used;
}

// Nothing is copied or taken over: the caller keeps owning the block.
void TextWriter::SetBuffer(char* bufferStart, int64_t size, char* bufferCursor)
{
    start = bufferStart;
    end = bufferStart + size;
    cursor = bufferCursor;
}

std::string_view TextWriter::BufferedBytes() const
{
    // Empty when no buffer has been set or allocated yet.
    return start == nullptr ? std::string_view() : std::string_view(start, static_cast<std::size_t>(cursor - start));
}

int64_t TextWriter::TrailingSeparatorBytes()
{
    // The encoder trims by moving the cursor back. Restoring the cursor makes this a pure
    // measurement of the trailing separators.
    char* saved = cursor;
    encoder->TrimTrailingSeparators();
    int64_t n = saved - cursor;
    cursor = saved;
    return n;
}

// ---- Configuration

bool TextWriter::SetEncoding(int32_t id)
{
    // An id out of range changes nothing and returns false.
    if (id < 0 || id >= kEncodingCount)
        return false;
    encoding = id;
    if (id == kEncodingUtf8) {
        encoder = std::make_unique<CharEncoder>(*this);
    } else if (id == kEncodingUtf16Le) {
        encoder = std::make_unique<Utf16LeEncoder>(*this);
    } else if (id == kEncodingUtf16Be) {
        encoder = std::make_unique<Utf16BeEncoder>(*this);
    } else {
        // For a code page, the encoding and encoder change even without a table. The return value
        // only tells whether a table exists.
        auto pageEncoder = std::make_unique<CodePageEncoder>(*this, id);
        bool usable = pageEncoder->HasTable();
        encoder = std::move(pageEncoder);
        return usable;
    }
    return true;
}

bool TextWriter::SetEncodingByName(std::string_view name)
{
    int32_t id = EncodingFromName(name);
    return id >= 0 && SetEncoding(id);
}

void TextWriter::SetSeparator(uint32_t codePoint)
{
    // Stored as it is written, so that trimming compares the same character.
    char bytes[4];
    // separatorBytes keeps the encoded character with a terminating zero, for the UTF-8 path of
    // PutSeparator.
    int32_t n = Utf8EncodeChar(bytes, codePoint);
    const char* p = bytes;
    separator = Utf8NextCharIn(p, bytes + n);
    std::memcpy(separatorBytes, bytes, static_cast<std::size_t>(n));
    separatorBytes[n] = 0;
    separatorLength = n;
}

void TextWriter::SetLineEnd(std::string_view text)
{
    // Only the first bytes matter: enough to see whether the third ends inside a character.
    int32_t size = text.size() > 8 ? 8 : static_cast<int32_t>(text.size());
    int32_t n = size <= 3 ? size : Utf8SafeCut(text.data(), size, 3);
    std::memcpy(lineEnd, text.data(), static_cast<std::size_t>(n));
    lineEnd[n] = 0;
    lineEndLength = n;
}

void TextWriter::SetLineEndChar(uint32_t codePoint)
{
    // Unlike SetLineEnd, the whole encoded character is kept, whatever its length.
    lineEndLength = Utf8EncodeChar(lineEnd, codePoint);
    lineEnd[lineEndLength] = 0;
}

void TextWriter::SetLineEndCrLf() { SetLineEnd("\r\n"); }

void TextWriter::SetLineEndCr() { SetLineEnd("\r"); }

// ---- Plain output

void TextWriter::PutRawChar(uint8_t byte)
{
    // Each plain write first asks for room, and writes nothing when none can be had.
    if (EnsureRoom(1))
        encoder->PutRawChar(byte);
}

void TextWriter::PutRawCharRepeated(uint8_t byte, int32_t n)
{
    // A count below 1 writes nothing.
    if (n >= 1 && EnsureRoom(n))
        encoder->PutRawCharRepeated(byte, n);
}

void TextWriter::PutChar(uint32_t codePoint)
{
    // The room asked is the UTF-8 length of the code point.
    if (EnsureRoom(Utf8EncodedLength(codePoint)))
        encoder->PutChar(codePoint);
}

void TextWriter::PutText(const char* text)
{
    int64_t n = TextLength(text);
    // Texts longer than INT32_MAX bytes are dropped. A null text writes nothing.
    if (n <= INT32_MAX)
        PutTextBytes(text, static_cast<int32_t>(n));
}

void TextWriter::PutTextBytes(const char* bytes, int32_t n)
{
    if (bytes == nullptr || n < 1 || !EnsureRoom(n))
        return;
    // In UTF-8 the input bytes are the output bytes, so they are copied without the encoder.
    if (encoding == kEncodingUtf8) {
        std::memcpy(cursor, bytes, static_cast<std::size_t>(n));
        cursor += n;
    } else {
        encoder->PutTextBytes(bytes, n);
    }
}

void TextWriter::PutWrittenBytes(std::string_view bytes)
{
    // In pieces that fit the buffer, so that a buffered writer passes them on as they come instead
    // of growing for all of them.
    while (!bytes.empty()) {
        // With 10 bytes free and 25 to write, 10 are copied, then MakeRoom(1) lets Flush pass them
        // on and the next piece follows. If no room can be had, the rest is dropped.
        if (cursor == end && !MakeRoom(1))
            return;
        std::size_t n = std::min(bytes.size(), static_cast<std::size_t>(end - cursor));
        std::memcpy(cursor, bytes.data(), n);
        cursor += n;
        bytes.remove_prefix(n);
    }
}

void TextWriter::CopySettingsFrom(const TextWriter& other)
{
    // SetEncoding is called only on a change, so an encoder that already matches keeps its
    // unmapped count.
    if (other.encoding != encoding)
        (void)SetEncoding(other.encoding);
    // Going through SetSeparator rebuilds the separator bytes too. Counts of replaced texts are
    // not copied.
    SetSeparator(other.separator);
    std::memcpy(lineEnd, other.lineEnd, sizeof lineEnd);
    lineEndLength = other.lineEndLength;
    useHtmlEntities = other.useHtmlEntities;
    dialect = other.dialect;
}

void TextWriter::PutString(const String& text) { PutTextBytes(text.CStr(), text.Length()); }

void TextWriter::PutHeapText(ConstHeapText text) { PutTextBytes(text, HeapTextLength(text)); }

void TextWriter::PutFieldText(std::string_view text)
{
    // When no byte breaks the field, clean reaches the end and the text is written in one piece.
    size_t clean = 0;
    while (clean < text.size() && !BreaksField(text[clean]))
        ++clean;
    if (clean == text.size()) {
        PutTextBytes(text.data(), static_cast<int32_t>(text.size()));
        return;
    }
    NoteReplacedText(text);
    // Written in runs, each blank in place of a byte the field cannot hold.
    std::string_view kept = text.substr(0, FieldTextLength(text));
    // Example: "ab?cd", with ? a byte BreaksField flags, is written as "ab", a blank, "cd". A
    // breaking last byte still gets its blank. The text is first cut to FieldTextLength.
    size_t at = 0;
    while (at < kept.size()) {
        size_t run = at;
        while (run < kept.size() && !BreaksField(kept[run]))
            ++run;
        PutTextBytes(kept.data() + at, static_cast<int32_t>(run - at));
        if (run < kept.size())
            PutTextBytes(" ", 1);
        // run + 1 skips the byte that was replaced by the blank.
        at = run + 1;
    }
}

void TextWriter::NoteReplacedText(std::string_view text)
{
    // Every call is counted, but only the first keeps a copy.
    if (replacedTexts++ > 0)
        return;
    // The first such text, cut before a character, with blanks for what its field cannot hold.
    int32_t size = static_cast<int32_t>(text.size());
    int32_t n = Utf8SafeCut(text.data(), size, size < kFirstReplacedBytes ? size : kFirstReplacedBytes);
    for (int32_t i = 0; i < n; ++i)
        firstReplaced[i] = BreaksField(text[size_t(i)]) || text[size_t(i)] == 3 || text[size_t(i)] == 4 ? ' ' : text[size_t(i)];
    firstReplacedLength = n;
}

void TextWriter::NoteReplacedTexts(const TextWriter& later)
{
    if (later.replacedTexts == 0)
        return;
    // This writer's own first text wins. The later writer's text is taken only when this writer
    // has none.
    if (replacedTexts == 0) {
        std::memcpy(firstReplaced, later.firstReplaced, sizeof firstReplaced);
        firstReplacedLength = later.firstReplacedLength;
    }
    replacedTexts += later.replacedTexts;
}

void TextWriter::PutPascalString(const uint8_t* text)
{
    // The first byte is the length, so at most 255 bytes follow it.
    if (text != nullptr)
        PutTextBytes(reinterpret_cast<const char*>(text + 1), text[0]);
}

void TextWriter::PutWideString(const WideString& text)
{
    // Room is reserved per UTF-16 unit of the string.
    if (text.Length() > 0 && EnsureRoomForChars(text.Length()))
        encoder->PutUtf16Text(text.Units(), text.Length());
}

void TextWriter::PutInt(int32_t value)
{
    // Room for the longest integer text is asked before any digit is written.
    if (!EnsureRoom(kMaxIntTextBytes))
        return;
    // In UTF-8 the digits go straight to the cursor; other encodings go through the encoder.
    if (encoding == kEncodingUtf8)
        CursorPutInt(cursor, value);
    else
        encoder->PutInt(value);
}

void TextWriter::PutIntDigits(int32_t value, int32_t digits)
{
    if (!EnsureRoom(DigitsBytes(digits)))
        return;
    if (encoding == kEncodingUtf8)
        CursorPutIntDigits(cursor, value, ClampDigitCount(digits));
    else
        encoder->PutIntDigits(value, digits);
}

void TextWriter::PutInt64(int64_t value)
{
    if (!EnsureRoom(kMaxInt64TextBytes))
        return;
    if (encoding == kEncodingUtf8)
        CursorPutInt64(cursor, value);
    else
        encoder->PutInt64(value);
}

void TextWriter::PutInt64Digits(int64_t value, int32_t digits)
{
    // Goes through the encoder in every encoding, UTF-8 included.
    if (EnsureRoom(DigitsBytes(digits)))
        encoder->PutInt64Digits(value, digits);
}

void TextWriter::PutDouble(double value, const NumberFormat& format)
{
    if (EnsureRoom(kMaxNumberTextBytes))
        encoder->PutDouble(value, format);
}

void TextWriter::PutDoubleDefault(double value) { PutDouble(value, MainNumberFormat()); }

void TextWriter::PutSeparator()
{
    if (!EnsureRoom(separatorLength))
        return;
    // UTF-8 copies the stored separator bytes; other encodings encode the code point.
    if (encoding == kEncodingUtf8)
        PutShortUtf8(separatorBytes, separatorLength);
    else
        encoder->PutChar(separator);
}

void TextWriter::EndRow()
{
    // Trailing separators are trimmed before the line end. ChunkedTextWriter keeps them in its
    // newest chunk, so they are still reachable here.
    encoder->TrimTrailingSeparators();
    if (EnsureRoom(lineEndLength))
        PutLineEnd();
}

void TextWriter::PutLineEnd()
{
    // No room check here: callers reserve lineEndLength first.
    if (encoding == kEncodingUtf8)
        PutShortUtf8(lineEnd, lineEndLength);
    else
        encoder->PutTextBytes(lineEnd, lineEndLength);
}

// UTF-8 output is the text's own bytes, so the writer copies the most frequent small pieces
// (separators, line ends, texts, integers) itself and spares the encoder call; the encoder would
// write the same bytes.
void TextWriter::PutShortUtf8(const char* bytes, int32_t n)
{
    // No room check here: the caller has already reserved n bytes.
    for (int32_t i = 0; i < n; ++i)
        *cursor++ = bytes[i];
}

// ---- Lines

void TextWriter::WriteLine(const char* text)
{
    int64_t n = TextLength(text);
    // An empty or null text writes no line at all, not even the line end.
    if (n > 0 && n <= INT32_MAX)
        WriteBytesLine(text, static_cast<int32_t>(n));
}

void TextWriter::WriteBytesLine(const char* bytes, int32_t n)
{
    // Room for the text and the line end is asked in one request. The sum is computed in 64 bits,
    // so it cannot overflow int32_t.
    if (bytes == nullptr || n < 1 || !EnsureRoom(int64_t{n} + lineEndLength))
        return;
    encoder->PutTextBytes(bytes, n);
    PutLineEnd();
}

void TextWriter::WriteHeapTextLine(ConstHeapText text) { WriteBytesLine(text, HeapTextLength(text)); }

void TextWriter::WriteCharLine(uint8_t byte)
{
    // A zero byte writes nothing.
    if (byte == 0 || !EnsureRoom(1 + lineEndLength))
        return;
    encoder->PutRawChar(byte);
    PutLineEnd();
}

void TextWriter::WriteTaggedLine(uint8_t tag, const char* text)
{
    int64_t n = TextLength(text);
    // A tagged line is the tag, the separator, the text and the line end. An empty text writes
    // nothing.
    if (n < 1 || n > INT32_MAX || !EnsureRoom(1 + separatorLength + n + lineEndLength))
        return;
    encoder->PutRawChar(tag);
    encoder->PutChar(separator);
    encoder->PutTextBytes(text, static_cast<int32_t>(n));
    PutLineEnd();
}

void TextWriter::WriteTaggedHeapTextLine(uint8_t tag, ConstHeapText text)
{
    int32_t n = HeapTextLength(text);
    // Unlike WriteTaggedLine, only a null text is skipped: an empty heap text still gives the tag,
    // the separator and the line end.
    if (text == nullptr || !EnsureRoom(1 + separatorLength + int64_t{n} + lineEndLength))
        return;
    encoder->PutRawChar(tag);
    encoder->PutChar(separator);
    encoder->PutTextBytes(text, n);
    PutLineEnd();
}

void TextWriter::WriteTaggedCharLine(uint8_t tag, uint8_t byte)
{
    if (!EnsureRoom(2 + separatorLength + lineEndLength))
        return;
    encoder->PutRawChar(tag);
    encoder->PutChar(separator);
    encoder->PutRawChar(byte);
    PutLineEnd();
}

void TextWriter::WriteTaggedIntLine(uint8_t tag, int32_t value)
{
    if (!EnsureRoom(1 + separatorLength + kMaxIntTextBytes + lineEndLength))
        return;
    encoder->PutRawChar(tag);
    encoder->PutChar(separator);
    encoder->PutInt(value);
    PutLineEnd();
}

void TextWriter::WriteTaggedInt64Line(uint8_t tag, int64_t value)
{
    if (!EnsureRoom(1 + separatorLength + kMaxInt64TextBytes + lineEndLength))
        return;
    encoder->PutRawChar(tag);
    encoder->PutChar(separator);
    encoder->PutInt64(value);
    PutLineEnd();
}

void TextWriter::WriteTaggedFlagLine(uint8_t tag, bool flag)
{
    // Flag lines have no separator: the tag is followed directly by + or -.
    if (!EnsureRoom(2 + lineEndLength))
        return;
    encoder->PutRawChar(tag);
    encoder->PutRawChar(flag ? '+' : '-');
    PutLineEnd();
}

void TextWriter::PutKeyPrefix(const char* key, int64_t keyLength)
{
    // No room check here: each WriteKey method reserves the key, the separator and the value
    // first.
    encoder->PutTextBytes(key, static_cast<int32_t>(keyLength));
    encoder->PutChar(separator);
}

void TextWriter::WriteKeyTextLine(const char* key, const char* text)
{
    int64_t keyLength = TextLength(key);
    int64_t n = TextLength(text);
    // An empty text writes nothing. A null or empty key still writes the separator before the
    // text.
    if (n < 1 || n > INT32_MAX || keyLength > INT32_MAX ||
        !EnsureRoom(keyLength + separatorLength + n + lineEndLength))
        return;
    PutKeyPrefix(key, keyLength);
    encoder->PutTextBytes(text, static_cast<int32_t>(n));
    PutLineEnd();
}

void TextWriter::WriteKeyHeapTextLine(const char* key, ConstHeapText text)
{
    int64_t keyLength = TextLength(key);
    int32_t n = HeapTextLength(text);
    // Only a null text is skipped, so an empty heap text still writes the key, the separator and
    // the line end.
    if (text == nullptr || keyLength > INT32_MAX || !EnsureRoom(keyLength + separatorLength + n + lineEndLength))
        return;
    PutKeyPrefix(key, keyLength);
    encoder->PutTextBytes(text, n);
    PutLineEnd();
}

void TextWriter::WriteKeyCharLine(const char* key, uint8_t byte)
{
    int64_t keyLength = TextLength(key);
    if (keyLength > INT32_MAX || !EnsureRoom(keyLength + separatorLength + 1 + lineEndLength))
        return;
    PutKeyPrefix(key, keyLength);
    encoder->PutRawChar(byte);
    PutLineEnd();
}

void TextWriter::WriteKeyIntLine(const char* key, int32_t value)
{
    int64_t keyLength = TextLength(key);
    if (keyLength > INT32_MAX || !EnsureRoom(keyLength + separatorLength + kMaxIntTextBytes + lineEndLength))
        return;
    PutKeyPrefix(key, keyLength);
    encoder->PutInt(value);
    PutLineEnd();
}

void TextWriter::WriteKeyInt64Line(const char* key, int64_t value)
{
    int64_t keyLength = TextLength(key);
    if (keyLength > INT32_MAX || !EnsureRoom(keyLength + separatorLength + kMaxInt64TextBytes + lineEndLength))
        return;
    PutKeyPrefix(key, keyLength);
    encoder->PutInt64(value);
    PutLineEnd();
}

void TextWriter::WriteKeyFlagLine(const char* key, bool flag)
{
    int64_t keyLength = TextLength(key);
    // The key is followed directly by + or -, with no separator.
    if (keyLength > INT32_MAX || !EnsureRoom(keyLength + 1 + lineEndLength))
        return;
    encoder->PutTextBytes(key, static_cast<int32_t>(keyLength));
    encoder->PutRawChar(flag ? '+' : '-');
    PutLineEnd();
}

}  // namespace vek
