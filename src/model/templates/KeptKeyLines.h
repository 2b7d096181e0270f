// KeptKeyLines: key lines of a template definition that no code reads yet, kept as they stand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vek {

class TextReader;
class TextWriter;

// Key lines of a definition kept byte for byte in the order read and written back the same way, so
// that no base loses them: those that belong to code not built yet (a kind's own keys), and those a
// reader could not take as written. Standard containers: std::bad_alloc rises to the operation.
class KeptKeyLines {
public:
    void Clear() { lines.clear(); }
    bool IsEmpty() const { return lines.empty(); }
    const std::vector<std::string>& Lines() const { return lines; }
    // The reader's current line as it stands; the line is taken whole (its field cursor goes to the
    // line's end).
    void Keep(TextReader& reader);
    // A line as it stood.
    void Keep(std::string_view line) { lines.emplace_back(line); }
    // Every kept line as it stood (empty fields at its end too), each ended by the writer's line end.
    void Write(TextWriter& writer) const;

private:
    std::vector<std::string> lines;
};

}  // namespace vek
