// KeptLines: lines of a definition kept as they stood, to be written back the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

class TextReader;
class TextWriter;

// Lines of a named object's section kept byte for byte in the order read and written back the same
// way after the object's own lines, so that no base loses them: lines its reader noted as not taken
// as written (TextReader::NoteFieldNotAsWritten), and lines of code not built yet (a template kind's
// own keys). Meanwhile what a noted line would set keeps its default; an object whose kept line
// narrows what it admits admits nothing (each object decides which of its lines do). Standard
// containers: std::bad_alloc rises to the operation.
class KeptLines {
public:
    // After a line: keeps the reader's current line when it was noted since the reader's
    // NotAsWrittenCount was `notedBefore`. True when it was kept.
    bool KeepIfNoted(const TextReader& reader, int64_t notedBefore);
    // The reader's current line as it stands; the line is taken whole (its field cursor goes to the
    // line's end).
    void Keep(TextReader& reader);
    // A line as it stood.
    void Keep(std::string_view line) { lines.emplace_back(line); }
    void Clear() { lines.clear(); }
    bool IsEmpty() const { return lines.empty(); }
    const std::vector<std::string>& Lines() const { return lines; }
    // Each line as it stood (empty fields at its end too), ended by the writer's line end.
    void Write(TextWriter& writer) const { WriteKeptLines(writer, lines); }

    // The same for lines a reader keeps in a list of its own.
    static void WriteKeptLines(TextWriter& writer, const std::vector<std::string>& lines);
    // Whether a writer's text holds a line of the key (its first field). A key stated at what the
    // writer leaves out and then given again would, its second line kept, be the first at the next
    // open: its readers keep the first line too where the writer writes none of the key.
    static bool TextHasKeyLine(std::string_view text, std::string_view key);

private:
    std::vector<std::string> lines;
};

}  // namespace vek
