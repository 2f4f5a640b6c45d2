// The headless runner end to end: exit statuses, pictures, files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "common/WaveFile.h"
#include "files/ProgramFile.h"
#include "runner/Scenario.h"
#include "runner/ScenarioRunner.h"
#include "session/EmulatorSession.h"
#include "support/ProgramHome.h"
#include "support/TestPaths.h"
#include "tape/Tape.h"
#include "tape/TapeCoding.h"
#include "tape/TapeInfo.h"
#include "tape/TapeTestFiles.h"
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

TEST(ScenarioRunnerTest, HaltEndsTheRunWithStatusOneAndSaysWhatWasAnswered)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    // The keyboard interrupt goes to a program that points the stack at an odd address and
    // traps: entering the trap faults, which stops the machine.
    const auto program = [&](const char* name, std::vector<uint16_t> words) {
        std::ofstream file(home / name, std::ios::binary);
        for (const uint16_t word : words) file.put(static_cast<char>(word & 0xFF)).put(static_cast<char>(word >> 8));
        return (home / name).string();
    };
    const std::string vector = program("vector.bin", {060, 2, 01000});
    const std::string code = program("code.bin", {01000, 6, 012706, 1, 0104400});
    testing::internal::CaptureStderr();
    const int status = RunScenario({"--home", home.Path(), "--run", "1s", "--load-bin", vector, "--load-bin", code,
                                    "--type", "A", "--run", "1s"});
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, kRunnerMachineHalted);
    EXPECT_NE(printed.find("Access violation at address: 177774."), std::string::npos) << printed;
    EXPECT_NE(printed.find("answered: Abort"), std::string::npos) << printed;
    EXPECT_NE(printed.find("the machine halted"), std::string::npos) << printed;
}

TEST(ScenarioRunnerTest, DiskThatCannotBeReadIsAMessageNotAnAbort)
{
    CProgramHome home;
    fs::create_symlink(home / "loop", home / "loop");
    const std::string paths[] = {(home / "loop").string(), std::string(5000, 'x') + ".img", home.Path(),
                                 (home / "missing.img").string()};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path.substr(0, 80));
        testing::internal::CaptureStderr();
        const int status = RunScenario({"--home", home.Path(), "--disk", "A", path});
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, kRunnerUsageError);
        EXPECT_NE(printed.find("--disk: cannot read a disk image from"), std::string::npos) << printed;
    }
}

