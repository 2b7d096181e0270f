// SieRecord: tokens of an SIE line, its dates and amounts, the checksum and the file reader.
#include "files/sie/SieRecord.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/streams/ByteFile.h"
#include "foundation/strings/CodePages.h"
#include "foundation/numbers/DateTime.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/Utf8.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

constexpr bool IsSieBlank(char byte)
{
    return uint8_t(byte) <= ' ';
}

}  // namespace

// --- Tokens ------------------------------------------------------------------------------------------

void SieRecord::Parse(const char* start, const char* end)
{
    tokens.clear();
    // Unescaping never lengthens a text, so the buffer never grows while tokens point into it.
    if (unescaped.size() < size_t(end - start))
        unescaped.resize(size_t(end - start));
    char* out = unescaped.data();
    int32_t depth = 0;
    const char* p = start;
    while (true) {
        while (p < end && IsSieBlank(*p))
            ++p;
        if (p >= end)
            break;
        SieToken token;
        if (*p == '"') {
            ++p;
            char* first = out;
            while (p < end && *p != '"') {
                if (*p == '\\' && p + 1 < end && (p[1] == '"' || p[1] == '\\'))
                    ++p;
                *out++ = *p++;
            }
            if (p < end)
                ++p;  // the closing quote
            token.text = first;
            token.length = int32_t(out - first);
            token.quoted = true;
        } else if (*p == '{') {
            ++p;
            ++depth;
            token.text = "{";
            token.length = 1;
            token.kind = SieTokenKind::listOpen;
        } else if (*p == '}') {
            ++p;
            if (depth > 0)
                --depth;
            token.text = "}";
            token.length = 1;
            token.kind = SieTokenKind::listClose;
        } else {
            const char* first = p;
            while (p < end && !IsSieBlank(*p) && !(depth > 0 && *p == '}'))
                ++p;
            token.text = first;
            token.length = int32_t(p - first);
        }
        tokens.push_back(token);
    }
    Show(tokens.data(), int32_t(tokens.size()));
}

// --- Dates -------------------------------------------------------------------------------------------

PackedDate PackSieDate(std::string_view text)
{
    // Eight digits YYYYMMDD, as the format writes every date; nothing shorter or longer is completed
    // or cut into a date.
    if (text.size() != 8)
        return 0;
    int32_t digits[8] = {};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        digits[i] = text[i] - '0';
    }
    const int32_t year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int32_t month = digits[4] * 10 + digits[5];
    const int32_t day = digits[6] * 10 + digits[7];
    if (year < kFirstPackedYear || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return 0;
    return MakePackedDate(year, month, day);
}

char SieAccountClassOfNumber(std::string_view number)
{
    if (number.empty())
        return 0;
    char first = number.front();
    if (first == '1')
        return 'T';
    if (first == '2')
        return 'S';
    if (first == '3')
        return 'I';
    if (first >= '4' && first <= '9')
        return 'K';
    return 0;
}

// --- Amounts -----------------------------------------------------------------------------------------

int32_t FormatSieAmount(char* buffer, double value)
{
    if (!std::isfinite(value)) {
        std::memcpy(buffer, "0.00", 4);
        return 4;
    }
    if (std::fabs(value) < 1e15) {
        NumberFormat format;
        format.decimalSeparator = u'.';
        format.thousandsSeparator = 0;
        format.mode = NumberMode::Fixed;
        format.decimals = 2;
        char* cursor = buffer;
        CursorPutDouble(cursor, value, format);
        int32_t n = int32_t(cursor - buffer);
        if (std::memchr(buffer, 'e', size_t(n)) == nullptr && std::memchr(buffer, 'E', size_t(n)) == nullptr &&
            BytesToDouble(buffer, n) == value)
            return n;
    }
    // More decimals, or a magnitude the customary form writes with an exponent: the shortest plain
    // decimal that reads back, else the one with the fewest decimals that does.
    std::to_chars_result shortest =
        std::to_chars(buffer, buffer + kSieAmountCapacity - 3, value, std::chars_format::fixed);
    int32_t n = int32_t(shortest.ptr - buffer);
    if (BytesToDouble(buffer, n) == value) {
        if (std::memchr(buffer, '.', size_t(n)) == nullptr) {
            std::memcpy(buffer + n, ".00", 3);
            n += 3;
        }
        return n;
    }
    char candidate[kSieAmountCapacity];
    for (int32_t decimals = 2; decimals <= 24; ++decimals) {
        std::to_chars_result result =
            std::to_chars(candidate, candidate + kSieAmountCapacity, value, std::chars_format::fixed, decimals);
        if (result.ec == std::errc() && BytesToDouble(candidate, int32_t(result.ptr - candidate)) == value) {
            std::memcpy(buffer, candidate, size_t(result.ptr - candidate));
            return int32_t(result.ptr - candidate);
        }
    }
    return n;
}

