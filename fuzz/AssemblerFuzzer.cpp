// The assembler from arbitrary source: it must report faults by line, never crash, and
// keep its image within the address space.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "assembler/Assembler.h"
#include "assembler/Listing.h"

using namespace tervane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const AssemblyResult result = Assemble(source);
    int previous = 0;
    for (const AssemblyError& error : result.errors) {
        if (error.line <= previous || error.line > static_cast<int>(result.lines.size()) || error.message.empty()) {
            __builtin_trap();
        }
        previous = error.line;
    }
    if (result.address + result.image.size() > 0x10000) __builtin_trap();
    FormatAssemblyListing(result);
    return 0;
}
