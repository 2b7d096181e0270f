// BaseSectionReader: reading the sections of a base file line by line, with their checks and counts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/format/BaseFileFormat.h"
#include "files/setups/ImportSetup.h"
#include "files/sections/KeptSections.h"
#include "files/sections/ParsedCardsPiece.h"
#include "foundation/numbers/CardKey.h"
#include "model/base/BaseLineRecords.h"
#include "model/base/BaseOptions.h"
#include "foundation/strings/HeapText.h"
#include "foundation/strings/String.h"
#include "model/dimensions/Component.h"
#include "model/named/WebUserFilters.h"

namespace vek {

class Base;
class Message;
class BaseFileRecord;
class BaseProtection;
class FilePath;
class SaveSettings;
class TimeScale;
class SubsetList;
class TextReader;
struct Card;
struct CardGroup;
struct CardLine;

// Looks for a NUL character in the bytes of a text base, fed in pieces: no text in a base can hold
// one, so a file with one is damaged (and its texts would be cut at it). In a UTF-16 text (the
// encoding kEncodingUtf16Le or kEncodingUtf16Be, bytes from the file's start) a NUL is a code unit
// of two zero bytes, which decodes to the same NUL byte as in any other text.
class NulByteScan {
public:
    explicit NulByteScan(int32_t encoding = -1);
    void Feed(const char* bytes, int64_t n);
    bool Found() const { return offset >= 0; }
    // The position of the first NUL byte (of a UTF-16 text: of its code unit) in all bytes fed; -1
    // when none.
    int64_t Offset() const { return offset; }

private:
    bool utf16 = false;
    bool zeroFirstByte = false;  // UTF-16: the code unit begun in the last piece began with a zero byte
    int64_t fed = 0;
    int64_t offset = -1;
};

// Counts lines as the text reader does (CR, LF and CR LF each end one), over bytes fed in pieces:
// the line (from 1) that the next byte belongs to. A UTF-16 text (as in NulByteScan) is counted by
// its code units.
class LineCounter {
public:
    explicit LineCounter(int32_t encoding = -1);
    void Feed(const char* bytes, int64_t n);
    int64_t Line() const { return line; }

private:
    void Count(uint32_t unit);

    int32_t unitBytes = 1;
    bool bigEndian = false;
    int32_t pending = -1;  // UTF-16: the first byte of a code unit split between pieces
    bool afterCr = false;
    int64_t line = 1;
};

// The "##Cards" section of a text base file is read in pieces of about this many bytes, parsed on
// the worker threads (WorkerThreads.h) and applied in file order on the reading thread, so that the
// base and every message are the same on any number of threads; a section of fewer than 4 MB is
// read line by line. Tests set the size of the pieces (0: the program's own), down to one byte, which
// also reads a section of any size in pieces, to cut a file at every card.
void SetCardsPieceBytes(int64_t bytes);
// The pieces applied so far in this process, for tests that must know that pieces were read.
int64_t CardsPiecesApplied();

// How a run of the section reader ended.
enum class SectionReadResult {
    complete,    // "##End" was read
    incomplete,  // the input ended without "##End": what it held was read, and message 3829 shown
    damaged,     // a line the format does not allow (message 3816 pending)
    stopped,     // the cancel flag was set (by a section reader, an answer or an earlier error)
};

// True when the run read the file (complete, or incomplete with what it held).
constexpr bool IsRead(SectionReadResult result)
{
    return result == SectionReadResult::complete || result == SectionReadResult::incomplete;
}

// Reads the sectioned text of a base file (after its header line) into a base: every "##" section
// goes to the reader of its object, unknown sections are reported (3818, through the base's error
// alert) and skipped, unknown keys inside a section are skipped. A "##Dimension" or "##DimImport"
// section whose number is outside 1..32 is reported (3832, the same way) and skipped. The sections
// this version builds no objects from are kept as read (KeptSections), collected aside and joined
// to the base's record when the read ends well; so are the subsets read ("##Subset"), which then join
// the base's global subsets (one of the same name is replaced).
//
// Input that ends without "##End" is read as far as it goes: the message 3829 that names the file
// and says it is incomplete is shown, and the read counts as done (incomplete), so that the user
// can rescue the data. A line the format cannot hold (a card line without its key, a line before
// the first card, a reference mode for a dimension outside 1..32, a column count outside 1..24, a
// component code that would start a section) stops the read with 3816 pending, naming the file and
// the line; what was read stays in the base, and the caller drops the base or rolls the import
// back. The base's
// current save settings (Base::SaveSettings, a SaveSettings record) receive the "-D" reference
// modes of "##Cards"; the base's file record (BaseFileRecord) gives the file state (version, flags,
// amount columns) and receives BaseFileInfo and the line-history setting.
class BaseSectionReader {
public:
    // `file` names the file in messages; `protection` receives the "##Protection" password.
    BaseSectionReader(Base& base, TextReader& reader, const FilePath& file, BaseProtection& protection);
    ~BaseSectionReader();
    BaseSectionReader(const BaseSectionReader&) = delete;
    BaseSectionReader& operator=(const BaseSectionReader&) = delete;

