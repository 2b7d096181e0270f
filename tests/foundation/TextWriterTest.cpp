// Tests of TextWriter: line ends, long and hex fields, markup escapes, elements and the clipboard writer.
#include "foundation/streams/TextWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/memory/BlockAllocator.h"
#include "foundation/streams/BlockCompressor.h"
#include "foundation/strings/CString.h"
#include "foundation/services/Clipboard.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/HeapText.h"
#include "foundation/xml/HtmlEntities.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"

namespace vek {
namespace {

using Write = std::function<void(TextWriter&)>;

// Builds a fresh writer, sets the encoding (UTF-8 unless given), runs the callback and returns
// everything the writer has buffered. The buffer is the whole output here because nothing is sent
// anywhere else. If SetEncoding fails, the test is marked failed but the callback still runs with
// the writer's previous encoding.
std::string Written(const Write& write, int32_t encoding = kEncodingUtf8)
{
    TextWriter writer;
    EXPECT_TRUE(writer.SetEncoding(encoding));
    write(writer);
    return std::string(writer.BufferedBytes());
}

// One named write sequence, together with the exact bytes it must produce under UTF-8 and the
// default tab separator and CR line end.
struct LineCase {
    const char* what;
    Write write;
    std::string expected;
};

// Each case goes through Written, so it gets its own writer and no separator, encoding or line-end
// state carries over between cases. SCOPED_TRACE puts the case name on any failure.
void RunCases(const std::vector<LineCase>& cases)
{
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Written(c.write), c.expected);
    }
}

// Checks the defaults of a new writer, and that a rejected encoding, by number or by name, leaves
// the current encoding unchanged.
TEST(TextWriterTest, FreshWriter)
{
    TextWriter writer;
    EXPECT_TRUE(writer.BufferedBytes().empty());
    EXPECT_EQ(writer.Encoding(), kEncodingUtf8);
    EXPECT_EQ(writer.Separator(), uint32_t('\t'));
    EXPECT_EQ(writer.LineEnd(), "\r");
    EXPECT_FALSE(writer.UseHtmlEntities());
    EXPECT_EQ(writer.Dialect(), MarkupDialect::html);
    // Encoding 9 is refused, and the check two lines down shows the writer is still UTF-8.
    EXPECT_FALSE(writer.SetEncoding(9));
    EXPECT_FALSE(writer.SetEncodingByName("Klingon"));
    EXPECT_EQ(writer.Encoding(), kEncodingUtf8);
    EXPECT_TRUE(writer.SetEncodingByName("PC-8"));
    EXPECT_EQ(writer.Encoding(), kEncodingPc8);
}

