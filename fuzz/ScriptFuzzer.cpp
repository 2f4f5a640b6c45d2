// A script file from arbitrary bytes, typed into a machine by the script runner until it
// ends; the clock is moved on by hand so the waits pass at once.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "input/Script.h"
#include "machine/Motherboard.h"

using namespace tervane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string kPath =
        (std::filesystem::temp_directory_path() / ("tervane-fuzz-" + std::to_string(getpid()) + ".bkscript")).string();
    std::ofstream(kPath, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    uint32_t now = 0;
    CScript script([&now] { return now; });
    CMotherboard machine;
    script.SetMachine(&machine);
    script.Start(kPath);
    // Each step takes at most one character; the bound ends a script that waits forever.
    for (size_t steps = 0; steps < 4 * size + 64 && script.IsRunning(); ++steps) {
        script.Step();
        now += 2000;
        machine.PokeWord(CMotherboard::kRegKeyboardData, 0);
    }
    return 0;
}
