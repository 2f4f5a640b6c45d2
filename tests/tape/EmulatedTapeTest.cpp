// The emulated tape operations leave the machine as the monitor's own tape routine does
// when it reads or writes the same file as a signal.

#include <gtest/gtest.h>

#include <array>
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
constexpr uint16_t kFocalBlock = 0320;
constexpr uint16_t kBlockSize = 42;  // up to the end of the name found on tape
constexpr uint16_t kData = 04000;
constexpr uint16_t kLength = 0600;
constexpr int kMaxSlices = 50 * 60;

// The bit time the routine measures from the signal, which an emulated load does not time.
const std::set<uint16_t> kTimed = {0314, 0315};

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

// The monitor's system area and the parameter block after a tape call, and R5, the one
// register the routine does not restore.
struct Traces {
    std::vector<std::pair<uint16_t, uint8_t>> bytes;
    uint16_t r5 = 0;
};

Traces Take(CMotherboard& machine, uint16_t block)
{
    Traces traces;
    for (uint16_t a = 0200; a < 0400; ++a) traces.bytes.emplace_back(a, machine.PeekByte(a));
    for (uint16_t a = block; a < block + kBlockSize; ++a)
        if (a >= 0400) traces.bytes.emplace_back(a, machine.PeekByte(a));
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

// Plays the program file as a tape signal from the start.
void PlayProgram(CTapeBench& bench, const fs::path& program)
{
    TapeRecordInfo info;
    ASSERT_TRUE(bench.Session().Tape().LoadBin(program.string(), info));
    bench.Session().Tape().Rewind();
    bench.Session().Tape().StartPlayback();
}

struct LoadCase {
    const char* label;
    uint16_t blockAddress;
};

class EmulatedLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(EmulatedLoadTest, LeavesWhatTheSignalLoadLeaves)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    WriteProgram(home / "bin/DEMO", kData, Pattern());

    CTapeBench real(home);
    PlayProgram(real, home / "bin/DEMO");
    ASSERT_TRUE(real.CallTapeRoutine(3, GetParam().blockAddress, 0, "DEMO", kMaxSlices));
    ASSERT_EQ(real.Machine().PeekByte(kBlock + 1), 0) << "result byte";

    CTapeBench emulated(home, true);
    ASSERT_TRUE(emulated.CallTapeRoutine(3, GetParam().blockAddress, 0, "DEMO", kMaxSlices));
    ExpectSame(Take(real.Machine(), kBlock), Take(emulated.Machine(), kBlock), kTimed);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmulatedLoadTest,
                         ::testing::Values(LoadCase{"AtTheFilesAddress", 0}, LoadCase{"AtTheBlocksAddress", 06000}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

TEST(EmulatedSaveTest, LeavesWhatTheSignalSaveLeaves)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const std::vector<uint8_t> data = Pattern();
    CTapeBench real(home);
    CTapeBench emulated(home, true);
    for (CTapeBench* bench : {&real, &emulated})
        for (uint16_t i = 0; i < kLength; ++i) bench->Machine().PokeByte(kData + i, data[i]);

    real.Session().Tape().StartRecording(false, false);
    ASSERT_TRUE(real.CallTapeRoutine(2, kData, kLength, "DEMO", kMaxSlices));
    real.Session().Tape().StopRecording();
    ASSERT_TRUE(emulated.CallTapeRoutine(2, kData, kLength, "DEMO", kMaxSlices));
    ExpectSame(Take(real.Machine(), kBlock), Take(emulated.Machine(), kBlock), {});
}

// The screen in black and white: one bit a pixel, 64 bytes a line, 256 lines.
constexpr uint16_t kScreen = 040000;
constexpr int kLineBytes = 64;
constexpr int kLines = 256;
constexpr int kRowLines = 10;  // a text row
constexpr int kGlyphLines = 8;

uint8_t ScreenByte(CMotherboard& machine, int line, int column)
{
    return machine.PeekByte(static_cast<uint16_t>(kScreen + (line % kLines) * kLineBytes + column));
}

// True when a row shows, from column 0, the same characters that the row above shows from
// the given column (the name typed after a command, printed again on the next row).
bool NextRowRepeats(CMotherboard& machine, int column, int characters)
{
    for (int top = 0; top < kLines; ++top) {
        bool same = true;
        bool drawn = false;
        for (int line = 0; line < kGlyphLines && same; ++line) {
            for (int c = 0; c < characters && same; ++c) {
                const uint8_t typed = ScreenByte(machine, top + line, column + c);
                same = typed == ScreenByte(machine, top + kRowLines + line, c);
                drawn = drawn || typed != 0;
            }
        }
        if (same && drawn) return true;
    }
    return false;
}

TEST(EmulatedFocalLoadTest, ShowsTheNameOfTheFileFound)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    {
        CTapeBench focal(home, true, 2);
        focal.Type("1.1 T \"HI\"!\n");
        focal.Type("L S DEMO\n");
        focal.Run(25);
    }
    ASSERT_TRUE(fs::exists(home / "usersaves/DEMO"));
    fs::copy_file(home / "usersaves/DEMO", home / "bin/DEMO");

    CTapeBench real(home, false, 2);
    real.Type("L G DEMO\n");
    PlayProgram(real, home / "bin/DEMO");
    for (int i = 0; i < kMaxSlices && real.Session().Tape().IsPlaying(); ++i) real.Run(1);
    real.Run(25);
    ASSERT_EQ(real.Machine().PeekByte(kFocalBlock + 1), 0) << "result byte";

    CTapeBench emulated(home, true, 2);
    emulated.Type("L G DEMO\n");
    emulated.Run(25);
    // "*L G DEMO" and below it the name found, "DEMO".
    EXPECT_TRUE(NextRowRepeats(emulated.Machine(), 5, 4));
    for (int line = 0; line < kLines; ++line)
        for (int column = 0; column < kLineBytes; ++column)
            ASSERT_EQ(ScreenByte(real.Machine(), line, column), ScreenByte(emulated.Machine(), line, column))
                << "screen line " << line << " column " << column;
    ExpectSame(Take(real.Machine(), kFocalBlock), Take(emulated.Machine(), kFocalBlock), kTimed);
}

TEST(EmulatedFocalLoadTest, FindsWhatItSavedWithTheDefaultFolders)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    CTapeBench focal(home, true, 2);
    focal.Type("1.1 T \"HI\"!\n");
    focal.Type("L S MINE\n");
    focal.Run(25);
    ASSERT_TRUE(fs::exists(home / "usersaves/MINE"));
    ASSERT_FALSE(fs::exists(home / "bin/MINE"));
    focal.Machine().PokeByte(kFocalBlock + 1, 0377);
    focal.Type("L G MINE\n");
    focal.Run(25);
    EXPECT_EQ(focal.Machine().PeekByte(kFocalBlock + 1), 0) << "result byte";
}

}  // namespace
}  // namespace tervane
