// The component-functions computation: the hand-worked rows of the fixture base (tests/fixtures/
// componentfunctions, its README) for every value mode, every tree function and a running column, a
// formula cycle refused with its message, and the edge cases of the columns: no shown column, the row
// variables, a value field the base does not have, long variable names, the chart range and axis step;
// a selection column naming a run's own subsets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisComputation.h"
#include "analysis/componentfunctions/ComponentFunctionsAnalysis.h"
#include "analysis/componentfunctions/ComponentFunctionsComputation.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/streams/TextReader.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/dimensions/Component.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"
#include "analysis/CardScan.h"
#include "platform/FilePath.h"
#include "platform/WorkerThreads.h"
#include "support/AnalysisResults.h"
#include "support/RandomTreeBase.h"

namespace vek {
namespace {

using test::RecordingHost;
using test::CollectedRows;
using test::BuildRandomTreeBase;

std::string ComponentFunctionsFixture()
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/componentfunctions/componentfunctions.vkx";
}

// Every template of the fixture, row for row in display order, as its README works them out by hand.
TEST(ComponentFunctionsFixtureTest, HandWorkedRowsOfEveryTemplate)
{
    struct Case {
        const char* path;
        const char* header;
        std::vector<std::string> rows;  // after the header
    } cases[] = {
        {"Every value mode",
         "level\tcomponent\tLines\tCards\tRows with lines\tSum\tNegated sum\tProduct of units\tAverage\t"
         "Geometric mean of units\tMedian\tTurnover time\tTurnover rate\tMaximum\tMinimum",
         {"1\tAccounts\t9\t4\t4\t40\t-40\t0\t4.44444\t0\t0\t1.3\t280.769\t200\t-200",
          "1\t  1 Assets\t5\t4\t2\t-80\t80\t2\t-16\t1.1487\t30\t4.0625\t89.8462\t50\t-200",
          "1\t    19 Cash and bank\t5\t4\t2\t-80\t80\t2\t-16\t1.1487\t30\t4.0625\t89.8462\t50\t-200",
          "1\t      1910 Cash\t3\t3\t1\t70\t-70\t1\t23.3333\t1\t30\t15.7143\t23.2273\t40\t0",
          "1\t      1920 Bank\t2\t1\t1\t-150\t150\t2\t-75\t1.41421\t-75\t9.6\t38.0208\t50\t-200",
          "1\t  3 Revenue\t4\t4\t2\t120\t-120\t0\t30\t0\t-20\t7.42857\t49.1346\t200\t-40",
          "1\t    30 Sales\t4\t4\t2\t120\t-120\t0\t30\t0\t-20\t7.42857\t49.1346\t200\t-40",
          "1\t      3010 Goods\t2\t2\t1\t-70\t70\t0\t-35\t0\t-35\t15.7143\t23.2273\t-30\t-40",
          "1\t      3020 Services\t2\t2\t1\t190\t-190\t0\t95\t0\t95\t15.1429\t24.1038\t200\t-10",
          "1\t  4 Costs\t0\t0\t0\t0\t0\t1\tnan\tnan\tnan\tnan\tnan\tnan\tnan"}},
        {"Every tree function",
         "level\tcomponent\tSum\tTwice the sum\tRows with lines\tSum of squares\tProduct of line counts\t"
         "Average of sums\tGeometric mean of line counts\tLargest sum\tSmallest sum\tLeaf\tTotal",
         {"1\tAccounts\t40\t80\t4\t68400\t24\t10\t2.21336\t190\t-150\t0\t40",
          "1\t  1 Assets\t-80\t-160\t2\t27400\t6\t-40\t2.44949\t70\t-150\t0\t40",
          "1\t    19 Cash and bank\t-80\t-160\t2\t27400\t6\t-40\t2.44949\t70\t-150\t0\t40",
          "1\t      1910 Cash\t70\t140\t70\t4900\t3\t70\t3\t70\t70\t1\t40",
          "1\t      1920 Bank\t-150\t-300\t-150\t22500\t2\t-150\t2\t-150\t-150\t1\t40",
          "1\t  3 Revenue\t120\t240\t2\t41000\t4\t60\t2\t190\t-70\t0\t40",
          "1\t    30 Sales\t120\t240\t2\t41000\t4\t60\t2\t190\t-70\t0\t40",
          "1\t      3010 Goods\t-70\t-140\t-70\t4900\t2\t-70\t2\t-70\t-70\t1\t40",
          "1\t      3020 Services\t190\t380\t190\t36100\t2\t190\t2\t190\t190\t1\t40",
          "1\t  4 Costs\t0\t0\t0\t0\t0\t0\t0\t0\t0\t1\t40"}},
        {"Running sum",
         "level\tcomponent\tRunning sum",
         {"1\tAccounts\t40", "1\t  1 Assets\t-80", "1\t    19 Cash and bank\t-80", "1\t      1910 Cash\t70",
          "1\t      1920 Bank\t-80", "1\t  3 Revenue\t40", "1\t    30 Sales\t40", "1\t      3010 Goods\t-150",
          "1\t      3020 Services\t40", "1\t  4 Costs\t40"}},
    };
    std::unique_ptr<Base> base(OpenBaseFile(FilePath(ComponentFunctionsFixture()), nullptr, 0));
    ASSERT_NE(base, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ClearError();
        Template* node = base->FindTemplate(c.path);
        ASSERT_NE(node, nullptr);
        // The rows show what the window shows: with every column summing the sublevels, the totals
        // worked out by hand (without, an expanded row shows its own value).
        for (const auto& column : static_cast<ComponentFunctionsTemplate&>(*node).Columns())
            column->Display().cFlag = true;
        std::unique_ptr<AnalysisComputation> computation = MakeAnalysisComputation(*node);
        ASSERT_NE(computation, nullptr);
        computation->SetPeriod(AnalysisPeriod{});
        // A recomputation reuses the work arrays and the combination table of the one before: it
        // must give the same rows, with nothing left over from the first.
        for (int32_t pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "first computation" : "recomputation");
            RecordingHost host;
            computation->Compute(host);
            EXPECT_EQ(host.end, AnalysisRunEnd::Completed);
            EXPECT_FALSE(IsErrorPending());
            CollectedRows rows;
            computation->ReadRows(rows);
            ASSERT_EQ(rows.rows.size(), c.rows.size() + 1);
            EXPECT_EQ(rows.rows[0], c.header);
            for (size_t i = 0; i < c.rows.size(); ++i)
                EXPECT_EQ(rows.rows[i + 1], c.rows[i]) << "row " << i;
        }
    }
}

