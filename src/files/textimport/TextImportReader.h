// TextImportReader: records and fields of a foreign text file, cut as an import setup describes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/format/AmountText.h"
#include "files/setups/ImportSetupSettings.h"
#include "files/textimport/RecordSyntax.h"

namespace vek {

class ByteFile;
struct StampedText;

// Reads a text file record by record in its own encoding (UTF-8, UTF-16 LE or BE, or an 8-bit code
// page) and hands out the values of field definitions as UTF-8. A record ends at the setup's
// terminator (which is not part of it); a terminator CR or LF stands for any line end (CR, LF or
// CR LF). Fields are cut between separators, or by position from the whole record. In separator
// mode a field that begins with a double quote runs to its closing quote: separators and line ends
// inside are its text (a line end a blank), a doubled quote is one quote, and the quotes are no
// part of the value; a quote that is never closed is an ordinary character. The reader holds at most
// kBufferBytes (or what it reads ahead) of the file at a time.
//
// Damage is reported through the pending error, naming the file and the record's line, and ends the
// reading (NextRecord gives false): a record longer than the buffer (3817), and a record whose bytes
// are not text in the setup's encoding (3850: bad UTF-8, a NUL byte, an odd number of UTF-16 bytes,
// or a byte-order mark of another encoding). Read errors of the file are reported by the file (606)
// and end the input. The cancel flag ends the reading at the next record.
class TextImportReader {
public:
    static constexpr int32_t kBufferBytes = 10240;

    // The settings are read, not owned; they must outlive the reader.
    explicit TextImportReader(const ImportReaderSettings& settings);
    ~TextImportReader();
    TextImportReader(const TextImportReader&) = delete;
    TextImportReader& operator=(const TextImportReader&) = delete;

    // A quiet reader reports nothing, so that it may run on a thread of its own: the file is read
    // without reports (ByteFile::ReadAt), the first failure ends the reading and is kept (Failure),
    // and `stop` takes the place of the cancel flag. Only Open (on the thread that made the reader)
    // may still report that the file cannot be opened. The flag must outlive the reader.
    void SetQuiet(const std::atomic<bool>& stop) { quietStop = &stop; }
    // The number of the message that ended a quiet reading (3817, 3850, 606); 0 while none did.
    int32_t Failure() const { return failure; }

    // Reads the file in pieces of `bytes` (at least kBufferBytes) from the next Open on: fewer reads
    // for a reader that goes through a whole file, the same records (kBufferBytes still bounds one).
    void SetReadAhead(int32_t bytes) { readAhead = bytes > kBufferBytes ? bytes : kBufferBytes; }

    // Builds the character classes, opens the file and rewinds it. False, with the file's error
    // pending, when it cannot be opened.
    [[nodiscard]] bool Open(const char* path);
    void Close();

    // n bytes at a file position; the count read.
    int64_t ReadAt(void* buffer, int64_t position, int64_t n);
    // The file position of the current read position, and continuing from another.
    int64_t Tell() const;
    void Seek(int64_t position);
    // Back to the first record, after a byte-order mark; the record count goes back to 0.
    void Rewind();

    // The next record; false at the end of the input, on damage (the error pending) or when the
    // cancel flag is set.
    [[nodiscard]] bool NextRecord();
    // The current record and the next n - 1 records as one (separated by the separator in separator
    // mode). Records that would not fit in kBufferBytes: 3817 pending, false.
    [[nodiscard]] bool JoinRecords(int32_t n);
    // The number of records delivered, which is the line of the current record in messages.
    int64_t RecordCount() const { return recordCount; }
    // The current record's bytes in the file's encoding.
    std::string_view Record() const { return {recordStart, size_t(recordEnd - recordStart)}; }
    const std::string& Path() const { return path; }

    // One more than the separators in the current record.
    int32_t CountFields() const;
    // The value of one part, appended to `out` as UTF-8.
    void ExtractField(std::string& out, const FieldSpec& part) const;

    // Getters over a whole field definition; each replaces `out`.
    // The values concatenated, blanks trimmed at both ends.
    void GetText(std::string& out, const FieldDefinition& definition) const;
    // Each value followed by its part's suffix, untrimmed.
    void GetTextWithSuffixes(std::string& out, const FieldDefinition& definition) const;
    // The same with a tab before every part after the first.
    void GetTabbedText(std::string& out, const FieldDefinition& definition) const;
    // The non-empty values with the suffix of the part before each between them, trimmed; empty:
    // the first part's constant text; then the case code 2-5 applied.
    void GetJoinedText(std::string& out, const FieldDefinition& definition, int32_t caseCode) const;
    // GetText, or the first part's constant text when that is empty, read as a stamped text.
    void GetStamp(StampedText& stamp, const FieldDefinition& definition) const;
    // True when every part's value equals its constant text byte for byte (a part without one
    // matches only an empty value); an empty definition matches every record.
    bool MatchesConstants(const FieldDefinition& definition) const;
    // The values joined by single blanks, and whether every part matched as in MatchesConstants.
    bool GetWordsAndMatch(std::string& out, const FieldDefinition& definition) const;
    // The arithmetic text of an amount split over several parts with operators in the suffixes, each
    // term cleaned into its number (ParseAmount). False when a term that is not empty gives no finite
    // number: `out` then holds that term as read, and no formula may be made of it.
    [[nodiscard]] bool GetAmountExpression(std::string& out, const FieldDefinition& definition, uint16_t decimalChar) const;

