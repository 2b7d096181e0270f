// Writing amounts with two decimals and reading them back, against the C library's printf and
// strtod on the same values.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "foundation/numbers/DecimalWord.h"
#include "foundation/numbers/NumberFormat.h"

namespace {

using namespace vek;

// Amounts as the program holds them: mostly two decimals, from cents to billions, both signs.
const std::vector<double>& Amounts()
{
    // Built once on first use from a fixed seed, so every run formats and reads the same 4,096
    // values.
    static const std::vector<double> amounts = [] {
        std::mt19937_64 random(42);
        // Plus or minus a hundred billion cents, that is up to a billion in whole units, of either
        // sign.
        std::uniform_int_distribution<int64_t> cents(-100000000000, 100000000000);
        std::uniform_int_distribution<int> shift(0, 8);
        std::vector<double> values(4096);
        for (double& value : values) {
            int64_t scale = 1;
            // The scale is ten to a power from 0 to 8, which spreads the amounts over magnitudes:
            // cents 12,345,678,901 with a shift of 3 become 12,345,678, then 123,456.78 after the
            // division by 100.
            for (int i = shift(random); i > 0; --i)
                scale *= 10;
            // Integer division truncates toward zero, so the sign is kept and small draws at a
            // large scale become 0.
            value = double(cents(random) / scale) / 100.0;
        }
        return values;
    }();
    return amounts;
}

// The same amounts as "%.2f" writes them, for the readers.
const std::vector<std::string>& AmountTexts()
{
    // Formatted from Amounts() itself, so the readers parse exactly the values the writers format.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> result;
        for (double value : Amounts()) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.2f", value);
            result.emplace_back(buffer);
        }
        return result;
    }();
    return texts;
}

void CursorPutDoubleFixed2(benchmark::State& state)
{
    // A '.' decimal point, so that this output can be set beside snprintf's "%.2f" in
    // SnprintfFixed2.
    SetSeparators({u'.', 0});
    NumberFormat format;
    format.mode = NumberMode::Fixed;
    format.decimals = 2;
    const std::vector<double>& values = Amounts();
    char buffer[kMaxNumberTextBytes];
    size_t i = 0;
    for (auto _ : state) {
        // The cursor restarts at the buffer's start on every iteration, so the buffer holds only
        // one number's text at a time.
        char* cursor = buffer;
        // Masking with 4095 cycles through the 4,096 values without a bounds test, which works
        // only because the count is a power of two: i = 4,097 gives index 1.
        CursorPutDouble(cursor, values[i++ & 4095], format);
        benchmark::DoNotOptimize(cursor);
        // Together with DoNotOptimize on the cursor, this keeps the compiler from dropping the
        // write as unused.
        benchmark::ClobberMemory();
    }
    // One item per iteration, so the reported rate is numbers per second.
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(CursorPutDoubleFixed2);

void SnprintfFixed2(benchmark::State& state)
{
    const std::vector<double>& values = Amounts();
    char buffer[64];
    size_t i = 0;
    for (auto _ : state) {
        int n = std::snprintf(buffer, sizeof buffer, "%.2f", values[i++ & 4095]);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(SnprintfFixed2);

void CursorPutDoubleGeneral(benchmark::State& state)
{
    // A NumberFormat left as constructed, measured beside snprintf's "%.15g" in SnprintfGeneral15.
    NumberFormat format;
    const std::vector<double>& values = Amounts();
    char buffer[kMaxNumberTextBytes];
    size_t i = 0;
    for (auto _ : state) {
        char* cursor = buffer;
        CursorPutDouble(cursor, values[i++ & 4095], format);
        benchmark::DoNotOptimize(cursor);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(CursorPutDoubleGeneral);

void SnprintfGeneral15(benchmark::State& state)
{
    const std::vector<double>& values = Amounts();
    char buffer[64];
    size_t i = 0;
    for (auto _ : state) {
        int n = std::snprintf(buffer, sizeof buffer, "%.15g", values[i++ & 4095]);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(SnprintfGeneral15);

void BytesToDoubleAmounts(benchmark::State& state)
{
    const std::vector<std::string>& texts = AmountTexts();
    size_t i = 0;
    for (auto _ : state) {
        const std::string& text = texts[i++ & 4095];
        // The length is passed, so the text needs no terminator.
        benchmark::DoNotOptimize(BytesToDouble(text.data(), int32_t(text.size())));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BytesToDoubleAmounts);

// Amounts of a base's lines as its cards section holds them (within a hundred thousand, two decimals,
// trailing zeros left out), each at the start of its line with the references after it; read by
// ReadDecimalNumber, and by the word-at-a-time reading that the cards reader tries first with the
// line's bytes after the amount.
struct AmountLine {
    std::string line;
    int32_t amountLength;
};

const std::vector<AmountLine>& AmountLines()
{
    // A separate seed, and cents within plus or minus ten million, so every amount is within a
    // hundred thousand.
    static const std::vector<AmountLine> lines = [] {
        std::mt19937_64 random(7);
        std::uniform_int_distribution<int64_t> cents(-10000000, 10000000);
        std::vector<AmountLine> result;
        for (int i = 0; i < 4096; ++i) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.2f", double(cents(random)) / 100.0);
            std::string text = buffer;
            // The "%.2f" text always has a point, so the trailing zeros stop at it: "40.00"
            // becomes "40." and then "40", and "-12.50" becomes "-12.5".
            while (text.back() == '0')
                text.pop_back();
            if (text.back() == '.')
                text.pop_back();
            // amountLength marks where the amount ends; the tab-separated text after it stands for
            // the references that follow on the line.
            result.push_back({text + "\t\tK4943\tCC8\tP4\tA", int32_t(text.size())});
        }
        return result;
    }();
    return lines;
}

void ReadDecimalNumberLineAmounts(benchmark::State& state)
{
    const std::vector<AmountLine>& lines = AmountLines();
    size_t i = 0;
    for (auto _ : state) {
        const AmountLine& line = lines[i++ & 4095];
        double value = 0.0;
        // The view stops at amountLength, so ReadDecimalNumber sees only the amount and none of
        // the bytes after it.
        benchmark::DoNotOptimize(ReadDecimalNumber(std::string_view(line.line.data(), size_t(line.amountLength)), value));
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(ReadDecimalNumberLineAmounts);

void ReadShortDecimalAheadLineAmounts(benchmark::State& state)
{
    const std::vector<AmountLine>& lines = AmountLines();
    size_t i = 0;
    for (auto _ : state) {
        const AmountLine& line = lines[i++ & 4095];
        double value = 0.0;
        const std::string_view amount(line.line.data(), size_t(line.amountLength));
        // The line's end is passed as the limit of the bytes ReadShortDecimalAhead may look at;
        // when it returns false, ReadDecimalNumber reads the amount instead, so every iteration
        // yields a value.
        if (!ReadShortDecimalAhead(amount.data(), line.amountLength, line.line.data() + line.line.size(), value))
            (void)ReadDecimalNumber(amount, value);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(ReadShortDecimalAheadLineAmounts);

void StrtodAmounts(benchmark::State& state)
{
    const std::vector<std::string>& texts = AmountTexts();
    size_t i = 0;
    for (auto _ : state) {
        const std::string& text = texts[i++ & 4095];
        // strtod needs the NUL-terminated c_str(); a null end pointer asks for no end position
        // back.
        benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(StrtodAmounts);

}  // namespace
