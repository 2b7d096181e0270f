// ParsedCardsPiece: a run of whole lines of a "##Cards" section, parsed on its own (on a worker
// thread) into what the section reader does with each line, which the reader then does in file order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "files/format/AmountText.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/DecimalWord.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "files/sections/CardsKnownCodes.h"
#include "foundation/streams/TextReader.h"
#include "model/base/BaseLineRecords.h"
#include "model/cards/Card.h"
#include "platform/WorkerThreads.h"

namespace vek {

// The hash of a reference by code (`n` bytes of dimension d) that picks its slot in the section
// reader's reference cache. Every reference of every line is hashed, so the bytes are taken a word
// at a time: up to 8 bytes in two loads that may overlap (together they hold every byte, and the
// length is hashed too), longer codes by the word. The bits are spread by a multiplication whose
// top bits pick the slot (the low bits of a plain sum collide for codes like "A0000048"). Only which
// slot a code takes depends on it, never what a reference resolves to.
inline uint64_t CardsReferenceHash(int32_t d, const char* text, int32_t n)
{
    constexpr uint64_t kSpread = 0x9E3779B97F4A7C15u;
    uint64_t hash = uint64_t(uint32_t(n)) << 8 | uint64_t(uint32_t(d) & 0xFF);
    auto word = [text](int32_t at) {
        uint64_t value;
        std::memcpy(&value, text + at, sizeof value);
        return value;
    };
    if (n >= 4 && n <= 8) {
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, text, sizeof head);
        std::memcpy(&tail, text + n - 4, sizeof tail);
        hash ^= (uint64_t(tail) << 32 | head) * kSpread;
    } else if (n > 8) {
        int32_t at = 0;
        for (; at + 8 < n; at += 8)
            hash = (hash ^ word(at)) * kSpread;
        hash ^= word(n - 8) * kSpread;
    } else if (n > 0) {
        hash ^= (uint64_t(uint8_t(text[0])) << 16 | uint64_t(uint8_t(text[n / 2])) << 8 | uint8_t(text[n - 1])) * kSpread;
    }
    return hash * kSpread;
}

// A reference by code as a direct-mapped cache of references keeps it: a file names the same
// components over and over, and a lookup there spares a code index.
struct CardsReferenceEntry {
    uint32_t number;
    uint8_t dimension;
    uint8_t length;  // 0: empty
    char text[CardsKnownCodes::kLongestCode];

    bool Holds(int32_t d, const char* code, int32_t n) const
    {
        if (length != n || dimension != d)
            return false;
        // Asked for every reference of every line: a short code is compared without a call, up to 3
        // bytes one by one, up to 8 in two loads that may overlap.
        if (n <= 3)
            return n <= 0 || (text[0] == code[0] && text[n / 2] == code[n / 2] && text[n - 1] == code[n - 1]);
        if (n <= 8) {
            uint32_t held[2];
            uint32_t asked[2];
            std::memcpy(&held[0], text, 4);
            std::memcpy(&held[1], text + n - 4, 4);
            std::memcpy(&asked[0], code, 4);
            std::memcpy(&asked[1], code + n - 4, 4);
            return held[0] == asked[0] && held[1] == asked[1];
        }
        return std::memcmp(text, code, size_t(n)) == 0;
    }
    void Keep(int32_t d, const char* code, int32_t n, uint32_t component)
    {
        number = component;
        dimension = uint8_t(d);
        length = uint8_t(n);
        std::memcpy(text, code, size_t(n));
    }
};
static_assert(sizeof(CardsReferenceEntry) == 32);

// An amount field: empty is 0; false for a text that is not one number, or not one that a base
// holds (ReadFileAmount): nothing is read as another number, turned into 0 or let in as an amount
// whose sums would overflow.
// The bytes up to `readable` may be read past the text: the plain amounts of nearly every line are
// then taken as one word (ReadShortDecimalAhead), which a base always holds.
inline bool CardsAmountOf(const char* text, int32_t n, const char* readable, double& value)
{
    if (n <= 0) {
        value = 0.0;
        return true;
    }
    if (ReadShortDecimalAhead(text, n, readable, value))
        return true;
    return ReadFileAmount(std::string_view(text, size_t(n)), value) == FileAmount::held;
}

