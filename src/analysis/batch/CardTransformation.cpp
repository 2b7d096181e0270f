// CardTransformation: changing, in one pass, the cards or lines a window shows.
#include "analysis/batch/CardTransformation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "analysis/AnalysisHost.h"
#include "analysis/batch/BatchChange.h"
#include "analysis/batch/BatchLineSource.h"
#include "files/commands/CommandInterpreter.h"
#include "files/commands/CommandOptions.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "platform/WorkerThreads.h"

namespace vek {

namespace {

// The operation-log code of a transformation.
constexpr int32_t kLogTransformed = 11;
// "¬\": the whole text becomes the replacement.
constexpr const char* kReplaceWhole = "\xC2\xAC\\";

struct TransformShownLine {
    uint32_t group;
    uint32_t line;
};

// The lines of a card shown in part: those in the collector's lines from `first` on.
struct TransformShownPart {
    uint32_t first;
    uint32_t count;
};

// Declared ahead because CloseCard, defined above it, counts a group's lines with it.
int32_t TransformGroupLineCount(const Base& base, const CardGroup* group);

// Keeps the lines only of the cards shown in part: a card shown whole is changed as a card, and the
// lines of every card of a large base would take memory of the size of the lines themselves. A card
// shown whole takes 4 bytes: a base of millions of cards, each shown whole, is the common run.
class TransformLineCollector final : public ShownLineReader {
public:
    explicit TransformLineCollector(const Base& base) : base(base) {}
    // Lines of one card are expected to arrive one after another. A line of a card other than the
    // last one recorded closes that card and opens a new part. For example, lines A1, A2, B1 give
    // cards [A, B] and parts {0,2} and {2,1}.
    bool Line(Card* card, CardGroup* group, CardLine* line) override
    {
        // With nothing being collected, the `collecting` test comes first, so cards.back() is
        // never read on an empty table.
        if (!collecting || cards.back() != card->index) {
            CloseCard();
            cards.push_back(card->index);
            // partAt holds the card's place in `cards`, so it rises as cards are added.
            partAt.push_back(uint32_t(cards.size() - 1));
            parts.push_back(TransformShownPart{uint32_t(lines.size()), 0});
            collecting = true;
        }
        lines.push_back(TransformShownLine{group->index, line->index});
        ++parts.back().count;
        return true;
    }
    // Any card shown in part is closed first, so its part is settled before a whole card is
    // appended; a whole card adds only its index.
    bool WholeCard(const Base&, Card* card) override
    {
        CloseCard();
        cards.push_back(card->index);
        return true;
    }
    // After the last line.
    void CloseCard()
    {
        // Does nothing when no card is open, so a second call (Run calls it after the reading) is
        // harmless.
        if (!collecting)
            return;
        collecting = false;
        // Counts every line of the card over all its groups. When every line was shown, the part
        // is dropped and `lines` is cut back to the part's start. The card's index stays in
        // `cards` and, with no partAt entry, the card is handled whole. For example, a card of 3
        // lines with all 3 shown becomes a whole card.
        int32_t cardLines = 0;
        for (const CardGroup* group = base.FirstGroup(base.CardAt(cards.back())); group; group = base.NextGroup(group))
            cardLines += TransformGroupLineCount(base, group);
        if (int32_t(parts.back().count) == cardLines) {
            lines.resize(parts.back().first);
            parts.pop_back();
            partAt.pop_back();
        }
    }
    // The shown cards in turn (pool indices); the places in `cards` of those shown in part, rising,
    // each with its part.
    LargeTable<uint32_t> cards;
    std::vector<uint32_t> partAt;
    std::vector<TransformShownPart> parts;
    std::vector<TransformShownLine> lines;

private:
    const Base& base;
    bool collecting = false;  // the last card's lines are still coming
};

// Only spaces are trimmed; a text of spaces alone becomes empty. For example, "  ab " becomes
// "ab".
void TransformTrimBlanks(std::string& text)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    size_t last = text.find_last_not_of(' ');
    text = text.substr(first, last - first + 1);
}

// Walks the group's line chain, so the cost grows with the group's size.
int32_t TransformGroupLineCount(const Base& base, const CardGroup* group)
{
    int32_t n = 0;
    for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line))
        ++n;
    return n;
}

// A byte with its high bit set counts as part of a word, so a multibyte UTF-8 letter does not
// split a name.
bool TransformIsIdentifierByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           (static_cast<unsigned char>(c) & 0x80) != 0;
}

}  // namespace

// A replacement of -1 leaves that dimension as it is. variables[0] is the formula variable T, and
// variables[k + 1] takes the name of value field k.
CardTransformation::CardTransformation(Base& base) : base(base)
{
    replacements.fill(-1);
    CopyFormulaName(variables[0], "T");
    for (int32_t k = 0; k < kMaxValueCount; ++k) {
        String name;
        base.GetValueFieldName(k, name);
        CopyFormulaName(variables[size_t(k) + 1], name.View());
    }
}

CardTransformation::~CardTransformation() = default;

