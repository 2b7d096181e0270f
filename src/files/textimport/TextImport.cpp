// TextImport: the import of cards and lines from a text file through an import setup, and its dates.
#include "files/textimport/TextImport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "files/format/AmountText.h"
#include "files/format/BaseFileRecord.h"
#include "files/setups/ImportSetup.h"
#include "files/setups/SetupFields.h"
#include "files/textimport/TextImportReader.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/OutOfMemory.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/services/Clock.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/BaseCheckpoint.h"
#include "model/dimensions/Dimension.h"
#include "model/expressions/Formula.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

// The year of a date text's digits: two digits by the fixed reading, three from 1900, four as they
// stand from 1900 on; -1 otherwise.
int32_t ImportYear(int64_t value, int32_t digits)
{
    if (digits <= 2)
        return value <= 27 ? int32_t(2000 + value) : int32_t(1900 + value);
    if (digits == 3)
        return int32_t(1900 + value);
    if (digits == 4 && value >= kFirstPackedYear && value <= kLastPackedYear)
        return int32_t(value);
    return -1;
}

bool MakeCalendarDate(int32_t year, int32_t month, int32_t day, PackedDate& date)
{
    if (year < kFirstPackedYear || year > kLastPackedYear || month < 1 || month > 12 || day < 1)
        return false;
    if (day > DaysInMonthOfPackedDate(MakePackedDate(year, month, 1)))
        return false;
    date = MakePackedDate(year, month, day);
    return true;
}

// A letter has no meaning in a date of any form: a date that holds one is no date ("x20240105",
// "2024x01x05"), never the date its digits would give.
bool HoldsLetter(std::string_view text)
{
    for (char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    }
    return false;
}

// Whether a field definition takes any part of a record (not only its constant text).
bool ReadsRecordField(const FieldDefinition& definition)
{
    for (const FieldSpec& part : definition.parts) {
        if (part.field != 0 || part.begin != 0 || part.end != 0)
            return true;
    }
    return false;
}

std::string DigitsOf(std::string_view text)
{
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    return digits;
}

int32_t DigitValue(std::string_view digits)
{
    int32_t value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// Whether the text is a time of day: "10:30", "10:30:00", "10:30:00.5" or "1030", "103000", then
// optionally a zone "Z" or "+01:00", blanks around.
bool IsTimeOfDay(std::string_view text)
{
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && text[i] == ' ')
            ++i;
    };
    auto digitRun = [&](std::string_view& run) {
        size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        run = text.substr(from, i - from);
        return !run.empty();
    };
    skipBlanks();
    std::string_view run;
    if (!digitRun(run))
        return false;
    int32_t units[3] = {};
    int32_t count = 0;
    if (run.size() == 4 || run.size() == 6) {
        for (size_t at = 0; at < run.size(); at += 2)
            units[count++] = DigitValue(run.substr(at, 2));
    } else if (run.size() <= 2) {
        units[count++] = DigitValue(run);
        while (count < 3 && i < text.size() && text[i] == ':') {
            ++i;
            if (!digitRun(run) || run.size() != 2)
                return false;
            units[count++] = DigitValue(run);
        }
        if (count < 2)
            return false;
    } else {
        return false;
    }
    if (units[0] > 23 || units[1] > 59 || units[2] > 60)
        return false;
    if (count == 3 && i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        if (!digitRun(run))
            return false;
    }
    if (i < text.size() && (text[i] == 'Z' || text[i] == 'z')) {
        ++i;
    } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
        if (!digitRun(run) || (run.size() != 2 && run.size() != 4))
            return false;
        if (run.size() == 2 && i < text.size() && text[i] == ':') {
            ++i;
            if (!digitRun(run) || run.size() != 2)
                return false;
        }
    }
    skipBlanks();
    return i == text.size();
}

