// The SIE import parses the pieces of a file on several threads and joins them in file order: that
// must change nothing. Every file of the shared SIE corpus and random SIE texts are imported on one
// thread and on several, whole and cut into pieces at every line, from the file and from memory;
// the saved bases must be the same byte for byte and the messages line for line. So must damaged
// files: cut off anywhere, with a brace taken out, with bytes of a "#TRANS" changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/sections/BaseSectionWriter.h"
#include "files/setups/SaveSettings.h"
#include "files/sie/SieImport.h"
#include "files/sie/SieRecord.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/WorkerThreads.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kSeveralThreads = 4;

struct Outcome {
    bool imported = false;
    std::vector<std::string> messages;
    std::string saved;  // the base as a text base
    int32_t pendingCode = 0;

    bool operator==(const Outcome&) const = default;
};

std::string SaveText(Base& base)
{
    SaveSettings settings;
    settings.FromBase(base);
    settings.SetFormat(kSaveFormatText);
    base.SetupDimensionOrder();
    TextWriter writer;
    WriteBaseSections(base, writer, settings);
    return std::string(writer.BufferedBytes());
}

enum class From { file, memory };

// One import of the file (its bytes, when from memory) on `threads` threads, in pieces of about
// `pieceBytes` (0: the program's own size; 1: every line a piece of its own); `layOut` false takes
// every record apart on the joining thread.
Outcome Import(const std::string& file, From from, int32_t threads, int64_t pieceBytes, bool layOut = true)
{
    SetWorkerThreadCount(threads);
    SetSieImportPieceBytes(pieceBytes);
    SetSieImportLaysOutVouchers(layOut);
    ClearError();
    Outcome outcome;
    {
        test::MessageLog log;
        FilePath path(file);
        auto base = std::make_unique<Base>(path, 0);
        outcome.imported = from == From::file
                               ? ImportSie(*base, path)
                               : ImportSieBytes(*base, test::ScratchFolder::ReadFileBytes(file), path);
        outcome.pendingCode = GetPendingError().message.code;
        ClearError();
        outcome.saved = SaveText(*base);
        outcome.messages = log.texts;
    }
    SetSieImportPieceBytes(0);
    SetSieImportLaysOutVouchers(true);
    SetWorkerThreadCount(0);
    ClearError();
    return outcome;
}

// The file imports the same from the file and from memory, on one thread and on several, whole and
// in pieces of every line, with the vouchers laid out on the workers and with every record taken
// apart on the joining thread.
void ExpectSameOnAnyThreadCount(const std::string& file)
{
    SCOPED_TRACE(file);
    for (From from : {From::file, From::memory}) {
        SCOPED_TRACE(from == From::file ? "from the file" : "from memory");
        Outcome one = Import(file, from, 1, 0);
        struct Run {
            int32_t threads;
            int64_t pieceBytes;
            bool layOut = true;
        };
        for (Run run : {Run{kSeveralThreads, 0}, Run{kSeveralThreads, 1}, Run{1, 1}, Run{kSeveralThreads, 97},
                        Run{1, 0, false}, Run{kSeveralThreads, 97, false}}) {
            SCOPED_TRACE(testing::Message() << run.threads << " threads, pieces of " << run.pieceBytes
                                            << (run.layOut ? "" : ", nothing laid out"));
            Outcome other = Import(file, from, run.threads, run.pieceBytes, run.layOut);
            EXPECT_EQ(one.imported, other.imported);
            EXPECT_EQ(one.pendingCode, other.pendingCode);
            EXPECT_EQ(one.messages, other.messages);
            EXPECT_TRUE(one.saved == other.saved) << "the saved bases differ";
        }
    }
}

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    fs::path corpus = fs::path(VEK_SOURCE_DIR) / ".." / "shared" / "sie-corpus";
    if (!fs::is_directory(corpus))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        std::string name = entry.path().string();
        if (entry.is_regular_file() && name.find("/expected/") == std::string::npos &&
            entry.path().extension() != ".md" && entry.path().extension() != ".json")
            files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// --- Random SIE texts -----------------------------------------------------------------------------------