void CardTransformation::FindReplace(std::string& text, const std::string& find, const std::string& given)
{
    // A replacement written as a single backslash means an empty replacement.
    std::string replacement = given == "\\" ? std::string() : given;
    // The special finds: empty replaces the whole text, ">" appends, "<" prepends, "\" fills only
    // an empty text, and kReplaceWhole replaces the whole text. For example, text "ab" with find
    // ">" and replacement "c" gives "abc".
    if (find.empty()) {
        text = replacement;
    } else if (find == ">") {
        text += replacement;
    } else if (find == "<") {
        text = replacement + text;
    } else if (find == "\\") {
        if (text.empty())
            text = replacement;
    } else if (find == kReplaceWhole) {
        text = replacement;
    } else {
        // Any other find replaces every occurrence through String::ReplaceAll. The text is copied
        // by its byte count.
        String work;
        work.AssignBytes(text.data(), int32_t(text.size()));
        work.ReplaceAll(find.c_str(), replacement.c_str());
        text.assign(work.View());
    }
}

PackedDate CardTransformation::DefaultOldStart() const
{
    // With an empty chain (FirstCard is ChainEnd), today's date is used.
    return base.FirstCard() != base.ChainEnd() ? base.CardDate(base.FirstCard()) : TodayPackedDate();
}

PackedDate CardTransformation::DefaultOldEnd() const
{
    return base.LastCard() != base.ChainEnd() ? base.CardDate(base.LastCard()) : TodayPackedDate();
}

// Splits the formula into words of identifier bytes and copies everything else as it is. A word
// that is a single letter A..X for a field below ValueCount becomes that field's variable name.
// For example, with two value fields, "A+B*C" gets the names of fields 0 and 1 in place of A and
// B, while C and words like "AB" stay.
void CardTransformation::ReplaceFieldLetters(std::string& formula) const
{
    std::string out;
    size_t i = 0;
    while (i < formula.size()) {
        if (!TransformIsIdentifierByte(formula[i])) {
            out += formula[i++];
            continue;
        }
        size_t start = i;
        while (i < formula.size() && TransformIsIdentifierByte(formula[i]))
            ++i;
        std::string word = formula.substr(start, i - start);
        int32_t field = word.size() == 1 && word[0] >= 'A' && word[0] <= 'X' ? word[0] - 'A' : -1;
        if (field >= 0 && field < base.ValueCount())
            out += variables[size_t(field) + 1].name;
        else
            out += word;
    }
    formula = out;
}

bool CardTransformation::SetValueFormula(String& text, int32_t field)
{
    text.Trim();
    ValueField& value = values[size_t(field)];
    const char* name = variables[size_t(field) + 1].name;
    // An empty text, or the field's own name in any case, means the value stays: the formula is
    // compiled from an empty text, its stored text is cleared and the field shows its name.
    if (text.IsEmpty() || CStrEqualNoCase(text.CStr(), name)) {
        String empty;
        (void)value.formula.Compile(empty, 0, nullptr);
        value.text.clear();
        text.AssignCStr(name);
        return true;
    }
    // The formula may read every variable: T and each value field.
    int32_t result = value.formula.Compile(text, int32_t(variables.size()), variables.data());
    // A nonzero compile result leaves its code pending, with a message naming the text, and
    // refuses the field.
    if (result != 0) {
        SetErrorCode(result);
        SetFormulaMessage(GetPendingError().message, result, text.View());
        return false;
    }
    value.text.assign(text.View());
    // A formula that compiles to nothing is shown as the field's name, as an unchanged field is.
    if (value.formula.IsEmpty())
        text.AssignCStr(name);
    return true;
}

