// ComponentFunctionsAggregation: the selection columns of a component-functions analysis gathered per
// row in one walk per group of columns, then finished up the tree or running over the rows.
#include "analysis/componentfunctions/ComponentFunctionsComputation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "analysis/componentfunctions/TakenLines.h"
#include "analysis/AnalysisCodes.h"
#include "analysis/MedianList.h"
#include "foundation/numbers/NumberFormat.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "platform/WorkerThreads.h"

namespace vek {

namespace {

constexpr double kEmptyAggregateValue = std::numeric_limits<double>::quiet_NaN();
constexpr uint32_t kNoCardCounted = 0xFFFFFFFFu;
constexpr int32_t kUnroundedDecimals = 7;

// The value modes of a selection column (positions in "CKcSsPAGDTRMN").
enum ColumnMode : int32_t {
    kModeCount = 0,
    kModeCards = 1,
    kModeRowsWithLines = 2,
    kModeSum = 3,
    kModeNegatedSum = 4,
    kModeProduct = 5,
    kModeAverage = 6,
    kModeGeometric = 7,
    kModeMedian = 8,
    kModeTurnoverTime = 9,
    kModeTurnoverRate = 10,
    kModeMaximum = 11,
    kModeMinimum = 12,
};

bool IsTurnoverMode(int32_t mode) { return mode == kModeTurnoverTime || mode == kModeTurnoverRate; }

double RoundColumnValue(double value, int32_t code)
{
    return code == kUnroundedDecimals || !std::isfinite(value) ? value : RoundToDecimals(value, code);
}

// Twice the balance-days over the turnover, in days (or a rate per year of it); no turnover gives no
// value, and no time no rate, never an infinity.
double TurnoverValue(int32_t mode, double balanceDays, double absoluteSum)
{
    double days = absoluteSum != 0.0 ? 2.0 * std::fabs(balanceDays) / absoluteSum : kEmptyAggregateValue;
    if (mode == kModeTurnoverTime)
        return days;
    return days != 0.0 && std::isfinite(days) ? kRateDaysPerYear / days : kEmptyAggregateValue;
}

double StartValueOf(int32_t mode)
{
    return mode == kModeProduct ? 1.0 : (mode == kModeMaximum || mode == kModeMinimum) ? kEmptyAggregateValue : 0.0;
}

// The modes the walk adds itself, from the line's value alone.
bool IsAddedInTheWalk(int32_t mode)
{
    return mode == kModeCount || mode == kModeRowsWithLines || mode == kModeSum || mode == kModeAverage ||
           mode == kModeNegatedSum || mode == kModeMaximum || mode == kModeMinimum;
}

// A line's value x added to a row's value of a mode the walk adds itself (IsAddedInTheWalk); false for
// the other modes, whose values their accumulators make.
inline bool AddToPlainMode(int32_t mode, double& value, double x)
{
    switch (mode) {
    case kModeCount:
    case kModeRowsWithLines: return true;
    case kModeSum:
    case kModeAverage: value += x; return true;
    case kModeNegatedSum: value -= x; return true;
    case kModeMaximum:
        if (std::isnan(value) || x > value)
            value = x;
        return true;
    case kModeMinimum:
        if (std::isnan(value) || x < value)
            value = x;
        return true;
    default: return false;
    }
}

// A line's values added to its row's for the modes a walk adds itself (IsAddedInTheWalk): `x` holds
// the line's value of each field read, a column's at its slot among them.
inline void AddLineToRow(double* rowValues, std::span<const int32_t> modes, std::span<const int32_t> fieldSlots,
                         const double* x)
{
    for (size_t i = 0; i < modes.size(); ++i)
        (void)AddToPlainMode(modes[i], rowValues[i], x[fieldSlots[i]]);
}

// A partitioned walk: the value fields a line may carry, the rows' values a bucket spans (within the
// second-level cache), and the rows' values from which partitioning pays (far beyond the cache).
constexpr size_t kWalkPartitionedFields = 4;
constexpr size_t kWalkBucketBytes = size_t(128) << 10;
constexpr size_t kWalkPartitionedBlockBytes = size_t(16) << 20;
// Work shared out over threads is cut into a few tasks a thread, so that one that ends early takes
// another.
constexpr size_t kTasksPerThread = 4;

}  // namespace

double ComponentFunctionsComputation::GeometricMeanOf(double logSum, int32_t count, bool negative)
{
    if (count == 0)
        return kEmptyAggregateValue;
    double mean = std::exp(logSum / double(count));
    return (negative ? -mean : mean) + 0.0;  // a zero among negatives is 0, not -0
}

void ComponentFunctionsComputation::StartScratch(const ComponentFunctionSelectionRun& column, ColumnScratch& s) const
{
    const size_t rows = size_t(tree.RowCount());
    const int32_t mode = column.valueMode;
    if (mode == kModeGeometric)
        s.sign.assign(rows, 0);
    if (mode == kModeCards) {
        s.lastCard.assign(rows, kNoCardCounted);
        s.lastRolledCard.assign(rows, kNoCardCounted);
        s.distinct.assign(rows, 0);
        s.rolledDistinct.assign(rows, 0);
    }
    if (IsTurnoverMode(mode)) {
        s.absoluteSum.assign(rows, 0.0);
        s.balanceDays.assign(rows, 0.0);
        s.lastDate.assign(rows, 0);
    }
    s.median.clear();  // a kept scratch may hold another column's lists
    if (mode == kModeMedian)
        s.median.resize(rows);
}

bool ComponentFunctionsComputation::AccumulateLine(const ComponentFunctionSelectionRun& column, ColumnScratch& s,
                                                   int32_t row, uint32_t card, PackedDate date, double x,
                                                   double& value)
{
    const size_t r = size_t(row);
    switch (column.valueMode) {
    case kModeCards: {
        // A card counts once per row in the own count, and once for the row and each ancestor in the
        // rolled-up count; running, a counted row also counts it for its following siblings.
        const bool running = column.accumulation == ColumnAccumulation::Running;
        auto count = [&](int32_t first, LargeTable<uint32_t>& last, LargeTable<int32_t>& counts) {
            for (int32_t at = first; at >= 0; at = running ? tree.Row(at).nextSibling : -1) {
                if (last[size_t(at)] == card)
                    continue;
                last[size_t(at)] = card;
                ++counts[size_t(at)];
            }
        };
        count(row, s.lastCard, s.distinct);
        for (int32_t at = row; at >= 0; at = tree.Row(at).parent)
            count(at, s.lastRolledCard, s.rolledDistinct);
        break;
    }
    case kModeSum:
    case kModeAverage: value += x; break;
    case kModeNegatedSum: value -= x; break;
    case kModeProduct: value *= x; break;
    case kModeGeometric:
        if (std::isfinite(x) && x > 0.0) {
            value += std::log(x);
        } else if (std::isfinite(x) && x < 0.0) {
            value += std::log(-x);
            s.sign[r] ^= 1;
        } else {
            value = -std::numeric_limits<double>::infinity();
        }
        break;
    case kModeMedian:
        if (!s.median[r])
            s.median[r] = std::make_unique<MedianList>();
        return s.median[r]->Add(x);  // false: 3950 pending, no median over part of the values
    case kModeTurnoverTime:
    case kModeTurnoverRate:
        if (date != s.lastDate[r]) {
            // The balance so far is held from the last date to this one.
            if (s.lastDate[r] != 0)
                s.balanceDays[r] += value * double(PackedDateToDayNumber(date) - PackedDateToDayNumber(s.lastDate[r]));
            s.lastDate[r] = date;
        }
        value += x;
        s.absoluteSum[r] += std::fabs(x);
        break;
    case kModeMaximum:
        if (std::isnan(value) || x > value)
            value = x;
        break;
    case kModeMinimum:
        if (std::isnan(value) || x < value)
            value = x;
        break;
    default: break;  // modes 0 and 2 only count
    }
    return true;
}

bool ComponentFunctionsComputation::AggregateGroup(AnalysisHost& runHost, size_t g)
{
    const std::vector<int32_t>& group = groups[g];
    const size_t width = group.size();
    if (scratch.size() < width)
        scratch.resize(width);
    bool needsDate = false;
    for (size_t i = 0; i < width; ++i) {
        StartScratch(selections[size_t(group[i])], scratch[i]);
        needsDate = needsDate || IsTurnoverMode(selections[size_t(group[i])].valueMode);
    }
    const ComponentFunctionSelectionRun& first = selections[size_t(group.front())];
    AnalysisSelection& selection = *first.selection;
    const bool everyLine = selection.MatchesEveryLine();
    const int32_t rows = tree.RowCount();
    // The columns of a group see the same lines: one line count per row serves them all. A row's
    // values and its count sit together in a block of whole cache lines (the count last, as a double:
    // exact far beyond any line count), so that a line reaches its row with one cache miss instead of
    // one per column and array (the rows of successive lines are far apart).
    size_t stride = width + 1;
    stride = stride <= 2 ? 2 : stride <= 4 ? 4 : (stride + 7) / 8 * 8;
    constexpr size_t kBlockAlignment = 64;
    walkValues.resize(size_t(rows) * stride + kBlockAlignment / sizeof(double));
    double* block = walkValues.data();
    while (reinterpret_cast<uintptr_t>(block) % kBlockAlignment != 0)
        ++block;
    // Per column of the group: its mode and value field, read once a line without the column's run.
    std::vector<int32_t> modes(width);
    std::vector<int32_t> fields(width);
    std::vector<double> starts(stride, 0.0);
    for (size_t i = 0; i < width; ++i) {
        modes[i] = selections[size_t(group[i])].valueMode;
        fields[i] = selections[size_t(group[i])].valueField;
        starts[i] = StartValueOf(modes[i]);
    }
    for (size_t r = 0; r < size_t(rows); ++r)
        std::copy_n(starts.data(), stride, block + r * stride);
    // The value fields the columns read, each once a line; a column's slot among them.
    std::vector<int32_t> readFields;
    std::vector<int32_t> fieldSlots(width);
    bool onlyAdded = true;
    for (size_t i = 0; i < width; ++i) {
        auto found = std::find(readFields.begin(), readFields.end(), fields[i]);
        fieldSlots[i] = int32_t(found - readFields.begin());
        if (found == readFields.end())
            readFields.push_back(fields[i]);
        onlyAdded = onlyAdded && IsAddedInTheWalk(modes[i]);
    }
    int32_t shift = 0;
    const size_t lineCount = g < groupLineCounts.size() ? groupLineCounts[g] : 0;
    const bool partitioned = onlyAdded && readFields.size() <= kWalkPartitionedFields &&
                             PlanPartitions(lineCount, rows, size_t(rows) * stride * sizeof(double), shift);
    // Shared out over threads, the workers read the lines' values; here they are added (or bucketed)
    // in walking order. Only the modes the walk adds itself, which need nothing but the values.
    const bool onWorkers = onlyAdded && ScansOnWorkers();
    const size_t fieldCount = readFields.size();
    if (partitioned) {
        partitionRows.resize(lineCount);
        partitionValues.resize(lineCount * fieldCount);
        const size_t end = collectedLine + lineCount;
        auto bucketRun = [&](const ScannedRun& run) {
            for (size_t k = 0; k < run.lines.size() && collectedLine < end; ++k) {
                int32_t row = tree.KnownRowOfCollectedLine(collectedLine++);
                size_t at = bucketCursors[size_t(row) >> shift]++;
                partitionRows[at] = row;
                for (size_t f = 0; f < fieldCount; ++f)
                    partitionValues[at * fieldCount + f] = run.values[k * fieldCount + f];
            }
        };
        if (onWorkers && !WalkOnWorkers(runHost, g, readFields, bucketRun))
            return false;
        for (Card* card = onWorkers ? first.spanStop : first.spanFirst; card != first.spanStop && card != base.ChainEnd(); card = base.NextCard(card)) {
            if (runHost.CancelRequested())
                return false;
            if (selection.MatchesCard(card)) {
                (void)ForEachTakenLine(base, selection, everyLine, card, [&](const CardGroup*, const CardLine* line) {
                    if (collectedLine >= end)
                        return false;
                    // Every line's row is known (PlanPartitions): it goes to its bucket, in order.
                    int32_t row = tree.KnownRowOfCollectedLine(collectedLine++);
                    size_t at = bucketCursors[size_t(row) >> shift]++;
                    partitionRows[at] = row;
                    for (size_t f = 0; f < fieldCount; ++f)
                        partitionValues[at * fieldCount + f] = base.GetLineValue(line, readFields[f]);
                    return true;
                });
            }
            runHost.StepProgress();
        }
        AddPartitionedLines(block, stride, modes, fieldSlots, fieldCount);
    }
    // Shared out, with every line's row known from the collector, no line passes through this
    // thread: the workers write the lines' values in place, then the threads add them, each the rows
    // of its share in walking order.
    // The collector's runs are known when it walked on the workers (their counts add up to the
    // group's lines, counted with them).
    bool addedInPlace = false;
    if (!partitioned && onWorkers && g < runLineCounts.size() && !runLineCounts[g].empty() && lineCount > 0 &&
        RowsKnownForLines(collectedLine, lineCount, rows)) {
        LargeArray<double> lineValues = AllocateLargeArray<double>(lineCount * fieldCount);
        if (lineValues) {
            switch (WalkValuesInPlace(runHost, g, readFields, lineValues.get())) {
            case ValuesWalk::Cancelled: return false;
            case ValuesWalk::Miscounted: break;  // walked as below
            case ValuesWalk::Written:
                AddLinesByRowOwner(block, stride, collectedLine, lineCount, rows, modes, fieldSlots, fieldCount,
                                   lineValues.get());
                collectedLine += lineCount;
                addedInPlace = true;
                break;
            }
        }
    }
    // Unpartitioned, each line is added as the walk meets it (a partitioned walk has added them all).
    constexpr size_t kRowsAhead = 8;
    auto addRun = [&](const ScannedRun& run) {
        for (size_t k = 0; k < run.lines.size(); ++k) {
            int32_t ahead = tree.KnownRowOfCollectedLine(collectedLine + kRowsAhead);
            if (ahead >= 0 && ahead < rows)
                __builtin_prefetch(block + size_t(ahead) * stride, 1);
            int32_t row = tree.KnownRowOfCollectedLine(collectedLine);
            if (row < 0)
                row = tree.RowOfCollectedLine(collectedLine, run.groups[k], run.lines[k]);
            ++collectedLine;
            if (row < 0 || row >= rows)
                continue;
            double* rowValues = block + size_t(row) * stride;
            rowValues[width] += 1.0;
            AddLineToRow(rowValues, modes, fieldSlots, run.values.data() + k * fieldCount);
        }
    };
    if (!partitioned && !addedInPlace && onWorkers && !WalkOnWorkers(runHost, g, readFields, addRun))
        return false;
    Card* walkFrom = partitioned || onWorkers ? first.spanStop : first.spanFirst;
    for (Card* card = walkFrom; card != first.spanStop && card != base.ChainEnd(); card = base.NextCard(card)) {
        if (runHost.CancelRequested())
            return false;
        if (selection.MatchesCard(card)) {
            const PackedDate date = needsDate ? base.CardDate(card) : 0;
            const bool added =
                ForEachTakenLine(base, selection, everyLine, card, [&](const CardGroup* cardGroup, const CardLine* line) {
                    int32_t ahead = tree.KnownRowOfCollectedLine(collectedLine + kRowsAhead);
                    if (ahead >= 0 && ahead < rows)
                        __builtin_prefetch(block + size_t(ahead) * stride, 1);
                    // The collector walked the same lines in the same order: the row needs no new key.
                    int32_t row = tree.KnownRowOfCollectedLine(collectedLine);
                    if (row < 0)
                        row = tree.RowOfCollectedLine(collectedLine, cardGroup, line);
                    ++collectedLine;
                    if (row < 0 || row >= rows)
                        return true;
                    double* rowValues = block + size_t(row) * stride;
                    rowValues[width] += 1.0;
                    // Columns of one value field read it once.
                    int32_t readField = -1;
                    double x = 0.0;
                    for (size_t i = 0; i < width; ++i) {
                        if (fields[i] != readField) {
                            readField = fields[i];
                            x = base.GetLineValue(line, readField);
                        }
                        // The modes that only add up or compare, without their own arrays, here;
                        // AccumulateLine does the same for them.
                        double& value = rowValues[i];
                        if (AddToPlainMode(modes[i], value, x))
                            continue;
                        if (!AccumulateLine(selections[size_t(group[i])], scratch[i], row, card->index, date, x, value))
                            return false;
                    }
                    return true;
                });
            if (!added)
                return false;  // a median could not take the value: its message is pending
        }
        runHost.StepProgress();
    }
    // Back to one array per column (the columns' own arrays, which the finishing turns into their
    // own values) and the counts, in one pass over the rows (a pass per column would read every
    // row's block once per column).
    LargeTable<int32_t>& counts = ownCounts[g];
    counts.resize(size_t(rows));
    std::vector<double*> columnValues(width);
    for (size_t i = 0; i < width; ++i) {
        LargeTable<double>& own = selections[size_t(group[i])].own;
        own.resize(size_t(rows));
        columnValues[i] = own.data();
    }
    for (size_t r = 0; r < size_t(rows); ++r) {
        const double* rowValues = block + r * stride;
        int32_t count = int32_t(rowValues[width]);
        counts[r] = count;
        if (count > 0)
            hasLines[r] = 1;
        for (size_t i = 0; i < width; ++i)
            columnValues[i][r] = rowValues[i];
    }
    LargeTable<int32_t>& rolledCounts = rolledUpCounts[g];
    rolledCounts.assign(counts.begin(), counts.end());
    for (int32_t r = rows - 1; r >= 1; --r)
        rolledCounts[size_t(rowParents[size_t(r)])] += rolledCounts[size_t(r)];
    // Each column finishes into arrays of its own: on the threads, but for medians, whose lists may
    // leave a message pending.
    const bool finishOnWorkers =
        ScansOnWorkers() && width > 1 && std::find(modes.begin(), modes.end(), kModeMedian) == modes.end();
    if (finishOnWorkers)
        RunTasks(int32_t(width), [&](int32_t i) { FinishColumn(selections[size_t(group[size_t(i)])], scratch[size_t(i)]); });
    for (size_t i = 0; i < width; ++i) {
        ColumnScratch& s = scratch[i];
        if (!finishOnWorkers)
            FinishColumn(selections[size_t(group[i])], s);
        s.median.clear();
    }
    return true;
}

bool ComponentFunctionsComputation::PlanPartitions(size_t lineCount, int32_t rows, size_t blockBytes, int32_t& shift)
{
    if (walkPartitioning == WalkPartitioning::Never || lineCount == 0 || rows <= 0)
        return false;
    if (walkPartitioning == WalkPartitioning::BySize && blockBytes < kWalkPartitionedBlockBytes)
        return false;
    // Rows per bucket: a power of two whose rows' values fit the bucket's bytes (at least one row; a
    // forced partitioning of a small tree still makes several buckets).
    const size_t rowBytes = std::max<size_t>(blockBytes / size_t(rows), 1);
    shift = 0;
    while ((size_t(2) << shift) * rowBytes <= kWalkBucketBytes && (int64_t(2) << shift) < int64_t(rows))
        ++shift;
    if (walkPartitioning == WalkPartitioning::Always)
        shift = 1;
    const size_t buckets = (size_t(rows - 1) >> shift) + 1;
    bucketStarts.assign(buckets + 1, 0);
    for (size_t i = collectedLine; i < collectedLine + lineCount; ++i) {
        int32_t row = tree.KnownRowOfCollectedLine(i);
        if (row < 0 || row >= rows)
            return false;  // a line whose row only its key tells: walked as it comes
        ++bucketStarts[(size_t(row) >> shift) + 1];
    }
    for (size_t b = 1; b <= buckets; ++b)
        bucketStarts[b] += bucketStarts[b - 1];
    bucketCursors.assign(bucketStarts.begin(), bucketStarts.end() - 1);
    return true;
}

void ComponentFunctionsComputation::AddPartitionedLines(double* block, size_t stride, std::span<const int32_t> modes,
                                                        std::span<const int32_t> fieldSlots, size_t fieldCount)
{
    // Bucket by bucket, each bucket's lines in walking order: every row takes its lines in the order
    // the walk met them, as an unpartitioned walk adds them, and a bucket's rows stay in the cache.
    const size_t width = modes.size();
    const size_t lines = partitionRows.size();
    // A bucket's rows are first met in no order: each is fetched a few lines ahead.
    constexpr size_t kLinesAhead = 8;
    auto addLines = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            if (k + kLinesAhead < to)
                __builtin_prefetch(block + size_t(partitionRows[k + kLinesAhead]) * stride, 1);
            double* rowValues = block + size_t(partitionRows[k]) * stride;
            rowValues[width] += 1.0;
            AddLineToRow(rowValues, modes, fieldSlots, &partitionValues[k * fieldCount]);
        }
    };
    // The buckets' rows are apart: the threads take whole buckets, each in walking order.
    const size_t buckets = bucketStarts.empty() ? 0 : bucketStarts.size() - 1;
    if (!ScansOnWorkers() || buckets < 2 || bucketStarts.back() != lines) {
        addLines(0, lines);
        return;
    }
    const size_t tasks = std::min(buckets, size_t(WorkerThreadCount()) * kTasksPerThread);
    RunTasks(int32_t(tasks), [&](int32_t task) {
        addLines(bucketStarts[buckets * size_t(task) / tasks], bucketStarts[buckets * (size_t(task) + 1) / tasks]);
    });
}

