// ComponentFunctionsComputation: the level tree of a component-functions analysis filled with the values
// of its selection and formula columns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/AnalysisHost.h"
#include "analysis/CompiledSelection.h"
#include "analysis/LevelTree.h"
#include "analysis/MedianList.h"
#include "analysis/componentfunctions/ComponentFunctionColumnDefinition.h"
#include "foundation/memory/LargeTable.h"
#include "foundation/numbers/PackedDate.h"
#include "model/expressions/Formula.h"
#include "model/expressions/FormulaVariableIndex.h"
#include "platform/WorkerThreads.h"

namespace vek {

class Base;
class ComponentFunctionsTemplate;
struct Card;
struct CardGroup;
struct CardLine;

// The row variables of the formulas, in table order; the columns' variables follow them.
enum class ComponentFunctionBuiltin : int32_t {
    Year = 0,
    Month = 1,
    Day = 2,
    Weekday = 3,
    Quarterday = 4,
    Yearday = 5,
    Dim = 6,
    Level = 7,
    DimLevel = 8,
    Leaf = 9,
};
inline constexpr int32_t kComponentFunctionBuiltinCount = 10;

// Whether a group's walk gathers its lines by row before adding them (by default only where the rows'
// values are far larger than the cache). Either way the results are the same: every row takes its
// lines in walking order.
enum class WalkPartitioning : int32_t { BySize, Always, Never };

// Whether a computation shares its walks over the cards out over the worker threads (with more than one
// configured): never; by default only while the machine has processors to spare (on a busy one the
// calling thread, which takes the runs in order, would wait for workers that wait for processors); or
// always. Either way the results are the same.
enum class ThreadSharing : int32_t { Never, WhenIdle, Always };

// A selection column as a computation runs it: a copy of its definition, its compiled selection and,
// during a run, its per-row values.
struct ComponentFunctionSelectionRun {
    std::string name;
    std::string title;
    ComponentFunctionColumnDisplay display;
    std::unique_ptr<SelectionTexts> texts;
    std::unique_ptr<CompiledSelection> selection;
    bool withFurtherSubsets = false;  // compiled with a run's further subsets
    int32_t valueField = 0;
    int32_t valueMode = 3;
    ColumnAccumulation accumulation = ColumnAccumulation::Tree;
    int32_t decimalsCode = 7;  // of the value field, for rounding; 7 unrounded
    int32_t variable = -1;     // its own; "!" is the next entry, "#" the one after
    bool queued = false;
    Card* spanFirst = nullptr;
    Card* spanStop = nullptr;
    PackedDate toDate = 0;  // the turnover modes weigh balances up to the day after it
    size_t group = 0;  // the walk that serves it; its line counts are the walk's
    LargeTable<double> own;
    LargeTable<double> rolledUp;
};

// A formula column as a computation runs it, with the per-row state of its tree function.
struct ComponentFunctionFormulaRun {
    std::string name;
    std::string title;
    ComponentFunctionColumnDisplay display;
    std::string formulaText;
    std::unique_ptr<Formula> formula = std::make_unique<Formula>();  // compiled formulas do not move
    TreeFunction function = TreeFunction::None;
    int32_t variable = -1;
    bool queued = false;
    LargeTable<double> treeValue;
    LargeTable<int32_t> treeCount;
    LargeTable<uint8_t> treeSign;
};

// The engine of a component-functions analysis; the window owns one and implements the host.
//
// Every selection column walks the cards of its own date range with its own selection; the rows are
// the level tree over the union of the columns' components. Per row and shown column the result keeps
// the own value (the row's own lines) and the rolled-up value (the row and its descendants, or the
// running value at the end of its subtree for the running columns); formulas see both in turn.
//
// Variable names: each column is named by its whole name; a name longer than a variable slot holds is
// left out of the table (a formula cannot read it) rather than cut, since two long names cut alike
// would let a formula read the wrong column.
class ComponentFunctionsComputation final : private LevelTreeClient {
public:
    explicit ComponentFunctionsComputation(Base& base);
    ~ComponentFunctionsComputation() override;
    ComponentFunctionsComputation(const ComponentFunctionsComputation&) = delete;
    ComponentFunctionsComputation& operator=(const ComponentFunctionsComputation&) = delete;

