// Telling the kind of a file from its first bytes and lines.
//
// Byte layouts looked at (offsets from the start of the file):
//
//   | bytes                  | kind                 | offset 5 / 6   | 11 / 12     | 13      | 14   | 32         |
//   |------------------------|----------------------|----------------|-------------|---------|------|------------|
//   | "##Uxe" or 05 13 "Uxe" | block container      | version YYMMDD | "x": password | variant | "-": stored | header word, big-endian |
//   | A5 A5 A5 "Uxe"         | packed bullet base   | version at 6   | "x" at 12   |         |      |            |
//   | A5 A5 A5 "Use"         | bullet base too old  |                |             |         |      |            |
//
// Otherwise the first nine text lines decide: "##VEK-Text" TAB version, "•••VEK-Text" TAB version,
// "<?xml" or "<VEK-xml", a line holding "#SIETYP" or "#FLAGGA".
#include "files/format/BaseFileType.h"

#include <memory>
#include <string_view>

#include "files/format/BaseFileFormat.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/DateTime.h"
#include "foundation/streams/ByteFile.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "foundation/streams/TextReader.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

constexpr int32_t kMagicSearchBytes = 511;
constexpr int32_t kDetectionLines = 9;
constexpr int32_t kCharSetSampleBytes = 4000;

// True only when at least `length` bytes remain, so a prefix longer than the sample never matches
// and nothing past n is read.
bool StartsWithBytes(const char* bytes, int64_t n, const char* prefix, int32_t length)
{
    if (n < length)
        return false;
    for (int32_t i = 0; i < length; ++i) {
        if (bytes[i] != prefix[i])
            return false;
    }
    return true;
}

// Tries every start offset in turn, passing the bytes left so each comparison stops at n; the
// match is case-sensitive.
bool ContainsBytes(const char* bytes, int64_t n, const char* pattern)
{
    int32_t length = CStrLength(pattern);
    for (int64_t i = 0; i + length <= n; ++i) {
        if (StartsWithBytes(bytes + i, n - i, pattern, length))
            return true;
    }
    return false;
}

// Offsets beyond the sample read as 0, so a short container header gives zero fields instead of
// reading past n.
int32_t ByteAt(const char* bytes, int64_t n, int64_t offset)
{
    return offset < n ? static_cast<unsigned char>(bytes[offset]) : 0;
}

// The field is limited to 64 bytes and to what the sample holds; an offset past the end gives
// version 0.
int32_t VersionAt(const char* bytes, int64_t n, int64_t offset)
{
    if (offset >= n)
        return 0;
    int64_t available = n - offset;
    return ParseVersionDate(bytes + offset, int32_t(available > 64 ? 64 : available));
}

// The version date decides first: up to 19961213 is too old, up to 19981201 is the packed format,
// up to 19981207 is too old again, and only later containers are told apart by their variant
// letter. For example, a header "121122" parses to 20121122 and reaches the variant switch.
void DetectContainer(BaseFileState& state, const char* bytes, int64_t n)
{
    state.version = VersionAt(bytes, n, 5);
    state.compressed = 1;
    if (state.version <= 19961213) {
        state.kind = kFileTooOld;
    } else if (state.version <= 19981201) {
        state.kind = kFilePacked;
    } else if (state.version <= 19981207) {
        state.kind = kFileTooOld;
    } else {
        state.newer = state.version > kBaseFileVersion ? 1 : 0;
        // An unknown variant letter leaves kind 0, though the version, compression and header word
        // are still filled.
        switch (ByteAt(bytes, n, 13)) {
        case 'N':
            state.kind = kFileContainerN;
            break;
        case 'B':
            state.kind = kFileContainerB;
            break;
        case 'U':
            state.kind = kFileContainerU;
            break;
        default:
            state.kind = kFileNothing;
            break;
        }
        if (ByteAt(bytes, n, 14) == '-')
            state.compressed = 0;
        // Big-endian: bytes 00 00 01 02 at offsets 32 to 35 give 258.
        state.headerWord = uint32_t(ByteAt(bytes, n, 32)) << 24 | uint32_t(ByteAt(bytes, n, 33)) << 16 |
                           uint32_t(ByteAt(bytes, n, 34)) << 8 | uint32_t(ByteAt(bytes, n, 35));
    }
    // The password flag is read for every container, including those judged too old or packed.
    if (ByteAt(bytes, n, 11) == 'x')
        state.passwordNeeded = 1;
}

