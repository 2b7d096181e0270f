// Tests of CodePages: the tables, encoding names, the converter and the system code page.
#include "foundation/strings/CodePages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/strings/ByteTextConverter.h"
#include "foundation/strings/CString.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/strings/String.h"
#include "foundation/services/SystemLocale.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/Utf8.h"

namespace vek {
namespace {

// A locale that prefers the given localizations.
class FixedLocale final : public SystemLocale {
public:
    explicit FixedLocale(std::vector<std::string> preferred) : preferred(std::move(preferred)) {}
    std::vector<std::string> PreferredLocalizations() const override { return preferred; }
    LocaleSeparators NumberSeparators() const override { return LocaleSeparators(); }

private:
    std::vector<std::string> preferred;
};

// Encodes each code point with Utf8EncodeChar into a 4-byte scratch buffer and appends as many
// bytes as it reports. Four bytes hold any UTF-8 sequence, and append takes an explicit length, so
// no terminator is needed.
std::string Utf8Of(const std::vector<uint32_t>& codePoints)
{
    std::string text;
    for (uint32_t c : codePoints) {
        char bytes[4];
        text.append(bytes, static_cast<std::size_t>(Utf8EncodeChar(bytes, c)));
    }
    return text;
}

// ASCII and every character of a page: a text that page, and any page holding all of it, can carry.
std::string PageSample(int32_t page)
{
    // Collects printable ASCII 32 to 126, then tab and CR, then every entry of the page's table.
    // It dereferences CodePageTable(page), so only ids that have a table may be passed; the UTF
    // ids give nullptr, as TablesAndFallbacks shows.
    std::vector<uint32_t> chars;
    for (uint32_t c = 32; c < 127; ++c)
        chars.push_back(c);
    chars.push_back('\t');
    chars.push_back('\r');
    for (char16_t c : *CodePageTable(page))
        chars.push_back(c);
    return Utf8Of(chars);
}

// Non-page encodings count as holding every text. For a page, it walks the text until Utf8NextChar
// returns 0 and fails at the first character whose byte from CodePageByteFromChar is 0. A 0 byte
// marks a character the page lacks, as the euro check in KnownPointsOfEachPage shows.
bool EncodingHolds(int32_t encoding, const std::string& text)
{
    if (!IsCodePageEncoding(encoding))
        return true;
    const char* p = text.c_str();
    while (uint32_t c = Utf8NextChar(p)) {
        if (CodePageByteFromChar(c, encoding) == 0)
            return false;
    }
    return true;
}

// Writes the text through the writer's encoder and reads the bytes back through the converter.
std::string RoundTrip(const std::string& text, int32_t encoding)
{
    // Puts the text through the writer's encoder, so any replacement or dropping by the encoder
    // shows up as a mismatch after decoding.
    TextWriter writer;
    EXPECT_TRUE(writer.SetEncoding(encoding));
    writer.PutText(text.c_str());
    std::string_view bytes = writer.BufferedBytes();
    ByteTextConverter converter;
    converter.SetEncoding(encoding);
    // Each input byte decodes to at most 3 UTF-8 bytes, and the converter wants 3 bytes of room
    // before each character, hence 3n+3. For example, 4 input bytes get a 15-byte buffer, so the
    // converter never stops for lack of room.
    std::string back(3 * bytes.size() + 3, '\0');
    int32_t consumed = 0;
    int32_t n = converter.Convert(back.data(), static_cast<int32_t>(back.size()), bytes.data(),
                                  static_cast<int32_t>(bytes.size()), &consumed);
    // If the converter had stopped early, consumed would fall short of the input length and the
    // comparison below would hide the cause.
    EXPECT_EQ(consumed, static_cast<int32_t>(bytes.size()));
    // Cuts the zero-filled buffer down to the bytes actually produced.
    back.resize(static_cast<std::size_t>(n));
    return back;
}

// Tests here change process-wide state: the system code page and the interface language. TearDown
// puts both back to their start-up values so later tests see Mac Roman and language 0.
class CodePageTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetSystemCodePage(kEncodingMacRoman);
        SetUiLanguage(0);
    }
};

