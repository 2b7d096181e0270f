// Work shared out over threads must not change any result: every fixture base, the example base and
// every file of the shared SIE corpus is opened on one thread and on several, and the saved bases
// (text form byte for byte, the container's text) and the messages (line for line) must be
// the same. So must bases cut off after every line, and cut inside lines (damaged files). The cards
// section of a text base is read in pieces on several threads: the tests force pieces down to one
// byte, so that a file is cut at every card, and read damaged and unusual sections so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "analysis/AnalysisComputation.h"
#include "analysis/CardScan.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/format/BaseFileType.h"
#include "files/sections/BaseSectionReader.h"
#include "files/sections/BaseSectionWriter.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateTree.h"
#include "platform/FilePath.h"
#include "platform/WorkerThreads.h"
#include "support/AnalysisResults.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kSeveralThreads = 4;

// Sizes of the pieces of a cards section that the several threads read (0: the program's own, which
// reads a small section line by line; 1: a piece for every card).
constexpr int64_t kProgramPieces[] = {0};
constexpr int64_t kForcedPieces[] = {0, 1, 61, 4096};

// Sets the size of the cards pieces while it lives, and, with pieces of a byte, has the several
// threads write the cards section of a save one card a piece.
class CardsPieces {
public:
    explicit CardsPieces(int64_t bytes)
    {
        SetCardsPieceBytes(bytes);
        SetSaveCardsPerPiece(bytes == 1 ? 1 : 0);
    }
    ~CardsPieces()
    {
        SetCardsPieceBytes(0);
        SetSaveCardsPerPiece(0);
    }
    CardsPieces(const CardsPieces&) = delete;
    CardsPieces& operator=(const CardsPieces&) = delete;
};

// What one open of a file gives: the messages, and the base saved in both forms (the container
// opened again and saved as text: its bytes are scrambled with a new key and it starts with a line of
// random length on every save). A base with a password gives no container text.
struct Outcome {
    bool opened = false;
    std::vector<std::string> messages;
    std::string text;
    std::string containerText;
};

Outcome OpenAndSave(const std::string& file, int32_t threads, const test::ScratchFolder& scratch)
{
    SetWorkerThreadCount(threads);
    Outcome outcome;
    ClearError();
    test::MessageLog log;
    Base* base = OpenBaseFile(FilePath(file), nullptr, kReadSkipOpenDirect);
    outcome.opened = base != nullptr;
    if (IsErrorPending()) {
        // What stopped the read, as the caller would report it.
        String text;
        GetPendingError().message.Format(text);
        outcome.messages.push_back("pending " + std::to_string(GetPendingError().message.code) + ": " + text.CStr());
    }
    if (base != nullptr) {
        const std::string text = scratch.Path("saved.vkx");
        const std::string container = scratch.Path("saved.vek");
        EXPECT_TRUE(SaveBaseToPath(*base, FilePath(text), nullptr));
        EXPECT_TRUE(SaveBaseToPath(*base, FilePath(container), nullptr));
        EXPECT_TRUE(CloseBase(base, CloseMode::WindowsOnly));
        outcome.text = scratch.Read("saved.vkx");
        Base* again = OpenBaseFile(FilePath(container), nullptr, kReadSkipOpenDirect);
        if (again != nullptr) {
            EXPECT_TRUE(SaveBaseToPath(*again, FilePath(scratch.Path("again.vkx")), nullptr));
            EXPECT_TRUE(CloseBase(again, CloseMode::WindowsOnly));
            outcome.containerText = scratch.Read("again.vkx");
        }
    }
    outcome.messages.insert(outcome.messages.end(), log.texts.begin(), log.texts.end());
    ClearError();
    return outcome;
}

void ExpectSameOnAnyThreadCount(const std::string& file, std::span<const int64_t> pieceSizes = kProgramPieces)
{
    SCOPED_TRACE(file);
    test::ScratchFolder scratch;
    Outcome one = OpenAndSave(file, 1, scratch);
    for (int64_t pieceBytes : pieceSizes) {
        SCOPED_TRACE(testing::Message() << "pieces of " << pieceBytes << " bytes");
        CardsPieces pieces(pieceBytes);
        Outcome several = OpenAndSave(file, kSeveralThreads, scratch);
        SetWorkerThreadCount(0);
        EXPECT_EQ(one.opened, several.opened);
        EXPECT_EQ(one.messages, several.messages);
        EXPECT_TRUE(one.text == several.text) << "the text saves differ";
        EXPECT_TRUE(one.containerText == several.containerText) << "the container saves differ";
    }
}

