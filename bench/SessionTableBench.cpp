// SessionTableBench: a session lookup in a table of 10 and of 10,000 logged-in sessions; the two
// times should be alike, since every page of a protected base looks its session up.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/streams/SessionTable.h"
#include "foundation/strings/String.h"

namespace {

void SessionLookup(benchmark::State& state)
{
    vek::SessionTable table;
    const int32_t count = int32_t(state.range(0));
    for (int32_t i = 0; i < count; ++i)
        table.Set(("0123456789abcdef0123456789ab" + std::to_string(10000 + i) + "\tABCD").c_str(), "ok", "anna");
    const std::string key = "0123456789abcdef0123456789ab" + std::to_string(10000 + count / 2) + "\tABCD";
    vek::String value;
    vek::String extra;
    for (auto _ : state) {
        table.Get(key.c_str(), value, extra);
        table.Touch(key.c_str());
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(SessionLookup)->Arg(10)->Arg(10000);

}  // namespace
