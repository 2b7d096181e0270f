// KeptKeyLines: key lines kept as they stand.
#include "model/templates/KeptKeyLines.h"

#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"

namespace vek {

void KeptKeyLines::Keep(TextReader& reader)
{
    lines.emplace_back(reader.LineStart(), size_t(reader.LineLength()));
    while (reader.NextFieldRaw()) {
    }
}

void KeptKeyLines::Write(TextWriter& writer) const
{
    // Byte for byte: an empty field at a line's end stays (EndRow would drop it).
    for (const std::string& line : lines)
        writer.WriteBytesLine(line.data(), int32_t(line.size()));
}

}  // namespace vek