TEST_F(CodePageTest, KnownPointsOfEachPage)
{
    struct Case {
        int32_t encoding;
        uint8_t byte;
        uint32_t codePoint;
    };
    const Case cases[] = {
        {kEncodingMacRoman, 0x80, 0x00C4},   {kEncodingMacRoman, 0x8E, 0x00E9},   {kEncodingMacRoman, 0xA5, 0x2022},
        {kEncodingMacRoman, 0xDB, 0x20AC},   {kEncodingMacRoman, 0xF0, 0xF8FF},   {kEncodingMacRoman, 0xFF, 0x02C7},
        {kEncodingMacRomanCe, 0x81, 0x0100}, {kEncodingMacRomanCe, 0x89, 0x010C}, {kEncodingMacRomanCe, 0xDB, 0x0158},
        {kEncodingMacRomanCe, 0xE1, 0x0160}, {kEncodingMacRomanCe, 0xF1, 0x016E}, {kEncodingMacRomanCe, 0xFF, 0x02C7},
        {kEncodingLatin1, 0x80, 0x0080},     {kEncodingLatin1, 0x8A, 0x0160},     {kEncodingLatin1, 0x9F, 0x0178},
        {kEncodingLatin1, 0xA4, 0x00A4},     {kEncodingLatin1, 0xE9, 0x00E9},     {kEncodingLatin2, 0x80, 0x20AC},
        {kEncodingLatin2, 0x81, 0x0081},     {kEncodingLatin2, 0x8A, 0x0160},     {kEncodingLatin2, 0x9E, 0x017E},
        {kEncodingLatin2, 0xE8, 0x010D},     {kEncodingLatin2, 0xF8, 0x0159},     {kEncodingPc8, 0x80, 0x00C7},
        {kEncodingPc8, 0x82, 0x00E9},        {kEncodingPc8, 0x9E, 0x20A7},        {kEncodingPc8, 0xB0, 0x2591},
        {kEncodingPc8, 0xE1, 0x00DF},        {kEncodingPc8, 0xFF, 0x00A0},
    };
    // Each pair is checked in both directions: byte to code point, then code point back to the
    // same byte.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.encoding << " byte " << int(c.byte));
        EXPECT_EQ(CodePageCharToUnicode(c.byte, c.encoding), c.codePoint);
        EXPECT_EQ(CodePageByteFromChar(c.codePoint, c.encoding), c.byte);
    }
    EXPECT_EQ(CodePageByteFromChar(0x20AC, kEncodingLatin1), 0);  // not in that page
    // ASCII maps to itself even in PC-8.
    EXPECT_EQ(CodePageByteFromChar('A', kEncodingPc8), 'A');
}

TEST_F(CodePageTest, EveryPageHoldsEachCharacterOnce)
{
    // Runs over the page ids from Mac Roman to PC-8, which are ids 4 to 8 by the EncodingNames
    // cases.
    for (int32_t page = kEncodingMacRoman; page <= kEncodingPc8; ++page) {
        SCOPED_TRACE(page);
        for (int32_t byte = 0; byte < 256; ++byte) {
            uint32_t c = CodePageCharToUnicode(static_cast<uint8_t>(byte), page);
            // Bytes below 0x80 must be exactly those that map below 0x80, so ASCII is shared by
            // every page and never produced by a high byte.
            EXPECT_EQ(byte < 0x80, c < 0x80) << byte;
            // Mapping back must give the same byte, so no two bytes of a page share a character.
            EXPECT_EQ(CodePageByteFromChar(c, page), byte) << byte;
        }
    }
}

TEST_F(CodePageTest, TablesAndFallbacks)
{
    // Ids without an 8-bit page have no table: the UTF encodings and out-of-range ids such as 9
    // and -1.
    EXPECT_EQ(CodePageTable(kEncodingUtf8), nullptr);
    EXPECT_EQ(CodePageTable(kEncodingUtf16Be), nullptr);
    EXPECT_EQ(CodePageTable(9), nullptr);
    EXPECT_EQ(CodePageTable(-1), nullptr);
    // The conversions take page 6 where the id has no page.
    EXPECT_EQ(CodePageCharToUnicode(0x8A, kEncodingUtf8), 0x0160u);
    EXPECT_EQ(CodePageByteFromChar(0x00E9, 42), 0xE9);
}

