// TextImportReader: the record reader of the text import, its field getters and amount cleaning.
//
// The buffer holds `capacity` bytes of the file (kBufferBytes, or more read ahead) from
// bufferPosition on:
//
//   buffer            readPosition                       dataEnd       buffer + capacity
//   | records handed out | rest not yet cut into records   | free space  |
//
// A record is cut in the window of at most kBufferBytes from readPosition: when its whole terminator
// lies in the window; otherwise, while the window is short of kBufferBytes, the rest moves to the
// front and the buffer is filled behind it. A full window without a record is a record too long to
// read (3817). At the end of the file the rest is the last record, without a terminator. The window,
// not the buffer, bounds a record, so a reader that reads ahead cuts the same records.
#include "files/textimport/TextImportReader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "files/format/AmountText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "foundation/streams/ByteFile.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/Utf8.h"

namespace vek {

namespace {

// The character previews show in place of blanks, byte-order marks and skipped or dropped
// characters, so each hidden character still takes one column.
constexpr uint32_t kPreviewDot = '.';
// U+2212, the minus sign of typeset figures, which some programs export.
constexpr std::string_view kMinusSign = "\xE2\x88\x92";

// The characters of a UTF-8 setting text, each beyond U+FFFF as U+FFFD.
std::vector<uint32_t> SettingChars(const std::string& text)
{
    std::vector<uint32_t> chars;
    const char* p = text.data();
    const char* end = p + text.size();
    // Each call moves p past one character, so the loop ends exactly at end; an empty setting
    // gives no characters.
    while (p < end)
        chars.push_back(Utf8NextCharIn(p, end));
    return chars;
}

// Only ' ' is trimmed, not tabs or other blanks. For example "  ab " becomes "ab", and a text of
// blanks only becomes empty.
void TrimBlanks(std::string& text)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    size_t last = text.find_last_not_of(' ');
    // The tail is cut first so that the index `first`, counted from the front, stays valid for the
    // second erase.
    text.erase(last + 1);
    text.erase(0, first);
}

void AppendUtf8(std::string& out, uint32_t c)
{
    char bytes[4];
    // Utf8EncodeChar reports how many of the four bytes it wrote, and only those are appended.
    out.append(bytes, size_t(Utf8EncodeChar(bytes, c)));
}

}  // namespace

TextImportReader::TextImportReader(const ImportReaderSettings& readerSettings) : settings(readerSettings) {}

TextImportReader::~TextImportReader()
{
    Close();
}

// Fills the lookup tables every record getter relies on: the skip and drop sets (65536 entries
// each), the translation table, the byte map for 8-bit pages, and the record syntax. Open calls it
// before any record is read, so the tables always match the current settings.
void TextImportReader::BuildClasses()
{
    int32_t encoding = settings.encoding;
    bool eightBit = IsCodePageEncoding(encoding);
    // Sets hold code points, or byte values for the 8-bit pages.
    auto member = [&](uint32_t c) -> uint32_t { return eightBit && c >= 128 ? CodePageByteFromChar(c, encoding) : c; };
    skipSet.assign(65536, false);
    dropSet.assign(65536, false);
    dropActive = false;
    // Control characters below 32 are always skipped, whatever the settings say.
    for (uint32_t c = 0; c < 32; ++c)
        skipSet[c] = true;
    for (uint32_t c : SettingChars(settings.skipChars)) {
        uint32_t m = member(c);
        // A member of 0, or of 65536 and above, is not entered: the sets have 65536 entries, and
        // this test never marks entry 0.
        if (m != 0 && m < 65536)
            skipSet[m] = true;
    }
    if (settings.dropControlChars) {
        for (uint32_t c = 0; c < 32; ++c)
            dropSet[c] = true;
        // dropActive stays false while nothing is dropped, so ExtractField's plain-field check can
        // pass over dropSet entirely.
        dropActive = true;
    }
    for (uint32_t c : SettingChars(settings.dropChars)) {
        uint32_t m = member(c);
        if (m != 0 && m < 65536) {
            dropSet[m] = true;
            dropActive = true;
        }
    }
    translation.clear();
    std::vector<uint32_t> from = SettingChars(settings.translateFrom);
    std::vector<uint32_t> to = SettingChars(settings.translateTo);
    // Surplus characters of the longer list are ignored. With from "abc" and to "xy", a becomes x,
    // b becomes y, and c is left as it is.
    size_t pairs = std::min(from.size(), to.size());
    for (size_t i = 0; i < pairs; ++i) {
        if (from[i] == to[i] || from[i] >= 65536)
            continue;
        // The identity table is built only at the first pair that really changes something. The
        // table therefore stays empty when nothing translates, and ExtractField's fast path
        // depends on that emptiness.
        if (translation.empty()) {
            translation.resize(65536);
            for (uint32_t c = 0; c < 65536; ++c)
                translation[c] = uint16_t(c);
        }
        // Entries are 16 bits wide, so a target beyond U+FFFF is stored as kReplacementChar.
        translation[from[i]] = uint16_t(to[i] < 65536 ? to[i] : kReplacementChar);
    }
    codePageMap.clear();
    if (eightBit) {
        codePageMap.resize(256);
        for (uint32_t b = 0; b < 256; ++b) {
            // For 8-bit pages each byte's skip, drop and translation are folded into one lookup. A
            // hidden byte maps to 0, which AppendValue and PreviewField take as nothing to output.
            // Byte 0 itself is not marked hidden by this test.
            bool hidden = b != 0 && (skipSet[b] || (dropActive && dropSet[b]));
            codePageMap[b] = hidden ? 0 : uint16_t(Translate(CodePageCharToUnicode(uint8_t(b), encoding)));
        }
    }
    // The syntax is built last, from the same settings the sets came from.
    syntax = RecordSyntax(settings);
}

