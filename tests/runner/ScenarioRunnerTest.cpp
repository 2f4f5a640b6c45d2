// The headless runner end to end: exit statuses, pictures, files.

#include <gtest/gtest.h>

#include <filesystem>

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
