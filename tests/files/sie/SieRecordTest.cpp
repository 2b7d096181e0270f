// Tests of SieRecord: tokens of SIE lines, dates, the encoding, the checksum, the file label and the
// file's batches of lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/sie/SieRecord.h"
#include "foundation/strings/CodePages.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

// The tokens of a line, written back as "kind:text" ("{" and "}" for the list tokens, q: for quoted).
std::vector<std::string> Tokens(std::string_view line)
{
    SieRecord record;
    record.Parse(line);
    std::vector<std::string> out;
    for (int32_t i = 0; i < record.Count(); ++i) {
        const SieToken& token = record.At(i);
        if (token.kind == SieTokenKind::listOpen)
            out.emplace_back("{");
        else if (token.kind == SieTokenKind::listClose)
            out.emplace_back("}");
        else
            out.push_back((token.quoted ? "q:" : "") + std::string(token.View()));
    }
    return out;
}

TEST(SieRecordTest, FieldFormsOfOtherProgramsSplitAsMeant)
{
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"#VER A 1 20100108 \"Kaffe\"", {"#VER", "A", "1", "20100108", "q:Kaffe"}},
        // Escaped quotes and backslashes inside quotes; a lone backslash is itself.
        {"#VER \"\" 1 20100108 \"Say \\\"hi\\\" \\\\ 1820\\A012\"", {"#VER", "q:", "1", "20100108", "q:Say \"hi\" \\ 1820\\A012"}},
        {"#TRANS 1820\\A012 {} 5", {"#TRANS", "1820\\A012", "{", "}", "5"}},
        // TAB-separated fields, quoted object codes and a TAB inside the list.
        {"#TRANS\t3051\t{1 \"2\"\t10 \"12\"}\t-301050.00\t20100107\t\"Text\"\t\"\"",
         {"#TRANS", "3051", "{", "1", "q:2", "10", "q:12", "}", "-301050.00", "20100107", "q:Text", "q:"}},
        // Blanks inside an empty list, and a list closed right after a plain word.
        {"\t#TRANS\t1010 { } 12.00 20150912 \"\" \"\"", {"#TRANS", "1010", "{", "}", "12.00", "20150912", "q:", "q:"}},
        {"#TRANS 1510 {6 P1} 250", {"#TRANS", "1510", "{", "6", "P1", "}", "250"}},
        // Outside a list a brace inside a word is the word's.
        {"#VER A 2 20100108 Lön}x", {"#VER", "A", "2", "20100108", "Lön}x"}},
        // An unclosed quote runs to the line end.
        {"#FNAMN \"Open ended", {"#FNAMN", "q:Open ended"}},
        {"{\t", {"{"}},
        {"}", {"}"}},
        {"", {}},
        {" \t ", {}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.line);
        EXPECT_EQ(Tokens(item.line), item.tokens);
    }
}

TEST(SieRecordTest, TokensPastTheEndAreEmptyWords)
{
    SieRecord record;
    record.Parse("#KONTO 1910");
    EXPECT_TRUE(record.LabelIs("#KONTO"));
    EXPECT_FALSE(record.LabelIs("#KONT"));
    EXPECT_EQ(record.At(5).length, 0);
    EXPECT_EQ(record.At(-1).length, 0);
    EXPECT_TRUE(record.At(5).IsWord());
}