// A random SIE text with every kind of record the import reads and many it passes over, in the
// forms other programs write (line ends, quotes, braces, code-page and UTF-8 bytes, an encoding
// whose lines cannot be cut by their bytes), some of it
// damaged: records between vouchers, vouchers without braces or unclosed, amounts and dates that
// cannot be read, checksums that hold and checksums that do not.
std::string RandomSie(uint32_t seed)
{
    std::mt19937 random(seed);
    auto chance = [&](int32_t percent) { return int32_t(random() % 100) < percent; };
    auto pick = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
    const char* const breaks[] = {"\n", "\r\n", "\r", "\n\r"};
    const char* lineEnd = breaks[pick(4)];
    std::string text;
    auto line = [&](const std::string& record) {
        text += record;
        text += chance(5) ? breaks[pick(4)] : lineEnd;
    };
    const bool utf8 = chance(40);
    const std::string letter = utf8 ? "\xC3\xA4" : "\x84";  // "ä"
    auto account = [&] { return std::to_string(1000 + pick(40) * 97); };
    auto object = [&] {
        std::string list = "{";
        for (int32_t n = pick(3); n > 0; --n)
            list += std::to_string(1 + pick(7)) + " \"P" + std::to_string(pick(9)) + "\" ";
        return list + "}";
    };
    auto amount = [&] {
        static const char* const odd[] = {"NaN", "1e309", "", "12,50", "-0.004"};
        if (chance(3))
            return std::string(odd[pick(5)]);
        return std::to_string(pick(200000) - 100000) + "." + std::to_string(10 + pick(90));
    };
    auto date = [&] {
        static const char* const odd[] = {"20231301", "21000229", "2023", "x"};
        if (chance(3))
            return std::string(odd[pick(4)]);
        return "2023" + std::to_string(10 + pick(3)) + std::to_string(10 + pick(18));
    };
    auto other = [&] {
        switch (pick(8)) {
        case 0: return "#KONTO " + account() + " \"Konto " + letter + "\"";
        case 1: return "#KTYP " + account() + " " + "TSKI"[pick(4)];
        case 2: return "#OBJEKT " + std::to_string(1 + pick(7)) + " P" + std::to_string(pick(9)) + " \"Obj\\\"" + letter + "\"";
        case 3: return "#DIM " + std::to_string(1 + pick(9)) + " Dim" + letter;
        case 4: return "#IB 0 " + account() + " " + amount();
        case 5: return std::string("#PROSA \"") + letter + "\"";
        case 6: return std::string(chance(50) ? "#KSUMMA" : "#KSUMMA 12345");
        default: return "#UNDERDIM " + std::to_string(1 + pick(9)) + " Sub " + std::to_string(1 + pick(9));
        }
    };
    if (chance(30))
        text += "\xEF\xBB\xBF";
    line("#FLAGGA 0");
    if (seed % 13 == 5)
        line("#FORMAT UTF-16LE");
    else if (chance(70))
        line(std::string("#FORMAT ") + (chance(80) ? "PC8" : "latin1"));
    line("#SIETYP 4");
    if (chance(30))
        line("#KSUMMA");
    if (chance(85))
        line("#FNAMN \"Bolag " + letter + "\"");
    line("#RAR 0 20230101 20231231");
    for (int32_t d = 1; d <= 6; ++d)
        line("#DIM " + std::to_string(d) + " \"Dim " + std::to_string(d) + "\"");
    for (int32_t n = 8 + pick(10); n > 0; --n)
        line(other());
    for (int32_t v = 20 + pick(40); v > 0; --v) {
        if (chance(10))
            line(other());
        std::string series = chance(70) ? "A" : chance(50) ? "\"\"" : "B";
        line("#VER " + series + " " + std::to_string(v) + " " + date() + " \"Text " + letter + "\"" +
             (chance(30) ? " " + date() : "") + (chance(5) ? " {" : ""));
        bool braces = chance(90);
        if (braces)
            line(chance(90) ? "{" : "  {  ");
        for (int32_t t = 1 + pick(5); t > 0; --t) {
            std::string account_ = chance(3) ? "\"\"" : account();
            line((chance(5) ? "#RTRANS " : "#TRANS ") + account_ + " " + (chance(80) ? object() : "") + " " +
                 amount() + (chance(40) ? " " + date() + " \"T" + letter + "\\\\\"" : ""));
        }
        if (braces && chance(95))
            line("}");
    }
    if (chance(50))
        line("#KSUMMA " + std::to_string(random()));
    return text;
}

class SieThreadCountTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetSieImportPieceBytes(0);
        SetSieImportLaysOutVouchers(true);
        SetWorkerThreadCount(0);
        ClearError();
    }

    test::ScratchFolder folder;
};

// One test for each file of the corpus, so that the files are tried side by side and none waits for
// the others (each runs every line as a piece of its own, which is slow on a busy machine).
class SieCorpusThreadCountTest : public SieThreadCountTest, public testing::WithParamInterface<std::string> {};

TEST_P(SieCorpusThreadCountTest, EveryFileOfTheSieCorpus)
{
    ExpectSameOnAnyThreadCount(GetParam());
}

std::string CorpusTestName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = std::to_string(info.index) + "_" + fs::path(info.param).stem().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

// Without the corpus beside the repository there is nothing to try.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SieCorpusThreadCountTest);
INSTANTIATE_TEST_SUITE_P(Corpus, SieCorpusThreadCountTest, testing::ValuesIn(CorpusFiles()), CorpusTestName);

// Random texts hold every kind of record boundary; pieces of one line cut the file at all of them.
// Forty seeds in four tests side by side.
class SieRandomThreadCountTest : public SieThreadCountTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(SieRandomThreadCountTest, RandomTextsCutAtEveryRecordBoundary)
{
    for (uint32_t seed = GetParam(); seed < GetParam() + 10; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ExpectSameOnAnyThreadCount(folder.Write("Bolag.se", RandomSie(seed)));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SieRandomThreadCountTest, testing::Values(1u, 11u, 21u, 31u));

// What a damaged file reports (its line numbers among it) and what it keeps does not depend on the
// threads: files cut off anywhere, with a brace line taken out, with bytes of a "#TRANS" changed.
// The texts damaged: four random ones and the first small files of the corpus; one test each, side by
// side.
constexpr int32_t kDamagedTexts = 10;

std::vector<std::string> TextsToDamage()
{
    std::vector<std::string> texts;
    for (uint32_t seed = 100; seed < 104; ++seed)
        texts.push_back(RandomSie(seed));
    for (const std::string& file : CorpusFiles()) {
        if (fs::file_size(file) < 60000 && int32_t(texts.size()) < kDamagedTexts)
            texts.push_back(test::ScratchFolder::ReadFileBytes(file));
    }
    return texts;
}

class SieDamagedThreadCountTest : public SieThreadCountTest, public testing::WithParamInterface<int32_t> {};

TEST_P(SieDamagedThreadCountTest, DamagedFilesReportTheSameLines)
{
    const std::vector<std::string> texts = TextsToDamage();
    if (GetParam() >= int32_t(texts.size()))
        GTEST_SKIP() << "fewer small files in the SIE corpus";
    // Each text's damage comes from a generator of its own, so that the tests need not run in order.
    std::mt19937 random(7 + uint32_t(GetParam()));
    const std::string& whole = texts[size_t(GetParam())];
    std::vector<std::string> damaged;
    for (size_t cut = 1; cut <= 8; ++cut)
        damaged.push_back(whole.substr(0, whole.size() * cut / 9 + cut));
    for (char brace : {'{', '}'}) {
        const std::string line = std::string("\n") + brace;
        size_t at = whole.find(line);
        for (int32_t n = 0; n < 2 && at != std::string::npos; ++n, at = whole.find(line, at + whole.size() / 3))
            damaged.push_back(whole.substr(0, at + 1) + whole.substr(at + 2));
    }
    size_t step = whole.size() / 6 + 1;
    for (size_t at = whole.find("#TRANS"); at != std::string::npos && at + 30 < whole.size();
         at = whole.find("#TRANS", at + step)) {
        std::string changed = whole;
        for (int32_t n = 0; n < 3; ++n)
            changed[at + 7 + random() % 20] = char(random());
        damaged.push_back(changed);
    }
    for (const std::string& text : damaged)
        ExpectSameOnAnyThreadCount(folder.Write("Bolag.se", text));
}

INSTANTIATE_TEST_SUITE_P(Texts, SieDamagedThreadCountTest, testing::Range(0, kDamagedTexts));

// A line too long to be a record, at the start of the file reader's batches and inside them, is
// reported at the same line and passed over alike.
TEST_F(SieThreadCountTest, LinesTooLongWhereverThePiecesAreCut)
{
    const std::string longText(size_t(kMaxSieRecordBytes) + 10, 'x');
    const std::string farTooLong(3 * size_t(kMaxSieRecordBytes), 'y');
    std::string text = "#FLAGGA 0\r\n#SIETYP 4\r\n#FNAMN Bolag\r\n#PROSA \"" + longText +
                       "\"\r\n#VER A 1 20230105 V\r\n{\r\n#TRANS 1930 {} 5 \"\" \"" + farTooLong +
                       "\"\r\n\r\n#TRANS 1930 {} 5\r\n#TRANS 2440 {} -5\r\n}\r\n#PROSA " + farTooLong + "\n\r\n";
    ExpectSameOnAnyThreadCount(folder.Write("Bolag.se", text));
    Outcome outcome = Import(folder.Path("Bolag.se"), From::file, kSeveralThreads, 1);
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].rfind("Line 4 of", 0), 0u) << outcome.messages[0];
    EXPECT_NE(outcome.messages[0].find("(3 in the file)"), std::string::npos) << outcome.messages[0];
}