TEST_F(CodePageTest, SystemCodePageFollowsTheInterfaceLanguageNotTheLocale)
{
    // Before start-up: Mac Roman, the page of the English interface.
    EXPECT_EQ(SystemCodePage(), kEncodingMacRoman);
    EXPECT_EQ(CodePageTable(kEncodingSystem), CodePageTable(kEncodingMacRoman));
    SetSystemCodePage(kEncodingLatin2);  // only the two Mac pages are system pages
    EXPECT_EQ(SystemCodePage(), kEncodingMacRoman);

    struct Case {
        const char* name;
        std::vector<std::string> preferred;
        int32_t available;
        int32_t page;
    };
    const Case cases[] = {
        {"Czech before an English Latin-1 locale", {"cs", "en_US.ISO-8859-1"}, 1, kEncodingMacRomanCe},
        {"Slovak", {"sk_SK.UTF-8"}, 10, kEncodingMacRomanCe},
        {"German before a Czech Latin-2 locale", {"de", "cs_CZ.ISO-8859-2"}, 7, kEncodingMacRoman},
        {"no language", {}, 1, kEncodingMacRoman},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The locale is registered only for this loop body; the ScopedService ends before the next
        // case builds its own.
        FixedLocale locale(c.preferred);
        ScopedService<SystemLocale> registered(&locale);
        // The language is marked available only around SetLanguageAndCodePage, then its earlier
        // state is restored, so one case's availability does not leak into the next.
        bool wasAvailable = IsLanguageAvailable(c.available);
        SetLanguageAvailable(c.available, true);
        SetLanguageAndCodePage();
        SetLanguageAvailable(c.available, wasAvailable);
        EXPECT_EQ(SystemCodePage(), c.page);
        EXPECT_EQ(CodePageTable(kEncodingSystem), CodePageTable(c.page));
        // 0x010C sits at byte 0x89 in Mac Roman CE and is absent from Mac Roman. Writing through
        // kEncodingSystem therefore shows which page the system id now resolves to.
        EXPECT_EQ(CodePageByteFromChar(0x010C, kEncodingSystem), c.page == kEncodingMacRomanCe ? 0x89 : 0);
    }
}