    // The setup window's position grid: a character as shown (blanks, skipped and dropped
    // characters and U+FEFF as "."), a whole record, and at most 1000 bytes of one field.
    uint32_t PreviewChar(uint32_t character) const;
    void PreviewRecord(std::string& out, int32_t width) const;
    void PreviewField(std::string& out, int32_t field) const;

private:
    bool Fill();
    // n bytes at a file position, quietly for a quiet reader: the count read, -1 on a failure.
    int64_t ReadFile(int64_t position, void* target, int64_t n);
    // The cancel flag, or for a quiet reader its stop flag and a kept failure.
    bool Stopped() const;
    bool CheckRecord();
    void ReportRecord(int32_t code, std::string_view extra);
    void BuildClasses();
    bool IsSkipped(uint32_t c) const { return c < skipSet.size() && skipSet[c]; }
    bool IsDropped(uint32_t c) const { return dropActive && c < dropSet.size() && dropSet[c]; }
    uint32_t Translate(uint32_t c) const { return !translation.empty() && c < 65536 ? translation[c] : c; }
    // The bytes of field n (from 1) of the current record; empty when the record has fewer. A quoted
    // field gives its text without the quotes, built in `unquoted`.
    std::string_view SelectField(int32_t n, std::string& unquoted) const;
    void AppendValue(std::string& out, std::string_view selection, int32_t begin, int32_t end) const;
    // The next character of the selection and the bytes it took.
    uint32_t NextChar(const char*& p, const char* end) const;

    const ImportReaderSettings& settings;
    std::string path;
    std::unique_ptr<ByteFile> file;
    std::unique_ptr<char[]> buffer;
    int32_t capacity = kBufferBytes;  // of the buffer: the read-ahead, or less for a smaller file
    int32_t readAhead = kBufferBytes;
    int64_t bufferPosition = 0;  // file position of buffer[0]
    char* readPosition = nullptr;
    char* dataEnd = nullptr;
    bool atEnd = false;
    bool skipLineFeed = false;  // the last record ended at a CR that closed a full buffer
    bool bomMismatch = false;  // the file's byte-order mark names another encoding
    int64_t recordCount = 0;
    std::unique_ptr<char[]> joinBuffer;
    const char* recordStart = nullptr;
    const char* recordEnd = nullptr;

    RecordSyntax syntax;
    const std::atomic<bool>* quietStop = nullptr;
    int32_t failure = 0;
    std::vector<uint16_t> codePageMap;   // 8-bit encodings: byte to character (0: skipped or dropped)
    std::vector<uint16_t> translation;   // empty when no pair differs
    std::vector<bool> skipSet;
    std::vector<bool> dropSet;
    bool dropActive = false;
};

// The number of an amount text, taken only as written: digits with grouping marks (blank, no-break
// or thin space, apostrophe, and whichever of "." and "," is not the decimal character) each before a
// group of exactly three digits, one decimal character (read as "."), and perhaps an exponent ("1e3",
// "2.5E-1"). Around the number may stand blanks, a currency word or sign ("SEK 1 000", "100 EUR"),
// one sign before or after it ("-12.5", "12.50-", U+2212 as "-") or brackets that make it negative
// ("(12.00)"). NaN for anything else: no digit, a second decimal character, two signs, a bracket
// without its partner, digits outside the number ("12x5", "0x10", "1.2.3", "1 2"), a word that
// touches the number ("12abc", "1e5x"), or a value beyond the range of a double.
double ParseAmount(std::string_view text, uint16_t decimalChar);
// An amount of the import's form (ParseAmount) as a base holds it (BaseAmountOf): the value is set
// only when it is held.
[[nodiscard]] FileAmount ReadImportAmount(std::string_view text, uint16_t decimalChar, double& value);
// True when the text, trailing blanks ignored, ends with one of "+-*/^()".
bool EndsWithOperator(std::string_view text);
// Prepends "0" until the text is at least width bytes long.
void PadWithZeros(std::string& text, int32_t width);

}  // namespace vek
