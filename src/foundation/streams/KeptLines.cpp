#include "foundation/streams/KeptLines.h"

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

}  // namespace vek
