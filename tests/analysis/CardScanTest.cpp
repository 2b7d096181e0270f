// CardScan: an analysis shared out over threads gives the result of one thread bit for bit. Every
// analysis template of the fixture bases and time-functions tables over random bases (every value
// mode, both bases, value conditions, rows sharing a line test, every kind of period, more rows than a
// mask word holds) are computed on one thread and on four with runs of a few cards, so that even the
// tiny bases are cut into many runs; the results are compared as text with every number's bits.
#include "analysis/CardScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "analysis/AnalysisComputation.h"
#include "analysis/timefunctions/TimeFunctionFormulaRow.h"
#include "analysis/timefunctions/TimeFunctionSelectionRow.h"
#include "analysis/timefunctions/TimeFunctionsComputation.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateTree.h"
#include "platform/FilePath.h"
#include "platform/WorkerThreads.h"
#include "support/AnalysisResults.h"
#include "synthetic/SyntheticBase.h"

namespace vek {
namespace {

using test::RecordingHost;

// A number as its bits, so that two results compare bit for bit (NaNs and signed zeros too).
std::string NumberBits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, bits);
    return text;
}

struct ExactRows : ResultRowReader {
    void Row(std::span<const ResultCell> cells) override
    {
        for (const ResultCell& cell : cells) {
            text += '\t';
            if (cell.kind == ResultCell::Kind::Text)
                text += cell.text;
            else if (cell.kind == ResultCell::Kind::Number)
                text += NumberBits(cell.number);
        }
        text += '\n';
    }
    std::string text;
};

// The thread count and the run length of one computation, restored after it.
class ScanSetting {
public:
    ScanSetting(int32_t threads, int32_t cardsPerRun)
    {
        SetWorkerThreadCount(threads);
        SetScanCardsPerRun(cardsPerRun);
    }
    ~ScanSetting()
    {
        SetWorkerThreadCount(0);
        SetScanCardsPerRun(0);
    }
    ScanSetting(const ScanSetting&) = delete;
    ScanSetting& operator=(const ScanSetting&) = delete;
};

// The result of a template as text, with how the run ended and the message it left.
std::string ComputedRows(const Template& node, int32_t threads, int32_t cardsPerRun)
{
    ScanSetting setting(threads, cardsPerRun);
    ClearError();
    std::unique_ptr<AnalysisComputation> computation = MakeAnalysisComputation(node);
    if (!computation)
        return {};
    RecordingHost host;
    computation->Compute(host);
    ExactRows rows;
    rows.text = "end " + std::to_string(int32_t(host.end)) + " message " +
                std::to_string(GetPendingError().message.code) + "\n";
    computation->ReadRows(rows);
    ClearError();
    return rows.text;
}

TEST(CardScanTest, EveryFixtureTemplateGivesTheSameRowsOnFourThreads)
{
    std::vector<std::filesystem::path> files;
    const std::string fixtures = std::string(VEK_SOURCE_DIR) + "/tests/fixtures";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fixtures)) {
        if (entry.is_regular_file() && entry.path().extension() == ".vkx")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    int32_t computed = 0;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        ClearError();
        Base base(FilePath(), 1);
        if (!ReadBaseFile(base, FilePath(file.string().c_str()), nullptr, 0)) {
            ClearError();
            continue;  // a fixture of damage or of a password
        }
        for (Template* node = base.Templates().Root().NextInTree(); node->Parent() != nullptr;
             node = node->NextInTree()) {
            if (node->IsGroup())
                continue;
            SCOPED_TRACE(node->NameCStr());
            std::string alone = ComputedRows(*node, 1, 0);
            if (alone.empty())
                continue;  // a kind without a computation
            ++computed;
            for (int32_t cardsPerRun : {1, 2, 5}) {
                SCOPED_TRACE(cardsPerRun);
                EXPECT_EQ(ComputedRows(*node, 4, cardsPerRun), alone);
            }
        }
    }
    EXPECT_GE(computed, 20);
}

// A time-functions table as text: the keys and every cell's bits, with how the run ended.
std::string TableText(TimeFunctionsComputation& computation)
{
    RecordingHost host;
    ClearError();
    computation.Compute(host);
    std::string text = "end " + std::to_string(int32_t(host.end)) + " message " +
                       std::to_string(GetPendingError().message.code) + "\n";
    for (int32_t r = 0; r < computation.RowCount(); ++r) {
        CardKey key = computation.RowKey(r);
        text += std::to_string(key.date) + '-' + std::to_string(key.number);
        for (int32_t c = 0; c < computation.ColumnCount(); ++c)
            text += ' ' + NumberBits(computation.Cell(r, c));
        text += '\n';
    }
    ClearError();
    return text;
}

