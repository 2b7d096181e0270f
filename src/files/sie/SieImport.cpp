// SIE import: reads an SIE file's records into a base as accounts, dimensions and vouchers.
#include "files/sie/SieImport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/format/AmountText.h"
#include "files/sections/CardsKnownCodes.h"
#include "files/sie/SieRecord.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/memory/HandOver.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/IntegerText.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/HeapText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/OutOfMemory.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/Utf8.h"
#include "foundation/streams/TextReader.h"
#include "model/base/Base.h"
#include "model/base/BaseCheckpoint.h"
#include "model/base/BaseLineRecords.h"
#include "model/dimensions/Dimension.h"
#include "platform/FilePath.h"
#include "platform/WorkerThreads.h"

namespace vek {

namespace {

// A voucher's imbalance as a person writes it: the sum of amounts written with few decimals comes out
// of binary arithmetic a little off (0.55 as 0.5499999999999972), so it is told with the fewest
// decimals, two at least, that give it to within that error; a sum that needs more keeps every digit.
int32_t FormatVoucherSum(char* buffer, double value)
{
    for (int decimals = 2; decimals <= 9; ++decimals) {
        const std::to_chars_result written =
            std::to_chars(buffer, buffer + kSieAmountCapacity - 1, value, std::chars_format::fixed, decimals);
        if (written.ec != std::errc())
            break;
        double back = 0.0;
        std::from_chars(buffer, written.ptr, back);
        if (std::fabs(back - value) <= 1e-9 * std::max(1.0, std::fabs(value)))
            return int32_t(written.ptr - buffer);
    }
    return FormatSieAmount(buffer, value);
}

constexpr int32_t kAccountDimension = 1;
constexpr int32_t kFirstSieDimension = 2;
constexpr int32_t kLastBaseDimension = int32_t(kDimensionCount) - 1;
constexpr int32_t kSieDimensionLimit = 100;  // SIE dimension numbers 1..99
// A voucher balances when its transactions add up to less than half a cent.
constexpr double kBalanceTolerance = 0.005;

// The account classes, made first so that accounts land under them by code prefix.
struct AccountClass {
    const char* code;
    const char* text;
};
constexpr AccountClass kAccountClasses[] = {
    {"K", "Kostnader"},
    {"I", "Intäkter"},
    {"T", "Tillgångar"},
    {"S", "Skulder"},
};

// The kinds of damage the import reports, each once with a count; the message of each.
enum class SieNotice : uint8_t {
    longLine,
    code,
    voucherDate,
    otherDate,
    amount,
    amountTooLarge,
    noAccount,
    outsideVoucher,
    dimension,
    object,
    unbalanced,
    unclosedVoucher,
    checksum,
    checksumMissing,
    yearIndex,
    quantity,
    checksumUnreadable,
    format,
    type,
    voucherNumber,
    checksumNotOpened,
};
constexpr int32_t kNoticeMessages[] = {
    message::kSieLongLine,  message::kSieCode,           message::kSieVoucherDate, message::kSieDate,
    message::kSieAmount,    message::kSieAmountTooLarge, message::kSieNoAccount,      message::kSieOutsideVoucher,
    message::kSieDimension,
    message::kSieObject,    message::kSieUnbalanced,     message::kSieUnclosedVoucher, message::kSieChecksum,
    message::kSieChecksumMissing, message::kSieYearIndex, message::kSieQuantity, message::kSieChecksumUnreadable,
    message::kSieFormat,    message::kSieType,           message::kSieVoucherNumber,  message::kSieChecksumNotOpened,
};
constexpr size_t kNoticeKinds = sizeof kNoticeMessages / sizeof kNoticeMessages[0];
// What a message quotes of the line it names.
constexpr size_t kNoticeDetailBytes = 60;

// A "#KTYP" type: one of the class letters, else 0.
char ClassLetterOfType(std::string_view type)
{
    if (type.empty())
        return 0;
    char letter = char(type.front() & ~0x20);
    return letter == 'K' || letter == 'I' || letter == 'T' || letter == 'S' ? letter : 0;
}

bool ReadSieDimensionNumber(const SieToken& token, int32_t& number)
{
    if (token.length < 1 || token.length > 2)
        return false;
    int32_t value = 0;
    for (int32_t i = 0; i < token.length; ++i) {
        if (token.text[i] < '0' || token.text[i] > '9')
            return false;
        value = value * 10 + (token.text[i] - '0');
    }
    if (value < 1 || value >= kSieDimensionLimit)
        return false;
    number = value;
    return true;
}

// The index of the amount after the field at `accountIndex` (after an object list if any).
int32_t AmountIndexAfter(const SieRecord& record, int32_t accountIndex)
{
    int32_t i = accountIndex + 1;
    if (record.At(i).kind != SieTokenKind::listOpen)
        return i;
    while (i < record.Count() && record.At(i).kind != SieTokenKind::listClose)
        ++i;
    return i + 1;
}

// The labels the import acts on. A record's label is told on the parsing thread, so that the thread
// joining the records in order compares no label text.
// A record without tokens is `none`; one that starts with "{" or "}" is `open` or `close`.
enum class SieLabel : uint8_t {
    other, trans, rtrans, btrans, ver, konto, ib, objekt, dim, underdim, rar, fnamn, ksumma, format, sietyp,
    none, open, close
};

SieLabel LabelOf(const SieRecord& record)
{
    static constexpr std::pair<std::string_view, SieLabel> kLabels[] = {
        {"#TRANS", SieLabel::trans},   {"#RTRANS", SieLabel::rtrans}, {"#BTRANS", SieLabel::btrans},
        {"#VER", SieLabel::ver},       {"#KONTO", SieLabel::konto},   {"#IB", SieLabel::ib},
        {"#OBJEKT", SieLabel::objekt}, {"#DIM", SieLabel::dim},       {"#UNDERDIM", SieLabel::underdim},
        {"#RAR", SieLabel::rar},       {"#FNAMN", SieLabel::fnamn},   {"#KSUMMA", SieLabel::ksumma},
        {"#FORMAT", SieLabel::format}, {"#SIETYP", SieLabel::sietyp},
    };
    if (record.IsEmpty())
        return SieLabel::none;
    if (record.At(0).kind != SieTokenKind::word)
        return record.At(0).kind == SieTokenKind::listOpen ? SieLabel::open : SieLabel::close;
    for (const auto& [text, label] : kLabels) {
        if (record.At(0).Is(text))
            return label;
    }
    return SieLabel::other;
}

// Whether a base can hold the code as it stands: no control characters, and no leading "##" (the
// start of a section in base files).
bool IsHoldableCode(std::string_view code)
{
    bool holdable = code.size() < 2 || code[0] != '#' || code[1] != '#';
    for (size_t i = 0; holdable && i < code.size(); ++i)
        holdable = uint8_t(code[i]) >= ' ';
    return holdable;
}

// A hash of a code for the importer's table of codes found: FNV-1a, folded to 16 bits, never 0.
uint16_t CodeHash(std::string_view code)
{
    uint32_t hash = 2166136261u;
    for (char c : code)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    return uint16_t((hash ^ (hash >> 16)) % 65535u + 1u);
}

// What the import reads of a record as numbers: the amount of "#TRANS" and "#IB", the dates of "#VER".
struct RecordValues {
    SieLabel label = SieLabel::other;
    int32_t amountIndex = 0;
    // The amount is read only when it is one number that a base holds (the rule of base files, so
    // that what the import lets in a base file can hold and read back); else the record is refused.
    FileAmount amountRead = FileAmount::held;
    // The fields of a "#TRANS" after its amount that the import does not keep, but reads as the
    // format writes them so that damage in them is told: a date that is no calendar day, a
    // quantity that is no number.
    bool transactionDateUnread = false;
    bool quantityUnread = false;
    double amount = 0.0;
    PackedDate date = 0;
    PackedDate registered = 0;
};

RecordValues ValuesOf(const SieRecord& record)
{
    RecordValues values;
    values.label = LabelOf(record);
    if (values.label == SieLabel::trans || values.label == SieLabel::ib) {
        // A "#TRANS" without an account field has its object list right after the label.
        int32_t accountIndex = values.label == SieLabel::ib ? 2 : record.At(1).kind != SieTokenKind::word ? 0 : 1;
        values.amountIndex = AmountIndexAfter(record, accountIndex);
        const SieToken& amount = record.At(values.amountIndex);
        // Only a word is an amount: "{" or "}" in its place is no number.
        values.amountRead = amount.IsWord() ? ReadFileAmount(SieTrimmed(amount.View()), values.amount)
                                            : FileAmount::notANumber;
        if (values.label == SieLabel::trans) {
            const SieToken& date = record.At(values.amountIndex + 1);
            const std::string_view dateText = date.IsWord() ? SieTrimmed(date.View()) : std::string_view();
            values.transactionDateUnread = !dateText.empty() && PackSieDate(dateText) == 0;
            const SieToken& quantity = record.At(values.amountIndex + 3);
            const std::string_view quantityText = quantity.IsWord() ? SieTrimmed(quantity.View()) : std::string_view();
            double read = 0.0;
            values.quantityUnread =
                !quantityText.empty() && ReadFileAmount(quantityText, read) == FileAmount::notANumber;
        }
    } else if (values.label == SieLabel::ver) {
        values.date = PackSieDate(SieTrimmed(record.At(3).View()));
        const SieToken& registered = record.At(5);
        values.registered = registered.kind == SieTokenKind::word ? PackSieDate(SieTrimmed(registered.View())) : 0;
    }
    return values;
}

// What the workers lay the lines of "#TRANS" records out against: the accounts, objects and series
// the import had, its dimension map and the shape of the base's line records, as they stood when a
// piece was cut. Nothing in it changes while the pieces are parsed. Only a line that the
// import would make as it stands, telling nothing and making nothing, is laid out: a line that names
// what the import made later, or anything unusual, goes the record-by-record road.
struct SieLayout {
    CardsKnownCodes hosts;  // of the accounts, the mapped dimensions and the series
    std::array<int32_t, kSieDimensionLimit> dimensionMap{};
    int32_t seriesDimension = 0;
    LineRecordShape shape;
};

// A piece of the file: a run of whole lines, parsed on its own (on a worker thread) into what the
// import reads of each line, which the import then takes in file order. Nothing in it depends on
// the lines before the piece but which of its lines the layout it was given lays out, and the import
// makes the same of a line laid out or not, so a file imports the same however it is cut. Pieces lie
// side by side and are filled on different threads at once: each has cache lines of its own.
struct alignas(kCacheLineBytes) ParsedPiece {
    struct Stored {
        uint32_t firstToken = 0;
        int32_t tokenCount = 0;
        int32_t line = 0;  // in the piece, from 1
        bool tooLong = false;
        // A "#TRANS" laid out: the line record past its head at `laidAt` in `laid`, made with the
        // series `laidSeries` (0: none), and `laidRun` the laid-out lines from it to the end of its
        // run (consecutive records, their line records one after another); the first of a run holds
        // the run's amounts added up in order from 0 (`runSum`).
        bool laidRunStart = false;
        int32_t laidRun = 0;
        uint32_t laidAt = 0;
        uint32_t laidSeries = 0;
        double runSum = 0.0;
        bool runHasTexts = false;  // the first of a run: a line of the run has a text
        // A "#VER" that StartVoucher can start as it stands, telling nothing: its title (as the card
        // takes it) at `textAt` in texts, its series the code `seriesCode` (0: none). A laid-out
        // "#TRANS": its line text at `textAt` (none when `textLength` is 0).
        bool voucherPrepared = false;
        bool opensBlock = false;  // its last token is "{"
        uint16_t seriesCode = 0;
        uint32_t textAt = 0;
        int32_t textLength = 0;
        RecordValues values;
    };
    // A laid-out line made before the piece's first "#VER", or after one whose series the layout
    // did not know: the voucher's series is written into its record when it is made.
    static constexpr uint32_t kSeriesUnknown = UINT32_MAX;
    // The tokenCount of a laid-out "#TRANS" whose tokens were not kept (nearly all the tokens of a
    // file): its firstToken is then where its line starts in `bytes`, to be read again when the
    // joining thread makes the line record by record after all.
    static constexpr int32_t kTokensNotKept = -1;