// Covers how each line writer lays out its output: tag or key, then separator, then value, then
// line end. It also covers which inputs write nothing at all.
TEST(TextWriterTest, RowsAndLines)
{
    // Several cases capture this heap text by reference, so it must outlive RunCases; it is
    // released at the end of the test.
    HeapText heap = NewHeapText("heap");
    // A length-prefixed string whose first byte, 3, is the count of bytes that follow.
    const uint8_t pascal[] = {3, 'p', 'a', 's'};
    RunCases({
        {"row with trailing empty fields",
         [](TextWriter& w) {
             // The output ends after "b": separators with no field after them before EndRow are
             // not written, so the result is "a\tb\r" and not "a\tb\t\t\r".
             w.PutText("a");
             w.PutSeparator();
             w.PutText("b");
             w.PutSeparator();
             w.PutSeparator();
             w.EndRow();
         },
         "a\tb\r"},
        {"flag lines", [](TextWriter& w) { w.WriteTaggedFlagLine('X', true); w.WriteKeyFlagLine("AB", false); },
         "X+\rAB-\r"},
        {"empty and null lines write nothing",
         [](TextWriter& w) {
             // Every call here gets empty, null, zero-length or zero-character input. The expected
             // output is empty, so none of them writes its tag, separator or line end either.
             w.WriteLine("");
             w.WriteLine(nullptr);
             w.WriteBytesLine("x", 0);
             w.WriteHeapTextLine(nullptr);
             w.WriteCharLine(0);
             w.WriteTaggedLine('T', "");
             w.WriteTaggedHeapTextLine('T', nullptr);
             w.WriteKeyTextLine("K", nullptr);
             w.WriteKeyHeapTextLine("K", nullptr);
             w.PutText(nullptr);
             w.PutPascalString(nullptr);
         },
         ""},
        {"tagged lines",
         [&](TextWriter& w) {
             // 5000000000 is beyond the int32 range, so the Int64 variant must print it in full.
             w.WriteTaggedLine('T', "text");
             w.WriteTaggedHeapTextLine('H', heap);
             w.WriteTaggedCharLine('C', 'x');
             w.WriteTaggedIntLine('I', -3);
             w.WriteTaggedNumberLine('N', 4);
             w.WriteTaggedInt64Line('L', 5000000000);
         },
         "T\ttext\rH\theap\rC\tx\rI\t-3\rN\t4\rL\t5000000000\r"},
        {"keyed lines",
         [&](TextWriter& w) {
             // Keyed lines share the tagged layout, but the key is a string of several characters
             // rather than a single tag character.
             w.WriteKeyTextLine("FZ", "v");
             w.WriteKeyHeapTextLine("HK", heap);
             w.WriteKeyCharLine("CK", '#');
             w.WriteKeyIntLine("IK", 7);
             w.WriteKeyNumberLine("NK", 8);
             w.WriteKeyInt64Line("LK", -9);
         },
         "FZ\tv\rHK\theap\rCK\t#\rIK\t7\rNK\t8\rLK\t-9\r"},
        {"plain lines",
         [&](TextWriter& w) {
             // WriteBytesLine uses only the count it is given: 5 bytes of "bytesXX" give "bytes".
             // The Put calls add no line end, so the pascal text, the heap text and 2.5 run
             // together.
             w.WriteLine("line");
             w.WriteBytesLine("bytesXX", 5);
             w.WriteHeapTextLine(heap);
             w.WriteCharLine('c');
             w.PutPascalString(pascal);
             w.PutHeapText(heap);
             w.PutDoubleDefault(2.5);
         },
         "line\rbytes\rheap\rc\rpasheap2.5"},
    });
    // Runs only after every case that borrowed the heap text has finished.
    SetHeapText(heap, nullptr);
}

// The stored line end holds at most three bytes, and it is cut only at a character boundary, never
// inside a multi-byte character.
TEST(TextWriterTest, LineEnds)
{
    struct Case {
        const char* what;
        std::function<void(TextWriter&)> set;
        std::string lineEnd;
    };
    // "abcd" keeps "abc". "a" plus a three-byte character would make four bytes, so the whole
    // character is dropped and only "a" is kept. A three-byte character on its own fits.
    const Case cases[] = {
        {"four bytes keep three", [](TextWriter& w) { w.SetLineEnd("abcd"); }, "abc"},
        {"a character is never split", [](TextWriter& w) { w.SetLineEnd("a\xE2\x82\xAC"); }, "a"},
        {"three-byte character", [](TextWriter& w) { w.SetLineEnd("\xE2\x80\xA8" "x"); }, "\xE2\x80\xA8"},
        {"CR LF", [](TextWriter& w) { w.SetLineEndCrLf(); }, "\r\n"},
        {"CR", [](TextWriter& w) { w.SetLineEndCrLf(); w.SetLineEndCr(); }, "\r"},
        {"one character", [](TextWriter& w) { w.SetLineEndChar('\n'); }, "\n"},
        {"none", [](TextWriter& w) { w.SetLineEnd(""); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextWriter writer;
        c.set(writer);
        EXPECT_EQ(writer.LineEnd(), c.lineEnd);
        // Writing "x" proves that WriteLine emits exactly the line end that LineEnd() reports.
        writer.WriteLine("x");
        EXPECT_EQ(std::string(writer.BufferedBytes()), "x" + c.lineEnd);
    }
    // Under UTF-16 the line end is encoded like any text.
    EXPECT_EQ(Written([](TextWriter& w) { w.SetLineEndCrLf(); w.WriteLine("a"); }, kEncodingUtf16Le),
              std::string("a\0\r\0\n\0", 6));
}

// The input is UTF-8 text. entities turns named HTML references on or off, and expected is the
// exact escaped output.
struct EscapeCase {
    const char* input;
    bool entities;
    std::string expected;
};

// Each case asks MarkupEscapedLength before writing, then compares that prediction with the bytes
// PutMarkupEscaped actually wrote. Any escape rule added to one of these two methods must
// therefore be added to the other.
void CheckEscapes(MarkupDialect dialect, const std::vector<EscapeCase>& cases)
{
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.input << "\" entities " << c.entities);
        TextWriter writer;
        writer.SetDialect(dialect);
        writer.SetUseHtmlEntities(c.entities);
        int64_t predicted = writer.MarkupEscapedLength(c.input);
        writer.PutMarkupEscaped(c.input);
        EXPECT_EQ(std::string(writer.BufferedBytes()), c.expected);
        EXPECT_EQ(predicted, static_cast<int64_t>(writer.BufferedBytes().size()));
    }
}

