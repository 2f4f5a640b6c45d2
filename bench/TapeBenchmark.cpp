// Speed of the tape deck's signal coding: decoding a five-minute recording and coding a
// 32 KB program into a wave.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tape/Tape.h"

namespace {

using tervane::CTape;
using tervane::TapeHeader;
using tervane::TapeRecordInfo;

constexpr size_t kFiveMinutes = 5 * 60 * 44100;

std::vector<uint8_t> RandomBytes(size_t size)
{
    std::mt19937 random(2024);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

TapeHeader HeaderFor(const std::vector<uint8_t>& data)
{
    TapeHeader header;
    header.address = 01000;
    header.length = static_cast<uint16_t>(data.size());
    header.name.fill(' ');
    return header;
}

// One record of random data long enough to fill five minutes, as the decoder meets it
// after a capture: the record first, silence after it.
void BM_DecodeFiveMinuteRecording(benchmark::State& state)
{
    // A random byte averages 20 units of 17 samples.
    const std::vector<uint8_t> data = RandomBytes(kFiveMinutes / (20 * 17) - 300);
    CTape tape;
    tape.EncodeRecord(HeaderFor(data), data);
    std::vector<uint8_t> wave(tape.GetWave().begin(), tape.GetWave().end());
    wave.resize(kFiveMinutes, 0);
    tape.SetWave(std::move(wave));

    for (auto _ : state) {
        TapeRecordInfo info;
        if (!tape.DecodeRecord(info, false)) state.SkipWithError("the recording does not decode");
        benchmark::DoNotOptimize(info);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kFiveMinutes));
    state.counters["samples"] = static_cast<double>(tape.GetWaveLength());
}
BENCHMARK(BM_DecodeFiveMinuteRecording)->Unit(benchmark::kMillisecond);

void BM_EncodeProgram32K(benchmark::State& state)
{
    const std::vector<uint8_t> data = RandomBytes(32768);
    const TapeHeader header = HeaderFor(data);
    CTape tape;
    for (auto _ : state) {
        tape.EncodeRecord(header, data);
        benchmark::DoNotOptimize(tape.GetWave().data());
    }
    state.counters["samples"] = static_cast<double>(tape.GetWaveLength());
}
BENCHMARK(BM_EncodeProgram32K)->Unit(benchmark::kMillisecond);

}  // namespace