    // A code the piece's records name (the account or an object of a "#TRANS", the series of a
    // "#VER"), trimmed, in texts.
    struct Code {
        const char* text = nullptr;
        uint32_t length = 0;
        uint16_t hash = 0;  // CodeHash
    };
    // The codes are told apart on the parsing thread, so that the joining thread looks each up once
    // a piece (by its token's codeIndex) and compares no code text. A piece with more codes than this
    // leaves the rest to be looked up by their text.
    static constexpr size_t kMostCodes = 4096;
    static constexpr size_t kCodeSlots = 2 * kMostCodes;

    std::string_view bytes;  // in `own`
    bool firstLineCut = false;
    std::vector<char> own;  // never made smaller, so that it is cleared only where it grows
    SieBatch batch;         // as cut, while its lines are still to be read from the source
    bool ended = false;   // the source had no more lines for it
    bool failed = false;  // the source could not be read on
    std::exception_ptr cutFailure;  // what cutting it threw (memory ran short), for its own task to throw
    std::unique_ptr<char[]> texts;  // of the tokens; never moves once the piece is parsed
    size_t textsCapacity = 0;
    size_t textsUsed = 0;
    std::vector<SieToken> tokens;
    std::vector<Stored> records;
    std::vector<Code> codes;  // codeIndex - 1
    // What a code resolves to in the layout, by codeIndex - 1: for the dimension `dimension` (0:
    // not looked up yet).
    struct Resolved {
        int32_t dimension = 0;
        uint32_t number = 0;
    };
    std::vector<Resolved> resolved;
    // The line records laid out, in the shape of the layout the piece was parsed with; the set that
    // the lines made from them are reserved into, written before the piece is parsed again (null:
    // the lines are made at once).
    std::vector<uint8_t> laid;
    size_t laidBytes = 0;
    LineRecordShape shape;
    PendingLineRecords* lineSet = nullptr;
    std::vector<uint16_t> codeSlots;  // by CodeHash: a codeIndex, or 0 for none
    // When checksums are summed: the part of the records before each "#KSUMMA" record, and then
    // the part of those after the last.
    std::vector<SieChecksum> checksumParts;
    bool checksumsSummed = false;
    bool holdsChecksumLabel = false;  // a record of the piece is "#KSUMMA"
    int64_t lines = 0;

