// Field definitions and the defaults of import and dimension import settings.
//
// A field definition on its line (after the key), one item a tab-separated field:
//
//   | item      | meaning                                                        |
//   |-----------|----------------------------------------------------------------|
//   | "F" n     | field number 1-1023                                            |
//   | "B" n     | first position 1-4095                                          |
//   | "E" n     | last position 1-4095                                           |
//   | "T" text  | constant text                                                  |
//   | "S" text  | suffix                                                         |
//   | "+"       | the next part starts ("+" n, n above 31: character n is first  |
//   |           | appended to the current part's suffix)                         |
//
// Old form (files before 19961213): field, begin, end as three numbers, then the constant text.
#include "files/setups/ImportSetupSettings.h"

#include <charconv>

#include "files/setups/SetupFields.h"
#include "foundation/strings/Utf8.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"

namespace vek {

namespace {

// A whole number as the writers write one (ParseSetupNumber) in `out`; false for anything else.
bool ParseSettingNumber(const char* bytes, int32_t n, int32_t& out)
{
    return n > 0 && ParseSetupNumber(std::string_view(bytes, size_t(n)), out);
}

// The number into target when it is one in low..high; false (target unchanged) otherwise.
bool TakeRanged(int32_t& target, const char* bytes, int32_t n, int32_t low, int32_t high)
{
    int32_t value = 0;
    if (!ParseSettingNumber(bytes, n, value) || value < low || value > high)
        return false;
    target = value;
    return true;
}

void PutItem(TextWriter& writer, char letter, const std::string& value)
{
    writer.PutSeparator();
    writer.PutRawChar(uint8_t(letter));
    writer.PutTextBytes(value.data(), int32_t(value.size()));
}

void PutNumberItem(TextWriter& writer, char letter, int32_t value)
{
    writer.PutSeparator();
    writer.PutRawChar(uint8_t(letter));
    writer.PutInt(value);
}

}  // namespace

void FieldDefinition::Normalise()
{
    std::vector<FieldSpec> kept;
    kept.reserve(parts.size());
    for (FieldSpec& part : parts) {
        if (part.IsEmpty())
            continue;
        bool onlySuffix = part.field == 0 && part.begin == 0 && part.end == 0 && part.text.empty();
        if (onlySuffix) {
            // A suffix with no part before it has nothing to follow.
            if (!kept.empty())
                kept.back().suffix += part.suffix;
            continue;
        }
        kept.push_back(std::move(part));
    }
    parts = std::move(kept);
}

// The parts read, normalised, into the definition; false, nothing changed, for an empty one the
// writer leaves out (a line of none would be lost). `dropped` is noted when the parts are taken.
static bool TakeDefinition(FieldDefinition& definition, std::vector<FieldSpec> read, FieldDefinition::WhenEmpty whenEmpty,
                           TextReader* dropped)
{
    FieldDefinition taken;
    taken.parts = std::move(read);
    taken.Normalise();
    if (taken.IsEmpty() && whenEmpty == FieldDefinition::WhenEmpty::leftOut)
        return false;
    if (dropped != nullptr)
        dropped->NoteFieldNotAsWritten(NotAsWritten::value);
    definition.parts = std::move(taken.parts);
    return true;
}

bool FieldDefinition::Read(TextReader& reader, bool oldForm, WhenEmpty whenEmpty)
{
    std::vector<FieldSpec> read(1);
    if (oldForm) {
        FieldSpec& part = read.back();
        int32_t* targets[3] = {&part.field, &part.begin, &part.end};
        const int32_t highs[3] = {FieldSpec::kMaxField, FieldSpec::kMaxPosition, FieldSpec::kMaxPosition};
        bool inRange = true;
        for (int32_t i = 0; i < 3; ++i) {
            if (!reader.NextFieldRaw())
                break;
            // An empty number is none; one out of range is not taken either, and told.
            if (reader.TokenLength() > 0 && !TakeRanged(*targets[i], reader.Token(), reader.TokenLength(), 1, highs[i]))
                inRange = false;
        }
        if (reader.NextFieldRaw())
            part.text.assign(reader.Token(), size_t(reader.TokenLength()));
        return TakeDefinition(*this, std::move(read), whenEmpty, !inRange ? &reader : nullptr);
    }
    // The letters given in the current part: a second one would overwrite the first.
    std::string letters;
    bool emptyItem = false;
    while (reader.NextFieldRaw()) {
        const char* item = reader.Token();
        int32_t n = reader.TokenLength();
        if (n < 1) {
            emptyItem = true;
            continue;
        }
        // Empty fields are only the line's end; between items they are no form of the writer's.
        if (emptyItem)
            return false;
        FieldSpec& part = read.back();
        bool taken = item[0] == '+' || letters.find(item[0]) == std::string::npos;
        letters.push_back(item[0]);
        switch (item[0]) {
        case 'F':
            taken = taken && TakeRanged(part.field, item + 1, n - 1, 1, FieldSpec::kMaxField);
            break;
        case 'B':
            taken = taken && TakeRanged(part.begin, item + 1, n - 1, 1, FieldSpec::kMaxPosition);
            break;
        case 'E':
            taken = taken && TakeRanged(part.end, item + 1, n - 1, 1, FieldSpec::kMaxPosition);
            break;
        case 'T':
            // A text or suffix item says nothing without its text: the writer writes none.
            taken = taken && n > 1;
            part.text.assign(item + 1, size_t(n - 1));
            break;
        case 'S':
            taken = taken && n > 1;
            part.suffix.assign(item + 1, size_t(n - 1));
            break;
        case '+': {
            // A part that "+" ends with nothing in it is no part the writer writes.
            taken = !part.IsEmpty();
            int32_t code = 0;
            if (n > 1) {
                taken = taken && ParseSettingNumber(item + 1, n - 1, code) && code > 31 && code <= 0xFFFF;
                if (taken) {
                    char bytes[4];
                    part.suffix.append(bytes, size_t(Utf8EncodeChar(bytes, uint32_t(code))));
                }
            }
            read.emplace_back();
            letters.clear();
            break;
        }
        default:
            taken = false;
            break;
        }
        if (!taken)
            return false;
    }
    // A "+" at the end leaves its part empty, as does a line of no items after a "+".
    if (read.size() > 1 && read.back().IsEmpty())
        return false;
    // A suffix with no part before it follows nothing: it is dropped, and the line is told.
    const FieldSpec& first = read.front();
    const bool dropped =
        !first.suffix.empty() && first.field == 0 && first.begin == 0 && first.end == 0 && first.text.empty();
    return TakeDefinition(*this, std::move(read), whenEmpty, dropped ? &reader : nullptr);
}


void FieldDefinition::Write(TextWriter& writer, const char* key, WhenEmpty whenEmpty) const
{
    if (parts.empty()) {
        if (whenEmpty == WhenEmpty::keyAlone) {
            writer.PutText(key);
            writer.EndRow();
        }
        return;
    }
    writer.PutText(key);
    bool first = true;
    for (const FieldSpec& part : parts) {
        if (part.IsEmpty())
            continue;
        if (!first) {
            writer.PutSeparator();
            writer.PutRawChar('+');
        }
        first = false;
        if (part.field != 0)
            PutNumberItem(writer, 'F', part.field);
        if (part.begin != 0)
            PutNumberItem(writer, 'B', part.begin);
        if (part.end != 0)
            PutNumberItem(writer, 'E', part.end);
        if (!part.text.empty())
            PutItem(writer, 'T', part.text);
        if (!part.suffix.empty())
            PutItem(writer, 'S', part.suffix);
    }
    writer.EndRow();
}

LineFields::LineFields()
{
    factors.fill(1.0);
    lookup.fill(ComponentLookup::ByHost);
    notFound.fill(NotFoundAction::Generated);
}

bool LineFields::IsEmpty() const
{
    for (const FieldDefinition& definition : dimensions) {
        if (!definition.IsEmpty())
            return false;
    }
    for (const FieldDefinition& definition : amounts) {
        if (!definition.IsEmpty())
            return false;
    }
    return lineText.IsEmpty() && keptLines.empty();
}

std::string_view ImportSetupSettings::FirstKeptLine() const
{
    if (!keptLines.empty())
        return keptLines.front();
    for (const LineFields& record : lineFields) {
        if (!record.keptLines.empty())
            return record.keptLines.front();
    }
    return {};
}

DimImportSettings::DimImportSettings()
{
    FieldDefinition* defaults[] = {&codeField, &textField, &hostField};
    for (int32_t i = 0; i < 3; ++i) {
        defaults[i]->parts.emplace_back();
        defaults[i]->parts.back().field = i + 1;
    }
}

}  // namespace vek
