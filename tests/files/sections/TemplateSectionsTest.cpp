// The "##Templates" and "##Defaults" sections of base files: read into the template tree, written
// from it byte for byte, through text bases and block containers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFileSettings.h"
#include "files/basefiles/BaseFiles.h"
#include "files/setups/SaveSettings.h"
#include "foundation/memory/BitSet.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/strings/String.h"
#include "model/templates/AnalysisTemplate.h"
#include "model/base/Base.h"
#include "model/templates/TemplateTree.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;
using test::TextBase;

constexpr const char* kPassword = "Open sesame";

std::string TemplatesFixture()
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/templates/templates.vkx";
}

// Every node in pre-order as "path=kind".
std::vector<std::string> Tree(const Base& base)
{
    std::vector<std::string> nodes;
    String path;
    for (Template* node = base.Templates().Root().NextInTree(); node->Parent() != nullptr; node = node->NextInTree()) {
        node->GetPathName(path);
        nodes.push_back(std::string(path.CStr()) + "=" + std::to_string(int32_t(node->Kind())));
    }
    return nodes;
}

class TemplateSectionsTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override
    {
        for (Base* base : test::OpenBases())
            delete base;
        ClearError();
    }

    // A template line not read as written: told by its line (3870), the base open, and a save writes
    // the line back as it stood.
    void ExpectKeptAndTold(std::unique_ptr<Base>& base, const test::MessageLog& log, int64_t line,
                           const std::string& text)
    {
        ASSERT_NE(base, nullptr);
        ASSERT_EQ(log.codes, std::vector<int32_t>{message::kLineKeptNotRead});
        EXPECT_NE(log.texts[0].find("Line " + std::to_string(line) + " "), std::string::npos) << log.texts[0];
        ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("kept.vkx")), nullptr));
        EXPECT_NE(folder.Read("kept.vkx").find("\r" + text + "\r"), std::string::npos);
        base.reset();
        ClearError();
    }

    ScratchFolder folder;
    test::MessageLog messages;
};

// The fixture holds templates of every kind in nested groups, changed defaults, commands and a
// password: as text and through each container variant it comes back byte for byte.
TEST_F(TemplateSectionsTest, FixtureSavesBackByteForByteAsTextAndContainer)
{
    std::string original = ScratchFolder::ReadFileBytes(TemplatesFixture());
    ASSERT_FALSE(original.empty());
    std::unique_ptr<Base> base(OpenBaseFile(FilePath(TemplatesFixture()), kPassword, 0));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->Templates().Count(), 6);
    EXPECT_EQ(Tree(*base), (std::vector<std::string>{
                               "Reports=0", "Reports: Components=3", "Reports: Sales=0",
                               "Reports: Sales: Cards by month=1", "Reports: Sales: Lines=2", "Top level cards=1",
                               "Trends=0", "Trends: Deep=0", "Trends: Deep: Component functions=5",
                               "Trends: Time functions=4"}));
    auto* cards = dynamic_cast<AnalysisTemplate*>(base->FindTemplate("reports: sales: cards by month"));
    ASSERT_NE(cards, nullptr);
    EXPECT_TRUE(cards->autoOpen);
    EXPECT_EQ(cards->Export().encoding, 4);
    EXPECT_EQ(cards->Export().thousandsSeparator, 160);
    EXPECT_STREQ(cards->NotesText(), "Notes of the sales\rsecond line\ttabbed");
    ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("text.vkx")), nullptr));
    EXPECT_EQ(folder.Read("text.vkx"), original);

    for (int32_t format : {kSaveFormatContainerN, kSaveFormatContainerB, kSaveFormatContainerU}) {
        SCOPED_TRACE(format);
        std::unique_ptr<SaveSettings> settings = MakeSaveSettingsFromBase(*base);
        settings->SetFormat(format);
        ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("copy.vek")), settings.get()));
        std::unique_ptr<Base> reopened(OpenBaseFile(FilePath(folder.Path("copy.vek")), kPassword, 0));
        ASSERT_NE(reopened, nullptr);
        ASSERT_TRUE(SaveBaseToPath(*reopened, FilePath(folder.Path("back.vkx")), nullptr));
        EXPECT_EQ(folder.Read("back.vkx"), original);
    }
    EXPECT_TRUE(messages.codes.empty()) << messages.texts.front();
}