// The amounts of a line record into values[0, columns) from the fields of its line as
// TextReader::NextFieldsRaw finds them: the first from the key after its letter, the others from the
// fields that follow, as far as the line has them (the values of those it lacks are left). False at the
// first that CardsAmountOf refuses, whose text is then `bad` (valid until the reader moves on).
inline bool ReadCardsAmounts(const TextReader::FieldSpan* fields, int32_t fieldCount, int32_t columns, double* values,
                             std::string_view& bad)
{
    // The fields lie in one line: every byte up to the end of the last one found may be read.
    const char* const readable = fieldCount > 0 ? fields[fieldCount - 1].start + fields[fieldCount - 1].length : nullptr;
    for (int32_t i = 0; i < std::min(columns, fieldCount); ++i) {
        const std::string_view amount = i == 0 ? fields[0].Trimmed().substr(1) : fields[i].Trimmed();
        if (!CardsAmountOf(amount.data(), int32_t(amount.size()), readable, values[i])) {
            bad = amount;
            return false;
        }
    }
    return true;
}

// The text of an "L" line whose fields TextReader::NextFieldsRaw found (the text at `columns`, after
// the amounts) into `text`, and where its references are: after the text, or, when the text goes on
// over the next lines (TextReader::LongTextGoesOn), on its last line, found again into `fields`.
// False, with no references, when memory runs short (for a HeapText only).
template <typename Text>
bool ReadCardsLineText(TextReader& reader, TextReader::FieldSpan* fields, int32_t fieldCount, int32_t columns,
                       Text& text, const TextReader::FieldSpan*& references, int32_t& referenceCount)
{
    references = fields + columns + 1;
    referenceCount = fieldCount - columns - 1;
    // Most lines have no text.
    if (fieldCount <= columns || fields[columns].length == 0)
        return true;
    const std::string_view piece = fields[columns].View();
    bool read = true;
    if (!TextReader::LongTextGoesOn(piece)) {
        if constexpr (std::is_same_v<Text, std::string>)
            TextReader::AppendLongTextPiece(piece, text);
        else
            read = TextReader::LongTextPieceToHeapText(piece, text);
    } else {
        reader.RestartLine();
        for (int32_t i = 0; i < columns; ++i)
            (void)reader.NextFieldRaw();
        read = reader.NextLongTextField(text);
        references = fields;
        referenceCount = read ? reader.NextFieldsRaw(fields, kLineSlotCount) : 0;
    }
    if (!read)
        referenceCount = 0;
    return read;
}

// Whether the rest of a cards line holds nothing: empty fields at its end are no fields (the writer
// leaves out an empty last one), any other is a field the line does not have.
inline bool CardsLineEnds(TextReader& reader)
{
    while (reader.NextField()) {
        if (reader.TokenLength() > 0)
            return false;
    }
    return true;
}

// Whether an "L" line ends with the references ReadCardsLineText found (`count` of them): a field
// after the last dimension's is no field of the line.
inline bool CardsLineReferencesEnd(TextReader& reader, int32_t count)
{
    return count < kLineSlotCount || CardsLineEnds(reader);
}

// What every piece of one section shares.
struct CardsPieceSource {
    const TextReader* reader = nullptr;  // its ReadSourceAt gives the bytes
    int64_t start = 0;       // the position of the line that piece 0 starts with (a card line)
    int64_t pieceBytes = 0;  // the nominal size of a piece
    int32_t columns = 1;     // amounts per "L" line, as the section's options set them
    // The components that references by code in its dimensions name, as far as they are known when
    // the section's pieces begin (null: none resolved in pieces).
    const CardsKnownCodes* known = nullptr;
    // The shape of the base's line records when the pieces began: a line whose references the
    // known codes all resolve is laid out in it (LineRecordAt), so that the reader, while the shape
    // holds, only copies the record. Not laid out without known codes.
    LineRecordShape shape;
};