bool CardTransformation::SetField(String& text, int32_t field)
{
    using namespace transform_field;
    // Field 0 is the group key (replacements[0]) and field d ≥ 1 the line's component d - 1. An
    // empty text clears the replacement, and a single backslash stores the dimension's own index
    // as its replacement.
    if (field >= 0 && field < int32_t(kDimensionCount)) {
        String typed;
        typed.Assign(text);
        typed.Trim();
        if (typed.IsEmpty()) {
            replacements[size_t(field)] = -1;
            text.AssignCStr("");
            return true;
        }
        if (std::strcmp(typed.CStr(), "\\") == 0) {
            replacements[size_t(field)] = field;
            text.AssignCStr("\\");
            return true;
        }
        uint32_t number = base.ResolveComponent(field, typed.CStr(), typed.Length());
        if (number < kDimensionCount)
            return false;  // unknown: ResolveComponent said so
        replacements[size_t(field)] = int32_t(number);
        // The text is rewritten in the component's formatted form, so the caller shows it as the
        // base writes it.
        base.FormatComponent(text, base.ComponentAt(number), field);
        return true;
    }
    if (field >= kOldStart && field <= kNewEnd) {
        String typed;
        typed.Assign(text);
        typed.Trim();
        bool isStart = field == kOldStart || field == kNewStart;
        PackedDate& slot = field == kOldStart ? oldStart : field == kOldEnd ? oldEnd : field == kNewStart ? newStart : newEnd;
        // An empty date sets the slot to 0, meaning the default, which ComputeDateMove works out
        // at run time. The old ends then show the first or last card's date, and the new ends show
        // nothing.
        if (typed.IsEmpty()) {
            slot = 0;
            text.AssignCStr("");
            if (field == kOldStart || field == kOldEnd) {
                char shown[kPackedDateTextCapacity];
                FormatPackedDateDigits(shown, field == kOldStart ? DefaultOldStart() : DefaultOldEnd());
                text.AssignCStr(shown);
            }
            return true;
        }
        // Only a calendar date as written: "999999" moved every card to 2000, "240230" shifted them as
        // if it were 240229. The refusal stops the run with its number; the field keeps its value.
        PackedDate date = 0;
        if (!ReadPackedDateAsWritten(typed.View(), isStart ? -1 : 1, date)) {
            SetErrorCode(message::kTransformDateRefused);
            GetPendingError().message.AddText(typed.CStr());
            return false;
        }
        // The slot is set only after the date was read, and the text is rewritten to the date's
        // digits.
        slot = date;
        char shown[kPackedDateTextCapacity];
        FormatPackedDateDigits(shown, date);
        text.AssignCStr(shown);
        return true;
    }
    // Find and replacement texts are kept as typed, without trimming; FindReplace reads their
    // special forms at run time.
    std::string value(text.View());
    switch (field) {
    case kTitleFind: titleFind = value; return true;
    case kTitleReplacement: titleReplacement = value; return true;
    case kLineTextFind: lineFind = value; return true;
    case kLineTextReplacement: lineReplacement = value; return true;
    case kNotesFind: notesFind = value; return true;
    case kNotesReplacement: notesReplacement = value; return true;
    default: break;
    }
    // Formula fields take kMaxValueCount numbers from kFirstFormula on. Any other field number is
    // refused without a pending error.
    if (field >= kFirstFormula && field < kFirstFormula + kMaxValueCount)
        return SetValueFormula(text, field - kFirstFormula);
    return false;
}

bool CardTransformation::ParseOption(const char* word)
{
    using namespace transform_field;
    if (!word)
        return false;
    // The lone word "A" asks for duplicating; every other option must be KEY=VALUE.
    if (std::strcmp(word, "A") == 0) {
        duplicate = true;
        return true;
    }
    const char* equals = std::strchr(word, '=');
    if (!equals)
        return false;
    std::string key(word, size_t(equals - word));
    String text;
    text.AssignCStr(equals + 1);
    struct KeyField {
        const char* key;
        int32_t field;
    };
    static constexpr KeyField kKeys[] = {
        {"CB", kOldStart},    {"CE", kOldEnd},           {"CF", kNewStart},     {"CT", kNewEnd},
        {"TF", kTitleFind},   {"TT", kTitleReplacement}, {"LF", kLineTextFind}, {"LT", kLineTextReplacement},
        {"NF", kNotesFind},   {"NT", kNotesReplacement},
    };
    for (const KeyField& entry : kKeys) {
        if (key == entry.key)
            return SetField(text, entry.field);
    }
    // "D<n>" is dimension n counted from 1, so field n - 1. Values of n up to DimsInUse + 1 are
    // taken. For example, with 3 dimensions in use, D1..D4 are accepted, and D1 is the group.
    if (key.size() >= 2 && key[0] == 'D') {
        int32_t n = 0;
        for (size_t i = 1; i < key.size(); ++i) {
            // Reading stops once n passes 100, before further digits could overflow it; leading
            // zeros are read through, so "D0005" is D5.
            if (key[i] < '0' || key[i] > '9' || n > 100)
                return false;
            n = n * 10 + (key[i] - '0');
        }
        if (n < 1 || n - 1 > base.DimsInUse())
            return false;
        return SetField(text, n - 1);
    }
    // "V" alone is field A; "VB" is field B. The letters of the formula become variable names
    // before it is compiled.
    if (key == "V" || (key.size() == 2 && key[0] == 'V' && key[1] >= 'A' && key[1] <= 'X')) {
        int32_t field = key == "V" ? 0 : key[1] - 'A';
        if (field >= base.ValueCount())
            return false;
        std::string formula(text.View());
        ReplaceFieldLetters(formula);
        text.AssignBytes(formula.data(), int32_t(formula.size()));
        return SetField(text, kFirstFormula + field);
    }
    return false;
}

bool CardTransformation::TakeWords(const std::vector<std::string>& words,
                                   const std::function<void(const std::string&)>& refused)
{
    // Answers true only when no word reached `refused` and no error is left pending.
    bool taken = true;
    CommandWords list(words);
    ReadCommandOptions(
        list, {},
        // A word refused with a number of its own was told by it: the reading ends there.
        [this](const std::string& word) { return ParseOption(word.c_str()) || IsErrorPending(); },
        [&](const std::string& word) {
            refused(word);
            taken = false;
        });
    return taken && !IsErrorPending();
}