// The date before a time of day ("05.01.2024 10:30", "2024-01-05T10:30:00Z"), or false when the
// text ends in no time.
bool DateBeforeTime(std::string_view text, std::string_view& datePart)
{
    for (size_t at = 1; at < text.size(); ++at) {
        char c = text[at];
        bool blank = c == ' ';
        bool dateTimeMark = (c == 'T' || c == 't') && text[at - 1] >= '0' && text[at - 1] <= '9';
        if (!blank && !dateTimeMark)
            continue;
        if (!IsTimeOfDay(text.substr(at + 1)))
            continue;
        std::string_view before = text.substr(0, at);
        size_t last = before.find_last_not_of(' ');
        if (last == std::string_view::npos)
            return false;
        datePart = before.substr(0, last + 1);
        return true;
    }
    return false;
}

// Six or eight digits in every form but the separated ones; a shorter text is no date here (it would
// be completed to some day of the period it names).
bool ParseDateOnly(std::string_view text, int32_t format, PackedDate& date)
{
    if (HoldsLetter(text))
        return false;
    if (format >= 1 && format <= 3)
        return ParseSixDigitDate(text, format, date);
    if (format >= 4 && format <= 7)
        return ParseSeparatedDate(text, format, date);
    std::string digits = DigitsOf(text);
    if (digits.size() != 6 && digits.size() != 8)
        return false;
    std::string_view all = digits;
    int32_t yearDigits = int32_t(digits.size()) - 4;
    int32_t year = ImportYear(DigitValue(all.substr(0, size_t(yearDigits))), yearDigits);
    return MakeCalendarDate(year, DigitValue(all.substr(size_t(yearDigits), 2)),
                            DigitValue(all.substr(size_t(yearDigits) + 2, 2)), date);
}

// Why a record's amount was refused, and the message that tells it.
enum class AmountRefusal : uint8_t { notANumber, tooLarge, expressionIncomplete, expressionInvalid };
constexpr size_t kAmountRefusalKinds = 4;
constexpr int32_t kAmountRefusalMessages[kAmountRefusalKinds] = {
    message::kImportAmountNotNumber, message::kSieAmountTooLarge, message::kImportExpressionIncomplete,
    message::kImportExpressionInvalid};

// What one line-field record gives when a record leaves its fields empty.
struct PreparedLineFields {
    std::array<uint32_t, kDimensionCount> defaultComponent{};
    // A constant code that names no component: made by the field's not-found action when a line
    // first needs it, so that it is reported once and no line silently loses its component.
    std::array<bool, kDimensionCount> constantMissing{};
    std::array<double, kAmountColumnCount> defaultAmount{};
    std::array<bool, kAmountColumnCount> expression{};
};

class TextImporter {
public:
    TextImporter(Base& base, const ImportSetup& setup, const FilePath& path)
        : base(base), settings(setup.Settings()), reader(setup.Settings()), path(path),
          setupName(setup.GetName() != nullptr ? setup.GetName() : "")
    {
    }

    bool Run();

private:
    void Prepare();
    bool NextRecord()
    {
        if (IsErrorPending() || !reader.NextRecord())
            return false;
        CountRecordFields();
        return true;
    }
    void CountRecordFields()
    {
        if (!settings.fixedPositions)
            mostFields = std::max(mostFields, reader.CountFields());
    }
    // A field the setup reads that no record of the file has: its values would all have been empty
    // (no amount, no component, no text) without a word, so the import is refused.
    void CheckFieldsRead();
    bool Matches(ImportSetupSettings::Field field) const { return reader.MatchesConstants(settings.fields[field]); }
    bool CardDate(PackedDate& date);
    // The card of the current card record; false when the import ends (`more` says whether the
    // current record starts the next card).
    bool ImportCard(bool& more);
    bool ImportLine(Card* card);
    bool ReadAmount(int32_t column, const LineFields& record, const PreparedLineFields& prepared, double& value);
    uint32_t Component(int32_t d, const LineFields& record, PreparedLineFields& prepared);
    uint32_t DefaultComponent(int32_t d, const LineFields& record, PreparedLineFields& prepared);
    // The value of an expression column; false, the record noted (NoteAmount), when it gives none.
    bool EvaluateExpression(double& amount);
    // A record passed over for an amount that is no number as written or none a base holds: the first
    // of each kind is told with its line once the import ends, with the count of its kind.
    void NoteAmount(AmountRefusal kind);
    void ReportAmountRefusals();
    void ReportPassedOverLines();
    // What the import made of the file, told once it ends.
    void ReportCounts();
    // A line record joined to the current card whose own date is another: counted, since without a
    // card key field the card takes every line record up to the next card record.
    void NoteMergedDate();
    void Report(int32_t code, const std::string& text, const char* extra);
    // The file and the record being read, for a component made for a value of it.
    Base::ReadPlace Place() const { return {path.CStr(), reader.RecordCount()}; }