std::vector<std::string> FilesUnder(const fs::path& folder, bool (*wanted)(const fs::path&))
{
    std::vector<std::string> files;
    if (!fs::is_directory(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && wanted(entry.path()))
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ThreadCountDifferentialTest, FixturesAndTheExampleBase)
{
    std::vector<std::string> files = FilesUnder(fs::path(VEK_SOURCE_DIR) / "tests" / "fixtures",
                                                [](const fs::path& path) { return path.extension() == ".vkx"; });
    files.push_back(std::string(VEK_SOURCE_DIR) + "/tools/examples/example.vkx");
    ASSERT_GT(files.size(), 10u);
    for (const std::string& file : files)
        ExpectSameOnAnyThreadCount(file, kForcedPieces);
}

// The rows of a result with every number in full ("%a"), so that sums added in another order show.
struct ExactRows : ResultRowReader {
    void Row(std::span<const ResultCell> cells) override
    {
        std::string line;
        for (const ResultCell& cell : cells) {
            line += '\t';
            if (cell.kind == ResultCell::Kind::Text) {
                line += cell.text;
            } else if (cell.kind == ResultCell::Kind::Number) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "%a", cell.number);
                line += buffer;
            }
        }
        rows.push_back(line);
    }
    std::vector<std::string> rows;
};

// How every component-functions template of a base computes on a thread count: per template its
// path, how the run ended, the message left pending and the rows.
std::vector<std::string> ComponentFunctionsResults(Base& base, int32_t threads)
{
    SetWorkerThreadCount(threads);
    std::vector<std::string> results;
    for (Template* node = base.Templates().Root().NextInTree(); node->Parent() != nullptr; node = node->NextInTree()) {
        if (node->Kind() != TemplateKind::ComponentFunctions)
            continue;
        std::unique_ptr<AnalysisComputation> computation = MakeAnalysisComputation(*node);
        if (computation == nullptr)
            continue;
        ClearError();
        computation->SetPeriod(AnalysisPeriod{});
        test::RecordingHost host;
        computation->Compute(host);
        ExactRows rows;
        computation->ReadRows(rows);
        results.push_back(std::string(node->GetName() ? node->GetName() : "") + " ended " + std::to_string(int32_t(host.end)) + " pending " +
                          std::to_string(IsErrorPending() ? GetPendingError().message.code : 0));
        results.insert(results.end(), rows.rows.begin(), rows.rows.end());
    }
    ClearError();
    SetWorkerThreadCount(0);
    return results;
}

// Every component-functions template of the fixture bases and the example base gives the same rows,
// every number bit for bit, on one thread and on several, with the walks shared out in runs of two
// cards.
TEST(ThreadCountDifferentialTest, ComponentFunctionsTemplatesOfEveryBase)
{
    std::vector<std::string> files = FilesUnder(fs::path(VEK_SOURCE_DIR) / "tests" / "fixtures",
                                                [](const fs::path& path) { return path.extension() == ".vkx"; });
    files.push_back(std::string(VEK_SOURCE_DIR) + "/tools/examples/example.vkx");
    SetScanCardsPerRun(2);
    size_t computed = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ClearError();
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(file), nullptr, kReadSkipOpenDirect));
        if (base == nullptr)
            continue;
        std::vector<std::string> one = ComponentFunctionsResults(*base, 1);
        std::vector<std::string> several = ComponentFunctionsResults(*base, kSeveralThreads);
        EXPECT_EQ(one, several);
        computed += one.size();
    }
    SetScanCardsPerRun(0);
    ClearError();
    EXPECT_GT(computed, 20u);
}

