// The cards computation over a small fixture base: rows by content settings, period and selection,
// every sort method, stable ties, cancelling, a refused selection, and a row array that cannot grow.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysis/cards/CardsAnalysis.h"
#include "analysis/cards/CardsComputation.h"
#include "analysis/CardScan.h"
#include "analysis/CompiledSelection.h"
#include "foundation/memory/BitSet.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "foundation/strings/String.h"
#include "model/dates/DateExpression.h"
#include "model/selections/SelectionTexts.h"
#include "files/basefiles/BaseFiles.h"
#include "model/base/Base.h"
#include "analysis/cards/CardsTemplate.h"
#include "synthetic/SyntheticBase.h"
#include "platform/FilePath.h"
#include "platform/WorkerThreads.h"

namespace vek {
namespace {

std::unique_ptr<Base> ReadFixture(const char* name)
{
    ClearError();
    auto base = std::make_unique<Base>(FilePath(), 1);
    std::string path = std::string(VEK_SOURCE_DIR) + "/tests/fixtures/analysis/" + name;
    if (!ReadBaseFile(*base, FilePath(path.c_str()), nullptr, 0))
        return nullptr;
    return base;
}

// One text per row in display order: "C240105-1", "G S", "L cash in", "N", "S".
std::vector<std::string> Picture(const Base& base, const CardsComputation& computation)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < computation.RowCount(); ++i) {
        CardsResultRow row = computation.RowAt(i);
        switch (row.kind) {
        case CardsRowKind::Card: {
            CardKey key;
            base.GetCardKey(base.CardAt(row.object), key);
            String text;
            FormatCardKeyPlain(text, key);
            out.push_back(std::string("C") + text.CStr());
            break;
        }
        case CardsRowKind::Group: {
            const Component* c = base.ComponentAt(uint32_t(base.GroupAt(row.object)->key));
            out.push_back(std::string("G ") + (c && c->code ? c->code : ""));
            break;
        }
        case CardsRowKind::Line: {
            const char* text = base.LineText(base.LineAt(row.object));
            out.push_back(std::string("L ") + (text ? text : ""));
            break;
        }
        case CardsRowKind::Notes: out.push_back("N"); break;
        case CardsRowKind::Signatures: out.push_back("S"); break;
        }
    }
    return out;
}

// A selection of a group set and the accounts (dimension 2) whose lines it accepts.
class TestSelection : public AnalysisSelection {
public:
    TestSelection(const Base& base, std::set<std::string> groups, std::set<std::string> accounts)
        : base(base), groups(std::move(groups)), accounts(std::move(accounts))
    {
    }
    bool Prepare() override { return !refuse; }
    bool MatchesCard(const Card*) const override { return true; }
    bool AdmitsGroup(const CardGroup* group) const override
    {
        return groups.empty() || groups.count(Code(uint32_t(group->key))) > 0;
    }
    bool MatchesLine(const CardLine* line) const override
    {
        return accounts.empty() || accounts.count(Code(base.GetLineComponent(line, 0))) > 0;
    }
    bool refuse = false;

private:
    std::string Code(uint32_t number) const
    {
        const Component* c = base.ComponentAt(number);
        return c && c->code ? c->code : "";
    }
    const Base& base;
    std::set<std::string> groups;
    std::set<std::string> accounts;
};

class RecordingHost : public AnalysisHost {
public:
    void StartProgress(int32_t total) override { progressTotal = total; }
    void StepProgress() override { ++steps; }
    bool CancelRequested() const override { return cancelAfter >= 0 && steps >= cancelAfter; }
    void EndRun(AnalysisRunEnd outcome) override { end = outcome; }
    void SortKeysChanged() override { ++keysChanged; }

    int32_t progressTotal = -1;
    int32_t steps = 0;
    int32_t cancelAfter = -1;
    int32_t keysChanged = 0;
    AnalysisRunEnd end = AnalysisRunEnd::Completed;
};

class CardsComputationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = ReadFixture("cards.vkx");
        ASSERT_NE(base, nullptr);
        computation = std::make_unique<CardsComputation>(*base);
        computation->SetPeriod(MakePackedDate(2024, 1, 1), MakePackedDate(2024, 12, 31));
    }
    void TearDown() override { ClearError(); }

    std::vector<std::string> Run(AnalysisSelection& selection)
    {
        computation->Recalculate(host, selection);
        return Picture(*base, *computation);
    }
    std::vector<std::string> Run()
    {
        AdmitAllSelection all;
        return Run(all);
    }
    void SetKeys(std::initializer_list<CardsSortKey> keys)
    {
        CardsSettings& settings = computation->Settings();
        settings.sortKeyCount = int32_t(keys.size());
        int32_t k = 0;
        for (const CardsSortKey& key : keys)
            settings.sortKeys[size_t(k++)] = key;
    }

    std::unique_ptr<Base> base;
    std::unique_ptr<CardsComputation> computation;
    RecordingHost host;
};

using Rows = std::vector<std::string>;

TEST_F(CardsComputationTest, DefaultsListEveryCardWithItsGroupsAndLinesInKeyOrder)
{
    Rows expected = {"C240105-1", "G S", "L cash in", "L sale",     "C240110-1", "G P",      "L goods",
                     "L cash out", "C240110-2", "G S", "L sale",   "L cash in", "G P",       "L goods",
                     "L cash out", "C240201-1", "G S", "L cash in", "L sale",   "C240215-3", "G P",
                     "L goods",    "L cash out"};
    EXPECT_EQ(Run(), expected);
    EXPECT_EQ(computation->SortPlan().method, CardsSortMethod::None);
    EXPECT_FALSE(computation->HasPermutation());
    EXPECT_EQ(host.progressTotal, 5);
    EXPECT_EQ(host.steps, 5);
    EXPECT_EQ(host.end, AnalysisRunEnd::Completed);
}

TEST_F(CardsComputationTest, PeriodsTakeTheCardsOfTheirDatesOnly)
{
    struct Case {
        PackedDate from, to;
        Rows cards;
    };
    const Case cases[] = {
        {MakePackedDate(2024, 1, 10), MakePackedDate(2024, 1, 31), {"C240110-1", "C240110-2"}},
        {MakePackedDate(2024, 1, 5), MakePackedDate(2024, 1, 5), {"C240105-1"}},
        {MakePackedDate(2024, 2, 1), MakePackedDate(2024, 2, 15), {"C240201-1", "C240215-3"}},
        {MakePackedDate(2023, 1, 1), MakePackedDate(2023, 12, 31), {}},
        {MakePackedDate(2024, 2, 1), MakePackedDate(2024, 1, 1), {}},
    };
    computation->Settings().groupsContent = CardsContent::None;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards.empty() ? "none" : c.cards.front());
        computation->SetPeriod(c.from, c.to);
        EXPECT_EQ(Run(), c.cards);
    }
}