    Base& base;
    const ImportSetupSettings& settings;
    TextImportReader reader;
    const FilePath& path;
    std::string setupName;
    std::vector<PreparedLineFields> prepared;
    int32_t mostFields = 0;  // the most fields a record had (separator mode), joined records as one
    PackedDate defaultDate = 0;
    int32_t columns = 1;
    CardKey cardKey;
    std::string cardKeyText;
    std::string text;
    std::string value;
    std::vector<uint32_t> components;
    std::vector<double> amounts;
    int64_t lines = 0;
    bool cardSeen = false;
    // Line records passed over because a record the setup does not take ended their card.
    int64_t passedOverLines = 0;
    int64_t firstPassedOverLine = 0;
    int64_t cards = 0;
    int64_t passedOverRecords = 0;  // records that went into no card
    int64_t refusedRecords = 0;     // line records passed over for an amount (NoteAmount)
    int64_t mergedRecords = 0;      // line records of other dates joined to a card (NoteMergedDate)
    // The amounts of the current record, line-field record by line-field record.
    std::vector<double> recordAmounts;
    struct AmountNotice {
        int64_t count = 0;
        int64_t line = 0;
        std::string text;
    };
    std::array<AmountNotice, kAmountRefusalKinds> amountNotices{};
};

void TextImporter::Report(int32_t code, const std::string& shown, const char* extra)
{
    if (IsErrorPending())
        return;
    SetErrorCode(code);
    Message& message = GetPendingError().message;
    message.AddFileName(path.CStr());
    std::string line = std::to_string(reader.RecordCount());
    message.AddText(line.c_str());
    message.AddTextBytes(shown.data(), int32_t(shown.size()));
    message.AddText(extra);
}

void TextImporter::Prepare()
{
    // Value columns for every amount the setup reads.
    for (const LineFields& record : settings.lineFields) {
        for (int32_t i = 0; i < kAmountColumnCount; ++i) {
            if (!record.amounts[size_t(i)].IsEmpty() && i + 1 > columns)
                columns = i + 1;
        }
    }
    if (columns > base.ValueCount())
        base.SetValueCount(columns);
    columns = base.ValueCount();
    for (const LineFields& record : settings.lineFields) {
        PreparedLineFields ready;
        for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
            const FieldDefinition& definition = record.dimensions[size_t(d)];
            ready.defaultComponent[size_t(d)] = uint32_t(d);
            if (!definition.IsEmpty() && !definition.parts.front().text.empty()) {
                const std::string& constant = definition.parts.front().text;
                ready.defaultComponent[size_t(d)] = base.LookupComponent(d, constant.data(), int32_t(constant.size()));
                ready.constantMissing[size_t(d)] = ready.defaultComponent[size_t(d)] == uint32_t(d) &&
                                                   constant.find_first_not_of(' ') != std::string::npos;
            }
        }
        for (int32_t i = 0; i < kAmountColumnCount; ++i) {
            const FieldDefinition& definition = record.amounts[size_t(i)];
            if (definition.IsEmpty())
                continue;
            // A constant that is no amount was told when the setup was read, and is none here.
            double constant = 0.0;
            (void)ReadImportAmount(definition.parts.front().text, settings.decimalChar, constant);
            ready.defaultAmount[size_t(i)] = constant;
            for (const FieldSpec& part : definition.parts)
                ready.expression[size_t(i)] = ready.expression[size_t(i)] || EndsWithOperator(part.suffix);
        }
        prepared.push_back(ready);
    }
    defaultDate = TodayPackedDate();
    const FieldDefinition& dateField = settings.fields[ImportSetupSettings::CardDate];
    if (!dateField.IsEmpty() && !dateField.parts.front().text.empty()) {
        // A constant date is a date as a file writes one; another text dates no card (CardDate).
        const std::string& constant = dateField.parts.front().text;
        PackedDate date = 0;
        defaultDate = ParseDateOnly(constant, 0, date) ? date : 0;
    }
    components.assign(kDimensionCount, 0);
    amounts.assign(size_t(kAmountColumnCount), 0.0);
}

