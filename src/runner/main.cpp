// tervane-run: runs BK0010(01) scenarios without a window.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "runner/Scenario.h"
#include "runner/ScenarioRunner.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const tervane::Scenario scenario = tervane::ParseScenario(arguments, error);
    if (!error.empty()) {
        std::fprintf(stderr, "tervane-run: %s\n", error.c_str());
        return tervane::kRunnerUsageError;
    }
    try {
        tervane::CScenarioRunner runner;
        return runner.Run(scenario);
    } catch (const std::exception& failure) {
        // A fault of the host (a file system that fails, memory that runs out) ends the run
        // with its cause rather than an abort.
        std::fprintf(stderr, "tervane-run: %s\n", failure.what());
        return tervane::kRunnerUsageError;
    }
}