bool TextImportReader::Open(const char* filePath)
{
    // Opening again first releases the previous file, its buffers and its record pointers.
    Close();
    path = filePath != nullptr ? filePath : "";
    BuildClasses();
    file = NewByteFile();
    if (!file) {
        SetOutOfMemoryError();
        return false;
    }
    if (!file->OpenForRead(path.c_str())) {
        file.reset();
        return false;
    }
    // No more than the file holds (a file that grows meanwhile is read in more pieces): a read-ahead
    // of a megabyte for every small file cost more than reading it. Not cleared: only what the file
    // gave is read from it.
    const int64_t fileBytes = file->GetSize();
    // A file smaller than readAhead gets a buffer of its size plus one byte, but never less than
    // kBufferBytes; a larger file, or one of unknown (negative) size, gets readAhead. The spare
    // byte keeps the room above zero once the whole file is in, so the next Fill reads 0 bytes and
    // sets atEnd instead of returning for lack of room.
    capacity = fileBytes >= 0 && fileBytes < readAhead ? std::max<int32_t>(int32_t(fileBytes) + 1, kBufferBytes) : readAhead;
    buffer = std::make_unique_for_overwrite<char[]>(size_t(capacity));
    // Rewind passes over any byte-order mark and makes the first fill; its read failures show
    // through Stopped.
    Rewind();
    return !Stopped();
}

void TextImportReader::Close()
{
    if (file) {
        file->Close();
        file.reset();
    }
    // With every pointer reset, NextRecord and the field getters treat the reader as holding no
    // record.
    buffer.reset();
    joinBuffer.reset();
    readPosition = dataEnd = nullptr;
    recordStart = recordEnd = nullptr;
}

// Reads directly from the file, past the buffer. Seek(Tell()) then empties the buffer at the first
// byte not yet cut into records, so the next NextRecord refills from there.
int64_t TextImportReader::ReadAt(void* target, int64_t position, int64_t n)
{
    if (!file || n <= 0)
        return 0;
    file->SetPosition(position);
    int64_t got = file->Read(target, n);
    // The buffer no longer follows the file position.
    Seek(Tell());
    return got;
}

// The file offset of the first byte not yet cut into records: the offset of the buffer's start
// plus what has been handed out.
int64_t TextImportReader::Tell() const
{
    if (!buffer)
        return 0;
    return bufferPosition + (readPosition - buffer.get());
}

void TextImportReader::Seek(int64_t position)
{
    if (!file || !buffer)
        return;
    // The buffer is emptied rather than searched, so the next Fill reads from this position. A
    // pending line-feed skip is cleared so it cannot swallow a byte at the new place.
    bufferPosition = position;
    file->SetPosition(position);
    readPosition = dataEnd = buffer.get();
    atEnd = false;
    skipLineFeed = false;
}

void TextImportReader::Rewind()
{
    if (!file || !buffer)
        return;
    // The head is zeroed, and every mark test also checks got, so a file shorter than a mark never
    // matches.
    uint8_t head[16] = {};
    int64_t got = ReadFile(0, head, sizeof head);
    int32_t bomLength = 0;
    int32_t bomEncoding = -1;
    if (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        bomLength = 3;
        bomEncoding = kEncodingUtf8;
    } else if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        bomLength = 2;
        bomEncoding = kEncodingUtf16Le;
    } else if (got >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
        bomLength = 2;
        bomEncoding = kEncodingUtf16Be;
    }
    // A mark of another encoding says that the setup does not fit the file; only UTF-8 and UTF-16
    // marks are told apart from text.
    bomMismatch = bomEncoding >= 0 && bomEncoding != settings.encoding;
    failure = 0;
    Seek(bomLength);
    recordCount = 0;
    recordStart = recordEnd = nullptr;
    Fill();
}

