// RecordCounter: counts the records of an import preview's file on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "files/preview/PreviewRows.h"
#include "files/preview/RecordOffsetIndex.h"
#include "files/setups/ImportSetupSettings.h"
#include "platform/Threads.h"

namespace vek {

class TextImportReader;

// Counts the records of a file as the text import cuts them (TextImportReader, quiet), on a thread
// of its own, so that the preview of a file of any size shows its first rows at once. The thread
// touches only its own reader and copy of the settings, the index (under the counter's lock) and the
// atomic counts and change flags; it never touches a window. The interface thread polls
// TakeChanges and reads the counts and record starts.
//
// Rows: the records mode counts every record; the fields mode first passes over the setup's
// leading records to skip and lets the prepare hook join records as the import does. Row r begins at
// RecordStart(r), and RecordStart(RowCount()) is where the input after the last row begins. Counting
// stops at the row limit, at the end of the input, at a record the import could not read (too long,
// not text in the encoding, a read failure: Failure() tells which), or when told to stop. A file that
// shrinks or changes meanwhile is read as far as it goes; nothing is read outside the file.
class RecordCounter {
public:
    // Called on the counter's thread in the fields mode for each row's record, with the reader on
    // it and the state word (0 at first), before the start of the next row is noted: it may join
    // the following records (TextImportReader::JoinRecords) as the import will.
    using PrepareRecord = std::function<void(TextImportReader& reader, int32_t& state)>;

    struct Request {
        std::string path;
        ImportReaderSettings settings;
        PreviewMode mode = PreviewMode::records;
        int64_t rowLimit = kPreviewRowLimit;
        PrepareRecord prepare;
    };

    // What changed since the last TakeChanges, or'ed together.
    enum Change : uint32_t {
        needsRedraw = 0x1,     // the scan went on
        columnsChanged = 0x2,  // the widest record grew (or the count started): rebuild the columns
        rowsChanged = 0x4,     // more rows are counted
        countFinished = 0x8,   // the thread has ended
    };

    RecordCounter();
    // Stops the thread and waits for it before anything it uses goes.
    ~RecordCounter();
    RecordCounter(const RecordCounter&) = delete;
    RecordCounter& operator=(const RecordCounter&) = delete;

    // Stops a count that runs, opens the file (a file that cannot be opened has its message pending,
    // on the calling thread) and starts counting. False when the file cannot be opened or no thread
    // can be started; nothing is counted then.
    [[nodiscard]] bool Start(Request request);
    // Tells the thread to stop and waits for it; the rows counted so far stay.
    void Stop();

    bool IsRunning() const { return running.load(std::memory_order_acquire); }
    int64_t RowCount() const { return rowCount.load(std::memory_order_acquire); }
    // The file position the scan has reached.
    int64_t ScanPosition() const { return scanPosition.load(std::memory_order_relaxed); }
    // The largest field count (separated layout) or record length in characters (fixed positions),
    // at least 1 (30 for fixed positions).
    int32_t Widest() const { return widest.load(std::memory_order_relaxed); }
    // The message number that ended the count early (3817, 3850, 606), 0 when none; valid once
    // finished.
    int32_t Failure() const { return failure.load(std::memory_order_acquire); }
    uint32_t TakeChanges() { return changes.exchange(0, std::memory_order_acq_rel); }
    // The file position where row r begins; -1 for a row not counted (r up to RowCount()).
    int64_t RecordStart(int64_t row) const;
    // Puts a reader (of the interface thread, on the same file and settings) on row r as the count
    // cut it: the record at the row's start joined with every further record before the next row's
    // start, so that a row the prepare hook made of several records shows all of them. False when
    // the row is not counted or its record cannot be read.
    [[nodiscard]] bool ReadRow(TextImportReader& rowReader, int64_t row) const;

private:
    void Count(TextImportReader& reader);
    // Hands the starts gathered since the last time to the index and then the rows to RowCount.
    void Publish();
    void Mark(uint32_t change) { changes.fetch_or(change, std::memory_order_release); }

    Request request;
    std::unique_ptr<TextImportReader> reader;
    JoinedThread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    std::atomic<int64_t> rowCount{0};
    std::atomic<int64_t> scanPosition{0};
    std::atomic<int32_t> widest{1};
    std::atomic<int32_t> failure{0};
    std::atomic<uint32_t> changes{0};

    mutable std::mutex indexLock;
    RecordOffsetIndex index;  // guarded by indexLock
    // The counter thread's own: starts not yet in the index.
    std::vector<int64_t> pending;
    int64_t pendingRows = 0;
};

}  // namespace vek