    // Takes the next lines of the source as they were cut (under the source's turn): a copy of those
    // that the source holds, so that it may move on while they are parsed.
    void Cut(const SieBatch& cut)
    {
        batch = cut;
        firstLineCut = cut.firstLineCut;
        if (!cut.bytes.empty()) {
            bytes = std::string_view(Room(cut.bytes.size()), cut.bytes.size());
            std::memcpy(own.data(), cut.bytes.data(), cut.bytes.size());
        }
    }
    // Reads the lines that the source left for the taker to read (beside the other pieces); false
    // when they could not be read.
    bool ReadCut(const SieBatchSource& source)
    {
        if (batch.fileBytes == 0)
            return true;
        char* room = Room(size_t(batch.fileBytes));
        if (!source.ReadBatchBytes(batch, room))
            return false;
        bytes = std::string_view(room, size_t(batch.fileBytes));
        return true;
    }
    // `layout` (null: none) lays out the lines of "#TRANS" records it can, and prepares "#VER" records.
    void Parse(int32_t encoding, bool checksums, const SieLayout* layout);

private:
    // The codeIndex of a code; 0 when the piece holds kMostCodes others.
    uint16_t CodeIndex(std::string_view code);
    // The component of dimension d that a code token of the record names in the layout; 0 when it
    // names none there (or cannot be looked up without its text).
    uint32_t Resolve(const SieLayout& layout, int32_t d, const SieToken& token);
    // Lays out the line of a "#TRANS" record (`values` its ValuesOf) as ReadTransaction would make it
    // in a voucher of the series `series`, its amount added to `sum`; false when it is to be made
    // on the record-by-record road.
    bool LayOut(const SieLayout& layout, const SieRecord& record, Stored& stored, uint32_t series, double sum,
                uint32_t& at);
    // Fills in the voucher of a "#VER" record when StartVoucher would tell nothing for it, its title
    // written at `out` (moved past it) within `end`.
    void PrepareVoucher(const SieRecord& record, Stored& stored, char*& out);
    char* Room(size_t n)
    {
        if (own.size() < n)
            own.resize(n);
        return own.data();
    }
    void Empty()
    {
        // The joining thread has read what the piece held.
        EmptyForRefill(tokens);
        EmptyForRefill(records);
        EmptyForRefill(codes);
        resolved.clear();
        laidBytes = 0;
        codeSlots.assign(kCodeSlots, 0);
        SweepForRefill(texts.get(), textsUsed);
        textsUsed = 0;
        checksumParts.clear();
        checksumsSummed = holdsChecksumLabel = false;
        lines = 0;
    }
};

// How the lines of a piece are read, and a line of it again on its own.
void ReadPieceLines(TextReader& reader, int32_t encoding)
{
    reader.SetEncoding(encoding);
    // The encoding is the file's throughout (no line is taken for another code page), so a line
    // reads the same in any piece, and alone.
    reader.SetCheckUtf8(false);
}

// Whether the reader's line is longer than a record may be, as the file holds it or as read.
bool IsTooLongLine(const TextReader& reader, std::string_view bytes, int32_t encoding)
{
    if (reader.LineLength() > kMaxSieRecordBytes)
        return true;
    // Reading only composes letters with marks, which at most halves a line.
    if (reader.LineLength() <= kMaxSieRecordBytes / 2 || IsUtf16Encoding(encoding))
        return false;
    std::string_view rest = bytes.substr(size_t(reader.LinePosition()));
    return rest.substr(0, rest.find_first_of("\r\n")).size() > size_t(kMaxSieRecordBytes);
}

void ParsedPiece::Parse(int32_t encoding, bool checksums, const SieLayout* layout)
{
    // The lines made from the records laid out before are written before the records go.
    if (lineSet != nullptr)
        lineSet->Write();
    Empty();
    if (layout != nullptr)
        shape = layout->shape;
    // The series of the piece's last "#VER" as the layout resolves it; unknown before the first.
    uint32_t series = kSeriesUnknown;
    size_t runFirst = SIZE_MAX;
    // Ends the run at the record `end`.
    auto closeRun = [&](size_t end) {
        if (runFirst == SIZE_MAX)
            return;
        for (size_t i = runFirst; i < end; ++i)
            records[i].laidRun = int32_t(end - i);
        runFirst = SIZE_MAX;
    };
    TextReader reader(bytes.data(), int64_t(bytes.size()));
    ReadPieceLines(reader, encoding);
    // The storage is sized in steps: pieces differ by a few bytes, and storage made to the measure
    // of each was made anew for nearly every larger one (on the heap of whichever thread parsed it),
    // what it left behind adding up to more than the pieces held.
    constexpr size_t kSizeStep = 64 * 1024;
    const size_t basis = (bytes.size() / kSizeStep + 1) * kSizeStep;
    // A line's tokens never take more bytes than the line as read, which is at most three times
    // the bytes of the file.
    if (textsCapacity < 3 * bytes.size() + 1) {
        textsCapacity = 3 * basis + 1;
        texts.reset(new char[textsCapacity]);
    }
    char* out = texts.get();
    // Room for the records and tokens of lines of a typical length, so that they seldom grow.
    records.reserve(basis / 24);
    tokens.reserve(basis / 4);
    SieRecord record;
    SieChecksum part = SieChecksum::Part();
    checksumsSummed = checksums;
    while (reader.ReadLine()) {
        // Made in place: the records are written once, where the joining thread reads them.
        Stored& stored = records.emplace_back();
        bool keepTokens = true;
        stored.line = int32_t(reader.LineCount());
        stored.firstToken = uint32_t(tokens.size());
        if ((firstLineCut && stored.line == 1) || IsTooLongLine(reader, bytes, encoding)) {
            stored.tooLong = true;
            closeRun(records.size() - 1);
            continue;
        }
        record.Parse(reader.LineStart(), reader.LineEnd());
        stored.values = ValuesOf(record);
        // The account and the objects of a "#TRANS" and the series of a "#VER" are looked up on the
        // joining thread, which takes their codes from here: a code that has to be mapped gets none.
        const int32_t codesEnd = stored.values.label == SieLabel::trans ? stored.values.amountIndex
                                 : stored.values.label == SieLabel::ver ? 2
                                                                        : 0;
        char* const recordTexts = out;
        const size_t codesBefore = codes.size();
        for (int32_t i = 0; i < record.Count(); ++i) {
            SieToken token = record.At(i);
            if (token.IsWord()) {
                std::memcpy(out, token.text, size_t(token.length));
                token.text = out;
                out += token.length;
                if (i > 0 && i < codesEnd) {
                    const std::string_view code = SieTrimmed(token.View());
                    if (!code.empty() && IsHoldableCode(code))
                        token.codeIndex = CodeIndex(code);
                }
            }
            tokens.push_back(token);
        }
        stored.tokenCount = record.Count();
        // The tokens as the joining thread sees them, with their codes.
        record.Show(tokens.data() + stored.firstToken, stored.tokenCount);
        if (layout != nullptr) {
            uint32_t at = 0;
            const double sum = runFirst != SIZE_MAX ? records[runFirst].runSum : 0.0;
            if (stored.values.label == SieLabel::ver) {
                series = kSeriesUnknown;
                const std::string_view code = SieTrimmed(record.At(1).View());
                if (record.At(1).IsWord() && code.empty())
                    series = 0;
                else if (layout->seriesDimension != 0)
                    series = Resolve(*layout, layout->seriesDimension, record.At(1));
                if (series == 0 && !code.empty())
                    series = kSeriesUnknown;
            }
            if (stored.values.label == SieLabel::trans && LayOut(*layout, record, stored, series, sum, at)) {
                keepTokens = reader.LinePosition() >= int64_t(UINT32_MAX);
                // Added as ReadTransaction adds to the sum of a voucher that has no lines yet.
                if (runFirst == SIZE_MAX) {
                    runFirst = records.size() - 1;
                    stored.laidRunStart = true;
                    stored.runSum = sum + stored.values.amount;
                } else {
                    records[runFirst].runSum = sum + stored.values.amount;
                }
                stored.laidAt = at;
                stored.laidSeries = series;
                records[runFirst].runHasTexts = records[runFirst].runHasTexts || stored.textLength > 0;
            } else {
                closeRun(records.size() - 1);
            }
        }
        if (layout != nullptr && stored.values.label == SieLabel::ver)
            PrepareVoucher(record, stored, out);
        holdsChecksumLabel = holdsChecksumLabel || stored.values.label == SieLabel::ksumma;
        if (checksums) {
            if (stored.values.label == SieLabel::ksumma) {
                checksumParts.push_back(part);
                part = SieChecksum::Part();
            } else {
                for (int32_t i = 0; i < record.Count(); ++i) {
                    if (record.At(i).IsWord())
                        part.AddToken(record.At(i).View(), encoding);
                }
            }
        }
        if (!keepTokens) {
            // The joining thread takes the line laid out; the tokens were most of what a piece held.
            tokens.resize(stored.firstToken);
            stored.firstToken = uint32_t(reader.LinePosition());
            stored.tokenCount = kTokensNotKept;
            // Nor their texts, but for the line's text, unless the piece met a code here first (its
            // codes point to their texts).
            if (codes.size() == codesBefore) {
                if (stored.textLength > 0)
                    std::memmove(recordTexts, texts.get() + stored.textAt, size_t(stored.textLength));
                stored.textAt = uint32_t(recordTexts - texts.get());
                out = recordTexts + stored.textLength;
            }
        }
    }
    closeRun(records.size());
    lines = reader.LineCount();
    textsUsed = size_t(out - texts.get());
    if (checksums)
        checksumParts.push_back(part);
}

uint16_t ParsedPiece::CodeIndex(std::string_view code)
{
    const uint16_t hash = CodeHash(code);
    for (size_t slot = hash & (kCodeSlots - 1);; slot = (slot + 1) & (kCodeSlots - 1)) {
        const uint16_t index = codeSlots[slot];
        if (index == 0) {
            if (codes.size() >= kMostCodes)
                return 0;
            codes.push_back(Code{code.data(), uint32_t(code.size()), hash});
            resolved.emplace_back();
            codeSlots[slot] = uint16_t(codes.size());
            return codeSlots[slot];
        }
        const Code& known = codes[index - 1];
        if (known.hash == hash && known.length == code.size() && std::memcmp(known.text, code.data(), code.size()) == 0)
            return index;
    }
}

void ParsedPiece::PrepareVoucher(const SieRecord& record, Stored& stored, char*& out)
{
    stored.opensBlock = record.At(record.Count() - 1).kind == SieTokenKind::listOpen;
    const SieToken& seriesToken = record.At(1);
    const std::string_view series = SieTrimmed(seriesToken.View());
    const std::string_view number = SieTrimmed(record.At(2).View());
    const std::string_view text = record.At(4).IsWord() ? record.At(4).View() : std::string_view();
    const std::string_view registered = record.At(5).IsWord() ? SieTrimmed(record.At(5).View()) : std::string_view();
    // What StartVoucher tells: a number that is no whole number, a date that is none, a registration
    // date that is none, a text a base cannot hold as it stands; and a series code it has to map.
    int64_t numberRead = 0;
    if (!seriesToken.IsWord() || (!series.empty() && seriesToken.codeIndex == 0) ||
        (!number.empty() && !ReadWholeNumber(number, numberRead)) || stored.values.date == 0 ||
        (stored.values.registered == 0 && !registered.empty()))
        return;
    for (const char c : text) {
        if (uint8_t(c) < ' ')
            return;
    }
    // The title as StartVoucher puts it together: "number: text" without trailing blanks. A long one
    // is left to it (its text is cut as a String cuts it).
    constexpr size_t kLongestTitle = 4096;
    const size_t length = (number.empty() ? 0 : number.size() + 2) + text.size();
    if (length > kLongestTitle || size_t(texts.get() + textsCapacity - out) < length)
        return;
    char* title = out;
    if (!number.empty()) {
        std::memcpy(out, number.data(), number.size());
        std::memcpy(out + number.size(), ": ", 2);
        out += number.size() + 2;
    }
    std::memcpy(out, text.data(), text.size());
    out += text.size();
    while (out > title && out[-1] == ' ')
        --out;
    stored.textAt = uint32_t(title - texts.get());
    stored.textLength = int32_t(out - title);
    stored.seriesCode = series.empty() ? 0 : seriesToken.codeIndex;
    stored.voucherPrepared = true;
}

uint32_t ParsedPiece::Resolve(const SieLayout& layout, int32_t d, const SieToken& token)
{
    if (!token.IsWord() || token.codeIndex == 0)
        return 0;
    Resolved& found = resolved[token.codeIndex - 1u];
    if (found.dimension != d) {
        const Code& code = codes[token.codeIndex - 1u];
        const uint32_t number = layout.hosts.Find(d, code.text, int32_t(code.length));
        found.dimension = d;
        found.number = number == CardsKnownCodes::kUnknown ? 0 : number;
    }
    return found.number;
}

bool ParsedPiece::LayOut(const SieLayout& layout, const SieRecord& record, Stored& stored, uint32_t series,
                         double sum, uint32_t& at)
{
    const RecordValues& values = stored.values;
    // What ReadTransaction would tell: an amount it refuses, a field it cannot read, no account.
    if (values.amountRead != FileAmount::held || !std::isfinite(sum + values.amount) ||
        values.transactionDateUnread || values.quantityUnread || !record.At(1).IsWord())
        return false;
    // A line text as the line takes it; one a base cannot hold as it stands is told on the
    // record-by-record road.
    const SieToken& textToken = record.At(values.amountIndex + 2);
    const std::string_view text = textToken.IsWord() ? SieTrimmed(textToken.View()) : std::string_view();
    for (const char c : text) {
        if (uint8_t(c) < ' ')
            return false;
    }
    const LineRecordShape& lineShape = layout.shape;
    std::array<uint32_t, kLineSlotCount> numbers = kLineSlotRoots;
    std::array<bool, kLineSlotCount> named{};
    auto put = [&](int32_t d, uint32_t number) {
        numbers[size_t(d - 1)] = number;
        named[size_t(d - 1)] = true;
    };
    const uint32_t account = Resolve(layout, kAccountDimension, record.At(1));
    if (account == 0)
        return false;
    put(kAccountDimension, account);
    int32_t i = 2;
    if (record.At(i).kind == SieTokenKind::listOpen) {
        ++i;
        while (i < record.Count() && record.At(i).kind != SieTokenKind::listClose) {
            int32_t number = 0;
            const bool known = ReadSieDimensionNumber(record.At(i), number);
            const SieToken& code = record.At(i + 1);
            if (code.kind != SieTokenKind::word)
                break;
            i += 2;
            if (!known || layout.dimensionMap[size_t(number)] == 0)
                return false;
            const int32_t d = layout.dimensionMap[size_t(number)];
            // An empty code names no object, and is no damage.
            if (SieTrimmed(code.View()).empty())
                continue;
            const uint32_t object = Resolve(layout, d, code);
            if (object == 0)
                return false;
            put(d, object);
        }
    }
    if (layout.seriesDimension != 0 && series != 0 && series != kSeriesUnknown)
        put(layout.seriesDimension, series);
    // The slots past the dimensions in use are not held (as Base::SetLineComponent leaves them); a
    // number wider than the records' would widen them first.
    const uint32_t widest = LineComponentWidthMaximum(lineShape.componentWidth);
    for (int32_t slot = 0; slot < lineShape.dimsInUse; ++slot) {
        if (named[size_t(slot)] && numbers[size_t(slot)] > widest)
            return false;
    }
    const size_t payloadBytes = size_t(lineShape.PayloadBytes());
    if (laid.size() - laidBytes < payloadBytes)
        laid.resize(std::max(laidBytes + payloadBytes, laid.size() + laid.size() / 2));
    uint8_t* p = laid.data() + laidBytes;
    at = uint32_t(laidBytes);
    laidBytes += payloadBytes;
    // The amount in the first value, the others as a new line has them.
    std::memcpy(p, &values.amount, sizeof(double));
    if (lineShape.valueCount > 1)
        std::memset(p + sizeof(double), 0, size_t(lineShape.valueCount - 1) * sizeof(double));
    WriteLineComponentNumbers(p + size_t(lineShape.valueCount) * sizeof(double), numbers.data(), lineShape.dimsInUse,
                              lineShape.componentWidth);
    // The token's text lies in texts.
    stored.textAt = text.empty() ? 0 : uint32_t(text.data() - texts.get());
    stored.textLength = int32_t(text.size());
    return true;
}

int64_t piecePreference = 0;  // SetSieImportPieceBytes
bool laysOutVouchers = true;  // SetSieImportLaysOutVouchers

class SieImporter {
public:
    SieImporter(Base& base, const FilePath& path) : base(base), path(path) {}

    // Reads the SIE text of the source, in the survey's encoding, into the base.
    [[nodiscard]] bool Run(SieBatchSource& input, const SieFileSurvey& survey);

private:
    struct Notice {
        int64_t line = 0;
        int64_t count = 0;
        std::string detail;
    };