// One text line; true when it decides the kind.
bool DetectFromLine(BaseFileState& state, const char* line, int32_t n)
{
    static constexpr char kBulletText[] = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2VEK-Text";
    std::string_view text(line, size_t(n));
    constexpr std::string_view kTextHeader = SectionMarker(BaseFileSection::TextHeader);
    // The text header is tried before the bullet header, XML and SIE, so a line that matches it
    // never counts as another kind.
    if (StartsWithAsciiNoCase(text, kTextHeader)) {
        // The version follows the marker and its separator.
        constexpr int32_t kVersionAt = int32_t(kTextHeader.size()) + 1;
        state.version = n > kVersionAt ? ParseVersionDate(line + kVersionAt, n - kVersionAt) : 0;
        // A too-old version wins over a malformed one: "950101" parses to 19950101, which is below
        // 19960930, so the file is too old rather than damaged.
        if (state.version < 19960930)
            state.kind = kFileTooOld;
        else if (!IsVersionDateAsWritten({line + kVersionAt, size_t(n - kVersionAt)}))
            state.kind = kFileDamaged;  // never read as another version (today's, at the next save)
        else
            state.kind = kFileText;
        // Only a file read as text can be newer; a too-old or damaged header leaves newer at 0.
        state.newer = state.kind == kFileText && state.version > kBaseFileVersion ? 1 : 0;
        return true;
    }
    if (StartsWithAsciiNoCase(text, kBulletText)) {
        state.version = n > 18 ? ParseVersionDate(line + 18, n - 18) : 0;
        state.kind = state.version < 19930525 ? kFileBulletsTooOld : kFileTextBullets;
        state.newer = state.version > 19981105 ? 1 : 0;
        return true;
    }
    if (StartsWithAsciiNoCase(text, "<?xml") || StartsWithAsciiNoCase(text, "<VEK-xml")) {
        state.kind = kFileXml;
        return true;
    }
    // The SIE tags may stand anywhere in the line, not only at its start.
    if (ContainsBytes(line, n, "#SIETYP") || ContainsBytes(line, n, "#FLAGGA")) {
        state.kind = kFileSie;
        return true;
    }
    return false;
}

}  // namespace

int32_t ParseVersionDate(const char* bytes, int32_t n)
{
    int32_t i = 0;
    // Bytes below 33 (blanks and control bytes) before the digits are skipped; reading stops at
    // the first non-digit or after six digits.
    while (i < n && static_cast<unsigned char>(bytes[i]) < 33)
        ++i;
    int32_t value = 0;
    for (int32_t digits = 0; digits < 6 && i < n && bytes[i] >= '0' && bytes[i] <= '9'; ++digits, ++i)
        value = value * 10 + (bytes[i] - '0');
    if (value < 1)
        return 0;
    // Two-digit years below 89 belong to the 2000s: 121122 becomes 1121122 and then 20121122.
    // Fewer than six digits give a smaller number, so "1211" yields 20001211;
    // IsVersionDateAsWritten rejects that for a text header.
    if (value < 890101)
        value += 1000000;
    return value + 19000000;
}

bool IsVersionDateAsWritten(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 33)
        ++i;
    // i never exceeds the size here, so the subtraction cannot wrap; fewer than six characters
    // left means the date is not as written.
    if (text.size() - i < 6)
        return false;
    int32_t digits[6];
    for (int32_t k = 0; k < 6; ++k, ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        digits[k] = text[i] - '0';
    }
    // A seventh digit or any other character right after the six digits fails, so "12112233" is
    // refused.
    if (i < text.size() && text[i] != ' ' && text[i] != '\t')
        return false;
    const int32_t yy = digits[0] * 10 + digits[1];
    const int32_t month = digits[2] * 10 + digits[3];
    const int32_t day = digits[4] * 10 + digits[5];
    // The century rule is the same as ParseVersionDate's, so "890229" is 1989, whose February has
    // 28 days, and is refused.
    const int32_t year = yy < 89 ? 2000 + yy : 1900 + yy;
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

void DetectBaseFileTypeInBytes(BaseFileState& state, const char* bytes, int64_t n)
{
    // Every detected field is reset first, so a caller's state never keeps values from an earlier
    // file; a null pointer or a negative count reads as an empty sample.
    state.kind = kFileNothing;
    state.newer = 0;
    state.compressed = 0;
    state.headerWord = 0;
    state.version = 0;
    state.passwordNeeded = 0;
    state.verdictLine = 1;
    if (bytes == nullptr || n < 0)
        n = 0;
    if (n > kDetectionSampleBytes)
        n = kDetectionSampleBytes;

    if (StartsWithBytes(bytes, n, "##Uxe", 5) || StartsWithBytes(bytes, n, "\x05\x13Uxe", 5)) {
        DetectContainer(state, bytes, n);
        return;
    }
    if (StartsWithBytes(bytes, n, "\xA5\xA5\xA5Uxe", 6)) {
        state.kind = kFilePackedBullets;
        state.version = VersionAt(bytes, n, 6);
        if (state.version < 19930525)
            state.kind = kFileBulletsTooOld;
        state.newer = state.version > 19981105 ? 1 : 0;
        if (ByteAt(bytes, n, 12) == 'x')
            state.passwordNeeded = 1;
        return;
    }
    if (StartsWithBytes(bytes, n, "\xA5\xA5\xA5Use", 6)) {
        state.kind = kFileBulletsTooOld;
        return;
    }

    int32_t bom = 0;
    // The byte order mark, if any, is stepped over; the character set is guessed from at most 4000
    // bytes, and a negative result leaves the reader's default encoding.
    int32_t encoding = DetectCharSet(bytes, int32_t(n < kCharSetSampleBytes ? n : kCharSetSampleBytes), bom);
    TextReader reader(bytes + bom, n - bom);
    if (encoding >= 0)
        reader.SetEncoding(encoding);
    // Only the first nine lines are looked at, and the first one that decides sets the kind and
    // the line on which it was decided.
    for (int32_t line = 1; line <= kDetectionLines && reader.ReadLine(); ++line) {
        if (DetectFromLine(state, reader.LineStart(), reader.LineLength())) {
            state.verdictLine = line;
            return;
        }
    }
    // With no header found, a base magic within the first 511 bytes marks the file as damaged;
    // anything else, including an empty sample, counts as other text.
    int64_t head = n < kMagicSearchBytes ? n : kMagicSearchBytes;
    if (ContainsBytes(bytes, head, "#VEK") || ContainsBytes(bytes, head, "#Uxe") || ContainsBytes(bytes, head, "\x13Uxe"))
        state.kind = kFileDamaged;
    else
        state.kind = kFileOtherText;
}

