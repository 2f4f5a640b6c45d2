// The tape as a signal, with the real monitor and both tape emulations off: what the
// monitor's tape routine writes is recorded, and what is played back it reads.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "support/ProgramHome.h"
#include "support/TapeBench.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::CProgramHome;
using CSignalBench = test::CTapeBench;

// The tape routine's parameter block. The byte after its start is read back below as the routine's
// result, which is expected to be zero.
constexpr uint16_t kBlock = test::kTapeCallBlock;
// The data lies at 04000 (2048) and is 0600 (384) bytes long.
constexpr uint16_t kData = 04000;
constexpr uint16_t kLength = 0600;

// Byte i is (i*13+5) mod 256, so the bytes start 5, 18, 31. Because the step is odd, the period is
// 256 and no two neighbouring bytes are equal, so a lost or doubled byte shows.
std::vector<uint8_t> Pattern()
{
    std::vector<uint8_t> bytes(kLength);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 5);
    return bytes;
}

class TapeSignalTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TapeSignalTest, MonitorReadsBackWhatItWrote)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const std::string recording = (home / (std::string("tapes/demo") + GetParam())).string();
    const std::vector<uint8_t> data = Pattern();
    {
        CSignalBench bench(home);
        for (uint16_t i = 0; i < kLength; ++i) bench.Machine().PokeByte(kData + i, data[i]);
        bench.Session().Tape().StartRecording(false, false);
        ASSERT_TRUE(bench.CallTapeRoutine(2, kData, kLength, "DEMO", 50 * 60));
        bench.Run(25);
        bench.Session().Tape().StopRecording();
        // The parameter picks the saving format: .wav writes a wave recording, and anything else
        // writes a tap file.
        const bool wave = std::string(GetParam()) == ".wav";
        ASSERT_TRUE(wave ? bench.Session().Tape().SaveWav(recording) : bench.Session().Tape().SaveTap(recording));
    }

    CSignalBench bench(home);
    // Clearing the area first ensures that the bytes compared below can only have come from the
    // tape.
    for (uint16_t i = 0; i < kLength; ++i) bench.Machine().PokeByte(kData + i, 0);
    ASSERT_TRUE(bench.Session().LoadTapeFile(recording));
    // This call passes no address or length, so the bytes must land at kData from what the record
    // itself carries.
    ASSERT_TRUE(bench.CallTapeRoutine(3, 0, 0, "DEMO", 50 * 60));
    EXPECT_EQ(bench.Machine().PeekByte(kBlock + 1), 0) << "result byte";
    for (uint16_t i = 0; i < kLength; ++i) ASSERT_EQ(bench.Machine().PeekByte(kData + i), data[i]) << i;
}

// Test names drop the leading dot by skipping the parameter's first character, so .wav becomes
// wav.
INSTANTIATE_TEST_SUITE_P(Files, TapeSignalTest, ::testing::Values(".wav", ".tap"),
                         [](const auto& testCase) { return std::string(testCase.param + 1); });

TEST(TapeSignalTest, ProgramFileCodedAsAWaveLoadsThroughTheMonitor)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const std::vector<uint8_t> data = Pattern();
    const fs::path program = home / "bin/DEMO.BIN";  // the record is named DEMO
    {
        std::ofstream file(program, std::ios::binary);
        // The file starts with the load address and the length, each low byte first: 04000 gives 0
        // and 010, and 0600 gives 0200 and 1.
        const uint8_t header[4] = {kData & 0377, kData >> 8, kLength & 0377, kLength >> 8};
        file.write(reinterpret_cast<const char*>(header), 4);
        file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    CSignalBench bench(home);
    TapeRecordInfo info;
    ASSERT_TRUE(bench.Session().Tape().LoadBin(program.string(), info));
    // The tape is rewound and set playing before the monitor's read is called, so the read meets
    // the coded record from its start.
    bench.Session().Tape().Rewind();
    bench.Session().Tape().StartPlayback();
    ASSERT_TRUE(bench.CallTapeRoutine(3, 0, 0, "DEMO", 50 * 60));
    EXPECT_EQ(bench.Machine().PeekByte(kBlock + 1), 0) << "result byte";
    for (uint16_t i = 0; i < kLength; ++i) ASSERT_EQ(bench.Machine().PeekByte(kData + i), data[i]) << i;
}

}  // namespace
}  // namespace tervane