    // From the reader's next line to "##End" or the end of input.
    [[nodiscard]] SectionReadResult ReadSections();
    // The same for the older bullet-marked text (BaseBulletReader.cpp): "•••" in place of "##",
    // up to "•••End". Its templates, defaults, import setups and commands are kept in the form of
    // "##" sections, so that the base saves as a base of today.
    [[nodiscard]] SectionReadResult ReadBulletSections();

private:
    bool Importing() const;
    bool Stopped() const;
    // Sets the pending error (unless one is pending) with the file name and the current line (or
    // the line given).
    void ReportDamage(int32_t code);
    void ReportDamage(int32_t code, int64_t line);
    // The same with the line's text and why it cannot be read (a text id), which 3816 names.
    void ReportDamage(int32_t code, int64_t line, std::string_view text, int32_t why);
    // Adds why (a text id) and the line's text (cut to what a message shows) to a message.
    static void AddLineAndWhy(Message& message, std::string_view text, int32_t why);
    // After a section: every line its reader noted as not taken as written (TextReader's notes) is
    // told with its key and why. In a data section (BaseOptions, Dimension, Cards, Characters,
    // Protection) the first refuses the file (3816); in a named object's section the object kept the
    // line as written, to save it back unchanged, and the base reads on.
    void TellLinesNotAsWritten(BaseFileSection section);
    // At the end of the read: the count of such lines beyond the ones told one by one.
    void TellUntoldLines();
    // Each of the first lines is a message of its own; the others are listed in one, by line and
    // key, as far as the list's bound, and counted.
    static constexpr int64_t kLinesToldMost = 5;
    static constexpr size_t kUntoldListBytes = 2000;
    int64_t linesTold = 0;
    int64_t linesUntold = 0;
    std::string untoldList;
    int64_t untoldListed = 0;
    // An amount field that is no number a base holds (ReadFileAmount) refuses the file, naming it,
    // the line and the text.
    void ReportRefusedAmount(std::string_view text, int64_t line);
    // A field that refuses the file, named with its text (cut to what a message shows) after the
    // file and the line.
    void ReportRefusedField(int32_t code, std::string_view text, int64_t line);
    // A card line's key not read as written refuses the file: a shortened date or a missing number
    // is told as such (they would be completed), any other text as damage.
    void ReportRefusedCardKey(std::string_view text, int64_t line);
    // A key that the reading of a base file met before (the base renumbered the second card): a
    // file holds each key once. False then, with the message pending.
    [[nodiscard]] bool CardKeyKept(const CardKey& wanted, const CardKey& made, int64_t line);
    // The next field as a whole decimal number of at most 9 digits, as the writer writes it; -1 for
    // any other text ("1.6", "--2", "0x10", "02", "2 "), which is never read as another number, and
    // when the line has no more fields.
    int32_t NextSmallNumber();
    // Shows a section that is skipped (`name` as @0, the file and the line) through the base's
    // error alert, whose answer may stop the read. Line 0: the current line.
    void ReportSkippedSection(int32_t code, std::string_view name, int64_t line = 0);
    // Shows the current line, a dimension option that asks for a larger index than a dimension can
    // use (3808, with the file and the line), through the base's error alert.
    void ReportIndexTooLarge();
    // Reads lines up to the next section marker (left current) or the end of input.
    void SkipSection();
    // Collects the section whose marker is the current line (the field cursor after the marker),
    // up to the next section marker, into `kept`.
    void KeepSection(BaseFileSection section);
    // The reference date from `referenceText`; one that does not read as a date is "File", and the
    // answer false.
    bool SetReferenceDate();
    // The fields of the marker line (the field cursor after the marker is left where it was): false,
    // told as damage at this line, for a named section without its name or with a name (or a
    // dimension's number) that an earlier section of its kind had in this file, for a second section
    // of a kind without names (but "##Commands", and in files of older versions the cards, templates
    // and defaults), and for a field the marker does not have.
    bool TakeSectionName(BaseFileSection section);
    // The end of a run that read the file: the kept sections join the base's.
    SectionReadResult Finish(SectionReadResult result);
    // Whether the base still has the card-number width and the amount columns that "##BaseOptions"
    // stated (the cards may have raised them), and the ones that "##Cards" was written in; false,
    // told as damage at the option's or the card's line, when not.
    [[nodiscard]] bool StatedOptionsKept();
    // The input ended before the end marker: reports the file as incomplete, then Finish.
    SectionReadResult FinishIncomplete();
    // Tells of lines after "##End" (the current line), which are not read.
    void TellLinesAfterEnd();
    // The dimension (0..31) that the marker line's number names; outside 1..32 the section is
    // reported and skipped, and the answer is -1.
    int32_t ReadDimensionNumber(BaseFileSection section);
    // The current line's first field when it is a section marker.
    bool AtSectionMarker();
    // The current line holds nothing but blanks and tabs.
    bool LineIsBlank() const;