void DetectBaseFileType(BaseFileState& state, const FilePath& path)
{
    // The reset makes every early return below leave kind 0 with the other fields cleared.
    DetectBaseFileTypeInBytes(state, nullptr, 0);
    state.kind = kFileNothing;
    std::unique_ptr<ByteFile> file = NewByteFile();
    if (!file)
        return;
    // Opening a named pipe waits for a writer, and a device may never end: only a regular file is
    // looked into.
    if (file->StatusOf(path.CStr()).kind == ByteFileKind::other) {
        path.ReportError(message::kNotRegularFile);
        return;
    }
    if (!file->OpenForRead(path.CStr()))
        return;
    // A failed allocation returns with kind 0 instead of throwing.
    std::unique_ptr<char[]> sample(new (std::nothrow) char[kDetectionSampleBytes]);
    if (!sample) {
        file->Close();
        return;
    }
    int64_t n = file->Read(sample.get(), kDetectionSampleBytes);
    file->Close();
    // A failed read is treated as an empty sample, which detects as other text.
    DetectBaseFileTypeInBytes(state, sample.get(), n < 0 ? 0 : n);
}

bool HoldsBase(const FilePath& path)
{
    std::unique_ptr<ByteFile> file = NewByteFile();
    if (!file || file->StatusOf(path.CStr()).kind != ByteFileKind::regular)
        return false;
    // A file that cannot be read is taken for a base: what it holds is not known.
    PreservedErrorState preserved;
    BaseFileState state;
    DetectBaseFileType(state, path);
    // An error left pending by detection means the file could not be read, and such a file counts
    // as a base.
    if (IsErrorPending())
        return true;
    if (state.kind != kFileXml)
        return state.kind != kFileNothing && state.kind != kFileOtherText;
    // XML is a base's input only under the input root; an answer or an export is another program's text.
    if (!file->OpenForRead(path.CStr()))
        return true;
    char head[4096];
    int64_t n = file->Read(head, int64_t(sizeof head));
    file->Close();
    std::string_view text(head, size_t(n > 0 ? n : 0));
    // Each "<VEK-xml" in the first 4096 bytes is checked; any one not followed by '-' makes the
    // file a base's input. A tag cut off at the sample's end counts as one.
    for (size_t at = text.find("<VEK-xml"); at != std::string_view::npos; at = text.find("<VEK-xml", at + 1)) {
        char after = at + 8 < text.size() ? text[at + 8] : '>';
        if (after != '-')
            return true;
    }
    return false;
}

bool WritesOverBase(const FilePath& target, std::initializer_list<const FilePath*> reading)
{
    // A target that is the same file as any non-empty source is refused before its content is
    // looked at.
    for (const FilePath* source : reading) {
        if (source != nullptr && !source->IsEmpty() && target.IsSameFile(*source))
            return true;
    }
    return HoldsBase(target);
}

bool IsReadableBaseFile(const FilePath& path)
{
    BaseFileState state;
    DetectBaseFileType(state, path);
    return state.kind != kFileNothing && state.kind != kFileOtherText;
}

void VersionName(int32_t version, String& text)
{
    // Thresholds run from newest down and the first one met wins: 20100101 gives "VEK 5.4". A
    // version of 0 or below leaves the text as it was.
    const char* name = version >= 20121122   ? "VEK 5.6"
                       : version >= 20080813 ? "VEK 5.4"
                       : version >= 20051004 ? "VEK 5.3"
                       : version >= 20041020 ? "VEK 5.2"
                       : version >= 20001219 ? "VEK 5.0"
                       : version >= 19981105 ? "VEK 4.1"
                       : version >= 1        ? "VEK 4.0"
                                             : nullptr;
    if (name != nullptr)
        text.AssignCStr(name);
}

const char* OldVersionName()
{
    return "VEK 3.0";
}

}  // namespace vek