void CardTransformation::ComputeDateMove()
{
    // Old ends left at 0 take the first and last card dates at the time of the run.
    PackedDate a = oldStart ? oldStart : DefaultOldStart();
    PackedDate b = oldEnd ? oldEnd : DefaultOldEnd();
    oldStartDay = PackedDateToDayNumber(a);
    oldEndDay = PackedDateToDayNumber(b);
    scale = 1.0;
    offset = 0.0;
    moving = false;
    // Resets MovedCardDate's remembered date, since the move it answered for may have changed.
    lastMovedFrom = 0;
    int32_t s = newStart ? PackedDateToDayNumber(newStart) : 0;
    int32_t e = newEnd ? PackedDateToDayNumber(newEnd) : 0;
    // With both new ends, the move is day' = scale * day + offset. For example, old days 1..11 and
    // new days 1..21 give scale 2 and offset -1, so day 6 becomes day 11. A new range equal to the
    // old one leaves `moving` false.
    if (newStart && newEnd) {
        if (s == oldStartDay && e == oldEndDay)
            return;
        // Equal old ends give no scale to take: the range moves as a whole.
        if (oldEndDay != oldStartDay)
            scale = double(e - s) / double(oldEndDay - oldStartDay);
        offset = s - scale * oldStartDay;
        moving = true;
    } else if (newEnd) {
        if (e == oldEndDay)
            return;
        offset = e - oldEndDay;
        moving = true;
    } else if (newStart) {
        if (s == oldStartDay)
            return;
        offset = s - oldStartDay;
        moving = true;
    }
}

PackedDate CardTransformation::MoveDate(PackedDate date) const
{
    // Rounds to the nearest day; a result that is not finite leaves the date as it was. The range
    // is checked before the run by MoveKeepsDate, not here.
    if (!moving)
        return date;
    double day = std::round(scale * PackedDateToDayNumber(date) + offset);
    if (!std::isfinite(day))
        return date;
    return DayNumberToPackedDate(int64_t(day));
}

bool CardTransformation::MoveKeepsDate(PackedDate date)
{
    if (!moving)
        return true;
    const double day = std::round(scale * PackedDateToDayNumber(date) + offset);
    // Accepts day numbers from 1 up to that of kLastPackedDate; otherwise the pending error names
    // the source date.
    if (day >= 1.0 && day <= double(PackedDateToDayNumber(kLastPackedDate)))
        return true;
    SetErrorCode(message::kTransformDateOutOfRange);
    char shown[kPackedDateTextCapacity];
    FormatPackedDateDigits(shown, date);
    GetPendingError().message.AddText(shown);
    return false;
}

PackedDate CardTransformation::MovedCardDate(PackedDate date)
{
    // Remembers one date and its answer, since cards come date by date; a date of 0 is never taken
    // from memory.
    if (date != lastMovedFrom || lastMovedFrom == 0) {
        lastMovedFrom = date;
        lastMovedTo = MoveDate(date);
    }
    return lastMovedTo;
}

void CardTransformation::SetCardT(const Card* card)
{
    SetDateT(base.CardDate(card));
}

void CardTransformation::SetDateT(PackedDate date)
{
    // Only computed when a formula reads T (usesT, set by SetChangeFlags), so SetChangeFlags must
    // run before it.
    if (!usesT)
        return;
    // With equal old ends every card is at the start of the range.
    int32_t span = oldEndDay - oldStartDay;
    int32_t d = PackedDateToDayNumber(date);
    // T is the card's place in the old range: 0 at its start and 1 at its end, below 0 or above 1
    // outside it. For example, old days 100..200 and card day 150 give 0.5.
    variables[0].value = span != 0 ? double(d - oldStartDay) / double(span) : 0.0;
}

int32_t CardTransformation::Replacement(int32_t dimension) const
{
    // A dimension out of range answers -1, as one left unchanged does.
    return dimension >= 0 && dimension < int32_t(kDimensionCount) ? replacements[size_t(dimension)] : -1;
}

void CardTransformation::TransformCardTexts(std::string& title, std::string& notes) const
{
    if (TitleChanges()) {
        FindReplace(title, titleFind, titleReplacement);
        TransformTrimBlanks(title);
    }
    if (NotesChange()) {
        FindReplace(notes, notesFind, notesReplacement);
        TransformTrimBlanks(notes);
    }
}