// Moves the unread rest to the buffer front, adding the consumed bytes to bufferPosition, then
// reads behind it. With capacity 8, readPosition 5 and dataEnd 8, the 3 bytes move to the front,
// bufferPosition grows by 5, and up to 5 bytes are read at bufferPosition + 3. False when the
// buffer is full (atEnd unchanged) or the file gives nothing (atEnd set).
bool TextImportReader::Fill()
{
    char* start = buffer.get();
    int64_t rest = dataEnd - readPosition;
    if (readPosition != start) {
        std::memmove(start, readPosition, size_t(rest));
        bufferPosition += readPosition - start;
        readPosition = start;
        dataEnd = start + rest;
    }
    int64_t room = capacity - rest;
    if (room <= 0)
        return false;
    // Reads at an explicit offset, the file offset of dataEnd, so a position left elsewhere by
    // ReadAt does not matter.
    int64_t got = ReadFile(bufferPosition + rest, dataEnd, room);
    if (got <= 0) {
        atEnd = true;
        return false;
    }
    dataEnd += got;
    return true;
}

// Without quietStop, this positions and then reads. With quietStop it reads at an offset and keeps
// only the first failure, which Stopped then reports.
int64_t TextImportReader::ReadFile(int64_t position, void* target, int64_t n)
{
    if (quietStop == nullptr) {
        file->SetPosition(position);
        return file->Read(target, n);
    }
    int64_t got = file->ReadAt(position, target, n);
    if (got < 0 && failure == 0)
        failure = message::kReadFailed;
    return got;
}

bool TextImportReader::Stopped() const
{
    // Without quietStop, any pending error stops the reader. With it, only the reader's own first
    // failure or the shared flag stops it; the flag is read relaxed, as a plain signal.
    if (quietStop == nullptr)
        return IsErrorPending();
    return failure != 0 || quietStop->load(std::memory_order_relaxed);
}

bool TextImportReader::NextRecord()
{
    if (!file || !buffer || Stopped())
        return false;
    if (bomMismatch) {
        recordCount = 1;
        ReportRecord(message::kImportWrongEncoding, EncodingShortName(settings.encoding));
        return false;
    }
    for (;;) {
        // A cut that set skipLineFeed leaves a following '\n' unit to be passed over here once a
        // whole unit is buffered. Any other unit begins the next record; while no unit is buffered
        // the skip stays pending.
        if (skipLineFeed && dataEnd - readPosition >= syntax.UnitSize()) {
            if (syntax.UnitAt(readPosition) == '\n')
                readPosition += syntax.UnitSize();
            skipLineFeed = false;
        }
        // The window reaches at most kBufferBytes past readPosition, so a record never exceeds
        // kBufferBytes, however large the buffer is.
        const char* windowEnd = dataEnd - readPosition > kBufferBytes ? readPosition + kBufferBytes : dataEnd;
        bool full = windowEnd - readPosition >= kBufferBytes;
        // The rest counts as a final record without a terminator only when the file has ended and
        // the window reaches all buffered data.
        RecordSyntax::Cut cut = syntax.CutRecord(readPosition, windowEnd, atEnd && windowEnd == dataEnd, full);
        if (cut.kind == RecordSyntax::CutKind::needMore) {
            Fill();
            if (Stopped())
                return false;  // the file could not be read (606)
            continue;
        }
        if (cut.kind == RecordSyntax::CutKind::tooLong) {
            // The too-long record is counted so that the message names its line.
            ++recordCount;
            recordStart = recordEnd = nullptr;
            ReportRecord(message::kImportRecordTooLong, std::to_string(kBufferBytes));
            return false;
        }
        if (cut.kind == RecordSyntax::CutKind::end)
            return false;
        // The record runs from readPosition to cut.recordEnd, terminator excluded, and the next
        // one starts at cut.next. A record in the wrong encoding ends reading, as CheckRecord
        // reports.
        skipLineFeed = cut.skipLineFeed;
        recordStart = readPosition;
        recordEnd = cut.recordEnd;
        readPosition = const_cast<char*>(cut.next);
        ++recordCount;
        return CheckRecord();
    }
}

bool TextImportReader::CheckRecord()
{
    bool good = syntax.IsWellFormed(recordStart, recordEnd);
    if (!good)
        ReportRecord(message::kImportWrongEncoding, EncodingShortName(settings.encoding));
    return good;
}