    void ReadCharacters();
    void ReadProtection();
    void ReadWebUsers();
    void ReadBaseOptions();
    void ReadSaveSetup();
    void ReadImportSetup();
    // What the setups' readers are told of this file.
    SetupReadContext SetupContext();
    // A time scale's period start is measured against the base's card-number width, which a
    // "##BaseOptions" section after it or the cards may still set: each time scale is read as the
    // file comes (for the sections after it) and read again from its lines at the end of the read,
    // when the width is known; its lines not taken as written are told then.
    void ReadTimeScale();
    void ReadTimeScalesAgain();
    struct TimeScaleLines {
        TimeScale* timeScale = nullptr;
        std::vector<std::pair<int64_t, std::string>> lines;
    };
    std::vector<TimeScaleLines> timeScalesRead;
    void ReadMacro();
    void ReadDimension();
    void ReadDimensionImport();
    void ReadCommands();
    // "##Templates" and "##Defaults": the base reads the definitions as this file's kind gives them.
    void StartTemplateReading();
    void ReadTemplates();
    void ReadDefaults();
    // One "##Subset" section into the subsets read aside (they join the base's when the read ends
    // well); a line that cannot be taken stops the read with 3865 or 3866, naming file and line.
    void ReadSubset();
    // The options and components of dimension d, up to the next section marker.
    void ReadDimensionLines(int32_t d);

    // The bullet form (BaseBulletReader.cpp).
    void ReadBulletDimension(std::string_view rest);
    // One line of a bullet cards section (not empty, not a marker); false stops the section.
    bool ReadBulletCardsLine(const char* p, int32_t n);
    // Whether the line starts with a bullet, as the markers of that form do.
    static bool StartsWithBullet(const char* p, int32_t n);
    bool ReadBulletLine(std::string_view key);
    void ReadBulletNotes(std::string_view key);
    // Keeps the section whose marker is the current line as the "##" section of today.
    void KeepBulletSection(BaseFileSection section);
    int32_t bulletNotesLength = -1;  // the length of the card's last "N" line; -1 before one

