#pragma once

#include <cstdint>

#include "machine/CpuDecode.h"

namespace tervane {

// Follows subroutine depth for Step Out: calls and traps go one level down, returns one
// level up, and the run stops when the subroutine that was current has returned.
class CReturnTracker {
public:
    void ResetDepth() { m_depth = 0; }
    int32_t Depth() const { return m_depth; }

    // Given the first word of the instruction just executed, whether the subroutine returned.
    bool Returned(uint16_t instruction)
    {
        switch (DecodeInstruction(instruction)) {
        case Op::Bpt: case Op::Iot: case Op::Emt: case Op::Trap: case Op::Jsr:
            ++m_depth;
            return false;
        case Op::Rti: case Op::Rtt: case Op::Rts:
            return --m_depth == -1;
        default:
            return false;
        }
    }

private:
    int32_t m_depth = 0;
};

}  // namespace tervane