// --- Checksum ----------------------------------------------------------------------------------------

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int32_t bit = 0; bit < 8; ++bit)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// The CRC register is a linear map of its bits over GF(2): a 32x32 matrix, one column per bit.
uint32_t MatrixTimes(const std::array<uint32_t, 32>& matrix, uint32_t vector)
{
    uint32_t sum = 0;
    for (int32_t i = 0; vector != 0; ++i, vector >>= 1) {
        if ((vector & 1) != 0)
            sum ^= matrix[size_t(i)];
    }
    return sum;
}

std::array<uint32_t, 32> MatrixSquare(const std::array<uint32_t, 32>& matrix)
{
    std::array<uint32_t, 32> square{};
    for (size_t i = 0; i < 32; ++i)
        square[i] = MatrixTimes(matrix, matrix[i]);
    return square;
}

// The register after `count` zero bytes more, in log(count) steps: the map of one zero bit is
// squared to that of 2, 4, 8, ... bits, and applied where count has a bit.
uint32_t AfterZeroBytes(uint32_t crc, int64_t count)
{
    std::array<uint32_t, 32> step{};
    step[0] = 0xEDB88320u;
    for (size_t i = 1; i < 32; ++i)
        step[i] = 1u << (i - 1);
    step = MatrixSquare(MatrixSquare(MatrixSquare(step)));  // one zero byte
    for (; count > 0; count >>= 1) {
        if ((count & 1) != 0)
            crc = MatrixTimes(step, crc);
        if (count > 1)
            step = MatrixSquare(step);
    }
    return crc;
}

}  // namespace

void SieChecksum::AddByte(uint8_t byte)
{
    crc = kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    ++bytes;
}

SieChecksum SieChecksum::Part()
{
    // The bytes of a part move its register as they would move any other: the register's start
    // value comes in through Append.
    SieChecksum part;
    part.crc = 0;
    return part;
}

void SieChecksum::Append(const SieChecksum& part)
{
    crc = AfterZeroBytes(crc, part.bytes) ^ part.crc;
    bytes += part.bytes;
}

void SieChecksum::AddToken(std::string_view utf8, int32_t encoding)
{
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    if (!IsCodePageEncoding(encoding)) {
        for (; p < end; ++p)
            AddByte(uint8_t(*p));
        return;
    }
    while (p < end) {
        uint32_t c = Utf8NextCharIn(p, end);
        uint8_t byte = CodePageByteFromChar(c, encoding);
        AddByte(byte != 0 || c == 0 ? byte : uint8_t('?'));
    }
}

// --- Batches of lines --------------------------------------------------------------------------------