// A time-functions template that uses every key (selection rows with a mode, a basis and shifts,
// formula rows with a combination and chart styles, every display setting), and one over a time
// scale, read into their rows and saved back byte for byte.
TEST_F(TemplateSectionsTest, TimeFunctionsFixtureSavesBackByteForByte)
{
    std::string path = std::string(VEK_SOURCE_DIR) + "/tests/fixtures/templates/time-functions.vkx";
    std::string original = ScratchFolder::ReadFileBytes(path);
    ASSERT_FALSE(original.empty());
    std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
    ASSERT_NE(base, nullptr);
    auto* monthly = dynamic_cast<TimeFunctionsTemplate*>(base->FindTemplate("trends: sales by month"));
    ASSERT_NE(monthly, nullptr);
    EXPECT_EQ(monthly->PeriodKind(), TimeFunctionPeriodKind::Months);
    ASSERT_EQ(monthly->Rows().size(), 5u);
    ASSERT_EQ(monthly->SelectionRows().size(), 3u);
    const TimeFunctionSelectionDefinition& lastYear = *monthly->SelectionRows()[1];
    EXPECT_EQ(lastYear.Shift().kind, PeriodShiftKind::YearBack);
    EXPECT_EQ(monthly->SelectionRows()[2]->ValueMode(), 9);
    EXPECT_EQ(monthly->SelectionRows()[0]->Basis(), PeriodBasis::PerPeriod);
    ASSERT_EQ(monthly->FormulaRowCount(), 2);
    EXPECT_EQ(monthly->FormulaRows()[0]->Combination(), FormulaCombination::Ratio);
    EXPECT_EQ(monthly->chartCode, 3);
    auto* scaled = dynamic_cast<TimeFunctionsTemplate*>(base->FindTemplate("trends: sales by period"));
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->PeriodKind(), TimeFunctionPeriodKind::TimeScale);
    EXPECT_STREQ(scaled->TimeScaleName(), "Fiscal periods");

    ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("saved.vkx")), nullptr));
    EXPECT_EQ(folder.Read("saved.vkx"), original);
    EXPECT_TRUE(messages.codes.empty()) << messages.texts.front();

    // The rows' selections take the lines of both cards; an axis ending in 2024 stops them there.
    BitSet lines(base->CardRecords().linePool.ElementCount());
    monthly->CollectSelectedLines(lines);
    EXPECT_EQ(lines.BitCount(), 4);
    monthly->AxisTo().SetValue({MakePackedDate(2024, 12, 31), kOpenEndNumber});
    BitSet limited(base->CardRecords().linePool.ElementCount());
    monthly->CollectSelectedLines(limited);
    EXPECT_EQ(limited.BitCount(), 2);
}

// How the reader takes the lines of the two sections; each row reads one file and gives the tree.
TEST_F(TemplateSectionsTest, ReadingTheSections)
{
    struct Case {
        const char* name;
        std::vector<std::string_view> lines;
        std::vector<std::string> tree;
    } cases[] = {
        // A line before the first definition belongs to none: refused (BaseFileDamageTest).
        {"definitions one after another", {"##Templates", "#C\tA", "xo", "#L\tB"}, {"A=1", "B=2"}},
        // Regression: a card layout or unknown letter ended the section, and every template after it
        // was lost; it is kept (UnknownTemplateKindsAreToldKeptAndSavedAsRead) and reading goes on.
        {"a card layout letter makes no member", {"##Templates", "#C\tA", "#K\tB", "#L\tC"}, {"A=1", "C=2"}},
        {"an unknown letter makes no member", {"##Templates", "#C\tA", "#Q\tB", "#L\tC"}, {"A=1", "C=2"}},
        {"the subset letter makes nothing", {"##Templates", "#S\tA", "xo", "#L\tC"}, {"C=2"}},
        // Two templates of one path in one file are refused (BaseFileDamageTest); an import replaces.
        {"a group of the path keeps its members: the template goes beside it",
         {"##Templates", "#C\tA: B", "#L\tA"}, {"A=0", "A: B=1", "A=2"}},
        // A letter of no defaults template is refused (BaseFileDamageTest).
        {"defaults: a letter reads into its defaults template", {"##Defaults", "#K", "#C", "xo", ""}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string_view> lines{"##VEK-Text\t121122", ""};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back("##End");
        std::string text = "\xEF\xBB\xBF";
        for (std::string_view line : lines) {
            text.append(line);
            text += '\r';
        }
        std::string path = folder.Write("case.vkx", text);
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(Tree(*base), c.tree);
    }
    messages.codes.clear();
    messages.texts.clear();
    std::string path = folder.Write("defaults.vkx", TextBase({"##VEK-Text\t121122", "", "##Defaults", "#C", "xo",
                                                             "xS\t1\t2", "#R", "xz", "##End"}));
    std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
    ASSERT_NE(base, nullptr);
    auto* cards = dynamic_cast<AnalysisTemplate*>(base->Templates().GetDefault(TemplateKind::Cards));
    auto* functions = dynamic_cast<AnalysisTemplate*>(base->Templates().GetDefault(TemplateKind::ComponentFunctions));
    ASSERT_TRUE(cards != nullptr && functions != nullptr);
    EXPECT_TRUE(cards->autoOpen);
    EXPECT_EQ(cards->right, 2);
    EXPECT_TRUE(functions->flagZ);
    EXPECT_TRUE(base->Templates().HasChangedDefaults());
    EXPECT_TRUE(messages.codes.empty()) << messages.texts.front();
}

// Regression: a definition whose kind letter is unknown ("#Q", "#c", a bare "#") ended the reading
// of "##Templates" without a word: it and every template after it vanished, and the next save wrote
// the base without them. Each is told with its line (8540) and kept line for line; the templates
// after it are read, and the save writes it back as it was read, after the tree's definitions.
TEST_F(TemplateSectionsTest, UnknownTemplateKindsAreToldKeptAndSavedAsRead)
{
    struct Case {
        const char* header;
        int32_t line;  // of the header in the file
    } cases[] = {{"#Q\tSales by card", 4}, {"#c\tSales by card", 4}, {"#\tSales by card", 4}, {"#", 4},
                 {"#Qx\tSales", 4}, {"#K\tLayout", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        std::string text = TextBase({"##VEK-Text\t121122", "", "##Templates", c.header, "xo", "P\tD1,V1", "",
                                     "#C\tAfter", "xo", "#Z\tSecond unknown", "##End"});
        std::string path = folder.Write("unknown.vkx", text);
        test::MessageLog log;
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(Tree(*base), std::vector<std::string>{"After=1"});
        ASSERT_EQ(log.codes, (std::vector<int32_t>{message::kUnknownTemplateKind, message::kUnknownTemplateKind}));
        EXPECT_NE(log.texts[0].find("unknown.vkx"), std::string::npos) << log.texts[0];
        EXPECT_NE(log.texts[0].find("line " + std::to_string(c.line)), std::string::npos) << log.texts[0];
        EXPECT_NE(log.texts[1].find("line 10"), std::string::npos) << log.texts[1];

        ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("saved.vkx")), nullptr));
        std::string saved = folder.Read("saved.vkx");
        const std::string kept = std::string(c.header) + "\rxo\rP\tD1,V1\r#Z\tSecond unknown\r";
        EXPECT_NE(saved.find("#C\tAfter\r"), std::string::npos) << saved;
        EXPECT_NE(saved.find(kept), std::string::npos) << saved;
        // Saved again from the saved file, it comes back byte for byte.
        base.reset();
        std::unique_ptr<Base> again(OpenBaseFile(FilePath(folder.Path("saved.vkx")), nullptr, 0));
        ASSERT_NE(again, nullptr);
        ASSERT_TRUE(SaveBaseToPath(*again, FilePath(folder.Path("again.vkx")), nullptr));
        EXPECT_EQ(folder.Read("again.vkx"), saved);
    }
}