TEST(ThreadCountDifferentialTest, EveryFileOfTheSieCorpus)
{
    fs::path corpus = fs::path(VEK_SOURCE_DIR) / ".." / "shared" / "sie-corpus";
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "the SIE corpus (shared/sie-corpus beside the repository) is not here";
    std::vector<std::string> files = FilesUnder(corpus, [](const fs::path& path) {
        std::string name = path.string();
        return name.find("/expected/") == std::string::npos && path.extension() != ".md" &&
               path.extension() != ".json";
    });
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files)
        ExpectSameOnAnyThreadCount(file);
}

// Cut after every line (each kind of record boundary: a "##" section line, a card line, a line of a
// card, a key line) and inside lines (damaged), the example base must read the same on any count.
TEST(ThreadCountDifferentialTest, BasesCutAtEveryRecordBoundaryAndInsideLines)
{
    std::string whole = test::ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tools/examples/example.vkx");
    ASSERT_FALSE(whole.empty());
    test::ScratchFolder folder;
    int32_t line = 0;
    for (size_t at = 0; at < whole.size(); ++at) {
        if (whole[at] != '\r')
            continue;
        ++line;
        // Every line end, and every sixth line a cut in the middle of the next line.
        std::vector<size_t> cuts{at + 1};
        if (line % 6 == 0) {
            size_t next = whole.find('\r', at + 1);
            if (next != std::string::npos && next > at + 2)
                cuts.push_back((at + 1 + next) / 2);
        }
        for (size_t cut : cuts) {
            SCOPED_TRACE(testing::Message() << "cut at byte " << cut);
            std::string file = folder.Write("cut.vkx", std::string_view(whole).substr(0, cut));
            ExpectSameOnAnyThreadCount(file, kForcedPieces);
        }
    }
    EXPECT_GT(line, 20);
}

// A base whose cards section holds `cards` cards of three lines (every fifth with notes and stamps),
// with `damage` put in place of the lines of card `at` (from 0). Line ends are CR unless `lineEnd`
// says otherwise.
std::string CardsBase(int32_t cards, int32_t at, std::string_view damage, const std::string& lineEnd = "\r")
{
    std::string text = test::SavedTextBase({"##BaseOptions", "LN\t2", "LH", "", "##Dimension\t2", "-EC\t10",
                                            "1910\tCash", "1930\tBank", "3010\tSales", "", "##Cards", "-LN\t2", ""});
    for (int32_t i = 0; i < cards; ++i) {
        if (i == at) {
            text += damage;
            continue;
        }
        char key[32];
        std::snprintf(key, sizeof key, "C2401%02d-%03d", 1 + i % 28, i + 1);
        text += std::string(key) + "\tCard " + std::to_string(i) + lineEnd;
        if (i % 5 == 0) {
            text += "N2401011200ab\tNotes of card " + std::to_string(i) + lineEnd;
            text += "S2401011200ab\t2401021300cd\t\t2401031400ef " + lineEnd;
            text += "H\tsource.txt\t" + std::to_string(i + 1) + lineEnd;
        }
        text += "GNB" + lineEnd;
        text += "L" + std::to_string(100 + i) + ".25\t2\tSold \xC3\xA4\t3010" + lineEnd;
        text += "L-" + std::to_string(100 + i) + ".25\t\t\t1930\t" + lineEnd;
        text += lineEnd;
    }
    text += "##End" + lineEnd;
    return text;
}

// The cards base with `count` components of dimension 3 before its cards, which bring the component
// numbers near the largest that the lines' two bytes hold.
std::string WithManyComponents(std::string text, int32_t count)
{
    std::string dimension = "##Dimension\t3\r";
    for (int32_t i = 0; i < count; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "K%05d\tN\r", i);
        dimension += line;
    }
    text.insert(text.find("##Cards"), dimension + "\r");
    return text;
}

// A card of `count` lines, each naming a code that dimension 2 does not have yet.
std::string CardOfNewCodes(int32_t count)
{
    std::string card = "C240105-001\tNew codes\rGNB\r";
    for (int32_t i = 0; i < count; ++i)
        card += "L" + std::to_string(i + 1) + "\t\t\t" + std::to_string(4700 + i) + "\r";
    return card + "\r";
}

