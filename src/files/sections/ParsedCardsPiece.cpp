// ParsedCardsPiece: finding a piece's lines in the source and parsing them as the section reader does
// (BaseCardsReader.cpp holds the format's table).
#include "files/sections/ParsedCardsPiece.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/memory/HandOver.h"
#include "foundation/numbers/IntegerText.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/CodePages.h"
#include "foundation/streams/TextReader.h"
#include "model/base/BaseOptions.h"
#include "model/cards/Card.h"
#include "model/cards/CardSourceTable.h"
#include "model/named/NamedObjects.h"

namespace vek {

namespace {

// Bytes read beyond a piece's nominal end at first, to find the cut that ends it.
constexpr int64_t kMostReadAhead = 65536;
constexpr int64_t kLeastReadAhead = 256;

bool IsCardsLineBreak(char byte)
{
    return byte == '\r' || byte == '\n';
}

// The references a thread has resolved through the known codes of one taking, kept for every piece
// it parses of them: a cache of its own in each piece cost every piece held ahead its size. 8192
// entries (256 KB, a quarter of a worker's second-level cache): with 4096, the 660 codes of the
// 10M-line base met often enough in one slot that the workers spent a tenth of their time looking
// codes up again.
constexpr int32_t kKnownCacheBits = 13;
struct KnownCodesCache {
    uint64_t serial = 0;  // of the codes the entries come from
    std::unique_ptr<CardsReferenceEntry[]> entries;
};
thread_local KnownCodesCache knownCodesCache;

// This thread's cache for the references resolved through `known`; null without memory for it.
CardsReferenceEntry* KnownCodesCacheFor(const CardsKnownCodes& known)
{
    KnownCodesCache& cache = knownCodesCache;
    if (cache.serial == known.Serial() && cache.entries)
        return cache.entries.get();
    if (!cache.entries) {
        cache.entries.reset(new (std::nothrow) CardsReferenceEntry[size_t(1) << kKnownCacheBits]);
        if (!cache.entries)
            return nullptr;
    }
    std::memset(cache.entries.get(), 0, sizeof(CardsReferenceEntry) << kKnownCacheBits);
    cache.serial = known.Serial();
    return cache.entries.get();
}

}  // namespace

bool ParsedCardsPiece::Fill(int64_t position)
{
    while (!failed && !atSourceEnd && position >= bufferStart + filled) {
        int64_t want = std::max(position + 1 - (bufferStart + filled), readAhead);
        readAhead = std::min(readAhead * 2, kMostReadAhead * 16);
        if (filled + want > capacity) {
            int64_t larger = std::max(capacity * 2, filled + want);
            std::unique_ptr<char[]> fresh(new char[size_t(larger)]);
            if (filled > 0)
                std::memcpy(fresh.get(), buffer.get(), size_t(filled));
            buffer = std::move(fresh);
            capacity = larger;
        }
        int64_t got = source->reader->ReadSourceAt(bufferStart + filled, buffer.get() + filled, want);
        if (got < 0)
            failed = true;
        else if (got < want)
            atSourceEnd = true;
        if (got > 0)
            filled += got;
    }
    return !failed && position < bufferStart + filled;
}

int64_t ParsedCardsPiece::FindCut(int64_t position)
{
    int64_t p = position;
    // The first byte after a line break that is none itself starts a line, whatever came before.
    while (Have(p) && !IsCardsLineBreak(At(p)))
        ++p;
    while (Have(p) && IsCardsLineBreak(At(p)))
        ++p;
    int64_t lineStart = p;
    while (Have(lineStart)) {
        bool marker = false;
        int64_t q = lineStart;
        for (; Have(q) && !IsCardsLineBreak(At(q)); ++q) {
            if (At(q) == '=' && q - lineStart >= 2 && At(q - 1) == '=' && At(q - 2) == '/')
                marker = true;
        }
        if (!Have(q))
            break;
        // CR LF and LF CR are one break.
        int64_t next = q + 1;
        if (Have(next) && IsCardsLineBreak(At(next)) && At(next) != At(q))
            ++next;
        if (!Have(next))
            break;
        if (!marker && (At(next) == 'C' || At(next) == '#'))
            return next;
        lineStart = next;
    }
    return bufferStart + filled;
}

void ParsedCardsPiece::Parse(const CardsPieceSource& from, int32_t index)
{
    source = &from;
    // The section reader's thread has read what the piece held.
    EmptyForRefill(ops);
    EmptyForRefill(keys);
    EmptyForRefill(keyNumberForms);
    stamps.clear();
    EmptyForRefill(amounts);
    EmptyForRefill(references);
    EmptyForRefill(texts);
    SweepForRefill(records.data(), recordBytes);
    recordBytes = 0;
    runStart = runEnd = 0;
    linePayloadBytes = uint32_t(from.shape.PayloadBytes());
    failed = atSourceEnd = reachesEnd = false;
    lines = 0;
    filled = 0;
    bufferStart = from.start + int64_t(index) * from.pieceBytes;
    readAhead = std::clamp(from.pieceBytes / 8, kLeastReadAhead, kMostReadAhead);
    (void)Have(bufferStart + from.pieceBytes + readAhead - 1);
    start = index == 0 ? from.start : FindCut(bufferStart);
    end = FindCut(bufferStart + from.pieceBytes);
    if (failed)
        return;
    end = std::max(end, start);
    if (end - start >= int64_t(ParsedCardsPiece::kInTexts)) {
        failed = true;  // positions in a piece take 31 bits
        return;
    }
    reachesEnd = atSourceEnd && end == bufferStart + filled;
    // Nothing more is read into the buffer while the piece is held, so its bytes stay put.
    bytes = buffer.get() + (start - bufferStart);
    byteCount = end - start;
    TextReader reader(bytes, end - start);
    reader.SetEncoding(kEncodingUtf8);
    // The section reader's input has shown itself UTF-8, so a bad line is never taken for another
    // code page there either (TextReader::ReadsLinesAlone).
    reader.SetCheckUtf8(false);
    // Room for the records of lines of a typical length, so that they seldom grow.
    size_t expected = size_t(end - start) / 32;
    ops.reserve(expected);
    amounts.reserve(expected * size_t(from.columns));
    references.reserve(expected * 4);
    texts.reserve(size_t(end - start) / 2);
    if (from.known != nullptr)
        records.resize(std::max(records.size(), expected * size_t(from.shape.PayloadBytes())));
    knownCache = from.known != nullptr ? KnownCodesCacheFor(*from.known) : nullptr;
    // An "L" line, as most are, is taken apart as it is read.
    TextReader::FieldSpan fields[kValueFieldCount + 1 + kLineSlotCount];
    const int32_t amountLineFields = std::clamp(from.columns, 1, int32_t(kValueFieldCount)) + 1 + kLineSlotCount;
    for (int32_t fieldCount; (fieldCount = reader.ReadLineFields(fields, amountLineFields)) >= 0;) {
        const char* p = reader.LineStart();
        int32_t n = reader.LineLength();
        if (n == 0)
            continue;
        if (p[0] == 'L') {
            ParseAmountLine(reader, fields, fieldCount);
            continue;
        }
        reader.RestartLine();
        if (p[0] == '#' || IsSectionMarker(p, n)) {
            Op op;
            op.kind = Kind::end;
            op.line = op.lastLine = int32_t(reader.LineCount());
            op.first = uint32_t(reader.LinePosition());
            ops.push_back(op);
            break;
        }
        ParseLine(reader);
    }
    lines = reader.LineCount();
    CloseLineRun();
}

void ParsedCardsPiece::NoteLineRun()
{
    const size_t at = ops.size() - 1;
    Op& op = ops[at];
    if (at == runEnd && runEnd > runStart && op.laidOut && op.textLength == 0 &&
        op.record == ops[at - 1].record + linePayloadBytes) {
        runEnd = at + 1;
        return;
    }
    CloseLineRun();
    if (!op.laidOut)
        return;
    op.reference = 1;  // a line with a text is a run of its own
    if (op.textLength == 0) {
        runStart = at;
        runEnd = at + 1;
    }
}

void ParsedCardsPiece::CloseLineRun()
{
    // Each line counts the run from itself on: the reader takes a run from whichever line it starts at.
    for (size_t at = runStart; at < runEnd; ++at)
        ops[at].reference = uint32_t(runEnd - at);
    runStart = runEnd = 0;
}

void ParsedCardsPiece::AddReference(Op& op, const char* text, int32_t n, int32_t d, bool resolve, bool asCString)
{
    if (op.referenceCount++ == 0)
        op.reference = uint32_t(references.size());
    Reference reference;
    reference.length = n;
    reference.hash = uint32_t(CardsReferenceHash(d, text, n) >> 32);
    if (resolve && source->known != nullptr && source->known->Holds(d) && n > 0 &&
        n <= CardsKnownCodes::kLongestCode)
        reference.number = ResolveKnown(d, text, n, reference.hash);
    // A field of a line taken as it stands lies in the piece's bytes; one of a converted line lies in
    // the reader's line buffer, which the next line overwrites.
    const auto offset = reinterpret_cast<uintptr_t>(text) - reinterpret_cast<uintptr_t>(bytes);
    if (!asCString && offset <= uintptr_t(byteCount) && uintptr_t(n) <= uintptr_t(byteCount) - offset) {
        reference.at = uint32_t(offset);
    } else {
        reference.at = uint32_t(texts.size()) | kInTexts;
        texts.append(text, size_t(n));
        if (asCString)
            texts.push_back('\0');
    }
    references.push_back(reference);
}

uint32_t ParsedCardsPiece::ResolveKnown(int32_t d, const char* text, int32_t n, uint32_t hash)
{
    if (knownCache == nullptr)
        return source->known->Find(d, text, n);
    CardsReferenceEntry& entry = knownCache[hash >> (32 - kKnownCacheBits)];
    if (entry.Holds(d, text, n))
        return entry.number;
    uint32_t number = source->known->Find(d, text, n);
    if (number != CardsKnownCodes::kUnknown)
        entry.Keep(d, text, n, number);
    return number;
}

void ParsedCardsPiece::TakeLongText(TextReader& reader, Op& op, size_t textsBefore)
{
    op.text = uint32_t(texts.size());
    reader.NextLongTextField(texts);
    op.textLength = int32_t(texts.size() - op.text);
    op.lastLine = int32_t(reader.LineCount());
    if (op.lastLine != op.line)
        LeaveToReader(op, textsBefore);
}

void ParsedCardsPiece::LeaveToReader(Op& op, size_t textsBefore)
{
    op.kind = Kind::record;
    op.laidOut = false;
    op.first = lineOffset;
    op.text = 0;
    op.textLength = 0;
    op.referenceCount = 0;
    texts.resize(textsBefore);
}

void ParsedCardsPiece::ParseLine(TextReader& reader)
{
    Op op;
    op.line = op.lastLine = int32_t(reader.LineCount());
    lineOffset = uint32_t(reader.LinePosition());
    op.first = lineOffset;
    const size_t textsBefore = texts.size();
    if (!reader.NextField())
        return;
    std::string_view key(reader.Token(), size_t(reader.TokenLength()));
    if (key.empty())
        return;
    switch (key[0]) {
    case '-':
        // Options change how later lines read: the section reader reads them itself.
        op.kind = Kind::record;
        break;
    case 'C': {
        op.kind = Kind::card;
        CardKey cardKey;
        CardNumberForm numberForm;
        if (!ReadStoredCardKey(key.substr(1), cardKey, &numberForm)) {
            op.status = Status::damaged;
            break;
        }
        op.first = uint32_t(keys.size());
        keys.push_back(cardKey);
        keyNumberForms.push_back(numberForm);
        TakeLongText(reader, op, textsBefore);
        if (op.kind == Kind::card && !CardsLineEnds(reader))
            LeaveToReader(op, textsBefore);
        break;
    }
    case 'N':
    case 'S': {
        // Stamps end in a user code, which may end in a blank: their fields are taken raw.
        reader.RestartLine();
        (void)reader.NextFieldRaw();
        key = std::string_view(reader.Token(), size_t(reader.TokenLength()));
        const size_t stampsBefore = stamps.size();
        op.first = uint32_t(stampsBefore);
        StampedText stamp;
        bool asWritten = stamp.ParseAsWritten(key.data() + 1, int32_t(key.size() - 1));
        stamps.push_back(stamp);
        if (key[0] == 'N') {
            op.kind = Kind::notes;
            if (asWritten) {
                TakeLongText(reader, op, textsBefore);
                // Notes lines without notes or with a field after them are told by the section reader.
                if (op.kind == Kind::notes && (op.textLength == 0 || !CardsLineEnds(reader)))
                    LeaveToReader(op, textsBefore);
                break;
            }
        } else {
            op.kind = Kind::stamps;
            for (int32_t i = 1; i < 4; ++i) {
                stamp.Clear();
                if (reader.NextFieldRaw())
                    asWritten = stamp.ParseAsWritten(reader.Token(), reader.TokenLength()) && asWritten;
                stamps.push_back(stamp);
            }
            asWritten = asWritten && !reader.NextFieldRaw();
        }
        // A stamp not as written is damage, told where the section reader reads the line.
        if (!asWritten) {
            stamps.resize(stampsBefore);
            LeaveToReader(op, textsBefore);
        }
        break;
    }
    case 'G':
        op.kind = Kind::group;
        AddReference(op, key.data() + 1, int32_t(key.size() - 1), 0, true);
        if (!CardsLineEnds(reader))
            LeaveToReader(op, textsBefore);
        break;
    case 'H': {
        op.kind = Kind::source;
        (void)reader.NextField();
        // The source table takes the text as a C string too.
        AddReference(op, reader.Token(), reader.TokenLength(), 0, false, true);
        // A key with more to it, or a number or a field not as the writer writes them, is damage,
        // told where the section reader would read the line (CardSourceTable::ReadNumberField).
        int32_t number = 0;
        if (key.size() != 1 || !CardSourceTable::ReadNumberField(reader, number))
            op.status = Status::damaged;
        op.first = uint32_t(number);
        break;
    }
    default:
        // A key this version does not know is damage, told where the section reader reads the line.
        op.kind = Kind::record;
        break;
    }
    ops.push_back(op);
}

void ParsedCardsPiece::ParseAmountLine(TextReader& reader, TextReader::FieldSpan* fields, int32_t fieldCount)
{
    Op op;
    op.line = op.lastLine = int32_t(reader.LineCount());
    lineOffset = uint32_t(reader.LinePosition());
    op.first = lineOffset;
    const size_t textsBefore = texts.size();
    ParseAmountFields(reader, op, fields, fieldCount);
    if (op.lastLine != op.line)
        LeaveToReader(op, textsBefore);
    ops.push_back(op);
    NoteLineRun();
}

void ParsedCardsPiece::ParseAmountFields(TextReader& reader, Op& op, TextReader::FieldSpan* fields, int32_t fieldCount)
{
    op.kind = Kind::line;
    // The fields were found in one pass over the line, as the section reader's ReadLineLine finds
    // them: the key with the first amount, the other amounts, the text, then the references.
    const int32_t columns = std::clamp(source->columns, 1, int32_t(kValueFieldCount));
    if (fieldCount == 0 || fields[0].Trimmed().size() < 2) {
        op.status = Status::damaged;
        return;
    }
    // Amounts missing at the line end are 0.
    double values[kValueFieldCount];
    std::fill_n(values, columns, 0.0);
    if (std::string_view bad; !ReadCardsAmounts(fields, fieldCount, columns, values, bad)) {
        op.status = Status::amountNotFinite;
        AddReference(op, bad.data(), int32_t(bad.size()), 0, false);
        return;
    }
    op.text = uint32_t(texts.size());
    // A text that goes on over lines leaves the op to the reader (ParseLine). Into a string the text
    // is always read.
    const TextReader::FieldSpan* codes = nullptr;
    int32_t codeCount = 0;
    (void)ReadCardsLineText(reader, fields, fieldCount, columns, texts, codes, codeCount);
    op.textLength = int32_t(texts.size() - op.text);
    op.lastLine = int32_t(reader.LineCount());
    if (!CardsLineReferencesEnd(reader, codeCount)) {
        op.status = Status::damaged;
        return;
    }
    if (source->known != nullptr && op.lastLine == op.line && LayOutLine(op, values, codes, codeCount))
        return;
    op.first = uint32_t(amounts.size());
    amounts.insert(amounts.end(), values, values + columns);
    for (int32_t slot = 0; slot < codeCount; ++slot) {
        const std::string_view code = codes[slot].Trimmed();
        AddReference(op, code.data(), int32_t(code.size()), slot + 1, true);
    }
}

bool ParsedCardsPiece::LayOutLine(Op& op, const double* values, const TextReader::FieldSpan* codes, int32_t codeCount)
{
    const LineRecordShape& shape = source->shape;
    const CardsKnownCodes& known = *source->known;
    const uint32_t widest = LineComponentWidthMaximum(shape.componentWidth);
    // The dimensions the line leaves out hold their roots.
    std::array<uint32_t, kLineSlotCount> numbers;
    for (int32_t slot = 0; slot < shape.dimsInUse; ++slot)
        numbers[size_t(slot)] = kLineSlotRoots[size_t(slot)];
    for (int32_t slot = 0; slot < codeCount; ++slot) {
        const std::string_view code = codes[slot].Trimmed();
        const int32_t n = int32_t(code.size());
        if (n == 0)
            continue;
        // Even past the dimensions in use: resolving an unknown one makes a component and tells so;
        // a number wider than the records' is for the reader to widen them first.
        const int32_t d = slot + 1;
        if (!known.Holds(d) || n > CardsKnownCodes::kLongestCode)
            return false;
        const uint32_t number = ResolveKnown(d, code.data(), n, uint32_t(CardsReferenceHash(d, code.data(), n) >> 32));
        if (number == CardsKnownCodes::kUnknown)
            return false;
        if (slot < shape.dimsInUse) {
            if (number > widest)
                return false;
            numbers[size_t(slot)] = number;
        }
    }
    // The records' bytes grow by the half and stay for the next piece, so that a line seldom waits
    // for them to be cleared.
    const size_t at = recordBytes;
    const size_t payloadBytes = size_t(shape.PayloadBytes());
    if (records.size() - at < payloadBytes)
        records.resize(std::max(at + payloadBytes, records.size() + records.size() / 2));
    recordBytes = at + payloadBytes;
    uint8_t* p = records.data() + at;
    // The amounts a line record holds: the piece's columns, then zeros.
    const int32_t taken = std::min(std::clamp(source->columns, 1, int32_t(kValueFieldCount)), shape.valueCount);
    std::memcpy(p, values, size_t(taken) * sizeof(double));
    if (taken < shape.valueCount)
        std::memset(p + size_t(taken) * sizeof(double), 0, size_t(shape.valueCount - taken) * sizeof(double));
    WriteLineComponentNumbers(p + size_t(shape.valueCount) * sizeof(double), numbers.data(), shape.dimsInUse,
                              shape.componentWidth);
    op.first = lineOffset;
    op.record = uint32_t(at);
    op.laidOut = true;
    return true;
}

}  // namespace vek