// Rows of every value mode on both bases over two value fields; some with value conditions, a line
// text or a card range, several with equal selections (which share one line test), and enough of
// them that the takers of a line need two mask words.
void AddRandomRows(TimeFunctionsComputation& computation, Base& base, SyntheticRandom& random)
{
    const char* conditions[] = {nullptr, ">0", "<0", ">100", nullptr, nullptr};
    for (int32_t r = 0; r < 70; ++r) {
        TimeFunctionSelectionRow& row = computation.AddSelectionRow("R" + std::to_string(r));
        int32_t mode = random.Below(15);
        row.SetMode(mode);
        row.SetBasis(random.Below(2) == 0 ? PeriodBasis::PerPeriod : PeriodBasis::Accumulated);
        // Both fields of the bases: a field a base lacks stops the run (TimeFunctionsComputationTest).
        row.SetValueField(random.Below(2));
        row.SetSumFlag(random.Below(2) == 0);
        SelectionTexts texts(base);
        if (const char* condition = conditions[random.Below(6)])
            texts.SetValueText(random.Below(2), condition);
        if (random.Below(8) == 0)
            texts.SetDimensionText(1, "A0000001..A0000006");
        if (random.Below(10) == 0) {
            EXPECT_TRUE(texts.From().ParseCString("230601"));
        }
        row.ApplySelectionTexts(texts);
    }
    computation.AddFormulaRow("F", "R0+R1*2").SetSumFlag(true);
}

TEST(CardScanTest, TimeFunctionsOverRandomBasesGiveTheSameTablesOnFourThreads)
{
    ClearError();
    for (uint64_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        Base base(FilePath(), 1);
        SyntheticBaseOptions options;
        options.cards = 300;
        options.linesPerCard = 4;
        options.componentsPerDimension = 12;
        options.dimensionsUsed = 2;
        options.valuesPerLine = 2;
        options.seed = seed;
        options.firstDate = MakePackedDate(2022, 11, 1);
        options.days = 900;
        ASSERT_TRUE(BuildSyntheticBase(base, options));
        SyntheticRandom random(seed * 7919);
        for (TimeFunctionPeriodKind kind :
             {TimeFunctionPeriodKind::Months, TimeFunctionPeriodKind::Weeks, TimeFunctionPeriodKind::CardDates,
              TimeFunctionPeriodKind::Cards, TimeFunctionPeriodKind::LineGroups, TimeFunctionPeriodKind::Lines}) {
            SCOPED_TRACE(int32_t(kind));
            TimeFunctionsComputation computation(base);
            computation.SetAxis(CardKey{MakePackedDate(2023, 3, 15), 0},
                                CardKey{MakePackedDate(2024, 8, 20), kOpenEndNumber});
            computation.SetPeriodKind(kind);
            AddRandomRows(computation, base, random);
            std::string alone;
            {
                ScanSetting setting(1, 0);
                alone = TableText(computation);
            }
            EXPECT_GT(computation.RowCount(), kFirstPeriodRow);
            for (int32_t cardsPerRun : {1, 3, 64}) {
                SCOPED_TRACE(cardsPerRun);
                ScanSetting setting(4, cardsPerRun);
                EXPECT_EQ(TableText(computation), alone);
            }
        }
    }
}