// A formula that depends on itself through another is refused with 5305 naming it: no rows.
TEST(ComponentFunctionsFixtureTest, ACycleIsRefusedWithItsMessage)
{
    ClearError();
    std::unique_ptr<Base> base(OpenBaseFile(FilePath(ComponentFunctionsFixture()), nullptr, 0));
    ASSERT_NE(base, nullptr);
    auto* definition = dynamic_cast<ComponentFunctionsTemplate*>(base->FindTemplate("Cycle through two formulas"));
    ASSERT_NE(definition, nullptr);
    ComponentFunctionsAnalysis analysis(*definition);
    RecordingHost host;
    analysis.Compute(host);
    EXPECT_EQ(host.end, AnalysisRunEnd::Failed);
    EXPECT_EQ(GetPendingError().message.code, message::kFormulaDependsOnItself);
    EXPECT_EQ(analysis.Engine().FailedColumn(), "X");
    EXPECT_EQ(analysis.Engine().RowCount(), 0);
    ClearError();
}

// Two levels: the cost centres of each account's own lines hang under it; every row's rolled-up sum
// is its own plus its children's, and the line counts add up to the root's.
TEST(ComponentFunctionsFixtureTest, TwoLevelsAddUp)
{
    ClearError();
    std::unique_ptr<Base> base(OpenBaseFile(FilePath(ComponentFunctionsFixture()), nullptr, 0));
    ASSERT_NE(base, nullptr);
    auto* definition =
        dynamic_cast<ComponentFunctionsTemplate*>(base->FindTemplate("Two levels: accounts by cost centre"));
    ASSERT_NE(definition, nullptr);
    ComponentFunctionsAnalysis analysis(*definition);
    RecordingHost host;
    analysis.Compute(host);
    ASSERT_EQ(host.end, AnalysisRunEnd::Completed);
    const ComponentFunctionsComputation& engine = analysis.Engine();
    const LevelTree& tree = engine.Tree();
    ASSERT_GT(tree.RowCount(), 1);
    EXPECT_EQ(engine.RolledUpValue(0, 0), 40.0);
    EXPECT_EQ(engine.RolledUpValue(0, 1), 9.0);
    bool sawCostCentre = false;
    for (int32_t row = 0; row < tree.RowCount(); ++row) {
        double sum = engine.OwnValue(row, 0);
        double lines = engine.OwnValue(row, 1);
        for (int32_t child = tree.Row(row).firstChild; child >= 0; child = tree.Row(child).nextSibling) {
            sum += engine.RolledUpValue(child, 0);
            lines += engine.RolledUpValue(child, 1);
        }
        EXPECT_EQ(engine.RolledUpValue(row, 0), sum) << "row " << row;
        EXPECT_EQ(engine.RolledUpValue(row, 1), lines) << "row " << row;
        sawCostCentre = sawCostCentre || tree.Row(row).level == 1;
    }
    EXPECT_TRUE(sawCostCentre);

    // The second recomputation refills the combination table the first one left: the same rows.
    std::vector<double> cells;
    for (int32_t row = 0; row < tree.RowCount(); ++row)
        for (int32_t k = 0; k < engine.ShownColumnCount(); ++k)
            cells.insert(cells.end(), {engine.OwnValue(row, k), engine.RolledUpValue(row, k)});
    for (int32_t again = 0; again < 2; ++again) {
        analysis.Compute(host);
        ASSERT_EQ(host.end, AnalysisRunEnd::Completed);
        std::vector<double> now;
        for (int32_t row = 0; row < tree.RowCount(); ++row)
            for (int32_t k = 0; k < engine.ShownColumnCount(); ++k)
                now.insert(now.end(), {engine.OwnValue(row, k), engine.RolledUpValue(row, k)});
        EXPECT_EQ(now, cells);
    }
}

class ComponentFunctionsComputationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        base.SetValueCount(1);
        Component* a = base.AddComponent(1, "A", "Alpha", nullptr);
        Component* b = base.AddComponent(1, "B", "Beta", nullptr);
        ASSERT_TRUE(a != nullptr && b != nullptr);
        base.SetupDimensionOrder();
        AddLine(MakePackedDate(2024, 1, 10), 1, a->number, 10.0);
        AddLine(MakePackedDate(2024, 1, 11), 1, b->number, 20.0);
    }
    void TearDown() override { ClearError(); }

    void AddLine(PackedDate date, int32_t number, uint32_t component, double amount)
    {
        CardKey key{date, number};
        Card* card = base.CreateCard(key);
        ASSERT_NE(card, nullptr);
        CardGroup* group = base.FindOrAddGroup(card, 0);
        ASSERT_NE(group, nullptr);
        CardLine* line = base.CreateLine(group);
        ASSERT_NE(line, nullptr);
        base.SetLineValue(line, 0, amount);
        base.SetLineComponent(line, 0, component);
    }

    // A template of one level over dimension 1 (its components), every row kept unless the level's
    // options say otherwise.
    void Read(ComponentFunctionsTemplate& definition, std::vector<std::string> lines, const char* options = "HAA--")
    {
        lines.push_back("PD\t2");
        lines.push_back(std::string("K\t") + options);
        lines.push_back("ZX\t\\");
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r";
        text += "#R\tnext\r";
        TextReader reader(text.data(), int64_t(text.size()));
        definition.ReadDefinition(reader, TemplateReadContext());
    }

    Base base{FilePath(), 1};
};

