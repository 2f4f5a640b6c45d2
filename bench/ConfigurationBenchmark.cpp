// Speed of reading a configuration file of many sections, which must grow with the file's
// size and not with its square.

#include <benchmark/benchmark.h>

#include <string>

#include "session/IniFile.h"

namespace {

void BM_ParseManySections(benchmark::State& state)
{
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i) text += "[Section " + std::to_string(i) + "]\nKey=value\n";
    for (auto _ : state) {
        const tervane::CIniFile file = tervane::CIniFile::FromText(text);
        benchmark::DoNotOptimize(file.Find("Section 0", "Key"));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseManySections)->RangeMultiplier(4)->Range(1 << 10, 40 << 10)->Complexity();

}  // namespace