bool TextImporter::CardDate(PackedDate& date)
{
    date = defaultDate;
    const FieldDefinition& dateField = settings.fields[ImportSetupSettings::CardDate];
    reader.GetTextWithSuffixes(text, dateField);
    size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos) {
        if (ParseImportDate(text, settings.dateFormat, date))
            return true;
    } else if (!ReadsRecordField(dateField)) {
        // The setup's constant date, or today without one; a constant that is no date dates nothing.
        if (date != 0 || dateField.IsEmpty())
            return date != 0;
        Report(message::kImportDateInvalid, dateField.parts.front().text, kImportDateFormats[0]);
        return false;
    }
    // A record's empty date field is no date either.
    Report(message::kImportDateInvalid, text, kImportDateFormats[size_t(settings.dateFormat)]);
    return false;
}

bool TextImporter::ReadAmount(int32_t column, const LineFields& record, const PreparedLineFields& ready, double& amount)
{
    const FieldDefinition& definition = record.amounts[size_t(column)];
    amount = 0.0;
    if (definition.IsEmpty())
        return true;
    reader.GetText(text, definition);
    if (text.empty()) {
        amount = ready.defaultAmount[size_t(column)];
        return true;
    }
    bool expression = ready.expression[size_t(column)];
    if (expression) {
        if (!reader.GetAmountExpression(text, definition, settings.decimalChar)) {
            NoteAmount(AmountRefusal::notANumber);
            return false;
        }
        if (!EvaluateExpression(amount))
            return false;
        amount *= record.factors[size_t(column)];
    } else {
        amount = ParseAmount(text, settings.decimalChar) * record.factors[size_t(column)];
    }
    // What a base file could not hold is never let in: it would be refused when the base is opened.
    switch (BaseAmountOf(amount)) {
    case FileAmount::held: return true;
    case FileAmount::tooLarge: NoteAmount(AmountRefusal::tooLarge); return false;
    case FileAmount::notANumber: break;
    }
    NoteAmount(expression ? AmountRefusal::expressionInvalid : AmountRefusal::notANumber);
    return false;
}

void TextImporter::NoteAmount(AmountRefusal kind)
{
    AmountNotice& notice = amountNotices[size_t(kind)];
    if (notice.count++ > 0)
        return;
    notice.line = reader.RecordCount();
    notice.text = text;
}

void TextImporter::ReportAmountRefusals()
{
    for (size_t kind = 0; kind < kAmountRefusalKinds; ++kind) {
        const AmountNotice& notice = amountNotices[kind];
        if (notice.count == 0 || IsErrorPending())
            continue;
        Message message;
        message.code = kAmountRefusalMessages[kind];
        message.AddFileName(path.CStr());
        message.AddText(std::to_string(notice.line).c_str());
        message.AddTextBytes(notice.text.data(), int32_t(notice.text.size()));
        message.AddText(std::to_string(notice.count).c_str());
        (void)ReportMessage(message);
    }
}

bool TextImporter::EvaluateExpression(double& amount)
{
    String formulaText;
    formulaText.AssignBytes(text.data(), int32_t(text.size()));
    Formula formula;
    int32_t refusal = formula.Compile(formulaText, 0, nullptr);
    if (refusal == message::kFormulaNotRead) {
        // The compiler takes a formula only whole: read in part it would give another amount.
        NoteAmount(AmountRefusal::expressionIncomplete);
        return false;
    }
    amount = refusal == 0 ? formula.Evaluate() : NAN;
    return true;  // no number at all is the caller's to tell
}