    // Copies the template's levels, columns and sort settings, and its expansion text; the rows of
    // the last computation are dropped.
    void CopyFrom(const ComponentFunctionsTemplate& definition);
    // The levels of the next computation in place of the template's (a window's edited levels).
    void SetLevels(const LevelDefinition& definition) { levels = definition; }
    // The web user's limit on the lines every selection column takes (CompiledSelection::SetLineFilter);
    // null none. The set must outlive the runs.
    void SetLineFilter(const BitSet* admitted) { lineFilter = admitted; }
    // Narrows every selection column's date range to the period's ends that are given.
    void SetPeriodLimit(std::optional<PackedDate> from, std::optional<PackedDate> to);

    // Builds the rows and their values. A refused selection or a formula that depends on itself
    // (5304 directly, 5305 through other formulas, pending with its name) leaves no rows and ends as
    // failed; a combination table that cannot grow ends incomplete with 4100 pending; a cancel ends
    // as cancelled.
    void Recalculate(AnalysisHost& host);

    const LevelTree& Tree() const { return tree; }
    // The window's expansion and collapse of rows act on the tree between computations.
    LevelTree& Tree() { return tree; }
    int32_t RowCount() const { return tree.RowCount(); }
    // The shown columns in display order: their titles, and per row their own and rolled-up values.
    int32_t ShownColumnCount() const { return int32_t(shown.size()); }
    const std::string& ShownTitle(int32_t k) const;
    // How shown column k is shown (its decimals, colour mode, totals switch), as computed.
    const ComponentFunctionColumnDisplay& ShownDisplay(int32_t k) const;
    double OwnValue(int32_t row, int32_t k) const
    {
        const ShownColumn& column = shown[size_t(k)];
        return column.selection ? selections[size_t(column.index)].own[size_t(row)] : cells[Cell(row, column.cell)];
    }
    double RolledUpValue(int32_t row, int32_t k) const
    {
        const ShownColumn& column = shown[size_t(k)];
        return column.selection ? selections[size_t(column.index)].rolledUp[size_t(row)]
                                : cells[Cell(row, column.cell) + 1];
    }
    // The column a failed run stopped at (a refused selection, a cycle); empty when none.
    const std::string& FailedColumn() const { return failedColumn; }

    // The chart's value range over every row and shown column (stacked: the positive and the negative
    // own and rolled-up values of a row summed across the columns); 0 to 1 when everything is 0.
    void ComputeChartRange(bool stacked, double& low, double& high) const;
    // The value axis's step and decimals for a range drawn over `pixels` (a tick every 32 pixels). A
    // range that is empty, negative or not finite gives step 1 and no decimals.
    static void ComputeAxisStep(double low, double high, int32_t pixels, double& step, int32_t& decimals);

    // Test hook: the day the date variables are taken from (0: today).
    void SetToday(PackedDate date) { today = date; }
    // Test hook: whether a group's walk partitions its lines by row first (by default only where its
    // rows' values are far larger than the cache). Either way the results are the same.
    void SetWalkPartitioning(WalkPartitioning mode) { walkPartitioning = mode; }
    // Test hook: whether the walks are shared out over the worker threads.
    void SetThreadSharing(ThreadSharing mode) { threadSharing = mode; }

private:
    struct ShownColumn {
        bool selection;
        int32_t index;  // into the kind's list
        int32_t cell;   // a formula column's place among the shown formula columns' cells
    };
    // What one selection column gathers per row while its group walks the cards, besides the value
    // and line count every mode has: what its own mode needs (each array empty for the other modes).
    // The walk's value of a row is handed to the finishing in the column's own array, which the
    // finishing turns into the own value in place (a million rows of a value array per column would
    // be memory to fault in for nothing).
    struct ColumnScratch {
        LargeTable<uint8_t> sign;             // mode 7
        LargeTable<uint32_t> lastCard;        // mode 1: the card last counted own, then rolled up
        LargeTable<uint32_t> lastRolledCard;
        LargeTable<int32_t> distinct;
        LargeTable<int32_t> rolledDistinct;
        LargeTable<double> absoluteSum;       // modes 9, 10
        LargeTable<double> balanceDays;
        LargeTable<PackedDate> lastDate;
        std::vector<std::unique_ptr<MedianList>> median;  // mode 8
    };

