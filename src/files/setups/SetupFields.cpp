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
#include "files/setups/SetupFields.h"

#include <algorithm>
#include <map>

#include "files/setups/ImportSetup.h"
#include "files/setups/ImportSetupSettings.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/CharTables.h"
#include "foundation/strings/CodePages.h"
#include "model/named/NamedObjects.h"

namespace vek {

namespace {

// The encoding of an "A" line: the name, else the old letter after "A"; false for neither. `named`
// says whether the line gave a name at all.
bool ReadSetupEncoding(TextReader& reader, std::string_view key, int32_t& encoding, bool& named)
{
    named = reader.NextField() && !SetupFieldToken(reader).empty();
    int32_t byName = named ? EncodingFromName(SetupFieldToken(reader)) : -1;
    if (byName >= 0) {
        encoding = byName;
        return true;
    }
    switch (key.size() >= 2 ? key[1] : '\0') {
    case '7': case 'E': encoding = kEncodingSystem; return true;
    case 'M': encoding = kEncodingMacRoman; return true;
    case 'P': encoding = kEncodingPc8; return true;
    case 'W': encoding = kEncodingLatin1; return true;
    default: return false;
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

bool ReadImportReaderKey(TextReader& reader, std::string_view key, ImportReaderSettings& settings,
                         const ImportReaderKeyForm& form)
{
    auto is = [&](std::string_view name) { return form.byLeadingLetters ? key.starts_with(name) : key == name; };
    if (key.starts_with("A")) {
        // A name that is no encoding ("UTF-9") is told; an old line without one keeps the encoding
        // where the kind allows it.
        bool named = false;
        return ReadSetupEncoding(reader, key, settings.encoding, named) || (!named && !form.encodingRequired);
    }
    if (key.starts_with("FV") || key.starts_with("FX")) {
        settings.fixedPositions = key[1] == 'X';
        return true;
    }
    if (is("CB") || is("CC")) {
        settings.countBytes = key[1] == 'B';
        return true;
    }
    if (is("PX") || is("PI")) {
        settings.dropControlChars = key[1] == 'X';
        return true;
    }
    if (is("PS")) {
        NextSetupFieldText(reader, settings.dropChars);
        return true;
    }
    if (is("CF") || is("CT") || is("CS")) {
        NextSetupFieldText(reader, key[1] == 'F'   ? settings.translateFrom
                                   : key[1] == 'T' ? settings.translateTo
                                                   : settings.skipChars);
        return true;
    }
    if (is("T"))
        return ReadSetupCharCode(reader, settings.terminator, form);
    if (is("S"))
        return ReadSetupCharCode(reader, settings.separator, form);
    if (is("RX")) {
        int32_t value = 0;
        if (!NextSetupFieldNumber(reader, value) || value < 0 || value > 999)
            return false;
        settings.skipRecords = value;
        return true;
    }
    return false;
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

std::vector<SetupLineRead> ReadSetupSectionLines(TextReader& reader, const SetupReadContext& context,
                                                 const std::function<bool(std::string_view key)>& readKey,
                                                 const std::function<bool()>& continuesAt)
{
    std::vector<SetupLineRead> taken;
    const bool keep = context.asWritten && context.notAsWritten;
    auto take = [&] {
        if (keep)
            taken.push_back({std::string(reader.LineStart(), size_t(reader.LineLength())), reader.LineCount()});
    };
    while (!IsErrorPending() && reader.ReadLine()) {
        if (!reader.NextField())
            continue;
        std::string_view key = SetupFieldToken(reader);
        if (key.empty()) {
            // A line of blanks; fields after an empty key belong to no key.
            if (reader.NextField() && context.passedOver)
                context.passedOver({reader.LineStart(), size_t(reader.LineLength())});
            continue;
        }
        if (IsSectionMarker(key.data(), int32_t(key.size()))) {
            reader.RestartLine();
            if (continuesAt && continuesAt()) {
                take();
                continue;
            }
            reader.RestartLine();
            break;
        }
        // The key is copied: reading its value moves the token it points into.
        std::string keyText(key);
        // A field after those the key's reader took is not understood either.
        if (!readKey(keyText) || (reader.NextField() && reader.TokenLength() > 0)) {
            if (context.passedOver)
                context.passedOver({reader.LineStart(), size_t(reader.LineLength())});
        } else {
            take();
        }
    }
    return taken;
}

void TellSetupLinesNotAsWritten(const std::vector<SetupLineRead>& taken, std::string_view written,
                                const std::function<void(std::string_view line, int64_t number)>& tell)
{
    auto withoutEmptyLastFields = [](std::string_view line) {
        while (!line.empty() && line.back() == '\t')
            line.remove_suffix(1);
        return line;
    };
    std::map<std::string_view, int32_t> copies;
    for (size_t start = 0; start < written.size();) {
        size_t end = std::min(written.find_first_of("\r\n", start), written.size());
        ++copies[withoutEmptyLastFields(written.substr(start, end - start))];
        start = end + 1;
    }
    for (const SetupLineRead& line : taken) {
        auto found = copies.find(withoutEmptyLastFields(line.text));
        if (found != copies.end() && found->second > 0)
            --found->second;
        else
            tell(line.text, line.number);
    }
}

}  // namespace vek