bool ComponentFunctionsComputation::RowsKnownForLines(size_t first, size_t count, int32_t rows) const
{
    const int32_t tasks = int32_t(std::max<size_t>(1, std::min(count / 65536, size_t(WorkerThreadCount()))));
    std::atomic<bool> known{true};
    RunTasks(tasks, [&](int32_t task) {
        const size_t to = first + count * (size_t(task) + 1) / size_t(tasks);
        for (size_t i = first + count * size_t(task) / size_t(tasks); i < to; ++i) {
            const int32_t row = tree.KnownRowOfCollectedLine(i);
            if (row < 0 || row >= rows) {
                known.store(false, std::memory_order_relaxed);
                return;
            }
        }
    });
    return known.load();
}

void ComponentFunctionsComputation::AddLinesByRowOwner(double* block, size_t stride, size_t first, size_t count,
                                                       int32_t rows, std::span<const int32_t> modes,
                                                       std::span<const int32_t> fieldSlots, size_t fieldCount,
                                                       const double* values) const
{
    // A task owns every tasks-th block of 64 rows: the lines of rows that many lines reach spread
    // over the tasks, and a task's rows lie in whole pages. The lines are first sorted by their
    // owner, a slice of them at a time (counted, then placed), keeping their order, so that each
    // task reads its own lines only; a task testing every line for its own would mispredict the
    // test at nearly every line.
    constexpr int32_t kRowBlockShift = 6;
    const size_t width = modes.size();
    const int32_t blocks = ((rows - 1) >> kRowBlockShift) + 1;
    const size_t owners = size_t(std::max(1, std::min(WorkerThreadCount(), blocks)));
    auto ownerOf = [&](size_t k) {
        return size_t(tree.KnownRowOfCollectedLine(first + k) >> kRowBlockShift) % owners;
    };
    auto addLine = [&](size_t k) {
        double* rowValues = block + size_t(tree.KnownRowOfCollectedLine(first + k)) * stride;
        rowValues[width] += 1.0;
        AddLineToRow(rowValues, modes, fieldSlots, values + k * fieldCount);
    };
    const size_t slices = std::min(count, owners * kTasksPerThread);
    LargeArray<uint32_t> order =
        owners > 1 && count <= size_t(UINT32_MAX) ? AllocateLargeArray<uint32_t>(count) : LargeArray<uint32_t>();
    if (!order) {
        // One owner, or no memory for the order: every line here, in walking order.
        for (size_t k = 0; k < count; ++k)
            addLine(k);
        return;
    }
    auto sliceStart = [&](size_t slice) { return count * slice / slices; };
    // Per slice and owner: first the count, then where the slice's lines of the owner go.
    std::vector<size_t> places(slices * owners, 0);
    RunTasks(int32_t(slices), [&](int32_t slice) {
        size_t* counts = places.data() + size_t(slice) * owners;
        for (size_t k = sliceStart(size_t(slice)); k < sliceStart(size_t(slice) + 1); ++k)
            ++counts[ownerOf(k)];
    });
    std::vector<size_t> ownerStarts(owners + 1, 0);
    size_t at = 0;
    for (size_t owner = 0; owner < owners; ++owner) {
        ownerStarts[owner] = at;
        for (size_t slice = 0; slice < slices; ++slice) {
            const size_t n = places[slice * owners + owner];
            places[slice * owners + owner] = at;
            at += n;
        }
    }
    ownerStarts[owners] = at;
    RunTasks(int32_t(slices), [&](int32_t slice) {
        size_t* cursors = places.data() + size_t(slice) * owners;
        for (size_t k = sliceStart(size_t(slice)); k < sliceStart(size_t(slice) + 1); ++k)
            order[cursors[ownerOf(k)]++] = uint32_t(k);
    });
    RunTasks(int32_t(owners), [&](int32_t owner) {
        for (size_t i = ownerStarts[size_t(owner)]; i < ownerStarts[size_t(owner) + 1]; ++i)
            addLine(order[i]);
    });
}

