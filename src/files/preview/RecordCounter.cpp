// RecordCounter: the counting thread of the import preview and what it shares with the window.
#include "files/preview/RecordCounter.h"

#include <algorithm>
#include <utility>

#include "files/textimport/TextImportReader.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/CodePages.h"

namespace vek {

namespace {

// The counter hands its rows over at least this often, so the first screen fills at once and a
// long count shows its progress without taking the lock once a record.
constexpr size_t kPublishRecords = 1024;
constexpr int64_t kPublishBytes = 1 << 20;
// The counter goes through the whole file: it reads it in large pieces.
constexpr int32_t kReadAheadBytes = 1 << 20;
// The widest record of a fixed layout starts at this, so the ruler is never too short to use.
constexpr int32_t kFixedWidestStart = 30;
// A row joins at most as many records as a setup joins for a card or a line (1-99).
constexpr int32_t kMostJoinedRecords = 99;

}  // namespace

RecordCounter::RecordCounter() = default;

RecordCounter::~RecordCounter()
{
    Stop();
}

bool RecordCounter::Start(Request newRequest)
{
    Stop();
    reader.reset();
    request = std::move(newRequest);
    stop.store(false);
    rowCount.store(0);
    scanPosition.store(0);
    failure.store(0);
    widest.store(request.settings.fixedPositions ? kFixedWidestStart : 1);
    changes.store(0);
    {
        std::lock_guard<std::mutex> guard(indexLock);
        index.Clear();
    }
    pending.clear();
    reader = std::make_unique<TextImportReader>(request.settings);
    reader->SetQuiet(stop);
    reader->SetReadAhead(kReadAheadBytes);
    if (!reader->Open(request.path.c_str())) {
        reader.reset();
        return false;
    }
    running.store(true, std::memory_order_release);
    if (!thread.Start([this] { Count(*reader); })) {
        running.store(false);
        return false;
    }
    return true;
}

void RecordCounter::Stop()
{
    stop.store(true);
    thread.Join();
}

int64_t RecordCounter::RecordStart(int64_t row) const
{
    std::lock_guard<std::mutex> guard(indexLock);
    return row <= RowCount() ? index.Start(row) : -1;
}

bool RecordCounter::ReadRow(TextImportReader& rowReader, int64_t row) const
{
    const int64_t start = RecordStart(row);
    if (start < 0)
        return false;
    const int64_t next = RecordStart(row + 1);
    rowReader.Seek(start);
    if (!rowReader.NextRecord())
        return false;
    // The records the row took: those that begin before the next row does (none more when the next
    // row is not counted yet).
    int32_t records = 1;
    while (next > start && rowReader.Tell() < next && records < kMostJoinedRecords && rowReader.NextRecord())
        ++records;
    if (records == 1)
        return true;
    rowReader.Seek(start);
    return rowReader.NextRecord() && rowReader.JoinRecords(records);
}

void RecordCounter::Publish()
{
    if (pending.empty())
        return;
    int64_t rows = 0;
    bool stored = true;
    {
        std::lock_guard<std::mutex> guard(indexLock);
        for (int64_t start : pending) {
            if (!index.Append(start)) {
                stored = false;
                break;
            }
        }
        rows = index.Count() - 1;
    }
    pending.clear();
    if (!stored) {
        failure.store(message::kOutOfMemory);
        stop.store(true);
    }
    rowCount.store(std::max<int64_t>(rows, 0), std::memory_order_release);
    Mark(rowsChanged | needsRedraw);
}

void RecordCounter::Count(TextImportReader& counting)
{
    const ImportReaderSettings& settings = request.settings;
    bool fixed = settings.fixedPositions;
    int32_t unitSize = IsUtf16Encoding(settings.encoding) ? 2 : 1;
    Mark(columnsChanged | rowsChanged);
    bool fields = request.mode == PreviewMode::fields;
    if (fields) {
        for (int32_t i = 0; i < settings.skipRecords; ++i) {
            if (!counting.NextRecord())
                break;
        }
    }
    // Row 0 begins where the first record (after a byte-order mark, after the skipped ones) does.
    pending.push_back(counting.Tell());
    int64_t rows = 0;
    int64_t publishedAt = 0;
    int32_t state = 0;
    int32_t widestSoFar = widest.load();
    while (rows < request.rowLimit && counting.NextRecord()) {
        if (fields && request.prepare)
            request.prepare(counting, state);
        int64_t position = counting.Tell();
        scanPosition.store(position, std::memory_order_relaxed);
        pending.push_back(position);
        ++rows;
        int32_t width = fixed ? int32_t(counting.Record().size() / size_t(unitSize)) : counting.CountFields();
        if (width > widestSoFar) {
            widestSoFar = width;
            widest.store(width, std::memory_order_relaxed);
            Mark(columnsChanged);
        }
        if (pending.size() >= kPublishRecords || position - publishedAt >= kPublishBytes) {
            Publish();
            publishedAt = position;
        }
    }
    Publish();
    if (failure.load() == 0)
        failure.store(counting.Failure());
    running.store(false, std::memory_order_release);
    Mark(countFinished | needsRedraw);
}

}  // namespace vek
