#pragma once

#include <cstdint>

namespace tervane {

// Asked by the machine before each instruction of a free run whether to stop there: the
// debugger's breakpoints. The machine knows nothing of how the answer is found.
class IInstructionHook {
public:
    virtual ~IInstructionHook() = default;
    virtual bool StopBefore(uint16_t address) = 0;
};

}  // namespace tervane
