// The emulated tape operations leave the machine as the monitor's own tape routine does
// when it reads or writes the same file as a signal.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/ProgramHome.h"
#include "support/TapeBench.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::CProgramHome;
using test::CTapeBench;
using test::Oct;

constexpr uint16_t kBlock = test::kTapeCallBlock;
constexpr uint16_t kBlockSize = 42;  // up to the end of the name found on tape
constexpr uint16_t kData = 04000;
constexpr uint16_t kLength = 0600;
constexpr int kMaxSlices = 50 * 60;

std::vector<uint8_t> Pattern()
{
    std::vector<uint8_t> bytes(kLength);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 5);
    return bytes;
}

void WriteProgram(const fs::path& path, uint16_t address, const std::vector<uint8_t>& data)
{
    std::ofstream file(path, std::ios::binary);
    const auto length = static_cast<uint16_t>(data.size());
    const uint8_t header[4] = {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                               static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
    file.write(reinterpret_cast<const char*>(header), 4);
    file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// The monitor's system cells and the parameter block after a tape call, with R5 (the only
// register the routine does not restore).
struct Traces {
    std::vector<std::pair<uint16_t, uint8_t>> bytes;
    uint16_t r5 = 0;
};

Traces Take(CMotherboard& machine)
{
    Traces traces;
    for (uint16_t a = 0200; a < 0400; ++a) traces.bytes.emplace_back(a, machine.PeekByte(a));
    for (uint16_t a = kBlock; a < kBlock + kBlockSize; ++a) traces.bytes.emplace_back(a, machine.PeekByte(a));
    traces.r5 = machine.Cpu().GetReg(5);
    return traces;
}

void ExpectSame(const Traces& real, const Traces& emulated, const std::set<uint16_t>& masked)
{
    ASSERT_EQ(real.bytes.size(), emulated.bytes.size());
    for (size_t i = 0; i < real.bytes.size(); ++i) {
        const uint16_t address = real.bytes[i].first;
        if (masked.count(address)) continue;
        EXPECT_EQ(Oct(real.bytes[i].second), Oct(emulated.bytes[i].second)) << "byte at " << Oct(address);
    }
    EXPECT_EQ(Oct(real.r5), Oct(emulated.r5)) << "R5";
}

TEST(EmulatedTapeTest, LoadLeavesWhatTheSignalLoadLeaves)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    WriteProgram(home / "bin/DEMO", kData, Pattern());

    CTapeBench real(home);
    TapeRecordInfo info;
    ASSERT_TRUE(real.Session().Tape().LoadBin((home / "bin/DEMO").string(), info));
    real.Session().Tape().Rewind();
    real.Session().Tape().StartPlayback();
    ASSERT_TRUE(real.CallTapeRoutine(3, 0, 0, "DEMO", kMaxSlices));
    ASSERT_EQ(real.Machine().PeekByte(kBlock + 1), 0) << "result byte";

    CTapeBench emulated(home, true);
    ASSERT_TRUE(emulated.CallTapeRoutine(3, 0, 0, "DEMO", kMaxSlices));
    ExpectSame(Take(real.Machine()), Take(emulated.Machine()), {});
}

TEST(EmulatedTapeTest, SaveLeavesWhatTheSignalSaveLeaves)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const std::vector<uint8_t> data = Pattern();
    CTapeBench real(home);
    CTapeBench emulated(home, true);
    for (CTapeBench* bench : {&real, &emulated}) {
        for (uint16_t i = 0; i < kLength; ++i) bench->Machine().PokeByte(kData + i, data[i]);
    }
    real.Session().Tape().StartRecording(false, false);
    ASSERT_TRUE(real.CallTapeRoutine(2, kData, kLength, "DEMO", kMaxSlices));
    real.Session().Tape().StopRecording();
    ASSERT_TRUE(emulated.CallTapeRoutine(2, kData, kLength, "DEMO", kMaxSlices));
    ExpectSame(Take(real.Machine()), Take(emulated.Machine()), {});
}

}  // namespace
}  // namespace tervane