TEST(ScenarioRunnerTest, FilesThatCannotBeUsedAreNamedWithTheCause)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const std::string fifo = (home / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = (home / "missing").string();
    struct Case {
        std::vector<std::string> step;
        std::string message;
    };
    const Case cases[] = {
        {{"--load-bin", missing}, "--load-bin: cannot read a program file from '" + missing + "': No such file or directory"},
        {{"--load-state", fifo}, "--load-state: cannot load a memory state from '" + fifo + "': not a regular file"},
        {{"--tape", home.Path()}, "is a folder"},
        {{"--expect-screen", fifo}, "--expect-screen: cannot read a PNG picture from '" + fifo + "': not a regular file"},
        {{"--screenshot", missing + "/shot.png"}, "--screenshot: cannot write '" + missing + "/shot.png': No such file or directory"},
        {{"--save-state", fifo}, "--save-state: cannot write '" + fifo + "': not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step[0]);
        std::vector<std::string> arguments = {"--home", home.Path()};
        arguments.insert(arguments.end(), c.step.begin(), c.step.end());
        testing::internal::CaptureStderr();
        const int status = RunScenario(arguments);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, kRunnerUsageError);
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// Without the BK firmware the machines that need only the monitor run on Tervane's own,
// which the run says once; the others cannot be built, and the run says which modules
// they lack.
TEST(ScenarioRunnerTest, WithoutFirmwareTheFreeFirmwareRunsAndIsToldOnce)
{
    CProgramHome home;
    fs::remove(home / "roms");
    const auto run = [&](std::vector<std::string> steps) {
        steps.insert(steps.begin(), {"--home", home.Path()});
        testing::internal::CaptureStderr();
        const int status = RunScenario(steps);
        return std::pair{status, testing::internal::GetCapturedStderr()};
    };
    const std::string notice = std::string("tervane-run: ") + CEmulatorSession::kFreeFirmwareNotice + "\n";

    const auto [status, printed] = run({"--run", "1f", "--config", "3", "--run", "1f", "--config", "1"});
    EXPECT_EQ(status, kRunnerOk) << printed;
    EXPECT_EQ(printed, notice);

    const auto [refused, refusal] = run({"--config", "2"});
    EXPECT_EQ(refused, kRunnerUsageError);
    EXPECT_NE(refusal.find("(Focal module, Tests module)"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("machine variant 2 could not be built"), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find(CEmulatorSession::kFreeFirmwareNotice), std::string::npos) << refusal;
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

// The heard sound is the same run through the speaker's coupling: the mix rests at 0 when
// the speaker is low and no tape plays, the heard sound at the middle level, and a key's
// click swings to both sides of it.
TEST(ScenarioRunnerTest, WritesTheSoundAsHeardBesideTheMix)
{
    TERVANE_REQUIRE_ROMS();
    CProgramHome home;
    const std::string mix = (home / "mix.wav").string();
    const std::string heard = (home / "heard.wav").string();
    ASSERT_EQ(RunScenario({"--home", home.Path(), "--sound-out", mix, "--sound-out-heard", heard, "--run", "1s",
                           "--key", "101", "--run", "1s"}),
              kRunnerOk);
    const std::optional<std::vector<uint8_t>> mixed = ReadWaveFile(mix);
    const std::optional<std::vector<uint8_t>> heardSamples = ReadWaveFile(heard);
    ASSERT_TRUE(mixed && heardSamples);
    ASSERT_EQ(heardSamples->size(), mixed->size());
    EXPECT_EQ(mixed->back(), 0);
    EXPECT_EQ(heardSamples->front(), 128);
    EXPECT_EQ(heardSamples->back(), 128);
    const auto [low, high] = std::minmax_element(heardSamples->begin(), heardSamples->end());
    EXPECT_LT(*low, 128 - 32);
    EXPECT_GT(*high, 128 + 32);
}

// A program that only polls the key-down bit of 0177716, as many games do, and never reads
// the code: the first key's interrupt enters it at priority 7, and it counts its turns
// while a key is down. A press must last its hold time, not until the code is read.
// Two records one after the other with no pause, the second with its data cut off, in a
// tape file; no machine and no firmware are needed.
TEST(ScenarioRunnerTest, TapeInfoListsEveryRecordOfATape)
{
    CProgramHome home;
    TapeHeader first{01000, 3, {}};
    first.name.fill(' ');
    first.name[0] = 'A';
    TapeHeader second{02000, 0100, {}};
    second.name.fill(' ');
    second.name[0] = 0xE9;  // KOI-8 "И"
    const std::vector<uint8_t> cut = EncodeTapeRecord(second, std::vector<uint8_t>(0100, 5));
    // Cut within the data, before the checksum and the end tone.
    const std::vector<uint8_t> wave =
        test::Joined({EncodeTapeRecord(first, std::vector<uint8_t>{1, 2, 3}), std::span(cut).first(cut.size() - 8000)});
    CTape tape;
    tape.SetWave(wave);
    const std::string path = (home / "two.tap").string();
    ASSERT_TRUE(tape.SaveTap(path));

    const auto [status, output] = RunScenarioPrinting({"--tape-info", path});
    EXPECT_EQ(status, kRunnerOk);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 3) << output;
    EXPECT_NE(output.find("two.tap: tape file, "), std::string::npos) << output;
    EXPECT_NE(output.find(" s\nrecord 1: name \"A\", address 1000, length 3, "), std::string::npos) << output;
    EXPECT_NE(output.find(" s, checksum ok\nrecord 2: name \"\u0418\", address 2000, length 100, "), std::string::npos)
        << output;
    EXPECT_TRUE(output.ends_with(" s, incomplete\n")) << output;

    const std::string garbage = (home / "garbage.tap").string();
    std::ofstream(garbage) << "no tape";
    EXPECT_EQ(RunScenario({"--tape-info", garbage}), kRunnerUsageError);
}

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
