// One table per kind of value, each bad text run through every road that reads that kind: the same
// text gives the same refusal everywhere. Amounts: the text import through a setup, the command
// "import FILE -s SETUP", an XML base input's "<import setup=...>"; and what transform and aggregate
// make of amounts. Formulas: the compiler as `vek-tool expr formula` calls it, the words of transform,
// and the formula rows and columns of analyses as `analyze`, the export and the XML answer compute them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisComputation.h"
#include "analysis/AnalysisHost.h"
#include "analysis/batch/CardAggregation.h"
#include "analysis/batch/CardTransformation.h"
#include "analysis/batch/BatchTestSupport.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/commands/CommandInterpreter.h"
#include "files/format/BaseFileRecord.h"
#include "files/setups/ImportSetup.h"
#include "files/textimport/TextImport.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/expressions/Formula.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateKindRegistry.h"
#include "foundation/streams/TextWriter.h"
#include "platform/FilePath.h"
#include "synthetic/EveryLineSource.h"

namespace vek {
namespace {

using test::ScratchFolder;

std::string TextImportFixture(const std::string& name)
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/textimport/" + name;
}

std::string ExampleBytes()
{
    return ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tools/examples/example.vkx");
}

bool Told(const test::MessageLog& messages, int32_t code)
{
    return std::find(messages.codes.begin(), messages.codes.end(), code) != messages.codes.end();
}

class ValueKindRoadsTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override
    {
        for (Base* base : test::OpenBases())
            delete base;
        ClearError();
    }

    ScratchFolder folder;
};

// A record whose amount is no number as written, or none a base file holds, is passed over, told with
// its number and line and counted; the record beside it is imported. Regression rows: "12x5" was read
// as 125, "0x10" as 10, "12abc" as 12, "1e5x" as 100000; 1e301 and 1e308 were saved into a base that
// was then refused on opening.
TEST_F(ValueKindRoadsTest, AmountsThatCannotBeTakenPassTheirRecordOverOnEveryImportRoad)
{
    struct Row {
        const char* amount;
        int32_t code;
    };
    const Row rows[] = {
        {"12x5", message::kImportAmountNotNumber},   {"0x10", message::kImportAmountNotNumber},
        {"12abc", message::kImportAmountNotNumber},  {"1e5x", message::kImportAmountNotNumber},
        {"1.2.3", message::kImportAmountNotNumber},  {"--5", message::kImportAmountNotNumber},
        {"1 2", message::kImportAmountNotNumber},    {"1e999", message::kImportAmountNotNumber},
        {"1e301", message::kSieAmountTooLarge},      {"1e308", message::kSieAmountTooLarge},
        {"-1.5e300", message::kSieAmountTooLarge},
    };
    const std::string setups = TextImportFixture("setups.vkx");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.amount);
        const std::string data = folder.Write("data.csv", std::string("voucher,date,account,costcentre,project,amount\n"
                                                                      "1,20240105,1910,CC1,P1,10\n"
                                                                      "2,20240106,3010,CC1,P1,") +
                                                              row.amount + "\n");
        const std::string input = folder.Write("input.xml", "<VEK-xml><import file=\"" + setups +
                                                                "\"/><import file=\"" + data +
                                                                "\" setup=\"Delimited\"/></VEK-xml>");
        enum class Road { setup, command, xml };
        for (Road road : {Road::setup, Road::command, Road::xml}) {
            SCOPED_TRACE(int(road));
            test::MessageLog messages;
            std::unique_ptr<Base> base;
            if (road == Road::xml) {
                base.reset(OpenBaseFile(FilePath(input), nullptr, 0));
            } else {
                base.reset(OpenBaseFile(FilePath(setups), nullptr, 0));
                ASSERT_NE(base, nullptr);
                if (road == Road::setup) {
                    const ImportSetup* setup = BaseFileRecord::Of(*base).ImportSetups().Find("Delimited");
                    ASSERT_NE(setup, nullptr);
                    EXPECT_TRUE(ImportTextFileWithUndo(*base, FilePath(data), *setup));
                } else {
                    RunCommandText(*base, "import \"" + data + "\" -s Delimited");
                }
            }
            ASSERT_NE(base, nullptr);
            EXPECT_FALSE(IsErrorPending());
            EXPECT_EQ(base->LineCount(), 1);
            ASSERT_TRUE(Told(messages, row.code)) << ::testing::PrintToString(messages.codes);
            const std::string told = messages.texts[size_t(
                std::find(messages.codes.begin(), messages.codes.end(), row.code) - messages.codes.begin())];
            EXPECT_NE(told.find("Line 3 of"), std::string::npos) << told;
            EXPECT_NE(told.find(row.amount), std::string::npos) << told;
            ASSERT_TRUE(Told(messages, message::kImportCounts));
            EXPECT_NE(messages.texts.back().find("Records passed over: 1."), std::string::npos) << messages.texts.back();
            ClearError();
        }
    }
}

