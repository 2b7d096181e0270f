// HelpText: the "--help" answers of the programs, laid out as plain text from their numbered texts,
// so that a help speaks the interface language as the rest of the program does.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vek {

// One option or command of a help: how it is written, the number of the text that says what it does,
// and a command line that uses it.
struct HelpEntry {
    const char* synopsis;
    int32_t textNumber;
    const char* example;
};

// The text wrapped at whole words into lines of at most `width` characters (UTF-8 characters, not
// bytes), each indented by `indent` blanks and ended by "\n"; a word longer than a line stands alone.
std::string WrapHelpText(std::string_view text, int32_t indent, int32_t width);

// The synopsis with each word "FILE" as the interface language's texts call a file argument
// ("summary FILE" reads "summary DATEI" in German); the other argument names stay as they are, as
// the texts keep them too.
std::string LocalizedSynopsis(std::string_view synopsis);

// The usage lines of a program: the localized "usage:", the program and the first synopsis, then each
// further synopsis under the first, every synopsis localized (LocalizedSynopsis).
std::string FormatUsage(std::string_view program, std::span<const std::string_view> synopses);

// Each entry as its synopsis (localized, indented 2), its text (indented 6) and the localized
// "Example:" with its command line (indented 6), lines at most 78 characters wide.
std::string FormatHelpEntries(std::span<const HelpEntry> entries);

}  // namespace vek
