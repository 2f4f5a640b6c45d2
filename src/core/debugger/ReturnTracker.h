#pragma once

#include <cstdint>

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
        const bool isCall = instruction == 000003 || instruction == 000004 ||
                            (instruction >= 0104000 && instruction <= 0104777) ||
                            (instruction >= 0004000 && instruction <= 0004777);
        const bool isReturn = instruction == 000002 || instruction == 000006 ||
                              (instruction >= 0000200 && instruction <= 0000207);
        if (isCall) ++m_depth;
        if (isReturn) return --m_depth == -1;
        return false;
    }

private:
    int32_t m_depth = 0;
};

}  // namespace tervane
