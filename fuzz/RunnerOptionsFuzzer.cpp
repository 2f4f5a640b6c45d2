// The runner's command line and its typed text from arbitrary bytes: the bytes split at
// each NUL into arguments. Parsing never fails other than with a message, and every
// argument of --type decodes or is refused.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runner/Scenario.h"
#include "runner/TypedText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back() += static_cast<char>(data[i]);
    }
    std::string error;
    const tervane::Scenario scenario = tervane::ParseScenario(arguments, error);
    if (!error.empty() && !scenario.steps.empty()) __builtin_trap();
    for (const std::string& argument : arguments) tervane::DecodeTypedText(argument);
    return 0;
}
