// RecordSyntax: cutting records and fields of an import file, shared by the import and its preview.
#include "files/textimport/RecordSyntax.h"

#include <algorithm>
#include <cstring>

#include "files/setups/ImportSetupSettings.h"
#include "foundation/strings/ByteWords.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/Utf8.h"

namespace vek {

namespace {

// The length of a well-formed UTF-8 sequence at p (1-4 bytes, no NUL), or 0.
int32_t WellFormedUtf8Length(const uint8_t* p, const uint8_t* end)
{
    uint8_t b = p[0];
    if (b == 0)
        return 0;
    if (b < 0x80)
        return 1;
    int32_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (n == 0 || b > 0xF4 || end - p < n)
        return 0;
    for (int32_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    if (n == 3 && b == 0xE0 && p[1] < 0xA0)
        return 0;  // overlong
    if (n == 3 && b == 0xED && p[1] >= 0xA0)
        return 0;  // surrogate
    if (n == 4 && ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] >= 0x90)))
        return 0;
    return n;
}

// True when none of the eight bytes has its high bit set or is 0: plain ASCII text.
bool IsPlainAsciiWord(uint64_t word)
{
    constexpr uint64_t kLow = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    bool hasZero = ((word - kLow) & ~word & kHigh) != 0;
    return (word & kHigh) == 0 && !hasZero;
}

// What one pass over a record's bytes found: how many are the separator, and whether one is a
// double quote.
struct SeparatorsAndQuotes {
    int32_t separators = 0;
    bool quote = false;
};

// Eight bytes at a time: the counter goes through every record of a file this way.
SeparatorsAndQuotes CountSeparatorsAndQuotes(const char* start, const char* end, char separator)
{
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    int32_t count = 0;
    uint64_t quoteBits = 0;
    const char* p = start;
    for (; end - p >= 8; p += 8) {
        uint64_t word = 0;
        std::memcpy(&word, p, sizeof word);
        // The flags moved to the low bit of each byte, summed into the top byte by one multiply.
        count += int32_t(((ByteWordEquals(word, uint8_t(separator)) >> 7) * kOnes) >> 56);
        quoteBits |= ByteWordEquals(word, uint8_t('"'));
    }
    for (; p < end; ++p) {
        count += *p == separator ? 1 : 0;
        quoteBits |= *p == '"' ? 1U : 0U;
    }
    return {count, quoteBits != 0};
}

}  // namespace

int32_t EncodeInFile(char* out, uint32_t character, int32_t encoding)
{
    if (encoding == kEncodingUtf8)
        return Utf8EncodeChar(out, character);
    if (encoding == kEncodingUtf16Le) {
        out[0] = char(character & 0xFF);
        out[1] = char((character >> 8) & 0xFF);
        return 2;
    }
    if (encoding == kEncodingUtf16Be) {
        out[0] = char((character >> 8) & 0xFF);
        out[1] = char(character & 0xFF);
        return 2;
    }
    out[0] = char(CodePageByteFromChar(character, encoding));
    return out[0] != 0 || character == 0 ? 1 : 0;
}

RecordSyntax::RecordSyntax(const ImportReaderSettings& settings)
    : encoding(settings.encoding), unitSize(IsUtf16Encoding(settings.encoding) ? 2 : 1)
{
    terminatorLength = EncodeInFile(terminator, settings.terminator, encoding);
    separatorLength = EncodeInFile(separator, settings.separator, encoding);
    lineEnds = settings.terminator == '\r' || settings.terminator == '\n';
    quoting = !settings.fixedPositions && separatorLength > 0 && settings.separator != '"';
}

uint32_t RecordSyntax::UnitAt(const char* p) const
{
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    if (unitSize == 1)
        return u[0];
    return encoding == kEncodingUtf16Le ? uint32_t(u[0] | (u[1] << 8)) : uint32_t((u[0] << 8) | u[1]);
}

int32_t RecordSyntax::TerminatorAt(const char* p, const char* dataEnd, bool atEnd, bool final) const
{
    int64_t left = dataEnd - p;
    if (lineEnds) {
        uint32_t unit = UnitAt(p);
        if (unit == '\n')
            return unitSize;
        if (unit != '\r')
            return 0;
        // A CR at the end of the data may be the first half of a CR LF.
        if (left < 2 * unitSize)
            return atEnd || final ? unitSize : -1;
        return UnitAt(p + unitSize) == '\n' ? 2 * unitSize : unitSize;
    }
    if (terminatorLength <= 0 || p[0] != terminator[0])
        return 0;
    if (left < terminatorLength)
        return std::memcmp(p, terminator, size_t(left)) == 0 && !atEnd ? -1 : 0;
    return std::memcmp(p, terminator, size_t(terminatorLength)) == 0 ? terminatorLength : 0;
}

int32_t RecordSyntax::SeparatorAt(const char* p, const char* end) const
{
    if (separatorLength <= 0 || end - p < separatorLength || p[0] != separator[0])
        return 0;
    return std::memcmp(p, separator, size_t(separatorLength)) == 0 ? separatorLength : 0;
}

bool RecordSyntax::FindClosingQuote(const char* open, const char* end, bool more, const char*& close) const
{
    for (const char* q = open + unitSize; q + unitSize <= end; q += unitSize) {
        if (UnitAt(q) != '"')
            continue;
        const char* next = q + unitSize;
        if (next + unitSize <= end && UnitAt(next) == '"') {
            q = next;  // a doubled quote
            continue;
        }
        if (next + unitSize > end && more)
            return false;
        close = q;
        return true;
    }
    return false;
}