// In quiet mode only the first failure code is kept. Otherwise the pending error gets the file
// name, the record count as the line, and the extra text. An error already pending is left as it
// is, so the first damage wins.
void TextImportReader::ReportRecord(int32_t code, std::string_view extra)
{
    if (quietStop != nullptr) {
        if (failure == 0)
            failure = code;
        return;
    }
    if (IsErrorPending())
        return;
    SetErrorCode(code);
    Message& message = GetPendingError().message;
    message.AddFileName(path.c_str());
    std::string line = std::to_string(recordCount);
    message.AddText(line.c_str());
    message.AddTextBytes(extra.data(), int32_t(extra.size()));
}

// Joins the current record with the next n - 1 into joinBuffer, putting the syntax's separator
// between them unless positions are fixed. With ';' as separator, n 3 and records "a", "b", "c",
// the result is "a;b;c". When the file ends early, what was joined so far stands; a result longer
// than kBufferBytes is refused as too long.
bool TextImportReader::JoinRecords(int32_t n)
{
    if (n <= 1 || recordStart == nullptr)
        return true;
    if (!joinBuffer)
        joinBuffer = std::make_unique<char[]>(size_t(kBufferBytes));
    char* out = joinBuffer.get();
    int64_t used = recordEnd - recordStart;
    // memmove, because the current record may already be a joined record lying in joinBuffer
    // itself.
    std::memmove(out, recordStart, size_t(used));
    for (int32_t i = 1; i < n; ++i) {
        if (!NextRecord())
            break;
        int64_t extra = (settings.fixedPositions ? 0 : syntax.SeparatorLength()) + (recordEnd - recordStart);
        if (used + extra > kBufferBytes) {
            ReportRecord(message::kImportRecordTooLong, std::to_string(kBufferBytes));
            return false;
        }
        if (!settings.fixedPositions) {
            std::memcpy(out + used, syntax.SeparatorBytes(), size_t(syntax.SeparatorLength()));
            used += syntax.SeparatorLength();
        }
        std::memcpy(out + used, recordStart, size_t(recordEnd - recordStart));
        used += recordEnd - recordStart;
    }
    // A NextRecord that failed rather than ran out of records shows here, and the joined text is
    // then not handed out.
    if (Stopped())
        return false;
    recordStart = out;
    recordEnd = out + used;
    return true;
}

// Walks n - 1 separators; a field past the record's last one gives an empty view. A quoted field
// is rebuilt into `unquoted` and the view points into it, so the caller keeps that string alive
// while using the view.
std::string_view TextImportReader::SelectField(int32_t n, std::string& unquoted) const
{
    const char* p = recordStart;
    const char* end = recordEnd;
    if (p == nullptr)
        return {};
    for (int32_t i = 1; i < n; ++i) {
        const char* s = syntax.FieldEnd(p, end);
        if (s == end)
            return {};
        p = s + syntax.SeparatorLength();
    }
    const char* stop = syntax.FieldEnd(p, end);
    const char* close = nullptr;
    // A field that is not quoted, or whose quote does not close inside the field, is returned as
    // its raw bytes.
    if (!syntax.IsQuoteAt(p, stop) || !syntax.FindClosingQuote(p, stop, false, close))
        return {p, size_t(stop - p)};
    // The text between the quotes with each doubled quote made one and each line end a blank (no
    // text of a base holds a line break), then what follows the closing quote up to the separator.
    unquoted.clear();
    char blank[4];
    // The blank is encoded in the file's encoding, because `unquoted` holds file bytes that
    // AppendValue decodes later.
    int32_t blankLength = EncodeInFile(blank, ' ', settings.encoding);
    for (const char* q = p + syntax.UnitSize(); q < close; q += syntax.UnitSize()) {
        uint32_t unit = syntax.UnitAt(q);
        if (unit == '\r' || unit == '\n') {
            unquoted.append(blank, size_t(blankLength));
            // A "\r\n" pair becomes one blank, not two.
            if (unit == '\r' && q + syntax.UnitSize() < close && syntax.UnitAt(q + syntax.UnitSize()) == '\n')
                q += syntax.UnitSize();
            continue;
        }
        unquoted.append(q, size_t(syntax.UnitSize()));
        if (unit == '"')
            q += syntax.UnitSize();
    }
    // Whatever follows the closing quote, up to the separator, is kept as it stands.
    unquoted.append(close + syntax.UnitSize(), size_t(stop - close - syntax.UnitSize()));
    return unquoted;
}

int32_t TextImportReader::CountFields() const
{
    return syntax.CountFields(recordStart, recordEnd);
}