// In HTML, the markup characters become named references and every control becomes a two-digit
// decimal reference. A non-ASCII character becomes a named entity only when entities are on and
// the character has one; otherwise its UTF-8 bytes are copied. A four-byte sequence becomes one
// U+FFFD even with entities on.
TEST(TextWriterTest, HtmlEscapes)
{
    CheckEscapes(MarkupDialect::html, {
        {"a<b & c", false, "a&lt;b &amp; c"},
        {"\"q\" 'a' >", false, "&quot;q&quot; &apos;a&apos; &gt;"},
        {"\t", false, "&#09;"},
        {"\x01\n\r\x1F", false, "&#01;&#10;&#13;&#31;"},  // HTML keeps every control as a reference
        {"\xC3\xA9", true, "&eacute;"},
        {"\xC3\xA9", false, "\xC3\xA9"},
        {"\xC2\xAD", true, "\xC2\xAD"},  // the soft hyphen has no entity
        {"\xE2\x82\xAC \xCE\xB1 \xE2\x89\xA4", true, "&euro; &alpha; &le;"},
        {"\xE2\x82\xAC", false, "\xE2\x82\xAC"},
        // A bad byte is one U+FFFD and the text goes on (it used to end the text there).
        {"a\xFF" "b<", false, "a\xEF\xBF\xBD" "b&lt;"},
        {"a\xC3" "b", true, "a\xEF\xBF\xBD" "b"},
        {"\xF0\x9F\x98\x80!", true, "\xEF\xBF\xBD!"},
        {"", false, ""},
    });
}

// XML keeps tab, LF and CR as references and drops the other controls. The three-byte sequences
// between x, y and z are dropped too, while U+FFFD itself passes through unchanged.
TEST(TextWriterTest, XmlEscapes)
{
    CheckEscapes(MarkupDialect::xml, {
        {"a<b & c", false, "a&lt;b &amp; c"},
        {"\t\n\r", false, "&#09;&#10;&#13;"},
        // Controls that XML 1.0 forbids even as references are dropped.
        {"a\x01\x08\x0B\x0C\x1F" "b", false, "ab"},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", false, "xyz"},
        {"\xEF\xBF\xBD", false, "\xEF\xBF\xBD"},
        {"a\xFF" "b", false, "a\xEF\xBF\xBD" "b"},
        {"\xC3\xA9", true, "&eacute;"},
    });
    // The XML declaration switches a writer to XML escapes.
    TextWriter writer;
    // WriteXmlDeclaration writes the declaration and also changes the dialect, so text escaped
    // after it follows the XML rules.
    writer.WriteXmlDeclaration();
    EXPECT_EQ(writer.Dialect(), MarkupDialect::xml);
}

