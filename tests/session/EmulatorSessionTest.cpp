// The emulator session: building machines, the slice, and the files handed to it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "session/EmulatorSession.h"
#include "session/IniFile.h"
#include "support/ProgramHome.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::CProgramHome;
using test::CRecordingHost;
using test::Oct;

// Writes one key into the [Options] section of the home's tervane.ini. The tests call it before
// constructing the session, so the new session sees the value.
void SetOption(const CProgramHome& home, const std::string& key, const std::string& value)
{
    ASSERT_TRUE(WriteProfileString((home / "tervane.ini").string(), "Options", key, value));
}

// With roms/ removed, building the Focal variant fails and leaves no machine. One error is
// reported, naming the variant, the missing module with the exact file looked for, and the
// Firmware... entry.
TEST(EmulatorSessionTest, MissingFirmwareIsReportedOnceAndLeavesNoMachine)
{
    CProgramHome home;
    fs::remove(home / "roms");
    CRecordingHost host;
    CEmulatorSession session(home.Path(), host);

    EXPECT_FALSE(session.BuildMachine(kMachineFocal));
    EXPECT_EQ(session.Machine(), nullptr);
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0].rfind("Run BK0010(01) with Focal cannot start", 0), 0u) << host.Errors()[0];
    EXPECT_NE(host.Errors()[0].find("Focal module: missing: no file '" + home.Path() + "roms/focal.rom'"),
              std::string::npos)
        << host.Errors()[0];
    EXPECT_NE(host.Errors()[0].find("Firmware..."), std::string::npos);

    session.RunSlice(true);  // a slice without a machine is harmless
}

// The volume dialog's value lasts: the next start reads it back, clamped like the file's.
TEST(EmulatorSessionTest, TheVolumeIsKeptInTheConfiguration)
{
    CProgramHome home;
    CRecordingHost host;
    // Each pair is the volume given and the volume expected back. 35 is kept, 130 is clamped to
    // 100 and -1 to 0, both in the running session and after a restart.
    for (const auto& [given, kept] : {std::pair{35, 35}, std::pair{130, 100}, std::pair{-1, 0}}) {
        {
            // The inner block destroys the first session before the second one reads the
            // configuration.
            CEmulatorSession session(home.Path(), host);
            EXPECT_TRUE(session.SaveVolume(given));
            EXPECT_EQ(session.GetSettings().volume, kept);
        }
        CEmulatorSession next(home.Path(), host);
        EXPECT_EQ(next.GetSettings().volume, kept) << given;
    }
}

// A variant number that names no machine fails quietly: unlike missing firmware, nothing is
// reported to the host.
TEST(EmulatorSessionTest, UnknownVariantBuildsNothing)
{
    CProgramHome home;
    CRecordingHost host;
    CEmulatorSession session(home.Path(), host);
    EXPECT_FALSE(session.BuildMachine(5));
    EXPECT_TRUE(host.Errors().empty());
}

struct SliceCase {
    int setsPerSecond;
    int32_t units;
};

class SliceUnitsTest : public ::testing::TestWithParam<SliceCase> {};

TEST_P(SliceUnitsTest, FollowTheSlicesPerSecond)
{
    CProgramHome home;
    SetOption(home, "CPU sets per second", std::to_string(GetParam().setsPerSecond));
    CRecordingHost host;
    CEmulatorSession session(home.Path(), host);
    EXPECT_EQ(session.SliceUnits(), GetParam().units);
}

// Units times slices per second stay at 132300: 50 gives 2646, 100 gives 1323, 75 gives 1764. Zero
// gives the same 2646 as 50. Rates from 1000 up, the largest int included, give 132, which is
// 132300 / 1000 rounded down.
INSTANTIATE_TEST_SUITE_P(Cases, SliceUnitsTest,
                         ::testing::Values(SliceCase{50, 2646}, SliceCase{100, 1323}, SliceCase{75, 1764},
                                           SliceCase{0, 2646}, SliceCase{1000, 132}, SliceCase{1000000, 132},
                                           SliceCase{2147483647, 132}));

struct SpeedCase {
    const char* value;
    int32_t factor;
};

class InitialSpeedTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(InitialSpeedTest, IsTheConfiguredSpeedWithinTheMachinesRange)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    SetOption(home, "CPU speed", GetParam().value);
    CRecordingHost host;
    CEmulatorSession session(home.Path(), host);
    ASSERT_TRUE(session.BuildMachine(1));
    EXPECT_EQ(session.Machine()->GetSpeedFactor(), GetParam().factor);
}

// The factor is the speed times 1024, so 1.5 gives 1536. 0.001 (1.024) and -3 are raised to the
// floor of 2, 100000 is cut to 0x80000, and nan falls back to 1024.
INSTANTIATE_TEST_SUITE_P(Cases, InitialSpeedTest,
                         ::testing::Values(SpeedCase{"1.5", 1536}, SpeedCase{"1", 1024}, SpeedCase{"0.001", 2},
                                           SpeedCase{"100000", 0x80000}, SpeedCase{"nan", 1024},
                                           SpeedCase{"-3", 2}));

// With the pause option the new machine is built stopped. A slice leaves the PC where it was, and
// BreakOrContinue sets the machine running.
TEST(EmulatorSessionTest, PauseAfterStartBuildsAStoppedMachine)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    SetOption(home, "Pause CPU after emulator start", "yes");
    CRecordingHost host;
    CEmulatorSession session(home.Path(), host);
    ASSERT_TRUE(session.BuildMachine(1));
    EXPECT_FALSE(session.Machine()->IsRunning());
    const uint16_t pc = session.Machine()->Cpu().GetReg(CCpu::kPC);
    session.RunSlice(false);
    EXPECT_EQ(session.Machine()->Cpu().GetReg(CCpu::kPC), pc);
    session.BreakOrContinue();
    EXPECT_TRUE(session.Machine()->IsRunning());
}

// The machine tells of a break inside a slice twice (the break, then the slice); the
// debug views hear of each stop once, and of each new machine's first stop.
TEST(EmulatorSessionTest, EachStopRefreshesTheDebugViewsOnce)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    SetOption(home, "Pause CPU after emulator start", "yes");
    CRecordingHost host;
    CEmulatorSession session(home.Path(), host);
    int refreshes = 0;
    // The handler is set before the first build, so the new machine's first stop is counted too.
    session.SetDebugRefreshHandler([&refreshes] { ++refreshes; });
    ASSERT_TRUE(session.BuildMachine(1));
    // One refresh for the paused machine's first stop.
    EXPECT_EQ(refreshes, 1);
    // Each StepInto followed by a slice ends stopped again, and that stop must bring exactly one
    // refresh. After the third step the count is 4.
    for (int step = 1; step <= 3; ++step) {
        session.Debugger().StepInto();
        session.RunSlice(false);
        EXPECT_FALSE(session.Machine()->IsRunning());
        EXPECT_EQ(refreshes, 1 + step);
    }
    // Building a new machine counts its first stop: 4 + 1 = 5.
    ASSERT_TRUE(session.BuildMachine(1));
    EXPECT_EQ(refreshes, 5);
}

TEST(EmulatorSessionTest, PerformanceLineCountsFiftySlicesAsASecond)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    CRecordingHost host;
    CEmulatorSession session(home.Path(), host);
    ASSERT_TRUE(session.BuildMachine(1));
    for (int i = 0; i < 51; ++i) session.RunSlice(false);
    // Only the start of the line is compared; the FPS figure that follows is not checked.
    EXPECT_EQ(session.PerformanceText().rfind("MClock 1 sec., CPU speed  1.000000, FPS ", 0), 0u)
        << session.PerformanceText();
}

// RunCpu puts the PC at the configured octal 120000 and the system register at octal 120300. The
// word poked at octal 1000 must still be there afterwards.
TEST(EmulatorSessionTest, RunCpuRestartsAtTheConfiguredAddressWithoutAReset)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    SetOption(home, "CPU start address", "120000");
    CRecordingHost host;
    CEmulatorSession session(home.Path(), host);
    ASSERT_TRUE(session.BuildMachine(1));
    session.Machine()->PokeWord(01000, 012345);
    session.RunCpu();
    EXPECT_EQ(Oct(session.Machine()->Cpu().GetReg(CCpu::kPC)), Oct(0120000));
    EXPECT_EQ(Oct(session.Machine()->PeekWord(CMotherboard::kRegSystem)), Oct(0120300));
    EXPECT_EQ(Oct(session.Machine()->PeekWord(01000)), Oct(012345));
    EXPECT_TRUE(session.Machine()->IsRunning());
}

