// Reads arbitrary bytes as a cards section in pieces (ParsedCardsPiece) of a size the first byte
// chooses: the pieces must cover the bytes without gap or overlap, and their records, taken in order
// with their lines counted from the section's start, must be those of one piece of the whole.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "files/sections/ParsedCardsPiece.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextReader.h"

namespace {

using namespace vek;

// The bytes as a source that the pieces read at any position.
class BytesSource final : public TextReader {
public:
    explicit BytesSource(std::string_view bytes) : TextReader(bytes.data(), int64_t(bytes.size())), bytes(bytes) {}

    int64_t ReadSourceAt(int64_t position, char* buffer, int64_t n) const override
    {
        if (position < 0)
            return -1;
        int64_t count = position >= int64_t(bytes.size()) ? 0 : std::min(n, int64_t(bytes.size()) - position);
        if (count > 0)
            std::memcpy(buffer, bytes.data() + position, size_t(count));
        return count;
    }
    int64_t SourceSize() const override { return int64_t(bytes.size()); }

private:
    std::string_view bytes;
};

// Each record as text: its kind, status, lines, references and text.
std::vector<std::string> Records(std::string_view section, int64_t pieceBytes)
{
    BytesSource reader(section);
    CardsPieceSource source;
    source.reader = &reader;
    source.pieceBytes = pieceBytes;
    source.columns = 2;
    std::vector<std::string> records;
    ParsedCardsPiece piece;
    int64_t linesBefore = 0;
    int64_t at = 0;
    for (int32_t i = 0; i <= int32_t(section.size()); ++i) {
        piece.Parse(source, i);
        if (piece.Failed() || piece.Start() != at)
            std::abort();
        for (const ParsedCardsPiece::Op& op : piece.Ops()) {
            std::string text = std::to_string(int(op.kind)) + " " + std::to_string(int(op.status)) + " " +
                               std::to_string(linesBefore + op.line) + " " + std::to_string(linesBefore + op.lastLine);
            for (uint32_t r = 0; r < op.referenceCount; ++r) {
                const ParsedCardsPiece::Reference& reference = piece.ReferenceAt(op.reference + r);
                text += " [" + std::string(piece.ReferenceText(reference), size_t(reference.length)) + "]";
            }
            text += " " + std::string(piece.TextAt(op.text), size_t(op.textLength));
            records.push_back(text);
            if (op.kind == ParsedCardsPiece::Kind::end)
                return records;
        }
        linesBefore += piece.LineCount();
        at = piece.End();
        if (piece.ReachesSourceEnd())
            return records;
    }
    std::abort();  // the pieces never reached the end
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    std::string_view section(reinterpret_cast<const char*>(data) + 1, size - 1);
    int64_t pieceBytes = 1 + data[0] % 64;
    if (Records(section, pieceBytes) != Records(section, int64_t(section.size()) + 1))
        std::abort();
    ClearError();
    return 0;
}