// Amounts in the forms the import rules allow are read as written.
TEST_F(ValueKindRoadsTest, AmountsAsTheImportRulesAllowThemAreRead)
{
    test::MessageLog messages;
    std::unique_ptr<Base> base(OpenBaseFile(FilePath(TextImportFixture("setups.vkx")), nullptr, 0));
    ASSERT_NE(base, nullptr);
    const std::string data = folder.Write("data.csv", "voucher,date,account,costcentre,project,amount\n"
                                                      "1,20240105,1910,CC1,P1,SEK 1 000\n"
                                                      "1,20240105,3010,CC1,P1,-1e3\n"
                                                      "2,20240106,1910,CC1,P1,(12.50)\n"
                                                      "2,20240106,3010,CC1,P1,12.50 EUR\n"
                                                      "3,20240107,1910,CC1,P1,1e300\n"
                                                      "3,20240107,3010,CC1,P1,-1E300\n");
    RunCommandText(*base, "import \"" + data + "\" -s Delimited");
    EXPECT_FALSE(IsErrorPending());
    ASSERT_TRUE(Told(messages, message::kImportCounts));
    EXPECT_NE(messages.texts.back().find("Cards made: 3. Lines made: 6. Records passed over: 0."), std::string::npos)
        << messages.texts.back();
    EXPECT_EQ(base->LineCount(), 6);
}

// A transformation or aggregation that would give a line an amount no base file holds (not a number,
// beyond 1E300) is refused whole with its number and changes nothing. Regression: "VA=A*1e300" and an
// aggregation over two lines of 1E300 saved amounts the base file reader then refused; "VA=A/0" and
// "VA=(A-A)/0" set the amounts to 0 in silence.
TEST_F(ValueKindRoadsTest, OperationsThatWouldMakeAmountsNoBaseHoldsChangeNothing)
{
    const std::string baseText = test::TextBase(
        {"##VEK-Text\t121122", "", "##Dimension\t2", "-N\tAccount\tAccounts", "11\tCash", "", "##Cards",
         "C240105-001\tFirst", "G", "L1E300\t\t11", "", "C240106-001\tSecond", "G", "L1E300\t\t11", "", "##End"});
    struct Row {
        const char* word;  // a transform word, or "aggregate"
        int32_t code;
    };
    const Row rows[] = {
        {"VA=A*10", message::kTransformAmountNotHeld},
        {"VA=A*1e300", message::kTransformAmountNotHeld},
        {"VA=A/0", message::kTransformAmountNotHeld},
        {"VA=(A-A)/0", message::kTransformAmountNotHeld},
        {"aggregate", message::kAggregateAmountNotHeld},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        test::MessageLog messages;
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(folder.Write("big.vkx", baseText)), nullptr, 0));
        ASSERT_NE(base, nullptr);
        const std::string before = batchtest::SavedBytes(*base);
        EveryLineSource source(*base);
        AnalysisHost host;
        bool done = false;
        if (std::string(row.word) == "aggregate") {
            CardAggregation aggregation(*base);
            ASSERT_TRUE(aggregation.TakeWords({"-months"}, [](const std::string&) {}));
            aggregation.SetChangeStamp(batchtest::FixtureStamp());
            done = aggregation.Run(source, host);
        } else {
            CardTransformation transformation(*base);
            ASSERT_TRUE(transformation.ParseOption(row.word));
            transformation.SetChangeStamp(batchtest::FixtureStamp());
            done = transformation.Run(source, host);
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(GetPendingError().message.code, row.code);
        ClearError();
        EXPECT_EQ(batchtest::SavedBytes(*base), before);
    }
}