// Returns one character and moves p past it. UTF-16 takes two bytes in the encoding's order, 8-bit
// pages return the raw byte as an index into codePageMap, and UTF-8 is decoded. Every result is at
// most 0xFFFF, so it can index the 65536-entry sets.
uint32_t TextImportReader::NextChar(const char*& p, const char* end) const
{
    if (syntax.UnitSize() == 2) {
        const auto* u = reinterpret_cast<const uint8_t*>(p);
        p += 2;
        uint32_t unit = settings.encoding == kEncodingUtf16Le ? uint32_t(u[0] | (u[1] << 8)) : uint32_t((u[0] << 8) | u[1]);
        // Each half of a pair takes its position; characters beyond U+FFFF are not kept.
        return unit >= 0xD800 && unit <= 0xDFFF ? kReplacementChar : unit;
    }
    if (!codePageMap.empty())
        return uint8_t(*p++);
    uint32_t c = Utf8NextCharIn(p, end);
    return c > 0xFFFF ? kReplacementChar : c;
}

// Numbers characters, or bytes when UsesByteCounts is set, from 1 and appends those at positions
// begin to end. With byte counts, "äb" in UTF-8 puts ä at 1 (width 2) and b at 3, so begin 2 and
// end 3 give only "b". Dropped characters take no position; skipped ones take their position but
// are not output.
void TextImportReader::AppendValue(std::string& out, std::string_view selection, int32_t begin, int32_t end) const
{
    const char* p = selection.data();
    const char* stop = p + selection.size();
    bool byteCounts = settings.UsesByteCounts();
    bool eightBit = !codePageMap.empty();
    int32_t position = 1;
    while (p < stop && position <= end) {
        const char* start = p;
        // A lone trailing byte of a UTF-16 text is left out.
        if (syntax.UnitSize() == 2 && stop - p < 2)
            break;
        bool continuation = syntax.UnitSize() == 1 && !eightBit && Utf8IsContinuation(uint8_t(*p));
        uint32_t c = NextChar(p, stop);
        if (IsDropped(c))
            continue;
        int32_t width = byteCounts ? int32_t(p - start) : 1;
        // A selection that begins inside a character leaves the character out.
        if (position >= begin && !continuation && !IsSkipped(c)) {
            if (eightBit) {
                uint32_t mapped = codePageMap[c];
                if (mapped != 0)
                    AppendUtf8(out, mapped);
            } else {
                AppendUtf8(out, Translate(c));
            }
        }
        position += width;
    }
}

// A part whose numbers are all zero selects nothing. With fixed positions, begin and end count
// within the whole record; otherwise they count within the field (field 1 when 0 is given).
void TextImportReader::ExtractField(std::string& out, const FieldSpec& part) const
{
    if (recordStart == nullptr)
        return;
    std::string unquoted;
    std::string_view selection;
    if (settings.fixedPositions) {
        if (part.begin == 0 && part.end == 0)
            return;
        selection = Record();
    } else {
        if (part.field == 0 && part.begin == 0 && part.end == 0)
            return;
        selection = SelectField(part.field != 0 ? part.field : 1, unquoted);
    }
    // The length is counted in units: bytes, or 2-byte units for UTF-16. end is only clipped
    // against it, and AppendValue stops at the text's real end.
    int32_t length = int32_t(selection.size()) / syntax.UnitSize();
    int32_t begin = part.begin != 0 ? part.begin : 1;
    int32_t end = part.end != 0 ? std::min(part.end, length) : length;
    // For example, begin 10 in a field of 5 units selects nothing.
    if (begin > end)
        return;
    if (settings.fixedPositions || part.begin > 1) {
        AppendValue(out, selection, begin, end);
        return;
    }
    // A whole field of printable ASCII that no class touches goes over as it stands.
    if (syntax.UnitSize() == 1 && codePageMap.empty() && translation.empty() && end == length) {
        bool plain = true;
        for (char c : selection) {
            uint8_t b = uint8_t(c);
            if (b < 0x20 || b >= 0x80 || skipSet[b] || (dropActive && dropSet[b])) {
                plain = false;
                break;
            }
        }
        if (plain) {
            out.append(selection);
            return;
        }
    }
    AppendValue(out, selection, begin, end);
}

// Parts are joined with nothing between them; only the joined text is trimmed.
void TextImportReader::GetText(std::string& out, const FieldDefinition& definition) const
{
    out.clear();
    for (const FieldSpec& part : definition.parts)
        ExtractField(out, part);
    TrimBlanks(out);
}