TEST_F(CodePageTest, EncodingNames)
{
    struct Case {
        const char* name;
        int32_t encoding;
    };
    const Case cases[] = {
        {"iso-8859-2", 7},        {"UTF-16 LE", 1},        {"utf-16be", 2},        {"Win", 6},
        {"System Codepage", 3},   {"MacRomanCE", 5},       {"macroman", 4},        {"PC-8", 8},
        {"cp437 DOS", -1},        {"", -1},                {"latin-2", 7},         {"Windows-1252", 6},
        {"8bit", 3},              {"default", 3},          {"xyz", -1},
        // Display names stand for their own encodings (by prefix alone, the first two would read
        // as Mac Roman and Latin 1).
        {"Macintosh Roman CE", 5}, {"Windows Latin 2", 7}, {"PC DOS OEM", 8},     {"UTF-16 BE", 2},
        // Only the first 31 bytes of a name count.
        {"                               UTF-8", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodingFromName(c.name), c.encoding);
    }
    // Every id's short and display names must read back as that id. The IANA name of the system id
    // reads back as the current system page instead, since that is the page such a name stands
    // for.
    for (int32_t id = 0; id < kEncodingCount; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(EncodingFromName(EncodingShortName(id)), id);
        EXPECT_EQ(EncodingFromName(EncodingDisplayName(id)), id);
        // The names XML declarations and HTML charsets carry read back as the page they name.
        EXPECT_EQ(EncodingFromName(EncodingIanaName(id)), id == kEncodingSystem ? SystemCodePage() : id);
    }
    // Formats that must name their encoding as written take a whole name only ("#FORMAT PC9" was
    // read as PC8 without a word).
    const Case exact[] = {
        {"PC8", 8},   {"pc-8", 8},      {"PC DOS OEM", 8}, {"IBM437", 8},     {"UTF-8", 0},  {"utf8", 0},
        {"windows-1252", 6}, {"macintosh", 4}, {"SysPage", 3}, {"PC9", -1},     {"PC", -1},    {"MacRomanXYZ", -1},
        {"Win", -1},  {"latin-2", -1},  {"", -1},          {"8bit", -1},
    };
    // Exact matching rejects prefixes, such as PC9 and MacRomanXYZ, and loose aliases that
    // EncodingFromName accepts, such as Win, latin-2 and 8bit.
    for (const Case& c : exact) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodingFromExactName(c.name), c.encoding);
    }
    for (int32_t id = 0; id < kEncodingCount; ++id) {
        EXPECT_EQ(EncodingFromExactName(EncodingShortName(id)), id);
        EXPECT_EQ(EncodingFromExactName(EncodingDisplayName(id)), id);
    }
    EXPECT_STREQ(EncodingShortName(3), "SysPage");
    EXPECT_STREQ(EncodingIanaName(kEncodingPc8), "IBM437");
    // Ids past the last encoding give nullptr from every name function, not an empty string.
    EXPECT_EQ(EncodingIanaName(9), nullptr);
    EXPECT_STREQ(EncodingDisplayName(6), "Windows Latin 1");
    EXPECT_EQ(EncodingShortName(9), nullptr);
    EXPECT_EQ(EncodingDisplayName(-1), nullptr);
}

TEST_F(CodePageTest, SampleTextsComeBackThroughEveryEncodingThatHoldsThem)
{
    // Samples are plain ASCII with a tab, a mix of ASCII and non-ASCII characters, and one sample
    // per page from PageSample.
    std::vector<std::string> samples = {"Plain ASCII, 123; tab\there.", Utf8Of({'K', 0x00F6, 'r', 0x20AC, 0x2013})};
    for (int32_t page = kEncodingMacRoman; page <= kEncodingPc8; ++page)
        samples.push_back(PageSample(page));
    int32_t heldSomewhere = 0;
    for (std::size_t s = 0; s < samples.size(); ++s) {
        for (int32_t encoding = 0; encoding < kEncodingCount; ++encoding) {
            // Encodings that cannot carry a sample are skipped, since they would write "." or drop
            // characters and the round trip could not match.
            if (!EncodingHolds(encoding, samples[s]))
                continue;
            SCOPED_TRACE(testing::Message() << "sample " << s << " encoding " << encoding);
            // Counts every sample and encoding pair actually tested, for the check after the
            // loops.
            ++heldSomewhere;
            EXPECT_EQ(RoundTrip(samples[s], encoding), samples[s]);
            if (IsCodePageEncoding(encoding)) {
                // The same through the conversion functions and the string members.
                std::string bytes(samples[s].size() + 1, '\0');
                // Every character takes at least one UTF-8 byte and exactly one page byte, so the
                // sample's size plus a terminator is enough room. The returned count trims the
                // buffer.
                bytes.resize(static_cast<std::size_t>(Utf8ToCodePage(bytes.data(), samples[s].c_str(), encoding)));
                // CodePageUtf8Length gives the exact UTF-8 size of the page bytes; one more byte
                // is added for the terminator.
                std::string back(static_cast<std::size_t>(CodePageUtf8Length(bytes.c_str(), encoding)) + 1, '\0');
                back.resize(static_cast<std::size_t>(CodePageToUtf8(back.data(), bytes.c_str(), encoding)));
                EXPECT_EQ(back, samples[s]);
                // The String members must give the same page bytes and the same UTF-8 text as the
                // free functions.
                String text;
                text.AssignCStr(samples[s].c_str());
                text.ConvertToCodePage(encoding);
                EXPECT_EQ(std::string(text.CStr()), bytes);
                text.ConvertFromCodePage(encoding);
                EXPECT_EQ(std::string(text.CStr()), samples[s]);
            }
        }
    }
    // UTF-8 and both UTF-16 encodings hold every text, so each sample is tested in at least two
    // encodings.
    EXPECT_GE(heldSomewhere, 2 * static_cast<int32_t>(samples.size()));  // UTF-8 and UTF-16 at least
}