// Formulas that do not compile as written are refused with 8560 on every road that reads one, never
// cut to what could be read. Regression rows: "1 +", "*" and "abs(" gave NaN, and as a transform
// zeroed every amount; "1 2" gave 12 and "A*2x" A*2; a formula row "Sales / -1000 +" or "NoSuchRow *
// 2" left its column empty without a word.
TEST_F(ValueKindRoadsTest, FormulasThatDoNotCompileAreRefusedOnEveryRoad)
{
    const char* const formulas[] = {"1 +", "*", "abs(", "1 2", "A*", "A+", "A*2x", "1.2.3", "NoSuchRow * 2",
                                    "Sales / -1000 +", "max(1;", "(1+2))", "0x1 2", "12 34",
                                    // A bracket left open was closed at the end: "FF (Sales" computed
                                    // Sales, "-(S+W" -(S+W), "((1)" 1.
                                    "(Sales", "-(A+Sales", "((1)", "(1+2",
                                    // Marks a file reader refuses were guessed: "A*1,5" was A*1.5.
                                    "A*1,5", "Sales*1.500,25", "A+1 500"};
    const std::string example = ExampleBytes();
    const std::string formulaRow = "FF\tSales / -1000";
    const std::string formulaColumn = "FF\t-(S+W)";
    ASSERT_NE(example.find(formulaRow), std::string::npos);
    ASSERT_NE(example.find(formulaColumn), std::string::npos);
    for (const char* formula : formulas) {
        SCOPED_TRACE(formula);
        // The compiler, as `vek-tool expr formula` and every other caller use it.
        FormulaVariable variables[2];
        CopyFormulaName(variables[0], "A");
        CopyFormulaName(variables[1], "Sales");
        String text;
        text.AssignCStr(formula);
        Formula compiled;
        EXPECT_EQ(compiled.Compile(text, 2, variables), message::kFormulaNotRead);
        EXPECT_STREQ(text.CStr(), formula);  // left as given
        EXPECT_TRUE(compiled.IsEmpty());

        // Transform's value-field words, the command's and the dialog's.
        {
            test::MessageLog messages;
            std::unique_ptr<Base> base(OpenBaseFile(FilePath(folder.Write("example.vkx", example)), nullptr, 0));
            ASSERT_NE(base, nullptr);
            CardTransformation transformation(*base);
            EXPECT_FALSE(transformation.ParseOption((std::string("VA=") + formula).c_str()));
            EXPECT_EQ(GetPendingError().message.code, message::kFormulaNotRead);
            ClearError();
        }

        // A formula row (time functions) and a formula column (component functions) as the analysis,
        // the export and the XML answer compute them.
        for (const auto& [key, path] : {std::pair{formulaRow, "Sales by month"}, std::pair{formulaColumn, "Turnover by cost centre"}}) {
            SCOPED_TRACE(path);
            std::string bytes = example;
            bytes.replace(bytes.find(key), key.size(), std::string("FF\t") + formula);
            test::MessageLog messages;
            std::unique_ptr<Base> base(OpenBaseFile(FilePath(folder.Write("example.vkx", bytes)), nullptr, 0));
            ASSERT_NE(base, nullptr);
            Template* node = base->FindTemplate(path);
            ASSERT_NE(node, nullptr);
            std::unique_ptr<AnalysisComputation> computation = MakeAnalysisComputation(*node);
            ASSERT_NE(computation, nullptr);
            computation->SetPeriod(AnalysisPeriod{});
            AnalysisHost host;
            computation->Compute(host);
            EXPECT_EQ(GetPendingError().message.code, message::kFormulaNotRead);
            ClearError();
            TemplateXmlResultWriter* writeXml = Service<TemplateKindRegistry>::Get().XmlResult(node->Kind());
            ASSERT_NE(writeXml, nullptr);
            TextWriter writer;
            EXPECT_FALSE(writeXml(*node, writer) && !IsErrorPending());
            EXPECT_EQ(GetPendingError().message.code, message::kFormulaNotRead);
            ClearError();
        }
    }
}

