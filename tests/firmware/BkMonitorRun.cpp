/*
 * Starts a program on the monitor through the scenario runner and turns what it prints into memory
 * words. RunOnBkMonitor builds the runner's argument list, parses it, runs it with stdout
 * captured, and hands the captured text to ParseDump.
 */
#include "BkMonitorRun.h"

#include <gtest/gtest.h>

#include <sstream>

#include "runner/Scenario.h"
#include "runner/ScenarioRunner.h"
#include "support/ProgramHome.h"

namespace tervane::test {

namespace {

// The runner's --dump lines ("address: word word ...") as address -> word.
std::map<uint16_t, uint16_t> ParseDump(const std::string& output)
{
    std::map<uint16_t, uint16_t> words;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Addresses and values are octal: "1000: 12 34" gives 01000 = 012 and 01002 = 034; a later
        // line for the same address overwrites it.
        auto address = static_cast<uint16_t>(std::stoul(line.substr(0, colon), nullptr, 8));
        std::istringstream values(line.substr(colon + 1));
        std::string value;
        while (values >> value) {
            words[address] = static_cast<uint16_t>(std::stoul(value, nullptr, 8));
            address = static_cast<uint16_t>(address + 2);
        }
    }
    return words;
}

}  // namespace

std::map<uint16_t, uint16_t> RunOnBkMonitor(const CProgramHome& home, const std::vector<std::string>& programFiles,
                                            const std::vector<std::string>& steps)
{
    // The program files are loaded after the monitor prompt is reached and before S1000 starts the
    // program, so the caller's steps run afterwards.
    std::vector<std::string> arguments = {"--home", home.Path(), "--run", "3s", "--type", "MO\\n", "--run", "1s"};
    for (const std::string& file : programFiles) arguments.insert(arguments.end(), {"--load-bin", file});
    arguments.insert(arguments.end(), {"--type", "S1000\\n"});
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    std::string error;
    const Scenario scenario = ParseScenario(arguments, error);
    EXPECT_EQ(error, "");
    // The runner prints its dumps to stdout, so capture starts before Run and ends after it.
    testing::internal::CaptureStdout();
    CScenarioRunner runner;
    EXPECT_EQ(runner.Run(scenario), kRunnerOk);
    return ParseDump(testing::internal::GetCapturedStdout());
}

}  // namespace tervane::test
