// The "##Cards" section. Lines (key = the first character of the first field):
//
//   | key           | fields                                      | effect                            |
//   |---------------|---------------------------------------------|-----------------------------------|
//   | "-D" + C/H/T  | TAB n (1..32)                               | dimension n names its components  |
//   |               |                                             | by code, host code or text        |
//   | "-LN"         | TAB n (1..24)                               | amounts per line                  |
//   | "C" + key     | TAB title (long-text form)                  | a new card                        |
//   | "N" + stamp   | TAB notes (long-text form)                  | the card's notes and their stamp  |
//   | "S" + stamp 1 | TAB stamp 2 TAB stamp 3 TAB stamp 4         | created, modified, signature E, P |
//   | "G" + group   | none                                        | the group (a component of dim. 1) |
//   | "L" + amount 1| TAB amount 2 .. k TAB text TAB component of  | a line of the current group       |
//   |               | dimension 2 .. TAB component of dimension 32|                                   |
//   | "H"           | TAB source TAB number                       | the card's source (line history)  |
//
// A line starting with "#" ends the section. Missing amounts are 0, missing components the
// dimension's root. A card line without its key, and a group or line before the first card, are
// damage; a card that cannot be made (no free number on its date) skips its lines. In a file of this
// version, as this version's writer writes it, the options come before the first card, each
// dimension's reference mode once, and every card number padded to the base's width (or written
// plain within it, the same number); the columns, the width and the dimensions in use are known at
// the end of the read, where one written otherwise is told (StatedOptionsKept).
//
// On several threads, a large section of a text file is read in pieces from its first card on: the
// worker threads read and parse the pieces (ParsedCardsPiece.h) ahead while this thread makes the
// cards, groups and lines of each piece in file order, resolves its references and reports what
// the line loop would report, at the same lines. What a piece cannot stand for on its own (an
// option line, a long text over several lines) is read here from the file by the line loop's code;
// when that changes how the following lines read (the column count), or a piece cannot be read,
// the line loop reads the rest. One thread, other encodings and the bullet form use the line loop.
#include "files/sections/BaseSectionReader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "files/format/BaseFileFormat.h"
#include "files/format/BaseFileLog.h"
#include "files/format/BaseFileRecord.h"
#include "files/sections/ParsedCardsPiece.h"
#include "files/setups/SaveSettings.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/services/Clock.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "model/base/Base.h"
#include "model/base/BaseLineRecords.h"
#include "model/dimensions/Dimension.h"
#include "model/named/NamedObjects.h"
#include "platform/WorkerThreads.h"