// Each part is followed by its suffix, and nothing is trimmed.
void TextImportReader::GetTextWithSuffixes(std::string& out, const FieldDefinition& definition) const
{
    out.clear();
    for (const FieldSpec& part : definition.parts) {
        ExtractField(out, part);
        out += part.suffix;
    }
}

// Parts are separated by tabs and nothing is trimmed, so an empty part still holds its place
// between the tabs.
void TextImportReader::GetTabbedText(std::string& out, const FieldDefinition& definition) const
{
    out.clear();
    bool first = true;
    for (const FieldSpec& part : definition.parts) {
        if (!first)
            out += '\t';
        first = false;
        ExtractField(out, part);
        out += part.suffix;
    }
}

// An empty value is left out, and the suffix placed before a value is always that of the part just
// before it. With parts "x" (suffix "-"), "" (suffix "/") and "z", the result is "x/z". When every
// value is empty, the first part's text is used. Case codes 2 to 5 select change modes 0 to 3.
void TextImportReader::GetJoinedText(std::string& out, const FieldDefinition& definition, int32_t caseCode) const
{
    out.clear();
    std::string value;
    for (size_t i = 0; i < definition.parts.size(); ++i) {
        value.clear();
        ExtractField(value, definition.parts[i]);
        if (value.empty())
            continue;
        if (!out.empty() && i > 0)
            out += definition.parts[i - 1].suffix;
        out += value;
    }
    TrimBlanks(out);
    if (out.empty() && !definition.parts.empty())
        out = definition.parts.front().text;
    if (caseCode >= 2 && caseCode <= 5 && !out.empty()) {
        CStrChangeCase(out.data(), caseCode - 2);
        // The length is reset to the C string's length once the case has been changed in place.
        out.resize(std::strlen(out.c_str()));
    }
}

void TextImportReader::GetStamp(StampedText& stamp, const FieldDefinition& definition) const
{
    std::string text;
    GetText(text, definition);
    // The same fallback as GetJoinedText: an empty reading takes the first part's constant text.
    if (text.empty() && !definition.parts.empty())
        text = definition.parts.front().text;
    stamp.ParseCStr(text.c_str());
}

// Each part's value must equal its text exactly; a definition without parts always matches.
bool TextImportReader::MatchesConstants(const FieldDefinition& definition) const
{
    std::string value;
    for (const FieldSpec& part : definition.parts) {
        value.clear();
        ExtractField(value, part);
        if (value != part.text)
            return false;
    }
    return true;
}

// Values are joined with single blanks, all of them even after a mismatch, so the caller gets the
// words together with the result of the match.
bool TextImportReader::GetWordsAndMatch(std::string& out, const FieldDefinition& definition) const
{
    out.clear();
    bool matched = true;
    std::string value;
    for (const FieldSpec& part : definition.parts) {
        value.clear();
        ExtractField(value, part);
        if (value != part.text)
            matched = false;
        if (!out.empty())
            out += ' ';
        out += value;
    }
    return matched;
}

// Splits the parts into terms at suffixes that end in an operator; inside a term, parts and their
// other suffixes are joined. Each term is read by ParseAmount and written back by
// CursorPutExactAmount, so with ',' as the decimal, "1 234,50" becomes a plain number before the
// formula sees it. An empty term passes as it is.
bool TextImportReader::GetAmountExpression(std::string& out, const FieldDefinition& definition, uint16_t decimalChar) const
{
    out.clear();
    if (definition.parts.empty())
        return true;
    // A term that is not a number would be read by the formula compiler as something else: a date
    // "2024-01-05" as a difference, "--5" as a negation.
    auto cleanTerm = [&](std::string& term) {
        TrimBlanks(term);
        if (term.empty())
            return true;
        double value = ParseAmount(term, decimalChar);
        if (!std::isfinite(value))
            return false;
        char text[kMaxAmountTextBytes];
        char* cursor = text;
        CursorPutExactAmount(cursor, value);
        term.assign(text, size_t(cursor - text));
        return true;
    };
    // On refusal `out` holds the failing term, so the caller can name it.
    auto refuse = [&](std::string& term) {
        out.swap(term);
        return false;
    };
    std::string term;
    ExtractField(term, definition.parts.front());
    for (size_t i = 1; i < definition.parts.size(); ++i) {
        const std::string& suffix = definition.parts[i - 1].suffix;
        if (EndsWithOperator(suffix)) {
            if (!cleanTerm(term))
                return refuse(term);
            out += term;
            out += suffix;
            term.clear();
        } else {
            term += suffix;
        }
        ExtractField(term, definition.parts[i]);
    }
    if (!cleanTerm(term))
        return refuse(term);
    out += term;
    // The last part's suffix is added after the final term, for example a closing bracket.
    out += definition.parts.back().suffix;
    return true;
}

