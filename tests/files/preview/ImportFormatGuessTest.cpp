// The format guess of a new sample file: encoding, terminator, separator and layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/preview/ImportFormatGuess.h"
#include "foundation/strings/CodePages.h"

namespace vek {
namespace {

// A new import setup's format: UTF-8, CR, tab, separated.
constexpr ImportFileFormat kFreshSetup{kEncodingUtf8, '\r', '\t', false};

// Appends line to itself times over, so a zero or negative count gives an empty string;
// Repeat("a;b;c\n", 40) gives 240 bytes.
std::string Repeat(std::string_view line, int32_t times)
{
    std::string text;
    for (int32_t i = 0; i < times; ++i)
        text += line;
    return text;
}

// Each char becomes one little-endian 16-bit unit by following it with a zero byte, which matches
// UTF-16 only for ASCII input; with mark set the FF FE byte-order mark comes first, so "ab" gives
// FF FE 61 00 62 00.
std::string Utf16Le(std::string_view ascii, bool mark)
{
    std::string out = mark ? std::string("\xFF\xFE") : std::string();
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Hands the sample's bytes and size to the guesser as unsigned bytes; the setup is the format the
// guess starts from, and the empty-file case shows it coming back unchanged.
ImportFileFormat Guess(const std::string& sample, const ImportFileFormat& setup)
{
    return GuessImportFileFormat({reinterpret_cast<const uint8_t*>(sample.data()), sample.size()}, setup);
}

TEST(ImportFormatGuessTest, BankFiles)
{
    // Every case states the whole expected format, and all four fields are compared, so a guess
    // that changes more than intended also fails.
    struct Case {
        const char* name;
        std::string sample;
        ImportFileFormat setup;
        ImportFileFormat expected;
    };
    // Line i reads "2026-01-<10 + i % 20>;Card payment i;-i,50", so each line has two semicolons
    // and one decimal comma inside a field, and the semicolon must still win.
    std::string numbered;
    for (int32_t i = 0; i < 1000; ++i)
        numbered += "2026-01-" + std::to_string(10 + i % 20) + ";Card payment " + std::to_string(i) + ";-" + std::to_string(i) + ",50\n";
    const Case cases[] = {
        {"1,000 semicolon lines with LF", numbered, kFreshSetup, {kEncodingUtf8, '\n', ';', false}},
        {"semicolon CSV, quoted fields, decimal commas, CRLF",
         "\"Datum\";\"Text\";\"Belopp\"\r\n" + Repeat("\"2026-01-02\";\"Kaffe, te\";\"-45,50\"\r\n", 40), kFreshSetup,
         {kEncodingUtf8, '\r', ';', false}},
        {"tab file with CR", Repeat("20260102\t4010\t-1250.00\tRent\r", 60), {kEncodingUtf8, '\n', ';', true},
         {kEncodingUtf8, '\r', '\t', false}},
        {"fixed width with decimal commas", Repeat("20260102 4010     -1250,00 Rent January   \n", 60), kFreshSetup,
         {kEncodingUtf8, '\n', '\t', true}},
        {"commas between letters are separators", Repeat("date,text,amount\n", 50), kFreshSetup,
         {kEncodingUtf8, '\n', ',', false}},
        {"UTF-16 with a byte-order mark", Utf16Le(Repeat("2026-01-02;Hyra;-1250\r\n", 40), true), kFreshSetup,
         {kEncodingUtf16Le, '\r', ';', false}},
        {"CP437 bytes while the setup names PC8", Repeat("1;K\x94p i butik;-12\r\n", 40), {kEncodingPc8, '\r', '\t', false},
         {kEncodingPc8, '\r', ';', false}},
        {"CP437 bytes for a UTF-8 setup take the system page", Repeat("1;K\x94p;-12\r\n", 40), kFreshSetup,
         {kEncodingSystem, '\r', ';', false}},
        {"a well-chosen setup stays", Repeat("a;b;c\n", 40), {kEncodingUtf8, '\n', ';', false},
         {kEncodingUtf8, '\n', ';', false}},
        // Fewer than 32 bytes: the threshold is 0.
        {"tiny file keeps a terminator that occurs", "a;b\rc;d\n", kFreshSetup, {kEncodingUtf8, '\r', ';', false}},
        {"tiny file changes a terminator that never occurs", "a;b\nc;d\n", kFreshSetup, {kEncodingUtf8, '\n', ';', false}},
        {"empty file changes nothing", "", {kEncodingLatin1, '\n', ',', true}, {kEncodingLatin1, '\n', ',', true}},
    };
    // The trace names the failing case, since all cases share one loop; each field is checked on
    // its own so a failure shows which one differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportFileFormat got = Guess(c.sample, c.setup);
        EXPECT_EQ(got.encoding, c.expected.encoding);
        EXPECT_EQ(got.terminator, c.expected.terminator);
        EXPECT_EQ(got.separator, c.expected.separator);
        EXPECT_EQ(got.fixedPositions, c.expected.fixedPositions);
    }
}

// Only the first 8,080 bytes count: what follows them cannot change the guess.
TEST(ImportFormatGuessTest, LooksAtTheSampleOnly)
{
    // Lines of 22 bytes times 400 give 8,800 bytes, more than the sample size, so only these
    // blank-padded lines fall inside the sample.
    std::string head = Repeat("0123456789 abcdefghij\n", 400);
    ASSERT_GE(head.size(), size_t(kFormatGuessSampleBytes));
    // Semicolon lines ended by CR, which would point to a separated layout with CR if the guesser
    // read them.
    std::string tail = Repeat("a;b;c;d;e;f;g\r", 4000);
    // Equal guesses with and without the tail show that bytes past the sample are ignored.
    EXPECT_EQ(Guess(head, kFreshSetup), Guess(head + tail, kFreshSetup));
    // The head's fixed layout decides the guess, not the tail's semicolons.
    EXPECT_TRUE(Guess(head + tail, kFreshSetup).fixedPositions);
}

}  // namespace
}  // namespace vek