// A long text as the writer cuts it: pieces of 4198 bytes and "/==", the next piece on the next line
// (which here starts like a card line or a section marker).
std::string LongTitle(std::string_view nextLineStart)
{
    return std::string(4198, 'x') + "/==\r" + std::string(nextLineStart) + " rest of the title";
}

// Every case is read in pieces of every size on several threads and on one thread line by line, with
// the same base and the same messages at the same lines.
// A large text base is searched for NUL bytes in chunks on the worker threads: a NUL byte anywhere is
// reported at the same line as on one thread, at a chunk's first or last byte, far into the file and
// at the file's end, the earliest of two where a later chunk may be searched first, and a file without
// one opens as before.
TEST(ThreadCountDifferentialTest, ANulByteInALargeFileIsReportedAtTheSameLine)
{
    std::string whole = test::ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tools/examples/example.vkx");
    ASSERT_FALSE(whole.empty());
    // Lines after the end marker, which the read never reaches, make the file large.
    const std::string padding = "padding line\r";
    while (whole.size() < size_t(10) << 20)
        whole += padding;
    const size_t mb = size_t(1) << 20;
    test::ScratchFolder folder;
    const std::vector<std::vector<size_t>> kNuls = {
        {}, {100}, {3 * mb - 1}, {3 * mb}, {8 * mb + 5}, {whole.size() - 1}, {3 * mb + 256 * 1024 + 5, 3 * mb + 7}};
    for (const std::vector<size_t>& nuls : kNuls) {
        SCOPED_TRACE(testing::Message() << "NUL bytes: " << nuls.size() << (nuls.empty() ? 0 : nuls.back()));
        std::string bytes = whole;
        for (size_t nul : nuls)
            bytes[nul] = '\0';
        std::string file = folder.Write("large.vkx", bytes);
        ExpectSameOnAnyThreadCount(file);
        test::ScratchFolder scratch;
        EXPECT_EQ(OpenAndSave(file, kSeveralThreads, scratch).opened, nuls.empty());
        SetWorkerThreadCount(0);
    }
}

