// The byte rows, the text cell and the ruler of the import preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/preview/PreviewRows.h"
#include "foundation/strings/CodePages.h"

namespace vek {
namespace {

// Copies the characters into a byte vector that stands for raw file content.
std::vector<uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

TEST(PreviewRowsTest, OffsetDigitsAndRowCounts)
{
    struct Case {
        int64_t size;
        int32_t digits;
        int64_t hexRows;
        int64_t decimalRows;
    };
    // Hex rows hold 16 bytes and decimal rows 10, so rows are size rounded up: 17 bytes give 2 and
    // 2, and 2^32 / 10 = 429,496,729.6 gives 429,496,730; the offset width grows past 4 hex digits
    // from 65,536 bytes on, and both counts stop at kPreviewRowLimit.
    const Case cases[] = {
        {0, 4, 0, 0},          // an empty file has no rows, and still 4 digits
        {1, 4, 1, 1},
        {16, 4, 1, 2},
        {17, 4, 2, 2},
        {65535, 4, 4096, 6554},
        {65536, 5, 4096, 6554},  // the fifth digit from 65,536 bytes on
        {int64_t(1) << 32, 8, int64_t(1) << 28, 429496730},
        {int64_t(1) << 40, 8, kPreviewRowLimit, kPreviewRowLimit},  // never more than 8 digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(HexOffsetDigits(c.size), c.digits);
        EXPECT_EQ(ByteRowCount(c.size, PreviewMode::hex), c.hexRows);
        EXPECT_EQ(ByteRowCount(c.size, PreviewMode::decimal), c.decimalRows);
        EXPECT_EQ(ByteRowCount(c.size, PreviewMode::records), 0);
    }
}

TEST(PreviewRowsTest, HexAndDecimalRows)
{
    ByteRowText row;
    std::vector<uint8_t> bytes = Bytes("Kaffe;-45,50\r\nA\x01");
    // Sixteen bytes in four groups of four, with a double space between groups; offset 0x1A30
    // padded to 5 digits; CR, LF and 0x01 show as dots in the text.
    FormatByteRow(row, PreviewMode::hex, 0x1A30, bytes, 5, kEncodingUtf8);
    EXPECT_EQ(row.offset, "01A30:");
    EXPECT_EQ(row.bytes, "4B 61 66 66  65 3B 2D 34  35 2C 35 30  0D 0A 41 01");
    EXPECT_EQ(row.text, "Kaffe;-45,50..A.");

    // Ten bytes per row, each right-aligned in three columns; the decimal offset "120:" is not
    // padded to the 5 digits passed.
    FormatByteRow(row, PreviewMode::decimal, 120, bytes, 5, kEncodingUtf8);
    EXPECT_EQ(row.offset, "120:");
    EXPECT_EQ(row.bytes, " 75  97 102 102 101  59  45  52  53  44");
    EXPECT_EQ(row.text, "Kaffe;-45,");

    // The last row of a file is short.
    FormatByteRow(row, PreviewMode::hex, 16, Bytes("AB"), 4, kEncodingUtf8);
    EXPECT_EQ(row.offset, "0010:");
    EXPECT_EQ(row.bytes, "41 42");
    EXPECT_EQ(row.text, "AB");
}

TEST(PreviewRowsTest, TextCellKeepsOnePlacePerByteOrUnit)
{
    struct Case {
        const char* name;
        std::string bytes;
        int32_t encoding;
        std::string text;
    };
    // A UTF-8 character is drawn at its lead byte and each continuation byte, cut sequence or
    // blank is a dot, so 8 bytes give 8 places; in UTF-16 each 2-byte unit takes one place and a
    // lone odd byte a dot.
    const Case cases[] = {
        {"UTF-8 continuation bytes are dots", "K\xC3\xA5l \xE2\x82\xAC", kEncodingUtf8, "K\xC3\xA5.l.\xE2\x82\xAC.."},
        {"UTF-8 cut by the row end", "a\xE2\x82", kEncodingUtf8, "a.."},
        {"UTF-8 starting inside a character", "\x82\xAC" "b", kEncodingUtf8, "..b"},
        {"code page: NUL and blank as dots", std::string("\x8E\0 x", 4), kEncodingPc8, "\xC3\x84..x"},
        {"UTF-16 LE units", std::string("A\0\xC5\0;\0", 6), kEncodingUtf16Le, "A\xC3\x85;"},
        {"UTF-16 BE units, odd byte", std::string("\0A\0", 3), kEncodingUtf16Be, "A."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        PreviewTextCell(out, Bytes(c.bytes), c.encoding);
        EXPECT_EQ(out, c.text);
    }
}

TEST(PreviewRowsTest, Ruler)
{
    // Every place is a dot, every fifth an x, and every tenth the last digit of its tens count:
    // place 30 shows 3 and place 1000 shows 0.
    EXPECT_EQ(RulerText(0), "");
    EXPECT_EQ(RulerText(4), "....");
    EXPECT_EQ(RulerText(30), "....x....1....x....2....x....3");
    // A width of 2500 is cut to kRulerLimit, and the 9 characters from index 1990 show the ruler
    // ends after place 1999.
    std::string longest = RulerText(2500);
    ASSERT_EQ(longest.size(), size_t(kRulerLimit));
    EXPECT_EQ(longest.substr(990, 10), "....x....0");  // position 1000: the last digit of 100
    EXPECT_EQ(longest.substr(1990), "....x....");       // cut after position 1999
    // A negative width gives an empty ruler, as zero does.
    EXPECT_EQ(RulerText(-3), "");
}

}  // namespace
}  // namespace vek
