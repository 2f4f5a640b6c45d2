// The headless runner end to end: exit statuses, pictures, files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "files/ProgramFile.h"
#include "runner/Scenario.h"
#include "runner/ScenarioRunner.h"
#include "support/ProgramHome.h"
#include "support/TestPaths.h"
#include "video/Picture.h"
#include "video/PngImage.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::CProgramHome;

int RunScenario(std::vector<std::string> arguments)
{
    std::string error;
    const Scenario scenario = ParseScenario(arguments, error);
    EXPECT_EQ(error, "");
    CScenarioRunner runner;
    return runner.Run(scenario);
}

// The run's status and what it printed.
std::pair<int, std::string> RunScenarioPrinting(std::vector<std::string> arguments)
{
    testing::internal::CaptureStdout();
    const int status = RunScenario(std::move(arguments));
    return {status, testing::internal::GetCapturedStdout()};
}

// The first word of a --dump line for the address.
uint16_t DumpedWord(const std::string& output, const std::string& address)
{
    const size_t at = output.find(address + ": ");
    EXPECT_NE(at, std::string::npos) << output;
    return at == std::string::npos ? 0 : static_cast<uint16_t>(std::stoul(output.substr(at + 8, 6), nullptr, 8));
}

RgbPicture Filled(uint32_t color)
{
    RgbPicture picture;
    picture.width = 512;
    picture.height = 256;
    picture.pixels.assign(512 * 256, color);
    return picture;
}

TEST(ScenarioRunnerTest, MissingFirmwareIsAnUnreadableFile)
{
    CProgramHome home;
    fs::remove(home / "roms");
    EXPECT_EQ(RunScenario({"--home", home.Path(), "--run", "1f"}), kRunnerUsageError);
}

TEST(ScenarioRunnerTest, HomeAfterTheMachineIsBadUsage)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    EXPECT_EQ(RunScenario({"--home", home.Path(), "--run", "1f", "--home", home.Path()}), kRunnerUsageError);
}

TEST(ScenarioRunnerTest, UnreadableFilesAreBadUsage)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    for (const char* option : {"--load-bin", "--expect-screen", "--tape", "--open"})
        EXPECT_EQ(RunScenario({"--home", home.Path(), option, (home / "missing").string()}), kRunnerUsageError) << option;
}

// --open loads the very file it was given, and a file that cannot be opened as its kind
// ends the run with status 2 and the reason on standard error.
TEST(ScenarioRunnerTest, OpenLoadsTheFileNamedOrFailsSayingWhy)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const fs::path work = test::MakeTempDir("tervane-open");
    ASSERT_TRUE(WriteProgramFile((home / "bin" / "hello.bin").string(), {01000, {1, 2}}));
    ASSERT_TRUE(WriteProgramFile((work / "hello.bin").string(), {01000, {3, 4}}));
    std::ofstream(work / "junk.msf") << "junk";
    std::ofstream(work / "empty.tap").close();
    std::ofstream(work / "notes.txt") << "text";
    const fs::path before = fs::current_path();
    fs::current_path(work);

    const auto [status, output] = RunScenarioPrinting({"--home", home.Path(), "--open", "hello.bin", "--run", "5s",
                                                       "--dump", "1000", "1"});
    EXPECT_EQ(status, kRunnerOk);
    EXPECT_EQ(DumpedWord(output, "001000"), 02003);
    for (const char* refused : {"junk.msf", "empty.tap", "notes.txt"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunScenario({"--home", home.Path(), "--open", refused, "--run", "1f"}), kRunnerUsageError) << refused;
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find((work / refused).string()), std::string::npos) << errors;
    }
    fs::current_path(before);
    fs::remove_all(work);
}

TEST(ScenarioRunnerTest, ScreenExpectationsDecideTheExitStatus)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const std::string shot = (home / "shot.png").string();
    const std::string black = (home / "black.png").string();
    const std::string anything = (home / "anything.png").string();
    ASSERT_TRUE(WritePng(black, Filled(0).View()));
    ASSERT_TRUE(WritePng(anything, Filled(kWildcardColor).View()));

    EXPECT_EQ(RunScenario({"--home", home.Path(), "--run", "3s", "--screenshot", shot, "--expect-screen", shot,
                           "--expect-screen", anything}),
              kRunnerOk);
    const std::optional<RgbPicture> picture = ReadPng(shot);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 512);
    EXPECT_EQ(picture->height, 256);

    // A failed expectation lets the run go on to its end, then ends with status 1.
    const std::string after = (home / "after.png").string();
    EXPECT_EQ(RunScenario({"--home", home.Path(), "--run", "3s", "--expect-screen", black, "--screenshot", after}),
              kRunnerExpectationFailed);
    EXPECT_TRUE(fs::exists(after));
}

TEST(ScenarioRunnerTest, RecordsTheTapeOutputAndTheSound)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const std::string tape = (home / "out.wav").string();
    const std::string sound = (home / "sound.wav").string();
    EXPECT_EQ(RunScenario({"--home", home.Path(), "--sound-out", sound, "--record-tape", tape, "--run", "1s",
                           "--stop-record"}),
              kRunnerOk);
    // One second of sound at 44100 samples a second, and a tape of the same second.
    EXPECT_EQ(fs::file_size(sound), 46u + 50 * 882);  // the header with its 18-byte format block
    EXPECT_GT(fs::file_size(tape), 46u);
}

