// KeptLines: the lines of a named object that its reader could not take as written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vek {

class TextReader;
class TextWriter;

// A template, subset, setup, macro or time scale keeps each line of its section that its reader
// noted as not taken as written (TextReader::NoteFieldNotAsWritten), exactly as read, and writes it
// back unchanged after its own lines: the user's line is never lost, and the next save shows it
// again for mending. Meanwhile what the line would set keeps its default; an object whose kept line
// narrows what it admits admits nothing (each object decides which of its lines do).
class KeptLines {
public:
    // Before a line is read: what the reader has noted so far.
    static int64_t NotedBefore(const TextReader& reader);
    // After the line: keeps the reader's current line when it was noted since `notedBefore`. True
    // when it was kept.
    bool KeepIfNoted(const TextReader& reader, int64_t notedBefore);
    void Keep(std::string line) { lines.push_back(std::move(line)); }
    void Clear() { lines.clear(); }
    bool IsEmpty() const { return lines.empty(); }
    const std::vector<std::string>& Lines() const { return lines; }
    // Each line as it was read, ended as the writer ends its rows.
    void Write(TextWriter& writer) const;

private:
    std::vector<std::string> lines;
};

}  // namespace vek