    size_t Cell(int32_t row, int32_t cell) const { return (size_t(row) * size_t(shownFormulas) + size_t(cell)) * 2; }
    void BuildVariables();
    [[nodiscard]] bool CheckFormulaCycles();
    void QueueColumns();
    void QueueFormula(int32_t index, std::vector<uint8_t>& visiting);
    // The queued selection columns that share a selection and a span, so that one walk serves them.
    void GroupColumns();
    // One walk over a group's cards for all its columns; false when cancelled or a median list could
    // not grow (3950 pending).
    bool AggregateGroup(AnalysisHost& host, size_t g);
    // The buckets of a partitioned walk over the group's collected lines: false when some line has
    // no row known from the collector, or partitioning does not pay.
    [[nodiscard]] bool PlanPartitions(size_t lineCount, int32_t rows, size_t blockBytes, int32_t& shift);
    // The lines of the partitioned buckets added to the rows' blocks, bucket by bucket.
    void AddPartitionedLines(double* block, size_t stride, std::span<const int32_t> modes,
                             std::span<const int32_t> fieldSlots, size_t fieldCount);
    // The walks shared out over threads (ComponentFunctionsScan.cpp), taken only with more than one
    // worker thread: what the workers found in one run of cards, per admitted line in walking order,
    // the combination's key (the levels' components) and slot while collecting, else the line's group,
    // line and values of the fields read. Cache lines of its own: a worker fills one run while the
    // calling thread reads another.
    enum class ScanWork : int32_t { Combinations, Values };
    enum class ScanEnd : int32_t { Walked, Stopped, Cancelled };
    struct alignas(kCacheLineBytes) ScannedRun {
        std::vector<uint32_t> keys;
        std::vector<int64_t> slots;
        std::vector<const CardGroup*> groups;
        std::vector<const CardLine*> lines;
        std::vector<double> values;  // per line: one value per field read
        size_t cards = 0;
    };
    // Whether this computation shares its work out (decided once a run, from the thread count, the
    // processors idle and the test hook).
    [[nodiscard]] static bool SharesOut(ThreadSharing mode);
    bool ScansOnWorkers() const { return sharesOut; }
    void ScanRun(size_t g, ScanWork work, std::span<const int32_t> fields, Card* first, size_t count,
                 ScannedRun& run) const;
    // A group's lines inserted into the level tree's combinations, in the collector's order.
    ScanEnd CollectOnWorkers(LevelTree& levelTree, size_t g);
    // A group's walk: `take` has each run in chain order on this thread. False when cancelled.
    bool WalkOnWorkers(AnalysisHost& runHost, size_t g, std::span<const int32_t> fields,
                       const std::function<void(const ScannedRun& run)>& take);
    // A group's lines' values (the fields read, per line) written by the workers straight into
    // `values`, each run at its place, which the collector's count of every run's lines gives.
    // Miscounted: a run met other lines than the collector counted (nothing may be trusted then).
    enum class ValuesWalk : int32_t { Written, Cancelled, Miscounted };
    ValuesWalk WalkValuesInPlace(AnalysisHost& runHost, size_t g, std::span<const int32_t> fields, double* values);
    // Whether every line of the group has a known row below `rows` (a walk of them needs no key).
    bool RowsKnownForLines(size_t first, size_t count, int32_t rows) const;
    // The lines' values added to their rows on the threads, each owning blocks of rows and adding
    // their lines in walking order.
    void AddLinesByRowOwner(double* block, size_t stride, size_t first, size_t count, int32_t rows,
                            std::span<const int32_t> modes, std::span<const int32_t> fieldSlots, size_t fieldCount,
                            const double* values) const;
    void StartScratch(const ComponentFunctionSelectionRun& column, ColumnScratch& scratch) const;
    [[nodiscard]] bool AccumulateLine(const ComponentFunctionSelectionRun& column, ColumnScratch& scratch,
                                      int32_t row, uint32_t card, PackedDate date, double x, double& value);
    void FinishColumn(ComponentFunctionSelectionRun& column, ColumnScratch& scratch);
    void FinishTree(ComponentFunctionSelectionRun& column, ColumnScratch& scratch);
    void FinishRunning(ComponentFunctionSelectionRun& column, ColumnScratch& scratch);
    const LargeTable<int32_t>& OwnCounts(const ComponentFunctionSelectionRun& column) const
    {
        return ownCounts[column.group];
    }
    const LargeTable<int32_t>& RolledUpCounts(const ComponentFunctionSelectionRun& column) const
    {
        return rolledUpCounts[column.group];
    }
    static double GeometricMeanOf(double logSum, int32_t count, bool negative);
    void EvaluateRows();
    double TreeFunctionValue(const ComponentFunctionFormulaRun& column, int32_t row) const;
    void AccumulateTreeFunction(ComponentFunctionFormulaRun& column, int32_t row, double v);
    void SetRowVariables(int32_t row);
    double& Variable(int32_t index) { return variables[size_t(index)].value; }