// Regression: "xem" TAB "32" (meant as the code "#32") made the grouping "3", and the export wrote
// -12 500.00 as "-123500400". A decimal or grouping separator that is a digit, a sign or "e" is
// told at its line and kept as written; the separators the writer writes read back as they were.
TEST_F(TemplateSectionsTest, ExportSeparatorsThatReadAsPartOfANumberAreToldAndKept)
{
    for (const char* key : {"xed", "xem"}) {
        for (const char* field : {"32", "3", "#51", "-", "+", "e", "E"}) {
            SCOPED_TRACE(testing::Message() << key << " " << field);
            std::string path = folder.Write("separators.vkx", TextBase({"##VEK-Text\t121122", "", "##Templates",
                                                                       "#C\tSales", std::string(key) + "\t" + field,
                                                                       "", "##End"}));
            test::MessageLog log;
            std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
            ExpectKeptAndTold(base, log, 5, std::string(key) + "\t" + field);
        }
        for (const char* field : {",", ".", "#32", "#B", "'"}) {
            SCOPED_TRACE(testing::Message() << key << " " << field);
            std::string path = folder.Write("separators.vkx", TextBase({"##VEK-Text\t121122", "", "##Templates",
                                                                       "#C\tSales", std::string(key) + "\t" + field,
                                                                       "", "##End"}));
            test::MessageLog log;
            std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
            ASSERT_NE(base, nullptr);
            EXPECT_TRUE(log.codes.empty()) << log.texts.front();
        }
    }
}