// Escaping and then decoding must give back the original bytes, for both entity settings. This
// holds only while CStrDecodeEntities knows every name the writer emits and the two-digit
// references it uses for controls 1 to 31.
TEST(TextWriterTest, EscapedTextDecodesBackToTheText)
{
    const char text[] = "\x01\x09\x1F <tag a=\"1\" b='2'> & \xC3\xA9\xC3\x9F \xE2\x82\xAC \xCE\xA9 \xC2\xAD end";
    for (bool entities : {false, true}) {
        SCOPED_TRACE(entities);
        TextWriter writer;
        writer.SetUseHtmlEntities(entities);
        writer.PutMarkupEscaped(text);
        String decoded;
        // The buffered bytes are copied with an explicit length. Decoding happens in place and
        // only shortens the text, so the length is reset to the value the decoder returns.
        decoded.AssignBytes(writer.BufferedBytes().data(), static_cast<int32_t>(writer.BufferedBytes().size()));
        decoded.SetLength(CStrDecodeEntities(decoded.Data()));
        EXPECT_STREQ(decoded.CStr(), text);
    }
}

// Markup keeps every character whatever the code page: one the page lacks was written as "." before,
// and HTML in a page browsers cannot decode (PC-8, Mac Roman CE) showed other letters.
TEST(TextWriterTest, EscapesInOtherEncodings)
{
    // é € < U+0001 U+1F600 (beyond U+FFFF, which text in memory never holds: U+FFFD)
    const char* const text = "\xC3\xA9\xE2\x82\xAC<\x01\xF0\x9F\x98\x80";
    // Each case gives an encoding, a dialect and the exact expected bytes. In a single-byte page,
    // a character the page holds is written as its byte, and other characters become decimal
    // references. PC-8 and Mac Roman CE under HTML reference every non-ASCII character. The
    // character beyond U+FFFF always ends up as U+FFFD, written as &#65533; outside UTF-8.
    const struct {
        const char* what;
        int32_t encoding;
        MarkupDialect dialect;
        std::string expected;
    } cases[] = {
        {"Latin 1, HTML", kEncodingLatin1, MarkupDialect::html, "\xE9&#8364;&lt;&#01;&#65533;"},
        {"PC-8, XML", kEncodingPc8, MarkupDialect::xml, "\x82&#8364;&lt;&#65533;"},
        {"PC-8, HTML", kEncodingPc8, MarkupDialect::html, "&#233;&#8364;&lt;&#01;&#65533;"},
        {"Mac Roman CE, HTML", kEncodingMacRomanCe, MarkupDialect::html, "&#233;&#8364;&lt;&#01;&#65533;"},
        {"Mac Roman, HTML", kEncodingMacRoman, MarkupDialect::html, "\x8E\xDB&lt;&#01;&#65533;"},
        {"UTF-8, HTML", kEncodingUtf8, MarkupDialect::html, "\xC3\xA9\xE2\x82\xAC&lt;&#01;\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextWriter writer;
        ASSERT_TRUE(writer.SetEncoding(c.encoding));
        writer.SetDialect(c.dialect);
        writer.PutMarkupEscaped(text);
        EXPECT_EQ(std::string(writer.BufferedBytes()), c.expected);
    }
    // In UTF-16 BE every character takes two bytes, high byte first, including the ASCII letters
    // of "&amp;". The character before it is written directly because UTF-16 can hold it; only "&"
    // is escaped.
    EXPECT_EQ(Written([](TextWriter& w) { w.PutMarkupEscaped("\xC3\xA9&"); }, kEncodingUtf16Be),
              std::string("\0\xE9\0&\0a\0m\0p\0;", 12));
}

TEST(TextWriterTest, ElementsAndAttributes)
{
    // Default-constructed and captured by reference for the double attribute case.
    NumberFormat format;
    // Every attribute is written with a leading space. PutAttribute skips empty and null values.
    // AllowEmpty writes an empty value but skips null. OrBareName writes the name alone for an
    // empty value. IfChanged writes nothing when both values are equal, including both null; it
    // writes the bare name when the new value is null, and the escaped value otherwise.
    // PutCharAttribute writes nothing for a tab.
    RunCases({
        {"element", [](TextWriter& w) { w.WriteElementLine("a", "x<y"); }, "<a>x&lt;y</a>\r"},
        {"null element", [](TextWriter& w) { w.WriteElementLine("a", nullptr); }, ""},
        {"optional element", [](TextWriter& w) { w.WriteElementLineOptional("a", nullptr); }, "<a></a>\r"},
        {"empty element", [](TextWriter& w) { w.WriteElementLine("a", ""); }, "<a></a>\r"},
        {"int element", [](TextWriter& w) { w.WriteIntElementLine("n", -42); }, "<n>-42</n>\r"},
        {"attribute", [](TextWriter& w) { w.PutAttribute("t", "a\"b"); }, " t=\"a&quot;b\""},
        {"empty attribute", [](TextWriter& w) { w.PutAttribute("t", ""); w.PutAttribute("t", nullptr); }, ""},
        {"allow empty", [](TextWriter& w) { w.PutAttributeAllowEmpty("t", ""); w.PutAttributeAllowEmpty("u", nullptr); },
         " t=\"\""},
        {"bare name", [](TextWriter& w) { w.PutAttributeOrBareName("c", ""); w.PutAttributeOrBareName("d", "1"); },
         " c d=\"1\""},
        {"if changed: same", [](TextWriter& w) { w.PutAttributeIfChanged("a", "x", "x"); w.PutAttributeIfChanged("b", nullptr, nullptr); },
         ""},
        {"if changed: null", [](TextWriter& w) { w.PutAttributeIfChanged("a", nullptr, "x"); }, " a"},
        {"if changed: empty", [](TextWriter& w) { w.PutAttributeIfChanged("a", "", nullptr); }, " a=\"\""},
        {"if changed: value", [](TextWriter& w) { w.PutAttributeIfChanged("a", "<", "x"); }, " a=\"&lt;\""},
        {"int attribute", [](TextWriter& w) { w.PutIntAttribute("n", 12); }, " n=\"12\""},
        {"double attribute", [&](TextWriter& w) { w.PutDoubleAttribute("d", 0.25, format); }, " d=\"0.25\""},
        {"char attribute", [](TextWriter& w) { w.PutCharAttribute("s", ';'); w.PutCharAttribute("t", '\t'); },
         " s=\";\""},
        // A quote as the character must not end the value early.
        {"quote as char attribute", [](TextWriter& w) { w.PutCharAttribute("q", '"'); }, " q=\"&quot;\""},
        {"bare text", [](TextWriter& w) { w.PutBareText("selected"); }, " selected"},
    });
}

TEST(TextWriterTest, DocumentHeads)
{
    // The returned callback sets the encoding first. A failed ASSERT_TRUE returns only from the
    // lambda, so the meta line is then not written and the output comparison fails as well.
    auto metaIn = [](int32_t encoding) -> Write {
        return [encoding](TextWriter& w) {
            ASSERT_TRUE(w.SetEncoding(encoding));
            w.WriteHtmlContentTypeMeta();
        };
    };
    // The charset declared in the meta line follows the writer's encoding. The system page is
    // declared as "macintosh". PC-8 and Mac Roman CE are declared as US-ASCII because their markup
    // is written entirely with references. The XML declaration names Latin 2 as "windows-1250".
    RunCases({
        {"doctype", [](TextWriter& w) { w.WriteHtmlDoctype(); },
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r"},
        {"meta", [](TextWriter& w) { w.WriteHtmlContentTypeMeta(); },
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\r"},
        {"meta, system page", metaIn(kEncodingSystem),
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=macintosh\"/>\r"},
        // Browsers know no name for these pages: their HTML is written in ASCII.
        {"meta, PC-8", metaIn(kEncodingPc8), "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=US-ASCII\"/>\r"},
        {"meta, Mac Roman CE", metaIn(kEncodingMacRomanCe),
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=US-ASCII\"/>\r"},
        {"xml", [](TextWriter& w) { w.WriteXmlDeclaration(); }, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r"},
        {"xml, Latin 2",
         [](TextWriter& w) {
             ASSERT_TRUE(w.SetEncoding(kEncodingLatin2));
             w.WriteXmlDeclaration();
         },
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r"},
        {"comment", [](TextWriter& w) { w.WriteHtmlComment("made by VEK"); }, "<!-- made by VEK -->\r"},
    });
}

// PutLongText joins its pieces with "/==" plus the line end, with no marker after the last piece.
// The cases show that up to 4208 bytes stay in one piece and longer text is cut into 4200-byte
// pieces. For 9000: cutting 4200 leaves 4800, which is over 4208, so another 4200 is cut and 600
// remain. For 4209: 4200 is cut and 9 remain.
TEST(TextWriterTest, LongTexts)
{
    struct Case {
        int32_t length;
        std::vector<int32_t> pieces;  // bytes of text per line
    };
    const Case cases[] = {
        {9000, {4200, 4200, 600}},
        {4208, {4208}},
        {4209, {4200, 9}},
        {1, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(static_cast<std::size_t>(c.length), 'x');
        HeapText heap = NewHeapText(text.c_str());
        std::string expected;
        // Builds the expected output from the piece lengths, putting a marker only between pieces.
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            expected.append(static_cast<std::size_t>(c.pieces[i]), 'x');
            if (i + 1 < c.pieces.size())
                expected += "/==\r";
        }
        EXPECT_EQ(Written([&](TextWriter& w) { w.PutLongText(heap); }), expected);
        SetHeapText(heap, nullptr);
    }
}

// Line breaks of every kind are coded, so a long text never breaks a line of the file it is in; a
// piece never ends inside a character, so every line stays well-formed text.
TEST(TextWriterTest, LongTextCodesLineBreaksAndCutsBetweenCharacters)
{
    // CR LF counts as a single break and, like a lone LF or a lone CR, becomes byte 0x03; a tab
    // becomes 0x04.
    HeapText heap = NewHeapText("a\r\nb\nc\rd\te");
    EXPECT_EQ(Written([&](TextWriter& w) { w.PutLongText(heap); }), "a\x03" "b\x03" "c\x03" "d\x04" "e");

    // After the leading "x", every character boundary falls on an odd offset, so a cut at 4200
    // would land inside a character. The text grows to 1 + 2 × 4500 = 9001 bytes.
    std::string text = "x";
    while (text.size() < 9000)
        text += "\xC3\xA9";  // the cut at 4200 falls inside a character
    SetHeapText(heap, text.c_str());
    for (int32_t encoding : {kEncodingUtf8, kEncodingLatin1}) {
        SCOPED_TRACE(encoding);
        std::string out = Written([&](TextWriter& w) { w.PutLongText(heap); }, encoding);
        std::string joined;
        std::size_t at = 0;
        int32_t lines = 0;
        // Splits the output at each marker. In UTF-8 a piece may be one or two bytes short of 4200
        // because the cut moves back to a character boundary. In Latin 1 each two-byte character
        // becomes one byte, so a piece is about half as long.
        for (std::size_t marker; (marker = out.find("/==\r", at)) != std::string::npos; at = marker + 4) {
            std::string piece = out.substr(at, marker - at);
            EXPECT_GE(piece.size(), encoding == kEncodingUtf8 ? 4198u : 2099u);
            if (encoding == kEncodingUtf8) {
                EXPECT_TRUE(Utf8IsValid(piece.data(), static_cast<int32_t>(piece.size())));
            }
            joined += piece;
            ++lines;
        }
        joined += out.substr(at);
        // 9001 bytes give two markers and therefore three pieces, in both encodings.
        EXPECT_EQ(lines, 2);
        // In Latin 1 the expected text is "x" followed by one byte for each of the (9001 − 1) / 2
        // = 4500 two-byte characters.
        std::string expected = encoding == kEncodingUtf8 ? text : "x" + std::string((text.size() - 1) / 2, '\xE9');
        EXPECT_EQ(joined, expected);
    }
    SetHeapText(heap, nullptr);
}

// Requires a leading '*' and reads the rest as pairs of hex digits, since the loop needs two
// characters for each byte. It then expands the bytes into a 40000-byte buffer, which is larger
// than any text used here, and returns only the result.length bytes that were produced.
std::string ExpandHexField(std::string_view field)
{
    EXPECT_FALSE(field.empty());
    EXPECT_EQ(field[0], '*');
    std::vector<uint8_t> packed;
    for (std::size_t i = 1; i + 1 < field.size(); i += 2)
        packed.push_back(static_cast<uint8_t>(std::stoi(std::string(field.substr(i, 2)), nullptr, 16)));
    std::vector<uint8_t> out(40000);
    ExpandResult result = ExpandBlock(out, packed);
    EXPECT_EQ(result.status, ExpandStatus::Complete);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(result.length));
}

TEST(TextWriterTest, CompressedHex)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "line " + std::to_string(i % 17) + "\t";
    text.resize(32767);
    std::string out = Written([&](TextWriter& w) { w.PutCompressedHex(text.c_str()); });
    // After the '*' at index 0, only uppercase hex digits may follow.
    EXPECT_EQ(out.find_first_not_of("0123456789ABCDEF", 1), std::string::npos);
    EXPECT_EQ(ExpandHexField(out), text);

    // One byte too long writes nothing, not even the '*'. By contrast, empty text writes only '*'
    // and null writes nothing.
    text += "!";  // 32768 bytes: too long
    EXPECT_EQ(Written([&](TextWriter& w) { w.PutCompressedHex(text.c_str()); }), "");
    EXPECT_EQ(Written([](TextWriter& w) { w.PutCompressedHex(""); }), "*");
    EXPECT_EQ(Written([](TextWriter& w) { w.PutCompressedHex(nullptr); }), "");
    // Bytes that cannot be compressed take up to twice their length, more than a fixed work block of
    // 20480 bytes would hold; all of them are written.
    std::mt19937 random(7);
    std::string noise;
    for (int i = 0; i < 15000; ++i)
        noise.push_back(static_cast<char>(1 + random() % 255));
    std::string field = Written([&](TextWriter& w) { w.PutCompressedHex(noise.c_str()); });
    EXPECT_GT(field.size(), 20480u);
    EXPECT_EQ(ExpandHexField(field), noise);
}

TEST(TextWriterTest, MemoryWriterGrowsForAnyWriteAndKeepsItsTextWhenMemoryRunsShort)
{
    TextWriter writer;
    // A single 100000-byte write must be taken in whole, which means the buffer has to grow past
    // its starting size.
    std::string big(100000, 'b');
    writer.PutTextBytes(big.data(), static_cast<int32_t>(big.size()));
    EXPECT_EQ(writer.BufferedBytes().size(), big.size());
    writer.PutText("tail");  // fits after the first growth

    std::string before(writer.BufferedBytes());
    std::string bigger(5 * big.size(), 'c');  // needs a new buffer
    // Both writes between the two MemFailAllocationsAfter calls need a new buffer. The test
    // expects them to add nothing at all, not even part of their text, and the earlier content
    // must stay intact.
    MemFailAllocationsAfter(0);
    writer.PutTextBytes(bigger.data(), static_cast<int32_t>(bigger.size()));
    writer.WriteLine(bigger.c_str());
    MemFailAllocationsAfter(-1);
    EXPECT_EQ(std::string(writer.BufferedBytes()), before);
    // After MemFailAllocationsAfter(-1), writing works again and appends after the kept text.
    writer.WriteLine("!");
    EXPECT_EQ(std::string(writer.BufferedBytes()), before + "!\r");
}

TEST(TextWriterTest, EntityTable)
{
    // The table holds 169 entries. Code points without a name get null from FindEntityEntry. For
    // code points with a name, FindHtmlEntity must return the same entry pointer.
    EXPECT_EQ(HtmlEntityTable().size(), 169u);
    struct Case {
        uint32_t codePoint;
        const char* name;
    };
    const Case cases[] = {
        {'"', "&quot;"},     {'\'', "&apos;"},   {0xA0, "&nbsp;"},     {0xA8, nullptr},  {0xAD, nullptr},
        {0xAF, nullptr},     {0xB4, nullptr},    {0xB8, nullptr},      {0xE9, "&eacute;"}, {0xFF, "&yuml;"},
        {0x152, "&OElig;"},  {0x3A2, nullptr},   {0x3C2, "&sigmaf;"},  {0x3A9, "&Omega;"}, {0x20AC, "&euro;"},
        {0x2265, "&ge;"},    {'a', nullptr},     {0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePoint);
        const HtmlEntity* entity = FindEntityEntry(c.codePoint);
        if (c.name == nullptr) {
            EXPECT_EQ(entity, nullptr);
        } else {
            ASSERT_NE(entity, nullptr);
            EXPECT_STREQ(entity->name, c.name);
            EXPECT_EQ(FindHtmlEntity(c.codePoint), entity);
        }
    }
}

TEST(TextWriterTest, DecodingEntities)
{
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"&lt;b&gt;", "<b>"},
        {"&#09;", "\t"},
        {"&#65;", "&#65;"},  // above 31
        {"&#00;", "&#00;"},
        {"&#0a;", "&#0a;"},  // not two digits
        {"&zzz;", "&zzz;"},
        {"&amp;lt;", "&lt;"},  // decoded once
        {"&eacute;t&eacute;", "\xC3\xA9t\xC3\xA9"},  // as UTF-8, the form of all text in memory
        {"&euro;&le;", "\xE2\x82\xAC\xE2\x89\xA4"},
        {"a & b", "a & b"},
        {"&", "&"},
        {"&#1", "&#1"},
        {"&nbsp", "&nbsp"},  // a name needs its ";"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // 64 bytes is larger than every input, and decoding only shortens the text, so the
        // in-place decode stays within the buffer.
        char buffer[64];
        std::strcpy(buffer, c.input);
        // The return value is the decoded length. The cases show that only names ending in ";" and
        // two-digit references from 1 to 31 are decoded, in a single pass; anything else is left
        // as it was.
        EXPECT_EQ(CStrDecodeEntities(buffer), static_cast<int32_t>(std::strlen(c.expected)));
        EXPECT_STREQ(buffer, c.expected);
    }
}

// Records each PutText call in order. GetText returns the last recorded text, or an empty string
// if nothing was put.
class RecordingClipboard final : public ClipboardService {
public:
    ~RecordingClipboard() override = default;
    void PutText(std::string_view text) override { puts.emplace_back(text); }
    std::string GetText() override { return puts.empty() ? std::string() : puts.back(); }
    std::vector<std::string> puts;
};

// A ClipboardWriter hands its buffered text to the current clipboard service only when it is
// destroyed, and does so in a single PutText call.
TEST(ClipboardWriterTest, TextGoesToTheClipboardWhenTheWriterGoes)
{
    {
        ClipboardWriter writer;
        writer.WriteLine("## Selection");
        writer.WriteTaggedLine('V', "x");
    }
    EXPECT_EQ(Service<ClipboardService>::Get().GetText(), "## Selection\rV\tx\r");

    RecordingClipboard recording;
    {
        // The writer is declared after the replacement, so it is destroyed first, while the
        // recording service is still installed. Swapping the two declarations would send the text
        // to the default service instead.
        ScopedService<ClipboardService> replaced(&recording);
        ClipboardWriter writer;
        writer.PutText("to the desktop");
    }
    ASSERT_EQ(recording.puts.size(), 1u);
    EXPECT_EQ(recording.puts[0], "to the desktop");
    // Once the scope ends, the default service is back, and it still holds the earlier text
    // untouched by the replaced writer.
    EXPECT_EQ(Service<ClipboardService>::Get().GetText(), "## Selection\rV\tx\r");
}

}  // namespace
}  // namespace vek