TEST_F(CardsComputationTest, ContentSettingsAndTheSelection)
{
    struct Case {
        const char* name;
        CardsContent groups, lines;
        Rows rows;
    };
    // Group set {P}, lines of account 1910: the first and fourth cards hold 1910 lines only in group S
    // and are not listed.
    const Case cases[] = {
        {"selected groups and lines", CardsContent::Selected, CardsContent::Selected,
         {"C240110-1", "G P", "L cash out", "C240110-2", "G P", "L cash out", "C240215-3", "G P", "L cash out"}},
        {"all groups, selected lines", CardsContent::All, CardsContent::Selected,
         {"C240110-1", "G P", "L cash out", "C240110-2", "G S", "L cash in", "G P", "L cash out", "C240215-3",
          "G P", "L cash out"}},
        {"selected groups, all lines", CardsContent::Selected, CardsContent::All,
         {"C240110-1", "G P", "L goods", "L cash out", "C240110-2", "G P", "L goods", "L cash out", "C240215-3",
          "G P", "L goods", "L cash out"}},
        {"groups without lines", CardsContent::All, CardsContent::None,
         {"C240110-1", "G P", "C240110-2", "G S", "G P", "C240215-3", "G P"}},
        {"cards only", CardsContent::None, CardsContent::All, {"C240110-1", "C240110-2", "C240215-3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        computation->Settings().groupsContent = c.groups;
        computation->Settings().linesContent = c.lines;
        TestSelection selection(*base, {"P"}, {"1910"});
        EXPECT_EQ(Run(selection), c.rows);
    }
}

TEST_F(CardsComputationTest, NotesAndSignaturesRowsFollowTheirCard)
{
    CardsSettings& settings = computation->Settings();
    settings.groupsContent = CardsContent::None;
    settings.columns[cards_column::kNotes].shown = 1;
    settings.columns[cards_column::kSignatures].shown = 1;
    Rows expected = {"C240105-1", "N", "C240110-1", "C240110-2", "C240201-1", "S", "C240215-3"};
    EXPECT_EQ(Run(), expected);
    // With notes shown the rows are not card rows only: a descending card id reverses card blocks.
    SetKeys({{cards_column::kCardId, 1, 0, 0, 0}});
    Rows reversed = {"C240215-3", "C240201-1", "S", "C240110-2", "C240110-1", "C240105-1", "N"};
    EXPECT_EQ(Run(), reversed);
    EXPECT_EQ(computation->SortPlan().method, CardsSortMethod::ReverseBlocks);

    String text;
    computation->SignaturesText(base->CardAt(computation->RowAt(2).object), text);
    EXPECT_STREQ(text.CStr(), "Created 240201 10:00 ABC, Signed (E) 240202 11:00 XYZ");
}

TEST_F(CardsComputationTest, SortMethods)
{
    struct Case {
        const char* name;
        CardsContent groups;
        std::vector<CardsSortKey> keys;
        CardsSortMethod method;
        Rows rows;
    };
    const CardsSortKey idDown{cards_column::kCardId, 1, 0, 0, 0};
    const CardsSortKey titleUp{cards_column::kTitle, 0, 0, 0, 0};
    const CardsSortKey dateDown{cards_column::kDate, 1, 0, 0, 0};
    const CardsSortKey amountUp{cards_column::kFirstValue, 0, 0, 0, 5};
    const CardsSortKey quantityDown{cards_column::kFirstValue + 1, 0, 0, 0, 0};
    const CardsSortKey groupByText{cards_column::kDimension1, 0, 3, 0, 0};
    const CardsSortKey groupReversed{cards_column::kDimension1, 0, 1, 0, 0};
    const Case cases[] = {
        {"card id descending, cards only: reversal", CardsContent::None, {idDown}, CardsSortMethod::Reverse,
         {"C240215-3", "C240201-1", "C240110-2", "C240110-1", "C240105-1"}},
        {"titles without regard to case", CardsContent::None, {titleUp}, CardsSortMethod::SortCards,
         {"C240215-3", "C240110-1", "C240105-1", "C240110-2", "C240201-1"}},
        // The two cards of 10 January tie on the date and keep their computation order.
        {"date descending keeps ties in computation order", CardsContent::None, {dateDown},
         CardsSortMethod::SortCards, {"C240215-3", "C240201-1", "C240110-1", "C240110-2", "C240105-1"}},
        {"an amount key orders the lines of each group", CardsContent::Selected, {amountUp}, CardsSortMethod::Nested,
         {"C240105-1", "G S", "L sale", "L cash in", "C240110-1", "G P", "L cash out", "L goods", "C240110-2", "G S",
          "L sale", "L cash in", "G P", "L cash out", "L goods", "C240201-1", "G S", "L sale", "L cash in",
          "C240215-3", "G P", "L cash out", "L goods"}},
        {"groups by text, lines by quantity, cards reversed", CardsContent::Selected,
         {idDown, groupByText, quantityDown}, CardsSortMethod::Nested,
         {"C240215-3", "G P", "L goods", "L cash out", "C240201-1", "G S", "L cash in", "L sale", "C240110-2", "G P",
          "L goods", "L cash out", "G S", "L cash in", "L sale", "C240110-1", "G P", "L goods", "L cash out",
          "C240105-1", "G S", "L cash in", "L sale"}},
        {"groups in reversed tree order", CardsContent::Selected, {groupReversed}, CardsSortMethod::Nested,
         {"C240105-1", "G S", "L cash in", "L sale", "C240110-1", "G P", "L goods", "L cash out", "C240110-2", "G P",
          "L goods", "L cash out", "G S", "L sale", "L cash in", "C240201-1", "G S", "L cash in", "L sale",
          "C240215-3", "G P", "L goods", "L cash out"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        computation->Settings().groupsContent = c.groups;
        CardsSettings& settings = computation->Settings();
        settings.sortKeyCount = int32_t(c.keys.size());
        for (size_t k = 0; k < c.keys.size(); ++k)
            settings.sortKeys[k] = c.keys[k];
        EXPECT_EQ(Run(), c.rows);
        EXPECT_EQ(computation->SortPlan().method, c.method);
    }
}

TEST_F(CardsComputationTest, TrimmingDropsKeysThatAddNothing)
{
    SetKeys({{cards_column::kTitle, 0, 0, 0, 0}, {cards_column::kTitle, 0, 0, 1, 0}, {0, 0, 0, 0, 0}});
    EXPECT_TRUE(computation->TrimSortKeys());
    EXPECT_EQ(computation->Settings().sortKeyCount, 1);
    SetKeys({{cards_column::kTitle, 0, 0, 0, 0}, {cards_column::kCardId, 1, 0, 0, 0}});
    EXPECT_FALSE(computation->TrimSortKeys());
    // A run trims the keys and tells the window when their count changed.
    SetKeys({{cards_column::kTitle, 0, 0, 0, 0}, {cards_column::kTitle, 0, 0, 1, 0}});
    Run();
    EXPECT_EQ(host.keysChanged, 1);
    EXPECT_EQ(computation->Settings().sortKeyCount, 1);
    computation->Settings().sortKeyCount = 0;
    EXPECT_TRUE(computation->TrimSortKeys());
    EXPECT_EQ(computation->Settings().sortKeyCount, 1);
}

TEST_F(CardsComputationTest, ShownColumnsFollowTheBaseAndTheContents)
{
    computation->BuildShownColumns();
    // Card id, title, dimensions 1 and 2, line text, the two value fields; no date, origin, notes,
    // signatures, nor dimensions without components and value fields the base does not have.
    std::vector<int32_t> expected = {0, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(computation->ShownColumns(), expected);
    EXPECT_EQ(computation->ShownPosition(5), 4);
    EXPECT_EQ(computation->ShownPosition(8), -1);
    computation->Settings().linesContent = CardsContent::None;
    computation->BuildShownColumns();
    expected = {0, 2, 3};
    EXPECT_EQ(computation->ShownColumns(), expected);
    // The group column stays while groups are listed whatever its flag, for a group row shows
    // nothing else (an empty row after every card otherwise); without groups its flag holds again.
    computation->Settings().columns[size_t(cards_column::kDimension1)].shown = 0;
    computation->BuildShownColumns();
    EXPECT_EQ(computation->ShownColumns(), expected);
    const CardsContent groups = computation->Settings().groupsContent;
    computation->Settings().groupsContent = CardsContent::None;
    computation->BuildShownColumns();
    expected = {0, 2};
    EXPECT_EQ(computation->ShownColumns(), expected);
    computation->Settings().groupsContent = groups;
    computation->Settings().columns[size_t(cards_column::kDimension1)].shown = 1;

    std::vector<int32_t> sortColumns;
    computation->BuildSortColumnList(sortColumns);
    std::vector<int32_t> offered = {0, 1, 2, -1, 3, 4, -1, 5, -1, 6, 7};
    EXPECT_EQ(sortColumns, offered);
}

TEST_F(CardsComputationTest, CancellingKeepsTheRowsOfTheCardsWalked)
{
    host.cancelAfter = 2;
    computation->Settings().groupsContent = CardsContent::None;
    Rows expected = {"C240105-1", "C240110-1"};
    EXPECT_EQ(Run(), expected);
    EXPECT_EQ(host.end, AnalysisRunEnd::Cancelled);
}

TEST_F(CardsComputationTest, ARefusedSelectionLeavesTheResultEmpty)
{
    Run();
    TestSelection selection(*base, {}, {});
    selection.refuse = true;
    EXPECT_TRUE(Run(selection).empty());
    EXPECT_EQ(host.end, AnalysisRunEnd::Failed);
}

// The fixture's templates over a few periods, with their rows worked out by hand.
TEST_F(CardsComputationTest, TheFixtureTemplatesGiveTheirRows)
{
    struct Case {
        const char* templatePath;
        PackedDate from, to;
        Rows rows;
    };
    const Case cases[] = {
        // Account 1910 selected, all groups and lines, lines by amount ascending.
        {"Reports: By amount", MakePackedDate(2024, 1, 10), MakePackedDate(2024, 1, 31),
         {"C240110-1", "G P", "L cash out", "L goods", "C240110-2", "G S", "L sale", "L cash in", "G P",
          "L cash out", "L goods"}},
        // No groups, notes and signatures shown, card id descending.
        {"Reports: Descending with notes", MakePackedDate(2024, 1, 1), MakePackedDate(2024, 2, 1),
         {"C240201-1", "S", "C240110-2", "C240110-1", "C240105-1", "N"}},
        {"Default cards", MakePackedDate(2024, 2, 1), MakePackedDate(2024, 3, 31),
         {"C240201-1", "G S", "L cash in", "L sale", "C240215-3", "G P", "L goods", "L cash out"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templatePath);
        Template* node = base->FindTemplate(c.templatePath);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->Kind(), TemplateKind::Cards);
        auto& cards = static_cast<CardsTemplate&>(*node);
        computation->Settings() = cards.Settings();
        computation->SetPeriod(c.from, c.to);
        CompiledSelection selection(*base, cards.Selection());
        EXPECT_EQ(Run(selection), c.rows);
        EXPECT_EQ(host.end, AnalysisRunEnd::Completed);
    }
}

// The dates of a template's selection (typed on the window's selection page) bound the cards listed
// where the caller gives no period of its own. Before, the cards analysis listed every card whatever
// the selection's dates said.
TEST_F(CardsComputationTest, TheSelectionDatesBoundTheCardsWhereNoPeriodIsGiven)
{
    Template* node = base->FindTemplate("Default cards");
    ASSERT_NE(node, nullptr);
    auto& cards = static_cast<CardsTemplate&>(*node);
    cards.Selection().From().SetValue(CardKey{MakePackedDate(2024, 1, 10), 1});
    cards.Selection().To().SetValue(CardKey{MakePackedDate(2024, 1, 31), kOpenEndNumber});
    struct Case {
        const char* name;
        AnalysisPeriod period;
        Rows cards;
    };
    const Case cases[] = {
        {"the selection's dates", AnalysisPeriod{}, {"C240110-1", "C240110-2"}},
        {"a given start", AnalysisPeriod{MakePackedDate(2024, 1, 1), std::nullopt}, {"C240105-1", "C240110-1", "C240110-2"}},
        {"a given period", AnalysisPeriod{MakePackedDate(2024, 2, 1), MakePackedDate(2024, 12, 31)}, {"C240201-1", "C240215-3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardsAnalysis analysis(cards);
        analysis.SetPeriod(c.period);
        static_cast<AnalysisComputation&>(analysis).Compute(host);
        Rows listed;
        for (const std::string& row : Picture(*base, analysis.Engine()))
            if (row[0] == 'C')
                listed.push_back(row);
        EXPECT_EQ(listed, c.cards);
    }
}

// The lines an operation takes are counted as ReadShownLines gives them: a result of whole cards
// large enough to be counted on the workers, and one of listed lines, on one thread and on eight.
TEST_F(CardsComputationTest, ShownLinesAreCountedAsTheyAreRead)
{
    // Cards like the fixture's first, of two to four lines in one group or two, rows enough for
    // several counting shares.
    const CardGroup* model = base->FirstGroup(base->FirstCard());
    ASSERT_NE(model, nullptr);
    const int32_t groupKey = model->key;
    std::array<uint32_t, kLineSlotCount> numbers{};
    std::array<double, kMaxValueCount> values{};
    base->GetLineComponents(base->FirstLine(model), numbers.data());
    base->GetLineValues(base->FirstLine(model), values.data());
    for (int32_t i = 0; i < 12000; ++i) {
        CardKey key{MakePackedDate(2024, 3 + i % 9, 1 + i % 28), 0};
        Card* card = base->CreateCard(key);
        ASSERT_NE(card, nullptr);
        for (int32_t g = 0; g < 1 + i % 2; ++g) {
            CardGroup* group = base->FindOrAddGroup(card, groupKey + g);
            ASSERT_NE(group, nullptr);
            for (int32_t l = 0; l < 2; ++l)
                ASSERT_NE(base->CreateLine(group, values.data(), numbers.data()), nullptr);
        }
    }
    class Reading final : public ShownLineReader {
    public:
        bool Line(Card*, CardGroup*, CardLine*) override
        {
            ++count;
            return true;
        }
        int64_t count = 0;
    };
    Template* node = base->FindTemplate("Default cards");
    ASSERT_NE(node, nullptr);
    auto& cards = static_cast<CardsTemplate&>(*node);
    // Every third line admitted: the cards are no longer listed whole.
    BitSet everyThirdLine(base->CardRecords().linePool.ElementCount());
    for (int32_t i = 0; i < everyThirdLine.Count(); i += 3)
        everyThirdLine.SetBit(i, true);
    cards.Settings().groupsContent = CardsContent::All;
    cards.Settings().linesContent = CardsContent::All;
    const BitSet* const filters[] = {nullptr, &everyThirdLine};
    for (const BitSet* filter : filters) {
        for (int32_t threads : {1, 8}) {
            SCOPED_TRACE(testing::Message() << (filter ? "a line filter, " : "whole cards, ") << threads << " threads");
            SetWorkerThreadCount(threads);
            CardsAnalysis analysis(cards);
            analysis.SetLineFilter(filter);
            analysis.SetPeriod(AnalysisPeriod{MakePackedDate(2024, 1, 1), MakePackedDate(2024, 12, 31)});
            static_cast<AnalysisComputation&>(analysis).Compute(host);
            ASSERT_GT(analysis.Engine().RowCount(), 40000);
            EXPECT_EQ(analysis.Engine().ListsWholeCards(), filter == nullptr);
            Reading read;
            EXPECT_TRUE(analysis.ReadShownLines(read));
            EXPECT_GT(read.count, filter ? 10000 : 30000);
            EXPECT_EQ(analysis.CountShownLines(), read.count);
        }
    }
    SetWorkerThreadCount(0);
}

// Bases with cards and lines templates save back byte for byte.
TEST_F(CardsComputationTest, TheFixtureBaseSavesBackByteForByte)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vek-analysis-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    std::string saved = pattern + "/cards.vkx";
    ASSERT_TRUE(SaveBaseFile(*base, FilePath(saved.c_str()), nullptr));
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes(saved), bytes(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/analysis/cards.vkx"));
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}

// Regression: when the row array could not grow the walk stopped quietly, and a cut-short result
// looked whole. Now it stops with message 3951 and the run is reported incomplete; the rows kept are
// the start of the full result.
// A base whose dimension 1 has no components: each card's lines are in one group without a key, and
// a group row, there to carry the key in the dimension-1 column, would carry nothing. Guards against
// an empty group row under every card where the template lists groups; the lines stay, right under
// their card, and a line key still orders them.
TEST(CardsComputationNoGroupKeyTest, NoGroupRowsWhereDimensionOneHasNoComponents)
{
    const std::string path = ::testing::TempDir() + "cards-without-departments.vkx";
    {
        std::ofstream out(path, std::ios::binary);
        out << "##VEK-Text\t121122\n\n##BaseOptions\nCN\t3\nLN\t1\n\n"
               "##Dimension\t2\n-N\tAccount\tAccounts\n-EC\t10\n1910\tCash\n3010\tRevenue\n\n"
               "##Cards\n-LN\t1\n\nC240105-001\tInvoice A\nG\nL100\tcash in\t1910\nL-100\tsale\t3010\n\n"
               "C240110-001\tBill B\nG\nL50\tgoods\t3010\n";
    }
    ClearError();
    Base base(FilePath(), 1);
    ASSERT_TRUE(ReadBaseFile(base, FilePath(path.c_str()), nullptr, 0));
    std::filesystem::remove(path);
    ASSERT_FALSE(base.DimensionHasComponents(0));
    ASSERT_TRUE(base.DimensionHasComponents(1));

    struct Case {
        const char* name;
        CardsContent groups;
        CardsContent lines;
        std::vector<CardsSortKey> keys;
        Rows rows;
    };
    const CardsSortKey textDown{cards_column::kLineText, 0, 0, 1, 0};
    const Case cases[] = {
        {"matching groups and lines", CardsContent::Selected, CardsContent::Selected, {},
         {"C240105-1", "L cash in", "L sale", "C240110-1", "L goods"}},
        {"all groups and lines", CardsContent::All, CardsContent::All, {},
         {"C240105-1", "L cash in", "L sale", "C240110-1", "L goods"}},
        {"groups without lines", CardsContent::Selected, CardsContent::None, {}, {"C240105-1", "C240110-1"}},
        {"lines ordered by their text", CardsContent::Selected, CardsContent::Selected, {textDown},
         {"C240105-1", "L sale", "L cash in", "C240110-1", "L goods"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardsComputation computation(base);
        computation.SetPeriod(MakePackedDate(2024, 1, 1), MakePackedDate(2024, 12, 31));
        computation.Settings().groupsContent = c.groups;
        computation.Settings().linesContent = c.lines;
        computation.Settings().sortKeyCount = int32_t(c.keys.size());
        for (size_t k = 0; k < c.keys.size(); ++k)
            computation.Settings().sortKeys[k] = c.keys[k];
        RecordingHost host;
        AdmitAllSelection all;
        computation.Recalculate(host, all);
        EXPECT_EQ(Picture(base, computation), c.rows);
        EXPECT_FALSE(computation.ListsGroupRows());
        EXPECT_EQ(computation.IsColumnShown(cards_column::kDimension1), false);
        for (int32_t i = 0; i < computation.RowCount(); ++i) {
            const CardsResultRow row = computation.RowAt(i);
            if (row.kind != CardsRowKind::Line)
                continue;
            // Each line's group is found where no group row stands above it.
            int32_t cardRow = i;
            while (computation.RowAt(cardRow).kind != CardsRowKind::Card)
                --cardRow;
            const Card* card = base.CardAt(computation.RowAt(cardRow).object);
            const CardGroup* group = computation.GroupHoldingLine(card, row.object);
            ASSERT_NE(group, nullptr);
            bool holds = false;
            for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line))
                holds = holds || line->index == row.object;
            EXPECT_TRUE(holds);
        }
    }
    EXPECT_EQ(CardsDetailOf(CardsContent::Selected, CardsContent::None, false), CardsDetail::Cards)
        << "without group rows a card row stands for its one group";
    EXPECT_EQ(CardsDetailOf(CardsContent::Selected, CardsContent::Selected, false), CardsDetail::Lines);
}

TEST(CardsComputationMemoryTest, ARowArrayThatCannotGrowStopsWithMessage3951)
{
    ClearError();
    Base base(FilePath(), 1);
    SyntheticBaseOptions options;
    options.cards = 400;
    options.linesPerCard = 5;
    ASSERT_TRUE(BuildSyntheticBase(base, options));
    CardsComputation computation(base);
    computation.SetPeriod(MakePackedDate(1900, 1, 1), MakePackedDate(2100, 12, 31));
    AdmitAllSelection all;
    RecordingHost host;
    computation.Recalculate(host, all);
    ASSERT_EQ(host.end, AnalysisRunEnd::Completed);
    std::vector<CardsResultRow> full;
    for (int32_t i = 0; i < computation.RowCount(); ++i)
        full.push_back(computation.RowAt(i));
    // Each card and its five lines: the generated base has no components in dimension 1, so its
    // groups carry no key and list no rows of their own.
    ASSERT_EQ(full.size(), 400u * 6u);

    for (int32_t allowed : {0, 1, 2}) {
        SCOPED_TRACE(allowed);
        ClearError();
        CardsComputation limited(base);
        limited.SetPeriod(MakePackedDate(1900, 1, 1), MakePackedDate(2100, 12, 31));
        RecordingHost limitedHost;
        MemFailAllocationsAfter(allowed);
        limited.Recalculate(limitedHost, all);
        MemFailAllocationsAfter(-1);
        ASSERT_EQ(limitedHost.end, AnalysisRunEnd::Incomplete);
        EXPECT_EQ(GetPendingError().message.code, message::kCardsResultIncomplete);
        EXPECT_LT(limited.RowCount(), int32_t(full.size()));
        for (int32_t i = 0; i < limited.RowCount(); ++i) {
            EXPECT_EQ(limited.RowAt(i).kind, full[size_t(i)].kind);
            EXPECT_EQ(limited.RowAt(i).object, full[size_t(i)].object);
        }
    }
    ClearError();
}

// What one run gives: its rows in display order, how it ended and the message it left.
struct ThreadedOutcome {
    std::vector<std::pair<int32_t, uint32_t>> rows;
    AnalysisRunEnd end = AnalysisRunEnd::Completed;
    int32_t message = 0;
    int32_t steps = 0;
    bool operator==(const ThreadedOutcome&) const = default;
};

// The rows of a cards result must not depend on the thread count: a generated base with notes on
// some cards and signatures on others is computed on 1, 2 and 8 threads under the content settings,
// a selection of groups and accounts, a line filter, cancelling midway and a row array that cannot
// grow. Every count gives the rows, the end, the message and the progress of one thread. Guards a
// walk shared out over threads against rows taken out of card order, or a card dropped or repeated.
TEST(CardsComputationThreadsTest, RowsAreTheSameOnEveryThreadCount)
{
    ClearError();
    // Runs of 16 cards, so that the 240 cards are listed on the workers as a large base is.
    SetScanCardsPerRun(16);
    Base base(FilePath(), 1);
    SyntheticBaseOptions options;
    options.cards = 240;
    options.linesPerCard = 4;
    options.componentsPerDimension = 5;
    options.dimensionsUsed = 2;
    options.lineTexts = true;
    ASSERT_TRUE(BuildSyntheticBase(base, options));
    int32_t cardNumber = 0;
    uint32_t highestLine = 0;
    for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card), ++cardNumber) {
        if (cardNumber % 7 == 0) {
            EXPECT_TRUE(card->SetNotes(NewHeapText("notes")));
        }
        if (cardNumber % 11 == 0) {
            EXPECT_TRUE(card->SetStamp(kStampSignatureE, StampedText{MakePackedTimestamp(2024, 2, 2, 11, 0), {}}));
        }
        for (CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
            for (CardLine* line = base.FirstLine(group); line; line = base.NextLine(line))
                highestLine = std::max(highestLine, line->index);
        }
    }
    BitSet everyThirdLine(int32_t(highestLine) + 1);
    for (uint32_t i = 0; i <= highestLine; i += 3)
        everyThirdLine.SetBit(int32_t(i), true);
    struct Case {
        const char* name;
        CardsContent groups;
        CardsContent lines;
        bool notesAndSignatures;
        bool selective;     // only some groups' lines of some accounts
        bool lineFilter;
        int32_t cancelAfter;  // cards; negative: never
        int32_t allocations;  // before the row array stops growing; negative: no limit
    };
    const Case cases[] = {
        {"everything", CardsContent::All, CardsContent::All, true, false, false, -1, -1},
        {"cards only", CardsContent::None, CardsContent::None, false, false, false, -1, -1},
        {"cards, notes and signatures", CardsContent::None, CardsContent::None, true, false, false, -1, -1},
        {"selected groups and lines", CardsContent::Selected, CardsContent::Selected, true, true, false, -1, -1},
        {"all groups, selected lines", CardsContent::All, CardsContent::Selected, false, true, false, -1, -1},
        {"a line filter", CardsContent::All, CardsContent::All, true, false, true, -1, -1},
        {"cancelled", CardsContent::All, CardsContent::All, true, false, false, 100, -1},
        {"a row array that cannot grow", CardsContent::All, CardsContent::All, false, false, false, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadedOutcome one;
        for (int32_t threads : {1, 2, 8}) {
            SCOPED_TRACE(threads);
            SetWorkerThreadCount(threads);
            ClearError();
            CardsComputation computation(base);
            computation.SetPeriod(MakePackedDate(1900, 1, 1), MakePackedDate(2100, 12, 31));
            CardsSettings& settings = computation.Settings();
            settings.groupsContent = c.groups;
            settings.linesContent = c.lines;
            settings.columns[cards_column::kNotes].shown = c.notesAndSignatures ? 1 : 0;
            settings.columns[cards_column::kSignatures].shown = c.notesAndSignatures ? 1 : 0;
            if (c.lineFilter)
                computation.SetLineFilter(&everyThirdLine);
            TestSelection selection(base, {}, {});
            RecordingHost host;
            host.cancelAfter = c.cancelAfter;
            if (c.allocations >= 0)
                MemFailAllocationsAfter(c.allocations);
            if (c.selective) {
                // Groups and accounts of the generated codes that leave some cards without a row.
                const CardGroup* firstGroup = base.FirstGroup(base.FirstCard());
                const Component* group = base.ComponentAt(uint32_t(firstGroup->key));
                const Component* account = base.ComponentAt(base.GetLineComponent(base.FirstLine(firstGroup), 0));
                TestSelection some(base, {group && group->code ? group->code : ""},
                                   {account && account->code ? account->code : ""});
                computation.Recalculate(host, some);
            } else {
                computation.Recalculate(host, selection);
            }
            MemFailAllocationsAfter(-1);
            ThreadedOutcome outcome;
            for (int32_t i = 0; i < computation.RowCount(); ++i)
                outcome.rows.emplace_back(int32_t(computation.RowAt(i).kind), computation.RowAt(i).object);
            outcome.end = host.end;
            outcome.message = IsErrorPending() ? GetPendingError().message.code : 0;
            outcome.steps = host.steps;
            if (threads == 1) {
                one = outcome;
                EXPECT_FALSE(one.rows.empty());
                EXPECT_EQ(one.message, c.allocations >= 0 ? message::kCardsResultIncomplete : 0);
            } else {
                EXPECT_TRUE(outcome == one) << outcome.rows.size() << " rows against " << one.rows.size();
            }
        }
    }
    SetWorkerThreadCount(0);
    SetScanCardsPerRun(0);
    ClearError();
}

}  // namespace
}  // namespace vek