uint32_t TextImportReader::PreviewChar(uint32_t character) const
{
    if (character == ' ' || character == 0xFEFF || IsSkipped(character) || IsDropped(character))
        return kPreviewDot;
    return Translate(character);
}

// At most width characters are shown. With byte counts, each extra byte of a character adds a dot,
// so columns line up with byte positions: "ä" in UTF-8 shows as "ä.".
void TextImportReader::PreviewRecord(std::string& out, int32_t width) const
{
    out.clear();
    if (recordStart == nullptr)
        return;
    const char* p = recordStart;
    int32_t shown = 0;
    while (p < recordEnd && shown < width) {
        const char* start = p;
        if (syntax.UnitSize() == 2 && recordEnd - p < 2)
            break;
        uint32_t c = NextChar(p, recordEnd);
        if (!codePageMap.empty()) {
            uint32_t mapped = codePageMap[c];
            // For 8-bit pages, hidden bytes (mapped to 0) and blanks both show as the preview dot.
            AppendUtf8(out, mapped == 0 || mapped == ' ' ? kPreviewDot : mapped);
            ++shown;
            continue;
        }
        AppendUtf8(out, PreviewChar(c));
        ++shown;
        if (settings.UsesByteCounts()) {
            for (const char* extra = start + 1; extra < p && shown < width; ++extra, ++shown)
                out += '.';
        }
    }
}

void TextImportReader::PreviewField(std::string& out, int32_t field) const
{
    out.clear();
    if (recordStart == nullptr)
        return;
    std::string unquoted;
    std::string_view selection = settings.fixedPositions ? Record() : SelectField(field, unquoted);
    const char* p = selection.data();
    const char* end = p + selection.size();
    // Output stops once it passes 1000 bytes. The check comes before each character, so the last
    // character may go slightly beyond that.
    while (p < end && out.size() < 1000) {
        if (syntax.UnitSize() == 2 && end - p < 2)
            break;
        uint32_t c = NextChar(p, end);
        uint32_t shown = !codePageMap.empty() ? codePageMap[c] : (IsSkipped(c) || IsDropped(c) ? 0 : Translate(c));
        // A hidden character shows as a dot only with fixed positions, where it must keep its
        // column; in a separated field it is left out.
        if (shown == 0) {
            if (settings.fixedPositions)
                out += '.';
            continue;
        }
        AppendUtf8(out, shown);
    }
}

// --- Amount texts ---------------------------------------------------------------------------------

namespace {

// The bytes of a grouping mark at `at`: a blank, a no-break or thin space, an apostrophe (straight or
// typeset), or whichever of "." and "," is not the decimal character; 0 when none stands there.
size_t AmountGroupingAt(std::string_view text, size_t at, std::string_view decimal)
{
    static constexpr std::string_view kMarks[] = {" ", "'", "\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89", "\xE2\x80\x99"};
    std::string_view rest = text.substr(at);
    for (std::string_view mark : kMarks) {
        if (rest.starts_with(mark))
            return mark.size();
    }
    // "." or "," counts as grouping only when it is not the one-byte decimal character; with ','
    // as the decimal, "1.234" groups.
    if (!rest.empty() && (rest.front() == '.' || rest.front() == ',') && decimal != rest.substr(0, 1))
        return 1;
    return 0;
}

bool AmountDigitAt(std::string_view text, size_t at)
{
    // An index past the end gives false, including the wrap-around of 0 - 1, which covers the look
    // back at the text's first byte.
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

bool AmountLetter(char c)
{
    // Only ASCII letters count, so currency signs and other non-ASCII bytes may stand next to the
    // number.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// What stands around the number: blanks and currency words or signs, at most one sign ("-", "+" or
// U+2212) and a bracket. False for a digit. `sign` and `bracket` count what the text holds.
bool AmountSurroundings(std::string_view text, char bracket, int32_t& signs, int32_t& brackets, bool& negative)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9')
            return false;
        if (text.substr(i).starts_with(kMinusSign)) {
            ++signs;
            negative = true;
            // Steps over the remaining bytes of the multi-byte minus sign.
            i += kMinusSign.size() - 1;
        } else if (c == '-' || c == '+') {
            ++signs;
            negative = negative || c == '-';
        } else if (c == '(' || c == ')') {
            if (c != bracket)
                return false;
            ++brackets;
        }
    }
    return true;
}

}  // namespace