// Regression: dates that were not eight digits were completed or cut into other dates ("0" as
// 2000-01-01, "20241" as 2024-10-01, "2024019" as 2024-01-31, "202401150" and "20240115x" as
// 2024-01-15), and six digits were read with a century window. The format writes eight digits.
TEST(SieRecordTest, DatesPackFromEightDigitsOfACalendarDayOnly)
{
    struct Case {
        const char* text;
        PackedDate date;
    };
    const Case cases[] = {
        {"20100102", MakePackedDate(2010, 1, 2)},
        {"20281231", MakePackedDate(2028, 12, 31)},  // beyond the two-digit years of base files
        {"19991231", MakePackedDate(1999, 12, 31)},
        {"19000101", MakePackedDate(1900, 1, 1)},
        {"99991231", MakePackedDate(9999, 12, 31)},
        {"20240229", MakePackedDate(2024, 2, 29)},
        {"100102", 0},
        {"400101", 0},
        {"2010", 0},
        {"0", 0},
        {"20241", 0},
        {"2024019", 0},
        {"202401150", 0},
        {"20240115x", 0},
        {"2024-01-15", 0},
        {" 20240115", 0},
        {"", 0},
        {"\"\"", 0},
        {"abc", 0},
        // Digits that are no calendar date were moved to a neighbouring day (21000229 to 21000228).
        {"21000229", 0},
        {"20231301", 0},
        {"20230100", 0},
        {"20230230", 0},
        {"18991231", 0},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(PackSieDate(item.text), item.date);
    }
}

// The "#KSUMMA" checksum is the common CRC-32, over the bytes as the file holds them.
TEST(SieRecordTest, ChecksumIsCrc32OfTheFileBytes)
{
    SieChecksum plain;
    plain.AddToken("12345", kEncodingPc8);
    plain.AddToken("6789", kEncodingPc8);
    EXPECT_EQ(plain.Value(), 0xCBF43926u);
    // "Å" is one byte (0x8F) in a CP437 file and two in a UTF-8 one.
    SieChecksum cp437;
    cp437.AddToken("\xC3\x85", kEncodingPc8);
    SieChecksum byte;
    byte.AddToken("\x8F", kEncodingUtf8);
    EXPECT_EQ(cp437.Value(), byte.Value());
}

// A checksum summed in parts (as the import sums the pieces of a file on several threads) is the
// checksum of all the tokens one after the other, wherever the parts are cut.
TEST(SieRecordTest, ChecksumPartsAppendToTheSameValue)
{
    const std::vector<std::string> tokens = {"#VER", "A", "1", "20100105", "Kaffe \xC3\xA5t", "", "#TRANS", "1930",
                                             "-120.00", std::string(300, 'x'), "}", "{"};
    SieChecksum whole;
    for (const std::string& token : tokens)
        whole.AddToken(token, kEncodingPc8);
    for (size_t first = 0; first <= tokens.size(); ++first) {
        for (size_t second = first; second <= tokens.size(); ++second) {
            SieChecksum running;
            SieChecksum parts[3] = {SieChecksum::Part(), SieChecksum::Part(), SieChecksum::Part()};
            for (size_t i = 0; i < tokens.size(); ++i)
                parts[i < first ? 0 : i < second ? 1 : 2].AddToken(tokens[i], kEncodingPc8);
            for (const SieChecksum& part : parts)
                running.Append(part);
            EXPECT_EQ(running.Value(), whole.Value()) << first << " " << second;
        }
    }
}

SieFileSurvey Survey(const std::vector<std::string>& pieces)
{
    SieEncodingSurvey survey;
    for (const std::string& piece : pieces)
        survey.Add(piece.data(), int64_t(piece.size()));
    return survey.Finish();
}