// The runs cover the cards from the first given up to the stop, each once and in order; a take that
// says stop ends the walk, the runs still to scan dropped; a scan that throws (memory ran short) throws
// again to the caller, on one thread and on four.
TEST(CardScanTest, RunsCoverTheCardsInOrderStopWhenToldAndPassFailuresOn)
{
    Base base(FilePath(), 1);
    SyntheticBaseOptions options;
    options.cards = 100;
    options.linesPerCard = 1;
    ASSERT_TRUE(BuildSyntheticBase(base, options));
    Card* second = base.NextCard(base.FirstCard());
    Card* stop = second;
    std::vector<Card*> chain;
    for (int32_t i = 0; i < 90; ++i, stop = base.NextCard(stop))
        chain.push_back(stop);
    for (int32_t threads : {1, 4}) {
        SCOPED_TRACE(threads);
        ScanSetting setting(threads, 3);
        std::vector<std::vector<Card*>> found(static_cast<size_t>(ScanRunSlots()));
        std::vector<Card*> taken;
        ScanCardRuns(
            base, second, stop, ScanRunSlots(),
            [&](int32_t slot, Card* first, size_t count) {
                found[size_t(slot)].clear();
                for (Card* card = first; found[size_t(slot)].size() < count; card = base.NextCard(card))
                    found[size_t(slot)].push_back(card);
            },
            [&](int32_t slot) {
                taken.insert(taken.end(), found[size_t(slot)].begin(), found[size_t(slot)].end());
                return true;
            });
        EXPECT_EQ(taken, chain);

        int32_t takes = 0;
        std::atomic<int32_t> scans{0};
        ScanCardRuns(
            base, base.FirstCard(), base.ChainEnd(), ScanRunSlots(),
            [&](int32_t, Card*, size_t) { scans.fetch_add(1); },
            [&](int32_t) { return ++takes < 2; });
        EXPECT_EQ(takes, 2);
        EXPECT_LE(scans.load(), 2 + ScanRunSlots());
        EXPECT_LT(scans.load(), 34);  // of the 34 runs

        takes = 0;
        EXPECT_THROW(ScanCardRuns(
                         base, base.FirstCard(), base.ChainEnd(), ScanRunSlots(),
                         [&](int32_t, Card* first, size_t) {
                             if (first == chain[29])  // the 31st card starts the 11th run
                                 throw std::bad_alloc();
                         },
                         [&](int32_t) {
                             ++takes;
                             return true;
                         }),
                     std::bad_alloc);
        EXPECT_LE(takes, 10);  // the 11th run and those after it never came
    }
}

// The runs are cut along the chain wherever its cards lie in the pool: made in key order (each the
// next record), made in another order, and after cards went and others took their records, over
// pages of records, up to a stop inside the chain and to its end.
TEST(CardScanTest, RunsAreCutAlongTheChainWhereverItsCardsLie)
{
    constexpr int32_t kCards = 3000;  // about three pages of records
    struct Case {
        const char* name;
        int32_t (*dayOf)(int32_t i);  // the order the cards are made in
        bool replaceSome;             // every fifth card deleted, as many made again
    };
    const Case kCases[] = {
        {"in key order", [](int32_t i) { return i; }, false},
        {"in reverse order", [](int32_t i) { return kCards - 1 - i; }, false},
        {"in a shuffled order", [](int32_t i) { return (i * 7919) % kCards; }, false},
        {"records taken again", [](int32_t i) { return i; }, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Base base(FilePath(), 1);
        for (int32_t i = 0; i < kCards; ++i) {
            const int32_t day = c.dayOf(i);
            CardKey key{MakePackedDate(2001 + day / 336, 1 + (day / 28) % 12, 1 + day % 28), 0};
            ASSERT_NE(base.CreateCard(key), nullptr);
        }
        if (c.replaceSome) {
            std::vector<Card*> gone;
            int32_t n = 0;
            for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card))
                if (n++ % 5 == 0)
                    gone.push_back(card);
            for (Card* card : gone)
                base.DeleteCard(card);
            for (size_t i = 0; i < gone.size(); ++i) {
                CardKey key{MakePackedDate(2002, 6, 1 + int32_t(i % 28)), 0};
                ASSERT_NE(base.CreateCard(key), nullptr);
            }
        }
        std::vector<Card*> chain;
        for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card))
            chain.push_back(card);
        for (size_t stopAt : {chain.size(), chain.size() / 2 + 3}) {
            Card* stop = stopAt < chain.size() ? chain[stopAt] : base.ChainEnd();
            for (size_t perRun : {size_t(7), size_t(1024)}) {
                CardRuns expected;
                for (size_t i = 0; i < stopAt; ++i) {
                    if (expected.lastCount == perRun || expected.starts.empty()) {
                        expected.starts.push_back(chain[i]);
                        expected.lastCount = 0;
                    }
                    ++expected.lastCount;
                }
                const CardRuns runs = CutCardRuns(base, chain.front(), stop, perRun);
                EXPECT_EQ(runs.starts, expected.starts) << stopAt << " cards in runs of " << perRun;
                EXPECT_EQ(runs.lastCount, expected.lastCount);
            }
        }
    }
}

}  // namespace
}  // namespace vek
