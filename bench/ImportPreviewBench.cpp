// The import preview over a sample file of 1 GB (VEK_PREVIEW_BENCH_MB changes the size): the first
// screen (the format guess over the first 8,080 bytes, 60 hex rows, and the counter started until
// its first rows are there) and counting every record on the counter's one thread. Goals: the first
// screen well under 100 ms, counting at 1 GB/s or faster.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/preview/ImportFormatGuess.h"
#include "files/preview/PreviewRows.h"
#include "files/preview/RecordCounter.h"
#include "files/textimport/TextImportReader.h"
#include "foundation/messages/PendingError.h"

namespace {

using namespace vek;

int64_t SampleBytes()
{
    const char* megabytes = std::getenv("VEK_PREVIEW_BENCH_MB");
    int64_t mb = megabytes != nullptr ? std::atoll(megabytes) : 1024;
    return std::max<int64_t>(mb, 1) << 20;
}

// A bank export of semicolon-separated lines, made once per run.
const std::string& SamplePath()
{
    static const std::string path = [] {
        std::string file = (std::filesystem::temp_directory_path() / "vek-import-preview-bench.csv").string();
        int64_t wanted = SampleBytes();
        std::error_code error;
        if (std::filesystem::file_size(file, error) == uint64_t(wanted))
            return file;
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (out == nullptr)
            return file;
        std::string block;
        for (int32_t i = 0; block.size() < (1 << 20); ++i) {
            char line[128];
            int n = std::snprintf(line, sizeof line, "2026-%02d-%02d;%d;Card payment %d at shop;-%d,%02d\n", 1 + i % 12,
                                  1 + i % 28, 4000 + i % 300, i, i % 5000, i % 100);
            block.append(line, size_t(n));
        }
        for (int64_t written = 0; written < wanted; written += int64_t(block.size())) {
            size_t n = size_t(std::min<int64_t>(wanted - written, int64_t(block.size())));
            std::fwrite(block.data(), 1, n, out);
        }
        std::fclose(out);
        return file;
    }();
    return path;
}

ImportReaderSettings BankSettings()
{
    ImportReaderSettings settings;
    settings.terminator = '\n';
    settings.separator = ';';
    return settings;
}

// The first screen waits for the first rows by yielding; a whole count is waited for by sleeping,
// so that on a busy machine the waiting thread does not take the counter's core.
void WaitWhile(const RecordCounter& counter, bool untilFirstRows)
{
    while (counter.IsRunning() && !(untilFirstRows && counter.RowCount() > 0)) {
        if (untilFirstRows)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void BM_FirstScreen(benchmark::State& state)
{
    const std::string& path = SamplePath();
    ImportReaderSettings settings = BankSettings();
    std::vector<uint8_t> sample(static_cast<size_t>(kFormatGuessSampleBytes));
    for (auto _ : state) {
        TextImportReader reader(settings);
        if (!reader.Open(path.c_str())) {
            state.SkipWithError("the sample file cannot be opened");
            break;
        }
        int64_t got = reader.ReadAt(sample.data(), 0, int64_t(sample.size()));
        ImportFileFormat guess = GuessImportFileFormat(std::span<const uint8_t>(sample.data(), size_t(got)),
                                                       {settings.encoding, settings.terminator, settings.separator, false});
        benchmark::DoNotOptimize(guess);
        ByteRowText row;
        uint8_t bytes[kHexRowBytes];
        for (int32_t r = 0; r < 60; ++r) {
            int64_t n = reader.ReadAt(bytes, int64_t(r) * kHexRowBytes, kHexRowBytes);
            FormatByteRow(row, PreviewMode::hex, int64_t(r) * kHexRowBytes, std::span<const uint8_t>(bytes, size_t(n)), 8,
                          settings.encoding);
            benchmark::DoNotOptimize(row);
        }
        RecordCounter counter;
        RecordCounter::Request request;
        request.path = path;
        request.settings = settings;
        if (!counter.Start(request)) {
            state.SkipWithError("the counter did not start");
            break;
        }
        WaitWhile(counter, true);
        counter.Stop();
    }
}
BENCHMARK(BM_FirstScreen)->Unit(benchmark::kMillisecond);

void BM_CountRecords(benchmark::State& state)
{
    const std::string& path = SamplePath();
    int64_t bytes = 0;
    int64_t rows = 0;
    for (auto _ : state) {
        RecordCounter counter;
        RecordCounter::Request request;
        request.path = path;
        request.settings = BankSettings();
        if (!counter.Start(request)) {
            state.SkipWithError("the counter did not start");
            break;
        }
        WaitWhile(counter, false);
        counter.Stop();
        bytes += counter.ScanPosition();
        rows = counter.RowCount();
    }
    state.SetBytesProcessed(bytes);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_CountRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
