// Reading and writing the fields of a setup's keyed lines: the import setups and the dimension import
// setups take and write their numbers and texts the same way, so that both accept and refuse the same
// input and write the same form. Both also share the keys of how the text file is read
// (ImportReaderSettings) and the loop over a section's keyed lines, which notes and keeps every line
// it does not take as written.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"

namespace vek {

struct ImportReaderSettings;
struct Message;

// The reader's current token; empty when there is none.
inline std::string_view SetupFieldToken(const TextReader& reader)
{
    return {reader.Token() != nullptr ? reader.Token() : "", size_t(reader.TokenLength())};
}

// A whole number as the writers write one: an optional "-" and digits without a leading zero ("0"
// itself aside). False for any other text ("007", "+7", "7 ", "-0").
inline bool ParseSetupNumber(std::string_view text, int32_t& out)
{
    std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 10 || (digits[0] == '0' && (digits.size() > 1 || digits != text)))
        return false;
    auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && ptr == text.data() + text.size();
}

// The next field (as it stands) as such a number; false when there is none or it is not one.
inline bool NextSetupFieldNumber(TextReader& reader, int32_t& out)
{
    return reader.NextFieldRaw() && ParseSetupNumber(SetupFieldToken(reader), out);
}

// The next field as it stands (not trimmed); empty when there is none.
inline void NextSetupFieldText(TextReader& reader, std::string& out)
{
    out.clear();
    if (reader.NextFieldRaw())
        out.assign(reader.Token(), size_t(reader.TokenLength()));
}

// A line of the key alone.
inline void WriteSetupKey(TextWriter& writer, const char* key)
{
    writer.PutText(key);
    writer.EndRow();
}

// A line of the key and a text; nothing when the text is empty.
inline void WriteSetupKeyText(TextWriter& writer, const char* key, const std::string& text)
{
    if (text.empty())
        return;
    writer.PutText(key);
    writer.PutSeparator();
    writer.PutTextBytes(text.data(), int32_t(text.size()));
    writer.EndRow();
}

// A line of the key and a whole number.
inline void WriteSetupKeyNumber(TextWriter& writer, const char* key, int32_t value)
{
    writer.PutText(key);
    writer.PutSeparator();
    writer.PutInt(value);
    writer.EndRow();
}

// What a setup's reader made of one keyed line: the setting it set, named the same for every
// spelling of one setting ("CB" for "CB" and "CC"), so that a second line of it is told; or why it
// was not taken. A line of a line-field record is kept with its record.
struct SetupKeyRead {
    std::string setting;
    std::optional<NotAsWritten> refused;
    bool lineField = false;

    bool NotMine() const { return refused == NotAsWritten::unknownKey; }
};
inline SetupKeyRead SetupKeyTaken(std::string setting) { return {std::move(setting), std::nullopt, false}; }
inline SetupKeyRead SetupKeyRefused(NotAsWritten why) { return {{}, why, false}; }
// Taken when `taken`, else refused for its value.
inline SetupKeyRead SetupKeyValue(bool taken, std::string setting)
{
    return taken ? SetupKeyTaken(std::move(setting)) : SetupKeyRefused(NotAsWritten::value);
}

// How a kind of setup reads the keys of its reader settings: the two kinds take their character
// codes in different ranges, and the files of both hold what each wrote.
struct ImportReaderKeyForm {
    // The largest character code of "T" and "S" (and "D"); old files wrote negative 8-bit codes.
    int32_t largestCharCode;
};
inline constexpr ImportReaderKeyForm kImportSetupKeyForm{65535};
inline constexpr ImportReaderKeyForm kDimImportSetupKeyForm{255};

// One keyed line of the reader settings: "FX"/"FV", "A", "CB"/"CC", "PX"/"PI", "PS", "T", "S", "RX",
// "CF", "CT", "CS". NotMine when the key is none of them; refused, nothing changed, when its value
// is not one the key takes as written.
[[nodiscard]] SetupKeyRead ReadImportReaderKey(TextReader& reader, std::string_view key, ImportReaderSettings& settings,
                                               const ImportReaderKeyForm& form);
// A character code of "T", "S" or "D" into target (1 to form.largestCharCode; negative + 256). False
// for any other number, and for a digit or a letter, which would split the values of the file.
[[nodiscard]] bool ReadSetupCharCode(TextReader& reader, uint16_t& target, const ImportReaderKeyForm& form);
// The reader settings' leading lines "FX", "A", "CB"/"CC", "PX"/"PI", "PS", "T", "S" (codes cut to
// form.largestCharCode), and their translation lines "CF", "CT", "CS": each kind writes its own keys
// between them.
void WriteImportReaderHead(TextWriter& writer, const ImportReaderSettings& settings, const ImportReaderKeyForm& form);
void WriteImportReaderTranslation(TextWriter& writer, const ImportReaderSettings& settings);

// What the loop over a setup section's lines calls: readKey for each keyed line (it sets what the
// line says and tells what it made of it); remember before each line and restore after one that is
// not taken, so that such a line changes nothing; keep with a line that was noted (its text as it
// stood, whether it belongs to the current line-field record, and whether it goes before the line
// kept last rather than after it). A marker line ("##" or "•••") for
// which markerInSection answers true is handed to readKey as a key line; any other ends the section.
struct SetupSectionReading {
    std::function<SetupKeyRead(std::string_view key)> readKey;
    std::function<bool(std::string_view key)> markerInSection;
    std::function<void()> remember;
    std::function<void()> restore;
    std::function<void(std::string line, bool lineField, bool beforeLast)> keep;
    // The setup's lines as its writer writes them now: a setting stated at what the writer leaves out
    // and then given again would, its second line kept, be the first at the next open, so the first
    // is kept before it. (Asked once the second is kept: what a record keeps is written with it.)
    std::function<std::string()> written;
};

// Keeps a line in a setup's list of kept lines: after the others, or before the line kept last.
inline void KeepSetupLine(std::vector<std::string>& kept, std::string line, bool beforeLast)
{
    kept.insert(beforeLast && !kept.empty() ? kept.end() - 1 : kept.end(), std::move(line));
}

// The texts of the message that a setup keeping lines it could not read is not run (3877-3879): its
// name, and its first kept line (tabs shown as blanks, cut at a character to what a message shows).
void AddSetupNotRunTexts(Message& message, std::string_view name, std::string_view firstKeptLine);

// The keyed lines of a setup section, up to the next section marker (left as the reader's current
// line) or the end of input, or until the cancel flag is set. A line that readKey does not take, a
// field after those its key took, and a setting given before are noted on the reader with why; such
// a line changes nothing and is kept. A line that readKey took but noted itself (it dropped what its
// key cannot hold) is kept too.
void ReadSetupSectionLines(TextReader& reader, const SetupSectionReading& reading);

} // namespace vek