namespace {

constexpr bool IsLineBreak(char byte)
{
    return byte == '\r' || byte == '\n';
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

size_t SieLineStartFrom(std::string_view bytes, size_t at)
{
    for (size_t p = at > 0 ? at : 1; p < bytes.size(); ++p) {
        if (IsLineBreak(bytes[p - 1]) && !IsLineBreak(bytes[p]))
            return p;
    }
    return bytes.size();
}

namespace {

// A voucher's lines are a few hundred bytes: one begins near nearly every cut.
constexpr size_t kVoucherReach = 64 * 1024;

// Whether the line at `at` (a line start) begins a voucher.
bool StartsVoucher(std::string_view bytes, size_t at)
{
    constexpr std::string_view kVoucherLabel = "#VER";
    const std::string_view line = bytes.substr(at);
    return line.substr(0, kVoucherLabel.size()) == kVoucherLabel &&
           (line.size() == kVoucherLabel.size() || IsSieBlank(line[kVoucherLabel.size()]));
}

}  // namespace

size_t SieBatchCutFrom(std::string_view bytes, size_t at)
{
    const size_t plain = SieLineStartFrom(bytes, at);
    const size_t reach = std::min(bytes.size(), plain + kVoucherReach);
    for (size_t p = plain; p < reach; p = SieLineStartFrom(bytes, p + 1)) {
        if (StartsVoucher(bytes, p))
            return p;
    }
    return plain;
}

bool SieBatchSource::ReadBatchBytes(const SieBatch& batch, char*) const
{
    return batch.fileBytes == 0;
}

SieBytesSource::SieBytesSource(std::string_view bytes) : rest(bytes)
{
    if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        rest.remove_prefix(kByteOrderMark.size());
}

SieBatch SieBytesSource::NextBatch(int64_t wanted)
{
    size_t cut = wanted < 0 ? rest.size() : SieBatchCutFrom(rest, size_t(wanted));
    SieBatch batch;
    batch.bytes = rest.substr(0, cut);
    rest.remove_prefix(cut);
    return batch;
}

// --- File reader -------------------------------------------------------------------------------------

namespace {

// What the reader reads at least: a line of kMaxSieRecordBytes fits with its line end, and a buffer
// that holds no line start beyond its first byte holds a line too long.
constexpr int64_t kSieReaderLeastBytes = 2 * int64_t(kMaxSieRecordBytes) + 4;
constexpr int64_t kSieReadPiece = 1 << 20;

}  // namespace

SieFileReader::SieFileReader() = default;

SieFileReader::~SieFileReader()
{
    Close();
}

bool SieFileReader::Open(const FilePath& path)
{
    Close();
    file = NewByteFile();
    if (!file) {
        SetOutOfMemoryError();
        return false;
    }
    if (!file->OpenForRead(path.CStr()))
        return false;
    open = true;
    ended = failed = false;
    atStart = true;
    start = filled = handedOut = fileOffset = 0;
    return true;
}

void SieFileReader::Close()
{
    if (open)
        file->Close();
    open = false;
}

void SieFileReader::Fill(int64_t until)
{
    if (start + until > int64_t(buffer.size())) {
        // The unread bytes move to the front; the buffer is made twice what is wanted, so that they
        // move once for many batches.
        filled -= start;
        if (filled > 0)
            std::memmove(buffer.data(), buffer.data() + start, size_t(filled));
        start = 0;
        if (until > int64_t(buffer.size()))
            buffer.resize(size_t(2 * until));
    }
    while (filled - start < until && !ended) {
        int64_t room = int64_t(buffer.size()) - filled;
        // Read at its offset, which reports nothing, so that the reader may run on another thread.
        int64_t got = open ? file->ReadAt(fileOffset, buffer.data() + filled, std::min(room, kSieReadPiece)) : 0;
        if (got < 0)
            failed = true;
        if (got <= 0) {
            ended = true;
        } else {
            filled += got;
            fileOffset += got;
        }
        if (atStart && (filled >= 3 || ended)) {
            atStart = false;
            if (std::string_view(buffer.data(), size_t(filled)).substr(0, 3) == kByteOrderMark)
                start += 3;
        }
    }
}

void SieFileReader::CutLine()
{
    // The line is handed out as its line end alone, where it started.
    while (true) {
        const char* first = buffer.data() + start;
        const char* lineEnd = std::find_if(first, static_cast<const char*>(buffer.data() + filled), IsLineBreak);
        if (lineEnd < buffer.data() + filled) {
            start = lineEnd - buffer.data();
            return;
        }
        start = filled;
        if (!ended)
            Fill(kSieReadPiece);
        if (filled == start) {
            start = 0;
            buffer[0] = '\n';
            filled = 1;
            return;
        }
    }
}

bool SieFileReader::CutAhead(int64_t wanted, SieBatch& batch)
{
    if (!open || failed)
        return false;
    if (atStart) {
        char head[3];
        const int64_t got = file->ReadAt(0, head, int64_t(sizeof head));
        if (got < 0)
            return false;
        atStart = false;
        if (std::string_view(head, size_t(got)) == kByteOrderMark)
            fileOffset = int64_t(kByteOrderMark.size());
    }
    // Bytes the buffer holds that were not handed out are read again from the file: the buffered
    // road is taken only where a line is very long.
    const int64_t from = fileOffset - (filled - start);
    // The look starts at the byte before the wanted end, which tells whether a line starts there.
    const int64_t lookAt = from + std::max<int64_t>(wanted, 1) - 1;
    // A first look that holds the next voucher's start nearly always, then one over the cut's reach.
    constexpr int64_t kFirstLook = 4096;
    constexpr int64_t kLastLook = int64_t(kVoucherReach) + 8192;
    for (int64_t look = kFirstLook;; look = kLastLook) {
        if (int64_t(probe.size()) < look)
            probe.resize(size_t(look));
        const int64_t got = file->ReadAt(lookAt, probe.data(), look);
        if (got == 0)
            return CutRest(from, lookAt - from + 1, batch);
        // A failed read is told by the buffered road, which reads the same bytes.
        if (got < 0)
            return false;
        const std::string_view held(probe.data(), size_t(got));
        const bool fileEnds = got < look;
        const size_t cut = SieBatchCutFrom(held, 1);
        if (!fileEnds && look < kLastLook && (cut == held.size() || !StartsVoucher(held, cut)))
            continue;
        if (cut == held.size() && !fileEnds)
            return false;
        // At the end of the file without a line start after the wanted end, the rest is one batch.
        HandOutAhead(from, lookAt + int64_t(cut) - from, batch);
        return true;
    }
}

void SieFileReader::HandOutAhead(int64_t from, int64_t bytes, SieBatch& batch)
{
    batch.fileOffset = from;
    batch.fileBytes = bytes;
    // Everything up to the batch's end has been handed out: the buffer starts anew there.
    fileOffset = from + bytes;
    start = filled = 0;
    ended = false;
}

bool SieFileReader::CutRest(int64_t from, int64_t most, SieBatch& batch)
{
    // The file ends before the wanted end: what is left of it is the last batch (none at the end).
    constexpr int64_t kLongestRest = int64_t(1) << 20;
    if (most > kLongestRest)
        return false;
    if (int64_t(probe.size()) < most + 1)
        probe.resize(size_t(most + 1));
    const int64_t got = file->ReadAt(from, probe.data(), most + 1);
    if (got < 0 || got > most)
        return false;
    HandOutAhead(from, got, batch);
    return true;
}

bool SieFileReader::ReadBatchBytes(const SieBatch& batch, char* out) const
{
    return batch.fileBytes == 0 || (open && file->ReadAt(batch.fileOffset, out, batch.fileBytes) == batch.fileBytes);
}

SieBatch SieFileReader::NextBatch(int64_t wanted)
{
    SieBatch batch;
    start += handedOut;
    handedOut = 0;
    if (wanted >= 0 && CutAhead(wanted, batch))
        return batch;
    if (wanted < 0) {
        // All of it: no line is cut.
        while (!ended)
            Fill(std::max(2 * (filled - start), kSieReaderLeastBytes));
        handedOut = filled - start;
    } else {
        int64_t least = std::max(wanted + 1, kSieReaderLeastBytes);
        Fill(least);
        std::string_view held(buffer.data() + start, size_t(filled - start));
        size_t cut = SieBatchCutFrom(held, size_t(std::min(wanted, int64_t(held.size()))));
        if (cut == held.size() && !ended) {
            // The buffer ends inside a line: the batch ends where that line starts.
            cut = 0;
            for (size_t p = held.size() - 1; p >= 1 && cut == 0; --p) {
                if (IsLineBreak(held[p - 1]) && !IsLineBreak(held[p]))
                    cut = p;
            }
        }
        size_t firstBreak = size_t(std::find_if(held.begin(), held.end(), IsLineBreak) - held.begin());
        if (cut == 0 && firstBreak <= size_t(kMaxSieRecordBytes)) {
            // A line and then nothing but line ends: the batch ends at the last of them whose pairing
            // the buffer shows (CR LF and LF CR are one line end).
            for (size_t p = firstBreak; p + 1 < held.size();) {
                p += held[p + 1] != held[p] && IsLineBreak(held[p + 1]) ? 2 : 1;
                if (p < held.size())
                    cut = p;
            }
        }
        if (cut == 0 && !held.empty()) {
            // No line end in all the buffer holds: a line far too long. It goes out alone, as its
            // line end.
            CutLine();
            batch.firstLineCut = true;
            Fill(least);
            const char* end = buffer.data() + start;
            cut = filled - start >= 2 && IsLineBreak(end[1]) && end[1] != end[0] ? 2 : 1;
        }
        handedOut = int64_t(cut);
    }
    batch.bytes = std::string_view(buffer.data() + start, size_t(handedOut));
    batch.readFailed = failed;
    return batch;
}

// --- Encoding survey ---------------------------------------------------------------------------------

void SieEncodingSurvey::Add(const char* bytes, int64_t n)
{
    if (n <= 0)
        return;
    if (atStart) {
        // A mark cut across pieces is not looked for: the first piece of a file is never that short.
        atStart = false;
        if (n >= 3 && uint8_t(bytes[0]) == 0xEF && uint8_t(bytes[1]) == 0xBB && uint8_t(bytes[2]) == 0xBF)
            byteOrderMark = true;
    }
    // Only the head of the file is looked at line by line: the SIE labels of the first 9 lines and
    // "#FORMAT", which stands among the first records of every file.
    for (int64_t i = 0; i < n && lineNumber < kSurveyedLines; ++i)
        TakeLineByte(bytes[i]);
    // Pieces small enough for the 32-bit lengths of the UTF-8 walk.
    constexpr int64_t kPiece = 1 << 20;
    for (int64_t done = 0; done < n; done += kPiece)
        Classify(bytes + done, n - done < kPiece ? n - done : kPiece);
}

void SieEncodingSurvey::Classify(const char* bytes, int64_t n)
{
    if (sawBadUtf8)
        return;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    const uint8_t* end = p + n;
    // Finish a sequence that the last piece cut short.
    while (carryLength > 0 && carryLength < int32_t(sizeof carry) && p < end) {
        carry[carryLength++] = char(*p++);
        uint8_t lead = uint8_t(carry[0]);
        int32_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (carryLength == need || carryLength == 4) {
            if (Utf8Classify(carry, carryLength) == 1)
                sawBadUtf8 = true;
            carryLength = 0;
        }
    }
    if (sawBadUtf8 || p >= end)
        return;
    // Keep an incomplete sequence at the end for the next piece.
    int64_t length = end - p;
    int64_t cut = length;
    for (int64_t back = 1; back <= 3 && back <= length; ++back) {
        uint8_t byte = p[length - back];
        if (byte < 0x80)
            break;
        if (byte >= 0xC0) {
            int32_t need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            if (back < need)
                cut = length - back;
            break;
        }
    }
    const char* text = reinterpret_cast<const char*>(p);
    // Runs of ASCII are passed over eight bytes at a time; the rest is judged by the UTF-8 walk.
    int64_t i = 0;
    while (i < cut) {
        while (i + 8 <= cut) {
            uint64_t word;
            std::memcpy(&word, text + i, sizeof word);
            if ((word & 0x8080808080808080ULL) != 0)
                break;
            i += 8;
        }
        int64_t runEnd = i;
        while (runEnd < cut && uint8_t(text[runEnd]) >= 0x80)
            ++runEnd;
        // A run of non-ASCII bytes ends before an ASCII byte, which no sequence continues into.
        if (runEnd > i) {
            int32_t verdict = Utf8Classify(text + i, int32_t(runEnd - i));
            if (verdict == 1 || (runEnd < cut && !Utf8IsValid(text + i, int32_t(runEnd - i + 1)))) {
                sawBadUtf8 = true;
                return;
            }
            sawNonAscii = true;
            i = runEnd;
        } else {
            ++i;
        }
    }
    carryLength = int32_t(length - cut);
    std::memcpy(carry, text + cut, size_t(carryLength));
    if (carryLength > 0)
        sawNonAscii = true;
}

void SieEncodingSurvey::TakeLineByte(char byte)
{
    if (byte == '\n' && lastWasCr) {
        lastWasCr = false;
        return;
    }
    lastWasCr = byte == '\r';
    if (byte == '\r' || byte == '\n') {
        EndLine();
        return;
    }
    if (lineLength < int32_t(sizeof line))
        line[lineLength++] = byte;
}

void SieEncodingSurvey::EndLine()
{
    ++lineNumber;
    std::string_view text(line, size_t(lineLength));
    if (lineNumber == 1 && byteOrderMark && text.size() >= 3)
        text.remove_prefix(3);
    if (lineNumber <= 9 &&
        (text.find("#SIETYP") != std::string_view::npos || text.find("#FLAGGA") != std::string_view::npos))
        sawSieLabel = true;
    if (!sawFormat) {
        SieRecord record;
        record.Parse(text);
        if (record.LabelIs("#FORMAT")) {
            sawFormat = true;
            std::string_view name = record.At(1).View();
            size_t n = name.size() < sizeof formatName - 1 ? name.size() : sizeof formatName - 1;
            std::memcpy(formatName, name.data(), n);
            formatName[n] = 0;
        }
    }
    lineLength = 0;
}

bool SieEncodingSurvey::Settled() const
{
    if (lineNumber < kSurveyedLines)
        return false;
    if (!sawSieLabel || byteOrderMark || sawBadUtf8)
        return true;
    const int32_t named = sawFormat ? EncodingFromExactName(formatName) : -1;
    return named >= 0 && named != kEncodingPc8;
}

SieFileSurvey SieEncodingSurvey::Finish()
{
    if (lineLength > 0)
        EndLine();
    if (carryLength > 0) {
        // A sequence that the end of the file cut short is no UTF-8.
        sawBadUtf8 = true;
        carryLength = 0;
    }
    SieFileSurvey survey;
    survey.isSie = sawSieLabel;
    int32_t named = sawFormat ? EncodingFromExactName(formatName) : -1;
    if (byteOrderMark)
        survey.encoding = kEncodingUtf8;
    else if (named >= 0 && named != kEncodingPc8)
        survey.encoding = named;
    else
        survey.encoding = sawNonAscii && !sawBadUtf8 ? kEncodingUtf8 : kEncodingPc8;
    return survey;
}

bool SurveySieFile(const FilePath& path, SieFileSurvey& survey)
{
    std::unique_ptr<ByteFile> file = NewByteFile();
    if (!file) {
        SetOutOfMemoryError();
        return false;
    }
    if (!file->OpenForRead(path.CStr()))
        return false;
    SieEncodingSurvey reader;
    constexpr int64_t kPiece = 65536;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kPiece]);
    if (!buffer) {
        file->Close();
        SetOutOfMemoryError();
        return false;
    }
    int64_t size = file->GetSize();
    int64_t total = 0;
    while (!reader.Settled()) {
        int64_t got = file->Read(buffer.get(), kPiece);
        if (got <= 0)
            break;
        reader.Add(buffer.get(), got);
        total += got;
    }
    file->Close();
    if (!reader.Settled() && total < size) {
        path.ReportError(message::kReadFailed);
        return false;
    }
    survey = reader.Finish();
    return true;
}

}  // namespace vek
