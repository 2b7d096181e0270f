// ExportFileName: group names dropped from the front, the middle cut to an ellipsis, whole characters.
#include "docwindows/table/ExportFileName.h"

#include <cstdint>

#include "drawing/TextLayout.h"
#include "foundation/strings/Utf8.h"

namespace vek {

namespace {

// Builds an export file's proposed name from a window title. The extension is decided first,
// because adding one shrinks both byte limits. Then group separators become breaks, leading groups
// are dropped and the middle is cut. Last, breaks and characters a file name cannot hold are
// mapped. ExportNameBoundaryUp keeps every cut on a UTF-8 character boundary.
constexpr size_t kExportNameLongest = 120;
constexpr size_t kExportNameTrim = 80;
constexpr size_t kExportNameCutStart = 20;

// The first character boundary at or after `at`.
size_t ExportNameBoundaryUp(const std::string& text, size_t at)
{
    // Steps over continuation bytes and stops at the string's end, so the result may be
    // text.size().
    while (at < text.size() && Utf8IsContinuation(uint8_t(text[at])))
        ++at;
    return at;
}

}  // namespace

ExportFileName MakeExportFileName(std::string_view title, std::string_view formatExtension)
{
    ExportFileName result;
    std::string name(title);
    size_t longest = kExportNameLongest;
    size_t trim = kExportNameTrim;
    const size_t dot = name.rfind('.');
    const bool ownExtension = dot != std::string::npos && dot + 1 < name.size() &&
                              name.find_first_of("/:", dot + 1) == std::string::npos;
    // With "csv" added, the limits become 116 and 76 bytes, since the extension and its dot count
    // against them.
    if (!ownExtension && !formatExtension.empty()) {
        result.extension = std::string(formatExtension);
        longest -= formatExtension.size() + 1;
        trim -= formatExtension.size() + 1;
    }
    // Each ": " shrinks to one byte, so searching from at + 1 resumes just past the new break.
    for (size_t at = name.find(": "); at != std::string::npos; at = name.find(": ", at + 1))
        name.replace(at, 2, "\n");
    while (name.size() > trim) {
        const size_t lineBreak = name.find('\n');
        // A name with no break left may still be too long here; the cut below handles it.
        if (lineBreak == std::string::npos)
            break;
        name.erase(0, lineBreak + 1);
    }
    if (name.size() > longest) {
        // Cut whole characters from position 20 until the ellipsis fits within the limit.
        const size_t from = ExportNameBoundaryUp(name, kExportNameCutStart);
        // For a 130-byte name and a limit of 120, this removes 10 bytes plus the mark's length, so
        // the name is at most 120 after the mark goes in; rounding up to a boundary only removes
        // more.
        const size_t remove = name.size() - longest + kTextCutMark.size();
        const size_t to = ExportNameBoundaryUp(name, from + remove);
        name.replace(from, to - from, kTextCutMark);
    }
    for (char& c : name) {
        if (c == '\n')
            c = '\\';
        else if (c == '/' || c == '\0')
            c = '-';
    }
    result.name = std::move(name);
    return result;
}

}  // namespace vek