double ParseAmount(std::string_view text, uint16_t decimalChar)
{
    char decimalBytes[4];
    // The decimal character is matched as its UTF-8 bytes, so a decimal of several bytes works
    // too.
    const std::string_view decimal(decimalBytes, size_t(Utf8EncodeChar(decimalBytes, decimalChar)));
    auto decimalAt = [&](size_t at) { return text.substr(at).starts_with(decimal); };
    // The number starts at its first digit, or at a decimal character before one.
    size_t start = 0;
    // Finds the number's start; in "SEK -1 234,50" with ',' as the decimal it is the '1'.
    while (start < text.size() && !AmountDigitAt(text, start) &&
           !(decimalAt(start) && AmountDigitAt(text, start + decimal.size())))
        ++start;
    if (start == text.size())
        return NAN;
    // Digits, grouping marks each before a group of exactly three digits, one decimal character, and
    // an exponent: "e" or "E", perhaps a sign, and digits.
    std::string kept;
    bool point = false;
    size_t i = start;
    while (i < text.size()) {
        if (AmountDigitAt(text, i)) {
            kept.push_back(text[i++]);
            continue;
        }
        if (!point && decimalAt(i)) {
            point = true;
            kept.push_back('.');
            i += decimal.size();
            continue;
        }
        // A grouping mark needs a digit before it and exactly three digits after it, and none
        // after the decimal. In "12 34" the number stops at the blank, the rest " 34" holds a
        // digit, and the amount is refused.
        if (size_t mark = AmountGroupingAt(text, i, decimal); mark != 0 && !point && AmountDigitAt(text, i - 1)) {
            const size_t group = i + mark;
            if (AmountDigitAt(text, group) && AmountDigitAt(text, group + 1) && AmountDigitAt(text, group + 2) &&
                !AmountDigitAt(text, group + 3)) {
                i = group;
                continue;
            }
        }
        // An exponent is taken only right after a digit and only with digits of its own. Otherwise
        // the loop stops at the 'e', which then touches the number as a letter and refuses it.
        if ((text[i] == 'e' || text[i] == 'E') && AmountDigitAt(text, i - 1)) {
            size_t digits = i + 1;
            if (digits < text.size() && (text[digits] == '-' || text[digits] == '+'))
                ++digits;
            if (AmountDigitAt(text, digits)) {
                kept.push_back('e');
                kept.append(text.substr(i + 1, digits - i - 1));
                for (i = digits; AmountDigitAt(text, i); ++i)
                    kept.push_back(text[i]);
            }
        }
        // Any other character ends the number.
        break;
    }
    // Around it only blanks, currency words and signs, one sign and a pair of brackets ("(SEK 12.00)",
    // "12.50-"); a word must not touch the number: "12abc", "0x10" and "1e5x" are no amounts.
    const std::string_view before = text.substr(0, start);
    const std::string_view after = text.substr(i);
    if ((!before.empty() && AmountLetter(before.back())) || (!after.empty() && AmountLetter(after.front())))
        return NAN;
    int32_t signs = 0;
    int32_t opened = 0;
    int32_t closed = 0;
    bool negative = false;
    if (!AmountSurroundings(before, '(', signs, opened, negative) || !AmountSurroundings(after, ')', signs, closed, negative))
        return NAN;
    // More than one sign, unmatched brackets, or a sign together with brackets is refused.
    // "(12.00)" gives -12 and "12.50-" gives -12.5, but "-(5)" is no amount.
    if (signs > 1 || opened > 1 || opened != closed || (signs > 0 && opened > 0))
        return NAN;
    double value = BytesToDouble(kept);
    // A number too large for a double, whose reading is not finite, is refused as well.
    if (!std::isfinite(value))
        return NAN;
    // closed > 0 here means a matched pair of brackets, since opened equals closed.
    return negative || closed > 0 ? -value : value;
}

FileAmount ReadImportAmount(std::string_view text, uint16_t decimalChar, double& value)
{
    const double read = ParseAmount(text, decimalChar);
    // value is written only when BaseAmountOf reports the amount as held and is otherwise left as
    // it was; callers check the returned state.
    const FileAmount held = BaseAmountOf(read);
    if (held == FileAmount::held)
        value = read;
    return held;
}

bool EndsWithOperator(std::string_view text)
{
    size_t last = text.find_last_not_of(' ');
    if (last == std::string_view::npos)
        return false;
    // The '\0' test excludes the match strchr gives for the terminator itself. A text of blanks
    // only ends in no operator.
    return std::strchr("+-*/^()", text[last]) != nullptr && text[last] != '\0';
}

void PadWithZeros(std::string& text, int32_t width)
{
    // Pads on the left up to width, so "42" with width 5 becomes "00042"; a longer text is left as
    // it is.
    if (int32_t(text.size()) < width)
        text.insert(0, size_t(width - int32_t(text.size())), '0');
}

}  // namespace vek