// Works on a line held apart from the base (components, values and text) instead of a base line.
// Component d - 1 takes replacement d, as far as the span reaches.
bool CardTransformation::TransformLineCopy(std::span<uint32_t> components, std::span<double> lineValues,
                                           std::string& text, PackedDate cardDate)
{
    if (!lineLevel)
        return true;
    for (int32_t d = 1; d <= int32_t(components.size()) && d < int32_t(kDimensionCount); ++d) {
        if (replacements[size_t(d)] >= 0)
            components[size_t(d - 1)] = uint32_t(replacements[size_t(d)]);
    }
    if (valueLevel) {
        const size_t n = std::min({lineValues.size(), size_t(std::max(base.ValueCount(), 0)), values.size()});
        SetDateT(cardDate);
        for (size_t k = 0; k < n; ++k)
            variables[k + 1].value = lineValues[k];
        // Every formula reads the values as they were before the line changed: the variables hold
        // them until every result is in, and the line changes only when every result is one a base
        // holds.
        double results[kMaxValueCount];
        for (size_t k = 0; k < n; ++k) {
            results[k] = lineValues[k];
            if (values[k].formula.IsEmpty())
                continue;
            results[k] = values[k].formula.Evaluate();
            if (!BatchAmountHeld(results[k], cardDate, message::kTransformAmountNotHeld))
                return false;
        }
        // Reached only when every result was held; otherwise lineValues are left unchanged and
        // BatchAmountHeld's error stays pending.
        std::copy(results, results + n, lineValues.begin());
    }
    if (LineTextChanges()) {
        FindReplace(text, lineFind, lineReplacement);
        TransformTrimBlanks(text);
    }
    return true;
}

// Must follow ComputeDateMove, since cardLevel reads `moving`. The flags choose the work: card
// texts and dates, group merging, and line changes.
void CardTransformation::SetChangeFlags()
{
    cardLevel = moving || TitleChanges() || NotesChange();
    groupLevel = replacements[0] >= 0;
    valueLevel = false;
    usesT = false;
    for (const ValueField& value : values) {
        if (!value.formula.IsEmpty()) {
            valueLevel = true;
            usesT = usesT || value.formula.UsesVariable(0);
        }
    }
    lineLevel = valueLevel || LineTextChanges();
    for (int32_t d = 1; d < int32_t(kDimensionCount); ++d)
        lineLevel = lineLevel || replacements[size_t(d)] >= 0;
}

void CardTransformation::TransformedTitle(const Card* card, std::string& out) const
{
    // A null title is taken as empty.
    out = card->title ? card->title : "";
    if (!TitleChanges())
        return;
    FindReplace(out, titleFind, titleReplacement);
    TransformTrimBlanks(out);
}

void CardTransformation::TransformedNotes(const Card* card, std::string& out) const
{
    // Notes are found and replaced without trimming blanks.
    out = card->Notes() ? card->Notes() : "";
    if (NotesChange())
        FindReplace(out, notesFind, notesReplacement);
}

bool CardTransformation::Stamp(Card* card)
{
    // KeepStamps comes first, so a rollback can give the card its stamps back; a negative answer
    // from SetChangeStamp is taken as lack of memory.
    if (!change->KeepStamps(card))
        return false;
    if (card->SetChangeStamp(changeStamp) < 0) {
        SetOutOfMemoryError();
        return false;
    }
    return true;
}

bool CardTransformation::SetNotesWithStamp(Card* card, const std::string& notes)
{
    if (!change->SetNotes(card, notes.c_str()) || !change->KeepStamps(card))
        return false;
    // Empty notes get an empty stamp, and other notes the run's stamp.
    if (!card->SetStamp(kStampNotes, notes.empty() ? StampedText{} : changeStamp)) {
        SetOutOfMemoryError();
        return false;
    }
    return true;
}

bool CardTransformation::ChangeLine(Card* card, CardLine* line, bool& changed)
{
    if (!lineLevel)
        return true;
    uint32_t index = line->index;
    // KeepLine keeps the line as it was, so a rollback can undo every change below. After that,
    // the line is fetched again by its index before each kind of change, instead of keeping a
    // pointer across calls.
    if (!change->KeepLine(card, line))
        return false;
    for (int32_t d = 1; d <= base.DimsInUse() && d < int32_t(kDimensionCount); ++d) {
        int32_t replacement = replacements[size_t(d)];
        if (replacement < 0)
            continue;
        CardLine* current = base.LineAt(index);
        // Only a component that differs is written and sets `changed`, so a card whose lines stay
        // the same gets no stamp.
        if (base.GetLineComponent(current, d - 1) != uint32_t(replacement)) {
            base.SetLineComponent(current, d - 1, uint32_t(replacement));
            changed = true;
        }
    }
    if (valueLevel) {
        CardLine* current = base.LineAt(index);
        int32_t n = base.ValueCount();
        double before[kMaxValueCount];
        base.GetLineValues(current, before);
        for (int32_t k = 0; k < n; ++k)
            variables[size_t(k) + 1].value = before[k];
        // Every formula reads the values as they were before the line changed.
        for (int32_t k = 0; k < n; ++k) {
            if (values[size_t(k)].formula.IsEmpty())
                continue;
            double result = values[size_t(k)].formula.Evaluate();
            if (!BatchAmountHeld(result, base.CardDate(card), message::kTransformAmountNotHeld))
                return false;
            // Compares bit patterns: 0.0 and -0.0 count as different, and a NaN with the same bits
            // as before counts as unchanged.
            if (std::memcmp(&result, &before[k], sizeof result) != 0) {
                base.SetLineValue(current, k, result);
                changed = true;
            }
        }
    }
    if (LineTextChanges()) {
        CardLine* current = base.LineAt(index);
        ConstHeapText old = base.LineText(current);
        std::string text = old ? old : "";
        FindReplace(text, lineFind, lineReplacement);
        TransformTrimBlanks(text);
        // The trimmed text is compared with the old one, and only a difference is written through
        // the change.
        if (text != (old ? old : "")) {
            if (!change->SetLineText(card, current, text.c_str()))
                return false;
            changed = true;
        }
    }
    return true;
}