TEST_F(ComponentFunctionsComputationTest, EdgeCasesOfTheColumns)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<double> rolledUp;  // of the first shown column: root, A, B; empty: no rows
        int32_t message = 0;            // the run stops with it
    } cases[] = {
        {"no shown column builds no tree", {"VN\tS", "VZ\tV-"}, {}},
        {"a formula on the year is the same on every row", {"VN\tS", "VZ\tV-", "FN\tY", "FF\tyear+S*0"},
         {2024.0, 2024.0, 2024.0}},
        {"leaf is 1 on rows without children", {"VN\tS", "VZ\tV-", "FN\tL", "FF\tleaf+S*0"}, {0.0, 1.0, 1.0}},
        {"the ! variable is the total on every row", {"VN\tS", "VZ\tV-", "FN\tT", "FF\t!S"}, {30.0, 30.0, 30.0}},
        {"the # variable counts lines", {"VN\tS", "VZ\tV-", "FN\tT", "FF\t#S"}, {2.0, 1.0, 1.0}},
        // Regression: a value field the base does not have read field 0 in silence.
        {"a value field the base does not have stops the run", {"VN\tS", "VF\tC"}, {}, message::kUnknownValueField},
        {"a maximum on a row without lines is empty and the parent takes its children's",
         {"VN\tM", "VM\tMC"}, {20.0, 10.0, 20.0}},
        // Regression: the root's level was -1; it has no ancestor that is not a root.
        {"dimlevel is 0 on the root and on top-level rows", {"VN\tS", "VZ\tV-", "FN\tD", "FF\tdimlevel+S*0"},
         {0.0, 0.0, 0.0}},
        // Regression: the count bound a value of the empty array it does not keep.
        {"a counting tree function counts the rows with lines", {"VN\tS", "VZ\tV-", "FN\tC", "FF\tS", "FS\tC"},
         {2.0, 10.0, 20.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearError();
        ComponentFunctionsTemplate definition(base);
        Read(definition, c.lines);
        ComponentFunctionsAnalysis analysis(definition);
        analysis.Engine().SetToday(MakePackedDate(2024, 6, 15));
        RecordingHost host;
        analysis.Compute(host);
        EXPECT_EQ(host.end, c.message == 0 ? AnalysisRunEnd::Completed : AnalysisRunEnd::Failed);
        EXPECT_EQ(GetPendingError().message.code, c.message);
        const ComponentFunctionsComputation& engine = analysis.Engine();
        if (c.message != 0)
            continue;
        ASSERT_EQ(engine.RowCount(), int32_t(c.rolledUp.size()));
        for (size_t row = 0; row < c.rolledUp.size(); ++row)
            EXPECT_EQ(engine.RolledUpValue(int32_t(row), 0), c.rolledUp[row]) << "row " << row;
    }
}

// Regression: the "in use" filter kept every row whose value was not empty, where only a row that a
// line reached is in use. C has no line, yet a product gives 1 for no lines, a running column
// carries B's value on to C, and a formula adds 1 to nothing.
TEST_F(ComponentFunctionsComputationTest, InUseKeepsOnlyRowsThatALineReached)
{
    ASSERT_NE(base.AddComponent(1, "C", "Gamma", nullptr), nullptr);
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    } cases[] = {
        {"a sum", {"VN\tS"}},
        {"a product", {"VN\tP", "VM\tPC"}},
        {"a running sum", {"VN\tS", "VM\tSS"}},
        {"a formula over a sum", {"VN\tS", "VZ\tV-", "FN\tF", "FF\tS+1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearError();
        for (const char* options : {"HAA--", "HUA--"}) {
            SCOPED_TRACE(options);
            ComponentFunctionsTemplate definition(base);
            Read(definition, c.lines, options);
            ComponentFunctionsAnalysis analysis(definition);
            RecordingHost host;
            analysis.Compute(host);
            ASSERT_EQ(host.end, AnalysisRunEnd::Completed);
            std::string codes;
            for (int32_t row = 1; row < analysis.Engine().RowCount(); ++row)
                codes += base.ComponentAt(analysis.Engine().Tree().Row(row).component)->code;
            EXPECT_EQ(codes, options[1] == 'U' ? "AB" : "ABC");
        }
    }
}

// A selection column's subset formula may name the subsets a run is given besides the base's (a table
// window's own, AnalysisHost::SelectionSubsets): "S1" is the window's S1, the lines on A. A run without
// them knows the base's subsets only, where the name is unknown (4707) and the column takes no
// line, told last with the column's name (3917). Regression: taking the template reported the name as unknown before any run.
TEST_F(ComponentFunctionsComputationTest, ASelectionColumnNamesTheRunsOwnSubsets)
{
    SubsetList own(base, SubsetListKind::Local);
    Subset* onA = own.CreateSubset("S1");
    ASSERT_NE(onA, nullptr);
    SubsetSelection* alpha = onA->CreateSelection("A");
    ASSERT_NE(alpha, nullptr);
    alpha->Texts().SetDimensionText(1, "A");
    alpha->Apply();
    onA->SetFormulaText("A");
    MessageCatcher taking;
    ComponentFunctionsTemplate definition(base);
    Read(definition, {"VN\tS", "VS\tS1"});
    ComponentFunctionsAnalysis analysis(definition);
    EXPECT_EQ(taking.Code(), 0);

    struct OwnSubsetsHost final : RecordingHost {
        SubsetOperandList* SelectionSubsets() const override { return list; }
        SubsetOperandList* list = nullptr;
    };
    OwnSubsetsHost window;
    window.list = &own;
    RecordingHost plain;
    struct Case {
        AnalysisHost* host;
        double root;  // rolled up: the lines taken
    } cases[] = {{&window, 10.0}, {&plain, 0.0}, {&window, 10.0}};
    for (const Case& c : cases) {
        ClearError();
        MessageCatcher run;
        analysis.Compute(*c.host);
        EXPECT_FALSE(IsErrorPending());
        EXPECT_EQ(run.Code(), c.host == &window ? 0 : message::kSelectionUncomputable);
        ASSERT_GT(analysis.Engine().RowCount(), 0);
        EXPECT_EQ(analysis.Engine().RolledUpValue(0, 0), c.root);
    }
    ClearError();
}

// A formula that draws a random number draws one for each kind of value, also on a row without
// children, where the other formulas' rolled-up values are their own ones.
TEST_F(ComponentFunctionsComputationTest, ARandomFormulaIsDrawnForEachKindOfValue)
{
    ComponentFunctionsTemplate definition(base);
    Read(definition, {"VN\tS", "VZ\tV-", "FN\tR", "FF\tran+S*0"});
    ComponentFunctionsAnalysis analysis(definition);
    RecordingHost host;
    analysis.Compute(host);
    const ComponentFunctionsComputation& engine = analysis.Engine();
    ASSERT_EQ(engine.RowCount(), 3);
    for (int32_t row = 1; row < 3; ++row)
        EXPECT_NE(engine.OwnValue(row, 0), engine.RolledUpValue(row, 0)) << "row " << row;
}

// A formula that names itself is refused with 5304.
TEST_F(ComponentFunctionsComputationTest, AFormulaThatNamesItselfIsRefused)
{
    ComponentFunctionsTemplate definition(base);
    Read(definition, {"VN\tS", "FN\tF", "FF\tF+S"});
    ComponentFunctionsAnalysis analysis(definition);
    RecordingHost host;
    analysis.Compute(host);
    EXPECT_EQ(host.end, AnalysisRunEnd::Failed);
    EXPECT_EQ(GetPendingError().message.code, message::kFormulaRefersToItself);
    EXPECT_EQ(analysis.Engine().FailedColumn(), "F");
    EXPECT_EQ(analysis.Engine().RowCount(), 0);
}

// Regression: variable names were cut to the 31 bytes of a slot, so two long names that begin alike
// became one name and a formula read the first column for the second. A name that does not fit is
// left out of the table: the formula that names it is refused with its number, never computed over
// another column.
TEST_F(ComponentFunctionsComputationTest, LongNamesDoNotCollide)
{
    const std::string stem(31, 'x');
    ComponentFunctionsTemplate definition(base);
    Read(definition, {"VN\t" + stem + "1\tfirst", "VVA\t>15", "VN\t" + stem + "2\tsecond", "VZ\tV-",
                      "FN\tF", "FF\t" + stem + "2"});
    ComponentFunctionsAnalysis analysis(definition);
    RecordingHost host;
    analysis.Compute(host);
    EXPECT_EQ(host.end, AnalysisRunEnd::Failed);
    EXPECT_EQ(GetPendingError().message.code, message::kFormulaNotRead);
    ClearError();
}

TEST(ComponentFunctionsAxisTest, AxisStep)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double low, high;
        int32_t pixels;
        double step;
        int32_t decimals;
    } cases[] = {
        {"0 to 7 on 200 pixels: six ticks, t = 0", 0.0, 7.0, 200, 1.0, 0},
        {"0 to 100 on 320 pixels", 0.0, 100.0, 320, 10.0, 0},
        {"0 to 0.5 on 320 pixels: t = -13 truncated toward zero", 0.0, 0.5, 320, 0.1, 1},
        {"0 to 25 on 320 pixels: 2.5", 0.0, 25.0, 320, 2.5, 1},
        {"fewer pixels than a tick count as one tick", 0.0, 7.0, 10, 10.0, 0},
        // Regression: these made a step of 0, and the ticks were drawn for ever.
        {"an empty range", 3.0, 3.0, 200, 1.0, 0},
        {"a reversed range", 3.0, 1.0, 200, 1.0, 0},
        {"a range that is not a number", nan, 1.0, 200, 1.0, 0},
        {"an infinite range", 0.0, inf, 200, 1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double step = 0.0;
        int32_t decimals = -1;
        ComponentFunctionsComputation::ComputeAxisStep(c.low, c.high, c.pixels, step, decimals);
        EXPECT_DOUBLE_EQ(step, c.step);
        EXPECT_EQ(decimals, c.decimals);
    }
}

TEST_F(ComponentFunctionsComputationTest, ChartRange)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        double low, high, stackedLow, stackedHigh;
    } cases[] = {
        // Stacked, the positive and negative values of a row are summed apart: S and s cancel in neither.
        {"a sum and its negation", {"VN\tS", "VN\tN", "VM\tsC"}, -30.0, 30.0, -30.0, 30.0},
        // The root's rolled-up S 30, T 30 and F 60 stack to 120; a value that is not a number or is
        // infinite (Z) is left out.
        {"selection and formula columns side by side",
         {"VN\tS", "VN\tT", "FN\tF", "FF\tS*2", "FN\tH", "FF\t-T", "FN\tZ", "FF\tS/0"},
         -30.0, 60.0, -30.0, 120.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComponentFunctionsTemplate definition(base);
        Read(definition, c.lines);
        ComponentFunctionsAnalysis analysis(definition);
        RecordingHost host;
        analysis.Compute(host);
        ASSERT_EQ(host.end, AnalysisRunEnd::Completed);
        double low = 0.0;
        double high = 0.0;
        analysis.Engine().ComputeChartRange(false, low, high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
        analysis.Engine().ComputeChartRange(true, low, high);
        EXPECT_EQ(low, c.stackedLow);
        EXPECT_EQ(high, c.stackedHigh);
    }
}

// Over random bases of two levels: a walk that gathers its lines by row before adding them gives the
// rows, own and rolled-up values of one that adds each line as it comes, bit for bit, for every mode
// the partitioned walk adds, a running column, the filters and a depth limit; a group of a mode the
// walk does not add itself (distinct cards) is walked as it comes beside them.
TEST(ComponentFunctionsRandomBaseTest, PartitionedAndUnpartitionedWalksGiveTheSameRows)
{
    for (uint64_t seed = 21; seed <= 23; ++seed) {
        for (LevelFilter filter : {LevelFilter::All, LevelFilter::InUse, LevelFilter::NonZero}) {
            for (int32_t depthLimit : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " filter " << int32_t(filter) << " depth limit "
                                                << depthLimit);
                ClearError();
                Base base(FilePath(), 1);
                BuildRandomTreeBase(base, seed);
                ComponentFunctionsTemplate definition(base);
                definition.Levels().levelCount = 2;
                definition.Levels().dimension = {1, 2, 3, 4};
                definition.Levels().filter = {filter, filter, filter, filter};
                definition.Levels().depthLimit = {0, uint16_t(depthLimit), 0, 0};
                const struct {
                    const char* name;
                    int32_t mode;
                    ColumnAccumulation accumulation;
                } columns[] = {{"S", 3, ColumnAccumulation::Tree},    {"C", 0, ColumnAccumulation::Tree},
                               {"A", 6, ColumnAccumulation::Tree},    {"M", 11, ColumnAccumulation::Tree},
                               {"N", 12, ColumnAccumulation::Tree},   {"s", 4, ColumnAccumulation::Tree},
                               {"R", 2, ColumnAccumulation::Tree},    {"T", 3, ColumnAccumulation::Running}};
                for (const auto& column : columns) {
                    ComponentFunctionSelectionDefinition& added = definition.AppendSelectionColumn(column.name);
                    added.SetValueMode(column.mode);
                    added.SetAccumulation(column.accumulation);
                }
                ComponentFunctionSelectionDefinition& cards = definition.AppendSelectionColumn("K");
                cards.SetValueMode(1);
                cards.Selection().SetDimensionText(1, "A0");  // another selection: a group of its own
                definition.AppendFormulaColumn("F").SetFormulaText("S/C+M-N");
                ComponentFunctionFormulaDefinition& summed = definition.AppendFormulaColumn("G");
                summed.SetFormulaText("A*2");
                summed.SetFunction(TreeFunction::Sum);

                auto run = [&](ComponentFunctionsComputation& computation, WalkPartitioning partitioning) {
                    computation.CopyFrom(definition);
                    computation.SetToday(MakePackedDate(2024, 6, 1));
                    computation.SetWalkPartitioning(partitioning);
                    RecordingHost host;
                    computation.Recalculate(host);
                    ASSERT_EQ(host.end, AnalysisRunEnd::Completed);
                };
                ComponentFunctionsComputation partitioned(base);
                ComponentFunctionsComputation walked(base);
                run(partitioned, WalkPartitioning::Always);
                run(walked, WalkPartitioning::Never);
                ASSERT_GT(partitioned.RowCount(), 3);
                ASSERT_EQ(partitioned.RowCount(), walked.RowCount());
                ASSERT_EQ(partitioned.ShownColumnCount(), walked.ShownColumnCount());
                auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
                for (int32_t row = 0; row < partitioned.RowCount(); ++row) {
                    EXPECT_EQ(partitioned.Tree().Row(row).component, walked.Tree().Row(row).component);
                    EXPECT_EQ(partitioned.Tree().Row(row).parent, walked.Tree().Row(row).parent);
                    for (int32_t k = 0; k < partitioned.ShownColumnCount(); ++k) {
                        EXPECT_TRUE(same(partitioned.OwnValue(row, k), walked.OwnValue(row, k)))
                            << "row " << row << " column " << k;
                        EXPECT_TRUE(same(partitioned.RolledUpValue(row, k), walked.RolledUpValue(row, k)))
                            << "row " << row << " column " << k;
                    }
                }
                // A recomputation refills the partitions it keeps: the same rows again.
                run(partitioned, WalkPartitioning::Always);
                ASSERT_EQ(partitioned.RowCount(), walked.RowCount());
                for (int32_t row = 0; row < partitioned.RowCount(); ++row) {
                    for (int32_t k = 0; k < partitioned.ShownColumnCount(); ++k)
                        EXPECT_TRUE(same(partitioned.RolledUpValue(row, k), walked.RolledUpValue(row, k)));
                }
            }
        }
    }
}

