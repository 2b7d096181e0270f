// The import preview's record counter: rows as the import cuts them, counted on a thread of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/preview/RecordCounter.h"
#include "files/textimport/TextImportReader.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/CodePages.h"
#include "support/Patience.h"

namespace vek {
namespace {

using test::ScratchFolder;

ImportReaderSettings Separated(uint16_t terminator, uint16_t separator, int32_t encoding = kEncodingUtf8)
{
    ImportReaderSettings settings;
    settings.encoding = encoding;
    settings.terminator = terminator;
    settings.separator = separator;
    return settings;
}

RecordCounter::Request Records(const std::string& path, const ImportReaderSettings& settings,
                               int64_t rowLimit = kPreviewRowLimit)
{
    RecordCounter::Request request;
    request.path = path;
    request.settings = settings;
    request.rowLimit = rowLimit;
    return request;
}

// Waits for the thread to end, as the window's idle handler would, and returns every change seen.
uint32_t WaitUntilFinished(RecordCounter& counter)
{
    uint32_t seen = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kPatienceMs);
    while ((seen & RecordCounter::countFinished) == 0 && std::chrono::steady_clock::now() < deadline) {
        seen |= counter.TakeChanges();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return seen;
}

// The record starts the import's own reader finds, stepping through the file on this thread.
std::vector<int64_t> ReaderStarts(const std::string& path, const ImportReaderSettings& settings)
{
    TextImportReader reader(settings);
    EXPECT_TRUE(reader.Open(path.c_str()));
    std::vector<int64_t> starts{reader.Tell()};
    while (reader.NextRecord())
        starts.push_back(reader.Tell());
    ClearError();
    return starts;
}

std::vector<int64_t> CounterStarts(const RecordCounter& counter)
{
    std::vector<int64_t> starts;
    for (int64_t row = 0; row <= counter.RowCount(); ++row)
        starts.push_back(counter.RecordStart(row));
    return starts;
}

class RecordCounterTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override { ClearError(); }
    ScratchFolder folder;
};

TEST_F(RecordCounterTest, ThousandSemicolonLines)
{
    std::string text;
    for (int32_t i = 0; i < 1000; ++i)
        text += "2026-01-02;Payment " + std::to_string(i) + (i == 500 ? ";x;y;z" : ";-12,50") + "\n";
    std::string path = folder.Write("bank.csv", text);
    RecordCounter counter;
    ASSERT_TRUE(counter.Start(Records(path, Separated('\n', ';'))));
    uint32_t seen = WaitUntilFinished(counter);
    EXPECT_NE(seen & RecordCounter::rowsChanged, 0u);
    EXPECT_NE(seen & RecordCounter::columnsChanged, 0u);
    EXPECT_FALSE(counter.IsRunning());
    EXPECT_EQ(counter.RowCount(), 1000);
    EXPECT_EQ(counter.Widest(), 5);
    EXPECT_EQ(counter.Failure(), 0);
    EXPECT_EQ(counter.ScanPosition(), int64_t(text.size()));
    EXPECT_EQ(CounterStarts(counter), ReaderStarts(path, Separated('\n', ';')));
    EXPECT_EQ(counter.RecordStart(1001), -1);
}

// The counter finds the records the import finds, in every way a record may end.
TEST_F(RecordCounterTest, RowsAreTheImportsRecords)
{
    struct Case {
        const char* name;
        std::string bytes;
        ImportReaderSettings settings;
        int64_t rows;
    };
    std::string longRecords;
    for (int32_t i = 0; i < 20; ++i)
        longRecords += std::string(10'000, char('a' + i)) + "\r\n";
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("a;b\r\nc;d\r\ne"))
        utf16 += std::string{c, '\0'};
    const Case cases[] = {
        {"CR, LF and CRLF alike", "a\rb\nc\r\nd", Separated('\r', '\t'), 4},
        {"a quoted field holds line ends", "\"x\r\ny\";1\r\nz;2\r\n", Separated('\r', ';'), 2},
        {"an unclosed quote is a character", "\"x;1\nz;2\n", Separated('\n', ';'), 2},
        {"a byte-order mark is no part of row 0", "\xEF\xBB\xBF" "a;b\nc;d\n", Separated('\n', ';'), 2},
        {"UTF-16 LE", utf16, Separated('\r', ';', kEncodingUtf16Le), 3},
        // Sixteen records of 10 KB span more than 65,536 bytes (the fault of 16-bit deltas).
        {"records of 10,000 bytes", longRecords, Separated('\r', ';'), 20},
        {"no terminator at the end", "a|b|c", Separated('|', '\t'), 3},
        {"an empty file", "", Separated('\r', '\t'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.Write("rows.txt", c.bytes);
        RecordCounter counter;
        ASSERT_TRUE(counter.Start(Records(path, c.settings)));
        WaitUntilFinished(counter);
        EXPECT_EQ(counter.RowCount(), c.rows);
        EXPECT_EQ(CounterStarts(counter), ReaderStarts(path, c.settings));
    }
}

// The counter reads ahead in large pieces while the import reads 10 KB at a time: over records of
// every length up to the limit, quoted line ends and CRs at every place, both find the same records.
TEST_F(RecordCounterTest, ReadingAheadCutsTheSameRecords)
{
    std::string text;
    uint32_t random = 12345;
    auto next = [&random](uint32_t below) {
        random = random * 1103515245u + 12345u;
        return (random >> 8) % below;
    };
    const char* ends[] = {"\r", "\n", "\r\n"};
    while (text.size() < 600'000) {
        if (next(40) == 0) {
            // A quote whose close lies beyond the reach of one record: it is an ordinary character.
            text += "\"" + std::string(5000, 'q') + ends[next(3)] + std::string(6000, 'r') + "\";x\n";
            continue;
        }
        uint32_t length = next(8) == 0 ? 10'000 + next(240) : next(200);
        std::string record;
        while (record.size() < length) {
            switch (next(12)) {
            case 0: record += "\"a\r\nb\";"; break;
            case 1: record += "\"x\"\"y\";"; break;
            case 2: record += ';'; break;
            case 3: record += next(4) == 0 ? "\";" : ";"; break;  // a quote that a later record may close
            default: record += char('a' + next(26)); break;
            }
        }
        text += record;
        text += ends[next(3)];
    }
    // The last record is longer than the import takes: both stop before it.
    text += std::string(TextImportReader::kBufferBytes + 1, 'z');
    std::string path = folder.Write("mixed.csv", text);
    for (uint16_t terminator : {uint16_t('\r'), uint16_t('\n')}) {
        SCOPED_TRACE(terminator);
        RecordCounter counter;
        ASSERT_TRUE(counter.Start(Records(path, Separated(terminator, ';'))));
        WaitUntilFinished(counter);
        EXPECT_GT(counter.RowCount(), 1000);
        EXPECT_EQ(CounterStarts(counter), ReaderStarts(path, Separated(terminator, ';')));
    }
}

TEST_F(RecordCounterTest, WidestRecordAndFieldsMode)
{
    ImportReaderSettings fixed = Separated('\n', '\t', kEncodingUtf16Le);
    fixed.fixedPositions = true;
    std::string utf16;
    for (char c : std::string("0123456789012345678901234567890123456789\nshort\n"))
        utf16 += std::string{c, '\0'};
    std::string path = folder.Write("fixed.txt", utf16);
    RecordCounter counter;
    ASSERT_TRUE(counter.Start(Records(path, fixed)));
    WaitUntilFinished(counter);
    EXPECT_EQ(counter.Widest(), 40);  // characters, not bytes

    // The fields mode passes over the leading records and lets the hook join records: here each
    // row takes two records.
    ImportReaderSettings skipping = Separated('\n', ';');
    skipping.skipRecords = 2;
    path = folder.Write("fields.txt", "head 1\nhead 2\na;1\na;2\nb;1\nb;2\nc;1\n");
    int32_t calls = 0;
    RecordCounter::Request request = Records(path, skipping);
    request.mode = PreviewMode::fields;
    request.prepare = [&calls](TextImportReader& reader, int32_t& state) {
        ++calls;
        state = 1 - state;
        EXPECT_TRUE(reader.JoinRecords(2));
    };
    ASSERT_TRUE(counter.Start(request));
    WaitUntilFinished(counter);
    EXPECT_EQ(counter.RowCount(), 3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(counter.RecordStart(0), 14);
    EXPECT_EQ(counter.RecordStart(1), 22);
    EXPECT_EQ(counter.Widest(), 4);  // two joined records of two fields
}

// A row read back for the grid holds every record the count joined into it, not only its first; a
// row of one record, the last row and a row not counted read as they should.
TEST_F(RecordCounterTest, ARowReadsBackWithTheRecordsItJoined)
{
    ImportReaderSettings settings = Separated('\n', ';');
    settings.skipRecords = 1;
    const std::string path = folder.Write("joined.txt", "head\nH;1\nH;2\nH;3\nL;4\nH;5\n");
    RecordCounter::Request request = Records(path, settings);
    request.mode = PreviewMode::fields;
    // Card records ("H") take the next two records, as three records per card would.
    request.prepare = [](TextImportReader& reader, int32_t&) {
        if (reader.Record().starts_with("H")) {
            EXPECT_TRUE(reader.JoinRecords(3));
        }
    };
    RecordCounter counter;
    ASSERT_TRUE(counter.Start(request));
    WaitUntilFinished(counter);
    ASSERT_EQ(counter.RowCount(), 3);
    TextImportReader reader(settings);
    ASSERT_TRUE(reader.Open(path.c_str()));
    struct Case {
        int64_t row;
        bool read;
        const char* record;
    };
    const Case cases[] = {
        {0, true, "H;1;H;2;H;3"},
        {1, true, "L;4"},
        {2, true, "H;5"},  // the last row: nothing follows to join
        {3, false, ""},
        {-1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_EQ(counter.ReadRow(reader, c.row), c.read);
        if (c.read) {
            EXPECT_EQ(reader.Record(), c.record);
        }
    }
}

TEST_F(RecordCounterTest, StopsWhereTheImportWould)
{
    struct Case {
        const char* name;
        std::string bytes;
        int64_t rows;
        int32_t failure;
    };
    const Case cases[] = {
        {"a record longer than the reader's buffer", "a\n" + std::string(TextImportReader::kBufferBytes + 5, 'x') + "\nb\n", 1,
         message::kImportRecordTooLong},
        {"bad UTF-8", std::string("a\nb\xFF\nc\n"), 1, message::kImportWrongEncoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.Write("bad.txt", c.bytes);
        RecordCounter counter;
        ASSERT_TRUE(counter.Start(Records(path, Separated('\n', ';'))));
        WaitUntilFinished(counter);
        EXPECT_EQ(counter.RowCount(), c.rows);
        EXPECT_EQ(counter.Failure(), c.failure);
        // The thread reports nothing: the interface thread's pending error stays clear.
        EXPECT_FALSE(IsErrorPending());
    }
    RecordCounter counter;
    EXPECT_FALSE(counter.Start(Records(folder.Path("missing.txt"), Separated('\n', ';'))));
    EXPECT_EQ(GetPendingError().message.code, message::kCannotOpen);
}

// A counter stopped, restarted or destroyed while its thread runs waits for the thread; and a file
// that shrinks while it is counted is read as far as it goes (the sanitizers watch both).
TEST_F(RecordCounterTest, StopRestartAndShrinkingFile)
{
    std::string line = "2026-01-02;A payment with some text;-1250,00\n";
    std::string big;
    big.reserve(line.size() * 200'000);
    for (int32_t i = 0; i < 200'000; ++i)
        big += line;
    std::string path = folder.Write("big.csv", big);
    {
        RecordCounter counter;
        ASSERT_TRUE(counter.Start(Records(path, Separated('\n', ';'))));
        ASSERT_TRUE(counter.Start(Records(path, Separated('\n', ';'))));
        counter.Stop();
        EXPECT_FALSE(counter.IsRunning());
        EXPECT_LE(counter.RowCount(), 200'000);
        ASSERT_TRUE(counter.Start(Records(path, Separated('\n', ';'))));
    }  // destroyed while counting

    RecordCounter counter;
    ASSERT_TRUE(counter.Start(Records(path, Separated('\n', ';'))));
    std::filesystem::resize_file(path, 1000);
    WaitUntilFinished(counter);
    EXPECT_LE(counter.ScanPosition(), int64_t(big.size()));
    for (int64_t row = 0; row <= counter.RowCount(); ++row)
        ASSERT_LE(counter.RecordStart(row), int64_t(big.size()));
}

// The row limit ends the count; the rows counted stay.
TEST_F(RecordCounterTest, RowLimit)
{
    std::string path = folder.Write("limit.txt", "a\nb\nc\nd\n");
    RecordCounter counter;
    ASSERT_TRUE(counter.Start(Records(path, Separated('\n', ';'), 3)));
    WaitUntilFinished(counter);
    EXPECT_EQ(counter.RowCount(), 3);
    EXPECT_EQ(counter.RecordStart(3), 6);
}

}  // namespace
}  // namespace vek
