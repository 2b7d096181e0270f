// HelpText: the programs' "--help" answers as wrapped plain text.
#include "foundation/messages/HelpText.h"

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"

namespace vek {

namespace {

constexpr int32_t kHelpWidth = 78;
constexpr int32_t kSynopsisIndent = 2;
constexpr int32_t kTextIndent = 6;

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
        while (at < text.size() && text[at] == ' ')
            ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ')
            ++end;
        if (end == at)
            break;
        const std::string_view word = text.substr(at, end - at);
        const int32_t wordCharacters = CharacterCount(word);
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
    if (!line.empty())
        wrapped += margin + line + "\n";
    return wrapped;
}

std::string FormatHelpEntries(std::span<const HelpEntry> entries)
{
    std::string help;
    const std::string example = LoadText(text::kHelpExample);
    for (const HelpEntry& entry : entries) {
        help += std::string(size_t(kSynopsisIndent), ' ') + entry.synopsis + "\n";
        help += WrapHelpText(LoadText(entry.textNumber), kTextIndent, kHelpWidth);
        help += std::string(size_t(kTextIndent), ' ') + example + " " + entry.example + "\n";
    }
    return help;
}

}  // namespace vek
