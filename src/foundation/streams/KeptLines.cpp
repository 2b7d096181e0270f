#include "foundation/streams/KeptLines.h"

#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"

namespace vek {

int64_t KeptLines::NotedBefore(const TextReader& reader)
{
    return reader.NotAsWrittenCount();
}

bool KeptLines::KeepIfNoted(const TextReader& reader, int64_t notedBefore)
{
    if (reader.NotAsWrittenCount() == notedBefore || reader.LineStart() == nullptr)
        return false;
    lines.emplace_back(reader.LineStart(), size_t(reader.LineLength()));
    return true;
}

void KeptLines::Write(TextWriter& writer) const
{
    for (const std::string& line : lines) {
        writer.PutTextBytes(line.data(), int32_t(line.size()));
        writer.EndRow();
    }
}

}  // namespace vek
