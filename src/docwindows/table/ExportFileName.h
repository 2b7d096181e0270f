// ExportFileName: the file name an export proposes, made from the window title.
#pragma once

#include <string>
#include <string_view>

namespace vek {

// The proposed name of an export file and the extension to give it (empty: the name keeps the
// title's own).
struct ExportFileName {
    std::string name;
    std::string extension;
};

// The name made from a window title:
// - a title with an extension of its own (the text after its last "." that no "/" or ":" follows)
//   keeps it; otherwise `formatExtension` is added and the limits shrink by its length plus 1;
// - every ": " (between group names) becomes a break; while the name is longer than 80 bytes,
//   leading group names go first; a name still longer than 120 bytes loses bytes from position 20
//   on to an ellipsis, so that it ends at the limit;
// - the remaining breaks become backslashes.
// Cuts fall on character boundaries, so the name is always valid UTF-8. "/" and NUL, which a file
// name cannot hold (a "/" would name a folder), become "-".
ExportFileName MakeExportFileName(std::string_view title, std::string_view formatExtension);

}  // namespace vek
