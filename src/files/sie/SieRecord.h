// SieRecord and SieFileReader: one SIE line split into tokens, the checksum, and reading the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/numbers/PackedDate.h"

namespace vek {

class ByteFile;
class FilePath;

// The longest line the SIE import takes as a record. The longest records of real files are a few
// hundred bytes; a longer line is passed over with a message, so that one damaged line cannot make
// the import hold many times the file in memory (its tokens take more room than its bytes).
constexpr int32_t kMaxSieRecordBytes = 1 << 20;

// One record of an SIE file, split into tokens. A record is one line: a label ("#TRANS"), then
// fields separated by blanks or tabs. The field forms found in files of other programs:
//
//   form                  example                 token
//   plain word            1930   -1250.00         the bytes up to the next blank, tab (or "}"
//                                                 inside an object list)
//   quoted text           "Kaffe \"Java\""        the text between the quotes; \" stands for a
//                                                 quote and \\ for a backslash, any other
//                                                 backslash is itself; an unclosed quote runs to
//                                                 the line end
//   object list           {1 "2"  6 P1}  { }  {}  listOpen, the words inside, listClose
//
// "{" opens a list only at the start of a token; "}" closes one wherever it stands inside a list,
// and stands for itself as a token of its own outside one (the "}" line that ends a voucher).
enum class SieTokenKind : uint8_t { word, listOpen, listClose };

struct SieToken {
    const char* text = "";
    int32_t length = 0;
    SieTokenKind kind = SieTokenKind::word;
    bool quoted = false;
    // Where the import's parsing thread found a code it will look up that a base can hold as it
    // stands: the number (from 1) of the trimmed text among the codes of the piece of the file it
    // parsed; 0 where none was given.
    uint16_t codeIndex = 0;

    std::string_view View() const { return {text, size_t(length)}; }
    bool Is(std::string_view other) const { return View() == other; }
    bool IsWord() const { return kind == SieTokenKind::word; }
};

// The tokens of one line. Plain tokens point into the line, unescaped quoted ones into the
// record's own buffer: both stay valid until the next Parse (and while the line lives).
class SieRecord {
public:
    SieRecord() = default;
    SieRecord(const SieRecord&) = delete;
    SieRecord& operator=(const SieRecord&) = delete;

    void Parse(const char* start, const char* end);
    void Parse(std::string_view line) { Parse(line.data(), line.data() + line.size()); }
    // Shows tokens that a parse stored elsewhere (the import keeps a piece of the file's records so)
    // as this record's, until the next Parse or Show.
    void Show(const SieToken* first, int32_t count)
    {
        shown = first;
        shownCount = count;
    }