    // "##Cards" (BaseCardsReader.cpp), and the older bullet "Cards" section: one loop over the lines
    // of either, up to the next section marker (left as the reader's current line); the card being
    // read is finished at the end.
    enum class CardsForm { Current, Bullet };
    void ReadCardsSection(CardsForm form);
    // One line of a "##Cards" section (not empty, not a marker); false stops the section.
    bool ReadCardsLine();
    bool ReadCardsOption(std::string_view key);
    // A "C" line: its title and the rest of the line from the reader after the key, or, with `fields`,
    // from the fields TextReader::NextFieldsRaw found from its start (`fieldCount` of them, a title of
    // one line) and then the reader.
    bool ReadCardLine(std::string_view key, const TextReader::FieldSpan* fields = nullptr, int32_t fieldCount = 0);
    // A card whose number is written in `form` at the line: today's form pads every card number to
    // the base's width, and a plain one within it is the same number (CardNumberFitsWidth); told at
    // the end of the read, when the width is known (StatedOptionsKept).
    void NoteCardNumberForm(CardNumberForm form, int64_t line);
    void ReadNotesLine(std::string_view key);
    void ReadStampsLine(std::string_view key);
    // A "G" line, its rest read as a "C" line's.
    bool ReadGroupLine(std::string_view key, const TextReader::FieldSpan* fields = nullptr, int32_t fieldCount = 0);
    // An "L" line, from the line's start; or one whose fields TextReader::NextFieldsRaw found from
    // its start, as many as the section's columns, the text and the references make (kLineLineFields
    // room).
    bool ReadLineLine();
    bool ReadLineLine(TextReader::FieldSpan* fields, int32_t fieldCount);
    static constexpr int32_t kLineLineFields = kValueFieldCount + 1 + kLineSlotCount;
    // Adds a line with its values, components and text (taken over) to the current group (the
    // card's first when there is none yet); false, the text freed, when it cannot be made.
    bool AddCardLine(const double* values, const uint32_t* numbers, HeapText text);
    // The same for `count` lines laid out ahead one after another (ParsedCardsPiece::LineRecordAt),
    // the text (taken over) the last one's.
    bool AddLaidOutCardLines(const uint8_t* records, int32_t count, HeapText text);
    // The lines of a piece from ops[at] on that may be made as they were laid out, one after another
    // (AddLaidOutCardLines); 0 when ops[at] is to be read otherwise (ApplyCardLine, or from the file).
    int32_t LaidOutLineRun(const ParsedCardsPiece& piece, size_t at, const LineRecordShape& shape);
    // A line made (null: it could not be) gets its text; false, the text freed, when it was not made.
    bool TakeCardLine(CardLine* line, HeapText text);
    // Writes every line record the pieces' lines reserved (PendingLineRecords), here or by waiting for
    // the worker writing them: before anything else reads or writes a line record, moves the records
    // (a component made may widen them) or ends the section.
    void WritePendingLines();
    void FinishCard();
    // Whether a line the card has once ("N", "S", "H"; `given` its flag) may stand here: once a card,
    // never before the first (and passed over with a card that could not be made).
    bool CardLineOnce(bool& given);
    // A "G" line: the group `number` of the current card begins, told as damage (false) when the card
    // has it already or the group before it, begun by a "G" line, got no lines.
    bool StartGroup(uint32_t number, int64_t line);
    // False, told as damage at its "G" line, when the current group was begun by one and has no lines.
    bool GroupLinesGiven();
    // The section from the reader's current line (its first card line) on, in pieces parsed on the
    // worker threads (ParsedCardsPiece) and applied here in file order, with the same effects and
    // messages as the line loop. True when the section was read to its end (the reader left as the
    // line loop leaves it) or the read stopped; false when the line loop is to go on after the
    // reader's current line (a piece that could not be read, an option that changed the columns).
    bool ReadCardsInPieces();
    enum class PieceResult { next, sectionRead, lineByLine };
    // `columns` and `shape` as the pieces were parsed with (CardsPieceSource).
    PieceResult ApplyCardsPiece(const ParsedCardsPiece& piece, int64_t linesBefore, int32_t columns,
                                const LineRecordShape& shape);
    // Reads the line of a record op (or of a laid-out line the base cannot take) from the file;
    // next when the reader may go on with the piece.
    PieceResult ReadPieceLine(const ParsedCardsPiece& piece, const ParsedCardsPiece::Op& op, int64_t line,
                              int64_t lastLine, int32_t columns);
    // An "L" line of a piece (ReadLineLine's effects); false stops the section.
    bool ApplyCardLine(const ParsedCardsPiece& piece, const ParsedCardsPiece::Op& op, int64_t line, int64_t lastLine,
                       int32_t columns);
    // Whether the rest of the section may be read in pieces (at its first card line).
    bool CardsInPiecesPossible() const;