    // Takes the next line's record; false at the end of the file.
    bool ReadRecord();
    // The tokens of the record, when its piece did not keep them.
    void ReadLineAgain();
    // Takes the next piece of the file, parsed on a worker thread (the pieces after it are parsed
    // meanwhile); false at the end of the file.
    bool NextPiece();
    // Piece `index` of the file, as a task of the pipeline: has the pieces up to it cut from the
    // source in file order, reads its lines, then parses them.
    void ParsePiece(int64_t index);
    // Cuts piece `index` from the source (under cutMutex, the pieces before it cut).
    void CutPiece(int64_t index);
    // Tells a read that failed (on the calling thread): the import stops.
    void ReportReadFailure();
    void Dispatch();
    // "#KSUMMA": starts a checksum, or ends the running one and compares.
    void ReadChecksum();
    void Checksum();

    void ReadAccount();
    void ReadDimension();
    void ReadSubDimension();
    void ReadObject();
    void ReadYear();
    // "#FORMAT" and "#SIETYP": what the import reads the file as does not follow them, but a name or
    // type that is none of the format's is told.
    void ReadFormat();
    void ReadType();
    // The year index of "#RAR" and "#IB": false (noted) when the field is no whole number.
    bool ReadYearIndex(int32_t& index);
    void ReadCompany();
    void ReadOpeningBalance();
    void StartVoucher();
    // The voucher's series: made with its dimension when the file's first series comes.
    void StartSeries(std::string_view series, uint16_t codeIndex);
    // The voucher's card (null when it cannot be made) with its title and registration stamp.
    void MakeVoucherCard(CardKey key, std::string_view title);
    void ReadTransaction();
    // Makes the run of laid-out lines that starts at the record (a "#TRANS" of the current piece)
    // as far as they are made as laid out, and passes over their records; false when the record is
    // to be read by ReadTransaction.
    bool TakeLaidOutLines();
    void FinishVoucher();
    // Before a line is made at the end of the group on the record-by-record road, with components up
    // to `largest`: the lines laid out are written when the group's last line is one of them, or when
    // the number widens the line records.
    void WriteLaidOutLinesBefore(const CardGroup* group, uint32_t largest);
    // Takes what the workers lay the lines of the next pieces out against, when it changed.
    void RefreshLayout();

    // Notes damage of a kind at a line (the current one by default).
    void Note(SieNotice kind, std::string_view detail, int64_t line = 0);
    // Whether the record's amount is refused (and noted): one that is no number a base holds, or one
    // that would make the sum it is added to (the voucher's) overflow.
    bool AmountRefused(double sum);
    void ReportNotices();

    // NUL-terminated copies for the lookups.
    const char* Terminated(String& buffer, std::string_view text);
    // The number of the component of dimension d whose host code is `code`, 0 when none. Every line
    // names its account and objects again, so what the dimension's host index answered is kept for
    // short codes until the importer adds a component (which may change any answer).
    // `hash` is the code's CodeHash when the caller has it, or 0.
    uint32_t FindHostNumber(int32_t d, std::string_view code, uint16_t hash = 0);
    // A code as a base can hold it: control characters become blanks and a leading "##" (the start
    // of a section in base files) "#_". A code that had to change is reported.
    std::string_view HoldableCode(std::string_view code) { return IsHoldableCode(code) ? code : MappedCode(code); }
    std::string_view MappedCode(std::string_view code);
    // A name (of a component or a dimension) or a text (of a voucher or a transaction) as a base can
    // hold it: one line without a NUL, so control characters become blanks; a name or text that had
    // to change is reported with the codes, never cut at a NUL or changed in silence.
    std::string_view HoldableName(std::string_view name);
    // Adds a component for a code of the file. The base's code rules (blanks removed, case) can make
    // two codes of the file one; the later then gets a code of its own ("code~2"), so that nothing of
    // the file is merged.
    Component* AddComponentForCode(int32_t d, std::string_view code, std::string_view text, std::string_view host);
    uint32_t FindOrAddAccount(std::string_view number, std::string_view name, char classLetter);
    // `codeIndex` is the token's: the trimmed text's number among the codes of the record's piece
    // when it is a holdable code, or 0.
    uint32_t FindAccount(std::string_view number, uint16_t codeIndex = 0);
    uint32_t FindOrAddObject(int32_t d, std::string_view code, uint16_t codeIndex = 0);
    // FindHostNumber of a code of the record's piece, by its codeIndex: the answers are kept for the
    // piece as long as FindHostNumber's are, so that a code named again is found without its text.
    uint32_t FindHostNumberOfCode(int32_t d, uint16_t codeIndex);
    // The company's component number; made from the file's name when the file has given none.
    uint32_t Company();
    void SetCompany(std::string_view name);
    void NameDimension(int32_t d, std::string_view name);
    void NameDimension(int32_t d, const char* singular, const char* plural);
    Base& base;
    const FilePath& path;
    SieBatchSource* source = nullptr;
    int32_t encoding = kEncodingPc8;
    // The sets the line records laid out in the pieces are reserved into: the pieces point to them,
    // and a worker may write them until the pieces go.
    std::vector<PendingLineRecords> lineSets;
    // The pieces parsed ahead, piece i in ring[i % ring.size()] with the line set of its own, by the
    // tasks of a pipeline; the next pipeline takes over when one has had all its tasks.
    std::vector<ParsedPiece> ring;
    ParsedPiece* current = nullptr;  // the piece being read
    int64_t nextPiece = 0;           // of the file
    int64_t pipelineFirst = 0;       // the piece of the pipeline's task 0
    int32_t pipelineCount = 0;
    bool piecesEnded = false;
    bool checksumLabelSeen = false;  // a piece read so far held a "#KSUMMA" record
    // The pieces are cut from the source in file order, under cutMutex; then they take what they are
    // laid out against and whether they sum checksum parts, under aheadMutex (which the joining
    // thread takes only when it changes them, never while a piece reads).
    std::mutex cutMutex;
    std::mutex aheadMutex;
    int64_t nextCut = 0;
    bool cutEnded = false;
    bool checksumsAhead = false;
    std::shared_ptr<const SieLayout> layoutAhead;
    const SieLayout* layoutHandedOn = nullptr;  // layoutAhead, as the joining thread last set it
    std::unique_ptr<TaskPipeline> pipeline;  // declared after what its tasks use, so ended first

    size_t recordAt = 0;  // in the piece
    size_t partAt = 0;    // the piece's checksum part that the record is in
    int64_t linesBefore = 0;  // the lines of the file before the piece
    int64_t lineNumber = 0;   // of the record
    SieRecord record;
    RecordValues values;  // of the record
    std::unique_ptr<TextReader> lineAgain;  // what ReadLineAgain read, which the record's tokens show
    bool recordPending = false;  // the record holds a line that look-ahead read and left unhandled

    std::array<int32_t, kSieDimensionLimit> dimensionMap{};  // SIE dimension -> base dimension
    int32_t nextFreeDimension = kFirstSieDimension;
    int32_t seriesDimension = 0;
    CardKey defaultKey;
    PackedDate yearEnd = 0;  // of "#RAR 0"
    uint32_t company = 0;    // component of the group dimension; 0 none yet
    Card* openingCard = nullptr;
    CardGroup* openingGroup = nullptr;

    // The voucher being read.
    bool inVoucher = false;
    Card* voucher = nullptr;
    CardGroup* voucherGroup = nullptr;
    uint32_t voucherSeries = 0;
    bool inVoucherBlock = false;
    int64_t voucherLine = 0;
    double voucherSum = 0.0;

    // "#KSUMMA": the checksum of the records since the opening one.
    bool inChecksum = false;
    int64_t checksumLine = 0;
    SieChecksum checksum;

    std::array<Notice, kNoticeKinds> notices;

    // The lines laid out on the workers: what they were laid out against, the sets that the line
    // records are reserved into (each piece of the file holds one of them while it lives), and the
    // lines made from them.
    std::shared_ptr<const SieLayout> layout;
    uint32_t layoutGeneration = 0;  // hostGeneration when the layout was taken
    int32_t piecesSinceLayout = 0;
    LaidOutLines laidOut;

    struct FoundHost {
        uint32_t generation = 0;  // the entry holds an answer only while this is the importer's
        uint32_t number = 0;
        int16_t dimension = 0;
        uint8_t length = 0;
        char code[21] = {};
    };
    // The slots grow fourfold from the first size while the answers kept fill half of them, up to the
    // last: a small file clears a few kilobytes, not the whole table, for each import.
    static constexpr size_t kFirstFoundHostSlots = 256;
    static constexpr size_t kFoundHostSlots = 4096;
    std::vector<FoundHost> foundHosts;  // kFirstFoundHostSlots or more once a host is looked for
    size_t foundHostsKept = 0;  // answers stored since the slots were last sized
    uint32_t hostGeneration = 1;
    struct FoundCode {
        uint32_t generation = 0;  // the entry holds an answer only while this is the importer's
        int32_t dimension = 0;
        uint32_t number = 0;
    };
    std::vector<FoundCode> foundCodes;  // of the current piece, by codeIndex - 1

