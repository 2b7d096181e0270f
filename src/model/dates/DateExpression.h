// DateExpression: a card key stated absolutely or relative to calendar, base or time scale.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/numbers/CardKey.h"
#include "foundation/strings/HeapText.h"
#include "foundation/strings/OwnedText.h"

namespace vek {

class Base;
class String;
class TextReader;
class TextWriter;
struct ChangeRecord;
struct DateTime;

// How a date expression states its key. 1..7 are the unit words of the table "Day", "Week",
// "Month", "Quarter", "Year", "File", "Reference"; 8 and 9 keep the period label or the time-scale
// name as the expression's text.
enum class DateUnit : int32_t {
    Absolute = 0,
    Day = 1,
    Week = 2,
    Month = 3,
    Quarter = 4,
    Year = 5,
    File = 6,       // the base's first or last card
    Reference = 7,  // the base's reference date
    Period = 8,     // a time-scale period named by its label
    TimeScale = 9,  // the period of a time scale that holds today
};

// The words a text form writes units 1..7 with: the English ones that files, the XML interface and
// key patterns keep, or those of the language shown, for fields and menus. Reading takes both.
enum class DateUnitWords : int32_t { Stored, Shown };

// The word of a unit 1..7 ("Month", or "Monat" shown in German); empty for any other unit.
std::string_view DateUnitName(DateUnit unit, DateUnitWords words);

// Bytes kept of a period label or time-scale name: what one base-file field can carry back.
constexpr int32_t kDateExpressionTextLimit = 127;
// Room for every text form of an expression with its NUL: a key (23 bytes), a blank, the text and a
// signed offset (11 bytes).
constexpr int32_t kDateExpressionTextCapacity = 168;

// The kind of base file a field is read from: the older bullet-marked files write units as marker
// characters.
enum class DateFieldStyle : int32_t { Sections, Bullets };

// What a reader of base-file fields does with a field it cannot take as written: a text that is no
// expression, or an absolute key whose date digits name no day of the calendar ("20241301",
// "20240230"). NearestDay takes the nearest day (and "File" for no expression), as typed fields
// always have; KeepUnread keeps the field unread (DateExpression::UnreadDate) for its user to
// refuse when it computes; Refuse notes the field on the reader (TextReader::NoteFieldNotAsWritten,
// damage at its line) and leaves the expression as it was.
enum class CalendarCheck : int32_t { NearestDay, KeepUnread, Refuse };

// An edit field that shows an expression's text; the window layer's text fields implement it.
class TextFieldLink {
public:
    virtual ~TextFieldLink();
    virtual void SetText(std::string_view text) = 0;
    // The text being edited in the field; false (nothing fetched) for a field that cannot tell.
    virtual bool FetchText(String& out) const;
};

// A card key stated absolutely (240131-5) or relative to the calendar, the base's cards, its
// reference date or a time scale (Month-1, Year, File, Reference+7, a period label), with a signed
// offset in the unit's steps (days for File and Reference, periods for time scales). It keeps the
// expression and the key it stands for now (`Value`), and recomputes the key after every change of
// unit, offset or text, and on the base changes that can move it (DependsOnChange).
//
// The side is -1 for the start of the period the expression names (selections use it for "from")
// and +1 for its end ("to", and the base's reference date). No text makes it fail: a text it cannot
// read leaves the empty key, which the readers of files and fields turn into "File".
class DateExpression {
public:
    // Value 0, unit Absolute, offset 0, no text. A side below 0 is -1, any other +1. The base may be
    // null: then "File" stands for the current year, "Reference" for today and no time scale exists.
    DateExpression(Base* base, int32_t side);
    ~DateExpression();
    DateExpression(const DateExpression&) = delete;
    DateExpression& operator=(const DateExpression&) = delete;

    const CardKey& Value() const { return value; }
    Base* GetBase() const { return base; }
    DateUnit Unit() const { return unit; }
    int32_t Side() const { return side; }
    int32_t Offset() const { return offset; }
    // The period label (Period) or time-scale name (TimeScale); null otherwise.
    ConstHeapText Text() const { return text.Get(); }
    // The field a checking reader kept unread (CalendarCheck::KeepUnread): a text that is no
    // expression or an absolute key whose date is no calendar day, which then stands for the empty key. It is written back and shown as
    // it stands, so that nothing of it is lost, and every other change of the expression drops it.
    // Null otherwise.
    ConstHeapText UnreadDate() const { return unit == DateUnit::Absolute ? text.Get() : nullptr; }

    // Resets value, unit, offset and text.
    void Clear();
    // Copies value, unit, offset and text (not the side or the base), then resolves.
    void Assign(const DateExpression& other);
    // An absolute key: unit Absolute, offset 0, no text.
    void SetValue(const CardKey& key);
    // The offset given (0 unless said), no text, then resolves. A unit outside 0..9 is ignored;
    // Period and TimeScale have no text this way and so become File.
    void SetUnit(DateUnit newUnit, int32_t newOffset = 0);

