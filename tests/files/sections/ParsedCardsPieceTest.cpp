// Tests of ParsedCardsPiece: however small the pieces, they cover a cards section without gap or
// overlap, and what they parse, taken in order, is the same as one piece of the whole section gives:
// the same records at the same lines, with the same keys, stamps, amounts, references and texts.
#include "files/sections/ParsedCardsPiece.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/streams/TextReader.h"

namespace vek {
namespace {

// A reader whose source is bytes in memory, read at any position as the pieces read a file.
class BytesSource final : public TextReader {
public:
    // The view is kept, not copied, so the bytes passed in must outlive this reader; ParseInPieces
    // keeps the section alive for the whole parse.
    explicit BytesSource(std::string_view bytes) : TextReader(bytes.data(), int64_t(bytes.size())), bytes(bytes) {}

    // Reads like a file read at an offset: -1 for a negative position, 0 at or past the end,
    // otherwise up to n bytes, e.g. 10 bytes asked at position 95 of 100 gives 5.
    int64_t ReadSourceAt(int64_t position, char* buffer, int64_t n) const override
    {
        if (position < 0)
            return -1;
        // Reading at the end returns 0 rather than failing, so a piece whose range ends exactly at
        // the section's last byte meets the end of the source.
        if (position >= int64_t(bytes.size()))
            return 0;
        int64_t count = std::min(n, int64_t(bytes.size()) - position);
        std::memcpy(buffer, bytes.data() + position, size_t(count));
        return count;
    }
    int64_t SourceSize() const override { return int64_t(bytes.size()); }

private:
    std::string_view bytes;
};

// One line of text for each record the pieces give, its lines counted from the section's start.
std::vector<std::string> ParseInPieces(std::string_view section, int64_t pieceBytes, int32_t columns)
{
    BytesSource reader(section);
    CardsPieceSource source;
    source.reader = &reader;
    // Offsets count from the section's first byte, so a piece's Start and End are positions within
    // the section string.
    source.start = 0;
    source.pieceBytes = pieceBytes;
    source.columns = columns;
    std::vector<std::string> records;
    // One ParsedCardsPiece is reused for every piece; each Parse replaces what the last piece
    // gave, so its ops, keys, stamps and texts are printed before the next call.
    ParsedCardsPiece piece;
    int64_t linesBefore = 0;
    int64_t at = 0;
    // At most size + 1 pieces are tried: with pieces of one byte that is one per byte and one
    // more, so a parse that never reaches the end still stops and fails below.
    for (int32_t i = 0; i <= int32_t(section.size()); ++i) {
        piece.Parse(source, i);
        EXPECT_FALSE(piece.Failed());
        // Each piece must start at the End of the one before, so no byte is parsed twice or
        // skipped, whatever the piece size.
        EXPECT_EQ(piece.Start(), at) << "piece " << i << " does not start where the last ended";
        for (const ParsedCardsPiece::Op& op : piece.Ops()) {
            std::string text = std::to_string(int(op.kind)) + " " + std::to_string(int(op.status)) + " lines " +
                               std::to_string(linesBefore + op.line) + "-" + std::to_string(linesBefore + op.lastLine);
            switch (op.kind) {
            case ParsedCardsPiece::Kind::card:
                // Keys are printed only for cards parsed ok; any other card shows just its kind,
                // status and lines.
                if (op.status == ParsedCardsPiece::Status::ok)
                    text += " key " + std::to_string(piece.KeyAt(op.first).date) + "/" + std::to_string(piece.KeyAt(op.first).number);
                break;
            case ParsedCardsPiece::Kind::notes:
            case ParsedCardsPiece::Kind::stamps:
                // A notes line carries one stamp and a stamps line four, stored one after another
                // from op.first.
                for (uint32_t s = 0; s < (op.kind == ParsedCardsPiece::Kind::notes ? 1u : 4u); ++s)
                    text += " stamp " + std::to_string(piece.StampAt(op.first + s).timestamp) + piece.StampAt(op.first + s).code;
                break;
            case ParsedCardsPiece::Kind::line:
                if (op.status == ParsedCardsPiece::Status::ok) {
                    // An ok line has one amount per column, reached through op.first.
                    for (int32_t c = 0; c < columns; ++c)
                        text += " amount " + std::to_string(piece.AmountsAt(op.first)[c]);
                }
                break;
            case ParsedCardsPiece::Kind::record:
            case ParsedCardsPiece::Kind::end:
                // For a record or the end, op.first is an offset within the piece; adding the
                // piece's start gives a section offset, so every piece size prints the same
                // number.
                text += " at " + std::to_string(at + op.first);
                break;
            default:
                break;
            }
            // A record's references are a run of op.referenceCount entries from op.reference, each
            // a span of the piece's text.
            for (uint32_t r = 0; r < op.referenceCount; ++r) {
                const ParsedCardsPiece::Reference& reference = piece.ReferenceAt(op.reference + r);
                text += " [" + std::string(piece.ReferenceText(reference), size_t(reference.length)) + "]";
            }
            if (op.textLength > 0)
                text += " text " + std::string(piece.TextAt(op.text), size_t(op.textLength));
            records.push_back(text);
            // The end marker ends the section, so ops after it in the same piece are not compared.
            if (op.kind == ParsedCardsPiece::Kind::end)
                return records;
        }
        // Line count and end are taken after all of this piece's ops, so the next piece's lines
        // and offsets continue from them.
        linesBefore += piece.LineCount();
        at = piece.End();
        // A piece can reach the source's end with no end marker, as in the case without "##End";
        // the whole section must then have been covered.
        if (piece.ReachesSourceEnd()) {
            EXPECT_EQ(at, int64_t(section.size()));
            return records;
        }
    }
    ADD_FAILURE() << "the pieces never reached the end";
    return records;
}

// Every line, the last included, gets the line end; the case without a last line end cuts the
// final byte off.
std::string Lines(std::initializer_list<std::string_view> lines, std::string_view lineEnd = "\r")
{
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += lineEnd;
    }
    return text;
}

// A long text as the writer cuts it: a piece of 4198 bytes and "/==", the rest on the next line.
std::string LongText(std::string_view rest, std::string_view lineEnd = "\r")
{
    // With "/==" the cut line holds 4201 bytes after its key or marker, more than the largest
    // piece size tried, 4096, so every size splits it.
    return std::string(4198, 'x') + "/==" + std::string(lineEnd) + std::string(rest);
}

TEST(ParsedCardsPieceTest, PiecesOfAnySizeGiveTheRecordsOfTheWholeSection)
{
    // Two titled cards and one without a title, notes and stamps lines, groups, lines with
    // amounts, texts and references, an H line, an empty line and a line of blanks.
    const std::string cards = Lines({"C240101-001\tFirst", "N2401011200ab\tSome notes", "S2401011200ab\t2401021300cd\t\tx ",
                                     "GNB", "L100.5\t2\tSold \xC3\xA4\t3010\tSHOP", "L-100.5", "H\tsource.txt\t7", "",
                                     "C240102-001\tSecond", "GNB", "L1\t2\t\t1930", "", "   ", "C240103-001", "L5\t\t\t1910"});
    struct Case {
        const char* name;
        std::string section;
        int32_t columns;
    };
    const Case kCases[] = {
        {"CR line ends", cards + "##End\r", 2},
        {"CR LF line ends", Lines({"C240101-001\tA", "GNB", "L1\t\t\t1910", "", "C240102-001\tB", "L2", "##End"}, "\r\n"), 1},
        {"LF CR line ends", Lines({"C240101-001\tA", "GNB", "L1\t\t\t1910", "", "C240102-001\tB", "L2", "##End"}, "\n\r"), 1},
        {"LF line ends and empty lines", Lines({"C240101-001\tA", "", "", "C240102-001\tB", "L2", "#"}, "\n"), 1},
        {"no end marker and no last line end", cards.substr(0, cards.size() - 1), 2},
        {"a title over lines, going on with a card key",
         "C240101-000\tA\rC240101-001\t" + LongText("C240101-002 rest\rGNB\rL1\r\rC240101-003\tX\r##End\r"), 1},
        {"a title over lines with CR LF line ends",
         "C240101-000\tA\r\nC240101-001\t" + LongText("C240101-002 rest\r\nL1\r\n##End\r\n", "\r\n"), 1},
        {"a title over lines with LF CR line ends",
         "C240101-000\tA\n\rC240101-001\t" + LongText("C240101-002 rest\n\rL1\n\r##End\n\r", "\n\r"), 1},
        {"notes over lines, going on with a marker", "C240101-001\tA\rN2401011200ab\t" + LongText("##End\rL1\r\rC240101-003\tX\r##End\r"), 1},
        {"a line text over lines", "C240101-001\tA\rL1\t" + LongText("C rest\t1910\rL2\r##End\r"), 1},
        {"options, damage and later keys", cards + Lines({"-LN\t3", "Cxyz\tNo date", "L", "L1e309", "L1\tinf", "Q\tlater", "##End"}), 2},
        {"bad bytes and marks", Lines({"C240101-001\tBad \xFF e\xCC\x81", "L1\t\t\xC3\t1910", "C240102-001\t\xF0\x9F\x98\x80", "##End"}), 1},
        {"lines after the section", cards + Lines({"##Templates", "C not a card", "##End"}), 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A piece one byte larger than the section holds all of it, giving the list each split
        // parse must equal.
        std::vector<std::string> whole = ParseInPieces(c.section, int64_t(c.section.size()) + 1, c.columns);
        ASSERT_FALSE(whole.empty());
        // Sizes of 1 to 3 bytes split every line end, CR LF and LF CR pairs included; 7 and 61 cut
        // lines at varied places; 4096 falls inside the long texts.
        for (int64_t pieceBytes : {1, 2, 3, 7, 61, 4096}) {
            SCOPED_TRACE(testing::Message() << "pieces of " << pieceBytes << " bytes");
            EXPECT_EQ(ParseInPieces(c.section, pieceBytes, c.columns), whole);
        }
    }
}

// What a piece leaves to the section reader, and what it reads itself, for each kind of line.
TEST(ParsedCardsPieceTest, RecordsThatCannotBeReadAloneAreLeftToTheReader)
{
    const std::string section = "C240101-001\t" + LongText("rest\rL1\t") + LongText("rest\t1910\r-LN\t2\rL2\r##End\r");
    // Pieces of one byte, so every record is split across pieces.
    std::vector<std::string> records = ParseInPieces(section, 1, 1);
    ASSERT_EQ(records.size(), 5u);
    // The record's kind is the number before the first space of its printed text.
    auto kind = [](const std::string& record) { return std::stoi(record.substr(0, record.find(' '))); };
    EXPECT_EQ(kind(records[0]), int(ParsedCardsPiece::Kind::record)) << records[0];  // title over lines 1-2
    EXPECT_NE(records[0].find("lines 1-2"), std::string::npos) << records[0];
    EXPECT_EQ(kind(records[1]), int(ParsedCardsPiece::Kind::record)) << records[1];  // line text over lines 3-4
    EXPECT_EQ(kind(records[2]), int(ParsedCardsPiece::Kind::record)) << records[2];  // the option
    EXPECT_EQ(kind(records[3]), int(ParsedCardsPiece::Kind::line)) << records[3];
    EXPECT_EQ(kind(records[4]), int(ParsedCardsPiece::Kind::end)) << records[4];
    // The end marker's line, counted as ParseInPieces counts lines from the section's start.
    EXPECT_NE(records[4].find("lines 7-7"), std::string::npos) << records[4];
}

}  // namespace
}  // namespace vek
