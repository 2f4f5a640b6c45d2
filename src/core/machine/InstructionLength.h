#pragma once

#include <cstdint>

namespace tervane {

// Whether an operand (a 6-bit mode and register field) takes a word after the instruction:
// indexed modes, and the immediate and absolute forms through PC.
bool OperandHasExtraWord(unsigned field);

// Length in bytes (2, 4 or 6) of the instruction whose first word is given, without
// reading memory.
uint16_t GetInstructionLength(uint16_t instruction);

// Whether Step Over runs the instruction to its end instead of stepping into it:
// BPT, IOT, EMT, TRAP, JSR and SOB.
bool IsCallInstruction(uint16_t instruction);

}  // namespace tervane