    Base& base;
    TextReader& reader;
    const FilePath& file;
    BaseProtection& protection;
    BaseFileRecord& record;
    SaveSettings* settings = nullptr;  // the base's current settings
    bool ownsSettings = false;         // made for this read, removed at its end
    KeptSections kept;                 // the sections kept as read, until the read ends well
    std::unique_ptr<SubsetList> subsets;  // the subsets read, until the read ends well (made on use)
    // The reference date as written ("R"), read again when the read ends: it may name a time scale's
    // period, and the time scales come after the base options in the file.
    String referenceText;
    int64_t referenceLine = 0;
    // What "##BaseOptions" stated (and on which line) of the options the cards may change.
    struct StatedOptions {
        int32_t cardDigits = 0;
        int64_t cardDigitsLine = 0;
        int32_t formats = 0;  // decimals letters given
        int64_t formatsLine = 0;
        int32_t names = 0;  // amount column titles up to the last one that is not empty
        int64_t namesLine = 0;
        int32_t columns = 0;
        int64_t columnsLine = 0;
        // Today's "##Cards": the amount columns its lines were read with, on its "-LN" line (or its
        // marker line without one), which the writer writes as the base's; the card numbers padded
        // to the fewest and to the most digits and the one written plain in the most, with the first
        // line of each, which the base's width must take (CardNumberFitsWidth); the lines of its "-D"
        // options, which the writer writes for a dimension in use only; the first option line the
        // writer writes, which it writes only with cards.
        int32_t cardsColumns = 0;
        int64_t cardsColumnsLine = 0;
        struct CardNumberSeen {
            CardNumberForm form;
            int64_t line = 0;  // 0: none seen
        };
        CardNumberSeen fewestPadded;
        CardNumberSeen mostPadded;
        CardNumberSeen mostPlain;
        std::vector<std::pair<int32_t, int64_t>> referenceModeLines;  // dimension, line (0: by code)
        int64_t cardsOptionLine = 0;
    };
    StatedOptions stated;
    // The sections of this file that name their object, as kind and lookup key of the name.
    std::vector<std::pair<BaseFileSection, std::string>> sectionNames;
    // The option keys each dimension was given in this file, over all its sections (the bullet form
    // may give a dimension in several): a key given again would replace what the first gave.
    std::vector<std::pair<int32_t, std::string>> dimensionOptionsSeen;

