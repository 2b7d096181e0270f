/*
 * Keeps lines of a reader byte for byte and writes them back raw: KeepIfNoted keeps a line only
 * when the reader's not-as-written count moved past the count taken before it, and TextHasKeyLine
 * scans a text for a line whose first field is the key.
 */
#include "foundation/streams/KeptLines.h"

#include <algorithm>

#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"

namespace vek {

bool KeptLines::KeepIfNoted(const TextReader& reader, int64_t notedBefore)
{
    if (reader.NotAsWrittenCount() == notedBefore || reader.LineStart() == nullptr)
        return false;
    lines.emplace_back(reader.LineStart(), size_t(reader.LineLength()));
    return true;
}

void KeptLines::Keep(TextReader& reader)
{
    lines.emplace_back(reader.LineStart(), size_t(reader.LineLength()));
    while (reader.NextFieldRaw()) {
    }
}

void KeptLines::WriteKeptLines(TextWriter& writer, const std::vector<std::string>& lines)
{
    // Byte for byte: EndRow would drop an empty field at a line's end.
    for (const std::string& line : lines)
        writer.WriteBytesLine(line.data(), int32_t(line.size()));
}

bool KeptLines::TextHasKeyLine(std::string_view text, std::string_view key)
{
    while (!text.empty()) {
        const size_t end = std::min(text.find_first_of("\r\n"), text.size());
        const std::string_view line = text.substr(0, end);
        if (line.substr(0, line.find('\t')) == key)
            return true;
        // Steps past one line-end byte; with "\r\n" the next pass sees an empty line, which
        // matches only an empty key.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return false;
}

}  // namespace vek