int32_t CardTransformation::TargetGroupKey(const CardGroup* group) const
{
    // With a group replacement, every group's lines go to that one key.
    return replacements[0] >= 0 ? replacements[0] : group->key;
}

bool CardTransformation::CopyLineInto(Card* into, CardGroup* targetGroup, const CardLine* from)
{
    // After CreateLine, the source line is looked up again by its index, so it is read through a
    // pointer taken after the new line was made.
    uint32_t fromIndex = from->index;
    CardLine* line = change->CreateLine(into, targetGroup);
    if (!line)
        return false;
    uint32_t lineIndex = line->index;
    from = base.LineAt(fromIndex);
    base.CopyLineComponents(line, from);
    double copied[kMaxValueCount];
    base.GetLineValues(from, copied);
    base.SetLineValues(line, copied);
    ConstHeapText text = base.LineText(from);
    // The text gets a heap block of its own. A null text stays null, and a failed copy of a real
    // text is reported as lack of memory.
    HeapText copy = CopyHeapBlock(text);
    if (text && !copy) {
        SetOutOfMemoryError();
        return false;
    }
    base.SetLineTextField(line, copy);
    bool changed = false;
    // A new line of an old card is undone as an added line; its own changes need no undo of their own.
    return ChangeLine(into, base.LineAt(lineIndex), changed);
}

// Changes the card in place, in this order: date, title and notes, then groups, then lines. It is
// stamped only when something differed, and progress steps once per card.
bool CardTransformation::TransformCard(Card* card)
{
    bool changed = false;
    SetCardT(card);
    if (cardLevel) {
        if (moving) {
            const PackedDate date = base.CardDate(card);
            PackedDate moved = MovedCardDate(date);
            if (moved != date) {
                // Free-number placement: the lowest number the new date has free.
                CardKey key{moved, 1};
                if (!change->ChangeCardKey(card, key)) {
                    if (!IsErrorPending())
                        SetOutOfMemoryError();
                    return false;
                }
                changed = true;
            }
        }
        if (TitleChanges()) {
            std::string title;
            TransformedTitle(card, title);
            if (title != (card->title ? card->title : "")) {
                if (!change->SetTitle(card, title.c_str()))
                    return false;
                changed = true;
            }
        }
        if (NotesChange()) {
            std::string notes;
            TransformedNotes(card, notes);
            if (notes != (card->Notes() ? card->Notes() : "")) {
                if (!SetNotesWithStamp(card, notes))
                    return false;
                changed = true;
            }
        }
    }
    if (groupLevel && base.FirstGroup(card)) {
        // A merge is asked for when the card has several groups, or a single group under another
        // key; it takes place at the commit.
        bool several = base.FirstGroup(card)->next != kNoRecord;
        if (several || base.FirstGroup(card)->key != replacements[0]) {
            if (!change->MergeGroupsAtCommit(card, replacements[0]))
                return false;
            changed = true;
        }
    }
    if (lineLevel) {
        for (CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
            for (CardLine* line = base.FirstLine(group); line;) {
                // The next line's index is read before ChangeLine, and the walk goes on from it.
                uint32_t next = line->next;
                if (!ChangeLine(card, line, changed))
                    return false;
                line = base.LineAt(next);
            }
        }
    }
    if (changed && !Stamp(card))
        return false;
    host->StepProgress();
    return true;
}

bool CardTransformation::MoveCardsAtOnce(std::span<const uint32_t> cards, bool& done)
{
    // Answers false when the run is more than date moves, or there is only one worker; Run then
    // goes card by card. True means the moves were handled, with `done` telling whether they
    // completed.
    if (WorkerThreadCount() <= 1 || duplicate || !moving || TitleChanges() || NotesChange() || groupLevel ||
        lineLevel)
        return false;
    // The new dates on the workers; cards come date by date, so each task keeps its last answer.
    constexpr size_t kCardsPerTask = 16384;
    LargeTable<PackedDate> dates(cards.size());
    // The cards are split into tasks of 16384. For example, 40000 cards make 3 tasks, the last
    // holding cards 32768..39999. Each task remembers its own last date rather than using
    // MovedCardDate's member.
    RunTasks(int32_t((cards.size() + kCardsPerTask - 1) / kCardsPerTask), [&](int32_t task) {
        const size_t end = std::min(cards.size(), size_t(task + 1) * kCardsPerTask);
        PackedDate from = 0;
        PackedDate to = 0;
        for (size_t i = size_t(task) * kCardsPerTask; i < end; ++i) {
            const PackedDate date = base.CardDate(base.CardAt(cards[i]));
            if (date != from || from == 0) {
                from = date;
                to = MoveDate(date);
            }
            dates[i] = to;
        }
    });
    // A failed plan answers false, so Run goes card by card.
    if (!change->PlanCardMoves(cards, std::move(dates)))
        return false;
    // The host sees the cards as the moves one by one show them: the cancel flag before each, the
    // progress after it.
    for (size_t c = 0; c < cards.size(); ++c) {
        if (host->CancelRequested()) {
            if (!IsErrorPending())
                SetCancelledError();
            // Answers true, so Run does not go card by card after a cancel.
            done = false;
            return true;
        }
        host->StepProgress();
    }
    done = change->ApplyCardMoves();
    // Cards are stamped only once every move was applied.
    if (done)
        change->StampMovedCards(changeStamp);
    return true;
}