// Guards the encoding rules: SIE files claim PC8 (CP437), but many are UTF-8.
TEST(SieRecordTest, EncodingFollowsTheFormatRecordAndTheBytes)
{
    const std::string head = "#FLAGGA 0\r\n#FORMAT PC8\r\n#SIETYP 4\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        int32_t encoding;
    };
    const Case cases[] = {
        {"PC8 with CP437 bytes", {head + "#FNAMN \"\x99vning\"\r\n"}, kEncodingPc8},
        {"PC8 claimed, UTF-8 bytes", {head + "#FNAMN \"\xC3\x96vning\"\r\n"}, kEncodingUtf8},
        {"plain ASCII", {head + "#FNAMN \"Ovning\"\r\n"}, kEncodingPc8},
        {"no format record, UTF-8 bytes", {"#SIETYP 4\n#FNAMN \"\xC3\x96vning\"\n"}, kEncodingUtf8},
        {"no format record, CP437 bytes", {"#SIETYP 4\n#FNAMN \"\x99vning\"\n"}, kEncodingPc8},
        {"UTF-8 sequence cut between pieces", {head + "#FNAMN \"\xC3", "\x96vning\"\r\n"}, kEncodingUtf8},
        {"valid UTF-8 first, a CP437 byte later", {head + "#FNAMN \"\xC3\x96\"\r\n", "#KONTO 1 \"\x84\"\r\n"}, kEncodingPc8},
        {"UTF-8 cut short at the end", {head + "#FNAMN \"\xC3\x96\xC3"}, kEncodingPc8},
        {"byte-order mark", {"\xEF\xBB\xBF#FLAGGA 0\n#FORMAT PC8\n"}, kEncodingUtf8},
        {"quoted format name", {"#FLAGGA 0\n#FORMAT \"PC8\"\n#FNAMN \"\x99\"\n"}, kEncodingPc8},
        {"another named encoding", {"#FLAGGA 0\n#FORMAT ISO-8859-1\n#FNAMN \"\xD6\"\n"}, kEncodingLatin1},
        // A name that only begins like one names none: read as with no name ("MacRomanX" was read
        // as Mac Roman, while the import told it was read as PC8).
        {"a name that begins like one", {"#FLAGGA 0\n#FORMAT MacRomanX\n#FNAMN \"\x99\"\n"}, kEncodingPc8},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(Survey(item.pieces).encoding, item.encoding);
    }
}

