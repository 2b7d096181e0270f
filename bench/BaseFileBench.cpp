// Saving and loading a large text base: one million cards with five lines each (one value with two
// decimals, five dimensions of 1000 components), as the synthetic generator makes it.
//
// Goals: loading at least 1.5 million lines/s, saving at least 2 million lines/s, and the memory
// taken while loading at most 1.5 times what the loaded base keeps.
//
// Measured (Release, 8 cores, other builds running, load average about 7): the first load 2.9 s
// (1.7 million lines/s), later loads 1.8-2.2 million lines/s, saving 1.9-2.6 million lines/s, a file
// of 295 MB; the base keeps 282 MB and the peak while loading is 1.003 times that.
//
// The same base as a compressed block container ("vek"), against the text form: the goal is a
// container at least as fast to save and to load, and smaller. Measured (Release, 8 cores, load
// average about 10 from other builds): the container is 143 MB against 292 MB of text, but it is not
// as fast: loading 3.9 s against 3.0 s (expanding, unscrambling and checking every block), saving
// 8.5 s against 1.2 s (the block compressor, about 40 MB/s on these lines). Reaching the goal needs
// the blocks compressed and expanded on a second thread, beside the section writer and reader.
//
// The file is written by a child process, so that this process holds no base when the memory of a
// load is measured: the resident set before the load, its peak during the load (VmHWM after
// resetting it through /proc/self/clear_refs) and the resident set after it.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "files/format/BaseFileRecord.h"
#include "files/basefiles/BaseFiles.h"
#include "files/setups/SaveSettings.h"
#include "BenchBases.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "synthetic/SyntheticBase.h"
#include "platform/FilePath.h"
#include "platform/WorkerThreads.h"

namespace {

using vek::Base;

vek::SyntheticBaseOptions LargeBase()
{
    vek::SyntheticBaseOptions options = vek::bench::MillionCardOptions();
    return options;
}

// The scratch folder of this run, removed at exit.
const std::string& Folder()
{
    static std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vek-bench-XXXXXX").string();
        std::string made = mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return made;
    }();
    return folder;
}

std::string LargeFile()
{
    return Folder() + "/large.vkx";
}

// The same base as a block container (compressed, as "vek" files are saved).
std::string LargeContainer()
{
    return Folder() + "/large.vek";
}