TEST(EmulatorSessionTest, MonitorSavesAProgramFileAndLoadsItBackIntoAFreshMachine)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    CRecordingHost host;
    std::vector<uint8_t> saved;
    {
        CEmulatorSession session(home.Path(), host);
        // Tape save emulation is switched on before the machine is built.
        session.GetSettings().emulateTapeSave = true;
        ASSERT_TRUE(session.BuildMachine(1));
        for (int i = 0; i < 150; ++i) session.RunSlice(false);
        CMotherboard& machine = *session.Machine();
        // Byte i is i*7+1. Since 7 is odd, the 256 values are all different, so a byte landing in
        // the wrong place would not match.
        for (uint16_t i = 0; i < 0400; ++i) machine.PokeByte(02000 + i, static_cast<uint8_t>(i * 7 + 1));
        test::PrepareTapeRoutineCall(machine, 2, 02000, 0400, "DEMO");
        for (int i = 0; i < 5; ++i) session.RunSlice(false);
        EXPECT_EQ(machine.PeekByte(test::kTapeCallBlock + 1), 0);

        std::ifstream file(home / "usersaves/DEMO", std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        // The file holds a 4-byte header and then the 256 bytes. Its first word, low byte first,
        // is the start address, octal 2000.
        ASSERT_EQ(saved.size(), 4u + 0400);
        EXPECT_EQ(saved[0] | saved[1] << 8, 02000);
        for (uint16_t i = 0; i < 0400; ++i) ASSERT_EQ(saved[4 + i], machine.PeekByte(02000 + i)) << i;
    }

    // A second session, built afresh, loads the file back from the saves directory. Its bytes are
    // compared with the file's data.
    CEmulatorSession session(home.Path(), host);
    session.GetSettings().emulateTapeLoad = true;
    session.GetSettings().useSavesDirectoryAsDefault = true;
    ASSERT_TRUE(session.BuildMachine(1));
    for (int i = 0; i < 150; ++i) session.RunSlice(false);
    CMotherboard& machine = *session.Machine();
    test::PrepareTapeRoutineCall(machine, 3, 0, 0, "DEMO");
    for (int i = 0; i < 5; ++i) session.RunSlice(false);
    EXPECT_EQ(machine.PeekByte(test::kTapeCallBlock + 1), 0);
    for (uint16_t i = 0; i < 0400; ++i) ASSERT_EQ(machine.PeekByte(02000 + i), saved[4 + i]) << i;
}

TEST(EmulatorSessionTest, OpeningAProgramFileBuildsAMachineAndTypesTheLoadCommand)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    fs::create_directories(home / "elsewhere");
    // The header gives start 0x0600, which is octal 3000, and length 2. The data bytes 0x34, 0x12
    // form the word 0x1234, octal 11064, checked below.
    const std::vector<uint8_t> program{0x00, 0x06, 2, 0, 0x34, 0x12};  // 2 bytes at 03000
    std::ofstream(home / "elsewhere/tiny.bin", std::ios::binary).write(reinterpret_cast<const char*>(program.data()), 6);
    CRecordingHost host;
    CEmulatorSession session(home.Path(), host);
    session.UseEmulatedClock();

    session.OpenFileByType((home / "elsewhere/tiny.bin").string());

    ASSERT_NE(session.Machine(), nullptr);
    EXPECT_TRUE(session.GetSettings().emulateTapeLoad);
    // The programs folder becomes the file's own folder, with a trailing slash.
    EXPECT_EQ(session.GetSettings().programsDirectory, (home / "elsewhere").string() + "/");
    EXPECT_TRUE(session.Script().IsRunning());
    // Slices run until the typing script ends, at most 500, then 50 more before the loaded word is
    // checked.
    for (int i = 0; i < 500 && session.Script().IsRunning(); ++i) session.RunSlice(false);
    for (int i = 0; i < 50; ++i) session.RunSlice(false);
    EXPECT_EQ(Oct(session.Machine()->PeekWord(03000)), Oct(011064));
    // The pending program is cleared once it has been loaded.
    EXPECT_TRUE(session.Pending().program.empty());
}

}  // namespace
}  // namespace tervane
