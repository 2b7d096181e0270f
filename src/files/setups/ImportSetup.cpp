// ImportSetup and ImportSetupList: named import setups, their keyed lines and change notices.
#include "files/setups/ImportSetup.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "files/format/AmountText.h"
#include "files/format/BaseFileFormat.h"
#include "files/sections/BaseSectionWriter.h"
#include "files/setups/SetupFields.h"
#include "files/textimport/TextImportReader.h"
#include "foundation/streams/KeptLines.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/named/NamedObjects.h"

namespace vek {

namespace {

// The field keys of the card, in the order they are written, with their index.
struct CardFieldKey {
    const char* key;
    ImportSetupSettings::Field field;
};
constexpr CardFieldKey kCardFieldKeys[] = {
    {"LX", ImportSetupSettings::KeyText},      {"LC", ImportSetupSettings::CardCondition},
    {"LL", ImportSetupSettings::LineCondition}, {"LI", ImportSetupSettings::CardDate},
    {"LT", ImportSetupSettings::CardText},      {"LN", ImportSetupSettings::CardNotes},
    {"Lc", ImportSetupSettings::StampCreated},  {"Lm", ImportSetupSettings::StampChanged},
    {"Le", ImportSetupSettings::StampFurther1}, {"La", ImportSetupSettings::StampFurther2},
};

// The index of the letter in `letters`, or -1.
int32_t LetterIndex(const char* letters, char letter)
{
    if (letter == '\0')
        return -1;
    const char* found = std::strchr(letters, letter);
    return found != nullptr ? int32_t(found - letters) : -1;
}

// A dimension number 1-32 after the key letters ("ZF3"), written without a leading zero, as an
// index; -1 for none.
int32_t SetupKeyDimension(std::string_view key, size_t at)
{
    std::string_view digits = key.substr(at);
    int32_t n = 0;
    if (digits.size() > 2 || digits.starts_with('-') || !ParseSetupNumber(digits, n) || n < 1 || n > int32_t(kDimensionCount))
        return -1;
    return n - 1;
}

// The letter of a one-letter field as its index in `letters`; -1 for another field, which would
// leave characters unread.
int32_t NextFieldLetter(TextReader& reader, const char* letters)
{
    if (!reader.NextFieldRaw() || reader.TokenLength() != 1)
        return -1;
    return LetterIndex(letters, reader.Token()[0]);
}

// The amount column of "LV" keys: "1"-"9" give 0-8 (old files), "A"-"X" 0-23; -1 for any other
// letter, which names no column (taken as column A, it fed another column's amounts).
int32_t AmountColumn(char letter)
{
    if (letter >= '1' && letter <= '9')
        return letter - '1';
    if (letter >= 'A' && letter <= 'Z' && letter - 'A' < kAmountColumnCount)
        return letter - 'A';
    return -1;
}

void WriteKeyLetter(TextWriter& writer, const char* key, const char* letters, int32_t index)
{
    writer.PutText(key);
    writer.PutSeparator();
    writer.PutRawChar(uint8_t(letters[index]));
    writer.EndRow();
}

// Per number the file gives a dimension (Base::DimensionOrderIndex, 0-based) the dimension, -1 for
// none; without a base every dimension has its own.
void DimensionsByFileNumber(const Base* base, int32_t (&order)[kDimensionCount])
{
    for (int32_t n = 0; n < int32_t(kDimensionCount); ++n)
        order[n] = base != nullptr ? base->DimensionAtOrderIndex(n) : n;
}

void WriteLineFields(TextWriter& writer, const LineFields& record, const Base* base, bool withKeptLines = true)
{
    int32_t order[kDimensionCount];
    DimensionsByFileNumber(base, order);
    char key[16];  // room for any int, so that no key is cut
    // Dimension lines carry the number the file gives the dimension, so that they read back to it
    // whatever order a save setup gives the dimensions.
    for (int32_t n = 0; n < int32_t(kDimensionCount); ++n) {
        if (order[n] < 0)
            continue;
        std::snprintf(key, sizeof key, "L%d", n + 1);
        record.dimensions[size_t(order[n])].Write(writer, key);
    }
    record.lineText.Write(writer, "LZ", FieldDefinition::WhenEmpty::keyAlone);
    // Columns up to the base's count; beyond it only those a setup holds, so that none is lost.
    const int32_t baseColumns = base != nullptr ? base->ValueCount() : 1;
    int32_t columns = baseColumns;
    int32_t factorColumns = columns;
    for (int32_t i = 0; i < kAmountColumnCount; ++i) {
        if (!record.amounts[size_t(i)].IsEmpty() && i + 1 > columns)
            columns = i + 1;
        if (record.factors[size_t(i)] != 1.0 && i + 1 > factorColumns)
            factorColumns = i + 1;
    }
    for (int32_t i = 0; i < columns; ++i) {
        char amountKey[4] = {'L', 'V', char('A' + i), '\0'};
        record.amounts[size_t(i)].Write(writer, amountKey,
                                        i < baseColumns ? FieldDefinition::WhenEmpty::keyAlone : FieldDefinition::WhenEmpty::leftOut);
    }
    bool anyFactor = false;
    for (int32_t i = 0; i < factorColumns; ++i)
        anyFactor = anyFactor || record.factors[size_t(i)] != 1.0;
    if (anyFactor) {
        writer.PutText("V");
        for (int32_t i = 0; i < factorColumns; ++i) {
            char text[kMaxAmountTextBytes];
            char* cursor = text;
            CursorPutExactAmount(cursor, record.factors[size_t(i)]);
            writer.PutSeparator();
            writer.PutTextBytes(text, int32_t(cursor - text));
        }
        writer.EndRow();
    }
    if (record.keepZeroLines)
        WriteSetupKey(writer, "ZK");
    if (record.lineTextCase != 0)
        WriteKeyLetter(writer, "ZC", kCaseLetters, record.lineTextCase);
    for (int32_t n = 0; n < int32_t(kDimensionCount); ++n) {
        const int32_t d = order[n];
        if (d >= 0 && record.zeroPad[size_t(d)] != 0) {
            std::snprintf(key, sizeof key, "ZF%d", n + 1);
            WriteSetupKeyNumber(writer, key, record.zeroPad[size_t(d)]);
        }
    }
    for (int32_t n = 0; n < int32_t(kDimensionCount); ++n) {
        const int32_t d = order[n];
        if (d >= 0 && record.notFound[size_t(d)] != NotFoundAction::Generated) {
            std::snprintf(key, sizeof key, "ZN%d", n + 1);
            WriteKeyLetter(writer, key, kNotFoundLetters, int32_t(record.notFound[size_t(d)]));
        }
    }
    for (int32_t n = 0; n < int32_t(kDimensionCount); ++n) {
        const int32_t d = order[n];
        if (d >= 0 && record.lookup[size_t(d)] != ComponentLookup::ByHost) {
            std::snprintf(key, sizeof key, "ZS%d", n + 1);
            WriteKeyLetter(writer, key, kLookupLetters, int32_t(record.lookup[size_t(d)]));
        }
    }
    if (withKeptLines)
        KeptLines::WriteKeptLines(writer, record.keptLines);
}

// Whether an amount definition's constant (the amount of a record whose field is empty) is one a base
// holds, read as the import reads amounts with the setup's decimal character; no constant is.
bool ConstantAmountHeld(FieldDefinition definition, uint16_t decimalChar)
{
    definition.Normalise();
    if (definition.IsEmpty() || definition.parts.front().text.empty())
        return true;
    double amount = 0.0;
    return ReadImportAmount(definition.parts.front().text, decimalChar, amount) == FileAmount::held;
}

// One line of a line-field record (the `index`-th of the setup), its setting named with the record;
// NotMine for a key that is none of them. An amount whose constant is no amount ("T abc", "T 1e301")
// is refused whole, never made 0.
SetupKeyRead ReadLineFieldKey(TextReader& reader, std::string_view key, LineFields& record, size_t index, bool oldForm,
                              uint16_t decimalChar)
{
    const std::string prefix = std::to_string(index) + ":";
    auto read = [&](bool taken, std::string setting) {
        SetupKeyRead result = SetupKeyValue(taken, prefix + setting);
        result.lineField = true;
        return result;
    };
    if (key == "V") {
        // Every factor as written, or the line is refused whole: "1.2.3" is no factor 12.3, and one
        // beyond what a base holds (1e301) makes no amount a base could take. An empty field leaves its
        // column's factor; a line of none says nothing.
        std::array<double, kAmountColumnCount> factors = record.factors;
        bool any = false;
        for (int32_t i = 0; i < kAmountColumnCount && reader.NextFieldRaw(); ++i) {
            std::string_view text = SetupFieldToken(reader);
            if (text.empty())
                continue;
            if (ReadFileAmount(text, factors[size_t(i)]) != FileAmount::held)
                return read(false, "V");
            any = true;
        }
        if (any)
            record.factors = factors;
        return read(any, "V");
    }
    if (key.size() >= 2 && key[0] == 'L') {
        if (key == "LZ")
            return read(record.lineText.Read(reader, oldForm, FieldDefinition::WhenEmpty::keyAlone), "LZ");
        if (key[1] == 'V' && key.size() == 3) {
            int32_t column = AmountColumn(key[2]);
            if (column < 0)
                return read(false, "LV");
            FieldDefinition amount = record.amounts[size_t(column)];
            const bool taken =
                amount.Read(reader, oldForm, FieldDefinition::WhenEmpty::keyAlone) && ConstantAmountHeld(amount, decimalChar);
            if (taken)
                record.amounts[size_t(column)] = std::move(amount);
            return read(taken, "LV" + std::to_string(column));
        }
        int32_t d = SetupKeyDimension(key, 1);
        if (d < 0)
            return read(false, "L");
        return read(record.dimensions[size_t(d)].Read(reader, oldForm), "L" + std::to_string(d));
    }
    if (key == "ZK") {
        record.keepZeroLines = true;
        return read(true, "ZK");
    }
    if (key == "ZC") {
        const int32_t index = NextFieldLetter(reader, kCaseLetters);
        if (index >= 0)
            record.lineTextCase = index;
        return read(index >= 0, "ZC");
    }
    if (key.size() >= 3 && key[0] == 'Z' && (key[1] == 'F' || key[1] == 'N' || key[1] == 'S')) {
        const int32_t d = SetupKeyDimension(key, 2);
        const std::string setting = std::string(key.substr(0, 2)) + std::to_string(d);
        if (d < 0)
            return read(false, setting);
        if (key[1] == 'F') {
            int32_t width = 0;
            const bool taken = NextSetupFieldNumber(reader, width) && width >= 2 && width <= 8;
            if (taken)
                record.zeroPad[size_t(d)] = uint8_t(width);
            return read(taken, setting);
        }
        const int32_t index = NextFieldLetter(reader, key[1] == 'N' ? kNotFoundLetters : kLookupLetters);
        if (index >= 0 && key[1] == 'N')
            record.notFound[size_t(d)] = NotFoundAction(index);
        else if (index >= 0)
            record.lookup[size_t(d)] = ComponentLookup(index);
        return read(index >= 0, setting);
    }
    return SetupKeyRefused(NotAsWritten::unknownKey);
}

// One line of the setup's own keys (the reader settings' keys are SetupFields'); NotMine for none.
SetupKeyRead ReadSetupKey(TextReader& reader, std::string_view key, ImportSetupSettings& settings, bool oldForm,
                          bool& hostMark)
{
    const std::string setting(key);
    if (key == "CR" || key == "CN") {
        const int32_t index = NextFieldLetter(reader, kCaseLetters);
        if (index >= 0)
            (key == "CR" ? settings.cardTextCase : settings.cardNoteCase) = index;
        return SetupKeyValue(index >= 0, setting);
    }
    if (key == "D")
        return SetupKeyValue(ReadSetupCharCode(reader, settings.decimalChar, kImportSetupKeyForm), setting);
    if (key == "H") {
        hostMark = true;
        return SetupKeyTaken(setting);
    }
    for (const CardFieldKey& field : kCardFieldKeys) {
        if (key == field.key)
            return SetupKeyValue(settings.fields[size_t(field.field)].Read(reader, oldForm), setting);
    }
    if (key == "Lt") {
        // Old files: the parts of the card text after the first, joined to it by a blank.
        FieldDefinition rest;
        if (!rest.Read(reader, oldForm))
            return SetupKeyRefused(NotAsWritten::value);
        // After a card text of one part only, as old files wrote it: joined to none its blank would be
        // lost, and it would take the place of the parts after the first.
        FieldDefinition& text = settings.fields[ImportSetupSettings::CardText];
        if (text.parts.size() != 1)
            return SetupKeyRefused(NotAsWritten::value);
        text.parts[0].suffix += ' ';
        text.parts.insert(text.parts.end(), rest.parts.begin(), rest.parts.end());
        return SetupKeyTaken(setting);
    }
    if (key == "M") {
        // The text of a date format as the writer writes it, no more.
        std::string format;
        NextSetupFieldText(reader, format);
        for (size_t i = 0; i < kImportDateFormats.size(); ++i) {
            if (format == kImportDateFormats[i]) {
                settings.dateFormat = int32_t(i);
                return SetupKeyTaken(setting);
            }
        }
        return SetupKeyRefused(NotAsWritten::value);
    }
    if (key == "RC" || key == "RL") {
        int32_t value = 0;
        const bool taken = NextSetupFieldNumber(reader, value) && value >= 1 && value <= 99;
        if (taken)
            (key == "RC" ? settings.recordsPerCard : settings.recordsPerLine) = value;
        return SetupKeyValue(taken, setting);
    }
    return SetupKeyRefused(NotAsWritten::unknownKey);
}

}  // namespace

void WriteImportSetupLines(TextWriter& writer, const ImportSetupSettings& settings, const Base* base, bool withKeptLines)
{
    WriteImportReaderHead(writer, settings, kImportSetupKeyForm);
    if (settings.decimalChar != '.')
        WriteSetupKeyNumber(writer, "D", settings.decimalChar);
    if (settings.recordsPerCard > 1)
        WriteSetupKeyNumber(writer, "RC", settings.recordsPerCard);
    if (settings.recordsPerLine > 1)
        WriteSetupKeyNumber(writer, "RL", settings.recordsPerLine);
    if (settings.skipRecords != 0)
        WriteSetupKeyNumber(writer, "RX", settings.skipRecords);
    WriteImportReaderTranslation(writer, settings);
    if (settings.cardTextCase != 0)
        WriteKeyLetter(writer, "CR", kCaseLetters, settings.cardTextCase);
    if (settings.cardNoteCase != 0)
        WriteKeyLetter(writer, "CN", kCaseLetters, settings.cardNoteCase);
    if (settings.dateFormat != 0) {
        writer.PutText("M");
        writer.PutSeparator();
        writer.PutText(kImportDateFormats[size_t(settings.dateFormat)]);
        writer.EndRow();
    }
    for (const CardFieldKey& field : kCardFieldKeys)
        settings.fields[size_t(field.field)].Write(writer, field.key);
    // An empty record would read back as none, and the "-" before it as a line not written so.
    bool first = true;
    for (const LineFields& record : settings.lineFields) {
        if (record.IsEmpty())
            continue;
        if (!first)
            WriteSetupKey(writer, "-");
        first = false;
        WriteLineFields(writer, record, base, withKeptLines);
    }
    if (withKeptLines)
        KeptLines::WriteKeptLines(writer, settings.keptLines);
}

void ReadImportSetupLines(TextReader& reader, ImportSetupSettings& settings, const SetupReadContext& context)
{
    settings.Reset();
    if (context.oldDropControl)
        settings.dropControlChars = false;
    settings.lineFields.emplace_back();
    bool hostMark = false;
    // The line that started each record after the first: the writer writes "-" only between two
    // records it writes, so one before an empty record, or before the first record written, is a
    // line not written so.
    struct RecordStart {
        int64_t line;
        std::string text;
        bool kept;  // noted and kept already ("## Linefields")
    };
    std::vector<RecordStart> starts;
    // The lines each record took: a record that ends empty is dropped, and what its lines set (a
    // factor, a case, a lookup) with it, so they are told and kept.
    struct RecordLine {
        size_t record;
        int64_t line;
        std::string text;
    };
    std::vector<RecordLine> recordLines;
    ImportSetupSettings before;
    size_t startsBefore = 0;
    size_t recordLinesBefore = 0;
    bool hostMarkBefore = false;
    SetupSectionReading reading;
    // A line-fields marker (the clipboard's form) starts the next record of this setup, as "-" does.
    reading.markerInSection = [](std::string_view key) { return StartsWithAsciiNoCase(key, kLineFieldsMarker); };
    reading.remember = [&] {
        before = settings;
        startsBefore = starts.size();
        recordLinesBefore = recordLines.size();
        hostMarkBefore = hostMark;
    };
    reading.restore = [&] {
        settings = std::move(before);
        starts.resize(startsBefore);
        recordLines.resize(recordLinesBefore);
        hostMark = hostMarkBefore;
    };
    reading.keep = [&](std::string line, bool lineField, bool beforeLast) {
        KeepSetupLine(lineField ? settings.lineFields.back().keptLines : settings.keptLines, std::move(line), beforeLast);
    };
    reading.written = [&] {
        TextWriter writer;
        WriteImportSetupLines(writer, settings, nullptr, false);
        return std::string(writer.BufferedBytes());
    };
    // The key of the line before: an old "Lt" goes on the card text of the line just before it.
    std::string keyBefore;
    reading.readKey = [&](std::string_view key) {
        const std::string before = std::exchange(keyBefore, std::string(key));
        // Elsewhere it would join another text at the next open, where it is written after the
        // setup's own lines.
        if (key == "Lt" && before != "LT")
            return SetupKeyRefused(NotAsWritten::value);
        const bool marker = key != "-" && reading.markerInSection(key);
        if (key == "-" || marker) {
            settings.lineFields.emplace_back();
            starts.push_back({reader.LineCount(), std::string(reader.LineStart(), size_t(reader.LineLength())), marker});
            // The writer writes "-": the marker is taken, and the line told and kept.
            if (marker)
                reader.NoteFieldNotAsWritten(NotAsWritten::value);
            return SetupKeyTaken({});
        }
        SetupKeyRead read = ReadImportReaderKey(reader, key, settings, kImportSetupKeyForm);
        if (read.NotMine())
            read = ReadSetupKey(reader, key, settings, context.oldFieldForm, hostMark);
        if (read.NotMine())
            read = ReadLineFieldKey(reader, key, settings.lineFields.back(), settings.lineFields.size(),
                                    context.oldFieldForm, settings.decimalChar);
        if (read.lineField && !read.refused)
            recordLines.push_back({settings.lineFields.size() - 1, reader.LineCount(),
                                   std::string(reader.LineStart(), size_t(reader.LineLength()))});
        return read;
    };
    ReadSetupSectionLines(reader, reading);

    for (FieldDefinition& definition : settings.fields)
        definition.Normalise();
    std::vector<LineFields> kept;
    for (size_t i = 0; i < settings.lineFields.size(); ++i) {
        LineFields& record = settings.lineFields[i];
        for (FieldDefinition& definition : record.dimensions)
            definition.Normalise();
        for (FieldDefinition& definition : record.amounts)
            definition.Normalise();
        record.lineText.Normalise();
        const bool empty = record.IsEmpty();
        if (i > 0 && (empty || kept.empty()) && !starts[i - 1].kept) {
            reader.NoteLineNotAsWritten(starts[i - 1].line, NotAsWritten::value, starts[i - 1].text);
            settings.keptLines.push_back(starts[i - 1].text);
        }
        if (!empty) {
            kept.push_back(std::move(record));
            continue;
        }
        for (const RecordLine& line : recordLines) {
            if (line.record == i) {
                reader.NoteLineNotAsWritten(line.line, NotAsWritten::value, line.text);
                settings.keptLines.push_back(line.text);
            }
        }
    }
    settings.lineFields = std::move(kept);
    if (hostMark) {
        for (LineFields& record : settings.lineFields)
            record.notFound.fill(NotFoundAction::HostAsCode);
    }
}

void WriteLineFieldsBlock(TextWriter& writer, const LineFields& record, const Base* base)
{
    writer.PutTextBytes(kLineFieldsMarker.data(), int32_t(kLineFieldsMarker.size()));
    writer.EndRow();
    WriteLineFields(writer, record, base);
}

std::vector<LineFields> ReadLineFieldsBlocks(TextReader& reader)
{
    // The blocks read as the line-field records of a setup that holds nothing else.
    ImportSetupSettings settings;
    ReadImportSetupLines(reader, settings, SetupReadContext{});
    return std::move(settings.lineFields);
}

// --- ImportSetup ------------------------------------------------------------------------------------

ImportSetup::ImportSetup(ImportSetupList& owner, const char* text) : list(owner)
{
    SetName(text);
    if (name == nullptr)
        SetName(LoadText(text::kImportSetupName));
    list.Add(this);
    Post(kChangeImportSetupAdded);
}

ImportSetup::~ImportSetup()
{
    list.Remove(this);
    Post(kChangeImportSetupDeleted);
    SetHeapText(name, nullptr);
}

void ImportSetup::SetName(const char* text)
{
    String clean;
    CleanObjectName(clean, text);
    SetHeapTextFromBytes(name, clean.CStr(), clean.Length());
}

void ImportSetup::Rename(const char* newName)
{
    String clean;
    CleanObjectName(clean, newName);
    if (clean.IsEmpty() || CStrEqual(name != nullptr ? name : "", clean.CStr()))
        return;
    list.Remove(this);
    SetHeapTextFromBytes(name, clean.CStr(), clean.Length());
    list.Add(this);
    Post(kChangeImportSetupRenamed);
}

void ImportSetup::Post(int32_t code)
{
    Base* base = list.GetBase();
    if (base == nullptr || list.releasing)
        return;
    base->HandleChange(ChangeRecord(code, base, ImportSetupPayload{this}));
}

void ImportSetup::Read(TextReader& reader, const SetupReadContext& context)
{
    ReadImportSetupLines(reader, settings, context);
    Post(kChangeImportSetupRead);
}

void ImportSetup::Write(TextWriter& writer) const
{
    PutSectionMarker(writer, BaseFileSection::ImportSetup);
    writer.PutSeparator();
    writer.PutHeapText(name);
    writer.EndRow();
    WriteImportSetupLines(writer, settings, list.GetBase());
    writer.EndRow();
}

// --- ImportSetupList ---------------------------------------------------------------------------------

ImportSetupList::ImportSetupList(Base* owner) : NamedList(owner) {}

ImportSetupList::~ImportSetupList()
{
    Release();
}

void ImportSetupList::Add(ImportSetup* setup)
{
    InsertInNamedChain(first, setup);
    ++count;
}

void ImportSetupList::Remove(ImportSetup* setup)
{
    if (RemoveFromNamedChain(first, setup))
        --count;
}

ImportSetup* ImportSetupList::ReadSection(TextReader& reader, const SetupReadContext& context)
{
    ImportSetup* setup = SectionObject(reader, text::kImportSetupName);
    setup->Read(reader, context);
    return setup;
}

void ImportSetupList::WriteSections(TextWriter& writer) const
{
    WriteEachSection(writer, EmptyListSections::Nothing);
}

}  // namespace vek
