// HelpText: the programs' "--help" answers as wrapped plain text.
#include "foundation/messages/HelpText.h"

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"

namespace vek {

namespace {

constexpr int32_t kHelpWidth = 78;
constexpr int32_t kSynopsisIndent = 2;
constexpr int32_t kTextIndent = 6;

// UTF-8 continuation bytes (10xxxxxx) are not counted, so "Čeština" is 9 bytes but 7 characters.
int32_t CharacterCount(std::string_view text)
{
    int32_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

}  // namespace

std::string WrapHelpText(std::string_view text, int32_t indent, int32_t width)
{
    const std::string margin(size_t(indent > 0 ? indent : 0), ' ');
    std::string wrapped;
    std::string line;
    int32_t lineCharacters = 0;
    size_t at = 0;
    while (at < text.size()) {
        // Only ' ' separates words, so a tab or a newline stays inside a word. Leading, trailing
        // and doubled blanks all vanish.
        while (at < text.size() && text[at] == ' ')
            ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ')
            ++end;
        // This is reached only when the text ends in blanks.
        if (end == at)
            break;
        const std::string_view word = text.substr(at, end - at);
        const int32_t wordCharacters = CharacterCount(word);
        // The indent and the joining blank both count. With indent 6 and width 78, a line of 60
        // characters still takes a word of 11 characters (6+60+1+11=78), but not one of 12. A word
        // is never moved off an empty line, so an overlong word stands alone.
        if (!line.empty() && indent + lineCharacters + 1 + wordCharacters > width) {
            wrapped += margin + line + "\n";
            line.clear();
            lineCharacters = 0;
        }
        if (!line.empty()) {
            line += ' ';
            ++lineCharacters;
        }
        line += word;
        lineCharacters += wordCharacters;
        at = end;
    }
    // An empty or all-blank text gives "".
    if (!line.empty())
        wrapped += margin + line + "\n";
    return wrapped;
}

std::string LocalizedSynopsis(std::string_view synopsis)
{
    constexpr std::string_view kFile = "FILE";
    const std::string file = LoadText(text::kHelpFileArgument);
    auto isWordCharacter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    std::string localized;
    size_t at = 0;
    // Each search starts at the end of the previous match. Letters and '_' bound a word, but
    // digits do not: "FILES" stays as it is, while "FILE2" becomes the localized word followed by
    // "2".
    for (size_t found = synopsis.find(kFile); found != std::string_view::npos; found = synopsis.find(kFile, at)) {
        const size_t end = found + kFile.size();
        const bool word = (found == 0 || !isWordCharacter(synopsis[found - 1])) &&
                          (end == synopsis.size() || !isWordCharacter(synopsis[end]));
        localized.append(synopsis.substr(at, found - at));
        localized.append(word ? std::string_view(file) : kFile);
        at = end;
    }
    localized.append(synopsis.substr(at));
    return localized;
}

std::string FormatUsage(std::string_view program, std::span<const std::string_view> synopses)
{
    const std::string lead = LoadText(text::kHelpUsage);
    // The blank run is as wide as "usage:" in characters, not bytes, so each further synopsis
    // lines up under the first. No synopses give "".
    const std::string under(size_t(CharacterCount(lead)), ' ');
    std::string usage;
    for (size_t i = 0; i < synopses.size(); ++i) {
        usage += i == 0 ? lead : under;
        usage += ' ';
        usage += program;
        usage += ' ';
        usage += LocalizedSynopsis(synopses[i]);
        usage += '\n';
    }
    return usage;
}

std::string FormatHelpEntries(std::span<const HelpEntry> entries)
{
    std::string help;
    const std::string example = LoadText(text::kHelpExample);
    for (const HelpEntry& entry : entries) {
        // An entry with a null synopsis or example would be handed to string_view and std::string
        // as a null pointer, so each entry is expected to carry both strings.
        help += std::string(size_t(kSynopsisIndent), ' ') + LocalizedSynopsis(entry.synopsis) + "\n";
        help += WrapHelpText(LoadText(entry.textNumber), kTextIndent, kHelpWidth);
        help += std::string(size_t(kTextIndent), ' ') + example + " " + entry.example + "\n";
    }
    return help;
}

}  // namespace vek