TEST(ThreadCountDifferentialTest, DamagedAndUnusualCardsSectionsReadInPieces)
{
    const std::string longTitleCard = "C240105-900\t" + LongTitle("C240105-901") + "\rGNB\rL5\t\t\t1910\r\r";
    const std::string longNotesCard = "C240105-902\tNotes\rN2401011200ab\t" + LongTitle("##End") + "\rGNB\rL6\t\t\t1910\r\r";
    const std::string longLineText = "C240105-903\tText\rGNB\rL7\t1\t" + LongTitle("#") + "\t1930\r\r";
    struct Case {
        const char* name;
        std::string file;
    };
    // A base of three value fields whose cards give two amounts a line: the third is zero.
    std::string threeValues = CardsBase(60, -1, "");
    threeValues.replace(threeValues.find("\rLN\t2\r"), 6, "\rLN\t3\r");
    // The codes of the case before naming other components: what the workers keep of the codes they
    // have resolved is of one base only.
    std::string reordered = CardsBase(60, -1, "");
    const std::string_view accounts = "1910\tCash\r1930\tBank\r3010\tSales\r";
    reordered.replace(reordered.find(accounts), accounts.size(), "3010\tSales\r1930\tBank\r1910\tCash\r");
    const Case kCases[] = {
        {"whole", CardsBase(60, -1, "")},
        {"the same codes in another order", reordered},
        {"fewer amounts than value fields", threeValues},
        {"CR LF line ends", CardsBase(60, -1, "", "\r\n")},
        {"LF line ends", CardsBase(60, -1, "", "\n")},
        {"LF CR line ends", CardsBase(60, -1, "", "\n\r")},
        {"truncated inside a line", CardsBase(60, -1, "").substr(0, CardsBase(60, -1, "").size() * 2 / 3)},
        {"truncated after a line", CardsBase(60, 30, "C240130-001\tLast\rGNB\rL1\t\t\t1910\r")},
        {"an amount that is no number", CardsBase(60, 33, "C240105-001\tBad\rGNB\rL1e309\t\t\t1910\r\r")},
        {"a second amount that is no number", CardsBase(60, 33, "C240105-001\tBad\rGNB\rL1\tinf\t\t1910\r\r")},
        {"a line key without amount", CardsBase(60, 41, "C240105-001\tBad\rGNB\rL\t1\t\t1910\r\r")},
        {"a card key without date", CardsBase(60, 41, "Cxyz\tBad\rGNB\rL1\t\t\t1910\r\r")},
        {"unknown component codes", CardsBase(60, 12, "C240105-001\tNew\rGNB\rL1\t\t\t4711\rL2\t\t\t4712\r\r")},
        // Lines the workers laid out as the records were when the pieces began, applied after
        // the section changed the records' shape: a first component of dimension 4 (the lines
        // take a slot more), and new components past the numbers two bytes hold (every line widens).
        {"a first component of a dimension without any",
         CardsBase(60, 12, "C240105-001\tNew\rGNB\rL1\t\t\t1910\t\tX1\r\r")},
        {"new components past the numbers of two bytes", WithManyComponents(CardsBase(60, 12, CardOfNewCodes(40)), 65470)},
        {"an unknown group", CardsBase(60, 12, "C240105-001\tNew\rGXY\rL1\t\t\t1910\r\r")},
        {"a new code named again by later cards",
         CardsBase(60, 12, "C240105-001\tNew\rGNB\rL1\t\t\t4711\r\rC240105-002\tAgain\rGXY\rL2\t\t\t4711\r\r"
                           "C240105-003\tOld\rGXY\rL3\t\t\t1910\r\r")},
        {"codes in another case", CardsBase(60, 12, "C240105-001\tCase\rGnb\rL1\t\t\t3010\rL2\t\t\tbank\r\r")},
        {"references by host, then by code again",
         CardsBase(60, 20, "-DH\t2\rC240105-001\tHost\rGNB\rL1\t\t\t1910\r\r-DC\t2\rC240105-002\tCode\rGNB\rL1\t\t\t1930\r\r")},
        {"more amounts from a card on", CardsBase(60, 20, "-LN\t3\rC240105-001\tThree\rGNB\rL1\t2\t3\t\t1910\r\r")},
        {"the same amounts again", CardsBase(60, 20, "-LN\t2\rC240105-001\tTwo\rGNB\rL1\t2\t\t1910\r\r")},
        {"references by text from a card on", CardsBase(60, 20, "-DT\t2\rC240105-001\tText\rGNB\rL1\t2\t\tBank\r\r")},
        {"an option out of range", CardsBase(60, 20, "-LN\t99\r")},
        {"a title going on over lines", CardsBase(60, 25, longTitleCard)},
        {"notes going on over lines", CardsBase(60, 25, longNotesCard)},
        {"a line text going on over lines", CardsBase(60, 25, longLineText)},
        {"bad bytes, marks and blank lines", CardsBase(60, 25, "C240105-001\tBad \xFF\xFE e\xCC\x81\r   \rGNB\rL1\t\t\xC3\t1910\r\r")},
        // The reader converts these lines, so their references are copied aside, not taken in place.
        {"unknown references on lines the reader converts",
         CardsBase(60, 25, "C240105-001\tMarks\rGN\xCC\x81\rL1\t\t\xC3\t4713\rL2\t\t\xF0\x9F\x98\x80\t4714\r\r")},
        {"a section that ends early", CardsBase(60, 50, "##Subset\tS\r")},
        {"keys of a later version", CardsBase(60, 10, "C240105-001\tLater\rQ\tx\rGNB\rZ1\rL1\t\t\t1910\r\r")},
        // The one-thread reader takes a line's fields apart in one pass and reads plain amounts the
        // short way: every other form must read as the fields read one by one.
        {"line ends right after an amount",
         CardsBase(60, 14, "C240105-001\tEnds\rGNB\rL5\rL6\t\rL7\t8\rL9\t10\t\rL11\t12\tText\r\r")},
        {"amounts in forms other than the plain one",
         CardsBase(60, 14, "C240105-001\tForms\rGNB\rL+5\t1e3\t\t1910\rL5.\t.5\t\t1910\rL-0\t0007.50\t\t1910\r"
                           "L1234567890123456\t0.0000000000000001\t\t1910\rL-.5 \t12345678901234567890\t\t1910\r"
                           "L1,5\t1 000\t\t1910\rL0.000000000000001\t-999999999999999\t\t1910\r\r")},
        {"a field after the last dimension's",
         CardsBase(60, 14, "C240105-001\tMore\rGNB\rL1\t2" + std::string(33, '\t') + "X\r\r")},
        {"a key of blanks after its letter", CardsBase(60, 14, "C240105-001\tBlank\rGNB\rL   \t1\t\t1910\r\r")},
        {"empty and blank-ended fields",
         CardsBase(60, 14, "C240105-001\tEmpty\rGNB\rL1\t2\tText  \t\t1910\rL3 \t4 \t\t1930  \t\rL5\t\t\t \t\r\r")},
        // Only a text of the length the writer cuts goes on: shorter and longer ones that end in the
        // marker are taken as they stand.
        {"line texts that end in the marker without going on",
         CardsBase(60, 14, "C240105-001\tMarker\rGNB\rL1\t\tshort/==\t1910\rL2\t\t" + std::string(4190, 'y') +
                               "/==\t1930\rL3\t\t" + std::string(4210, 'z') + "/==\t1910\r\r")},
        {"texts with coded breaks and tabs, and not ASCII",
         CardsBase(60, 14, "C240105-001\tCoded\rGNB\rL1\t\ta\x03" "b\x04" "c\t1910\rL2\t\t\xC3\xA5\xC3\xA4\xC3\xB6\t1930\r\r")},
        // Card keys are read the short way in the form the writer gives them ("YYMMDD-number"), every
        // other form as before; titles are taken whatever they hold.
        {"card keys of unusual forms",
         CardsBase(60, 14, "C241301-001\tMonth 13\rGNB\rL1\t\t\t1910\r\rC240230-5\tThe 30th of February\rGNB\rL2\t\t\t1910\r\r"
                           "C240100-7\tDay 0\r\rC000229-1\tLeap day\rC010229-1\tNo leap day\rC271231-9\tLast two-digit year\r"
                           "C280101-9\tFirst of the other century\rC20280315-2\tEight digits\rC280101\tNo number\r"
                           "C280101-\tA dash, no number\rC240105-1234567890\tTen digits\rC240105-000\tNumber 0\r"
                           "C240105-12a\tA letter in the number\rC240105-001  \tBlanks after the key\rC240105 7\tA blank for the dash\r"
                           "C2401-3\tNo day\rC240105-999999999\tThe largest number\rC240105-3\tTaken: the next\r"
                           "C\xEF\xBC\x92\xEF\xBC\x94\xEF\xBC\x90\xEF\xBC\x91\xEF\xBC\x90\xEF\xBC\x95-1\tWide digits\rGNB\rL3\t\t\t1910\r\r")},
        {"titles empty, blank, missing, long, coded and not ASCII",
         CardsBase(60, 14, "C240105-001\rGNB\rL1\t\t\t1910\r\rC240105-002\t\rC240105-003\t   \rC240105-004\t" +
                               std::string(5000, 't') + "\rC240105-005\t\xC3\xA5r \xE2\x82\xAC \x03x\x04y\x03\r"
                               "C240105-006\tTitle\tand a field more\rC240105-007\t\xFF\xFE bad bytes\rGNB\rL2\t\t\t1930\r\r")},
        {"more fields than a line has dimensions",
         CardsBase(60, 14, "C240105-001\tMany\rGNB\rL1\t2\t\t1910" + [] {
             std::string more;
             for (int32_t i = 0; i < 40; ++i)
                 more += "\tX" + std::to_string(i);
             return more;
         }() + "\r\r")},
    };
    test::ScratchFolder folder;
    int64_t piecesBefore = CardsPiecesApplied();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ExpectSameOnAnyThreadCount(folder.Write("case.vkx", c.file), kForcedPieces);
    }
    // The pieces were read indeed (the program's own size reads these small sections line by line).
    EXPECT_GT(CardsPiecesApplied() - piecesBefore, int64_t(std::size(kCases)) * 60);
}

}  // namespace
}  // namespace vek