const char* RecordSyntax::FieldEnd(const char* p, const char* end) const
{
    const char* close = nullptr;
    if (IsQuoteAt(p, end) && FindClosingQuote(p, end, false, close))
        p = close + unitSize;
    for (; p + unitSize <= end; p += unitSize) {
        if (SeparatorAt(p, end) != 0)
            return p;
    }
    return end;
}

int32_t RecordSyntax::CountFields(const char* start, const char* end) const
{
    int32_t count = 1;
    if (start == nullptr || separatorLength <= 0)
        return count;
    // Without quotes every separator byte ends a field: one pass counts them and looks for a quote.
    if (unitSize == 1 && separatorLength == 1) {
        SeparatorsAndQuotes plain = CountSeparatorsAndQuotes(start, end, separator[0]);
        if (!quoting || !plain.quote)
            return count + plain.separators;
    }
    for (const char* p = FieldEnd(start, end); p != end; p = FieldEnd(p + separatorLength, end))
        ++count;
    return count;
}

bool RecordSyntax::FastScan(const char* from, const char* dataEnd, const char*& at, int32_t& length) const
{
    if (unitSize != 1 || (!lineEnds && terminatorLength != 1))
        return false;
    size_t n = size_t(dataEnd - from);
    const char* found = nullptr;
    if (lineEnds) {
        const char* lineFeed = static_cast<const char*>(std::memchr(from, '\n', n));
        size_t before = lineFeed != nullptr ? size_t(lineFeed - from) : n;
        const char* carriageReturn = static_cast<const char*>(std::memchr(from, '\r', before));
        found = carriageReturn != nullptr ? carriageReturn : lineFeed;
        // A CR at the end of the data may be the first half of a CR LF.
        if (found == nullptr || found + 1 >= dataEnd)
            return false;
        length = *found == '\r' && found[1] == '\n' ? 2 : 1;
    } else {
        found = static_cast<const char*>(std::memchr(from, terminator[0], n));
        if (found == nullptr)
            return false;
        length = 1;
    }
    // A quote before the terminator may open a field that runs across it.
    if (quoting && std::memchr(from, '"', size_t(found - from)) != nullptr)
        return false;
    at = found;
    return true;
}

RecordSyntax::Scan RecordSyntax::ScanRecord(const char* from, const char* dataEnd, bool atEnd, const char*& at,
                                            int32_t& length, bool quotes, bool final) const
{
    if (FastScan(from, dataEnd, at, length))
        return Scan::found;
    const char* p = from;
    bool fieldStart = true;
    while (p + unitSize <= dataEnd) {
        if (quotes && fieldStart && IsQuoteAt(p, dataEnd)) {
            const char* close = nullptr;
            if (!FindClosingQuote(p, dataEnd, !atEnd && !final, close))
                return Scan::openQuote;
            p = close + unitSize;
            fieldStart = false;
            continue;
        }
        fieldStart = false;
        int32_t terminatorHere = TerminatorAt(p, dataEnd, atEnd, final);
        if (terminatorHere < 0)
            return Scan::notFound;
        if (terminatorHere > 0) {
            at = p;
            length = terminatorHere;
            return Scan::found;
        }
        if (quotes) {
            if (int32_t separatorHere = SeparatorAt(p, dataEnd)) {
                p += separatorHere;
                fieldStart = true;
                continue;
            }
        }
        p += unitSize;
    }
    return Scan::notFound;
}

RecordSyntax::Cut RecordSyntax::CutRecord(const char* start, const char* dataEnd, bool atEnd, bool full) const
{
    const char* at = nullptr;
    int32_t length = 0;
    bool quotes = quoting;
    Scan scan = ScanRecord(start, dataEnd, atEnd, at, length, quotes, false);
    // A quote that no later byte closes is an ordinary character, and so is one whose field would
    // not fit in the window.
    if (scan == Scan::openQuote && (atEnd || full)) {
        quotes = false;
        scan = ScanRecord(start, dataEnd, atEnd, at, length, quotes, false);
    }
    Cut cut;
    // A full window that ends in a CR: the record ends there, and a LF that follows belongs to it.
    if (scan != Scan::found && full) {
        scan = ScanRecord(start, dataEnd, atEnd, at, length, quotes, true);
        cut.skipLineFeed = scan == Scan::found && lineEnds && at + length == dataEnd && UnitAt(at) == '\r';
    }
    if (scan == Scan::found) {
        cut.kind = CutKind::record;
        cut.recordEnd = at;
        cut.next = at + length;
        return cut;
    }
    if (!atEnd) {
        cut.kind = full ? CutKind::tooLong : CutKind::needMore;
        return cut;
    }
    if (start == dataEnd) {
        cut.kind = CutKind::end;
        return cut;
    }
    // The rest of the input is the last record, without a terminator.
    cut.kind = CutKind::record;
    cut.recordEnd = dataEnd;
    cut.next = dataEnd;
    return cut;
}

bool RecordSyntax::IsWellFormed(const char* start, const char* end) const
{
    const auto* p = reinterpret_cast<const uint8_t*>(start);
    const auto* stop = reinterpret_cast<const uint8_t*>(end);
    if (unitSize == 2)
        return (stop - p) % 2 == 0;
    if (encoding != kEncodingUtf8)
        return std::memchr(p, 0, size_t(stop - p)) == nullptr;
    while (p < stop) {
        if (stop - p >= 8) {
            uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            if (IsPlainAsciiWord(word)) {
                p += 8;
                continue;
            }
        }
        int32_t n = WellFormedUtf8Length(p, stop);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

}  // namespace vek