TEST_F(CodePageTest, Utf8ToCodePageDropsWhatThePageLacks)
{
    // A euro sign (not in page 6), a bad byte and a 4-byte sequence are dropped; é stays.
    const char text[] = "a\xE2\x82\xAC" "b\xFF" "c\xF0\x9F\x98\x80" "d\xC3\xA9";
    // Output never grows here, since each kept character takes one page byte against one or more
    // UTF-8 bytes. A buffer the size of the input is therefore enough.
    char out[sizeof text];
    // The 5 kept characters are a, b, c, d and é; the rest is dropped without any replacement
    // byte.
    EXPECT_EQ(Utf8ToCodePage(out, text, kEncodingLatin1), 5);
    EXPECT_STREQ(out, "abcd\xE9");
    // A null input counts as empty: the result is 0 and the output is still terminated.
    EXPECT_EQ(Utf8ToCodePage(out, nullptr, kEncodingLatin1), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(CodePageToUtf8(out, nullptr, kEncodingLatin1), 0);
    // Byte 0xDB in Mac Roman is U+20AC, which takes 3 bytes in UTF-8.
    EXPECT_EQ(CodePageUtf8Length("\xDB", kEncodingMacRoman), 3);
}

TEST_F(CodePageTest, StringConversionsStopAtTheGrowthLimitBetweenCharacters)
{
    // 20000 bytes of 0x8A would be 40000 bytes of UTF-8 (U+0160); the string keeps whole characters.
    std::string pageText(20000, '\x8A');
    String text;
    text.AssignCodePageText(pageText.c_str(), kEncodingLatin1);
    // Each 0x8A becomes 2 UTF-8 bytes, so conversion stops once the next character would pass
    // kGrowthLimit. Length equals the limit here, and the count check below confirms no character
    // was cut in half.
    EXPECT_EQ(text.Length(), String::kGrowthLimit);
    EXPECT_TRUE(Utf8IsValid(text.CStr(), text.Length()));
    EXPECT_EQ(Utf8CharCount(text.CStr()), String::kGrowthLimit / 2);

    text.AssignCStr("x\xC5\xA0y");
    // The source points one byte into the string's own buffer, past the "x". The converter must
    // read it fully before overwriting, which gives 0x8A for Š and then "y".
    text.AssignUtf8AsCodePage(text.CStr() + 1, kEncodingLatin1);  // from inside its own buffer
    EXPECT_STREQ(text.CStr(), "\x8Ay");
    text.AssignCodePageText(text.CStr(), kEncodingLatin1);
    EXPECT_STREQ(text.CStr(), "\xC5\xA0y");
    // A null source empties the string instead of failing.
    text.AssignCodePageText(nullptr, kEncodingLatin1);
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(CodePageTest, EncodedCodePoints)
{
    struct Case {
        uint32_t codePoint;
        int32_t encoding;
        std::string expected;
    };
    const Case cases[] = {
        {0x20AC, kEncodingUtf8, "\xE2\x82\xAC"},
        {0x20AC, kEncodingUtf16Le, std::string("\xAC\x20", 2)},
        {0x0041, kEncodingUtf16Be, std::string("\x00\x41", 2)},
        {0x20AC, kEncodingMacRoman, "\xDB"},
        {0x20AC, kEncodingLatin1, ""},  // the page lacks it: nothing, not a NUL character
        {0x00E9, kEncodingPc8, "\x82"},
        {0x1F600, kEncodingUtf16Le, std::string("\xFD\xFF", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.codePoint << " in " << c.encoding);
        // The longest expected output is 3 bytes, so 8 bytes leave room for the terminator the
        // function writes.
        char buffer[8];
        int32_t n = CodePointToEncodedCStr(buffer, c.codePoint, c.encoding);
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), c.expected);
        // The terminator follows the written bytes even when n is 0 for a character the page
        // lacks.
        EXPECT_EQ(buffer[n], 0);
    }
}

TEST_F(CodePageTest, ByteOrderMarks)
{
    // UTF-8 has a 3-byte mark, and the two UTF-16 marks differ in their first byte. Pages,
    // including the system page, get none.
    EXPECT_EQ(ByteOrderMark(kEncodingUtf8).size(), 3u);
    EXPECT_EQ(ByteOrderMark(kEncodingUtf16Le)[0], 0xFF);
    EXPECT_EQ(ByteOrderMark(kEncodingUtf16Be)[0], 0xFE);
    EXPECT_TRUE(ByteOrderMark(kEncodingMacRoman).empty());
    EXPECT_TRUE(ByteOrderMark(kEncodingSystem).empty());
}

TEST_F(CodePageTest, ConverterDecodesEveryInputForm)
{
    struct Case {
        int32_t encoding;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {kEncodingUtf8, "a\xFF" "b", "a\xEF\xBF\xBD" "b"},  // a bad byte is U+FFFD, and the text goes on
        {kEncodingUtf16Le, std::string("a\0\xAC\x20", 4), "a\xE2\x82\xAC"},
        {kEncodingUtf16Be, std::string("\xD8\x3D\xDE\x00\0b", 6), "\xEF\xBF\xBD" "b"},  // a pair: one U+FFFD
        {kEncodingUtf16Le, std::string("\x00\xDC" "a", 3), "\xEF\xBF\xBD\xEF\xBF\xBD"},  // lone surrogate, odd byte
        {kEncodingMacRoman, "\x8E\xDB", "\xC3\xA9\xE2\x82\xAC"},
        {kEncodingSystem, "\x80", "\xC3\x84"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        ByteTextConverter converter;
        converter.SetEncoding(c.encoding);
        char out[64];
        // Convert is called without the consumed pointer, so only its return value, the number of
        // output bytes, is used.
        int32_t n = converter.Convert(out, sizeof out, c.input.data(), static_cast<int32_t>(c.input.size()));
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), c.expected);
    }
}