// Writes the large base's file once, from a child process.
bool EnsureLargeFile()
{
    static bool written = [] {
        std::string path = LargeFile();  // the folder is made here, not in the child
        pid_t child = fork();
        if (child == 0) {
            vek::ClearError();
            Base base(vek::FilePath(), 1);
            if (!vek::BuildSyntheticBase(base, LargeBase()))
                _exit(1);
            vek::SaveSettings settings;
            settings.FromBase(base);
            settings.SetFormat(vek::kSaveFormatText);
            if (!vek::SaveBaseFile(base, vek::FilePath(path), &settings))
                _exit(1);
            settings.SetFormat(vek::kSaveFormatContainerN);
            settings.SetCompress(true);
            _exit(vek::SaveBaseFile(base, vek::FilePath(LargeContainer()), &settings) ? 0 : 1);
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return written;
}

int64_t StatusBytes(const char* field)
{
    int64_t kilobytes = 0;
    if (FILE* file = std::fopen("/proc/self/status", "r")) {
        char line[256];
        size_t n = std::strlen(field);
        while (std::fgets(line, sizeof line, file) != nullptr) {
            if (std::strncmp(line, field, n) == 0)
                kilobytes = std::strtoll(line + n, nullptr, 10);
        }
        std::fclose(file);
    }
    return kilobytes * 1024;
}

void ResetPeak()
{
    if (FILE* file = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", file);
        std::fclose(file);
    }
}

std::unique_ptr<Base> LoadLargeFile(const std::string& path = LargeFile())
{
    vek::ClearError();
    auto base = std::make_unique<Base>(vek::FilePath(path), 0);
    if (!vek::LoadOwnFile(*base, nullptr, vek::kReadSkipOpenDirect))
        return nullptr;
    return base;
}

// Registered first, so that the process is as small as it gets when it runs.
void BM_LoadMemory(benchmark::State& state, std::string (*file)())
{
    if (!EnsureLargeFile()) {
        state.SkipWithError("the large base could not be written");
        return;
    }
    for (auto _ : state) {
        int64_t before = StatusBytes("VmRSS:");
        ResetPeak();
        std::unique_ptr<Base> base = LoadLargeFile(file());
        int64_t peak = StatusBytes("VmHWM:");
        int64_t after = StatusBytes("VmRSS:");
        if (!base) {
            std::string why = "the large base could not be read: message " +
                              std::to_string(vek::GetPendingError().message.code);
            state.SkipWithError(why.c_str());
            return;
        }
        double kept = double(after - before);
        state.counters["base_MB"] = kept / 1e6;
        state.counters["peak_MB"] = double(peak - before) / 1e6;
        state.counters["peak_per_base"] = kept > 0 ? double(peak - before) / kept : 0.0;
    }
}
BENCHMARK_CAPTURE(BM_LoadMemory, text, LargeFile)->Iterations(1)->Unit(benchmark::kMillisecond);
// The container's peak is to be at most the text's.
BENCHMARK_CAPTURE(BM_LoadMemory, container, LargeContainer)->Iterations(1)->Unit(benchmark::kMillisecond);

// The text base and the container of the same base, on one thread and on every core: the container
// is to load within 1.2 times the text's time on every core and within 1.3 times on one.
void BM_Load(benchmark::State& state, std::string (*file)())
{
    vek::SetWorkerThreadCount(int32_t(state.range(0)));
    if (!EnsureLargeFile()) {
        state.SkipWithError("the large base could not be written");
        return;
    }
    int64_t lines = 0;
    for (auto _ : state) {
        std::unique_ptr<Base> base = LoadLargeFile(file());
        if (!base) {
            state.SkipWithError("the large base could not be read");
            return;
        }
        lines += base->LineCount();
        state.PauseTiming();
        base.reset();
        state.ResumeTiming();
    }
    vek::SetWorkerThreadCount(0);
    state.counters["lines_per_s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = double(std::filesystem::file_size(file())) / 1e6;
}
// Text and container alternate, so that the load of the machine moves both alike.
BENCHMARK_CAPTURE(BM_Load, text, LargeFile)->ArgName("threads")->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, container, LargeContainer)->ArgName("threads")->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, text, LargeFile)->ArgName("threads")->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, container, LargeContainer)->ArgName("threads")->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Saving as text (format 5) and as a compressed container (format 1): the container is to save at
// least as fast, into a smaller file. The container's blocks are compressed on the worker threads,
// each batch while the next is written: on one thread and on every core.
void BM_Save(benchmark::State& state, int32_t format)
{
    vek::SetWorkerThreadCount(int32_t(state.range(0)));
    if (!EnsureLargeFile()) {
        state.SkipWithError("the large base could not be written");
        return;
    }
    std::unique_ptr<Base> base = LoadLargeFile();
    if (!base) {
        state.SkipWithError("the large base could not be read");
        return;
    }
    vek::SaveSettings settings;
    settings.FromBase(*base);
    settings.SetFormat(format);
    settings.SetCompress(true);
    std::string out = Folder() + (format == vek::kSaveFormatText ? "/saved.vkx" : "/saved.vek");
    int64_t lines = 0;
    for (auto _ : state) {
        if (!vek::SaveBaseFile(*base, vek::FilePath(out), &settings)) {
            state.SkipWithError("the large base could not be saved");
            return;
        }
        lines += base->LineCount();
    }
    vek::SetWorkerThreadCount(0);
    state.counters["lines_per_s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = double(std::filesystem::file_size(out)) / 1e6;
}
BENCHMARK_CAPTURE(BM_Save, text, vek::kSaveFormatText)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, container, vek::kSaveFormatContainerN)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
