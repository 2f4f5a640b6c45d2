// The desktop program's command line from arbitrary bytes, split at each NUL into
// arguments; and the same bytes as the text a second instance hands over. A command line
// comes back whole from its hand-over text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/CommandLine.h"

using namespace tervane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CommandLine commandLine{"/nonexistent", {std::string()}};
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            commandLine.arguments.emplace_back();
        else
            commandLine.arguments.back() += static_cast<char>(data[i]);
    }
    ParseCommandLine(commandLine);
    if (FromHandOverText(ToHandOverText(commandLine)) != commandLine) __builtin_trap();

    if (const std::optional<CommandLine> handedOver =
            FromHandOverText(std::string_view(reinterpret_cast<const char*>(data), size)))
        ParseCommandLine(*handedOver);
    return 0;
}