void ComponentFunctionsComputation::FinishColumn(ComponentFunctionSelectionRun& column, ColumnScratch& s)
{
    const int32_t rows = tree.RowCount();
    const int32_t mode = column.valueMode;
    // Every row's balance is weighed up to the day after the range's end.
    if (IsTurnoverMode(mode)) {
        int32_t endDay = PackedDateToDayNumber(NextPackedDate(column.toDate));
        for (int32_t r = 0; r < rows; ++r) {
            PackedDate last = s.lastDate[size_t(r)];
            if (last != 0 && endDay > PackedDateToDayNumber(last))
                s.balanceDays[size_t(r)] += column.own[size_t(r)] * double(endDay - PackedDateToDayNumber(last));
        }
    }
    column.own.resize(size_t(rows));
    if (mode == kModeCards) {
        column.rolledUp.resize(size_t(rows));
        for (int32_t r = 0; r < rows; ++r) {
            column.own[size_t(r)] = s.distinct[size_t(r)];
            column.rolledUp[size_t(r)] = s.rolledDistinct[size_t(r)];
        }
        return;
    }
    if (column.accumulation == ColumnAccumulation::Running)
        FinishRunning(column, s);
    else
        FinishTree(column, s);
}

void ComponentFunctionsComputation::FinishTree(ComponentFunctionSelectionRun& column, ColumnScratch& s)
{
    const int32_t rows = tree.RowCount();
    const int32_t mode = column.valueMode;
    const LargeTable<int32_t>& counts = OwnCounts(column);
    LargeTable<double>& own = column.own;
    LargeTable<double>& rolled = column.rolledUp;
    // The walk's values are in the own array (AggregateGroup), each turned into the row's own value
    // here. What the modes roll up before they take their value: rounded sums for the average and
    // log-sums, kept in the rolled-up array until its last pass; signs, balance-days and turnover;
    // the median lists themselves.
    LargeTable<double>& sums = rolled;
    const LargeTable<int32_t>& rolledCounts = RolledUpCounts(column);
    // The modes that roll up their own values start the rolled-up ones from them, in the same pass;
    // the others write every rolled-up value below from what they roll up instead.
    const bool rollsOwn = mode != kModeCount && mode != kModeAverage && mode != kModeGeometric &&
                          mode != kModeMedian && !IsTurnoverMode(mode);
    rolled.resize(size_t(rows));
    for (int32_t r = 0; r < rows; ++r) {
        size_t i = size_t(r);
        int32_t count = counts[i];
        switch (mode) {
        case kModeCount: own[i] = count; break;
        case kModeRowsWithLines: own[i] = count > 0 ? 1.0 : 0.0; break;
        case kModeSum:
        case kModeNegatedSum: own[i] = RoundColumnValue(own[i], column.decimalsCode); break;
        case kModeAverage:
            sums[i] = RoundColumnValue(own[i], column.decimalsCode);
            own[i] = count > 0 ? sums[i] / count : kEmptyAggregateValue;
            break;
        case kModeGeometric:
            sums[i] = own[i];
            own[i] = GeometricMeanOf(sums[i], count, s.sign[i] != 0);
            break;
        case kModeMedian: own[i] = s.median[i] ? s.median[i]->Median() : kEmptyAggregateValue; break;
        case kModeTurnoverTime:
        case kModeTurnoverRate: own[i] = TurnoverValue(mode, s.balanceDays[i], s.absoluteSum[i]); break;
        default: break;  // product, maximum, minimum: the walk's value is the own value
        }
        if (rollsOwn)
            rolled[i] = own[i];
    }
    // Every row's index is above its parent's: one backward pass takes whole subtrees.
    for (int32_t r = rows - 1; r >= 1; --r) {
        size_t p = size_t(rowParents[size_t(r)]);
        size_t c = size_t(r);
        switch (mode) {
        case kModeRowsWithLines:
        case kModeSum:
        case kModeNegatedSum: rolled[p] += rolled[c]; break;
        case kModeProduct: rolled[p] *= rolled[c]; break;
        case kModeAverage: sums[p] += sums[c]; break;
        case kModeGeometric:
            sums[p] += sums[c];
            s.sign[p] ^= s.sign[c];
            break;
        case kModeMedian:
            rolled[c] = s.median[c] ? s.median[c]->Median() : kEmptyAggregateValue;
            if (s.median[c]) {
                if (!s.median[p])
                    s.median[p] = std::make_unique<MedianList>();
                (void)s.median[p]->Append(*s.median[c]);  // a failure leaves 3950 pending
                s.median[c].reset();
            }
            break;
        case kModeTurnoverTime:
        case kModeTurnoverRate:
            s.balanceDays[p] += s.balanceDays[c];
            s.absoluteSum[p] += s.absoluteSum[c];
            break;
        case kModeMaximum:
            if (std::isnan(rolled[p]) || rolled[c] > rolled[p])
                rolled[p] = rolled[c];
            break;
        case kModeMinimum:
            if (std::isnan(rolled[p]) || rolled[c] < rolled[p])
                rolled[p] = rolled[c];
            break;
        default: break;  // mode 0 takes the rolled-up counts below
        }
    }
    for (int32_t r = 0; r < rows; ++r) {
        size_t i = size_t(r);
        int32_t count = rolledCounts[i];
        switch (mode) {
        case kModeCount: rolled[i] = count; break;
        case kModeAverage: rolled[i] = count > 0 ? sums[i] / count : kEmptyAggregateValue; break;
        case kModeGeometric: rolled[i] = GeometricMeanOf(sums[i], count, s.sign[i] != 0); break;
        case kModeTurnoverTime:
        case kModeTurnoverRate: rolled[i] = TurnoverValue(mode, s.balanceDays[i], s.absoluteSum[i]); break;
        default: break;
        }
    }
    if (mode == kModeMedian && rows > 0)
        rolled[0] = s.median[0] ? s.median[0]->Median() : kEmptyAggregateValue;
}