// A program that only polls the key-down bit of 0177716, as many games do, and never reads
// the code: the first key's interrupt enters it at priority 7, and it counts its turns
// while a key is down. A press must last its hold time, not until the code is read.
TEST(ScenarioRunnerTest, APollingProgramSeesAKeyDownForItsHoldTime)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const std::vector<uint16_t> words = {
        064,    0340,           // 060: the keyboard vector, to 064 at priority 7
        032737, 0100, 0177716,  // 064: BIT #100,@#177716   key up?
        001002,                 // 072: BNE 100
        005237, 0200,           // 074: INC @#200
        000771,                 // 100: BR 64
    };
    ProgramFile program;
    program.address = 060;
    program.data.assign(0202 - 060, 0);  // through the count at 0200
    for (size_t i = 0; i < words.size(); ++i) {
        program.data[2 * i] = static_cast<uint8_t>(words[i] & 0377);
        program.data[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    const std::string bin = (home / "poll.bin").string();
    ASSERT_TRUE(WriteProgramFile(bin, program));

    auto turnsHeld = [&](const std::string& hold) {
        const auto [status, output] = RunScenarioPrinting({"--home", home.Path(), "--run", "3s", "--load-bin", bin,
                                                           "--key", "40:" + hold, "--run", "1s", "--dump", "200", "1"});
        EXPECT_EQ(status, kRunnerOk);
        return DumpedWord(output, "000200");
    };
    const double tenth = turnsHeld("100ms");
    const double half = turnsHeld("500ms");
    ASSERT_GT(tenth, 0);
    EXPECT_GT(half / tenth, 4.0);
    EXPECT_LT(half / tenth, 6.0);
}

// While BASIC runs a line or prints, the monitor's one-key buffer is full and further keys
// are dropped; typing waits after each line until BASIC asks for a key again.
TEST(ScenarioRunnerTest, TypingKeepsEveryLineWhileBasicIsBusy)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const auto [status, output] = RunScenarioPrinting(
        {"--home", home.Path(), "--run", "3s", "--type",
         "PRINT PI\\n10 FOR I=1 TO 30\\n20 PRINT I\\n30 NEXT I\\n40 POKE 512,I\\nRUN\\nPOKE 514,4660\\n", "--dump",
         "1000", "2"});
    EXPECT_EQ(status, kRunnerOk);
    // The loop ran to its end, and the line typed while it printed was kept.
    EXPECT_NE(output.find("001000: 000037 011064\n"), std::string::npos) << output;
}

// Keys typed at a pace go whatever the program reads, each down and up for the pace; BASIC
// takes them as a person's keys.
TEST(ScenarioRunnerTest, PacedTypingReachesBasic)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const auto [status, output] =
        RunScenarioPrinting({"--home", home.Path(), "--run", "3s", "--type-pace", "60ms", "--type", "POKE 512,6*7\\n",
                             "--run", "1s", "--dump", "1000", "1"});
    EXPECT_EQ(status, kRunnerOk);
    EXPECT_NE(output.find("001000: 000052\n"), std::string::npos) << output;
}

// The key-wait loop of the monitor runs all the time at the BASIC prompt: a breakpoint in
// it stops every run, and each run goes on from the stop.
TEST(ScenarioRunnerTest, RunsAfterABreakGoOnAndStopAgain)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const auto [status, output] =
        RunScenarioPrinting({"--home", home.Path(), "--run", "2s", "--break", "101050", "--run", "1s", "--run", "1s",
                             "--step", "--step-over", "--regs", "--dump", "40", "9"});
    EXPECT_EQ(status, kRunnerOk);
    const std::regex registers("R0=[0-7]{6} R1=[0-7]{6} R2=[0-7]{6} R3=[0-7]{6} R4=[0-7]{6} R5=[0-7]{6} "
                               "SP=[0-7]{6} PC=([0-7]{6}) PSW=[0-7]{6}\n");
    std::vector<std::string> pcs;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), registers); it != std::sregex_iterator(); ++it)
        pcs.push_back((*it)[1]);
    // Two stops on the breakpoint, a step to the branch's target (the loop's flags are
    // clear), a step over the test there, and the registers as they are then.
    const std::vector<std::string> expected = {"101050", "101050", "101064", "101070", "101070"};
    EXPECT_EQ(pcs, expected) << output;
    EXPECT_NE(output.find("stopped at 101050: R0="), std::string::npos) << output;
    // Eight words a line, the vector of the keyboard interrupt at 060.
    const std::regex dump("000040: ([0-7]{6} ){7}[0-7]{6}\n000060: 101136\n");
    EXPECT_TRUE(std::regex_search(output, dump)) << output;
}

}  // namespace
}  // namespace tervane

namespace tervane {
namespace {

// A state saved mid-run and loaded into a fresh program resumes exactly: five more seconds
// from the file give the picture that five more seconds gave in the program that saved it.
class StateRoundTripTest : public ::testing::TestWithParam<int> {};

TEST_P(StateRoundTripTest, LoadedStateResumesWhereTheSavedOneWent)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const std::string state = (home / "memory/state.msf").string();
    const std::string saved = (home / "saved.png").string();
    const std::string variant = std::to_string(GetParam());
    ASSERT_EQ(RunScenario({"--home", home.Path(), "--config", variant, "--run", "5s", "--type", "1\\n", "--save-state",
                           state, "--run", "5s", "--screenshot", saved}),
              kRunnerOk);
    EXPECT_EQ(RunScenario({"--home", home.Path(), "--load-state", state, "--run", "5s", "--expect-screen", saved}),
              kRunnerOk);
}

INSTANTIATE_TEST_SUITE_P(Variants, StateRoundTripTest, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace tervane