TEST_F(CodePageTest, ConverterStopsShortOfTheCapacityAndSaysWhere)
{
    ByteTextConverter converter;
    converter.SetEncoding(kEncodingLatin1);
    const char input[] = "\xE9\xE9\xE9\xE9";  // 2 UTF-8 bytes each
    char out[8];
    int32_t consumed = 0;
    // Room for 3 bytes must remain before each character, so 6 bytes fit into 8.
    int32_t n = converter.Convert(out, sizeof out, input, 4, &consumed);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(consumed, 3);
    // The resumed call starts at the first unconverted byte and converts the last character,
    // giving 2 bytes.
    n = converter.Convert(out, sizeof out, input + consumed, 4 - consumed, &consumed);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(consumed, 1);
    // With a capacity of 2, the 3-byte room rule fails before the first character, so nothing is
    // written.
    EXPECT_EQ(converter.Convert(out, 2, input, 4), 0);
}

TEST_F(CodePageTest, ConverterMapsCharacters)
{
    ByteTextConverter converter;
    converter.SetEncoding(kEncodingMacRoman);
    // Pairs of equal characters change nothing; ä (0x8A in Mac Roman) becomes A, a becomes b.
    converter.SetCharMappings("x\xC3\xA4" "a", "x" "A" "b");
    char out[16];
    int32_t n = converter.Convert(out, sizeof out, "\x8A" "ax", 3);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), "Abx");
    // Changing the encoding keeps the mappings, as the second conversion still maps ä and a.
    converter.SetEncoding(kEncodingUtf8);
    n = converter.Convert(out, sizeof out, "\xC3\xA4" "a", 3);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), "Ab");
    // Passing null for both strings clears the mappings, so "a" converts unchanged.
    converter.SetCharMappings(nullptr, nullptr);  // back to no map
    n = converter.Convert(out, sizeof out, "a", 1);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), "a");
}

}  // namespace
}  // namespace vek