namespace vek {

namespace {

// The program's own size of the pieces of a section read on several threads, and the least size of
// a section (from its first card on, as far as the file goes) that is read so.
constexpr int64_t kCardsPieceBytes = 1 << 16;
constexpr int64_t kLeastPiecedBytes = 4 << 20;
// Pieces parsed ahead of the one being applied, per thread. With one a thread, every worker but one
// waited for the piece at the head to be applied (and for the wake-ups on both sides) before it
// could start another, and the reader waited for nearly every piece; two a thread, half the size,
// hold about the same memory and leave the workers a piece each to go on with. Four, once the reader
// applied a piece faster than a worker parsed one: with two, the reader still waited for one piece in
// twenty, and the workers for the window as often (eight gained nothing more).
constexpr int32_t kPiecesAheadPerThread = 4;
// Piece numbers stay far below the 32-bit task numbers.
constexpr int64_t kMostPieces = int64_t(1) << 24;

int64_t cardsPiecePreference = 0;  // SetCardsPieceBytes

std::atomic<int64_t> cardsPiecesApplied{0};

}  // namespace

void SetCardsPieceBytes(int64_t bytes)
{
    cardsPiecePreference = bytes > 0 ? bytes : 0;
}

int64_t CardsPiecesApplied()
{
    return cardsPiecesApplied.load(std::memory_order_relaxed);
}

namespace {

// Whether a cards line holds nothing after its first `first` fields, as CardsLineEnds tells of the
// rest of a line: the fields TextReader::NextFieldsRaw found (`count`; none without `fields`), then
// those it left to the reader.
bool CardsFieldsEnd(TextReader& reader, const TextReader::FieldSpan* fields, int32_t count, int32_t first)
{
    for (int32_t i = first; fields != nullptr && i < count; ++i) {
        if (!fields[i].Trimmed().empty())
            return false;
    }
    return CardsLineEnds(reader);
}

}  // namespace

// Taken for every reference of every line read on one thread: inlined, as the call was a third of its
// instructions.
[[gnu::always_inline]] inline BaseSectionReader::ReferenceEntry* BaseSectionReader::ReferenceSlot(int32_t d, const char* text,
                                                                                               int32_t n)
{
    if (!ReferenceCached(d, n))
        return nullptr;
    return &referenceCache[CardsReferenceHash(d, text, n) >> (64 - referenceCacheBits)];
}

uint64_t BaseSectionReader::CodeReferenceDims()
{
    if (!referenceModesKnown) {
        // Asked once a section and after each "-D" line, not once a reference.
        codeReferenceDims = 0;
        for (int32_t dim = 0; dim < int32_t(kDimensionCount); ++dim) {
            if (settings->CardsReferenceMode(dim) == kCardsReferenceCode)
                codeReferenceDims |= uint64_t(1) << dim;
        }
        referenceModesKnown = true;
    }
    return codeReferenceDims;
}

bool BaseSectionReader::PrepareReferenceCache(int32_t d, int32_t n)
{
    if (n <= 0 || n > int32_t(sizeof(ReferenceEntry::text)) || d < 0 || d >= int32_t(kDimensionCount))
        return false;
    if ((CodeReferenceDims() >> d & 1) == 0)
        return false;
    if (!referenceCache) {
        // A sixteenth full at most for the components the base has now: a quarter full, one reference
        // in thirty found its slot held by another code that the lines name as often (a direct-mapped
        // cache keeps one code a slot), and went to the code index. Only the slots in use are touched,
        // so the larger table costs its clearing, not room in the processor's caches.
        int32_t components = base.ComponentPool().ElementCount();
        referenceCacheBits = kMinReferenceCacheBits;
        while (referenceCacheBits < kMaxReferenceCacheBits && (int64_t(1) << referenceCacheBits) < 16 * int64_t(components))
            ++referenceCacheBits;
        size_t entries = size_t(1) << referenceCacheBits;
        referenceCache.reset(new (std::nothrow) ReferenceEntry[entries]);
        if (!referenceCache)
            return false;
        std::memset(referenceCache.get(), 0, sizeof(ReferenceEntry) * entries);
    }
    return true;
}

uint32_t BaseSectionReader::ResolveReference(int32_t d, const char* text, int32_t n)
{
    return ResolveReference(d, text, n, ReferenceSlot(d, text, n), reader.LineCount());
}

uint32_t BaseSectionReader::ResolveReference(int32_t d, const char* text, int32_t n, ReferenceEntry* entry, int64_t line)
{
    if (n <= 0 || d < 0 || d >= int32_t(kDimensionCount))
        return uint32_t(d < 0 ? 0 : d);
    if (entry != nullptr && entry->Holds(d, text, n))
        return entry->number;
    // No component's code holds a blank: looked up without it, "19 10" named 1910 and the line moved
    // to another component. Cards are data, so the file is refused.
    if (settings->CardsReferenceMode(d) == 0 && std::memchr(text, ' ', size_t(n)) != nullptr) {
        ReportRefusedField(message::kCardCodeWithBlank, std::string_view(text, size_t(n)), line);
        return uint32_t(d);
    }
    if (entry != nullptr) {
        char code[sizeof entry->text + 1];
        std::memcpy(code, text, size_t(n));
        code[n] = '\0';
        if (const Component* found = base.GetDimension(d).FindByCode(code)) {
            entry->Keep(d, text, n, found->number);
            return found->number;
        }
    }
    UnknownReferences& unknown = unknownReferences[size_t(settings->CardsReferenceMode(d)) % unknownReferences.size()];
    bool added = false;
    uint32_t number = base.ResolveImportComponent(
        d, text, n, Base::ReadPlace{file.CStr(), line},
        unknown.count == 0 ? Base::UnknownReferenceReport::show : Base::UnknownReferenceReport::quiet, &added);
    if (added && unknown.count++ == 0) {
        unknown.line = line;
        unknown.first.AssignBytes(text, n);
    }
    if (entry != nullptr && number != uint32_t(d))
        entry->Keep(d, text, n, number);
    return number;
}

bool BaseSectionReader::CardLineOnce(bool& given)
{
    // The lines of a card that could not be made are passed over with it.
    if (skippingCard)
        return true;
    if (card == nullptr || given)
        return false;
    given = true;
    return true;
}

void BaseSectionReader::FinishCard()
{
    // A group line with no lines after it would not come back: the writer writes no empty group.
    (void)GroupLinesGiven();
    Card* finished = card;
    card = nullptr;
    group = nullptr;
    groupLine = 0;
    skippingCard = false;
    cardSourceRead = false;
    cardNotesRead = false;
    cardStampsRead = false;
    if (finished == nullptr)
        return;
    // One walk tells both; a card whose every group has lines, as nearly every one read has, is left.
    bool anyLine = false;
    bool anyEmpty = false;
    for (CardGroup* walk = base.FirstGroup(finished); walk != nullptr; walk = base.NextGroup(walk)) {
        if (walk->firstLine != kNoRecord)
            anyLine = true;
        else
            anyEmpty = true;
    }
    if (anyLine) {
        if (anyEmpty)
            base.DropEmptyGroups(finished);
        return;
    }
    // A card without lines stays (with its title, notes and stamps); only its empty groups go.
    for (CardGroup* walk = base.FirstGroup(finished); walk != nullptr;) {
        CardGroup* next = base.NextGroup(walk);
        base.FreeGroup(walk);
        walk = next;
    }
    finished->firstGroup = kNoRecord;
}

void BaseSectionReader::ReadCardsSection(CardsForm form)
{
    base.LogOperation("cards section", nullptr, kLogReading);
    int64_t start = CurrentTimeMs();
    const int64_t markerLine = reader.LineCount();
    cardsAsWritten = form == CardsForm::Current && record.state.version >= kBaseFileVersion;
    referenceModesKnown = false;
    card = nullptr;
    group = nullptr;
    // The options come before the first card; from there on the section may go in pieces.
    bool inPieces = form == CardsForm::Current && WorkerThreadCount() > 1;
    // Asked after every line: the flag is read where it lies, without a call.
    const PendingError& pending = GetPendingError();
    // Today's form takes each line apart in the pass that finds its end, as many fields as an "L"
    // line has (most lines are); any other line is read again from its start.
    TextReader::FieldSpan fields[kLineLineFields];
    for (;;) {
        int32_t fieldCount = -1;
        if (form == CardsForm::Current) {
            const int32_t columns = std::clamp(record.state.amountColumns, 1, int32_t(kValueFieldCount));
            fieldCount = reader.ReadLineFields(fields, columns + 1 + kLineSlotCount);
            if (fieldCount < 0)
                break;
        } else if (!reader.ReadLine()) {
            break;
        }
        if (pending.flag != 0)
            break;
        const char* p = reader.LineStart();
        int32_t n = reader.LineLength();
        if (n == 0)
            continue;
        bool atEnd = form == CardsForm::Bullet ? StartsWithBullet(p, n) : p[0] == '#';
        // A section marker starts with "#" or, in the bullet form, a byte past ASCII: other lines are
        // not asked.
        if (atEnd || ((p[0] == '#' || uint8_t(p[0]) >= 0x80) && IsSectionMarker(p, n))) {
            reader.RestartLine();
            break;
        }
        if (inPieces && p[0] == 'C') {
            inPieces = false;
            if (CardsInPiecesPossible()) {
                if (ReadCardsInPieces())
                    break;
                continue;  // line by line after the reader's current line
            }
        }
        if (form == CardsForm::Bullet) {
            if (!ReadBulletCardsLine(p, n))
                break;
        } else if (p[0] == 'L') {
            if (!ReadLineLine(fields, fieldCount))
                break;
        } else if (p[0] == 'G') {
            // Group lines and card lines are taken from the fields found, as "L" lines are, not read a
            // second time; a title that goes on over the next lines is read by the reader.
            if (!ReadGroupLine(fields[0].Trimmed(), fields, fieldCount))
                break;
        } else if (p[0] == 'C' && !(fieldCount > 1 && TextReader::LongTextGoesOn(fields[1].View()))) {
            if (!ReadCardLine(fields[0].Trimmed(), fields, fieldCount))
                break;
        } else {
            reader.RestartLine();
            if (!ReadCardsLine())
                break;
        }
    }
    // Where the input ends in the section (a file cut short, kept as far as it goes), its last group
    // may have been cut before its lines.
    if (reader.LineStart() == nullptr)
        groupLine = 0;
    // Lines read without a "-LN" line were read in the columns the base had then.
    if (cardsAsWritten && stated.cardsColumnsLine == 0 && base.LineCount() > 0) {
        stated.cardsColumns = record.state.amountColumns;
        stated.cardsColumnsLine = markerLine;
    }
    FinishCard();
    base.FlushCardChanges();
    base.LogLoadTime("cards", cardCount, start);
    base.LogOperation("cards section", nullptr, kLogReading);
}

bool BaseSectionReader::ReadCardsLine()
{
    // Its first field is its key: an "L" line, as most are, is taken apart by its own reader.
    if (reader.LineLength() > 0 && reader.LineStart()[0] == 'L')
        return ReadLineLine();
    if (!reader.NextField())
        return true;
    std::string_view key(reader.Token(), size_t(reader.TokenLength()));
    if (key.empty()) {
        // A line of blanks; one with fields after an empty key is no line of the section.
        if (!reader.NextField())
            return true;
        ReportDamage(message::kBaseFileDamaged);
        return false;
    }
    switch (key[0]) {
    case '-':
        return ReadCardsOption(key);
    case 'C':
        return ReadCardLine(key);
    case 'N':
    case 'S':
        // Stamps end in a user code, which may end in a blank: their fields are taken raw.
        reader.RestartLine();
        (void)reader.NextFieldRaw();
        key = std::string_view(reader.Token(), size_t(reader.TokenLength()));
        if (key[0] == 'N')
            ReadNotesLine(key);
        else
            ReadStampsLine(key);
        return !IsErrorPending();
    case 'G':
        return ReadGroupLine(key);
    case 'H':
        // A source line of a base that keeps no line history would go at the next save, as would
        // one with more to its key, one of no card and a card's second.
        if (!base.LineHistory() || !CardLineOnce(cardSourceRead)) {
            ReportDamage(message::kBaseFileDamaged);
            return false;
        }
        if (card != nullptr && (key.size() != 1 || !base.CardSources().ReadLine(reader, card->index))) {
            ReportDamage(message::kBaseFileDamaged);
            return false;
        }
        return true;
    default:
        // A key this version does not know: the line cannot be kept among the cards, and a card
        // without it would no longer sum as written.
        ReportDamage(message::kBaseFileDamaged);
        return false;
    }
}

bool BaseSectionReader::ReadCardsOption(std::string_view key)
{
    // In the bullet form and in older files a reference mode may change between cards. Today's
    // writer writes the options once, before the first card: "-D" for a dimension in use named
    // otherwise than by code, "-LN" for more than one column (a line that states the default, code or
    // one column, it leaves out). The column count is given once. No field follows the number.
    if (cardsAsWritten && cardLineRead) {
        ReportDamage(message::kBaseFileDamaged);
        return false;
    }
    if (key.size() == 3 && key[1] == 'D') {
        size_t mode = kReferenceModeLetters.find(key[2]);
        const int32_t number = NextSmallNumber();
        if (mode == std::string_view::npos || number < 1 || number > int32_t(kDimensionCount) || !CardsLineEnds(reader)) {
            ReportDamage(message::kBaseFileDamaged);
            return false;
        }
        if (cardsAsWritten) {
            std::vector<std::pair<int32_t, int64_t>>& given = stated.referenceModeLines;
            const bool again = std::any_of(given.begin(), given.end(), [number](const auto& line) {
                return line.first == number - 1;
            });
            if (again) {
                ReportDamage(message::kBaseFileDamaged);
                return false;
            }
            given.emplace_back(number - 1, int32_t(mode) == kCardsReferenceCode ? 0 : reader.LineCount());
            if (int32_t(mode) != kCardsReferenceCode && stated.cardsOptionLine == 0)
                stated.cardsOptionLine = reader.LineCount();
        }
        settings->SetCardsReferenceMode(number - 1, int32_t(mode));
        referenceModesKnown = false;
        return true;
    }
    if (key == "-LN") {
        const int32_t columns = NextSmallNumber();
        if (columns < 1 || columns > kValueFieldCount || cardsColumnsRead || !CardsLineEnds(reader)) {
            ReportDamage(message::kBaseFileDamaged);
            return false;
        }
        if (cardsAsWritten) {
            stated.cardsColumns = columns;
            stated.cardsColumnsLine = reader.LineCount();
            if (columns > 1 && stated.cardsOptionLine == 0)
                stated.cardsOptionLine = reader.LineCount();
        }
        cardsColumnsRead = true;
        record.state.amountColumns = columns;
        if (base.ValueCount() < columns)
            base.SetValueCount(columns);
        return !IsErrorPending();
    }
    ReportDamage(message::kBaseFileDamaged);
    return false;
}

void BaseSectionReader::ReportRefusedCardKey(std::string_view text, int64_t line)
{
    CardKey completed;
    ReportRefusedField(ReadCardKeyAsWritten(text, 0, completed) ? message::kCardKeyNotWhole : message::kBaseFileDamaged,
                       text, line);
}

bool BaseSectionReader::CardKeyKept(const CardKey& wanted, const CardKey& made, int64_t line)
{
    // Importing into an open base, a key the base holds already makes the next free one, as the
    // cards of a date are merged.
    if (Importing() || CardKeyEquals(wanted, made))
        return true;
    char text[kCardKeyTextCapacity];
    FormatCardKeyPlain(text, wanted);
    ReportRefusedField(message::kCardKeyTwice, text, line);
    return false;
}

void BaseSectionReader::NoteCardNumberForm(CardNumberForm form, int64_t line)
{
    cardLineRead = true;
    // The forms that decide whether the base's width takes them all: of the padded numbers those of
    // the fewest and of the most digits, of the plain ones that of the most.
    auto keep = [&form, line](StatedOptions::CardNumberSeen& seen, bool instead) {
        if (seen.line == 0 || instead) {
            seen.form = form;
            seen.line = line;
        }
    };
    if (form.padded) {
        keep(stated.fewestPadded, form.digits < stated.fewestPadded.form.digits);
        keep(stated.mostPadded, form.digits > stated.mostPadded.form.digits);
    } else {
        keep(stated.mostPlain, form.digits > stated.mostPlain.form.digits);
    }
}

bool BaseSectionReader::ReadCardLine(std::string_view key, const TextReader::FieldSpan* fields, int32_t fieldCount)
{
    FinishCard();
    if (IsErrorPending())
        return false;
    CardKey cardKey;
    CardNumberForm numberForm;
    if (!ReadStoredCardKey(key.substr(1), cardKey, &numberForm)) {
        ReportRefusedCardKey(key.substr(1), reader.LineCount());
        return false;
    }
    if (cardsAsWritten)
        NoteCardNumberForm(numberForm, reader.LineCount());
    const CardKey wanted = cardKey;
    Card* made = base.CreateCard(cardKey);
    if (made == nullptr) {
        skippingCard = true;
        return !IsErrorPending();
    }
    if (!CardKeyKept(wanted, cardKey, reader.LineCount()))
        return false;
    card = made;
    ++cardCount;
    HeapText title = nullptr;
    // A title there was no memory for refuses the file (as a card or a line there is no memory for
    // does) rather than leave the card without it.
    bool titleRead;
    int32_t titleBytes;
    if (fields != nullptr) {
        const std::string_view piece = fieldCount > 1 ? fields[1].View() : std::string_view();
        titleRead = fieldCount > 1 && TextReader::LongTextPieceToHeapText(piece, title);
        titleBytes = int32_t(piece.size());
    } else {
        titleRead = reader.NextLongTextField(title);
        titleBytes = reader.TokenLength();
    }
    if (!titleRead && titleBytes > 0 && !IsErrorPending())
        SetOutOfMemoryError();
    made->title = title;
    if (!CardsFieldsEnd(reader, fields, fieldCount, 2)) {
        ReportDamage(message::kBaseFileDamaged);
        return false;
    }
    if (Importing() && base.LineHistory())
        base.CardSources().Record(made->index, int32_t(reader.LineCount()));
    return !IsErrorPending();
}

void BaseSectionReader::ReadNotesLine(std::string_view key)
{
    if (!CardLineOnce(cardNotesRead)) {
        ReportDamage(message::kBaseFileDamaged);
        return;
    }
    if (card == nullptr)
        return;
    StampedText stamp;
    if (!stamp.ParseAsWritten(key.data() + 1, int32_t(key.size() - 1))) {
        ReportDamage(message::kBaseFileDamaged);
        return;
    }
    HeapText notes = card->TakeNotes();
    // Notes there was no memory for refuse the file, as a title does.
    if (!reader.NextLongTextField(notes) && reader.TokenLength() > 0 && !IsErrorPending())
        SetOutOfMemoryError();
    if (!card->SetNotes(notes) || !card->SetStamp(kStampNotes, stamp))
        SetOutOfMemoryError();
    // The save writes a notes line for notes only, and nothing after them.
    if (card->Notes() == nullptr || !CardsLineEnds(reader))
        ReportDamage(message::kBaseFileDamaged);
}

void BaseSectionReader::ReadStampsLine(std::string_view key)
{
    if (!CardLineOnce(cardStampsRead)) {
        ReportDamage(message::kBaseFileDamaged);
        return;
    }
    if (card == nullptr)
        return;
    static constexpr int32_t kSlots[] = {kStampCreated, kStampModified, kStampSignatureE, kStampSignatureP};
    StampedText stamps[4];
    bool asWritten = stamps[0].ParseAsWritten(key.data() + 1, int32_t(key.size() - 1));
    for (int32_t i = 1; i < 4; ++i) {
        if (reader.NextFieldRaw())
            asWritten = stamps[i].ParseAsWritten(reader.Token(), reader.TokenLength()) && asWritten;
    }
    if (!asWritten || reader.NextFieldRaw()) {
        ReportDamage(message::kBaseFileDamaged);
        return;
    }
    bool stored = true;
    for (int32_t i = 0; i < 4; ++i)
        stored = stored && card->SetStamp(kSlots[i], stamps[i]);
    if (!stored)
        SetOutOfMemoryError();
}

bool BaseSectionReader::ReadGroupLine(std::string_view key, const TextReader::FieldSpan* fields, int32_t fieldCount)
{
    if (skippingCard)
        return true;
    if (card == nullptr) {
        ReportDamage(message::kBaseFileDamaged);
        return false;
    }
    if (!CardsFieldsEnd(reader, fields, fieldCount, 1)) {
        ReportDamage(message::kBaseFileDamaged);
        return false;
    }
    uint32_t number = ResolveReference(0, key.data() + 1, int32_t(key.size() - 1));
    return StartGroup(number, reader.LineCount());
}

bool BaseSectionReader::GroupLinesGiven()
{
    if (group == nullptr || group->firstLine != kNoRecord || groupLine == 0)
        return true;
    ReportDamage(message::kBaseFileDamaged, groupLine);
    return false;
}

bool BaseSectionReader::StartGroup(uint32_t number, int64_t line)
{
    if (!GroupLinesGiven())
        return false;
    // The writer writes each group of a card once: a group named again would be merged into the first.
    for (const CardGroup* walk = base.FirstGroup(card); walk != nullptr; walk = base.NextGroup(walk)) {
        if (walk->key == int32_t(number)) {
            ReportDamage(message::kBaseFileDamaged, line);
            return false;
        }
    }
    group = base.FindOrAddGroup(card, int32_t(number));
    groupLine = line;
    if (group == nullptr && !IsErrorPending())
        SetOutOfMemoryError();
    return group != nullptr;
}

bool BaseSectionReader::ReadLineLine()
{
    if (skippingCard)
        return true;
    // The fields are found in one pass over the line, as the calls of NextField (NextFieldRaw for
    // the text) would give them: the key with the first amount, the other amounts, the text, then
    // the references.
    const int32_t columns = std::clamp(record.state.amountColumns, 1, int32_t(kValueFieldCount));
    TextReader::FieldSpan fields[kLineLineFields];
    return ReadLineLine(fields, reader.NextFieldsRaw(fields, columns + 1 + kLineSlotCount));
}

bool BaseSectionReader::ReadLineLine(TextReader::FieldSpan* fields, int32_t fieldCount)
{
    if (skippingCard)
        return true;
    const int32_t columns = std::clamp(record.state.amountColumns, 1, int32_t(kValueFieldCount));
    const std::string_view key = fieldCount > 0 ? fields[0].Trimmed() : std::string_view();
    if (card == nullptr || key.size() < 2) {
        ReportDamage(message::kBaseFileDamaged);
        return false;
    }
    // Only the amounts a line record holds are cleared: clearing all of them cost more than reading them.
    // The first four by a count the compiler knows (two stores; a count it does not know became a
    // string instruction that takes longer to start than to clear a few amounts).
    static_assert(kValueFieldCount >= 4);
    double values[kValueFieldCount];
    std::fill_n(values, 4, 0.0);
    if (const int32_t held = std::clamp(std::max(columns, base.ValueCount()), 1, int32_t(kValueFieldCount)); held > 4)
        std::fill_n(values + 4, held - 4, 0.0);
    // Amounts missing at the line end are 0.
    if (std::string_view bad; !ReadCardsAmounts(fields, fieldCount, columns, values, bad)) {
        ReportRefusedAmount(bad, reader.LineCount());
        return false;
    }
    HeapText text = nullptr;
    const TextReader::FieldSpan* references = nullptr;
    int32_t referenceCount = 0;
    if (!ReadCardsLineText(reader, fields, fieldCount, columns, text, references, referenceCount)) {
        if (!IsErrorPending())
            SetOutOfMemoryError();
        return false;
    }
    if (!CardsLineReferencesEnd(reader, referenceCount)) {
        SetHeapText(text, nullptr);
        ReportDamage(message::kBaseFileDamaged);
        return false;
    }
    // The references are looked up in two rounds: first their cache slots are found and fetched
    // ahead, so that the waits for memory overlap, then each is resolved. (Without initial values, as
    // the fields.)
    struct Field {
        const char* code;
        int32_t length;
        ReferenceEntry* entry;
    };
    Field codes[kLineSlotCount];
    for (int32_t slot = 0; slot < referenceCount; ++slot) {
        const std::string_view code = references[slot].Trimmed();
        Field& field = codes[slot];
        field.code = code.data();
        field.length = int32_t(code.size());
        field.entry = ReferenceSlot(slot + 1, field.code, field.length);
        if (field.entry != nullptr)
            __builtin_prefetch(field.entry);
    }
    // The dimensions the line leaves out hold their roots.
    std::array<uint32_t, kLineSlotCount> numbers = kLineSlotRoots;
    for (int32_t slot = 0; slot < referenceCount; ++slot) {
        const Field& field = codes[slot];
        if (field.length == 0)
            continue;
        // A reference the cache holds, as nearly every one is, is taken here without a call.
        if (field.entry != nullptr && field.entry->Holds(slot + 1, field.code, field.length))
            numbers[size_t(slot)] = field.entry->number;
        else
            numbers[size_t(slot)] = ResolveReference(slot + 1, field.code, field.length, field.entry, reader.LineCount());
    }
    return AddCardLine(values, numbers.data(), text);
}

bool BaseSectionReader::AddCardLine(const double* values, const uint32_t* numbers, HeapText text)
{
    if (group == nullptr)
        group = base.FindOrAddGroup(card, 0);
    return TakeCardLine(group != nullptr ? base.CreateLine(group, values, numbers) : nullptr, text);
}

bool BaseSectionReader::AddLaidOutCardLines(const uint8_t* records, int32_t count, HeapText text)
{
    if (group == nullptr)
        group = base.FindOrAddGroup(card, 0);
    if (group == nullptr)
        return TakeCardLine(nullptr, text);
    // A line with a text is made at once: its text goes on its record.
    if (laidOutLines.Add(base, group, records, count, text == nullptr ? pendingLines : nullptr) < count)
        return TakeCardLine(nullptr, text);
    if (text == nullptr)
        return true;  // a new line has no text yet, and nothing here can have failed
    return TakeCardLine(base.LineAt(group->lastLine), text);
}

int32_t BaseSectionReader::LaidOutLineRun(const ParsedCardsPiece& piece, size_t at, const LineRecordShape& shape)
{
    const std::vector<ParsedCardsPiece::Op>& ops = piece.Ops();
    const ParsedCardsPiece::Op& op = ops[at];
    if (!op.laidOut || skippingCard || card == nullptr || !(LineShapeOf(base) == shape) ||
        CodeReferenceDims() != piecesCodeDims)
        return 0;
    // Every reference was resolved as it resolves here, into records of the shape the base's have;
    // the lines that follow it alike, with their records next to its, are made with it. The piece
    // counted them: read here, the operations of ten million lines kept this thread waiting for the
    // memory the workers had written them in.
    return int32_t(std::min<size_t>(op.reference, ops.size() - at));
}

void BaseSectionReader::WritePendingLines()
{
    laidOutLines.WriteAll();
}

bool BaseSectionReader::TakeCardLine(CardLine* line, HeapText text)
{
    if (line == nullptr) {
        SetHeapText(text, nullptr);
        if (!IsErrorPending())
            SetOutOfMemoryError();
        return false;
    }
    base.SetLineTextField(line, text);
    return !IsErrorPending();
}

bool BaseSectionReader::CardsInPiecesPossible() const
{
    if (!reader.ReadsLinesAlone())
        return false;
    int64_t size = reader.SourceSize();
    int64_t rest = size - reader.LinePosition();
    return size >= 0 && rest > 0 && (cardsPiecePreference > 0 || rest >= kLeastPiecedBytes);
}

bool BaseSectionReader::ReadCardsInPieces()
{
    CardsPieceSource source;
    source.reader = &reader;
    source.start = reader.LinePosition();
    source.columns = record.state.amountColumns;
    // The workers resolve references by code against the components there are now; what the section
    // adds on the way is left to ResolveReference here.
    CardsKnownCodes known;
    known.Take(base, CodeReferenceDims());
    source.known = &known;
    source.shape = LineShapeOf(base);
    piecesCodeDims = CodeReferenceDims();
    int64_t rest = reader.SourceSize() - source.start;
    source.pieceBytes = std::max(cardsPiecePreference > 0 ? cardsPiecePreference : kCardsPieceBytes, rest / kMostPieces + 1);
    int64_t linesBefore = reader.LineCount() - 1;
    const int32_t pieceCount = int32_t(rest / source.pieceBytes + 1);
    const int32_t window = std::max(WorkerThreadCount(), 1) * kPiecesAheadPerThread;
    // Piece i is parsed into slot i % window, once piece i - window has been applied and the line
    // records made from its laid-out lines have been written.
    std::vector<PendingLineRecords> pendingSets(static_cast<size_t>(window));
    std::vector<ParsedCardsPiece> pieces(static_cast<size_t>(window));
    // However the section ends, its line records are written before anything else reads them (and
    // before the pieces' bytes go).
    struct LinesWrittenAtEnd {
        BaseSectionReader& reader;
        ~LinesWrittenAtEnd()
        {
            reader.WritePendingLines();
            reader.laidOutLines.UseSets(nullptr);
            reader.pendingLines = nullptr;
        }
    } linesWrittenAtEnd{*this};
    laidOutLines.UseSets(&pendingSets);
    TaskPipeline pipeline(pieceCount, window, [&](int32_t i) {
        pendingSets[size_t(i % window)].Write();
        pieces[size_t(i % window)].Parse(source, i);
    });
    int64_t at = source.start;  // where the next piece starts
    for (int32_t i = 0; i < pieceCount; ++i) {
        pipeline.WaitFor(i);
        const ParsedCardsPiece& piece = pieces[size_t(i % window)];
        if (piece.Failed() || piece.Start() != at) {
            // The bytes could not be had: the line loop reads them (and reports what fails).
            reader.SeekLine(at, linesBefore);
            return false;
        }
        pendingLines = &pendingSets[size_t(i % window)];
        pendingLines->BeginAdding();
        PieceResult result = ApplyCardsPiece(piece, linesBefore, source.columns, source.shape);
        pendingLines->HandOver();
        pendingLines = nullptr;
        cardsPiecesApplied.fetch_add(1, std::memory_order_relaxed);
        if (result != PieceResult::next)
            return result == PieceResult::sectionRead;
        linesBefore += piece.LineCount();
        at = piece.End();
        if (piece.ReachesSourceEnd()) {
            // The input ends inside the section: the reader is left at its end, as the line loop leaves it.
            reader.SeekLine(at, linesBefore);
            (void)reader.ReadLine();
            return true;
        }
    }
    reader.SeekLine(at, linesBefore);
    return false;
}

BaseSectionReader::PieceResult BaseSectionReader::ApplyCardsPiece(const ParsedCardsPiece& piece, int64_t linesBefore,
                                                                  int32_t columns, const LineRecordShape& shape)
{
    using Op = ParsedCardsPiece::Op;
    using Kind = ParsedCardsPiece::Kind;
    using Status = ParsedCardsPiece::Status;
    const std::vector<Op>& ops = piece.Ops();
    const PendingError& pending = GetPendingError();
    for (size_t at = 0; at < ops.size(); ++at) {
        const Op& op = ops[at];
        if (pending.flag != 0)
            return PieceResult::sectionRead;
        const int64_t line = linesBefore + op.line;
        const int64_t lastLine = linesBefore + op.lastLine;
        switch (op.kind) {
        case Kind::card: {
            FinishCard();
            if (pending.flag != 0)
                return PieceResult::sectionRead;
            if (op.status != Status::ok) {
                // The line loop tells why the key is refused.
                (void)ReadPieceLine(piece, op, line, lastLine, columns);
                ReportDamage(message::kBaseFileDamaged, line);
                return PieceResult::sectionRead;
            }
            if (cardsAsWritten)
                NoteCardNumberForm(piece.KeyNumberFormAt(op.first), line);
            CardKey cardKey = piece.KeyAt(op.first);
            const CardKey wanted = cardKey;
            Card* made = base.CreateCard(cardKey);
            if (made == nullptr) {
                skippingCard = true;
                break;
            }
            if (!CardKeyKept(wanted, cardKey, line))
                return PieceResult::sectionRead;
            card = made;
            ++cardCount;
            HeapText title = nullptr;
            SetHeapTextFromBytes(title, piece.TextAt(op.text), op.textLength);
            made->title = title;
            if (title == nullptr && op.textLength > 0) {
                SetOutOfMemoryError();
                return PieceResult::sectionRead;
            }
            if (Importing() && base.LineHistory())
                base.CardSources().Record(made->index, int32_t(lastLine));
            break;
        }
        case Kind::notes:
            if (!CardLineOnce(cardNotesRead)) {
                ReportDamage(message::kBaseFileDamaged, line);
                return PieceResult::sectionRead;
            }
            if (card != nullptr) {
                HeapText notes = card->TakeNotes();
                SetHeapTextFromBytes(notes, piece.TextAt(op.text), op.textLength);
                if ((notes == nullptr && op.textLength > 0) || !card->SetNotes(notes) ||
                    !card->SetStamp(kStampNotes, piece.StampAt(op.first))) {
                    SetOutOfMemoryError();
                    return PieceResult::sectionRead;
                }
            }
            break;
        case Kind::stamps:
            if (!CardLineOnce(cardStampsRead)) {
                ReportDamage(message::kBaseFileDamaged, line);
                return PieceResult::sectionRead;
            }
            if (card != nullptr) {
                static constexpr int32_t kSlots[] = {kStampCreated, kStampModified, kStampSignatureE, kStampSignatureP};
                for (int32_t i = 0; i < 4; ++i) {
                    if (!card->SetStamp(kSlots[i], piece.StampAt(op.first + uint32_t(i)))) {
                        SetOutOfMemoryError();
                        return PieceResult::sectionRead;
                    }
                }
            }
            break;
        case Kind::group: {
            if (skippingCard)
                break;
            if (card == nullptr) {
                ReportDamage(message::kBaseFileDamaged, line);
                return PieceResult::sectionRead;
            }
            const ParsedCardsPiece::Reference& code = piece.ReferenceAt(op.reference);
            ReferenceEntry* slot = CachedSlot(0, code);
            // A code the pieces did not resolve may make a component, which may widen the line records.
            if (code.number == CardsKnownCodes::kUnknown || slot == nullptr)
                WritePendingLines();
            uint32_t number = ResolvePieceReference(0, piece, code, slot, line);
            if (!StartGroup(number, line))
                return PieceResult::sectionRead;
            break;
        }
        case Kind::line:
            if (const int32_t run = LaidOutLineRun(piece, at, shape); run > 0) {
                HeapText text = nullptr;
                if (op.textLength > 0) {  // a line with a text is a run of its own
                    SetHeapTextFromBytes(text, piece.TextAt(op.text), op.textLength);
                    if (text == nullptr) {
                        SetOutOfMemoryError();
                        return PieceResult::sectionRead;
                    }
                }
                if (!AddLaidOutCardLines(piece.LineRecordAt(op.record), run, text))
                    return PieceResult::sectionRead;
                at += size_t(run - 1);
                break;
            }
            // Made as any line is, which may make components (and widen the records).
            WritePendingLines();
            if (!op.laidOut) {
                if (!ApplyCardLine(piece, op, line, lastLine, columns))
                    return PieceResult::sectionRead;
                break;
            }
            if (skippingCard)
                break;
            // A record the base can no longer take as it stands: the line is read where it lies.
            if (const PieceResult result = ReadPieceLine(piece, op, line, lastLine, columns); result != PieceResult::next)
                return result;
            break;
        case Kind::source:
            if (!base.LineHistory() || !CardLineOnce(cardSourceRead)) {
                ReportDamage(message::kBaseFileDamaged, line);
                return PieceResult::sectionRead;
            }
            if (card != nullptr) {
                const ParsedCardsPiece::Reference& text = piece.ReferenceAt(op.reference);
                if (op.status != Status::ok || !base.CardSources().AssignAsWritten(card->index, piece.ReferenceText(text),
                                                                                   text.length, int32_t(op.first))) {
                    ReportDamage(message::kBaseFileDamaged, line);
                    return PieceResult::sectionRead;
                }
            }
            break;
        case Kind::record:
            WritePendingLines();
            if (const PieceResult result = ReadPieceLine(piece, op, line, lastLine, columns); result != PieceResult::next)
                return result;
            break;
        case Kind::end:
            reader.SeekLine(piece.Start() + op.first, line - 1);
            if (reader.ReadLine())
                reader.RestartLine();
            return PieceResult::sectionRead;
        }
    }
    return PieceResult::next;
}

BaseSectionReader::PieceResult BaseSectionReader::ReadPieceLine(const ParsedCardsPiece& piece,
                                                                const ParsedCardsPiece::Op& op, int64_t line,
                                                                int64_t lastLine, int32_t columns)
{
    // Read from the file by the line loop's own code.
    reader.SeekLine(piece.Start() + op.first, line - 1);
    if (!reader.ReadLine() || !ReadCardsLine())
        return PieceResult::sectionRead;
    if (reader.LineCount() != lastLine || record.state.amountColumns != columns)
        return PieceResult::lineByLine;
    return PieceResult::next;
}

bool BaseSectionReader::ApplyCardLine(const ParsedCardsPiece& piece, const ParsedCardsPiece::Op& op, int64_t line,
                                      int64_t lastLine, int32_t columns)
{
    if (skippingCard)
        return true;
    if (card == nullptr || op.status == ParsedCardsPiece::Status::damaged) {
        ReportDamage(message::kBaseFileDamaged, line);
        return false;
    }
    if (op.status == ParsedCardsPiece::Status::amountNotFinite) {
        const ParsedCardsPiece::Reference& text = piece.ReferenceAt(op.reference);
        ReportRefusedAmount({piece.ReferenceText(text), size_t(text.length)}, line);
        return false;
    }
    // The amounts a line record holds: the piece's columns, then zeros.
    double values[kValueFieldCount];
    const int32_t held = std::clamp(std::max(columns, base.ValueCount()), 1, int32_t(kValueFieldCount));
    std::copy_n(piece.AmountsAt(op.first), columns, values);
    for (int32_t i = columns; i < held; ++i)
        values[i] = 0.0;
    // The dimensions the line leaves out hold their roots.
    std::array<uint32_t, kLineSlotCount> numbers = kLineSlotRoots;
    const int32_t fieldCount = op.referenceCount;
    for (int32_t slot = 0; slot < fieldCount; ++slot) {
        const ParsedCardsPiece::Reference& code = piece.ReferenceAt(op.reference + uint32_t(slot));
        if (code.length > 0)
            numbers[size_t(slot)] = ResolvePieceReference(slot + 1, piece, code, CachedSlot(slot + 1, code), lastLine);
    }
    HeapText text = nullptr;
    if (op.textLength > 0) {  // most lines have none
        SetHeapTextFromBytes(text, piece.TextAt(op.text), op.textLength);
        if (text == nullptr) {
            SetOutOfMemoryError();
            return false;
        }
    }
    return AddCardLine(values, numbers.data(), text);
}

}  // namespace vek
