// The keys of the reader settings that import and dimension import setups share, and the loop over a
// setup section's keyed lines.
//
//   | key          | value                                                      |
//   |--------------|------------------------------------------------------------|
//   | "FX" / "FV"  | fixed positions on / off                                   |
//   | "A" name     | encoding (old files: the letter after "A")                 |
//   | "CB" / "CC"  | count bytes on / off                                       |
//   | "PX" / "PI"  | drop control characters on / off; "PS" the drop characters |
//   | "T", "S"     | terminator, separator (character codes; negative: + 256)   |
//   | "RX" n       | records skipped (0-999)                                    |
//   | "CF" "CT" "CS" | translate from, translate to, skip characters            |
//
// Keys are matched whole and values as the writers write them: a line in another form, a setting
// given twice and a field beyond the key's own are noted on the reader and kept as written.
#include "files/setups/SetupFields.h"

#include <algorithm>
#include <map>

#include "files/setups/ImportSetup.h"
#include "files/setups/ImportSetupSettings.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/KeptLines.h"
#include "foundation/strings/CharTables.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/Utf8.h"
#include "model/named/NamedObjects.h"

namespace vek {

namespace {

// The encoding whose short name (the one the writers write) the text is; -1 for none.
int32_t EncodingOfShortName(std::string_view name)
{
    for (int32_t encoding = 0; encoding < kEncodingCount; ++encoding) {
        const char* known = EncodingShortName(encoding);
        if (known != nullptr && name == known)
            return encoding;
    }
    return -1;
}

// The encoding of an old "A" line without a name: the letter after "A"; -1 for none.
int32_t OldEncodingLetter(std::string_view key)
{
    if (key.size() != 2)
        return -1;
    switch (key[1]) {
    case '7': case 'E': return kEncodingSystem;
    case 'M': return kEncodingMacRoman;
    case 'P': return kEncodingPc8;
    case 'W': return kEncodingLatin1;
    default: return -1;
    }
}

// Whether a character can mark records, fields or the decimal point: a digit or a letter would split
// the very values the file holds. Codes up to 255 other than ASCII letters and digits are taken as
// they stand (old files wrote the 8-bit code of their own code page, whose letters are not
// Unicode's); above them only the blocks of punctuation and symbols ("S 999" names a Coptic letter).
bool SetupMarkCharacter(uint32_t character)
{
    if (character <= 255)
        return !((character >= '0' && character <= '9') || AsciiToUpper(char(character)) != AsciiToLower(char(character)));
    return (character >= 0x2000 && character <= 0x2BFF) || (character >= 0x3000 && character <= 0x303F) ||
           (character >= 0xFE30 && character <= 0xFE6F);
}

}  // namespace

bool ReadSetupCharCode(TextReader& reader, uint16_t& target, const ImportReaderKeyForm& form)
{
    int32_t value = 0;
    if (!NextSetupFieldNumber(reader, value))
        return false;
    if (value < 0)
        value += 256;
    if (value < 1 || value > form.largestCharCode || !SetupMarkCharacter(uint32_t(value)))
        return false;
    target = uint16_t(value);
    return true;
}

SetupKeyRead ReadImportReaderKey(TextReader& reader, std::string_view key, ImportReaderSettings& settings,
                                 const ImportReaderKeyForm& form)
{
    if (key.starts_with("A")) {
        // "A" and a short name, as the writers write it; files of old versions wrote "A" and a letter
        // without a name. A name that is no encoding ("UTF-9") or comes with a letter is not taken.
        const bool named = reader.NextFieldRaw() && !SetupFieldToken(reader).empty();
        const int32_t encoding = named ? (key == "A" ? EncodingOfShortName(SetupFieldToken(reader)) : -1)
                                       : OldEncodingLetter(key);
        if (encoding >= 0)
            settings.encoding = encoding;
        return SetupKeyValue(encoding >= 0, "A");
    }
    if (key == "FV" || key == "FX") {
        settings.fixedPositions = key[1] == 'X';
        return SetupKeyTaken("F");
    }
    if (key == "CB" || key == "CC") {
        settings.countBytes = key[1] == 'B';
        return SetupKeyTaken("CB");
    }
    if (key == "PX" || key == "PI") {
        settings.dropControlChars = key[1] == 'X';
        return SetupKeyTaken("PX");
    }
    if (key == "PS" || key == "CF" || key == "CT" || key == "CS") {
        // The writers leave out a line whose text is empty: one that holds none says nothing.
        std::string& text = key == "PS"   ? settings.dropChars
                            : key == "CF" ? settings.translateFrom
                            : key == "CT" ? settings.translateTo
                                          : settings.skipChars;
        std::string read;
        NextSetupFieldText(reader, read);
        if (!read.empty())
            text = std::move(read);
        return SetupKeyValue(!text.empty() && reader.TokenLength() > 0, std::string(key));
    }
    if (key == "T")
        return SetupKeyValue(ReadSetupCharCode(reader, settings.terminator, form), "T");
    if (key == "S")
        return SetupKeyValue(ReadSetupCharCode(reader, settings.separator, form), "S");
    if (key == "RX") {
        int32_t value = 0;
        const bool taken = NextSetupFieldNumber(reader, value) && value >= 0 && value <= 999;
        if (taken)
            settings.skipRecords = value;
        return SetupKeyValue(taken, "RX");
    }
    return SetupKeyRefused(NotAsWritten::unknownKey);
}

void WriteImportReaderHead(TextWriter& writer, const ImportReaderSettings& settings, const ImportReaderKeyForm& form)
{
    if (settings.fixedPositions)
        WriteSetupKey(writer, "FX");
    writer.PutText("A");
    writer.PutSeparator();
    const char* encodingName = EncodingShortName(settings.encoding);
    writer.PutText(encodingName != nullptr ? encodingName : "UTF-8");
    writer.EndRow();
    WriteSetupKey(writer, settings.countBytes ? "CB" : "CC");
    WriteSetupKey(writer, settings.dropControlChars ? "PX" : "PI");
    WriteSetupKeyText(writer, "PS", settings.dropChars);
    if (settings.terminator != 13)
        WriteSetupKeyNumber(writer, "T", settings.terminator & form.largestCharCode);
    if (settings.separator != 9)
        WriteSetupKeyNumber(writer, "S", settings.separator & form.largestCharCode);
}

void WriteImportReaderTranslation(TextWriter& writer, const ImportReaderSettings& settings)
{
    WriteSetupKeyText(writer, "CF", settings.translateFrom);
    WriteSetupKeyText(writer, "CT", settings.translateTo);
    WriteSetupKeyText(writer, "CS", settings.skipChars);
}

void AddSetupNotRunTexts(Message& message, std::string_view name, std::string_view firstKeptLine)
{
    constexpr int32_t kShownBytes = 64;  // of a line that may be of any length
    message.AddTextBytes(name.data(), int32_t(name.size()));
    std::string shown(firstKeptLine.substr(0, size_t(Utf8SafeCut(firstKeptLine.data(), int32_t(firstKeptLine.size()),
                                                                  kShownBytes))));
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    message.AddTextBytes(shown.data(), int32_t(shown.size()));
}

void ReadSetupSectionLines(TextReader& reader, const SetupSectionReading& reading)
{
    // Each setting given, by the line that first gave it (and whether that line is kept since).
    struct FirstLine {
        int64_t number = 0;
        std::string text;
        std::string key;
        bool lineField = false;
        bool kept = false;
    };
    std::map<std::string, FirstLine> given;
    while (!IsErrorPending() && reader.ReadLine()) {
        const int64_t notedBefore = reader.NotAsWrittenCount();
        std::string line(reader.LineStart(), size_t(reader.LineLength()));
        if (!reader.NextFieldRaw() || line.find_first_not_of('\t') == std::string::npos)
            continue;  // an empty line, or one of empty fields only
        // The key is copied: reading its value moves the token it points into.
        const std::string key(SetupFieldToken(reader));
        if (IsSectionMarker(key.data(), int32_t(key.size())) &&
            !(reading.markerInSection && reading.markerInSection(key))) {
            reader.RestartLine();
            break;
        }
        reading.remember();
        SetupKeyRead read = reading.readKey(key);
        // A field after those the key's reader took says what no setting holds.
        while (reader.NextFieldRaw()) {
            if (reader.TokenLength() > 0 && !read.refused)
                read.refused = NotAsWritten::extraField;
        }
        FirstLine* first = nullptr;  // of a setting given twice
        if (!read.refused && !read.setting.empty()) {
            const auto found = given.find(read.setting);
            if (found == given.end()) {
                given.emplace(read.setting, FirstLine{reader.LineCount(), line, key, read.lineField});
            } else {
                first = &found->second;
                read.refused = NotAsWritten::givenTwice;
            }
        }
        if (read.refused) {
            reading.restore();
            reader.NoteFieldNotAsWritten(*read.refused);
        }
        if (reader.NotAsWrittenCount() != notedBefore)
            reading.keep(std::move(line), read.lineField, false);
        if (first != nullptr && !first->kept && reading.written && !KeptLines::TextHasKeyLine(reading.written(), first->key)) {
            reader.NoteLineNotAsWritten(first->number, NotAsWritten::givenTwice, first->text);
            reading.keep(first->text, first->lineField, true);
            first->kept = true;
        }
    }
}

}  // namespace vek