    // Reads a typed or stored expression (blanks at both ends ignored): a unit word with an offset
    // ("Mon-1", "q", "Year + 2"), a period label or time-scale name with an offset, or an absolute
    // key ("240131", "240131-5", "20280229"), also after a leading key as in the display form
    // ("240301-001 Month-1"). True when the expression now stands for a key; false leaves unit
    // Absolute and the empty key. Never reads beyond `length` bytes (a null text reads as empty).
    [[nodiscard]] bool Parse(const char* bytes, int32_t length);
    [[nodiscard]] bool ParseCString(const char* cString);
    // Parse, telling whether an absolute key's date had to be moved into the calendar ("240230" is
    // 2024-02-29): readers that must take a date as written refuse it then.
    [[nodiscard]] bool ParseFitting(const char* bytes, int32_t length, DateTextFit& fit);
    // The one strict reading of every road that takes a date expression (commands, requests, options,
    // the words of transform and aggregate): a unit word, a period label or a time-scale name with an
    // offset that is a whole number ("Month-1", "Q2+1"), the same after a key as the XML interface
    // writes it ("240301-001 Month-1"), or else the whole text as a card key exactly as written
    // (ReadCardKeyAsWritten: a shortened date of 1-5 digits as its table completes it by the side,
    // six digits always YYMMDD, a date that is a calendar day). False, with the expression cleared,
    // for any other text ("240230", "24023", "999999", "241301", "2401XX", "24 01 31", " 240131",
    // "Month+1x").
    [[nodiscard]] bool ParseAsWritten(std::string_view text);
    // Parse; a text that cannot be read becomes "File". The string then holds the display form.
    void ParseAndNormalize(String& string);
    // The first unit of "Day" .. "Reference" whose name starts with the text, without regard to
    // case ("m" gives Month, "q" Quarter), the names shown in the language in force first ("d" in
    // German gives File, "Datei"), then the stored ones; Absolute for an empty text and when none
    // does.
    static DateUnit UnitFromName(std::string_view name);

    // Recomputes the key for today's local date, or for the given day (a day without a date gives
    // the empty key for the calendar units).
    void Resolve();
    void ResolveOn(const DateTime& today);

    // Text forms, each at most kDateExpressionTextCapacity - 1 bytes. The unit part: nothing for an
    // absolute key; the unit's word or the stored text, then the offset when it is not 0, a positive
    // one with "+" (Month+1, Month-2, Year).
    void CursorPutUnitText(char*& cursor, DateUnitWords words) const;
    // The display form. For a person (the words shown: ToText, FormatToBuffer, ShowIn,
    // ParseAndNormalize) an absolute key shows the key with the base's card-number digits and a unit
    // or period its unit part alone ("Month-1", "File"): the key it stands for today beside the word
    // read as a second bound ("240101-001 File"). For the XML interface (the stored words,
    // ToStoredText) the key, and when a unit is set a blank and the unit part ("240301-001 Month-1").
    void CursorPutDisplay(char*& cursor, DateUnitWords words) const;
    void ToText(String& string) const;
    void ToStoredText(String& string) const;
    // Into a buffer of kDateExpressionTextCapacity bytes, NUL-terminated.
    void FormatToBuffer(char* buffer) const;
    void ShowIn(TextFieldLink& field) const;

    // Same side and unit, and: equal values for Absolute, equal offsets for units 1..7, equal
    // offsets and texts for Period and TimeScale.
    bool Equals(const DateExpression& other) const;
    // Unit File with offset 0.
    bool IsPlainFile() const;

    // Offers a base change: when it can move the key (code 0 for any unit but Absolute, 27 and 28
    // for File, 38 for Reference, 51 and 53 for Period and TimeScale), the key is recomputed. True
    // when the key changed; the field (may be null) then shows the new display form. Code 29 (card
    // number digits) only shows the expression again in the field and answers false.
    bool DependsOnChange(const ChangeRecord& record, TextFieldLink* field);

    // The base-file form: the writer's separator, then for an absolute key the date alone (YYMMDD)
    // when its number is the side's default (1 from, open end to), else the key with its number; for
    // Period and TimeScale the key, a blank and the unit part; for units 1..7 the unit part alone.
    void Write(TextWriter& writer) const;
    // Whether the field (without the separator) is what Write gives, or that with the number of its
    // key padded to the base's card-number width, which is the same key (IsCardKeyStoredInWidth).
    [[nodiscard]] bool IsStoredAs(std::string_view field) const;
    // Whether the readers of a base file take the field as written: IsStoredAs, but the key before a
    // period label or time-scale name is the one the expression stands for when it is written, so
    // there any key in a stored form, or none, passes.
    [[nodiscard]] bool IsWrittenAs(std::string_view field) const;
    // Reads the next field (at most 127 bytes); an empty field leaves the expression. A field that
    // does not read as an expression, or an absolute key whose date is no calendar day, is taken
    // as "File" or the nearest day, kept unread (UnreadDate) or refused, as `check` says.
    // False only when `check` refused the field.
    bool Read(TextReader& reader, DateFieldStyle style = DateFieldStyle::Sections,
              CalendarCheck check = CalendarCheck::NearestDay);

private:
    // How the offset after a unit word, label or name is read: as typed (what is no digit or sign is
    // passed over) or as written (a whole number, blanks around it allowed, or nothing).
    enum class OffsetReading { Typed, AsWritten };
    bool ParseNamed(std::string_view part, OffsetReading reading);
    static bool ReadOffset(std::string_view rest, OffsetReading reading, int32_t& read);
    bool ParseUnitWord(std::string_view part, OffsetReading reading);
    bool ParseTimeScaleText(std::string_view part, DateUnit asUnit, OffsetReading reading);
    void ParseAbsolute(std::string_view whole, DateTextFit& fit);
    void SetText(std::string_view newText);
    // The base-file form (Write) without the separator; at most kDateExpressionTextCapacity - 1 bytes.
    void CursorPutStored(char*& cursor) const;
    void BecomePlainFile(const DateTime& today);
    int32_t CardNumberDigits() const;

    CardKey value;
    Base* base;
    DateUnit unit = DateUnit::Absolute;
    int32_t side;
    int32_t offset = 0;
    OwnedText text;
};

// A keyed line with two expressions (a selection's or an axis's "from" and "to"): nothing when both
// are plain File; else the key, `from` (an empty field when it is plain File), `to` unless it is
// plain File, and the row end.
void WriteDateRange(TextWriter& writer, const char* key, const DateExpression& from, const DateExpression& to);

}  // namespace vek