uint32_t TextImporter::DefaultComponent(int32_t d, const LineFields& record, PreparedLineFields& ready)
{
    if (ready.constantMissing[size_t(d)]) {
        ready.constantMissing[size_t(d)] = false;
        std::string constant = record.dimensions[size_t(d)].parts.front().text;
        size_t first = constant.find_first_not_of(' ');
        constant = constant.substr(first, constant.find_last_not_of(' ') + 1 - first);
        ready.defaultComponent[size_t(d)] =
            base.CreateImportedComponent(d, constant.c_str(), int32_t(record.lookup[size_t(d)]),
                                         int32_t(record.notFound[size_t(d)]), Place());
        if (d > base.DimsInUse())
            base.UpdateDimensionsInUse();
    }
    return ready.defaultComponent[size_t(d)];
}

uint32_t TextImporter::Component(int32_t d, const LineFields& record, PreparedLineFields& ready)
{
    const FieldDefinition& definition = record.dimensions[size_t(d)];
    if (definition.IsEmpty())
        return ready.defaultComponent[size_t(d)];
    reader.GetTextWithSuffixes(value, definition);
    size_t first = value.find_first_not_of(' ');
    if (first == std::string::npos)
        return DefaultComponent(d, record, ready);
    value.erase(value.find_last_not_of(' ') + 1);
    value.erase(0, first);
    if (record.zeroPad[size_t(d)] != 0)
        PadWithZeros(value, record.zeroPad[size_t(d)]);
    const Dimension& dimension = base.GetDimension(d);
    const vek::Component* found = nullptr;
    ComponentLookup lookup = record.lookup[size_t(d)];
    switch (lookup) {
    case ComponentLookup::ByCode: found = dimension.FindByCode(value.c_str()); break;
    case ComponentLookup::ByText: found = base.FindByTextPrefix(d, value.c_str()); break;
    case ComponentLookup::ByHost: found = dimension.FindByHost(value.c_str()); break;
    }
    if (found != nullptr)
        return found->number;
    uint32_t made =
        base.CreateImportedComponent(d, value.c_str(), int32_t(lookup), int32_t(record.notFound[size_t(d)]), Place());
    if (d > base.DimsInUse())
        base.UpdateDimensionsInUse();
    return made;
}

bool TextImporter::ImportLine(Card* card)
{
    if (settings.recordsPerLine > 1) {
        if (!reader.JoinRecords(settings.recordsPerLine))
            return false;
        CountRecordFields();
    }
    // Every amount of the record first: a record with an amount that cannot be taken is passed over
    // whole (and counted), so that no card gets only some of its lines.
    const size_t width = size_t(columns);
    recordAmounts.resize(settings.lineFields.size() * width);
    for (size_t r = 0; r < settings.lineFields.size(); ++r) {
        for (int32_t i = 0; i < columns; ++i) {
            if (!ReadAmount(i, settings.lineFields[r], prepared[r], recordAmounts[r * width + size_t(i)])) {
                ++refusedRecords;
                return !IsErrorPending();
            }
        }
    }
    for (size_t r = 0; r < settings.lineFields.size(); ++r) {
        const LineFields& record = settings.lineFields[r];
        PreparedLineFields& ready = prepared[r];
        bool allZero = true;
        for (int32_t i = 0; i < columns; ++i) {
            amounts[size_t(i)] = recordAmounts[r * width + size_t(i)];
            allZero = allZero && amounts[size_t(i)] == 0.0;
        }
        if (allZero && !record.keepZeroLines)
            continue;
        for (int32_t d = 0; d < int32_t(kDimensionCount); ++d)
            components[size_t(d)] = Component(d, record, ready);
        if (IsErrorPending())
            return false;
        CardGroup* group = base.FindOrAddGroup(card, int32_t(components[0]));
        CardLine* line = group != nullptr ? base.CreateLine(group) : nullptr;
        if (line == nullptr) {
            if (!IsErrorPending())
                SetOutOfMemoryError();
            return false;
        }
        for (int32_t d = 1; d <= base.DimsInUse(); ++d)
            base.SetLineComponent(line, d - 1, components[size_t(d)]);
        for (int32_t i = 0; i < columns; ++i)
            base.SetLineValue(line, i, amounts[size_t(i)]);
        if (!record.lineText.IsEmpty()) {
            reader.GetJoinedText(text, record.lineText, record.lineTextCase);
            if (!text.empty())
                base.SetLineText(line, text.c_str());
        }
        ++lines;
    }
    return true;
}

