#include <gtest/gtest.h>

#include "runner/Scenario.h"

namespace tervane {
namespace {

using Kind = ScenarioStep::Kind;

Scenario Parse(std::vector<std::string> arguments, std::string& error) { return ParseScenario(arguments, error); }

TEST(ScenarioTest, StepsKeepTheirOrderAndArguments)
{
    std::string error;
    const Scenario scenario = Parse({"--config", "2", "--run", "3s", "--type", "V\\n", "--run", "500ms", "--run", "7f",
                                     "--key", "12", "--disk", "B", "x.img", "--emulate-tape-load", "off", "--bw"},
                                    error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(scenario.steps.size(), 9u);
    EXPECT_EQ(scenario.steps[0].kind, Kind::Config);
    EXPECT_EQ(scenario.steps[0].number, 2);
    EXPECT_EQ(scenario.steps[1].number, 3000);
    EXPECT_FALSE(scenario.steps[1].inSlices);
    EXPECT_EQ(scenario.steps[2].text, "V\\n");
    EXPECT_EQ(scenario.steps[3].number, 500);
    EXPECT_EQ(scenario.steps[4].number, 7);
    EXPECT_TRUE(scenario.steps[4].inSlices);
    EXPECT_EQ(scenario.steps[5].number, 012);
    EXPECT_EQ(scenario.steps[6].text, "B");
    EXPECT_EQ(scenario.steps[6].text2, "x.img");
    EXPECT_EQ(scenario.steps[7].number, 0);
    EXPECT_EQ(scenario.steps[8].kind, Kind::BlackWhite);
}

TEST(ScenarioTest, HelpIsNoStep)
{
    std::string error;
    const Scenario scenario = Parse({"--help"}, error);
    EXPECT_TRUE(scenario.help);
    EXPECT_TRUE(scenario.steps.empty());
    EXPECT_NE(std::string(ScenarioHelpText()).find("--expect-screen"), std::string::npos);
}

struct BadUsage {
    const char* name;
    std::vector<std::string> arguments;
};

class ScenarioBadUsageTest : public ::testing::TestWithParam<BadUsage> {};

TEST_P(ScenarioBadUsageTest, GivesOneLineAndNoSteps)
{
    std::string error;
    const Scenario scenario = Parse(GetParam().arguments, error);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_TRUE(scenario.steps.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioBadUsageTest,
    ::testing::Values(BadUsage{"UnknownOption", {"--frobnicate"}}, BadUsage{"MissingArgument", {"--run"}},
                      BadUsage{"DiskNeedsTwo", {"--disk", "A"}}, BadUsage{"RunWithoutUnit", {"--run", "3"}},
                      BadUsage{"RunNegative", {"--run", "-1s"}}, BadUsage{"RunGarbage", {"--run", "xs"}},
                      BadUsage{"ConfigZero", {"--config", "0"}}, BadUsage{"ConfigFive", {"--config", "5"}},
                      BadUsage{"KeyNotOctal", {"--key", "9"}}, BadUsage{"KeyTooBig", {"--key", "200"}},
                      BadUsage{"OnOffOther", {"--emulate-tape-save", "yes"}},
                      BadUsage{"DisasmNoCount", {"--disasm", "100000", "0"}},
                      BadUsage{"DisasmNotOctal", {"--disasm", "100009", "3"}},
                      BadUsage{"BreakBeyondTheAddressSpace", {"--break", "200000"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tervane