void ComponentFunctionsComputation::FinishRunning(ComponentFunctionSelectionRun& column, ColumnScratch& s)
{
    const int32_t rows = tree.RowCount();
    const int32_t mode = column.valueMode;
    const LargeTable<int32_t>& counts = OwnCounts(column);
    LargeTable<double>& own = column.own;
    double running = StartValueOf(mode);
    double runningExtra = 0.0;
    int64_t runningCount = 0;
    uint8_t runningSign = 0;
    MedianList all;
    for (int32_t r = 0; r < rows; ++r) {
        size_t i = size_t(r);
        runningCount += counts[i];
        switch (mode) {
        case kModeCount: own[i] = double(runningCount); break;
        case kModeRowsWithLines:
            running += counts[i] > 0 ? 1.0 : 0.0;
            own[i] = running;
            break;
        case kModeSum:
        case kModeNegatedSum:
            running = RoundColumnValue(running + own[i], column.decimalsCode);
            own[i] = running;
            break;
        case kModeProduct:
            running *= own[i];
            own[i] = running;
            break;
        case kModeAverage:
            running += RoundColumnValue(own[i], column.decimalsCode);
            own[i] = runningCount > 0 ? running / double(runningCount) : kEmptyAggregateValue;
            break;
        case kModeGeometric:
            running += own[i];
            runningSign ^= s.sign[i];
            own[i] = GeometricMeanOf(running, int32_t(std::min<int64_t>(runningCount, INT32_MAX)), runningSign != 0);
            break;
        case kModeMedian:
            if (s.median[i])
                (void)all.Append(*s.median[i]);  // a failure leaves 3950 pending
            own[i] = all.Median();
            break;
        case kModeTurnoverTime:
        case kModeTurnoverRate:
            running += s.balanceDays[i];
            runningExtra += s.absoluteSum[i];
            own[i] = TurnoverValue(mode, running, runningExtra);
            break;
        case kModeMaximum:
            if (std::isnan(running) || own[i] > running)
                running = own[i];
            own[i] = running;
            break;
        case kModeMinimum:
            if (std::isnan(running) || own[i] < running)
                running = own[i];
            own[i] = running;
            break;
        default: break;
        }
    }
    // A row's rolled-up value is the running value at the end of its subtree: its last child's.
    column.rolledUp = own;
    for (int32_t r = rows - 1; r >= 1; --r) {
        if (tree.Row(r).nextSibling < 0)
            column.rolledUp[size_t(tree.Row(r).parent)] = column.rolledUp[size_t(r)];
    }
}

}  // namespace vek