bool TextImporter::ImportCard(bool& more)
{
    more = false;
    cardSeen = true;
    int64_t cardLine = reader.RecordCount();
    if (settings.recordsPerCard > 1) {
        if (!reader.JoinRecords(settings.recordsPerCard))
            return false;
        CountRecordFields();
    }
    PackedDate date = 0;
    if (!CardDate(date))
        return false;
    cardKey = CardKey{date, 1};
    Card* card = base.CreateCard(cardKey);
    if (card == nullptr) {
        if (!IsErrorPending())
            SetOutOfMemoryError();
        return false;
    }
    ++cards;
    if (base.LineHistory())
        base.CardSources().Record(card->index, int32_t(std::min<int64_t>(cardLine, INT32_MAX)));
    reader.GetJoinedText(text, settings.fields[ImportSetupSettings::CardText], settings.cardTextCase);
    if (!text.empty())
        SetHeapTextFromBytes(card->title, text.data(), int32_t(text.size()));
    reader.GetJoinedText(text, settings.fields[ImportSetupSettings::CardNotes], settings.cardNoteCase);
    bool stored = text.empty() || card->SetNotes(NewHeapTextFromBytes(text.data(), int32_t(text.size())));
    StampedText stamp;
    reader.GetStamp(stamp, settings.fields[ImportSetupSettings::StampCreated]);
    stored = stored && card->SetStamp(kStampCreated, stamp) && card->SetStamp(kStampNotes, stamp);
    reader.GetStamp(stamp, settings.fields[ImportSetupSettings::StampChanged]);
    stored = stored && card->SetStamp(kStampModified, stamp);
    reader.GetStamp(stamp, settings.fields[ImportSetupSettings::StampFurther1]);
    stored = stored && card->SetStamp(kStampSignatureE, stamp);
    reader.GetStamp(stamp, settings.fields[ImportSetupSettings::StampFurther2]);
    stored = stored && card->SetStamp(kStampSignatureP, stamp);
    if (!stored) {
        base.DeleteCard(card);
        --cards;
        SetOutOfMemoryError();
        return false;
    }

    // The card's first line record: this record or one after it, unless a card record comes first.
    bool first = true;
    while (!Matches(ImportSetupSettings::LineCondition)) {
        if (!first && Matches(ImportSetupSettings::CardCondition)) {
            base.DeleteCard(card);
            --cards;
            more = true;
            return true;
        }
        ++passedOverRecords;
        first = false;
        if (!NextRecord()) {
            base.DeleteCard(card);
            --cards;
            return !IsErrorPending();
        }
    }
    reader.GetText(cardKeyText, settings.fields[ImportSetupSettings::KeyText]);
    for (;;) {
        if (!ImportLine(card))
            return false;
        if (IsErrorPending() || !NextRecord())
            break;
        if (!Matches(ImportSetupSettings::LineCondition)) {
            more = true;
            break;
        }
        reader.GetText(value, settings.fields[ImportSetupSettings::KeyText]);
        if (!value.empty() && value != cardKeyText) {
            more = true;
            break;
        }
        NoteMergedDate();
    }
    // A card whose line records all made no line (zero amounts not kept) is gone: it was not made.
    if (base.DropEmptyGroups(card) == nullptr)
        --cards;
    return !IsErrorPending();
}

