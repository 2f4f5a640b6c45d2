/*
 * Checks ParseScenario, which turns runner arguments into an ordered list of typed steps, along
 * with the option table and help text beside it. Tests fetch steps by position with StepAt and
 * compare their fields. A parameterized suite feeds bad arguments and expects a one-line error and
 * no steps. A second suite walks every ScenarioOptions entry: it builds a valid use from a sample
 * value for each argument name, then drops arguments one by one. It also looks up each option's
 * usage line in the help, so the table, the parser and the help text must agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string_view>

#include "runner/Scenario.h"

namespace tervane {
namespace {

Scenario Parse(std::vector<std::string> arguments, std::string& error) { return ParseScenario(arguments, error); }

// The step at `index`, which must be of kind Step.
template <typename Step>
Step StepAt(const Scenario& scenario, size_t index)
{
    // Checks the bounds before get_if, which yields null on the wrong alternative. In either case
    // the expectation fails and a default Step comes back, so the test keeps going instead of
    // crashing.
    const Step* step = index < scenario.steps.size() ? std::get_if<Step>(&scenario.steps[index]) : nullptr;
    EXPECT_NE(step, nullptr) << "step " << index << " is missing or of another kind";
    return step ? *step : Step{};
}

TEST(ScenarioTest, StepsKeepTheirOrderAndArguments)
{
    using Unit = step::RunFor::Unit;
    std::string error;
    const Scenario scenario = Parse({"--config", "2", "--run", "3s", "--type", "V\\n", "--run", "500ms", "--run", "7f",
                                     "--key", "12", "--disk", "B", "x.img", "--emulate-tape-load", "off", "--bw"},
                                    error);
    ASSERT_EQ(error, "");
    // Each option becomes exactly one step: one --config, three --run, --type, --key, --disk,
    // --emulate-tape-load and --bw make nine.
    ASSERT_EQ(scenario.steps.size(), 9u);
    EXPECT_EQ(StepAt<step::BuildMachine>(scenario, 0).variant, 2);
    // Seconds are stored as milliseconds, so "3s" becomes 3000. "500ms" keeps 500, and "7f" keeps
    // 7 in the Slices unit.
    EXPECT_EQ(StepAt<step::RunFor>(scenario, 1).count, 3000);
    EXPECT_EQ(StepAt<step::RunFor>(scenario, 1).unit, Unit::Milliseconds);
    // The text keeps its backslash escape as typed; the step does not turn it into a newline.
    EXPECT_EQ(StepAt<step::TypeText>(scenario, 2).text, "V\\n");
    EXPECT_EQ(StepAt<step::RunFor>(scenario, 3).count, 500);
    EXPECT_EQ(StepAt<step::RunFor>(scenario, 4).count, 7);
    EXPECT_EQ(StepAt<step::RunFor>(scenario, 4).unit, Unit::Slices);
    // Key codes are octal: "12" is 012, ten.
    EXPECT_EQ(StepAt<step::PressKey>(scenario, 5).code, 012);
    EXPECT_EQ(StepAt<step::AttachDisk>(scenario, 6).drive, "B");
    EXPECT_EQ(StepAt<step::AttachDisk>(scenario, 6).image, "x.img");
    EXPECT_FALSE(StepAt<step::EmulateTapeLoad>(scenario, 7).on);
    // --bw yields a SetColor step with colour off.
    EXPECT_FALSE(StepAt<step::SetColor>(scenario, 8).on);
}

TEST(ScenarioTest, KeyHoldsForItsTimeOrATenthOfASecond)
{
    using Unit = step::RunFor::Unit;
    std::string error;
    const Scenario scenario =
        Parse({"--key", "40", "--key", "40:250ms", "--key", "40:2f", "--dump", "1001", "3"}, error);
    ASSERT_EQ(error, "");
    const step::PressKey plain = StepAt<step::PressKey>(scenario, 0);
    EXPECT_EQ(plain.code, 040);
    // Without a ":HOLD" part, the hold defaults to 100 milliseconds.
    EXPECT_EQ(plain.hold.count, 100);
    EXPECT_EQ(plain.hold.unit, Unit::Milliseconds);
    EXPECT_EQ(StepAt<step::PressKey>(scenario, 1).hold.count, 250);
    EXPECT_EQ(StepAt<step::PressKey>(scenario, 2).hold.count, 2);
    EXPECT_EQ(StepAt<step::PressKey>(scenario, 2).hold.unit, Unit::Slices);
    // A dump starts at the word that holds the address.
    EXPECT_EQ(StepAt<step::Dump>(scenario, 3).address, 01000);
}

TEST(ScenarioTest, HelpIsNoStep)
{
    std::string error;
    const Scenario scenario = Parse({"--help"}, error);
    // --help only sets the flag; it adds no step.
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

// Each case's name becomes its test name. Examples: "--break 200000" is octal 65536, one past
// 0177777. "--dump 1000 32769" asks for one word more than the 32768 words of a 16-bit address
// space.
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
                      BadUsage{"BreakBeyondTheAddressSpace", {"--break", "200000"}},
                      BadUsage{"KeyHoldWithoutUnit", {"--key", "12:100"}}, BadUsage{"KeyHoldEmpty", {"--key", "12:"}},
                      BadUsage{"KeyCodeMissing", {"--key", ":100ms"}}, BadUsage{"KeyReadNotOctal", {"--key-read", "8"}},
                      BadUsage{"TypePaceWithoutUnit", {"--type-pace", "100"}},
                      BadUsage{"DumpNoCount", {"--dump", "1000", "0"}},
                      BadUsage{"DumpBeyondTheAddressSpace", {"--dump", "1000", "32769"}},
                      BadUsage{"PrintListingNotOctal", {"--print-listing", "100000", "1008", "x.pdf"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A valid value for each argument name the options use.
std::string Sample(std::string_view argumentName)
{
    // Keys are the argument names exactly as written in the option table. A name with no entry
    // fails the test, naming it, and yields an empty string.
    static const std::map<std::string_view, std::string> samples = {{"DIR", "home"},
                                                                    {"N", "2"},
                                                                    {"T", "3s"},
                                                                    {"TEXT", "PRINT 1\\n"},
                                                                    {"CODE", "12"},
                                                                    {"FILE", "x.bin"},
                                                                    {"FILE.wav", "x.wav"},
                                                                    {"on|off", "on"},
                                                                    {"LETTER", "A"},
                                                                    {"ADDR", "1000"},
                                                                    {"CODE[:HOLD]", "12:250ms"},
                                                                    {"FROM", "100000"},
                                                                    {"TO", "100400"},
                                                                    {"FILE.pdf", "x.pdf"}};
    const auto found = samples.find(argumentName);
    EXPECT_NE(found, samples.end()) << "no sample value for " << argumentName;
    return found == samples.end() ? std::string() : found->second;
}

// The option followed by a valid value for each of its arguments.
std::vector<std::string> ValidUse(const ScenarioOption& option)
{
    std::vector<std::string> arguments = {std::string(option.name)};
    // Splits the argument names at spaces. "FROM TO FILE.pdf" gives three samples. remove_prefix
    // drops a name and its space, or everything that is left after the last name.
    for (std::string_view names = option.arguments; !names.empty();) {
        const size_t space = names.find(' ');
        arguments.push_back(Sample(names.substr(0, space)));
        names.remove_prefix(space == std::string_view::npos ? names.size() : space + 1);
    }
    return arguments;
}

class ScenarioOptionTest : public ::testing::TestWithParam<ScenarioOption> {};

TEST_P(ScenarioOptionTest, ParsesWithItsArgumentsAndIsRefusedWithoutThem)
{
    std::vector<std::string> arguments = ValidUse(GetParam());
    // One value per name, so ArgumentCount must match the number of names in the table's argument
    // string.
    ASSERT_EQ(arguments.size(), 1 + GetParam().ArgumentCount());
    std::string error;
    EXPECT_EQ(Parse(arguments, error).steps.size(), 1u);
    EXPECT_EQ(error, "");
    // Trims trailing arguments one at a time down to the bare option. Each shorter form must give
    // no step and an error containing " needs ".
    while (arguments.size() > 1) {
        arguments.pop_back();
        error.clear();
        EXPECT_TRUE(Parse(arguments, error).steps.empty());
        EXPECT_NE(error.find(" needs "), std::string::npos) << error;
    }
}

TEST_P(ScenarioOptionTest, AppearsInTheHelpWithItsArguments)
{
    std::string usage(GetParam().name);
    if (!GetParam().arguments.empty()) (usage += ' ') += GetParam().arguments;
    // The entry's line begins with the usage, then its help or the line's end.
    const std::string help = ScenarioHelpText();
    // The usage must start a line, after a newline and two spaces of indent.
    const size_t at = help.find("\n  " + usage);
    ASSERT_NE(at, std::string::npos) << usage;
    // The offset 3 skips the newline and the two spaces, so this is the character right after the
    // usage. Requiring a space or a line end keeps an option from matching a longer line that
    // merely begins with the same text.
    const char after = help[at + 3 + usage.size()];
    EXPECT_TRUE(after == ' ' || after == '\n') << usage;
}

// Test names are the option names without the leading "--", with dashes turned into underscores:
// "--print-listing" becomes "print_listing".
INSTANTIATE_TEST_SUITE_P(Options, ScenarioOptionTest,
                         ::testing::ValuesIn(ScenarioOptions().begin(), ScenarioOptions().end()),
                         [](const auto& testCase) {
                             std::string name(testCase.param.name.substr(2));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace tervane