// Regression: template keys that are not as written were taken as others in silence ("PL X" or an
// empty "PL" gave another period, "P 99 3" was saved as "P 2", an empty "VF" or "VF AB" became
// "VF A", "VM QQ", "VZ XX", "FZ QQ" and the cards columns "QQ,V9" were passed over or read in
// part, "FS Q" and the other letters of the formula and component-functions lines kept what they had
// in silence): each is damage at its line, and the keys the writer writes read without a word.
TEST_F(TemplateSectionsTest, TemplateKeysThatAreNotAsWrittenAreToldAndKept)
{
    struct Case {
        std::vector<std::string> lines;  // after "##Templates"
        int32_t line;                    // of the damage; 0 when the file reads without a word
    } cases[] = {
        {{"#T\tF", "PL\tX"}, 5},
        {{"#T\tF", "PL\t"}, 5},
        {{"#T\tF", "PL\tMM"}, 5},
        {{"#T\tF", "P\t99\t3"}, 5},
        {{"#T\tF", "VN\tSales", "VF\t"}, 6},
        {{"#T\tF", "VN\tSales", "VF\tAB"}, 6},
        {{"#T\tF", "VN\tSales", "VM\tQQ"}, 6},
        {{"#T\tF", "VN\tSales", "VZ\tXX"}, 6},
        {{"#T\tF", "VN\tSales", "VZ\tD2\tCQ"}, 6},
        {{"#T\tF", "FN\tShare", "FZ\tQQ"}, 6},
        {{"#C\tS", "P\tQQ,V9"}, 5},
        {{"#C\tS", "P\tI,V9x"}, 5},
        // A selection line that cannot be taken as written dropped its condition ("BD40 3010" listed
        // every line of the file) or moved its date.
        {{"#C\tS", "BD40\t3010"}, 5},
        {{"#C\tS", "BD0\t3010"}, 5},
        {{"#C\tS", "BDx\t3010"}, 5},
        {{"#C\tS", "BVa\t>0"}, 5},
        {{"#C\tS", "BV\t>0"}, 5},
        {{"#C\tS", "BC\tabc\tdef"}, 5},
        {{"#C\tS", "BC\t240230\t241231"}, 5},
        {{"#C\tS", "BC\t240101\t2412XX"}, 5},
        {{"#L\tS", "BD40\t1930"}, 5},
        {{"#T\tF", "VN\tSales", "VD40\t3010"}, 6},
        {{"#T\tF", "FN\tShare", "FD\tZ"}, 6},
        {{"#T\tF", "FN\tShare", "FG\tLB"}, 6},
        {{"#T\tF", "FN\tShare", "FD\tI", "FG\tB"}, 0},
        // The component functions' own letters: a function, a display item, the L, N and R options.
        {{"#R\tF", "FN\tShare", "FS\tQ"}, 6},
        {{"#R\tF", "FN\tShare", "FS\t"}, 6},
        {{"#R\tF", "FN\tShare", "FS\tBC"}, 6},
        {{"#R\tF", "FN\tShare", "FZ\tDQ"}, 6},
        {{"#R\tF", "FN\tShare", "FZ\tCQ"}, 6},
        {{"#R\tF", "FN\tShare", "FZ\tcX"}, 6},
        {{"#R\tF", "FN\tShare", "FZ\tV+-"}, 6},
        {{"#R\tF", "FN\tShare", "FZ\tQQ"}, 6},
        {{"#R\tF", "VN\tSales", "VZ\tR?"}, 6},
        {{"#R\tF", "VN\tSales", "VZ\tW12x"}, 6},
        {{"#R\tF", "L\tX"}, 5},
        {{"#R\tF", "N\tQ"}, 5},
        {{"#R\tF", "R\tQ"}, 5},
        {{"#R\tF", "S\tQN\tShare"}, 5},
        {{"#R\tF", "S\tDQ\tShare"}, 5},
        {{"#R\tF", "S\t\tShare"}, 5},
        {{"#R\tF", "FN\tShare", "S\tER\tShare"}, 0},
        {{"#R\tF", "FN\tShare", "FS\tB", "FZ\tD0\tC-\tW20\tcS\tV+\tB-\tR+", "L\tT", "N\tA", "R\tD"}, 0},
        {{"#C\tS", "BD1\t3010", "BVA\t>0", "BC\t240101\t241231-5"}, 0},
        {{"#C\tS", "BC\tMonth-1\tFile"}, 0},
        {{"#T\tF", "PL\tM", "VN\tSales", "VF\tA", "VM\tCA", "VZ\tD2\tC-\tw2\tV+", "FN\tShare", "FZ\tD0"}, 0},
        {{"#T\tF", "PX\tQuarters"}, 0},
        // A column of a value field the base lacks, which the writer leaves out, keeps its line as
        // written (it was dropped by the next save); "V1" is value field 1 by its digit.
        {{"#C\tS", "P\tI,T,D1,V1"}, 0},
        {{"#C\tS", "P\tI,T,D1,V2"}, 5},
        {{"#C\tS", "P\tI,T"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines{"##VEK-Text\t121122", "", "##Templates"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.insert(lines.end(), {"", "##End"});
        SCOPED_TRACE(c.lines.back());
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r";
        std::string path = folder.Write("keys.vkx", text);
        test::MessageLog log;
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
        if (c.line == 0) {
            EXPECT_NE(base, nullptr);
            EXPECT_TRUE(log.codes.empty()) << log.texts.front();
            continue;
        }
        ExpectKeptAndTold(base, log, c.line, lines[size_t(c.line - 1)]);
    }
}

// Regression: a column of a dimension the base lacks ("D9" in a base of two) was dropped by the next
// save; the line is kept as written and told, on cards and lines templates alike.
TEST_F(TemplateSectionsTest, ColumnsOfADimensionTheBaseLacksKeepTheirLine)
{
    for (const char* kind : {"#C\tS", "#L\tS"}) {
        for (const char* columns : {"P\tI,D2,D9", "P\tD9"}) {
            SCOPED_TRACE(std::string(kind) + " " + columns);
            const std::string path =
                folder.Write("dims.vkx", TextBase({"##VEK-Text\t121122", "", "##Dimension\t1", "A\tAlpha",
                                                   "##Dimension\t2", "B\tBeta", "##Templates", kind, columns, "##End"}));
            test::MessageLog log;
            std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
            ExpectKeptAndTold(base, log, 9, columns);
        }
    }
    const std::string path = folder.Write("dims.vkx", TextBase({"##VEK-Text\t121122", "", "##Dimension\t1", "A\tAlpha",
                                                                "##Dimension\t2", "B\tBeta", "##Templates", "#C\tS",
                                                                "P\tI,D2,D1", "##End"}));
    test::MessageLog log;
    std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
    EXPECT_NE(base, nullptr);
    EXPECT_TRUE(log.codes.empty());
}

// Regression (found by FuzzBaseFile): a lines template's rate keys "+" and "-" took a text that is no
// number as NaN, which the first save wrote as a bare "-" line and the second dropped. A rate that is
// no number as written is told at its line and kept as written, and so is an empty one; 0 states no interest, the default, which no save writes; a finite one saves as it was
// read, and every save is stable.
TEST_F(TemplateSectionsTest, LinesRatesThatAreNoNumbersAreToldAndKept)
{
    struct Case {
        const char* line;
        const char* saved;  // the rate line saved, or null for none
        bool refused;       // the file is damaged at the rate's line
    };
    const Case cases[] = {
        {"+\t-", nullptr, true},   {"-\tnan", nullptr, true},      {"+\tinf", nullptr, true},
        {"-\t", nullptr, true},   {"+\t0", nullptr, false},      {"+\t2.5", "+\t2.5\r", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string path = folder.Write("rates.vkx", TextBase({"##VEK-Text\t121122", "", "##Templates", "#L\tRates",
                                                              c.line, "##End"}));
        test::MessageLog messages;
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
        if (c.refused) {
            ExpectKeptAndTold(base, messages, 5, c.line);
            continue;
        }
        ASSERT_NE(base, nullptr);
        ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("first.vkx")), nullptr));
        std::string first = folder.Read("first.vkx");
        base.reset();  // the save made it the base of first.vkx
        std::unique_ptr<Base> again(OpenBaseFile(FilePath(folder.Path("first.vkx")), nullptr, 0));
        ASSERT_NE(again, nullptr);
        ASSERT_TRUE(SaveBaseToPath(*again, FilePath(folder.Path("second.vkx")), nullptr));
        EXPECT_EQ(folder.Read("second.vkx"), first);
        EXPECT_EQ(first.find("\r-\r"), std::string::npos);
        EXPECT_EQ(first.find("\r+\r"), std::string::npos);
        if (c.saved != nullptr)
            EXPECT_NE(first.find(std::string("\r") + c.saved), std::string::npos) << first;
        else
            EXPECT_EQ(first.find("nan"), std::string::npos) << first;
    }
}

// A base of one amount column (2 decimals) and two dimensions with components, with the given lines
// under "##Templates".
std::string SmallBaseWithTemplates(const std::vector<std::string>& templateLines)
{
    std::string text = TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CN\t3", "CD\t2", "", "##Dimension\t1",
                                 "S\tSales", "", "##Dimension\t2", "1910\tCash", "3010\tRevenue", "", "##Templates"});
    for (const std::string& line : templateLines)
        text += line + "\r";
    return text + "##End\r";
}