// Piece i covers the lines from the first cut after start + i * pieceBytes up to the first cut
// after start + (i + 1) * pieceBytes (piece 0 from start). A cut is the start of a line that begins
// with "C" (a card) or "#" (the section's end) and that the line before cannot have taken as the
// rest of a long text: that line holds no "/==". So the pieces, however small, cover the section
// without gap or overlap, each begins where a line of the section begins, and nothing in a piece
// depends on the lines before it except the column count, which only an option line changes (such
// a line is left to the section reader).
//
// Each line becomes an operation (Op) in file order, its numbers read, its reference fields and
// texts copied aside. A record that the piece cannot stand for on its own - an option line ("-"),
// and a card, notes or line whose long text goes on over lines (which a reader skipping the record
// would read as lines of their own) - is left for the section reader to read from the file
// (Op::Kind::record). Line numbers count from 1 in the piece. Pieces lie side by side and are filled
// on different threads at once: each has cache lines of its own.
class alignas(kCacheLineBytes) ParsedCardsPiece {
public:
    enum class Kind : uint8_t { card, notes, stamps, group, line, source, record, end };
    enum class Status : uint8_t {
        ok,
        damaged,          // a card key without a date, a line key without its amount or with a field too many
        amountNotFinite,  // an amount that is no number a base holds: its text is the reference
    };
    struct Reference {
        // Where its text lies (ReferenceText): in the piece's own bytes, as nearly every reference
        // does, which are then not copied; with kInTexts, in texts (a line the reader had to convert,
        // or a text taken as a C string).
        uint32_t at = 0;
        int32_t length = 0;
        uint32_t hash = 0;  // the top half of CardsReferenceHash (what picks a cache slot)
        // The component a component field names by code, as the source's known codes give it
        // (CardsKnownCodes::kUnknown when they do not, or for another field).
        uint32_t number = CardsKnownCodes::kUnknown;
    };
    // 32 bytes: a piece holds one for nearly every line.
    struct Op {
        Kind kind = Kind::card;
        Status status = Status::ok;
        uint8_t referenceCount = 0;  // line: its component fields; group, source, bad amount: 1
        bool laidOut = false;        // line: its record is laid out at `record`
        int32_t line = 0;            // of the record's first line
        int32_t lastLine = 0;        // of its last (a long text may go on over lines)
        // card: its key; notes, stamps: the first stamp; line: the first amount; source: the number;
        // record, end, a laid-out line: the position of the line in the piece (a piece is smaller
        // than 4 GB). A laid-out line keeps no amounts or references: its record holds what the
        // reader takes, and a reader that cannot take the record reads the line there.
        uint32_t first = 0;
        // The first reference. A laid-out line keeps none: here it holds the lines of its run, itself
        // and the laid-out lines without a text right after it whose records follow its (a line with a
        // text is a run of its own), which the reader makes at once without reading their operations.
        uint32_t reference = 0;
        uint32_t text = 0;       // title, notes, line text, in texts
        int32_t textLength = 0;
        uint32_t record = 0;  // line: in the laid-out records
    };
    static_assert(sizeof(Op) == 32);
    static constexpr uint32_t kInTexts = 0x80000000u;

    // Reads and parses piece `index` of the source; what the piece held before is dropped.
    void Parse(const CardsPieceSource& source, int32_t index);