void TextImporter::NoteMergedDate()
{
    if (!settings.fields[ImportSetupSettings::KeyText].IsEmpty())
        return;
    // Quietly: a record whose date cannot be read is no card's and changes nothing here.
    PackedDate date = 0;
    reader.GetTextWithSuffixes(text, settings.fields[ImportSetupSettings::CardDate]);
    if (text.find_first_not_of(' ') != std::string::npos && ParseImportDate(text, settings.dateFormat, date) &&
        date != cardKey.date)
        ++mergedRecords;
}

void TextImporter::ReportCounts()
{
    if (IsErrorPending())
        return;
    if (mergedRecords > 0) {
        Message message;
        message.code = message::kImportMergedDates;
        message.AddFileName(path.CStr());
        message.AddText(std::to_string(mergedRecords).c_str());
        // In the import setup window's own words: its page of the key field and the records it reads it from.
        message.AddText(LoadText(text::kImportKeyTextNode));
        message.AddText(LoadText(text::kImportLineRecordNode));
        (void)ReportMessage(message);
    }
    Message message;
    message.code = message::kImportCounts;
    message.AddText(std::to_string(reader.RecordCount()).c_str());
    message.AddText(std::to_string(cards).c_str());
    message.AddText(std::to_string(lines).c_str());
    message.AddText(std::to_string(passedOverRecords + passedOverLines + refusedRecords).c_str());
    (void)ReportMessage(message);
}

void TextImporter::CheckFieldsRead()
{
    if (IsErrorPending() || settings.fixedPositions || reader.RecordCount() == 0)
        return;
    int32_t largest = 0;
    auto take = [&largest](const FieldDefinition& definition) {
        for (const FieldSpec& part : definition.parts)
            largest = std::max(largest, part.field);
    };
    for (const FieldDefinition& definition : settings.fields)
        take(definition);
    for (const LineFields& record : settings.lineFields) {
        for (const FieldDefinition& definition : record.dimensions)
            take(definition);
        for (const FieldDefinition& definition : record.amounts)
            take(definition);
        take(record.lineText);
    }
    if (largest <= mostFields)
        return;
    SetErrorCode(message::kImportFieldBeyondRecords);
    Message& message = GetPendingError().message;
    message.AddFileName(path.CStr());
    message.AddTextBytes(setupName.data(), int32_t(setupName.size()));
    message.AddText(std::to_string(largest).c_str());
}

void TextImporter::ReportPassedOverLines()
{
    if (passedOverLines == 0 || IsErrorPending())
        return;
    Message message;
    message.code = message::kImportLinesPassedOver;
    message.AddFileName(path.CStr());
    std::string line = std::to_string(firstPassedOverLine);
    message.AddText(line.c_str());
    std::string count = std::to_string(passedOverLines);
    message.AddText(count.c_str());
    base.ShowErrorAlert(message);
}

bool TextImporter::Run()
{
    if (!reader.Open(path.CStr()))
        return false;
    Prepare();
    int64_t start = CurrentTimeMs();
    // With a line history each card remembers the file and the line it was read from.
    int32_t previousSource = 0;
    bool sources = base.LineHistory();
    if (sources)
        base.CardSources().BeginSource(previousSource, path);
    base.BeginBusy();
    bool more = NextRecord();
    for (int32_t i = 0; more && i < settings.skipRecords; ++i)
        more = NextRecord();
    while (more && !IsErrorPending()) {
        if (!Matches(ImportSetupSettings::CardCondition)) {
            if (cardSeen && Matches(ImportSetupSettings::LineCondition)) {
                if (passedOverLines++ == 0)
                    firstPassedOverLine = reader.RecordCount();
            } else {
                ++passedOverRecords;
            }
            more = NextRecord();
            continue;
        }
        if (!ImportCard(more))
            break;
    }
    base.EndBusy();
    if (sources)
        base.CardSources().EndSource(previousSource);
    reader.Close();
    CheckFieldsRead();
    ReportPassedOverLines();
    ReportAmountRefusals();
    ReportCounts();
    base.UpdateDimensionsInUse();
    base.LogLoadTime("lines", lines, start);
    base.NotifyChangedDimensions();
    base.FlushCardChanges();
    return !IsErrorPending();
}

}  // namespace