// The "##Templates" section of a saved base text, up to the next section.
std::string TemplatesSection(const std::string& saved)
{
    const size_t start = saved.find("\r##Templates\r");
    if (start == std::string::npos)
        return std::string();
    const size_t end = saved.find("\r##", start + 1);
    return saved.substr(start + 1, end == std::string::npos ? std::string::npos : end - start);
}

// Every spelling the Parts' readers read opens without a word to the value its writer's form gives:
// a default stated, the letters and fields of a set in any order, fields left out at the end, a
// shorter field completed with its defaults, the other spellings of a code; the save writes that
// value in the writer's form. (The writer's form of each row is opened and saved too: both saves are
// the same bytes.)
TEST_F(TemplateSectionsTest, EverySpellingTheReadersReadOpensToTheWritersForm)
{
    struct Case {
        const char* header;
        std::vector<std::string> spelling;
        std::vector<std::string> written;  // the same definition as the writer writes it
    } cases[] = {
        // The shared keys.
        {"#C\tA", {"xP\t0\t0", "xS\t0\t0", "xE\t0", "xT\t0", "xM\t0", "xN\t", "xeW\t0", "xpp\tp"}, {}},
        {"#C\tA", {"xef\t#9", "xeq\t#1", "xed\t#0", "xen\t#0", "xem\t#1"}, {}},
        {"#C\tA", {"xpw", "xeE\tutf8", "xem\t#160", "xed\t#44", "xeq\t#35"},
         {"xpt", "xeE\tUTF-8", "xed\t,", "xem\t#B", "xeq\t##"}},
        {"#L\tA", {"Gx\t-", "Gy\t-"}, {}},
        // The cards template.
        {"#C\tA", {"S\tN"}, {"S\tNS"}},
        {"#C\tA", {"S\tSS", "R\t-", "T\t--", "GC"}, {"GC"}},
        {"#C\tA", {"D\t22"}, {"D\t2"}},
        // A date style stated with the date column hidden is kept (a columns line changed later
        // lost it with no word).
        {"#C\tA", {"Y\tW"}, {"YW"}},
        {"#C\tA", {"Y\tW", "P\tP,I,T"}, {"P\tI,P,T", "YW"}},
        {"#C\tA", {"P\tC,T,V1,D2,L"}, {"P\tI,T,D2,L,VA"}},
        {"#C\tA", {"wC\t0", "wV\t0\t\t", "wD\t\t0"}, {}},
        {"#C\tA", {"wV\t20\t0\t30"}, {"wV\t20"}},
        {"#C\tA", {"Q1C\tDN"}, {"Q1I\tCA\tDN\tTA\tVD"}},
        {"#C\tA", {"Q2V1\tVE"}, {"Q1I\tCA\tDN\tTA\tVD", "Q2VA\tCA\tDN\tTA\tVE"}},
        // The lines template.
        {"#L\tA", {"H\t+-P#EMmF"}, {"H\t+-PF#EMm"}},
        {"#L\tA", {"H\t", "+\t0", "-\t0", "r\t-", "R\t-", "T\t--", "WN", "ZC\t", "wC\t\t", "wL\t0"}, {}},
        {"#L\tA", {"Q\t1", "D\t22"}, {"Q\tA", "D\t2"}},
        {"#L\tA", {"P\tS,VA,L,D2,T,I", "YW"}, {"P\tI,T,D2,L,VA,S", "YW"}},
        {"#L\tA", {"S1I\tVD\tCA", "S2T\tTD"}, {"S1I\tCA\tDN\tTA\tVD", "S2T\tCA\tDN\tTD\tVD"}},
        {"#L\tA", {"wC\t0\t200"}, {"wC\t\t200"}},
        // The components template.
        {"#P\tA", {"QB\tV"}, {"QB\tVbrs\t\t2"}},
        {"#P\tA", {"QB\tsQbv"}, {"QB\tvbQs\t\t2"}},
        {"#P\tA", {"QK\tVBQS\t40"}, {"QK\tVBQS\t40\t2"}},
        {"#P\tA", {"S\t-", "VP\tR", "WN", "wD\t0", "ZX\t"}, {}},
        {"#P\tA", {"S\tD-N"}, {}},
        {"#P\tA", {"S\tE"}, {"S\tE-N"}},
        {"#P\tA", {"F\t1"}, {"F\tA"}},
        {"#P\tA", {"K\tHU"}, {"K\tHUAB-"}},
        {"#P\tA", {"P\t2\t3", "K\tHUAB-"}, {"P\t2\t3", "K\tHUAB-\tHUAU-"}},
        {"#P\tA", {"P\t2", "K\tHUAB-\tFZ3N-"}, {"P\t2", "K\tHUAB-"}},
        // The time-functions template.
        {"#T\tA", {"K\t240101"}, {"K\t240101\tFile"}},
        {"#T\tA", {"K\t\t240101"}, {"K\tFile\t240101"}},
        {"#T\tA", {"K\t20240101\t241231"}, {"K\t240101\t241231"}},
        {"#T\tA", {"VN\tA", "VM\tC"}, {"VN\tA", "VM\tCA"}},
        {"#T\tA", {"VN\tA", "VM\tcP"}, {"VN\tA", "VM\tSP"}},
        {"#T\tA", {"VN\tA", "VM\tSA", "VT\t+0M", "VZ\tLL\tW0"}, {"VN\tA"}},
        {"#T\tA", {"VN\tA", "VF\t2"}, {"VN\tA", "VF\tB"}},
        {"#T\tA", {"FN\tF", "FD\tx"}, {"FN\tF"}},
        {"#T\tA", {"PL\tA", "PW\t0", "L\tT", "WN", "ZC\t", "SV\tD", "Gx\t-"}, {}},
        {"#T\tA", {"P\tM", "SV\tD\tA"}, {"PL\tM", "SV\tDN\tA"}},
        // The component-functions template.
        {"#R\tA", {"VN\tA", "VM\tC"}, {"VN\tA", "VM\tCC"}},
        {"#R\tA", {"VN\tA", "VM\tFC", "VZ\tW0"}, {"VN\tA"}},
        {"#R\tA", {"VN\tA", "VF\t2"}, {"VN\tA", "VF\tB"}},
        {"#R\tA", {"S\t-", "PW\t0", "L\tT", "N\t1", "WN", "ZD"}, {}},
        {"#R\tA", {"S\tDT"}, {"S\tDT\t"}},
        {"#R\tA", {"S\tD"}, {}},
        {"#R\tA", {"PD\t2", "K\tHUAB-\tHUA--"}, {"PD\t2", "K\tHUAB-"}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& line : c.spelling)
            shown += " | " + line;
        SCOPED_TRACE(std::string(c.header) + shown);
        std::string sections[2];
        for (int32_t form = 0; form < 2; ++form) {
            std::vector<std::string> lines{c.header};
            const std::vector<std::string>& keys = form == 0 ? c.spelling : c.written;
            lines.insert(lines.end(), keys.begin(), keys.end());
            std::string path = folder.Write("spelling.vkx", SmallBaseWithTemplates(lines));
            test::MessageLog log;
            std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
            ASSERT_NE(base, nullptr);
            EXPECT_TRUE(log.codes.empty()) << log.texts.front();
            ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("saved.vkx")), nullptr));
            sections[form] = TemplatesSection(folder.Read("saved.vkx"));
        }
        EXPECT_EQ(sections[0], sections[1]);
        for (const std::string& line : c.written) {
            std::string written = line;
            while (!written.empty() && written.back() == '\t')
                written.pop_back();
            EXPECT_NE(sections[1].find("\r" + written + "\r"), std::string::npos) << written << "\n" << sections[1];
        }
    }
}