    String scratch;
    String scratch2;
    std::string codeBuffer;
    std::string textBuffer;
    std::array<uint32_t, kLineSlotCount> lineComponents{};
    uint32_t lineComponentSlots = 0;  // bit i: lineComponents[i] holds an object of this line
};

bool SieImporter::Run(SieBatchSource& input, const SieFileSurvey& survey)
{
    if (!survey.isSie) {
        if (!IsErrorPending()) {
            SetErrorCode(message::kNotSieFile);
            GetPendingError().message.AddFileName(path.CStr());
        }
        return false;
    }
    source = &input;
    encoding = survey.encoding;
    // Pieces small enough that every thread gets a few at a time, and three pieces in the pipeline
    // for every two threads (a thread that finishes early takes the next), so that what the pieces
    // hold stays a small part of the base: two a thread held as much again, for no more speed. One
    // thread parses each piece as it is taken, into the one piece's storage.
    const int32_t threads = std::max(WorkerThreadCount(), 1);
    const size_t window = size_t(threads + threads / 2);
    lineSets = std::vector<PendingLineRecords>(window);
    ring.resize(window);
    for (size_t i = 0; i < window; ++i)
        ring[i].lineSet = &lineSets[i];
    laidOut.UseSets(&lineSets);
    checksumsAhead = IsUtf16Encoding(encoding);
    // However the import ends, the parsing ahead stops, and the line records are written before
    // anything reads them and before the pieces' bytes go.
    struct LinesWrittenAtEnd {
        SieImporter& importer;
        ~LinesWrittenAtEnd()
        {
            importer.pipeline.reset();
            importer.laidOut.WriteAll();
        }
    } linesWrittenAtEnd{*this};

    for (const AccountClass& accountClass : kAccountClasses)
        base.AddComponent(kAccountDimension, accountClass.code, accountClass.text, nullptr);
    CardKeyOfYearEdge(defaultKey, -1, 0);

    while (!IsErrorPending() && (recordPending || ReadRecord())) {
        recordPending = false;
        Dispatch();
    }
    // The pieces still parsed ahead (the import stopped early) are ended before the source goes.
    pipeline.reset();
    laidOut.WriteAll();
    if (!IsErrorPending()) {
        if (inVoucherBlock)
            Note(SieNotice::unclosedVoucher, {}, voucherLine);
        FinishVoucher();
        if (inChecksum)
            Note(SieNotice::checksumMissing, {}, checksumLine);
    }
    source = nullptr;
    current = nullptr;
    base.UpdateDimensionsInUse();
    base.NotifyChangedDimensions();
    base.FlushCardChanges();
    if (!IsErrorPending())
        ReportNotices();
    return !IsErrorPending();
}

void SieImporter::ReportReadFailure()
{
    if (!IsErrorPending())
        path.ReportError(message::kReadFailed);
}

void SieImporter::CutPiece(int64_t index)
{
    ParsedPiece& piece = ring[size_t(index) % ring.size()];
    piece.ended = piece.failed = false;
    piece.cutFailure = nullptr;
    if (cutEnded) {
        piece.ended = true;
        return;
    }
    try {
        // UTF-16 lines cannot be cut by their bytes: such a file is one piece. Pieces of 128 KB made
        // the import no faster, and held a third more.
        constexpr int64_t kPieceBytes = 96 * 1024;
        const int64_t pieceBytes = IsUtf16Encoding(encoding) ? -1 : piecePreference > 0 ? piecePreference : kPieceBytes;
        const SieBatch batch = source->NextBatch(pieceBytes);
        if (batch.readFailed || source->IsEmpty(batch)) {
            piece.failed = batch.readFailed;
            piece.ended = cutEnded = true;
        } else {
            piece.Cut(batch);
        }
    } catch (...) {
        // The pieces after it end here too; its own task throws, which may be a later piece's.
        piece.cutFailure = std::current_exception();
        piece.ended = cutEnded = true;
    }
}

void SieImporter::ParsePiece(int64_t index)
{
    ParsedPiece& piece = ring[size_t(index) % ring.size()];
    {
        // The pieces are cut in file order by whichever task comes to the source first: a task does
        // not wait for the one before it to have come, only for the source, which cuts a piece from
        // a look at its end.
        std::lock_guard lock(cutMutex);
        while (nextCut <= index)
            CutPiece(nextCut++);
    }
    if (piece.cutFailure)
        std::rethrow_exception(std::exchange(piece.cutFailure, nullptr));
    if (piece.ended)
        return;
    std::shared_ptr<const SieLayout> with;
    bool checksums = false;
    {
        std::lock_guard ahead(aheadMutex);
        with = layoutAhead;
        checksums = checksumsAhead;
    }
    if (!piece.ReadCut(*source)) {
        piece.failed = piece.ended = true;
        return;
    }
    piece.Parse(encoding, checksums, with.get());
}

bool SieImporter::NextPiece()
{
    if (piecesEnded)
        return false;
    if (pipeline == nullptr || nextPiece - pipelineFirst == pipelineCount) {
        // Every task of the pipeline before has been waited for, so no piece of it is parsed still.
        // The pipelines grow, so that a small file starts few tasks and a big one few pipelines.
        pipeline.reset();
        pipelineFirst = nextPiece;
        pipelineCount = pipelineCount == 0 ? 1024 : std::min(8 * pipelineCount, 1 << 16);
        const int64_t first = pipelineFirst;
        pipeline = std::make_unique<TaskPipeline>(pipelineCount, int32_t(ring.size()),
                                                  [this, first](int32_t task) { ParsePiece(first + task); });
    }
    const int64_t index = nextPiece++;
    pipeline->WaitFor(int32_t(index - pipelineFirst));
    ParsedPiece& piece = ring[size_t(index) % ring.size()];
    if (piece.ended) {
        piecesEnded = true;
        if (piece.failed)
            ReportReadFailure();
        return false;
    }
    // From the first "#KSUMMA" record on, every piece has its checksum parts: those parsed ahead
    // without them are parsed again (the pieces ahead at most, once a file).
    if (piece.holdsChecksumLabel || checksumLabelSeen) {
        if (!checksumLabelSeen) {
            checksumLabelSeen = true;
            std::lock_guard lock(aheadMutex);
            checksumsAhead = true;
        }
        if (!piece.checksumsSummed)
            piece.Parse(encoding, true, layout.get());
    }
    // What the pieces after it are laid out against: the components made up to this one.
    RefreshLayout();
    if (layout.get() != layoutHandedOn) {
        std::lock_guard lock(aheadMutex);
        layoutAhead = layout;
        layoutHandedOn = layout.get();
    }
    current = &piece;
    return true;
}

bool SieImporter::ReadRecord()
{
    while (true) {
        if (current == nullptr) {
            if (!NextPiece())
                return false;
            recordAt = partAt = 0;
            foundCodes.assign(current->codes.size(), FoundCode());
            current->lineSet->BeginAdding();
        }
        ParsedPiece& piece = *current;
        if (recordAt < piece.records.size()) {
            const ParsedPiece::Stored& stored = piece.records[recordAt++];
            lineNumber = linesBefore + stored.line;
            values = stored.values;
            if (stored.tokenCount == ParsedPiece::kTokensNotKept)
                record.Show(nullptr, 0);
            else
                record.Show(piece.tokens.data() + stored.firstToken, stored.tokenCount);
            if (stored.tooLong) {
                String limit;
                limit.AssignInt64(kMaxSieRecordBytes);
                Note(SieNotice::longLine, limit.CStr());
                return true;
            }
            if (values.label == SieLabel::ksumma)
                Checksum();
            return true;
        }
        // The records after the piece's last "#KSUMMA" go into a running checksum as the piece ends.
        Checksum();
        piece.lineSet->HandOver();
        linesBefore += piece.lines;
        current = nullptr;
    }
}

void SieImporter::ReadLineAgain()
{
    const ParsedPiece& piece = *current;
    const ParsedPiece::Stored& stored = piece.records[recordAt - 1];
    if (stored.tokenCount != ParsedPiece::kTokensNotKept)
        return;
    const std::string_view line = piece.bytes.substr(stored.firstToken);
    lineAgain = std::make_unique<TextReader>(line.data(), int64_t(line.size()));
    ReadPieceLines(*lineAgain, encoding);
    // The codes are looked up by their texts.
    if (lineAgain->ReadLine())
        record.Parse(lineAgain->LineStart(), lineAgain->LineEnd());
}

void SieImporter::Checksum()
{
    // Between two "#KSUMMA" records the checksum runs or it does not: their records go in as one
    // part, when the later one is read (before Dispatch compares), or at the end of the piece.
    ParsedPiece& piece = *current;
    if (partAt < piece.checksumParts.size()) {
        if (inChecksum)
            checksum.Append(piece.checksumParts[partAt]);
        ++partAt;
    }
}

void SieImporter::Dispatch()
{
    // The label as the parsing thread told it: the joining thread reads no token of a record it
    // does not take apart.
    switch (values.label) {
    case SieLabel::none:
        return;
    case SieLabel::open:
        if (inVoucher)
            inVoucherBlock = true;
        return;
    case SieLabel::close:
        FinishVoucher();
        return;
    case SieLabel::trans:
        if (!TakeLaidOutLines()) {
            ReadLineAgain();
            ReadTransaction();
        }
        return;
    // The other records of a voucher (corrections, whose effect the file also gives as "#TRANS")
    // carry nothing imported, and do not end the voucher.
    case SieLabel::rtrans:
    case SieLabel::btrans:
        return;
    default:
        break;
    }
    if (inVoucherBlock && values.label != SieLabel::ver)
        return;
    if (inVoucherBlock)
        Note(SieNotice::unclosedVoucher, {}, voucherLine);
    FinishVoucher();
    switch (values.label) {
    case SieLabel::ver:
        StartVoucher();
        break;
    case SieLabel::konto:
        ReadAccount();
        break;
    case SieLabel::ib:
        ReadOpeningBalance();
        break;
    case SieLabel::objekt:
        ReadObject();
        break;
    case SieLabel::dim:
        ReadDimension();
        break;
    case SieLabel::underdim:
        ReadSubDimension();
        break;
    case SieLabel::rar:
        ReadYear();
        break;
    case SieLabel::fnamn:
        ReadCompany();
        break;
    case SieLabel::ksumma:
        ReadChecksum();
        break;
    case SieLabel::format:
        ReadFormat();
        break;
    case SieLabel::sietyp:
        ReadType();
        break;
    default:
        break;
    }
}

void SieImporter::ReadChecksum()
{
    int64_t given = 0;
    if (record.Count() > 1 && !ReadWholeNumber(SieTrimmed(record.At(1).View()), given)) {
        // No number to compare with: the running checksum ends unchecked.
        Note(SieNotice::checksumUnreadable, record.At(1).View());
        inChecksum = false;
        return;
    }
    if (!inChecksum && record.Count() == 1) {
        inChecksum = true;
        checksumLine = lineNumber;
        checksum = SieChecksum();
    } else if (inChecksum) {
        inChecksum = false;
        String value;
        value.AssignInt64(checksum.Value());
        if (record.At(1).View() != std::string_view(value.CStr()))
            Note(SieNotice::checksum, value.CStr());
    } else {
        // A checksum with no "#KSUMMA" before it to open one covers no records: it checks nothing.
        Note(SieNotice::checksumNotOpened, record.At(1).View());
    }
}

const char* SieImporter::Terminated(String& buffer, std::string_view text)
{
    buffer.AssignBytes(text.data(), int32_t(text.size()));
    return buffer.CStr();
}

uint32_t SieImporter::FindHostNumber(int32_t d, std::string_view code, uint16_t hash)
{
    FoundHost* entry = nullptr;
    if (code.size() <= sizeof entry->code) {
        if (hash == 0)
            hash = CodeHash(code);
        // Sized at the first look: an import that names no host clears none of it.
        if (foundHosts.empty() || (foundHostsKept > foundHosts.size() / 2 && foundHosts.size() < kFoundHostSlots)) {
            foundHosts.assign(foundHosts.empty() ? kFirstFoundHostSlots : 4 * foundHosts.size(), FoundHost());
            foundHostsKept = 0;
        }
        entry = &foundHosts[(hash + uint32_t(d) * 40503u) & (foundHosts.size() - 1)];
        if (entry->generation == hostGeneration && entry->dimension == d && entry->length == code.size() &&
            std::memcmp(entry->code, code.data(), code.size()) == 0)
            return entry->number;
    }
    Component* existing = base.GetDimension(d).FindByHost(Terminated(scratch, code));
    if (existing == nullptr)
        return 0;
    if (entry != nullptr) {
        ++foundHostsKept;
        entry->generation = hostGeneration;
        entry->number = existing->number;
        entry->dimension = int16_t(d);
        entry->length = uint8_t(code.size());
        std::memcpy(entry->code, code.data(), code.size());
    }
    return existing->number;
}

// --- Damage --------------------------------------------------------------------------------------------

void SieImporter::Note(SieNotice kind, std::string_view detail, int64_t line)
{
    Notice& notice = notices[size_t(kind)];
    if (notice.count++ > 0)
        return;
    notice.line = line > 0 ? line : lineNumber;
    if (detail.size() > kNoticeDetailBytes)
        detail = detail.substr(0, size_t(Utf8SafeCut(detail.data(), int32_t(std::min(detail.size(), kNoticeDetailBytes + 4)),
                                                     int32_t(kNoticeDetailBytes))));
    notice.detail.assign(detail);
}

bool SieImporter::AmountRefused(double sum)
{
    const std::string_view text = record.At(values.amountIndex).View();
    if (values.amountRead == FileAmount::notANumber) {
        Note(SieNotice::amount, text);
        return true;
    }
    if (values.amountRead == FileAmount::tooLarge || !std::isfinite(sum + values.amount)) {
        Note(SieNotice::amountTooLarge, text);
        return true;
    }
    return false;
}

void SieImporter::ReportNotices()
{
    std::array<size_t, kNoticeKinds> order{};
    for (size_t i = 0; i < kNoticeKinds; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return notices[a].line < notices[b].line; });
    for (size_t kind : order) {
        const Notice& notice = notices[kind];
        if (notice.count == 0)
            continue;
        Message message;
        message.code = kNoticeMessages[kind];
        message.AddFileName(path.CStr());
        message.AddIntegerText(notice.line);
        message.AddTextBytes(notice.detail.data(), int32_t(notice.detail.size()));
        message.AddIntegerText(notice.count);
        base.ShowErrorAlert(message);
        if (IsErrorPending())
            return;
    }
}

// --- Accounts, dimensions, objects ---------------------------------------------------------------------

std::string_view SieImporter::MappedCode(std::string_view code)
{
    Note(SieNotice::code, code);
    codeBuffer.assign(code);
    for (char& c : codeBuffer) {
        if (uint8_t(c) < ' ')
            c = ' ';
    }
    // Not a blank here: the base takes the blanks out of codes, which would bring the "##" back.
    if (codeBuffer.size() >= 2 && codeBuffer[0] == '#' && codeBuffer[1] == '#')
        codeBuffer[1] = '_';
    return SieTrimmed(codeBuffer);
}

std::string_view SieImporter::HoldableName(std::string_view name)
{
    bool holdable = true;
    for (size_t i = 0; holdable && i < name.size(); ++i)
        holdable = uint8_t(name[i]) >= ' ';
    if (holdable)
        return name;
    Note(SieNotice::code, name);
    textBuffer.assign(name);
    for (char& c : textBuffer) {
        if (uint8_t(c) < ' ')
            c = ' ';
    }
    return textBuffer;
}

Component* SieImporter::AddComponentForCode(int32_t d, std::string_view code, std::string_view text,
                                            std::string_view host)
{
    String codeText;
    codeText.AssignBytes(code.data(), int32_t(code.size()));
    String textText;
    text = HoldableName(text);
    textText.AssignBytes(text.data(), int32_t(text.size()));
    String hostText;
    hostText.AssignBytes(host.data(), int32_t(host.size()));
    const char* hostOrNull = host.empty() ? nullptr : hostText.CStr();
    ++hostGeneration;
    // A component made may widen the line records.
    laidOut.WriteAll();
    Component* component = base.AddComponent(d, codeText.CStr(), textText.CStr(), hostOrNull);
    Dimension& dimension = base.GetDimension(d);
    if (component == nullptr || host.empty() || dimension.FindByHost(hostText.CStr()) == component)
        return component;
    // The code stands for another component already.
    String unique;
    for (int32_t n = 2; n < 1000000 && !IsErrorPending(); ++n) {
        unique.Assign(codeText);
        unique.AppendChar('~');
        unique.AppendInt(n);
        if (dimension.FindByCode(unique.CStr()) == nullptr)
            return base.AddComponent(d, unique.CStr(), textText.CStr(), hostOrNull);
    }
    return nullptr;
}

void SieImporter::ReadAccount()
{
    std::string number(HoldableCode(SieTrimmed(record.At(1).View())));
    std::string name(SieTrimmed(record.At(2).View()));
    char letter = 0;
    // The type of the account, when the next line gives it.
    if (ReadRecord()) {
        if (record.LabelIs("#KTYP") && SieTrimmed(record.At(1).View()) == SieTrimmed(number))
            letter = ClassLetterOfType(record.At(2).View());
        else
            recordPending = true;
    }
    if (letter == 0)
        letter = SieAccountClassOfNumber(number);
    FindOrAddAccount(number, name, letter);
}

uint32_t SieImporter::FindOrAddAccount(std::string_view number, std::string_view name, char classLetter)
{
    if (number.empty())
        return 0;
    if (uint32_t existing = FindHostNumber(kAccountDimension, number))
        return existing;
    std::string code;
    if (classLetter != 0)
        code += classLetter;
    code += number;
    Component* component = AddComponentForCode(kAccountDimension, code, name, number);
    return component != nullptr ? component->number : 0;
}

uint32_t SieImporter::FindHostNumberOfCode(int32_t d, uint16_t codeIndex)
{
    FoundCode& found = foundCodes[codeIndex - 1u];
    if (found.generation != hostGeneration || found.dimension != d) {
        const ParsedPiece::Code& code = current->codes[codeIndex - 1u];
        found.number = FindHostNumber(d, std::string_view(code.text, code.length), code.hash);
        found.generation = hostGeneration;
        found.dimension = d;
    }
    return found.number;
}

uint32_t SieImporter::FindAccount(std::string_view number, uint16_t codeIndex)
{
    if (codeIndex != 0) {
        if (uint32_t existing = FindHostNumberOfCode(kAccountDimension, codeIndex))
            return existing;
    }
    const std::string_view trimmed = SieTrimmed(number);
    if (trimmed.empty())
        return 0;
    number = codeIndex != 0 ? trimmed : HoldableCode(trimmed);
    if (codeIndex == 0) {
        if (uint32_t existing = FindHostNumber(kAccountDimension, number))
            return existing;
    }
    // An account the file uses without "#KONTO": made, so that its amounts keep their account.
    std::string copy(number);
    return FindOrAddAccount(copy, {}, SieAccountClassOfNumber(copy));
}

void SieImporter::NameDimension(int32_t d, const char* singular, const char* plural)
{
    Dimension& dimension = base.GetDimension(d);
    dimension.SetSingularName(singular);
    dimension.SetPluralName(plural);
}

void SieImporter::NameDimension(int32_t d, std::string_view name)
{
    name = HoldableName(name);
    const char* text = name.empty() ? nullptr : Terminated(scratch, name);
    NameDimension(d, text, text);
}

void SieImporter::ReadDimension()
{
    int32_t number = 0;
    bool known = ReadSieDimensionNumber(record.At(1), number);
    if (known && dimensionMap[size_t(number)] != 0)
        return;  // declared before
    std::string_view name = SieTrimmed(record.At(2).View());
    if (!known || nextFreeDimension > kLastBaseDimension) {
        Note(SieNotice::dimension, record.At(1).View());
        return;
    }
    int32_t d = nextFreeDimension++;
    dimensionMap[size_t(number)] = d;
    NameDimension(d, name);
}

void SieImporter::ReadSubDimension()
{
    int32_t number = 0;
    int32_t parent = 0;
    bool known = ReadSieDimensionNumber(record.At(1), number);
    if (known && dimensionMap[size_t(number)] != 0)
        return;  // declared before
    // A parent that is not mapped yet (declared later, itself a subdimension of this one, or out of
    // range) leaves the subdimension without a base dimension.
    if (!known || !ReadSieDimensionNumber(record.At(3), parent) || dimensionMap[size_t(parent)] == 0) {
        Note(SieNotice::dimension, record.At(1).View());
        return;
    }
    dimensionMap[size_t(number)] = dimensionMap[size_t(parent)];
}

uint32_t SieImporter::FindOrAddObject(int32_t d, std::string_view code, uint16_t codeIndex)
{
    if (codeIndex != 0) {
        if (uint32_t existing = FindHostNumberOfCode(d, codeIndex))
            return existing;
    }
    const std::string_view trimmed = SieTrimmed(code);
    if (trimmed.empty())
        return 0;
    code = codeIndex != 0 ? trimmed : HoldableCode(trimmed);
    if (codeIndex == 0) {
        if (uint32_t existing = FindHostNumber(d, code))
            return existing;
    }
    std::string copy(code);
    Component* component = AddComponentForCode(d, copy, {}, copy);
    return component != nullptr ? component->number : 0;
}

void SieImporter::ReadObject()
{
    int32_t number = 0;
    if (!ReadSieDimensionNumber(record.At(1), number) || dimensionMap[size_t(number)] == 0) {
        Note(SieNotice::object, record.At(2).View());
        return;
    }
    int32_t d = dimensionMap[size_t(number)];
    uint32_t object = FindOrAddObject(d, record.At(2).View());
    Component* component = base.ComponentAt(object);
    if (component == nullptr || component->IsRoot() || component->text != nullptr)
        return;
    // Made just now, or earlier for a voucher that used it before its declaration: it gets its name.
    std::string_view name = HoldableName(SieTrimmed(record.At(3).View()));
    SetHeapTextFromBytes(component->text, name.data(), int32_t(name.size()));
}

// --- Year, company, opening balances -------------------------------------------------------------------

bool SieImporter::ReadYearIndex(int32_t& index)
{
    if (ReadWholeNumber(SieTrimmed(record.At(1).View()), index))
        return true;
    Note(SieNotice::yearIndex, record.At(1).View());
    return false;
}

void SieImporter::ReadYear()
{
    int32_t index = 0;
    if (!ReadYearIndex(index))
        return;
    // Empty dates (some programs write "#RAR 0" without them) say nothing; others must be dates, in
    // the years the import does not use too.
    std::string_view startText = SieTrimmed(record.At(2).View());
    std::string_view endText = SieTrimmed(record.At(3).View());
    PackedDate start = PackSieDate(startText);
    PackedDate end = PackSieDate(endText);
    if ((start == 0 && !startText.empty()) || (end == 0 && !endText.empty()))
        Note(SieNotice::otherDate, start == 0 && !startText.empty() ? startText : endText);
    if (index != 0 || start == 0)
        return;
    defaultKey.date = PreviousPackedDate(start);
    defaultKey.number = 0;
    yearEnd = end;
}

void SieImporter::SetCompany(std::string_view name)
{
    name = HoldableName(SieTrimmed(name));
    if (name.empty())
        return;
    // The code is the name's first character (whole, however many bytes it takes).
    const char* first = name.data();
    const char* next = first;
    Utf8NextCharIn(next, name.data() + name.size());
    String code;
    code.AssignBytes(first, int32_t(next - first));
    String text;
    text.AssignBytes(name.data(), int32_t(name.size()));
    ++hostGeneration;
    laidOut.WriteAll();
    Component* component = base.AddComponent(kSieCompanyDimension, code.CStr(), text.CStr(), nullptr);
    if (component != nullptr)
        company = component->number;
}

void SieImporter::ReadCompany()
{
    SetCompany(record.At(1).View());
}

uint32_t SieImporter::Company()
{
    if (company == 0) {
        String name;
        path.GetFileName(name);
        int32_t dot = -1;
        for (int32_t i = name.Length() - 1; i > 0; --i) {
            if (name.CStr()[i] == '.') {
                dot = i;
                break;
            }
        }
        if (dot > 0)
            name.Truncate(dot);
        SetCompany(name.CStr());
    }
    return company;
}

void SieImporter::ReadFormat()
{
    const std::string_view name = SieTrimmed(record.At(1).View());
    if (EncodingFromExactName(name) < 0)
        Note(SieNotice::format, name);
}

void SieImporter::ReadType()
{
    int32_t type = 0;
    if (!ReadWholeNumber(SieTrimmed(record.At(1).View()), type) || type < 1 || type > 4)
        Note(SieNotice::type, record.At(1).View());
}

void SieImporter::ReadOpeningBalance()
{
    int32_t index = 0;
    if (!ReadYearIndex(index) || index != 0)
        return;
    std::string_view number = record.At(2).View();
    if (AmountRefused(0.0))
        return;
    const double amount = values.amount;
    if (Company() == 0)
        return;
    uint32_t account = FindAccount(number);
    if (account == 0)
        Note(SieNotice::noAccount, "#IB");
    if (openingCard == nullptr) {
        CardKey key = defaultKey;
        openingCard = base.CreateCard(key);
        if (openingCard == nullptr)
            return;
        SetHeapText(openingCard->title, kSieOpeningBalanceTitle);
        // The mark that tells the card from every other: the first stamp, without time of day, with
        // the year end as its date.
        StampedText mark;
        if (yearEnd != 0)
            mark.timestamp = MakePackedTimestamp(PackedDateYear(yearEnd), PackedDateMonth(yearEnd),
                                                 PackedDateDay(yearEnd), 0, 0);
        std::memcpy(mark.code, kSieOpeningBalanceStamp, std::strlen(kSieOpeningBalanceStamp) + 1);
        if (!openingCard->SetStamp(kStampCreated, mark)) {
            SetOutOfMemoryError();
            return;
        }
        openingGroup = base.FindOrAddGroup(openingCard, int32_t(company));
        if (openingGroup == nullptr)
            return;
    }
    if (openingGroup == nullptr)
        return;
    WriteLaidOutLinesBefore(openingGroup, account);
    CardLine* line = base.CreateLine(openingGroup);
    if (line == nullptr)
        return;
    if (account != 0)
        base.SetLineComponent(line, kAccountDimension - 1, account);
    base.SetLineValue(line, 0, amount);
}

// --- Vouchers ------------------------------------------------------------------------------------------

void SieImporter::StartVoucher()
{
    const ParsedPiece& piece = *current;
    const ParsedPiece::Stored& stored = piece.records[recordAt - 1];
    if (stored.voucherPrepared) {
        inVoucher = true;
        inVoucherBlock = stored.opensBlock;
        voucherLine = lineNumber;
        voucherSum = 0.0;
        voucherSeries = 0;
        if (stored.seriesCode != 0) {
            const ParsedPiece::Code& code = piece.codes[stored.seriesCode - 1u];
            StartSeries(std::string_view(code.text, code.length), stored.seriesCode);
        }
        CardKey key;
        key.date = values.date;
        key.number = 0;
        MakeVoucherCard(key, std::string_view(piece.texts.get() + stored.textAt, size_t(stored.textLength)));
        return;
    }
    std::string_view series = SieTrimmed(record.At(1).View());
    std::string_view number = SieTrimmed(record.At(2).View());
    std::string_view dateText = record.At(3).View();
    std::string_view text = record.At(4).View();
    std::string_view registered = record.At(5).View();
    inVoucher = true;
    inVoucherBlock = record.At(record.Count() - 1).kind == SieTokenKind::listOpen;
    voucherLine = lineNumber;
    voucherSum = 0.0;
    int64_t numberRead = 0;
    if (!number.empty() && !ReadWholeNumber(number, numberRead))
        Note(SieNotice::voucherNumber, number);
    if (record.At(4).kind != SieTokenKind::word)
        text = {};
    if (record.At(5).kind != SieTokenKind::word)
        registered = {};

    voucherSeries = 0;
    if (!series.empty())
        StartSeries(series, record.At(1).codeIndex);

    CardKey key;
    key.date = values.date;
    key.number = 0;
    if (key.date == 0) {
        // Kept, at the date of the opening balances, rather than lost or moved to another day.
        key.date = defaultKey.date;
        Note(SieNotice::voucherDate, dateText);
    }
    String title;
    if (!number.empty()) {
        title.AppendBytes(number.data(), int32_t(number.size()));
        title.AppendCStr(": ");
    }
    text = HoldableName(text);
    title.AppendBytes(text.data(), int32_t(text.size()));
    title.TrimTrailing(' ');
    MakeVoucherCard(key, std::string_view(title.CStr(), size_t(title.Length())));
    if (values.registered == 0 && !SieTrimmed(registered).empty())
        Note(SieNotice::otherDate, registered);
}

void SieImporter::StartSeries(std::string_view series, uint16_t codeIndex)
{
    if (seriesDimension == 0 && nextFreeDimension <= kLastBaseDimension) {
        seriesDimension = nextFreeDimension++;
        NameDimension(seriesDimension, "Serie", "Serier");
    }
    if (seriesDimension != 0)
        voucherSeries = FindOrAddObject(seriesDimension, series, codeIndex);
}

void SieImporter::MakeVoucherCard(CardKey key, std::string_view title)
{
    voucher = base.CreateCard(key);
    voucherGroup = nullptr;
    if (voucher == nullptr)
        return;
    if (!title.empty())
        SetHeapTextFromBytes(voucher->title, title.data(), int32_t(title.size()));
    const PackedDate registration = values.registered;
    if (registration != 0) {
        StampedText created = voucher->Stamp(kStampCreated);
        created.timestamp = MakePackedTimestamp(PackedDateYear(registration), PackedDateMonth(registration),
                                                PackedDateDay(registration), 0, 0);
        if (!voucher->SetStamp(kStampCreated, created))
            SetOutOfMemoryError();
    }
}

void SieImporter::ReadTransaction()
{
    if (!inVoucher) {
        Note(SieNotice::outsideVoucher, record.At(1).View());
        return;
    }
    if (voucher == nullptr)
        return;
    // Everything the line names is found or made first: making a component may change the layout
    // of the line records, which moves them.
    int32_t i = 2;
    if (record.At(1).kind != SieTokenKind::word)
        i = 1;  // no account field at all: the object list follows the label
    const int32_t amountIndex = values.amountIndex;
    if (AmountRefused(voucherSum))
        return;
    const double amount = values.amount;
    if (values.transactionDateUnread)
        Note(SieNotice::otherDate, record.At(amountIndex + 1).View());
    if (values.quantityUnread)
        Note(SieNotice::quantity, record.At(amountIndex + 3).View());
    uint32_t account = i == 2 ? FindAccount(record.At(1).View(), record.At(1).codeIndex) : 0;
    if (account == 0)
        Note(SieNotice::noAccount, "#TRANS");
    lineComponentSlots = 0;
    if (record.At(i).kind == SieTokenKind::listOpen) {
        ++i;
        while (i < record.Count() && record.At(i).kind != SieTokenKind::listClose) {
            int32_t number = 0;
            bool known = ReadSieDimensionNumber(record.At(i), number);
            const SieToken& code = record.At(i + 1);
            if (code.kind != SieTokenKind::word)
                break;
            i += 2;
            if (!known || dimensionMap[size_t(number)] == 0) {
                Note(SieNotice::object, code.View());
                continue;
            }
            int32_t d = dimensionMap[size_t(number)];
            if (uint32_t object = FindOrAddObject(d, code.View(), code.codeIndex)) {
                lineComponents[size_t(d - 1)] = object;
                lineComponentSlots |= uint32_t(1) << (d - 1);
            }
        }
    }
    std::string_view text = record.At(amountIndex + 2).kind == SieTokenKind::word
                                ? SieTrimmed(record.At(amountIndex + 2).View())
                                : std::string_view();
    voucherSum += amount;
    if (Company() == 0)
        return;
    if (voucherGroup == nullptr) {
        voucherGroup = base.FindOrAddGroup(voucher, int32_t(company));
        if (voucherGroup == nullptr)
            return;
    }
    uint32_t largest = std::max(account, voucherSeries);
    for (uint32_t slots = lineComponentSlots; slots != 0; slots &= slots - 1)
        largest = std::max(largest, lineComponents[size_t(std::countr_zero(slots))]);
    WriteLaidOutLinesBefore(voucherGroup, largest);
    CardLine* line = base.CreateLine(voucherGroup);
    if (line == nullptr)
        return;
    if (account != 0)
        base.SetLineComponent(line, kAccountDimension - 1, account);
    // The objects in the order of their dimensions, whatever the order of the file's list; a line
    // names a few of the 30 dimensions, so only those named are visited.
    for (uint32_t slots = lineComponentSlots; slots != 0; slots &= slots - 1) {
        const int32_t slot = std::countr_zero(slots);
        base.SetLineComponent(line, slot, lineComponents[size_t(slot)]);
    }
    if (seriesDimension != 0 && voucherSeries != 0)
        base.SetLineComponent(line, seriesDimension - 1, voucherSeries);
    base.SetLineValue(line, 0, amount);
    if (!text.empty()) {
        text = HoldableName(text);
        base.SetLineTextFromBytes(line, text.data(), int32_t(text.size()));
    }
}

bool SieImporter::TakeLaidOutLines()
{
    ParsedPiece& piece = *current;
    const ParsedPiece::Stored& first = piece.records[recordAt - 1];
    if (first.laidRun == 0 || !inVoucher || voucher == nullptr)
        return false;
    // A file without a company yet has it made by ReadTransaction.
    if (company == 0 || !(LineShapeOf(base) == piece.shape))
        return false;
    const bool seriesUnknown = first.laidSeries == ParsedPiece::kSeriesUnknown;
    const int32_t seriesSlot = seriesDimension - 1;
    if (seriesUnknown) {
        // The series goes into the records here, where the lines hold it.
        if (voucherSeries != 0 && seriesSlot < piece.shape.dimsInUse &&
            voucherSeries > LineComponentWidthMaximum(piece.shape.componentWidth))
            return false;
    } else if (first.laidSeries != voucherSeries) {
        return false;
    }
    // The lines' texts go beside their records by the lines' numbers, which follow one another while
    // the base has no free lines.
    if (first.runHasTexts && base.CardRecords().linePool.FreeCount() > 0)
        return false;
    if (voucherGroup == nullptr) {
        voucherGroup = base.FindOrAddGroup(voucher, int32_t(company));
        if (voucherGroup == nullptr)
            return false;
    }
    // The amounts go into the voucher's sum in order, as ReadTransaction adds them: a run that starts
    // a sum at 0 was added up so on its worker. A line that would make the sum overflow is told by
    // ReadTransaction.
    uint8_t* payloads = piece.laid.data() + first.laidAt;
    const size_t payloadBytes = size_t(piece.shape.PayloadBytes());
    int32_t run = first.laidRun;
    if (seriesUnknown && voucherSeries != 0 && seriesSlot < piece.shape.dimsInUse) {
        const size_t at = size_t(piece.shape.valueCount) * sizeof(double) + size_t(seriesSlot * piece.shape.componentWidth);
        for (int32_t k = 0; k < run; ++k)
            WriteLineComponentNumbers(payloads + payloadBytes * size_t(k) + at, &voucherSeries, 1,
                                      piece.shape.componentWidth);
    }
    if (first.laidRunStart && std::bit_cast<uint64_t>(voucherSum) == 0) {
        voucherSum = first.runSum;
    } else {
        double sum = voucherSum;
        for (int32_t k = 0; k < run; ++k) {
            double amount;
            std::memcpy(&amount, payloads + payloadBytes * size_t(k), sizeof amount);
            if (!std::isfinite(sum + amount)) {
                run = k;
                break;
            }
            sum += amount;
        }
        if (run == 0)
            return false;
        voucherSum = sum;
    }
    const uint32_t firstLine = base.CardRecords().linePool.NextNewIndex();
    const int32_t made = laidOut.Add(base, voucherGroup, payloads, run, piece.lineSet);
    if (first.runHasTexts) {
        for (int32_t k = 0; k < made; ++k) {
            const ParsedPiece::Stored& line = piece.records[recordAt - 1 + size_t(k)];
            if (line.textLength > 0)
                base.SetLineTextFromBytes(firstLine + uint32_t(k), piece.texts.get() + line.textAt, line.textLength);
        }
    }
    recordAt += size_t(run - 1);
    if (made < run && !IsErrorPending())
        SetOutOfMemoryError();
    return true;
}

void SieImporter::WriteLaidOutLinesBefore(const CardGroup* group, uint32_t largest)
{
    if (largest > LineComponentWidthMaximum(base.ComponentWidth()))
        laidOut.WriteAll();
    else
        laidOut.WriteBefore(group);
}

void SieImporter::RefreshLayout()
{
    uint64_t dims = uint64_t(1) << kAccountDimension;
    for (int32_t d : dimensionMap)
        dims |= d != 0 ? uint64_t(1) << d : 0;
    if (seriesDimension != 0)
        dims |= uint64_t(1) << seriesDimension;
    if (!laysOutVouchers)
        return;
    const LineRecordShape shape = LineShapeOf(base);
    const bool same = layout != nullptr && layout->shape == shape && layout->dimensionMap == dimensionMap &&
                      layout->seriesDimension == seriesDimension;
    ++piecesSinceLayout;
    // The components made since the layout was taken are not in it: it is taken again once the work
    // done for them spreads over the pieces since, so that a file that makes components all along is
    // not copied whole for every piece.
    constexpr int64_t kComponentsPerPiece = 1024;
    if (same && (layoutGeneration == hostGeneration ||
                 int64_t(piecesSinceLayout) * kComponentsPerPiece < int64_t(base.ComponentPool().LiveCount())))
        return;
    // A new one: the pieces parsed ahead may still be laid out against the one before.
    auto taken = std::make_shared<SieLayout>();
    taken->hosts.Take(base, dims, ComponentTextField::Host);
    taken->dimensionMap = dimensionMap;
    taken->seriesDimension = seriesDimension;
    taken->shape = shape;
    layout = std::move(taken);
    layoutGeneration = hostGeneration;
    piecesSinceLayout = 0;
}

void SieImporter::FinishVoucher()
{
    // Groups are made with their first line, so a voucher keeps no empty group; a voucher without
    // lines stays a card of its own (its number and text are part of the books).
    if (inVoucher && std::fabs(voucherSum) >= kBalanceTolerance) {
        // Only the first case is quoted: the sum is written for that one alone.
        char sum[kSieAmountCapacity];
        int32_t length = notices[size_t(SieNotice::unbalanced)].count == 0 ? FormatVoucherSum(sum, voucherSum) : 0;
        Note(SieNotice::unbalanced, std::string_view(sum, size_t(length)), voucherLine);
    }
    inVoucher = false;
    voucher = nullptr;
    voucherGroup = nullptr;
    voucherSeries = 0;
    inVoucherBlock = false;
    voucherSum = 0.0;
}

// The names of the base's dimensions, so that an import that fails leaves them as they were.
class DimensionNames {
public:
    explicit DimensionNames(const Base& base)
    {
        for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
            const Dimension& dimension = base.GetDimension(d);
            singular[size_t(d)].AssignHeapText(dimension.SingularNameField());
            plural[size_t(d)].AssignHeapText(dimension.PluralNameField());
        }
    }