// A piece tells apart a bounded number of codes; the accounts and objects beyond them, named for the
// first time or again, are looked up by their text and import as in pieces of one line each.
TEST_F(SieThreadCountTest, MoreCodesInAPieceThanItTellsApart)
{
    constexpr int32_t kAccounts = 6000;
    std::string text = "#FLAGGA 0\n#SIETYP 4\n#FNAMN Bolag\n#DIM 1 Projekt\n#VER A 1 20230105 V\n{\n";
    for (int32_t sign : {1, -1}) {
        for (int32_t i = 0; i < kAccounts; ++i)
            text += "#TRANS " + std::to_string(10000 + i) + " {1 P" + std::to_string(i) + "} " + std::to_string(sign) + "\n";
    }
    text += "}\n";
    ExpectSameOnAnyThreadCount(folder.Write("Bolag.se", text));
    Outcome outcome = Import(folder.Path("Bolag.se"), From::file, kSeveralThreads, 0);
    EXPECT_TRUE(outcome.imported);
    EXPECT_TRUE(outcome.messages.empty()) << outcome.messages.front();
    EXPECT_NE(outcome.saved.find("15999"), std::string::npos);
}

// A batch is parsed without checksum parts until a batch holds a "#KSUMMA" record; the batch that
// holds the first is parsed again with them. A right checksum then passes and a wrong one is caught
// wherever the label falls among the batches.
TEST_F(SieThreadCountTest, ChecksumsWhereverTheirFirstLabelFalls)
{
    for (int32_t before : {0, 5, 40}) {
        SCOPED_TRACE(testing::Message() << before << " records before the checksum");
        std::string text = "#FLAGGA 0\n";
        for (int32_t i = 0; i < before; ++i)
            text += "#KONTO " + std::to_string(1000 + i) + " \"Konto " + std::to_string(i) + "\"\n";
        text += "#KSUMMA\n";
        SieChecksum checksum;
        for (int32_t i = 0; i < 40; ++i) {
            const std::string number = std::to_string(2000 + i);
            const std::string name = "Konto " + std::to_string(i);
            text += "#KONTO " + number + " \"" + name + "\"\n";
            for (const std::string& token : {std::string("#KONTO"), number, name})
                checksum.AddToken(token, 0);
        }
        const std::string right = std::to_string(checksum.Value());
        const std::string wrong = std::to_string(checksum.Value() ^ 1u);
        for (const std::string& value : {right, wrong}) {
            const std::string file = folder.Write("Bolag.se", text + "#KSUMMA " + value + "\n");
            ExpectSameOnAnyThreadCount(file);
            Outcome outcome = Import(file, From::file, kSeveralThreads, 1);
            if (value == right) {
                EXPECT_TRUE(outcome.messages.empty()) << outcome.messages.front();
            } else {
                ASSERT_EQ(outcome.messages.size(), 1u);
                EXPECT_NE(outcome.messages[0].find("which give " + right + "."), std::string::npos)
                    << outcome.messages[0];
            }
        }
    }
}