// The file is read only as far as the survey's verdict can change: once Settled, no later bytes
// (valid UTF-8 or not) may change what Finish says.
TEST(SieRecordTest, TheSurveySettlesOnlyWhenNoLaterBytesCanChangeItsVerdict)
{
    std::string lines;
    for (int32_t i = 0; i < SieEncodingSurvey::kSurveyedLines; ++i)
        lines += "#KONTO 1 \"Konto\"\r\n";
    struct Case {
        const char* name;
        std::string head;
        bool settled;
    };
    const Case cases[] = {
        {"CP437 byte in the head", "#FLAGGA 0\r\n#FNAMN \"\x99\"\r\n" + lines, true},
        {"UTF-8 in the head", "#FLAGGA 0\r\n#FNAMN \"\xC3\x96\"\r\n" + lines, false},
        {"plain ASCII head", "#FLAGGA 0\r\n" + lines, false},
        {"another named encoding", "#FLAGGA 0\r\n#FORMAT ISO-8859-1\r\n" + lines, true},
        {"byte-order mark", "\xEF\xBB\xBF#FLAGGA 0\r\n" + lines, true},
        {"no SIE label", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n#FLAGGA 0\r\n" + lines, true},
        {"CP437 byte, head not yet read", "#FLAGGA 0\r\n#FNAMN \"\x99\"\r\n", false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        SieEncodingSurvey head;
        head.Add(item.head.data(), int64_t(item.head.size()));
        EXPECT_EQ(head.Settled(), item.settled);
        if (!item.settled)
            continue;
        const SieFileSurvey asSettled = Survey({item.head});
        for (const std::string tail : {"#FNAMN \"\xC3\x96\"\r\n", "#FNAMN \"\x99\"\r\n", "#FORMAT PC8\r\n"}) {
            const SieFileSurvey whole = Survey({item.head, tail});
            EXPECT_EQ(whole.isSie, asSettled.isSie);
            if (asSettled.isSie) {  // a file that is none is not read, whatever its encoding
                EXPECT_EQ(whole.encoding, asSettled.encoding);
            }
        }
    }
}

TEST(SieRecordTest, AnSieLabelMustStandInTheFirstNineLines)
{
    EXPECT_TRUE(Survey({"\n\n#SIETYP 4\n"}).isSie);
    EXPECT_TRUE(Survey({"\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n#FLAGGA 0\r\n"}).isSie);
    EXPECT_FALSE(Survey({"\n\n\n\n\n\n\n\n\n#SIETYP 4\n"}).isSie);
    EXPECT_FALSE(Survey({"<!DOCTYPE HTML>\n<html>#SIE</html>\n"}).isSie);
    EXPECT_FALSE(Survey({""}).isSie);
}

// The file reader's batches, cut from a look at their ends (handed out for the taker to read) or
// from its buffer (where a line is very long): together they are the file without its byte-order
// mark, a line too long to hold standing as its line end alone, and each ends where a line starts,
// whatever size is asked for.
TEST(SieRecordTest, FileBatchesHoldTheFileAndEndWhereLinesStart)
{
    auto vouchers = [](int32_t count, const char* end) {
        std::string text;
        for (int32_t i = 1; i <= count; ++i)
            text += "#VER A " + std::to_string(i) + " 20230105 V" + end + "{" + end + "#TRANS 1930 {} " +
                    std::to_string(i) + end + "#TRANS 2440 {} -" + std::to_string(i) + end + "}" + end;
        return text;
    };
    std::string objects;  // more than a look's reach without a voucher
    for (int32_t i = 0; i < 4000; ++i)
        objects += "#OBJEKT 1 P" + std::to_string(i) + " \"Projekt\"\r\n";
    const std::string farTooLong(3 * size_t(kMaxSieRecordBytes), 'y');
    struct Case {
        const char* name;
        std::string text;
        std::string expected;  // the batches together; the text itself when empty
    };
    const Case cases[] = {
        {"CR LF and a byte-order mark", "\xEF\xBB\xBF#FLAGGA 0\r\n" + vouchers(3000, "\r\n"),
         "#FLAGGA 0\r\n" + vouchers(3000, "\r\n")},
        {"LF CR, blank lines, no line end at the end",
         "#FLAGGA 0\n\r\n\r\r\n" + vouchers(2000, "\n\r") + "#TRANS 1 {} 1", ""},
        {"no voucher within a look", objects + vouchers(500, "\n") + objects, ""},
        {"a line far too long among others",
         "#FLAGGA 0\n" + vouchers(700, "\n") + "#PROSA " + farTooLong + "\r\n" + vouchers(700, "\n"),
         "#FLAGGA 0\n" + vouchers(700, "\n") + "\r\n" + vouchers(700, "\n")},
        {"one line without an end", "#FLAGGA 0", ""},
        {"nothing", "", ""},
    };
    test::ScratchFolder folder;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const std::string& expected = item.expected.empty() ? item.text : item.expected;
        const std::string path = folder.Write("cut.se", item.text);
        for (int64_t wanted : {int64_t(0), int64_t(1), int64_t(97), int64_t(4096), int64_t(128 * 1024)}) {
            SCOPED_TRACE(testing::Message() << "batches of " << wanted);
            SieFileReader reader;
            ASSERT_TRUE(reader.Open(FilePath(path)));
            std::string together;
            int32_t readByTaker = 0;
            for (int32_t batches = 0; batches < 1000000; ++batches) {
                const SieBatch batch = reader.NextBatch(wanted);
                ASSERT_FALSE(batch.readFailed);
                if (reader.IsEmpty(batch))
                    break;
                std::string bytes(batch.bytes);
                if (batch.fileBytes > 0) {
                    ASSERT_TRUE(batch.bytes.empty());
                    bytes.resize(size_t(batch.fileBytes));
                    ASSERT_TRUE(reader.ReadBatchBytes(batch, bytes.data()));
                    ++readByTaker;
                }
                // Each batch ends at a line start: after a line end, before a byte that ends none.
                const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
                if (!together.empty() && !batch.firstLineCut) {
                    EXPECT_TRUE(isBreak(together.back()) && !isBreak(bytes.front()))
                        << "a batch starts at " << together.size();
                }
                together += bytes;
            }
            reader.Close();
            EXPECT_TRUE(together == expected) << together.size() << " bytes against " << expected.size();
            if (wanted > 0 && expected.size() > 4 * size_t(wanted) + 100000) {
                EXPECT_GT(readByTaker, 0) << "no batch was cut ahead";
            }
        }
    }
}

}  // namespace
}  // namespace vek