// Used when duplicating. The copy gets the moved date with key number 1, the changed title and
// notes, and its lines copied into the mapped groups and changed there. The source card stays as
// it is.
bool CardTransformation::CopyCard(Card* card)
{
    SetCardT(card);
    CardKey key{MoveDate(base.CardDate(card)), 1};
    Card* copy = change->CreateCard(key);
    if (!copy) {
        if (!IsErrorPending())
            SetOutOfMemoryError();
        return false;
    }
    std::string title, notes;
    TransformedTitle(card, title);
    TransformedNotes(card, notes);
    if (!change->SetTitle(copy, title.c_str()))
        return false;
    if (!notes.empty() && !SetNotesWithStamp(copy, notes))
        return false;
    for (CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
        CardGroup* into = change->FindOrAddGroup(copy, TargetGroupKey(group));
        if (!into)
            return false;
        for (CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
            if (!CopyLineInto(copy, into, line))
                return false;
        }
    }
    if (copy->SetChangeStamp(changeStamp) < 0) {
        SetOutOfMemoryError();
        return false;
    }
    // A source group without lines leaves an empty group on the copy, which this removes.
    base.DropEmptyGroups(copy);
    host->StepProgress();
    return true;
}

bool CardTransformation::BeginCard(Card* card)
{
    // For a card shown in part. The card itself is the target when its date, title and notes stay
    // the same (texts compared ignoring case), so a change of case alone keeps the card. Otherwise
    // the shown lines go to a new card with the new date and texts.
    source = card;
    cardChanged = false;
    linesMoved = false;
    SetCardT(card);
    PackedDate moved = MoveDate(base.CardDate(card));
    std::string title, notes;
    TransformedTitle(card, title);
    TransformedNotes(card, notes);
    if (moved == base.CardDate(card) && CStrEqualNoCase(title.c_str(), card->title ? card->title : "") &&
        CStrEqualNoCase(notes.c_str(), card->Notes() ? card->Notes() : "")) {
        target = card;
        return true;
    }
    CardKey key{moved, 1};
    target = change->CreateCard(key);
    if (!target) {
        if (!IsErrorPending())
            SetOutOfMemoryError();
        return false;
    }
    if (!change->SetTitle(target, title.c_str()))
        return false;
    if (!notes.empty() && !SetNotesWithStamp(target, notes))
        return false;
    cardChanged = true;
    return true;
}

bool CardTransformation::MoveLine(CardGroup* group, CardLine* line)
{
    int32_t key = TargetGroupKey(group);
    // Only when the target is the source and the group key is unchanged does the line change in
    // place.
    if (target == source && key == group->key) {
        // The line stays where it is and changes in place.
        return ChangeLine(source, line, cardChanged);
    }
    CardGroup* into = change->FindOrAddGroup(target, key);
    if (!into || !CopyLineInto(target, into, line))
        return false;
    // The line leaves its source only when the run completes, so a failure leaves it there.
    if (!change->DeleteLineAtCommit(source, group, line))
        return false;
    cardChanged = true;
    linesMoved = true;
    return true;
}

bool CardTransformation::CopyLine(CardGroup* group, CardLine* line)
{
    CardGroup* into = change->FindOrAddGroup(target, TargetGroupKey(group));
    if (!into || !CopyLineInto(target, into, line))
        return false;
    cardChanged = true;
    return true;
}

bool CardTransformation::MoveGroup(CardGroup* group)
{
    // The next index is read before the line may leave.
    for (CardLine* line = base.FirstLine(group); line;) {
        uint32_t next = line->next;
        if (!MoveLine(group, line))
            return false;
        line = base.LineAt(next);
    }
    return true;
}

bool CardTransformation::CopyGroup(CardGroup* group)
{
    for (CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
        if (!CopyLine(group, line))
            return false;
    }
    return true;
}

bool CardTransformation::EndCard()
{
    if (cardChanged && !Stamp(target))
        return false;
    // Only a new card has its empty groups dropped here.
    if (target != source && change->IsNewCard(target))
        base.DropEmptyGroups(target);
    // The source's stamp and its emptied groups come with the commit, which deletes the moved lines.
    source = nullptr;
    target = nullptr;
    host->StepProgress();
    return true;
}