    // LevelTreeClient
    bool CollectCombinations(LevelTree& levelTree) override;
    void MarkRows(std::span<uint8_t> marks) const override;
    bool RowPassesFilter(int32_t row) const override;
    bool RowHasData(int32_t row, RowValues which) const override;
    double GetSortValue(int32_t row) const override;
    int32_t CompareComponents(uint32_t a, uint32_t b, int32_t itemDisplay) const override;
    void MoveRowData(int32_t from, int32_t to) override;

    Base& base;
    LevelDefinition levels;
    LevelTree tree;
    std::vector<ComponentFunctionSelectionRun> selections;
    std::vector<ComponentFunctionFormulaRun> formulas;
    std::vector<ShownColumn> shown;
    int32_t shownFormulas = 0;
    std::vector<int32_t> formulaOrder;  // the queued formula columns in dependency order
    std::vector<std::vector<int32_t>> groups;  // queued selection columns by shared selection and span
    const BitSet* lineFilter = nullptr;
    std::optional<PackedDate> limitFrom;
    std::optional<PackedDate> limitTo;
    int32_t sortColumn = -1;  // a shown column
    int32_t sortItemDisplay = 0;
    int32_t sortValueOrder = 0;
    PackedDate today = 0;

    std::unique_ptr<FormulaVariable[]> variables;
    int32_t variableCount = 0;
    FormulaVariableIndex variableIndex;

    // Per row and shown formula column: own, rolled up. A shown selection column's values are its
    // own and rolled-up arrays, which the rows' pruning moves with the cells.
    LargeTable<double> cells;
    LargeTable<uint8_t> hasLines;   // per row: lines in some computed selection column
    std::string failedColumn;
    AnalysisHost* host = nullptr;
    size_t collectedLine = 0;  // the aggregation's next line in the collector's order
    std::vector<size_t> groupLineCounts;  // per group: the lines the collector gave
    // Per group shared out: the lines of each run of cards the collector took, in chain order.
    std::vector<std::vector<size_t>> runLineCounts;
    WalkPartitioning walkPartitioning = WalkPartitioning::BySize;
    ThreadSharing threadSharing = ThreadSharing::WhenIdle;
    bool sharesOut = false;
    // A partitioned walk: per bucket of rows its lines' rows and values, in walking order.
    std::vector<size_t> bucketStarts;
    std::vector<size_t> bucketCursors;
    LargeTable<int32_t> partitionRows;
    LargeTable<double> partitionValues;
    // The per-row work arrays are kept from one computation to the next, so that a recomputation
    // writes into memory it has touched already instead of faulting in fresh pages.
    // A group's walk: per row its columns' values side by side and its line count, in whole cache lines.
    LargeTable<double> walkValues;
    std::vector<ColumnScratch> scratch;  // per column of the group walking
    // Per group (its columns see the same lines): per row the lines counted, own and rolled up.
    std::vector<LargeTable<int32_t>> ownCounts;
    std::vector<LargeTable<int32_t>> rolledUpCounts;
    LargeTable<int32_t> rowParents;  // per row its parent's index, for the roll-up passes
    std::vector<ScannedRun> scannedRuns;  // per slot of a walk shared out over threads
};

}  // namespace vek