// A cards or lines template that states a date style keeps it, shown or not, when the program's
// style changes (its definition stores it, and a save writes it back); one that states none and
// hides its dates follows the program's, as it would read again.
TEST_F(TemplateSectionsTest, ADateStyleStatedWithItsColumnHiddenIsTheTemplatesOwn)
{
    const struct {
        std::vector<std::string> definition;
        bool keeps;
    } cases[] = {
        {{"#C\tA", "YW"}, true},
        {{"#C\tA"}, false},
        {{"#C\tA", "P\tI,T,P,VA", "YW"}, true},
        {{"#L\tA", "YW"}, true},
        {{"#L\tA"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition.size());
        std::string path = folder.Write("dates.vkx", SmallBaseWithTemplates(c.definition));
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
        ASSERT_NE(base, nullptr);
        Template* node = base->FindTemplate("A");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->KeepsOwnDateStyle(), c.keeps) << c.definition.front();
        ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("saved.vkx")), nullptr));
        EXPECT_EQ(folder.Read("saved.vkx").find("\rYW\r") != std::string::npos, c.keeps);
    }
}

// A function kind's row (or column) line kept unread stays in its row: the row writes it back after
// its own lines, so that the next open finds it in the same row and a second save writes the same
// bytes (after the definition it was taken by the last row: "FD D" moved to "B"). The lines after a
// row's first line in another spelling ("fn", " FN") belong to no row read, not to the row before it.
TEST_F(TemplateSectionsTest, AFunctionRowsKeptLineStaysInItsRow)
{
    const struct {
        std::vector<std::string> definition;
        size_t toldLines;
    } cases[] = {
        {{"#T\tA", "FN\tF\tFirst", "FF\t1", "FD\tD", "FD\tD", "FN\tB", "FF\t2"}, 1},
        {{"#T\tA", "VN\tS", "VC\t240101\t241231", "VC\t240101\t241231", "VN\tT", "FN\tB", "FF\t2"}, 1},
        {{"#T\tA", "FN\tB", "FF\t2", "fn\tF\tFirst", "FF\t1", "FD\tD"}, 3},
        {{"#T\tA", "FN\tB", "FF\t2", " FN\tF", "FD\tD", "FG\tB"}, 3},
        {{"#R\tA", "VN\tS", "VC\t240101\t241231", "VC\t240101\t241231", "VN\tT", "FN\tB", "FF\t2"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition[3]);
        std::string path = folder.Write("rows.vkx", SmallBaseWithTemplates(c.definition));
        std::string saved[2];
        for (std::string& save : saved) {
            test::MessageLog log;
            std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
            ASSERT_NE(base, nullptr);
            EXPECT_EQ(log.codes, std::vector<int32_t>(c.toldLines, message::kLineKeptNotRead));
            if (auto* functions = dynamic_cast<TimeFunctionsTemplate*>(base->FindTemplate("A"))) {
                const TimeFunctionFormulaDefinition* b = functions->FindFormulaRow("B");
                ASSERT_NE(b, nullptr);
                EXPECT_EQ(b->Combination(), FormulaCombination::None);
                EXPECT_EQ(b->ChartStyle(), RowChartStyle::Line);
            }
            path = folder.Path("rows-saved.vkx");
            ASSERT_TRUE(SaveBaseToPath(*base, FilePath(path), nullptr));
            save = TemplatesSection(folder.Read("rows-saved.vkx"));
            ClearError();
        }
        EXPECT_EQ(saved[0], saved[1]);
    }
}

// Definitions as the kinds' writers write them, at their defaults and with settings of every kind,
// come back byte for byte.
TEST_F(TemplateSectionsTest, TheWritersFormsComeBackByteForByte)
{
    const std::vector<std::vector<std::string>> definitions = {
        {"#C\tCards", "xeE\tUTF-8", "xem\t#1", "P\tI,T,D1,D2,L,VA", "D\t2", "Q1I\tCA\tDN\tTA\tVD", "xtna"},
        {"#C\tCards set", "xo", "xP\t10\t20", "xeE\tUTF-8", "xed\t,", "xem\t#B", "BD2\t1910", "P\tI,P,D2,VA", "D\tF",
         "R\tR", "S\tAN", "GC", "YW", "T\t-C", "wC\t40", "wL\t300", "wV\t50", "wD\t\t60",
         "Q1P\tCD\tDN\tTA\tVD", "Q2D2\tCA\tDH\tTA\tVD", "xtnh"},
        {"#L\tLines", "xeE\tUTF-8", "xem\t#1", "Q\tA", "D\t2", "d\t2", "P\tI,T,D2,L,VA,S", "IL",
         "S1I\tCA\tDN\tTA\tVD", "xtna", "xtg+"},
        {"#L\tLines set", "xeE\tUTF-8", "xem\t#1", "BC\t240101\t241231", "Q\tA", "D\t3", "d\t1", "R\tG", "r\tR", "YW",
         "T\tC-", "P\tI,P,D1,VA,S,H", "H\tB+PAD", "+\t5.5", "-\t2", "IE", "Gx\t2", "Gy\t+", "WB", "wC\t20",
         "wH\t30", "S1VA\tCA\tDN\tTA\tVE", "S2D1\tCA\tDT\tTA\tVD", "ZE", "ZD", "ZC\tnote", "ZS", "xtnh", "xtg-"},
        {"#P\tComponents", "xeE\tUTF-8", "xem\t#1", "F\tA", "D\t2", "P\t2", "K\tHUAB-", "R\tS", "%I", "ZD", "ZX",
         "QB\tVbrs\t\t2", "QN\tVbrs\t\t2", "QP\tVbrs\t\t2", "QR\tVBrs\t\t2", "Q%\tvbrs\t\t1", "QK\tvbrs\t\t2",
         "QC\tvbrs\t\t2", "QE\tVbrs\t\t2", "QA\tvbrs\t\t2", "QT\tvbrs\t\t2", "xtna"},
        {"#P\tComponents set", "xeE\tUTF-8", "xem\t#1", "BD2\t1910", "F\tA", "D\tF", "P\t3\t2\t1",
         "K\tFZ2N-\tHAAGT\tHUABR", "Gx\t2", "S\tAKC", "R\tD", "VP\tE", "%-", "WP", "ZC", "ZS", "ZX\t|1910|", "ZN",
         "wD\t120", "QB\tvbrs\t\t2", "QN\tVbQs\t40\t3", "QP\tVbrs\t\t2", "QR\tVBrS\t60\t2", "Q%\tvbrs\t\t1",
         "QK\tVBRs\t\t0", "QC\tvbrs\t\t2", "QE\tVbrs\t\t2", "QA\tvbrs\t\t2", "QT\tVbrs\t\tF", "xtnh"},
        {"#T\tTime functions", "xeE\tUTF-8", "xem\t#1", "K\tFile-1\tFile+1", "xtna", "xtg+", ""},
        {"#T\tTime functions set", "xeE\tUTF-8", "xem\t#1", "VN\tA\tSales", "VD2\t3010", "VF\tA", "VM\tKP",
         "VT\tY+", "VZ\tD2\tCU\tW40\tw2\tV+\tB-\tR+\tS-", "FN\tF1\tShare", "FF\tA*2", "FD\tI", "FG\tB",
         "FZ\tD0\tCM\tw1\tV-\tB+\tR-\tS+", "K\t240101\tMonth", "PL\tM", "PW\t30", "L\tS", "Gx\t1", "SM\t1.5",
         "SN\t-2", "SV\tER\tA", "WB", "ZE", "ZC\tnote", "ZB", "ZT", "ZN", "xtnh", "xtg-", ""},
        {"#R\tFunctions", "xeE\tUTF-8", "xem\t#1", "PD\t2", "K\tHUAB-", "R\tS", "ZX", "xtna", "xtg+", ""},
        {"#R\tFunctions set", "xeE\tUTF-8", "xem\t#1", "VN\tA\tAmount", "VD2\t1910", "VF\tA", "VM\tDS",
         "VZ\tD2\tCU\tW40\tcS\tV+\tB-\tRB", "FN\tF1\tTwice", "FF\tA*2", "FS\tA", "FZ\tD2\tCM\tcD\tV-\tB+\tR+",
         "PD\t2\t1", "K\tFZ3N-\tHAAGT", "PW\t30", "R\tD", "Gx\t2", "S\tAC\tA", "L\tO", "N\tB", "WB", "ZI", "ZV",
         "ZX\t|1910|", "xtnh", "xtgh", ""},
    };
    for (const std::vector<std::string>& definition : definitions) {
        SCOPED_TRACE(definition.front());
        std::string path = folder.Write("written.vkx", SmallBaseWithTemplates(definition));
        test::MessageLog log;
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
        ASSERT_NE(base, nullptr);
        EXPECT_TRUE(log.codes.empty()) << log.texts.front();
        ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("saved.vkx")), nullptr));
        std::string expected = "##Templates\r";
        for (const std::string& line : definition)
            expected += line + "\r";
        EXPECT_EQ(TemplatesSection(folder.Read("saved.vkx")), expected);
    }
}