    void Restore(Base& base) const
    {
        for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
            Dimension& dimension = base.GetDimension(d);
            dimension.SetSingularName(singular[size_t(d)].IsEmpty() ? nullptr : singular[size_t(d)].CStr());
            dimension.SetPluralName(plural[size_t(d)].IsEmpty() ? nullptr : plural[size_t(d)].CStr());
        }
    }

private:
    std::array<String, kDimensionCount> singular;
    std::array<String, kDimensionCount> plural;
};

// One import of the source into the base, by either road.
bool RunImport(Base& base, const FilePath& name, SieBatchSource& source, const SieFileSurvey& survey)
{
    bool done = false;
    {
        SieImporter importer(base, name);
        done = CatchOutOfMemory(false, [&] { return importer.Run(source, survey); });
    }
    // The pieces were made and dropped on the worker threads.
    SystemHeapReturnFree();
    return done;
}

}  // namespace

bool ImportSie(Base& base, const FilePath& path)
{
    SieFileSurvey survey;
    if (!SurveySieFile(path, survey))
        return false;
    SieFileReader reader;
    if (survey.isSie && !reader.Open(path))
        return false;
    bool done = RunImport(base, path, reader, survey);
    reader.Close();
    return done;
}

bool ImportSieBytes(Base& base, std::string_view bytes, const FilePath& name)
{
    SieEncodingSurvey surveyor;
    surveyor.Add(bytes.data(), int64_t(bytes.size()));
    SieFileSurvey survey = surveyor.Finish();
    SieBytesSource source(bytes);
    return RunImport(base, name, source, survey);
}