// The workers lay out a voucher's lines against what the import had when their piece began; what
// they cannot lay out goes the record-by-record road, in order, in the middle of a voucher too. Each
// text imports as with every record taken apart on the joining thread, in pieces of every size.
TEST_F(SieThreadCountTest, VouchersLaidOutOrTakenApart)
{
    const std::string head = "#FLAGGA 0\n#SIETYP 4\n#FNAMN Bolag\n#DIM 1 Projekt\n#KONTO 1930 Bank\n"
                             "#KONTO 2440 Skuld\n#OBJEKT 1 P1 \"Ett\"\n";
    struct Case {
        const char* name;
        std::string vouchers;
    };
    const Case cases[] = {
        {"a line text, an account never declared and an object made in mid-voucher",
         "#VER A 1 20230105 V\n{\n#TRANS 1930 {1 P1} 5\n#TRANS 1930 {} 1 20230105 \"Text\"\n"
         "#TRANS 4010 {1 P1} 2\n#TRANS 2440 {1 P9} -8\n#TRANS 1930 {1 P1} 0\n}\n"},
        {"codes and a series first met in a later piece, then known",
         [] {
             std::string text = "#VER A 1 20230105 V\n{\n#TRANS 3001 {1 P2} 5\n#TRANS 2440 {} -5\n}\n";
             for (int32_t i = 2; i < 8; ++i)
                 text += "#VER B " + std::to_string(i) + " 20230106 W\n{\n#TRANS 3001 {1 P2} 7\n#TRANS 2440 {} -7\n}\n";
             return text;
         }()},
        {"a voucher longer than a piece, its series first met",
         [] {
             std::string text = "#VER C 1 20230105 \"Lång\"\n{\n";
             for (int32_t i = 0; i < 60; ++i)
                 text += "#TRANS " + std::to_string(1930 + (i % 2) * 510) + " {1 P1} " + std::to_string(i % 2 ? -i : i) + "\n";
             return text + "}\n";
         }()},
        {"told in mid-voucher: an amount, a dimension, a voucher without braces",
         "#VER A 1 20230105 V\n{\n#TRANS 1930 {} 5\n#TRANS 1930 {} 1e400\n#TRANS 1930 {7 Q} 1\n"
         "#TRANS 2440 {} -6\n}\n#VER A 2 20230106\n#TRANS 1930 {} 3\n#TRANS 2440 {} -3\n"
         "#VER \"\" 3 2023-01-07 T\n{\n#TRANS 1930 {} 2\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.Write("Bolag.se", head + c.vouchers);
        const Outcome apart = Import(file, From::file, 1, 0, false);
        EXPECT_TRUE(apart.imported);
        for (int64_t pieceBytes : {0, 1, 40, 120}) {
            SCOPED_TRACE(testing::Message() << "pieces of " << pieceBytes);
            for (int32_t threads : {1, kSeveralThreads}) {
                const Outcome laidOut = Import(file, From::file, threads, pieceBytes);
                EXPECT_EQ(apart.messages, laidOut.messages);
                EXPECT_TRUE(apart.saved == laidOut.saved) << "the saved bases differ";
            }
        }
    }
}

}  // namespace
}  // namespace vek