bool ParseSixDigitDate(std::string_view text, int32_t format, PackedDate& date)
{
    std::string digits = DigitsOf(text);
    if ((digits.size() != 6 && digits.size() != 8) || format < 1 || format > 3)
        return false;
    int32_t yearDigits = int32_t(digits.size()) - 4;
    // Where the year, the month and the day stand in each order.
    size_t yearAt = format == 1 ? 0 : 4;
    size_t monthAt = format == 1 ? size_t(yearDigits) + 2 : format == 2 ? 0 : 2;
    size_t dayAt = format == 1 ? size_t(yearDigits) : format == 2 ? 2 : 0;
    std::string_view all = digits;
    int32_t year = ImportYear(DigitValue(all.substr(yearAt, size_t(yearDigits))), yearDigits);
    return MakeCalendarDate(year, DigitValue(all.substr(monthAt, 2)), DigitValue(all.substr(dayAt, 2)), date);
}

bool ParseSeparatedDate(std::string_view text, int32_t format, PackedDate& date)
{
    if (format < 4 || format > 7)
        return false;
    int64_t values[3] = {};
    int32_t digits[3] = {};
    int32_t runs = 0;
    bool inRun = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (!inRun) {
                if (runs == 3)
                    return false;  // a fourth number: no date of three
                ++runs;
                inRun = true;
            }
            if (++digits[runs - 1] > 4)
                return false;
            values[runs - 1] = values[runs - 1] * 10 + (c - '0');
        } else {
            inRun = false;
        }
    }
    if (runs != 3)
        return false;
    // Positions of year, month and day: "Y/M/D", "Y/D/M", "M/D/Y", "D/M/Y".
    static constexpr int32_t kOrder[4][3] = {{0, 1, 2}, {0, 2, 1}, {2, 0, 1}, {2, 1, 0}};
    const int32_t* order = kOrder[format - 4];
    int32_t year = ImportYear(values[order[0]], digits[order[0]]);
    return MakeCalendarDate(year, int32_t(values[order[1]]), int32_t(values[order[2]]), date);
}

bool ParseImportDate(std::string_view text, int32_t format, PackedDate& date)
{
    // The whole text first: blanks may separate the numbers of a date ("5 1 2024").
    if (ParseDateOnly(text, format, date))
        return true;
    std::string_view datePart;
    return DateBeforeTime(text, datePart) && ParseDateOnly(datePart, format, date);
}

bool ImportTextFile(Base& base, const FilePath& path, const ImportSetup& setup)
{
    // A setup that keeps lines it could not read would import by settings its file did not say:
    // it is refused before the file is opened.
    if (const std::string_view kept = setup.Settings().FirstKeptLine(); !kept.empty()) {
        SetErrorCode(message::kImportSetupNotAsWritten);
        const char* name = setup.GetName();
        AddSetupNotRunTexts(GetPendingError().message, name != nullptr ? name : "", kept);
        return false;
    }
    TextImporter importer(base, setup, path);
    return importer.Run();
}

bool ImportTextFileWithUndo(Base& base, const FilePath& path, const ImportSetup& setup)
{
    // The record must exist before the checkpoint, so that the checkpoint marks its setups.
    BaseFileRecord::Of(base);
    bool modified = base.IsModified();
    BaseCheckpoint checkpoint;
    base.TakeCheckpoint(checkpoint);
    if (!checkpoint.IsValid())
        return false;
    if (CatchOutOfMemory(false, [&] { return ImportTextFile(base, path, setup); })) {
        base.SetModified(true);
        return true;
    }
    // The reason the import stopped waits while the base is put back.
    PreservedErrorState failure;
    base.RollBack(checkpoint);
    base.UpdateDimensionsInUse();
    base.SetModified(modified);
    return false;
}

}  // namespace vek