// Shared out over threads, the walks give the rows, own and rolled-up values of the walk on one thread
// bit for bit (the amounts have cents, so sums added in another order differ in their last bits):
// over random bases, with runs of a few cards, partitioned and not, with filters and a depth limit, a
// selection that tests lines, a mode the workers leave to the plain walk (distinct cards) and a median,
// which finishes on the calling thread. The last base has a line whose second dimension names a
// component of the first: the directly placed combinations give up midway and the hashed ones collect
// again.
TEST(ComponentFunctionsRandomBaseTest, OneThreadAndSeveralGiveTheSameRows)
{
    SetScanCardsPerRun(3);
    for (uint64_t seed = 31; seed <= 33; ++seed) {
        for (LevelFilter filter : {LevelFilter::All, LevelFilter::InUse, LevelFilter::NonZero}) {
            for (WalkPartitioning partitioning : {WalkPartitioning::Always, WalkPartitioning::Never}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " filter " << int32_t(filter) << " partitioned "
                                                << (partitioning == WalkPartitioning::Always));
                ClearError();
                Base base(FilePath(), 1);
                BuildRandomTreeBase(base, seed);
                if (seed == 33) {
                    Card* card = base.FirstCard();
                    for (int32_t skip = 0; skip < 100 && base.NextCard(card) != base.ChainEnd(); ++skip)
                        card = base.NextCard(card);
                    CardLine* line = base.FirstLine(base.FirstGroup(card));
                    ASSERT_NE(line, nullptr);
                    base.SetLineComponent(line, 1, base.GetDimension(1).FindByCode("A0")->number);
                }
                ComponentFunctionsTemplate definition(base);
                definition.Levels().levelCount = 2;
                definition.Levels().dimension = {1, 2, 3, 4};
                definition.Levels().filter = {filter, filter, filter, filter};
                definition.Levels().depthLimit = {0, uint16_t(seed % 2), 0, 0};
                const struct {
                    const char* name;
                    int32_t mode;
                    const char* secondDimension;  // a selection of lines by their second dimension
                } columns[] = {{"S", 3, nullptr}, {"C", 0, nullptr}, {"A", 6, nullptr},   {"M", 11, nullptr},
                               {"N", 12, nullptr}, {"s", 4, nullptr}, {"P", 3, "A0"},     {"Q", 11, "A0"},
                               {"K", 1, nullptr},  {"D", 8, "B1"}};
                for (const auto& column : columns) {
                    ComponentFunctionSelectionDefinition& added = definition.AppendSelectionColumn(column.name);
                    added.SetValueMode(column.mode);
                    if (column.secondDimension != nullptr)
                        added.Selection().SetDimensionText(2, column.secondDimension);
                }
                ComponentFunctionFormulaDefinition& summed = definition.AppendFormulaColumn("G");
                summed.SetFormulaText("S*2+P");
                summed.SetFunction(TreeFunction::Sum);

                auto run = [&](ComponentFunctionsComputation& computation, int32_t threads) {
                    SetWorkerThreadCount(threads);
                    computation.CopyFrom(definition);
                    computation.SetToday(MakePackedDate(2024, 6, 1));
                    computation.SetWalkPartitioning(partitioning);
                    computation.SetThreadSharing(ThreadSharing::Always);  // a busy machine too
                    RecordingHost host;
                    computation.Recalculate(host);
                    SetWorkerThreadCount(0);
                    ASSERT_EQ(host.end, AnalysisRunEnd::Completed);
                };
                ComponentFunctionsComputation one(base);
                ComponentFunctionsComputation several(base);
                run(one, 1);
                run(several, 4);
                ASSERT_GT(one.RowCount(), 3);
                ASSERT_EQ(one.RowCount(), several.RowCount());
                ASSERT_EQ(one.ShownColumnCount(), several.ShownColumnCount());
                auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
                for (int32_t row = 0; row < one.RowCount(); ++row) {
                    EXPECT_EQ(one.Tree().Row(row).component, several.Tree().Row(row).component);
                    EXPECT_EQ(one.Tree().Row(row).parent, several.Tree().Row(row).parent);
                    for (int32_t k = 0; k < one.ShownColumnCount(); ++k) {
                        EXPECT_TRUE(same(one.OwnValue(row, k), several.OwnValue(row, k))) << "row " << row << " column " << k;
                        EXPECT_TRUE(same(one.RolledUpValue(row, k), several.RolledUpValue(row, k)))
                            << "row " << row << " column " << k;
                    }
                }
            }
        }
    }
    SetScanCardsPerRun(0);
}

}  // namespace
}  // namespace vek
