// The import preview's display-free parts from any bytes: the first byte chooses the setup's
// encoding, terminator, separator and layout, the rest is the sample file. The format guess must be
// a pure function that names a known encoding, the byte rows must be UTF-8 of the promised shape,
// and the record counter on its own thread must find the records the import's reader finds.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "files/preview/ImportFormatGuess.h"
#include "files/preview/PreviewRows.h"
#include "files/preview/RecordCounter.h"
#include "files/textimport/TextImportReader.h"
#include "foundation/messages/PendingError.h"
#include "foundation/services/Service.h"
#include "foundation/streams/ByteFile.h"
#include "foundation/streams/MemoryByteFile.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/Utf8.h"

namespace {

using namespace vek;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckUtf8(const std::string& text)
{
    Check(Utf8IsValid(text.data(), int32_t(text.size())));
}

constexpr uint16_t kTerminators[] = {'\r', '\n', ';', '|'};
constexpr uint16_t kSeparators[] = {'\t', ';', ',', 0xE4};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    static ByteFileMaker* memoryFiles = &MakeMemoryByteFile;
    static ScopedService<ByteFileMaker> files(memoryFiles);
    ClearError();
    uint8_t choice = data[0];
    std::span<const uint8_t> sample(data + 1, size - 1);

    ImportReaderSettings settings;
    // The first byte sets the whole setup: the encoding is the byte modulo the encoding count,
    // bits 4–5 pick the terminator, bits 6–7 the separator, and bit 3 fixed positions. For
    // example, 0x5B gives terminator index 1 ('\n'), separator index 1 (';') and fixed positions.
    settings.encoding = choice % kEncodingCount;
    settings.terminator = kTerminators[(choice >> 4) & 3];
    settings.separator = kSeparators[(choice >> 6) & 3];
    // Fixed positions are never combined with big-endian UTF-16.
    settings.fixedPositions = (choice & 0x08) != 0 && settings.encoding != kEncodingUtf16Be;

    ImportFileFormat present{settings.encoding, settings.terminator, settings.separator, settings.fixedPositions};
    ImportFileFormat guess = GuessImportFileFormat(sample, present);
    Check(guess.encoding >= 0 && guess.encoding < kEncodingCount);
    // Guessing twice from the same sample and present format must give equal results, so the guess
    // may depend on nothing else.
    Check(guess == GuessImportFileFormat(sample, present));

    ByteRowText row;
    for (PreviewMode mode : {PreviewMode::hex, PreviewMode::decimal}) {
        int32_t perRow = BytesPerRow(mode);
        // Rows cover at most the first 4096 bytes, and the last row may be short. With 20 bytes
        // and 16 per row, the offsets are 0 and 16, and the second row holds 4 bytes.
        for (size_t offset = 0; offset < sample.size() && offset < 4096; offset += size_t(perRow)) {
            std::span<const uint8_t> bytes = sample.subspan(offset, std::min(sample.size() - offset, size_t(perRow)));
            // The offset width comes from the whole sample's size, so every row of one sample gets
            // the same number of digits.
            FormatByteRow(row, mode, int64_t(offset), bytes, HexOffsetDigits(int64_t(sample.size())), settings.encoding);
            CheckUtf8(row.text);
            Check(row.offset.back() == ':');
        }
    }

    std::string path = "/fuzz/sample.txt";
    MemoryFiles().Put(path, std::string_view(reinterpret_cast<const char*>(sample.data()), sample.size()));
    constexpr int64_t kRows = 200;
    std::vector<int64_t> starts;
    {
        TextImportReader reader(settings);
        if (!reader.Open(path.c_str())) {
            ClearError();
            return 0;
        }
        starts.push_back(reader.Tell());
        // starts keeps the position before the first record and the position after each record
        // read. With at most 201 entries, this covers 200 records, the same limit the counter
        // gets.
        while (int64_t(starts.size()) <= kRows && reader.NextRecord())
            starts.push_back(reader.Tell());
        // Read errors are cleared here, so the final check sees only what the counter left
        // pending.
        ClearError();
    }
    RecordCounter counter;
    RecordCounter::Request request;
    request.path = path;
    request.settings = settings;
    request.rowLimit = kRows;
    Check(counter.Start(request));
    // The counter runs on its own thread, and it is polled until it finishes before its results
    // are read.
    while (counter.IsRunning())
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    counter.Stop();
    // The counter must find as many records as the reader did, and each start it reports,
    // including the end of the last record, must match the reader's position.
    Check(counter.RowCount() == int64_t(starts.size()) - 1);
    for (int64_t r = 0; r <= counter.RowCount(); ++r)
        Check(counter.RecordStart(r) == starts[size_t(r)]);
    Check(!IsErrorPending());
    return 0;
}