// Regression: a template whose selection names what cannot be computed showed no line, and the road
// that ran it (a window, `analyze`, the export, the XML answer) told the formula but not whose it was.
// Every kind of template tells its own name, a time-functions row or a component-functions column its
// own, with the part at fault.
TEST_F(ValueKindRoadsTest, SelectionsThatCannotBeComputedTellWhoseTheyAre)
{
    struct Row {
        const char* path;   // the template
        const char* after;  // the line the subset condition goes after
        const char* line;
        const char* owner;  // what the message names
    };
    const Row rows[] = {
        {"Sales by card", "BD2\t3010\r", "BS\tNo such subset\r", "Sales by card"},
        {"Bank account", "BD2\t1930\r", "BS\tNo such subset\r", "Bank account"},
        {"Accounts by cost centre", "#P\tAccounts by cost centre\r", "BS\tNo such subset\r", "Accounts by cost centre"},
        {"Sales by month", "VN\tSales\tBicycle sales in the month\r", "VS\tNo such subset\r", "Sales"},
        {"Turnover by cost centre", "VN\tW\tService income\r", "VS\tNo such subset\r", "W"},
    };
    const std::string example = ExampleBytes();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        std::string bytes = example;
        const size_t at = bytes.find(row.after);
        ASSERT_NE(at, std::string::npos);
        bytes.insert(at + std::string(row.after).size(), row.line);
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(folder.Write("example.vkx", bytes)), nullptr, 0));
        ASSERT_NE(base, nullptr);
        Template* node = base->FindTemplate(row.path);
        ASSERT_NE(node, nullptr);
        std::unique_ptr<AnalysisComputation> computation = MakeAnalysisComputation(*node);
        ASSERT_NE(computation, nullptr);
        computation->SetPeriod(AnalysisPeriod{});
        test::MessageLog messages;
        AnalysisHost host;
        computation->Compute(host);
        const auto told = std::find(messages.codes.begin(), messages.codes.end(), message::kSelectionUncomputable);
        ASSERT_NE(told, messages.codes.end());
        const std::string& text = messages.texts[size_t(told - messages.codes.begin())];
        EXPECT_NE(text.find(std::string("“") + row.owner + "”"), std::string::npos) << text;
        EXPECT_NE(text.find("No such subset"), std::string::npos) << text;
        ClearError();
    }
}

// What the formula language allows stays allowed: decimal numbers as the files hold them, numbers in
// hexadecimal, an "if" without its last argument.
TEST_F(ValueKindRoadsTest, FormulasAsWrittenCompile)
{
    struct Row {
        const char* text;
        double value;
    };
    const Row rows[] = {
        {"12500", 12500.0}, {"1234.5", 1234.5}, {"2.5E-1", 0.25},  {"(1+2)", 3.0},
        {"0x10", 16.0},     {"2^-1", 0.5},      {"5%", 0.05},      {"if(1;7)", 7.0},
        {" 3 * 2 ", 6.0},   {"1e3", 1000.0},    {".5", 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        String text;
        text.AssignCStr(row.text);
        Formula formula;
        ASSERT_EQ(formula.Compile(text, 0, nullptr), 0);
        EXPECT_DOUBLE_EQ(formula.Evaluate(), row.value);
    }
}

}  // namespace
}  // namespace vek
