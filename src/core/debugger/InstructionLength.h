#pragma once

#include <cstdint>

namespace tervane {

// Length in bytes (2, 4 or 6) of the instruction whose first word is given, without
// reading memory.
uint16_t GetInstructionLength(uint16_t instruction);

// Whether Step Over runs the instruction to its end instead of stepping into it:
// BPT, IOT, EMT, TRAP, JSR and SOB.
bool IsCallInstruction(uint16_t instruction);

}  // namespace tervane