void SetSieImportPieceBytes(int64_t bytes)
{
    piecePreference = bytes > 0 ? bytes : 0;
}

void SetSieImportLaysOutVouchers(bool layOut)
{
    laysOutVouchers = layOut;
}

bool ImportSieFile(Base& base, const FilePath& path)
{
    BaseCheckpoint checkpoint;
    base.TakeCheckpoint(checkpoint);
    if (!checkpoint.IsValid())
        return false;
    DimensionNames names(base);
    bool modified = base.IsModified();
    if (ImportSie(base, path)) {
        base.SetModified(true);
        return true;
    }
    // The failure stays pending while the base is put back.
    PendingError failure;
    SaveErrorState(failure);
    base.RollBack(checkpoint);
    names.Restore(base);
    base.UpdateDimensionsInUse();
    base.SetModified(modified);
    RestoreErrorState(failure);
    return false;
}

std::unique_ptr<Base> OpenSieFileAsNewBase(const FilePath& path)
{
    std::unique_ptr<Base> base(CatchOutOfMemory<Base*>(nullptr, [&path] { return new Base(path, 0); }));
    if (!base)
        return nullptr;
    if (!ImportSie(*base, path))
        return nullptr;
    base->FinishLoad();
    base->SetModified(false);
    return base;
}

bool IsSieOpeningBalanceCard(const Card& card)
{
    // The code field holds the stamp with its NUL exactly: one compare of its four bytes, which every
    // pass over all cards makes, and which never reads past a code that fills the field.
    const StampedText created = card.Stamp(kStampCreated);
    static_assert(sizeof created.code == 4);
    return std::memcmp(created.code, kSieOpeningBalanceStamp, 4) == 0;
}

PackedDate SieOpeningBalanceYearEnd(const Card& card)
{
    PackedTimestamp stamp = card.Stamp(kStampCreated).timestamp;
    if (stamp == 0)
        return 0;
    return PackDateClamped(PackedTimestampYear(stamp), PackedTimestampMonth(stamp), PackedTimestampDay(stamp));
}

}  // namespace vek