// The benchmark's templates (bench/duckdb) open in a base of one amount column as add_templates.py
// puts them in, without a word, and save to a text that opens and saves to itself.
TEST_F(TemplateSectionsTest, TheBenchmarkTemplatesOpen)
{
    const std::string templates =
        ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/bench/duckdb/templates.txt");
    ASSERT_FALSE(templates.empty());
    std::vector<std::string> lines;
    for (size_t start = 0; start < templates.size();) {
        size_t end = templates.find_first_of("\r\n", start);
        end = end == std::string::npos ? templates.size() : end;
        lines.push_back(templates.substr(start, end - start));
        start = end + (templates.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    std::string path = folder.Write("bench.vkx", SmallBaseWithTemplates(lines));
    test::MessageLog log;
    std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(log.codes.empty()) << log.texts.front();
    EXPECT_EQ(base->Templates().Count(), 5);
    ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("first.vkx")), nullptr));
    base.reset();
    std::unique_ptr<Base> again(OpenBaseFile(FilePath(folder.Path("first.vkx")), nullptr, 0));
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(SaveBaseToPath(*again, FilePath(folder.Path("second.vkx")), nullptr));
    EXPECT_EQ(folder.Read("second.vkx"), folder.Read("first.vkx"));
}

// Bases without templates and with the defaults as new write neither section, so their files keep
// their bytes.
TEST_F(TemplateSectionsTest, UnchangedDefaultsAndNoTemplatesWriteNothing)
{
    std::string path = folder.Write("plain.vkx", TextBase({"##VEK-Text\t121122", "", "##Defaults", "#C", "xeE\tUTF-8",
                                                          "xem\t#1", "", "##End"}));
    std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->Templates().HasChangedDefaults());
    ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("saved.vkx")), nullptr));
    std::string saved = folder.Read("saved.vkx");
    EXPECT_EQ(saved.find("##Templates"), std::string::npos);
    EXPECT_EQ(saved.find("##Defaults"), std::string::npos);
}

}  // namespace
}  // namespace vek