    // "##Cards" state.
    Card* card = nullptr;
    CardGroup* group = nullptr;
    bool skippingCard = false;  // the last "C" line could not make its card: its lines are skipped
    bool cardSourceRead = false;  // the card has had its "H" line
    bool cardNotesRead = false;   // ... its "N" line
    bool cardStampsRead = false;  // ... its "S" line
    bool cardsColumnsRead = false;  // "-LN" was given
    // Today's form of "##Cards" in a file of this version, which this version's writer wrote: the
    // options before the first card, and every card number in the base's width.
    bool cardsAsWritten = false;
    bool cardLineRead = false;      // a "C" line was read: options come before the first
    int64_t groupLine = 0;        // the "G" line of the current group; 0 for one no such line began
    int64_t cardCount = 0;
    // References resolved by code, by their text. Direct-mapped, sized by the components of the
    // base when it is made (on first use): a base of a few components clears a few kilobytes for
    // it, not the 200 of a fixed 4,096 entries.
    using ReferenceEntry = CardsReferenceEntry;
    static constexpr int32_t kMinReferenceCacheBits = 8;
    static constexpr int32_t kMaxReferenceCacheBits = 18;
    std::unique_ptr<ReferenceEntry[]> referenceCache;
    int32_t referenceCacheBits = kMinReferenceCacheBits;
    // The dimensions whose references are read by code (bit d), as the settings say while
    // `referenceModesKnown`.
    uint64_t codeReferenceDims = 0;
    bool referenceModesKnown = false;
    // The dimensions read by code when the section's pieces began: the ones whose references the
    // pieces resolved.
    uint64_t piecesCodeDims = 0;
    // While the section is read in pieces: the lines made from the pieces' laid-out records, reserved
    // into the set of each piece's buffers to be written by the worker that parses the next piece into
    // them (or by WritePendingLines); the set of the piece being applied.
    LaidOutLines laidOutLines;
    PendingLineRecords* pendingLines = nullptr;

    // The component a "##Cards" reference names in dimension d (read by the dimension's mode; an
    // unknown one is reported and made); the root d for an empty reference. `entry` is the cache slot
    // of a reference by code (ReferenceSlot), null for none.
    // An unknown reference is counted at `line`.
    uint32_t ResolveReference(int32_t d, const char* text, int32_t n);
    uint32_t ResolveReference(int32_t d, const char* text, int32_t n, ReferenceEntry* entry, int64_t line);
    ReferenceEntry* ReferenceSlot(int32_t d, const char* text, int32_t n);
    // Whether references of dimension d with n bytes go through the cache (made on first use). Asked
    // for every reference of every line: once the modes are known and the cache made, it is a test of
    // bits here.
    bool ReferenceCached(int32_t d, int32_t n)
    {
        if (!referenceModesKnown || !referenceCache)
            return PrepareReferenceCache(d, n);
        return n > 0 && n <= int32_t(sizeof(ReferenceEntry::text)) && d >= 0 && d < int32_t(kDimensionCount) &&
               (codeReferenceDims >> d & 1) != 0;
    }
    // ReferenceCached that learns the modes and makes the cache first where needed.
    bool PrepareReferenceCache(int32_t d, int32_t n);
    // The dimensions whose references are read by code (ReferenceCached's modes, learnt first).
    uint64_t CodeReferenceDims();
    // The component a reference field of a piece names in dimension d: the piece's own finding when
    // it has one and d is still read by code, else ResolveReference's.
    uint32_t ResolvePieceReference(int32_t d, const ParsedCardsPiece& piece, const ParsedCardsPiece::Reference& code,
                                   ReferenceEntry* entry, int64_t line)
    {
        if (code.number != CardsKnownCodes::kUnknown && entry != nullptr)
            return code.number;
        return ResolveReference(d, piece.ReferenceText(code), code.length, entry, line);
    }
    // The cache slot of a reference a piece parsed (null when it is not cached).
    ReferenceEntry* CachedSlot(int32_t d, const ParsedCardsPiece::Reference& code)
    {
        return ReferenceCached(d, code.length) ? &referenceCache[code.hash >> (32 - referenceCacheBits)] : nullptr;
    }

    // References to components that did not exist, per kind (code, host code, text): the first is
    // shown as it comes (naming its dimension), the others are counted and told once at the end of
    // the read, with the first one's line, so that a file naming millions of new codes does not give millions of messages.
    struct UnknownReferences {
        int64_t count = 0;
        int64_t line = 0;
        String first;
    };
    std::array<UnknownReferences, 3> unknownReferences;
    void ReportUnknownReferences();

    // The lines of the web users' text rights, told at the end of the read when one cannot be read
    // (a subset a user is tied to may come later in the file).
    std::vector<WebUserTextLine> webUserTexts;
    // The lines of the web users' records that were not taken: each user whose record holds one gets
    // no access, and each line is told.
    std::vector<WebUserLineNote> webUserLines;
    void ReportUnreadableWebUserTexts();
};

}  // namespace vek