    bool Failed() const { return failed; }
    // Where the piece starts and ends in the source; the end is the next piece's start.
    int64_t Start() const { return start; }
    int64_t End() const { return end; }
    // The piece ends where the source ends.
    bool ReachesSourceEnd() const { return reachesEnd; }
    // The lines of the piece (up to its end: an "end" operation stops the section earlier).
    int64_t LineCount() const { return lines; }
    const std::vector<Op>& Ops() const { return ops; }
    const CardKey& KeyAt(uint32_t i) const { return keys[i]; }
    // How the card number of that key is written.
    CardNumberForm KeyNumberFormAt(uint32_t i) const { return keyNumberForms[i]; }
    const StampedText& StampAt(uint32_t i) const { return stamps[i]; }
    const double* AmountsAt(uint32_t i) const { return amounts.data() + i; }
    const Reference& ReferenceAt(uint32_t i) const { return references[i]; }
    // The text of a reference (its `length` bytes).
    const char* ReferenceText(const Reference& reference) const
    {
        return (reference.at & kInTexts) != 0 ? texts.data() + (reference.at & ~kInTexts) : bytes + reference.at;
    }
    const char* TextAt(uint32_t at) const { return texts.data() + at; }
    // The bytes of a laid-out line record past its head (CreateLinesFromRecords), in the source's
    // shape.
    const uint8_t* LineRecordAt(uint32_t at) const { return records.data() + at; }

private:
    // Makes the byte at `position` readable; false at the end of the source or when it cannot be
    // read (then `failed`).
    bool Have(int64_t position)
    {
        return position < bufferStart + filled || Fill(position);
    }
    bool Fill(int64_t position);
    char At(int64_t position) const { return buffer[size_t(position - bufferStart)]; }
    // The first cut after `position` (the source's end when there is none).
    int64_t FindCut(int64_t position);
    void ParseLine(TextReader& reader);
    // The runs of laid-out lines (Op::reference): the line operation just added joins the run before
    // it or closes it; a closed run's lines are counted.
    void NoteLineRun();
    void CloseLineRun();
    // An "L" line whose fields ReadLineFields found.
    void ParseAmountLine(TextReader& reader, TextReader::FieldSpan* fields, int32_t fieldCount);
    void ParseAmountFields(TextReader& reader, Op& op, TextReader::FieldSpan* fields, int32_t fieldCount);
    // The line's long-text field into `texts`; a text that goes on over lines leaves the op to the
    // reader.
    void TakeLongText(TextReader& reader, Op& op, size_t textsBefore);
    // The op stands for a record whose long text went on over lines: the reader reads it instead.
    void LeaveToReader(Op& op, size_t textsBefore);
    // A reference field of dimension d; `resolve`: a component field, resolved here when it can be;
    // `asCString`: its text is copied into texts and followed by a NUL.
    void AddReference(Op& op, const char* text, int32_t n, int32_t d, bool resolve, bool asCString = false);
    uint32_t ResolveKnown(int32_t d, const char* text, int32_t n, uint32_t hash);
    // Lays the line out as its record holds it when the known codes resolve every reference it has
    // (`codes`) and each number fits the shape's width; false when they do not (the reader then
    // resolves and makes it).
    bool LayOutLine(Op& op, const double* values, const TextReader::FieldSpan* codes, int32_t codeCount);

    const CardsPieceSource* source = nullptr;
    std::unique_ptr<char[]> buffer;  // the bytes from bufferStart on
    int64_t capacity = 0;
    int64_t bufferStart = 0;
    int64_t filled = 0;
    int64_t readAhead = 0;
    bool atSourceEnd = false;
    bool failed = false;

    int64_t start = 0;
    int64_t end = 0;
    bool reachesEnd = false;
    int64_t lines = 0;
    const char* bytes = nullptr;  // the piece's own, from its start, while it is held
    int64_t byteCount = 0;
    uint32_t lineOffset = 0;  // of the line being parsed
    std::vector<Op> ops;
    std::vector<CardKey> keys;
    std::vector<CardNumberForm> keyNumberForms;  // of each key's number
    std::vector<StampedText> stamps;
    std::vector<double> amounts;
    std::vector<Reference> references;
    std::string texts;
    std::vector<uint8_t> records;  // laid-out line records in [0, recordBytes); the rest is room
    size_t recordBytes = 0;
    size_t runStart = 0;  // the operations of the run of laid-out lines not yet counted
    size_t runEnd = 0;
    uint32_t linePayloadBytes = 0;  // of a laid-out line's record
    // References resolved through the known codes, kept by the thread parsing the piece for the next
    // (pieces repeat themselves); null without memory for them.
    CardsReferenceEntry* knownCache = nullptr;
};

}  // namespace vek