    int32_t Count() const { return shownCount; }
    // The token at i; past the end an empty word.
    const SieToken& At(int32_t i) const { return i >= 0 && i < shownCount ? shown[i] : empty; }
    // The first token is the label: a word starting with "#", compared exactly.
    bool LabelIs(std::string_view label) const { return shownCount > 0 && shown[0].IsWord() && shown[0].Is(label); }
    bool IsEmpty() const { return shownCount == 0; }

private:
    std::vector<SieToken> tokens;
    std::vector<char> unescaped;  // sized to the line before parsing, so it never moves meanwhile
    const SieToken* shown = nullptr;
    int32_t shownCount = 0;
    SieToken empty;
};

// An SIE date, exactly eight digits YYYYMMDD of a day of the calendar, as a packed date; 0 for any
// other text: digits that are no calendar date (20231301, 21000229, a year before 1900) and texts
// of more or fewer digits (0, 20241, 2024019, 202401150, 20240115x), so that a date is never moved
// to another one or completed from a part.
PackedDate PackSieDate(std::string_view text);

// What a reader keeps of a field: SIE readers drop blanks and control characters at both ends.
inline std::string_view SieTrimmed(std::string_view text)
{
    while (!text.empty() && uint8_t(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && uint8_t(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// The account class that an account number implies by its first digit: "1" 'T', "2" 'S', "3" 'I',
// "4"-"9" 'K'; 0 for other first characters. A "#KTYP" record can give another one.
char SieAccountClassOfNumber(std::string_view number);

// An amount as SIE files hold it: a plain decimal with "." and "-" for negatives, two decimals when
// they give the value exactly (what amounts in books have) and otherwise the fewest that read back
// as the value; never an exponent, a grouping or "inf". A value that is not finite writes "0.00"
// (the caller reports it). Returns the bytes written, at most kSieAmountCapacity, no NUL.
constexpr int32_t kSieAmountCapacity = 400;
int32_t FormatSieAmount(char* buffer, double value);

// The "#KSUMMA" checksum: CRC-32 (the common polynomial, reflected, complemented) over the bytes of
// every token of every record between the opening "#KSUMMA" and the closing one, as the file holds
// them: quoted texts without their quotes and escapes, no blanks, no braces of object lists.
//
// A checksum can be summed in parts: a part (Part) takes the tokens of a run of records on its own,
// and Append then brings it in as if its tokens had been added one by one.
class SieChecksum {
public:
    SieChecksum() = default;
    static SieChecksum Part();

    // A token's text (UTF-8, as the reader decoded it), turned back into the file's encoding.
    void AddToken(std::string_view utf8, int32_t encoding);
    void Append(const SieChecksum& part);
    uint32_t Value() const { return ~crc; }

private:
    void AddByte(uint8_t byte);

    uint32_t crc = 0xFFFFFFFFu;
    int64_t bytes = 0;  // added, for Append
};

// A run of whole lines of an SIE file, as a reader hands them out.
struct SieBatch {
    std::string_view bytes;
    // Lines that the taker reads itself (ReadBatchBytes), so that the reader hands them out without
    // copying them: `fileBytes` bytes at `fileOffset` of the source, `bytes` then empty.
    int64_t fileOffset = 0;
    int64_t fileBytes = 0;
    // The first line stands for a line too long to be held, which the reader passed over.
    bool firstLineCut = false;
    // The file could not be read on: the bytes end where the reading failed. Nothing is reported
    // (the reader may run on a thread of its own); the importer tells it.
    bool readFailed = false;
};

// The first line start at or after `at` (bytes.size() when none): a byte that follows a CR or LF and
// is neither, so that a line end of two bytes (CR LF, LF CR) is never cut.
size_t SieLineStartFrom(std::string_view bytes, size_t at);
// Where a batch that should end at `at` ends: the first line start at or after it where a voucher
// begins ("#VER"), when one begins a little further on, else the first line start at or after it. A
// voucher that one batch holds whole is made from one batch's lines.
size_t SieBatchCutFrom(std::string_view bytes, size_t at);

// Where the import takes an SIE file's bytes from, a batch of whole lines at a time.
class SieBatchSource {
public:
    virtual ~SieBatchSource() = default;
    // The next lines: about `wanted` bytes of them (more to end a line or to reach a voucher's start
    // nearby, SieBatchCutFrom; fewer at the end), or all the rest when `wanted` is negative; empty at
    // the end. Memory running short throws
    // std::bad_alloc.
    virtual SieBatch NextBatch(int64_t wanted) = 0;
    // The bytes of a batch that the taker reads itself, into `out` (room for fileBytes); false when
    // they cannot be read whole. Any thread may call it, while NextBatch runs too.
    virtual bool ReadBatchBytes(const SieBatch& batch, char* out) const;
    bool IsEmpty(const SieBatch& batch) const { return batch.bytes.empty() && batch.fileBytes == 0; }
};

// The bytes of an SIE text in memory, cut into batches (a UTF-8 byte-order mark skipped).
class SieBytesSource final : public SieBatchSource {
public:
    explicit SieBytesSource(std::string_view bytes);
    SieBatch NextBatch(int64_t wanted) override;

private:
    std::string_view rest;
};

// Reads an SIE file in batches, and never holds more than twice what a batch asks for or four times
// kMaxSieRecordBytes, whichever is more: a line longer than the buffer is passed over and handed out
// as an empty line that its batch marks (firstLineCut). A UTF-8 byte-order mark is skipped. A batch
// with a line start near its end is cut from a look at those bytes alone and handed out as where it
// lies, for its taker to read: the takers read their batches side by side, and the reader, which
// they take turns at, copies nothing.
class SieFileReader final : public SieBatchSource {
public:
    SieFileReader();
    ~SieFileReader() override;

    // False when the file cannot be opened (the error pending).
    [[nodiscard]] bool Open(const FilePath& path);
    void Close();

    SieBatch NextBatch(int64_t wanted) override;
    bool ReadBatchBytes(const SieBatch& batch, char* out) const override;

private:
    // The next batch cut from a look at the bytes around its end alone, handed out for the taker to
    // read (fileOffset, fileBytes): false when no line starts near its end (the buffered road then
    // cuts it) or the bytes cannot be read.
    bool CutAhead(int64_t wanted, SieBatch& batch);
    // The rest of the file from `from`, when it ends within `most` bytes, as CutAhead hands it out.
    bool CutRest(int64_t from, int64_t most, SieBatch& batch);
    // Hands out the `bytes` bytes at `from` for the taker to read, the reader going on after them.
    void HandOutAhead(int64_t from, int64_t bytes, SieBatch& batch);
    // Reads until `until` bytes from start are held or the file ends.
    void Fill(int64_t until);
    // Drops the line at start, the file's bytes of it too, up to its line end.
    void CutLine();

    std::unique_ptr<ByteFile> file;
    int64_t fileOffset = 0;  // of the next byte to read
    bool failed = false;     // a read failed
    std::vector<char> buffer;
    int64_t start = 0;      // of the bytes not yet handed out, in the buffer
    int64_t filled = 0;     // the end of the bytes read
    int64_t handedOut = 0;  // the last batch's bytes, from start
    std::vector<char> probe;  // CutAhead's look at a batch's end
    bool open = false;
    bool ended = false;  // the file has no more bytes
    bool atStart = true;
};

// What the first reading of an SIE file found: the encoding to read it in, and whether it looks
// like an SIE file at all (one of its first 9 lines holds "#SIETYP" or "#FLAGGA").
struct SieFileSurvey {
    int32_t encoding = 8;  // kEncodingPc8
    bool isSie = false;
};

// The encoding rules for SIE bytes: the encoding that "#FORMAT" names; "PC8" (the only name the
// format defines) and a missing record mean CP437, except that bytes that are valid UTF-8 and not
// plain ASCII are read as UTF-8 (many programs write UTF-8 and still claim PC8). A UTF-8
// byte-order mark means UTF-8.
class SieEncodingSurvey {
public:
    static constexpr int32_t kSurveyedLines = 200;

    // Feed the file's bytes in order, in pieces of any size.
    void Add(const char* bytes, int64_t n);
    // Whether Finish says the same whatever bytes follow: the head of the file has been looked at,
    // and the encoding does not hang on the UTF-8 of the rest (a byte-order mark, a "#FORMAT" that
    // names another code page, or bytes already seen that are no UTF-8), or the head holds no SIE
    // label (then the file is no SIE file, whatever its encoding).
    [[nodiscard]] bool Settled() const;
    SieFileSurvey Finish();

private:
    void Classify(const char* bytes, int64_t n);
    void TakeLineByte(char byte);
    void EndLine();

    char carry[4] = {};   // an incomplete UTF-8 sequence at the end of the last piece
    int32_t carryLength = 0;
    bool sawNonAscii = false;
    bool sawBadUtf8 = false;
    bool atStart = true;
    bool byteOrderMark = false;
    int64_t firstBytesSeen = 0;
    // The first bytes of the current line, enough for the label and a short value.
    char line[96] = {};
    int32_t lineLength = 0;
    int32_t lineNumber = 0;
    bool lastWasCr = false;
    bool sawSieLabel = false;
    char formatName[32] = {};
    bool sawFormat = false;
};

// Reads the file through the survey, as far as its verdict can change; false (a message of the file
// layer pending) when the file cannot be read.
[[nodiscard]] bool SurveySieFile(const FilePath& path, SieFileSurvey& survey);

}  // namespace vek