bool CardTransformation::Run(BatchLineSource& lineSource, AnalysisHost& runHost)
{
    // An error left pending, for example by the options, refuses the run before anything happens.
    if (IsErrorPending())
        return false;
    // A source with lines of its own changes them itself; the change flags must be set before.
    if (lineSource.OwnLineCount() >= 0) {
        // A working copy changes without a stamp: the base changes, and is stamped, when the copy is saved.
        ComputeDateMove();
        SetChangeFlags();
        if (!lineSource.TransformOwnLines(*this))
            return false;
        base.LogOperation("cards", lineSource.Name(), kLogTransformed);
        return true;
    }
    TransformLineCollector collector(base);
    // Room for every card, as most runs show every card: memory not written stays untouched.
    collector.cards.reserve(size_t(std::max(base.CardCount(), 0)));
    (void)lineSource.ReadLines(collector);
    // Closes the last card, so a card whose every line was shown is handled whole.
    collector.CloseCard();
    // Nothing shown means nothing changes, and no stamp is asked for.
    if (collector.cards.empty())
        return true;
    if (!stampGiven && !GetUserStamp(changeStamp)) {
        SetErrorCode(message::kBatchNoChangeStamp);
        return false;
    }
    const LargeTable<uint32_t>& shownCards = collector.cards;
    const std::vector<TransformShownLine>& shown = collector.lines;
    int32_t cardCount = int32_t(shownCards.size());
    ComputeDateMove();
    // A move is linear: the earliest and the latest card tell whether every card stays within the
    // dates a base holds. One that would not is refused before anything changes, as a date of the
    // command that is none is; clamped, such cards would all land on the first or the last day.
    if (moving) {
        PackedDate earliest = kLastPackedDate;
        PackedDate latest = kFirstPackedDate;
        for (size_t c = 0; c < shownCards.size(); ++c) {
            const PackedDate date = base.CardDate(base.CardAt(shownCards[c]));
            earliest = std::min(earliest, date);
            latest = std::max(latest, date);
        }
        if (!MoveKeepsDate(earliest) || !MoveKeepsDate(latest))
            return false;
    }
    SetChangeFlags();
    host = &runHost;
    bool done = true;
    runHost.StartProgress(cardCount);
    {
        BatchChange batch(base);
        if (!batch.IsValid()) {
            runHost.EndProgress();
            host = nullptr;
            return false;
        }
        batch.FailAfterAdds(failAfterAdds);
        change = &batch;
        try {
            // All cards at once only when no card is shown in part.
            const bool atOnce = collector.partAt.empty() && MoveCardsAtOnce(shownCards, done);
            if (!atOnce)
                batch.Reserve(size_t(cardCount));
            size_t partial = 0;  // in collector.partAt: the next card shown in part
            for (size_t c = 0; c < shownCards.size() && done && !atOnce; ++c) {
                Card* card = base.CardAt(shownCards[c]);
                // partAt rises, so `partial` walks it alongside c. For example, with partAt [2,
                // 5], cards 0 and 1 are whole, and cards 2 and 5 are taken in part.
                const bool whole = partial == collector.partAt.size() || collector.partAt[partial] != c;
                if (runHost.CancelRequested()) {
                    if (!IsErrorPending())
                        SetCancelledError();
                    done = false;
                } else if (whole) {
                    done = duplicate ? CopyCard(card) : TransformCard(card);
                } else {
                    done = BeginCard(card);
                    const TransformShownPart& part = collector.parts[partial++];
                    const size_t end = size_t(part.first) + part.count;
                    // Shown lines of one group come one after another. A run that covers the whole
                    // group is handled as a group, and a shorter run line by line.
                    for (size_t j = part.first; j < end && done;) {
                        CardGroup* group = base.GroupAt(shown[j].group);
                        size_t groupEnd = j;
                        while (groupEnd < end && shown[groupEnd].group == shown[j].group)
                            ++groupEnd;
                        if (int32_t(groupEnd - j) == TransformGroupLineCount(base, group)) {
                            done = duplicate ? CopyGroup(group) : MoveGroup(group);
                        } else {
                            for (size_t k = j; k < groupEnd && done; ++k) {
                                CardLine* line = base.LineAt(shown[k].line);
                                done = duplicate ? CopyLine(group, line) : MoveLine(group, line);
                            }
                        }
                        j = groupEnd;
                    }
                    done = done && EndCard();
                }
            }
        } catch (const std::bad_alloc&) {
            // Lack of memory anywhere in the loop is reported and ends in a rollback.
            SetOutOfMemoryError();
            done = false;
        }
        // An error left pending rolls the run back even when every step answered true.
        done = done && !IsErrorPending();
        if (done)
            batch.Commit(changeStamp);
        else
            batch.RollBack();
        change = nullptr;
    }
    host = nullptr;
    source = nullptr;
    target = nullptr;
    if (!done)
        return false;
    runHost.EndProgress();
    base.LogOperation("cards", lineSource.Name(), kLogTransformed);
    // The base is marked changed and told so only after the commit.
    base.SetModified(true);
    base.Notify(kChangeCards);
    return true;
}

}  // namespace vek
